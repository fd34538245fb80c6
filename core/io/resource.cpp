#include "core/io/resource.h"

#include "core/io/resource_loader.h"
#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
// For the script-visible description of the scene root, a node; nothing of the scene is called.
#include "scene/main/node.h"

namespace {

// Each thread draws scene unique ids from its own generator; seed 0 means "seed from the clock on the
// next draw".
thread_local RandomPCG scene_unique_id_generator(0, RandomPCG::DEFAULT_INC);

uint32_t scene_unique_id_clock_seed() {
	uint32_t hash = 0x7f07c65;
	const OS *os = OS::get_singleton();
	if (os) {
		hash = hash_murmur3_one_32(uint32_t(os->get_ticks_usec()), hash);
		const OS::DateTime date = os->get_datetime(false);
		hash = hash_murmur3_one_32(uint32_t(date.year), hash);
		hash = hash_murmur3_one_32(uint32_t(date.month), hash);
		hash = hash_murmur3_one_32(uint32_t(date.day), hash);
		hash = hash_murmur3_one_32(uint32_t(date.hour), hash);
		hash = hash_murmur3_one_32(uint32_t(date.minute), hash);
		hash = hash_murmur3_one_32(uint32_t(date.second), hash);
	}
	return hash_murmur3_one_32(Math::rand(), hash);
}

// Made on first use, when names exist; a static name is not counted as leaked at exit.
const StringName &changed_signal_name() {
	static const StringName name("changed", true);
	return name;
}

bool is_scene_unique_id_char(char32_t p_char) {
	return p_char == '_' || (p_char >= '0' && p_char <= '9') || (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

bool is_packed_array_or_container(Variant::Type p_type) {
	return p_type == Variant::DICTIONARY || p_type == Variant::ARRAY || (p_type >= Variant::PACKED_BYTE_ARRAY && p_type <= Variant::PACKED_VECTOR4_ARRAY);
}

// The resources directly inside a value: the value itself, the elements of arrays and the keys and
// values of dictionaries, through nested containers but not into the resources found. Containers that
// hold themselves are walked once.
void collect_resources(const Variant &p_value, HashSet<Ref<Resource>, Resource::RefHasher> &r_found, HashSet<uint64_t> &r_seen_containers) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res = p_value;
			if (res.is_valid()) {
				r_found.insert(res);
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_value;
			if (r_seen_containers.has(array.id())) {
				return;
			}
			r_seen_containers.insert(array.id());
			for (int i = 0; i < array.size(); i++) {
				collect_resources(array[i], r_found, r_seen_containers);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_value;
			if (r_seen_containers.has(dict.id())) {
				return;
			}
			r_seen_containers.insert(dict.id());
			const Array keys = dict.keys();
			for (int i = 0; i < keys.size(); i++) {
				collect_resources(keys[i], r_found, r_seen_containers);
				collect_resources(dict[keys[i]], r_found, r_seen_containers);
			}
		} break;
		default:
			break;
	}
}

} // namespace

void Resource::register_res_base_extension() {
	ClassDB::add_resource_base_extension("res", get_class_static());
}

// ---- Path and cache. ----

void Resource::set_path(const String &p_path, bool p_take_over) {
	if (p_path == path_cache) {
		return;
	}
	bool refused = false;
	{
		MutexLock lock(ResourceCache::lock);
		if (!path_cache.is_empty()) {
			ResourceCache::resources.erase(path_cache);
		}
		path_cache = String();

		Ref<Resource> holder = ResourceCache::get_ref(p_path);
		if (holder.is_valid()) {
			if (p_path.is_empty() || !p_take_over) {
				refused = true;
			} else {
				holder->path_cache = String();
				ResourceCache::resources.erase(p_path);
			}
		}
		if (!refused) {
			path_cache = p_path;
			if (!path_cache.is_empty()) {
				ResourceCache::resources[path_cache] = this;
			}
		}
		// The holder is let go under the lock, as its own destruction takes the lock again.
	}
	// Reported outside the lock: a report may run handlers that look resources up.
	ERR_FAIL_COND_MSG(refused, vformat("Another resource is loaded from path '%s' (possible cyclic resource inclusion).", p_path));
	_resource_path_changed();
}

void Resource::set_path_cache(const String &p_path) {
	path_cache = p_path;
	set_path_cache_override.call_no_result(this, &get_class_static, &_describe_set_path_cache);
}

bool Resource::is_built_in() const {
	return path_cache.is_empty() || path_cache.contains("::") || path_cache.begins_with("local://");
}

void Resource::set_as_translation_remapped(bool p_remapped) {
	MutexLock lock(ResourceCache::lock);
	if (remapped_list.in_list() == p_remapped) {
		return;
	}
	if (p_remapped) {
		ResourceLoader::remapped_list.add(&remapped_list);
	} else {
		ResourceLoader::remapped_list.remove(&remapped_list);
	}
}

// ---- Name, ids and signals. ----

void Resource::set_name(const String &p_name) {
	name = p_name;
	emit_changed();
}

String Resource::generate_scene_unique_id() {
	RandomPCG &generator = scene_unique_id_generator;
	if (generator.get_seed() == 0) {
		generator.seed(scene_unique_id_clock_seed());
	}
	uint32_t random = generator.rand();
	static constexpr int CHARACTERS = 5;
	// 25 letters and 9 digits: 'z' and '9' never occur.
	static constexpr uint32_t BASE = 34;
	String id;
	for (int i = 0; i < CHARACTERS; i++) {
		const uint32_t c = random % BASE;
		id += c < 25 ? char32_t('a' + c) : char32_t('0' + (c - 25));
		random /= BASE;
	}
	return id;
}

void Resource::seed_scene_unique_id(uint32_t p_seed) {
	scene_unique_id_generator.seed(p_seed);
}

void Resource::set_scene_unique_id(const String &p_id) {
	bool is_valid = true;
	for (int i = 0; i < p_id.length(); i++) {
		if (!is_scene_unique_id_char(p_id[i])) {
			is_valid = false;
			scene_unique_id = generate_scene_unique_id();
			break;
		}
	}
	ERR_FAIL_COND_MSG(!is_valid, "The scene unique ID must contain only letters, numbers, and underscores.");
	scene_unique_id = p_id;
}

bool Resource::_is_loading_off_main_thread() {
	return ResourceLoader::thread_load_state.load_nesting > 0 && !Thread::is_main_thread();
}

void Resource::emit_changed() {
	if (_is_loading_off_main_thread()) {
		ResourceLoader::resource_changed_emit(this);
		return;
	}
	emit_signal(changed_signal_name());
}

void Resource::connect_changed(const Callable &p_callable, uint32_t p_flags) {
	if (_is_loading_off_main_thread()) {
		ResourceLoader::resource_changed_connect(this, p_callable, p_flags);
		return;
	}
	// A reference-counted connection gains a count with every connect.
	if (!is_connected(changed_signal_name(), p_callable) || (p_flags & CONNECT_REFERENCE_COUNTED)) {
		connect(changed_signal_name(), p_callable, p_flags);
	}
}

void Resource::disconnect_changed(const Callable &p_callable) {
	if (_is_loading_off_main_thread()) {
		ResourceLoader::resource_changed_disconnect(this, p_callable);
		return;
	}
	if (is_connected(changed_signal_name(), p_callable)) {
		disconnect(changed_signal_name(), p_callable);
	}
}

// ---- Duplication, copying and local scenes. ----

Ref<Resource> Resource::_instantiate_same_class() const {
	Object *object = ClassDB::instantiate(get_class());
	Ref<Resource> r = Object::cast_to<Resource>(object);
	if (object && r.is_null()) {
		memdelete(object);
	}
	return r;
}

Ref<Resource> Resource::duplicate(bool p_subresources) const {
	List<PropertyInfo> plist;
	get_property_list(&plist);

	Ref<Resource> r = _instantiate_same_class();
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());

	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		const Variant value = get(E.name);
		const Variant::Type type = value.get_type();
		if (is_packed_array_or_container(type)) {
			r->set(E.name, value.duplicate(p_subresources));
		} else if (type == Variant::OBJECT) {
			const bool share = (E.usage & PROPERTY_USAGE_NEVER_DUPLICATE) || (!p_subresources && !(E.usage & PROPERTY_USAGE_ALWAYS_DUPLICATE));
			if (share) {
				r->set(E.name, value);
			} else {
				const Ref<Resource> sub = value;
				if (sub.is_valid()) {
					r->set(E.name, sub->duplicate(p_subresources));
				}
			}
		} else {
			r->set(E.name, value);
		}
	}
	return r;
}

