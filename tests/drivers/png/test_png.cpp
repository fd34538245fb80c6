#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"
#include "drivers/png/resource_saver_png.h"
#include "drivers/register_driver_types.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_png {

typedef std::vector<uint8_t> Bytes;

void put_u32(Bytes &r_out, uint32_t p_value) {
	for (int i = 3; i >= 0; i--) {
		r_out.push_back((p_value >> (8 * i)) & 0xFF);
	}
}

void put_chunk(Bytes &r_out, const char *p_type, const Bytes &p_data) {
	put_u32(r_out, p_data.size());
	Bytes body(p_type, p_type + 4);
	body.insert(body.end(), p_data.begin(), p_data.end());
	r_out.insert(r_out.end(), body.begin(), body.end());
	put_u32(r_out, crc32(0, body.data(), body.size()));
}

// A PNG file made by hand, so that bit depths and chunks the encoder never writes can be fed to the
// decoder. p_rows holds the filtered scanlines without their filter byte (filter 0 is added).
Bytes make_png(uint32_t p_width, uint32_t p_height, uint8_t p_depth, uint8_t p_color_type, const Bytes &p_rows, const Bytes &p_palette = {}, const Bytes &p_trns = {}) {
	Bytes out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
	Bytes ihdr;
	put_u32(ihdr, p_width);
	put_u32(ihdr, p_height);
	ihdr.insert(ihdr.end(), { p_depth, p_color_type, 0, 0, 0 });
	put_chunk(out, "IHDR", ihdr);
	if (!p_palette.empty()) {
		put_chunk(out, "PLTE", p_palette);
	}
	if (!p_trns.empty()) {
		put_chunk(out, "tRNS", p_trns);
	}
	const size_t row_bytes = p_height ? p_rows.size() / p_height : 0;
	Bytes raw;
	for (uint32_t y = 0; y < p_height && row_bytes; y++) {
		raw.push_back(0);
		raw.insert(raw.end(), p_rows.begin() + y * row_bytes, p_rows.begin() + (y + 1) * row_bytes);
	}
	uLongf packed_size = compressBound(raw.size());
	Bytes packed(packed_size);
	compress(packed.data(), &packed_size, raw.data(), raw.size());
	packed.resize(packed_size);
	put_chunk(out, "IDAT", packed);
	put_chunk(out, "IEND", {});
	return out;
}

Bytes bytes_of(const Ref<Image> &p_image) {
	const Vector<uint8_t> d = p_image->get_data();
	return Bytes(d.ptr(), d.ptr() + d.size());
}

Vector<uint8_t> vec(const Bytes &p_bytes) {
	Vector<uint8_t> v;
	v.resize(p_bytes.size());
	memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	return v;
}

Ref<Image> decode(const Bytes &p_png, bool p_force_linear = false) {
	Ref<Image> image;
	image.instantiate();
	const Error err = PNGDriverCommon::png_to_image(p_png.data(), p_png.size(), p_force_linear, image);
	return err == OK ? image : Ref<Image>();
}

