// The directory object's factory, path rules and the operations built from the platform's primitives.

#include "core/io/dir_access.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

#include <filesystem>

thread_local Error DirAccess::thread_dir_open_error = OK;

String DirAccess::_get_root_path() const {
	switch (_access_type) {
		case ACCESS_RESOURCES: {
			const ProjectSettings *settings = ProjectSettings::get_singleton();
			return settings ? settings->get_resource_path() : String();
		}
		case ACCESS_USERDATA: {
			const OS *os = OS::get_singleton();
			return os ? os->get_user_data_dir() : String();
		}
		default:
			return String();
	}
}

String DirAccess::_get_root_string() const {
	switch (_access_type) {
		case ACCESS_RESOURCES:
			return "res://";
		case ACCESS_USERDATA:
			return "user://";
		default:
			return String();
	}
}

String DirAccess::fix_path(const String &p_path) const {
	switch (_access_type) {
		case ACCESS_RESOURCES: {
			if (ProjectSettings::get_singleton() && p_path.begins_with("res://")) {
				const String resource_path = ProjectSettings::get_singleton()->get_resource_path();
				if (!resource_path.is_empty()) {
					return p_path.replace_first("res:/", resource_path);
				}
				return p_path.replace_first("res://", "");
			}
		} break;
		case ACCESS_USERDATA: {
			if (p_path.begins_with("user://")) {
				const String data_dir = OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
				if (!data_dir.is_empty()) {
					return p_path.replace_first("user:/", data_dir);
				}
				return p_path.replace_first("user://", "");
			}
		} break;
		default:
			break;
	}
	return p_path;
}

int DirAccess::get_current_drive() {
	const String path = get_current_dir().to_lower();
	for (int i = 0; i < get_drive_count(); i++) {
		const String d = get_drive(i).to_lower();
		if (path.begins_with(d)) {
			return i;
		}
	}
	return 0;
}

bool DirAccess::drives_are_shortcuts() {
	return false;
}

/*************************************************************************/
/* Factory                                                               */
/*************************************************************************/

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)p_access, (uint32_t)ACCESS_MAX, nullptr);
	const CreateFunc creator = create_func[p_access].load();
	if (!creator) {
		return nullptr;
	}
	Ref<DirAccess> da = creator();
	if (da.is_valid()) {
		da->_access_type = p_access;
		// Project and user-data objects start at their root; a file-system object stays where the
		// platform put it.
		if (p_access == ACCESS_RESOURCES) {
			da->change_dir("res://");
		} else if (p_access == ACCESS_USERDATA) {
			da->change_dir("user://");
		}
	}
	return da;
}

Ref<DirAccess> DirAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	} else if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), nullptr, vformat("Cannot create DirAccess for path '%s'.", p_path));
	const Error err = da->change_dir(p_path);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return nullptr;
	}
	return da;
}

Ref<DirAccess> DirAccess::_open(const String &p_path) {
	Error err = OK;
	Ref<DirAccess> da = open(p_path, &err);
	thread_dir_open_error = err;
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

Error DirAccess::get_open_error() {
	return thread_dir_open_error;
}

bool DirAccess::exists(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() && da->change_dir(p_dir) == OK;
}

int DirAccess::_get_drive_count() {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	return d.is_valid() ? d->get_drive_count() : 0;
}

String DirAccess::get_drive_name(int p_idx) {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	return d.is_valid() ? d->get_drive(p_idx) : String();
}

/*************************************************************************/
/* Listings                                                              */
/*************************************************************************/

String DirAccess::_get_next() {
	String next = get_next();
	while (!next.is_empty() && ((!include_navigational && (next == "." || next == "..")) || (!include_hidden && current_is_hidden()))) {
		next = get_next();
	}
	return next;
}

Vector<String> DirAccess::_get_contents(bool p_directories) {
	Vector<String> ret;
	list_dir_begin();
	String s = _get_next();
	while (!s.is_empty()) {
		if (current_is_dir() == p_directories) {
			ret.push_back(s);
		}
		s = _get_next();
	}
	ret.sort();
	return ret;
}

Vector<String> DirAccess::get_files() {
	return _get_contents(false);
}

Vector<String> DirAccess::get_directories() {
	return _get_contents(true);
}

Vector<String> DirAccess::get_files_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), Vector<String>(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_files();
}

Vector<String> DirAccess::get_directories_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), Vector<String>(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_directories();
}

/*************************************************************************/
/* Recursive creation and erasure                                        */
/*************************************************************************/

