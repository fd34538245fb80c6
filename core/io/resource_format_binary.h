#pragma once

// The binary resource format: one file holds a main resource and the sub-resources built into it, and
// names resources of other files by path (and UID). After the magic ("RSRC", or "RSCC" when the rest is
// block-compressed) come the byte order, versions, the main type, flags, the file's UID, a table of
// names, a table of external resources, a table of internal resources with the offsets of their
// bodies, and the bodies: each a class name and its stored properties, values in the format's own
// tagged encoding.
//
// ResourceLoaderBinary reads one file for one request: `open` reads the header and tables, `load`
// creates the internal resources in table order and hands back the last, the main resource. Nothing
// read is trusted: counts and lengths are checked against the bytes left before anything is allocated,
// nesting is limited, and classes are checked to be resources before they are created.
//
// ResourceFormatSaverBinaryInstance writes one file: it collects the resources reachable through stored
// properties (sub-resources before their users, the main resource last), then writes header, tables
// and bodies into a temporary file that replaces the target only once everything was written.
//
// The in-place rewrites (resource_format_binary_rewrite.cpp) copy a file with new dependency paths or a
// new UID without decoding its bodies.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"

class AtomicFileWriter;

class ResourceLoaderBinary {
	bool translation_remapped = false;
	String local_path;
	String res_path;
	String type;
	Ref<Resource> resource;
	uint32_t ver_format = 0;

	Ref<FileAccess> f;
	// Taken once when the file is opened: asking a file for its length may clear its end-of-file state.
	uint64_t file_length = 0;

	uint64_t importmd_ofs = 0;
	ResourceUID::ID uid = ResourceUID::INVALID_ID;

	Vector<char> str_buf;
	List<Ref<Resource>> resource_cache;

	Vector<StringName> string_map;

	bool using_named_scene_ids = false;
	bool using_uids = false;
	bool reals_are_doubles = false;
	String script_class;
	bool use_sub_threads = false;
	float *progress = nullptr;

	struct ExtResource {
		String path;
		String type;
		ResourceUID::ID uid = ResourceUID::INVALID_ID;
		Ref<ResourceLoader::LoadToken> load_token;
	};
	Vector<ExtResource> external_resources;

	struct IntResource {
		String path;
		uint64_t offset = 0;
	};
	Vector<IntResource> internal_resources;
	HashMap<String, Ref<Resource>> internal_index_cache;

	HashMap<String, String> remaps;
	Error error = OK;

	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;

	friend class ResourceFormatLoaderBinary;

	// The bytes from the read position to the end of the file.
	uint64_t _bytes_left() const;
	// Fails the read (ERR_FILE_CORRUPT) when p_count items of at least p_item_size bytes each cannot
	// fit in what is left of the file.
	bool _count_fits(uint64_t p_count, uint64_t p_item_size);
	// Reads the magic and the versions; false (with error set) for a file this reader cannot take.
	bool _open_header(Ref<FileAccess> p_f, bool p_report);
	String _resolve_relative_path(const String &p_path) const;
	Error _parse_object_reference(Variant &r_v);
	Error _parse_container(uint32_t p_tag, Variant &r_v, int p_depth);
	Error _parse_packed_array(uint32_t p_tag, Variant &r_v);
	Error _load_internal_resource(int p_index);
	Error _fail_dependency(const String &p_path, const String &p_type);

	StringName _get_string();
	String get_unicode_string();
	Error parse_variant(Variant &r_v, int p_depth = 0);

public:
	Ref<Resource> get_resource() const { return resource; }
	Error get_error() const { return error; }
	Error load();
	void set_translation_remapped(bool p_remapped) { translation_remapped = p_remapped; }
	void set_remaps(const HashMap<String, String> &p_remaps) { remaps = p_remaps; }
	void set_local_path(const String &p_path) { local_path = p_path; }
	void set_res_path(const String &p_path) { res_path = p_path; }
	void set_cache_modes(ResourceFormatLoader::CacheMode p_cache_mode);
	void open(Ref<FileAccess> p_f, bool p_no_resources = false, bool p_keep_uuid_paths = false);
	String recognize(Ref<FileAccess> p_f);
	String recognize_script_class(Ref<FileAccess> p_f);
	void get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types);
	void get_classes_used(Ref<FileAccess> p_f, HashSet<StringName> *p_classes);

	ResourceLoaderBinary() {}
};

class ResourceFormatLoaderBinary : public ResourceFormatLoader {
	OVCLASS(ResourceFormatLoaderBinary, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override { return true; }
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_custom_uid_support() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;

	ResourceFormatLoaderBinary() {}
};

class ResourceFormatSaverBinaryInstance {
	String local_path;
	String path;

	bool relative_paths = false;
	bool bundle_resources = false;
	bool skip_editor = false;
	bool big_endian = false;
	bool takeover_paths = false;

	struct RefHasher {
		static _FORCE_INLINE_ uint32_t hash(const Ref<Resource> &p_ref) { return HashMapHasherDefault::hash(p_ref.ptr()); }
	};
	HashSet<Ref<Resource>, RefHasher> resource_set;
	// Values of properties that are not persistent, captured while collecting: resource, then name.
	HashMap<const Resource *, HashMap<StringName, Variant>> non_persistent_map;

	HashMap<StringName, int> string_map;
	Vector<StringName> strings;

	HashMap<Ref<Resource>, int, RefHasher> external_resources;
	List<Ref<Resource>> saved_resources;

	// The arrays and dictionaries being walked, by identity: a container met again inside itself
	// cannot be written and fails the save instead of recursing forever.
	HashSet<uint64_t> containers_on_path;
	Error collect_error = OK;

	struct Property {
		int name_idx = 0;
		Variant value;
		PropertyInfo pi;
	};

	struct ResourceData {
		String type;
		List<Property> properties;
	};

	static String _resource_type_name(const Ref<Resource> &p_resource);
	void _find_resources(const Variant &p_variant, bool p_main = false, int p_depth = 0);
	void _collect_resource_properties(const Ref<Resource> &p_resource);
	ResourceData _resource_data(const Ref<Resource> &p_resource);
	void _assign_scene_unique_ids();
	Error _write(Ref<FileAccess> p_file, const Ref<Resource> &p_resource);

public:
	static void save_unicode_string(Ref<FileAccess> p_f, const String &p_string, bool p_bit_on_len = false);
	static void write_variant(Ref<FileAccess> p_f, const Variant &p_property, HashMap<Ref<Resource>, int, RefHasher> &p_resource_map, HashMap<Ref<Resource>, int, RefHasher> &p_external_resources, HashMap<StringName, int> &p_string_map, const PropertyInfo &p_hint = PropertyInfo(), int p_depth = 0);

	int get_string_index(const String &p_string);
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
	Error set_uid(const String &p_path, ResourceUID::ID p_uid);
};

class ResourceFormatSaverBinary : public ResourceFormatSaver {
	OVCLASS(ResourceFormatSaverBinary, ResourceFormatSaver);

public:
	static inline ResourceFormatSaverBinary *singleton = nullptr;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override { return true; }
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverBinary() { singleton = this; }
	~ResourceFormatSaverBinary() override {
		if (singleton == this) {
			singleton = nullptr;
		}
	}
};
