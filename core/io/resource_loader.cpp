#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/print_string.h"
#include "core/templates/rb_set.h"

thread_local ResourceLoader::ThreadLoadState ResourceLoader::thread_load_state;

String ResourceLoader::_validate_local_path(const String &p_path) {
	const ResourceUID::ID uid = ResourceUID::text_to_id(p_path);
	if (uid != ResourceUID::INVALID_ID) {
		ResourceUID *registry = ResourceUID::get_singleton();
		return registry ? registry->get_id_path(uid) : String();
	}
	if (p_path.is_relative_path()) {
		return ("res://" + p_path).simplify_path();
	}
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress) {
	const String original_path = p_original_path.is_empty() ? p_path : p_original_path;
	ThreadLoadState &state = thread_load_state;
	state.load_nesting++;
	if (!state.loading_paths.is_empty()) {
		_note_dependency_of_current_task(state.loading_paths[state.loading_paths.size() - 1], original_path);
	}
	state.loading_paths.push_back(original_path);

	print_verbose(vformat("Loading resource: %s", p_path));

	bool found = false;
	Ref<Resource> res;
	for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
		if (!format_loader->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		found = true;
		res = format_loader->load(p_path, original_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
		if (res.is_valid()) {
			break;
		}
	}

	state.loading_paths.remove_at(state.loading_paths.size() - 1);
	state.outer_load_overrides.erase(state.load_nesting);
	state.load_nesting--;

	if (res.is_valid()) {
		return res;
	}

	print_verbose(vformat("Failed loading resource: %s", p_path));
	// A loader that returned nothing must not leave the load looking successful.
	if (found && r_error && *r_error == OK) {
		*r_error = FAILED;
	}
	ERR_FAIL_COND_V_MSG(found, Ref<Resource>(), vformat("Failed loading resource: %s. Make sure resources have been imported by opening the project in the editor at least once.", p_path));
	if (r_error) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	ERR_FAIL_V_MSG(Ref<Resource>(), vformat("No loader found for resource: %s (expected type: %s)", p_path, p_type_hint));
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	// A load asked from inside a pool task gets a pool task of its own, so that waits between loads
	// go through the pool, which refuses the ones that could deadlock.
	const LoadThreadMode thread_mode = WorkerThreadPool::get_caller_task_id() != WorkerThreadPool::INVALID_TASK_ID ? LOAD_THREAD_POOL_SINGLE : LOAD_THREAD_CALLER;
	const Ref<LoadToken> token = _load_start(p_path, p_type_hint, thread_mode, p_cache_mode);
	if (token.is_null()) {
		if (r_error) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	return _load_complete(*token.ptr(), r_error);
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	const String local_path = _validate_local_path(p_path);
	if (ResourceCache::has(local_path)) {
		return true;
	}
	const String path = _path_remap(local_path);
	for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
		if (format_loader->recognize_path(path, p_type_hint) && format_loader->exists(path)) {
			return true;
		}
	}
	return false;
}

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
	bool added = false;
	int loader_count = 0; // What the list held, for the report after the lock is let go.
	{
		MutexLock lock(loader_list_mutex);
		loader_count = ResourceLoader::loader_count;
		if (loader_count < MAX_LOADERS) {
			if (p_at_front) {
				for (int i = loader_count; i > 0; i--) {
					loader[i] = loader[i - 1];
				}
				loader[0] = p_format_loader;
			} else {
				loader[loader_count] = p_format_loader;
			}
			ResourceLoader::loader_count++;
			added = true;
		}
	}
	if (!added) {
		ERR_FAIL_COND(loader_count >= MAX_LOADERS);
	}
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	ERR_FAIL_COND(p_format_loader.is_null());
	int i = 0;
	int loader_count = 0; // What the list held, for the report after the lock is let go.
	{
		MutexLock lock(loader_list_mutex);
		loader_count = ResourceLoader::loader_count;
		for (; i < loader_count; ++i) {
			if (loader[i] == p_format_loader) {
				break;
			}
		}
		if (i < loader_count) {
			for (; i < loader_count - 1; ++i) {
				loader[i] = loader[i + 1];
			}
			// The caller still holds a reference, so no format object is freed under the lock.
			loader[loader_count - 1].unref();
			ResourceLoader::loader_count--;
			return;
		}
	}
	ERR_FAIL_COND(i >= loader_count);
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
		format_loader->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}

void ResourceLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const String path = _path_remap(_validate_local_path(p_path));
	for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
		if (format_loader->recognize_path(path)) {
			format_loader->get_dependencies(path, p_dependencies, p_add_types);
		}
	}
}

void ResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String local_path = _validate_local_path(p_path);
	for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
		if (format_loader->recognize_path(local_path)) {
			format_loader->get_classes_used(p_path, r_classes);
			return;
		}
	}
}

String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
		const String type = format_loader->get_resource_type(local_path);
		if (!type.is_empty()) {
			return type;
		}
	}
	return "";
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
		const int64_t id = format_loader->get_resource_uid(local_path);
		if (id != ResourceUID::INVALID_ID) {
			return id;
		}
	}
	return ResourceUID::INVALID_ID;
}

Vector<String> ResourceLoader::list_directory(const String &p_directory) {
	Ref<DirAccess> dir = DirAccess::open(p_directory);
	if (dir.is_null() || dir->list_dir_begin() != OK) {
		return Vector<String>();
	}

	RBSet<String> names;
	for (String name = dir->get_next(); !name.is_empty(); name = dir->get_next()) {
		if (dir->current_is_dir()) {
			if (name != "." && name != "..") {
				names.insert(name + "/");
			}
			continue;
		}
		// Side files stand for the file they accompany, and a compiled script for its source.
		if (name.ends_with(".import") || name.ends_with(".remap") || name.ends_with(".uid")) {
			name = name.get_basename();
		}
		if (name.ends_with(".ovc")) {
			name = name.get_basename() + ".ov";
		}
		const String full_path = p_directory.path_join(name);
		for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
			if (format_loader->recognize_path(full_path)) {
				names.insert(name);
				break;
			}
		}
	}

	Vector<String> result;
	for (const String &name : names) {
		result.push_back(name);
	}
	return result;
}

// ---- Loaders written in script. ----

bool ResourceLoader::_carries_script(const Object *p_object, const String &p_script_path) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance == nullptr) {
		return false;
	}
	const Ref<Script> script = instance->get_script();
	return script.is_valid() && script->get_path() == p_script_path;
}

bool ResourceLoader::_instantiate_script_class(const String &p_script_path, const StringName &p_base, const char *p_kind, Ref<RefCounted> &r_object) {
	Ref<Resource> res = ResourceLoader::load(p_script_path);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	const Ref<Script> s = res;
	const StringName ibt = s->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(ibt, p_base);
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource %s, script '%s' does not inherit '%s'.", p_kind, p_script_path, p_base));

	Object *obj = ClassDB::instantiate(ibt);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource %s, cannot instantiate '%s'.", p_kind, ibt));
	r_object = Ref<RefCounted>(Object::cast_to<RefCounted>(obj));
	if (r_object.is_null()) {
		// The class registry called it a format class, yet the object is not counted.
		memdelete(obj);
		return false;
	}
	r_object->set_script(s);
	return true;
}

Ref<ResourceFormatLoader> ResourceLoader::_find_custom_resource_format_loader(const String &p_path) {
	for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
		if (_carries_script(format_loader.ptr(), p_path)) {
			return format_loader;
		}
	}
	return Ref<ResourceFormatLoader>();
}

bool ResourceLoader::add_custom_resource_format_loader(const String &p_script_path) {
	if (_find_custom_resource_format_loader(p_script_path).is_valid()) {
		return false;
	}
	Ref<RefCounted> object;
	if (!_instantiate_script_class(p_script_path, "ResourceFormatLoader", "loader", object)) {
		return false;
	}
	add_resource_format_loader(Ref<ResourceFormatLoader>(Object::cast_to<ResourceFormatLoader>(object.ptr())));
	return true;
}

void ResourceLoader::add_custom_loaders() {
	for (const String &script_path : _global_script_class_paths_with_native_base("ResourceFormatLoader")) {
		add_custom_resource_format_loader(script_path);
	}
}

void ResourceLoader::remove_custom_loaders() {
	Vector<Ref<ResourceFormatLoader>> custom_loaders;
	for (const Ref<ResourceFormatLoader> &format_loader : _get_loaders()) {
		if (format_loader->get_script_instance()) {
			custom_loaders.push_back(format_loader);
		}
	}
	for (const Ref<ResourceFormatLoader> &custom : custom_loaders) {
		remove_resource_format_loader(custom);
	}
}