Ref<Resource> Resource::_local_copy(const Ref<Resource> &p_resource, Node *p_scene, LocalSceneRemap &p_remap) const {
	if (const Ref<Resource> *existing = p_remap.getptr(p_resource)) {
		return *existing;
	}
	Ref<Resource> copy = p_resource->duplicate_for_local_scene(p_scene, p_remap);
	p_remap[p_resource] = copy;
	return copy;
}

void Resource::_replace_local_subresources(Variant &p_value, Node *p_scene, LocalSceneRemap &p_remap) const {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res = p_value;
			if (res.is_valid() && res->is_local_to_scene()) {
				p_value = _local_copy(res, p_scene, p_remap);
			}
		} break;
		case Variant::ARRAY: {
			Array array = p_value;
			for (int i = 0; i < array.size(); i++) {
				Variant element = array[i];
				_replace_local_subresources(element, p_scene, p_remap);
				array[i] = element;
			}
		} break;
		case Variant::DICTIONARY: {
			Dictionary dict = p_value;
			const Array keys = dict.keys();
			for (int i = 0; i < keys.size(); i++) {
				Variant key = keys[i];
				const Ref<Resource> key_res = key;
				if (key_res.is_valid() && key_res->is_local_to_scene()) {
					const Variant replacing = _local_copy(key_res, p_scene, p_remap);
					const Variant moved = dict[key];
					dict.erase(key);
					dict[replacing] = moved;
					key = replacing;
				} else {
					Variant processed_key = key;
					_replace_local_subresources(processed_key, p_scene, p_remap);
					if (processed_key != key) {
						const Variant moved = dict[key];
						dict.erase(key);
						dict[processed_key] = moved;
						key = processed_key;
					}
				}
				Variant value = dict[key];
				_replace_local_subresources(value, p_scene, p_remap);
				dict[key] = value;
			}
		} break;
		default:
			break;
	}
}

