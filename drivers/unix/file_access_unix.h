#pragma once

// FileAccessUnix: regular files through buffered C streams, for resource, user-data and file-system
// paths (the base class has mapped them with fix_path). With save-and-swap on, a WRITE open writes a
// temporary file beside the target and renames it over the target when the handle closes, so the
// target is replaced in one step or not at all.

#include "core/io/file_access.h"

#include <cstdio>

class FileAccessUnix : public FileAccess {
	FILE *f = nullptr;
	int flags = 0;
	mutable Error last_error = OK;
	// The target that a save-and-swap replaces on close; empty otherwise.
	String save_path;
	// The mapped path, or the temporary file's during a save-and-swap.
	String path;
	// The path as given to open.
	String path_src;

	void check_errors(bool p_write = false) const;

protected:
	virtual BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override;
	virtual Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	virtual bool _get_hidden_attribute(const String &p_file) override;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	virtual bool _get_read_only_attribute(const String &p_file) override;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;
	virtual uint64_t _get_modified_time(const String &p_file) override;
	virtual Error _create_exclusive(const String &p_path) override;
	virtual Error _sync() override;
	virtual Error _sync_folder(const String &p_folder) override;

public:
	// Called after every close with the mapped path and the open mode; the run-time installs none.
	typedef void (*CloseNotificationFunc)(const String &p_file, int p_flags);
	static inline CloseNotificationFunc close_notification_func = nullptr;

	virtual bool is_open() const override;
	virtual String get_path() const override;
	virtual String get_path_absolute() const override;

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position = 0) override;
	virtual uint64_t get_position() const override;
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override;

	// One byte straight from the stream's buffer: the text readers take bytes one at a time.
	virtual uint8_t get_8() const override;
	// The base class's line rule, taking bytes straight from the stream's buffer.
	virtual String get_line() const override;
	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual Error get_error() const override;
	virtual Error resize(int64_t p_length) override;
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual void close() override;
	virtual bool file_exists(const String &p_path) override;

	FileAccessUnix() {}
	virtual ~FileAccessUnix();
};
