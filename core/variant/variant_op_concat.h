#pragma once

// Concatenation by `+`: texts and names into a String, arrays into a new array, packed arrays into a
// packed array of their type. Every form reads both operands completely before it writes the result,
// so `a = a + b` keeps a's elements whichever form runs it.

#include "core/variant/variant_op.h"

struct VariantConcatenate {
	_FORCE_INLINE_ static const String &text(const String &p_text) { return p_text; }
	_FORCE_INLINE_ static String text(const StringName &p_name) { return p_name; }

	template <typename A, typename B>
	requires(std::is_same_v<A, String> || std::is_same_v<A, StringName>) && (std::is_same_v<B, String> || std::is_same_v<B, StringName>)static String compute(const A &p_a, const B &p_b) {
		return text(p_a) + text(p_b);
	}

	// A new array, never read-only, sized once. It keeps the left operand's element typing only when
	// the right one is typed the same way; elements are copied as they are, without conversion.
	static Array compute(const Array &p_a, const Array &p_b);

	// The left vector shares its buffer until the right one's elements are appended, so an empty right
	// operand costs no copy.
	template <typename E>
	static Vector<E> compute(const Vector<E> &p_a, const Vector<E> &p_b) {
		Vector<E> sum = p_a;
		sum.append_array(p_b);
		return sum;
	}
};

template <typename A, typename B>
using OperatorEvaluatorStringConcat = OperatorEvaluatorCompute<VariantConcatenate, String, A, B>;
using OperatorEvaluatorAddArray = OperatorEvaluatorCompute<VariantConcatenate, Array, Array, Array>;
template <typename E>
using OperatorEvaluatorAppendArray = OperatorEvaluatorCompute<VariantConcatenate, Vector<E>, Vector<E>, Vector<E>>;