Ref<Resource> Resource::duplicate_for_local_scene(Node *p_scene, LocalSceneRemap &p_remap) {
	List<PropertyInfo> plist;
	get_property_list(&plist);

	Ref<Resource> r = _instantiate_same_class();
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());
	r->local_scene = p_scene;

	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		Variant value = get(E.name).duplicate(true);
		_replace_local_subresources(value, p_scene, p_remap);
		r->set(E.name, value);
	}
	return r;
}

void Resource::configure_for_local_scene(Node *p_scene, LocalSceneRemap &p_remap) {
	List<PropertyInfo> plist;
	get_property_list(&plist);
	reset_local_to_scene();
	local_scene = p_scene;

	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		HashSet<Ref<Resource>, RefHasher> found;
		HashSet<uint64_t> seen_containers;
		collect_resources(get(E.name), found, seen_containers);
		for (const Ref<Resource> &res : found) {
			if (res->is_local_to_scene() && !p_remap.has(res)) {
				res->configure_for_local_scene(p_scene, p_remap);
				p_remap[res] = res;
			}
		}
	}
}

void Resource::setup_local_to_scene() {
	static const StringName requested("setup_local_to_scene_requested", true);
	emit_signal(requested);
	setup_local_to_scene_override.call_no_result(this, &get_class_static, &_describe_setup_local_to_scene);
}

Node *Resource::get_local_scene() const {
	if (local_scene) {
		return local_scene;
	}
	if (_get_local_scene_func) {
		return _get_local_scene_func();
	}
	return nullptr;
}

void Resource::reset_state() {
	reset_state_override.call_no_result(this, &get_class_static, &_describe_reset_state);
}

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class() != p_resource->get_class()) {
		return ERR_INVALID_PARAMETER;
	}
	reset_state();

	List<PropertyInfo> plist;
	p_resource->get_property_list(&plist);
	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == "resource_path") {
			continue;
		}
		set(E.name, p_resource->get(E.name));
	}
	return OK;
}

