#include "modules/bcdec/bc_block_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace test_bc_block {

typedef std::array<uint8_t, 4> RGBA;
typedef std::vector<uint8_t> Bytes;

// Writes fields into a 128-bit little-endian block from bit 0 upwards, as the BPTC formats store them.
struct BitWriter {
	uint8_t bytes[16] = {};
	int position = 0;

	void put(uint32_t p_value, int p_bits) {
		for (int i = 0; i < p_bits; i++, position++) {
			if ((p_value >> i) & 1) {
				bytes[position / 8] |= uint8_t(1 << (position % 8));
			}
		}
	}
};

std::array<RGBA, 16> decode_rgba(void (*p_decode)(const uint8_t *, uint8_t *, int64_t), const Bytes &p_block) {
	std::array<RGBA, 16> pixels;
	p_decode(p_block.data(), pixels[0].data(), 16);
	return pixels;
}

// Two-bit selectors, pixel 0 in the lowest bits.
Bytes selectors_2(const int p_selectors[16]) {
	uint32_t word = 0;
	for (int i = 0; i < 16; i++) {
		word |= uint32_t(p_selectors[i]) << (2 * i);
	}
	return { uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24) };
}

// An interpolated-channel block: two endpoints and three-bit selectors.
Bytes channel_block(uint8_t p_a0, uint8_t p_a1, const int p_selectors[16]) {
	uint64_t word = 0;
	for (int i = 0; i < 16; i++) {
		word |= uint64_t(p_selectors[i]) << (3 * i);
	}
	Bytes block = { p_a0, p_a1 };
	for (int i = 0; i < 6; i++) {
		block.push_back(uint8_t(word >> (8 * i)));
	}
	return block;
}

const int COLUMN_SELECTORS[16] = { 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3 };
const int EIGHT_SELECTORS[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7 };

TEST(BCBlockDecoder, BC1PalettesFromTheEndpointOrder) {
	struct Case {
		const char *name;
		uint16_t c0, c1;
		RGBA expected[4]; // the colour of selectors 0 to 3
	};
	const Case cases[] = {
		{ "four colours when the first endpoint is larger", 0xF800, 0x001F, { { 255, 0, 0, 255 }, { 0, 0, 255, 255 }, { 170, 0, 85, 255 }, { 85, 0, 170, 255 } } },
		{ "three colours and transparent black otherwise", 0x001F, 0xF800, { { 0, 0, 255, 255 }, { 255, 0, 0, 255 }, { 128, 0, 128, 255 }, { 0, 0, 0, 0 } } },
		{ "equal endpoints take the three-colour form", 0x07E0, 0x07E0, { { 0, 255, 0, 255 }, { 0, 255, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 0, 0 } } },
		{ "565 widened by repeating the top bits", 0x8410, 0x0000, { { 132, 130, 132, 255 }, { 0, 0, 0, 255 }, { 88, 87, 88, 255 }, { 44, 43, 44, 255 } } },
	};
	for (const Case &c : cases) {
		Bytes block = { uint8_t(c.c0), uint8_t(c.c0 >> 8), uint8_t(c.c1), uint8_t(c.c1 >> 8) };
		const Bytes selectors = selectors_2(COLUMN_SELECTORS);
		block.insert(block.end(), selectors.begin(), selectors.end());
		const std::array<RGBA, 16> pixels = decode_rgba(bc_block::decode_bc1, block);
		for (int i = 0; i < 16; i++) {
			EXPECT_EQ(pixels[i], c.expected[i % 4]) << c.name << ", pixel " << i;
		}
	}
}

TEST(BCBlockDecoder, BC2TakesExplicitAlphaAndAlwaysFourColours) {
	// Alpha nibble of pixel i is i; the colour endpoints would be the three-colour form in BC1.
	Bytes block = { 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF };
	const std::array<RGBA, 16> pixels = decode_rgba(bc_block::decode_bc2, block);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(pixels[i], (RGBA { 170, 0, 85, uint8_t(i * 17) })) << "pixel " << i;
	}
}

