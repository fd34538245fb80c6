#pragma once

// Resource: the base of every asset that is saved and loaded as a file (translations, images, scripts,
// scenes). A resource is reference-counted and carries a path, a name, an id unique inside the file
// that holds it and the "changed" signal. A resource marked local to scene is duplicated (or, for
// editing, configured in place) once per instance of a packed scene that uses it; duplication and
// copying follow the class's stored properties.
//
// ResourceCache: the process-wide registry from path to the live resource known under it. It holds
// plain pointers and never keeps a resource alive: a resource registers itself when it gets a path and
// leaves when its path changes or it dies, and a lookup that meets a resource whose count already
// reached zero purges the entry instead of reviving the dying object. With Resource::set_path it keeps
// every path held by at most one live resource.

#include "core/object/ref_counted.h"
#include "core/object/ovvirtual.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid.h"
#include "core/templates/self_list.h"

class Node;

class Resource : public RefCounted {
	OVCLASS(Resource, RefCounted);

public:
	// The remap table of one scene instantiation: a shared local-to-scene resource to what stands
	// for it in that instance.
	struct RefHasher {
		static _FORCE_INLINE_ uint32_t hash(const Ref<Resource> &p_ref) { return HashMapHasherDefault::hash(p_ref.ptr()); }
	};
	typedef HashMap<Ref<Resource>, Ref<Resource>, RefHasher> LocalSceneRemap;

	// Asked by get_local_scene when no scene root is stored; installed by the scene code.
	static inline Node *(*_get_local_scene_func)() = nullptr;
	// Called by update_configuration_warning; installed by the editor-facing code.
	static inline void (*_update_configuration_warning)(Resource *p_resource) = nullptr;

private:
	friend class ResourceCache;
	friend class ResourceLoader;

	String name;
	String path_cache;
	String scene_unique_id;
	bool local_to_scene = false;
	// The root of the scene instance this copy was made local for; it is never owned nor called.
	Node *local_scene = nullptr;
	SelfList<Resource> remapped_list;

	mutable OVVirtual setup_local_to_scene_override { "_setup_local_to_scene" };
	mutable OVVirtual get_rid_override { "_get_rid" };
	mutable OVVirtual set_path_cache_override { "_set_path_cache" };
	mutable OVVirtual reset_state_override { "_reset_state" };

	static MethodInfo _describe_setup_local_to_scene();
	static MethodInfo _describe_get_rid();
	static MethodInfo _describe_set_path_cache();
	static MethodInfo _describe_reset_state();

	// Whether this thread loads on behalf of the background loader, so that "changed" connections
	// wait in the load task until a thread that may make them collects the result.
	static bool _is_loading_off_main_thread();

	void _set_path(const String &p_path) { set_path(p_path, false); }
	void _take_over_path(const String &p_path) { set_path(p_path, true); }
	Ref<Resource> _duplicate_bind(bool p_subresources) const { return duplicate(p_subresources); }
	void _setup_local_to_scene_bind() { setup_local_to_scene(); }
	void _reset_state_bind() { reset_state(); }
	void _set_path_cache_bind(const String &p_path) { set_path_cache(p_path); }
	RID _get_rid_bind() const { return get_rid(); }

	// Replaces the local-to-scene resources inside p_value by their copies for p_scene.
	void _replace_local_subresources(Variant &p_value, Node *p_scene, LocalSceneRemap &p_remap) const;
	Ref<Resource> _local_copy(const Ref<Resource> &p_resource, Node *p_scene, LocalSceneRemap &p_remap) const;
	Ref<Resource> _instantiate_same_class() const;

protected:
	static void _bind_methods();

	virtual void _resource_path_changed() {}
	virtual void reset_local_to_scene() {}

public:
	// Run by the class registration templates for every resource class (derived classes inherit it):
	// files of the plain resource format hold a Resource. The first registration of an extension
	// wins, so "res" stays with "Resource" whichever resource class registers first.
	static void register_res_base_extension();

	// The extension of the files a saver writes for this kind of resource, without the dot.
	virtual String get_base_extension() const { return "res"; }
	virtual bool editor_can_reload_from_file() { return true; }
	virtual void reset_state();
	virtual Error copy_from(const Ref<Resource> &p_resource);
	virtual void reload_from_file();

	// Gives the resource p_path and registers it in the cache. A path that another live resource holds
	// is refused unless p_take_over, which leaves the other resource without a path.
	virtual void set_path(const String &p_path, bool p_take_over = false);
	// Stores the path without registering it: the resource answers the path but the cache ignores it.
	virtual void set_path_cache(const String &p_path);
	String get_path() const { return path_cache; }
	bool is_built_in() const;

	void set_name(const String &p_name);
	String get_name() const { return name; }

	static String generate_scene_unique_id();
	static void seed_scene_unique_id(uint32_t p_seed);
	void set_scene_unique_id(const String &p_id);
	String get_scene_unique_id() const { return scene_unique_id; }

	virtual Ref<Resource> duplicate(bool p_subresources = false) const;
	Ref<Resource> duplicate_for_local_scene(Node *p_scene, LocalSceneRemap &p_remap);
	void configure_for_local_scene(Node *p_scene, LocalSceneRemap &p_remap);
	virtual void setup_local_to_scene();
	void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
	bool is_local_to_scene() const { return local_to_scene; }
	Node *get_local_scene() const;

	void emit_changed();
	void connect_changed(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect_changed(const Callable &p_callable);

	virtual RID get_rid() const;

	void set_as_translation_remapped(bool p_remapped);
	bool is_translation_remapped() const { return remapped_list.in_list(); }

	void set_id_for_path(const String &p_path, const String &p_id) {}
	String get_id_for_path(const String &p_path) const { return String(); }

	void update_configuration_warning();

	Resource();
	~Resource() override;
};

class ResourceCache {
	friend class Resource;
	friend class ResourceLoader;

	static inline Mutex lock;
	static inline HashMap<String, Resource *> resources;

	// Under the lock: drops the entry of p_path, whose resource is dying, and empties its path.
	static void _purge_dying(const String &p_path, Resource *p_resource);

public:
	// A new reference to the live resource registered under p_path, or null.
	static Ref<Resource> get_ref(const String &p_path);
	static bool has(const String &p_path);
	static int get_cached_resource_count();
	// The exit report of what is still registered, then an empty registry.
	static void clear();
};
