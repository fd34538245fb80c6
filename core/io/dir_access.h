#pragma once

// DirAccess: the directory object. It lists a folder, moves its current folder, and creates, renames,
// copies and removes files and folders, over project paths ("res://"), user-data paths ("user://")
// and plain file-system paths, chosen by an access type. The base class holds the path rules, the
// factory with its table of creation functions (filled by the platform at start-up, and for "res://"
// by the pack directory class while packs are mounted), and every operation built from the
// primitives: recursive creation and erasure, file copy, sorted listings and temporary folders. The
// primitives are the platform's and the pack directory class's. One thread uses an object at a time.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <atomic>

class DirAccess : public RefCounted {
	OVCLASS(DirAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_MAX,
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	// Mounting a pack from a script swaps the resource creator while other threads create folder objects.
	static inline std::atomic<CreateFunc> create_func[ACCESS_MAX] = {};
	static thread_local Error thread_dir_open_error;

	AccessType _access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false;
	bool include_hidden = false;
	bool _temporary = false;
	bool _keep_temporary = false;
	String _temporary_path;

	static Ref<DirAccess> _open(const String &p_path);
	static Ref<DirAccess> _create_temp(const String &p_prefix = "", bool p_keep = false);
	static int _get_drive_count();
	static String get_drive_name(int p_idx);

	Vector<String> _get_contents(bool p_directories);
	// The static forms that take two paths work on a file-system object, so "res://" and "user://"
	// paths are turned into absolute ones first.
	static String _globalize(const String &p_path);
	Error _erase_recursive();

protected:
	static void _bind_methods();

	String _get_root_path() const;
	virtual String _get_root_string() const;

	AccessType get_access_type() const { return _access_type; }
	virtual String fix_path(const String &p_path) const;

	template <typename T>
	static Ref<DirAccess> _create_builtin() {
		return memnew(T);
	}

public:
	virtual Error list_dir_begin() = 0;
	virtual String get_next() = 0;
	virtual bool current_is_dir() const = 0;
	virtual bool current_is_hidden() const = 0;
	virtual void list_dir_end() = 0;

	virtual int get_drive_count() = 0;
	virtual String get_drive(int p_drive) = 0;
	virtual int get_current_drive();
	virtual bool drives_are_shortcuts();

	virtual Error change_dir(String p_dir) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(String p_dir) = 0;
	virtual Error make_dir_recursive(const String &p_dir);
	virtual Error erase_contents_recursive();

	virtual bool file_exists(String p_file) = 0;
	virtual bool dir_exists(String p_dir) = 0;
	virtual bool is_readable(String p_dir) { return true; }
	virtual bool is_writable(String p_dir) { return true; }
	static bool exists(const String &p_dir);
	virtual uint64_t get_space_left() = 0;

	virtual Error copy(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	virtual Error rename(String p_from, String p_to) = 0;
	virtual Error remove(String p_name) = 0;

	virtual bool is_link(String p_file) = 0;
	virtual String read_link(String p_file) = 0;
	virtual Error create_link(String p_source, String p_target) = 0;

	virtual String get_filesystem_type() const = 0;
	virtual bool is_case_sensitive(const String &p_path) const { return true; }
	virtual bool is_bundle(const String &p_file) const { return false; }

	// The listing as scripts see it: "." and ".." and hidden entries only when asked for.
	String _get_next();

	static Ref<DirAccess> create(AccessType p_access);
	static Ref<DirAccess> create_for_path(const String &p_path);
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	static Error get_open_error();
	// A new, uniquely named folder in the system's temporary folder, entered; removed with the
	// object unless kept. The error pointer always receives the result.
	static Ref<DirAccess> create_temp(const String &p_prefix, bool p_keep, Error *r_error);

	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access].store(_create_builtin<T>);
	}

	Vector<String> get_files();
	Vector<String> get_directories();
	static Vector<String> get_files_at(const String &p_path);
	static Vector<String> get_directories_at(const String &p_path);

	static Error make_dir_absolute(const String &p_dir);
	static Error make_dir_recursive_absolute(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);
	static Error remove_absolute(const String &p_path);

	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	// The local date and time as "YYYY-MM-DDTHH:MM:SS".
	static String _local_datetime_string();
	// The stem of temporary file and folder names: the local date and time as fourteen digits,
	// year to second, followed by the microsecond tick count.
	static String _temp_name_stamp();

	DirAccess() {}
	virtual ~DirAccess();
};
