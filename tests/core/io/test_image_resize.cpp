#include "core/io/image.h"
#include "core/math/half_float.h"

#include "tests/core/io/image_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace test_image_resize {

using image_test::Bytes;
using image_test::bytes_of;

// Images of typed components (bytes, floats or half-float words), optionally with built mipmaps.
template <typename T>
Ref<Image> image_of(int p_w, int p_h, Image::Format p_format, const std::vector<T> &p_values, bool p_mipmaps = false) {
	Vector<uint8_t> v;
	v.resize(p_values.size() * sizeof(T));
	memcpy(v.ptrw(), p_values.data(), v.size());
	const Ref<Image> image = Image::create_from_data(p_w, p_h, false, p_format, v);
	if (p_mipmaps) {
		image->generate_mipmaps();
	}
	return image;
}

template <typename T>
std::vector<T> values_of(const Ref<Image> &p_image, int p_level = 0) {
	const Ref<Image> level = p_level == 0 ? p_image : p_image->get_image_from_mipmap(p_level);
	const Vector<uint8_t> d = level->get_data();
	const int64_t count = int64_t(level->get_width()) * level->get_height() * Image::get_format_pixel_size(level->get_format()) / int64_t(sizeof(T));
	std::vector<T> out(count);
	memcpy(out.data(), d.ptr(), count * sizeof(T));
	return out;
}

Ref<Image> uniform(int p_w, int p_h, Image::Format p_format, uint8_t p_value) {
	return image_of(p_w, p_h, p_format, Bytes(size_t(p_w) * p_h * Image::get_format_pixel_size(p_format), p_value));
}

