// The maths utility functions that dispatch on the types of their arguments, and those with bodies of
// more than one expression. A rejected argument is reported through the call-error record; where the
// record says "expected Nil", the result is a text explaining which types are accepted.

#include "core/variant/variant_utility_functions.h"

#include "core/variant/variant_internal.h"

#include <type_traits>

static const char *const UTILITY_MESSAGE_X = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";
static const char *const UTILITY_MESSAGE_STEP = "Argument \"step\" must be \"int\" or \"float\".";
static const char *const UTILITY_MESSAGE_FROM = "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".";

static Variant utility_invalid_argument(Callable::CallError &r_error, int p_argument, Variant::Type p_expected, const char *p_message = nullptr) {
	r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
	return p_message ? Variant(p_message) : Variant();
}

static _FORCE_INLINE_ bool utility_is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

int64_t VariantUtilityFunctions::posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	// The remainder by -1 is 0 for every dividend, the minimum included, which C++ would trap on.
	return Math::posmod(p_x, p_y);
}

/* Rounding and sign, per component. */

static _FORCE_INLINE_ float utility_round_float(float p_x) {
	return std::trunc(p_x + std::copysign(0.49999997f, p_x));
}

enum UtilityRounding {
	UTILITY_FLOOR,
	UTILITY_CEIL,
	UTILITY_ROUND,
};

static _FORCE_INLINE_ double utility_round(double p_x, UtilityRounding p_mode) {
	switch (p_mode) {
		case UTILITY_FLOOR:
			return std::floor(p_x);
		case UTILITY_CEIL:
			return std::ceil(p_x);
		default:
			return VariantUtilityFunctions::roundf(p_x);
	}
}

// Components of Vector3 are rounded here, in their own 32-bit precision.
static _FORCE_INLINE_ float utility_round(float p_x, UtilityRounding p_mode) {
	switch (p_mode) {
		case UTILITY_FLOOR:
			return std::floor(p_x);
		case UTILITY_CEIL:
			return std::ceil(p_x);
		default:
			return utility_round_float(p_x);
	}
}

// floor, ceil and round of a number or a vector; integers and integer vectors stay as they are.
static Variant utility_rounding(const Variant &x, UtilityRounding p_mode, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (x.get_type()) {
		case Variant::INT:
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
			return x;
		case Variant::FLOAT:
			return utility_round(*VariantInternal::get_float(&x), p_mode);
		case Variant::VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(&x);
			return p_mode == UTILITY_FLOOR ? v.floor() : (p_mode == UTILITY_CEIL ? v.ceil() : v.round());
		}
		case Variant::VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(&x);
			return Vector3(utility_round(v.x, p_mode), utility_round(v.y, p_mode), utility_round(v.z, p_mode));
		}
		case Variant::VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(&x);
			return p_mode == UTILITY_FLOOR ? v.floor() : (p_mode == UTILITY_CEIL ? v.ceil() : v.round());
		}
		default:
			return utility_invalid_argument(r_error, 0, Variant::NIL, UTILITY_MESSAGE_X);
	}
}

Variant VariantUtilityFunctions::floor(const Variant &x, Callable::CallError &r_error) {
	return utility_rounding(x, UTILITY_FLOOR, r_error);
}

Variant VariantUtilityFunctions::ceil(const Variant &x, Callable::CallError &r_error) {
	return utility_rounding(x, UTILITY_CEIL, r_error);
}

Variant VariantUtilityFunctions::round(const Variant &x, Callable::CallError &r_error) {
	return utility_rounding(x, UTILITY_ROUND, r_error);
}

// abs and sign: the same operation on a number and on each component of a vector.
template <typename FloatOp, typename IntOp>
static Variant utility_per_component(const Variant &x, FloatOp p_float, IntOp p_int, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (x.get_type()) {
		case Variant::INT:
			return p_int(*VariantInternal::get_int(&x));
		case Variant::FLOAT:
			return p_float(*VariantInternal::get_float(&x));
		case Variant::VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(&x);
			return Vector2(p_float(v.x), p_float(v.y));
		}
		case Variant::VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(&x);
			return Vector2i(p_int(v.x), p_int(v.y));
		}
		case Variant::VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(&x);
			return Vector3(p_float(v.x), p_float(v.y), p_float(v.z));
		}
		case Variant::VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(&x);
			return Vector3i(p_int(v.x), p_int(v.y), p_int(v.z));
		}
		case Variant::VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(&x);
			return Vector4(p_float(v.x), p_float(v.y), p_float(v.z), p_float(v.w));
		}
		case Variant::VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(&x);
			return Vector4i(p_int(v.x), p_int(v.y), p_int(v.z), p_int(v.w));
		}
		default:
			return utility_invalid_argument(r_error, 0, Variant::NIL, UTILITY_MESSAGE_X);
	}
}

Variant VariantUtilityFunctions::abs(const Variant &x, Callable::CallError &r_error) {
	// The minimum integer of either width comes back unchanged.
	return utility_per_component(
			x, [](auto p_value) { return std::fabs(p_value); }, [](auto p_value) { return p_value < 0 ? decltype(p_value)(0 - std::make_unsigned_t<decltype(p_value)>(p_value)) : p_value; }, r_error);
}

