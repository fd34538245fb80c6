#pragma once

// OVExtensionManager: the one registry of loaded native extensions, keyed by the exact path of their
// descriptor files in load order. It runs each extension's initialization levels in step with the
// engine's start-up and shut-down, loads the project's extension list at start-up, and loads and
// unloads single extensions on request. Loads, unloads and level steps take one lock, so two threads
// never drive the table or a library at once.

#include "core/extension/ovextension.h"
#include "core/io/resource_loader.h"
#include "core/os/mutex.h"

class OVExtensionManager : public Object {
	OVCLASS(OVExtensionManager, Object);

public:
	enum LoadStatus {
		LOAD_STATUS_OK,
		LOAD_STATUS_FAILED,
		LOAD_STATUS_ALREADY_LOADED,
		LOAD_STATUS_NOT_LOADED,
		LOAD_STATUS_NEEDS_RESTART,
	};

private:
	static OVExtensionManager *singleton;

	int32_t current_level = -1;
	HashMap<String, Ref<OVExtension>> extension_map;
	HashMap<String, String> icon_paths_by_class;
	Mutex manager_mutex;

	void _load_extension_internal(const Ref<OVExtension> &p_extension);
	void _unload_extension_internal(const Ref<OVExtension> &p_extension);
	// The script-visible load: native code is never loaded from the game's writable storage.
	LoadStatus _load_extension_from_script(const String &p_path);

protected:
	static void _bind_methods();

public:
	static OVExtensionManager *get_singleton() { return singleton; }

	LoadStatus load_extension(const String &p_path);
	LoadStatus load_extension_with_loader(const String &p_path, const Ref<OVExtensionLoader> &p_loader);
	LoadStatus reload_extension(const String &p_path);
	LoadStatus unload_extension(const String &p_path);
	bool is_extension_loaded(const String &p_path) const;
	PackedStringArray get_loaded_extensions() const;
	Ref<OVExtension> get_extension(const String &p_path);

	int32_t get_current_level() const { return current_level; }
	String get_class_icon_path(const String &p_class) const;

	void initialize_extensions(OVExtension::InitializationLevel p_level);
	void deinitialize_extensions(OVExtension::InitializationLevel p_level);
	void load_extensions();

	OVExtensionManager();
	~OVExtensionManager();
};

VARIANT_ENUM_CAST(OVExtensionManager::LoadStatus)

// Loads extension descriptor files as resources: one OVExtension per path, the one the manager holds,
// whatever the cache mode asked for, since a library's classes are process-wide.
class OVExtensionResourceLoader : public ResourceFormatLoader {
public:
	static Error load_ovextension_resource(const String &p_path, Ref<OVExtension> &p_extension);

	virtual Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual String get_resource_type(const String &p_path) const override;
};
