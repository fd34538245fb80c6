#include "core/math/color.h"

#include "core/math/oklab.h"

#include <cfloat>

// The Okhsl model: hue, saturation and lightness over the Oklab space, with saturation scaled so
// that 1 is the edge of the sRGB gamut for every hue and lightness. These are the published
// reference conversions (B. Ottosson, 2021), kept in 32-bit floats step by step: stored colours and
// picker positions depend on the exact rounding, so do not reorder the arithmetic.

struct ColorOkhslCusp {
	float L = 0.0f;
	float C = 0.0f;
};

struct ColorOkhslChromas {
	float C_0 = 0.0f;
	float C_mid = 0.0f;
	float C_max = 0.0f;
};

struct ColorOkhslValue {
	float h = 0.0f;
	float s = 0.0f;
	float l = 0.0f;
};

static constexpr float OKHSL_PI = 3.14159265358979323846f;
// Lightness toe: reshapes Oklab L so that equal steps look equal on a display.
static constexpr float OKHSL_TOE_K1 = 0.206f;
static constexpr float OKHSL_TOE_K2 = 0.03f;
static constexpr float OKHSL_TOE_K3 = (1.0f + OKHSL_TOE_K1) / (1.0f + OKHSL_TOE_K2);
// Saturation 0.8 maps to the mid chroma; the two halves use different rational curves.
static constexpr float OKHSL_MID = 0.8f;
static constexpr float OKHSL_MID_INV = 1.25f;

static float okhsl_srgb_decode(float p_x) {
	return p_x > 0.04045f ? powf((p_x + 0.055f) / 1.055f, 2.4f) : p_x / 12.92f;
}

static float okhsl_srgb_encode(float p_x) {
	return p_x <= 0.0031308f ? 12.92f * p_x : 1.055f * powf(p_x, 0.41666666f) - 0.055f;
}

static float okhsl_toe(float p_x) {
	const float t = OKHSL_TOE_K3 * p_x - OKHSL_TOE_K1;
	return 0.5f * (t + sqrtf(t * t + 4.0f * OKHSL_TOE_K2 * OKHSL_TOE_K3 * p_x));
}

static float okhsl_toe_inv(float p_x) {
	return (p_x * p_x + OKHSL_TOE_K1 * p_x) / (OKHSL_TOE_K3 * (p_x + OKHSL_TOE_K2));
}

// The rows of the LMS-to-linear-sRGB matrix, applied after the cube.
static constexpr float OKHSL_LMS_TO_RGB[3][3] = {
	{ +4.0767416621f, -3.3077115913f, +0.2309699292f },
	{ -1.2684380046f, +2.6097574011f, -0.3413193965f },
	{ -0.0041960863f, -0.7034186147f, +1.7076147010f },
};

// The a and b columns of the Lab-to-LMS step: how fast l', m' and s' move per unit of chroma in the
// hue direction (a, b).
static float okhsl_lms_rate_l(float p_a, float p_b) {
	return +0.3963377774f * p_a + 0.2158037573f * p_b;
}

static float okhsl_lms_rate_m(float p_a, float p_b) {
	return -0.1055613458f * p_a - 0.0638541728f * p_b;
}

static float okhsl_lms_rate_s(float p_a, float p_b) {
	return -0.0894841775f * p_a - 1.2914855480f * p_b;
}

// The cubes l, m, s of the cone responses l', m', s' that move at the rates dl', dm', ds', with
// their first and second derivatives: what one Halley step on a linear sRGB channel needs.
struct ColorOkhslCubes {
	float value[3];
	float d1[3];
	float d2[3];

	// One linear sRGB channel (a row of the matrix) minus p_target, with its first and second
	// derivatives along the line: the terms of one Halley step towards the channel reaching p_target.
	void channel_terms(int p_channel, float p_target, float &r_f, float &r_f1, float &r_f2) const {
		const float *w = OKHSL_LMS_TO_RGB[p_channel];
		r_f = w[0] * value[0] + w[1] * value[1] + w[2] * value[2] - p_target;
		r_f1 = w[0] * d1[0] + w[1] * d1[1] + w[2] * d1[2];
		r_f2 = w[0] * d2[0] + w[1] * d2[1] + w[2] * d2[2];
	}
};

