#include "drivers/unix/file_access_unix.h"

#include "core/io/file_access_line_buffer.h"
#include "core/variant/variant.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

// Decodes a path the system handed back: UTF-8, or Latin-1 when it is not valid UTF-8.
static String file_access_unix_decode(const char *p_path) {
	String s;
	if (s.parse_utf8(p_path) != OK) {
		s = String();
		s.parse_latin1(StrRange<char>::from_c_str(p_path));
	}
	return s;
}

void FileAccessUnix::check_errors(bool p_write) const {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	last_error = OK;
	if (ferror(f)) {
		if (p_write) {
			last_error = ERR_FILE_CANT_WRITE;
			return;
		}
		last_error = ERR_FILE_CANT_READ;
	}
	if (!p_write && feof(f)) {
		last_error = ERR_FILE_EOF;
	}
}

Error FileAccessUnix::open_internal(const String &p_path, int p_mode_flags) {
	close();

	path_src = p_path;
	path = fix_path(p_path);

	ERR_FAIL_COND_V_MSG(f, ERR_ALREADY_IN_USE, "File is already in use.");

	const char *mode_string;
	switch (p_mode_flags) {
		case READ:
			mode_string = "rb";
			break;
		case WRITE:
			mode_string = "wb";
			break;
		case READ_WRITE:
			mode_string = "rb+";
			break;
		case WRITE_READ:
			mode_string = "wb+";
			break;
		default:
			return ERR_INVALID_PARAMETER;
	}

	// A folder or a device is no file to open; a link is followed by the open itself.
	struct stat st = {};
	const CharString path_utf8 = path.utf8();
	if (stat(path_utf8.get_data(), &st) == 0) {
		if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
			return ERR_FILE_CANT_OPEN;
		}
	}

	if (backup_save && p_mode_flags == WRITE) {
		save_path = path;
		// The temporary file lies beside the target, so that the rename at close replaces the
		// target in one step on the same file system.
		CharString cs = (path + "-XXXXXX").utf8();
		const int fd = mkstemp(cs.ptrw());
		if (fd == -1) {
			save_path = String();
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
		// The replacement keeps the permissions of the file it replaces; a new file gets 0644.
		struct stat target = {};
		const mode_t mode = stat(path_utf8.get_data(), &target) == 0 ? (target.st_mode & 07777) : 0644;
		fchmod(fd, mode);
		path = file_access_unix_decode(cs.get_data());

		f = fdopen(fd, mode_string);
		if (f == nullptr) {
			unlink(cs.get_data());
			::close(fd);
			save_path = String();
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
	} else {
		f = fopen(path_utf8.get_data(), mode_string);
	}

	if (f == nullptr) {
		last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
		return last_error;
	}

	// Child processes never inherit the engine's files.
	const int fd = fileno(f);
	if (fd != -1) {
		const int opts = fcntl(fd, F_GETFD);
		fcntl(fd, F_SETFD, opts | FD_CLOEXEC);
	}

	last_error = OK;
	flags = p_mode_flags;
	return OK;
}

// fsync on a folder opened for reading makes the changes to its entries (a rename) durable.
static Error file_access_unix_sync_folder(const char *p_folder) {
	const int fd = ::open(p_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd == -1) {
		return ERR_FILE_CANT_OPEN;
	}
	const int result = fsync(fd);
	::close(fd);
	return result == 0 ? OK : ERR_FILE_CANT_WRITE;
}

void FileAccessUnix::close() {
	if (!f) {
		return;
	}

	// A replacement reaches the disk before the rename that puts it in place.
	if (!save_path.is_empty()) {
		fflush(f);
		fsync(fileno(f));
	}
	fclose(f);
	f = nullptr;

	if (close_notification_func) {
		close_notification_func(path, flags);
	}

	if (!save_path.is_empty()) {
		const int rename_error = rename(path.utf8().get_data(), save_path.utf8().get_data());
		if (rename_error && close_fail_notify) {
			close_fail_notify(save_path);
		}
		if (rename_error == 0) {
			file_access_unix_sync_folder(save_path.get_base_dir().utf8().get_data());
		}
		save_path = String();
		ERR_FAIL_COND(rename_error != 0);
	}
}

Error FileAccessUnix::_sync() {
	ERR_FAIL_NULL_V_MSG(f, ERR_FILE_CANT_OPEN, "File must be opened before use.");
	if (fflush(f) != 0 || fsync(fileno(f)) != 0) {
		return ERR_FILE_CANT_WRITE;
	}
	return OK;
}

Error FileAccessUnix::_sync_folder(const String &p_folder) {
	return file_access_unix_sync_folder(fix_path(p_folder).utf8().get_data());
}

bool FileAccessUnix::is_open() const {
	return f != nullptr;
}

String FileAccessUnix::get_path_absolute() const {
	return path;
}

String FileAccessUnix::get_path() const {
	return path_src;
}

void FileAccessUnix::seek(uint64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	if (fseeko(f, (off_t)p_position, SEEK_SET)) {
		check_errors();
	}
}

void FileAccessUnix::seek_end(int64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	if (fseeko(f, (off_t)p_position, SEEK_END)) {
		check_errors();
	}
}

uint64_t FileAccessUnix::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	const off_t pos = ftello(f);
	if (pos < 0) {
		check_errors();
		ERR_FAIL_V(0);
	}
	return pos;
}

