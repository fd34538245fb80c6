#include "core/io/image.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_image_edit {

typedef std::vector<uint8_t> Bytes;

Bytes bytes_of(const Ref<Image> &p_image) {
	const Vector<uint8_t> d = p_image->get_data();
	return Bytes(d.ptr(), d.ptr() + d.size());
}

Ref<Image> image_of(int p_w, int p_h, Image::Format p_format, const Bytes &p_bytes, bool p_mipmaps = false) {
	Vector<uint8_t> v;
	v.resize(p_bytes.size());
	memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	return Image::create_from_data(p_w, p_h, p_mipmaps, p_format, v);
}

Bytes level_of(const Ref<Image> &p_image, int p_level) {
	return bytes_of(p_image->get_image_from_mipmap(p_level));
}

TEST(ImageMipmaps, BoxReductionPerFormat) {
	const struct {
		const char *name;
		int w, h;
		Image::Format format;
		Bytes base;
		bool renormalize;
		Bytes level1;
	} cases[] = {
		{ "rounded 8-bit average", 2, 2, Image::FORMAT_L8, { 0, 255, 255, 255 }, false, { 191 } },
		// The odd last column and row take no part.
		{ "odd size", 3, 3, Image::FORMAT_R8, { 4, 8, 100, 12, 16, 100, 100, 100, 100 }, false, { 10 } },
		{ "renormalized normal", 2, 1, Image::FORMAT_RGB8, { 255, 128, 128, 255, 128, 128 }, true, { 254, 127, 127 } },
		{ "not renormalized", 2, 1, Image::FORMAT_RGB8, { 255, 128, 128, 255, 128, 128 }, false, { 255, 128, 128 } },
		{ "grey renormalized", 2, 1, Image::FORMAT_RGBA8, { 128, 128, 128, 7, 128, 128, 128, 9 }, true, { 201, 201, 201, 8 } },
		{ "two channels never renormalized", 2, 1, Image::FORMAT_RG8, { 255, 128, 255, 128 }, true, { 255, 128 } },
		// Half floats 1 and 2 average to 1.5.
		{ "half", 2, 1, Image::FORMAT_RH, { 0x00, 0x3C, 0x00, 0x40 }, false, { 0x00, 0x3E } },
		// RGBE (1, 1, 1) with (3, 3, 3) averages to (2, 2, 2).
		{ "shared exponent", 2, 1, Image::FORMAT_RGBE9995, { 0x00, 0x01, 0x02, 0x84, 0x80, 0x01, 0x03, 0x8E }, false, { 0x00, 0x01, 0x02, 0x8C } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Ref<Image> image = image_of(c.w, c.h, c.format, c.base);
		ASSERT_EQ(image->generate_mipmaps(c.renormalize), OK);
		EXPECT_TRUE(image->has_mipmaps());
		EXPECT_EQ(level_of(image, 1), c.level1);
		EXPECT_EQ(level_of(image, 0), c.base);
	}
}

TEST(ImageMipmaps, ChainsAreBuiltLevelByLevel) {
	// 5 × 3: levels of 2 × 1 (columns 0 to 3 of rows 0 and 1) and 1 × 1 (each pixel paired with itself).
	const Bytes base = { 0, 4, 8, 12, 200, 16, 20, 24, 28, 200, 200, 200, 200, 200, 200 };
	const Ref<Image> image = image_of(5, 3, Image::FORMAT_L8, base);
	ASSERT_EQ(image->generate_mipmaps(), OK);
	EXPECT_EQ(image->get_mipmap_count(), 2);
	EXPECT_EQ(level_of(image, 1), (Bytes{ 10, 18 }));
	EXPECT_EQ(level_of(image, 2), (Bytes{ (2 * 10 + 2 * 18 + 2) >> 2 }));
	// Regenerating recomputes from the base and keeps the size.
	const int64_t size = image->get_data_size();
	image->ptrw()[0] = 40;
	ASSERT_EQ(image->generate_mipmaps(), OK);
	EXPECT_EQ(image->get_data_size(), size);
	EXPECT_EQ(level_of(image, 1), (Bytes{ 20, 18 }));

	const Ref<Image> single = image_of(1, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 4 });
	EXPECT_EQ(single->generate_mipmaps(), OK);
	EXPECT_TRUE(single->has_mipmaps());
	EXPECT_EQ(bytes_of(single), (Bytes{ 1, 2, 3, 4 }));

	// The packed 16-bit format is averaged through its colours rather than left unwritten.
	const Ref<Image> packed = image_of(2, 1, Image::FORMAT_RGB565, { 0xFF, 0xFF, 0xFF, 0xFF });
	ASSERT_EQ(packed->generate_mipmaps(), OK);
	EXPECT_EQ(level_of(packed, 1), (Bytes{ 0xFF, 0xFF }));
}

