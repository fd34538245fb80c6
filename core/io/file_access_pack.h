#pragma once

// The pack registry and the pack file format "OVPC".
//
// PackedData is the process-wide table of files that packs, zip archives and mounted folders hold,
// keyed by the MD5 of each normalised resource path, with a tree of their folders. FileAccess asks it
// before it opens a path for reading, so a packed file hides a file of the same path on disk. Pack
// sources recognise and mount packs: PackedSourcePCK reads pack files (also appended to another
// file), PackedSourceDirectory mounts the project folder, and the zip source mounts zip archives.
// FileAccessPack reads one packed file as a window of the pack file, decrypting it when the entry is
// encrypted; DirAccessPack lists the registry's folders.
//
// A pack file, integers little-endian, offsets from the pack start: magic "OVPC", format version 2,
// engine major, minor and patch versions, pack flags, the 64-bit file base (where the data area
// starts), sixteen reserved words, the entry count, then the directory. Each entry: the path length
// L, the path (UTF-8 without "res://", padded with zero bytes to L), the 64-bit offset from the file
// base, the 64-bit size, the MD5 of the content and the entry flags. A pack appended to another file
// ends with the 64-bit distance from the pack start to this trailer and the magic again.
//
// The registry has no lock: packs are mounted on the main thread, and mounting must not overlap with
// lookups from other threads.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/os/rw_lock.h"
#include "core/templates/list.h"

#include <atomic>

// The four bytes "OVPC" as one little-endian 32-bit value.
static constexpr uint32_t PACK_HEADER_MAGIC = 0x4350564f;
static constexpr uint32_t PACK_FORMAT_VERSION = 2;
// The newest engine version whose packs this build reads.
static constexpr uint32_t PACK_ENGINE_MAJOR = 4;
static constexpr uint32_t PACK_ENGINE_MINOR = 4;

enum PackFlags {
	PACK_DIRECTORY_ENCRYPTED = 1 << 0,
	// The file base counts from the pack start instead of from the start of the containing file.
	PACK_REL_FILEBASE = 1 << 1,
};

enum PackFileFlags {
	PACK_FILE_ENCRYPTED = 1 << 0,
	// The entry takes its path back out of the packs mounted before it.
	PACK_FILE_REMOVAL = 1 << 1,
};

// The key of encrypted pack directories and entries: 32 bytes that must equal the key the packs
// were written with. Start-up sets it from the project's export settings; all zeros until then.
extern uint8_t script_encryption_key[32];

class PackSource;

// The MD5 of a normalised resource path, as two 64-bit words.
struct PackedPathKey {
	uint64_t a = 0;
	uint64_t b = 0;

	bool operator==(const PackedPathKey &p_key) const { return a == p_key.a && b == p_key.b; }
	uint32_t hash() const {
		uint32_t h = hash_murmur3_one_32((uint32_t)a);
		return hash_fmix32(hash_murmur3_one_32((uint32_t)b, h));
	}
};

class PackedData {
	friend class FileAccessPack;
	friend class DirAccessPack;
	friend class PackSource;

public:
	struct PackedFile {
		String pack;
		// The absolute position of the data in the pack file; 1 for zip sources, 0 for folders.
		uint64_t offset = 0;
		uint64_t size = 0;
		uint8_t md5[16] = {};
		PackSource *src = nullptr;
		bool encrypted = false;
	};

	struct PackedDir {
		PackedDir *parent = nullptr;
		String name;
		HashMap<String, PackedDir *> subdirs;
		HashSet<String> files;
	};

private:
	static inline PackedData *singleton = nullptr;

	// Packs are mounted from scripts while loader threads open files: lookups and folder listings share
	// the lock, mounting and removing take it alone. Mounting reads the pack without it and takes it per
	// entry, since the read itself opens files through the registry. Folders are never freed before the
	// registry, so a folder object may keep pointing at one between calls.
	mutable RWLock lock;
	HashMap<PackedPathKey, PackedFile> files;
	Vector<PackSource *> sources;
	PackedDir *root = nullptr;
	std::atomic<bool> disabled = false;

	static PackedPathKey _get_key(const String &p_path);
	// The folder that holds a normalised path, made on the way when asked; null when missing. The
	// caller holds the lock.
	PackedDir *_walk_to_dir(const String &p_simplified_path, bool p_create);
	void _free_packed_dirs(PackedDir *p_dir);

public:
	static PackedData *get_singleton() { return singleton; }

	void add_pack_source(PackSource *p_source);
	void add_path(const String &p_pkg_path, const String &p_path, uint64_t p_ofs, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted = false);
	void remove_path(const String &p_path);
	// ERR_FILE_UNRECOGNIZED when no source recognises the path.
	Error add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset);

	void set_disabled(bool p_disabled) { disabled = p_disabled; }
	_FORCE_INLINE_ bool is_disabled() const { return disabled.load(std::memory_order_relaxed); }

	Ref<FileAccess> open_packed_path(const String &p_path);
	bool has_packed_path(const String &p_path);
	Ref<DirAccess> open_packed_directory(const String &p_path);
	bool has_packed_directory(const String &p_path);

	PackedData();
	~PackedData();
};

class PackSource {
public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) = 0;
	// A reader at the start of the registered file; a closed handle when its data cannot be read.
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) = 0;
	virtual ~PackSource() {}
};

class PackedSourcePCK : public PackSource {
public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;
};

// Mounts the project folder itself under "res://", so that its own files stay listed beside packs.
class PackedSourceDirectory : public PackSource {
	void add_directory(const String &p_path, bool p_replace_files, int p_depth);

public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;
};

class FileAccessPack : public FileAccess {
	PackedData::PackedFile pf;

	mutable uint64_t pos = 0;
	mutable bool eof = false;
	uint64_t off = 0;

	Ref<FileAccess> f;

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

	virtual void set_big_endian(bool p_big_endian) override;

	virtual Error get_error() const override;
	virtual Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual bool file_exists(const String &p_name) override { return false; }
	virtual void close() override;

	FileAccessPack(const String &p_path, const PackedData::PackedFile &p_file);
};

class DirAccessPack : public DirAccess {
	PackedData::PackedDir *current;

	List<String> list_dirs;
	List<String> list_files;
	bool cdir = false;

	// The caller holds the registry's lock.
	PackedData::PackedDir *_find_dir(const String &p_dir);

public:
	virtual Error list_dir_begin() override;
	virtual String get_next() override;
	virtual bool current_is_dir() const override;
	virtual bool current_is_hidden() const override;
	virtual void list_dir_end() override;

	virtual int get_drive_count() override { return 0; }
	virtual String get_drive(int p_drive) override { return ""; }

	virtual Error change_dir(String p_dir) override;
	virtual String get_current_dir(bool p_include_drive = true) const override;

	virtual bool file_exists(String p_file) override;
	virtual bool dir_exists(String p_dir) override;

	virtual Error make_dir(String p_dir) override { return ERR_UNAVAILABLE; }
	virtual Error rename(String p_from, String p_to) override { return ERR_UNAVAILABLE; }
	virtual Error remove(String p_name) override { return ERR_UNAVAILABLE; }

	virtual uint64_t get_space_left() override { return 0; }

	virtual bool is_link(String p_file) override { return false; }
	virtual String read_link(String p_file) override { return p_file; }
	virtual Error create_link(String p_source, String p_target) override { return FAILED; }

	virtual String get_filesystem_type() const override { return "PCK"; }

	DirAccessPack();
};
