// The S3TC and RGTC blocks are fixed layouts of endpoints and 2- or 3-bit selectors. The BPTC blocks
// (BC6H and BC7) are 128-bit little-endian bit strings read from bit 0 upwards: a mode prefix, then the
// mode's endpoints, partition shape and indices. Interpolated values are rounded to nearest.

#include "modules/bcdec/bc_block_decoder.h"

#include <cstring>

namespace bc_block {

namespace {

inline uint16_t read_u16(const uint8_t *p) {
	return uint16_t(p[0] | (p[1] << 8));
}

// The 4-bit colour of an S3TC block: two 565 endpoints and 16 two-bit selectors. In the three-colour
// form (first endpoint not above the second) selector 3 is transparent black; BC2 and BC3 always use
// the four-colour form.
void decode_color_block(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch, bool p_allow_transparent) {
	const uint16_t c0 = read_u16(p_src);
	const uint16_t c1 = read_u16(p_src + 2);
	uint8_t palette[4][4];
	const int e[2][3] = {
		{ ((c0 >> 11) << 3) | (c0 >> 13), (((c0 >> 5) & 0x3F) << 2) | ((c0 >> 9) & 3), ((c0 & 0x1F) << 3) | ((c0 >> 2) & 7) },
		{ ((c1 >> 11) << 3) | (c1 >> 13), (((c1 >> 5) & 0x3F) << 2) | ((c1 >> 9) & 3), ((c1 & 0x1F) << 3) | ((c1 >> 2) & 7) },
	};
	for (int c = 0; c < 3; c++) {
		palette[0][c] = uint8_t(e[0][c]);
		palette[1][c] = uint8_t(e[1][c]);
	}
	palette[0][3] = palette[1][3] = palette[2][3] = palette[3][3] = 255;
	if (c0 > c1 || !p_allow_transparent) {
		for (int c = 0; c < 3; c++) {
			palette[2][c] = uint8_t((2 * e[0][c] + e[1][c] + 1) / 3);
			palette[3][c] = uint8_t((e[0][c] + 2 * e[1][c] + 1) / 3);
		}
	} else {
		for (int c = 0; c < 3; c++) {
			palette[2][c] = uint8_t((e[0][c] + e[1][c] + 1) / 2);
			palette[3][c] = 0;
		}
		palette[3][3] = 0;
	}
	const uint32_t selectors = uint32_t(p_src[4]) | (uint32_t(p_src[5]) << 8) | (uint32_t(p_src[6]) << 16) | (uint32_t(p_src[7]) << 24);
	for (int y = 0; y < 4; y++) {
		uint8_t *row = p_dst + y * p_pitch;
		for (int x = 0; x < 4; x++) {
			memcpy(row + x * 4, palette[(selectors >> (2 * (y * 4 + x))) & 3], 4);
		}
	}
}

// The interpolated 8-bit channel of BC3 alpha, BC4 and BC5: two endpoints and 16 three-bit selectors;
// with the first endpoint above the second, eight interpolated steps, else six plus 0 and 255.
void decode_channel_block(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch, int p_stride) {
	const int a0 = p_src[0];
	const int a1 = p_src[1];
	uint8_t palette[8];
	palette[0] = uint8_t(a0);
	palette[1] = uint8_t(a1);
	if (a0 > a1) {
		for (int i = 1; i < 7; i++) {
			palette[i + 1] = uint8_t(((7 - i) * a0 + i * a1 + 3) / 7);
		}
	} else {
		for (int i = 1; i < 5; i++) {
			palette[i + 1] = uint8_t(((5 - i) * a0 + i * a1 + 2) / 5);
		}
		palette[6] = 0;
		palette[7] = 255;
	}
	uint64_t selectors = 0;
	for (int i = 0; i < 6; i++) {
		selectors |= uint64_t(p_src[2 + i]) << (8 * i);
	}
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			p_dst[y * p_pitch + x * p_stride] = palette[(selectors >> (3 * (y * 4 + x))) & 7];
		}
	}
}

