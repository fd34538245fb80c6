#pragma once

// The arithmetic operators on numbers, vectors, quaternions, colours, bases and transforms: `+`, `-`,
// `*`, `/`, `%`, `**` and the two signs.
//
// int is 64-bit and wraps in two's complement; float is a double. The math types compute in 32-bit
// float or 32-bit wrapping integers. A number meeting a math type becomes a 32-bit float directly
// (an int takes one rounding, never a detour through a double); an int meeting an integer vector
// keeps its low 32 bits. Integer division and remainder go through Math::int_div and Math::int_mod in
// every form, so no divisor traps: the checked form refuses a zero divisor with a message, the other
// two forms, which callers use only for divisors they know, give the helpers' defined answers.

#include "core/variant/variant_op.h"

#include <concepts>

// The math types that a scalar multiplies or divides as one 32-bit float.
template <typename T>
concept VariantOpFloatMath = std::same_as<T, Vector2> || std::same_as<T, Vector3> || std::same_as<T, Vector4> ||
        std::same_as<T, Quaternion> || std::same_as<T, Color> || std::same_as<T, Transform2D> || std::same_as<T, Basis> ||
        std::same_as<T, Transform3D>;

template <typename T>
concept VariantOpIntVector = std::same_as<T, Vector2i> || std::same_as<T, Vector3i> || std::same_as<T, Vector4i>;

// The float vector of the same size as an integer vector.
template <typename T>
struct VariantOpFloatVector;
template <>
struct VariantOpFloatVector<Vector2i> {
	typedef Vector2 type;
};
template <>
struct VariantOpFloatVector<Vector3i> {
	typedef Vector3 type;
};
template <>
struct VariantOpFloatVector<Vector4i> {
	typedef Vector4 type;
};

// The scalar operand of a math type, as the 32-bit float or the 32-bit integer it takes part as.
_FORCE_INLINE_ float variant_op_scalar_float(int64_t p_value) {
	return float(p_value);
}
_FORCE_INLINE_ float variant_op_scalar_float(double p_value) {
	return float(p_value);
}
_FORCE_INLINE_ int32_t variant_op_scalar_int(int64_t p_value) {
	return int32_t(p_value);
}

struct VariantAdd {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) + uint64_t(p_b)); }
	_FORCE_INLINE_ static double compute(int64_t p_a, double p_b) { return double(p_a) + p_b; }
	_FORCE_INLINE_ static double compute(double p_a, int64_t p_b) { return p_a + double(p_b); }
	template <typename T>
	_FORCE_INLINE_ static T compute(const T &p_a, const T &p_b) { return p_a + p_b; }
};

struct VariantSubtract {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) - uint64_t(p_b)); }
	_FORCE_INLINE_ static double compute(int64_t p_a, double p_b) { return double(p_a) - p_b; }
	_FORCE_INLINE_ static double compute(double p_a, int64_t p_b) { return p_a - double(p_b); }
	template <typename T>
	_FORCE_INLINE_ static T compute(const T &p_a, const T &p_b) { return p_a - p_b; }
};

struct VariantMultiply {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) * uint64_t(p_b)); }
	_FORCE_INLINE_ static double compute(int64_t p_a, double p_b) { return double(p_a) * p_b; }
	_FORCE_INLINE_ static double compute(double p_a, int64_t p_b) { return p_a * double(p_b); }
	// Componentwise products, compositions and the Hamilton product, each of a type with itself.
	template <typename T>
	_FORCE_INLINE_ static T compute(const T &p_a, const T &p_b) { return p_a * p_b; }

	template <VariantOpFloatMath T, typename S>
	requires std::same_as<S, int64_t> || std::same_as<S, double>
	        _FORCE_INLINE_ static T compute(const T &p_a, S p_b) { return p_a * variant_op_scalar_float(p_b); }
	template <VariantOpFloatMath T, typename S>
	requires std::same_as<S, int64_t> || std::same_as<S, double>
	        _FORCE_INLINE_ static T compute(S p_a, const T &p_b) { return p_b * variant_op_scalar_float(p_a); }

	template <VariantOpIntVector T>
	_FORCE_INLINE_ static T compute(const T &p_a, int64_t p_b) { return p_a * variant_op_scalar_int(p_b); }
	template <VariantOpIntVector T>
	_FORCE_INLINE_ static T compute(int64_t p_a, const T &p_b) { return p_b * variant_op_scalar_int(p_a); }
	template <VariantOpIntVector T>
	_FORCE_INLINE_ static auto compute(const T &p_a, double p_b) {
		return typename VariantOpFloatVector<T>::type(p_a) * float(p_b);
	}
	template <VariantOpIntVector T>
	_FORCE_INLINE_ static auto compute(double p_a, const T &p_b) {
		return typename VariantOpFloatVector<T>::type(p_b) * float(p_a);
	}
};

