#pragma once

// Equality and ordering of values: the bool tests behind `==`, `!=`, `<`, `<=`, `>` and `>=`.
// Floats compare by IEEE rules with no tolerance (NaN equals nothing, both zeros are equal); an int
// meeting a float is first converted to the nearest double. Object operands compare the objects they
// name, live ones only in the checked and validated forms.

#include "core/variant/variant_op.h"

/* Equality. */

struct VariantEqualTest {
	template <typename A, typename B>
	_FORCE_INLINE_ static bool compute(const A &p_a, const B &p_b) { return p_a == p_b; }
};

// The negation of the equality test for every input; for floats that is the IEEE not-equal test.
struct VariantNotEqualTest {
	template <typename A, typename B>
	_FORCE_INLINE_ static bool compute(const A &p_a, const B &p_b) { return !VariantEqualTest::compute(p_a, p_b); }
};

template <typename A, typename B>
using OperatorEvaluatorEqual = OperatorEvaluatorNativeTest<VariantEqualTest, A, B>;
template <typename A, typename B>
using OperatorEvaluatorNotEqual = OperatorEvaluatorNativeTest<VariantNotEqualTest, A, B>;

template <bool Equal>
class OperatorEvaluatorObjectIdentity {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantOpResult<bool>::set(r_ret, (VariantObjectOperand::live(&p_left) == VariantObjectOperand::live(&p_right)) == Equal);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpResult<bool>::set_validated(r_ret, (VariantObjectOperand::live(p_left) == VariantObjectOperand::live(p_right)) == Equal);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantOpResult<bool>::set_ptr(r_ret, (VariantObjectOperand::raw(p_left) == VariantObjectOperand::raw(p_right)) == Equal);
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

// Object against Nil, in either order: equal when the object operand holds no live object. The Nil
// operand is never read.
template <bool Equal, bool ObjectOnLeft>
class OperatorEvaluatorObjectNil {
	_FORCE_INLINE_ static const Variant *object_operand(const Variant *p_left, const Variant *p_right) {
		return ObjectOnLeft ? p_left : p_right;
	}

public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantOpResult<bool>::set(r_ret, (VariantObjectOperand::live(object_operand(&p_left, &p_right)) == nullptr) == Equal);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpResult<bool>::set_validated(r_ret, (VariantObjectOperand::live(object_operand(p_left, p_right)) == nullptr) == Equal);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantOpResult<bool>::set_ptr(r_ret, (VariantObjectOperand::raw(ObjectOnLeft ? p_left : p_right) == nullptr) == Equal);
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

using OperatorEvaluatorEqualObject = OperatorEvaluatorObjectIdentity<true>;
using OperatorEvaluatorNotEqualObject = OperatorEvaluatorObjectIdentity<false>;
using OperatorEvaluatorEqualObjectNil = OperatorEvaluatorObjectNil<true, true>;
using OperatorEvaluatorNotEqualObjectNil = OperatorEvaluatorObjectNil<false, true>;
using OperatorEvaluatorEqualNilObject = OperatorEvaluatorObjectNil<true, false>;
using OperatorEvaluatorNotEqualNilObject = OperatorEvaluatorObjectNil<false, false>;

/* Ordering. */

// The four ordering tests. Every kind but String and Array tests each operator directly, so NaN makes
// all four false; String and Array derive the other three from their "less than".
enum VariantOrder {
	VARIANT_ORDER_LESS,
	VARIANT_ORDER_LESS_EQUAL,
	VARIANT_ORDER_GREATER,
	VARIANT_ORDER_GREATER_EQUAL,
};

template <VariantOrder Order>
struct VariantOrderTest {
	template <typename A, typename B>
	_FORCE_INLINE_ static bool compare(const A &p_a, const B &p_b) {
		switch (Order) {
			case VARIANT_ORDER_LESS:
				return p_a < p_b;
			case VARIANT_ORDER_LESS_EQUAL:
				return p_a <= p_b;
			case VARIANT_ORDER_GREATER:
				return p_a > p_b;
			case VARIANT_ORDER_GREATER_EQUAL:
				return p_a >= p_b;
		}
		return false;
	}

