#include "modules/etcpak/etc_block_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace test_etc_block {

typedef std::array<uint8_t, 4> RGBA;
typedef std::vector<uint8_t> Bytes;

// Selector words where pixel (x, y) takes selector y: most significant bits 0xCCCC, least 0xAAAA.
const uint8_t ROW_SELECTORS[4] = { 0xCC, 0xCC, 0xAA, 0xAA };

Bytes colour_block(uint8_t p_b0, uint8_t p_b1, uint8_t p_b2, uint8_t p_b3, const uint8_t p_low[4]) {
	return { p_b0, p_b1, p_b2, p_b3, p_low[0], p_low[1], p_low[2], p_low[3] };
}

// pixels[y][x]
std::array<std::array<RGBA, 4>, 4> decode(void (*p_decode)(const uint8_t *, uint8_t *, int64_t), const Bytes &p_block) {
	std::array<std::array<RGBA, 4>, 4> pixels;
	p_decode(p_block.data(), pixels[0][0].data(), 16);
	return pixels;
}

TEST(ETCBlockDecoder, ColourModes) {
	const uint8_t zero[4] = { 0, 0, 0, 0 };
	struct Case {
		const char *name;
		Bytes block;
		RGBA expected[4][4]; // [y][x]
	};
	const auto grey = [](uint8_t v) { return RGBA { v, v, v, 255 }; };
	const Case cases[] = {
		// Individual mode, side-by-side halves: left base 136 with table 0 (2, 8), right 68 with table 7 (47, 183).
		{ "individual, side by side", colour_block(0x84, 0x84, 0x84, 0x1C, ROW_SELECTORS),
		        { { grey(138), grey(138), grey(115), grey(115) }, { grey(144), grey(144), grey(251), grey(251) },
		                { grey(134), grey(134), grey(21), grey(21) }, { grey(128), grey(128), grey(0), grey(0) } } },
		// Differential mode, stacked halves: top 16 (132) with table 1, bottom 16 - 1 (123) with table 2.
		{ "differential, flipped", colour_block(0x87, 0x87, 0x87, 0x2B, zero),
		        { { grey(137), grey(137), grey(137), grey(137) }, { grey(137), grey(137), grey(137), grey(137) },
		                { grey(132), grey(132), grey(132), grey(132) }, { grey(132), grey(132), grey(132), grey(132) } } },
		// Red overflow: T mode with colours (13, 2, 3) and (8, 8, 8) in four bits and distance 16.
		{ "T mode", colour_block(0xF9, 0x23, 0x88, 0x87, ROW_SELECTORS),
		        { { { 221, 34, 51, 255 }, { 221, 34, 51, 255 }, { 221, 34, 51, 255 }, { 221, 34, 51, 255 } },
		                { grey(152), grey(152), grey(152), grey(152) }, { grey(136), grey(136), grey(136), grey(136) },
		                { grey(120), grey(120), grey(120), grey(120) } } },
		// Green overflow: H mode with colours 4 and 8 in four bits; the first orders below, distance 11.
		{ "H mode", colour_block(0x22, 0x06, 0x44, 0x43, ROW_SELECTORS),
		        { { grey(79), grey(79), grey(79), grey(79) }, { grey(57), grey(57), grey(57), grey(57) },
		                { grey(147), grey(147), grey(147), grey(147) }, { grey(125), grey(125), grey(125), grey(125) } } },
	};
	for (const Case &c : cases) {
		const auto pixels = decode(etc_block::decode_rgb, c.block);
		for (int y = 0; y < 4; y++) {
			for (int x = 0; x < 4; x++) {
				EXPECT_EQ(pixels[y][x], c.expected[y][x]) << c.name << " at " << x << ", " << y;
			}
		}
	}
}

TEST(ETCBlockDecoder, PlanarModeExtrapolatesFromThreeColours) {
	// Blue overflow: origin (32, 64, 32) in 6/7/6 bits, red falling to 0 at the right, green to 0 at the bottom.
	const uint8_t low[4] = { 0x81, 0x04, 0x00, 0x20 };
	const auto pixels = decode(etc_block::decode_rgb, colour_block(0x41, 0x01, 0x04, 0x02, low));
	const uint8_t red[4] = { 130, 98, 65, 33 };
	const uint8_t green[4] = { 129, 97, 65, 32 };
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			EXPECT_EQ(pixels[y][x], (RGBA { red[x], green[y], 130, 255 })) << x << ", " << y;
		}
	}
}

