// Resizing: five resamplers, each built once per component type (8-bit, float, half) and component count
// (1 to 4) so that their inner loops carry no format tests. The mode and the format's family member are
// chosen once per call. The arithmetic of every mode is fixed to the bit (8.8 fixed point for bilinear,
// truncating unnormalised bicubic, normalised single-precision Lanczos): stored and compared images
// depend on it, so none of it is "improved" to rounding or normalisation elsewhere.

#include "core/io/image.h"

#include "core/math/half_float.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace image_resize {

enum ComponentKind {
	COMPONENT_U8,
	COMPONENT_FLOAT,
	COMPONENT_HALF,
};

template <ComponentKind K>
struct Component;

template <>
struct Component<COMPONENT_U8> {
	typedef uint8_t T;
	static float to_float(T p_value) { return float(p_value); }
	// Rounded to nearest with ties to even (the default rounding mode), then clamped.
	static T from_float_rounded(float p_value) {
		const float r = std::nearbyint(p_value);
		return r <= 0.0f ? 0 : (r >= 255.0f ? 255 : T(r));
	}
};

template <>
struct Component<COMPONENT_FLOAT> {
	typedef float T;
	static float to_float(T p_value) { return p_value; }
	static T from_float_rounded(float p_value) { return p_value; }
};

template <>
struct Component<COMPONENT_HALF> {
	typedef uint16_t T;
	static float to_float(T p_value) { return half_to_float(p_value); }
	static T from_float_rounded(float p_value) { return float_to_half(p_value); }
};

// A resampler reads a whole source level and writes every destination pixel. Only Lanczos can fail (its
// intermediate buffer).
typedef bool (*Resampler)(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height);

template <ComponentKind K, int CC>
bool resample_nearest(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<K>::T T;
	const T *src = (const T *)p_src;
	T *dst = (T *)p_dst;
	std::vector<uint32_t> columns(p_dst_width);
	for (uint32_t j = 0; j < p_dst_width; j++) {
		columns[j] = uint32_t(uint64_t(j) * p_src_width / p_dst_width);
	}
	for (uint32_t i = 0; i < p_dst_height; i++) {
		const T *row = src + size_t(uint64_t(i) * p_src_height / p_dst_height) * p_src_width * CC;
		T *out = dst + size_t(i) * p_dst_width * CC;
		for (uint32_t j = 0; j < p_dst_width; j++) {
			memcpy(out + size_t(j) * CC, row + size_t(columns[j]) * CC, sizeof(T) * CC);
		}
	}
	return true;
}

// One destination row or column of the bilinear rule: the two source indices and the weight of the second
// in 256ths, from a position with 8 fractional bits.
struct BilinearTap {
	uint32_t first;
	uint32_t second;
	uint32_t fraction;
};

BilinearTap bilinear_tap(uint32_t p_index, uint32_t p_src_size, uint32_t p_dst_size) {
	const uint64_t p = uint64_t((double(p_index) + 0.5) * double(p_src_size) * 256.0 / double(p_dst_size));
	BilinearTap tap;
	tap.first = p < 128 ? 0 : uint32_t((p - 128) >> 8);
	tap.second = uint32_t(MIN((p + 128) >> 8, uint64_t(p_src_size) - 1));
	const uint32_t r = uint32_t(p & 255);
	tap.fraction = r < 128 ? r + 128 : r - 128;
	return tap;
}