static ColorOkhslCubes okhsl_cubes(const float p_lms_[3], const float p_rates[3]) {
	ColorOkhslCubes c;
	for (int i = 0; i < 3; i++) {
		const float x = p_lms_[i];
		c.value[i] = x * x * x;
		c.d1[i] = 3.0f * p_rates[i] * x * x;
		c.d2[i] = 6.0f * p_rates[i] * p_rates[i] * x;
	}
	return c;
}

// The largest saturation (C / L) that stays inside the sRGB gamut for the unit hue direction
// (a, b): a polynomial estimate for the channel that clips first, refined by one Halley step.
static float okhsl_compute_max_saturation(float p_a, float p_b) {
	int channel;
	float k0, k1, k2, k3, k4;
	if (-1.88170328f * p_a - 0.80936493f * p_b > 1.0f) {
		// Red clips first.
		channel = 0;
		k0 = +1.19086277f;
		k1 = +1.76576728f;
		k2 = +0.59662641f;
		k3 = +0.75515197f;
		k4 = +0.56771245f;
	} else if (1.81444104f * p_a - 1.19445276f * p_b > 1.0f) {
		// Green clips first.
		channel = 1;
		k0 = +0.73956515f;
		k1 = -0.45954404f;
		k2 = +0.08285427f;
		k3 = +0.12541070f;
		k4 = +0.14503204f;
	} else {
		// Blue clips first.
		channel = 2;
		k0 = +1.35733652f;
		k1 = -0.00915799f;
		k2 = -1.15130210f;
		k3 = -0.50559606f;
		k4 = +0.00692167f;
	}

	const float S = k0 + k1 * p_a + k2 * p_b + k3 * p_a * p_a + k4 * p_a * p_b;

	const float rates[3] = { okhsl_lms_rate_l(p_a, p_b), okhsl_lms_rate_m(p_a, p_b), okhsl_lms_rate_s(p_a, p_b) };
	const float lms_[3] = { 1.0f + S * rates[0], 1.0f + S * rates[1], 1.0f + S * rates[2] };
	float f, f1, f2;
	okhsl_cubes(lms_, rates).channel_terms(channel, 0.0f, f, f1, f2);
	return S - f * f1 / (f1 * f1 - 0.5f * f * f2);
}

// The most saturated in-gamut colour of a hue.
static ColorOkhslCusp okhsl_find_cusp(float p_a, float p_b) {
	const float S_cusp = okhsl_compute_max_saturation(p_a, p_b);
	const LinearSrgbColor rgb_at_max = oklab_to_linear_srgb(1.0f, S_cusp * p_a, S_cusp * p_b);
	ColorOkhslCusp cusp;
	cusp.L = cbrtf(1.0f / fmaxf(fmaxf(rgb_at_max.r, rgb_at_max.g), rgb_at_max.b));
	cusp.C = cusp.L * S_cusp;
	return cusp;
}

// Where the line L = L0 * (1 - t) + t * L1, C = t * C1 leaves the gamut of the hue (a, b).
static float okhsl_find_gamut_intersection(float p_a, float p_b, float p_L1, float p_C1, float p_L0, const ColorOkhslCusp &p_cusp) {
	if (((p_L1 - p_L0) * p_cusp.C - (p_cusp.L - p_L0) * p_C1) <= 0.0f) {
		// Lower half: the gamut edge is a straight line there.
		return p_cusp.C * p_L0 / (p_C1 * p_cusp.L + p_cusp.C * (p_L0 - p_L1));
	}

	// Upper half: a straight-line first guess, then one Halley step towards each channel reaching 1.
	float t = p_cusp.C * (p_L0 - 1.0f) / (p_C1 * (p_cusp.L - 1.0f) + p_cusp.C * (p_L0 - p_L1));

	const float dL = p_L1 - p_L0;
	const float dC = p_C1;
	const float k[3] = { okhsl_lms_rate_l(p_a, p_b), okhsl_lms_rate_m(p_a, p_b), okhsl_lms_rate_s(p_a, p_b) };
	const float rates[3] = { dL + dC * k[0], dL + dC * k[1], dL + dC * k[2] };

	const float L = p_L0 * (1.0f - t) + t * p_L1;
	const float C = t * p_C1;
	const float lms_[3] = { L + C * k[0], L + C * k[1], L + C * k[2] };
	const ColorOkhslCubes cubes = okhsl_cubes(lms_, rates);

	// A channel moving away from 1 along the line never clips; its step does not count.
	float step = FLT_MAX;
	for (int channel = 0; channel < 3; channel++) {
		float f, f1, f2;
		cubes.channel_terms(channel, 1.0f, f, f1, f2);
		const float u = f1 / (f1 * f1 - 0.5f * f * f2);
		if (u >= 0.0f) {
			step = fminf(step, -f * u);
		}
	}
	return t + step;
}