TEST(BCBlockDecoder, InterpolatedChannelsInBothForms) {
	struct Case {
		const char *name;
		uint8_t a0, a1;
		uint8_t expected[8]; // the value of selectors 0 to 7
	};
	const Case cases[] = {
		{ "eight steps when the first endpoint is larger", 255, 0, { 255, 0, 219, 182, 146, 109, 73, 36 } },
		{ "six steps then 0 and 255 otherwise", 0, 255, { 0, 255, 51, 102, 153, 204, 0, 255 } },
		{ "equal endpoints take the six-step form", 100, 100, { 100, 100, 100, 100, 100, 100, 0, 255 } },
	};
	for (const Case &c : cases) {
		const Bytes channel = channel_block(c.a0, c.a1, EIGHT_SELECTORS);
		uint8_t red[16];
		bc_block::decode_bc4(channel.data(), red, 4);
		// BC3: the alpha block first, then a colour block whose endpoints would mean transparency in BC1.
		Bytes bc3 = channel;
		const Bytes colour = { 0x00, 0x00, 0x1F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF };
		bc3.insert(bc3.end(), colour.begin(), colour.end());
		const std::array<RGBA, 16> rgba = decode_rgba(bc_block::decode_bc3, bc3);
		// BC5: red from the first block, green from the second (its selectors run the other way).
		Bytes bc5 = channel;
		const Bytes green = channel_block(c.a1, c.a0, EIGHT_SELECTORS);
		bc5.insert(bc5.end(), green.begin(), green.end());
		uint8_t rg[32];
		bc_block::decode_bc5(bc5.data(), rg, 8);
		for (int i = 0; i < 16; i++) {
			EXPECT_EQ(red[i], c.expected[i % 8]) << c.name << ", BC4 pixel " << i;
			EXPECT_EQ(rgba[i], (RGBA { 0, 0, 170, c.expected[i % 8] })) << c.name << ", BC3 pixel " << i;
			EXPECT_EQ(rg[i * 2], c.expected[i % 8]) << c.name << ", BC5 red " << i;
		}
	}
	// The second BC5 channel decodes on its own endpoints.
	Bytes bc5 = channel_block(0, 0, EIGHT_SELECTORS);
	const Bytes green = channel_block(255, 0, EIGHT_SELECTORS);
	bc5.insert(bc5.end(), green.begin(), green.end());
	uint8_t rg[32];
	bc_block::decode_bc5(bc5.data(), rg, 8);
	EXPECT_EQ(rg[2 * 2 + 1], 219);
	EXPECT_EQ(rg[7 * 2 + 1], 36);
}

TEST(BCBlockDecoder, DestinationPitchIsHonoured) {
	const Bytes block = { 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0 };
	std::vector<uint8_t> grid(3 * 4 * 4 * 4, 0xAB);
	bc_block::decode_bc1(block.data(), grid.data() + 4, 3 * 4 * 4);
	for (int y = 0; y < 4; y++) {
		EXPECT_EQ(grid[y * 48], 0xAB) << "left of the block, row " << y;
		EXPECT_EQ(grid[y * 48 + 4], 255) << "row " << y;
		EXPECT_EQ(grid[y * 48 + 20], 0xAB) << "right of the block, row " << y;
	}
}

// ---- BC7 ----

struct BC7Fields {
	int mode;
	int partition;
	int rotation;
	int index_selection;
	int endpoints[6][4];
	int pbits[6];
	int indices[16];
	int secondary[16];
};

// Widths per mode: subsets, partition, rotation, selection, colour, alpha, endpoint p-bits, shared
// p-bits, index bits, second index bits.
const int BC7_LAYOUT[8][10] = {
	{ 3, 4, 0, 0, 4, 0, 1, 0, 3, 0 },
	{ 2, 6, 0, 0, 6, 0, 0, 1, 3, 0 },
	{ 3, 6, 0, 0, 5, 0, 0, 0, 2, 0 },
	{ 2, 6, 0, 0, 7, 0, 1, 0, 2, 0 },
	{ 1, 0, 2, 1, 5, 6, 0, 0, 2, 3 },
	{ 1, 0, 2, 0, 7, 8, 0, 0, 2, 2 },
	{ 1, 0, 0, 0, 7, 7, 1, 0, 4, 0 },
	{ 2, 6, 0, 0, 5, 5, 1, 0, 2, 0 },
};