template <ComponentKind K, int CC>
bool resample_bilinear(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<K>::T T;
	const T *src = (const T *)p_src;
	T *dst = (T *)p_dst;
	std::vector<BilinearTap> columns(p_dst_width);
	for (uint32_t j = 0; j < p_dst_width; j++) {
		columns[j] = bilinear_tap(j, p_src_width, p_dst_width);
	}
	const size_t src_row = size_t(p_src_width) * CC;
	for (uint32_t i = 0; i < p_dst_height; i++) {
		const BilinearTap row = bilinear_tap(i, p_src_height, p_dst_height);
		const T *up = src + size_t(row.first) * src_row;
		const T *down = src + size_t(row.second) * src_row;
		T *out = dst + size_t(i) * p_dst_width * CC;
		for (uint32_t j = 0; j < p_dst_width; j++) {
			const BilinearTap &column = columns[j];
			const T *ul = up + size_t(column.first) * CC;
			const T *ur = up + size_t(column.second) * CC;
			const T *dl = down + size_t(column.first) * CC;
			const T *dr = down + size_t(column.second) * CC;
			for (int c = 0; c < CC; c++) {
				if constexpr (K == COMPONENT_U8) {
					const int32_t g = int32_t(column.fraction);
					const int32_t f = int32_t(row.fraction);
					const int32_t u = 256 * ul[c] + g * (ur[c] - ul[c]);
					const int32_t d = 256 * dl[c] + g * (dr[c] - dl[c]);
					// Arithmetic shifts: both divisions by 256 round toward negative infinity.
					out[c] = T((u + ((f * (d - u)) >> 8)) >> 8);
				} else {
					const float gf = float(column.fraction) / 256.0f;
					const float ff = float(row.fraction) / 256.0f;
					const float a = Component<K>::to_float(ul[c]);
					const float b = Component<K>::to_float(ur[c]);
					const float e = Component<K>::to_float(dl[c]);
					const float h = Component<K>::to_float(dr[c]);
					const float u = (b - a) * gf + a;
					const float d = (h - e) * gf + e;
					out[c] = Component<K>::from_float_rounded((d - u) * ff + u);
				}
			}
			out += CC;
		}
	}
	return true;
}

double bicubic_weight(double p_t) {
	const double a = std::fabs(p_t);
	if (a <= 1.0) {
		return (1.5 * a - 2.5) * a * a + 1.0;
	}
	if (a < 2.0) {
		return ((-0.5 * a + 2.5) * a - 4.0) * a + 2.0;
	}
	return 0.0;
}

// The four taps of one destination row or column: clamped source indices and their weights. The
// position is truncated toward zero, not floored, so just left of the first source pixel the taps stay
// at 0 with a negative fraction.
struct BicubicTaps {
	uint32_t index[4];
	double weight[4];
};

template <bool COLUMN>
BicubicTaps bicubic_taps(uint32_t p_index, double p_factor, uint32_t p_src_size) {
	const double o = double(p_index) * p_factor - 0.5;
	const int64_t o1 = int64_t(o);
	const double fraction = o - double(o1);
	BicubicTaps taps;
	for (int n = -1; n <= 2; n++) {
		taps.index[n + 1] = uint32_t(CLAMP(o1 + n, int64_t(0), int64_t(p_src_size) - 1));
		// Rows weigh (fraction − n), columns (m − fraction).
		taps.weight[n + 1] = bicubic_weight(COLUMN ? double(n) - fraction : fraction - double(n));
	}
	return taps;
}

template <ComponentKind K, int CC>
bool resample_bicubic(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<K>::T T;
	const T *src = (const T *)p_src;
	T *dst = (T *)p_dst;
	const double xfac = double(p_src_width) / double(p_dst_width);
	const double yfac = double(p_src_height) / double(p_dst_height);
	std::vector<BicubicTaps> columns(p_dst_width);
	for (uint32_t x = 0; x < p_dst_width; x++) {
		columns[x] = bicubic_taps<true>(x, xfac, p_src_width);
	}
	const size_t src_row = size_t(p_src_width) * CC;
	for (uint32_t y = 0; y < p_dst_height; y++) {
		const BicubicTaps rows = bicubic_taps<false>(y, yfac, p_src_height);
		T *out = dst + size_t(y) * p_dst_width * CC;
		for (uint32_t x = 0; x < p_dst_width; x++) {
			const BicubicTaps &cols = columns[x];
			double sum[CC] = {};
			for (int n = 0; n < 4; n++) {
				const T *row = src + size_t(rows.index[n]) * src_row;
				for (int m = 0; m < 4; m++) {
					const double w = rows.weight[n] * cols.weight[m];
					const T *sample = row + size_t(cols.index[m]) * CC;
					for (int c = 0; c < CC; c++) {
						sum[c] += double(Component<K>::to_float(sample[c])) * w;
					}
				}
			}
			for (int c = 0; c < CC; c++) {
				out[c] = Component<K>::from_float_rounded(float(sum[c]));
			}
			out += CC;
		}
	}
	return true;
}

