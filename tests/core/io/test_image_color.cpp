#include "core/io/image.h"

#include "tests/core/io/image_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_image_color {

using namespace image_test;

TEST(ImageColor, SrgbTablesAreTruncatedFromTheExactCurves) {
	const struct {
		uint8_t in;
		uint8_t to_linear;
		uint8_t to_srgb;
	} cases[] = {
		{ 0, 0, 0 },
		{ 1, 0, 12 },
		{ 7, 0, 46 },
		{ 12, 0, 61 },
		{ 13, 1, 63 },
		{ 55, 9, 127 },
		{ 64, 13, 137 },
		{ 128, 55, 187 },
		{ 188, 128, 222 },
		{ 254, 252, 254 },
		// Computed in double, 255 would come out as 254 on the encoding side.
		{ 255, 255, 255 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(int(c.in));
		const Ref<Image> decode = image_of(1, 1, Image::FORMAT_RGBA8, { c.in, c.in, c.in, c.in });
		decode->srgb_to_linear();
		EXPECT_EQ(bytes_of(decode), (Bytes{ c.to_linear, c.to_linear, c.to_linear, c.in }));
		const Ref<Image> encode = image_of(1, 1, Image::FORMAT_RGB8, { c.in, c.in, c.in });
		encode->linear_to_srgb();
		EXPECT_EQ(bytes_of(encode), (Bytes{ c.to_srgb, c.to_srgb, c.to_srgb }));
	}

	// Every level is transferred; the alpha byte never is.
	const Ref<Image> chain = image_of(2, 1, Image::FORMAT_RGBA8, { 128, 64, 13, 128, 128, 64, 13, 64, 128, 64, 13, 7 }, true);
	chain->srgb_to_linear();
	EXPECT_EQ(bytes_of(chain), (Bytes{ 55, 13, 1, 128, 55, 13, 1, 64, 55, 13, 1, 7 }));

	// Other formats are refused with a report; an empty image is left alone silently.
	const Ref<Image> la = image_of(1, 1, Image::FORMAT_LA8, { 128, 128 });
	ReportCapture capture;
	la->srgb_to_linear();
	la->linear_to_srgb();
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(bytes_of(la), (Bytes{ 128, 128 }));
	capture.clear();
	Ref<Image> empty;
	empty.instantiate();
	empty->srgb_to_linear();
	empty->linear_to_srgb();
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ImageColor, PremultiplyAndEdgeFixTouchTheBaseLevelOnly) {
	const Ref<Image> image = image_of(2, 1, Image::FORMAT_RGBA8, { 200, 100, 50, 128, 9, 8, 7, 255 }, false);
	image->generate_mipmaps();
	const Bytes mip = bytes_of(image->get_image_from_mipmap(1));
	image->premultiply_alpha();
	EXPECT_EQ(bytes_of(image->get_image_from_mipmap(0)), (Bytes{ 100, 50, 25, 128, 9, 8, 7, 255 }));
	EXPECT_EQ(bytes_of(image->get_image_from_mipmap(1)), mip);

	const Ref<Image> clear = image_of(1, 1, Image::FORMAT_RGBA8, { 200, 100, 50, 0 });
	clear->premultiply_alpha();
	EXPECT_EQ(bytes_of(clear), (Bytes{ 0, 0, 0, 0 }));

	// Other formats are left alone without a report.
	const Ref<Image> rgb = image_of(1, 1, Image::FORMAT_RGB8, { 200, 100, 50 });
	ReportCapture capture;
	rgb->premultiply_alpha();
	rgb->fix_alpha_edges();
	EXPECT_EQ(bytes_of(rgb), (Bytes{ 200, 100, 50 }));
	EXPECT_EQ(capture.count(), 0u);
}

// Transparent pixels with a few opaque ones placed by the case; the target pixel's colour after the fix
// tells which candidate won.
TEST(ImageColor, FixAlphaEdgesCopiesTheNearestOpaqueColour) {
	const struct {
		const char *name;
		int w, h;
		int tx, ty;
		std::vector<std::pair<int, int>> opaque;
		uint8_t expected_red;
	} cases[] = {
		{ "distance 5 is out of reach", 6, 1, 0, 0, { { 5, 0 } }, 0 },
		{ "distance 4 is copied", 6, 1, 0, 0, { { 4, 0 } }, 1 },
		{ "a tie goes to the higher one", 3, 3, 0, 0, { { 1, 2 }, { 2, 1 } }, 2 },
		{ "then to the one further left", 5, 1, 2, 0, { { 4, 0 }, { 0, 0 } }, 2 },
		{ "the nearest wins", 5, 5, 0, 0, { { 3, 0 }, { 1, 1 } }, 2 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes pixels(size_t(c.w) * c.h * 4, 0);
		uint8_t red = 1;
		for (const auto &p : c.opaque) {
			uint8_t *px = &pixels[(size_t(p.second) * c.w + p.first) * 4];
			px[0] = red++;
			px[1] = 10;
			px[2] = 20;
			px[3] = 20;
		}
		const Ref<Image> image = image_of(c.w, c.h, Image::FORMAT_RGBA8, pixels);
		image->fix_alpha_edges();
		const Bytes out = bytes_of(image);
		const size_t target = (size_t(c.ty) * c.w + c.tx) * 4;
		EXPECT_EQ(out[target], c.expected_red);
		// The fixed pixel keeps its own alpha.
		EXPECT_EQ(out[target + 3], 0);
	}

	// Colour does not spread through pixels that were fixed in the same pass: the pixel 5 away stays.
	Bytes row(8 * 4, 0);
	row[0] = 99;
	row[3] = 255;
	const Ref<Image> image = image_of(8, 1, Image::FORMAT_RGBA8, row);
	image->fix_alpha_edges();
	const Bytes out = bytes_of(image);
	EXPECT_EQ(out[4 * 4], 99);
	EXPECT_EQ(out[5 * 4], 0);
}

TEST(ImageColor, AdjustBrightnessContrastSaturation) {
	const struct {
		const char *name;
		float b, c, s;
		Bytes in, out;
	} cases[] = {
		// Contrast 0 puts every channel at 0.5, which encodes to 127.
		{ "no contrast", 1, 0, 1, { 10, 200, 255, 255 }, { 127, 127, 127, 255 } },
		// Saturation 0 gives the channel mean: (0.2 + 0.4 + 0.6) / 3 = 0.4 → 102.
		{ "no saturation", 1, 1, 0, { 51, 102, 153, 255 }, { 102, 102, 102, 255 } },
		{ "brightness 0 and contrast 1", 0, 1, 1, { 51, 102, 153, 0 }, { 0, 0, 0, 0 } },
		{ "doubled brightness clamps", 2, 1, 1, { 51, 102, 153, 255 }, { 102, 204, 255, 255 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Ref<Image> image = image_of(1, 1, Image::FORMAT_RGBA8, c.in);
		image->adjust_bcs(c.b, c.c, c.s);
		EXPECT_EQ(bytes_of(image), c.out);
	}

	// Mipmap levels are adjusted too; the channels R8 lacks take part as 0.
	const Ref<Image> chain = image_of(2, 1, Image::FORMAT_R8, { 255, 255, 255 }, true);
	chain->adjust_bcs(1, 1, 0);
	EXPECT_EQ(bytes_of(chain), (Bytes{ 85, 85, 85 }));

	const Ref<Image> compressed = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	ReportCapture capture;
	compressed->adjust_bcs(1, 1, 1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot adjust_bcs in compressed or custom image formats.");
}

TEST(ImageColor, NormalMapsPackAndUnpack) {
	// X moves to alpha, Y to the grey level, on every level.
	const Ref<Image> xy = image_of(2, 1, Image::FORMAT_RGBA8, { 10, 20, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4 }, true);
	xy->normal_map_to_xy();
	EXPECT_EQ(xy->get_format(), Image::FORMAT_LA8);
	EXPECT_TRUE(xy->has_mipmaps());
	EXPECT_EQ(bytes_of(xy), (Bytes{ 20, 10, 60, 50, 2, 1 }));

	// A compressed image keeps its bytes: the conversion's refusal stops it.
	const Ref<Image> compressed = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	compressed->ptrw()[0] = 7;
	{
		ReportCapture capture;
		compressed->normal_map_to_xy();
		EXPECT_GE(capture.count(), 1u);
	}
	EXPECT_EQ(compressed->get_format(), Image::FORMAT_DXT1);
	EXPECT_EQ(bytes_of(compressed)[0], 7);

	// A flat height map points straight up; a ramp to the right tilts X down, and the last column
	// compares with the first.
	const Ref<Image> flat = image_of(3, 2, Image::FORMAT_L8, Bytes(6, 90));
	flat->generate_mipmaps();
	flat->bump_map_to_normal_map();
	EXPECT_EQ(flat->get_format(), Image::FORMAT_RGBA8);
	EXPECT_FALSE(flat->has_mipmaps());
	Bytes up;
	for (int i = 0; i < 6; i++) {
		up.insert(up.end(), { 127, 127, 255, 255 });
	}
	EXPECT_EQ(bytes_of(flat), up);
	const Ref<Image> ramp = image_of(2, 1, Image::FORMAT_L8, { 0, 255 });
	ramp->bump_map_to_normal_map();
	// (∓1, 0, 1) / √2: 127.5 ∓ 90.156 and 127.5 + 90.156, truncated.
	EXPECT_EQ(bytes_of(ramp), (Bytes{ 37, 127, 217, 255, 217, 127, 217, 255 }));
	const Ref<Image> steep = image_of(1, 2, Image::FORMAT_L8, { 0, 255 });
	steep->bump_map_to_normal_map(0.5f);
	// Y from the next row down, wrapping: (0, ±0.5, 1) / √1.25.
	EXPECT_EQ(bytes_of(steep), (Bytes{ 127, 184, 241, 255, 127, 70, 241, 255 }));

	Ref<Image> empty;
	empty.instantiate();
	ReportCapture capture;
	empty->bump_map_to_normal_map();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(empty->is_empty());
	EXPECT_EQ(empty->get_format(), Image::FORMAT_L8);
}

TEST(ImageColor, SharedExponentToSrgb) {
	const Ref<Image> hdr = Image::create_empty(2, 2, true, Image::FORMAT_RGBE9995);
	hdr->set_pixel(0, 0, Color(1.0f, 0.5f, 0.25f, 1.0f));
	hdr->set_pixel(1, 0, Color(0.001f, 0.001f, 0.001f));
	hdr->set_pixel(0, 1, Color(8.0f, 0.0f, 0.0f));
	const Ref<Image> srgb = hdr->rgbe_to_srgb();
	ASSERT_TRUE(srgb.is_valid());
	EXPECT_EQ(srgb->get_format(), Image::FORMAT_RGB8);
	EXPECT_TRUE(srgb->has_mipmaps());
	const Bytes out = bytes_of(srgb->get_image_from_mipmap(0));
	// 1.055 × v^(1/2.4) − 0.055 for 1, 0.5 and 0.25; 12.92 × v below the knee; values above 1 clamp.
	EXPECT_EQ(out, (Bytes{ 255, 187, 136, 3, 3, 3, 255, 0, 0, 0, 0, 0 }));
	EXPECT_EQ(hdr->get_format(), Image::FORMAT_RGBE9995);

	Ref<Image> empty;
	empty.instantiate();
	ReportCapture capture;
	EXPECT_TRUE(empty->rgbe_to_srgb().is_null());
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(image_of(1, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 4 })->rgbe_to_srgb().is_null());
	EXPECT_EQ(capture.count(), 1u);
}

TEST(ImageColor, InvisibilityByFormatAndAlpha) {
	const struct {
		const char *name;
		Ref<Image> image;
		bool invisible;
	} cases[] = {
		// The format rule comes before the empty-data rule: a new image is L8.
		{ "new image", memnew(Image), false },
		{ "opaque formats", image_of(1, 1, Image::FORMAT_RGB8, { 0, 0, 0 }), false },
		{ "all alphas 0", image_of(2, 1, Image::FORMAT_LA8, { 9, 0, 9, 0 }), true },
		{ "one alpha above 0", image_of(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 0, 0, 0, 0, 1 }), false },
		{ "float formats whatever their pixels", image_of(1, 1, Image::FORMAT_RF, { 0, 0, 128, 63 }), true },
		{ "block alpha formats", Image::create_empty(4, 4, false, Image::FORMAT_DXT5), false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.image->is_invisible(), c.invisible) << c.name;
	}
}

} // namespace test_image_color
