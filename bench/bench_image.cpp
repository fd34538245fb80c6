// Image::resize in every mode, 8-bit RGBA and float RGBA, 4096² down to 1024² and back up, against
// stb_image_resize on the same pixels with its nearest equivalent filter (box for nearest, triangle for
// bilinear and trilinear, Catmull-Rom for bicubic, Mitchell for Lanczos, which stb does not have), in
// linear colour space with clamped edges. And srgb_to_linear over a 4096² RGBA8 image against a Little
// CMS transform from sRGB to a linear profile with the same primaries. At exit the ratio of each pair's
// best time per call is printed (ours / theirs; below 1 is faster). The two sides do not do the same
// work: a reduction here reads one to sixteen taps per output pixel where stb filters over every source
// pixel, and each resize here returns a fresh zeroed image where stb writes into a buffer it reuses.

#include "core/io/image.h"

#include "bench/bench_best_time.h"

#include <benchmark/benchmark.h>

#if __has_include(<stb/stb_image_resize.h>) && __has_include(<lcms2.h>)
#include <lcms2.h>
#include <stb/stb_image_resize.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ResizeMode {
	const char *name;
	Image::Interpolation interpolation;
	stbir_filter filter;
};

const ResizeMode resize_modes[] = {
	{ "nearest", Image::INTERPOLATE_NEAREST, STBIR_FILTER_BOX },
	{ "bilinear", Image::INTERPOLATE_BILINEAR, STBIR_FILTER_TRIANGLE },
	{ "cubic", Image::INTERPOLATE_CUBIC, STBIR_FILTER_CATMULLROM },
	{ "trilinear", Image::INTERPOLATE_TRILINEAR, STBIR_FILTER_TRIANGLE },
	{ "lanczos", Image::INTERPOLATE_LANCZOS, STBIR_FILTER_MITCHELL },
};

std::vector<std::pair<std::string, std::string>> bench_image_pairs() {
	std::vector<std::pair<std::string, std::string>> pairs;
	for (const ResizeMode &mode : resize_modes) {
		for (const char *type : { "u8", "float" }) {
			for (const char *direction : { "down", "up" }) {
				const std::string name = std::string("resize_") + mode.name + "_" + type + "_" + direction;
				pairs.push_back({ name + "_orvid", name + "_stb" });
			}
		}
	}
	pairs.push_back({ "srgb_to_linear_orvid", "srgb_to_linear_lcms2" });
	return pairs;
}

BenchBestTimes bench_image_times(bench_image_pairs());

// A smooth gradient with some noise, RGBA, the same for both sides; with mipmaps for the trilinear
// reduction, which reads them.
Ref<Image> bench_image_source(int p_size, bool p_float, bool p_mipmaps) {
	const Ref<Image> image = Image::create_empty(p_size, p_size, false, Image::FORMAT_RGBA8);
	uint8_t *p = image->ptrw();
	uint32_t x = 7;
	for (int64_t i = 0; i < int64_t(p_size) * p_size; i++) {
		x = x * 1103515245u + 12345u;
		const int64_t col = i % p_size, row = i / p_size;
		p[i * 4 + 0] = uint8_t(col * 255 / p_size);
		p[i * 4 + 1] = uint8_t(row * 255 / p_size);
		p[i * 4 + 2] = uint8_t(x >> 24);
		p[i * 4 + 3] = 255;
	}
	if (p_float) {
		image->convert(Image::FORMAT_RGBAF);
	}
	if (p_mipmaps) {
		image->generate_mipmaps();
	}
	return image;
}