Vector<String> ResourceLoader::_global_script_class_paths_with_native_base(const StringName &p_native_base) {
	Vector<String> paths;
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr) {
		return paths;
	}
	const TypedArray<Dictionary> classes = settings->get_global_class_list();
	HashMap<StringName, StringName> base_of;
	for (int i = 0; i < classes.size(); i++) {
		const Dictionary entry = classes[i];
		base_of[entry.get("class", StringName())] = entry.get("base", StringName());
	}
	for (int i = 0; i < classes.size(); i++) {
		const Dictionary entry = classes[i];
		// A script class names its direct base, which may be another script class; the native base is
		// the first name on the chain that no script class declares. The walk is bounded, as a
		// damaged list may name a cycle.
		StringName base = entry.get("base", StringName());
		for (int steps = 0; base_of.has(base) && steps <= classes.size(); steps++) {
			base = base_of[base];
		}
		if (base == p_native_base) {
			paths.push_back(entry.get("path", String()));
		}
	}
	return paths;
}

// ---- Resources made by a nested load for the load that encloses it. ----

Ref<Resource> ResourceLoader::ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type) {
	ThreadLoadState &state = thread_load_state;
	const int32_t load_nesting = state.load_nesting;
	ERR_FAIL_COND_V(load_nesting == 0, Ref<Resource>());

	const String local_path = _validate_local_path(p_path);
	HashMap<String, Ref<Resource>> &overrides = state.outer_load_overrides[load_nesting - 1];
	if (const Ref<Resource> *existing = overrides.getptr(local_path)) {
		return *existing;
	}

	// The class name comes from the file being loaded: only a resource class is created.
	if (ClassDB::class_exists(p_res_type) && !ClassDB::is_parent_class(p_res_type, "Resource")) {
		ERR_FAIL_V(Ref<Resource>());
	}
	Object *obj = ClassDB::instantiate(p_res_type);
	ERR_FAIL_NULL_V(obj, Ref<Resource>());
	Ref<Resource> res(Object::cast_to<Resource>(obj));
	if (res.is_null()) {
		memdelete(obj);
		ERR_FAIL_V(Ref<Resource>());
	}
	overrides[local_path] = res;
	return res;
}

Ref<Resource> ResourceLoader::get_resource_ref_override(const String &p_path) {
	ThreadLoadState &state = thread_load_state;
	const HashMap<String, Ref<Resource>> *overrides = state.outer_load_overrides.getptr(state.load_nesting);
	if (overrides == nullptr) {
		return Ref<Resource>();
	}
	const Ref<Resource> *res = overrides->getptr(p_path);
	return res ? *res : Ref<Resource>();
}

namespace {

Ref<Resource> load_for_value_text(const String &p_path) {
	return ResourceLoader::load(p_path);
}

} // namespace

void ResourceLoader::initialize() {
	VariantParser::resource_load_func = &load_for_value_text;
}

void ResourceLoader::finalize() {
	if (VariantParser::resource_load_func == &load_for_value_text) {
		VariantParser::resource_load_func = nullptr;
	}
}

LocalVector<Ref<ResourceFormatLoader>> ResourceLoader::_get_loaders() {
	MutexLock lock(loader_list_mutex);
	LocalVector<Ref<ResourceFormatLoader>> list;
	list.reserve(loader_count);
	for (int i = 0; i < loader_count; i++) {
		list.push_back(loader[i]);
	}
	return list;
}

int ResourceLoader::get_loader_count() {
	MutexLock lock(loader_list_mutex);
	return loader_count;
}

Ref<ResourceFormatLoader> ResourceLoader::get_loader(int p_index) {
	Ref<ResourceFormatLoader> found;
	int loader_count = 0; // What the list held, for the report after the lock is let go.
	{
		MutexLock lock(loader_list_mutex);
		loader_count = ResourceLoader::loader_count;
		if (p_index >= 0 && p_index < loader_count) {
			found = loader[p_index];
		}
	}
	ERR_FAIL_INDEX_V(p_index, loader_count, Ref<ResourceFormatLoader>());
	return found;
}
