#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"

// Finding the project at start-up (a pack named on the command line, a pack in or beside the
// executable, the bundle's resource folder, or a project folder searched upwards), mounting packs at
// run time, and the translation between "res://", "user://" and file-system paths.

String ProjectSettings::get_project_data_path() const {
	return "res://" + project_data_dir_name;
}

String ProjectSettings::localize_path(const String &p_path) const {
	const String path = p_path.simplify_path();
	if (resource_path.is_empty() || (path.is_absolute_path() && !path.begins_with(resource_path))) {
		return path;
	}

	// A folder is compared with the project folder whole, so that a sibling whose name only begins
	// with the project folder's name is not taken for part of the project.
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(path) == OK) {
		const String cwd = dir->get_current_dir().replace("\\", "/").path_join("");
		const String res_path = resource_path.path_join("");
		if (cwd.begins_with(res_path)) {
			return cwd.replace_first(res_path, "res://");
		}
		return path;
	}

	const int sep = path.rfind_char('/');
	if (sep == -1) {
		return "res://" + path;
	}
	const String parent = path.substr(0, sep);
	const String localized_parent = localize_path(parent);
	if (localized_parent.is_empty()) {
		return "";
	}
	if (localized_parent.ends_with("/")) {
		return localized_parent + path.substr(sep + 1);
	}
	return localized_parent + path.substr(sep);
}

String ProjectSettings::globalize_path(const String &p_path) const {
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		const String path = p_path.begins_with("uid://") ? ResourceUID::uid_to_path(p_path) : p_path;
		if (!resource_path.is_empty()) {
			return path.replace("res:/", resource_path);
		}
		return path.replace("res://", "");
	}
	if (p_path.begins_with("user://")) {
		const OS *os = OS::get_singleton();
		const String data_dir = os ? os->get_user_data_dir() : String();
		if (!data_dir.is_empty()) {
			return p_path.replace("user:/", data_dir);
		}
		return p_path.replace("user://", "");
	}
	return p_path;
}

bool ProjectSettings::_load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack) {
	PackedData *packed_data = PackedData::get_singleton();
	if (!packed_data || packed_data->is_disabled() || p_pack == "res://") {
		return false;
	}

	const OS *os = OS::get_singleton();
	const bool runs_from_folder = os && !os->get_resource_dir().is_empty();
	if (!p_main_pack && !using_datapack && runs_from_folder) {
		// The project folder's own files stay reachable beside the pack's once resource folders are
		// listed through the pack layer.
		packed_data->add_pack_source(memnew(PackedSourceDirectory));
		packed_data->add_pack("res://", false, 0);
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		using_datapack = true;
	}

	if (packed_data->add_pack(p_pack, p_replace_files, p_offset) != OK) {
		return false;
	}

	if (project_loaded) {
		// Classes and resource ids of the new pack become known.
		refresh_global_class_list();
		if (ResourceUID::get_singleton()) {
			ResourceUID::get_singleton()->load_from_cache(false);
		}
	}

	if (!using_datapack) {
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		using_datapack = true;
	}
	return true;
}

bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset) {
	return _load_resource_pack(p_pack, p_replace_files, p_offset, false);
}

Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	OS *os = OS::get_singleton();
	if (os && !os->get_resource_dir().is_empty()) {
		resource_path = os->get_resource_dir().replace("\\", "/");
		if (resource_path.length() && resource_path[resource_path.length() - 1] == '/') {
			resource_path = resource_path.substr(0, resource_path.length() - 1);
		}
	}

	// A pack named on the command line.
	if (!p_main_pack.is_empty()) {
		const bool ok = _load_resource_pack(p_main_pack, false, 0, true);
		ERR_FAIL_COND_V_MSG(!ok, ERR_CANT_OPEN, vformat("Cannot open resource pack '%s'.", p_main_pack));

		const Error err = _load_settings_text_or_binary("res://project.orvid", "res://project.binary");
		if (err == OK && !p_ignore_override) {
			_load_settings_text(p_main_pack.get_base_dir().path_join("override.cfg"));
		}
		return err;
	}

	// A pack inside the executable, or named after it in the bundle, beside it or in the current folder.
	const String exec_path = os ? os->get_executable_path() : String();
	if (!exec_path.is_empty()) {
		bool found = _load_resource_pack(exec_path, false, 0, true);

		const String exec_dir = exec_path.get_base_dir();
		const String exec_filename = exec_path.get_file();
		const String exec_basename = exec_filename.get_basename();

		// A pack in the current folder is taken only when the project was started from there: a pack
		// someone left in whatever folder the program runs in must not become its project. Every
		// relative candidate (a bundle folder reported as "." included) resolves against that folder.
		int started_here = -1;
		const auto mount_candidate = [&](const String &p_pack) -> bool {
			if (!p_pack.is_absolute_path()) {
				if (started_here == -1) {
					Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
					const String cwd = dir.is_valid() ? dir->get_current_dir().replace("\\", "/") : String();
					started_here = !cwd.is_empty() && (cwd == exec_dir || (!p_path.is_empty() && dir->change_dir(p_path) == OK && dir->get_current_dir().replace("\\", "/") == cwd));
				}
				if (!started_here) {
					return false;
				}
			}
			return _load_resource_pack(p_pack, false, 0, true);
		};

		const String bundle_dir = os->get_bundle_resource_dir();
		if (!found && !bundle_dir.is_empty()) {
			found = mount_candidate(bundle_dir.path_join(exec_basename + ".pck")) || mount_candidate(bundle_dir.path_join(exec_filename + ".pck"));
		}
		if (!found) {
			found = mount_candidate(exec_dir.path_join(exec_basename + ".pck")) || mount_candidate(exec_dir.path_join(exec_filename + ".pck"));
		}
		if (!found) {
			found = mount_candidate(exec_basename + ".pck") || mount_candidate(exec_filename + ".pck");
		}

		if (found) {
			const Error err = _load_settings_text_or_binary("res://project.orvid", "res://project.binary");
			if (err == OK && !p_ignore_override) {
				// The file beside the executable is read last, so it wins over the pack's own.
				_load_settings_text("res://override.cfg");
				_load_settings_text(exec_dir.path_join("override.cfg"));
			}
			return err;
		}
	}

	// The resource folder the platform reports.
	if (os && !os->get_resource_dir().is_empty()) {
		const Error err = _load_settings_text_or_binary("res://project.orvid", "res://project.binary");
		if (err == OK && !p_ignore_override) {
			_load_settings_text("res://override.cfg");
		}
		return err;
	}

	// The application bundle's resource folder as a project folder.
	resource_path = os ? os->get_bundle_resource_dir() : String();
	if (!resource_path.is_empty()) {
		if (resource_path[resource_path.length() - 1] == '/') {
			resource_path = resource_path.substr(0, resource_path.length() - 1);
		}
		Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", resource_path));
		d->change_dir(resource_path);

		const Error err = _load_settings_text_or_binary(resource_path.path_join("project.orvid"), resource_path.path_join("project.binary"));
		if (err == OK && !p_ignore_override) {
			_load_settings_text(resource_path.path_join("override.cfg"));
			return err;
		}
	}

	// The project folder given by path, and with p_upwards its parents up to the root.
	Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	d->change_dir(p_path);

	String current_dir = d->get_current_dir();
	Error err;
	while (true) {
		resource_path = current_dir.replace("\\", "/");
		err = _load_settings_text_or_binary(current_dir.path_join("project.orvid"), current_dir.path_join("project.binary"));
		if (err == OK && !p_ignore_override) {
			_load_settings_text(current_dir.path_join("override.cfg"));
			if (resource_path.length() > 1 && resource_path[resource_path.length() - 1] == '/') {
				resource_path = resource_path.substr(0, resource_path.length() - 1);
			}
			return OK;
		}
		if (!p_upwards) {
			break;
		}
		d->change_dir("..");
		if (d->get_current_dir() == current_dir) {
			break; // The root.
		}
		current_dir = d->get_current_dir();
	}
	return err;
}

Error ProjectSettings::setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const Error err = _setup(p_path, p_main_pack, p_upwards, p_ignore_override);
	if (err == OK && !p_ignore_override) {
		const String custom_settings = get_setting_with_override("application/config/project_settings_override");
		if (!custom_settings.is_empty()) {
			_load_settings_text(custom_settings);
		}
	}

	// These hold whatever became of the search.
	const bool hidden_data_dir = has_setting("application/config/use_hidden_project_data_directory") ? bool(get_setting_with_override("application/config/use_hidden_project_data_directory")) : true;
	project_data_dir_name = (hidden_data_dir ? "." : "") + PROJECT_DATA_DIR_NAME_SUFFIX;

	Compression::zstd_long_distance_matching = get_setting_with_override("compression/formats/zstd/long_distance_matching");
	Compression::zstd_level = get_setting_with_override("compression/formats/zstd/compression_level");
	Compression::zstd_window_log_size = get_setting_with_override("compression/formats/zstd/window_log_size");
	Compression::zlib_level = get_setting_with_override("compression/formats/zlib/compression_level");
	Compression::gzip_level = get_setting_with_override("compression/formats/gzip/compression_level");

	load_scene_groups_cache();

	project_loaded = err == OK;
	return err;
}
