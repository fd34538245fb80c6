#include "drivers/unix/dir_access_unix.h"

#include "core/os/os.h"
#include "core/os/thread_safe.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Whether a path lies at or below a root, compared by whole path components, so that "/game2" is
// not inside "/game".
static bool dir_access_unix_is_inside(const String &p_path, const String &p_root) {
	String root = p_root;
	while (root.length() > 1 && root.ends_with("/")) {
		root = root.substr(0, root.length() - 1);
	}
	return p_path == root || p_path.begins_with(root == "/" ? root : root + "/");
}

String DirAccessUnix::fix_unicode_name(const char *p_name) const {
	String fname;
	if (fname.parse_utf8(p_name) != OK) {
		fname = String();
		fname.parse_latin1(StrRange<char>::from_c_str(p_name));
	}
	return fname;
}

bool DirAccessUnix::is_hidden(const String &p_name) {
	return p_name != "." && p_name != ".." && p_name.begins_with(".");
}

Error DirAccessUnix::list_dir_begin() {
	list_dir_end();
	dir_stream = opendir(current_dir.utf8().get_data());
	if (!dir_stream) {
		return ERR_CANT_OPEN;
	}
	return OK;
}

String DirAccessUnix::get_next() {
	if (!dir_stream) {
		return "";
	}

	dirent *entry = readdir(dir_stream);
	if (entry == nullptr) {
		list_dir_end();
		return "";
	}

	const String fname = fix_unicode_name(entry->d_name);

	// Links and file systems that give no entry type are examined through the path.
	if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
		const String f = current_dir.path_join(fname);
		struct stat flags = {};
		if (stat(f.utf8().get_data(), &flags) == 0) {
			_cisdir = S_ISDIR(flags.st_mode);
		} else {
			_cisdir = false;
		}
	} else {
		_cisdir = (entry->d_type == DT_DIR);
	}
	_cishidden = is_hidden(fname);
	return fname;
}

bool DirAccessUnix::current_is_dir() const {
	return _cisdir;
}

bool DirAccessUnix::current_is_hidden() const {
	return _cishidden;
}

void DirAccessUnix::list_dir_end() {
	if (dir_stream) {
		closedir(dir_stream);
	}
	dir_stream = nullptr;
	_cisdir = false;
}

Vector<String> DirAccessUnix::_get_drives() const {
	Vector<String> list;
	list.push_back("/");

	const char *home = getenv("HOME");
	if (home) {
		const String home_dir = fix_unicode_name(home);
		if (!list.has(home_dir)) {
			list.push_back(home_dir);
		}

		const String bookmarks_path = vformat("%s/.config/gtk-3.0/bookmarks", home_dir);
		FILE *fd = fopen(bookmarks_path.utf8().get_data(), "r");
		if (fd) {
			char string[1024];
			while (fgets(string, 1024, fd)) {
				if (strncmp(string, "file://", 7) == 0) {
					// A bookmark is a URI, optionally followed by a label after a space.
					const String rest = fix_unicode_name(string + 7).strip_edges();
					const String fpath = rest.split(" ")[0].uri_decode();
					if (!fpath.is_empty() && !list.has(fpath)) {
						list.push_back(fpath);
					}
				}
			}
			fclose(fd);
		}

		const OS *os = OS::get_singleton();
		const String desktop = os ? os->get_system_dir(OS::SYSTEM_DIR_DESKTOP, true) : String();
		if (!desktop.is_empty() && !list.has(desktop)) {
			list.push_back(desktop);
		}
	}

	list.sort();
	return list;
}

int DirAccessUnix::get_drive_count() {
	return _get_drives().size();
}

String DirAccessUnix::get_drive(int p_drive) {
	const Vector<String> list = _get_drives();
	ERR_FAIL_INDEX_V(p_drive, list.size(), "");
	return list[p_drive];
}

int DirAccessUnix::get_current_drive() {
	int drive = 0;
	int max_length = -1;
	const String path = get_current_dir().to_lower();
	for (int i = 0; i < get_drive_count(); i++) {
		const String d = get_drive(i).to_lower();
		if (max_length < d.length() && path.begins_with(d)) {
			max_length = d.length();
			drive = i;
		}
	}
	return drive;
}