uint64_t FileAccessUnix::get_length() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");

	// A file opened only for reading has no buffered writes, so its size on disk is its length;
	// asking the system for it keeps the stream's read buffer, which seeking to the end would drop.
	if (!(flags & WRITE)) {
		struct stat st = {};
		if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
			return st.st_size;
		}
	}

	const off_t pos = ftello(f);
	ERR_FAIL_COND_V(pos < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, 0, SEEK_END), 0);
	const off_t size = ftello(f);
	ERR_FAIL_COND_V(size < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, pos, SEEK_SET), 0);
	return size;
}

bool FileAccessUnix::eof_reached() const {
	return f && feof(f);
}

uint8_t FileAccessUnix::get_8() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	// The same result and error as a one-byte get_buffer, without a locked call per byte (a handle
	// is used by one thread at a time).
	const int c = getc_unlocked(f);
	if (c == EOF) {
		check_errors();
		return 0;
	}
	last_error = ferror(f) ? ERR_FILE_CANT_READ : OK;
	return (uint8_t)c;
}

String FileAccessUnix::get_line() const {
	ERR_FAIL_NULL_V_MSG(f, String(), "File must be opened before use.");
	// A line ends at a line feed, a zero byte or the end; carriage returns are dropped. The byte
	// that meets the end is no part of the line, as with the byte-by-byte reading.
	FileAccessLineBuffer line;
	int c = getc_unlocked(f);
	while (c != EOF && c != '\n' && c != '\0') {
		if (c != '\r') {
			line.push_back((uint8_t)c);
		}
		c = getc_unlocked(f);
	}
	if (c == EOF) {
		check_errors();
	} else {
		last_error = ferror(f) ? ERR_FILE_CANT_READ : OK;
	}
	return line.to_utf8();
}

int64_t FileAccessUnix::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V_MSG(f, -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	const uint64_t read = fread(p_dst, 1, p_length, f);
	check_errors();
	return read;
}

Error FileAccessUnix::get_error() const {
	return last_error;
}

Error FileAccessUnix::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	fflush(f);
	if (ftruncate(fileno(f), p_length) == 0) {
		return OK;
	}
	switch (errno) {
		case EBADF:
			return ERR_FILE_CANT_OPEN;
		case EINVAL:
			return ERR_INVALID_PARAMETER;
		case EFBIG:
			return ERR_OUT_OF_MEMORY;
		default:
			return FAILED;
	}
}

void FileAccessUnix::flush() {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	fflush(f);
}

bool FileAccessUnix::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, false, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	const bool res = fwrite(p_src, 1, p_length, f) == p_length;
	check_errors(true);
	return res;
}

