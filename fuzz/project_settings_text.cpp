// Reads arbitrary text as a project settings file and as an override file beside it (the input split at
// its first zero byte), then saves what the store holds, in the text form or as an override file, and
// reads that into a fresh store. Reading must end on any text, and the reloaded store must hold the
// same keys with the same values and the same project feature tags (written stripped and without
// quotation marks).

#include "core/config/project_settings.h"
#include "core/variant/variant_parser.h"
#include "fuzz/fuzz_io_support.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

struct ProjectSettingsTestAccess {
	static Error load_text(ProjectSettings *p_settings, const String &p_path) { return p_settings->_load_settings_text(p_path); }
};

static std::string settings_fuzz_base;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_io_setup();
	// Files in memory where the system has such a folder: each input writes and renames several.
	const char *dir = getenv("TMPDIR");
	const bool has_shm = access("/dev/shm", W_OK) == 0;
	settings_fuzz_base = std::string(has_shm ? "/dev/shm" : (dir ? dir : "/tmp")) + "/orvid_fuzz_settings_" + std::to_string(getpid());
	mkdir(settings_fuzz_base.c_str(), 0700);
	mkdir((settings_fuzz_base + "/in").c_str(), 0700);
	mkdir((settings_fuzz_base + "/out").c_str(), 0700);
	// The one store of the process stays, with the engine's own settings declared. The stores each
	// input reads into are refused as the singleton and so declare nothing: they hold only what the
	// files give them, and making them costs next to nothing.
	memnew(ProjectSettings);
	return 0;
}

static void settings_fuzz_write(const std::string &p_path, const uint8_t *p_data, size_t p_size) {
	FILE *f = fopen(p_path.c_str(), "wb");
	if (!f) {
		abort();
	}
	if (p_size > 0) {
		fwrite(p_data, 1, p_size, f);
	}
	fclose(f);
}

// Every key with its value as text, which compares NaN and nested containers alike.
static HashMap<String, String> settings_fuzz_contents(ProjectSettings *p_settings) {
	List<PropertyInfo> list;
	p_settings->get_property_list(&list);
	HashMap<String, String> contents;
	for (const PropertyInfo &info : list) {
		if (!p_settings->has_setting(info.name)) {
			continue;
		}
		String text;
		VariantWriter::write_to_string(p_settings->get_setting(info.name), text);
		contents[info.name] = text;
	}
	return contents;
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
	const HashMap<String, String> after = settings_fuzz_contents(second);
	if (before.size() != after.size()) {
		abort();
	}
	for (const KeyValue<String, String> &E : before) {
		const String *value = after.getptr(E.key);
		if (!value || *value != E.value) {
			abort();
		}
	}
	// A merged save keeps the project's tags.
	for (const String &feature : features) {
		if (!second->has_custom_feature(feature)) {
			abort();
		}
	}
	memdelete(second);
	return 0;
}