bool DirAccessUnix::drives_are_shortcuts() {
	return true;
}

Error DirAccessUnix::make_dir(String p_dir) {
	GLOBAL_LOCK_FUNCTION

	if (p_dir.is_relative_path()) {
		p_dir = get_current_dir().path_join(p_dir);
	}
	p_dir = fix_path(p_dir);

	const bool success = (mkdir(p_dir.utf8().get_data(), S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH) == 0);
	if (success) {
		return OK;
	}
	return errno == EEXIST ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
}

Error DirAccessUnix::change_dir(String p_dir) {
	GLOBAL_LOCK_FUNCTION

	p_dir = fix_path(p_dir);

	String try_dir = p_dir.is_relative_path() ? current_dir.path_join(p_dir) : p_dir;
	try_dir = try_dir.simplify_path();
	if (try_dir.is_empty()) {
		try_dir = "/";
	}

	// A folder can be entered when it is one and may be searched. This is tested without changing
	// the process's working folder, which every other thread resolves its relative paths against.
	struct stat st = {};
	const CharString try_dir_utf8 = try_dir.utf8();
	if (stat(try_dir_utf8.get_data(), &st) != 0 || !S_ISDIR(st.st_mode) || access(try_dir_utf8.get_data(), X_OK) != 0) {
		return ERR_INVALID_PARAMETER;
	}

	// A handle for the project or the user data keeps inside its root, also through links.
	const String base = _get_root_path();
	if (!base.is_empty() && !dir_access_unix_is_inside(try_dir, base)) {
		char real[PATH_MAX];
		ERR_FAIL_NULL_V(realpath(try_dir_utf8.get_data(), real), ERR_BUG);
		char real_base[PATH_MAX];
		const bool base_resolved = realpath(base.utf8().get_data(), real_base) != nullptr;
		if (!dir_access_unix_is_inside(fix_unicode_name(real), base_resolved ? fix_unicode_name(real_base) : base)) {
			// Leaving the root is no error: the handle stays where it was.
			return OK;
		}
	}

	current_dir = try_dir;
	return OK;
}

String DirAccessUnix::get_current_dir(bool p_include_drive) const {
	const String base = _get_root_path();
	if (!base.is_empty()) {
		const String bd = current_dir.replace_first(base, "");
		if (bd.begins_with("/")) {
			return _get_root_string() + bd.substr(1);
		}
		return _get_root_string() + bd;
	}
	return current_dir;
}

bool DirAccessUnix::file_exists(String p_file) {
	GLOBAL_LOCK_FUNCTION

	if (p_file.is_relative_path()) {
		p_file = current_dir.path_join(p_file);
	}
	p_file = fix_path(p_file);

	struct stat flags = {};
	if (stat(p_file.utf8().get_data(), &flags) != 0) {
		return false;
	}
	return !S_ISDIR(flags.st_mode);
}

bool DirAccessUnix::dir_exists(String p_dir) {
	GLOBAL_LOCK_FUNCTION

	if (p_dir.is_relative_path()) {
		p_dir = get_current_dir().path_join(p_dir);
	}
	p_dir = fix_path(p_dir);

	struct stat flags = {};
	if (stat(p_dir.utf8().get_data(), &flags) != 0) {
		return false;
	}
	return S_ISDIR(flags.st_mode);
}

bool DirAccessUnix::is_readable(String p_dir) {
	GLOBAL_LOCK_FUNCTION

	if (p_dir.is_relative_path()) {
		p_dir = get_current_dir().path_join(p_dir);
	}
	p_dir = fix_path(p_dir);
	return access(p_dir.utf8().get_data(), R_OK) == 0;
}

bool DirAccessUnix::is_writable(String p_dir) {
	GLOBAL_LOCK_FUNCTION

	if (p_dir.is_relative_path()) {
		p_dir = get_current_dir().path_join(p_dir);
	}
	p_dir = fix_path(p_dir);
	return access(p_dir.utf8().get_data(), W_OK) == 0;
}

uint64_t DirAccessUnix::get_modified_time(String p_file) {
	if (p_file.is_relative_path()) {
		p_file = current_dir.path_join(p_file);
	}
	p_file = fix_path(p_file);

	struct stat flags = {};
	if (stat(p_file.utf8().get_data(), &flags) == 0) {
		return flags.st_mtime;
	}
	ERR_FAIL_V(0);
}

