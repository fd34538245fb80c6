#pragma once

// FileAccessMemory: a file over a byte buffer its caller owns, so that format readers written for
// files can parse data already in memory. It never allocates, grows or frees the buffer; it reads and
// overwrites bytes inside it. The caller keeps the buffer alive and unmoved while the handle is used.

#include "core/io/file_access.h"
#include "core/templates/hash_map.h"

class FileAccessMemory : public FileAccess {
	// Buffers registered by path; nothing in the engine makes the table, so opens by path fail.
	static inline HashMap<String, Vector<uint8_t>> *files = nullptr;

	uint8_t *data = nullptr;
	uint64_t length = 0;
	mutable uint64_t pos = 0;
	// Set by a read that found fewer bytes than it asked for, as a disk file's end is: reaching the
	// last byte is not yet the end, so a last line without a line feed is read whole.
	mutable bool eof = false;

protected:
	virtual BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override { return 0; }
	virtual Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override { return FAILED; }
	virtual bool _get_hidden_attribute(const String &p_file) override { return false; }
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	virtual bool _get_read_only_attribute(const String &p_file) override { return false; }
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;
	virtual uint64_t _get_modified_time(const String &p_file) override { return 0; }

public:
	// The vector forms of the base class stay visible beside the overrides.
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	virtual Error open_custom(const uint8_t *p_data, uint64_t p_len);

	virtual bool is_open() const override;

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position) override;
	virtual uint64_t get_position() const override;
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override;

	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual Error get_error() const override;
	virtual Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual bool file_exists(const String &p_name) override;
	// The buffer stays attached: closing changes nothing.
	virtual void close() override {}

	FileAccessMemory() {}
};
