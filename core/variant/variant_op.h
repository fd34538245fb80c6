#pragma once

// The operator table of values and the evaluator families that fill it.
//
// One slot per (operator, left type, right type) holds the slot's result type and the operation in
// three call forms: checked (`evaluate`, with a validity flag, the only form `Variant::evaluate`
// reaches), validated (operands known to have the slot's types, result already of the result type)
// and pointer (raw native values). An empty slot means the operator is not defined for that pair;
// operands are never converted to reach another slot. Operators of one operand use the right type Nil.
//
// A family is a class template whose three static functions and result type serve every slot it is
// registered for. This header holds the comparison, constant and logic families; the arithmetic,
// formatting and membership families join them in files of their own.

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

class VariantOperatorTable {
public:
	typedef void (*Evaluator)(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);

	static Variant::Type return_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
	static Evaluator evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
	static Variant::ValidatedOperatorEvaluator validated_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
	static Variant::PTROperatorEvaluator ptr_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

	// Fills one slot with a family. A slot registered again takes the later family.
	template <typename T>
	static void add(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right) {
		return_types[p_op][p_left][p_right] = T::get_return_type();
		evaluators[p_op][p_left][p_right] = T::evaluate;
		validated_evaluators[p_op][p_left][p_right] = T::validated_evaluate;
		ptr_evaluators[p_op][p_left][p_right] = T::ptr_evaluate;
	}

	// The registration steps of each group of families.
	static void register_comparison_operators();
	static void register_logic_operators();
};

// Writes a bool outcome in the three forms: the checked form replaces the result's whole value, the
// validated form only its payload, the pointer form the native bool.
struct VariantBoolResult {
	_FORCE_INLINE_ static void set(Variant *r_ret, bool &r_valid, bool p_value) {
		// A result that already holds a bool (a loop evaluating into one value) keeps its type.
		if (r_ret->get_type() == Variant::BOOL) {
			*VariantGetInternalPtr<bool>::get_ptr(r_ret) = p_value;
		} else {
			*r_ret = p_value;
		}
		r_valid = true;
	}
	_FORCE_INLINE_ static void set_validated(Variant *r_ret, bool p_value) {
		*VariantGetInternalPtr<bool>::get_ptr(r_ret) = p_value;
	}
	_FORCE_INLINE_ static void set_ptr(void *r_ret, bool p_value) {
		*static_cast<bool *>(r_ret) = p_value;
	}
};

