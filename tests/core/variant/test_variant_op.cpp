#include "core/variant/variant.h"

#include "core/object/class_db.h"
#include "tests/core/variant/variant_op_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct CatalogueSlot {
	const char *op;
	const char *left;
	const char *right;
	const char *result;
};

const CatalogueSlot catalogue[] = {
#include "tests/core/variant/variant_op_catalogue.inc"
};

class OpTestObject : public Object {
	OVCLASS(OpTestObject, Object);
};

std::string table_op_name(int p_op) {
	return Variant::get_operator_name(Variant::Operator(p_op)).utf8().get_data();
}

std::string table_type_name(int p_type) {
	return Variant::get_type_name(Variant::Type(p_type)).utf8().get_data();
}

// A few values of each type: ordinary ones and the edges that arithmetic and conversions trip on.
std::vector<Variant> op_samples(Variant::Type p_type, Object *p_object) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const float sample_nan = std::numeric_limits<float>::quiet_NaN();
	Array mixed;
	mixed.push_back(1);
	mixed.push_back("a");
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(3);
	Dictionary dictionary;
	dictionary[1] = 2;
	dictionary["k"] = Variant();
	Basis singular;
	singular.rows[0] = Vector3();
	switch (p_type) {
		case Variant::NIL:
			return { Variant() };
		case Variant::BOOL:
			return { true, false };
		case Variant::INT:
			return { 7, 0, -3, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), -1, int64_t(4294967296) };
		case Variant::FLOAT:
			return { 2.5, 0.0, -0.0, nan, 1e300, -7.0 };
		case Variant::STRING:
			return { String("a%s"), String(), String("b") };
		case Variant::VECTOR2:
			return { Vector2(1, 2), Vector2(), Vector2(sample_nan, -0.0f) };
		case Variant::VECTOR2I:
			return { Vector2i(6, -7), Vector2i(), Vector2i(INT32_MIN, -1) };
		case Variant::RECT2:
			return { Rect2(1, 2, 3, 4), Rect2(1, 1, -2, -3) };
		case Variant::RECT2I:
			return { Rect2i(1, 2, 3, 4) };
		case Variant::VECTOR3:
			return { Vector3(1, 2, 3), Vector3() };
		case Variant::VECTOR3I:
			return { Vector3i(7, -7, 0), Vector3i(INT32_MIN, 2, -1) };
		case Variant::TRANSFORM2D:
			return { Transform2D(0.5, Vector2(3, 4)), Transform2D(Vector2(), Vector2(), Vector2(1, 1)) };
		case Variant::VECTOR4:
			return { Vector4(5, 5, 5, 5), Vector4() };
		case Variant::VECTOR4I:
			return { Vector4i(1, 2, 3, 4), Vector4i(0, 1, INT32_MIN, -1) };
		case Variant::PLANE:
			return { Plane(Vector3(0, 1, 0), 2), Plane() };
		case Variant::QUATERNION:
			return { Quaternion(1, 0, 0, 1), Quaternion() };
		case Variant::AABB:
			return { ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), ::AABB(Vector3(), Vector3(-1, 2, -3)) };
		case Variant::BASIS:
			return { Basis(Vector3(0, 1, 0), 0.5), singular };
		case Variant::TRANSFORM3D:
			return { Transform3D(Basis(Vector3(1, 0, 0), 0.3), Vector3(1, 2, 3)), Transform3D(singular, Vector3()) };
		case Variant::PROJECTION:
			return { Projection(Vector4(1, 2, 3, 4), Vector4(0, 1, 0, 0), Vector4(0, 0, 2, 0), Vector4(1, 0, 0, 1)) };
		case Variant::COLOR:
			return { Color(0.25, 0.5, 1, 1), Color(0, 0, 0, 1) };
		case Variant::STRING_NAME:
			return { StringName("ab"), StringName() };
		case Variant::NODE_PATH:
			return { NodePath("a/b:c") };
		case Variant::RID:
			return { RID::from_uint64(5) };
		case Variant::OBJECT:
			return { Variant(p_object), Variant((Object *)nullptr) };
		case Variant::CALLABLE:
			return { Callable(p_object, "free"), Callable() };
		case Variant::SIGNAL:
			return { Signal(p_object, "s"), Signal() };
		case Variant::DICTIONARY:
			return { dictionary, Dictionary() };
		case Variant::ARRAY:
			return { mixed, Array(), typed };
		case Variant::PACKED_BYTE_ARRAY:
			return { PackedByteArray({ 1, 255 }), PackedByteArray() };
		case Variant::PACKED_INT32_ARRAY:
			return { PackedInt32Array({ 1, INT32_MIN }), PackedInt32Array() };
		case Variant::PACKED_INT64_ARRAY:
			return { PackedInt64Array({ -1, 7 }) };
		case Variant::PACKED_FLOAT32_ARRAY:
			return { PackedFloat32Array({ 0.0f, 16777216.0f }) };
		case Variant::PACKED_FLOAT64_ARRAY:
			return { PackedFloat64Array({ 1.0, nan }) };
		case Variant::PACKED_STRING_ARRAY:
			return { PackedStringArray({ String("a"), String("ab") }) };
		case Variant::PACKED_VECTOR2_ARRAY:
			return { PackedVector2Array({ Vector2(1, 2), Vector2(-3, 4) }), PackedVector2Array() };
		case Variant::PACKED_VECTOR3_ARRAY:
			return { PackedVector3Array({ Vector3(1, 2, 3) }) };
		case Variant::PACKED_COLOR_ARRAY:
			return { PackedColorArray({ Color(0.25, 0.5, 1, 1) }) };
		case Variant::PACKED_VECTOR4_ARRAY:
			return { PackedVector4Array({ Vector4(5, 5, 5, 5) }) };
		default:
			return {};
	}
}

} // namespace

