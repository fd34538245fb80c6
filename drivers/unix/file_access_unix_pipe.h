#pragma once

// FileAccessUnixPipe: raw descriptors, unbuffered. Either a named pipe under "/tmp" for a path
// beginning with "pipe://" (created on demand and removed on close by the handle that created it),
// or the two ends of an anonymous pipe handed over by the process launcher.

#include "core/io/file_access.h"

class FileAccessUnixPipe : public FileAccess {
	bool unlink_on_close = false;
	int fd[2] = { -1, -1 };
	mutable Error last_error = OK;
	String path;
	String path_src;

protected:
	virtual BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override { return 0; }
	virtual Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override { return ERR_UNAVAILABLE; }
	virtual bool _get_hidden_attribute(const String &p_file) override { return false; }
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	virtual bool _get_read_only_attribute(const String &p_file) override { return false; }
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;
	virtual uint64_t _get_modified_time(const String &p_file) override { return 0; }

public:
	// Adopts two descriptors of an anonymous pipe; non-blocking unless asked otherwise.
	Error open_existing(int p_rfd, int p_wfd, bool p_blocking);

	virtual bool is_open() const override;
	virtual String get_path() const override;
	virtual String get_path_absolute() const override;

	virtual void seek(uint64_t p_position) override {}
	virtual void seek_end(int64_t p_position = 0) override {}
	virtual uint64_t get_position() const override { return 0; }
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override { return false; }

	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual Error get_error() const override;
	virtual Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	virtual void flush() override {}
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual void close() override;
	virtual bool file_exists(const String &p_path) override { return false; }

	FileAccessUnixPipe() {}
	virtual ~FileAccessUnixPipe();
};
