#include "modules/ovscript/ovscript_cache_store.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_parser.h"

#include <optional>

OVScriptCacheStore *OVScriptCacheStore::singleton = nullptr;

// Holds the cache lock for one operation. The first holder on a thread takes the mutex; nested
// operations on the same thread only count.
class OVScriptCacheStoreLock {
	static thread_local int depth;
	static thread_local const MutexLock<BinaryMutex> *outermost;
	std::optional<MutexLock<BinaryMutex>> lock;

public:
	static int get_depth() { return depth; }
	static const MutexLock<BinaryMutex> *get_outermost() { return outermost; }

	explicit OVScriptCacheStoreLock(OVScriptCacheStore *p_store) {
		if (depth == 0) {
			lock.emplace(p_store->mutex);
			outermost = &*lock;
		}
		depth++;
	}
	~OVScriptCacheStoreLock() {
		depth--;
		if (depth == 0) {
			outermost = nullptr;
			lock.reset();
		}
	}
};

thread_local int OVScriptCacheStoreLock::depth = 0;
thread_local const MutexLock<BinaryMutex> *OVScriptCacheStoreLock::outermost = nullptr;

bool OVScriptCacheStore::is_locked_by_this_thread() {
	return OVScriptCacheStoreLock::get_depth() > 0;
}

Ref<OVScriptParserRef> OVScriptCacheStore::_live_parser(const String &p_path) const {
	HashMap<String, ObjectID>::ConstIterator found = parser_map.find(p_path);
	if (!found) {
		return Ref<OVScriptParserRef>();
	}
	return Ref<OVScriptParserRef>(Object::cast_to<OVScriptParserRef>(ObjectDB::get_instance(found->value)));
}

Ref<OVScriptParserRef> OVScriptCacheStore::get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) {
	OVScriptCacheStoreLock lock(this);
	if (!p_owner.is_empty()) {
		dependencies[p_owner].insert(p_path);
		parser_inverse_dependencies[p_path].insert(p_owner);
	}
	Ref<OVScriptParserRef> ref;
	HashMap<String, ObjectID>::Iterator found = parser_map.find(p_path);
	if (found) {
		Object *object = ObjectDB::get_instance(found->value);
		if (object != nullptr) {
			ref = Ref<OVScriptParserRef>(Object::cast_to<OVScriptParserRef>(object));
			if (ref.is_null()) {
				// The state is being destroyed: its last holder let it go.
				r_error = ERR_INVALID_DATA;
				return Ref<OVScriptParserRef>();
			}
		}
	}
	if (ref.is_null()) {
		if (!FileAccess::exists(ResourceLoader::path_remap(p_path))) {
			r_error = ERR_FILE_NOT_FOUND;
			return Ref<OVScriptParserRef>();
		}
		ref.instantiate(p_path);
		parser_map[p_path] = ref->get_instance_id();
	}
	r_error = ref->raise_status(p_status);
	return ref;
}

bool OVScriptCacheStore::has_parser(const String &p_path) {
	OVScriptCacheStoreLock lock(this);
	return _live_parser(p_path).is_valid();
}

void OVScriptCacheStore::_remove_parser(const String &p_path) {
	HashMap<String, ObjectID>::Iterator found = parser_map.find(p_path);
	if (found) {
		Ref<OVScriptParserRef> ref(Object::cast_to<OVScriptParserRef>(ObjectDB::get_instance(found->value)));
		if (ref.is_valid()) {
			ref->set_abandoned();
			abandoned_parser_map[p_path].push_back(ref->get_instance_id());
		}
		parser_map.erase(p_path);
	}
	HashSet<String> owners;
	HashMap<String, HashSet<String>>::Iterator inverse = parser_inverse_dependencies.find(p_path);
	if (inverse) {
		owners = inverse->value;
		parser_inverse_dependencies.erase(p_path);
	}
	for (const String &owner : owners) {
		_remove_parser(owner);
	}
}

void OVScriptCacheStore::remove_parser(const String &p_path) {
	OVScriptCacheStoreLock lock(this);
	_remove_parser(p_path);
}