float lanczos_weight(float p_t) {
	if (std::fabs(p_t) >= 3.0f) {
		return 0.0f;
	}
	const float pi = 3.1415927f;
	const auto sinc = [](float p_u) { return p_u == 0.0f ? 1.0f : std::sin(p_u) / p_u; };
	return sinc(pi * p_t) * sinc((p_t / 3.0f) * pi);
}

// The taps of one output position along one axis: the first source index and the weights from there on,
// computed once and reused along the whole row or column.
struct LanczosTaps {
	uint32_t first = 0;
	uint32_t count = 0;
	float total = 0.0f;
};

// Fills the weights of output p_index into p_weights (room for 2r values).
LanczosTaps lanczos_taps(uint32_t p_index, float p_scale, float p_support, int64_t p_radius, uint32_t p_src_size, float *p_weights) {
	const float c = (float(p_index) + 0.5f) * p_scale;
	const int64_t center = int64_t(c);
	const int64_t first = MAX(int64_t(0), center - p_radius + 1);
	const int64_t last = MIN(int64_t(p_src_size) - 1, center + p_radius);
	LanczosTaps taps;
	taps.first = uint32_t(first);
	for (int64_t t = first; t <= last; t++) {
		const float w = lanczos_weight((float(t) + 0.5f - c) / p_support);
		p_weights[taps.count++] = w;
		taps.total += w;
	}
	return taps;
}

struct LanczosAxis {
	float scale;
	float support;
	int64_t radius;
};

LanczosAxis lanczos_axis(uint32_t p_src_size, uint32_t p_dst_size) {
	LanczosAxis axis;
	axis.scale = float(p_src_size) / float(p_dst_size);
	axis.support = MAX(axis.scale, 1.0f);
	axis.radius = int64_t(3.0f * axis.support);
	return axis;
}

template <ComponentKind K, int CC>
bool resample_lanczos(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<K>::T T;
	const T *src = (const T *)p_src;
	T *dst = (T *)p_dst;

	// The intermediate holds source height × destination width pixels; it is bounded like an image so
	// that a legal but lopsided size pair cannot ask for terabytes.
	const uint64_t buffer_pixels = uint64_t(p_src_height) * p_dst_width;
	ERR_FAIL_COND_V_MSG(buffer_pixels > uint64_t(Image::MAX_PIXELS), false, "The intermediate image of a Lanczos resize would exceed the pixel limit.");
	Vector<float> buffer;
	ERR_FAIL_COND_V(buffer.resize(int64_t(buffer_pixels) * CC) != OK, false);
	float *mid = buffer.ptrw();

	const LanczosAxis horizontal = lanczos_axis(p_src_width, p_dst_width);
	const LanczosAxis vertical = lanczos_axis(p_src_height, p_dst_height);
	Vector<float> weights;
	// A column never has more taps than 2r, nor more than the source has pixels.
	const int64_t most_taps = MAX(MIN(2 * horizontal.radius, int64_t(p_src_width)), MIN(2 * vertical.radius, int64_t(p_src_height)));
	ERR_FAIL_COND_V(weights.resize(most_taps) != OK, false);
	float *w = weights.ptrw();

	const size_t src_row = size_t(p_src_width) * CC;
	const size_t mid_row = size_t(p_dst_width) * CC;
	for (uint32_t x = 0; x < p_dst_width; x++) {
		const LanczosTaps taps = lanczos_taps(x, horizontal.scale, horizontal.support, horizontal.radius, p_src_width, w);
		for (uint32_t y = 0; y < p_src_height; y++) {
			const T *row = src + size_t(y) * src_row + size_t(taps.first) * CC;
			float sum[CC] = {};
			for (uint32_t t = 0; t < taps.count; t++) {
				for (int c = 0; c < CC; c++) {
					sum[c] += Component<K>::to_float(row[size_t(t) * CC + c]) * w[t];
				}
			}
			float *cell = mid + size_t(y) * mid_row + size_t(x) * CC;
			for (int c = 0; c < CC; c++) {
				cell[c] = sum[c] / taps.total;
			}
		}
	}

	const size_t dst_row = size_t(p_dst_width) * CC;
	for (uint32_t y = 0; y < p_dst_height; y++) {
		const LanczosTaps taps = lanczos_taps(y, vertical.scale, vertical.support, vertical.radius, p_src_height, w);
		const float *column_top = mid + size_t(taps.first) * mid_row;
		T *out = dst + size_t(y) * dst_row;
		for (uint32_t x = 0; x < p_dst_width; x++) {
			float sum[CC] = {};
			for (uint32_t t = 0; t < taps.count; t++) {
				const float *cell = column_top + size_t(t) * mid_row + size_t(x) * CC;
				for (int c = 0; c < CC; c++) {
					sum[c] += cell[c] * w[t];
				}
			}
			for (int c = 0; c < CC; c++) {
				out[size_t(x) * CC + c] = Component<K>::from_float_rounded(sum[c] / taps.total);
			}
		}
	}
	return true;
}

