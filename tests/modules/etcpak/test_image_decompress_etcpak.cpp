#include "modules/etcpak/image_decompress_etcpak.h"
#include "modules/etcpak/register_types.h"

#include "core/io/image.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_image_decompress_etcpak {

typedef std::vector<uint8_t> Bytes;

struct EtcpakSlots {
	EtcpakSlots() { initialize_etcpak_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	~EtcpakSlots() {
		Image::_image_decompress_etc1 = nullptr;
		Image::_image_decompress_etc2 = nullptr;
	}
};

Ref<Image> image_of(int p_w, int p_h, bool p_mipmaps, Image::Format p_format, const Bytes &p_bytes) {
	Vector<uint8_t> v;
	v.resize(p_bytes.size());
	memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	return Image::create_from_data(p_w, p_h, p_mipmaps, p_format, v);
}

Bytes repeat(const Bytes &p_block, int p_count) {
	Bytes out;
	for (int i = 0; i < p_count; i++) {
		out.insert(out.end(), p_block.begin(), p_block.end());
	}
	return out;
}

// Differential colour block: base 16 (132) and 15 (123) stacked, tables 1 and 2, every selector 0:
// the top half 137, the bottom half 132.
const Bytes COLOUR = { 0x87, 0x87, 0x87, 0x2B, 0, 0, 0, 0 };
// EAC block with base 60, a zero multiplier and every selector 0 (modifier -3): alpha 60, or 11-bit 481
// (8-bit 60).
const Bytes FLAT_EAC = { 60, 0x00, 0, 0, 0, 0, 0, 0 };

TEST(ImageDecompressEtcpak, ModuleFillsBothSlotsAtTheSceneLevelOnly) {
	initialize_etcpak_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(Image::_image_decompress_etc1, nullptr);
	EtcpakSlots slots;
	EXPECT_EQ(Image::_image_decompress_etc1, &_decompress_etc);
	EXPECT_EQ(Image::_image_decompress_etc2, &_decompress_etc);
}

TEST(ImageDecompressEtcpak, EveryDecodedFormatEndsAsRGBA8) {
	EtcpakSlots slots;
	Bytes rgba = FLAT_EAC;
	rgba.insert(rgba.end(), COLOUR.begin(), COLOUR.end());
	Bytes rg11 = FLAT_EAC;
	// 11-bit 1601, which rounds to 199.
	const Bytes green = { 200, 0x00, 0, 0, 0, 0, 0, 0 };
	rg11.insert(rg11.end(), green.begin(), green.end());
	const struct {
		const char *name;
		Image::Format format;
		Bytes block;
		Bytes top_left, bottom_right;
	} cases[] = {
		{ "ETC1", Image::FORMAT_ETC, COLOUR, { 137, 137, 137, 255 }, { 132, 132, 132, 255 } },
		{ "ETC2 RGB", Image::FORMAT_ETC2_RGB8, COLOUR, { 137, 137, 137, 255 }, { 132, 132, 132, 255 } },
		{ "R11 to four channels", Image::FORMAT_ETC2_R11, FLAT_EAC, { 60, 0, 0, 255 }, { 60, 0, 0, 255 } },
		{ "RG11", Image::FORMAT_ETC2_RG11, rg11, { 60, 199, 0, 255 }, { 60, 199, 0, 255 } },
		{ "RGBA", Image::FORMAT_ETC2_RGBA8, rgba, { 137, 137, 137, 60 }, { 132, 132, 132, 60 } },
		{ "RA as RG: alpha moved into green", Image::FORMAT_ETC2_RA_AS_RG, rgba, { 137, 60, 0, 255 }, { 132, 60, 0, 255 } },
	};
	for (const auto &c : cases) {
		const Ref<Image> image = image_of(4, 4, false, c.format, c.block);
		ASSERT_EQ(image->decompress(), OK) << c.name;
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8) << c.name;
		const Vector<uint8_t> data = image->get_data();
		ASSERT_EQ(data.size(), 64) << c.name;
		EXPECT_EQ(Bytes(data.ptr(), data.ptr() + 4), c.top_left) << c.name;
		EXPECT_EQ(Bytes(data.ptr() + 60, data.ptr() + 64), c.bottom_right) << c.name;
	}
}

