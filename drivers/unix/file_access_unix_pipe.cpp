#include "drivers/unix/file_access_unix_pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

Error FileAccessUnixPipe::open_existing(int p_rfd, int p_wfd, bool p_blocking) {
	close();
	path_src = String();
	unlink_on_close = false;
	ERR_FAIL_COND_V_MSG(fd[0] >= 0 || fd[1] >= 0, ERR_ALREADY_IN_USE, "Pipe is already in use.");

	fd[0] = p_rfd;
	fd[1] = p_wfd;
	if (!p_blocking) {
		fcntl(fd[0], F_SETFL, fcntl(fd[0], F_GETFL) | O_NONBLOCK);
		fcntl(fd[1], F_SETFL, fcntl(fd[1], F_GETFL) | O_NONBLOCK);
	}
	last_error = OK;
	return OK;
}

Error FileAccessUnixPipe::open_internal(const String &p_path, int p_mode_flags) {
	close();
	path_src = p_path;
	ERR_FAIL_COND_V_MSG(fd[0] >= 0 || fd[1] >= 0, ERR_ALREADY_IN_USE, "Pipe is already in use.");

	// Every "/" of the name becomes "_", so a pipe name never leaves "/tmp".
	path = String("/tmp/") + p_path.replace("pipe://", "").replace("/", "_");
	const CharString path_utf8 = path.utf8();

	struct stat st = {};
	if (lstat(path_utf8.get_data(), &st) != 0) {
		if (mkfifo(path_utf8.get_data(), 0600) != 0) {
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
		unlink_on_close = true;
	} else {
		ERR_FAIL_COND_V_MSG(!S_ISFIFO(st.st_mode), ERR_ALREADY_IN_USE, "Pipe name is already used by file.");
		// A pipe another user left in the shared folder could be read or fed by that user.
		ERR_FAIL_COND_V_MSG(st.st_uid != geteuid(), ERR_FILE_CANT_OPEN, "Pipe belongs to another user.");
	}

	// Never through a link: the name was checked as a pipe of this user, and must still be one.
	const int f = ::open(path_utf8.get_data(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
	if (f < 0) {
		last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
		if (unlink_on_close) {
			unlink(path_utf8.get_data());
			unlink_on_close = false;
		}
		return last_error;
	}

	struct stat opened = {};
	if (fstat(f, &opened) != 0 || !S_ISFIFO(opened.st_mode) || opened.st_uid != geteuid()) {
		::close(f);
		if (unlink_on_close) {
			unlink(path_utf8.get_data());
			unlink_on_close = false;
		}
		last_error = ERR_FILE_CANT_OPEN;
		ERR_FAIL_V_MSG(last_error, "Pipe was replaced while it was opened.");
	}

	fd[0] = f;
	fd[1] = f;
	last_error = OK;
	return OK;
}

void FileAccessUnixPipe::close() {
	if (fd[0] < 0) {
		return;
	}
	if (fd[1] != fd[0]) {
		::close(fd[1]);
	}
	::close(fd[0]);
	fd[0] = -1;
	fd[1] = -1;

	if (unlink_on_close) {
		unlink(path.utf8().get_data());
	}
	unlink_on_close = false;
}

bool FileAccessUnixPipe::is_open() const {
	return fd[0] >= 0 || fd[1] >= 0;
}

String FileAccessUnixPipe::get_path() const {
	return path_src;
}

String FileAccessUnixPipe::get_path_absolute() const {
	return path_src;
}

uint64_t FileAccessUnixPipe::get_length() const {
	ERR_FAIL_COND_V_MSG(fd[0] < 0, 0, "Pipe must be opened before use.");
	int buf_rem = 0;
	ERR_FAIL_COND_V(ioctl(fd[0], FIONREAD, &buf_rem) != 0, 0);
	return buf_rem;
}

int64_t FileAccessUnixPipe::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(fd[0] < 0, -1, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	const ssize_t read = ::read(fd[0], p_dst, p_length);
	if (read == -1) {
		last_error = ERR_FILE_CANT_READ;
		return 0;
	}
	last_error = (uint64_t)read == p_length ? OK : ERR_FILE_CANT_READ;
	return read;
}

Error FileAccessUnixPipe::get_error() const {
	return last_error;
}

bool FileAccessUnixPipe::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(fd[1] < 0, false, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);

	// A pipe takes what fits; the rest is written on, and a write that stops short says how far it got.
	uint64_t written = 0;
	while (written < p_length) {
		const ssize_t n = ::write(fd[1], p_src + written, p_length - written);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			last_error = ERR_FILE_CANT_WRITE;
			ERR_FAIL_V_MSG(false, vformat("Pipe write stopped after %d of %d bytes.", (int64_t)written, (int64_t)p_length));
		}
		written += (uint64_t)n;
	}
	last_error = OK;
	return true;
}

FileAccessUnixPipe::~FileAccessUnixPipe() {
	close();
}
