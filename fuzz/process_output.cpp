// Decodes a child's output as it arrives in reads of arbitrary sizes and checks that the text equals
// the text of the same bytes read in one piece: a read boundary never splits a character or a line.

#include "drivers/unix/os_unix.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

static String decode(const uint8_t *p_data, size_t p_size, const uint8_t *p_sizes, size_t p_size_count) {
	String out;
	ProcessOutputDecoder decoder([&](const String &p_line) { out += p_line; });
	size_t at = 0;
	size_t i = 0;
	while (at < p_size) {
		size_t n = p_size - at;
		if (p_size_count) {
			const size_t read_size = (size_t)p_sizes[i++ % p_size_count] + 1;
			n = MIN(n, read_size);
		}
		decoder.feed(p_data + at, (int)n);
		at += n;
	}
	decoder.finish();
	return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 1) {
		return 0;
	}
	// The first byte says how many of the next bytes are read sizes; the rest is the output.
	const size_t size_count = MIN((size_t)(p_data[0] & 15), p_size - 1);
	const uint8_t *sizes = p_data + 1;
	const uint8_t *output = sizes + size_count;
	const size_t output_size = p_size - 1 - size_count;
	if (decode(output, output_size, sizes, size_count) != decode(output, output_size, nullptr, 0)) {
		abort();
	}
	return 0;
}
