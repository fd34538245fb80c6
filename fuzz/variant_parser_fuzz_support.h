#pragma once

// What the fuzz targets of the text notation share: an OS that answers every platform call, reports and
// prints switched off, and a shut-down that releases the class registry the file streams fill.

#include "core/core_globals.h"
#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "core/variant/variant_parser.h"
#include "tests/test_os.h"

#include <cstdlib>

class VariantParserFuzzOS : public TestOS {
public:
	String get_name() const override { return "fuzz"; }
};

// The class registry keeps the binders of the file classes until it is cleaned up, and the names go
// last, as at the engine's shut-down.
inline void variant_parser_fuzz_shutdown() {
	ClassDB::cleanup();
	StringName::cleanup();
}

inline void variant_parser_fuzz_setup() {
	StringName::setup();
	static VariantParserFuzzOS os;
	// Faulty text is expected; so is the report of a memory file at each read that ends short, as every
	// refill at the end of the text does.
	CoreGlobals::print_error_enabled = false;
	CoreGlobals::print_line_enabled = false;
	Variant::register_types();
	// The first file registers its class and makes the class's static names; made before the exit step
	// is installed, they outlive it.
	Ref<FileAccessMemory> first;
	first.instantiate();
	first.unref();
	atexit(&variant_parser_fuzz_shutdown);
}