// A 128-bit block read as a little-endian bit string.
struct BitReader {
	uint64_t low = 0;
	uint64_t high = 0;
	int position = 0;

	explicit BitReader(const uint8_t *p_src) {
		for (int i = 0; i < 8; i++) {
			low |= uint64_t(p_src[i]) << (8 * i);
			high |= uint64_t(p_src[8 + i]) << (8 * i);
		}
	}
	// Reads p_count (at most 31) bits; past bit 127 the string reads as zeros.
	uint32_t read(int p_count) {
		uint64_t value;
		if (position >= 128) {
			value = 0;
		} else if (position >= 64) {
			value = high >> (position - 64);
		} else if (position == 0) {
			value = low;
		} else {
			value = (low >> position) | (high << (64 - position));
		}
		position += p_count;
		return uint32_t(value & ((uint64_t(1) << p_count) - 1));
	}
};

const uint8_t PARTITIONS_2[64][16] = {
	{ 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1 },
	{ 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 },
	{ 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1 },
	{ 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1 },
	{ 0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1 },
	{ 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1 },
	{ 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1 },
	{ 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1 },
	{ 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1 },
	{ 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0 },
	{ 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0 },
	{ 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
	{ 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0 },
	{ 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1 },
	{ 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0 },
	{ 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0 },
	{ 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0 },
	{ 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0 },
	{ 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0 },
	{ 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0 },
	{ 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0 },
	{ 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1 },
	{ 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0 },
	{ 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0 },
	{ 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0 },
	{ 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0 },
	{ 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1 },
	{ 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1 },
	{ 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0 },
	{ 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0 },
	{ 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0 },
	{ 0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0 },
	{ 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0 },
	{ 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1 },
	{ 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1 },
	{ 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0 },
	{ 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0 },
	{ 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0 },
	{ 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0 },
	{ 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0 },
	{ 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1 },
	{ 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1 },
	{ 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0 },
	{ 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0 },
	{ 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1 },
	{ 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1 },
	{ 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1 },
	{ 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1 },
	{ 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0 },
	{ 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0 },
	{ 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1 },
};

const uint8_t PARTITIONS_3[64][16] = {
	{ 0, 0, 1, 1, 0, 0, 1, 1, 0, 2, 2, 1, 2, 2, 2, 2 },
	{ 0, 0, 0, 1, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 2, 1 },
	{ 0, 0, 0, 0, 2, 0, 0, 1, 2, 2, 1, 1, 2, 2, 1, 1 },
	{ 0, 2, 2, 2, 0, 0, 2, 2, 0, 0, 1, 1, 0, 1, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2 },
	{ 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 2, 2 },
	{ 0, 0, 2, 2, 0, 0, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1 },
	{ 0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2 },
	{ 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2 },
	{ 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2 },
	{ 0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2, 2 },
	{ 0, 0, 1, 1, 0, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2, 2 },
	{ 0, 0, 1, 1, 2, 0, 0, 1, 2, 2, 0, 0, 2, 2, 2, 0 },
	{ 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2, 1, 1, 2, 2 },
	{ 0, 1, 1, 1, 0, 0, 1, 1, 2, 0, 0, 1, 2, 2, 0, 0 },
	{ 0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2 },
	{ 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 2, 2, 1, 1, 1, 1 },
	{ 0, 1, 1, 1, 0, 1, 1, 1, 0, 2, 2, 2, 0, 2, 2, 2 },
	{ 0, 0, 0, 1, 0, 0, 0, 1, 2, 2, 2, 1, 2, 2, 2, 1 },
	{ 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 2, 0, 1, 2, 2 },
	{ 0, 0, 0, 0, 1, 1, 0, 0, 2, 2, 1, 0, 2, 2, 1, 0 },
	{ 0, 1, 2, 2, 0, 1, 2, 2, 0, 0, 1, 1, 0, 0, 0, 0 },
	{ 0, 0, 1, 2, 0, 0, 1, 2, 1, 1, 2, 2, 2, 2, 2, 2 },
	{ 0, 1, 1, 0, 1, 2, 2, 1, 1, 2, 2, 1, 0, 1, 1, 0 },
	{ 0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 2, 1, 1, 2, 2, 1 },
	{ 0, 0, 2, 2, 1, 1, 0, 2, 1, 1, 0, 2, 0, 0, 2, 2 },
	{ 0, 1, 1, 0, 0, 1, 1, 0, 2, 0, 0, 2, 2, 2, 2, 2 },
	{ 0, 0, 1, 1, 0, 1, 2, 2, 0, 1, 2, 2, 0, 0, 1, 1 },
	{ 0, 0, 0, 0, 2, 0, 0, 0, 2, 2, 1, 1, 2, 2, 2, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 2, 2, 2 },
	{ 0, 2, 2, 2, 0, 0, 2, 2, 0, 0, 1, 2, 0, 0, 1, 1 },
	{ 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 2, 2, 0, 2, 2, 2 },
	{ 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0 },
	{ 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0 },
	{ 0, 1, 2, 0, 2, 0, 1, 2, 1, 2, 0, 1, 0, 1, 2, 0 },
	{ 0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0, 1, 1 },
	{ 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 1, 1 },
	{ 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1 },
	{ 0, 0, 2, 2, 1, 1, 2, 2, 0, 0, 2, 2, 1, 1, 2, 2 },
	{ 0, 0, 2, 2, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 1, 1 },
	{ 0, 2, 2, 0, 1, 2, 2, 1, 0, 2, 2, 0, 1, 2, 2, 1 },
	{ 0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 1, 0, 1 },
	{ 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1 },
	{ 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2 },
	{ 0, 2, 2, 2, 0, 1, 1, 1, 0, 2, 2, 2, 0, 1, 1, 1 },
	{ 0, 0, 0, 2, 1, 1, 1, 2, 0, 0, 0, 2, 1, 1, 1, 2 },
	{ 0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2 },
	{ 0, 2, 2, 2, 0, 1, 1, 1, 0, 1, 1, 1, 0, 2, 2, 2 },
	{ 0, 0, 0, 2, 1, 1, 1, 2, 1, 1, 1, 2, 0, 0, 0, 2 },
	{ 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 2, 2, 2, 2 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 1, 2 },
	{ 0, 1, 1, 0, 0, 1, 1, 0, 2, 2, 2, 2, 2, 2, 2, 2 },
	{ 0, 0, 2, 2, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 2, 2 },
	{ 0, 0, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 0, 0, 2, 2 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2 },
	{ 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1 },
	{ 0, 2, 2, 2, 1, 2, 2, 2, 0, 2, 2, 2, 1, 2, 2, 2 },
	{ 0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 },
	{ 0, 1, 1, 1, 2, 0, 1, 1, 2, 2, 0, 1, 2, 2, 2, 0 },
};

// The pixel of each subset whose index is stored one bit shorter (its top bit is implied zero).
const uint8_t ANCHOR_2_OF_2[64] = {
	15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
	15, 2, 8, 2, 2, 8, 8, 15, 2, 8, 2, 2, 8, 8, 2, 2,
	15, 15, 6, 8, 2, 8, 15, 15, 2, 8, 2, 2, 2, 15, 15, 6,
	6, 2, 6, 8, 15, 15, 2, 2, 15, 15, 15, 15, 15, 2, 2, 15
};
const uint8_t ANCHOR_2_OF_3[64] = {
	3, 3, 15, 15, 8, 3, 15, 15, 8, 8, 6, 6, 6, 5, 3, 3,
	3, 3, 8, 15, 3, 3, 6, 10, 5, 8, 8, 6, 8, 5, 15, 15,
	8, 15, 3, 5, 6, 10, 8, 15, 15, 3, 15, 5, 15, 15, 15, 15,
	3, 15, 5, 5, 5, 8, 5, 10, 5, 10, 8, 13, 15, 12, 3, 3
};
const uint8_t ANCHOR_3_OF_3[64] = {
	15, 8, 8, 3, 15, 15, 3, 8, 15, 15, 15, 15, 15, 15, 15, 8,
	15, 8, 15, 3, 15, 8, 15, 8, 3, 15, 6, 10, 15, 15, 10, 8,
	15, 3, 15, 10, 10, 8, 9, 10, 6, 15, 8, 15, 3, 6, 6, 8,
	15, 3, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 8
};

const int WEIGHTS_2[4] = { 0, 21, 43, 64 };
const int WEIGHTS_3[8] = { 0, 9, 18, 27, 37, 46, 55, 64 };
const int WEIGHTS_4[16] = { 0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64 };

const int *weights_for(int p_bits) {
	return p_bits == 2 ? WEIGHTS_2 : (p_bits == 3 ? WEIGHTS_3 : WEIGHTS_4);
}

inline int interpolate(int p_a, int p_b, int p_weight) {
	return (p_a * (64 - p_weight) + p_b * p_weight + 32) >> 6;
}

bool is_anchor(int p_pixel, int p_subsets, int p_partition) {
	if (p_pixel == 0) {
		return true;
	}
	if (p_subsets == 2) {
		return p_pixel == ANCHOR_2_OF_2[p_partition];
	}
	if (p_subsets == 3) {
		return p_pixel == ANCHOR_2_OF_3[p_partition] || p_pixel == ANCHOR_3_OF_3[p_partition];
	}
	return false;
}

int subset_of(int p_pixel, int p_subsets, int p_partition) {
	if (p_subsets == 2) {
		return PARTITIONS_2[p_partition][p_pixel];
	}
	if (p_subsets == 3) {
		return PARTITIONS_3[p_partition][p_pixel];
	}
	return 0;
}

// Reads 16 indices of p_bits bits, the anchors of the partition one bit shorter.
void read_indices(BitReader &r_bits, int p_bits, int p_subsets, int p_partition, uint8_t r_indices[16]) {
	for (int i = 0; i < 16; i++) {
		r_indices[i] = uint8_t(r_bits.read(is_anchor(i, p_subsets, p_partition) ? p_bits - 1 : p_bits));
	}
}

struct BC7Mode {
	int subsets;
	int partition_bits;
	int rotation_bits;
	int index_selection_bits;
	int color_bits;
	int alpha_bits;
	int endpoint_pbits;
	int shared_pbits;
	int index_bits;
	int secondary_index_bits;
};

const BC7Mode BC7_MODES[8] = {
	{ 3, 4, 0, 0, 4, 0, 1, 0, 3, 0 },
	{ 2, 6, 0, 0, 6, 0, 0, 1, 3, 0 },
	{ 3, 6, 0, 0, 5, 0, 0, 0, 2, 0 },
	{ 2, 6, 0, 0, 7, 0, 1, 0, 2, 0 },
	{ 1, 0, 2, 1, 5, 6, 0, 0, 2, 3 },
	{ 1, 0, 2, 0, 7, 8, 0, 0, 2, 2 },
	{ 1, 0, 0, 0, 7, 7, 1, 0, 4, 0 },
	{ 2, 6, 0, 0, 5, 5, 1, 0, 2, 0 },
};

// Widens a p_bits-bit endpoint to 8 bits by repeating its top bits below it.
inline int expand_bits(int p_value, int p_bits) {
	p_value <<= 8 - p_bits;
	return p_value | (p_value >> p_bits);
}

// ---- BC6H ----

enum BC6Field : uint8_t {
	F_END,
	RW,
	RX,
	RY,
	RZ,
	GW,
	GX,
	GY,
	GZ,
	BW,
	BX,
	BY,
	BZ,
};

// One run of a header field's bits: bits lo..hi in reading order from lo upwards, or from hi downwards
// when the run is stored reversed (lo > hi).
struct BC6Run {
	BC6Field field;
	uint8_t from;
	uint8_t to;
};

struct BC6Mode {
	uint8_t code;
	uint8_t code_bits;
	bool two_regions;
	bool transformed;
	uint8_t endpoint_bits;
	uint8_t delta_bits[3];
	BC6Run runs[24];
};

// The fourteen modes in prefix order, with where each bit of their endpoints lies after the prefix.
const BC6Mode BC6_MODES[14] = {
	{ 0x00, 2, true, true, 10, { 5, 5, 5 }, { { GY, 4, 4 }, { BY, 4, 4 }, { BZ, 4, 4 }, { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 4 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 4 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 }, { F_END, 0, 0 } } },
	{ 0x01, 2, true, true, 7, { 6, 6, 6 }, { { GY, 5, 5 }, { GZ, 4, 4 }, { GZ, 5, 5 }, { RW, 0, 6 }, { BZ, 0, 0 }, { BZ, 1, 1 }, { BY, 4, 4 }, { GW, 0, 6 }, { BY, 5, 5 }, { BZ, 2, 2 }, { GY, 4, 4 }, { BW, 0, 6 }, { BZ, 3, 3 }, { BZ, 5, 5 }, { BZ, 4, 4 }, { RX, 0, 5 }, { GY, 0, 3 }, { GX, 0, 5 }, { GZ, 0, 3 }, { BX, 0, 5 }, { BY, 0, 3 }, { RY, 0, 5 }, { RZ, 0, 5 }, { F_END, 0, 0 } } },
	{ 0x02, 5, true, true, 11, { 5, 4, 4 }, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 4 }, { RW, 10, 10 }, { GY, 0, 3 }, { GX, 0, 3 }, { GW, 10, 10 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 3 }, { BW, 10, 10 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 }, { F_END, 0, 0 } } },
	{ 0x06, 5, true, true, 11, { 4, 5, 4 }, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 3 }, { RW, 10, 10 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 4 }, { GW, 10, 10 }, { GZ, 0, 3 }, { BX, 0, 3 }, { BW, 10, 10 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 3 }, { BZ, 0, 0 }, { BZ, 2, 2 }, { RZ, 0, 3 }, { GY, 4, 4 }, { BZ, 3, 3 }, { F_END, 0, 0 } } },
	{ 0x0A, 5, true, true, 11, { 4, 4, 5 }, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 3 }, { RW, 10, 10 }, { BY, 4, 4 }, { GY, 0, 3 }, { GX, 0, 3 }, { GW, 10, 10 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BW, 10, 10 }, { BY, 0, 3 }, { RY, 0, 3 }, { BZ, 1, 1 }, { BZ, 2, 2 }, { RZ, 0, 3 }, { BZ, 4, 4 }, { BZ, 3, 3 }, { F_END, 0, 0 } } },
	{ 0x0E, 5, true, true, 9, { 5, 5, 5 }, { { RW, 0, 8 }, { BY, 4, 4 }, { GW, 0, 8 }, { GY, 4, 4 }, { BW, 0, 8 }, { BZ, 4, 4 }, { RX, 0, 4 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 4 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 }, { F_END, 0, 0 } } },
	{ 0x12, 5, true, true, 8, { 6, 5, 5 }, { { RW, 0, 7 }, { GZ, 4, 4 }, { BY, 4, 4 }, { GW, 0, 7 }, { BZ, 2, 2 }, { GY, 4, 4 }, { BW, 0, 7 }, { BZ, 3, 3 }, { BZ, 4, 4 }, { RX, 0, 5 }, { GY, 0, 3 }, { GX, 0, 4 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 5 }, { RZ, 0, 5 }, { F_END, 0, 0 } } },
	{ 0x16, 5, true, true, 8, { 5, 6, 5 }, { { RW, 0, 7 }, { BZ, 0, 0 }, { BY, 4, 4 }, { GW, 0, 7 }, { GY, 5, 5 }, { GY, 4, 4 }, { BW, 0, 7 }, { GZ, 5, 5 }, { BZ, 4, 4 }, { RX, 0, 4 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 5 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 }, { F_END, 0, 0 } } },
	{ 0x1A, 5, true, true, 8, { 5, 5, 6 }, { { RW, 0, 7 }, { BZ, 1, 1 }, { BY, 4, 4 }, { GW, 0, 7 }, { BY, 5, 5 }, { GY, 4, 4 }, { BW, 0, 7 }, { BZ, 5, 5 }, { BZ, 4, 4 }, { RX, 0, 4 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 4 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 5 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 }, { F_END, 0, 0 } } },
	{ 0x1E, 5, true, false, 6, { 6, 6, 6 }, { { RW, 0, 5 }, { GZ, 4, 4 }, { BZ, 0, 0 }, { BZ, 1, 1 }, { BY, 4, 4 }, { GW, 0, 5 }, { GY, 5, 5 }, { BY, 5, 5 }, { BZ, 2, 2 }, { GY, 4, 4 }, { BW, 0, 5 }, { GZ, 5, 5 }, { BZ, 3, 3 }, { BZ, 5, 5 }, { BZ, 4, 4 }, { RX, 0, 5 }, { GY, 0, 3 }, { GX, 0, 5 }, { GZ, 0, 3 }, { BX, 0, 5 }, { BY, 0, 3 }, { RY, 0, 5 }, { RZ, 0, 5 }, { F_END, 0, 0 } } },
	{ 0x03, 5, false, false, 10, { 10, 10, 10 }, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 9 }, { GX, 0, 9 }, { BX, 0, 9 }, { F_END, 0, 0 } } },
	{ 0x07, 5, false, true, 11, { 9, 9, 9 }, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 8 }, { RW, 10, 10 }, { GX, 0, 8 }, { GW, 10, 10 }, { BX, 0, 8 }, { BW, 10, 10 }, { F_END, 0, 0 } } },
	{ 0x0B, 5, false, true, 12, { 8, 8, 8 }, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 7 }, { RW, 11, 10 }, { GX, 0, 7 }, { GW, 11, 10 }, { BX, 0, 7 }, { BW, 11, 10 }, { F_END, 0, 0 } } },
	{ 0x0F, 5, false, true, 16, { 4, 4, 4 }, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 3 }, { RW, 15, 10 }, { GX, 0, 3 }, { GW, 15, 10 }, { BX, 0, 3 }, { BW, 15, 10 }, { F_END, 0, 0 } } },
};

