#pragma once

// The scalar functions that the math value types apply per component, the tolerant comparisons, snapping
// and easing, the defined conversions from floats to integers, the integer operations that must not trap,
// and the entry points to the process-wide random generator.

#include "core/math/math_defs.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace Math {

// Trigonometry and powers: thin wrappers so that float arguments stay in float.

_FORCE_INLINE_ double sin(double p_x) {
	return ::sin(p_x);
}
_FORCE_INLINE_ float sin(float p_x) {
	return ::sinf(p_x);
}
_FORCE_INLINE_ double cos(double p_x) {
	return ::cos(p_x);
}
_FORCE_INLINE_ float cos(float p_x) {
	return ::cosf(p_x);
}
_FORCE_INLINE_ double tan(double p_x) {
	return ::tan(p_x);
}
_FORCE_INLINE_ float tan(float p_x) {
	return ::tanf(p_x);
}
_FORCE_INLINE_ double asin(double p_x) {
	return ::asin(p_x);
}
_FORCE_INLINE_ float asin(float p_x) {
	return ::asinf(p_x);
}
_FORCE_INLINE_ double acos(double p_x) {
	return ::acos(p_x);
}
_FORCE_INLINE_ float acos(float p_x) {
	return ::acosf(p_x);
}
_FORCE_INLINE_ double atan(double p_x) {
	return ::atan(p_x);
}
_FORCE_INLINE_ float atan(float p_x) {
	return ::atanf(p_x);
}
_FORCE_INLINE_ double atan2(double p_y, double p_x) {
	return ::atan2(p_y, p_x);
}
_FORCE_INLINE_ float atan2(float p_y, float p_x) {
	return ::atan2f(p_y, p_x);
}
_FORCE_INLINE_ double sqrt(double p_x) {
	return ::sqrt(p_x);
}
_FORCE_INLINE_ float sqrt(float p_x) {
	return ::sqrtf(p_x);
}
_FORCE_INLINE_ double pow(double p_x, double p_y) {
	return ::pow(p_x, p_y);
}
_FORCE_INLINE_ float pow(float p_x, float p_y) {
	return ::powf(p_x, p_y);
}
_FORCE_INLINE_ double log(double p_x) {
	return ::log(p_x);
}
_FORCE_INLINE_ float log(float p_x) {
	return ::logf(p_x);
}
_FORCE_INLINE_ double exp(double p_x) {
	return ::exp(p_x);
}
_FORCE_INLINE_ float exp(float p_x) {
	return ::expf(p_x);
}
_FORCE_INLINE_ double fmod(double p_x, double p_y) {
	return ::fmod(p_x, p_y);
}
_FORCE_INLINE_ float fmod(float p_x, float p_y) {
	return ::fmodf(p_x, p_y);
}

// Sine and cosine of one angle; the optimizer fuses the pair into one call where the library has one.
_FORCE_INLINE_ void sincos(float p_x, float &r_sin, float &r_cos) {
	r_sin = std::sin(p_x);
	r_cos = std::cos(p_x);
}
_FORCE_INLINE_ void sincos(double p_x, double &r_sin, double &r_cos) {
	r_sin = std::sin(p_x);
	r_cos = std::cos(p_x);
}

// Rounding. `round` goes half away from zero.

_FORCE_INLINE_ double floor(double p_x) {
	return ::floor(p_x);
}
_FORCE_INLINE_ float floor(float p_x) {
	return ::floorf(p_x);
}
_FORCE_INLINE_ double ceil(double p_x) {
	return ::ceil(p_x);
}
_FORCE_INLINE_ float ceil(float p_x) {
	return ::ceilf(p_x);
}
_FORCE_INLINE_ double round(double p_x) {
	return ::round(p_x);
}
_FORCE_INLINE_ float round(float p_x) {
	return ::roundf(p_x);
}
_FORCE_INLINE_ double trunc(double p_x) {
	return ::trunc(p_x);
}
_FORCE_INLINE_ float trunc(float p_x) {
	return ::truncf(p_x);
}

// Classification.

_FORCE_INLINE_ bool is_nan(double p_x) {
	return std::isnan(p_x);
}
_FORCE_INLINE_ bool is_nan(float p_x) {
	return std::isnan(p_x);
}
_FORCE_INLINE_ bool is_inf(double p_x) {
	return std::isinf(p_x);
}
_FORCE_INLINE_ bool is_inf(float p_x) {
	return std::isinf(p_x);
}
_FORCE_INLINE_ bool is_finite(double p_x) {
	return std::isfinite(p_x);
}
_FORCE_INLINE_ bool is_finite(float p_x) {
	return std::isfinite(p_x);
}

