#include "core/io/image.h"

#include "tests/core/io/image_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace test_image_metrics {

using namespace image_test;

void expect_metrics(const Dictionary &p_result, double p_max, double p_mean, double p_mean_squared, double p_peak_snr) {
	ASSERT_EQ(p_result.size(), 5);
	const Array keys = p_result.keys();
	EXPECT_EQ(String(keys[0]), "max");
	EXPECT_EQ(String(keys[4]), "peak_snr");
	EXPECT_DOUBLE_EQ(double(p_result["max"]), p_max);
	EXPECT_DOUBLE_EQ(double(p_result["mean"]), p_mean);
	EXPECT_DOUBLE_EQ(double(p_result["mean_squared"]), p_mean_squared);
	EXPECT_DOUBLE_EQ(double(p_result["root_mean_squared"]), std::sqrt(p_mean_squared));
	EXPECT_NEAR(double(p_result["peak_snr"]), p_peak_snr, 1e-9);
}

TEST(ImageMetrics, HistogramStatistics) {
	const Ref<Image> a = image_of(2, 1, Image::FORMAT_RGBA8, { 0, 10, 20, 255, 100, 100, 100, 255 });
	expect_metrics(a->compute_image_metrics(a, false), 0, 0, 0, 1e10);

	// 255 apart in one channel of every pixel: two samples of 255 among eight.
	const Ref<Image> b = image_of(2, 1, Image::FORMAT_RGBA8, { 255, 10, 20, 255, 100, 100, 100, 0 });
	const Ref<Image> c = image_of(2, 1, Image::FORMAT_RGBA8, { 0, 10, 20, 255, 100, 100, 100, 255 });
	expect_metrics(b->compute_image_metrics(c, false), 255, 63.75, 16256.25, 20.0 * std::log10(255.0 / std::sqrt(16256.25)));

	// Differences of 3 and 4 in single pixels of a 2 × 2 comparison: the larger sizes are cut to the
	// common part.
	const Ref<Image> d = image_of(3, 2, Image::FORMAT_L8, { 10, 10, 99, 10, 10, 99 });
	const Ref<Image> e = image_of(2, 3, Image::FORMAT_L8, { 13, 10, 10, 14, 0, 0 });
	// Each L8 pixel gives r, g and b equal and alpha 255: samples 3, 3, 3, 4, 4, 4 among 16.
	expect_metrics(d->compute_image_metrics(e, false), 4, 21.0 / 16, 75.0 / 16, 20.0 * std::log10(255.0 / std::sqrt(75.0 / 16)));
}

TEST(ImageMetrics, LumaIsOneSamplePerPixel) {
	// Black against white: every pixel differs by 255 in luma, so the mean is 255, not a quarter of it.
	const Ref<Image> black = image_of(2, 1, Image::FORMAT_RGB8, { 0, 0, 0, 0, 0, 0 });
	const Ref<Image> white = image_of(2, 1, Image::FORMAT_RGB8, { 255, 255, 255, 255, 255, 255 });
	expect_metrics(black->compute_image_metrics(white, true), 255, 255, 65025, 0);

	// Pure green and pure red have lumas (46869 × 255 + 32768) >> 16 = 182 and 54.
	const Ref<Image> red = image_of(1, 1, Image::FORMAT_RGB8, { 255, 0, 0 });
	const Ref<Image> green = image_of(1, 1, Image::FORMAT_RGB8, { 0, 255, 0 });
	expect_metrics(red->compute_image_metrics(green, true), 128, 128, 16384, 20.0 * std::log10(255.0 / 128.0));
}

TEST(ImageMetrics, FailuresGiveTheirResults) {
	const Ref<Image> plain = image_of(1, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 4 });
	const struct {
		const char *name;
		Ref<Image> a, b;
		bool luma;
		const char *message;
		bool initial_result;
	} cases[] = {
		{ "no other image", plain, Ref<Image>(), false, nullptr, true },
		{ "half-float image", plain, Image::create_empty(1, 1, false, Image::FORMAT_RGBAH), false, "Metrics on HDR images are not supported.", true },
		{ "shared-exponent image", Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995), plain, false, "Metrics on HDR images are not supported.", true },
		{ "blocks without a decompressor", Image::create_empty(4, 4, false, Image::FORMAT_ETC), plain, false, nullptr, true },
		{ "empty image", memnew(Image), plain, false, "Cannot compute metrics of an empty image.", true },
		{ "float colour above 1", image_of(1, 1, Image::FORMAT_RGF, { 0, 0, 0, 0, 0, 0, 0, 64 }), plain, false, "Can't compare HDR colors.", false },
		// With luma only red is tested.
		{ "luma ignores green", image_of(1, 1, Image::FORMAT_RGF, { 0, 0, 0, 0, 0, 0, 0, 64 }), plain, true, nullptr, false },
		{ "luma tests red", plain, image_of(1, 1, Image::FORMAT_RF, { 0, 0, 0, 64 }), true, "Can't compare HDR colors.", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ReportCapture capture;
		const Dictionary result = c.a->compute_image_metrics(c.b, c.luma);
		if (c.name == std::string("luma ignores green")) {
			EXPECT_EQ(capture.count(), 0u);
			EXPECT_EQ(result.size(), 5);
			continue;
		}
		ASSERT_EQ(capture.count(), 1u);
		if (c.message) {
			EXPECT_EQ(capture.reports[0].message, c.message);
		}
		if (c.initial_result) {
			ASSERT_EQ(result.size(), 5);
			EXPECT_TRUE(std::isinf(double(result["max"])));
			EXPECT_TRUE(std::isinf(double(result["root_mean_squared"])));
			EXPECT_EQ(double(result["peak_snr"]), 0.0);
		} else {
			EXPECT_TRUE(result.is_empty());
		}
	}

	// A NaN channel counts as 0 and stays inside the histogram.
	const float nan = NAN;
	Bytes nan_bytes(4);
	memcpy(nan_bytes.data(), &nan, 4);
	const Ref<Image> with_nan = image_of(1, 1, Image::FORMAT_RF, nan_bytes);
	const Ref<Image> zero = image_of(1, 1, Image::FORMAT_RF, Bytes(4, 0));
	expect_metrics(with_nan->compute_image_metrics(zero, false), 0, 0, 0, 1e10);
}

} // namespace test_image_metrics
