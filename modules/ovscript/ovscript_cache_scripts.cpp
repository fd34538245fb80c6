// The script runtime's operations of the cache, forwarded to the installed script store. Without one
// nothing is cached: lookups find nothing and there are no dependencies to finish.

#include "modules/ovscript/ovscript_cache.h"

OVScriptCache::ScriptStore *OVScriptCache::script_store = nullptr;

void OVScriptCache::set_script_store(ScriptStore *p_store) {
	MutexLock lock(backend_mutex);
	script_store = p_store;
}

namespace {

OVScriptCache::ScriptStore *current_store(Mutex &p_mutex, OVScriptCache::ScriptStore *const &p_store) {
	MutexLock lock(p_mutex);
	return p_store;
}

} // namespace

Ref<Script> OVScriptCache::get_full_script(const String &p_path, Error &r_error, const String &p_owner, bool p_update_from_disk) {
	ScriptStore *store = current_store(backend_mutex, script_store);
	if (store == nullptr) {
		r_error = ERR_UNAVAILABLE;
		return Ref<Script>();
	}
	return store->get_full_script(p_path, r_error, p_owner, p_update_from_disk);
}

Ref<Script> OVScriptCache::get_cached_script(const String &p_path) {
	ScriptStore *store = current_store(backend_mutex, script_store);
	return store != nullptr ? store->get_cached_script(p_path) : Ref<Script>();
}

bool OVScriptCache::has_parser(const String &p_path) {
	ScriptStore *store = current_store(backend_mutex, script_store);
	return store != nullptr && store->has_parser(p_path);
}

void OVScriptCache::remove_parser(const String &p_path) {
	ScriptStore *store = current_store(backend_mutex, script_store);
	if (store != nullptr) {
		store->remove_parser(p_path);
	}
}

Error OVScriptCache::finish_compiling(const String &p_owner) {
	ScriptStore *store = current_store(backend_mutex, script_store);
	return store != nullptr ? store->finish_compiling(p_owner) : OK;
}

void OVScriptCache::add_static_script(const Ref<Script> &p_script) {
	ScriptStore *store = current_store(backend_mutex, script_store);
	if (store != nullptr) {
		store->add_static_script(p_script);
	}
}

void OVScriptCache::move_script(const String &p_from, const String &p_to) {
	ScriptStore *store = current_store(backend_mutex, script_store);
	if (store != nullptr) {
		store->move_script(p_from, p_to);
	}
}

void OVScriptCache::remove_script(const String &p_path) {
	ScriptStore *store = current_store(backend_mutex, script_store);
	if (store != nullptr) {
		store->remove_script(p_path);
	}
}

void OVScriptCache::clear() {
	ScriptStore *store = current_store(backend_mutex, script_store);
	if (store != nullptr) {
		store->clear();
	}
}