// Absolute value and sign. The integer `abs` wraps the minimum value onto itself instead of overflowing.

_FORCE_INLINE_ double abs(double p_x) {
	return ::fabs(p_x);
}
_FORCE_INLINE_ float abs(float p_x) {
	return ::fabsf(p_x);
}
_FORCE_INLINE_ int32_t abs(int32_t p_x) {
	return p_x < 0 ? int32_t(0u - uint32_t(p_x)) : p_x;
}
_FORCE_INLINE_ int64_t abs(int64_t p_x) {
	return p_x < 0 ? int64_t(0u - uint64_t(p_x)) : p_x;
}

// 1 above zero, -1 below, 0 otherwise (NaN included).
_FORCE_INLINE_ double sign(double p_x) {
	return p_x > 0 ? 1.0 : (p_x < 0 ? -1.0 : 0.0);
}
_FORCE_INLINE_ float sign(float p_x) {
	return p_x > 0 ? 1.0f : (p_x < 0 ? -1.0f : 0.0f);
}
_FORCE_INLINE_ int32_t sign(int32_t p_x) {
	return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0);
}
_FORCE_INLINE_ int64_t sign(int64_t p_x) {
	return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0);
}

_FORCE_INLINE_ double deg_to_rad(double p_y) {
	return p_y * (Math_PI / 180.0);
}
_FORCE_INLINE_ float deg_to_rad(float p_y) {
	return p_y * (float)(Math_PI / 180.0);
}
_FORCE_INLINE_ double rad_to_deg(double p_y) {
	return p_y * (180.0 / Math_PI);
}
_FORCE_INLINE_ float rad_to_deg(float p_y) {
	return p_y * (float)(180.0 / Math_PI);
}

// Conversions from floating point to integers, truncating toward zero. A C++ conversion of NaN, an
// infinity or a value outside the target range is undefined; every such value becomes the target type's
// minimum here, which is also what x86 hardware produces.

_FORCE_INLINE_ int32_t float_to_int32(double p_x) {
	if (p_x > -2147483649.0 && p_x < 2147483648.0) {
		return int32_t(p_x);
	}
	return INT32_MIN;
}

_FORCE_INLINE_ int64_t float_to_int64(double p_x) {
	if (p_x >= -9223372036854775808.0 && p_x < 9223372036854775808.0) {
		return int64_t(p_x);
	}
	return INT64_MIN;
}

// Integer arithmetic that cannot trap or overflow. Sums, differences, products and negation wrap in two's
// complement. Division truncates toward zero; division by zero gives 0 and the minimum divided by -1 wraps
// to the minimum. The remainder has the dividend's sign; a remainder by zero gives 0 and by -1 gives 0.

_FORCE_INLINE_ int32_t wrapping_add(int32_t p_a, int32_t p_b) {
	return int32_t(uint32_t(p_a) + uint32_t(p_b));
}
_FORCE_INLINE_ int32_t wrapping_sub(int32_t p_a, int32_t p_b) {
	return int32_t(uint32_t(p_a) - uint32_t(p_b));
}
_FORCE_INLINE_ int32_t wrapping_mul(int32_t p_a, int32_t p_b) {
	return int32_t(uint32_t(p_a) * uint32_t(p_b));
}
_FORCE_INLINE_ int32_t wrapping_neg(int32_t p_a) {
	return int32_t(0u - uint32_t(p_a));
}

_FORCE_INLINE_ int32_t int_div(int32_t p_a, int32_t p_b) {
	if (unlikely(p_b == 0)) {
		return 0;
	}
	if (unlikely(p_b == -1)) {
		return wrapping_neg(p_a);
	}
	return p_a / p_b;
}

_FORCE_INLINE_ int64_t int_div(int64_t p_a, int64_t p_b) {
	if (unlikely(p_b == 0)) {
		return 0;
	}
	if (unlikely(p_b == -1)) {
		return int64_t(0u - uint64_t(p_a));
	}
	return p_a / p_b;
}

_FORCE_INLINE_ int32_t int_mod(int32_t p_a, int32_t p_b) {
	if (unlikely(p_b == 0 || p_b == -1)) {
		return 0;
	}
	return p_a % p_b;
}

_FORCE_INLINE_ int64_t int_mod(int64_t p_a, int64_t p_b) {
	if (unlikely(p_b == 0 || p_b == -1)) {
		return 0;
	}
	return p_a % p_b;
}

