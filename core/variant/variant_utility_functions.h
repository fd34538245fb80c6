#pragma once

// The bodies of the global utility functions. The typed maths functions are single expressions, defined
// here so that each call form inlines them; the functions that dispatch on value types, print, convert
// or reach other subsystems have their bodies in variant_utility_math.cpp, variant_utility_general.cpp
// and variant_utility_random.cpp.
//
// Native parameter types tell the call forms how to convert each argument: double is a float argument,
// float a float argument rounded to 32 bits, int64_t an int argument, uint64_t an int argument read as
// unsigned, Variant::Type and Error int arguments read as those numbers, const Variant & any value, and
// UtilityNilAsFloat any value converted to a float. A trailing Callable::CallError & receives the
// caller's call-error record.

#include "core/math/math_funcs.h"
#include "core/variant/variant.h"

#include <cmath>

class Object;

// A parameter declared as any value whose value is read as a float (the weight of lerp).
struct UtilityNilAsFloat {
	double value = 0;
};

struct VariantUtilityFunctions {
	static constexpr double TAU = 6.283185307179586;
	static constexpr double PI = 3.141592653589793;

	/* Trigonometry, powers and logarithms. */

	static double sin(double x) { return std::sin(x); }
	static double cos(double x) { return std::cos(x); }
	static double tan(double x) { return std::tan(x); }
	static double sinh(double x) { return std::sinh(x); }
	static double cosh(double x) { return std::cosh(x); }
	static double tanh(double x) { return std::tanh(x); }
	static double asin(double x) { return x < -1 ? -PI / 2 : (x > 1 ? PI / 2 : std::asin(x)); }
	static double acos(double x) { return x < -1 ? PI : (x > 1 ? 0.0 : std::acos(x)); }
	static double atan(double x) { return std::atan(x); }
	static double atan2(double y, double x) { return std::atan2(y, x); }
	static double asinh(double x) { return std::asinh(x); }
	static double acosh(double x) { return x < 1 ? 0.0 : std::acosh(x); }
	static double atanh(double x) { return x <= -1 ? -INFINITY : (x >= 1 ? INFINITY : std::atanh(x)); }
	static double sqrt(double x) { return std::sqrt(x); }
	static double fmod(double x, double y) { return std::fmod(x, y); }
	static double fposmod(double x, double y) { return Math::fposmod(x, y); }
	static int64_t posmod(int64_t x, int64_t y);
	static double pow(double base, double exp) { return std::pow(base, exp); }
	static double log(double x) { return std::log(x); }
	static double exp(double x) { return std::exp(x); }

	/* Rounding and sign. */

	static Variant floor(const Variant &x, Callable::CallError &r_error);
	static double floorf(double x) { return std::floor(x); }
	static int64_t floori(double x) { return Math::float_to_int64(std::floor(x)); }
	static Variant ceil(const Variant &x, Callable::CallError &r_error);
	static double ceilf(double x) { return std::ceil(x); }
	static int64_t ceili(double x) { return Math::float_to_int64(std::ceil(x)); }
	static Variant round(const Variant &x, Callable::CallError &r_error);
	// Half away from zero.
	static double roundf(double x) { return std::trunc(x + std::copysign(0.49999999999999994, x)); }
	static int64_t roundi(double x) { return Math::float_to_int64(roundf(x)); }
	static Variant abs(const Variant &x, Callable::CallError &r_error);
	static double absf(double x) { return std::fabs(x); }
	// The minimum comes back unchanged.
	static int64_t absi(int64_t x) { return x < 0 ? int64_t(0ULL - uint64_t(x)) : x; }
	static Variant sign(const Variant &x, Callable::CallError &r_error);
	static double signf(double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }
	static int64_t signi(int64_t x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }
	static Variant snapped(const Variant &x, const Variant &step, Callable::CallError &r_error);
	static double snappedf(double x, double step) { return Math::snapped(x, step); }
	static int64_t snappedi(double x, int64_t step) { return Math::float_to_int64(Math::snapped(x, double(step))); }
	static int64_t step_decimals(float x) { return Math::step_decimals(x); }

	/* Predicates. */

	static bool is_nan(double x) { return std::isnan(x); }
	static bool is_inf(double x) { return std::isinf(x); }
	static bool is_finite(double x) { return std::isfinite(x); }
	static bool is_equal_approx(double a, double b) { return Math::is_equal_approx(a, b); }
	static bool is_zero_approx(double x) { return Math::is_zero_approx(x); }

	/* Curves and interpolation. */