	// Lexicographic over the components: the first leading component that is not exactly equal decides
	// with its strict test; the last component decides with the operator itself.
	template <typename V, int N>
	_FORCE_INLINE_ static bool compare_components(const V &p_a, const V &p_b) {
		constexpr bool greater = Order == VARIANT_ORDER_GREATER || Order == VARIANT_ORDER_GREATER_EQUAL;
		for (int i = 0; i < N - 1; i++) {
			if (!(p_a.coord[i] == p_b.coord[i])) {
				return greater ? p_a.coord[i] > p_b.coord[i] : p_a.coord[i] < p_b.coord[i];
			}
		}
		return compare(p_a.coord[N - 1], p_b.coord[N - 1]);
	}

	// Ordered by a single "less than": the other three tests are derived from it.
	template <typename T>
	_FORCE_INLINE_ static bool compare_by_less(const T &p_a, const T &p_b) {
		switch (Order) {
			case VARIANT_ORDER_LESS:
				return p_a < p_b;
			case VARIANT_ORDER_LESS_EQUAL:
				return !(p_b < p_a);
			case VARIANT_ORDER_GREATER:
				return p_b < p_a;
			case VARIANT_ORDER_GREATER_EQUAL:
				return !(p_a < p_b);
		}
		return false;
	}

	template <typename A, typename B>
	_FORCE_INLINE_ static bool compute(const A &p_a, const B &p_b) { return compare(p_a, p_b); }
	_FORCE_INLINE_ static bool compute(const String &p_a, const String &p_b) { return compare_by_less(p_a, p_b); }
	_FORCE_INLINE_ static bool compute(const Array &p_a, const Array &p_b) { return compare_by_less(p_a, p_b); }
	// Names order by the identity of their records; `>` and `>=` are `<` and `<=` with the operands
	// swapped, which is the same total order.
	_FORCE_INLINE_ static bool compute(const StringName &p_a, const StringName &p_b) {
		switch (Order) {
			case VARIANT_ORDER_LESS:
				return p_a < p_b;
			case VARIANT_ORDER_LESS_EQUAL:
				return p_a <= p_b;
			case VARIANT_ORDER_GREATER:
				return p_b < p_a;
			case VARIANT_ORDER_GREATER_EQUAL:
				return p_b <= p_a;
		}
		return false;
	}
	_FORCE_INLINE_ static bool compute(const ::RID &p_a, const ::RID &p_b) { return compare(p_a.get_id(), p_b.get_id()); }
	_FORCE_INLINE_ static bool compute(const Vector2 &p_a, const Vector2 &p_b) { return compare_components<Vector2, 2>(p_a, p_b); }
	_FORCE_INLINE_ static bool compute(const Vector2i &p_a, const Vector2i &p_b) { return compare_components<Vector2i, 2>(p_a, p_b); }
	_FORCE_INLINE_ static bool compute(const Vector3 &p_a, const Vector3 &p_b) { return compare_components<Vector3, 3>(p_a, p_b); }
	_FORCE_INLINE_ static bool compute(const Vector3i &p_a, const Vector3i &p_b) { return compare_components<Vector3i, 3>(p_a, p_b); }
	_FORCE_INLINE_ static bool compute(const Vector4 &p_a, const Vector4 &p_b) { return compare_components<Vector4, 4>(p_a, p_b); }
	_FORCE_INLINE_ static bool compute(const Vector4i &p_a, const Vector4i &p_b) { return compare_components<Vector4i, 4>(p_a, p_b); }
};

template <typename A, typename B>
using OperatorEvaluatorLess = OperatorEvaluatorNativeTest<VariantOrderTest<VARIANT_ORDER_LESS>, A, B>;
template <typename A, typename B>
using OperatorEvaluatorLessEqual = OperatorEvaluatorNativeTest<VariantOrderTest<VARIANT_ORDER_LESS_EQUAL>, A, B>;
template <typename A, typename B>
using OperatorEvaluatorGreater = OperatorEvaluatorNativeTest<VariantOrderTest<VARIANT_ORDER_GREATER>, A, B>;
template <typename A, typename B>
using OperatorEvaluatorGreaterEqual = OperatorEvaluatorNativeTest<VariantOrderTest<VARIANT_ORDER_GREATER_EQUAL>, A, B>;