// Relative paths are taken from the handle's folder in its virtual form; one final "/" is cut so
// that a link to a folder names the link.
static String dir_access_unix_cut_slash(const String &p_path) {
	if (p_path.length() > 1 && p_path.ends_with("/")) {
		return p_path.substr(0, p_path.length() - 1);
	}
	return p_path;
}

Error DirAccessUnix::rename(String p_path, String p_new_path) {
	if (p_path.is_relative_path()) {
		p_path = get_current_dir().path_join(p_path);
	}
	p_path = dir_access_unix_cut_slash(fix_path(p_path));

	if (p_new_path.is_relative_path()) {
		p_new_path = get_current_dir().path_join(p_new_path);
	}
	p_new_path = dir_access_unix_cut_slash(fix_path(p_new_path));

	if (::rename(p_path.utf8().get_data(), p_new_path.utf8().get_data()) == 0) {
		return OK;
	}
	if (errno == EXDEV) {
		// Across file systems a rename is a copy followed by a removal.
		const Error err = copy(p_path, p_new_path);
		if (err != OK) {
			return err;
		}
		return remove(p_path);
	}
	return FAILED;
}

Error DirAccessUnix::remove(String p_path) {
	if (p_path.is_relative_path()) {
		p_path = get_current_dir().path_join(p_path);
	}
	p_path = dir_access_unix_cut_slash(fix_path(p_path));

	struct stat flags = {};
	if (lstat(p_path.utf8().get_data(), &flags) != 0) {
		return FAILED;
	}

	int err;
	if (S_ISDIR(flags.st_mode) && !is_link(p_path)) {
		err = ::rmdir(p_path.utf8().get_data());
	} else {
		err = ::unlink(p_path.utf8().get_data());
	}
	if (err != 0) {
		return FAILED;
	}
	if (remove_notification_func) {
		remove_notification_func(p_path);
	}
	return OK;
}

bool DirAccessUnix::is_link(String p_file) {
	if (p_file.is_relative_path()) {
		p_file = get_current_dir().path_join(p_file);
	}
	p_file = dir_access_unix_cut_slash(fix_path(p_file));

	struct stat flags = {};
	if (lstat(p_file.utf8().get_data(), &flags) != 0) {
		return false;
	}
	return S_ISLNK(flags.st_mode);
}

String DirAccessUnix::read_link(String p_file) {
	if (p_file.is_relative_path()) {
		p_file = get_current_dir().path_join(p_file);
	}
	p_file = dir_access_unix_cut_slash(fix_path(p_file));

	// A target longer than the buffer would come back cut; the buffer grows until the whole one fits.
	const CharString path = p_file.utf8();
	LocalVector<char> buf;
	for (uint32_t size = 256; size <= 1u << 20; size *= 2) {
		buf.resize(size);
		const ssize_t len = readlink(path.get_data(), buf.ptr(), size);
		if (len <= 0) {
			return String();
		}
		if ((size_t)len < size) {
			return String::utf8(buf.ptr(), len);
		}
	}
	return String();
}

Error DirAccessUnix::create_link(String p_source, String p_target) {
	if (p_target.is_relative_path()) {
		p_target = get_current_dir().path_join(p_target);
	}
	p_source = fix_path(p_source);
	p_target = fix_path(p_target);

	if (symlink(p_source.utf8().get_data(), p_target.utf8().get_data()) == 0) {
		return OK;
	}
	return FAILED;
}

uint64_t DirAccessUnix::get_space_left() {
	struct statvfs vfs = {};
	if (statvfs(current_dir.utf8().get_data(), &vfs) != 0) {
		return 0;
	}
	return (uint64_t)vfs.f_bavail * (uint64_t)vfs.f_frsize;
}

String DirAccessUnix::get_filesystem_type() const {
	return "";
}

DirAccessUnix::DirAccessUnix() {
	char real_current_dir_name[2048];
	ERR_FAIL_NULL(getcwd(real_current_dir_name, 2048));
	current_dir = fix_unicode_name(real_current_dir_name);
	change_dir(current_dir);
}

DirAccessUnix::~DirAccessUnix() {
	list_dir_end();
}
