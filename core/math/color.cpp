#include "core/math/color.h"

#include "core/math/math_funcs.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

// Packing to and from integers, HTML codes, HSV, clamping, comparison and the named-colour table.

#include "core/math/color_names.inc"

// The low 8 (or 16) bits of the rounded, scaled channel: wrapping, not clamping, is the contract of
// the packed forms (2.0 packs as 0xFE, -1.0 as 0x01). A NaN or a value no 32-bit integer holds goes
// through the shared defined conversion instead of an undefined one.
static uint32_t _color_pack8(float p_channel) {
	return uint8_t(Math::float_to_int32(Math::round(p_channel * 255.0f)));
}

static uint64_t _color_pack16(float p_channel) {
	return uint16_t(Math::float_to_int32(Math::round(p_channel * 65535.0f)));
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
	const float sector = Math::floor(h6);
	const int i = Math::float_to_int32(sector);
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

bool Color::is_equal_approx(const Color &p_color) const {
	return Math::is_equal_approx(r, p_color.r) && Math::is_equal_approx(g, p_color.g) && Math::is_equal_approx(b, p_color.b) && Math::is_equal_approx(a, p_color.a);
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

// Two lower-case hexadecimal digits of a channel, clamped to a byte. The clamp runs in float so that
// NaN (written as 00) and infinities never reach an integer conversion.
static void _color_append_hex(String &r_text, float p_channel) {
	float v = Math::round(p_channel * 255.0f);
	if (!(v >= 0.0f)) {
		v = 0.0f;
	} else if (v > 255.0f) {
		v = 255.0f;
	}
	const int n = int(v);
	static const char digits[] = "0123456789abcdef";
	r_text += char32_t(digits[n >> 4]);
	r_text += char32_t(digits[n & 0xF]);
}

String Color::to_html(bool p_alpha) const {
	String text;
	_color_append_hex(text, r);
	_color_append_hex(text, g);
	_color_append_hex(text, b);
	if (p_alpha) {
		_color_append_hex(text, a);
	}
	return text;
}

// The value of one hexadecimal digit, or -1. The whole code point is tested: a character beyond
// ASCII is never a digit, whatever its low byte.
static int _color_hex_digit(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	} else if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	} else if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

// A channel written with one digit (d / 15) or two (dd / 255); -1 when any of its characters is not
// a hexadecimal digit.
static float _color_parse_channel(const char32_t *p_digits, bool p_short) {
	if (p_short) {
		const int v = _color_hex_digit(p_digits[0]);
		return v < 0 ? -1.0f : float(v) / 15.0f;
	}
	const int high = _color_hex_digit(p_digits[0]);
	const int low = _color_hex_digit(p_digits[1]);
	if (high < 0 || low < 0) {
		return -1.0f;
	}
	return float(high * 16 + low) / 255.0f;
}

Color Color::html(const String &p_rgba) {
	if (p_rgba.is_empty()) {
		return Color();
	}

	const char32_t *code = p_rgba.get_data();
	int64_t len = p_rgba.length();
	if (code[0] == '#') {
		code++;
		len--;
	}

	bool alpha = false;
	bool short_form = false;
	switch (len) {
		case 3:
			short_form = true;
			break;
		case 4:
			short_form = true;
			alpha = true;
			break;
		case 6:
			break;
		case 8:
			alpha = true;
			break;
		default:
			ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	const int step = short_form ? 1 : 2;
	const float r = _color_parse_channel(code, short_form);
	const float g = _color_parse_channel(code + step, short_form);
	const float b = _color_parse_channel(code + 2 * step, short_form);
	const float a = alpha ? _color_parse_channel(code + 3 * step, short_form) : 1.0f;

	ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");

	return Color(r, g, b, a);
}

bool Color::html_is_valid(const String &p_color) {
	if (p_color.is_empty()) {
		return false;
	}

	const char32_t *code = p_color.get_data();
	int64_t len = p_color.length();
	if (code[0] == '#') {
		code++;
		len--;
	}
	if (len != 3 && len != 4 && len != 6 && len != 8) {
		return false;
	}
	for (int64_t i = 0; i < len; i++) {
		if (_color_hex_digit(code[i]) < 0) {
			return false;
		}
	}
	return true;
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	}
	const int index = find_named_color(p_string);
	return index == -1 ? p_default : named_colors[index].color;
}

// The name index: table names without their underscores, mapped to table indices. Built once, on
// first use, inside the thread-safe initialization of a function-local static, so concurrent first
// lookups wait for one builder; afterwards it is only read.
static const HashMap<String, int> &_color_named_index() {
	static const HashMap<String, int> index = [] {
		HashMap<String, int> map;
		for (int i = 0; i < int(ARRAY_SIZE(named_colors)); i++) {
			String key;
			for (const char *c = named_colors[i].name; *c; c++) {
				if (*c != '_') {
					key += char32_t(uint8_t(*c));
				}
			}
			map.insert(key, i);
		}
		return map;
	}();
	return index;
}

int Color::find_named_color(const String &p_name) {
	// Spaces, "-", "_", "'" and "." are dropped and the rest upper-cased, so "Alice Blue",
	// "alice-blue" and "ALICE_BLUE" all find the same entry. One pass does both steps: no character
	// upper-cases to one of the dropped ones.
	String name;
	const char32_t *src = p_name.get_data();
	for (int64_t i = 0; i < p_name.length(); i++) {
		const char32_t c = src[i];
		if (c == ' ' || c == '-' || c == '_' || c == '\'' || c == '.') {
			continue;
		}
		name += _find_upper(c);
	}

	const int *index = _color_named_index().getptr(name);
	return index ? *index : -1;
}

Color Color::named(const String &p_name) {
	const int index = find_named_color(p_name);
	if (index == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return named_colors[index].color;
}

int Color::get_named_color_count() {
	return int(ARRAY_SIZE(named_colors));
}

String Color::get_named_color_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), String());
	return String(named_colors[p_idx].name);
}

Color Color::get_named_color(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	return named_colors[p_idx].color;
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}