// Mixes the second trilinear level into the first: first × alpha + second × (256 − alpha), over 256.
typedef void (*LevelBlender)(uint8_t *p_first, const uint8_t *p_second, size_t p_components, uint32_t p_alpha);

template <ComponentKind K>
void blend_levels(uint8_t *p_first, const uint8_t *p_second, size_t p_components, uint32_t p_alpha) {
	typedef typename Component<K>::T T;
	T *first = (T *)p_first;
	const T *second = (const T *)p_second;
	for (size_t i = 0; i < p_components; i++) {
		if constexpr (K == COMPONENT_U8) {
			first[i] = T((uint32_t(first[i]) * p_alpha + uint32_t(second[i]) * (256 - p_alpha)) >> 8);
		} else {
			const float a = Component<K>::to_float(first[i]);
			const float b = Component<K>::to_float(second[i]);
			first[i] = Component<K>::from_float_rounded((a * float(p_alpha) + b * float(256 - p_alpha)) / 256.0f);
		}
	}
}

struct ResizeFamily {
	Resampler nearest = nullptr;
	Resampler bilinear = nullptr;
	Resampler bicubic = nullptr;
	Resampler lanczos = nullptr;
	LevelBlender blend = nullptr;
	int components = 0;
};

template <ComponentKind K, int CC>
ResizeFamily family() {
	ResizeFamily f;
	f.nearest = &resample_nearest<K, CC>;
	f.bilinear = &resample_bilinear<K, CC>;
	f.bicubic = &resample_bicubic<K, CC>;
	f.lanczos = &resample_lanczos<K, CC>;
	f.blend = &blend_levels<K>;
	f.components = CC;
	return f;
}

// The family member of a format; formats outside the three component groups get an empty family.
ResizeFamily family_of(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			return family<COMPONENT_U8, 1>();
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			return family<COMPONENT_U8, 2>();
		case Image::FORMAT_RGB8:
			return family<COMPONENT_U8, 3>();
		case Image::FORMAT_RGBA8:
			return family<COMPONENT_U8, 4>();
		case Image::FORMAT_RF:
			return family<COMPONENT_FLOAT, 1>();
		case Image::FORMAT_RGF:
			return family<COMPONENT_FLOAT, 2>();
		case Image::FORMAT_RGBF:
			return family<COMPONENT_FLOAT, 3>();
		case Image::FORMAT_RGBAF:
			return family<COMPONENT_FLOAT, 4>();
		case Image::FORMAT_RH:
			return family<COMPONENT_HALF, 1>();
		case Image::FORMAT_RGH:
			return family<COMPONENT_HALF, 2>();
		case Image::FORMAT_RGBH:
			return family<COMPONENT_HALF, 3>();
		case Image::FORMAT_RGBAH:
			return family<COMPONENT_HALF, 4>();
		default:
			return ResizeFamily();
	}
}

} // namespace image_resize

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot resize in compressed or custom image formats.");
	uint32_t w = next_power_of_2(uint32_t(width));
	uint32_t h = next_power_of_2(uint32_t(height));
	if (p_square) {
		w = h = MAX(w, h);
	}
	if (w == uint32_t(width) && h == uint32_t(height)) {
		return;
	}
	resize(int(w), int(h), p_interpolation);
}