// Families whose whole behaviour is one native test on the two operands read in place. `Test` has one
// static function `test(const A &, const B &)`.
template <typename Test, typename A, typename B>
class OperatorEvaluatorNativeTest {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const bool result = Test::test(*VariantGetInternalPtr<A>::get_ptr(&p_left), *VariantGetInternalPtr<B>::get_ptr(&p_right));
		VariantBoolResult::set(r_ret, r_valid, result);
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantBoolResult::set_validated(r_ret, Test::test(*VariantGetInternalPtr<A>::get_ptr(p_left), *VariantGetInternalPtr<B>::get_ptr(p_right)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantBoolResult::set_ptr(r_ret, Test::test(*static_cast<const A *>(p_left), *static_cast<const B *>(p_right)));
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

/* Equality. */

struct VariantEqualTest {
	template <typename A, typename B>
	_FORCE_INLINE_ static bool test(const A &p_a, const B &p_b) { return p_a == p_b; }
	// A raw bool may hold any non-zero byte: compare truths, not bytes.
	_FORCE_INLINE_ static bool test(const bool &p_a, const bool &p_b) { return bool(p_a) == bool(p_b); }
};

// The negation of the equality test for every input; for floats that is the IEEE not-equal test.
struct VariantNotEqualTest {
	template <typename A, typename B>
	_FORCE_INLINE_ static bool test(const A &p_a, const B &p_b) { return !VariantEqualTest::test(p_a, p_b); }
};

template <typename A, typename B>
using OperatorEvaluatorEqual = OperatorEvaluatorNativeTest<VariantEqualTest, A, B>;
template <typename A, typename B>
using OperatorEvaluatorNotEqual = OperatorEvaluatorNativeTest<VariantNotEqualTest, A, B>;

// Object operands: the checked and validated forms compare live objects (a freed object reads as
// null), the pointer form the stored object pointers as they are.
struct VariantObjectOperand {
	_FORCE_INLINE_ static Object *live(const Variant *p_value) { return p_value->get_validated_object(); }
	_FORCE_INLINE_ static Object *raw(const void *p_value) {
		return p_value ? *static_cast<Object *const *>(p_value) : nullptr;
	}
};

template <bool Equal>
class OperatorEvaluatorObjectIdentity {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantBoolResult::set(r_ret, r_valid, (VariantObjectOperand::live(&p_left) == VariantObjectOperand::live(&p_right)) == Equal);
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantBoolResult::set_validated(r_ret, (VariantObjectOperand::live(p_left) == VariantObjectOperand::live(p_right)) == Equal);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantBoolResult::set_ptr(r_ret, (VariantObjectOperand::raw(p_left) == VariantObjectOperand::raw(p_right)) == Equal);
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
		VariantBoolResult::set(r_ret, r_valid, (VariantObjectOperand::live(object_operand(&p_left, &p_right)) == nullptr) == Equal);
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantBoolResult::set_validated(r_ret, (VariantObjectOperand::live(object_operand(p_left, p_right)) == nullptr) == Equal);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantBoolResult::set_ptr(r_ret, (VariantObjectOperand::raw(ObjectOnLeft ? p_left : p_right) == nullptr) == Equal);
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

using OperatorEvaluatorEqualObject = OperatorEvaluatorObjectIdentity<true>;
using OperatorEvaluatorNotEqualObject = OperatorEvaluatorObjectIdentity<false>;
using OperatorEvaluatorEqualObjectNil = OperatorEvaluatorObjectNil<true, true>;
using OperatorEvaluatorNotEqualObjectNil = OperatorEvaluatorObjectNil<false, true>;
using OperatorEvaluatorEqualNilObject = OperatorEvaluatorObjectNil<true, false>;
using OperatorEvaluatorNotEqualNilObject = OperatorEvaluatorObjectNil<false, false>;

// Slots whose answer the slot alone decides (Nil against Nil and against the other types). The
// operands are never read.
template <bool Value>
class OperatorEvaluatorConstant {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantBoolResult::set(r_ret, r_valid, Value);
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantBoolResult::set_validated(r_ret, Value);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantBoolResult::set_ptr(r_ret, Value);
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

using OperatorEvaluatorAlwaysTrue = OperatorEvaluatorConstant<true>;
using OperatorEvaluatorAlwaysFalse = OperatorEvaluatorConstant<false>;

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
	_FORCE_INLINE_ static bool test(const A &p_a, const B &p_b) { return compare(p_a, p_b); }
	_FORCE_INLINE_ static bool test(const bool &p_a, const bool &p_b) { return compare(bool(p_a), bool(p_b)); }
	_FORCE_INLINE_ static bool test(const String &p_a, const String &p_b) { return compare_by_less(p_a, p_b); }
	_FORCE_INLINE_ static bool test(const Array &p_a, const Array &p_b) { return compare_by_less(p_a, p_b); }
	// Names order by the identity of their records; `>` and `>=` are `<` and `<=` with the operands
	// swapped, which is the same total order.
	_FORCE_INLINE_ static bool test(const StringName &p_a, const StringName &p_b) {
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
	_FORCE_INLINE_ static bool test(const ::RID &p_a, const ::RID &p_b) { return compare(p_a.get_id(), p_b.get_id()); }
	_FORCE_INLINE_ static bool test(const Vector2 &p_a, const Vector2 &p_b) { return compare_components<Vector2, 2>(p_a, p_b); }
	_FORCE_INLINE_ static bool test(const Vector2i &p_a, const Vector2i &p_b) { return compare_components<Vector2i, 2>(p_a, p_b); }
	_FORCE_INLINE_ static bool test(const Vector3 &p_a, const Vector3 &p_b) { return compare_components<Vector3, 3>(p_a, p_b); }
	_FORCE_INLINE_ static bool test(const Vector3i &p_a, const Vector3i &p_b) { return compare_components<Vector3i, 3>(p_a, p_b); }
	_FORCE_INLINE_ static bool test(const Vector4 &p_a, const Vector4 &p_b) { return compare_components<Vector4, 4>(p_a, p_b); }
	_FORCE_INLINE_ static bool test(const Vector4i &p_a, const Vector4i &p_b) { return compare_components<Vector4i, 4>(p_a, p_b); }
};

template <typename A, typename B>
using OperatorEvaluatorLess = OperatorEvaluatorNativeTest<VariantOrderTest<VARIANT_ORDER_LESS>, A, B>;
template <typename A, typename B>
using OperatorEvaluatorLessEqual = OperatorEvaluatorNativeTest<VariantOrderTest<VARIANT_ORDER_LESS_EQUAL>, A, B>;
template <typename A, typename B>
using OperatorEvaluatorGreater = OperatorEvaluatorNativeTest<VariantOrderTest<VARIANT_ORDER_GREATER>, A, B>;
template <typename A, typename B>
using OperatorEvaluatorGreaterEqual = OperatorEvaluatorNativeTest<VariantOrderTest<VARIANT_ORDER_GREATER_EQUAL>, A, B>;

/* Truth and logic. */

// The truth of a logic operand of each of the five logic types, in the checked and validated forms
// (Nil and Object through the object database) and in the pointer form (raw native values).
template <typename T>
struct VariantTruth {
	_FORCE_INLINE_ static bool of(const Variant *p_value) { return *VariantGetInternalPtr<T>::get_ptr(p_value) != 0; }
	_FORCE_INLINE_ static bool of_raw(const void *p_value) { return *static_cast<const T *>(p_value) != 0; }
};

// Nil and Object operands: true only for a live object. A Nil operand is never read in the pointer
// form.
struct VariantTruthObject {
	_FORCE_INLINE_ static bool of(const Variant *p_value) { return p_value->get_validated_object() != nullptr; }
	_FORCE_INLINE_ static bool of_raw(const void *p_value) { return VariantObjectOperand::raw(p_value) != nullptr; }
};

struct VariantTruthNil {
	_FORCE_INLINE_ static bool of(const Variant *p_value) { return p_value->get_validated_object() != nullptr; }
	_FORCE_INLINE_ static bool of_raw(const void *p_value) { return false; }
};

enum VariantLogic {
	VARIANT_LOGIC_AND,
	VARIANT_LOGIC_OR,
	VARIANT_LOGIC_XOR,
};

// `and`, `or` and `xor` between two of Nil, bool, int, float and Object: both truths are always
// taken, left first, and combined.
template <VariantLogic Logic, typename TruthA, typename TruthB>
class OperatorEvaluatorLogic {
	_FORCE_INLINE_ static bool combine(bool p_a, bool p_b) {
		switch (Logic) {
			case VARIANT_LOGIC_AND:
				return p_a && p_b;
			case VARIANT_LOGIC_OR:
				return p_a || p_b;
			case VARIANT_LOGIC_XOR:
				return p_a != p_b;
		}
		return false;
	}

public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const bool a = TruthA::of(&p_left);
		const bool b = TruthB::of(&p_right);
		VariantBoolResult::set(r_ret, r_valid, combine(a, b));
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const bool a = TruthA::of(p_left);
		const bool b = TruthB::of(p_right);
		VariantBoolResult::set_validated(r_ret, combine(a, b));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const bool a = TruthA::of_raw(p_left);
		const bool b = TruthB::of_raw(p_right);
		VariantBoolResult::set_ptr(r_ret, combine(a, b));
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

// `not` of the five logic types: the negated truth.
template <typename Truth>
class OperatorEvaluatorNotTruth {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantBoolResult::set(r_ret, r_valid, !Truth::of(&p_left));
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantBoolResult::set_validated(r_ret, !Truth::of(p_left));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantBoolResult::set_ptr(r_ret, !Truth::of_raw(p_left));
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

using OperatorEvaluatorNotBool = OperatorEvaluatorNotTruth<VariantTruth<bool>>;
using OperatorEvaluatorNotInt = OperatorEvaluatorNotTruth<VariantTruth<int64_t>>;
using OperatorEvaluatorNotFloat = OperatorEvaluatorNotTruth<VariantTruth<double>>;
using OperatorEvaluatorNotObject = OperatorEvaluatorNotTruth<VariantTruthObject>;

// `not` of every other type: true when the operand is its type's default value. The containers,
// callables and signals answer through their emptiness, which is what equality with a new default
// value tests.
struct VariantIsDefault {
	template <typename T>
	_FORCE_INLINE_ static bool test(const T &p_value) { return p_value == T(); }
	_FORCE_INLINE_ static bool test(const Callable &p_value) { return p_value.is_null(); }
	_FORCE_INLINE_ static bool test(const Signal &p_value) { return p_value.is_null(); }
	_FORCE_INLINE_ static bool test(const Dictionary &p_value) { return p_value.is_empty(); }
	_FORCE_INLINE_ static bool test(const Array &p_value) { return p_value.is_empty(); }
	_FORCE_INLINE_ static bool test(const ::RID &p_value) { return p_value.get_id() == 0; }
	template <typename E>
	_FORCE_INLINE_ static bool test(const Vector<E> &p_value) { return p_value.is_empty(); }
};

template <typename T>
class OperatorEvaluatorNot {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantBoolResult::set(r_ret, r_valid, VariantIsDefault::test(*VariantGetInternalPtr<T>::get_ptr(&p_left)));
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantBoolResult::set_validated(r_ret, VariantIsDefault::test(*VariantGetInternalPtr<T>::get_ptr(p_left)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantBoolResult::set_ptr(r_ret, VariantIsDefault::test(*static_cast<const T *>(p_left)));
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};