	static double ease(float x, float curve) { return Math::ease(x, curve); }
	static Variant lerp(const Variant &from, const Variant &to, UtilityNilAsFloat weight, Callable::CallError &r_error);
	static double lerpf(double from, double to, double weight) { return (to - from) * weight + from; }
	static double cubic_interpolate(double from, double to, double pre, double post, double weight) { return Math::cubic_interpolate(from, to, pre, post, weight); }
	static double cubic_interpolate_angle(double from, double to, double pre, double post, double weight);
	static double cubic_interpolate_in_time(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t) { return Math::cubic_interpolate_in_time(from, to, pre, post, weight, to_t, pre_t, post_t); }
	static double cubic_interpolate_angle_in_time(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t);
	static double bezier_interpolate(double start, double control_1, double control_2, double end, double t) {
		const double u = 1.0 - t;
		return u * u * u * start + 3.0 * u * u * t * control_1 + 3.0 * u * t * t * control_2 + t * t * t * end;
	}
	static double bezier_derivative(double start, double control_1, double control_2, double end, double t) {
		const double u = 1.0 - t;
		return 3.0 * u * u * (control_1 - start) + 6.0 * u * t * (control_2 - control_1) + 3.0 * t * t * (end - control_2);
	}
	static double angle_difference(double from, double to) {
		const double difference = std::fmod(to - from, TAU);
		return std::fmod(2.0 * difference, TAU) - difference;
	}
	static double lerp_angle(double from, double to, double weight) { return from + angle_difference(from, to) * weight; }
	static double inverse_lerp(double from, double to, double weight) { return (weight - from) / (to - from); }
	static double remap(double value, double istart, double istop, double ostart, double ostop) {
		const double t = (value - istart) / (istop - istart);
		return (ostop - ostart) * t + ostart;
	}
	static double smoothstep(double from, double to, double x);
	static double move_toward(double from, double to, double delta) {
		return std::fabs(to - from) <= delta ? to : from + delta * signf(to - from);
	}
	static double rotate_toward(double from, double to, double delta) {
		const double difference = angle_difference(from, to);
		const double abs_difference = std::fabs(difference);
		// A negative delta turns away, but never past the opposite direction.
		double step;
		if (delta < abs_difference - PI) {
			step = abs_difference - PI;
		} else {
			step = abs_difference < delta ? abs_difference : delta;
		}
		return from + (difference >= 0 ? step : -step);
	}

	/* Units. */

	static double deg_to_rad(double deg) { return deg * 0.017453292519943295; }
	static double rad_to_deg(double rad) { return rad * 57.29577951308232; }
	static double linear_to_db(double lin) { return std::log(lin) * 8.685889638065037; }
	static double db_to_linear(double db) { return std::exp(db * 0.11512925464970228); }

	/* Wrapping and extremes. */

	static Variant wrap(const Variant &value, const Variant &min, const Variant &max, Callable::CallError &r_error);
	static int64_t wrapi(int64_t value, int64_t min, int64_t max);
	static double wrapf(double value, double min, double max);
	static Variant max(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int64_t maxi(int64_t a, int64_t b) { return a > b ? a : b; }
	static double maxf(double a, double b) { return a > b ? a : b; }
	static Variant min(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int64_t mini(int64_t a, int64_t b) { return a < b ? a : b; }
	static double minf(double a, double b) { return a < b ? a : b; }
	static Variant clamp(const Variant &value, const Variant &min, const Variant &max, Callable::CallError &r_error);
	static int64_t clampi(int64_t value, int64_t min, int64_t max) { return value < min ? min : (value < max ? value : max); }
	static double clampf(double value, double min, double max) { return value < min ? min : (max < value ? max : value); }
	static int64_t nearest_po2(int64_t value) {
		uint64_t v = uint64_t(value) - 1;
		v |= v >> 1;
		v |= v >> 2;
		v |= v >> 4;
		v |= v >> 8;
		v |= v >> 16;
		v |= v >> 32;
		return int64_t(v + 1);
	}
	static double pingpong(double value, double length) {
		if (length == 0) {
			return 0.0;
		}
		const double t = (value - length) / (length * 2.0);
		return std::fabs((t - std::floor(t)) * length * 2.0 - length);
	}

	/* Random numbers. */

	static void randomize();
	static int64_t randi();
	static double randf();
	static int64_t randi_range(int64_t from, int64_t to);
	static double randf_range(double from, double to);
	static double randfn(double mean, double deviation);
	static void seed(int64_t base);
	static PackedInt64Array rand_from_seed(int64_t seed);

	/* General. */

	static Variant weakref(const Variant &obj, Callable::CallError &r_error);
	static int64_t _typeof(const Variant &variable) { return int64_t(variable.get_type()); }
	static Variant type_convert(const Variant &variant, Variant::Type type);
	static String str(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static String error_string(Error error);
	static String type_string(Variant::Type type);
	static void print(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void _print_verbose(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static String var_to_str(const Variant &variable);
	static Variant str_to_var(const String &string);
	static PackedByteArray var_to_bytes(const Variant &variable);
	static Variant bytes_to_var(const PackedByteArray &bytes);
	static PackedByteArray var_to_bytes_with_objects(const Variant &variable);
	static Variant bytes_to_var_with_objects(const PackedByteArray &bytes);
	static int64_t hash(const Variant &variable) { return int64_t(variable.hash()); }
	static Object *instance_from_id(int64_t instance_id);
	static bool is_instance_id_valid(int64_t id);
	static bool is_instance_valid(const Variant &instance) { return instance.get_type() == Variant::OBJECT && instance.get_validated_object() != nullptr; }
	static int64_t rid_allocate_id();
	static ::RID rid_from_int64(uint64_t base) { return ::RID::from_uint64(base); }
	static bool is_same(const Variant &a, const Variant &b) { return a.identity_compare(b); }
};