TEST(PNGDecode, EveryLayoutArrivesAsEightBitComponents) {
	const Bytes palette = { 255, 0, 0, 0, 0, 255 };
	const struct {
		const char *name;
		Bytes png;
		Image::Format format;
		Bytes pixels;
	} cases[] = {
		{ "1-bit grey", make_png(8, 1, 1, 0, { 0xA0 }), Image::FORMAT_L8, { 255, 0, 255, 0, 0, 0, 0, 0 } },
		{ "palette", make_png(2, 1, 8, 3, { 0, 1 }, palette), Image::FORMAT_RGB8, { 255, 0, 0, 0, 0, 255 } },
		{ "palette with transparency", make_png(2, 1, 8, 3, { 0, 1 }, palette, { 128 }), Image::FORMAT_RGBA8, { 255, 0, 0, 128, 0, 0, 255, 255 } },
		{ "grey with alpha", make_png(1, 2, 8, 4, { 10, 20, 30, 40 }), Image::FORMAT_LA8, { 10, 20, 30, 40 } },
		{ "4-bit palette", make_png(2, 1, 4, 3, { 0x10 }, palette), Image::FORMAT_RGB8, { 0, 0, 255, 255, 0, 0 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Ref<Image> image = decode(c.png);
		ASSERT_TRUE(image.is_valid());
		EXPECT_EQ(image->get_format(), c.format);
		EXPECT_FALSE(image->has_mipmaps());
		EXPECT_EQ(bytes_of(image), c.pixels);
	}
}

TEST(PNGDecode, SixteenBitFilesAreSRGBUnlessForcedLinear) {
	// One 16-bit RGB pixel at about a fifth of full scale, with no colour-space chunk.
	const Bytes png = make_png(1, 1, 16, 2, { 0x33, 0x33, 0x33, 0x33, 0x33, 0x33 });
	const Ref<Image> srgb = decode(png);
	const Ref<Image> linear = decode(png, true);
	ASSERT_TRUE(srgb.is_valid() && linear.is_valid());
	EXPECT_EQ(srgb->get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(linear->get_format(), Image::FORMAT_RGB8);
	// Taken as sRGB the value stays near 51; taken as linear it is encoded to sRGB on the way down.
	EXPECT_NEAR(srgb->ptr()[0], 51, 1);
	EXPECT_GT(linear->ptr()[0], 100);
}

TEST(PNGDecode, BrokenAndOversizedFilesAreRefused) {
	ReportCapture capture;
	Bytes truncated = make_png(4, 4, 8, 0, Bytes(16, 7));
	truncated.resize(truncated.size() - 20);
	EXPECT_TRUE(decode(truncated).is_null());
	EXPECT_TRUE(decode({ 1, 2, 3 }).is_null());
	// A few bytes claiming 65536 × 65537 pixels are refused before any pixel buffer is made.
	EXPECT_TRUE(decode(make_png(65536, 65537, 8, 6, {})).is_null());
	EXPECT_GE(capture.count(), 3u);

	Ref<Image> kept = Image::create_empty(1, 1, false, Image::FORMAT_R8);
	Image::_png_mem_loader_func = &ImageLoaderPNG::load_mem_png;
	EXPECT_EQ(kept->load_png_from_buffer(vec({ 0xFF, 0xD8, 0xFF })), ERR_PARSE_ERROR);
	EXPECT_EQ(kept->get_format(), Image::FORMAT_R8);
	Image::_png_mem_loader_func = nullptr;
}

TEST(PNGEncode, FormatsAreWrittenInTheirPNGLayouts) {
	const struct {
		Image::Format format;
		Image::Format decoded;
	} cases[] = {
		{ Image::FORMAT_L8, Image::FORMAT_L8 },
		{ Image::FORMAT_LA8, Image::FORMAT_LA8 },
		{ Image::FORMAT_RGB8, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RGBA8, Image::FORMAT_RGBA8 },
		// No alpha is detected in these, so they become three-channel PNGs.
		{ Image::FORMAT_RH, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RGBA4444, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RGBAH, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RG8, Image::FORMAT_RGB8 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(String(Image::get_format_name(c.format)).utf8().get_data());
		const Ref<Image> image = Image::create_empty(3, 2, true, c.format);
		for (int i = 0; i < 6; i++) {
			image->set_pixel(i % 3, i / 3, Color(i / 5.0, 1 - i / 5.0, 0.5, i == 0 ? 0.5 : 1));
		}
		const Bytes before = bytes_of(image);
		const Vector<uint8_t> pack = ImageLoaderPNG::lossless_pack_png(image);
		ASSERT_GT(pack.size(), 12);
		EXPECT_EQ(memcmp(pack.ptr(), "PNG \x89PNG\r\n\x1A\n", 12), 0);
		EXPECT_EQ(bytes_of(image), before);
		const Ref<Image> back = ImageLoaderPNG::lossless_unpack_png(pack);
		ASSERT_TRUE(back.is_valid());
		EXPECT_EQ(back->get_format(), c.decoded);
		EXPECT_EQ(back->get_width(), 3);
		if (c.decoded == c.format) {
			// The four 8-bit formats come back byte for byte (the base level only).
			Bytes base = before;
			base.resize(Image::get_image_data_size(3, 2, c.format));
			EXPECT_EQ(bytes_of(back), base);
		}
	}
}

TEST(PNGEncode, AppendsAfterExistingBytesAndChecksThePackTag) {
	const Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RGB8);
	Vector<uint8_t> buffer = vec(Bytes(10, 0xEE));
	ASSERT_EQ(PNGDriverCommon::image_to_png(image, buffer), OK);
	EXPECT_EQ(Bytes(buffer.ptr(), buffer.ptr() + 10), Bytes(10, 0xEE));
	EXPECT_EQ(buffer[10], 0x89);

	ReportCapture capture;
	EXPECT_TRUE(ImageLoaderPNG::lossless_unpack_png(vec({ 'P', 'N', 'G' })).is_null());
	Vector<uint8_t> newline = ImageLoaderPNG::lossless_pack_png(image);
	newline.set(3, '\n');
	EXPECT_TRUE(ImageLoaderPNG::lossless_unpack_png(newline).is_null());
	EXPECT_EQ(capture.count(), 2u);
	// A large image takes the library's size estimate in one pass.
	const Ref<Image> noise = Image::create_empty(64, 64, false, Image::FORMAT_RGBA8);
	uint32_t seed = 1;
	for (int i = 0; i < 64 * 64; i++) {
		seed = seed * 1103515245 + 12345;
		noise->set_pixel(i % 64, i / 64, Color(((seed >> 8) & 255) / 255.0, ((seed >> 16) & 255) / 255.0, ((seed >> 24) & 255) / 255.0, 1));
	}
	const Ref<Image> back = ImageLoaderPNG::lossless_unpack_png(ImageLoaderPNG::lossless_pack_png(noise));
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(bytes_of(back), bytes_of(noise));
}

class PNGFileTest : public io_test::FileTest {
protected:
	void SetUp() override {
		io_test::FileTest::SetUp();
		register_core_driver_types();
	}
	void TearDown() override {
		unregister_core_driver_types();
		io_test::FileTest::TearDown();
		Image::_png_mem_loader_func = nullptr;
		Image::save_png_func = nullptr;
		Image::save_png_buffer_func = nullptr;
	}
};

TEST_F(PNGFileTest, ImagesSaveAndLoadThroughTheRegisteredDriver) {
	const Ref<Image> image = Image::create_empty(2, 1, false, Image::FORMAT_LA8);
	image->set_pixel(1, 0, Color(1, 1, 1, 0.5));
	ASSERT_EQ(image->save_png(path("out.PNG")), OK);
	Ref<Image> loaded;
	loaded.instantiate();
	ASSERT_EQ(loaded->load(path("out.PNG")), OK);
	EXPECT_EQ(bytes_of(loaded), bytes_of(image));
	EXPECT_EQ(bytes_of(Image::load_from_file(path("out.PNG"))), bytes_of(image));

	const Vector<uint8_t> buffer = image->save_png_to_buffer();
	EXPECT_EQ(Bytes(buffer.ptr(), buffer.ptr() + buffer.size()), io_test::read_bytes(native("out.PNG")));

	ReportCapture capture;
	EXPECT_NE(image->save_png(path("missing/out.png")), OK);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message, "Can't save PNG at path: '" + scratch + "/missing/out.png'.");
	// Only image textures are saved as PNG resources.
	Ref<ResourceSaverPNG> saver;
	saver.instantiate();
	EXPECT_FALSE(saver->recognize(image));
	EXPECT_EQ(saver->save(image, path("x.png")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports.back().message, "Can't save invalid texture as PNG.");
}

} // namespace test_png
