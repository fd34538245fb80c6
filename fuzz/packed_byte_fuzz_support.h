#pragma once

// What the byte-array method targets share: the names, a quiet OS and the method tables set up once,
// and a comparison of two byte arrays by content.

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

// The class records made once at start, released at exit so that they do not count as leaks.
inline void packed_byte_fuzz_shutdown() {
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	ClassDB::cleanup();
	Variant::unregister_types();
	StringName::cleanup();
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	Variant::register_types();
	// Object ids decode into this class; registering it here keeps its one-time records out of the
	// first input that decodes one, where they would count as that input's leak.
	ClassDB::register_class<EncodedObjectAsID>();
	atexit(&packed_byte_fuzz_shutdown);
	return 0;
}

inline bool packed_byte_same(const PackedByteArray &p_a, const PackedByteArray &p_b) {
	return p_a.size() == p_b.size() && (p_a.size() == 0 || memcmp(p_a.ptr(), p_b.ptr(), p_a.size()) == 0);
}
