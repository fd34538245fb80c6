#include "core/io/image.h"
#include "core/math/half_float.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace test_image {

std::string s(const String &p_text) {
	return p_text.utf8().get_data();
}

Vector<uint8_t> bytes(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> v;
	v.resize(p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return v;
}

std::vector<uint8_t> bytes_of(const Ref<Image> &p_image) {
	const Vector<uint8_t> d = p_image->get_data();
	return std::vector<uint8_t>(d.ptr(), d.ptr() + d.size());
}

Ref<Image> image_of(int p_w, int p_h, Image::Format p_format, const std::vector<uint8_t> &p_bytes, bool p_mipmaps = false) {
	return Image::create_from_data(p_w, p_h, p_mipmaps, p_format, bytes(p_bytes));
}

TEST(ImageLayout, DataSizesAndLevelCounts) {
	const struct {
		int w, h;
		Image::Format format;
		bool mipmaps;
		int64_t size;
		int levels;
	} cases[] = {
		{ 256, 256, Image::FORMAT_RGBA8, true, 349524, 8 },
		{ 256, 256, Image::FORMAT_RGBA8, false, 262144, 8 },
		{ 256, 256, Image::FORMAT_DXT1, true, 43704, 8 },
		{ 5, 3, Image::FORMAT_DXT1, false, 16, 2 },
		{ 5, 3, Image::FORMAT_DXT1, true, 32, 2 },
		{ 1, 1, Image::FORMAT_ASTC_8x8, false, 16, 0 },
		{ 1, 1, Image::FORMAT_ASTC_8x8_HDR, false, 64, 0 },
		{ 16, 16, Image::FORMAT_ASTC_8x8, false, 64, 4 },
		{ 16, 16, Image::FORMAT_ASTC_8x8_HDR, false, 256, 4 },
		{ 100, 60, Image::FORMAT_RGBA8, true, 31924, 6 },
		{ 3, 1, Image::FORMAT_RGBF, true, 48, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << c.format);
		EXPECT_EQ(Image::get_image_data_size(c.w, c.h, c.format, c.mipmaps), c.size);
		EXPECT_EQ(Image::get_image_required_mipmaps(c.w, c.h, c.format), c.levels);
		const Ref<Image> image = Image::create_empty(c.w, c.h, c.mipmaps, c.format);
		EXPECT_EQ(image->get_data_size(), c.size);
		EXPECT_EQ(image->get_mipmap_count(), c.mipmaps ? c.levels : 0);
	}
}

TEST(ImageLayout, MipmapOffsetsAndSmallLevelDimensions) {
	const Ref<Image> image = Image::create_empty(256, 256, true, Image::FORMAT_DXT1);
	const int64_t offsets[] = { 0, 32768, 40960, 43008, 43520, 43648, 43680, 43688, 43696 };
	for (int level = 0; level <= 8; level++) {
		EXPECT_EQ(image->get_mipmap_offset(level), offsets[level]) << level;
		EXPECT_EQ(Image::get_image_mipmap_offset(256, 256, Image::FORMAT_DXT1, level), offsets[level]) << level;
		int64_t ofs, size;
		image->get_mipmap_offset_and_size(level, ofs, size);
		EXPECT_EQ(size, (level < 8 ? offsets[level + 1] : 43704) - offsets[level]) << level;
	}
	// The walk reports true level sizes, the per-image query clamps them to the block.
	int w = 0, h = 0;
	Image::get_image_mipmap_offset_and_dimensions(256, 256, Image::FORMAT_DXT1, 7, w, h);
	EXPECT_EQ(w, 2);
	EXPECT_EQ(h, 2);
	int64_t ofs, size;
	image->get_mipmap_offset_size_and_dimensions(7, ofs, size, w, h);
	EXPECT_EQ(w, 4);
	EXPECT_EQ(h, 4);
	EXPECT_EQ(image->get_image_from_mipmap(7)->get_data_size(), 8);

	ReportCapture capture;
	EXPECT_EQ(image->get_mipmap_offset(9), -1);
	EXPECT_EQ(image->get_mipmap_offset(-1), -1);
	EXPECT_EQ(capture.count(), 2u);
}

TEST(ImageLayout, FormatTableQuirks) {
	EXPECT_EQ(s(Image::get_format_name(Image::FORMAT_RGB565)), "RGBA5551");
	EXPECT_EQ(s(Image::get_format_name(Image::FORMAT_DXT5_RA_AS_RG)), "FORMAT_DXT5_RA_AS_RG");
	EXPECT_EQ(s(Image::get_format_name(Image::FORMAT_DXT1)), "DXT1 RGB8");
	EXPECT_EQ(Image::get_format_pixel_rshift(Image::FORMAT_ASTC_8x8), 2);
	EXPECT_EQ(Image::get_format_pixel_rshift(Image::FORMAT_ASTC_8x8_HDR), 0);
	EXPECT_EQ(Image::get_format_block_size(Image::FORMAT_RGBA8), 1);
	EXPECT_EQ(Image::get_format_block_size(Image::FORMAT_ASTC_8x8), 8);
	EXPECT_FALSE(Image::is_format_compressed(Image::FORMAT_RGBE9995));
	EXPECT_TRUE(Image::is_format_compressed(Image::FORMAT_DXT1));
	ReportCapture capture;
	EXPECT_EQ(s(Image::get_format_name(Image::FORMAT_MAX)), "");
	EXPECT_EQ(Image::get_format_pixel_size(Image::FORMAT_MAX), 0);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(ImageCreate, FailedChecksReportAndLeaveTheImageEmpty) {
	const struct {
		int w, h;
		int format;
		const char *message;
	} cases[] = {
		{ 0, 4, Image::FORMAT_L8, "The Image width specified (0 pixels) must be greater than 0 pixels." },
		{ 4, -2, Image::FORMAT_L8, "The Image height specified (-2 pixels) must be greater than 0 pixels." },
		{ 16777217, 1, Image::FORMAT_L8, "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 1, 16777217, Image::FORMAT_L8, "The Image height specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 16777216, 17, Image::FORMAT_L8, "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 65536, 65536, Image::FORMAT_L8, "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 4, 4, 39, "The Image format specified (39) is out of range. See Image's Format enum." },
		{ 4, 4, -1, "The Image format specified (-1) is out of range. See Image's Format enum." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		ReportCapture capture;
		const Ref<Image> image = Image::create_empty(c.w, c.h, false, Image::Format(c.format));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_TRUE(image->is_empty());
		EXPECT_EQ(image->get_width(), 0);
		EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	}
}

TEST(ImageCreate, DataOfTheWrongSizeIsRefusedWithItsDescription) {
	const struct {
		int w, h;
		Image::Format format;
		bool mipmaps;
		int64_t given;
		const char *message;
	} cases[] = {
		{ 256, 256, Image::FORMAT_RGBA8, true, 262144, "Expected Image data size of 256x256x4 (RGBA8 with 8 mipmaps) = 349524 bytes, got 262144 bytes instead." },
		{ 2, 2, Image::FORMAT_L8, true, 4, "Expected Image data size of 2x2x1 (Lum8 with 1 mipmap) = 5 bytes, got 4 bytes instead." },
		{ 1, 1, Image::FORMAT_RGB565, true, 1, "Expected Image data size of 1x1x2 (RGBA5551 with 0 mipmaps) = 2 bytes, got 1 bytes instead." },
		{ 3, 1, Image::FORMAT_RGB8, false, 8, "Expected Image data size of 3x1x3 (RGB8 without mipmaps) = 9 bytes, got 8 bytes instead." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		ReportCapture capture;
		std::vector<uint8_t> data(c.given, 7);
		const Ref<Image> image = Image::create_from_data(c.w, c.h, c.mipmaps, c.format, bytes(data));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_TRUE(image->is_empty());
	}
	// A matching size is adopted without a copy.
	const Vector<uint8_t> data = bytes(std::vector<uint8_t>(9, 3));
	const Ref<Image> image = Image::create_from_data(3, 1, false, Image::FORMAT_RGB8, data);
	EXPECT_EQ(image->ptr(), data.ptr());
}

TEST(ImageCreate, DictionaryFormRoundTripsAndNamesFormats) {
	const Ref<Image> source = image_of(2, 1, Image::FORMAT_RGB565, { 1, 2, 3, 4 });
	const Dictionary d = source->_get_data();
	EXPECT_EQ(s(String(d["format"])), "RGBA5551");
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 5);
	const char *order[] = { "width", "height", "format", "mipmaps", "data" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(s(String(keys[i])), order[i]);
	}
	Ref<Image> copy;
	copy.instantiate();
	copy->_set_data(d);
	EXPECT_EQ(copy->get_format(), Image::FORMAT_RGB565);
	EXPECT_EQ(bytes_of(copy), bytes_of(source));

	// The constant's name is not a stored name; nor is a missing key accepted.
	ReportCapture capture;
	Dictionary bad = d.duplicate();
	bad["format"] = "RGB565";
	Ref<Image> target = image_of(1, 1, Image::FORMAT_L8, { 9 });
	target->_set_data(bad);
	Dictionary missing = d.duplicate();
	missing.erase("mipmaps");
	target->_set_data(missing);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_TRUE(capture.reports[1].error.find("mipmaps") != std::string::npos);
	EXPECT_EQ(bytes_of(target), std::vector<uint8_t>{ 9 });
}

TEST(ImageCreate, Validate3DImageCountsEveryLevel) {
	const auto stack = [](int p_count) {
		Vector<Ref<Image>> images;
		const int sizes[] = { 4, 4, 4, 4, 2, 2, 1, 1 };
		for (int i = 0; i < p_count; i++) {
			images.push_back(Image::create_empty(sizes[i], sizes[i], false, Image::FORMAT_R8));
		}
		return images;
	};
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_R8, 4, 4, 4, true, stack(7)), Image::IMAGE_3D_VALID);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_R8, 4, 4, 4, true, stack(8)), Image::IMAGE_3D_TOO_MANY_IMAGES);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_R8, 4, 4, 4, true, stack(6)), Image::IMAGE_3D_MISSING_IMAGES);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_L8, 4, 4, 4, true, stack(7)), Image::IMAGE_3D_FORMAT_MISMATCH);
	Vector<Ref<Image>> with_empty = stack(7);
	with_empty.set(5, Ref<Image>());
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_R8, 4, 4, 4, true, with_empty), Image::IMAGE_3D_EMPTY_IMAGE);
	EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_R8, 4, 2, 4, false, stack(4)), Image::IMAGE_3D_SIZE_MISMATCH);
	EXPECT_EQ(s(Image::get_3d_image_validation_error_text(Image::IMAGE_3D_HAS_MIPMAPS)), "Image has included mipmaps");
}