// Remainder with the divisor's sign; a zero divisor gives 0.
_FORCE_INLINE_ int64_t posmod(int64_t p_x, int64_t p_y) {
	int64_t value = int_mod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

// Floating remainder with the divisor's sign; a negative zero comes out as positive zero.
template <typename T>
_FORCE_INLINE_ T _fposmod(T p_x, T p_y) {
	T value = Math::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += T(0);
	return value;
}

_FORCE_INLINE_ double fposmod(double p_x, double p_y) {
	return _fposmod<double>(p_x, p_y);
}
_FORCE_INLINE_ float fposmod(float p_x, float p_y) {
	return _fposmod<float>(p_x, p_y);
}

// Tolerant comparisons. The relative tolerance is taken from the left operand only.

_FORCE_INLINE_ bool is_equal_approx(float p_left, float p_right) {
	// Exact equality first, so that equal infinities compare equal.
	if (p_left == p_right) {
		return true;
	}
	float tolerance = CMP_EPSILON * Math::abs(p_left);
	if (tolerance < CMP_EPSILON) {
		tolerance = CMP_EPSILON;
	}
	return Math::abs(p_left - p_right) < tolerance;
}

_FORCE_INLINE_ bool is_equal_approx(double p_left, double p_right) {
	if (p_left == p_right) {
		return true;
	}
	double tolerance = (double)CMP_EPSILON * Math::abs(p_left);
	if (tolerance < (double)CMP_EPSILON) {
		tolerance = (double)CMP_EPSILON;
	}
	return Math::abs(p_left - p_right) < tolerance;
}

_FORCE_INLINE_ bool is_equal_approx(float p_left, float p_right, float p_tolerance) {
	if (p_left == p_right) {
		return true;
	}
	return Math::abs(p_left - p_right) < p_tolerance;
}

_FORCE_INLINE_ bool is_equal_approx(double p_left, double p_right, double p_tolerance) {
	if (p_left == p_right) {
		return true;
	}
	return Math::abs(p_left - p_right) < p_tolerance;
}

_FORCE_INLINE_ bool is_zero_approx(float p_value) {
	return Math::abs(p_value) < CMP_EPSILON;
}
_FORCE_INLINE_ bool is_zero_approx(double p_value) {
	return Math::abs(p_value) < (double)CMP_EPSILON;
}

// Interpolation, written with the groupings of the formulas so that float results are reproducible.

_FORCE_INLINE_ float lerp(float p_from, float p_to, float p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}
_FORCE_INLINE_ double lerp(double p_from, double p_to, double p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}

template <typename T>
_FORCE_INLINE_ T _cubic_interpolate(T p_from, T p_to, T p_pre, T p_post, T p_weight) {
	const T w2 = p_weight * p_weight;
	const T w3 = w2 * p_weight;
	return T(0.5) * ((T(2) * p_from) + (p_to - p_pre) * p_weight + (T(2) * p_pre - T(5) * p_from + T(4) * p_to - p_post) * w2 + (T(3) * p_from - p_pre - T(3) * p_to + p_post) * w3);
}

_FORCE_INLINE_ float cubic_interpolate(float p_from, float p_to, float p_pre, float p_post, float p_weight) {
	return _cubic_interpolate<float>(p_from, p_to, p_pre, p_post, p_weight);
}
_FORCE_INLINE_ double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	return _cubic_interpolate<double>(p_from, p_to, p_pre, p_post, p_weight);
}

// Barry-Goldman pyramid over the knot times pre_t (<= 0), 0, to_t and post_t.
template <typename T>
_FORCE_INLINE_ T _cubic_interpolate_in_time(T p_from, T p_to, T p_pre, T p_post, T p_weight, T p_to_t, T p_pre_t, T p_post_t) {
	const T t = T(0) + p_to_t * p_weight;
	const T a1 = Math::lerp(p_pre, p_from, p_pre_t == 0 ? T(0) : (t - p_pre_t) / -p_pre_t);
	const T a2 = Math::lerp(p_from, p_to, p_to_t == 0 ? T(0.5) : t / p_to_t);
	const T a3 = Math::lerp(p_to, p_post, p_post_t - p_to_t == 0 ? T(1) : (t - p_to_t) / (p_post_t - p_to_t));
	const T b1 = Math::lerp(a1, a2, p_to_t - p_pre_t == 0 ? T(0) : (t - p_pre_t) / (p_to_t - p_pre_t));
	const T b2 = Math::lerp(a2, a3, p_post_t == 0 ? T(1) : t / p_post_t);
	return Math::lerp(b1, b2, p_to_t == 0 ? T(0.5) : t / p_to_t);
}

