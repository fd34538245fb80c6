#pragma once

// What the analyzer's fuzz targets share: the engine classes scripts extend, the language's
// utility functions, and the script cache that serves sources from memory by path. Reports of the
// script front end abort the run (see ovscript_fuzz_support.h).

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "fuzz/ovscript_fuzz_support.h"
#include "fuzz/ovscript_fuzz_writer.h"
#include "fuzz/ovscript_memory_cache.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_utility_functions.h"

#include <cstdio>
#include <cstdlib>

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
