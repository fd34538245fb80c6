#pragma once

// FileAccessCompressed: a file cut into blocks of a fixed size, each compressed on its own with one
// Compression mode, behind a header and a table of compressed block sizes. Reading keeps one block
// decompressed and seeks to any byte; writing collects the whole content in memory and compresses it
// when the file closes.
//
// Layout, 32-bit little-endian integers: the four-byte magic, the mode, the block size B, the plain
// size T, the compressed size of each of the T / B + 1 blocks (the last one may be empty), the
// blocks back to back, and the magic once more.

#include "core/io/compression.h"
#include "core/io/file_access.h"

class FileAccessCompressed : public FileAccess {
	Compression::Mode compression_mode = Compression::MODE_ZSTD;
	bool writing = false;
	uint64_t write_position = 0;
	uint8_t *write_ptr = nullptr;
	uint32_t write_buffer_size = 0;
	uint64_t write_max = 0;
	uint32_t block_size = 0;
	mutable bool read_past_end = false;
	mutable bool at_end = false;
	// The block in memory did not decompress.
	mutable bool corrupt = false;

	struct BlockEntry {
		uint32_t compressed_size;
		uint64_t offset;
	};

	mutable Vector<uint8_t> compressed_block;
	uint8_t *read_ptr = nullptr;
	mutable uint32_t current_block = 0;
	uint32_t block_count = 0;
	mutable uint32_t current_block_size = 0;
	mutable uint64_t block_position = 0;
	Vector<BlockEntry> block_table;
	uint64_t read_total = 0;

	String magic = "OCMP";
	mutable Vector<uint8_t> buffer;

	Ref<FileAccess> f;

	void _close();
	void _start_writing();
	// Reads block p_block's compressed bytes from where the file stands and decompresses them;
	// false for a block that is damaged.
	bool _load_block(uint32_t p_block) const;

protected:
	virtual BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override;
	virtual Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	virtual bool _get_hidden_attribute(const String &p_file) override;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	virtual bool _get_read_only_attribute(const String &p_file) override;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;
	virtual uint64_t _get_modified_time(const String &p_file) override;

public:
	// The largest block a file may declare: blocks are decompressed whole into memory.
	static constexpr uint32_t MAX_BLOCK_SIZE = 64 * 1024 * 1024;

	// The magic is the first four characters, padded with spaces when shorter.
	void configure(const String &p_magic, Compression::Mode p_mode = Compression::MODE_ZSTD, uint32_t p_block_size = 4096);

	// Reads the header from a file whose magic the caller has read already.
	Error open_after_magic(Ref<FileAccess> p_base);
	// Starts a compressed file that is written onto p_base, open for writing at its start, when this
	// one closes. Write errors stay with p_base, for whoever owns it to check.
	Error open_for_writing(Ref<FileAccess> p_base);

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

	virtual bool file_exists(const String &p_name) override;
	virtual void close() override;

	FileAccessCompressed() {}
	virtual ~FileAccessCompressed();
};
