// ETC colour blocks: the top 32 bits hold the base colours, table codewords and the diff and flip bits;
// the low 32 bits hold the per-pixel selectors, most significant bits in the upper half, pixels numbered
// down each column (pixel x * 4 + y). In differential mode, a red, green or blue base that overflows
// 0..31 selects the ETC2 T, H or planar mode in that order. EAC blocks: base, multiplier, table index,
// then sixteen 3-bit selectors from the top bit down, in the same column order.

#include "modules/etcpak/etc_block_decoder.h"

namespace etc_block {

namespace {

const int MODIFIERS[8][2] = {
	{ 2, 8 }, { 5, 17 }, { 9, 29 }, { 13, 42 }, { 18, 60 }, { 24, 80 }, { 33, 106 }, { 47, 183 }
};

const int DISTANCES[8] = { 3, 6, 11, 16, 23, 32, 41, 64 };

const int EAC_MODIFIERS[16][8] = {
	{ -3, -6, -9, -15, 2, 5, 8, 14 },
	{ -3, -7, -10, -13, 2, 6, 9, 12 },
	{ -2, -5, -8, -13, 1, 4, 7, 12 },
	{ -2, -4, -6, -13, 1, 3, 5, 12 },
	{ -3, -6, -8, -12, 2, 5, 7, 11 },
	{ -3, -7, -9, -11, 2, 6, 8, 10 },
	{ -4, -7, -8, -11, 3, 6, 7, 10 },
	{ -3, -5, -8, -11, 2, 4, 7, 10 },
	{ -2, -6, -8, -10, 1, 5, 7, 9 },
	{ -2, -5, -8, -10, 1, 4, 7, 9 },
	{ -2, -4, -8, -10, 1, 3, 7, 9 },
	{ -2, -5, -7, -10, 1, 4, 6, 9 },
	{ -3, -4, -7, -10, 2, 3, 6, 9 },
	{ -1, -2, -3, -10, 0, 1, 2, 9 },
	{ -4, -6, -8, -9, 3, 5, 7, 8 },
	{ -3, -5, -7, -9, 2, 4, 6, 8 },
};

inline uint64_t read_be64(const uint8_t *p) {
	uint64_t v = 0;
	for (int i = 0; i < 8; i++) {
		v = (v << 8) | p[i];
	}
	return v;
}

inline uint32_t bits(uint64_t p_word, int p_high, int p_low) {
	return uint32_t((p_word >> p_low) & ((uint64_t(1) << (p_high - p_low + 1)) - 1));
}

inline uint8_t clamp_u8(int v) {
	return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline int extend4(int v) {
	return v * 17;
}

inline int extend5(int v) {
	return (v << 3) | (v >> 2);
}

inline int selector(uint64_t p_word, int p_pixel) {
	return int(((p_word >> (p_pixel + 16)) & 1) << 1 | ((p_word >> p_pixel) & 1));
}

inline void put_rgb(uint8_t *p_dst, int64_t p_pitch, int p_pixel, int p_r, int p_g, int p_b) {
	uint8_t *out = p_dst + (p_pixel & 3) * p_pitch + (p_pixel >> 2) * 4;
	out[0] = clamp_u8(p_r);
	out[1] = clamp_u8(p_g);
	out[2] = clamp_u8(p_b);
	out[3] = 255;
}

// The individual and differential modes: two sub-blocks, each a base colour moved by a table.
void decode_subblocks(uint64_t p_word, const int p_base[2][3], uint8_t *p_dst, int64_t p_pitch) {
	const int tables[2] = { int(bits(p_word, 39, 37)), int(bits(p_word, 36, 34)) };
	const bool flip = bits(p_word, 32, 32);
	for (int pixel = 0; pixel < 16; pixel++) {
		const int x = pixel >> 2;
		const int y = pixel & 3;
		const int sub = flip ? (y >= 2) : (x >= 2);
		const int s = selector(p_word, pixel);
		const int magnitude = MODIFIERS[tables[sub]][s & 1];
		const int modifier = (s & 2) ? -magnitude : magnitude;
		put_rgb(p_dst, p_pitch, pixel, p_base[sub][0] + modifier, p_base[sub][1] + modifier, p_base[sub][2] + modifier);
	}
}

// The T and H modes: four paint colours picked directly by the selectors.
void decode_paint(uint64_t p_word, const int p_paint[4][3], uint8_t *p_dst, int64_t p_pitch) {
	for (int pixel = 0; pixel < 16; pixel++) {
		const int *c = p_paint[selector(p_word, pixel)];
		put_rgb(p_dst, p_pitch, pixel, c[0], c[1], c[2]);
	}
}

void decode_t_mode(uint64_t p_word, uint8_t *p_dst, int64_t p_pitch) {
	const int c1[3] = { extend4(int(bits(p_word, 60, 59) << 2 | bits(p_word, 57, 56))), extend4(int(bits(p_word, 55, 52))), extend4(int(bits(p_word, 51, 48))) };
	const int c2[3] = { extend4(int(bits(p_word, 47, 44))), extend4(int(bits(p_word, 43, 40))), extend4(int(bits(p_word, 39, 36))) };
	const int d = DISTANCES[bits(p_word, 35, 34) << 1 | bits(p_word, 32, 32)];
	const int paint[4][3] = {
		{ c1[0], c1[1], c1[2] },
		{ c2[0] + d, c2[1] + d, c2[2] + d },
		{ c2[0], c2[1], c2[2] },
		{ c2[0] - d, c2[1] - d, c2[2] - d },
	};
	decode_paint(p_word, paint, p_dst, p_pitch);
}

void decode_h_mode(uint64_t p_word, uint8_t *p_dst, int64_t p_pitch) {
	const int r1 = int(bits(p_word, 62, 59));
	const int g1 = int(bits(p_word, 58, 56) << 1 | bits(p_word, 52, 52));
	const int b1 = int(bits(p_word, 51, 51) << 3 | bits(p_word, 49, 47));
	const int r2 = int(bits(p_word, 46, 43));
	const int g2 = int(bits(p_word, 42, 39));
	const int b2 = int(bits(p_word, 38, 35));
	// The lowest distance bit is not stored: it is whether the first colour orders at or above the second.
	const int order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
	const int d = DISTANCES[bits(p_word, 34, 34) << 2 | bits(p_word, 32, 32) << 1 | order];
	const int c1[3] = { extend4(r1), extend4(g1), extend4(b1) };
	const int c2[3] = { extend4(r2), extend4(g2), extend4(b2) };
	const int paint[4][3] = {
		{ c1[0] + d, c1[1] + d, c1[2] + d },
		{ c1[0] - d, c1[1] - d, c1[2] - d },
		{ c2[0] + d, c2[1] + d, c2[2] + d },
		{ c2[0] - d, c2[1] - d, c2[2] - d },
	};
	decode_paint(p_word, paint, p_dst, p_pitch);
}

// The planar mode: three colours at the origin, the right and the bottom, extrapolated per pixel.
void decode_planar_mode(uint64_t p_word, uint8_t *p_dst, int64_t p_pitch) {
	const auto ext6 = [](int v) { return (v << 2) | (v >> 4); };
	const auto ext7 = [](int v) { return (v << 1) | (v >> 6); };
	const int o[3] = { ext6(int(bits(p_word, 62, 57))), ext7(int(bits(p_word, 56, 56) << 6 | bits(p_word, 54, 49))),
		ext6(int(bits(p_word, 48, 48) << 5 | bits(p_word, 44, 43) << 3 | bits(p_word, 41, 39))) };
	const int h[3] = { ext6(int(bits(p_word, 38, 34) << 1 | bits(p_word, 32, 32))), ext7(int(bits(p_word, 31, 25))), ext6(int(bits(p_word, 24, 19))) };
	const int v[3] = { ext6(int(bits(p_word, 18, 13))), ext7(int(bits(p_word, 12, 6))), ext6(int(bits(p_word, 5, 0))) };
	for (int pixel = 0; pixel < 16; pixel++) {
		const int x = pixel >> 2;
		const int y = pixel & 3;
		int c[3];
		for (int i = 0; i < 3; i++) {
			c[i] = (x * (h[i] - o[i]) + y * (v[i] - o[i]) + 4 * o[i] + 2) >> 2;
		}
		put_rgb(p_dst, p_pitch, pixel, c[0], c[1], c[2]);
	}
}

// Sixteen EAC values from one block; p_eleven gives the 11-bit form (0..2047), else the 8-bit alpha form.
void decode_eac_values(const uint8_t *p_src, bool p_eleven, int r_values[16]) {
	const uint64_t word = read_be64(p_src);
	const int base = int(bits(word, 63, 56));
	const int multiplier = int(bits(word, 55, 52));
	const int *table = EAC_MODIFIERS[bits(word, 51, 48)];
	for (int pixel = 0; pixel < 16; pixel++) {
		const int modifier = table[bits(word, 47 - pixel * 3, 45 - pixel * 3)];
		int value;
		if (p_eleven) {
			// A zero multiplier means one eighth in the 11-bit form.
			value = base * 8 + 4 + (multiplier ? modifier * multiplier * 8 : modifier);
			value = value < 0 ? 0 : (value > 2047 ? 2047 : value);
		} else {
			value = clamp_u8(base + modifier * multiplier);
		}
		r_values[pixel] = value;
	}
}

// An 11-bit EAC value rounded to 8 bits.
inline uint8_t eleven_to_u8(int p_value) {
	return uint8_t((p_value * 255 + 1023) / 2047);
}

void decode_eleven_channels(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch, int p_channels) {
	int values[2][16] = {};
	for (int c = 0; c < p_channels; c++) {
		decode_eac_values(p_src + 8 * c, true, values[c]);
	}
	for (int pixel = 0; pixel < 16; pixel++) {
		uint8_t *out = p_dst + (pixel & 3) * p_pitch + (pixel >> 2) * 4;
		out[0] = eleven_to_u8(values[0][pixel]);
		out[1] = p_channels > 1 ? eleven_to_u8(values[1][pixel]) : 0;
		out[2] = 0;
		out[3] = 255;
	}
}

} // namespace

void decode_rgb(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	const uint64_t word = read_be64(p_src);
	int base[2][3];
	if (!bits(word, 33, 33)) {
		for (int c = 0; c < 3; c++) {
			base[0][c] = extend4(int(bits(word, 63 - 8 * c, 60 - 8 * c)));
			base[1][c] = extend4(int(bits(word, 59 - 8 * c, 56 - 8 * c)));
		}
		decode_subblocks(word, base, p_dst, p_pitch);
		return;
	}
	int second[3];
	for (int c = 0; c < 3; c++) {
		const int first = int(bits(word, 63 - 8 * c, 59 - 8 * c));
		const int delta = int(bits(word, 58 - 8 * c, 56 - 8 * c) ^ 4) - 4;
		second[c] = first + delta;
		base[0][c] = extend5(first);
	}
	if (second[0] < 0 || second[0] > 31) {
		decode_t_mode(word, p_dst, p_pitch);
	} else if (second[1] < 0 || second[1] > 31) {
		decode_h_mode(word, p_dst, p_pitch);
	} else if (second[2] < 0 || second[2] > 31) {
		decode_planar_mode(word, p_dst, p_pitch);
	} else {
		for (int c = 0; c < 3; c++) {
			base[1][c] = extend5(second[c]);
		}
		decode_subblocks(word, base, p_dst, p_pitch);
	}
}

void decode_rgba(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	decode_rgb(p_src + 8, p_dst, p_pitch);
	int alpha[16];
	decode_eac_values(p_src, false, alpha);
	for (int pixel = 0; pixel < 16; pixel++) {
		p_dst[(pixel & 3) * p_pitch + (pixel >> 2) * 4 + 3] = uint8_t(alpha[pixel]);
	}
}

void decode_r11(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	decode_eleven_channels(p_src, p_dst, p_pitch, 1);
}

void decode_rg11(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	decode_eleven_channels(p_src, p_dst, p_pitch, 2);
}

} // namespace etc_block
