// Decodes the input as a binary-encoded value, without and with objects allowed, and checks what
// callers rely on: a value read is made of no more bytes than the input (plus a byte array's padding
// at its very end), and encoding it again measures what it writes and reads back to the same length.

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdlib>
#include <vector>

// The class records made once at start, released at exit so that they do not count as leaks.
static void fuzz_decode_variant_shutdown() {
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	ClassDB::cleanup();
	Variant::unregister_types();
	StringName::cleanup();
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	Variant::register_types();
	ClassDB::register_class<EncodedObjectAsID>();
	atexit(&fuzz_decode_variant_shutdown);
	return 0;
}

static void fuzz_decode_variant_check(const Variant &p_value, int p_used, size_t p_size) {
	if (p_used < 4 || size_t(p_used) > p_size + 3) {
		abort();
	}
	int measured = 0;
	if (encode_variant(p_value, nullptr, measured) != OK) {
		// Values nested to the limit in full-object form may refuse to be written as ids; nothing to check.
		return;
	}
	std::vector<uint8_t> bytes(measured);
	int written = 0;
	if (encode_variant(p_value, bytes.data(), written) != OK || written != measured || measured % 4 != 0) {
		abort();
	}
	Variant again;
	int used_again = 0;
	if (decode_variant(again, bytes.data(), measured, &used_again) != OK || used_again != measured) {
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// Large inputs only repeat what small ones show and would slow the run.
	if (p_size > 65536) {
		return 0;
	}
	// A copy of exactly the input's size, so that the sanitizer sees any read beyond it.
	const std::vector<uint8_t> input(p_data, p_data + p_size);
	for (bool allow_objects : { false, true }) {
		Variant value;
		int used = 0;
		if (decode_variant(value, input.data(), int(input.size()), &used, allow_objects) == OK) {
			fuzz_decode_variant_check(value, used, p_size);
		}
	}
	return 0;
}
