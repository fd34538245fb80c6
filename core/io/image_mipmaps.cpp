// Mipmap generation by 2 × 2 box reduction, halving and dropping the chain.

#include "core/io/image.h"

#include "core/math/half_float.h"

#include <cmath>
#include <cstring>

namespace {

inline uint8_t average_u8(uint8_t p_a, uint8_t p_b, uint8_t p_c, uint8_t p_d) {
	return uint8_t((uint32_t(p_a) + p_b + p_c + p_d + 2) >> 2);
}

inline float average_float(float p_a, float p_b, float p_c, float p_d) {
	return ((p_a + p_b) + p_c + p_d) * 0.25f;
}

inline uint16_t average_half(uint16_t p_a, uint16_t p_b, uint16_t p_c, uint16_t p_d) {
	uint16_t result;
	Image::average_4_half(result, p_a, p_b, p_c, p_d);
	return result;
}

inline uint32_t average_rgbe(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d) {
	uint32_t result;
	Image::average_4_rgbe9995(result, p_a, p_b, p_c, p_d);
	return result;
}

// One level into the next. A dimension of 1 pairs each pixel with itself; with an odd width or height the
// last source column or row takes no part.
template <typename T, int CC, T (*AVERAGE)(T, T, T, T), void (*RENORMALIZE)(T *)>
void box_reduce(const T *p_src, T *p_dst, uint32_t p_width, uint32_t p_height) {
	const uint32_t dw = MAX(p_width >> 1, 1u);
	const uint32_t dh = MAX(p_height >> 1, 1u);
	const size_t right = p_width == 1 ? 0 : CC;
	const size_t down = p_height == 1 ? 0 : size_t(p_width) * CC;
	for (uint32_t i = 0; i < dh; i++) {
		const T *row = p_src + size_t(2 * i) * down;
		T *out = p_dst + size_t(i) * dw * CC;
		for (uint32_t j = 0; j < dw; j++) {
			const T *ul = row + size_t(2 * j) * right;
			const T *ur = ul + right;
			const T *dl = ul + down;
			const T *dr = dl + right;
			for (int c = 0; c < CC; c++) {
				out[c] = AVERAGE(ul[c], ur[c], dl[c], dr[c]);
			}
			RENORMALIZE(out);
			out += CC;
		}
	}
}

template <typename T>
void renormalize_skip(T *) {}

void renormalize_u8(uint8_t *p_rgb) {
	Image::renormalize_uint8(p_rgb);
}

void renormalize_f32(float *p_rgb) {
	Image::renormalize_float(p_rgb);
}

void renormalize_f16(uint16_t *p_rgb) {
	Image::renormalize_half(p_rgb);
}

// The format's reduction of one level, chosen once per call. Formats without one (the packed 16-bit
// ones) are reduced through their colours by the caller.
typedef void (*LevelReducer)(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height);

template <typename T, int CC, T (*AVERAGE)(T, T, T, T), void (*RENORMALIZE)(T *)>
void reduce_level(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height) {
	box_reduce<T, CC, AVERAGE, RENORMALIZE>((const T *)p_src, (T *)p_dst, p_width, p_height);
}

LevelReducer level_reducer(Image::Format p_format, bool p_renormalize) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			return &reduce_level<uint8_t, 1, average_u8, renormalize_skip<uint8_t>>;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			return &reduce_level<uint8_t, 2, average_u8, renormalize_skip<uint8_t>>;
		case Image::FORMAT_RGB8:
			return p_renormalize ? &reduce_level<uint8_t, 3, average_u8, renormalize_u8> : &reduce_level<uint8_t, 3, average_u8, renormalize_skip<uint8_t>>;
		case Image::FORMAT_RGBA8:
			return p_renormalize ? &reduce_level<uint8_t, 4, average_u8, renormalize_u8> : &reduce_level<uint8_t, 4, average_u8, renormalize_skip<uint8_t>>;
		case Image::FORMAT_RF:
			return &reduce_level<float, 1, average_float, renormalize_skip<float>>;
		case Image::FORMAT_RGF:
			return &reduce_level<float, 2, average_float, renormalize_skip<float>>;
		case Image::FORMAT_RGBF:
			return p_renormalize ? &reduce_level<float, 3, average_float, renormalize_f32> : &reduce_level<float, 3, average_float, renormalize_skip<float>>;
		case Image::FORMAT_RGBAF:
			return p_renormalize ? &reduce_level<float, 4, average_float, renormalize_f32> : &reduce_level<float, 4, average_float, renormalize_skip<float>>;
		case Image::FORMAT_RH:
			return &reduce_level<uint16_t, 1, average_half, renormalize_skip<uint16_t>>;
		case Image::FORMAT_RGH:
			return &reduce_level<uint16_t, 2, average_half, renormalize_skip<uint16_t>>;
		case Image::FORMAT_RGBH:
			return p_renormalize ? &reduce_level<uint16_t, 3, average_half, renormalize_f16> : &reduce_level<uint16_t, 3, average_half, renormalize_skip<uint16_t>>;
		case Image::FORMAT_RGBAH:
			return p_renormalize ? &reduce_level<uint16_t, 4, average_half, renormalize_f16> : &reduce_level<uint16_t, 4, average_half, renormalize_skip<uint16_t>>;
		case Image::FORMAT_RGBE9995:
			return &reduce_level<uint32_t, 1, average_rgbe, renormalize_skip<uint32_t>>;
		default:
			return nullptr;
	}
}

} // namespace

