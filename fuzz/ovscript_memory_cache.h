#pragma once

// A script cache that serves script sources from memory by path, for the fuzz targets, tests and
// benchmarks that analyze several scripts without files: one shared parse state per path, raised on
// request. It makes no script objects; a subclass may.

#include "modules/ovscript/ovscript_cache.h"

class OVScriptMemoryCache : public OVScriptCache::Backend {
public:
	HashMap<String, String> sources;
	HashMap<String, Vector<uint8_t>> binary_tokens;
	HashMap<String, Ref<OVScriptParserRef>> states;

	Ref<OVScriptParserRef> get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) override {
		Ref<OVScriptParserRef> *state = states.getptr(p_path);
		if (state == nullptr) {
			if (!sources.has(p_path) && !binary_tokens.has(p_path)) {
				r_error = ERR_FILE_NOT_FOUND;
				return Ref<OVScriptParserRef>();
			}
			Ref<OVScriptParserRef> created;
			created.instantiate(p_path);
			state = &states.insert(p_path, created)->value;
		}
		const Ref<OVScriptParserRef> result = *state;
		r_error = result->raise_status(p_status);
		return result;
	}
	Ref<Script> get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) override {
		r_error = ERR_FILE_NOT_FOUND;
		return Ref<Script>();
	}
	Ref<Script> find_class(const Ref<Script> &p_script, const String &p_qualified_name) override { return Ref<Script>(); }
	String get_source_code(const String &p_path) override {
		const String *source = sources.getptr(p_path);
		return source != nullptr ? *source : String();
	}
	Vector<uint8_t> get_binary_tokens(const String &p_path) override {
		const Vector<uint8_t> *tokens = binary_tokens.getptr(p_path);
		return tokens != nullptr ? *tokens : Vector<uint8_t>();
	}

	// The parse states of scripts that name each other hold each other: clearing breaks the rings.
	virtual void clear() {
		for (KeyValue<String, Ref<OVScriptParserRef>> &state : states) {
			state.value->clear();
		}
		states.clear();
		sources.clear();
		binary_tokens.clear();
	}
	virtual ~OVScriptMemoryCache() {}
};
