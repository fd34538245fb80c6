#pragma once

// FileAccess: the reference-counted handle of one open file. Every read and write of a file goes
// through it, whatever the path: "res://" and "uid://" (the project), "user://" (the user data
// folder), "pipe://" (named pipes) or a plain file-system path. The handle is closed when its last
// reference goes.
//
// The class fixes three things for every concrete file class: the factory (a table of creation
// functions, one per access type, filled by the platform at start-up before any file is opened),
// the mapping of virtual paths to file-system paths (fix_path), and one byte layout for numbers,
// text lines, CSV records and length-prefixed strings, built here on the two byte primitives
// get_buffer and store_buffer. Integers are little-endian unless big_endian is set.
//
// Opening without the WRITE bit asks the pack registry first, so a file registered from a pack hides
// a file of the same path on disk. The last error of the script-facing open functions is kept per
// thread. A handle has no lock: one thread uses it at a time.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/type_info.h"

class FileAccess : public RefCounted {
	OVCLASS(FileAccess, RefCounted);

	// Creates its temporary files exclusively beside their targets.
	friend class AtomicFileWriter;

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_PIPE,
		ACCESS_MAX,
	};

	enum ModeFlags : int32_t {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
	};

	enum UnixPermissionFlags : int32_t {
		UNIX_EXECUTE_OTHER = 0001,
		UNIX_WRITE_OTHER = 0002,
		UNIX_READ_OTHER = 0004,
		UNIX_EXECUTE_GROUP = 0010,
		UNIX_WRITE_GROUP = 0020,
		UNIX_READ_GROUP = 0040,
		UNIX_EXECUTE_OWNER = 0100,
		UNIX_WRITE_OWNER = 0200,
		UNIX_READ_OWNER = 0400,
		UNIX_RESTRICTED_DELETE = 01000,
		UNIX_SET_GROUP_ID = 02000,
		UNIX_SET_USER_ID = 04000,
	};

	enum CompressionMode : int32_t {
		COMPRESSION_FASTLZ,
		COMPRESSION_DEFLATE,
		COMPRESSION_ZSTD,
		COMPRESSION_GZIP,
		COMPRESSION_BROTLI,
	};

	typedef void (*FileCloseFailNotify)(const String &);
	typedef Ref<FileAccess> (*CreateFunc)();

	// Set by the OS singleton's save-and-swap switch; read by the platform driver on WRITE opens.
	static inline bool backup_save = false;
	// Called by the platform driver when the rename that finishes a save-and-swap fails.
	static inline FileCloseFailNotify close_fail_notify = nullptr;

	// The all-ones count a refused get_buffer returns (for example for a null destination).
	static constexpr int64_t BUFFER_REFUSED = -1;

private:
	static inline CreateFunc create_func[ACCESS_MAX] = {};
	static thread_local Error thread_file_open_error;

	AccessType _access_type = ACCESS_FILESYSTEM;
	bool _temporary = false;
	bool _keep_temporary = false;
	String _temporary_path;

	static Ref<FileAccess> _open(const String &p_path, ModeFlags p_mode_flags);
	static Ref<FileAccess> _create_temp(int p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false);
	static Vector<uint8_t> _get_file_as_bytes(const String &p_path);
	static String _get_file_as_string(const String &p_path);

	// The compatibility forms of the script interface: older signatures that return nothing.
	static Ref<FileAccess> _open_encrypted_bind_compat_98918(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key);
	void store_8_bind_compat_78289(uint8_t p_dest);
	void store_16_bind_compat_78289(uint16_t p_dest);
	void store_32_bind_compat_78289(uint32_t p_dest);
	void store_64_bind_compat_78289(uint64_t p_dest);
	void store_half_bind_compat_78289(float p_dest);
	void store_float_bind_compat_78289(float p_dest);
	void store_double_bind_compat_78289(double p_dest);
	void store_real_bind_compat_78289(float p_dest);
	void store_buffer_bind_compat_78289(const Vector<uint8_t> &p_buffer);
	void store_line_bind_compat_78289(const String &p_line);
	void store_csv_line_bind_compat_78289(const Vector<String> &p_values, const String &p_delim = ",");
	void store_string_bind_compat_78289(const String &p_string);
	void store_pascal_string_bind_compat_78289(const String &p_string);
	void store_var_bind_compat_78289(const Variant &p_var, bool p_full_objects = false);

	// The whole-file and attribute functions answer paths inside packs from the registry.
	static bool _is_packed_path_or_directory(const String &p_path);