TEST(ImageMipmaps, RefusalsAndTheirReports) {
	ReportCapture capture;
	const Ref<Image> compressed = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	EXPECT_EQ(compressed->generate_mipmaps(), ERR_UNAVAILABLE);
	const Ref<Image> packed = Image::create_empty(4, 4, false, Image::FORMAT_RGBA4444);
	EXPECT_EQ(packed->generate_mipmaps(), ERR_UNAVAILABLE);
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->generate_mipmaps(), ERR_UNCONFIGURED);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message, "Cannot generate mipmaps in compressed or custom image formats.");
	EXPECT_EQ(capture.reports[1].message, "Cannot generate mipmaps from RGBA4444 format.");
	EXPECT_EQ(capture.reports[2].message, "Cannot generate mipmaps with width or height equal to 0.");
	EXPECT_FALSE(packed->has_mipmaps());
	EXPECT_EQ(packed->get_data_size(), 32);
}

TEST(ImageMipmaps, ShrinkAndClear) {
	Bytes base(32);
	for (int i = 0; i < 32; i++) {
		base[i] = uint8_t(i * 7);
	}
	const Ref<Image> image = image_of(8, 4, Image::FORMAT_L8, base);
	image->generate_mipmaps();
	const Bytes chain = bytes_of(image);
	image->shrink_x2();
	EXPECT_EQ(image->get_size(), Vector2i(4, 2));
	EXPECT_TRUE(image->has_mipmaps());
	EXPECT_EQ(bytes_of(image), Bytes(chain.begin() + 32, chain.end()));
	image->clear_mipmaps();
	EXPECT_FALSE(image->has_mipmaps());
	EXPECT_EQ(bytes_of(image), Bytes(chain.begin() + 32, chain.begin() + 40));

	const Ref<Image> plain = image_of(2, 2, Image::FORMAT_LA8, { 10, 1, 20, 2, 30, 3, 40, 4 });
	plain->shrink_x2();
	EXPECT_EQ(bytes_of(plain), (Bytes{ 25, 3 }));

	ReportCapture capture;
	const Ref<Image> column = image_of(1, 8, Image::FORMAT_L8, Bytes(8, 1));
	column->shrink_x2();
	EXPECT_EQ(column->get_size(), Vector2i(1, 8));
	const Ref<Image> compressed = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	compressed->shrink_x2();
	EXPECT_EQ(compressed->get_width(), 4);
	EXPECT_EQ(capture.count(), 2u);
}