// The rational estimate of the mid saturation S and T (chroma over L and over 1 - L) of a hue.
static float okhsl_s_mid(float p_a, float p_b) {
	return 0.11516993f + 1.0f / (7.44778970f + 4.15901240f * p_b + p_a * (-2.19557347f + 1.75198401f * p_b + p_a * (-2.13704948f - 10.02301043f * p_b + p_a * (-4.24894561f + 5.38770819f * p_b + 4.69891013f * p_a))));
}

static float okhsl_t_mid(float p_a, float p_b) {
	return 0.11239642f + 1.0f / (1.61320320f - 0.68124379f * p_b + p_a * (0.40370612f + 0.90148123f * p_b + p_a * (-0.27087943f + 0.61223990f * p_b + p_a * (0.00299215f - 0.45399568f * p_b - 0.14661872f * p_a))));
}

// The three chroma anchors of a lightness and hue that saturation 0, 0.8 and 1 map onto.
static ColorOkhslChromas okhsl_get_cs(float p_L, float p_a, float p_b) {
	const ColorOkhslCusp cusp = okhsl_find_cusp(p_a, p_b);

	const float C_max = okhsl_find_gamut_intersection(p_a, p_b, p_L, 1.0f, p_L, cusp);
	const float S_max = cusp.C / cusp.L;
	const float T_max = cusp.C / (1.0f - cusp.L);

	// Scale factor that compensates for the curved part of the gamut edge.
	const float k = C_max / fminf(p_L * S_max, (1.0f - p_L) * T_max);

	float C_mid;
	{
		const float C_a = p_L * okhsl_s_mid(p_a, p_b);
		const float C_b = (1.0f - p_L) * okhsl_t_mid(p_a, p_b);
		// A soft minimum of the two chromas.
		C_mid = 0.9f * k * sqrtf(sqrtf(1.0f / (1.0f / (C_a * C_a * C_a * C_a) + 1.0f / (C_b * C_b * C_b * C_b))));
	}

	float C_0;
	{
		// Hue-independent chromas keep low saturations uniform across hues.
		const float C_a = p_L * 0.4f;
		const float C_b = (1.0f - p_L) * 0.8f;
		C_0 = sqrtf(1.0f / (1.0f / (C_a * C_a) + 1.0f / (C_b * C_b)));
	}

	ColorOkhslChromas cs;
	cs.C_0 = C_0;
	cs.C_mid = C_mid;
	cs.C_max = C_max;
	return cs;
}

