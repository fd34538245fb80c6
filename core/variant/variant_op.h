#pragma once

// The operator table of values and what its evaluator families share.
//
// One slot per (operator, left type, right type) holds the slot's result type and the operation in
// three call forms: checked (`evaluate`, with a validity flag, the only form `Variant::evaluate`
// reaches), validated (operands known to have the slot's types, result already of the result type)
// and pointer (raw native values; a result of an object type is built in place in storage taken as
// uninitialised). An empty slot means the operator is not defined for that pair; operands are never
// converted to reach another slot. Operators of one operand use the right type Nil.
//
// A family is a class template whose three static functions and result type serve every slot it is
// registered for. The families live by concern beside this file: comparison, logic, arithmetic, bit
// operations, transforms, concatenation, text formatting and containment. Most are one computation
// (`compute`) written once and put in the three forms by `OperatorEvaluatorCompute` below; the three
// forms never call each other, so the validated and pointer forms stay a computation and a store.

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

#include <new>
#include <type_traits>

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
	static void register_arithmetic_operators();
	static void register_bitwise_operators();
	static void register_transform_operators();
	static void register_concatenation_operators();
	static void register_format_operators();
	static void register_containment_operators();
};

template <typename T>
struct VariantOpIsPacked : std::false_type {};
template <typename E>
struct VariantOpIsPacked<Vector<E>> : std::true_type {};

// Writes a computed result in the three forms. Every family computes its value completely before it
// calls one of these, so a result may be one of the operands.
template <typename T>
struct VariantOpResult {
	// The checked form replaces the result's value. A result that already holds the type (a loop
	// evaluating into one value) keeps it and only takes the new payload, except for packed arrays,
	// whose holder every copy of the value shares.
	template <typename V>
	_FORCE_INLINE_ static void set(Variant *r_ret, V &&p_value) {
		if constexpr (!VariantOpIsPacked<T>::value) {
			if (r_ret->get_type() == VariantGetInternalPtr<T>::type) {
				*VariantGetInternalPtr<T>::get_ptr(r_ret) = std::forward<V>(p_value);
				return;
			}
		}
		*r_ret = Variant(static_cast<const T &>(p_value));
	}
	// The validated form writes the payload of a result that already holds the type: the inline value,
	// the pooled block of a boxed type, the handle of a string or container, the array in a packed
	// array's holder.
	template <typename V>
	_FORCE_INLINE_ static void set_validated(Variant *r_ret, V &&p_value) {
		*VariantGetInternalPtr<T>::get_ptr(r_ret) = std::forward<V>(p_value);
	}
	// The pointer form builds the native value in place: the storage holds no value yet.
	template <typename V>
	_FORCE_INLINE_ static void set_ptr(void *r_ret, V &&p_value) {
		new (r_ret) T(std::forward<V>(p_value));
	}
	static Variant::Type type() { return VariantGetInternalPtr<T>::type; }
};

// A raw native operand of the pointer form. A raw bool is one byte in which any non-zero value means
// true, so it is read as a byte, never loaded as a bool.
template <typename T>
struct VariantOpRaw {
	_FORCE_INLINE_ static const T &get(const void *p_value) { return *static_cast<const T *>(p_value); }
};

template <>
struct VariantOpRaw<bool> {
	_FORCE_INLINE_ static bool get(const void *p_value) { return *static_cast<const uint8_t *>(p_value) != 0; }
};

// Object operands: the checked and validated forms reach live objects only (a freed object reads as
// null), the pointer form takes the stored object pointer as it is; a null operand pointer is no
// object.
struct VariantObjectOperand {
	_FORCE_INLINE_ static Object *live(const Variant *p_value) { return p_value->get_validated_object(); }
	_FORCE_INLINE_ static Object *raw(const void *p_value) {
		return p_value ? *static_cast<Object *const *>(p_value) : nullptr;
	}
};

// A family that is one computation `Op::compute(left, right)` on the two native operands, giving a
// value convertible to R. Nothing is tested and nothing can fail.
template <typename Op, typename R, typename A, typename B>
class OperatorEvaluatorCompute {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantOpResult<R>::set(r_ret, R(Op::compute(*VariantGetInternalPtr<A>::get_ptr(&p_left), *VariantGetInternalPtr<B>::get_ptr(&p_right))));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpResult<R>::set_validated(r_ret, R(Op::compute(*VariantGetInternalPtr<A>::get_ptr(p_left), *VariantGetInternalPtr<B>::get_ptr(p_right))));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantOpResult<R>::set_ptr(r_ret, R(Op::compute(VariantOpRaw<A>::get(p_left), VariantOpRaw<B>::get(p_right))));
	}
	static Variant::Type get_return_type() { return VariantOpResult<R>::type(); }
};

// The same for operators of one operand: the right operand is Nil and never read.
template <typename Op, typename R, typename A>
class OperatorEvaluatorComputeUnary {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantOpResult<R>::set(r_ret, R(Op::compute(*VariantGetInternalPtr<A>::get_ptr(&p_left))));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpResult<R>::set_validated(r_ret, R(Op::compute(*VariantGetInternalPtr<A>::get_ptr(p_left))));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantOpResult<R>::set_ptr(r_ret, R(Op::compute(VariantOpRaw<A>::get(p_left))));
	}
	static Variant::Type get_return_type() { return VariantOpResult<R>::type(); }
};

// A family whose whole behaviour is one bool test `Test::test(left, right)` on the two operands read
// in place.
template <typename Test, typename A, typename B>
using OperatorEvaluatorNativeTest = OperatorEvaluatorCompute<Test, bool, A, B>;

// Slots whose answer the slot alone decides (Nil against Nil and against the other types, `not` of
// Nil). The operands are never read.
template <bool Value>
class OperatorEvaluatorConstant {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantOpResult<bool>::set(r_ret, Value);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpResult<bool>::set_validated(r_ret, Value);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantOpResult<bool>::set_ptr(r_ret, Value);
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

using OperatorEvaluatorAlwaysTrue = OperatorEvaluatorConstant<true>;
using OperatorEvaluatorAlwaysFalse = OperatorEvaluatorConstant<false>;