_FORCE_INLINE_ float cubic_interpolate_in_time(float p_from, float p_to, float p_pre, float p_post, float p_weight, float p_to_t, float p_pre_t, float p_post_t) {
	return _cubic_interpolate_in_time<float>(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}
_FORCE_INLINE_ double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	return _cubic_interpolate_in_time<double>(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}

template <typename T>
_FORCE_INLINE_ T _bezier_interpolate(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
	const T omt = T(1) - p_t;
	const T omt2 = omt * omt;
	const T omt3 = omt2 * omt;
	const T t2 = p_t * p_t;
	const T t3 = t2 * p_t;
	return p_start * omt3 + T(3) * p_control_1 * omt2 * p_t + T(3) * p_control_2 * omt * t2 + p_end * t3;
}

// The same point for a vector type, grouped as ((u³·start + ((u²·c1)·t)·3) + ((u·c2)·t²)·3) + t³·end with
// u = 1 - t. The vectors' script methods give exactly these bits, which can differ from the scalar
// grouping above in the last place.
template <typename V, typename T>
_FORCE_INLINE_ V bezier_interpolate_vector(const V &p_start, const V &p_control_1, const V &p_control_2, const V &p_end, T p_t) {
	const T omt = T(1) - p_t;
	const T omt2 = omt * omt;
	const T omt3 = omt * omt2;
	const T t2 = p_t * p_t;
	const T t3 = t2 * p_t;
	return ((p_start * omt3 + ((p_control_1 * omt2) * p_t) * T(3)) + ((p_control_2 * omt) * t2) * T(3)) + p_end * t3;
}

_FORCE_INLINE_ float bezier_interpolate(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	return _bezier_interpolate<float>(p_start, p_control_1, p_control_2, p_end, p_t);
}
_FORCE_INLINE_ double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	return _bezier_interpolate<double>(p_start, p_control_1, p_control_2, p_end, p_t);
}

template <typename T>
_FORCE_INLINE_ T _bezier_derivative(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
	const T omt = T(1) - p_t;
	const T omt2 = omt * omt;
	const T t2 = p_t * p_t;
	return T(3) * (p_control_1 - p_start) * omt2 + T(6) * (p_control_2 - p_control_1) * omt * p_t + T(3) * (p_end - p_control_2) * t2;
}

_FORCE_INLINE_ float bezier_derivative(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	return _bezier_derivative<float>(p_start, p_control_1, p_control_2, p_end, p_t);
}
_FORCE_INLINE_ double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	return _bezier_derivative<double>(p_start, p_control_1, p_control_2, p_end, p_t);
}

// floor(value / step + 0.5) * step, in double; a step of 0 leaves the value unchanged (a NaN step does not).
_FORCE_INLINE_ double snapped(double p_value, double p_step) {
	if (p_step != 0) {
		p_value = Math::floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

// Integer snapping through the double rule above; a result outside the 32-bit range becomes INT32_MIN.
_FORCE_INLINE_ int32_t snapped_int32(int32_t p_value, int32_t p_step) {
	return float_to_int32(snapped((double)p_value, (double)p_step));
}

// Index scans of the four-component vectors, in component order: the minimum takes ties over (the last
// equal component wins), the maximum does not (the first wins). A NaN never takes over.
template <typename T>
_FORCE_INLINE_ int min_index_scan(const T *p_values, int p_count) {
	int index = 0;
	T value = p_values[0];
	for (int i = 1; i < p_count; i++) {
		if (p_values[i] <= value) {
			index = i;
			value = p_values[i];
		}
	}
	return index;
}

template <typename T>
_FORCE_INLINE_ int max_index_scan(const T *p_values, int p_count) {
	int index = 0;
	T value = p_values[0];
	for (int i = 1; i < p_count; i++) {
		if (p_values[i] > value) {
			index = i;
			value = p_values[i];
		}
	}
	return index;
}

// Position of the first non-zero decimal digit of a step (0.25 gives 1, 0.05 gives 2; integral steps 0).
int step_decimals(double p_step);
// The decimals a number field shows for a step: 16 for steps below 1e-13 (negative ones included).
int range_step_decimals(double p_step);
double ease(double p_x, double p_curve);

// The process-wide generator `default_rand` (see random_pcg.h).
void seed(uint64_t p_seed);
void randomize();
uint32_t rand();
double random(double p_from, double p_to);
float random(float p_from, float p_to);
int random(int p_from, int p_to);
double randfn(double p_mean, double p_deviation);
// The first output of a generator seeded with *p_seed on the default stream; *p_seed is written back.
uint32_t rand_from_seed(uint64_t *p_seed);

} // namespace Math
