#include "core/config/project_settings.h"

#include "core/io/atomic_file_writer.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/os/os.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_parser.h"

// The settings files: reading the text form ("project.orvid" and override files), choosing between
// the binary and the text form, upgrading settings of older files, and writing either form.

// A section header holds "]" as "\]", so that any section name reads back as it was written.
static String _settings_section_unescape(const String &p_section) {
	return p_section.replace("\\]", "]");
}

Error ProjectSettings::_load_settings_text(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		// Every way of failing to open reads as a missing file: the caller then tries elsewhere.
		return ERR_FILE_NOT_FOUND;
	}

	VariantParser::StreamFile stream;
	stream.file = f;

	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	int lines = 0;
	String error_text;
	String section;
	int config_version = 0;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		// Objects are allowed: the project's own files hold its input actions' events as objects, and
		// loading a project trusts its files as loading its scenes does.
		err = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, assign, value, nullptr, true, true);
		if (err == ERR_FILE_EOF) {
			// Settings written by an older engine are brought up to date once the whole file is in.
			_convert_to_last_version(config_version);
			last_saved_time = FileAccess::get_modified_time(get_resource_path().path_join("project.orvid"));
			return OK;
		}
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, lines, error_text));

		if (!assign.is_empty()) {
			if (section.is_empty() && assign == "config_version") {
				config_version = value;
				ERR_FAIL_COND_V_MSG(config_version > CONFIG_VERSION, ERR_FILE_CANT_OPEN, vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", p_path, config_version, CONFIG_VERSION));
			} else if (section.is_empty() && assign == "custom_features") {
				// The writer puts the project's feature tags here; they are tags again when read back.
				set("_custom_features", value);
			} else if (section.is_empty()) {
				set(assign, value);
			} else {
				set(section + "/" + assign, value);
			}
		} else if (!next_tag.name.is_empty()) {
			section = _settings_section_unescape(next_tag.name);
		}
	}
}

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		return err;
	}
	uint8_t hdr[4] = {};
	f->get_buffer(hdr, 4);
	ERR_FAIL_COND_V_MSG((hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G'), ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");

	// Counts and lengths come from the file: each is held to the bytes that are left before anything
	// is read or allocated, so a damaged file ends the reading instead of running on for billions of
	// empty entries.
	const uint64_t length = f->get_length();
	const uint32_t count = f->get_32();
	ERR_FAIL_COND_V_MSG(uint64_t(count) * 8 > length - f->get_position(), ERR_FILE_CORRUPT, vformat("Corrupted entry count in binary project settings file '%s'.", p_path));

	for (uint32_t i = 0; i < count; i++) {
		const uint32_t key_length = f->get_32();
		ERR_FAIL_COND_V_MSG(uint64_t(key_length) + 4 > length - f->get_position(), ERR_FILE_CORRUPT, vformat("Corrupted entry in binary project settings file '%s'.", p_path));
		Vector<uint8_t> key_bytes;
		key_bytes.resize(key_length);
		f->get_buffer(key_bytes.ptrw(), key_length);
		const String key = key_length > 0 ? String::utf8((const char *)key_bytes.ptr(), key_length) : String();

		const uint32_t value_length = f->get_32();
		ERR_FAIL_COND_V_MSG(value_length > length - f->get_position() || value_length > INT32_MAX, ERR_FILE_CORRUPT, vformat("Corrupted entry in binary project settings file '%s'.", p_path));
		Vector<uint8_t> value_bytes;
		value_bytes.resize(value_length);
		f->get_buffer(value_bytes.ptrw(), value_length);

		Variant value;
		err = decode_variant(value, value_bytes.ptr(), value_bytes.size(), nullptr, true);
		ERR_CONTINUE_MSG(err != OK, vformat("Error decoding property: '%s'.", key));
		set(key, value);
	}
	return OK;
}

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	} else if (err != ERR_FILE_NOT_FOUND) {
		// A binary file that is there but unreadable is reported, and the text file gets its chance.
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, err));
	}

	err = _load_settings_text(p_text_path);
	if (err == OK || err == ERR_FILE_NOT_FOUND) {
		return err;
	}
	ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, err));
	return err;
}