Error DirAccess::make_dir_recursive(const String &p_dir) {
	if (p_dir.is_empty()) {
		return OK;
	}

	String full_dir;
	if (p_dir.is_relative_path()) {
		full_dir = get_current_dir().path_join(p_dir);
	} else {
		full_dir = p_dir;
	}
	full_dir = full_dir.replace("\\", "/");

	String base;
	if (full_dir.begins_with("res://")) {
		base = "res://";
	} else if (full_dir.begins_with("user://")) {
		base = "user://";
	} else if (full_dir.is_network_share_path()) {
		const int pos = full_dir.find("/", 2);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		const int pos2 = full_dir.find("/", pos + 1);
		ERR_FAIL_COND_V(pos2 < 0, ERR_INVALID_PARAMETER);
		base = full_dir.substr(0, pos2 + 1);
	} else if (full_dir.begins_with("/")) {
		base = "/";
	} else if (full_dir.find(":/") != -1) {
		base = full_dir.substr(0, full_dir.find(":/") + 2);
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}

	full_dir = full_dir.replace_first(base, "").simplify_path();
	const Vector<String> subdirs = full_dir.split("/");

	String curpath = base;
	for (int i = 0; i < subdirs.size(); i++) {
		curpath = curpath.path_join(subdirs[i]);
		const Error err = make_dir(curpath);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, vformat("Could not create directory: '%s'.", curpath));
		}
	}
	return OK;
}

Error DirAccess::_erase_recursive() {
	Vector<String> dirs;
	Vector<String> files;

	list_dir_begin();
	String n = get_next();
	while (!n.is_empty()) {
		if (n != "." && n != "..") {
			// A link to a folder is removed as an entry; what it points at is left alone.
			if (current_is_dir() && !is_link(n)) {
				dirs.push_back(n);
			} else {
				files.push_back(n);
			}
		}
		n = get_next();
	}
	list_dir_end();

	for (const String &dir : dirs) {
		Error err = change_dir(dir);
		if (err != OK) {
			return err;
		}
		err = _erase_recursive();
		if (err != OK) {
			change_dir("..");
			return err;
		}
		err = change_dir("..");
		if (err != OK) {
			return err;
		}
		err = remove(get_current_dir().path_join(dir));
		if (err != OK) {
			return err;
		}
	}
	for (const String &file : files) {
		const Error err = remove(get_current_dir().path_join(file));
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error DirAccess::erase_contents_recursive() {
	return _erase_recursive();
}

/*************************************************************************/
/* Copy                                                                  */
/*************************************************************************/

// Whether two paths name one file on disk, through links, "..", another root prefix or another
// spelling; false when either cannot be examined (a missing destination, a pack entry).
static bool dir_access_same_file(const String &p_from, const String &p_to) {
	Ref<FileAccess> from = FileAccess::create_for_path(p_from);
	Ref<FileAccess> to = FileAccess::create_for_path(p_to);
	if (from.is_null() || to.is_null()) {
		return false;
	}
	std::error_code ec;
	const bool same = std::filesystem::equivalent(std::filesystem::path(from->fix_path(p_from).utf8().get_data()), std::filesystem::path(to->fix_path(p_to).utf8().get_data()), ec);
	return !ec && same;
}

Error DirAccess::copy(const String &p_from, const String &p_to, int p_chmod_flags) {
	// Opening the destination truncates it, so copying a file onto itself, under whatever
	// spelling, would destroy it.
	ERR_FAIL_COND_V_MSG(p_from == p_to || dir_access_same_file(p_from, p_to), ERR_INVALID_PARAMETER, "Source and destination path are equal.");

	Error err;
	{
		Ref<FileAccess> fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_from));

		Ref<FileAccess> fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_to));

		fsrc->seek_end(0);
		uint64_t size = fsrc->get_position();
		fsrc->seek(0);
		err = OK;

		static constexpr uint64_t BUFFER_SIZE = 65536;
		Vector<uint8_t> buffer;
		buffer.resize(size < BUFFER_SIZE ? size : BUFFER_SIZE);
		while (size > 0) {
			if (fsrc->get_error() != OK) {
				err = fsrc->get_error();
				break;
			}
			if (fdst->get_error() != OK) {
				err = fdst->get_error();
				break;
			}
			const uint64_t step = size < BUFFER_SIZE ? size : BUFFER_SIZE;
			const int64_t bytes_read = fsrc->get_buffer(buffer.ptrw(), step);
			if (bytes_read <= 0) {
				err = FAILED;
				break;
			}
			// A write that does not take every byte is an error, not a shorter copy.
			if (!fdst->store_buffer(buffer.ptr(), bytes_read)) {
				err = fdst->get_error() != OK ? fdst->get_error() : ERR_FILE_CANT_WRITE;
				break;
			}
			size -= bytes_read;
		}
	}

	if (err == OK && p_chmod_flags != -1) {
		err = FileAccess::set_unix_permissions(p_to, p_chmod_flags);
		// Not every platform has Unix permissions.
		if (err == ERR_UNAVAILABLE) {
			err = OK;
		}
	}
	return err;
}

