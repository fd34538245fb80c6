#pragma once

// The text form of scenes (".oscn") and resources (".ores"). A file is a header tag ("ov_scene" or
// "ov_resource"), "ext_resource" tags naming other files, "sub_resource" sections holding resources
// stored inside the file, and then either the "resource" section of the main resource or the "node",
// "connection" and "editable" tags of a scene. Tag fields and property values are written in the
// value text notation; ExtResource("id") and SubResource("id") refer to the tags above them.
//
// ResourceLoaderText reads one file for one request: `open` reads the header, `load` starts the loads
// of the external resources as it meets their tags, builds the sub-resources and then the main
// resource or the scene state (resource_format_text.cpp). The header operations and the in-place
// rewrites of dependencies and UID read no more than they need and copy the rest of the file
// unchanged into a temporary file that replaces the file only when complete
// (resource_format_text_rewrite.cpp).
//
// ResourceFormatSaverTextInstance writes one file: it gathers the resources reachable through stored
// properties (sub-resources before their users), numbers the external ones, keeps the ids the
// sub-resources already carry and writes the sections into a temporary file that replaces the target
// only once everything was written (resource_format_text_saver.cpp).

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/variant/variant_parser.h"
#include "scene/resources/packed_scene.h"

#include <initializer_list>
#include <utility>

class ResourceLoaderText {
public:
	// A stream whose read-ahead is chosen per operation: loads read in blocks, the rewrites read one
	// character at a time so that the file position stays right after what was parsed.
	struct Stream : public VariantParser::StreamFile {
		void set_read_ahead(bool p_read_ahead) { read_ahead = p_read_ahead; }
		Stream() :
				VariantParser::StreamFile(false) {}
	};

	// The user data of the class scan's callbacks, which read references without resolving them.
	struct DummyReadData {
		bool no_placeholders = false;
	};

	static constexpr int FORMAT_VERSION = 4;
	static constexpr int FORMAT_VERSION_COMPAT = 3;

private:
	friend class ResourceFormatLoaderText;
	friend class ResourceFormatSaverText;

	String local_path;
	String res_path;
	String error_text;

	Ref<FileAccess> f;
	Stream stream;

	struct ExtResource {
		Ref<ResourceLoader::LoadToken> load_token;
		String path;
		String type;
	};

	bool is_scene = false;
	String res_type;
	int format_version = FORMAT_VERSION;
	// References are read but not resolved, and read as null.
	bool ignore_resource_parsing = false;

	HashMap<String, ExtResource> ext_resources;
	HashMap<String, Ref<Resource>> int_resources;
	// The id of the sub-resource whose properties are being read.
	String reading_sub_resource;

	int resources_total = 0;
	int resource_current = 0;
	String script_class;

	VariantParser::Tag next_tag;

	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;
	bool use_sub_threads = false;
	float *progress = nullptr;

	int lines = 0;
	ResourceUID::ID res_uid = ResourceUID::INVALID_ID;

	VariantParser::ResourceParser rp;

	Error error = OK;
	Ref<Resource> resource;

	// The names a scene's state holds, so each is stored once however often the file repeats it.
	HashMap<StringName, int> scene_name_map;

	Error _parse_sub_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);
	Error _parse_ext_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);

	static Error _parse_sub_resources(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) { return reinterpret_cast<ResourceLoaderText *>(p_self)->_parse_sub_resource(p_stream, r_res, line, r_err_str); }
	static Error _parse_ext_resources(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) { return reinterpret_cast<ResourceLoaderText *>(p_self)->_parse_ext_resource(p_stream, r_res, line, r_err_str); }

	static Error _parse_sub_resource_dummy(DummyReadData *p_data, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);
	static Error _parse_ext_resource_dummy(DummyReadData *p_data, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);
	static Error _parse_sub_resource_dummys(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) { return _parse_sub_resource_dummy(static_cast<DummyReadData *>(p_self), p_stream, r_res, line, r_err_str); }
	static Error _parse_ext_resource_dummys(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) { return _parse_ext_resource_dummy(static_cast<DummyReadData *>(p_self), p_stream, r_res, line, r_err_str); }

	// Reports the parse error in error_text at the current line.
	void _printerr();
	// Fails the load with p_error and p_text, reported.
	Error _fail(Error p_error, const String &p_text);
	void _set_progress();
	// The first of p_fields (name, message) that the next tag lacks fails with ERR_FILE_CORRUPT.
	Error _require_fields(std::initializer_list<std::pair<const char *, const char *>> p_fields, bool p_report = true);
	// Reads a property line (r_assign set) or the next tag (r_assign empty).
	Error _read_property_line(VariantParser::ResourceParser &p_parser, String &r_assign, Variant &r_value);
	// Starts reading p_f from its beginning.
	void _start_reading(Ref<FileAccess> p_f, bool p_read_ahead);
	// Makes an object of p_type only when the class is a resource class; null otherwise, with
	// error_text set.
	Ref<Resource> _instantiate_resource(const String &p_type, const char *p_what);
	void _assign_property(const Ref<Resource> &p_resource, const String &p_name, Variant p_value);
	Error _load();
	Error _read_external_resources();
	Error _read_sub_resources();
	Error _read_main_resource();
	int _scene_name(const Ref<SceneState> &p_state, const StringName &p_name);
	Ref<PackedScene> _parse_node_tag(VariantParser::ResourceParser &parser);
	Error _parse_scene_node(const Ref<SceneState> &p_state, VariantParser::ResourceParser &parser, bool &r_done);
	Error _parse_scene_connection(const Ref<SceneState> &p_state);
	// Reads the header tag only; false (reported) when there is none or, with p_check_format, when its format is newer.
	bool _read_first_tag(Ref<FileAccess> p_f, VariantParser::Tag &r_tag, bool p_check_format);
	// The header the rewrites write, up to its format field.
	String _rewritten_header() const;
	// The path an "ext_resource" tag names, through its UID when the registry knows it.
	String _external_path(const VariantParser::Tag &p_tag, String *r_uid_text = nullptr) const;

