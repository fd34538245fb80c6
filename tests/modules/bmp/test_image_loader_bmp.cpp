#include "modules/bmp/image_loader_bmp.h"
#include "modules/bmp/register_types.h"

#include "core/io/file_access_memory.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace test_bmp {

typedef std::vector<uint8_t> Bytes;

void put16(Bytes &r_out, uint16_t p_value) {
	r_out.push_back(p_value & 0xff);
	r_out.push_back(p_value >> 8);
}

void put32(Bytes &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back((p_value >> (8 * i)) & 0xff);
	}
}

struct BMPSpec {
	uint32_t width = 1;
	uint32_t height = 1;
	uint16_t bits = 24;
	uint32_t compression = 0;
	uint32_t header_size = 40;
	uint16_t planes = 1;
	Bytes masks; // written after the 40 bytes of the info header
	Bytes palette;
	Bytes rows; // bottom row first, padded as in the file
	int64_t file_size = -1; // -1: the real size
	int64_t offset = -1; // -1: right after the palette
};

// A bitmap file made by hand, so that every header variant can be fed to the loader.
Bytes make_bmp(const BMPSpec &p_spec) {
	const uint32_t info_bytes = MAX(p_spec.header_size, uint32_t(40 + p_spec.masks.size()));
	const uint32_t offset = p_spec.offset >= 0 ? uint32_t(p_spec.offset) : uint32_t(14 + info_bytes + p_spec.palette.size());
	Bytes out = { 'B', 'M' };
	put32(out, 0); // the file size, set below
	put32(out, 0);
	put32(out, offset);
	put32(out, p_spec.header_size);
	put32(out, p_spec.width);
	put32(out, p_spec.height);
	put16(out, p_spec.planes);
	put16(out, p_spec.bits);
	put32(out, p_spec.compression);
	for (int i = 0; i < 5; i++) {
		put32(out, 0);
	}
	out.insert(out.end(), p_spec.masks.begin(), p_spec.masks.end());
	out.resize(14 + info_bytes, 0);
	out.insert(out.end(), p_spec.palette.begin(), p_spec.palette.end());
	out.resize(MAX(size_t(offset), out.size()), 0);
	out.insert(out.end(), p_spec.rows.begin(), p_spec.rows.end());
	const uint32_t file_size = p_spec.file_size >= 0 ? uint32_t(p_spec.file_size) : uint32_t(out.size());
	memcpy(&out[2], &file_size, 4);
	return out;
}

Error load(const Bytes &p_file, Ref<Image> &r_image, uint64_t p_start = 0) {
	Ref<FileAccessMemory> file;
	file.instantiate();
	if (file->open_custom(p_file.data(), p_file.size()) != OK) {
		return FAILED;
	}
	file->seek(p_start);
	Ref<ImageLoaderBMP> loader;
	loader.instantiate();
	return loader->load_image(r_image, file, ImageFormatLoader::FLAG_NONE, 1.0f);
}

Bytes bytes_of(const Ref<Image> &p_image) {
	return Bytes(p_image->ptr(), p_image->ptr() + p_image->get_data_size());
}

// Two palette entries with their reserved bytes set, which must not become alpha.
const Bytes two_colours = { 0x10, 0x20, 0x30, 0x00, 0xF0, 0xE0, 0xD0, 0x77 };

Bytes palette_of(int p_entries) {
	Bytes out;
	for (int i = 0; i < p_entries; i++) {
		out.insert(out.end(), { uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0x55 });
	}
	return out;
}