TEST(ImageEdit, CropKeepsTheTopLeftAndZeroesTheRest) {
	const Ref<Image> image = image_of(2, 2, Image::FORMAT_R8, { 1, 2, 3, 4 });
	image->crop(3, 1);
	EXPECT_EQ(bytes_of(image), (Bytes{ 1, 2, 0 }));
	const Ref<Image> from_point = image_of(3, 2, Image::FORMAT_R8, { 1, 2, 3, 4, 5, 6 });
	from_point->crop_from_point(1, 1, 2, 2);
	EXPECT_EQ(bytes_of(from_point), (Bytes{ 5, 6, 0, 0 }));
	const Ref<Image> far = image_of(1, 1, Image::FORMAT_R8, { 9 });
	far->crop_from_point(16777200, 0, 16, 1);
	EXPECT_EQ(bytes_of(far), Bytes(16, 0));

	// Cropping to the same size keeps the mipmaps as they are; another size rebuilds them.
	const Ref<Image> mipmapped = image_of(2, 2, Image::FORMAT_R8, { 1, 2, 3, 4, 77 }, true);
	mipmapped->crop(2, 2);
	EXPECT_EQ(bytes_of(mipmapped), (Bytes{ 1, 2, 3, 4, 77 }));
	mipmapped->crop(2, 1);
	EXPECT_EQ(bytes_of(mipmapped), (Bytes{ 1, 2, 2 }));

	const struct {
		int x, y, w, h;
		const char *message;
	} refused[] = {
		{ -1, 0, 1, 1, "Start x position cannot be smaller than 0." },
		{ 0, -1, 1, 1, "Start y position cannot be smaller than 0." },
		{ 0, 0, 0, 1, "Width of image must be greater than 0." },
		{ 0, 0, 1, 0, "Height of image must be greater than 0." },
		{ 16777201, 0, 16, 1, "End x position cannot be greater than 16777216." },
		{ 0, 2147483647, 1, 2147483647, "End y position cannot be greater than 16777216." },
	};
	for (const auto &c : refused) {
		ReportCapture capture;
		image->crop_from_point(c.x, c.y, c.w, c.h);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(bytes_of(image), (Bytes{ 1, 2, 0 }));
	}
}

