#pragma once

// FileAccessEncrypted: a file over an AES-256 encrypted file, CFB mode with 128-bit feedback. It wraps
// an already opened file. Reading decrypts and checks the whole content at open (an MD5 of the plain
// content in the header tells a damaged file or a wrong key) and then reads from memory; writing
// collects the content in memory and encrypts it when the file closes.
//
// Layout, integers little-endian: optional magic "OVEC" (4 bytes), MD5 of the plain content (16),
// plain length L (8), initial vector (16), then the cipher text of the content padded with zero
// bytes to a multiple of 16. Without the magic the block may start anywhere inside another file
// (pack files hold their encrypted entries so).

#include "core/io/file_access.h"

class FileAccessEncrypted : public FileAccess {
public:
	enum Mode : int32_t {
		MODE_READ,
		MODE_WRITE,
		MODE_MAX,
	};

	// The four bytes "OVEC" as one little-endian 32-bit value.
	static constexpr uint32_t ENCRYPTED_HEADER_MAGIC = 0x4345564f;

private:
	Vector<uint8_t> iv;
	Vector<uint8_t> key;
	bool writing = false;
	Ref<FileAccess> file;
	uint64_t base = 0;
	uint64_t length = 0;
	Vector<uint8_t> data;
	mutable uint64_t pos = 0;
	mutable bool read_past_end = false;
	bool has_magic = false;

	void _close();

protected:
	virtual BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override;
	virtual Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	virtual bool _get_hidden_attribute(const String &p_file) override;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	virtual bool _get_read_only_attribute(const String &p_file) override;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	// Opens only through open_and_parse.
	virtual Error open_internal(const String &p_path, int p_mode_flags) override { return OK; }
	virtual uint64_t _get_modified_time(const String &p_file) override { return 0; }

public:
	Error open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	// The key is the 32 characters of the password's MD5 text, one byte each.
	Error open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode);

	virtual bool is_open() const override;
	virtual String get_path() const override;
	virtual String get_path_absolute() const override;

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position = 0) override;
	virtual uint64_t get_position() const override;
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override;

	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual Error get_error() const override;
	virtual Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual void close() override;
	virtual bool file_exists(const String &p_name) override;

	FileAccessEncrypted() {}
	virtual ~FileAccessEncrypted();
};