void ProjectSettings::_convert_to_last_version(int p_from_version) {
	if (p_from_version > 3) {
		return;
	}
	// Input actions were plain lists of events; they carry a dead zone beside their events now.
	MutexLock lock(store_mutex);
	for (KeyValue<StringName, SettingEntry> &E : props) {
		const String name = E.key;
		if (name.begins_with("input/") && E.value.value.get_type() == Variant::ARRAY) {
			const Array events = E.value.value;
			Dictionary action;
			action["deadzone"] = Variant(0.5f);
			action["events"] = events;
			E.value.value = action;
		}
	}
}

// A section header that reads back as the same name. The reader strips blank space around the name and
// ends it at the first "]" not preceded by a backslash, so names that a header would change (empty,
// with control characters or blank space at an end, ending in a backslash) are written as whole keys
// among the top-level ones instead.
static bool _settings_section_has_header(const String &p_section) {
	if (p_section.is_empty() || p_section[0] <= 32 || p_section[p_section.length() - 1] <= 32 || p_section.ends_with("\\")) {
		return false;
	}
	for (int i = 0; i < p_section.length(); i++) {
		if (p_section[i] < 32 || p_section[i] == 127) {
			return false;
		}
	}
	return true;
}

static String _settings_section_escape(const String &p_section) {
	return p_section.replace("]", "\\]");
}

// Keys sorted for writing: by order, ties by key.
struct ProjectSettingsSavedKey {
	String key;
	int32_t order = 0;

	bool operator<(const ProjectSettingsSavedKey &p_other) const {
		if (order != p_other.order) {
			return order < p_other.order;
		}
		return key < p_other.key;
	}
};

Variant ProjectSettings::_get_value_to_save(const String &p_key, const HashMap<String, Variant> &p_custom) const {
	const Variant *custom = p_custom.getptr(p_key);
	if (custom) {
		return *custom;
	}
	return get(p_key);
}

Error ProjectSettings::save() {
	const String path = get_resource_path().path_join("project.orvid");
	const Error err = save_custom(path);
	if (err == OK) {
		last_saved_time = FileAccess::get_modified_time(path);
	}
	return err;
}

Error ProjectSettings::_save_custom_bnd(const String &p_file) {
	return save_custom(p_file);
}

Error ProjectSettings::save_custom(const String &p_path, const HashMap<String, Variant> &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	LocalVector<ProjectSettingsSavedKey> keys;
	{
		MutexLock lock(store_mutex);
		if (p_merge_with_current) {
			for (const KeyValue<StringName, SettingEntry> &E : props) {
				const String key = E.key;
				// A key never declared has no default, so it is always written.
				if (!p_custom.has(key) && E.value.value != E.value.initial) {
					keys.push_back({ key, E.value.order });
				}
			}
		}
		for (const KeyValue<String, Variant> &E : p_custom) {
			const SettingEntry *entry = props.getptr(E.key);
			// Keys the store lacks come after all others.
			keys.push_back({ E.key, entry ? entry->order : 0xFFFFFFF });
		}
	}
	keys.sort();

	RBMap<String, List<String>> sections;
	for (const ProjectSettingsSavedKey &saved : keys) {
		const int slash = saved.key.find_char('/');
		String section;
		String name = saved.key;
		if (slash != -1) {
			section = saved.key.substr(0, slash);
			name = saved.key.substr(slash + 1);
		}
		// The top-level section holds whole keys, so that a key whose section has no header, or whose
		// name after the section is empty, reads back as itself.
		if (section.is_empty() || name.is_empty() || !_settings_section_has_header(section)) {
			section = String();
			name = saved.key;
		}
		RBMap<String, List<String>>::Element *E = sections.find(section);
		if (!E) {
			E = sections.insert(section, List<String>());
		}
		E->value().push_back(name);
	}

	// A merged save writes the project's own tags too, so that they survive saving and reading back.
	Vector<String> feature_list;
	if (p_merge_with_current) {
		MutexLock lock(store_mutex);
		for (const String &feature : custom_features) {
			feature_list.push_back(feature);
		}
	}
	for (const String &feature : p_custom_features) {
		if (!feature_list.has(feature)) {
			feature_list.push_back(feature);
		}
	}
	String features;
	for (int i = 0; i < feature_list.size(); i++) {
		if (i > 0) {
			features += ",";
		}
		features += feature_list[i].strip_edges().replace("\"", "");
	}

	if (p_path.ends_with(".orvid") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, sections, p_custom, features);
	} else if (p_path.ends_with(".binary")) {
		return _save_settings_binary(p_path, sections, p_custom, features);
	}
	ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
}