inline int sign_extend(int p_value, int p_bits) {
	const int shift = 32 - p_bits;
	return int(uint32_t(p_value) << shift) >> shift;
}

int bc6_unquantize(int p_value, int p_bits, bool p_signed) {
	if (!p_signed) {
		if (p_bits >= 15) {
			return p_value;
		}
		if (p_value == 0) {
			return 0;
		}
		if (p_value == (1 << p_bits) - 1) {
			return 0xFFFF;
		}
		return ((p_value << 16) + 0x8000) >> p_bits;
	}
	if (p_bits >= 16) {
		return p_value;
	}
	const bool negative = p_value < 0;
	int magnitude = negative ? -p_value : p_value;
	int result;
	if (magnitude == 0) {
		result = 0;
	} else if (magnitude >= (1 << (p_bits - 1)) - 1) {
		result = 0x7FFF;
	} else {
		result = ((magnitude << 15) + 0x4000) >> (p_bits - 1);
	}
	return negative ? -result : result;
}

// The interpolated 16-bit value scaled to the half-float bit pattern of the format's range.
uint16_t bc6_finish(int p_value, bool p_signed) {
	if (!p_signed) {
		return uint16_t((p_value * 31) >> 6);
	}
	if (p_value < 0) {
		return uint16_t(0x8000 | (((-p_value) * 31) >> 5));
	}
	return uint16_t((p_value * 31) >> 5);
}