void Resource::reload_from_file() {
	const String path = get_path();
	if (!path.is_resource_file()) {
		return;
	}
	Ref<Resource> fresh = ResourceLoader::load(ResourceLoader::path_remap(path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (fresh.is_valid()) {
		copy_from(fresh);
	}
}

RID Resource::get_rid() const {
	RID rid;
	if (get_rid_override.call(this, &get_class_static, &_describe_get_rid, rid)) {
		return rid;
	}
	if (_get_extension() && _get_extension()->get_rid) {
		return RID::from_uint64(_get_extension()->get_rid(_get_extension_instance()));
	}
	return RID();
}

void Resource::update_configuration_warning() {
	if (_update_configuration_warning) {
		_update_configuration_warning(this);
	}
}

// ---- Script-overridable hooks and registration. ----

MethodInfo Resource::_describe_setup_local_to_scene() {
	MethodInfo info("_setup_local_to_scene");
	info.flags = METHOD_FLAG_VIRTUAL;
	return info;
}

MethodInfo Resource::_describe_get_rid() {
	MethodInfo info(Variant::RID, "_get_rid");
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	return info;
}

MethodInfo Resource::_describe_set_path_cache() {
	MethodInfo info("_set_path_cache", PropertyInfo(Variant::STRING, "path"));
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	return info;
}

MethodInfo Resource::_describe_reset_state() {
	MethodInfo info("_reset_state");
	info.flags = METHOD_FLAG_VIRTUAL;
	return info;
}

void Resource::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_path"), &Resource::_set_path);
	ClassDB::bind_method(D_METHOD("take_over_path"), &Resource::_take_over_path);
	ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
	ClassDB::bind_method(D_METHOD("set_path_cache"), &Resource::_set_path_cache_bind);
	ClassDB::bind_method(D_METHOD("set_name"), &Resource::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Resource::get_name);
	ClassDB::bind_method(D_METHOD("get_rid"), &Resource::_get_rid_bind);
	ClassDB::bind_method(D_METHOD("set_local_to_scene"), &Resource::set_local_to_scene);
	ClassDB::bind_method(D_METHOD("is_local_to_scene"), &Resource::is_local_to_scene);
	ClassDB::bind_method(D_METHOD("get_local_scene"), &Resource::get_local_scene);
	ClassDB::bind_method(D_METHOD("setup_local_to_scene"), &Resource::_setup_local_to_scene_bind);
	ClassDB::bind_method(D_METHOD("reset_state"), &Resource::_reset_state_bind);
	ClassDB::bind_method(D_METHOD("set_id_for_path"), &Resource::set_id_for_path);
	ClassDB::bind_method(D_METHOD("get_id_for_path"), &Resource::get_id_for_path);
	ClassDB::bind_method(D_METHOD("is_built_in"), &Resource::is_built_in);
	ClassDB::bind_static_method("Resource", D_METHOD("generate_scene_unique_id"), &Resource::generate_scene_unique_id);
	ClassDB::bind_method(D_METHOD("set_scene_unique_id"), &Resource::set_scene_unique_id);
	ClassDB::bind_method(D_METHOD("get_scene_unique_id"), &Resource::get_scene_unique_id);
	ClassDB::bind_method(D_METHOD("emit_changed"), &Resource::emit_changed);
	ClassDB::bind_method(D_METHOD("duplicate"), &Resource::_duplicate_bind, DEFVAL(false));

	ADD_SIGNAL(MethodInfo("changed"));
	ADD_SIGNAL(MethodInfo("setup_local_to_scene_requested"));

	ADD_GROUP("Resource", "resource_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");

	ClassDB::add_virtual_method(get_class_static(), _describe_setup_local_to_scene());
	ClassDB::add_virtual_method(get_class_static(), _describe_get_rid());
	ClassDB::add_virtual_method(get_class_static(), _describe_set_path_cache());
	ClassDB::add_virtual_method(get_class_static(), _describe_reset_state());
}

Resource::Resource() :
		remapped_list(this) {
}

Resource::~Resource() {
	MutexLock lock(ResourceCache::lock);
	if (!path_cache.is_empty()) {
		Resource **entry = ResourceCache::resources.getptr(path_cache);
		// A path taken over by another resource stays with that resource.
		if (entry && *entry == this) {
			ResourceCache::resources.erase(path_cache);
		}
	}
	if (remapped_list.in_list()) {
		ResourceLoader::remapped_list.remove(&remapped_list);
	}
}

// ---- The cache. ----

void ResourceCache::_purge_dying(const String &p_path, Resource *p_resource) {
	resources.erase(p_path);
	p_resource->path_cache = String();
}

Ref<Resource> ResourceCache::get_ref(const String &p_path) {
	MutexLock mutex_lock(lock);
	Resource **entry = resources.getptr(p_path);
	if (entry == nullptr) {
		return Ref<Resource>();
	}
	Resource *resource = *entry;
	// A count already at zero can't be raised again: the resource is being destroyed.
	Ref<Resource> ref(resource);
	if (ref.is_null()) {
		_purge_dying(p_path, resource);
	}
	return ref;
}

bool ResourceCache::has(const String &p_path) {
	MutexLock mutex_lock(lock);
	Resource **entry = resources.getptr(p_path);
	if (entry == nullptr) {
		return false;
	}
	if ((*entry)->get_reference_count() == 0) {
		_purge_dying(p_path, *entry);
		return false;
	}
	return true;
}

int ResourceCache::get_cached_resource_count() {
	MutexLock mutex_lock(lock);
	return resources.size();
}

void ResourceCache::clear() {
	if (!resources.is_empty()) {
		const OS *os = OS::get_singleton();
		if (os && os->is_stdout_verbose()) {
			ERR_PRINT(vformat("%d resources still in use at exit.", resources.size()));
			for (const KeyValue<String, Resource *> &E : resources) {
				print_line(vformat("Resource still in use: %s (%s)", E.key, E.value->get_class()));
			}
		} else {
			ERR_PRINT(vformat("%d resources still in use at exit (run with --verbose for details).", resources.size()));
		}
	}
	resources.clear();
}
