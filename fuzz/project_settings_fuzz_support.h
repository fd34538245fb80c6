#pragma once

// What the settings file fuzz targets share: direct access to the store's file readers, scratch
// folders for the files each input writes, and the store's contents in a form that compares.

#include "core/config/project_settings.h"
#include "core/variant/variant_parser.h"
#include "fuzz/fuzz_io_support.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

struct ProjectSettingsTestAccess {
	static Error load_text(ProjectSettings *p_settings, const String &p_path) { return p_settings->_load_settings_text(p_path); }
	static Error load_binary(ProjectSettings *p_settings, const String &p_path) { return p_settings->_load_settings_binary(p_path); }
};

// The folder holding "in" and "out": in memory where the system has such a folder, since each input
// writes, renames and reads several files.
inline std::string settings_fuzz_setup() {
	fuzz_io_setup();
	const char *dir = getenv("TMPDIR");
	const bool has_shm = access("/dev/shm", W_OK) == 0;
	const std::string base = std::string(has_shm ? "/dev/shm" : (dir ? dir : "/tmp")) + "/orvid_fuzz_settings_" + std::to_string(getpid());
	mkdir(base.c_str(), 0700);
	mkdir((base + "/in").c_str(), 0700);
	mkdir((base + "/out").c_str(), 0700);
	// The one store of the process stays, with the engine's own settings declared. The stores each
	// input reads into are refused as the singleton and so declare nothing: they hold only what the
	// files give them, and making them costs next to nothing.
	memnew(ProjectSettings);
	return base;
}

inline void settings_fuzz_write(const std::string &p_path, const uint8_t *p_data, size_t p_size) {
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
inline HashMap<String, String> settings_fuzz_contents(ProjectSettings *p_settings) {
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

// A value that writes as "null" is an object reference to nothing: it reads back as no value, and
// storing no value erases the key, so such keys may be missing afterwards.
inline void settings_fuzz_require_same(const HashMap<String, String> &p_before, const HashMap<String, String> &p_after) {
	uint32_t expected = 0;
	for (const KeyValue<String, String> &E : p_before) {
		const String *value = p_after.getptr(E.key);
		if (E.value == "null" && !value) {
			continue;
		}
		expected++;
		if (!value || *value != E.value) {
			abort();
		}
	}
	if (p_after.size() != expected) {
		abort();
	}
}
