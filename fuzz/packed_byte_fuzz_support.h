#pragma once

// What the byte-array method targets share: the names, a quiet OS and the method tables set up once,
// and a comparison of two byte arrays by content.

#include "core/variant/variant.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	Variant::register_types();
	return 0;
}

inline bool packed_byte_same(const PackedByteArray &p_a, const PackedByteArray &p_b) {
	return p_a.size() == p_b.size() && (p_a.size() == 0 || memcmp(p_a.ptr(), p_b.ptr(), p_a.size()) == 0);
}
