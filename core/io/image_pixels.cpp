// Pixel access, format conversion and the channel analysis that compression and the encoders use.

#include "core/io/image.h"

#include "core/math/half_float.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// c × N in double, clamped to [0, N] and truncated; a NaN gives 0.
inline uint32_t quantize(float p_component, uint32_t p_max) {
	const double v = double(p_component) * double(p_max);
	if (!(v > 0.0)) {
		return 0;
	}
	return v >= double(p_max) ? p_max : uint32_t(v);
}

inline float unquantize(uint32_t p_value, double p_max) {
	return float(double(p_value) / p_max);
}

inline uint16_t read_u16(const uint8_t *p_ptr) {
	uint16_t v;
	memcpy(&v, p_ptr, 2);
	return v;
}

inline void write_u16(uint8_t *p_ptr, uint16_t p_value) {
	memcpy(p_ptr, &p_value, 2);
}

inline uint32_t float_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, 4);
	return bits;
}

inline float bits_float(uint32_t p_bits) {
	float value;
	memcpy(&value, &p_bits, 4);
	return value;
}

// The shared-exponent word: a power of two S above the largest channel is added to each channel, so that
// single-precision rounding leaves each channel's 9-bit mantissa in the low bits of the sum.
uint32_t encode_rgbe9995(const Color &p_color) {
	const float max_value = 65408.0f;
	const auto clamp_channel = [max_value](float p_value) {
		return !(p_value > 0.0f) ? 0.0f : (p_value > max_value ? max_value : p_value);
	};
	const float r = clamp_channel(p_color.r);
	const float g = clamp_channel(p_color.g);
	const float b = clamp_channel(p_color.b);
	const float m = MAX(MAX(r, g), MAX(b, 1.0f / 65536.0f));
	const float s = bits_float((float_bits(m) + 0x07804000u) & 0x7F800000u);
	const uint32_t rb = float_bits(r + s);
	const uint32_t gb = float_bits(g + s);
	const uint32_t bb = float_bits(b + s);
	return ((float_bits(s) << 4) + 0x10000000u) | (gb << 9) | (bb << 18) | (rb & 0x1FFu);
}

Color decode_pixel(Image::Format p_format, const uint8_t *p_ptr, uint32_t p_ofs) {
	switch (p_format) {
		case Image::FORMAT_L8: {
			const float l = unquantize(p_ptr[p_ofs], 255.0);
			return Color(l, l, l, 1);
		}
		case Image::FORMAT_LA8: {
			const float l = unquantize(p_ptr[p_ofs * 2], 255.0);
			return Color(l, l, l, unquantize(p_ptr[p_ofs * 2 + 1], 255.0));
		}
		case Image::FORMAT_R8:
			return Color(unquantize(p_ptr[p_ofs], 255.0), 0, 0, 1);
		case Image::FORMAT_RG8:
			return Color(unquantize(p_ptr[p_ofs * 2], 255.0), unquantize(p_ptr[p_ofs * 2 + 1], 255.0), 0, 1);
		case Image::FORMAT_RGB8: {
			const uint8_t *p = p_ptr + size_t(p_ofs) * 3;
			return Color(unquantize(p[0], 255.0), unquantize(p[1], 255.0), unquantize(p[2], 255.0), 1);
		}
		case Image::FORMAT_RGBA8: {
			const uint8_t *p = p_ptr + size_t(p_ofs) * 4;
			return Color(unquantize(p[0], 255.0), unquantize(p[1], 255.0), unquantize(p[2], 255.0), unquantize(p[3], 255.0));
		}
		case Image::FORMAT_RGBA4444: {
			const uint16_t w = read_u16(p_ptr + size_t(p_ofs) * 2);
			return Color(unquantize((w >> 12) & 0xF, 15.0), unquantize((w >> 8) & 0xF, 15.0), unquantize((w >> 4) & 0xF, 15.0), unquantize(w & 0xF, 15.0));
		}
		case Image::FORMAT_RGB565: {
			const uint16_t w = read_u16(p_ptr + size_t(p_ofs) * 2);
			return Color(unquantize(w & 0x1F, 31.0), unquantize((w >> 5) & 0x3F, 63.0), unquantize((w >> 11) & 0x1F, 31.0), 1);
		}
		case Image::FORMAT_RF:
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF: {
			const int channels = p_format - Image::FORMAT_RF + 1;
			float c[4] = { 0, 0, 0, 1 };
			memcpy(c, p_ptr + size_t(p_ofs) * channels * 4, channels * 4);
			return Color(c[0], c[1], c[2], c[3]);
		}
		case Image::FORMAT_RH:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH: {
			const int channels = p_format - Image::FORMAT_RH + 1;
			float c[4] = { 0, 0, 0, 1 };
			const uint8_t *p = p_ptr + size_t(p_ofs) * channels * 2;
			for (int i = 0; i < channels; i++) {
				c[i] = half_to_float(read_u16(p + i * 2));
			}
			return Color(c[0], c[1], c[2], c[3]);
		}
		case Image::FORMAT_RGBE9995: {
			uint32_t w;
			memcpy(&w, p_ptr + size_t(p_ofs) * 4, 4);
			return Color::from_rgbe9995(w);
		}
		default:
			break;
	}
	ERR_FAIL_V_MSG(Color(), "Can't get_pixel() on compressed image, sorry.");
}

