#pragma once

// ResourceFormatLoader: the base of every loader of one or more resource file formats. Each operation
// may be overridden natively, by a script attached to a plain loader object (the script class extends
// ResourceFormatLoader) or by a native extension class, under an underscore name ("_load",
// "_recognize_path", ...): the script answers first, then the extension, then the native default.
//
// ResourceLoader: the single service that loads resources by path. It keeps the ordered list of format
// loaders and hands a load to the first one that recognizes the path and returns a resource; the
// result is adopted into the resource cache under the local path that was asked for. Before reading,
// the path is remapped (translation remaps, the project's remap table, ".remap" files;
// resource_loader_remaps.cpp). Every load runs as a load task (resource_loader_tasks.cpp): concurrent
// requests for one path share it, scripts run theirs on the worker pool and collect them later.

#include "core/io/resource.h"
#include "core/object/ovvirtual.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_map.h"
#include "core/templates/self_list.h"
#include "core/variant/variant_parser.h"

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
	// shared by every thread that loads, so OVVirtual guards the one-time lookup.
	mutable OVVirtual get_recognized_extensions_override { "_get_recognized_extensions" };
	mutable OVVirtual recognize_path_override { "_recognize_path" };
	mutable OVVirtual handles_type_override { "_handles_type" };
	mutable OVVirtual get_resource_type_override { "_get_resource_type" };
	mutable OVVirtual get_resource_script_class_override { "_get_resource_script_class" };
	mutable OVVirtual get_resource_uid_override { "_get_resource_uid" };
	mutable OVVirtual get_dependencies_override { "_get_dependencies" };
	mutable OVVirtual get_classes_used_override { "_get_classes_used" };
	mutable OVVirtual rename_dependencies_override { "_rename_dependencies" };
	mutable OVVirtual exists_override { "_exists" };
	mutable OVVirtual load_override { "_load" };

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
	friend class Resource;

public:
	static constexpr int MAX_LOADERS = 64;

	// Called by the text-format loader when a dependency cannot be loaded: the resource, the
	// dependency and its type.
	typedef void (*DependencyErrorNotify)(const String &p_path, const String &p_dependency, const String &p_type);

	enum ThreadLoadStatus : int32_t {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	enum LoadThreadMode : int32_t {
		LOAD_THREAD_CALLER,
		LOAD_THREAD_POOL_SINGLE,
		LOAD_THREAD_POOL_SUBTASKS,
	};

	struct LoadTask;

	// The handle of one load task. The task stays in the table, with its result, while anyone holds
	// its token; the last holder letting go detaches it.
	class LoadToken : public RefCounted {
		OVCLASS(LoadToken, RefCounted);

	public:
		String local_path;
		// The path as a script wrote it in its threaded request; empty for other loads.
		String request_path;
		int32_t request_count = 0;
		// The record of a task that runs outside the table (an ignore-cache load of a path whose
		// task is already registered); owned by the token.
		LoadTask *private_task = nullptr;

		void clear();
		~LoadToken() override;
	};

private:
	static inline Ref<ResourceFormatLoader> loader[MAX_LOADERS];
	static inline int loader_count = 0;
	// Guards the list and its count. Users walk a copy taken under it (_get_loaders), so that a format
	// may load, and another thread change the list, with no lock held.
	static inline BinaryMutex loader_list_mutex;
	static LocalVector<Ref<ResourceFormatLoader>> _get_loaders();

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
	// The task whose body runs on this thread, null outside a task.
	static thread_local LoadTask *current_load_task;

	// ---- Remaps. ----
	static inline HashMap<String, Vector<String>> translation_remaps;
	static inline HashMap<String, String> path_remaps;
	// Resources loaded through a translation remap, reloaded when the locale changes; guarded by
	// the resource cache's lock.
	static inline SelfList<Resource>::List remapped_list;

	// ---- Load tasks, all guarded by the load lock. ----
	static inline HashMap<String, LoadTask *> thread_load_tasks;
	static inline HashMap<String, LoadToken *> user_load_tokens;
	static inline bool cleaning_tasks = false;

	// Holds the load lock, which a thread may take again while holding it.
	struct LoadLockHolder;

	static Ref<ResourceFormatLoader> _find_custom_resource_format_loader(const String &p_path);
	// Counts p_dependency towards the progress of the load task of p_current_path.
	static void _note_dependency_of_current_task(const String &p_current_path, const String &p_dependency);

	static void _run_load_task_in_pool(void *p_task);
	static void _release_run_reference(LoadToken *p_token);
	static void _destroy_orphaned_tokens();
	static Error _wait_for_pool_task(int64_t p_task_id);
	// Under the load lock: forgets the task of p_token; answers the id of a pool task that is still
	// to be waited for, or 0.
	static int64_t _detach_token_locked(LoadToken *p_token);
	static Ref<Resource> _load_complete_inner(LoadToken &p_token, Error *r_error, LoadLockHolder &p_lock);
	static LoadTask *_find_task_of(const LoadToken &p_token);
	static float _dependency_get_progress(const String &p_path, HashSet<String> &r_visiting);
	// The adoption of a finished load into the cache; the result that the task should give.
	static Ref<Resource> _adopt_result(const Ref<Resource> &p_resource, const String &p_local_path, ResourceFormatLoader::CacheMode p_cache_mode, bool p_translation_remapped);
	struct ChangedConnection;
	static void _hand_over_changed_connections(const Vector<ChangedConnection> &p_connections);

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

	// ---- Remaps. ----
	// The path to read for a local path: translation remaps, the project's remap table, ".remap" files.
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);
	static String path_remap(const String &p_path) { return _path_remap(p_path); }
	// Reads a ".remap" side file: the value of its "path" key, when the file names one before any
	// section other than "remap". p_requested_path names the file in reports.
	static Error _parse_remap_file(VariantParser::Stream *p_stream, const String &p_requested_path, String &r_path);
	static String import_remap(const String &p_path);
	static void load_translation_remaps();
	static void clear_translation_remaps();
	static void reload_translation_remaps();
	static void load_path_remaps();
	static void clear_path_remaps();

	// ---- Loading. ----
	static Ref<Resource> load(const String &p_path, const String &p_type_hint = "", ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	static bool exists(const String &p_path, const String &p_type_hint = "");

	static Ref<LoadToken> _load_start(const String &p_path, const String &p_type_hint, LoadThreadMode p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user = false);
	static void _run_load_task(LoadTask *p_task);
	static Ref<Resource> _load_complete(LoadToken &p_token, Error *r_error);

	static Error load_threaded_request(const String &p_path, const String &p_type_hint = "", bool p_use_sub_threads = false, ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE);
	static ThreadLoadStatus load_threaded_get_status(const String &p_path, float *r_progress = nullptr);
	static Ref<Resource> load_threaded_get(const String &p_path, Error *r_error = nullptr);
	static float _dependency_get_progress(const String &p_path);
	static bool _ensure_load_progress();
	// Lets the rendering server process its pending work once while the main thread waits for a
	// load; installed by the rendering server's registration.
	static inline void (*rendering_sync_func)() = nullptr;
	static bool is_cleaning_tasks();
	static void clear_thread_load_tasks();

	static void resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
	static void resource_changed_disconnect(Resource *p_source, const Callable &p_callable);
	static void resource_changed_emit(Resource *p_source);

	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	static int get_loader_count();
	static Ref<ResourceFormatLoader> get_loader(int p_index);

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

	// Lets the value text notation load the resources its Resource("path") references name.
	static void initialize();
	static void finalize();
};

VARIANT_ENUM_CAST(ResourceLoader::ThreadLoadStatus);
