// The factory of file handles, the mapping of virtual paths and the per-thread last open error.

#include "core/io/file_access.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_pack.h"
#include "core/variant/variant.h"
#include "core/os/os.h"

thread_local Error FileAccess::thread_file_open_error = OK;

FileAccess::~FileAccess() {
	// The concrete class has closed its file by now, so a temporary file can go.
	if (_temporary && !_keep_temporary && exists(_temporary_path)) {
		DirAccess::remove_absolute(_temporary_path);
	}
}

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)p_access, (uint32_t)ACCESS_MAX, nullptr);
	ERR_FAIL_NULL_V(create_func[p_access], nullptr);

	Ref<FileAccess> ret = create_func[p_access]();
	ret->_set_access_type(p_access);
	return ret;
}

Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
	AccessType type = ACCESS_FILESYSTEM;
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		type = ACCESS_RESOURCES;
	} else if (p_path.begins_with("user://")) {
		type = ACCESS_USERDATA;
	} else if (p_path.begins_with("pipe://")) {
		type = ACCESS_PIPE;
	}
	return create(type);
}

FileAccess::CreateFunc FileAccess::get_create_func(AccessType p_access) {
	return create_func[p_access];
}

void FileAccess::_set_access_type(AccessType p_access) {
	_access_type = p_access;
}

String FileAccess::fix_path(const String &p_path) const {
	// Paths written on Windows arrive with backslashes; every family of paths takes slashes.
	String r_path = p_path.replace("\\", "/");

	switch (_access_type) {
		case ACCESS_RESOURCES: {
			const ProjectSettings *settings = ProjectSettings::get_singleton();
			if (!settings) {
				return r_path;
			}
			if (r_path.begins_with("res://")) {
				const String resource_path = settings->get_resource_path();
				if (!resource_path.is_empty()) {
					return r_path.replace("res:/", resource_path);
				}
				return r_path.replace("res://", "");
			}
		} break;
		case ACCESS_USERDATA: {
			if (r_path.begins_with("user://")) {
				const OS *os = OS::get_singleton();
				const String data_dir = os ? os->get_user_data_dir() : String();
				if (!data_dir.is_empty()) {
					return r_path.replace("user:/", data_dir);
				}
				return r_path.replace("user://", "");
			}
		} break;
		case ACCESS_FILESYSTEM:
		case ACCESS_PIPE:
		case ACCESS_MAX:
			break;
	}
	return r_path;
}

Error FileAccess::reopen(const String &p_path, int p_mode_flags) {
	return open_internal(p_path, p_mode_flags);
}

Ref<FileAccess> FileAccess::open(const String &p_path, int p_mode_flags, Error *r_error) {
	// A read from a path that a pack registered comes from the pack, whatever the prefix.
	if (!(p_mode_flags & WRITE)) {
		PackedData *packed = PackedData::get_singleton();
		if (packed && !packed->is_disabled()) {
			Ref<FileAccess> fa = packed->open_packed_path(p_path);
			if (fa.is_valid()) {
				// A source hands back a closed handle when it could not read the entry; that is an
				// error, not a file.
				const Error err = fa->is_open() ? OK : ERR_FILE_CANT_OPEN;
				if (r_error) {
					*r_error = err;
				}
				return err == OK ? fa : Ref<FileAccess>();
			}
		}
	}

	Ref<FileAccess> ret = create_for_path(p_path);
	Error err = ret.is_valid() ? ret->open_internal(p_path, p_mode_flags) : ERR_CANT_CREATE;
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		ret.unref();
	}
	return ret;
}

Ref<FileAccess> FileAccess::_open(const String &p_path, ModeFlags p_mode_flags) {
	Error err = OK;
	Ref<FileAccess> fa = open(p_path, p_mode_flags, &err);
	thread_file_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fa;
}

Error FileAccess::get_open_error() {
	return thread_file_open_error;
}

bool FileAccess::exists(const String &p_name) {
	PackedData *packed = PackedData::get_singleton();
	if (packed && !packed->is_disabled() && packed->has_packed_path(p_name)) {
		return true;
	}
	Ref<FileAccess> f = create_for_path(p_name);
	if (f.is_null()) {
		return false;
	}
	return f->file_exists(p_name);
}

/*************************************************************************/
/* Temporary files                                                       */
/*************************************************************************/

Ref<FileAccess> FileAccess::create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error) {
	const String error_text = "Error while creating temporary file";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		*r_error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid prefix.)", error_text, p_prefix));
	}
	if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
		*r_error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid extension.)", error_text, p_extension));
	}

	const OS *os = OS::get_singleton();
	const String temp_dir = os ? os->get_temp_path() : String(".");
	String extension = p_extension;
	if (extension.begins_with(".")) {
		extension = extension.substr(1);
	}

	// Each name is created exclusively: a file or folder that already has it (also one that appears
	// between two attempts) makes the next attempt, and is never opened, truncated or followed.
	uint32_t attempt = 0;
	String path;
	while (true) {
		String stamp = DirAccess::_temp_name_stamp();
		if (attempt > 0) {
			stamp += itos(attempt);
		}
		String name = p_prefix.is_empty() ? stamp : p_prefix + "-" + stamp;
		if (!extension.is_empty()) {
			name += "." + extension;
		}
		path = temp_dir.path_join(name);
		attempt++;

		Ref<FileAccess> fa = create_for_path(path);
		const Error err = fa.is_valid() ? fa->_create_exclusive(path) : ERR_CANT_CREATE;
		if (err == ERR_ALREADY_EXISTS) {
			continue;
		}
		if (err != OK) {
			*r_error = err;
			ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not create "%s".)", error_text, path));
		}
		break;
	}

	Error err = OK;
	Ref<FileAccess> ret = FileAccess::open(path, p_mode_flags, &err);
	if (err != OK) {
		*r_error = err;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not open "%s".)", error_text, path));
	}

	ret->_temporary = true;
	ret->_keep_temporary = p_keep;
	ret->_temporary_path = ret->get_path_absolute();
	*r_error = OK;
	return ret;
}

Ref<FileAccess> FileAccess::_create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	Error err = OK;
	Ref<FileAccess> ret = create_temp(p_mode_flags, p_prefix, p_extension, p_keep, &err);
	thread_file_open_error = err;
	return ret;
}