bool FileAccessUnix::file_exists(const String &p_path) {
	const CharString filename = fix_path(p_path).utf8();

	struct stat st = {};
	if (stat(filename.get_data(), &st) != 0) {
		return false;
	}
	if (access(filename.get_data(), F_OK) != 0) {
		return false;
	}
	return S_ISREG(st.st_mode);
}

Error FileAccessUnix::_create_exclusive(const String &p_path) {
	const int fd = ::open(fix_path(p_path).utf8().get_data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd == -1) {
		return errno == EEXIST ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
	}
	::close(fd);
	return OK;
}

uint64_t FileAccessUnix::_get_modified_time(const String &p_file) {
	struct stat st = {};
	if (stat(fix_path(p_file).utf8().get_data(), &st) != 0) {
		return 0;
	}
	return st.st_mtime;
}

BitField<FileAccess::UnixPermissionFlags> FileAccessUnix::_get_unix_permissions(const String &p_file) {
	struct stat st = {};
	if (stat(fix_path(p_file).utf8().get_data(), &st) != 0) {
		ERR_FAIL_V_MSG(0, "Failed to get unix permissions for: " + p_file + ".");
	}
	return st.st_mode & 07777;
}

Error FileAccessUnix::_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	if (chmod(fix_path(p_file).utf8().get_data(), (int64_t)p_permissions) == 0) {
		return OK;
	}
	return FAILED;
}

// The file flags of Linux file systems: the immutable flag stands for the read-only attribute. A
// file system without flags (tmpfs, for one) answers that nothing is set.
static bool file_access_unix_get_flags(const String &p_file, int &r_flags) {
	r_flags = 0;
	const int fd = ::open(p_file.utf8().get_data(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd == -1) {
		return false;
	}
	if (ioctl(fd, FS_IOC_GETFLAGS, &r_flags) != 0) {
		r_flags = 0;
	}
	::close(fd);
	return true;
}

bool FileAccessUnix::_get_hidden_attribute(const String &p_file) {
	// Linux has no hidden flag: a file is hidden by a name beginning with ".", which this
	// attribute does not describe.
	struct stat st = {};
	const int err = stat(fix_path(p_file).utf8().get_data(), &st);
	ERR_FAIL_COND_V_MSG(err, false, "Failed to get attributes for: " + p_file);
	return false;
}

Error FileAccessUnix::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	struct stat st = {};
	const int err = stat(fix_path(p_file).utf8().get_data(), &st);
	ERR_FAIL_COND_V_MSG(err, FAILED, "Failed to get attributes for: " + p_file);
	// Clearing a flag the system does not have is no change; setting it is refused.
	ERR_FAIL_COND_V_MSG(p_hidden, FAILED, "Failed to set attributes for: " + p_file);
	return OK;
}

bool FileAccessUnix::_get_read_only_attribute(const String &p_file) {
	int flags_now = 0;
	const bool err = !file_access_unix_get_flags(fix_path(p_file), flags_now);
	ERR_FAIL_COND_V_MSG(err, false, "Failed to get attributes for: " + p_file);
	return flags_now & FS_IMMUTABLE_FL;
}

Error FileAccessUnix::_set_read_only_attribute(const String &p_file, bool p_ro) {
	const String file = fix_path(p_file);
	int flags_now = 0;
	const bool err = !file_access_unix_get_flags(file, flags_now);
	ERR_FAIL_COND_V_MSG(err, FAILED, "Failed to get attributes for: " + p_file);

	const int new_flags = p_ro ? (flags_now | FS_IMMUTABLE_FL) : (flags_now & ~FS_IMMUTABLE_FL);
	if (new_flags == flags_now) {
		return OK;
	}
	const int fd = ::open(file.utf8().get_data(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	const bool set_err = fd == -1 || ioctl(fd, FS_IOC_SETFLAGS, &new_flags) != 0;
	if (fd != -1) {
		::close(fd);
	}
	ERR_FAIL_COND_V_MSG(set_err, FAILED, "Failed to set attributes for: " + p_file);
	return OK;
}

FileAccessUnix::~FileAccessUnix() {
	close();
}