protected:
	bool big_endian = false;
	bool reals_are_doubles = false;

	static void _bind_methods();
	static void _bind_compatibility_methods();

	AccessType get_access_type() const { return _access_type; }

	virtual BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) = 0;
	virtual Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) = 0;
	virtual bool _get_hidden_attribute(const String &p_file) = 0;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) = 0;
	virtual bool _get_read_only_attribute(const String &p_file) = 0;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) = 0;

	virtual Error open_internal(const String &p_path, int p_mode_flags) = 0;
	virtual uint64_t _get_modified_time(const String &p_file) = 0;
	virtual void _set_access_type(AccessType p_access);
	// Creates an empty file that must not exist yet (ERR_ALREADY_EXISTS when anything has the
	// name), in one step, so that nothing can be slipped in between a test and the creation.
	virtual Error _create_exclusive(const String &p_path) { return ERR_UNAVAILABLE; }
	// Hands what was written through this handle to the storage device, so that it survives a crash
	// (a rename that replaces a file must not reach the disk before the data it points to); the folder
	// form does the same for a folder's entries, so that the rename itself survives. A backend without
	// durable storage has nothing to do.
	virtual Error _sync() { return OK; }
	virtual Error _sync_folder(const String &p_folder) { return OK; }

	template <typename T>
	static Ref<FileAccess> _create_builtin() {
		return memnew(T);
	}

public:
	// The file-system path behind a virtual path, by this handle's access type.
	virtual String fix_path(const String &p_path) const;

	virtual bool is_open() const = 0;

	virtual String get_path() const { return ""; }
	virtual String get_path_absolute() const { return ""; }

	virtual void seek(uint64_t p_position) = 0;
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	virtual bool eof_reached() const = 0;

	// Reads of numbers: a value that could not be read in full has its missing bytes as zeros.
	virtual uint8_t get_8() const;
	virtual uint16_t get_16() const;
	virtual uint32_t get_32() const;
	virtual uint64_t get_64() const;
	virtual float get_half() const;
	virtual float get_float() const;
	virtual double get_double() const;
	virtual float get_real() const;

	// The byte primitive: reads up to p_length bytes and answers how many it read, or
	// BUFFER_REFUSED when the call is refused (a null destination, a closed handle).
	virtual int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	Vector<uint8_t> get_buffer(int64_t p_length) const;

	virtual String get_line() const;
	virtual String get_token() const;
	virtual Vector<String> get_csv_line(const String &p_delim = ",") const;
	String get_as_text(bool p_skip_cr = false) const;
	virtual String get_as_utf8_string(bool p_skip_cr = false) const;

	virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	_FORCE_INLINE_ bool is_big_endian() const { return big_endian; }
	void set_reals_are_doubles(bool p_doubles) { reals_are_doubles = p_doubles; }

	virtual Error get_error() const = 0;
	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;

	virtual bool store_8(uint8_t p_dest);
	virtual bool store_16(uint16_t p_dest);
	virtual bool store_32(uint32_t p_dest);
	virtual bool store_64(uint64_t p_dest);
	virtual bool store_half(float p_dest);
	virtual bool store_float(float p_dest);
	virtual bool store_double(double p_dest);
	virtual bool store_real(float p_dest);

	virtual bool store_string(const String &p_string);
	virtual bool store_line(const String &p_line);
	virtual bool store_csv_line(const Vector<String> &p_values, const String &p_delim = ",");
	virtual bool store_pascal_string(const String &p_string);
	virtual String get_pascal_string();

	// A value in the binary value encoding behind its 32-bit byte count. Objects are written whole
	// only when asked, and read back only when allowed.
	Variant get_var(bool p_allow_objects = false) const;
	bool store_var(const Variant &p_var, bool p_full_objects = false);

	// Writes every byte or answers false; bytes already written stay written.
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;
	bool store_buffer(const Vector<uint8_t> &p_buffer);

	virtual void close() = 0;
	virtual bool file_exists(const String &p_name) = 0;
	virtual Error reopen(const String &p_path, int p_mode_flags);

	// ---- Factory and opening. ----

	static Ref<FileAccess> create(AccessType p_access);
	static Ref<FileAccess> create_for_path(const String &p_path);
	static CreateFunc get_create_func(AccessType p_access);
	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	static Ref<FileAccess> open(const String &p_path, int p_mode_flags, Error *r_error = nullptr);
	static bool exists(const String &p_name);
	static Error get_open_error();

	// Block-compressed files with the magic "OCPF" and blocks of 4096 bytes.
	static Ref<FileAccess> open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ);
	// AES-256 encrypted files with the magic "OVEC": with a 32-byte key, or with a key made from a
	// password. Only the mode WRITE encrypts; every other mode decrypts.
	static Ref<FileAccess> open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	static Ref<FileAccess> open_encrypted_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass);

	// A new, uniquely named file in the system's temporary folder, removed with its last reference
	// unless kept.
	static Ref<FileAccess> create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error);

	// ---- Whole files and attributes. ----

	static Vector<uint8_t> get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);
	static String get_md5(const String &p_file);
	static String get_sha256(const String &p_file);

	static uint64_t get_modified_time(const String &p_file);
	static BitField<UnixPermissionFlags> get_unix_permissions(const String &p_file);
	static Error set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions);
	static bool get_hidden_attribute(const String &p_file);
	static Error set_hidden_attribute(const String &p_file, bool p_hidden);
	static bool get_read_only_attribute(const String &p_file);
	static Error set_read_only_attribute(const String &p_file, bool p_ro);

	FileAccess() {}
	virtual ~FileAccess();
};

VARIANT_ENUM_CAST(FileAccess::CompressionMode);
VARIANT_ENUM_CAST(FileAccess::ModeFlags);
VARIANT_BITFIELD_CAST(FileAccess::UnixPermissionFlags);