Error ProjectSettings::_save_settings_text(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	// The file is written beside the target and renamed over it only when whole, so that a failed save
	// leaves the previous project file as it was.
	AtomicFileWriter writer;
	const Error err = writer.open(p_file);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.orvid - %s.", p_file));
	const Ref<FileAccess> &file = writer.get_file();

	file->store_line("; Engine configuration file.");
	file->store_line("; It's best edited using the editor UI and not directly,");
	file->store_line("; since the parameters that go here are not all obvious.");
	file->store_line(";");
	file->store_line("; Format:");
	file->store_line(";   [section] ; section goes between []");
	file->store_line(";   param=value ; assign values to parameters");
	file->store_line("");
	file->store_string("config_version=" + itos(CONFIG_VERSION) + "\n");
	if (!p_custom_features.is_empty()) {
		// Escaped as any text value is, so that a backslash in a tag reads back as itself.
		file->store_string("custom_features=\"" + p_custom_features.c_escape_multiline() + "\"\n");
	}
	file->store_string("\n");

	bool first = true;
	for (const KeyValue<String, List<String>> &E : p_props) {
		if (!first) {
			file->store_string("\n");
		}
		first = false;
		if (!E.key.is_empty()) {
			file->store_string("[" + _settings_section_escape(E.key) + "]\n\n");
		}
		for (const String &name : E.value) {
			const String key = E.key.is_empty() ? name : E.key + "/" + name;
			String value_text;
			VariantWriter::write_to_string(_get_value_to_save(key, p_custom), value_text, nullptr, nullptr, true);
			file->store_string(name.property_name_encode() + "=" + value_text + "\n");
		}
	}
	return writer.commit();
}

// One entry of the binary form: the key as a length and its UTF-8 bytes, then the value's encoding as
// a length and its bytes.
static Error _settings_store_binary_entry(const Ref<FileAccess> &p_file, const String &p_key, const Variant &p_value, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_value, nullptr, len, p_full_objects);
	if (err != OK) {
		return err;
	}
	Vector<uint8_t> buffer;
	buffer.resize(len);
	err = encode_variant(p_value, buffer.ptrw(), len, p_full_objects);
	if (err != OK) {
		return err;
	}
	p_file->store_pascal_string(p_key);
	p_file->store_32(uint32_t(len));
	p_file->store_buffer(buffer.ptr(), buffer.size());
	return OK;
}

Error ProjectSettings::_save_settings_binary(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	// As the text form: written beside the target and renamed over it only when whole.
	AtomicFileWriter writer;
	Error err = writer.open(p_file);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.binary at '%s'.", p_file));
	const Ref<FileAccess> &file = writer.get_file();

	uint32_t count = 0;
	for (const KeyValue<String, List<String>> &E : p_props) {
		count += E.value.size();
	}
	file->store_buffer((const uint8_t *)"ECFG", 4);
	file->store_32(count + (p_custom_features.is_empty() ? 0 : 1));

	if (!p_custom_features.is_empty()) {
		err = _settings_store_binary_entry(file, "_custom_features", p_custom_features, false);
		ERR_FAIL_COND_V(err != OK, err);
	}
	for (const KeyValue<String, List<String>> &E : p_props) {
		for (const String &name : E.value) {
			const String key = E.key.is_empty() ? name : E.key + "/" + name;
			err = _settings_store_binary_entry(file, key, _get_value_to_save(key, p_custom), true);
			// The previous file stays as it was: nothing is renamed over it.
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
		}
	}
	return writer.commit();
}