TEST(ImageEdit, TurnsAndFlipsMovePixels) {
	const Bytes abcdef = { 'a', 'b', 'c', 'd', 'e', 'f' };
	const struct {
		const char *name;
		int w, h;
		void (*edit)(const Ref<Image> &);
		Vector2i size;
		const char *expected;
	} cases[] = {
		{ "clockwise", 3, 2, [](const Ref<Image> &p) { p->rotate_90(CLOCKWISE); }, Vector2i(2, 3), "daebfc" },
		{ "counterclockwise", 3, 2, [](const Ref<Image> &p) { p->rotate_90(COUNTERCLOCKWISE); }, Vector2i(2, 3), "cfbead" },
		{ "clockwise square", 2, 2, [](const Ref<Image> &p) { p->rotate_90(CLOCKWISE); }, Vector2i(2, 2), "cadb" },
		{ "clockwise column", 1, 6, [](const Ref<Image> &p) { p->rotate_90(CLOCKWISE); }, Vector2i(6, 1), "fedcba" },
		{ "half turn", 3, 2, [](const Ref<Image> &p) { p->rotate_180(); }, Vector2i(3, 2), "fedcba" },
		{ "flip x", 3, 2, [](const Ref<Image> &p) { p->flip_x(); }, Vector2i(3, 2), "cbafed" },
		{ "flip y", 3, 2, [](const Ref<Image> &p) { p->flip_y(); }, Vector2i(3, 2), "defabc" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Ref<Image> image = image_of(c.w, c.h, Image::FORMAT_R8, Bytes(abcdef.begin(), abcdef.begin() + c.w * c.h));
		c.edit(image);
		EXPECT_EQ(image->get_size(), c.size);
		const Bytes result = bytes_of(image);
		EXPECT_EQ(std::string(result.begin(), result.end()), c.expected);
	}
	// Four quarter turns of a non-square image with wide pixels restore it, mipmaps rebuilt each time.
	Bytes pixels(5 * 3 * 4);
	for (size_t i = 0; i < pixels.size(); i++) {
		pixels[i] = uint8_t(i);
	}
	const Ref<Image> image = image_of(5, 3, Image::FORMAT_RGBA8, pixels);
	image->generate_mipmaps();
	const Bytes before = bytes_of(image);
	for (int i = 0; i < 4; i++) {
		image->rotate_90(CLOCKWISE);
		EXPECT_TRUE(image->has_mipmaps());
	}
	EXPECT_EQ(bytes_of(image), before);

	ReportCapture capture;
	const Ref<Image> compressed = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	compressed->rotate_90(CLOCKWISE);
	compressed->flip_x();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Cannot rotate in compressed or custom image formats.");
	EXPECT_EQ(capture.reports[1].message, "Cannot flip_x in compressed or custom image formats.");
}

TEST(ImageEdit, UsedRectAndRegion) {
	const Ref<Image> image = Image::create_empty(8, 9, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(image->get_used_rect(), Rect2i());
	image->set_pixel(5, 7, Color(0, 0, 0, 0.5));
	EXPECT_EQ(image->get_used_rect(), Rect2i(5, 7, 1, 1));
	image->set_pixel(2, 3, Color(0, 0, 0, 1));
	EXPECT_EQ(image->get_used_rect(), Rect2i(2, 3, 4, 5));
	EXPECT_EQ(Image::create_empty(3, 2, false, Image::FORMAT_RGB8)->get_used_rect(), Rect2i(0, 0, 3, 2));

	const Ref<Image> source = image_of(2, 2, Image::FORMAT_R8, { 1, 2, 3, 4 });
	const Ref<Image> region = source->get_region(Rect2i(1, 0, 2, 2));
	EXPECT_EQ(bytes_of(region), (Bytes{ 2, 0, 4, 0 }));
}

TEST(ImageEdit, BlitClipsToBothImages) {
	Bytes source_bytes(16);
	for (int i = 0; i < 16; i++) {
		source_bytes[i] = uint8_t(i + 1);
	}
	const Ref<Image> source = image_of(4, 4, Image::FORMAT_R8, source_bytes);
	const struct {
		Rect2i rect;
		Vector2i dest;
		Bytes expected;
	} cases[] = {
		{ Rect2i(-2, -2, 4, 4), Vector2i(0, 0), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 5, 6 } },
		{ Rect2i(0, 0, 2, 1), Vector2i(-1, 0), { 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ Rect2i(0, 0, 2, 2), Vector2i(3, 3), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 } },
		{ Rect2i(5, 0, 2, 2), Vector2i(0, 0), Bytes(16, 0) },
		{ Rect2i(0, 0, -2, 2), Vector2i(0, 0), Bytes(16, 0) },
		{ Rect2i(0, 0, 2147483647, 2147483647), Vector2i(2147483647, -2147483647 - 1), Bytes(16, 0) },
		{ Rect2i(-2147483647 - 1, 0, 2147483647, 1), Vector2i(2147483647, 0), Bytes(16, 0) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rect.position.x << "," << c.rect.position.y << " to " << c.dest.x << "," << c.dest.y);
		const Ref<Image> target = Image::create_empty(4, 4, false, Image::FORMAT_R8);
		ReportCapture capture;
		target->blit_rect(source, c.rect, c.dest);
		EXPECT_EQ(bytes_of(target), c.expected);
		EXPECT_EQ(capture.count(), 0u);
	}
	// A blit onto itself reads each pixel as the copy reaches it.
	const Ref<Image> row = image_of(3, 1, Image::FORMAT_R8, { 'a', 'b', 'c' });
	row->blit_rect(row, Rect2i(0, 0, 2, 1), Vector2i(1, 0));
	EXPECT_EQ(bytes_of(row), (Bytes{ 'a', 'a', 'a' }));

	// The mask gates by alpha; formats must match.
	const Ref<Image> mask = image_of(4, 4, Image::FORMAT_LA8, Bytes(32, 0));
	mask->set_pixel(1, 0, Color(0, 0, 0, 1));
	const Ref<Image> target = Image::create_empty(4, 4, false, Image::FORMAT_R8);
	target->blit_rect_mask(source, mask, Rect2i(0, 0, 4, 4), Vector2i(0, 0));
	EXPECT_EQ(bytes_of(target)[1], 2);
	EXPECT_EQ(bytes_of(target)[0], 0);
	ReportCapture capture;
	target->blit_rect(Image::create_empty(4, 4, false, Image::FORMAT_L8), Rect2i(0, 0, 4, 4), Vector2i());
	target->blit_rect(Ref<Image>(), Rect2i(0, 0, 4, 4), Vector2i());
	target->blit_rect_mask(source, Image::create_empty(3, 4, false, Image::FORMAT_LA8), Rect2i(0, 0, 4, 4), Vector2i());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[1].message, "Cannot blit_rect an image: invalid source Image object.");
	EXPECT_EQ(capture.reports[2].message, "Source image width is different from mask width.");
}