// Fixed-point positions on rows and columns: halfway values, the half-pixel start and the last-row clamp.
TEST(ImageResize, BilinearUsesEightBitFixedPoint) {
	const struct {
		const char *name;
		int sw, sh;
		Bytes src;
		int dw, dh;
		Bytes expected;
	} cases[] = {
		{ "halfway between 0 and 255", 2, 1, { 0, 255 }, 1, 1, { 127 } },
		{ "enlarged row", 2, 1, { 0, 255 }, 4, 1, { 0, 63, 191, 255 } },
		{ "enlarged column", 1, 2, { 0, 255 }, 1, 4, { 0, 63, 191, 255 } },
		{ "falling row floors toward minus infinity", 2, 1, { 255, 0 }, 4, 1, { 255, 191, 63, 0 } },
		// 2 × 2 to 1 × 1: both fractions 128, (10 + 20 + 30 + 41) / 4 = 25.25.
		{ "both axes", 2, 2, { 10, 20, 30, 41 }, 1, 1, { 25 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Ref<Image> image = image_of(c.sw, c.sh, Image::FORMAT_L8, c.src);
		image->resize(c.dw, c.dh, Image::INTERPOLATE_BILINEAR);
		EXPECT_EQ(bytes_of(image), c.expected);
	}

	// The float path computes in single precision with the same positions.
	const Ref<Image> f = image_of<float>(2, 1, Image::FORMAT_RF, { 0.0f, 1.0f });
	f->resize(4, 1);
	EXPECT_EQ(values_of<float>(f), (std::vector<float>{ 0.0f, 0.25f, 0.75f, 1.0f }));
	const Ref<Image> h = image_of<uint16_t>(2, 1, Image::FORMAT_RH, { float_to_half(0.0f), float_to_half(1.0f) });
	h->resize(4, 1);
	EXPECT_EQ(values_of<uint16_t>(h), (std::vector<uint16_t>{ 0, float_to_half(0.25f), float_to_half(0.75f), float_to_half(1.0f) }));
}

TEST(ImageResize, NearestCopiesWholePixels) {
	const Ref<Image> image = image_of(3, 2, Image::FORMAT_LA8, Bytes{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 });
	image->resize(2, 3, Image::INTERPOLATE_NEAREST);
	// Rows floor(i × 2 / 3) = 0, 0, 1; columns floor(j × 3 / 2) = 0, 1.
	EXPECT_EQ(bytes_of(image), (Bytes{ 1, 2, 3, 4, 1, 2, 3, 4, 7, 8, 9, 10 }));

	// Half floats, NaN payloads included, are copied bit for bit.
	const Ref<Image> half = image_of<uint16_t>(1, 1, Image::FORMAT_RGH, { 0x7E01, 0x8001 });
	half->resize(2, 2, Image::INTERPOLATE_NEAREST);
	EXPECT_EQ(values_of<uint16_t>(half), (std::vector<uint16_t>{ 0x7E01, 0x8001, 0x7E01, 0x8001, 0x7E01, 0x8001, 0x7E01, 0x8001 }));
}

TEST(ImageResize, BicubicTruncatesAndIsNotNormalised) {
	// Truncation toward zero puts the first taps at 0 with a negative fraction: the weights then sum
	// to 1.0625 on each axis.
	const Ref<Image> image = uniform(4, 4, Image::FORMAT_L8, 100);
	image->resize(8, 8, Image::INTERPOLATE_CUBIC);
	const Bytes out = bytes_of(image);
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			const int expected = (x == 0 && y == 0) ? 113 : ((x == 0 || y == 0) ? 106 : 100);
			EXPECT_EQ(out[y * 8 + x], expected) << x << "," << y;
		}
	}

	// Overshoot is clamped for bytes, kept for floats.
	const Ref<Image> bytes = uniform(4, 4, Image::FORMAT_L8, 255);
	bytes->resize(8, 8, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(bytes_of(bytes)[0], 255);
	const Ref<Image> floats = image_of<float>(4, 4, Image::FORMAT_RF, std::vector<float>(16, 1.0f));
	floats->resize(8, 8, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(values_of<float>(floats)[0], float(1.0625 * 1.0625));
	EXPECT_EQ(values_of<float>(floats)[1], 1.0625f);

	// An edge between 0 and 255 rings below 0 on its dark side, clamped to 0.
	const Ref<Image> edge = image_of(4, 1, Image::FORMAT_L8, Bytes{ 0, 0, 255, 255 });
	edge->resize(8, 1, Image::INTERPOLATE_CUBIC);
	const Ref<Image> edge_float = image_of<float>(4, 1, Image::FORMAT_RF, { 0.0f, 0.0f, 1.0f, 1.0f });
	edge_float->resize(8, 1, Image::INTERPOLATE_CUBIC);
	const std::vector<float> f = values_of<float>(edge_float);
	bool undershoot = false;
	for (int x = 0; x < 8; x++) {
		undershoot = undershoot || f[x] < 0.0f;
		const float scaled = std::nearbyint(f[x] * 255.0f);
		EXPECT_EQ(bytes_of(edge)[x], scaled < 0.0f ? 0 : (scaled > 255.0f ? 255 : int(scaled))) << x;
	}
	EXPECT_TRUE(undershoot);
}

TEST(ImageResize, LanczosKeepsUniformImagesForAnySize) {
	const struct {
		Image::Format format;
		int sw, sh, dw, dh;
	} cases[] = {
		{ Image::FORMAT_RGBA8, 7, 5, 3, 11 },
		{ Image::FORMAT_RGB8, 9, 9, 2, 2 },
		{ Image::FORMAT_L8, 1, 1, 13, 6 },
		{ Image::FORMAT_RG8, 40, 3, 7, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh);
		const Ref<Image> image = uniform(c.sw, c.sh, c.format, 77);
		image->resize(c.dw, c.dh, Image::INTERPOLATE_LANCZOS);
		ASSERT_EQ(image->get_width(), c.dw);
		ASSERT_EQ(image->get_height(), c.dh);
		EXPECT_EQ(bytes_of(image), Bytes(size_t(c.dw) * c.dh * Image::get_format_pixel_size(c.format), 77));
	}

	// Three lobes, normalised: 3 to 7 pixels rings past both ends (clamped) and keeps the middle sample.
	// The values are the filter's sums worked out independently in double precision, none near a tie:
	// -24.7, 34.30, 132.0009, 200, 144.30, 53.008, -2.64.
	const Ref<Image> row = image_of(3, 1, Image::FORMAT_L8, Bytes{ 10, 200, 30 });
	row->resize(7, 1, Image::INTERPOLATE_LANCZOS);
	EXPECT_EQ(bytes_of(row), (Bytes{ 0, 34, 132, 200, 144, 53, 0 }));
	const Ref<Image> column = image_of(1, 3, Image::FORMAT_L8, Bytes{ 10, 200, 30 });
	column->resize(1, 7, Image::INTERPOLATE_LANCZOS);
	EXPECT_EQ(bytes_of(column), (Bytes{ 0, 34, 132, 200, 144, 53, 0 }));

	// Reduction widens the filter by the scale; float results are not clamped.
	const Ref<Image> step = image_of<float>(6, 1, Image::FORMAT_RF, { 0, 0, 0, 1, 1, 1 });
	step->resize(4, 1, Image::INTERPOLATE_LANCZOS);
	const std::vector<float> out = values_of<float>(step);
	const float expected[] = { -3.2296565f / 255, 9.6833057f / 255, 245.31669f / 255, 262.68123f / 255 };
	for (int i = 0; i < 4; i++) {
		EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
	}
}

TEST(ImageResize, TrilinearReadsTheNearestMipmapLevels) {
	// Without mipmaps it is the bilinear result.
	Bytes ramp(16 * 16);
	for (size_t i = 0; i < ramp.size(); i++) {
		ramp[i] = uint8_t(i * 7);
	}
	const Ref<Image> plain = image_of(16, 16, Image::FORMAT_L8, ramp);
	const Ref<Image> bilinear = image_of(16, 16, Image::FORMAT_L8, ramp);
	plain->resize(5, 3, Image::INTERPOLATE_TRILINEAR);
	bilinear->resize(5, 3, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(bytes_of(plain), bytes_of(bilinear));

	// Halving both sides reads level 1 only: its pixels come through unchanged.
	const Ref<Image> mipmapped = image_of(16, 16, Image::FORMAT_L8, ramp, true);
	const Bytes level1 = bytes_of(mipmapped->get_image_from_mipmap(1));
	mipmapped->resize(8, 8, Image::INTERPOLATE_TRILINEAR);
	EXPECT_EQ(values_of<uint8_t>(mipmapped), level1);
	EXPECT_TRUE(mipmapped->has_mipmaps());

	// Between two levels the results mix by weight. 8 × 8 to 3 × 3 gives level log2(8/3) = 1.415:
	// levels 1 and 2, alpha trunc((2 − 1.415) × 256) = 149.
	Bytes pattern(8 * 8);
	for (size_t i = 0; i < pattern.size(); i++) {
		pattern[i] = uint8_t((i % 3) * 100);
	}
	const Ref<Image> mixed = image_of(8, 8, Image::FORMAT_L8, pattern, true);
	const Ref<Image> first = mixed->get_image_from_mipmap(1);
	const Ref<Image> second = mixed->get_image_from_mipmap(2);
	first->resize(3, 3, Image::INTERPOLATE_BILINEAR);
	second->resize(3, 3, Image::INTERPOLATE_BILINEAR);
	mixed->resize(3, 3, Image::INTERPOLATE_TRILINEAR);
	const float level = std::log(1.0f / ((3.0f / 8.0f + 3.0f / 8.0f) * 0.5f)) / 0.6931472f;
	const uint32_t alpha = uint32_t((2.0f - level) * 256.0f);
	EXPECT_EQ(alpha, 149u);
	const Bytes a = bytes_of(first), b = bytes_of(second), out = values_of<uint8_t>(mixed);
	ASSERT_EQ(out.size(), 9u);
	bool differs = false;
	for (size_t i = 0; i < out.size(); i++) {
		EXPECT_EQ(out[i], (a[i] * alpha + b[i] * (256 - alpha)) >> 8) << i;
		differs = differs || a[i] != b[i];
	}
	EXPECT_TRUE(differs);
}

TEST(ImageResize, EveryFamilyMemberResizesItsFormat) {
	// A uniform image keeps its value through every mode; this runs every family member once and shows
	// that none mixes up component sizes or counts.
	const Image::Format formats[] = { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_R8, Image::FORMAT_RG8, Image::FORMAT_RGB8,
		Image::FORMAT_RGBA8, Image::FORMAT_RF, Image::FORMAT_RGF, Image::FORMAT_RGBF, Image::FORMAT_RGBAF, Image::FORMAT_RH,
		Image::FORMAT_RGH, Image::FORMAT_RGBH, Image::FORMAT_RGBAH };
	const Image::Interpolation modes[] = { Image::INTERPOLATE_NEAREST, Image::INTERPOLATE_BILINEAR, Image::INTERPOLATE_TRILINEAR, Image::INTERPOLATE_LANCZOS };
	for (Image::Format format : formats) {
		for (Image::Interpolation mode : modes) {
			SCOPED_TRACE(testing::Message() << Image::get_format_name(format).utf8().get_data() << " mode " << mode);
			const Ref<Image> image = Image::create_empty(6, 4, true, format);
			image->fill(Color(0.5f, 0.25f, 0.75f, 1.0f));
			image->generate_mipmaps();
			const Color before = image->get_pixel(0, 0);
			image->resize(3, 9, mode);
			ASSERT_EQ(image->get_size(), Size2i(3, 9));
			EXPECT_TRUE(image->has_mipmaps());
			EXPECT_EQ(image->get_data_size(), Image::get_image_data_size(3, 9, format, true));
			// Lanczos divides float sums by their total, which may leave the last bit off.
			const bool exact = mode != Image::INTERPOLATE_LANCZOS || format <= Image::FORMAT_RGBA8;
			for (int y = 0; y < 9; y++) {
				for (int x = 0; x < 3; x++) {
					const Color after = image->get_pixel(x, y);
					for (int c = 0; c < 4; c++) {
						if (exact) {
							EXPECT_EQ(after[c], before[c]) << x << "," << y;
						} else {
							EXPECT_NEAR(after[c], before[c], 1e-3f) << x << "," << y;
						}
					}
				}
			}
		}
	}
}

TEST(ImageResize, RefusalsReportAndChangeNothing) {
	const struct {
		const char *name;
		Ref<Image> image;
		int w, h;
		int mode;
		const char *message;
	} cases[] = {
		{ "empty", memnew(Image), 4, 4, 1, "Cannot resize image before creating it, use set_data() first." },
		{ "compressed", Image::create_empty(4, 4, false, Image::FORMAT_DXT1), 8, 8, 1, "Cannot resize in compressed or custom image formats." },
		{ "zero width", uniform(2, 2, Image::FORMAT_L8, 1), 0, 2, 1, "Image width must be greater than 0." },
		{ "negative height", uniform(2, 2, Image::FORMAT_L8, 1), 2, -1, 1, "Image height must be greater than 0." },
		{ "width past the limit", uniform(2, 2, Image::FORMAT_L8, 1), 16777217, 1, 1, "Image width cannot be greater than 16777216 pixels." },
		{ "height past the limit", uniform(2, 2, Image::FORMAT_L8, 1), 1, 16777217, 1, "Image height cannot be greater than 16777216 pixels." },
		{ "product that wraps 32 bits", uniform(2, 2, Image::FORMAT_L8, 1), 65536, 65536, 1, "Too many pixels for image, maximum is 268435456 pixels." },
		{ "product just past the limit", uniform(2, 2, Image::FORMAT_L8, 1), 16384, 16385, 1, "Too many pixels for image, maximum is 268435456 pixels." },
		// No resampler exists for the packed formats (565 keeps its historical name), nor for an unknown
		// mode: refused rather than turned into zeroed pixels.
		{ "packed format", Image::create_empty(2, 2, false, Image::FORMAT_RGB565), 4, 4, 1, "Cannot resize images in format RGBA5551." },
		{ "shared exponent", Image::create_empty(2, 2, false, Image::FORMAT_RGBE9995), 4, 4, 1, "Cannot resize images in format RGBE9995." },
		{ "unknown mode", uniform(2, 2, Image::FORMAT_L8, 1), 4, 4, 5, "Unknown interpolation mode 5." },
		{ "negative mode", uniform(2, 2, Image::FORMAT_L8, 1), 4, 4, -1, "Unknown interpolation mode -1." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Bytes before = bytes_of(c.image);
		const Size2i size = c.image->get_size();
		ReportCapture capture;
		c.image->resize(c.w, c.h, Image::Interpolation(c.mode));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(bytes_of(c.image), before);
		EXPECT_EQ(c.image->get_size(), size);
	}
}

TEST(ImageResize, SameSizeAndPowersOfTwo) {
	// The same size changes nothing, not even the mipmaps.
	const Ref<Image> image = uniform(4, 4, Image::FORMAT_L8, 9);
	image->generate_mipmaps();
	image->ptrw()[image->get_mipmap_offset(1)] = 200;
	const Bytes before = bytes_of(image);
	image->resize(4, 4, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(bytes_of(image), before);

	const struct {
		int w, h;
		bool square;
		int ew, eh;
	} cases[] = {
		{ 100, 30, false, 128, 32 },
		{ 100, 30, true, 128, 128 },
		{ 64, 64, false, 64, 64 },
		{ 3, 17, true, 32, 32 },
		{ 1, 1, false, 1, 1 },
	};
	for (const auto &c : cases) {
		const Ref<Image> po2 = uniform(c.w, c.h, Image::FORMAT_RGB8, 3);
		po2->resize_to_po2(c.square);
		EXPECT_EQ(po2->get_size(), Size2i(c.ew, c.eh)) << c.w << "x" << c.h;
		EXPECT_FALSE(po2->has_mipmaps());
	}

	const Ref<Image> compressed = Image::create_empty(4, 4, false, Image::FORMAT_ETC);
	ReportCapture capture;
	compressed->resize_to_po2(true);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot resize in compressed or custom image formats.");
}

} // namespace test_image_resize