struct VariantOpTable : public ::testing::Test {
	Object *object = nullptr;
	void SetUp() override {
		static const bool registered = (ClassDB::register_class<OpTestObject>(), true);
		(void)registered;
		object = memnew(OpTestObject);
	}
	void TearDown() override { memdelete(object); }
};

// The table holds exactly the listed slots with their result types, each with all three forms, and
// every other slot is empty in all four arrays and answers invalid with a Nil result.
TEST_F(VariantOpTable, FilledSlotsAreExactlyTheCatalogue) {
	const char *expected[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX] = {};
	for (const CatalogueSlot &slot : catalogue) {
		int op = 0;
		while (op < Variant::OP_MAX && table_op_name(op) != slot.op) {
			op++;
		}
		const Variant::Type left = Variant::get_type_by_name(slot.left);
		const Variant::Type right = Variant::get_type_by_name(slot.right);
		ASSERT_LT(op, Variant::OP_MAX) << slot.op;
		ASSERT_LT(left, Variant::VARIANT_MAX) << slot.left;
		ASSERT_LT(right, Variant::VARIANT_MAX) << slot.right;
		ASSERT_EQ(expected[op][left][right], nullptr) << "listed twice: " << slot.op << " " << slot.left << " " << slot.right;
		expected[op][left][right] = slot.result;
	}

	const int counts[Variant::OP_MAX] = { 119, 119, 15, 14, 15, 14, 27, 12, 74, 33, 11, 11, 83, 4, 1, 1, 1, 1, 1, 1, 24, 25, 24, 39, 100 };
	int filled_total = 0;
	ReportCapture capture;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		int filled = 0;
		for (int left = 0; left < Variant::VARIANT_MAX; left++) {
			const Variant left_value = op_samples(Variant::Type(left), object)[0];
			for (int right = 0; right < Variant::VARIANT_MAX; right++) {
				const Variant::Operator o = Variant::Operator(op);
				const Variant::Type l = Variant::Type(left);
				const Variant::Type r = Variant::Type(right);
				const std::string where = table_op_name(op) + " " + table_type_name(left) + " " + table_type_name(right);
				const Variant::Type result = Variant::get_operator_return_type(o, l, r);
				const bool has_validated = Variant::get_validated_operator_evaluator(o, l, r) != nullptr;
				const bool has_pointer = Variant::get_ptr_operator_evaluator(o, l, r) != nullptr;

				Variant checked = String("stale");
				bool valid = true;
				Variant::evaluate(o, left_value, op_samples(r, object)[0], checked, valid);

				if (expected[op][left][right] == nullptr) {
					EXPECT_EQ(result, Variant::NIL) << where;
					EXPECT_FALSE(has_validated) << where;
					EXPECT_FALSE(has_pointer) << where;
					EXPECT_FALSE(valid) << where;
					EXPECT_EQ(checked.get_type(), Variant::NIL) << where;
					continue;
				}
				filled++;
				EXPECT_EQ(table_type_name(result), expected[op][left][right]) << where;
				EXPECT_TRUE(has_validated) << where;
				EXPECT_TRUE(has_pointer) << where;
				// A refusal leaves its message instead of a result.
				EXPECT_EQ(checked.get_type(), valid ? result : Variant::STRING) << where;
			}
		}
		EXPECT_EQ(filled, counts[op]) << table_op_name(op);
		filled_total += filled;
	}
	EXPECT_EQ(filled_total, 769);
}

