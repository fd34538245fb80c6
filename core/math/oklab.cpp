#include "core/math/oklab.h"

#include <cmath>

OklabColor linear_srgb_to_oklab(float p_r, float p_g, float p_b) {
	// Linear sRGB to the LMS cone responses, a cube root each, then to Lab.
	const float l = 0.4122214708f * p_r + 0.5363325363f * p_g + 0.0514459929f * p_b;
	const float m = 0.2119034982f * p_r + 0.6806995451f * p_g + 0.1073969566f * p_b;
	const float s = 0.0883024619f * p_r + 0.2817188376f * p_g + 0.6299787005f * p_b;

	const float l_ = cbrtf(l);
	const float m_ = cbrtf(m);
	const float s_ = cbrtf(s);

	OklabColor lab;
	lab.L = 0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_;
	lab.a = 1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_;
	lab.b = 0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_;
	return lab;
}

LinearSrgbColor oklab_to_linear_srgb(float p_L, float p_a, float p_b) {
	const float l_ = p_L + 0.3963377774f * p_a + 0.2158037573f * p_b;
	const float m_ = p_L - 0.1055613458f * p_a - 0.0638541728f * p_b;
	const float s_ = p_L - 0.0894841775f * p_a - 1.2914855480f * p_b;

	const float l = l_ * l_ * l_;
	const float m = m_ * m_ * m_;
	const float s = s_ * s_ * s_;

	LinearSrgbColor rgb;
	rgb.r = +4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s;
	rgb.g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s;
	rgb.b = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s;
	return rgb;
}
