// Colour rules over pixel values: brightness, contrast and saturation, bleeding colour into transparent
// edges, premultiplied alpha, the sRGB transfer, normal-map packing, shared-exponent HDR to sRGB and height
// maps to normal maps; and the invisibility query. Which levels each one touches is part of its contract:
// the byte-wise transfers run over the whole buffer, mipmaps included, while the edge fix and the
// premultiplication change the base level only and leave the mipmaps stale.

#include "core/io/image.h"

#include "core/io/srgb_tables.h"

#include <cmath>
#include <cstring>

namespace image_color {

// Replaces the r, g and b bytes of every pixel in the buffer through a 256-entry table.
void map_rgb_bytes(uint8_t *p_bytes, int64_t p_size, int p_pixel_size, const uint8_t *p_table) {
	const int64_t pixels = p_size / p_pixel_size;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *p = p_bytes + i * p_pixel_size;
		p[0] = p_table[p[0]];
		p[1] = p_table[p[1]];
		p[2] = p_table[p[2]];
	}
}

// The sRGB encoding curve in the precision the shared-exponent conversion has always used.
float hdr_channel_to_srgb(float p_value) {
	if (p_value < 0.0031308f) {
		return p_value * 12.92f;
	}
	return float(1.055 * double(std::pow(p_value, 0.41666666f)) - 0.055);
}

// A normal component in -1..1 as a byte, truncated toward zero. Infinite heights make NaN components;
// they give 0 rather than an undefined conversion.
uint8_t normal_component_byte(float p_value) {
	const double v = double(p_value) * 127.5 + 127.5;
	return !(v > 0.0) ? 0 : (v >= 255.0 ? 255 : uint8_t(v));
}

} // namespace image_color

void Image::adjust_bcs(float p_brightness, float p_contrast, float p_saturation) {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot adjust_bcs in compressed or custom image formats.");
	uint8_t *bytes = data.ptrw();
	const int64_t pixels = data.size() / get_format_pixel_size(format);
	for (int64_t i = 0; i < pixels; i++) {
		Color c = _get_color_at_ofs(bytes, uint32_t(i));
		float *rgb[3] = { &c.r, &c.g, &c.b };
		for (float *channel : rgb) {
			*channel = (*channel * p_brightness - 0.5f) * p_contrast + 0.5f;
		}
		const float center = ((c.r + c.g) + c.b) / 3.0f;
		for (float *channel : rgb) {
			*channel = (*channel - center) * p_saturation + center;
		}
		_set_color_at_ofs(bytes, uint32_t(i), c);
	}
}

void Image::fix_alpha_edges() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	constexpr int radius = 4;
	constexpr uint8_t alpha_threshold = 20;
	// Every read comes from the pixels as they were, so that copied colours do not spread further.
	const Vector<uint8_t> original = data;
	const uint8_t *src = original.ptr();
	uint8_t *dst = data.ptrw();
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const int64_t here = (int64_t(y) * width + x) * 4;
			if (src[here + 3] >= alpha_threshold) {
				continue;
			}
			int64_t best = -1;
			int best_distance = INT32_MAX;
			for (int wy = MAX(y - radius, 0); wy <= MIN(y + radius, height - 1); wy++) {
				for (int wx = MAX(x - radius, 0); wx <= MIN(x + radius, width - 1); wx++) {
					const int64_t candidate = (int64_t(wy) * width + wx) * 4;
					if (src[candidate + 3] < alpha_threshold) {
						continue;
					}
					const int distance = (y - wy) * (y - wy) + (x - wx) * (x - wx);
					// Strictly nearer only: the first candidate in scan order wins a tie.
					if (distance < best_distance) {
						best_distance = distance;
						best = candidate;
					}
				}
			}
			if (best >= 0) {
				memcpy(dst + here, src + best, 3);
			}
		}
	}
}

