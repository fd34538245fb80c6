#pragma once

// The global constant table: the named integer constants that scripts see as globals (sides,
// alignments, keys, mouse and joypad buttons, MIDI messages, error codes, property hints and usage
// flags, method flags, value types and operators). Core registration fills it once, on the main
// thread, and core teardown empties it; in between it is only read, so the queries take no lock.
//
// A constant's global index is its position in registration order. Each constant belongs to one
// enumeration, named by the class name of the enumeration's type description ("Variant.Type" for
// Variant::Type), the same name that method descriptions give arguments of that type. Constant names
// are static texts handed back by pointer, never copied.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"

#include <cstdint>

class CoreConstants {
public:
	static int get_global_constant_count();
	static StringName get_global_constant_enum(int p_idx);
	static const char *get_global_constant_name(int p_idx);
	static int64_t get_global_constant_value(int p_idx);

	static bool is_global_constant(const StringName &p_name);
	// -1, with a report, when no constant has that name.
	static int get_global_constant_index(const StringName &p_name);

	// Enumerations are asked for by their registered, dotted names.
	static bool is_global_enum(const StringName &p_enum);
	// Sets p_values[name] = value for each constant of the enumeration, in registration order; other
	// entries of the map stay as they are.
	static void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values);
};

void register_global_constants();
void unregister_global_constants();
