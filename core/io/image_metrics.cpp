// How far two images differ: the per-channel (or per-pixel luma) differences of their base levels, reduced
// to a 256-counter histogram from which every statistic is derived in one pass.

#include "core/io/image.h"

#include <cmath>
#include <cstdlib>

namespace image_metrics {

// Channel × 255 in single precision, rounded half away from zero and clamped; a NaN counts as 0 so that
// every histogram index stays in range.
uint32_t channel_byte(float p_channel) {
	const float v = std::round(p_channel * 255.0f);
	return !(v > 0.0f) ? 0 : (v >= 255.0f ? 255 : uint32_t(v));
}

uint32_t luma_byte(const Color &p_color) {
	return (13938 * channel_byte(p_color.r) + 46869 * channel_byte(p_color.g) + 4729 * channel_byte(p_color.b) + 32768) >> 16;
}

bool is_hdr_format(Image::Format p_format) {
	return (p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH) || p_format == Image::FORMAT_RGBE9995;
}

// A duplicate that can be read pixel by pixel, or null when its blocks cannot be decompressed.
Ref<Image> readable_copy(const Image &p_image) {
	Ref<Image> copy = p_image.duplicate();
	if (copy->is_compressed()) {
		ERR_FAIL_COND_V(copy->decompress() != OK || copy->is_compressed(), Ref<Image>());
	}
	return copy;
}

} // namespace image_metrics

Dictionary Image::compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric) {
	using namespace image_metrics;
	Dictionary result;
	result["max"] = INFINITY;
	result["mean"] = INFINITY;
	result["mean_squared"] = INFINITY;
	result["root_mean_squared"] = INFINITY;
	result["peak_snr"] = 0.0f;

	ERR_FAIL_COND_V(p_compared_image.is_null(), result);
	// A copy that cannot be decompressed has been reported.
	const Ref<Image> a = readable_copy(*this);
	if (a.is_null()) {
		return result;
	}
	const Ref<Image> b = readable_copy(*p_compared_image.ptr());
	if (b.is_null()) {
		return result;
	}
	ERR_FAIL_COND_V_MSG(is_hdr_format(a->get_format()) || is_hdr_format(b->get_format()), result, "Metrics on HDR images are not supported.");

	const int w = MIN(a->get_width(), b->get_width());
	const int h = MIN(a->get_height(), b->get_height());
	// With no pixel to compare every mean would be 0 / 0.
	ERR_FAIL_COND_V_MSG(w <= 0 || h <= 0 || a->is_empty() || b->is_empty(), result, "Cannot compute metrics of an empty image.");

	double histogram[256] = {};
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const Color ca = a->get_pixel(x, y);
			const Color cb = b->get_pixel(x, y);
			if (p_luma_metric) {
				ERR_FAIL_COND_V_MSG(ca.r > 1.0f || cb.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(int(luma_byte(ca)) - int(luma_byte(cb)))]++;
				continue;
			}
			for (int c = 0; c < 4; c++) {
				ERR_FAIL_COND_V_MSG(ca[c] > 1.0f || cb[c] > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(int(channel_byte(ca[c])) - int(channel_byte(cb[c])))]++;
			}
		}
	}

	double max = 0.0, sum = 0.0, sum_squares = 0.0;
	for (int k = 0; k < 256; k++) {
		if (histogram[k] != 0.0) {
			max = k;
			sum += k * histogram[k];
			sum_squares += double(k) * k * histogram[k];
		}
	}
	// One sample per channel, or one per pixel with luma.
	const double total = double(w) * double(h) * (p_luma_metric ? 1.0 : 4.0);
	const double mean = CLAMP(sum / total, 0.0, 255.0);
	const double mean_squared = CLAMP(sum_squares / total, 0.0, 65025.0);
	const double root_mean_squared = std::sqrt(mean_squared);
	const double peak_snr = root_mean_squared == 0.0 ? 1e10 : CLAMP(20.0 * std::log10(255.0 / root_mean_squared), 0.0, 500.0);

	result["max"] = max;
	result["mean"] = mean;
	result["mean_squared"] = mean_squared;
	result["root_mean_squared"] = root_mean_squared;
	result["peak_snr"] = peak_snr;
	return result;
}