void write_block_halves(uint8_t *p_dst, int64_t p_pitch, const uint16_t p_pixels[16][3]) {
	for (int y = 0; y < 4; y++) {
		memcpy(p_dst + y * p_pitch, p_pixels[y * 4], 4 * 3 * sizeof(uint16_t));
	}
}

} // namespace

void decode_bc1(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	decode_color_block(p_src, p_dst, p_pitch, true);
}

void decode_bc2(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	decode_color_block(p_src + 8, p_dst, p_pitch, false);
	for (int i = 0; i < 16; i++) {
		const int alpha = (p_src[i / 2] >> (4 * (i & 1))) & 0xF;
		p_dst[(i / 4) * p_pitch + (i % 4) * 4 + 3] = uint8_t(alpha * 17);
	}
}

void decode_bc3(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	decode_color_block(p_src + 8, p_dst, p_pitch, false);
	decode_channel_block(p_src, p_dst + 3, p_pitch, 4);
}

void decode_bc4(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	decode_channel_block(p_src, p_dst, p_pitch, 1);
}

void decode_bc5(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	decode_channel_block(p_src, p_dst, p_pitch, 2);
	decode_channel_block(p_src + 8, p_dst + 1, p_pitch, 2);
}

void decode_bc6h(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch, bool p_signed) {
	BitReader bits(p_src);
	uint16_t pixels[16][3] = {};
	uint32_t code = bits.read(2);
	if (code > 1) {
		code |= bits.read(3) << 2;
	}
	const BC6Mode *mode = nullptr;
	for (const BC6Mode &candidate : BC6_MODES) {
		if (candidate.code == code) {
			mode = &candidate;
			break;
		}
	}
	if (!mode) {
		// The four reserved prefixes decode to black.
		write_block_halves(p_dst, p_pitch, pixels);
		return;
	}
	// Endpoint components: [endpoint w, x, y, z][channel].
	int endpoints[4][3] = {};
	for (const BC6Run *run = mode->runs; run->field != F_END; run++) {
		const int field = run->field - RW;
		const int channel = field / 4;
		const int endpoint = field % 4;
		const int step = run->from <= run->to ? 1 : -1;
		for (int b = run->from;; b += step) {
			endpoints[endpoint][channel] |= int(bits.read(1)) << b;
			if (b == run->to) {
				break;
			}
		}
	}
	const int partition = mode->two_regions ? int(bits.read(5)) : 0;
	const int endpoint_count = mode->two_regions ? 4 : 2;
	const int epb = mode->endpoint_bits;
	for (int c = 0; c < 3; c++) {
		if (p_signed) {
			endpoints[0][c] = sign_extend(endpoints[0][c], epb);
		}
		for (int e = 1; e < endpoint_count; e++) {
			if (mode->transformed) {
				const int delta = sign_extend(endpoints[e][c], mode->delta_bits[c]);
				endpoints[e][c] = (endpoints[0][c] + delta) & ((1 << epb) - 1);
				if (p_signed) {
					endpoints[e][c] = sign_extend(endpoints[e][c], epb);
				}
			} else if (p_signed) {
				endpoints[e][c] = sign_extend(endpoints[e][c], epb);
			}
		}
		for (int e = 0; e < endpoint_count; e++) {
			endpoints[e][c] = bc6_unquantize(endpoints[e][c], epb, p_signed);
		}
	}
	const int index_bits = mode->two_regions ? 3 : 4;
	uint8_t indices[16];
	read_indices(bits, index_bits, mode->two_regions ? 2 : 1, partition, indices);
	const int *weights = weights_for(index_bits);
	for (int i = 0; i < 16; i++) {
		const int region = mode->two_regions ? PARTITIONS_2[partition][i] : 0;
		for (int c = 0; c < 3; c++) {
			const int value = interpolate(endpoints[region * 2][c], endpoints[region * 2 + 1][c], weights[indices[i]]);
			pixels[i][c] = bc6_finish(value, p_signed);
		}
	}
	write_block_halves(p_dst, p_pitch, pixels);
}

