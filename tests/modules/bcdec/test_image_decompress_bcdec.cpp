#include "modules/bcdec/image_decompress_bcdec.h"
#include "modules/bcdec/register_types.h"

#include "core/io/image.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_image_decompress_bcdec {

typedef std::vector<uint8_t> Bytes;

// Fills the module's slots for one test and empties them afterwards.
struct BcdecSlots {
	BcdecSlots() { initialize_bcdec_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	~BcdecSlots() {
		Image::_image_decompress_bc = nullptr;
		Image::_image_decompress_bptc = nullptr;
	}
};

Ref<Image> image_of(int p_w, int p_h, bool p_mipmaps, Image::Format p_format, const Bytes &p_bytes) {
	Vector<uint8_t> v;
	v.resize(p_bytes.size());
	memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	return Image::create_from_data(p_w, p_h, p_mipmaps, p_format, v);
}

// A BC1 block of one opaque colour (565 endpoints both p_color, every selector 0).
Bytes solid_bc1(uint16_t p_color) {
	return { uint8_t(p_color), uint8_t(p_color >> 8), uint8_t(p_color), uint8_t(p_color >> 8), 0, 0, 0, 0 };
}

Bytes repeat(const Bytes &p_block, int p_count) {
	Bytes out;
	for (int i = 0; i < p_count; i++) {
		out.insert(out.end(), p_block.begin(), p_block.end());
	}
	return out;
}

TEST(ImageDecompressBcdec, ModuleFillsBothSlotsAtTheSceneLevelOnly) {
	initialize_bcdec_module(MODULE_INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(Image::_image_decompress_bc, nullptr);
	{
		BcdecSlots slots;
		EXPECT_EQ(Image::_image_decompress_bc, &image_decompress_bcdec);
		EXPECT_EQ(Image::_image_decompress_bptc, &image_decompress_bcdec);
		uninitialize_bcdec_module(MODULE_INITIALIZATION_LEVEL_SCENE);
		EXPECT_EQ(Image::_image_decompress_bc, &image_decompress_bcdec) << "the slots stay filled";
	}
}

TEST(ImageDecompressBcdec, SizesAreAlignedToWholeBlocks) {
	BcdecSlots slots;
	const struct {
		int w, h, aligned_w, aligned_h;
	} cases[] = { { 6, 6, 8, 8 }, { 16, 18, 16, 20 }, { 1, 1, 4, 4 }, { 8, 4, 8, 4 } };
	for (const auto &c : cases) {
		const int blocks = ((c.w + 3) / 4) * ((c.h + 3) / 4);
		const Ref<Image> image = image_of(c.w, c.h, false, Image::FORMAT_DXT1, repeat(solid_bc1(0xF800), blocks));
		ASSERT_EQ(image->decompress(), OK);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		EXPECT_EQ(image->get_width(), c.aligned_w) << c.w << "x" << c.h;
		EXPECT_EQ(image->get_height(), c.aligned_h) << c.w << "x" << c.h;
		EXPECT_EQ(image->get_data_size(), int64_t(c.aligned_w) * c.aligned_h * 4);
		const Vector<uint8_t> data = image->get_data();
		for (int64_t i = 0; i < data.size(); i += 4) {
			ASSERT_EQ(data[i], 255) << "pixel " << i / 4;
			ASSERT_EQ(data[i + 3], 255) << "pixel " << i / 4;
		}
	}
}

TEST(ImageDecompressBcdec, EveryMipmapLevelIsDecodedAndSmallLevelsAreCut) {
	BcdecSlots slots;
	// 8 × 8 with levels 8, 4, 2 and 1: four blocks, then one per level, each level its own colour.
	const uint16_t colors[4] = { 0xF800, 0x07E0, 0x001F, 0xFFFF };
	const uint8_t expected[4][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
	Bytes bytes = repeat(solid_bc1(colors[0]), 4);
	for (int level = 1; level < 4; level++) {
		const Bytes block = solid_bc1(colors[level]);
		bytes.insert(bytes.end(), block.begin(), block.end());
	}
	const Ref<Image> image = image_of(8, 8, true, Image::FORMAT_DXT1, bytes);
	ASSERT_EQ(image->decompress(), OK);
	ASSERT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	ASSERT_TRUE(image->has_mipmaps());
	EXPECT_EQ(image->get_data_size(), (64 + 16 + 4 + 1) * 4);
	const Vector<uint8_t> data = image->get_data();
	for (int level = 0; level < 4; level++) {
		int64_t offset, size;
		image->get_mipmap_offset_and_size(level, offset, size);
		for (int64_t i = offset; i < offset + size; i += 4) {
			EXPECT_EQ(data[i], expected[level][0]) << "level " << level << ", byte " << i;
			EXPECT_EQ(data[i + 1], expected[level][1]) << "level " << level << ", byte " << i;
			EXPECT_EQ(data[i + 2], expected[level][2]) << "level " << level << ", byte " << i;
		}
	}
}

TEST(ImageDecompressBcdec, OutputFormatsByFamily) {
	BcdecSlots slots;
	// BC4 / BC5 channel blocks with both endpoints 200 and every selector 0.
	const Bytes channel = { 200, 200, 0, 0, 0, 0, 0, 0 };
	Bytes bc5 = channel;
	const Bytes green = { 90, 90, 0, 0, 0, 0, 0, 0 };
	bc5.insert(bc5.end(), green.begin(), green.end());
	// BC3 with alpha 77 over opaque red.
	Bytes bc3 = { 77, 77, 0, 0, 0, 0, 0, 0 };
	const Bytes red = solid_bc1(0xF800);
	bc3.insert(bc3.end(), red.begin(), red.end());
	// BC6H mode 0x03: red endpoints 0x200 and 0x1FF, every index 0.
	const Bytes bc6h = { 0x03, 0x40, 0x00, 0x00, 0xF8, 0x0F, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0 };
	// BC7 mode 6 with both endpoints (254, 254, 254, 254) after their p-bits.
	const Bytes bc7 = { 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0, 0, 0, 0, 0, 0, 0 };

	const struct {
		const char *name;
		Image::Format format;
		Bytes block;
		Image::Format output;
		Bytes first_pixel;
	} cases[] = {
		{ "BC4 to R8", Image::FORMAT_RGTC_R, channel, Image::FORMAT_R8, { 200 } },
		{ "BC5 to RG8", Image::FORMAT_RGTC_RG, bc5, Image::FORMAT_RG8, { 200, 90 } },
		{ "BC3 to RGBA8", Image::FORMAT_DXT5, bc3, Image::FORMAT_RGBA8, { 255, 0, 0, 77 } },
		{ "BC3 with alpha moved into green", Image::FORMAT_DXT5_RA_AS_RG, bc3, Image::FORMAT_RGBA8, { 255, 77, 0, 255 } },
		{ "signed BC6H to half floats", Image::FORMAT_BPTC_RGBF, bc6h, Image::FORMAT_RGBH, { 0xFF, 0xFB, 0, 0, 0, 0 } },
		{ "unsigned BC6H to half floats", Image::FORMAT_BPTC_RGBFU, bc6h, Image::FORMAT_RGBH, { 0x0F, 0x3E, 0, 0, 0, 0 } },
		{ "BC7 to RGBA8", Image::FORMAT_BPTC_RGBA, bc7, Image::FORMAT_RGBA8, { 254, 254, 254, 254 } },
	};
	for (const auto &c : cases) {
		const Ref<Image> image = image_of(4, 4, false, c.format, c.block);
		ASSERT_EQ(image->decompress(), OK) << c.name;
		EXPECT_EQ(image->get_format(), c.output) << c.name;
		const Vector<uint8_t> data = image->get_data();
		ASSERT_EQ(data.size(), int64_t(16 * c.first_pixel.size())) << c.name;
		EXPECT_EQ(Bytes(data.ptr(), data.ptr() + c.first_pixel.size()), c.first_pixel) << c.name;
		EXPECT_EQ(Bytes(data.ptr() + data.size() - c.first_pixel.size(), data.ptr() + data.size()), c.first_pixel) << c.name << ", last pixel";
	}
}

TEST(ImageDecompressBcdec, OtherFormatsAreRefusedAndLeftAlone) {
	for (const Image::Format format : { Image::FORMAT_RGBA8, Image::FORMAT_ETC2_RGB8, Image::FORMAT_ASTC_4x4 }) {
		const Ref<Image> image = Image::create_empty(4, 4, false, format);
		const Vector<uint8_t> before = image->get_data();
		ReportCapture capture;
		image_decompress_bcdec(image.ptr());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "bcdec: Can't decompress unknown format: " + std::string(Image::get_format_name(format).utf8().get_data()) + ".");
		EXPECT_EQ(image->get_format(), format);
		EXPECT_EQ(image->get_data(), before);
	}
}

} // namespace test_image_decompress_bcdec