/*************************************************************************/
/* Operations on absolute paths                                          */
/*************************************************************************/

Error DirAccess::make_dir_absolute(const String &p_dir) {
	Ref<DirAccess> d = create_for_path(p_dir);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->make_dir(p_dir);
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
	Ref<DirAccess> d = create_for_path(p_dir);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->make_dir_recursive(p_dir);
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	Ref<DirAccess> d = create_for_path(p_dir);
	return d.is_valid() && d->dir_exists(p_dir);
}

String DirAccess::_globalize(const String &p_path) {
	if (p_path.begins_with("res://") || p_path.begins_with("user://")) {
		Ref<DirAccess> d = create_for_path(p_path);
		if (d.is_valid()) {
			return d->fix_path(p_path);
		}
	}
	return p_path;
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags) {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->copy(_globalize(p_from), _globalize(p_to), p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->rename(_globalize(p_from), _globalize(p_to));
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> d = create_for_path(p_path);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->remove(p_path);
}

/*************************************************************************/
/* Temporary folders                                                     */
/*************************************************************************/

String DirAccess::_local_datetime_string() {
	const OS *os = OS::get_singleton();
	const OS::DateTime dt = os ? os->get_datetime(false) : OS::DateTime();
	char text[64];
	snprintf(text, sizeof(text), "%04lld-%02d-%02dT%02d:%02d:%02d", (long long)dt.year, (int)dt.month, (int)dt.day, (int)dt.hour, (int)dt.minute, (int)dt.second);
	return String(text);
}

String DirAccess::_temp_name_stamp() {
	const OS *os = OS::get_singleton();
	return _local_datetime_string().replace("-", "").replace("T", "").replace(":", "") + String::num_uint64(os ? os->get_ticks_usec() : 0);
}

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep, Error *r_error) {
	const String error_text = "Error while creating temporary directory";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		*r_error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat(R"(%s: "%s" is not a valid prefix.)", error_text, p_prefix));
	}

	const OS *os = OS::get_singleton();
	Error err = OK;
	Ref<DirAccess> dir_access = open(os ? os->get_temp_path() : String("."), &err);
	if (dir_access.is_null()) {
		*r_error = err != OK ? err : ERR_CANT_OPEN;
		return Ref<DirAccess>();
	}

	// make_dir fails on a name that exists, so creating the folder is itself the uniqueness test.
	uint32_t suffix_i = 0;
	String path;
	while (true) {
		String stamp = _temp_name_stamp();
		if (suffix_i > 0) {
			stamp += itos(suffix_i);
		}
		path = p_prefix.is_empty() ? stamp : p_prefix + "-" + stamp;
		if (!path.is_valid_filename()) {
			*r_error = ERR_FILE_BAD_PATH;
			return Ref<DirAccess>();
		}
		suffix_i++;
		err = dir_access->make_dir(path);
		if (err == ERR_ALREADY_EXISTS) {
			continue;
		}
		if (err != OK) {
			*r_error = err;
			ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat(R"(%s: "%s" couldn't create directory "%s".)", error_text, dir_access->get_current_dir(), path));
		}
		break;
	}

	err = dir_access->change_dir(path);
	if (err != OK) {
		*r_error = err;
		return Ref<DirAccess>();
	}

	dir_access->_temporary = true;
	dir_access->_keep_temporary = p_keep;
	dir_access->_temporary_path = dir_access->get_current_dir();
	*r_error = OK;
	return dir_access;
}

Ref<DirAccess> DirAccess::_create_temp(const String &p_prefix, bool p_keep) {
	return create_temp(p_prefix, p_keep, &thread_dir_open_error);
}

DirAccess::~DirAccess() {
	if (_temporary && !_keep_temporary && exists(_temporary_path)) {
		Ref<DirAccess> dir_access = open(_temporary_path);
		if (dir_access.is_valid() && dir_access->erase_contents_recursive() == OK) {
			remove_absolute(_temporary_path);
		}
	}
}

/*************************************************************************/
/* Script interface                                                      */
/*************************************************************************/