Ref<Script> OVScriptCacheStore::get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) {
	OVScriptCacheStoreLock lock(this);
	if (!p_owner.is_empty()) {
		dependencies[p_owner].insert(p_path);
	}
	if (full_script_cache.has(p_path)) {
		return full_script_cache[p_path];
	}
	if (shallow_script_cache.has(p_path)) {
		return shallow_script_cache[p_path];
	}

	const String remapped = ResourceLoader::path_remap(p_path);
	Ref<OVScript> script;
	script.instantiate();
	script->set_path(p_path, true);
	if (remapped.get_extension().to_lower() == "ovc") {
		const Vector<uint8_t> tokens = OVScriptCache::get_binary_tokens(remapped);
		if (tokens.is_empty()) {
			r_error = ERR_FILE_CANT_READ;
		}
		script->set_binary_tokens_source(tokens);
	} else {
		r_error = script->load_source_code(remapped);
	}
	if (r_error != OK) {
		return Ref<Script>();
	}

	Ref<OVScriptParserRef> parser_ref = get_parser(p_path, OVScriptParserRef::PARSED, r_error, String());
	if (r_error == OK && parser_ref.is_valid() && parser_ref->get_parser()->get_tree() != nullptr) {
		OVScriptCompiler::make_scripts(script.ptr(), parser_ref->get_parser()->get_tree(), true);
	}
	shallow_script_cache[p_path] = script;
	return script;
}

Ref<Script> OVScriptCacheStore::find_class(const Ref<Script> &p_script, const String &p_qualified_name) {
	OVScript *script = Object::cast_to<OVScript>(p_script.ptr());
	if (script == nullptr) {
		return Ref<Script>();
	}
	return Ref<OVScript>(script->find_class(p_qualified_name));
}

Ref<Script> OVScriptCacheStore::get_full_script(const String &p_path, Error &r_error, const String &p_owner, bool p_update_from_disk) {
	OVScriptCacheStoreLock lock(this);
	if (!p_owner.is_empty()) {
		dependencies[p_owner].insert(p_path);
	}
	r_error = OK;
	Ref<OVScript> script;
	if (full_script_cache.has(p_path)) {
		script = full_script_cache[p_path];
		if (!p_update_from_disk) {
			return script;
		}
	}
	if (script.is_null()) {
		script = get_shallow_script(p_path, r_error, String());
		if (script.is_null()) {
			return Ref<Script>();
		}
	}

	if (p_update_from_disk) {
		const String remapped = ResourceLoader::path_remap(p_path);
		if (remapped.get_extension().to_lower() == "ovc") {
			const Vector<uint8_t> tokens = OVScriptCache::get_binary_tokens(remapped);
			if (tokens.is_empty()) {
				r_error = ERR_FILE_CANT_READ;
				return script;
			}
			script->set_binary_tokens_source(tokens);
		} else {
			r_error = script->load_source_code(remapped);
			if (r_error != OK) {
				return script;
			}
		}
	}

	// A reload of this script running on another thread (which gave the lock up while it waits for
	// the worker pool) is waited for with the lock released; a nested request cannot release it and
	// gets the script as busy.
	if (script->is_reloading_on_another_thread()) {
		const MutexLock<BinaryMutex> *outermost = OVScriptCacheStoreLock::get_outermost();
		if (OVScriptCacheStoreLock::get_depth() != 1 || outermost == nullptr) {
			r_error = ERR_BUSY;
			return script;
		}
		while (script->is_reloading_on_another_thread()) {
			outermost->temp_unlock();
			OS::get_singleton() != nullptr ? OS::get_singleton()->delay_usec(500) : void();
			outermost->temp_relock();
		}
		if (full_script_cache.has(p_path)) {
			return script;
		}
	}

	const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(*OVScriptCacheStoreLock::get_outermost());
	r_error = script->reload(true);
	WorkerThreadPool::thread_exit_unlock_allowance_zone(zone);
	if (r_error != OK) {
		return script;
	}
	full_script_cache[p_path] = script;
	shallow_script_cache.erase(p_path);
	return script;
}

Ref<Script> OVScriptCacheStore::get_cached_script(const String &p_path) {
	OVScriptCacheStoreLock lock(this);
	if (full_script_cache.has(p_path)) {
		return full_script_cache[p_path];
	}
	if (shallow_script_cache.has(p_path)) {
		return shallow_script_cache[p_path];
	}
	return Ref<Script>();
}

Error OVScriptCacheStore::finish_compiling(const String &p_owner) {
	OVScriptCacheStoreLock lock(this);
	Ref<OVScript> owner_script;
	if (full_script_cache.has(p_owner)) {
		owner_script = full_script_cache[p_owner];
	} else if (shallow_script_cache.has(p_owner)) {
		owner_script = shallow_script_cache[p_owner];
	}
	if (owner_script.is_valid()) {
		full_script_cache[p_owner] = owner_script;
	}
	shallow_script_cache.erase(p_owner);

	HashSet<String> depended;
	HashMap<String, HashSet<String>>::Iterator found = dependencies.find(p_owner);
	if (found) {
		depended = found->value;
	}
	Error result = OK;
	for (const String &path : depended) {
		Error error = OK;
		get_full_script(path, error, String(), false);
		if (error != OK) {
			result = error;
		}
	}
	dependencies.erase(p_owner);
	return result;
}

