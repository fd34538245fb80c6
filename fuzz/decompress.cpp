// Decompresses the input in every mode, into a buffer of a size the input chooses and growing with a
// limit: damaged streams give -1 or a negative code, and nothing is written beyond the capacity.

#include "core/core_globals.h"
#include "core/io/compression.h"
#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_support.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	fuzz_quiet_engine();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 3) {
		return 0;
	}
	const Compression::Mode mode = (Compression::Mode)(data[0] % 5);
	const int64_t capacity = ((data[1] << 8) | data[2]) % 20000;
	data += 3;
	size -= 3;

	// The output sits between guard bytes that must survive.
	std::vector<uint8_t> out(capacity + 64, 0xA5);
	const int64_t got = Compression::decompress(out.data() + 32, capacity, data, size, mode);
	if (got > capacity) {
		__builtin_trap();
	}
	for (int i = 0; i < 32; i++) {
		if (out[i] != 0xA5 || out[capacity + 32 + i] != 0xA5) {
			__builtin_trap();
		}
	}

	Vector<uint8_t> grown;
	const int ret = Compression::decompress_dynamic(&grown, capacity, data, size, mode);
	if (ret != 0 && !grown.is_empty()) {
		__builtin_trap();
	}
	if (ret == 0 && grown.size() > capacity) {
		__builtin_trap();
	}
	return 0;
}