struct VariantDivide {
	static constexpr const char *ZERO_DIVISOR_MESSAGE = "Division by zero error";

	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return Math::int_div(p_a, p_b); }
	_FORCE_INLINE_ static double compute(int64_t p_a, double p_b) { return double(p_a) / p_b; }
	_FORCE_INLINE_ static double compute(double p_a, int64_t p_b) { return p_a / double(p_b); }
	// Componentwise quotients of a type by itself; integer vectors through Math::int_div.
	template <typename T>
	_FORCE_INLINE_ static T compute(const T &p_a, const T &p_b) { return p_a / p_b; }

	// Four components are scaled by one reciprocal instead of four divisions.
	template <VariantOpFloatMath T, typename S>
	requires std::same_as<S, int64_t> || std::same_as<S, double>
	        _FORCE_INLINE_ static T compute(const T &p_a, S p_b) {
		if constexpr (std::same_as<T, Vector4> || std::same_as<T, Quaternion>) {
			return p_a * (1.0f / variant_op_scalar_float(p_b));
		} else {
			return p_a / variant_op_scalar_float(p_b);
		}
	}

	template <VariantOpIntVector T>
	_FORCE_INLINE_ static T compute(const T &p_a, int64_t p_b) { return p_a / variant_op_scalar_int(p_b); }
	template <VariantOpIntVector T>
	_FORCE_INLINE_ static auto compute(const T &p_a, double p_b) {
		typedef typename VariantOpFloatVector<T>::type V;
		if constexpr (std::same_as<T, Vector4i>) {
			return V(p_a) * (1.0f / float(p_b));
		} else {
			return V(p_a) / float(p_b);
		}
	}
};

struct VariantModulo {
	static constexpr const char *ZERO_DIVISOR_MESSAGE = "Modulo by zero error";

	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return Math::int_mod(p_a, p_b); }
	template <VariantOpIntVector T>
	_FORCE_INLINE_ static T compute(const T &p_a, const T &p_b) { return p_a % p_b; }
	template <VariantOpIntVector T>
	_FORCE_INLINE_ static T compute(const T &p_a, int64_t p_b) { return p_a % variant_op_scalar_int(p_b); }
};

// Whether the divisor is one that the checked integer division and remainder refuse: the int that
// divides an int, the low 32 bits of an int that divide an integer vector (the value actually used),
// a float equal to either zero, any zero component of an integer vector. NaN passes.
struct VariantZeroDivisor {
	_FORCE_INLINE_ static bool test(int64_t p_a, int64_t p_b) { return p_b == 0; }
	template <VariantOpIntVector T>
	_FORCE_INLINE_ static bool test(const T &p_a, int64_t p_b) { return variant_op_scalar_int(p_b) == 0; }
	template <VariantOpIntVector T>
	_FORCE_INLINE_ static bool test(const T &p_a, double p_b) { return p_b == 0.0; }
	template <VariantOpIntVector T>
	_FORCE_INLINE_ static bool test(const T &p_a, const T &p_b) {
		bool zero = false;
		for (int i = 0; i < T::AXIS_COUNT; i++) {
			zero |= p_b.coord[i] == 0;
		}
		return zero;
	}
};