void encode_pixel(Image::Format p_format, uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	switch (p_format) {
		case Image::FORMAT_L8:
			p_ptr[p_ofs] = uint8_t(quantize(p_color.get_v(), 255));
			return;
		case Image::FORMAT_LA8:
			p_ptr[p_ofs * 2] = uint8_t(quantize(p_color.get_v(), 255));
			p_ptr[p_ofs * 2 + 1] = uint8_t(quantize(p_color.a, 255));
			return;
		case Image::FORMAT_R8:
			p_ptr[p_ofs] = uint8_t(quantize(p_color.r, 255));
			return;
		case Image::FORMAT_RG8:
			p_ptr[p_ofs * 2] = uint8_t(quantize(p_color.r, 255));
			p_ptr[p_ofs * 2 + 1] = uint8_t(quantize(p_color.g, 255));
			return;
		case Image::FORMAT_RGB8: {
			uint8_t *p = p_ptr + size_t(p_ofs) * 3;
			p[0] = uint8_t(quantize(p_color.r, 255));
			p[1] = uint8_t(quantize(p_color.g, 255));
			p[2] = uint8_t(quantize(p_color.b, 255));
			return;
		}
		case Image::FORMAT_RGBA8: {
			uint8_t *p = p_ptr + size_t(p_ofs) * 4;
			p[0] = uint8_t(quantize(p_color.r, 255));
			p[1] = uint8_t(quantize(p_color.g, 255));
			p[2] = uint8_t(quantize(p_color.b, 255));
			p[3] = uint8_t(quantize(p_color.a, 255));
			return;
		}
		case Image::FORMAT_RGBA4444:
			write_u16(p_ptr + size_t(p_ofs) * 2, uint16_t((quantize(p_color.r, 15) << 12) | (quantize(p_color.g, 15) << 8) | (quantize(p_color.b, 15) << 4) | quantize(p_color.a, 15)));
			return;
		case Image::FORMAT_RGB565:
			write_u16(p_ptr + size_t(p_ofs) * 2, uint16_t(quantize(p_color.r, 31) | (quantize(p_color.g, 63) << 5) | (quantize(p_color.b, 31) << 11)));
			return;
		case Image::FORMAT_RF:
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF: {
			const int channels = p_format - Image::FORMAT_RF + 1;
			const float c[4] = { p_color.r, p_color.g, p_color.b, p_color.a };
			memcpy(p_ptr + size_t(p_ofs) * channels * 4, c, channels * 4);
			return;
		}
		case Image::FORMAT_RH:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH: {
			const int channels = p_format - Image::FORMAT_RH + 1;
			const float c[4] = { p_color.r, p_color.g, p_color.b, p_color.a };
			uint8_t *p = p_ptr + size_t(p_ofs) * channels * 2;
			for (int i = 0; i < channels; i++) {
				write_u16(p + i * 2, float_to_half(c[i]));
			}
			return;
		}
		case Image::FORMAT_RGBE9995: {
			const uint32_t w = encode_rgbe9995(p_color);
			memcpy(p_ptr + size_t(p_ofs) * 4, &w, 4);
			return;
		}
		default:
			break;
	}
	ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
}

// The 8-bit fast paths, one instance per pair of 8-bit formats.
inline uint8_t luma(uint32_t p_r, uint32_t p_g, uint32_t p_b) {
	return uint8_t((13938 * p_r + 46869 * p_g + 4729 * p_b + 32768) >> 16);
}