// The validated and pointer forms compute what the checked form computes, for every slot and a few
// values of each operand type, edges included. Refusals are left out: there the forms differ by
// design.
TEST_F(VariantOpTable, ThreeFormsAgreeOnEverySlot) {
	ReportCapture capture;
	int compared = 0;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		for (int left = 0; left < Variant::VARIANT_MAX; left++) {
			for (int right = 0; right < Variant::VARIANT_MAX; right++) {
				const Variant::Operator o = Variant::Operator(op);
				if (Variant::get_operator_return_type(o, Variant::Type(left), Variant::Type(right)) == Variant::NIL) {
					continue;
				}
				for (const Variant &a : op_samples(Variant::Type(left), object)) {
					for (const Variant &b : op_samples(Variant::Type(right), object)) {
						const VariantOpForms forms = variant_op_run_forms(o, a, b);
						if (!forms.valid) {
							continue;
						}
						if (!forms.checked.hash_compare(forms.validated) || !forms.checked.hash_compare(forms.pointer)) {
							ADD_FAILURE() << table_op_name(op) << " " << a.stringify().utf8().get_data() << " " << b.stringify().utf8().get_data()
							              << ": checked " << forms.checked.stringify().utf8().get_data()
							              << ", validated " << forms.validated.stringify().utf8().get_data()
							              << ", pointer " << forms.pointer.stringify().utf8().get_data();
						}
						compared++;
					}
				}
			}
		}
	}
	EXPECT_GT(compared, 2000);
}

// The checked form computes before it replaces its result, so the result may be an operand.
TEST(VariantOp, CheckedResultMayBeAnOperand) {
	struct Case {
		Variant::Operator op;
		Variant left;
		Variant right;
		Variant expected;
	};
	Array one;
	one.push_back(1);
	Array two;
	two.push_back(2);
	Array both;
	both.push_back(1);
	both.push_back(2);
	const Case cases[] = {
		{ Variant::OP_ADD, 2, 3, 5 },
		{ Variant::OP_ADD, String("ab"), StringName("cd"), String("abcd") },
		{ Variant::OP_ADD, one, two, both },
		{ Variant::OP_ADD, PackedInt32Array({ 1 }), PackedInt32Array({ 2 }), PackedInt32Array({ 1, 2 }) },
		{ Variant::OP_MULTIPLY, Transform2D(0, Vector2(1, 0)), Vector2(1, 1), Vector2(2, 1) },
		{ Variant::OP_MODULE, String("<%s>"), 5, String("<5>") },
		{ Variant::OP_LESS, 1, 2, true },
	};
	for (const Case &c : cases) {
		Variant left = c.left;
		bool valid = false;
		Variant::evaluate(c.op, left, c.right, left, valid);
		EXPECT_TRUE(valid);
		EXPECT_TRUE(left.hash_compare(c.expected)) << left.stringify().utf8().get_data();

		Variant right = c.right;
		Variant::evaluate(c.op, c.left, right, right, valid);
		EXPECT_TRUE(right.hash_compare(c.expected)) << right.stringify().utf8().get_data();
	}
}