TEST(ImageCreate, DuplicateSharesBytesUntilWritten) {
	const Ref<Image> source = image_of(2, 1, Image::FORMAT_R8, { 10, 20 });
	const Ref<Image> copy = source->duplicate();
	EXPECT_EQ(copy->ptr(), source->ptr());
	copy->set_pixel(0, 0, Color(1, 0, 0));
	EXPECT_EQ(bytes_of(source), (std::vector<uint8_t>{ 10, 20 }));
	EXPECT_EQ(bytes_of(copy), (std::vector<uint8_t>{ 255, 20 }));
	ReportCapture capture;
	source->copy_internals_from(Ref<Image>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot copy image internals: invalid Image object.");
}

uint32_t bits(float p_value) {
	uint32_t b;
	memcpy(&b, &p_value, 4);
	return b;
}

TEST(HalfFloat, ConversionsKeepTheirExactPatterns) {
	const struct {
		uint16_t half;
		uint32_t float_bits;
	} exact[] = {
		{ 0x3C00, 0x3F800000 }, // 1
		{ 0x8000, 0x80000000 }, // -0
		{ 0x0001, 0x33800000 }, // smallest subnormal, 2^-24
		{ 0x03FF, 0x387FC000 }, // largest subnormal
		{ 0x7C00, 0x7F800000 }, // infinity
		{ 0x7E01, 0x7FC02000 }, // NaN with its payload
		{ 0xC000, 0xC0000000 }, // -2
	};
	for (const auto &c : exact) {
		EXPECT_EQ(bits(half_to_float(c.half)), c.float_bits) << std::hex << c.half;
	}
	const struct {
		float value;
		uint16_t half;
	} to_half[] = {
		{ 1.0f, 0x3C00 },
		{ 1.0f + 1.0f / 1024.0f + 1.0f / 4096.0f, 0x3C01 }, // truncated, not rounded
		{ 1e-5f, 0x0000 },
		{ -1e-5f, 0x0000 }, // the sign is dropped
		{ 70000.0f, 0x7C00 },
		{ -INFINITY, 0xFC00 },
		{ 65504.0f, 0x7BFF },
		{ -NAN, 0xFFFF },
		{ NAN, 0x7FFF },
	};
	for (const auto &c : to_half) {
		EXPECT_EQ(float_to_half(c.value), c.half) << c.value;
	}
}

TEST(ImagePixels, SetPixelEncodesEachFormat) {
	const struct {
		Image::Format format;
		Color color;
		std::vector<uint8_t> expected;
	} cases[] = {
		{ Image::FORMAT_RGBA8, Color(0.999, 1.5, -0.2, 0.5), { 254, 255, 0, 127 } },
		{ Image::FORMAT_L8, Color(0.2, 0.9, 0.1, 1), { 229 } },
		{ Image::FORMAT_LA8, Color(0.2, 0.9, 0.1, 0.5), { 229, 127 } },
		{ Image::FORMAT_RGB565, Color(1, 1, 1, 1), { 0xFF, 0xFF } },
		{ Image::FORMAT_RGBA4444, Color(1, 0.5, 0, 1), { 0x0F, 0xF7 } },
		{ Image::FORMAT_RH, Color(1e-5, 0, 0), { 0, 0 } },
		{ Image::FORMAT_RH, Color(70000, 0, 0), { 0x00, 0x7C } },
		{ Image::FORMAT_RGBE9995, Color(1, 1, 1), { 0x00, 0x01, 0x02, 0x84 } },
		{ Image::FORMAT_RGBE9995, Color(-3, 0, 0), { 0x00, 0x00, 0x00, 0x00 } },
		{ Image::FORMAT_RGBF, Color(0.25, -2, NAN), {} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(s(Image::get_format_name(c.format)));
		const Ref<Image> image = Image::create_empty(1, 1, false, c.format);
		image->set_pixel(0, 0, c.color);
		if (!c.expected.empty()) {
			EXPECT_EQ(bytes_of(image), c.expected);
		} else {
			float stored[3];
			memcpy(stored, image->ptr(), 12);
			EXPECT_EQ(stored[0], 0.25f);
			EXPECT_EQ(stored[1], -2.0f);
			EXPECT_TRUE(std::isnan(stored[2]));
		}
	}
	// The shared exponent keeps the largest encodable value: mantissa 511 with exponent 31.
	const Ref<Image> rgbe = Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995);
	rgbe->set_pixel(0, 0, Color(65408, 0, 0));
	uint32_t word;
	memcpy(&word, rgbe->ptr(), 4);
	EXPECT_EQ(word & 0x1FF, 511u);
	EXPECT_EQ(word >> 27, 31u);
	EXPECT_FLOAT_EQ(rgbe->get_pixel(0, 0).r, 65408.0f);
}

TEST(ImagePixels, GetPixelDecodesAndRefusesCompressedImages) {
	const Color green = image_of(1, 1, Image::FORMAT_RGB565, { 0xE0, 0x07 })->get_pixel(0, 0);
	EXPECT_EQ(green, Color(0, 1, 0, 1));
	const Color la = image_of(1, 1, Image::FORMAT_LA8, { 51, 255 })->get_pixel(0, 0);
	EXPECT_EQ(la, Color(0.2, 0.2, 0.2, 1));
	const Color rg = image_of(1, 1, Image::FORMAT_RGH, { 0x00, 0x3C, 0x00, 0xC0 })->get_pixel(0, 0);
	EXPECT_EQ(rg, Color(1, -2, 0, 1));

	const Ref<Image> compressed = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	ReportCapture capture;
	EXPECT_EQ(compressed->get_pixel(0, 0), Color());
	compressed->set_pixel(0, 0, Color(1, 1, 1));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Can't get_pixel() on compressed image, sorry.");
	EXPECT_EQ(capture.reports[1].message, "Can't set_pixel() on compressed image, sorry.");
	EXPECT_EQ(bytes_of(compressed), std::vector<uint8_t>(8, 0));
	// Outside the image nothing is read or written.
	const Ref<Image> small = image_of(1, 1, Image::FORMAT_R8, { 5 });
	small->set_pixel(1, 0, Color(1, 1, 1));
	small->set_pixel(0, -1, Color(1, 1, 1));
	EXPECT_EQ(bytes_of(small), std::vector<uint8_t>{ 5 });
}

TEST(ImageConvert, FastPathsAndColourPathGiveTheirBytes) {
	const struct {
		Image::Format from;
		std::vector<uint8_t> source;
		Image::Format to;
		std::vector<uint8_t> expected;
	} cases[] = {
		{ Image::FORMAT_RGB8, { 255, 255, 255 }, Image::FORMAT_L8, { 255 } },
		{ Image::FORMAT_RGB8, { 255, 0, 0 }, Image::FORMAT_L8, { 54 } },
		{ Image::FORMAT_R8, { 255 }, Image::FORMAT_L8, { 54 } },
		{ Image::FORMAT_RGBA8, { 255, 0, 0, 255 }, Image::FORMAT_L8, { 54 } },
		{ Image::FORMAT_RGBA8, { 10, 200, 30, 40 }, Image::FORMAT_LA8, { 147, 40 } },
		{ Image::FORMAT_LA8, { 7, 9 }, Image::FORMAT_RGBA8, { 7, 7, 7, 9 } },
		{ Image::FORMAT_L8, { 7 }, Image::FORMAT_RG8, { 7, 7 } },
		{ Image::FORMAT_R8, { 7 }, Image::FORMAT_RGBA8, { 7, 0, 0, 255 } },
		{ Image::FORMAT_RG8, { 7, 8 }, Image::FORMAT_LA8, { 7, 255 } },
		{ Image::FORMAT_RGBA8, { 1, 2, 3, 4 }, Image::FORMAT_RG8, { 1, 2 } },
		// Float and half words are copied; a new alpha is one.
		{ Image::FORMAT_RF, { 0x00, 0x00, 0x40, 0x40 }, Image::FORMAT_RGBAF, { 0x00, 0x00, 0x40, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F } },
		{ Image::FORMAT_RGBAH, { 1, 2, 3, 4, 5, 6, 7, 8 }, Image::FORMAT_RGH, { 1, 2, 3, 4 } },
		{ Image::FORMAT_RH, { 0x00, 0x3C }, Image::FORMAT_RGBAH, { 0x00, 0x3C, 0, 0, 0, 0, 0x00, 0x3C } },
		// Across groups the colour path runs: luminance is the largest channel there.
		{ Image::FORMAT_RGBAF, { 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F }, Image::FORMAT_L8, { 255 } },
		{ Image::FORMAT_RGBA8, { 255, 255, 255, 0 }, Image::FORMAT_RGBA4444, { 0xF0, 0xFF } },
		{ Image::FORMAT_RGB565, { 0xFF, 0xFF }, Image::FORMAT_RGB8, { 255, 255, 255 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(s(Image::get_format_name(c.from) + " to " + Image::get_format_name(c.to)));
		const Ref<Image> image = image_of(1, 1, c.from, c.source);
		image->convert(c.to);
		EXPECT_EQ(image->get_format(), c.to);
		EXPECT_EQ(bytes_of(image), c.expected);
	}
}

TEST(ImageConvert, EveryLevelIsConvertedAndRefusalsChangeNothing) {
	std::vector<uint8_t> levels = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 255, 255 }; // 2 × 2 and 1 × 1
	const Ref<Image> image = image_of(2, 2, Image::FORMAT_RGB8, levels, true);
	image->convert(Image::FORMAT_RGBAH);
	EXPECT_EQ(image->get_data_size(), Image::get_image_data_size(2, 2, Image::FORMAT_RGBAH, true));
	EXPECT_TRUE(image->has_mipmaps());
	const Ref<Image> last = image->get_image_from_mipmap(1);
	EXPECT_EQ(last->get_pixel(0, 0), Color(0, 1, 1, 1));
	image->convert(Image::FORMAT_RGB8);
	EXPECT_EQ(bytes_of(image), levels);

	ReportCapture capture;
	image->convert(Image::FORMAT_RGB8);
	Ref<Image> empty;
	empty.instantiate();
	empty->convert(Image::FORMAT_RGBA8);
	EXPECT_EQ(capture.count(), 0u);
	image->convert(Image::FORMAT_DXT1);
	image->convert(Image::Format(40));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
	EXPECT_EQ(capture.reports[1].message, "The Image format specified (40) is out of range. See Image's Format enum.");
	EXPECT_EQ(bytes_of(image), levels);
}

TEST(ImageConvert, RedAlphaMovesToRedGreenOnEveryLevel) {
	const Ref<Image> image = image_of(2, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, true);
	image->convert_ra_rgba8_to_rg();
	EXPECT_EQ(bytes_of(image), (std::vector<uint8_t>{ 1, 4, 0, 255, 5, 8, 0, 255, 9, 12, 0, 255 }));
	ReportCapture capture;
	const Ref<Image> rgb = image_of(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 });
	rgb->convert_ra_rgba8_to_rg();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(bytes_of(rgb), (std::vector<uint8_t>{ 1, 2, 3 }));
}

TEST(ImageAnalysis, AlphaAndUsedChannels) {
	const struct {
		Image::Format format;
		std::vector<uint8_t> pixels;
		Image::AlphaMode alpha;
		Image::UsedChannels generic;
		Image::UsedChannels srgb;
	} cases[] = {
		{ Image::FORMAT_RGBA8, { 9, 9, 9, 255, 9, 9, 9, 255 }, Image::ALPHA_NONE, Image::USED_CHANNELS_L, Image::USED_CHANNELS_L },
		// 254 is no alpha to the detector, yet below 0.999 for the channel scan.
		{ Image::FORMAT_RGBA8, { 9, 9, 9, 255, 9, 9, 9, 254 }, Image::ALPHA_NONE, Image::USED_CHANNELS_LA, Image::USED_CHANNELS_LA },
		{ Image::FORMAT_RGBA8, { 9, 9, 9, 1, 9, 9, 9, 255 }, Image::ALPHA_BIT, Image::USED_CHANNELS_LA, Image::USED_CHANNELS_LA },
		{ Image::FORMAT_RGBA8, { 9, 9, 9, 255, 9, 9, 9, 2 }, Image::ALPHA_BLEND, Image::USED_CHANNELS_LA, Image::USED_CHANNELS_LA },
		{ Image::FORMAT_RGB8, { 200, 0, 0, 100, 0, 0 }, Image::ALPHA_NONE, Image::USED_CHANNELS_R, Image::USED_CHANNELS_RGB },
		{ Image::FORMAT_RGB8, { 200, 10, 0, 100, 0, 0 }, Image::ALPHA_NONE, Image::USED_CHANNELS_RG, Image::USED_CHANNELS_RGB },
		{ Image::FORMAT_RGB8, { 200, 10, 5, 1, 2, 3 }, Image::ALPHA_NONE, Image::USED_CHANNELS_RGB, Image::USED_CHANNELS_RGB },
		{ Image::FORMAT_RGB8, { 200, 0, 5, 1, 0, 3 }, Image::ALPHA_NONE, Image::USED_CHANNELS_RGBA, Image::USED_CHANNELS_RGBA },
		{ Image::FORMAT_RGBA8, { 200, 10, 5, 100, 9, 9, 9, 255 }, Image::ALPHA_BLEND, Image::USED_CHANNELS_RGBA, Image::USED_CHANNELS_RGBA },
		{ Image::FORMAT_R8, { 0, 0 }, Image::ALPHA_NONE, Image::USED_CHANNELS_R, Image::USED_CHANNELS_R },
	};
	for (const auto &c : cases) {
		const Ref<Image> image = image_of(2, 1, c.format, c.pixels);
		SCOPED_TRACE(testing::Message() << s(Image::get_format_name(c.format)) << " " << int(c.pixels[0]));
		EXPECT_EQ(image->detect_alpha(), c.alpha);
		EXPECT_EQ(image->detect_used_channels(), c.generic);
		EXPECT_EQ(image->detect_used_channels(Image::COMPRESS_SOURCE_SRGB), c.srgb);
		EXPECT_EQ(image->detect_used_channels(Image::COMPRESS_SOURCE_NORMAL), Image::USED_CHANNELS_RG);
	}
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT5)->detect_alpha(), Image::ALPHA_BLEND);
}