// Builds a block whose partition is 0, so that only the first pixel (and, for several subsets, the
// anchors of partition 0: pixel 15, or pixels 3 and 15) have short indices.
Bytes bc7_block(const BC7Fields &p_fields) {
	const int *layout = BC7_LAYOUT[p_fields.mode];
	const int subsets = layout[0];
	BitWriter w;
	w.put(1u << p_fields.mode, p_fields.mode + 1);
	w.put(p_fields.partition, layout[1]);
	w.put(p_fields.rotation, layout[2]);
	w.put(p_fields.index_selection, layout[3]);
	for (int c = 0; c < 3; c++) {
		for (int e = 0; e < subsets * 2; e++) {
			w.put(p_fields.endpoints[e][c], layout[4]);
		}
	}
	for (int e = 0; e < subsets * 2 && layout[5]; e++) {
		w.put(p_fields.endpoints[e][3], layout[5]);
	}
	const int pbit_count = layout[6] ? subsets * 2 : (layout[7] ? subsets : 0);
	for (int i = 0; i < pbit_count; i++) {
		w.put(p_fields.pbits[i], 1);
	}
	const auto anchor = [&](int p_pixel) {
		return p_pixel == 0 || (subsets == 2 && p_pixel == 15) || (subsets == 3 && (p_pixel == 3 || p_pixel == 15));
	};
	for (int i = 0; i < 16; i++) {
		w.put(p_fields.indices[i], anchor(i) ? layout[8] - 1 : layout[8]);
	}
	for (int i = 0; layout[9] && i < 16; i++) {
		w.put(p_fields.secondary[i], i == 0 ? layout[9] - 1 : layout[9]);
	}
	EXPECT_EQ(w.position, 128) << "mode " << p_fields.mode;
	return Bytes(w.bytes, w.bytes + 16);
}