void Image::average_4_half(uint16_t &r_out, const uint16_t &p_a, const uint16_t &p_b, const uint16_t &p_c, const uint16_t &p_d) {
	r_out = float_to_half(((half_to_float(p_a) + half_to_float(p_b)) + half_to_float(p_c) + half_to_float(p_d)) * 0.25f);
}

void Image::renormalize_uint8(uint8_t *p_rgb) {
	float v[3];
	for (int i = 0; i < 3; i++) {
		v[i] = float(double(p_rgb[i]) / 255.0) * 2.0f - 1.0f;
	}
	const float length = std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
	for (int i = 0; i < 3; i++) {
		const float scaled = (v[i] / length + 1.0f) * 0.5f * 255.0f;
		// A zero vector gives NaN here; it becomes 0 like any value below the range.
		p_rgb[i] = !(scaled > 0.0f) ? 0 : (scaled >= 255.0f ? 255 : uint8_t(scaled));
	}
}

void Image::renormalize_float(float *p_rgb) {
	const float length_squared = (p_rgb[0] * p_rgb[0] + p_rgb[1] * p_rgb[1]) + p_rgb[2] * p_rgb[2];
	if (length_squared == 0.0f) {
		p_rgb[0] = p_rgb[1] = p_rgb[2] = 0.0f;
		return;
	}
	const float length = std::sqrt(length_squared);
	for (int i = 0; i < 3; i++) {
		p_rgb[i] /= length;
	}
}

void Image::renormalize_half(uint16_t *p_rgb) {
	float v[3] = { half_to_float(p_rgb[0]), half_to_float(p_rgb[1]), half_to_float(p_rgb[2]) };
	renormalize_float(v);
	for (int i = 0; i < 3; i++) {
		p_rgb[i] = float_to_half(v[i]);
	}
}

// The packed 16-bit formats have no reduction of their own; they are averaged through their colours.
void Image::_reduce_level_through_colors(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height) {
	const uint32_t dw = MAX(p_width >> 1, 1u);
	const uint32_t dh = MAX(p_height >> 1, 1u);
	const uint32_t right = p_width == 1 ? 0 : 1;
	const uint32_t down = p_height == 1 ? 0 : p_width;
	for (uint32_t i = 0; i < dh; i++) {
		for (uint32_t j = 0; j < dw; j++) {
			const uint32_t ul = 2 * i * down + 2 * j * right;
			const Color sum = ((_get_color_at_ofs(p_src, ul) + _get_color_at_ofs(p_src, ul + right)) + _get_color_at_ofs(p_src, ul + down)) + _get_color_at_ofs(p_src, ul + down + right);
			_set_color_at_ofs(p_dst, i * dw + j, sum * 0.25f);
		}
	}
}

void Image::_reduce_level(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height, bool p_renormalize) {
	if (const LevelReducer reduce = level_reducer(format, p_renormalize)) {
		reduce(p_src, p_dst, p_width, p_height);
	} else {
		_reduce_level_through_colors(p_src, p_dst, p_width, p_height);
	}
}

Error Image::generate_mipmaps(bool p_renormalize) {
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_UNAVAILABLE, "Cannot generate mipmaps in compressed or custom image formats.");
	ERR_FAIL_COND_V_MSG(format == FORMAT_RGBA4444, ERR_UNAVAILABLE, "Cannot generate mipmaps from RGBA4444 format.");
	ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0.");

	const int levels = get_image_required_mipmaps(width, height, format);
	ERR_FAIL_COND_V(data.resize(get_image_data_size(width, height, format, true)) != OK, ERR_OUT_OF_MEMORY);
	uint8_t *bytes = data.ptrw();
	int64_t previous_offset = 0;
	int previous_width = width;
	int previous_height = height;
	for (int level = 1; level <= levels; level++) {
		int64_t offset, size;
		int w, h;
		_get_mipmap_offset_and_size(level, offset, size, w, h);
		_reduce_level(bytes + previous_offset, bytes + offset, previous_width, previous_height, p_renormalize);
		previous_offset = offset;
		previous_width = w;
		previous_height = h;
	}
	mipmaps = true;
	return OK;
}

void Image::shrink_x2() {
	ERR_FAIL_COND(data.is_empty());
	if (mipmaps) {
		const int64_t offset = get_mipmap_offset(1);
		ERR_FAIL_COND(offset < 0);
		Vector<uint8_t> chain = data.slice(offset);
		ERR_FAIL_COND(chain.is_empty());
		_replace(MAX(width / 2, 1), MAX(height / 2, 1), true, format, chain);
		return;
	}
	ERR_FAIL_COND(is_compressed());
	Vector<uint8_t> halved;
	halved.resize(int64_t(width / 2) * (height / 2) * get_format_pixel_size(format));
	ERR_FAIL_COND(halved.is_empty());
	_reduce_level(data.ptr(), halved.ptrw(), width, height, false);
	_replace(MAX(width / 2, 1), MAX(height / 2, 1), false, format, halved);
}

void Image::clear_mipmaps() {
	if (!mipmaps || data.is_empty()) {
		return;
	}
	data.resize(get_image_data_size(width, height, format, false));
	mipmaps = false;
}