void bench_resize(benchmark::State &state, const ResizeMode &p_mode, bool p_float, bool p_down, bool p_library) {
	const int from = p_down ? 4096 : 1024;
	const int to = p_down ? 1024 : 4096;
	const bool mipmaps = p_mode.interpolation == Image::INTERPOLATE_TRILINEAR && p_down;
	const Ref<Image> source = bench_image_source(from, p_float, mipmaps && !p_library);
	const int pixel = p_float ? 16 : 4;
	std::vector<uint8_t> out(size_t(to) * to * pixel);
	const std::string name = std::string("resize_") + p_mode.name + (p_float ? "_float_" : "_u8_") + (p_down ? "down" : "up") + (p_library ? "_stb" : "_orvid");
	bench_image_times.run(state, name, int64_t(to) * to * pixel, [&]() -> int64_t {
		if (p_library) {
			if (p_float) {
				return stbir_resize_float_generic((const float *)source->ptr(), from, from, 0, (float *)out.data(), to, to, 0, 4, -1, 0, STBIR_EDGE_CLAMP, p_mode.filter, STBIR_COLORSPACE_LINEAR, nullptr);
			}
			return stbir_resize_uint8_generic(source->ptr(), from, from, 0, out.data(), to, to, 0, 4, -1, 0, STBIR_EDGE_CLAMP, p_mode.filter, STBIR_COLORSPACE_LINEAR, nullptr);
		}
		// The copy shares the source's bytes; resizing writes a new buffer and leaves them alone.
		const Ref<Image> image = source->duplicate();
		image->resize(to, to, p_mode.interpolation);
		return image->get_width();
	});
}

void bench_srgb_to_linear(benchmark::State &state, bool p_library) {
	const Ref<Image> source = bench_image_source(4096, false, false);
	const int64_t bytes = source->get_data_size();
	if (!p_library) {
		bench_image_times.run(state, "srgb_to_linear_orvid", bytes, [&]() -> int64_t {
			const Ref<Image> image = source->duplicate();
			image->srgb_to_linear();
			return image->get_data_size();
		});
		return;
	}
	cmsHPROFILE srgb = cmsCreate_sRGBProfile();
	cmsToneCurve *linear_curve = cmsBuildGamma(nullptr, 1.0);
	cmsToneCurve *curves[3] = { linear_curve, linear_curve, linear_curve };
	const cmsCIExyY white = { 0.3127, 0.3290, 1.0 };
	const cmsCIExyYTRIPLE primaries = { { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 }, { 0.15, 0.06, 1.0 } };
	cmsHPROFILE linear = cmsCreateRGBProfile(&white, &primaries, curves);
	cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGBA_8, linear, TYPE_RGBA_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA);
	std::vector<uint8_t> out(bytes);
	bench_image_times.run(state, "srgb_to_linear_lcms2", bytes, [&]() -> int64_t {
		cmsDoTransform(transform, source->ptr(), out.data(), cmsUInt32Number(bytes / 4));
		return out[0];
	});
	cmsDeleteTransform(transform);
	cmsCloseProfile(linear);
	cmsCloseProfile(srgb);
	cmsFreeToneCurve(linear_curve);
}

const bool bench_image_registered = [] {
	for (const ResizeMode &mode : resize_modes) {
		for (bool is_float : { false, true }) {
			for (bool down : { true, false }) {
				for (bool library : { false, true }) {
					const std::string name = std::string("BM_ImageResize_") + mode.name + (is_float ? "_float" : "_u8") + (down ? "_down" : "_up") + (library ? "_stb" : "_orvid");
					benchmark::RegisterBenchmark(name.c_str(), [&mode, is_float, down, library](benchmark::State &state) { bench_resize(state, mode, is_float, down, library); })
							->Unit(benchmark::kMillisecond)
							->Iterations(3);
				}
			}
		}
	}
	for (bool library : { false, true }) {
		benchmark::RegisterBenchmark(library ? "BM_ImageSrgbToLinear_lcms2" : "BM_ImageSrgbToLinear_orvid", [library](benchmark::State &state) { bench_srgb_to_linear(state, library); })
				->Unit(benchmark::kMillisecond)
				->Iterations(5);
	}
	return true;
}();

} // namespace

#endif