void Image::resize(int p_width, int p_height, Interpolation p_interpolation) {
	using namespace image_resize;
	ERR_FAIL_COND_MSG(data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot resize in compressed or custom image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("Image width cannot be greater than %d pixels.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("Image height cannot be greater than %d pixels.", MAX_HEIGHT));
	ERR_FAIL_COND_MSG(int64_t(p_width) * int64_t(p_height) > MAX_PIXELS, vformat("Too many pixels for image, maximum is %d pixels.", MAX_PIXELS));

	// Taking over a zero-filled destination would report success over lost pixels, so a format without
	// a resampler and an unknown mode are refused instead.
	const ResizeFamily resamplers = family_of(format);
	ERR_FAIL_COND_MSG(resamplers.components == 0, vformat("Cannot resize images in format %s.", get_format_name(format)));
	ERR_FAIL_INDEX_MSG(int(p_interpolation), int(INTERPOLATE_LANCZOS) + 1, vformat("Unknown interpolation mode %d.", int(p_interpolation)));

	if (p_width == width && p_height == height) {
		return;
	}

	const Ref<Image> dst = create_empty(p_width, p_height, false, format);
	ERR_FAIL_COND(dst->is_empty());
	const bool had_mipmaps = mipmaps;
	const uint8_t *src = data.ptr();
	uint8_t *out = dst->data.ptrw();
	const uint32_t sw = uint32_t(width), sh = uint32_t(height), dw = uint32_t(p_width), dh = uint32_t(p_height);

	bool done = false;
	switch (p_interpolation) {
		case INTERPOLATE_NEAREST:
			done = resamplers.nearest(src, out, sw, sh, dw, dh);
			break;
		case INTERPOLATE_BILINEAR:
			done = resamplers.bilinear(src, out, sw, sh, dw, dh);
			break;
		case INTERPOLATE_CUBIC:
			done = resamplers.bicubic(src, out, sw, sh, dw, dh);
			break;
		case INTERPOLATE_LANCZOS:
			done = resamplers.lanczos(src, out, sw, sh, dw, dh);
			break;
		case INTERPOLATE_TRILINEAR: {
			const float avg = (float(dw) / float(sw) + float(dh) / float(sh)) * 0.5f;
			if (avg >= 1.0f) {
				done = resamplers.bilinear(src, out, sw, sh, dw, dh);
				break;
			}
			// The one or two levels nearest the scale, read where they are; without mipmaps the count is 0
			// and the base level is read.
			const float level = std::log(1.0f / avg) / 0.6931472f;
			const int count = get_mipmap_count();
			const int m1 = CLAMP(int(std::floor(level)), 0, count);
			const int m2 = CLAMP(int(std::ceil(level)), 0, count);
			const float weight = float(m1) + 1.0f - level;
			int64_t offset, size;
			int lw, lh;
			_get_mipmap_offset_and_size(m1, offset, size, lw, lh);
			done = resamplers.bilinear(src + offset, out, uint32_t(lw), uint32_t(lh), dw, dh);
			if (done && m1 != m2) {
				const Ref<Image> second = create_empty(p_width, p_height, false, format);
				ERR_FAIL_COND(second->is_empty());
				_get_mipmap_offset_and_size(m2, offset, size, lw, lh);
				done = resamplers.bilinear(src + offset, second->data.ptrw(), uint32_t(lw), uint32_t(lh), dw, dh);
				const uint32_t alpha = uint32_t(MIN(int64_t(weight * 256.0f), int64_t(256)));
				resamplers.blend(out, second->data.ptr(), size_t(dw) * dh * resamplers.components, alpha);
			}
		} break;
	}
	ERR_FAIL_COND(!done);

	if (had_mipmaps) {
		ERR_FAIL_COND(dst->generate_mipmaps(false) != OK);
	}
	_replace(dst->width, dst->height, dst->mipmaps, dst->format, dst->data);
}
