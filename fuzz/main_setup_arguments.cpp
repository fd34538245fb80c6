// Runs the first set-up phase on a small project with command lines from the input: arguments are the
// input's zero-separated pieces, after the project file. Set-up must answer OK, ERR_HELP or
// ERR_INVALID_PARAMETER, and leave nothing behind: a successful run is undone as the clean-up at
// exit would, a failed one undoes itself.
//
// Options that reach outside the process (a log file anywhere, a remote file system) are dropped
// with their value.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/input/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "fuzz/fuzz_support.h"
#include "main/main.h"
#include "main/performance.h"
#include "main/startup_values.h"
#include "drivers/unix/file_access_defaults.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The platform: the Unix file drivers, a user folder in the scratch folder, no working-folder
// changes and no alert boxes.
class SetupFuzzOS : public TestOS {
public:
	String user_dir;

	SetupFuzzOS() { fuzz_quiet_engine(); }
	void initialize() override {
		make_unix_file_access_defaults();
	}
	String get_user_data_dir() const override { return user_dir; }
	Error set_cwd(const String &p_cwd) override { return ERR_CANT_OPEN; }
	void alert(const String &p_alert, const String &p_title) override {}
};

std::string project_file;

void undo_successful_setup() {
	delete_startup_object(message_queue);
	EngineDebugger::deinitialize();
	delete_startup_object(performance);
	delete_startup_object(input_map);
	delete_startup_object(translation_server);
	delete_startup_object(globals);
	delete_startup_object(packed_data);
	unregister_core_extensions();
	delete_startup_object(engine);
	unregister_core_types();
}

bool reaches_outside(const std::string &p_arg) {
	return p_arg == "--log-file" || p_arg == "--remote-fs" || p_arg == "--remote-fs-password";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	Variant::register_types();
	static SetupFuzzOS os;
	char templ[] = "/tmp/orvid_fuzz_setup_XXXXXX";
	if (!mkdtemp(templ)) {
		abort();
	}
	const std::string scratch = templ;
	std::filesystem::create_directory(scratch + "/user");
	os.user_dir = String::utf8((scratch + "/user").c_str());
	project_file = scratch + "/project.orvid";
	std::ofstream(project_file) << "[application]\nrun/main_scene=\"res://main.oscn\"\n[threading]\nworker_pool/max_threads=1\n";
	// One run before the inputs makes the class records and names that live for the process, so
	// that the first input is not blamed for them.
	char *first[] = { project_file.data() };
	if (Main::setup("orvid", 1, first, false) != OK) {
		abort();
	}
	undo_successful_setup();
	Thread::make_main_thread();
	atexit([]() {
		std::error_code ec;
		std::filesystem::remove_all(std::filesystem::path(project_file).parent_path(), ec);
		ObjectDB::cleanup();
		ClassDB::cleanup();
		Variant::unregister_types();
		StringName::cleanup();
	});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 512) {
		return 0;
	}
	std::vector<std::string> args = { project_file };
	std::string current;
	for (size_t i = 0; i <= size; i++) {
		if (i == size || data[i] == 0) {
			args.push_back(current);
			current.clear();
		} else {
			current += char(data[i]);
		}
	}
	std::vector<char *> argv;
	for (size_t i = 0; i < args.size(); i++) {
		if (reaches_outside(args[i])) {
			i++;
			continue;
		}
		argv.push_back(args[i].data());
	}

	reset_startup_values();
	const Error err = Main::setup("orvid", int(argv.size()), argv.data(), false);
	fuzz_quiet_engine();
	if (err == OK) {
		undo_successful_setup();
	} else if (err != ERR_HELP && err != ERR_INVALID_PARAMETER) {
		__builtin_trap();
	}
	Thread::make_main_thread();
	return 0;
}
