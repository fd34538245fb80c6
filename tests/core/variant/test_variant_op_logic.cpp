#include "core/variant/variant.h"

#include "core/object/class_db.h"

#include "tests/core/variant/variant_op_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const double logic_nan = std::numeric_limits<double>::quiet_NaN();

class OpLogicObject : public Object {
	OVCLASS(OpLogicObject, Object);
};

} // namespace

TEST(VariantOpLogic, LogicAndTruth) {
	OpLogicObject *object = memnew(OpLogicObject);
	const Variant live = object;
	struct Case {
		const char *what;
		Variant::Operator op;
		Variant a;
		Variant b;
		const char *expected;
	};
	const Case cases[] = {
		{ "numbers count by their truth", Variant::OP_AND, 1, 2, "true" },
		{ "no bitwise xor", Variant::OP_XOR, 2, 4, "false" },
		{ "NaN is true", Variant::OP_OR, logic_nan, false, "true" },
		{ "negative zero is false", Variant::OP_OR, -0.0, Variant(), "false" },
		{ "Nil or Nil", Variant::OP_OR, Variant(), Variant(), "false" },
		{ "Nil and Nil has no slot", Variant::OP_AND, Variant(), Variant(), "invalid" },
		{ "Nil xor Nil has no slot", Variant::OP_XOR, Variant(), Variant(), "invalid" },
		{ "a live object is true", Variant::OP_AND, live, true, "true" },
		{ "no logic for strings", Variant::OP_AND, String("a"), true, "invalid" },
		{ "not Nil", Variant::OP_NOT, Variant(), Variant(), "true" },
		{ "not of the default colour", Variant::OP_NOT, Color(0, 0, 0, 1), Variant(), "true" },
		{ "not of a transparent black", Variant::OP_NOT, Color(0, 0, 0, 0), Variant(), "false" },
		{ "not of the identity", Variant::OP_NOT, Transform2D(), Variant(), "true" },
		{ "not of an empty packed array", Variant::OP_NOT, PackedVector3Array(), Variant(), "true" },
		{ "not of a live object", Variant::OP_NOT, live, Variant(), "false" },
		{ "not takes its slot with Nil on the right", Variant::OP_NOT, 0, 0, "invalid" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(variant_op_outcome(c.op, c.a, c.b), c.expected) << c.what;
	}
	memdelete(object);
	EXPECT_EQ(variant_op_outcome(Variant::OP_NOT, live, Variant()), "true");
	EXPECT_EQ(variant_op_outcome(Variant::OP_OR, live, Variant()), "false");
}

// With a Nil operand the pointer form of `and` is false without reading either pointer; `or` and
// `xor` take the other operand's truth.
TEST(VariantOpLogic, PointerLogicWithNil) {
	const int64_t five = 5;
	bool result = true;
	Variant::get_ptr_operator_evaluator(Variant::OP_AND, Variant::NIL, Variant::INT)(nullptr, nullptr, &result);
	EXPECT_FALSE(result);
	Variant::get_ptr_operator_evaluator(Variant::OP_AND, Variant::INT, Variant::NIL)(nullptr, nullptr, &result);
	EXPECT_FALSE(result);
	Variant::get_ptr_operator_evaluator(Variant::OP_OR, Variant::NIL, Variant::INT)(nullptr, &five, &result);
	EXPECT_TRUE(result);
	Variant::get_ptr_operator_evaluator(Variant::OP_XOR, Variant::INT, Variant::NIL)(&five, nullptr, &result);
	EXPECT_TRUE(result);
}

// An Object operand of a pointer form is true when its pointer is not null; the object database is
// not asked, so a freed object still counts, unlike in the checked form.
TEST(VariantOpLogic, PointerLogicWithObjects) {
	OpLogicObject *object = memnew(OpLogicObject);
	const Variant held = object;
	Object *live = object;
	Object *none = nullptr;
	const double one_and_a_half = 1.5, nan = logic_nan, negative_zero = -0.0;
	const int64_t two = 2;
	struct Case {
		const char *what;
		Variant::Operator op;
		Variant::Type left;
		Variant::Type right;
		const void *a;
		const void *b;
		bool expected;
	};
	const Case cases[] = {
		{ "1.5 or no object", Variant::OP_OR, Variant::FLOAT, Variant::OBJECT, &one_and_a_half, &none, true },
		{ "NaN or an object", Variant::OP_OR, Variant::FLOAT, Variant::OBJECT, &nan, &live, true },
		{ "-0.0 xor no object", Variant::OP_XOR, Variant::FLOAT, Variant::OBJECT, &negative_zero, &none, false },
		{ "2 xor an object", Variant::OP_XOR, Variant::INT, Variant::OBJECT, &two, &live, false },
		{ "an object and 2", Variant::OP_AND, Variant::OBJECT, Variant::INT, &live, &two, true },
		{ "a null operand pointer is no object", Variant::OP_OR, Variant::OBJECT, Variant::OBJECT, nullptr, &none, false },
	};
	for (const Case &c : cases) {
		bool result = !c.expected;
		Variant::get_ptr_operator_evaluator(c.op, c.left, c.right)(c.a, c.b, &result);
		EXPECT_EQ(result, c.expected) << c.what;
	}

	memdelete(object);
	bool result = true;
	Variant::get_ptr_operator_evaluator(Variant::OP_NOT, Variant::OBJECT, Variant::NIL)(&live, nullptr, &result);
	EXPECT_FALSE(result) << "the pointer form does not look the freed object up";
	EXPECT_EQ(variant_op_outcome(Variant::OP_NOT, held, Variant()), "true");
}

// A raw bool from a native caller may hold any non-zero byte for true; the pointer forms read it as a
// truth, never as a bool load of an invalid value.
TEST(VariantOpLogic, RawBoolsOfAnyNonZeroByte) {
	const uint8_t two = 2;
	const uint8_t one = 1;
	bool result = false;
	Variant::get_ptr_operator_evaluator(Variant::OP_EQUAL, Variant::BOOL, Variant::BOOL)(&two, &one, &result);
	EXPECT_TRUE(result);
	Variant::get_ptr_operator_evaluator(Variant::OP_LESS, Variant::BOOL, Variant::BOOL)(&one, &two, &result);
	EXPECT_FALSE(result);
	Variant::get_ptr_operator_evaluator(Variant::OP_NOT, Variant::BOOL, Variant::NIL)(&two, nullptr, &result);
	EXPECT_FALSE(result);
	Variant::get_ptr_operator_evaluator(Variant::OP_XOR, Variant::BOOL, Variant::BOOL)(&two, &one, &result);
	EXPECT_FALSE(result);

	Dictionary keys;
	keys[true] = 1;
	Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::BOOL, Variant::DICTIONARY)(&two, &keys, &result);
	EXPECT_TRUE(result);
}
