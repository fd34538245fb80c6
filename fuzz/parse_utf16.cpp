// Decodes arbitrary 16-bit units as UTF-16 and checks that lone surrogates are kept: encoding the
// result again gives back exactly the units that were read (after the mark and in machine order),
// and the result never holds more characters than units.

#include "core/string/ustring.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return 0;
	}
	const bool little_endian_default = p_data[0] & 1;
	const bool zero_terminated = p_data[0] & 2;
	const size_t units = (p_size - 1) / 2;

	char16_t *owned = (char16_t *)malloc((units + 1) * sizeof(char16_t));
	memcpy(owned, p_data + 1, units * sizeof(char16_t));
	owned[units] = 0;

	String s;
	const Error err = s.parse_utf16(owned, zero_terminated ? -1 : (int64_t)units, little_endian_default);
	if (err != OK && err != ERR_PARSE_ERROR) {
		abort();
	}

	// The units the decoder looks at, in machine order.
	size_t first = 0;
	bool swap = !little_endian_default;
	if (units > 0 && owned[0] == 0xfeff) {
		first = 1;
		swap = false;
	} else if (units > 0 && owned[0] == 0xfffe) {
		first = 1;
		swap = true;
	}
	size_t last = first;
	while (last < units && owned[last] != 0) {
		last++;
	}

	if ((size_t)s.length() > last - first) {
		abort();
	}
	for (int64_t i = 0; i < s.length(); i++) {
		if (s.get_data()[i] == 0 || s.get_data()[i] > 0x10ffff) {
			abort();
		}
	}

	const Char16String encoded = s.utf16();
	if ((size_t)encoded.length() != last - first) {
		abort();
	}
	for (size_t i = first; i < last; i++) {
		const char16_t expected = swap ? __builtin_bswap16(owned[i]) : owned[i];
		if (encoded.get_data()[i - first] != expected) {
			abort();
		}
	}

	free(owned);
	return 0;
}
