#include "thirdparty/fastlz/fastlz.h"

#include <cstring>

// Distances of level 1, and of level 2 before its 16-bit extension.
static constexpr uint32_t FASTLZ_MAX_L1_DISTANCE = 8192;
static constexpr uint32_t FASTLZ_MAX_L2_DISTANCE = 8191;
static constexpr uint32_t FASTLZ_MAX_FAR_DISTANCE = 65535 + FASTLZ_MAX_L2_DISTANCE + 1;
// The longest match one level-1 instruction holds.
static constexpr uint32_t FASTLZ_MAX_L1_LENGTH = 264;
static constexpr uint32_t FASTLZ_MAX_LITERALS = 32;

static constexpr int FASTLZ_HASH_LOG = 14;
static constexpr uint32_t FASTLZ_HASH_SIZE = 1 << FASTLZ_HASH_LOG;

static inline uint32_t fastlz_read24(const uint8_t *p) {
	return p[0] | (p[1] << 8) | (p[2] << 16);
}

static inline uint32_t fastlz_hash(uint32_t p_sequence, int p_shift) {
	return (p_sequence * 2654435769u) >> p_shift;
}

static uint8_t *fastlz_emit_literals(const uint8_t *p_src, uint32_t p_count, uint8_t *r_op) {
	while (p_count > 0) {
		const uint32_t run = p_count < FASTLZ_MAX_LITERALS ? p_count : FASTLZ_MAX_LITERALS;
		*r_op++ = (uint8_t)(run - 1);
		memcpy(r_op, p_src, run);
		r_op += run;
		p_src += run;
		p_count -= run;
	}
	return r_op;
}

// One match of at least 3 bytes at a distance of 1 to 8,192.
static uint8_t *fastlz1_emit_match(uint32_t p_length, uint32_t p_distance, uint8_t *r_op) {
	const uint32_t ofs = p_distance - 1;
	// Longer matches are split; every piece keeps at least 3 bytes.
	while (p_length > FASTLZ_MAX_L1_LENGTH) {
		*r_op++ = (uint8_t)((7 << 5) | (ofs >> 8));
		*r_op++ = (uint8_t)(FASTLZ_MAX_L1_LENGTH - 2 - 9);
		*r_op++ = (uint8_t)(ofs & 255);
		p_length -= FASTLZ_MAX_L1_LENGTH - 2;
	}
	if (p_length < 9) {
		*r_op++ = (uint8_t)(((p_length - 2) << 5) | (ofs >> 8));
	} else {
		*r_op++ = (uint8_t)((7 << 5) | (ofs >> 8));
		*r_op++ = (uint8_t)(p_length - 9);
	}
	*r_op++ = (uint8_t)(ofs & 255);
	return r_op;
}

// One match of at least 3 bytes at a distance of 1 to 73,727 (far matches need 5 bytes to pay).
static uint8_t *fastlz2_emit_match(uint32_t p_length, uint32_t p_distance, uint8_t *r_op) {
	const bool near = p_distance <= FASTLZ_MAX_L2_DISTANCE;
	const uint32_t ofs = near ? p_distance - 1 : FASTLZ_MAX_L2_DISTANCE;
	const uint32_t far = p_distance - FASTLZ_MAX_L2_DISTANCE - 1;

	if (p_length < 9) {
		*r_op++ = (uint8_t)(((p_length - 2) << 5) | (ofs >> 8));
	} else {
		*r_op++ = (uint8_t)((7 << 5) | (ofs >> 8));
		uint32_t rest = p_length - 9;
		while (rest >= 255) {
			*r_op++ = 255;
			rest -= 255;
		}
		*r_op++ = (uint8_t)rest;
	}
	if (near) {
		*r_op++ = (uint8_t)(ofs & 255);
	} else {
		*r_op++ = 255;
		*r_op++ = (uint8_t)(far >> 8);
		*r_op++ = (uint8_t)(far & 255);
	}
	return r_op;
}