// Slots that record their calls, so the forwarding can be seen.
struct SlotLog {
	static inline int calls = 0;
	static inline Image::Format seen = Image::FORMAT_MAX;
	static void decoder(Image *p_image) {
		calls++;
		seen = p_image->get_format();
	}
	static Ref<Image> refuse(const uint8_t *p_data, int p_size) {
		calls++;
		return Ref<Image>();
	}
	static Ref<Image> loader(const uint8_t *p_data, int p_size) {
		calls++;
		if (p_size > 0 && p_data[0] == 'J') {
			return Image::create_empty(1, 1, false, Image::FORMAT_RGB8);
		}
		return Ref<Image>();
	}
};

// Restores every slot a test filled.
struct SlotReset {
	~SlotReset() {
		Image::_image_decompress_bc = nullptr;
		Image::_png_mem_loader_func = nullptr;
		Image::_jpg_mem_loader_func = nullptr;
		SlotLog::calls = 0;
	}
};

TEST(ImageCodecHooks, EmptySlotsAnswerAsDocumented) {
	const Ref<Image> image = image_of(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 });
	ReportCapture capture;
	EXPECT_EQ(image->save_png("x.png"), ERR_UNAVAILABLE);
	EXPECT_EQ(image->save_exr("x.exr"), ERR_UNAVAILABLE);
	EXPECT_TRUE(image->save_exr_to_buffer().is_empty());
	EXPECT_EQ(image->save_webp("x.webp", true, 1.5), ERR_UNAVAILABLE);
	EXPECT_EQ(image->decompress(), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(image->load_tga_from_buffer(Vector<uint8_t>()), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "The TGA module isn't enabled. Recompile the Orvid editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	capture.clear();
	EXPECT_EQ(image->load_png_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->load_png_from_buffer(bytes({ 1 })), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(bytes_of(image), (std::vector<uint8_t>{ 1, 2, 3 }));
}

TEST(ImageCodecHooks, CompressChecksItsModes) {
	const Ref<Image> image = image_of(4, 4, Image::FORMAT_RGBA8, std::vector<uint8_t>(64, 5));
	const struct {
		int mode;
		Error result;
		const char *in_report;
	} cases[] = {
		{ Image::COMPRESS_S3TC, ERR_UNAVAILABLE, "_image_compress_bc_func" },
		{ Image::COMPRESS_ETC, ERR_UNAVAILABLE, "_image_compress_etc1_func" },
		{ Image::COMPRESS_ASTC, ERR_UNAVAILABLE, "_image_compress_astc_func" },
		{ Image::COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode." },
	};
	for (const auto &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(image->compress(Image::CompressMode(c.mode)), c.result);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_TRUE((capture.reports[0].error + capture.reports[0].message).find(c.in_report) != std::string::npos) << c.in_report;
	}
	// An unknown mode compresses nothing and says so.
	ReportCapture capture;
	EXPECT_EQ(image->compress_from_channels(Image::CompressMode(6), Image::USED_CHANNELS_RGBA), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->compress(Image::COMPRESS_S3TC, Image::CompressSource(3)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Invalid compress source.");
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
}

TEST(ImageCodecHooks, SlotsAreCalledForTheirFormats) {
	SlotReset reset;
	Image::_image_decompress_bc = &SlotLog::decoder;
	const Ref<Image> image = Image::create_empty(4, 4, false, Image::FORMAT_DXT5_RA_AS_RG);
	EXPECT_EQ(image->decompress(), OK);
	EXPECT_EQ(SlotLog::seen, Image::FORMAT_DXT5_RA_AS_RG);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_ETC)->decompress(), ERR_UNAVAILABLE);
	EXPECT_EQ(SlotLog::calls, 1);

	// The buffer constructor tries PNG, then JPEG; the PNG miss is reported.
	Image::_png_mem_loader_func = &SlotLog::refuse;
	Image::_jpg_mem_loader_func = &SlotLog::loader;
	const uint8_t data[] = { 'J', 0 };
	ReportCapture capture;
	const Ref<Image> decoded = memnew(Image(data, 2));
	EXPECT_EQ(decoded->get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(SlotLog::calls, 3);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot copy image internals: invalid Image object.");

	// A loader that refuses leaves the image as it was.
	const Ref<Image> kept = image_of(1, 1, Image::FORMAT_R8, { 4 });
	EXPECT_EQ(kept->load_png_from_buffer(bytes({ 'X' })), ERR_PARSE_ERROR);
	EXPECT_EQ(bytes_of(kept), std::vector<uint8_t>{ 4 });
}

} // namespace test_image
