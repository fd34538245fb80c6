// Reads arbitrary text as a project settings file and as an override file beside it (the input split at
// its first zero byte), then saves what the store holds, in the text form or as an override file, and
// reads that into a fresh store. Reading must end on any text, and the reloaded store must hold the
// same keys with the same values and the same project feature tags (written stripped and without
// quotation marks).

#include "fuzz/project_settings_fuzz_support.h"

#include <cstring>

static std::string settings_fuzz_base;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	settings_fuzz_base = settings_fuzz_setup();
	return 0;
}

// Every piece of the input between separators that could end a feature tag in a file: the tags the
// first store holds are among them.
static Vector<String> settings_fuzz_feature_candidates(const uint8_t *p_data, size_t p_size) {
	String text = String::utf8((const char *)p_data, (int64_t)p_size);
	const String separators[] = { "\"", "\n", "=", String::chr(0) };
	for (const String &separator : separators) {
		text = text.replace(separator, ",");
	}
	return text.split(",");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 4096) {
		return 0;
	}
	const uint8_t *split = (const uint8_t *)memchr(p_data, 0, p_size);
	const size_t project_size = split ? size_t(split - p_data) : p_size;
	const size_t override_size = split ? p_size - project_size - 1 : 0;
	const bool as_override = p_size > 0 && (p_data[0] & 1);

	const std::string in = settings_fuzz_base + "/in";
	const std::string out = settings_fuzz_base + "/out";
	settings_fuzz_write(in + "/project.orvid", p_data, project_size);
	settings_fuzz_write(in + "/override.cfg", split ? split + 1 : p_data, override_size);
	remove((out + "/project.orvid").c_str());
	remove((out + "/override.cfg").c_str());

	ProjectSettings *first = memnew(ProjectSettings);
	if (ProjectSettingsTestAccess::load_text(first, String::utf8((in + "/project.orvid").c_str())) != OK || ProjectSettingsTestAccess::load_text(first, String::utf8((in + "/override.cfg").c_str())) != OK) {
		memdelete(first);
		return 0;
	}
	const HashMap<String, String> before = settings_fuzz_contents(first);
	Error err;
	if (as_override) {
		HashMap<String, Variant> custom;
		for (const KeyValue<String, String> &E : before) {
			custom[E.key] = first->get_setting(E.key);
		}
		err = first->save_custom(String::utf8((out + "/override.cfg").c_str()), custom, Vector<String>(), false);
	} else {
		err = first->save_custom(String::utf8((out + "/project.orvid").c_str()));
	}
	if (err != OK) {
		abort();
	}

	// The tags the first store holds, in the form they are written.
	Vector<String> features;
	if (!as_override) {
		for (const String &candidate : settings_fuzz_feature_candidates(p_data, p_size)) {
			const String written = candidate.strip_edges().replace("\"", "");
			// A tag that is empty once written names nothing and may be dropped.
			if (first->has_custom_feature(candidate) && !written.is_empty()) {
				features.push_back(written);
			}
		}
	}
	memdelete(first);

	ProjectSettings *second = memnew(ProjectSettings);
	if (ProjectSettingsTestAccess::load_text(second, String::utf8((out + (as_override ? "/override.cfg" : "/project.orvid")).c_str())) != OK) {
		abort();
	}
	settings_fuzz_require_same(before, settings_fuzz_contents(second));
	// A merged save keeps the project's tags.
	for (const String &feature : features) {
		if (!second->has_custom_feature(feature)) {
			abort();
		}
	}
	memdelete(second);
	return 0;
}
