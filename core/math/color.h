#pragma once

// The colour value: four 32-bit float channels (red, green, blue, alpha). Channels are nominally in
// [0, 1] but nothing clamps them unless an operation says so, so overbright and negative values are
// carried through every computation. The small arithmetic is inline; packing, parsing, the HSV and
// Okhsl models and the named-colour table live in color.cpp, color_okhsl.cpp and color_names.cpp.

#include "core/typedefs.h"

#include <cmath>

class String;

struct [[nodiscard]] Color {
	union {
		struct {
			float r;
			float g;
			float b;
			float a;
		};
		float components[4] = { 0, 0, 0, 1.0 };
	};

	// Packing into integers keeps only the low bits of each rounded channel: out-of-range channels
	// wrap instead of clamping.
	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;
	String to_html(bool p_alpha = true) const;

	float get_h() const;
	float get_s() const;
	float get_v() const;
	void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	float get_ok_hsl_h() const;
	float get_ok_hsl_s() const;
	float get_ok_hsl_l() const;
	void set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);

	_FORCE_INLINE_ float &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const float &operator[](int p_idx) const { return components[p_idx]; }

	// Exact IEEE comparison, channel by channel: NaN never equals, -0.0 equals 0.0.
	constexpr bool operator==(const Color &p_color) const {
		return r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a;
	}
	constexpr bool operator!=(const Color &p_color) const { return !(*this == p_color); }

	constexpr Color operator+(const Color &p_color) const { return Color(r + p_color.r, g + p_color.g, b + p_color.b, a + p_color.a); }
	constexpr Color operator-(const Color &p_color) const { return Color(r - p_color.r, g - p_color.g, b - p_color.b, a - p_color.a); }
	constexpr Color operator*(const Color &p_color) const { return Color(r * p_color.r, g * p_color.g, b * p_color.b, a * p_color.a); }
	constexpr Color operator/(const Color &p_color) const { return Color(r / p_color.r, g / p_color.g, b / p_color.b, a / p_color.a); }
	constexpr Color operator*(float p_scalar) const { return Color(r * p_scalar, g * p_scalar, b * p_scalar, a * p_scalar); }
	constexpr Color operator/(float p_scalar) const { return Color(r / p_scalar, g / p_scalar, b / p_scalar, a / p_scalar); }
	// Unlike inverted(), the negation complements alpha as well.
	constexpr Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }

	constexpr void operator+=(const Color &p_color) {
		r += p_color.r;
		g += p_color.g;
		b += p_color.b;
		a += p_color.a;
	}
	constexpr void operator*=(const Color &p_color) {
		r *= p_color.r;
		g *= p_color.g;
		b *= p_color.b;
		a *= p_color.a;
	}
	constexpr void operator*=(float p_scalar) {
		r *= p_scalar;
		g *= p_scalar;
		b *= p_scalar;
		a *= p_scalar;
	}

	bool is_equal_approx(const Color &p_color) const;

	Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const;
	Color inverted() const;

	constexpr Color lerp(const Color &p_to, float p_weight) const {
		return Color(
		        (p_to.r - r) * p_weight + r,
		        (p_to.g - g) * p_weight + g,
		        (p_to.b - b) * p_weight + b,
		        (p_to.a - a) * p_weight + a);
	}

	constexpr Color lightened(float p_amount) const {
		return Color(
		        (1.0f - r) * p_amount + r,
		        (1.0f - g) * p_amount + g,
		        (1.0f - b) * p_amount + b,
		        a);
	}

	constexpr Color darkened(float p_amount) const {
		const float k = 1.0f - p_amount;
		return Color(r * k, g * k, b * k, a);
	}

	// Lays p_over on top of this colour ("over" compositing with straight alpha).
	constexpr Color blend(const Color &p_over) const {
		const float sa = 1.0f - p_over.a;
		const float res_a = a * sa + p_over.a;
		if (res_a == 0.0f) {
			return Color(0, 0, 0, 0);
		}
		return Color(
		        ((r * a) * sa + p_over.r * p_over.a) / res_a,
		        ((g * a) * sa + p_over.g * p_over.a) / res_a,
		        ((b * a) * sa + p_over.b * p_over.a) / res_a,
		        res_a);
	}

	constexpr float get_luminance() const {
		return (r * 0.2126f + g * 0.7152f) + b * 0.0722f;
	}

	// The sRGB transfer curves, unclamped. The affine steps run in double precision and the power
	// in single precision; stored results depend on that split, so keep it.
	Color srgb_to_linear() const {
		return Color(_srgb_channel_to_linear(r), _srgb_channel_to_linear(g), _srgb_channel_to_linear(b), a);
	}
	Color linear_to_srgb() const {
		return Color(_linear_channel_to_srgb(r), _linear_channel_to_srgb(g), _linear_channel_to_srgb(b), a);
	}

	static Color hex(uint32_t p_hex);
	static Color hex64(uint64_t p_hex);
	static Color html(const String &p_rgba);
	static bool html_is_valid(const String &p_color);
	static int find_named_color(const String &p_name);
	static int get_named_color_count();
	static String get_named_color_name(int p_idx);
	static Color get_named_color(int p_idx);
	static Color from_string(const String &p_string, const Color &p_default);
	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	static Color from_rgbe9995(uint32_t p_rgbe);
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);
	static Color named(const String &p_name);

	operator String() const;

	constexpr Color() {}
	constexpr Color(float p_r, float p_g, float p_b, float p_a = 1.0f) :
	        r(p_r), g(p_g), b(p_b), a(p_a) {}
	constexpr Color(const Color &p_c, float p_a) :
	        r(p_c.r), g(p_c.g), b(p_c.b), a(p_a) {}

private:
	static float _srgb_channel_to_linear(float p_c) {
		if (p_c < 0.04045f) {
			return p_c * 0.07739938f;
		}
		return powf(float((double(p_c) + 0.055) * 0.9478672985781991), 2.4f);
	}
	static float _linear_channel_to_srgb(float p_c) {
		if (p_c < 0.0031308f) {
			return p_c * 12.92f;
		}
		return float(1.055 * double(powf(p_c, 0.41666666f)) - 0.055);
	}
};

constexpr Color operator*(float p_scalar, const Color &p_color) {
	return p_color * p_scalar;
}
