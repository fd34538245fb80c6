#include "core/variant/variant.h"

#include "core/object/class_db.h"

#include "tests/core/variant/variant_op_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const double compare_nan = std::numeric_limits<double>::quiet_NaN();

class OpCompareObject : public Object {
	OVCLASS(OpCompareObject, Object);
};

} // namespace

TEST(VariantOpCompare, EqualityTable) {
	struct Case {
		const char *what;
		Variant a;
		Variant b;
		const char *equal;
		const char *not_equal;
	};
	PackedFloat32Array with_nan;
	with_nan.push_back(float(compare_nan));
	PackedStringArray ab;
	ab.push_back("a");
	ab.push_back("b");
	PackedStringArray ba;
	ba.push_back("b");
	ba.push_back("a");
	const Case cases[] = {
		{ "int and float of one value", 1, 1.0, "true", "false" },
		{ "int rounded to the nearest float", int64_t(9007199254740993), 9007199254740992.0, "true", "false" },
		{ "ints compare exactly", int64_t(9007199254740993), int64_t(9007199254740992), "false", "true" },
		{ "NaN equals nothing", compare_nan, compare_nan, "false", "true" },
		{ "negative zero", -0.0, 0.0, "true", "false" },
		{ "bool and int have no slot", true, 1, "invalid", "invalid" },
		{ "Nil and Nil", Variant(), Variant(), "true", "false" },
		{ "Nil and zero", Variant(), 0, "false", "true" },
		{ "empty string and Nil", String(), Variant(), "false", "true" },
		{ "String and StringName", String("abc"), StringName("abc"), "true", "false" },
		{ "StringName and String", StringName("abc"), String("abc"), "true", "false" },
		{ "empty name and empty text", StringName(), String(), "true", "false" },
		{ "case matters", String("abc"), String("ABC"), "false", "true" },
		{ "String and NodePath have no slot", String("a"), NodePath("a"), "invalid", "invalid" },
		{ "Vector2 with NaN", Vector2(1, float(compare_nan)), Vector2(1, float(compare_nan)), "false", "true" },
		{ "Vector2 with signed zeros", Vector2(0.0, 1), Vector2(-0.0, 1), "true", "false" },
		{ "Vector2 and Vector2i have no slot", Vector2(1, 2), Vector2i(1, 2), "invalid", "invalid" },
		{ "colours have no tolerance", Color(1, 0, 0, 1), Color(1, 0, 0, 0.999), "false", "true" },
		{ "paths of one text", NodePath("a/b:c"), NodePath("a/b:c"), "true", "false" },
		{ "packed float with NaN", with_nan, with_nan, "false", "true" },
		{ "packed strings in order", ab, ab, "true", "false" },
		{ "packed strings out of order", ab, ba, "false", "true" },
		{ "empty packed arrays", PackedInt32Array(), PackedInt32Array(), "true", "false" },
		{ "packed arrays of two types", PackedByteArray(), PackedInt32Array(), "invalid", "invalid" },
		{ "null callables", Callable(), Callable(), "true", "false" },
		{ "signals of one object and name", Signal(ObjectID(uint64_t(5)), "a"), Signal(ObjectID(uint64_t(5)), "a"), "true", "false" },
		{ "signals of two names", Signal(ObjectID(uint64_t(5)), "a"), Signal(ObjectID(uint64_t(5)), "b"), "false", "true" },
		{ "arrays of equal elements", variant_op_array({ 1, 2 }), variant_op_array({ 1, 2 }), "true", "false" },
		{ "an int element is no float element", variant_op_array({ 1 }), variant_op_array({ 1.0 }), "false", "true" },
		{ "empty dictionaries", Dictionary(), Dictionary(), "true", "false" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(variant_op_outcome(Variant::OP_EQUAL, c.a, c.b), c.equal) << c.what;
		EXPECT_EQ(variant_op_outcome(Variant::OP_NOT_EQUAL, c.a, c.b), c.not_equal) << c.what;
	}
}

TEST(VariantOpCompare, ObjectsCompareAsLiveObjects) {
	OpCompareObject *object = memnew(OpCompareObject);
	const Variant held = object;
	const Variant again = object;
	EXPECT_EQ(variant_op_outcome(Variant::OP_EQUAL, held, again), "true");
	EXPECT_EQ(variant_op_outcome(Variant::OP_EQUAL, held, Variant()), "false");
	EXPECT_EQ(variant_op_outcome(Variant::OP_NOT_EQUAL, Variant(), held), "true");

	// The pointer form compares the stored pointers, whether or not the object still exists.
	Object *raw = object;
	Object *null_object = nullptr;
	bool same = false;
	Variant::get_ptr_operator_evaluator(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT)(&raw, &null_object, &same);
	EXPECT_FALSE(same);

	memdelete(object);
	EXPECT_EQ(variant_op_outcome(Variant::OP_EQUAL, held, Variant()), "true");
	EXPECT_EQ(variant_op_outcome(Variant::OP_EQUAL, Variant(), held), "true");
	EXPECT_EQ(variant_op_outcome(Variant::OP_EQUAL, held, Variant((Object *)nullptr)), "true");
	Variant::get_ptr_operator_evaluator(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT)(&raw, &raw, &same);
	EXPECT_TRUE(same);
}

TEST(VariantOpCompare, OrderingTable) {
	struct Case {
		const char *what;
		Variant a;
		Variant b;
		const char *less, *less_equal, *greater, *greater_equal;
	};
	const Case cases[] = {
		{ "int against float", 1, 1.5, "true", "true", "false", "false" },
		{ "int rounded to the nearest float", int64_t(9007199254740993), 9007199254740992.0, "false", "true", "false", "true" },
		{ "ints exactly", int64_t(9007199254740993), int64_t(9007199254740992), "false", "false", "true", "true" },
		{ "NaN against a number", compare_nan, 1.0, "false", "false", "false", "false" },
		{ "NaN against NaN", compare_nan, compare_nan, "false", "false", "false", "false" },
		{ "signed zeros", -0.0, 0.0, "false", "true", "false", "true" },
		{ "false before true", false, true, "true", "invalid", "false", "invalid" },
		{ "code points, upper case first", String("B"), String("a"), "true", "true", "false", "false" },
		{ "code points beyond ASCII", String::utf8("\xc3\xa9"), String("z"), "false", "false", "true", "true" },
		{ "a prefix orders first", String("ab"), String("abc"), "true", "true", "false", "false" },
		{ "two empty strings", String(), String(), "false", "true", "false", "true" },
		{ "names of one text", StringName("same"), StringName("same"), "false", "true", "false", "true" },
		{ "the empty name first", StringName(), StringName("x"), "true", "true", "false", "false" },
		{ "String against StringName", String("a"), StringName("a"), "invalid", "invalid", "invalid", "invalid" },
		{ "x decides", Vector2(1, 5), Vector2(2, 0), "true", "true", "false", "false" },
		{ "y decides", Vector2(1, 5), Vector2(1, 6), "true", "true", "false", "false" },
		{ "equal vectors", Vector2(1, 5), Vector2(1, 5), "false", "true", "false", "true" },
		{ "a NaN after the deciding x", Vector2(0, float(compare_nan)), Vector2(1, 0), "true", "true", "false", "false" },
		{ "a NaN in the deciding x", Vector2(float(compare_nan), 0), Vector2(1, 0), "false", "false", "false", "false" },
		{ "a NaN in the last component", Vector2(1, float(compare_nan)), Vector2(1, float(compare_nan)), "false", "false", "false", "false" },
		{ "signed zeros are equal components", Vector2(-0.0, 1), Vector2(0.0, 2), "true", "true", "false", "false" },
		{ "integer vectors are signed", Vector3i(-1, 0, 0), Vector3i(0, 0, 0), "true", "true", "false", "false" },
		{ "equal Vector4i", Vector4i(1, 2, 3, 4), Vector4i(1, 2, 3, 4), "false", "true", "false", "true" },
		{ "handles by id", RID::from_uint64(1), RID::from_uint64(2), "true", "true", "false", "false" },
		{ "colours have no order", Color(), Color(), "invalid", "invalid", "invalid", "invalid" },
		{ "rectangles have no order", Rect2(), Rect2(), "invalid", "invalid", "invalid", "invalid" },
		{ "Nil has no order", Variant(), Variant(), "invalid", "invalid", "invalid", "invalid" },
		{ "arrays element by element", variant_op_array({ 1, 2 }), variant_op_array({ 1, 3 }), "true", "true", "false", "false" },
		{ "a prefix array first", variant_op_array({ 1, 2 }), variant_op_array({ 1, 2, 0 }), "true", "true", "false", "false" },
		{ "array elements order by type first", variant_op_array({ 5 }), variant_op_array({ 1.0 }), "true", "true", "false", "false" },
		{ "a NaN element", variant_op_array({ compare_nan }), variant_op_array({ 1.0 }), "false", "true", "false", "true" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(variant_op_outcome(Variant::OP_LESS, c.a, c.b), c.less) << c.what;
		EXPECT_EQ(variant_op_outcome(Variant::OP_LESS_EQUAL, c.a, c.b), c.less_equal) << c.what;
		EXPECT_EQ(variant_op_outcome(Variant::OP_GREATER, c.a, c.b), c.greater) << c.what;
		EXPECT_EQ(variant_op_outcome(Variant::OP_GREATER_EQUAL, c.a, c.b), c.greater_equal) << c.what;
	}
}
