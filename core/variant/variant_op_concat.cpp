// Array concatenation, out of line: it allocates anyway, and its typing rule is the one place where
// the two operands' element types meet.

#include "core/variant/variant_op_concat.h"

Array VariantConcatenate::compute(const Array &p_a, const Array &p_b) {
	const int a_size = p_a.size();
	const int b_size = p_b.size();

	// An untyped operand on either side, or two different typings, give an untyped array.
	Array sum;
	if (p_a.is_typed() && p_a.is_same_typed(p_b)) {
		sum.set_typed(p_a.get_typed_builtin(), p_a.get_typed_class_name(), p_a.get_typed_script());
	}
	sum.resize(a_size + b_size);
	for (int i = 0; i < a_size; i++) {
		sum[i] = p_a[i];
	}
	for (int i = 0; i < b_size; i++) {
		sum[a_size + i] = p_b[i];
	}
	return sum;
}