void Image::premultiply_alpha() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	uint8_t *p = data.ptrw();
	const int64_t pixels = int64_t(width) * height;
	for (int64_t i = 0; i < pixels; i++, p += 4) {
		const uint32_t a = p[3];
		for (int c = 0; c < 3; c++) {
			p[c] = uint8_t((p[c] * a + 255) >> 8);
		}
	}
}

void Image::srgb_to_linear() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	image_color::map_rgb_bytes(data.ptrw(), data.size(), get_format_pixel_size(format), srgb_to_linear_table);
}

void Image::linear_to_srgb() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	image_color::map_rgb_bytes(data.ptrw(), data.size(), get_format_pixel_size(format), linear_to_srgb_table);
}

void Image::normal_map_to_xy() {
	convert(FORMAT_RGBA8);
	// A refused conversion has been reported; the bytes are not RGBA and must not be rearranged.
	if (format != FORMAT_RGBA8) {
		return;
	}
	uint8_t *p = data.ptrw();
	const int64_t pixels = data.size() / 4;
	for (int64_t i = 0; i < pixels; i++, p += 4) {
		p[3] = p[0];
		p[0] = p[1];
		p[2] = p[1];
	}
	convert(FORMAT_LA8);
}

Ref<Image> Image::rgbe_to_srgb() {
	if (data.is_empty()) {
		return Ref<Image>();
	}
	ERR_FAIL_COND_V(format != FORMAT_RGBE9995, Ref<Image>());
	const Ref<Image> converted = create_empty(width, height, false, FORMAT_RGB8);
	ERR_FAIL_COND_V(converted->is_empty(), Ref<Image>());
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			Color c = get_pixel(x, y);
			c.r = image_color::hdr_channel_to_srgb(c.r);
			c.g = image_color::hdr_channel_to_srgb(c.g);
			c.b = image_color::hdr_channel_to_srgb(c.b);
			converted->set_pixel(x, y, c);
		}
	}
	if (mipmaps) {
		converted->generate_mipmaps(false);
	}
	return converted;
}

void Image::bump_map_to_normal_map(float p_bump_scale) {
	ERR_FAIL_COND(!_can_modify(format));
	ERR_FAIL_COND_MSG(data.is_empty(), "Cannot make a normal map of an image without data.");
	clear_mipmaps();
	convert(FORMAT_RF);
	ERR_FAIL_COND(format != FORMAT_RF);

	Vector<uint8_t> result;
	ERR_FAIL_COND(result.resize(int64_t(width) * height * 4) != OK);
	const float *heights = (const float *)data.ptr();
	uint8_t *out = result.ptrw();
	for (int y = 0; y < height; y++) {
		// The edges wrap, as for a tiling texture.
		const int64_t row = int64_t(y) * width;
		const int64_t next_row = int64_t(y + 1 < height ? y + 1 : 0) * width;
		for (int x = 0; x < width; x++) {
			const float here = heights[row + x];
			const float right = heights[row + (x + 1 < width ? x + 1 : 0)];
			const float next = heights[next_row + x];
			const float nx = (here - right) * p_bump_scale;
			const float ny = (next - here) * p_bump_scale;
			const float length = std::sqrt((nx * nx + ny * ny) + 1.0f);
			uint8_t *p = out + (row + x) * 4;
			p[0] = image_color::normal_component_byte(nx / length);
			p[1] = image_color::normal_component_byte(ny / length);
			p[2] = image_color::normal_component_byte(1.0f / length);
			p[3] = 255;
		}
	}
	_replace(width, height, false, FORMAT_RGBA8, result);
}

bool Image::is_invisible() const {
	if (format == FORMAT_L8 || format == FORMAT_RG8 || format == FORMAT_RGB8) {
		return false;
	}
	if (data.is_empty()) {
		return true;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return false;
	}
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8) {
		return true;
	}
	const int stride = format == FORMAT_LA8 ? 2 : 4;
	const int64_t pixels = int64_t(width) * height;
	const uint8_t *alpha = data.ptr() + stride - 1;
	for (int64_t i = 0; i < pixels; i++) {
		if (alpha[i * stride] != 0) {
			return false;
		}
	}
	return true;
}
