// Writes fuzz bytes as a scratch project's extension list and has the extension manager load it. No
// listed descriptor exists, so each line that names one is refused with its own report. Checks: no
// crash; a refused path is never empty, never starts or ends with white space and never spans lines;
// there are no more refusals than lines, and nothing loads.

#include "core/extension/ovextension.h"
#include "core/extension/ovextension_manager.h"
#include "fuzz/project_settings_fuzz_support.h"

#include <cctype>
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
	if (p_size > 2048) {
		return 0;
	}
	settings_fuzz_write(list_file, p_data, p_size);
	refused.clear();
	manager->load_extensions();
	size_t lines = 1;
	for (size_t i = 0; i < p_size; i++) {
		lines += p_data[i] == '\n' || p_data[i] == '\r' ? 1 : 0;
	}
	if (refused.size() > lines || manager->get_loaded_extensions().size() != 0) {
		abort();
	}
	for (const std::string &path : refused) {
		if (path.empty() || path.find('\n') != std::string::npos || isspace((unsigned char)path.front()) || isspace((unsigned char)path.back())) {
			abort();
		}
	}
	return 0;
}
