// Reads arbitrary bytes as a binary project settings file, then saves what the store holds in the
// binary form and reads that into a fresh store. Reading must end on any bytes (counts and lengths
// beyond the file included), and the reloaded store must hold the same keys with the same values.

#include "fuzz/project_settings_fuzz_support.h"

static std::string settings_fuzz_base;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	settings_fuzz_base = settings_fuzz_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 4096) {
		return 0;
	}
	const std::string in = settings_fuzz_base + "/in/project.binary";
	const std::string out = settings_fuzz_base + "/out/project.binary";
	settings_fuzz_write(in, p_data, p_size);
	remove(out.c_str());

	ProjectSettings *first = memnew(ProjectSettings);
	ProjectSettingsTestAccess::load_binary(first, String::utf8(in.c_str()));
	const HashMap<String, String> before = settings_fuzz_contents(first);
	const Error err = first->save_custom(String::utf8(out.c_str()));
	memdelete(first);
	if (err != OK) {
		// Values read from a file encode again, unless they nest deeper than the encoder follows.
		if (err != ERR_INVALID_DATA) {
			abort();
		}
		return 0;
	}

	ProjectSettings *second = memnew(ProjectSettings);
	if (ProjectSettingsTestAccess::load_binary(second, String::utf8(out.c_str())) != OK) {
		abort();
	}
	settings_fuzz_require_same(before, settings_fuzz_contents(second));
	memdelete(second);
	return 0;
}
