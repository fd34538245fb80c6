// The script tests of this folder and the sample project, run inside the test process: each NAME.ov
// becomes the script of a SceneTree that is driven frame by frame until it quits, the sample's main
// scene goes under the root of a plain tree, and what they print and report is compared with NAME.out
// (byte for byte) and NAME.err (lines found in order). The same files run through the orvid executable
// under CTest; running them here too shows a language or scene fault without the start-up code.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/register_types.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"
#include "tests/core/io/io_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder above the test data folder that CTest names: the repository's tests/ folder.
fs::path tests_folder() {
	const char *data = std::getenv("ORVID_TEST_DATA");
	return data != nullptr ? fs::path(data).parent_path() : fs::path("tests");
}

std::string read_file(const fs::path &p_path) {
	std::ifstream file(p_path, std::ios::binary);
	std::ostringstream text;
	text << file.rdbuf();
	return text.str();
}

std::vector<std::string> lines_of(const std::string &p_text) {
	std::vector<std::string> lines;
	std::istringstream stream(p_text);
	std::string line;
	while (std::getline(stream, line)) {
		lines.push_back(line);
	}
	return lines;
}

// An OS that knows the main loop, as scripts reach the tree through it.
class ScriptRunOS : public io_test::FileTestOS {
public:
	MainLoop *main_loop = nullptr;
	MainLoop *get_main_loop() const override { return main_loop; }
};

// What a run printed and reported; reports are laid out as the standard logger writes them.
struct ScriptRunRecord {
	std::string out;
	std::vector<std::string> err;
	PrintHandlerList print_handler;
	ErrorHandlerList error_handler;

	static void _print(void *p_self, const String &p_text, bool p_error, bool p_rich) {
		ScriptRunRecord *self = static_cast<ScriptRunRecord *>(p_self);
		if (p_error) {
			self->err.push_back(p_text.utf8().get_data());
		} else {
			self->out += std::string(p_text.utf8().get_data()) + "\n";
		}
	}
	static void _error(void *p_self, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
		ScriptRunRecord *self = static_cast<ScriptRunRecord *>(p_self);
		const char *kind = p_type == ERR_HANDLER_SCRIPT ? "SCRIPT ERROR" : (p_type == ERR_HANDLER_WARNING ? "WARNING" : "ERROR");
		const std::string details = (p_message != nullptr && p_message[0] != '\0') ? p_message : (p_error != nullptr ? p_error : "");
		std::vector<std::string> detail_lines = lines_of(details);
		if (detail_lines.empty()) {
			detail_lines.push_back("");
		}
		self->err.push_back(std::string(kind) + ": " + detail_lines[0]);
		self->err.insert(self->err.end(), detail_lines.begin() + 1, detail_lines.end());
		self->err.push_back(std::string("   at: ") + (p_function ? p_function : "") + " (" + (p_file ? p_file : "") + ":" + std::to_string(p_line) + ")");
	}

	ScriptRunRecord() {
		print_handler.printfunc = &_print;
		print_handler.userdata = this;
		add_print_handler(&print_handler);
		error_handler.errfunc = &_error;
		error_handler.userdata = this;
		add_error_handler(&error_handler);
	}
	~ScriptRunRecord() {
		remove_error_handler(&error_handler);
		remove_print_handler(&print_handler);
	}
};

// The engine classes that scripts extend, registered (and so exposed) once per process.
void register_script_base_classes() {
	static bool registered = false;
	if (!registered) {
		registered = true;
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
	}
}

// Whether scripts can be loaded as resources, which a script that loads or preloads another needs.
bool scripts_load_as_resources() {
	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("Script", &extensions);
	for (const String &extension : extensions) {
		if (extension == "ov") {
			return true;
		}
	}
	return false;
}

// A project folder as "res://", the scene classes and the script language, brought up and taken down
// in start-up's order.
class ScriptProject {
public:
	ScriptRunOS os;

private:
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	MessageQueue *message_queue = nullptr;

public:
	SceneTree *tree = nullptr;
	bool ready = false;

	explicit ScriptProject(const fs::path &p_folder) {
		io_test::register_unix_drivers();
		Thread::make_main_thread();
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
		message_queue = memnew(MessageQueue);
		register_core_types();
		register_script_base_classes();
		ready = settings->setup(String::utf8(p_folder.c_str()), "", false, false) == OK;
		register_scene_types();
		initialize_ovscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		OVScriptLanguage::get_singleton()->init();
		tree = memnew(SceneTree);
		os.main_loop = tree;
	}