void OVScriptCacheStore::add_shallow_script_if_absent(const String &p_path, const Ref<OVScript> &p_script) {
	OVScriptCacheStoreLock lock(this);
	if (!full_script_cache.has(p_path) && !shallow_script_cache.has(p_path)) {
		shallow_script_cache[p_path] = p_script;
	}
}

void OVScriptCacheStore::add_static_script(const Ref<Script> &p_script) {
	OVScriptCacheStoreLock lock(this);
	ERR_FAIL_COND_MSG(p_script.is_null(), "Trying to cache empty script as static.");
	ERR_FAIL_COND_MSG(!p_script->is_valid(), "Trying to cache non-compiled script as static.");
	OVScript *script = Object::cast_to<OVScript>(p_script.ptr());
	ERR_FAIL_NULL(script);
	static_script_cache[script->get_fully_qualified_name()] = Ref<OVScript>(script);
}

void OVScriptCacheStore::move_script(const String &p_from, const String &p_to) {
	if (p_from == p_to) {
		return;
	}
	OVScriptCacheStoreLock lock(this);
	if (cleared) {
		return;
	}
	_remove_parser(p_from);
	if (shallow_script_cache.has(p_from) && !p_from.is_empty()) {
		shallow_script_cache[p_to] = shallow_script_cache[p_from];
	}
	shallow_script_cache.erase(p_from);
	if (full_script_cache.has(p_from) && !p_from.is_empty()) {
		full_script_cache[p_to] = full_script_cache[p_from];
	}
	full_script_cache.erase(p_from);
}

void OVScriptCacheStore::remove_script(const String &p_path) {
	OVScriptCacheStoreLock lock(this);
	if (cleared) {
		return;
	}
	HashMap<String, Vector<ObjectID>>::Iterator abandoned = abandoned_parser_map.find(p_path);
	if (abandoned) {
		const Vector<ObjectID> ids = abandoned->value;
		abandoned_parser_map.erase(p_path);
		for (const ObjectID &id : ids) {
			Ref<OVScriptParserRef> ref(Object::cast_to<OVScriptParserRef>(ObjectDB::get_instance(id)));
			if (ref.is_valid()) {
				ref->clear();
			}
		}
	}
	{
		Ref<OVScriptParserRef> ref = _live_parser(p_path);
		if (ref.is_valid()) {
			ref->clear();
		}
	}
	_remove_parser(p_path);
	dependencies.erase(p_path);
	shallow_script_cache.erase(p_path);
	full_script_cache.erase(p_path);
}

void OVScriptCacheStore::clear() {
	OVScriptCacheStoreLock lock(this);
	if (cleared) {
		return;
	}
	cleared = true;
	parser_inverse_dependencies.clear();
	for (const KeyValue<String, Vector<ObjectID>> &abandoned : abandoned_parser_map) {
		for (const ObjectID &id : abandoned.value) {
			Ref<OVScriptParserRef> ref(Object::cast_to<OVScriptParserRef>(ObjectDB::get_instance(id)));
			if (ref.is_valid()) {
				ref->clear();
			}
		}
	}
	abandoned_parser_map.clear();
	LocalVector<Ref<OVScriptParserRef>> refs;
	for (const KeyValue<String, ObjectID> &entry : parser_map) {
		Ref<OVScriptParserRef> ref(Object::cast_to<OVScriptParserRef>(ObjectDB::get_instance(entry.value)));
		if (ref.is_valid()) {
			refs.push_back(ref);
		}
	}
	parser_map.clear();
	for (Ref<OVScriptParserRef> &ref : refs) {
		ref->clear();
	}
	refs.clear();
	// The scripts are released outside the tables: a destroyed script asks the cache to remove it,
	// which a cleared cache ignores.
	HashMap<String, Ref<OVScript>> shallow = shallow_script_cache;
	HashMap<String, Ref<OVScript>> full = full_script_cache;
	shallow_script_cache.clear();
	full_script_cache.clear();
}

OVScriptCacheStore::OVScriptCacheStore() {
	singleton = this;
}

OVScriptCacheStore::~OVScriptCacheStore() {
	clear();
	HashMap<String, Ref<OVScript>> statics = static_script_cache;
	static_script_cache.clear();
	statics.clear();
	dependencies.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}