TEST(ImageDecompressEtcpak, UnalignedImageWithMipmapsKeepsItsLevelCount) {
	EtcpakSlots slots;
	// 6 × 6 has levels 6, 3 and 1 (four blocks, then one each); aligned to 8 × 8 it has four levels, the
	// last of which the source never had and which stays zero.
	const Ref<Image> image = image_of(6, 6, true, Image::FORMAT_ETC2_RGB8, repeat(COLOUR, 6));
	ASSERT_EQ(image->decompress(), OK);
	EXPECT_EQ(image->get_width(), 8);
	EXPECT_EQ(image->get_height(), 8);
	EXPECT_EQ(image->get_data_size(), (64 + 16 + 4 + 1) * 4);
	const Vector<uint8_t> data = image->get_data();
	int64_t offset, size;
	image->get_mipmap_offset_and_size(1, offset, size);
	ASSERT_EQ(size, 64);
	EXPECT_EQ(data[offset], 137) << "4 × 4 level, top row";
	EXPECT_EQ(data[offset + 48], 132) << "4 × 4 level, bottom row";
	image->get_mipmap_offset_and_size(2, offset, size);
	ASSERT_EQ(size, 16);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(data[offset + i * 4], 137) << "2 × 2 level cut from the top of its block, pixel " << i;
	}
	image->get_mipmap_offset_and_size(3, offset, size);
	EXPECT_EQ(data[offset + 3], 0) << "the level the source did not have";
}

TEST(ImageDecompressEtcpak, StoredLevelsAreReadByTheImagesOwnLayout) {
	EtcpakSlots slots;
	// 9 × 9 stores levels 9, 4, 2 and 1 (nine blocks, then one each: twelve). The 12 × 12 layout's second
	// level is 6 × 6; the stored 4 × 4 level fills its top left and the rest stays zero.
	const Ref<Image> image = image_of(9, 9, true, Image::FORMAT_ETC2_RGB8, repeat(COLOUR, 12));
	ASSERT_EQ(image->get_data_size(), 12 * 8);
	ReportCapture capture;
	ASSERT_EQ(image->decompress(), OK);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(image->get_width(), 12);
	EXPECT_EQ(image->get_data_size(), (144 + 36 + 9 + 1) * 4);
	const Vector<uint8_t> data = image->get_data();
	int64_t offset, size;
	image->get_mipmap_offset_and_size(1, offset, size);
	ASSERT_EQ(size, 6 * 6 * 4);
	const int64_t pitch = 6 * 4;
	EXPECT_EQ(data[offset], 137);
	EXPECT_EQ(data[offset + 3 * pitch + 3 * 4], 132) << "bottom right of the stored level";
	EXPECT_EQ(data[offset + 4 * 4 + 3], 0) << "right of the stored level";
	EXPECT_EQ(data[offset + 5 * pitch + 3], 0) << "below the stored level";
}

TEST(ImageDecompressEtcpak, UnsupportedFormatsAreRefusedAndLeftAlone) {
	EtcpakSlots slots;
	for (const Image::Format format : { Image::FORMAT_ETC2_RGB8A1, Image::FORMAT_ETC2_R11S, Image::FORMAT_ETC2_RG11S, Image::FORMAT_L8 }) {
		const Ref<Image> image = Image::create_empty(4, 4, false, format);
		const Vector<uint8_t> before = image->get_data();
		ReportCapture capture;
		EXPECT_EQ(image->decompress(), format == Image::FORMAT_L8 ? ERR_UNAVAILABLE : OK);
		if (format != Image::FORMAT_L8) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, "etcpak: Can't decompress image  with an unknown format: " + std::string(Image::get_format_name(format).utf8().get_data()) + ".");
		}
		EXPECT_EQ(image->get_format(), format);
		EXPECT_EQ(image->get_data(), before);
	}
	const Ref<Image> plain = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	ReportCapture capture;
	_decompress_etc(plain.ptr());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(plain->get_format(), Image::FORMAT_RGBA8);
}

} // namespace test_image_decompress_etcpak