// Integer division and remainder. The checked form tests every divisor before it divides anything and
// refuses a zero one with its message. The validated and pointer forms do not test: callers hand them
// divisors they know, and the shared helpers still give 0 for a zero integer divisor rather than trap.
// The validated quotient of an integer vector by a float is the exception: the script compiler picks
// that form for typed code, so it refuses a zero divisor as the checked form does, with a report and
// a zero vector, instead of answering infinities where the checked form refuses.
template <typename Op, typename R, typename A, typename B>
class OperatorEvaluatorNonZeroDivisor {
	// The componentwise integer-vector forms set the result type themselves.
	static constexpr bool sets_result_type = VariantOpIntVector<A> && std::same_as<A, B>;

public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const A &a = *VariantGetInternalPtr<A>::get_ptr(&p_left);
		const B &b = *VariantGetInternalPtr<B>::get_ptr(&p_right);
		if (unlikely(VariantZeroDivisor::test(a, b))) {
			*r_ret = String(Op::ZERO_DIVISOR_MESSAGE);
			r_valid = false;
			return;
		}
		VariantOpResult<R>::set(r_ret, R(Op::compute(a, b)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const A &a = *VariantGetInternalPtr<A>::get_ptr(p_left);
		const B &b = *VariantGetInternalPtr<B>::get_ptr(p_right);
		if constexpr (VariantOpIntVector<A> && std::same_as<B, double>) {
			if (unlikely(VariantZeroDivisor::test(a, b))) {
				VariantOpResult<R>::set_validated(r_ret, R());
				ERR_FAIL_MSG(Op::ZERO_DIVISOR_MESSAGE);
			}
		}
		R value(Op::compute(a, b));
		if constexpr (sets_result_type) {
			if (unlikely(r_ret->get_type() != VariantGetInternalPtr<R>::type)) {
				*r_ret = value;
				return;
			}
		}
		VariantOpResult<R>::set_validated(r_ret, value);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantOpResult<R>::set_ptr(r_ret, R(Op::compute(VariantOpRaw<A>::get(p_left), VariantOpRaw<B>::get(p_right))));
	}
	static Variant::Type get_return_type() { return VariantOpResult<R>::type(); }
};

// int ** int goes through doubles and back by truncation; a power that no int holds (an infinity, or
// 2^63 and beyond either way) becomes the smallest int.
struct VariantPower {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return Math::float_to_int64(Math::pow(double(p_a), double(p_b))); }
	_FORCE_INLINE_ static double compute(int64_t p_a, double p_b) { return Math::pow(double(p_a), p_b); }
	_FORCE_INLINE_ static double compute(double p_a, int64_t p_b) { return Math::pow(p_a, double(p_b)); }
	_FORCE_INLINE_ static double compute(double p_a, double p_b) { return Math::pow(p_a, p_b); }
};

// Negation flips the sign bit of every float component and wraps integers; a colour's negation is its
// complement, alpha included.
struct VariantNegate {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a) { return int64_t(0u - uint64_t(p_a)); }
	template <typename T>
	_FORCE_INLINE_ static T compute(const T &p_a) { return -p_a; }
};

struct VariantPositive {
	template <typename T>
	_FORCE_INLINE_ static T compute(const T &p_a) { return p_a; }
};

template <typename R, typename A, typename B>
using OperatorEvaluatorAdd = OperatorEvaluatorCompute<VariantAdd, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorSub = OperatorEvaluatorCompute<VariantSubtract, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorMul = OperatorEvaluatorCompute<VariantMultiply, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorDiv = OperatorEvaluatorCompute<VariantDivide, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorDivNZ = OperatorEvaluatorNonZeroDivisor<VariantDivide, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorModNZ = OperatorEvaluatorNonZeroDivisor<VariantModulo, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorPow = OperatorEvaluatorCompute<VariantPower, R, A, B>;
template <typename R, typename A>
using OperatorEvaluatorNeg = OperatorEvaluatorComputeUnary<VariantNegate, R, A>;
template <typename R, typename A>
using OperatorEvaluatorPos = OperatorEvaluatorComputeUnary<VariantPositive, R, A>;
