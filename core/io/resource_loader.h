#pragma once

// ResourceFormatLoader: the base of every loader of one or more resource file formats. Each operation
// may be overridden natively, by a script attached to a plain loader object (the script class extends
// ResourceFormatLoader) or by a native extension class, under an underscore name ("_load",
// "_recognize_path", ...): the script answers first, then the extension, then the native default.
//
// ResourceLoader: the single service that loads resources by path. It keeps the ordered list of format
// loaders and hands a load to the first one that recognizes the path and returns a resource; the
// result is adopted into the resource cache under the local path that was asked for.

#include "core/io/resource.h"
#include "core/object/script_virtual.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"

class ResourceFormatLoader : public RefCounted {
	OVCLASS(ResourceFormatLoader, RefCounted);

public:
	enum CacheMode : int32_t {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

private:
	// The overridable operations, in the order the object holds them. Their extension lookups are
	// shared by every thread that loads, so ScriptVirtual guards the one-time lookup.
	mutable ScriptVirtual get_recognized_extensions_override { "_get_recognized_extensions" };
	mutable ScriptVirtual recognize_path_override { "_recognize_path" };
	mutable ScriptVirtual handles_type_override { "_handles_type" };
	mutable ScriptVirtual get_resource_type_override { "_get_resource_type" };
	mutable ScriptVirtual get_resource_script_class_override { "_get_resource_script_class" };
	mutable ScriptVirtual get_resource_uid_override { "_get_resource_uid" };
	mutable ScriptVirtual get_dependencies_override { "_get_dependencies" };
	mutable ScriptVirtual get_classes_used_override { "_get_classes_used" };
	mutable ScriptVirtual rename_dependencies_override { "_rename_dependencies" };
	mutable ScriptVirtual exists_override { "_exists" };
	mutable ScriptVirtual load_override { "_load" };

	static MethodInfo _describe_get_recognized_extensions();
	static MethodInfo _describe_recognize_path();
	static MethodInfo _describe_handles_type();
	static MethodInfo _describe_get_resource_type();
	static MethodInfo _describe_get_resource_script_class();
	static MethodInfo _describe_get_resource_uid();
	static MethodInfo _describe_get_dependencies();
	static MethodInfo _describe_get_classes_used();
	static MethodInfo _describe_rename_dependencies();
	static MethodInfo _describe_exists();
	static MethodInfo _describe_load();

protected:
	static void _bind_methods();

public:
	// r_progress is not written by the default; a loader that knows its progress stores it there.
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	virtual bool exists(const String &p_path) const;
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const;
	virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	virtual String get_resource_type(const String &p_path) const;
	virtual String get_resource_script_class(const String &p_path) const;
	virtual int64_t get_resource_uid(const String &p_path) const;
	virtual bool has_custom_uid_support() const;
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	virtual bool is_import_valid(const String &p_path) const { return true; }
	virtual bool is_imported_source(const String &p_path) const { return false; }
	virtual int get_import_order(const String &p_path) const { return 0; }
	virtual String get_import_group_file(const String &p_path) const { return ""; }

	ResourceFormatLoader() {}
};

VARIANT_ENUM_CAST(ResourceFormatLoader::CacheMode);

class ResourceLoader {

public:
	static constexpr int MAX_LOADERS = 64;

	// Called by the text-format loader when a dependency cannot be loaded: the resource, the
	// dependency and its type.
	typedef void (*DependencyErrorNotify)(const String &p_path, const String &p_dependency, const String &p_type);

private:
	static inline Ref<ResourceFormatLoader> loader[MAX_LOADERS];
	static inline int loader_count = 0;

	static inline bool abort_on_missing_resource = true;
	static inline bool create_missing_resources_if_class_unavailable = false;
	static inline DependencyErrorNotify dep_err_notify = nullptr;

	// What one thread is loading: the nesting of dispatches, their requested paths (innermost last)
	// and the resources nested loads made for the loads that enclose them, by nesting level.
	struct ThreadLoadState {
		int32_t load_nesting = 0;
		Vector<String> loading_paths;
		HashMap<int32_t, HashMap<String, Ref<Resource>>> outer_load_overrides;
	};
	static thread_local ThreadLoadState thread_load_state;

	static Ref<ResourceFormatLoader> _find_custom_resource_format_loader(const String &p_path);
	// Counts p_dependency towards the progress of the load task of p_current_path.
	static void _note_dependency_of_current_task(const String &p_current_path, const String &p_dependency);

public:
	static Ref<Resource> _load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress);
	static String _validate_local_path(const String &p_path);
	// Whether p_object has the script at p_script_path attached.
	static bool _carries_script(const Object *p_object, const String &p_script_path);
	// Loads the script at p_script_path and makes an object of its engine base class, which must be
	// p_base or derive from it, with the script attached; p_kind ("loader", "saver") names it in reports.
	static bool _instantiate_script_class(const String &p_script_path, const StringName &p_base, const char *p_kind, Ref<RefCounted> &r_object);
	// The script paths of the global script classes whose engine base class is p_native_base.
	static Vector<String> _global_script_class_paths_with_native_base(const StringName &p_native_base);
	// The path to read for a local path: translation remaps, the project's remap table, ".remap" files.
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);

	static Ref<Resource> load(const String &p_path, const String &p_type_hint = "", ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	static bool exists(const String &p_path, const String &p_type_hint = "");

	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	static int get_loader_count() { return loader_count; }
	static Ref<ResourceFormatLoader> get_loader(int p_index) {
		ERR_FAIL_INDEX_V(p_index, loader_count, Ref<ResourceFormatLoader>());
		return loader[p_index];
	}

	static void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	static void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	static String get_resource_type(const String &p_path);
	static int64_t get_resource_uid(const String &p_path);
	static Vector<String> list_directory(const String &p_directory);

	static bool get_abort_on_missing_resources() { return abort_on_missing_resource; }
	static void set_abort_on_missing_resources(bool p_abort) { abort_on_missing_resource = p_abort; }
	static bool is_creating_missing_resources_if_class_unavailable_enabled() { return create_missing_resources_if_class_unavailable; }
	static void set_create_missing_resources_if_class_unavailable(bool p_enable) { create_missing_resources_if_class_unavailable = p_enable; }
	static void notify_dependency_error(const String &p_path, const String &p_dependency, const String &p_type) {
		if (dep_err_notify) {
			dep_err_notify(p_path, p_dependency, p_type);
		}
	}
	static void set_dependency_error_notify_func(DependencyErrorNotify p_err_notify) { dep_err_notify = p_err_notify; }

	static bool add_custom_resource_format_loader(const String &p_script_path);
	static void add_custom_loaders();
	static void remove_custom_loaders();

	static Ref<Resource> ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type);
	static Ref<Resource> get_resource_ref_override(const String &p_path);

	static void initialize() {}
	static void finalize() {}
};