TEST(VariantOp, EmptySlotsAndBadNumbers) {
	ReportCapture capture;
	const Variant::Operator ops[] = { Variant::OP_ADD, Variant::OP_ADD, Variant::OP_MULTIPLY, Variant::OP_MODULE, Variant::OP_MODULE, Variant::OP_SUBTRACT, Variant::OP_IN, Variant::OP_IN };
	const Variant lefts[] = { 2, Vector2(), String("a"), 1.5, String("%s"), Array(), Vector2i(), 1 };
	const Variant rights[] = { String("a"), Vector2i(), 2, 1.0, RID(), Array(), PackedVector2Array(), PackedStringArray() };
	for (int i = 0; i < 8; i++) {
		Variant result = String("held");
		bool valid = true;
		Variant::evaluate(ops[i], lefts[i], rights[i], result, valid);
		EXPECT_FALSE(valid) << i;
		EXPECT_EQ(result.get_type(), Variant::NIL) << i;
	}
	EXPECT_EQ(capture.count(), 0u);

	// Operators of one operand have slots only with Nil on the right; scalars scale transforms only
	// from the right.
	EXPECT_NE(Variant::get_validated_operator_evaluator(Variant::OP_NEGATE, Variant::INT, Variant::NIL), nullptr);
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_NEGATE, Variant::INT, Variant::INT), nullptr);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MULTIPLY, Variant::TRANSFORM2D, Variant::INT), Variant::TRANSFORM2D);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MULTIPLY, Variant::INT, Variant::TRANSFORM2D), Variant::NIL);

	// Type numbers are compared unsigned, so a negative one fails too.
	EXPECT_EQ(Variant::get_ptr_operator_evaluator(Variant::OP_ADD, Variant::Type(-1), Variant::INT), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error.rfind("Index p_type_a = ", 0), 0u) << capture.reports[0].error;

	// Unregistering leaves the table filled.
	Variant::_unregister_variant_operators();
	EXPECT_EQ(int64_t(Variant::evaluate(Variant::OP_ADD, 2, 3)), 5);
}

// The truth of a value: false exactly for its type's zero, empty or identity value.
TEST_F(VariantOpTable, TruthTest) {
	struct Case {
		Variant value;
		bool truth;
	};
	Object *freed = memnew(OpTestObject);
	const Variant freed_value = freed;
	memdelete(freed);
	const Case cases[] = {
		{ Variant(), false },
		{ 0.0, false },
		{ std::numeric_limits<double>::quiet_NaN(), true },
		{ Color(0, 0, 0, 1), false },
		{ Color(0, 0, 0, 0), true },
		{ Quaternion(), false },
		{ Quaternion(0, 0, 0, 0), true },
		{ Transform2D(), false },
		{ Projection(), false },
		{ Array(), false },
		{ PackedFloat32Array(), false },
		{ PackedFloat32Array({ 0.0f }), true },
		{ freed_value, false },
		{ Variant(object), true },
		{ RID(), false },
		{ Callable(), false },
		{ Signal(), false },
		{ NodePath(""), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.booleanize(), c.truth) << c.value.stringify().utf8().get_data();
		EXPECT_EQ(bool(c.value), c.truth) << c.value.stringify().utf8().get_data();
	}
}

TEST(VariantOp, NamesAndBadOperatorNumbers) {
	const char *names[Variant::OP_MAX] = { "==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "unary-", "unary+", "%", "**", "<<", ">>", "&", "|", "^", "~", "and", "or", "xor", "not", "in" };
	for (int i = 0; i < Variant::OP_MAX; i++) {
		EXPECT_EQ(Variant::get_operator_name(Variant::Operator(i)), String(names[i])) << i;
	}

	ReportCapture capture;
	EXPECT_TRUE(Variant::get_operator_name(Variant::OP_MAX).is_empty());
	bool valid = true;
	Variant result = 7;
	Variant::evaluate(Variant::OP_MAX, 1, 2, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(result), 7);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_EQUAL, Variant::NIL, Variant::VARIANT_MAX), Variant::NIL);
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_MAX, Variant::NIL, Variant::NIL), nullptr);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Index p_op = 25 is out of bounds (OP_MAX = 25).");
	EXPECT_EQ(capture.reports[1].error, "Index p_op = 25 is out of bounds (Variant::OP_MAX = 25).");
	EXPECT_EQ(capture.reports[1].function, "evaluate");
	EXPECT_EQ(capture.reports[2].error, "Index p_type_b = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(capture.reports[3].error, "Index p_operator = 25 is out of bounds (Variant::OP_MAX = 25).");
}