static Color convert_ok_hsl_to_srgb(float p_h, float p_s, float p_l) {
	if (p_l == 1.0f) {
		return Color(1.0f, 1.0f, 1.0f);
	} else if (p_l == 0.0f) {
		return Color(0.0f, 0.0f, 0.0f);
	}

	const float a_ = cosf(2.0f * OKHSL_PI * p_h);
	const float b_ = sinf(2.0f * OKHSL_PI * p_h);
	const float L = okhsl_toe_inv(p_l);

	const ColorOkhslChromas cs = okhsl_get_cs(L, a_, b_);

	float C;
	if (p_s < OKHSL_MID) {
		const float t = OKHSL_MID_INV * p_s;
		const float k_1 = OKHSL_MID * cs.C_0;
		const float k_2 = (1.0f - k_1 / cs.C_mid);
		C = t * k_1 / (1.0f - k_2 * t);
	} else {
		const float t = (p_s - OKHSL_MID) / (1.0f - OKHSL_MID);
		const float k_0 = cs.C_mid;
		const float k_1 = (1.0f - OKHSL_MID) * cs.C_mid * cs.C_mid * OKHSL_MID_INV * OKHSL_MID_INV / cs.C_0;
		const float k_2 = (1.0f - (k_1) / (cs.C_max - cs.C_mid));
		C = k_0 + t * k_1 / (1.0f - k_2 * t);
	}

	const LinearSrgbColor rgb = oklab_to_linear_srgb(L, C * a_, C * b_);
	return Color(okhsl_srgb_encode(rgb.r), okhsl_srgb_encode(rgb.g), okhsl_srgb_encode(rgb.b));
}

// A grey has no hue direction: the divisions by a zero chroma give NaN saturation, and the hue
// comes from atan2 of signed zeros. Callers read a NaN component as 0.
static ColorOkhslValue convert_srgb_to_ok_hsl(float p_r, float p_g, float p_b) {
	const OklabColor lab = linear_srgb_to_oklab(okhsl_srgb_decode(p_r), okhsl_srgb_decode(p_g), okhsl_srgb_decode(p_b));

	const float C = sqrtf(lab.a * lab.a + lab.b * lab.b);
	const float a_ = lab.a / C;
	const float b_ = lab.b / C;

	const float L = lab.L;
	const float h = 0.5f + 0.5f * atan2f(-lab.b, -lab.a) / OKHSL_PI;

	const ColorOkhslChromas cs = okhsl_get_cs(L, a_, b_);

	float s;
	if (C < cs.C_mid) {
		const float k_1 = OKHSL_MID * cs.C_0;
		const float k_2 = (1.0f - k_1 / cs.C_mid);
		const float t = C / (k_1 + k_2 * C);
		s = t * OKHSL_MID;
	} else {
		const float k_0 = cs.C_mid;
		const float k_1 = (1.0f - OKHSL_MID) * cs.C_mid * cs.C_mid * OKHSL_MID_INV * OKHSL_MID_INV / cs.C_0;
		const float k_2 = (1.0f - (k_1) / (cs.C_max - cs.C_mid));
		const float t = (C - k_0) / (k_1 + k_2 * (C - k_0));
		s = OKHSL_MID + (1.0f - OKHSL_MID) * t;
	}

	ColorOkhslValue hsl;
	hsl.h = h;
	hsl.s = s;
	hsl.l = okhsl_toe(L);
	return hsl;
}

// Clamps to [0, 1] but lets NaN through, as the comparisons below are false for it.
static float okhsl_clamp_unit(float p_value) {
	return p_value < 0.0f ? 0.0f : (p_value > 1.0f ? 1.0f : p_value);
}

// Clamps to [0, 1] and reads NaN as 0, so a grey reports saturation 0.
static float okhsl_component_unit(float p_value) {
	if (!(p_value == p_value)) {
		return 0.0f;
	}
	return okhsl_clamp_unit(p_value);
}

void Color::set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	*this = from_ok_hsl(p_h, p_s, p_l, p_alpha);
}

Color Color::from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	const Color rgb = convert_ok_hsl_to_srgb(p_h, p_s, p_l);
	return Color(okhsl_clamp_unit(rgb.r), okhsl_clamp_unit(rgb.g), okhsl_clamp_unit(rgb.b), okhsl_clamp_unit(p_alpha));
}

float Color::get_ok_hsl_h() const {
	return okhsl_component_unit(convert_srgb_to_ok_hsl(r, g, b).h);
}

float Color::get_ok_hsl_s() const {
	return okhsl_component_unit(convert_srgb_to_ok_hsl(r, g, b).s);
}

float Color::get_ok_hsl_l() const {
	return okhsl_component_unit(convert_srgb_to_ok_hsl(r, g, b).l);
}