	~ScriptProject() {
		os.main_loop = nullptr;
		memdelete(tree);
		OVScriptLanguage::get_singleton()->finish();
		uninitialize_ovscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		unregister_scene_types();
		unregister_core_types();
		message_queue->flush();
		memdelete(message_queue);
		memdelete(settings);
		memdelete(engine);
	}

	// Runs frames of a sixtieth of a second until the tree quits; false when it never does.
	bool run_frames(int p_limit = 600) {
		const double step = 1.0 / 60.0;
		for (int frame = 0; frame < p_limit; frame++) {
			tree->iteration_prepare();
			bool stop = tree->physics_process(step);
			tree->iteration_end();
			stop = tree->process(step) || stop;
			if (stop || tree->is_quit_requested()) {
				return true;
			}
		}
		return false;
	}
};

// Checks that each expected line appears, in order, within the reported lines.
void expect_lines_in_order(const std::vector<std::string> &p_reported, const std::string &p_expected_text) {
	size_t next = 0;
	for (std::string expected : lines_of(p_expected_text)) {
		expected.erase(0, expected.find_first_not_of(" \t"));
		bool found = false;
		while (next < p_reported.size() && !found) {
			found = p_reported[next++].find(expected) != std::string::npos;
		}
		std::string reported;
		for (const std::string &line : p_reported) {
			reported += line + "\n";
		}
		ASSERT_TRUE(found) << "missing on standard error, in order: " << expected << "\nreported:\n"
						   << reported;
	}
}

std::vector<std::string> script_test_names() {
	std::vector<std::string> names;
	std::error_code ec;
	for (const fs::directory_entry &entry : fs::directory_iterator(tests_folder() / "scripts", ec)) {
		if (entry.path().extension() == ".ov" && fs::exists(fs::path(entry.path()).replace_extension(".out"))) {
			names.push_back(entry.path().stem().string());
		}
	}
	std::sort(names.begin(), names.end());
	return names;
}

class ScriptFile : public testing::TestWithParam<std::string> {};

TEST_P(ScriptFile, PrintsItsExpectedOutput) {
	const fs::path folder = tests_folder() / "scripts";
	const std::string name = GetParam();
	ScriptRunRecord record;
	{
		ScriptProject project(folder);
		ASSERT_TRUE(project.ready);
		if (read_file(folder / (name + ".ov")).find("load(") != std::string::npos && !scripts_load_as_resources()) {
			GTEST_SKIP() << "no resource loader for scripts";
		}
		Error error = FAILED;
		Ref<Script> script = OVScriptCache::get_full_script(String::utf8(("res://" + name + ".ov").c_str()), error);
		ASSERT_EQ(error, OK);
		ASSERT_TRUE(script.is_valid() && script->can_instantiate());
		ASSERT_EQ(script->get_instance_base_type(), StringName("SceneTree"));
		project.tree->set_script(script);
		project.tree->initialize();
		EXPECT_TRUE(project.run_frames()) << "the script never quit";
		project.tree->finalize();
		const fs::path code = folder / (name + ".code");
		EXPECT_EQ(project.os.get_exit_code(), fs::exists(code) ? std::stoi(read_file(code)) : 0);
	}
	EXPECT_EQ(record.out, read_file(folder / (name + ".out")));
	const fs::path err = folder / (name + ".err");
	if (fs::exists(err)) {
		expect_lines_in_order(record.err, read_file(err));
	}
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFile, testing::ValuesIn(script_test_names()), [](const testing::TestParamInfo<std::string> &p_info) { return p_info.param; });

TEST(SampleProject, MainScenePrintsItsExpectedOutput) {
	const fs::path folder = tests_folder().parent_path() / "samples" / "hello";
	ScriptRunRecord record;
	{
		ScriptProject project(folder);
		ASSERT_TRUE(project.ready);
		if (!scripts_load_as_resources()) {
			GTEST_SKIP() << "no resource loader for scripts";
		}
		project.tree->initialize();
		const String main_scene = ProjectSettings::get_singleton()->get_setting_with_override("application/run/main_scene");
		Ref<PackedScene> scene = ResourceLoader::load(main_scene);
		ASSERT_TRUE(scene.is_valid()) << main_scene.utf8().get_data();
		Node *main = scene->instantiate();
		ASSERT_NE(main, nullptr);
		project.tree->get_root()->add_child(main);
		project.tree->set_current_scene(main);
		EXPECT_TRUE(project.run_frames()) << "the sample never quit";
		project.tree->finalize();
	}
	EXPECT_EQ(record.out, read_file(folder / "expected_output.txt"));
	for (const std::string &line : record.err) {
		EXPECT_EQ(line.find("SCRIPT ERROR"), std::string::npos) << line;
	}
}

} // namespace