TEST(BMPLoad, EveryDepthArrivesAsRGBA8) {
	BMPSpec one_bit;
	one_bit.width = 3;
	one_bit.height = 2;
	one_bit.bits = 1;
	one_bit.palette = two_colours;
	// Bottom row first: the top row is 1, 0, 1 and the bottom one 0, 1, 1. The low bits and the padding
	// bytes of each row are not pixels.
	one_bit.rows = { 0x7F, 0xEE, 0xEE, 0xEE, 0xBF, 0xEE, 0xEE, 0xEE };
	const Bytes c0 = { 0x30, 0x20, 0x10, 255 };
	const Bytes c1 = { 0xD0, 0xE0, 0xF0, 255 };
	Bytes one_bit_pixels;
	for (const Bytes *c : { &c1, &c0, &c1, &c0, &c1, &c1 }) {
		one_bit_pixels.insert(one_bit_pixels.end(), c->begin(), c->end());
	}

	BMPSpec two_bit;
	two_bit.width = 5;
	two_bit.bits = 2;
	two_bit.palette = palette_of(4);
	two_bit.rows = { 0x1B, 0x80, 0, 0 }; // 0, 1, 2, 3, 2

	BMPSpec four_bit;
	four_bit.width = 3;
	four_bit.bits = 4;
	four_bit.palette = palette_of(16);
	four_bit.rows = { 0xF1, 0x70, 0, 0 }; // 15, 1, 7

	BMPSpec eight_bit;
	eight_bit.width = 2;
	eight_bit.bits = 8;
	eight_bit.palette = palette_of(256);
	eight_bit.rows = { 200, 3, 0, 0 };

	BMPSpec plain16;
	plain16.width = 3;
	plain16.bits = 16;
	plain16.rows = { 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0, 0 };

	BMPSpec fields565;
	fields565.width = 2;
	fields565.bits = 16;
	fields565.compression = 3;
	fields565.header_size = 56;
	fields565.masks = { 0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0, 0, 0, 0 };
	fields565.rows = { 0xFF, 0xFF, 0x1F, 0x00 };

	BMPSpec fields4444;
	fields4444.bits = 16;
	fields4444.compression = 3;
	fields4444.header_size = 56;
	fields4444.masks = { 0x00, 0x0F, 0, 0, 0xF0, 0x00, 0, 0, 0x0F, 0, 0, 0, 0x00, 0xF0, 0, 0 };
	fields4444.rows = { 0x9F, 0x5A, 0, 0 }; // alpha 5, red 10, green 9, blue 15

	BMPSpec rgb24;
	rgb24.height = 2;
	// One pixel per row: three bytes and one byte of padding.
	rgb24.rows = { 1, 2, 3, 0xAA, 4, 5, 6, 0xBB };

	BMPSpec rgba32;
	rgba32.width = 2;
	rgba32.bits = 32;
	rgba32.rows = { 1, 2, 3, 0, 4, 5, 6, 0 };

	const struct {
		const char *name;
		BMPSpec spec;
		Bytes pixels;
	} cases[] = {
		{ "1-bit, 3 wide, 4-byte rows", one_bit, one_bit_pixels },
		{ "2-bit", two_bit, { 0, 0, 0, 255, 3, 2, 1, 255, 6, 4, 2, 255, 9, 6, 3, 255, 6, 4, 2, 255 } },
		{ "4-bit, reserved bytes ignored", four_bit, { 45, 30, 15, 255, 3, 2, 1, 255, 21, 14, 7, 255 } },
		{ "8-bit", eight_bit, { uint8_t(600), 144, 200, 255, 9, 6, 3, 255 } },
		{ "16-bit plain: divisor 32 and one bit of alpha", plain16, { 247, 247, 247, 255, 247, 247, 247, 0, 0, 0, 0, 255 } },
		{ "16-bit 5-6-5 bit fields", fields565, { 255, 255, 255, 255, 0, 0, 255, 255 } },
		{ "16-bit 4-4-4-4 bit fields, wide alpha scaled", fields4444, { 170, 153, 255, 85 } },
		{ "24-bit, 1 wide, padded rows", rgb24, { 6, 5, 4, 255, 3, 2, 1, 255 } },
		{ "32-bit, fourth byte as alpha", rgba32, { 3, 2, 1, 0, 6, 5, 4, 0 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> image;
		image.instantiate();
		ASSERT_EQ(load(make_bmp(c.spec), image), OK);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		EXPECT_EQ(image->get_width(), int(c.spec.width));
		EXPECT_EQ(image->get_height(), int(c.spec.height));
		EXPECT_FALSE(image->has_mipmaps());
		EXPECT_EQ(bytes_of(image), c.pixels);
	}
}

TEST(BMPLoad, BrokenHeadersAndSizesAreRefusedBeforeAnyAllocation) {
	BMPSpec small;
	small.rows = { 1, 2, 3, 0 };
	const Bytes valid = make_bmp(small); // 58 bytes
	Bytes file_54(valid.begin(), valid.begin() + 54);
	Bytes file_55(valid.begin(), valid.begin() + 55);
	Bytes not_bm = valid;
	not_bm[1] = 'A';

	BMPSpec header39 = small;
	header39.header_size = 39;
	BMPSpec planes2 = small;
	planes2.planes = 2;
	BMPSpec rle8 = small;
	rle8.compression = 1;
	BMPSpec cmyk_rle4 = small;
	cmyk_rle4.compression = 13;
	BMPSpec depth3 = small;
	depth3.bits = 3;
	BMPSpec size_before_offset = small;
	size_before_offset.file_size = 20;
	BMPSpec no_pixels = small;
	no_pixels.file_size = 54;
	BMPSpec zero_width = small;
	zero_width.width = 0;
	// A few bytes that claim 65536 × 65537 pixels must not be written past the end of their buffer.
	BMPSpec huge = small;
	huge.width = 65536;
	huge.height = 65537;
	BMPSpec huge_1bit = huge;
	huge_1bit.bits = 1;
	huge_1bit.palette = two_colours;
	// A top-down file's negative height reads as a huge unsigned one.
	BMPSpec top_down = small;
	top_down.height = uint32_t(-1);
	// The header claims more pixel bytes than the file holds: the rows must fit what is present.
	BMPSpec truncated = small;
	truncated.height = 2;
	truncated.file_size = 200;

	const struct {
		const char *name;
		Bytes file;
		Error error;
		const char *message;
	} cases[] = {
		{ "54 bytes", file_54, ERR_INVALID_DATA, nullptr },
		{ "55 bytes pass the first checks", file_55, OK, nullptr },
		{ "signature not BM", not_bm, ERR_INVALID_DATA, nullptr },
		{ "info header below 40", make_bmp(header39), ERR_FILE_CORRUPT, "Couldn't parse the BMP info header. The file is likely corrupt: " },
		{ "two planes", make_bmp(planes2), ERR_FILE_CORRUPT, "Couldn't parse the BMP planes. The file is likely corrupt: " },
		{ "RLE8", make_bmp(rle8), ERR_UNAVAILABLE, "RLE compressed BMP files are not yet supported: " },
		{ "CMYK RLE4", make_bmp(cmyk_rle4), ERR_UNAVAILABLE, "RLE compressed BMP files are not yet supported: " },
		{ "3 bits per pixel", make_bmp(depth3), ERR_UNAVAILABLE, "Unsupported BMP bit depth 3: " },
		{ "file size before the pixel offset", make_bmp(size_before_offset), ERR_FILE_CORRUPT, nullptr },
		{ "empty pixel area", make_bmp(no_pixels), FAILED, nullptr },
		{ "zero width", make_bmp(zero_width), ERR_BUG, "Couldn't parse the BMP image data." },
		{ "65536 x 65537 in 58 bytes", make_bmp(huge), ERR_FILE_CORRUPT, nullptr },
		{ "65536 x 65537 1-bit", make_bmp(huge_1bit), ERR_FILE_CORRUPT, nullptr },
		{ "negative height", make_bmp(top_down), ERR_FILE_CORRUPT, nullptr },
		{ "rows missing from the file", make_bmp(truncated), ERR_FILE_CORRUPT, nullptr },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ReportCapture capture;
		Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RG8);
		const Error err = load(c.file, image);
		if (c.error == OK) {
			// Whatever the outcome, it is not the size refusal.
			EXPECT_NE(err, ERR_INVALID_DATA);
			continue;
		}
		EXPECT_EQ(err, c.error);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RG8);
		EXPECT_EQ(image->get_width(), 2);
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message.rfind(c.message, 0), 0u) << capture.reports[0].message;
		}
	}
}