template <int S, int D>
void convert_u8_pixels(const uint8_t *p_src, uint8_t *p_dst, int64_t p_count) {
	constexpr int sc = S == Image::FORMAT_L8 || S == Image::FORMAT_R8 ? 1 : (S == Image::FORMAT_RGB8 ? 3 : (S == Image::FORMAT_RGBA8 ? 4 : 2));
	constexpr int dc = D == Image::FORMAT_L8 || D == Image::FORMAT_R8 ? 1 : (D == Image::FORMAT_RGB8 ? 3 : (D == Image::FORMAT_RGBA8 ? 4 : 2));
	constexpr bool src_lum = S == Image::FORMAT_L8 || S == Image::FORMAT_LA8;
	for (int64_t i = 0; i < p_count; i++) {
		const uint8_t *s = p_src + i * sc;
		uint8_t *d = p_dst + i * dc;
		uint8_t r, g, b, a = 255;
		if constexpr (src_lum) {
			r = g = b = s[0];
			if constexpr (S == Image::FORMAT_LA8) {
				a = s[1];
			}
		} else {
			r = s[0];
			g = sc > 1 ? s[sc > 1 ? 1 : 0] : 0;
			b = sc > 2 ? s[sc > 2 ? 2 : 0] : 0;
			if constexpr (sc == 4) {
				a = s[3];
			}
		}
		if constexpr (D == Image::FORMAT_L8 || D == Image::FORMAT_LA8) {
			d[0] = src_lum ? s[0] : luma(r, g, b);
			if constexpr (D == Image::FORMAT_LA8) {
				d[1] = a;
			}
		} else {
			d[0] = r;
			if constexpr (dc > 1) {
				d[1] = g;
			}
			if constexpr (dc > 2) {
				d[2] = b;
			}
			if constexpr (dc > 3) {
				d[3] = a;
			}
		}
	}
}

typedef void (*PixelRowConverter)(const uint8_t *, uint8_t *, int64_t);

template <int S, int... D>
constexpr auto u8_row(std::integer_sequence<int, D...>) {
	return std::array<PixelRowConverter, sizeof...(D)>{ &convert_u8_pixels<S, D>... };
}

template <int... S>
constexpr auto u8_table(std::integer_sequence<int, S...>) {
	return std::array<std::array<PixelRowConverter, 6>, sizeof...(S)>{ u8_row<S>(std::make_integer_sequence<int, 6>())... };
}

// Float and half fast paths: channels copied as words; a missing channel is 0, a missing alpha one.
template <typename T, T ONE, int SC, int DC>
void convert_word_pixels(const uint8_t *p_src, uint8_t *p_dst, int64_t p_count) {
	for (int64_t i = 0; i < p_count; i++) {
		T d[4] = { 0, 0, 0, ONE };
		memcpy(d, p_src + i * SC * sizeof(T), MIN(SC, DC) * sizeof(T));
		memcpy(p_dst + i * DC * sizeof(T), d, DC * sizeof(T));
	}
}

template <typename T, T ONE, int S, int... D>
constexpr auto word_row(std::integer_sequence<int, D...>) {
	return std::array<PixelRowConverter, sizeof...(D)>{ &convert_word_pixels<T, ONE, S + 1, D + 1>... };
}

template <typename T, T ONE, int... S>
constexpr auto word_table(std::integer_sequence<int, S...>) {
	return std::array<std::array<PixelRowConverter, 4>, sizeof...(S)>{ word_row<T, ONE, S>(std::make_integer_sequence<int, 4>())... };
}

constexpr auto u8_converters = u8_table(std::make_integer_sequence<int, 6>());
constexpr auto float_converters = word_table<uint32_t, 0x3F800000u>(std::make_integer_sequence<int, 4>());
constexpr auto half_converters = word_table<uint16_t, uint16_t(0x3C00)>(std::make_integer_sequence<int, 4>());

PixelRowConverter fast_converter(Image::Format p_from, Image::Format p_to) {
	if (p_from <= Image::FORMAT_RGBA8 && p_to <= Image::FORMAT_RGBA8) {
		return u8_converters[p_from][p_to];
	}
	if (p_from >= Image::FORMAT_RF && p_from <= Image::FORMAT_RGBAF && p_to >= Image::FORMAT_RF && p_to <= Image::FORMAT_RGBAF) {
		return float_converters[p_from - Image::FORMAT_RF][p_to - Image::FORMAT_RF];
	}
	if (p_from >= Image::FORMAT_RH && p_from <= Image::FORMAT_RGBAH && p_to >= Image::FORMAT_RH && p_to <= Image::FORMAT_RGBAH) {
		return half_converters[p_from - Image::FORMAT_RH][p_to - Image::FORMAT_RH];
	}
	return nullptr;
}

} // namespace

void Image::average_4_rgbe9995(uint32_t &r_out, const uint32_t &p_a, const uint32_t &p_b, const uint32_t &p_c, const uint32_t &p_d) {
	const Color sum = Color::from_rgbe9995(p_a) + Color::from_rgbe9995(p_b) + Color::from_rgbe9995(p_c) + Color::from_rgbe9995(p_d);
	r_out = encode_rgbe9995(sum * 0.25f);
}

Color Image::_get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const {
	return decode_pixel(format, p_ptr, p_ofs);
}

void Image::_set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	encode_pixel(format, p_ptr, p_ofs, p_color);
}

Color Image::get_pixel(int p_x, int p_y) const {
	ERR_FAIL_INDEX_V(p_x, width, Color());
	ERR_FAIL_INDEX_V(p_y, height, Color());
	return _get_color_at_ofs(data.ptr(), uint32_t(p_y) * uint32_t(width) + uint32_t(p_x));
}

