// Decodes arbitrary bytes as smaz and checks that:
// - nothing is written past the capacity (guard bytes follow it; AddressSanitizer watches the rest);
// - a decode into a smaller buffer writes a prefix of the unlimited decode and fails exactly when
//   that decode needs more room than it has (or the input is truncated);
// - any bytes, written as verbatim runs and single copied bytes, decode back to themselves.

#include "thirdparty/smaz/smaz.h"

#include <cstdlib>
#include <cstring>
#include <vector>

static void smaz_fuzz_check(bool p_condition) {
	if (!p_condition) {
		abort();
	}
}

static constexpr size_t SMAZ_FUZZ_GUARD = 32;

// Decodes into a buffer of p_capacity bytes followed by guard bytes, which must stay untouched.
static SmazResult smaz_fuzz_decode(const uint8_t *p_data, size_t p_size, size_t p_capacity, std::vector<uint8_t> &r_out, int64_t &r_written) {
	r_out.assign(p_capacity + SMAZ_FUZZ_GUARD, 0xA5);
	const SmazResult result = smaz_decompress(p_data, int64_t(p_size), r_out.data(), int64_t(p_capacity), &r_written);
	for (size_t i = p_capacity; i < r_out.size(); i++) {
		smaz_fuzz_check(r_out[i] == 0xA5);
	}
	smaz_fuzz_check(r_written >= 0 && size_t(r_written) <= p_capacity);
	return result;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// One input byte yields at most 7 output bytes (the longest codebook entry), so this never fills.
	const size_t unlimited = p_size * 7;
	std::vector<uint8_t> full;
	int64_t full_written = 0;
	const SmazResult full_result = smaz_fuzz_decode(p_data, p_size, unlimited, full, full_written);
	smaz_fuzz_check(full_result == SMAZ_OK || full_result == SMAZ_ERR_INPUT_TRUNCATED);

	// A capacity chosen by the input itself, anywhere up to just past the full result.
	const size_t capacity = p_size > 0 ? p_data[0] % size_t(full_written + 2) : 0;
	std::vector<uint8_t> part;
	int64_t part_written = 0;
	const SmazResult part_result = smaz_fuzz_decode(p_data, p_size, capacity, part, part_written);
	smaz_fuzz_check(memcmp(part.data(), full.data(), size_t(part_written)) == 0);
	if (size_t(full_written) <= capacity) {
		smaz_fuzz_check(part_result == full_result && part_written == full_written);
	} else {
		smaz_fuzz_check(part_result == SMAZ_ERR_OUTPUT_FULL);
	}

	// Round trip through the verbatim forms: runs of up to 256 bytes, and a lone last byte as a copied byte.
	std::vector<uint8_t> encoded;
	size_t pos = 0;
	while (pos < p_size) {
		const size_t left = p_size - pos;
		if (left == 1) {
			encoded.push_back(254);
			encoded.push_back(p_data[pos]);
			pos++;
			continue;
		}
		const size_t run = left < 256 ? left : 256;
		encoded.push_back(255);
		encoded.push_back(uint8_t(run - 1));
		encoded.insert(encoded.end(), p_data + pos, p_data + pos + run);
		pos += run;
	}
	std::vector<uint8_t> round;
	int64_t round_written = 0;
	smaz_fuzz_check(smaz_fuzz_decode(encoded.data(), encoded.size(), p_size, round, round_written) == SMAZ_OK);
	smaz_fuzz_check(size_t(round_written) == p_size && (p_size == 0 || memcmp(round.data(), p_data, p_size) == 0));
	return 0;
}
