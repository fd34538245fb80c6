#pragma once

// What the analyzer's fuzz targets share: the engine classes scripts extend, the language's
// utility functions, and a script cache that serves sources from memory by path. Reports of the
// script front end abort the run (see ovscript_fuzz_support.h).

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "fuzz/ovscript_fuzz_support.h"
#include "fuzz/ovscript_fuzz_writer.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_utility_functions.h"

#include <cstdio>
#include <cstdlib>

class OVScriptFuzzCache : public OVScriptCache::Backend {
public:
	HashMap<String, String> sources;
	HashMap<String, Ref<OVScriptParserRef>> states;

	Ref<OVScriptParserRef> get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) override {
		Ref<OVScriptParserRef> *state = states.getptr(p_path);
		if (state == nullptr) {
			if (!sources.has(p_path)) {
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
	// No script objects: naming a class as a value reports that its script is not in the cache.
	Ref<Script> get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) override {
		r_error = ERR_FILE_NOT_FOUND;
		return Ref<Script>();
	}
	Ref<Script> find_class(const Ref<Script> &p_script, const String &p_qualified_name) override { return Ref<Script>(); }
	String get_source_code(const String &p_path) override {
		const String *source = sources.getptr(p_path);
		return source != nullptr ? *source : String();
	}
	Vector<uint8_t> get_binary_tokens(const String &p_path) override { return Vector<uint8_t>(); }

	// The parse states of scripts that name each other hold each other: clearing breaks the rings.
	void clear() {
		for (KeyValue<String, Ref<OVScriptParserRef>> &state : states) {
			state.value->clear();
		}
		states.clear();
		sources.clear();
	}
};

// The tables made once at start, released at exit so that they do not count as leaks.
inline void ovscript_analyzer_fuzz_shutdown() {
	OVScriptUtilityFunctions::unregister_functions();
	OVScriptAnalyzer::cleanup();
	OVScriptParser::cleanup();
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	ClassDB::cleanup();
	Variant::unregister_types();
	StringName::cleanup();
}

inline void ovscript_analyzer_fuzz_setup() {
	ovscript_fuzz_setup();
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	OVScriptUtilityFunctions::register_functions();
	atexit(&ovscript_analyzer_fuzz_shutdown);
}