TEST(BMPLoad, TheHeaderCountsFromWhereTheFileStands) {
	BMPSpec spec;
	spec.rows = { 1, 2, 3, 0 };
	Bytes file = { 'O', 'V', 'I', 'M', 0, 0, 0, 0 };
	const Bytes bmp = make_bmp(spec);
	file.insert(file.end(), bmp.begin(), bmp.end());
	Ref<Image> image;
	image.instantiate();
	ASSERT_EQ(load(file, image, 8), OK);
	EXPECT_EQ(bytes_of(image), Bytes({ 3, 2, 1, 255 }));
}

TEST(BMPLoad, TheModuleFillsTheBufferHookAndRegistersAtTheSceneLevel) {
	initialize_bmp_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(ImageLoader::get_loader_count(), 0);
	initialize_bmp_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	ASSERT_EQ(ImageLoader::get_loader_count(), 1);
	EXPECT_TRUE(ImageLoader::recognize("BMP").is_valid());

	BMPSpec spec;
	spec.width = 2;
	spec.bits = 32;
	spec.rows = { 10, 20, 30, 40, 50, 60, 70, 80 };
	const Bytes file = make_bmp(spec);
	Vector<uint8_t> buffer;
	buffer.resize(file.size());
	memcpy(buffer.ptrw(), file.data(), file.size());
	Ref<Image> image;
	image.instantiate();
	ASSERT_EQ(image->load_bmp_from_buffer(buffer), OK);
	EXPECT_EQ(bytes_of(image), Bytes({ 30, 20, 10, 40, 70, 60, 50, 80 }));

	ReportCapture capture;
	buffer.set(0, 'X');
	EXPECT_EQ(image->load_bmp_from_buffer(buffer), ERR_PARSE_ERROR);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Failed to load BMP image.");
	EXPECT_EQ(image->get_width(), 2);

	uninitialize_bmp_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(ImageLoader::get_loader_count(), 0);
	Image::_bmp_mem_loader_func = nullptr;
}

} // namespace test_bmp
