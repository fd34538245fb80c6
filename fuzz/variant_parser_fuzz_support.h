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

// Whether two values read from text are the same: NaN matches NaN at every depth (the engine's own
// semantic comparison does so only at the top level), and dictionaries match by key lookup, not by
// the order their keys were written in.
inline bool fuzz_same_value(const Variant &p_a, const Variant &p_b, int p_depth = 0) {
	if (p_a.get_type() != p_b.get_type() || p_depth > 64) {
		return false;
	}
	switch (p_a.get_type()) {
		case Variant::ARRAY: {
			const Array a = p_a;
			const Array b = p_b;
			if (a.size() != b.size()) {
				return false;
			}
			for (int64_t i = 0; i < a.size(); i++) {
				if (!fuzz_same_value(a[i], b[i], p_depth + 1)) {
					return false;
				}
			}
			return true;
		}
		case Variant::DICTIONARY: {
			const Dictionary a = p_a;
			const Dictionary b = p_b;
			if (a.size() != b.size()) {
				return false;
			}
			const Array a_keys = a.keys();
			const Array a_values = a.values();
			const Array b_keys = b.keys();
			const Array b_values = b.values();
			for (int64_t i = 0; i < a_keys.size(); i++) {
				bool found = false;
				for (int64_t j = 0; j < b_keys.size() && !found; j++) {
					found = fuzz_same_value(a_keys[i], b_keys[j], p_depth + 1) && fuzz_same_value(a_values[i], b_values[j], p_depth + 1);
				}
				if (!found) {
					return false;
				}
			}
			return true;
		}
		default:
			return p_a.hash_compare(p_b, 0, true);
	}
}