public:
	Ref<Resource> get_resource() const { return resource; }
	Error get_error() const { return error; }

	void set_local_path(const String &p_path) { local_path = p_path; }
	void set_res_path(const String &p_path) { res_path = p_path; }
	void set_cache_modes(ResourceFormatLoader::CacheMode p_cache_mode);
	void set_use_sub_threads(bool p_use) { use_sub_threads = p_use; }
	void set_progress(float *p_progress) { progress = p_progress; }

	// Names the loader after p_path and opens the file for reading; null when it cannot be opened.
	Ref<FileAccess> open_for_query(const String &p_path);
	void open(Ref<FileAccess> p_f, bool p_skip_first_tag = false, bool p_read_ahead = true);
	Error load();
	Error get_classes_used(HashSet<StringName> *r_classes);

	String recognize(Ref<FileAccess> p_f);
	String recognize_script_class(Ref<FileAccess> p_f);
	ResourceUID::ID get_uid(Ref<FileAccess> p_f);
	void get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types);
	// Writes the file with the external paths renamed through p_map into p_copy, from the header on;
	// r_wrote tells whether anything needed writing (a file without external resources does not).
	Error rename_dependencies(Ref<FileAccess> p_f, const Ref<FileAccess> &p_copy, const String &p_path, const HashMap<String, String> &p_map, bool &r_wrote);
	// Writes the file with the header's UID replaced by p_uid into p_copy.
	Error set_uid(Ref<FileAccess> p_f, const Ref<FileAccess> &p_copy, ResourceUID::ID p_uid);

	ResourceLoaderText() {}
};

class ResourceFormatLoaderText : public ResourceFormatLoader {
	OVCLASS(ResourceFormatLoaderText, ResourceFormatLoader);

public:
	static inline ResourceFormatLoaderText *singleton = nullptr;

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

	ResourceFormatLoaderText() { singleton = this; }
};

class ResourceFormatSaverTextInstance {
	String local_path;

	Ref<PackedScene> packed_scene;

	bool takeover_paths = false;
	bool relative_paths = false;
	bool bundle_resources = false;
	bool skip_editor = false;

	struct OwnerPropertyKey {
		const Resource *base = nullptr;
		StringName property;

		bool operator==(const OwnerPropertyKey &p_other) const { return base == p_other.base && property == p_other.property; }
	};
	struct OwnerPropertyKeyHasher {
		static _FORCE_INLINE_ uint32_t hash(const OwnerPropertyKey &p_key) { return hash_murmur3_one_32(uint32_t(uint64_t(p_key.base) >> 4), hash_murmur3_one_32(uint32_t(uint64_t(p_key.base) >> 36), p_key.property.hash())); }
	};

	struct RefHasher {
		static _FORCE_INLINE_ uint32_t hash(const Ref<Resource> &p_ref) { return HashMapHasherDefault::hash(p_ref.ptr()); }
	};

	HashMap<OwnerPropertyKey, Variant, OwnerPropertyKeyHasher> non_persistent_values;

	HashSet<Ref<Resource>, RefHasher> resource_set;
	List<Ref<Resource>> saved_resources;
	HashMap<Ref<Resource>, String, RefHasher> external_resources;
	HashMap<Ref<Resource>, String, RefHasher> internal_resources;
	// The containers being walked, by identity: one met again inside itself cannot be written.
	HashSet<uint64_t> containers_on_path;
	int resource_depth = 0;
	// A fault found while gathering resources fails the save before the target is touched; one found
	// while writing drops what was written.
	Error find_error = OK;
	Error write_error = OK;

	bool use_compat = true;

	static String _write_resources(void *ud, const Ref<Resource> &p_resource);
	String _write_resource(const Ref<Resource> &p_resource);
	void _find_resources(const Variant &p_variant, bool p_main = false, int p_depth = 0);
	String _write_value(const Variant &p_value);
	Error _write_resource_sections(const Ref<FileAccess> &p_f, const String &p_path, HashSet<String> &r_used_ids);
	void _write_scene(const Ref<FileAccess> &p_f);

public:
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
};

class ResourceFormatSaverText : public ResourceFormatSaver {
	OVCLASS(ResourceFormatSaverText, ResourceFormatSaver);

public:
	static inline ResourceFormatSaverText *singleton = nullptr;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override { return true; }
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverText() { singleton = this; }
};