void DirAccess::_bind_methods() {
	ClassDB::bind_static_method("DirAccess", D_METHOD("open", "path"), &DirAccess::_open);
	ClassDB::bind_static_method("DirAccess", D_METHOD("get_open_error"), &DirAccess::get_open_error);
	ClassDB::bind_static_method("DirAccess", D_METHOD("create_temp", "prefix", "keep"), &DirAccess::_create_temp, DEFVAL(""), DEFVAL(false));

	ClassDB::bind_method(D_METHOD("list_dir_begin"), &DirAccess::list_dir_begin);
	ClassDB::bind_method(D_METHOD("get_next"), &DirAccess::_get_next);
	ClassDB::bind_method(D_METHOD("current_is_dir"), &DirAccess::current_is_dir);
	ClassDB::bind_method(D_METHOD("list_dir_end"), &DirAccess::list_dir_end);
	ClassDB::bind_method(D_METHOD("get_files"), &DirAccess::get_files);
	ClassDB::bind_static_method("DirAccess", D_METHOD("get_files_at", "path"), &DirAccess::get_files_at);
	ClassDB::bind_method(D_METHOD("get_directories"), &DirAccess::get_directories);
	ClassDB::bind_static_method("DirAccess", D_METHOD("get_directories_at", "path"), &DirAccess::get_directories_at);
	ClassDB::bind_static_method("DirAccess", D_METHOD("get_drive_count"), &DirAccess::_get_drive_count);
	ClassDB::bind_static_method("DirAccess", D_METHOD("get_drive_name", "idx"), &DirAccess::get_drive_name);
	ClassDB::bind_method(D_METHOD("get_current_drive"), &DirAccess::get_current_drive);
	ClassDB::bind_method(D_METHOD("change_dir", "to_dir"), &DirAccess::change_dir);
	ClassDB::bind_method(D_METHOD("get_current_dir", "include_drive"), &DirAccess::get_current_dir, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("make_dir", "path"), &DirAccess::make_dir);
	ClassDB::bind_static_method("DirAccess", D_METHOD("make_dir_absolute", "path"), &DirAccess::make_dir_absolute);
	ClassDB::bind_method(D_METHOD("make_dir_recursive", "path"), &DirAccess::make_dir_recursive);
	ClassDB::bind_static_method("DirAccess", D_METHOD("make_dir_recursive_absolute", "path"), &DirAccess::make_dir_recursive_absolute);
	ClassDB::bind_method(D_METHOD("file_exists", "path"), &DirAccess::file_exists);
	ClassDB::bind_method(D_METHOD("dir_exists", "path"), &DirAccess::dir_exists);
	ClassDB::bind_static_method("DirAccess", D_METHOD("dir_exists_absolute", "path"), &DirAccess::dir_exists_absolute);
	ClassDB::bind_method(D_METHOD("get_space_left"), &DirAccess::get_space_left);
	ClassDB::bind_method(D_METHOD("copy", "from", "to", "chmod_flags"), &DirAccess::copy, DEFVAL(-1));
	ClassDB::bind_static_method("DirAccess", D_METHOD("copy_absolute", "from", "to", "chmod_flags"), &DirAccess::copy_absolute, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("rename", "from", "to"), &DirAccess::rename);
	ClassDB::bind_static_method("DirAccess", D_METHOD("rename_absolute", "from", "to"), &DirAccess::rename_absolute);
	ClassDB::bind_method(D_METHOD("remove", "path"), &DirAccess::remove);
	ClassDB::bind_static_method("DirAccess", D_METHOD("remove_absolute", "path"), &DirAccess::remove_absolute);
	ClassDB::bind_method(D_METHOD("is_link", "path"), &DirAccess::is_link);
	ClassDB::bind_method(D_METHOD("read_link", "path"), &DirAccess::read_link);
	ClassDB::bind_method(D_METHOD("create_link", "source", "target"), &DirAccess::create_link);
	ClassDB::bind_method(D_METHOD("is_bundle", "path"), &DirAccess::is_bundle);

	ClassDB::bind_method(D_METHOD("set_include_navigational", "enable"), &DirAccess::set_include_navigational);
	ClassDB::bind_method(D_METHOD("get_include_navigational"), &DirAccess::get_include_navigational);
	ClassDB::bind_method(D_METHOD("set_include_hidden", "enable"), &DirAccess::set_include_hidden);
	ClassDB::bind_method(D_METHOD("get_include_hidden"), &DirAccess::get_include_hidden);

	ClassDB::bind_method(D_METHOD("is_case_sensitive", "path"), &DirAccess::is_case_sensitive);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_navigational"), "set_include_navigational", "get_include_navigational");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_hidden"), "set_include_hidden", "get_include_hidden");
}