void decode_bc7(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	int mode_index = 0;
	while (mode_index < 8 && !(p_src[0] & (1 << mode_index))) {
		mode_index++;
	}
	if (mode_index == 8) {
		// The reserved mode decodes to transparent black.
		for (int y = 0; y < 4; y++) {
			memset(p_dst + y * p_pitch, 0, 16);
		}
		return;
	}
	const BC7Mode &mode = BC7_MODES[mode_index];
	BitReader bits(p_src);
	bits.read(mode_index + 1);
	const int partition = int(bits.read(mode.partition_bits));
	const int rotation = int(bits.read(mode.rotation_bits));
	const int index_selection = int(bits.read(mode.index_selection_bits));
	const int endpoint_count = mode.subsets * 2;
	int endpoints[6][4];
	for (int c = 0; c < 3; c++) {
		for (int e = 0; e < endpoint_count; e++) {
			endpoints[e][c] = int(bits.read(mode.color_bits));
		}
	}
	for (int e = 0; e < endpoint_count; e++) {
		endpoints[e][3] = mode.alpha_bits ? int(bits.read(mode.alpha_bits)) : 255;
	}
	int color_bits = mode.color_bits;
	int alpha_bits = mode.alpha_bits;
	if (mode.endpoint_pbits || mode.shared_pbits) {
		int pbits[6];
		if (mode.endpoint_pbits) {
			for (int e = 0; e < endpoint_count; e++) {
				pbits[e] = int(bits.read(1));
			}
		} else {
			for (int s = 0; s < mode.subsets; s++) {
				pbits[s * 2] = pbits[s * 2 + 1] = int(bits.read(1));
			}
		}
		for (int e = 0; e < endpoint_count; e++) {
			for (int c = 0; c < 3; c++) {
				endpoints[e][c] = (endpoints[e][c] << 1) | pbits[e];
			}
			if (mode.alpha_bits) {
				endpoints[e][3] = (endpoints[e][3] << 1) | pbits[e];
			}
		}
		color_bits++;
		if (alpha_bits) {
			alpha_bits++;
		}
	}
	for (int e = 0; e < endpoint_count; e++) {
		for (int c = 0; c < 3; c++) {
			endpoints[e][c] = expand_bits(endpoints[e][c], color_bits);
		}
		if (alpha_bits) {
			endpoints[e][3] = expand_bits(endpoints[e][3], alpha_bits);
		}
	}
	uint8_t indices[16];
	read_indices(bits, mode.index_bits, mode.subsets, partition, indices);
	uint8_t secondary[16] = {};
	if (mode.secondary_index_bits) {
		read_indices(bits, mode.secondary_index_bits, 1, 0, secondary);
	}
	// With the selection bit set, colour takes the secondary (wider) indices and alpha the primary ones.
	const int color_index_bits = index_selection ? mode.secondary_index_bits : mode.index_bits;
	const int alpha_index_bits = mode.secondary_index_bits && !index_selection ? mode.secondary_index_bits : mode.index_bits;
	const uint8_t *color_indices = index_selection ? secondary : indices;
	const uint8_t *alpha_indices = mode.secondary_index_bits && !index_selection ? secondary : indices;
	const int *color_weights = weights_for(color_index_bits);
	const int *alpha_weights = weights_for(alpha_index_bits);
	for (int i = 0; i < 16; i++) {
		const int subset = subset_of(i, mode.subsets, partition);
		const int *e0 = endpoints[subset * 2];
		const int *e1 = endpoints[subset * 2 + 1];
		uint8_t pixel[4];
		for (int c = 0; c < 3; c++) {
			pixel[c] = uint8_t(interpolate(e0[c], e1[c], color_weights[color_indices[i]]));
		}
		pixel[3] = uint8_t(interpolate(e0[3], e1[3], alpha_weights[alpha_indices[i]]));
		if (rotation) {
			const uint8_t swap = pixel[3];
			pixel[3] = pixel[rotation - 1];
			pixel[rotation - 1] = swap;
		}
		memcpy(p_dst + (i / 4) * p_pitch + (i % 4) * 4, pixel, 4);
	}
}

} // namespace bc_block