// An EAC block: base, multiplier, table, and selector i % 8 for pixel i (pixels down each column).
Bytes eac_block(uint8_t p_base, uint8_t p_multiplier, uint8_t p_table) {
	return { p_base, uint8_t(p_multiplier << 4 | p_table), 0x05, 0x39, 0x77, 0x05, 0x39, 0x77 };
}

TEST(ETCBlockDecoder, EACAlphaOverTheColourBlock) {
	struct Case {
		const char *name;
		Bytes alpha;
		uint8_t expected[8]; // the alpha of selectors 0 to 7
	};
	const Case cases[] = {
		{ "table 0 times 2 around 128", eac_block(128, 2, 0), { 122, 116, 110, 98, 132, 138, 144, 156 } },
		{ "a zero multiplier keeps the base", eac_block(77, 0, 5), { 77, 77, 77, 77, 77, 77, 77, 77 } },
		{ "clamped at both ends", eac_block(250, 15, 0), { 205, 160, 115, 25, 255, 255, 255, 255 } },
	};
	const uint8_t zero[4] = { 0, 0, 0, 0 };
	for (const Case &c : cases) {
		Bytes block = c.alpha;
		const Bytes colour = colour_block(0x87, 0x87, 0x87, 0x2B, zero);
		block.insert(block.end(), colour.begin(), colour.end());
		const auto pixels = decode(etc_block::decode_rgba, block);
		for (int y = 0; y < 4; y++) {
			for (int x = 0; x < 4; x++) {
				const uint8_t v = y < 2 ? 137 : 132;
				EXPECT_EQ(pixels[y][x], (RGBA { v, v, v, c.expected[(x * 4 + y) % 8] })) << c.name << " at " << x << ", " << y;
			}
		}
	}
}

TEST(ETCBlockDecoder, EACElevenBitChannels) {
	struct Case {
		const char *name;
		Bytes block;
		uint8_t expected[8]; // the 8-bit value of selectors 0 to 7
	};
	const Case cases[] = {
		// 11-bit values 1028 + 16 × modifier, rounded to 8 bits.
		{ "table 0 times 2 around 128", eac_block(128, 2, 0), { 122, 116, 110, 98, 132, 138, 144, 156 } },
		// A zero multiplier moves by the modifier itself in 11 bits (one eighth of a step).
		{ "zero multiplier", eac_block(128, 0, 0), { 128, 127, 127, 126, 128, 129, 129, 130 } },
		{ "clamped at zero", eac_block(0, 15, 0), { 0, 0, 0, 0, 30, 75, 120, 210 } },
	};
	for (const Case &c : cases) {
		const auto red = decode(etc_block::decode_r11, c.block);
		Bytes two = c.block;
		const Bytes green = eac_block(0, 0, 0);
		two.insert(two.end(), green.begin(), green.end());
		const auto rg = decode(etc_block::decode_rg11, two);
		for (int y = 0; y < 4; y++) {
			for (int x = 0; x < 4; x++) {
				const uint8_t v = c.expected[(x * 4 + y) % 8];
				EXPECT_EQ(red[y][x], (RGBA { v, 0, 0, 255 })) << c.name << " R11 at " << x << ", " << y;
				EXPECT_EQ(rg[y][x][0], v) << c.name << " RG11 red at " << x << ", " << y;
			}
		}
	}
	// The second channel of RG11 comes from the second block, here clamped at the top.
	Bytes two = eac_block(128, 2, 0);
	const Bytes green = eac_block(255, 15, 0);
	two.insert(two.end(), green.begin(), green.end());
	const auto rg = decode(etc_block::decode_rg11, two);
	EXPECT_EQ(rg[3][0][1], 30);
	EXPECT_EQ(rg[0][1][1], 255);
}

} // namespace test_etc_block
