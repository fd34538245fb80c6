#include "core/math/color.h"

// Packing to and from integers, HSV, clamping and comparison.

// Rounds half away from zero to a 32-bit integer; NaN gives 0 and out-of-range values saturate, so
// no float-to-int conversion is ever undefined.
static int32_t _color_round_to_int32(float p_value) {
	const float rounded = roundf(p_value);
	if (!(rounded == rounded)) {
		return 0;
	}
	if (rounded >= 2147483648.0f) {
		return INT32_MAX;
	}
	if (rounded < -2147483648.0f) {
		return INT32_MIN;
	}
	return int32_t(rounded);
}

// The low 8 (or 16) bits of the rounded, scaled channel: wrapping, not clamping, is the contract of
// the packed forms (2.0 packs as 0xFE, -1.0 as 0x01).
static uint32_t _color_pack8(float p_channel) {
	return uint8_t(_color_round_to_int32(p_channel * 255.0f));
}

static uint64_t _color_pack16(float p_channel) {
	return uint16_t(_color_round_to_int32(p_channel * 65535.0f));
}

static uint32_t _color_pack_bytes(float p_high, float p_second, float p_third, float p_low) {
	return (_color_pack8(p_high) << 24) | (_color_pack8(p_second) << 16) | (_color_pack8(p_third) << 8) | _color_pack8(p_low);
}

static uint64_t _color_pack_fields(float p_high, float p_second, float p_third, float p_low) {
	return (_color_pack16(p_high) << 48) | (_color_pack16(p_second) << 32) | (_color_pack16(p_third) << 16) | _color_pack16(p_low);
}

uint32_t Color::to_argb32() const {
	return _color_pack_bytes(a, r, g, b);
}

uint32_t Color::to_abgr32() const {
	return _color_pack_bytes(a, b, g, r);
}

uint32_t Color::to_rgba32() const {
	return _color_pack_bytes(r, g, b, a);
}

uint64_t Color::to_argb64() const {
	return _color_pack_fields(a, r, g, b);
}

uint64_t Color::to_abgr64() const {
	return _color_pack_fields(a, b, g, r);
}

uint64_t Color::to_rgba64() const {
	return _color_pack_fields(r, g, b, a);
}

Color Color::hex(uint32_t p_hex) {
	const float a = float(p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float b = float(p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float g = float(p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float r = float(p_hex & 0xFF) / 255.0f;
	return Color(r, g, b, a);
}

Color Color::hex64(uint64_t p_hex) {
	const float a = float(p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float b = float(p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float g = float(p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float r = float(p_hex & 0xFFFF) / 65535.0f;
	return Color(r, g, b, a);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color(float(p_r8) / 255.0f, float(p_g8) / 255.0f, float(p_b8) / 255.0f, float(p_a8) / 255.0f);
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	const float r = float(p_rgbe & 0x1FF);
	const float g = float((p_rgbe >> 9) & 0x1FF);
	const float b = float((p_rgbe >> 18) & 0x1FF);
	const int e = int(p_rgbe >> 27);
	// Exponent bias 15 plus nine mantissa bits.
	const float scale = ldexpf(1.0f, e - 15 - 9);
	return Color(r * scale, g * scale, b * scale, 1.0f);
}

float Color::get_h() const {
	const float min = fminf(r, fminf(g, b));
	const float max = fmaxf(r, fmaxf(g, b));
	const float delta = max - min;
	if (delta == 0.0f) {
		return 0.0f;
	}

	float h;
	if (r == max) {
		h = (g - b) / delta;
	} else if (g == max) {
		h = 2 + (b - r) / delta;
	} else {
		h = 4 + (r - g) / delta;
	}
	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

float Color::get_s() const {
	const float min = fminf(r, fminf(g, b));
	const float max = fmaxf(r, fmaxf(g, b));
	const float delta = max - min;
	return (max != 0.0f) ? (delta / max) : 0.0f;
}

float Color::get_v() const {
	return fmaxf(r, fmaxf(g, b));
}

void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	a = p_alpha;
	if (p_s == 0.0f) {
		r = g = b = p_v;
		return;
	}

	// fmodf keeps the sign of the hue: a negative hue lands in a negative sector, which the default
	// branch below treats like sector 5.
	const float h6 = fmodf(p_h * 6.0f, 6.0f);
	const float sector = floorf(h6);
	const int i = _color_round_to_int32(sector);
	const float f = h6 - sector;
	const float p = p_v * (1.0f - p_s);
	const float q = p_v * (1.0f - p_s * f);
	const float t = p_v * (1.0f - p_s * (1.0f - f));

	switch (i) {
		case 0:
			r = p_v;
			g = t;
			b = p;
			break;
		case 1:
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3:
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		default:
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

static bool _color_channel_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true;
	}
	float tolerance = 0.00001f * fabsf(p_a);
	if (tolerance < 0.00001f) {
		tolerance = 0.00001f;
	}
	return fabsf(p_a - p_b) < tolerance;
}

bool Color::is_equal_approx(const Color &p_color) const {
	return _color_channel_equal_approx(r, p_color.r) && _color_channel_equal_approx(g, p_color.g) && _color_channel_equal_approx(b, p_color.b) && _color_channel_equal_approx(a, p_color.a);
}

Color Color::clamp(const Color &p_min, const Color &p_max) const {
	return Color(
	        CLAMP(r, p_min.r, p_max.r),
	        CLAMP(g, p_min.g, p_max.g),
	        CLAMP(b, p_min.b, p_max.b),
	        CLAMP(a, p_min.a, p_max.a));
}

Color Color::inverted() const {
	return Color(1.0f - r, 1.0f - g, 1.0f - b, a);
}