TEST(BCBlockDecoder, BC7EveryMode) {
	struct Case {
		const char *name;
		BC7Fields fields;
		std::vector<std::pair<int, RGBA>> expected;
	};
	const Case cases[] = {
		{ "mode 0: three subsets, 4-bit colour with a p-bit per endpoint",
		        { 0, 0, 0, 0, { { 15, 0, 0 }, { 0, 0, 0 }, { 0, 15, 0 }, { 0, 0, 0 }, { 0, 0, 15 }, { 0, 0, 0 } }, { 1, 0, 1, 0, 0, 0 }, {}, {} },
		        { { 0, { 255, 8, 8, 255 } }, { 2, { 8, 255, 8, 255 } }, { 9, { 0, 0, 247, 255 } }, { 11, { 8, 255, 8, 255 } }, { 15, { 0, 0, 247, 255 } } } },
		{ "mode 1: two subsets, 6-bit colour with a shared p-bit",
		        { 1, 0, 0, 0, { { 63, 0, 0 }, { 0, 0, 0 }, { 0, 0, 63 }, { 0, 0, 0 } }, { 1, 0 }, {}, {} },
		        { { 0, { 255, 2, 2, 255 } }, { 1, { 255, 2, 2, 255 } }, { 3, { 0, 0, 253, 255 } } } },
		{ "mode 2: three subsets, 5-bit colour",
		        { 2, 0, 0, 0, { { 31, 0, 0 }, { 0, 0, 0 }, { 0, 31, 0 }, { 0, 0, 0 }, { 0, 0, 31 }, { 0, 0, 0 } }, {}, {}, {} },
		        { { 0, { 255, 0, 0, 255 } }, { 2, { 0, 255, 0, 255 } }, { 9, { 0, 0, 255, 255 } } } },
		{ "mode 3: two subsets, 7-bit colour with a p-bit per endpoint",
		        { 3, 0, 0, 0, { { 127, 0, 0 }, { 0, 0, 0 }, { 0, 127, 0 }, { 0, 0, 0 } }, { 1, 0, 0, 0 }, {}, {} },
		        { { 0, { 255, 1, 1, 255 } }, { 2, { 0, 254, 0, 255 } } } },
		{ "mode 4: the selection bit gives colour the 3-bit indices",
		        { 4, 0, 0, 1, { { 31, 0, 0, 63 }, { 0, 0, 31, 0 } }, {}, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3 }, { 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7 } },
		        { { 0, { 255, 0, 0, 255 } }, { 5, { 108, 0, 147, 255 } }, { 15, { 0, 0, 255, 0 } } } },
		{ "mode 5: rotation 1 swaps red and alpha",
		        { 5, 0, 1, 0, { { 127, 0, 64, 200 }, { 0, 127, 0, 100 } }, {}, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3 } },
		        { { 0, { 200, 0, 129, 255 } }, { 15, { 100, 255, 0, 0 } } } },
		{ "mode 6: one subset, 4-bit indices",
		        { 6, 0, 0, 0, { { 10, 20, 30, 40 }, { 100, 110, 120, 127 } }, { 1, 0 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, {} },
		        { { 0, { 21, 41, 61, 81 } }, { 8, { 116, 136, 156, 173 } }, { 15, { 200, 220, 240, 254 } } } },
		{ "mode 7: two subsets, 5-bit colour and alpha with p-bits",
		        { 7, 0, 0, 0, { { 31, 0, 0, 16 }, { 0, 0, 0, 0 }, { 0, 0, 31, 31 }, { 0, 0, 0, 0 } }, { 1, 0, 0, 0 }, {}, {} },
		        { { 0, { 255, 4, 4, 134 } }, { 3, { 0, 0, 251, 251 } } } },
	};
	for (const Case &c : cases) {
		const std::array<RGBA, 16> pixels = decode_rgba(bc_block::decode_bc7, bc7_block(c.fields));
		for (const std::pair<int, RGBA> &e : c.expected) {
			EXPECT_EQ(pixels[e.first], e.second) << c.name << ", pixel " << e.first;
		}
	}
}

TEST(BCBlockDecoder, BC7ReservedModeIsTransparentBlack) {
	Bytes block(16, 0xFF);
	block[0] = 0;
	const std::array<RGBA, 16> pixels = decode_rgba(bc_block::decode_bc7, block);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(pixels[i], (RGBA { 0, 0, 0, 0 })) << "pixel " << i;
	}
}

// ---- BC6H ----

typedef std::array<uint16_t, 3> RGBHalf;

std::array<RGBHalf, 16> decode_bc6h(const Bytes &p_block, bool p_signed) {
	std::array<RGBHalf, 16> pixels;
	bc_block::decode_bc6h(p_block.data(), reinterpret_cast<uint8_t *>(pixels.data()), 4 * 6, p_signed);
	return pixels;
}