TEST(ImageEdit, BlendLaysTheSourceOver) {
	const Ref<Image> source = Image::create_empty(3, 1, false, Image::FORMAT_RGBAF);
	source->set_pixel(0, 0, Color(1, 0, 0, 1));
	source->set_pixel(1, 0, Color(0, 1, 0, 0));
	source->set_pixel(2, 0, Color(0, 0, 1, 0.5));
	const Ref<Image> target = Image::create_empty(3, 1, false, Image::FORMAT_RGBAF);
	target->fill(Color(0.5, 0.5, 0.5, 0));
	target->set_pixel(1, 0, Color(0.25, 0.25, 0.25, 1));
	target->blend_rect(source, Rect2i(0, 0, 3, 1), Vector2i());
	EXPECT_EQ(target->get_pixel(0, 0), Color(1, 0, 0, 1));
	EXPECT_EQ(target->get_pixel(1, 0), Color(0.25, 0.25, 0.25, 1));
	EXPECT_EQ(target->get_pixel(2, 0), Color(0, 0, 1, 0.5));

	const Ref<Image> mask = Image::create_empty(3, 1, false, Image::FORMAT_LA8);
	mask->set_pixel(2, 0, Color(0, 0, 0, 1));
	const Ref<Image> masked = Image::create_empty(3, 1, false, Image::FORMAT_RGBAF);
	masked->blend_rect_mask(source, mask, Rect2i(0, 0, 3, 1), Vector2i());
	EXPECT_EQ(masked->get_pixel(0, 0), Color(0, 0, 0, 0));
	EXPECT_EQ(masked->get_pixel(2, 0), Color(0, 0, 1, 0.5));
}

TEST(ImageEdit, FillsWriteTheBaseLevelOnly) {
	const Ref<Image> image = image_of(3, 3, Image::FORMAT_RGB8, Bytes(27 + 3, 1), true);
	image->fill(Color(1, 0, 0));
	Bytes expected;
	for (int i = 0; i < 9; i++) {
		expected.insert(expected.end(), { 255, 0, 0 });
	}
	expected.insert(expected.end(), { 1, 1, 1 });
	EXPECT_EQ(bytes_of(image), expected);

	const struct {
		Rect2i rect;
		Bytes expected;
	} rects[] = {
		{ Rect2i(4, 4, -2, -2), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 0, 0, 9, 9 } },
		{ Rect2i(4, 0, 2, 2), Bytes(16, 0) },
		{ Rect2i(0, 1, 4, 1), { 0, 0, 0, 0, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ Rect2i(1, 1, 2, 3), { 0, 0, 0, 0, 0, 9, 9, 0, 0, 9, 9, 0, 0, 9, 9, 0 } },
		{ Rect2i(2147483647, 2147483647, 2147483647, 2147483647), Bytes(16, 0) },
		{ Rect2i(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, 5), Bytes(16, 0) },
	};
	for (const auto &c : rects) {
		const Ref<Image> target = Image::create_empty(4, 4, false, Image::FORMAT_R8);
		target->fill_rect(c.rect, Color(9 / 255.0 + 0.001, 0, 0));
		EXPECT_EQ(bytes_of(target), c.expected) << c.rect.position.x << "," << c.rect.position.y;
	}
	ReportCapture capture;
	Ref<Image> empty;
	empty.instantiate();
	empty->fill(Color(1, 1, 1));
	EXPECT_EQ(capture.count(), 0u);
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->fill_rect(Rect2i(0, 0, 1, 1), Color());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot fill rect in compressed or custom image formats.");
}

} // namespace test_image_edit
