#include "modules/ovscript/ovscript_cache.h"

#include "modules/ovscript/ovscript_parser.h"

OVScriptParser *OVScriptParserRef::get_parser() {
	if (parser == nullptr) {
		parser = memnew(OVScriptParser);
	}
	return parser;
}

OVScriptParserRef::~OVScriptParserRef() {
	if (parser != nullptr) {
		memdelete(parser);
	}
}

OVScriptCache::Backend *OVScriptCache::backend = nullptr;
Mutex OVScriptCache::backend_mutex;

OVScriptCache::Backend *OVScriptCache::get_backend() {
	MutexLock lock(backend_mutex);
	return backend;
}

void OVScriptCache::set_backend(Backend *p_backend) {
	MutexLock lock(backend_mutex);
	backend = p_backend;
}

Ref<OVScriptParserRef> OVScriptCache::get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) {
	Backend *current = get_backend();
	if (current == nullptr) {
		r_error = ERR_UNAVAILABLE;
		return Ref<OVScriptParserRef>();
	}
	return current->get_parser(p_path, p_status, r_error, p_owner);
}

Ref<Script> OVScriptCache::get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) {
	Backend *current = get_backend();
	if (current == nullptr) {
		r_error = ERR_UNAVAILABLE;
		return Ref<Script>();
	}
	return current->get_shallow_script(p_path, r_error, p_owner);
}

Ref<Script> OVScriptCache::find_class(const Ref<Script> &p_script, const String &p_qualified_name) {
	Backend *current = get_backend();
	if (current == nullptr) {
		return Ref<Script>();
	}
	return current->find_class(p_script, p_qualified_name);
}