Variant VariantUtilityFunctions::sign(const Variant &x, Callable::CallError &r_error) {
	// NaN and both zeros give 0.
	return utility_per_component(
			x, [](auto p_value) { return decltype(p_value)(p_value < 0 ? -1 : (p_value > 0 ? 1 : 0)); }, [](auto p_value) { return decltype(p_value)(p_value < 0 ? -1 : (p_value > 0 ? 1 : 0)); }, r_error);
}

Variant VariantUtilityFunctions::snapped(const Variant &x, const Variant &step, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	const Variant::Type type = x.get_type();
	switch (type) {
		case Variant::INT:
		case Variant::FLOAT:
			// The result takes the type of the step: snapped(7.6, 5) is the int 10.
			if (step.get_type() == Variant::INT) {
				return Math::float_to_int64(Math::snapped(double(x), double(*VariantInternal::get_int(&step))));
			}
			if (step.get_type() == Variant::FLOAT) {
				return Math::snapped(double(x), *VariantInternal::get_float(&step));
			}
			return utility_invalid_argument(r_error, 1, Variant::NIL, UTILITY_MESSAGE_STEP);
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			if (step.get_type() != type) {
				return utility_invalid_argument(r_error, 1, type);
			}
			switch (type) {
				case Variant::VECTOR2:
					return VariantInternal::get_vector2(&x)->snapped(*VariantInternal::get_vector2(&step));
				case Variant::VECTOR2I:
					return VariantInternal::get_vector2i(&x)->snapped(*VariantInternal::get_vector2i(&step));
				case Variant::VECTOR3:
					return VariantInternal::get_vector3(&x)->snapped(*VariantInternal::get_vector3(&step));
				case Variant::VECTOR3I:
					return VariantInternal::get_vector3i(&x)->snapped(*VariantInternal::get_vector3i(&step));
				case Variant::VECTOR4:
					return VariantInternal::get_vector4(&x)->snapped(*VariantInternal::get_vector4(&step));
				default:
					return VariantInternal::get_vector4i(&x)->snapped(*VariantInternal::get_vector4i(&step));
			}
		default:
			return utility_invalid_argument(r_error, 0, Variant::NIL, UTILITY_MESSAGE_X);
	}
}

/* Interpolation. */

template <typename T>
static _FORCE_INLINE_ T utility_lerp_components(const T &p_from, const T &p_to, float p_weight) {
	T result;
	for (int i = 0; i < int(sizeof(T) / sizeof(float)); i++) {
		const float from = reinterpret_cast<const float *>(&p_from)[i];
		const float to = reinterpret_cast<const float *>(&p_to)[i];
		reinterpret_cast<float *>(&result)[i] = (to - from) * p_weight + from;
	}
	return result;
}

Variant VariantUtilityFunctions::lerp(const Variant &from, const Variant &to, UtilityNilAsFloat weight, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	const Variant::Type type = from.get_type();
	switch (type) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::VECTOR4:
		case Variant::COLOR:
		case Variant::QUATERNION:
		case Variant::BASIS:
		case Variant::TRANSFORM2D:
		case Variant::TRANSFORM3D:
			break;
		default:
			return utility_invalid_argument(r_error, 0, Variant::NIL, UTILITY_MESSAGE_FROM);
	}
	// Int and float are not mixed: each type interpolates only towards its own kind.
	if (to.get_type() != type) {
		return utility_invalid_argument(r_error, 1, type);
	}

	const double w = weight.value;
	const float wf = float(w);
	switch (type) {
		case Variant::INT:
			return (double(*VariantInternal::get_int(&to)) - double(*VariantInternal::get_int(&from))) * w + double(*VariantInternal::get_int(&from));
		case Variant::FLOAT:
			return lerpf(*VariantInternal::get_float(&from), *VariantInternal::get_float(&to), w);
		case Variant::VECTOR2:
			return utility_lerp_components(*VariantInternal::get_vector2(&from), *VariantInternal::get_vector2(&to), wf);
		case Variant::VECTOR3:
			return utility_lerp_components(*VariantInternal::get_vector3(&from), *VariantInternal::get_vector3(&to), wf);
		case Variant::COLOR:
			return utility_lerp_components(*VariantInternal::get_color(&from), *VariantInternal::get_color(&to), wf);
		case Variant::VECTOR4:
			return VariantInternal::get_vector4(&from)->lerp(*VariantInternal::get_vector4(&to), wf);
		case Variant::QUATERNION:
			return VariantInternal::get_quaternion(&from)->slerp(*VariantInternal::get_quaternion(&to), wf);
		case Variant::BASIS:
			return VariantInternal::get_basis(&from)->slerp(*VariantInternal::get_basis(&to), wf);
		case Variant::TRANSFORM2D:
			return VariantInternal::get_transform2d(&from)->interpolate_with(*VariantInternal::get_transform2d(&to), wf);
		default:
			return VariantInternal::get_transform(&from)->interpolate_with(*VariantInternal::get_transform(&to), wf);
	}
}