void Image::set_pixel(int p_x, int p_y, const Color &p_color) {
	ERR_FAIL_INDEX(p_x, width);
	ERR_FAIL_INDEX(p_y, height);
	_set_color_at_ofs(data.ptrw(), uint32_t(p_y) * uint32_t(width) + uint32_t(p_x), p_color);
}

void Image::convert(Format p_new_format) {
	ERR_FAIL_INDEX_MSG(p_new_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_new_format));
	if (data.is_empty() || p_new_format == format) {
		return;
	}
	ERR_FAIL_COND_MSG(Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format), "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");

	const Ref<Image> converted = create_empty(width, height, mipmaps, p_new_format);
	ERR_FAIL_COND(converted->is_empty());
	const uint8_t *src = data.ptr();
	uint8_t *dst = converted->data.ptrw();
	const PixelRowConverter fast = fast_converter(format, p_new_format);
	const int levels = get_mipmap_count();
	for (int level = 0; level <= levels; level++) {
		int64_t src_offset, src_size, dst_offset, dst_size;
		int w, h;
		_get_mipmap_offset_and_size(level, src_offset, src_size, w, h);
		converted->get_mipmap_offset_and_size(level, dst_offset, dst_size);
		const int64_t pixels = int64_t(w) * h;
		if (fast) {
			fast(src + src_offset, dst + dst_offset, pixels);
		} else {
			for (int64_t i = 0; i < pixels; i++) {
				encode_pixel(p_new_format, dst + dst_offset, uint32_t(i), decode_pixel(format, src + src_offset, uint32_t(i)));
			}
		}
	}
	format = p_new_format;
	data = converted->data;
}

void Image::convert_ra_rgba8_to_rg() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *p = data.ptrw();
	const int64_t pixels = data.size() / 4;
	for (int64_t i = 0; i < pixels; i++) {
		p[i * 4 + 1] = p[i * 4 + 3];
		p[i * 4 + 2] = 0;
		p[i * 4 + 3] = 255;
	}
}

Image::AlphaMode Image::detect_alpha() const {
	if (data.is_empty()) {
		return ALPHA_NONE;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return ALPHA_BLEND;
	}
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8) {
		return ALPHA_NONE;
	}
	const int stride = format == FORMAT_LA8 ? 2 : 4;
	const int64_t pixels = int64_t(width) * height;
	const uint8_t *p = data.ptr() + stride - 1;
	bool bit = false;
	for (int64_t i = 0; i < pixels; i++) {
		const uint8_t a = p[i * stride];
		if (a >= 2 && a <= 253) {
			return ALPHA_BLEND;
		}
		if (a < 2) {
			bit = true;
		}
	}
	return bit ? ALPHA_BIT : ALPHA_NONE;
}

Image::UsedChannels Image::detect_used_channels(CompressSource p_source) const {
	ERR_FAIL_COND_V(data.is_empty(), USED_CHANNELS_RGBA);
	ERR_FAIL_COND_V(is_compressed(), USED_CHANNELS_RGBA);
	if (p_source == COMPRESS_SOURCE_NORMAL) {
		return USED_CHANNELS_RG;
	}
	if (format == FORMAT_R8 || format == FORMAT_RF || format == FORMAT_RH) {
		return USED_CHANNELS_R;
	}
	if (format == FORMAT_L8) {
		return USED_CHANNELS_L;
	}
	const bool has_alpha_channel = format == FORMAT_RGBA8 || format == FORMAT_RGBA4444 || format == FORMAT_RGBAF || format == FORMAT_RGBAH;
	bool r = false, g = false, b = false, a = false, c = false;
	const int64_t pixels = int64_t(width) * height;
	const uint8_t *p = data.ptr();
	for (int64_t i = 0; i < pixels; i++) {
		const Color col = decode_pixel(format, p, uint32_t(i));
		r = r || double(col.r) > 0.001;
		g = g || double(col.g) > 0.001;
		b = b || double(col.b) > 0.001;
		a = a || double(col.a) < 0.999;
		c = c || !(col.r == col.g) || !(col.r == col.b) || !(col.g == col.b);
		if (r && g && b && c && (!has_alpha_channel || a)) {
			break;
		}
	}
	if (!c) {
		return a ? USED_CHANNELS_LA : USED_CHANNELS_L;
	}
	if (!r || a || (!g && b)) {
		return USED_CHANNELS_RGBA;
	}
	if (g && b) {
		return USED_CHANNELS_RGB;
	}
	if (p_source == COMPRESS_SOURCE_SRGB) {
		return USED_CHANNELS_RGB;
	}
	return g ? USED_CHANNELS_RG : USED_CHANNELS_R;
}
