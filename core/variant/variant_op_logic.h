#pragma once

// The logic operators `and`, `or`, `xor` and `not`. The binary ones exist between Nil, bool, int,
// float and Object only and combine the truths of both operands, always taking both, left first:
// there is no short-circuit at this level. `not` of any other type tests for its type's default.

#include "core/variant/variant_op.h"

// The truth of a logic operand of each of the five logic types, in the checked and validated forms
// (Nil and Object through the object database) and in the pointer form (raw native values).
template <typename T>
struct VariantTruth {
	static constexpr bool is_nil = false;
	_FORCE_INLINE_ static bool of(const Variant *p_value) { return *VariantGetInternalPtr<T>::get_ptr(p_value) != 0; }
	_FORCE_INLINE_ static bool of_raw(const void *p_value) { return VariantOpRaw<T>::get(p_value) != 0; }
};

// Object operands: true only for a live object.
struct VariantTruthObject {
	static constexpr bool is_nil = false;
	_FORCE_INLINE_ static bool of(const Variant *p_value) { return p_value->get_validated_object() != nullptr; }
	_FORCE_INLINE_ static bool of_raw(const void *p_value) { return VariantObjectOperand::raw(p_value) != nullptr; }
};

// Nil is false; the checked and validated forms still ask the object query, which answers null for
// anything that is not an object. A Nil operand is never read in the pointer form.
struct VariantTruthNil {
	static constexpr bool is_nil = true;
	_FORCE_INLINE_ static bool of(const Variant *p_value) { return p_value->get_validated_object() != nullptr; }
	_FORCE_INLINE_ static bool of_raw(const void *p_value) { return false; }
};

enum VariantLogic {
	VARIANT_LOGIC_AND,
	VARIANT_LOGIC_OR,
	VARIANT_LOGIC_XOR,
};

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
		VariantOpResult<bool>::set(r_ret, combine(a, b));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const bool a = TruthA::of(p_left);
		const bool b = TruthB::of(p_right);
		VariantOpResult<bool>::set_validated(r_ret, combine(a, b));
	}
	// With a Nil operand, `and` is false without reading either pointer.
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		if constexpr (Logic == VARIANT_LOGIC_AND && (TruthA::is_nil || TruthB::is_nil)) {
			VariantOpResult<bool>::set_ptr(r_ret, false);
		} else {
			const bool a = TruthA::of_raw(p_left);
			const bool b = TruthB::of_raw(p_right);
			VariantOpResult<bool>::set_ptr(r_ret, combine(a, b));
		}
	}
	static Variant::Type get_return_type() { return Variant::BOOL; }
};

// `not` of the five logic types: the negated truth.
template <typename Truth>
class OperatorEvaluatorNotTruth {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantOpResult<bool>::set(r_ret, !Truth::of(&p_left));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpResult<bool>::set_validated(r_ret, !Truth::of(p_left));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		VariantOpResult<bool>::set_ptr(r_ret, !Truth::of_raw(p_left));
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
	_FORCE_INLINE_ static bool compute(const T &p_value) { return p_value == T(); }
	_FORCE_INLINE_ static bool compute(const Callable &p_value) { return p_value.is_null(); }
	_FORCE_INLINE_ static bool compute(const Signal &p_value) { return p_value.is_null(); }
	_FORCE_INLINE_ static bool compute(const Dictionary &p_value) { return p_value.is_empty(); }
	_FORCE_INLINE_ static bool compute(const Array &p_value) { return p_value.is_empty(); }
	_FORCE_INLINE_ static bool compute(const ::RID &p_value) { return p_value.get_id() == 0; }
	template <typename E>
	_FORCE_INLINE_ static bool compute(const Vector<E> &p_value) { return p_value.is_empty(); }
};

template <typename T>
using OperatorEvaluatorNot = OperatorEvaluatorComputeUnary<VariantIsDefault, bool, T>;
