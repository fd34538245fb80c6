#include "core/extension/ovextension_manager.h"

#include "core/config/project_settings.h"
#include "core/extension/ovextension_library_loader.h"
#include "core/extension/ovextension_special_compat_hashes.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

OVExtensionManager *OVExtensionManager::singleton = nullptr;

OVExtensionManager::LoadStatus OVExtensionManager::load_extension(const String &p_path) {
	Ref<OVExtensionLibraryLoader> loader;
	loader.instantiate();
	return OVExtensionManager::get_singleton()->load_extension_with_loader(p_path, loader);
}

OVExtensionManager::LoadStatus OVExtensionManager::load_extension_with_loader(const String &p_path, const Ref<OVExtensionLoader> &p_loader) {
	MutexLock lock(manager_mutex);
	if (extension_map.has(p_path)) {
		return LOAD_STATUS_ALREADY_LOADED;
	}
	Ref<OVExtension> extension;
	extension.instantiate();
	if (extension->open_library(p_path, p_loader) != OK) {
		return LOAD_STATUS_FAILED;
	}
	_load_extension_internal(extension);
	extension->set_path(p_path);
	extension_map[p_path] = extension;
	return LOAD_STATUS_OK;
}

OVExtensionManager::LoadStatus OVExtensionManager::_load_extension_from_script(const String &p_path) {
	const String user_dir = ProjectSettings::get_singleton() ? ProjectSettings::get_singleton()->globalize_path("user://") : String();
	const String normalized = p_path.replace("\\", "/").simplify_path();
	const bool in_user_storage = normalized.begins_with("user://") || (!user_dir.is_empty() && !user_dir.begins_with("user://") && (normalized == user_dir || normalized.begins_with(user_dir.trim_suffix("/") + "/")));
	ERR_FAIL_COND_V_MSG(in_user_storage, LOAD_STATUS_FAILED, vformat("Native extensions can't be loaded from the game's writable storage: '%s'.", p_path));
	return load_extension(p_path);
}

void OVExtensionManager::_load_extension_internal(const Ref<OVExtension> &p_extension) {
	// A late load catches up with the engine: every level up to the current one, at once.
	for (int32_t level = OVExtension::INITIALIZATION_LEVEL_CORE; level <= current_level; level++) {
		p_extension->initialize_library(OVExtension::InitializationLevel(level));
	}
	for (const KeyValue<String, String> &icon : p_extension->icon_paths_by_class) {
		icon_paths_by_class[icon.key] = icon.value;
	}
}

void OVExtensionManager::_unload_extension_internal(const Ref<OVExtension> &p_extension) {
	for (int32_t level = current_level; level >= OVExtension::INITIALIZATION_LEVEL_CORE; level--) {
		p_extension->deinitialize_library(OVExtension::InitializationLevel(level));
	}
	for (const KeyValue<String, String> &icon : p_extension->icon_paths_by_class) {
		icon_paths_by_class.erase(icon.key);
	}
}

OVExtensionManager::LoadStatus OVExtensionManager::reload_extension(const String &p_path) {
	ERR_FAIL_V_MSG(LOAD_STATUS_FAILED, "OVExtensions can only be reloaded in an editor build.");
}

OVExtensionManager::LoadStatus OVExtensionManager::unload_extension(const String &p_path) {
	MutexLock lock(manager_mutex);
	if (!extension_map.has(p_path)) {
		return LOAD_STATUS_NOT_LOADED;
	}
	Ref<OVExtension> extension = extension_map[p_path];
	_unload_extension_internal(extension);
	// Closing a library whose classes are still registered would leave the registry and those classes'
	// objects calling unmapped code; such a library stays loaded.
	ERR_FAIL_COND_V_MSG(extension->has_registered_classes(), LOAD_STATUS_FAILED, vformat("OVExtension '%s' still has classes registered after deinitialization; it stays loaded.", p_path));
	extension_map.erase(p_path);
	return LOAD_STATUS_OK;
}

bool OVExtensionManager::is_extension_loaded(const String &p_path) const {
	MutexLock lock(manager_mutex);
	return extension_map.has(p_path);
}

PackedStringArray OVExtensionManager::get_loaded_extensions() const {
	MutexLock lock(manager_mutex);
	PackedStringArray paths;
	for (const KeyValue<String, Ref<OVExtension>> &E : extension_map) {
		paths.push_back(E.key);
	}
	return paths;
}

Ref<OVExtension> OVExtensionManager::get_extension(const String &p_path) {
	MutexLock lock(manager_mutex);
	HashMap<String, Ref<OVExtension>>::Iterator E = extension_map.find(p_path);
	ERR_FAIL_COND_V(!E, Ref<OVExtension>());
	return E->value;
}

