#include "core/variant/variant.h"

#include "tests/core/variant/variant_op_test_support.h"

#include <gtest/gtest.h>

TEST(VariantOpConcat, TextsAlwaysGiveAString) {
	const VariantOpForms names = variant_op_run_forms(Variant::OP_ADD, StringName("ab"), StringName("cd"));
	EXPECT_EQ(names.checked.get_type(), Variant::STRING);
	EXPECT_EQ(names.checked, Variant("abcd"));
	EXPECT_EQ(names.validated, Variant("abcd"));
	EXPECT_EQ(names.pointer, Variant("abcd"));
	EXPECT_EQ(Variant::evaluate(Variant::OP_ADD, String("x"), StringName()), Variant("x"));
}

// The result keeps the left operand's typing only when both operands are typed alike.
TEST(VariantOpConcat, ArrayTyping) {
	struct Case {
		const char *what;
		Array left;
		Array right;
		Variant::Type typed;
	};
	const Case cases[] = {
		{ "both int arrays", variant_op_array({ 1 }, Variant::INT), variant_op_array({ 2 }, Variant::INT), Variant::INT },
		{ "typed and untyped", variant_op_array({ 1 }, Variant::INT), variant_op_array({ 2 }), Variant::NIL },
		{ "untyped and typed", variant_op_array({ 1 }), variant_op_array({ 2 }, Variant::INT), Variant::NIL },
		{ "int and float arrays", variant_op_array({ 1 }, Variant::INT), variant_op_array({ 2.0 }, Variant::FLOAT), Variant::NIL },
	};
	for (const Case &c : cases) {
		const VariantOpForms forms = variant_op_run_forms(Variant::OP_ADD, c.left, c.right);
		for (const Variant *result : { &forms.checked, &forms.validated, &forms.pointer }) {
			const Array sum = *result;
			EXPECT_EQ(Variant::Type(sum.get_typed_builtin()), c.typed) << c.what;
			ASSERT_EQ(sum.size(), 2) << c.what;
			EXPECT_EQ(sum[0], c.left[0]) << c.what;
			EXPECT_EQ(sum[1], c.right[0]) << c.what;
		}
	}
}

TEST(VariantOpConcat, ArraysShareTheirElementsAndNothingElse) {
	Array inner = variant_op_array({ 1 });
	Array left = variant_op_array({ inner });
	left.make_read_only();
	const Array sum = Variant::evaluate(Variant::OP_ADD, left, variant_op_array({ 3 }));
	EXPECT_FALSE(sum.is_read_only());
	EXPECT_TRUE(left.is_read_only());
	EXPECT_EQ(left.size(), 1);
	ASSERT_EQ(sum.size(), 2);
	// Elements are copied as values: the inner array is the same one.
	Array(sum[0]).push_back(2);
	EXPECT_EQ(inner.size(), 2);

	const Array twice = Variant::evaluate(Variant::OP_ADD, sum, sum);
	EXPECT_EQ(twice.size(), 4);
	EXPECT_EQ(twice[3], Variant(3));
}

// `a = a + b` in every form keeps a's elements: both operands are read before the result is written,
// whichever of them the result is.
TEST(VariantOpConcat, ResultMayBeEitherOperandInEveryForm) {
	const Array left_elements = variant_op_array({ 1, 2 });
	const Array right_elements = variant_op_array({ 3 });
	const Array expected = variant_op_array({ 1, 2, 3 });
	const Variant::ValidatedOperatorEvaluator add_arrays = Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::ARRAY, Variant::ARRAY);
	const Variant::ValidatedOperatorEvaluator add_packed = Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT32_ARRAY);
	const Variant::ValidatedOperatorEvaluator add_texts = Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::STRING, Variant::STRING);

	Variant a = left_elements.duplicate();
	Variant b = right_elements.duplicate();
	add_arrays(&a, &b, &a);
	EXPECT_EQ(a, Variant(expected));
	a = left_elements.duplicate();
	add_arrays(&a, &b, &b);
	EXPECT_EQ(b, Variant(expected));

	Variant pa = PackedInt32Array({ 1, 2 });
	Variant pb = PackedInt32Array({ 3 });
	add_packed(&pa, &pb, &pb);
	EXPECT_EQ(pb, Variant(PackedInt32Array({ 1, 2, 3 })));
	pb = PackedInt32Array({ 3 });
	add_packed(&pa, &pb, &pa);
	EXPECT_EQ(pa, Variant(PackedInt32Array({ 1, 2, 3 })));

	Variant sa = "ab";
	Variant sb = "c";
	add_texts(&sa, &sb, &sb);
	EXPECT_EQ(sb, Variant("abc"));
}

TEST(VariantOpConcat, PackedArrays) {
	const PackedInt32Array left({ 1, 2 });
	const VariantOpForms forms = variant_op_run_forms(Variant::OP_ADD, left, PackedInt32Array());
	EXPECT_EQ(forms.checked, Variant(left));
	EXPECT_EQ(forms.validated, Variant(left));
	EXPECT_EQ(forms.pointer, Variant(left));
	// Appending nothing copies nothing.
	EXPECT_EQ(PackedInt32Array(forms.checked).ptr(), left.ptr());

	EXPECT_EQ(Variant::evaluate(Variant::OP_ADD, PackedInt32Array(), PackedInt32Array({ 3 })), Variant(PackedInt32Array({ 3 })));
	EXPECT_EQ(Variant::evaluate(Variant::OP_ADD, PackedStringArray({ String("a") }), PackedStringArray({ String("b") })), Variant(PackedStringArray({ String("a"), String("b") })));
}
