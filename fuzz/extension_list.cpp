// Writes fuzz bytes as a scratch project's extension list and has the extension manager load it. No
// listed descriptor exists, so each line that names one is refused with its own report. Checks: no
// crash; the refused paths are exactly the list's non-empty lines, stripped, in order, and nothing
// loads.

#include "core/extension/ovextension.h"
#include "core/extension/ovextension_manager.h"
#include "fuzz/project_settings_fuzz_support.h"

#include <string>
#include <vector>

static std::string list_file;
static OVExtensionManager *manager = nullptr;
static std::vector<std::string> refused;

static void fuzz_on_report(void *, const char *, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
	static const std::string prefix = "Error loading extension: '";
	const std::string message = p_message ? p_message : "";
	if (message.compare(0, prefix.size(), prefix) == 0 && message.size() >= prefix.size() + 2) {
		refused.push_back(message.substr(prefix.size(), message.size() - prefix.size() - 2));
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	const std::string base = settings_fuzz_setup();
	settings_fuzz_write(base + "/in/project.orvid", nullptr, 0);
	if (ProjectSettings::get_singleton()->setup(String::utf8((base + "/in").c_str()), "", false, false) != OK) {
		abort();
	}
	const String data_path = ProjectSettings::get_singleton()->globalize_path(ProjectSettings::get_singleton()->get_project_data_path());
	mkdir(data_path.utf8().get_data(), 0700);
	list_file = std::string(data_path.utf8().get_data()) + "/extension_list.cfg";
	OVExtension::initialize_ovextensions();
	manager = memnew(OVExtensionManager);
	static ErrorHandlerList handler;
	handler.errfunc = &fuzz_on_report;
	add_error_handler(&handler);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 512) {
		return 0;
	}
	settings_fuzz_write(list_file, p_data, p_size);
	refused.clear();
	manager->load_extensions();
	// The lines as the list reader sees them: broken at line feeds and NULs, carriage returns dropped,
	// each decoded as UTF-8 and stripped; every one that is left names a descriptor that is missing.
	std::vector<std::string> expected;
	std::string line;
	for (size_t i = 0; i <= p_size; i++) {
		if (i == p_size || p_data[i] == '\n' || p_data[i] == '\0') {
			const String path = String::utf8(line.c_str(), int64_t(line.size())).strip_edges();
			if (!path.is_empty()) {
				expected.push_back(path.utf8().get_data());
			}
			line.clear();
		} else if (p_data[i] != '\r') {
			line.push_back(char(p_data[i]));
		}
	}
	if (refused != expected || manager->get_loaded_extensions().size() != 0) {
		abort();
	}
	return 0;
}
