#pragma once

// Zip archives as pack sources: ZipArchive mounts archives with the extensions "zip" and "pcz"
// beneath "res://", registering each entry with the pack registry, and FileAccessZip reads one entry.
// Each opened entry has its own archive handle and its own file on the archive, so entries of one
// archive read from several threads at once, each handle by one thread.

#include "core/io/file_access_pack.h"

#include <minizip/unzip.h>

class ZipArchive : public PackSource {
public:
	struct ZipEntryLocation {
		int package = -1;
		unz_file_pos file_pos;
		ZipEntryLocation() {}
	};

private:
	struct ZipArchivePackage {
		String filename;
		unzFile zfile = nullptr;
	};
	Vector<ZipArchivePackage> archives;

	HashMap<String, ZipEntryLocation> entries;

	static inline ZipArchive *instance = nullptr;

public:
	void close_handle(unzFile p_file) const;
	// A new handle on the archive that holds the entry, with the entry opened; null when the path is
	// not an entry of a mounted archive.
	unzFile get_file_handle(const String &p_file) const;

	Error add_package(const String &p_name);

	bool file_exists(const String &p_name) const;

	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;

	static ZipArchive *get_singleton();

	ZipArchive();
	~ZipArchive();
};

class FileAccessZip : public FileAccess {
	unzFile zip_handle = nullptr;
	unz_file_info64 entry_info;

	mutable bool at_end = false;
	// The position in the entry's uncompressed bytes.
	mutable uint64_t pos = 0;
	// The entry's checksum did not match its bytes.
	mutable bool crc_error = false;

	// At the end of the entry, closes it to learn whether its checksum matched, then opens it again
	// so the handle stays usable.
	void _check_crc() const;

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
	virtual bool is_open() const override;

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

	virtual bool file_exists(const String &p_name) override { return false; }
	virtual void close() override;

	FileAccessZip(const String &p_path, const PackedData::PackedFile &p_file);
	~FileAccessZip();
};
