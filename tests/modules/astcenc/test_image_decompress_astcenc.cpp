#include "modules/astcenc/image_decompress_astcenc.h"
#include "modules/astcenc/register_types.h"

#include "core/io/image.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_image_decompress_astcenc {

typedef std::vector<uint8_t> Bytes;

struct AstcencSlot {
	AstcencSlot() { initialize_astcenc_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	~AstcencSlot() { Image::_image_decompress_astc = nullptr; }
};

// A constant-colour block (the void-extent form, no extent given) of four 16-bit components: UNORM16
// for a low-dynamic-range block, half floats for an HDR one.
Bytes constant_block(bool p_hdr, uint16_t p_r, uint16_t p_g, uint16_t p_b, uint16_t p_a) {
	Bytes block = { 0xFC, uint8_t(p_hdr ? 0xFF : 0xFD), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
	for (const uint16_t v : { p_r, p_g, p_b, p_a }) {
		block.push_back(uint8_t(v));
		block.push_back(uint8_t(v >> 8));
	}
	return block;
}

// An image whose every level is filled with its own block.
Ref<Image> image_of_levels(int p_w, int p_h, bool p_mipmaps, Image::Format p_format, const std::vector<Bytes> &p_level_blocks) {
	Vector<uint8_t> bytes;
	bytes.resize(Image::get_image_data_size(p_w, p_h, p_format, p_mipmaps));
	const int levels = p_mipmaps ? Image::get_image_required_mipmaps(p_w, p_h, p_format) : 0;
	for (int level = 0; level <= levels; level++) {
		const int64_t start = Image::get_image_mipmap_offset(p_w, p_h, p_format, level);
		const int64_t end = level == levels ? bytes.size() : Image::get_image_mipmap_offset(p_w, p_h, p_format, level + 1);
		const Bytes &block = p_level_blocks[MIN(size_t(level), p_level_blocks.size() - 1)];
		for (int64_t at = start; at < end; at += 16) {
			memcpy(bytes.ptrw() + at, block.data(), 16);
		}
	}
	return Image::create_from_data(p_w, p_h, p_mipmaps, p_format, bytes);
}

TEST(ImageDecompressAstcenc, ModuleFillsTheSlotAtTheSceneLevelOnly) {
	initialize_astcenc_module(MODULE_INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(Image::_image_decompress_astc, nullptr);
	AstcencSlot slot;
	EXPECT_EQ(Image::_image_decompress_astc, &_decompress_astc);
}

TEST(ImageDecompressAstcenc, LowDynamicRangeFormatsToRGBA8) {
	AstcencSlot slot;
	for (const Image::Format format : { Image::FORMAT_ASTC_4x4, Image::FORMAT_ASTC_8x8 }) {
		const Ref<Image> image = image_of_levels(8, 8, false, format, { constant_block(false, 0xFFFF, 0, 0x8080, 0xFFFF) });
		ASSERT_EQ(image->decompress(), OK);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		EXPECT_EQ(image->get_width(), 8);
		const Vector<uint8_t> data = image->get_data();
		ASSERT_EQ(data.size(), 8 * 8 * 4);
		for (int64_t i = 0; i < data.size(); i += 4) {
			ASSERT_EQ(Bytes(data.ptr() + i, data.ptr() + i + 4), (Bytes { 255, 0, 128, 255 })) << Image::get_format_name(format).utf8().get_data() << ", pixel " << i / 4;
		}
	}
}

TEST(ImageDecompressAstcenc, HighDynamicRangeLevelsToHalfFloats) {
	AstcencSlot slot;
	// 16 × 16 with every level down to 1 × 1, each level one colour: 1.0, 2.0, 0.5, 4.0 and 0.25 in red.
	const uint16_t reds[5] = { 0x3C00, 0x4000, 0x3800, 0x4400, 0x3400 };
	for (const Image::Format format : { Image::FORMAT_ASTC_4x4_HDR, Image::FORMAT_ASTC_8x8_HDR }) {
		std::vector<Bytes> blocks;
		for (const uint16_t red : reds) {
			blocks.push_back(constant_block(true, red, 0x3C00, 0, 0x3C00));
		}
		const Ref<Image> image = image_of_levels(16, 16, true, format, blocks);
		ASSERT_FALSE(image->is_empty());
		ASSERT_EQ(image->decompress(), OK);
		ASSERT_EQ(image->get_format(), Image::FORMAT_RGBAH);
		ASSERT_TRUE(image->has_mipmaps());
		ASSERT_EQ(image->get_mipmap_count(), 4);
		const Vector<uint8_t> data = image->get_data();
		for (int level = 0; level < 5; level++) {
			int64_t offset, size;
			image->get_mipmap_offset_and_size(level, offset, size);
			for (int64_t at = offset; at < offset + size; at += 8) {
				uint16_t pixel[4];
				memcpy(pixel, data.ptr() + at, 8);
				ASSERT_EQ(pixel[0], reds[level]) << Image::get_format_name(format).utf8().get_data() << ", level " << level;
				ASSERT_EQ(pixel[1], 0x3C00);
				ASSERT_EQ(pixel[2], 0);
				ASSERT_EQ(pixel[3], 0x3C00);
			}
		}
	}
}

TEST(ImageDecompressAstcenc, LevelsOffTheEightByteGridAreRefused) {
	AstcencSlot slot;
	// 6 × 6 RGBA8 levels start at bytes 0, 144 and 180: the last is off the grid the library is given.
	const Ref<Image> image = image_of_levels(6, 6, true, Image::FORMAT_ASTC_4x4, { constant_block(false, 0xFFFF, 0, 0, 0xFFFF) });
	const Vector<uint8_t> before = image->get_data();
	ReportCapture capture;
	EXPECT_EQ(image->decompress(), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"destination_offset % 8 != 0\" is true.");
	EXPECT_EQ(image->get_format(), Image::FORMAT_ASTC_4x4);
	EXPECT_EQ(image->get_data(), before);
}

TEST(ImageDecompressAstcenc, OtherFormatsAreRefusedAndLeftAlone) {
	for (const Image::Format format : { Image::FORMAT_RGBA8, Image::FORMAT_DXT1, Image::FORMAT_ETC2_RGB8 }) {
		const Ref<Image> image = Image::create_empty(4, 4, false, format);
		const Vector<uint8_t> before = image->get_data();
		ReportCapture capture;
		_decompress_astc(image.ptr());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "astcenc: Cannot decompress Image with a non-ASTC format: " + std::string(Image::get_format_name(format).utf8().get_data()) + ".");
		EXPECT_EQ(image->get_format(), format);
		EXPECT_EQ(image->get_data(), before);
	}
}

} // namespace test_image_decompress_astcenc