int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *r_output) {
	if ((p_level != 1 && p_level != 2) || p_length < 0 || !r_output || (!p_input && p_length > 0)) {
		return 0;
	}
	const uint8_t *ip = (const uint8_t *)p_input;
	uint8_t *const out = (uint8_t *)r_output;
	uint8_t *op = out;
	const uint32_t length = (uint32_t)p_length;
	if (length == 0) {
		return 0;
	}

	// Matching stops a few bytes before the end, so that the stream always ends with a literal run
	// of at least one byte, as every decoder of the format expects.
	static constexpr uint32_t TAIL = 4;
	uint32_t anchor = 0;
	if (length > TAIL + 3) {
		// A table no larger than the input needs, so that small blocks do not pay for clearing a
		// large one.
		int hash_log = 8;
		while (hash_log < FASTLZ_HASH_LOG && (1u << hash_log) < length) {
			hash_log++;
		}
		const int shift = 32 - hash_log;
		uint32_t table[FASTLZ_HASH_SIZE];
		memset(table, 0, sizeof(uint32_t) << hash_log);
		const uint32_t match_limit = length - TAIL;
		const uint32_t max_distance = p_level == 1 ? FASTLZ_MAX_L1_DISTANCE : FASTLZ_MAX_FAR_DISTANCE;

		// The first byte is always a literal: it carries the level.
		uint32_t pos = 1;
		while (pos + 3 <= match_limit) {
			const uint32_t sequence = fastlz_read24(ip + pos);
			const uint32_t h = fastlz_hash(sequence, shift);
			const uint32_t ref = table[h];
			table[h] = pos;
			const uint32_t distance = pos - ref;
			if (ref >= pos || distance > max_distance || fastlz_read24(ip + ref) != sequence) {
				pos++;
				continue;
			}
			uint32_t len = 3;
			while (pos + len < match_limit && ip[ref + len] == ip[pos + len]) {
				len++;
			}
			// A far match costs two bytes more; below five bytes it is not worth them.
			if (p_level == 2 && distance > FASTLZ_MAX_L2_DISTANCE && len < 5) {
				pos++;
				continue;
			}

			op = fastlz_emit_literals(ip + anchor, pos - anchor, op);
			op = p_level == 1 ? fastlz1_emit_match(len, distance, op) : fastlz2_emit_match(len, distance, op);
			pos += len;
			anchor = pos;
			// The positions just before the next search are worth remembering.
			if (pos + 3 <= match_limit) {
				table[fastlz_hash(fastlz_read24(ip + pos - 2), shift)] = pos - 2;
				table[fastlz_hash(fastlz_read24(ip + pos - 1), shift)] = pos - 1;
			}
		}
	}
	op = fastlz_emit_literals(ip + anchor, length - anchor, op);

	if (p_level == 2) {
		out[0] |= (1 << 5);
	}
	return (int)(op - out);
}

int fastlz_compress(const void *p_input, int p_length, void *r_output) {
	return fastlz_compress_level(p_length < 65536 ? 1 : 2, p_input, p_length, r_output);
}

int fastlz_decompress(const void *p_input, int p_length, void *r_output, int p_maxout) {
	if (p_length <= 0 || p_maxout < 0 || !p_input || !r_output) {
		return 0;
	}
	const uint8_t *ip = (const uint8_t *)p_input;
	const uint8_t *const ip_limit = ip + p_length;
	uint8_t *const out = (uint8_t *)r_output;
	uint8_t *op = out;
	uint8_t *const op_limit = out + p_maxout;

	const int level = (ip[0] >> 5) + 1;
	if (level != 1 && level != 2) {
		return 0;
	}

	uint32_t ctrl = (*ip++) & 31;
	while (true) {
		if (ctrl >= 32) {
			uint32_t len = (ctrl >> 5) - 1;
			uint32_t ofs = (ctrl & 31) << 8;
			if (len == 7 - 1) {
				if (level == 1) {
					if (ip >= ip_limit) {
						return 0;
					}
					len += *ip++;
				} else {
					uint8_t code;
					do {
						if (ip >= ip_limit) {
							return 0;
						}
						code = *ip++;
						len += code;
					} while (code == 255);
				}
			}
			if (ip >= ip_limit) {
				return 0;
			}
			const uint8_t code = *ip++;
			uint64_t distance = (uint64_t)ofs + code + 1;
			len += 3;
			if (level == 2 && code == 255 && ofs == (31 << 8)) {
				if (ip_limit - ip < 2) {
					return 0;
				}
				const uint32_t far = ((uint32_t)ip[0] << 8) | ip[1];
				ip += 2;
				distance = (uint64_t)far + FASTLZ_MAX_L2_DISTANCE + 1;
			}
			if ((uint64_t)(op - out) < distance || (uint64_t)(op_limit - op) < len) {
				return 0;
			}
			// Overlapping copies repeat the bytes just written, one at a time.
			const uint8_t *ref = op - distance;
			for (uint32_t i = 0; i < len; i++) {
				op[i] = ref[i];
			}
			op += len;
		} else {
			ctrl++;
			if ((uint64_t)(op_limit - op) < ctrl || (uint64_t)(ip_limit - ip) < ctrl) {
				return 0;
			}
			memcpy(op, ip, ctrl);
			ip += ctrl;
			op += ctrl;
		}

		// Level 1 streams end when fewer than two bytes remain, level 2 streams at their end.
		if (level == 1 ? (ip > ip_limit - 2) : (ip >= ip_limit)) {
			break;
		}
		ctrl = *ip++;
	}
	return (int)(op - out);
}