// The three other angles turned to lie within half a turn of their neighbours, so the curve takes the
// short way round.
static void utility_unwrap_angles(double &r_from, double &r_to, double &r_pre, double &r_post) {
	const double from = std::fmod(r_from, VariantUtilityFunctions::TAU);
	const double pre = from + VariantUtilityFunctions::angle_difference(from, r_pre);
	const double to = from + VariantUtilityFunctions::angle_difference(from, r_to);
	const double post = to + VariantUtilityFunctions::angle_difference(to, r_post);
	r_from = from;
	r_to = to;
	r_pre = pre;
	r_post = post;
}

double VariantUtilityFunctions::cubic_interpolate_angle(double from, double to, double pre, double post, double weight) {
	utility_unwrap_angles(from, to, pre, post);
	return cubic_interpolate(from, to, pre, post, weight);
}

double VariantUtilityFunctions::cubic_interpolate_angle_in_time(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t) {
	utility_unwrap_angles(from, to, pre, post);
	return cubic_interpolate_in_time(from, to, pre, post, weight, to_t, pre_t, post_t);
}

double VariantUtilityFunctions::smoothstep(double from, double to, double x) {
	if (Math::is_equal_approx(from, to)) {
		if (to < from) {
			return x <= to ? 1.0 : 0.0;
		}
		return x <= from ? 0.0 : 1.0;
	}
	double s = (x - from) / (to - from);
	if (s < 0) {
		s = 0;
	} else if (s > 1) {
		s = 1;
	}
	return s * s * (3.0 - 2.0 * s);
}

/* Wrapping and extremes. */

int64_t VariantUtilityFunctions::wrapi(int64_t value, int64_t min, int64_t max) {
	// In 128 bits the range and the offset are exact for every pair of 64-bit bounds, and the result
	// lies between them, so nothing overflows or traps.
	const __int128 range = __int128(max) - __int128(min);
	if (range == 0) {
		return min;
	}
	const __int128 offset = ((__int128(value) - __int128(min)) % range + range) % range;
	return int64_t(__int128(min) + offset);
}

double VariantUtilityFunctions::wrapf(double value, double min, double max) {
	const double range = max - min;
	if (Math::is_zero_approx(range)) {
		return min;
	}
	const double result = value - (range * std::floor((value - min) / range));
	if (Math::is_equal_approx(result, max)) {
		return min;
	}
	return result;
}

Variant VariantUtilityFunctions::wrap(const Variant &value, const Variant &min, const Variant &max, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (!utility_is_number(value)) {
		return utility_invalid_argument(r_error, 0, Variant::FLOAT);
	}
	if (!utility_is_number(min)) {
		return utility_invalid_argument(r_error, 1, value.get_type());
	}
	if (!utility_is_number(max)) {
		return utility_invalid_argument(r_error, 2, value.get_type());
	}
	if (value.get_type() == Variant::INT && min.get_type() == Variant::INT && max.get_type() == Variant::INT) {
		// Ints wrap as 32-bit values, unlike wrapi.
		const int64_t v = value.operator int();
		const int64_t low = min.operator int();
		const int64_t high = max.operator int();
		if (high == low) {
			return high;
		}
		const int64_t range = high - low;
		return low + ((v - low) % range + range) % range;
	}
	return wrapf(double(value), double(min), double(max));
}

// The greatest (p_op OP_LESS) or least (OP_GREATER) of the numbers, the earlier one on ties.
static Variant utility_extreme(const Variant **p_args, int p_argcount, Variant::Operator p_op, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return Variant();
	}
	Variant result = *p_args[0];
	for (int i = 0; i < p_argcount; i++) {
		if (!utility_is_number(*p_args[i])) {
			return utility_invalid_argument(r_error, i, Variant::FLOAT);
		}
		if (i == 0) {
			continue;
		}
		bool valid = true;
		Variant taken;
		Variant::evaluate(p_op, result, *p_args[i], taken, valid);
		if (!valid) {
			return utility_invalid_argument(r_error, i, result.get_type());
		}
		if (taken.booleanize()) {
			result = *p_args[i];
		}
	}
	return result;
}

Variant VariantUtilityFunctions::max(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return utility_extreme(p_args, p_argcount, Variant::OP_LESS, r_error);
}

Variant VariantUtilityFunctions::min(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return utility_extreme(p_args, p_argcount, Variant::OP_GREATER, r_error);
}

Variant VariantUtilityFunctions::clamp(const Variant &value, const Variant &min, const Variant &max, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	Variant result = value;
	bool valid = true;
	Variant outside;
	Variant::evaluate(Variant::OP_LESS, result, min, outside, valid);
	if (!valid) {
		return utility_invalid_argument(r_error, 1, result.get_type());
	}
	if (outside.booleanize()) {
		result = min;
	}
	Variant::evaluate(Variant::OP_GREATER, result, max, outside, valid);
	if (!valid) {
		return utility_invalid_argument(r_error, 2, result.get_type());
	}
	if (outside.booleanize()) {
		result = max;
	}
	return result;
}