TEST(BCBlockDecoder, BC6HHandMadeBlocks) {
	struct Case {
		const char *name;
		Bytes block;
		bool is_signed;
		std::vector<std::pair<int, RGBHalf>> expected;
	};
	// Mode 0x03: ten-bit endpoints, untransformed; red 0 and 1023, pixel i has index i (pixel 0 three bits).
	BitWriter plain;
	plain.put(0x03, 5);
	plain.put(0, 10), plain.put(0, 10), plain.put(0, 10);
	plain.put(1023, 10), plain.put(1023, 10), plain.put(1023, 10);
	for (int i = 0; i < 16; i++) {
		plain.put(i, i == 0 ? 3 : 4);
	}
	// The same mode, signed: endpoints -512 and 511 saturate to the largest magnitude.
	BitWriter signed_ends;
	signed_ends.put(0x03, 5);
	signed_ends.put(0x200, 10), signed_ends.put(0, 10), signed_ends.put(0, 10);
	signed_ends.put(0x1FF, 10), signed_ends.put(0, 10), signed_ends.put(0, 10);
	for (int i = 0; i < 16; i++) {
		signed_ends.put(i == 15 ? 15 : 0, i == 0 ? 3 : 4);
	}
	const Case cases[] = {
		{ "untransformed ten-bit endpoints", Bytes(plain.bytes, plain.bytes + 16), false,
		        { { 0, { 0, 0, 0 } }, { 8, { 0x41DF, 0x41DF, 0x41DF } }, { 15, { 0x7BFF, 0x7BFF, 0x7BFF } } } },
		{ "unsigned reading of the same bits", Bytes(signed_ends.bytes, signed_ends.bytes + 16), false,
		        { { 0, { 0x3E0F, 0, 0 } } } },
		{ "signed endpoints saturate", Bytes(signed_ends.bytes, signed_ends.bytes + 16), true,
		        { { 0, { 0xFBFF, 0, 0 } }, { 15, { 0x7BFF, 0, 0 } } } },
		// Mode 0x0F stores the top six bits of each base reversed: the first one read is bit 15.
		{ "reversed high bits of the sixteen-bit mode", { 0x0F, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, false,
		        { { 0, { 0x3E00, 0, 0 } }, { 15, { 0x3E00, 0, 0 } } } },
		// Mode 0x00, two regions: red base all ones, deltas zero.
		{ "two-region base of all ones", { 0xE0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, false,
		        { { 0, { 0x7BFF, 0, 0 } }, { 15, { 0x7BFF, 0, 0 } } } },
		// Red base 5 and a delta of -1 for the second endpoint; pixel 1 takes index 7.
		{ "signed delta added to the base", { 0xA0, 0, 0, 0, 0xF8, 0, 0, 0, 0, 0, 0x70, 0, 0, 0, 0, 0 }, false,
		        { { 0, { 0xAA, 0, 0 } }, { 1, { 0x8B, 0, 0 } } } },
	};
	for (const Case &c : cases) {
		const std::array<RGBHalf, 16> pixels = decode_bc6h(c.block, c.is_signed);
		for (const std::pair<int, RGBHalf> &e : c.expected) {
			EXPECT_EQ(pixels[e.first], e.second) << c.name << ", pixel " << e.first;
		}
	}
}

TEST(BCBlockDecoder, BC6HEveryOtherModeMatchesAnIndependentDecode) {
	// Blocks of the remaining modes with the pixels 0, 5 and 15 they decode to, made once and checked
	// against an independent decoder.
	struct Case {
		int mode;
		Bytes block;
		uint16_t expected[9];
	};
	const Case cases[] = {
		{ 0x01, { 0xB9, 0x72, 0x49, 0x9B, 0xFA, 0x12, 0x1E, 0x83, 0x6B, 0x2A, 0xC1, 0x57, 0x26, 0xEE, 0x7D, 0x6B }, { 0x14D4, 0x11EC, 0x4B14, 0x23FA, 0x0A81, 0x3263, 0x0E65, 0x24F6, 0x43CC } },
		{ 0x02, { 0xA2, 0x93, 0xFE, 0xAE, 0xD2, 0x72, 0x48, 0xB7, 0x62, 0xE3, 0xAB, 0x58, 0x05, 0xF0, 0x76, 0x5A }, { 0x096F, 0x1EE6, 0x14C3, 0x096F, 0x1EE6, 0x14C3, 0x096F, 0x1EE6, 0x14C3 } },
		{ 0x06, { 0x66, 0x65, 0x66, 0x64, 0x1A, 0x7B, 0xA2, 0x66, 0x0F, 0x30, 0x11, 0xFC, 0x35, 0x70, 0x29, 0x1C }, { 0x3122, 0x0C61, 0x128E, 0x3140, 0x0C14, 0x121F, 0x318E, 0x0D2B, 0x1241 } },
		{ 0x0A, { 0xCA, 0x17, 0xB2, 0xD8, 0x42, 0x84, 0x5D, 0xE8, 0x2A, 0x5B, 0xC5, 0x39, 0x88, 0x8A, 0xC7, 0x80 }, { 0x0B77, 0x158D, 0x15EE, 0x0B88, 0x1595, 0x1611, 0x0BDA, 0x1596, 0x1649 } },
		{ 0x0E, { 0x4E, 0x8B, 0x6B, 0xD5, 0x21, 0x0F, 0xE8, 0xBD, 0x5A, 0xE5, 0x75, 0xA9, 0x95, 0xD0, 0xE7, 0x84 }, { 0x160D, 0x3431, 0x389F, 0x169D, 0x3431, 0x37EC, 0x18DC, 0x326B, 0x3A12 } },
		{ 0x12, { 0x72, 0x82, 0x88, 0xCE, 0x7A, 0x81, 0xF1, 0x3F, 0xB2, 0x85, 0xE0, 0xE0, 0xF1, 0xED, 0x42, 0xEC }, { 0x0972, 0x087A, 0x3222, 0x0849, 0x094B, 0x3210, 0x12B1, 0x0B56, 0x3546 } },
		{ 0x16, { 0xF6, 0x23, 0xF7, 0x77, 0x38, 0xBF, 0xF3, 0x18, 0x65, 0xE2, 0x7C, 0x29, 0xFD, 0xAA, 0xD5, 0x39 }, { 0x10B0, 0x4523, 0x19C1, 0x11B1, 0x247E, 0x1799, 0x087A, 0x730A, 0x20B2 } },
		{ 0x1A, { 0x1A, 0x47, 0x0E, 0xCC, 0xB0, 0x2E, 0x6C, 0xE5, 0x12, 0x44, 0xF0, 0x04, 0xA2, 0x16, 0xCD, 0x42 }, { 0x1B5E, 0x0DCE, 0x31A6, 0x1F97, 0x1203, 0x39CA, 0x1FA8, 0x119A, 0x3B4A } },
		{ 0x1E, { 0x5E, 0xA0, 0x4E, 0x87, 0xC2, 0x34, 0x4A, 0x72, 0x80, 0xAC, 0x2D, 0x45, 0x58, 0xCD, 0x04, 0xFE }, { 0x16D3, 0x2F59, 0x21C1, 0x04D8, 0x3928, 0x06C8, 0x14D7, 0x3F9A, 0x43F6 } },
		{ 0x07, { 0x47, 0x09, 0x03, 0x04, 0xBB, 0x81, 0x8D, 0xFA, 0x30, 0x83, 0x79, 0x3E, 0xEF, 0x72, 0x1B, 0xA8 }, { 0x0482, 0x0064, 0x1766, 0x0612, 0x0375, 0x1716, 0x06BF, 0x04C9, 0x16F4 } },
		{ 0x0B, { 0xAB, 0x88, 0xAE, 0x3E, 0x7D, 0x43, 0x00, 0x74, 0xCC, 0x11, 0xBF, 0xEE, 0x80, 0xE5, 0x89, 0x17 }, { 0x0378, 0x0A9A, 0x1408, 0x0492, 0x0AA0, 0x13CB, 0x0250, 0x0A95, 0x1448 } },
	};
	for (const Case &c : cases) {
		const std::array<RGBHalf, 16> pixels = decode_bc6h(c.block, false);
		const int sampled[3] = { 0, 5, 15 };
		for (int s = 0; s < 3; s++) {
			for (int channel = 0; channel < 3; channel++) {
				EXPECT_EQ(pixels[sampled[s]][channel], c.expected[s * 3 + channel]) << "mode " << c.mode << ", pixel " << sampled[s] << ", channel " << channel;
			}
		}
	}
}

TEST(BCBlockDecoder, BC6HReservedModesAreBlack) {
	for (const uint8_t code : { 0x13, 0x17, 0x1B, 0x1F }) {
		Bytes block(16, 0xFF);
		block[0] = uint8_t(0xE0 | code);
		for (const bool is_signed : { false, true }) {
			const std::array<RGBHalf, 16> pixels = decode_bc6h(block, is_signed);
			for (int i = 0; i < 16; i++) {
				EXPECT_EQ(pixels[i], (RGBHalf { 0, 0, 0 })) << "prefix " << int(code) << ", pixel " << i;
			}
		}
	}
}

} // namespace test_bc_block