String OVExtensionManager::get_class_icon_path(const String &p_class) const {
	MutexLock lock(manager_mutex);
	const String *path = icon_paths_by_class.getptr(p_class);
	return path ? *path : String();
}

void OVExtensionManager::initialize_extensions(OVExtension::InitializationLevel p_level) {
	MutexLock lock(manager_mutex);
	const int32_t level = current_level;
	ERR_FAIL_COND(int32_t(p_level) - 1 != level);
	for (KeyValue<String, Ref<OVExtension>> &E : extension_map) {
		E.value->initialize_library(p_level);
	}
	current_level = p_level;
}

void OVExtensionManager::deinitialize_extensions(OVExtension::InitializationLevel p_level) {
	MutexLock lock(manager_mutex);
	const int32_t level = current_level;
	ERR_FAIL_COND(int32_t(p_level) != level);
	// The same order as initialization, not reversed.
	for (KeyValue<String, Ref<OVExtension>> &E : extension_map) {
		E.value->deinitialize_library(p_level);
	}
	current_level = int32_t(p_level) - 1;
}

void OVExtensionManager::load_extensions() {
	Ref<FileAccess> f = FileAccess::open(OVExtension::get_extension_list_config_file(), FileAccess::READ);
	while (f.is_valid() && !f->eof_reached()) {
		const String s = f->get_line().strip_edges();
		if (!s.is_empty()) {
			const LoadStatus err = load_extension(s);
			ERR_CONTINUE_MSG(err == LOAD_STATUS_FAILED, vformat("Error loading extension: '%s'.", s));
		}
	}
	OS::get_singleton()->on_extension_list_loaded();
}

void OVExtensionManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("load_extension"), &OVExtensionManager::_load_extension_from_script);
	ClassDB::bind_method(D_METHOD("reload_extension"), &OVExtensionManager::reload_extension);
	ClassDB::bind_method(D_METHOD("unload_extension"), &OVExtensionManager::unload_extension);
	ClassDB::bind_method(D_METHOD("is_extension_loaded"), &OVExtensionManager::is_extension_loaded);
	ClassDB::bind_method(D_METHOD("get_loaded_extensions"), &OVExtensionManager::get_loaded_extensions);
	ClassDB::bind_method(D_METHOD("get_extension"), &OVExtensionManager::get_extension);

	BIND_ENUM_CONSTANT(LOAD_STATUS_OK);
	BIND_ENUM_CONSTANT(LOAD_STATUS_FAILED);
	BIND_ENUM_CONSTANT(LOAD_STATUS_ALREADY_LOADED);
	BIND_ENUM_CONSTANT(LOAD_STATUS_NOT_LOADED);
	BIND_ENUM_CONSTANT(LOAD_STATUS_NEEDS_RESTART);

	ADD_SIGNAL(MethodInfo("extensions_reloaded"));
	ADD_SIGNAL(MethodInfo("extension_loaded", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "OVExtension")));
	ADD_SIGNAL(MethodInfo("extension_unloading", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "OVExtension")));
}

OVExtensionManager::OVExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	OVExtensionSpecialCompatHashes::initialize();
}

OVExtensionManager::~OVExtensionManager() {
	// A second manager, refused at construction, leaves the first one's table alone.
	if (singleton == this) {
		singleton = nullptr;
		OVExtensionSpecialCompatHashes::finalize();
	}
}

// ---- Descriptor files as resources ----

Error OVExtensionResourceLoader::load_ovextension_resource(const String &p_path, Ref<OVExtension> &p_extension) {
	ERR_FAIL_COND_V_MSG(p_extension.is_valid() && p_extension->is_library_open(), ERR_ALREADY_IN_USE, "Cannot load OVExtension resource into already opened library.");
	OVExtensionManager *manager = OVExtensionManager::get_singleton();
	const OVExtensionManager::LoadStatus status = manager->load_extension(p_path);
	if (status != OVExtensionManager::LOAD_STATUS_OK && status != OVExtensionManager::LOAD_STATUS_ALREADY_LOADED) {
		// The manager and the loader have reported the cause.
		return FAILED;
	}
	p_extension = manager->get_extension(p_path);
	return OK;
}

Ref<Resource> OVExtensionResourceLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	OVExtensionManager *manager = OVExtensionManager::get_singleton();
	if (manager->is_extension_loaded(p_path)) {
		return manager->get_extension(p_path);
	}
	Ref<OVExtension> extension;
	const Error err = load_ovextension_resource(p_path, extension);
	if (err != OK && r_error) {
		*r_error = err;
	}
	return extension;
}

void OVExtensionResourceLoader::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ovextension");
}

bool OVExtensionResourceLoader::handles_type(const String &p_type) const {
	return p_type == "OVExtension";
}

String OVExtensionResourceLoader::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "ovextension" ? "OVExtension" : "";
}
