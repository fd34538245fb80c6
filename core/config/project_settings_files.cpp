#include "core/config/project_settings.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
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

		err = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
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
	uint8_t hdr[4];
	f->get_buffer(hdr, 4);
	ERR_FAIL_COND_V_MSG((hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G'), ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");
	// The entries hold values in the binary value encoding, which this build cannot read yet.
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, vformat("Binary project settings in '%s' need the binary value encoding, which this build lacks.", p_path));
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
