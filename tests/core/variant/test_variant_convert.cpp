// Reading values as native scalars, text, math values and handles: the integer and float rules of
// every width, the text conversions, the vector, rectangle and transform tables, colours and the
// default each target gives when its source has no rule.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/variant.h"
#include "tests/core/variant/variant_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct VariantConvertIntegerCase {
	const char *name;
	Variant source;
	int64_t as_int64;
	int32_t as_int32;
	int16_t as_int16;
	int8_t as_int8;
	uint64_t as_uint64;
	uint32_t as_uint32;
	uint16_t as_uint16;
	uint8_t as_uint8;
};

TEST(VariantConvert, IntegersOfEveryWidth) {
	const VariantConvertIntegerCase cases[] = {
		{ "true", Variant(true), 1, 1, 1, 1, 1, 1, 1, 1 },
		{ "false", Variant(false), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ "int keeps low bits", Variant(int64_t(4294967297LL)), 4294967297LL, 1, 1, 1, 4294967297ULL, 1, 1, 1 },
		{ "int 70000", Variant(70000), 70000, 70000, 4464, 0x70, 70000, 70000, 4464, 0x70 },
		{ "int 200", Variant(200), 200, 200, 200, -56, 200, 200, 200, 200 },
		{ "int 300", Variant(300), 300, 300, 300, 44, 300, 300, 300, 44 },
		{ "int -1", Variant(-1), -1, -1, -1, -1, UINT64_MAX, UINT32_MAX, UINT16_MAX, UINT8_MAX },
		{ "float truncates toward zero", Variant(-2.7), -2, -2, -2, -2, uint64_t(-2LL), uint32_t(-2), uint16_t(-2), uint8_t(-2) },
		{ "float 2.7", Variant(2.7), 2, 2, 2, 2, 2, 2, 2, 2 },
		{ "float 300.5", Variant(300.5), 300, 300, 300, 44, 300, 300, 300, 44 },
		// unsigned int truncates through 64 bits, the narrower targets through 32 bits.
		{ "float 3e9", Variant(3000000000.0), 3000000000LL, INT32_MIN, 0, 0, 3000000000ULL, 3000000000U, 0, 0 },
		{ "float 2^63 is exact unsigned", Variant(9223372036854775808.0), INT64_MIN, INT32_MIN, 0, 0, 9223372036854775808ULL, 0, 0, 0 },
		{ "float NaN", Variant(std::nan("")), INT64_MIN, INT32_MIN, 0, 0, 9223372036854775808ULL, 0, 0, 0 },
		{ "float infinity", Variant(std::numeric_limits<double>::infinity()), INT64_MIN, INT32_MIN, 0, 0, 9223372036854775808ULL, 0, 0, 0 },
		{ "text stops at the full stop", Variant("12.9"), 12, 12, 12, 12, 12, 12, 12, 12 },
		{ "text skips non-digits", Variant("1e5"), 15, 15, 15, 15, 15, 15, 15, 15 },
		{ "text of letters", Variant("abc"), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ "text 70000", Variant("70000"), 70000, 70000, 4464, 0x70, 70000, 70000, 4464, 0x70 },
		{ "no rule: Vector2", Variant(Vector2(3, 4)), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ "no rule: Nil", Variant(), 0, 0, 0, 0, 0, 0, 0, 0 },
	};
	for (const VariantConvertIntegerCase &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(variant_as<long long>(c.source), c.as_int64);
		EXPECT_EQ(variant_as<long>(c.source), c.as_int64);
		EXPECT_EQ(variant_as<int>(c.source), c.as_int32);
		EXPECT_EQ(variant_as<short>(c.source), c.as_int16);
		EXPECT_EQ(variant_as<signed char>(c.source), c.as_int8);
		EXPECT_EQ(variant_as<unsigned long long>(c.source), c.as_uint64);
		EXPECT_EQ(variant_as<unsigned int>(c.source), c.as_uint32);
		EXPECT_EQ(variant_as<char32_t>(c.source), char32_t(c.as_uint32));
		EXPECT_EQ(variant_as<unsigned short>(c.source), c.as_uint16);
		EXPECT_EQ(variant_as<unsigned char>(c.source), c.as_uint8);
	}
}

TEST(VariantConvert, UnsignedValuesBeyondTheSignedRangeReadBackNegative) {
	const Variant v(uint64_t(18446744073709551615ULL));
	EXPECT_EQ(v.get_type(), Variant::INT);
	EXPECT_EQ(variant_as<int64_t>(v), -1);
	EXPECT_EQ(variant_as<uint64_t>(v), 18446744073709551615ULL);
}

TEST(VariantConvert, Floats) {
	struct Case {
		const char *name;
		Variant source;
		double as_double;
		float as_float;
	};
	const Case cases[] = {
		{ "bool", Variant(true), 1.0, 1.0f },
		{ "int rounds to nearest float", Variant(16777217), 16777217.0, 16777216.0f },
		{ "float narrows to nearest", Variant(0.1), 0.1, 0.1f },
		{ "text with exponent", Variant("1e5"), 100000.0, 100000.0f },
		{ "text with blanks and trailing letters", Variant("  3.5abc"), 3.5, 3.5f },
		{ "no rule: Color", Variant(Color(1, 1, 1)), 0.0, 0.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(variant_as<double>(c.source), c.as_double);
		EXPECT_EQ(variant_as<float>(c.source), c.as_float);
	}
}

TEST(VariantConvert, ObjectIdFromIntOnly) {
	EXPECT_EQ(uint64_t(variant_as<ObjectID>(Variant(int64_t(-5)))), uint64_t(-5LL));
	EXPECT_TRUE(variant_as<ObjectID>(Variant("5")).is_null());
	EXPECT_TRUE(variant_as<ObjectID>(Variant(5.0)).is_null());
}

TEST(VariantConvert, NamesAndPathsDoNotConvertIntoEachOther) {
	EXPECT_EQ(variant_as<StringName>(Variant(String("abc"))), StringName("abc"));
	EXPECT_EQ(variant_as<StringName>(Variant(StringName("abc"))), StringName("abc"));
	EXPECT_EQ(variant_as<StringName>(Variant(NodePath("a/b"))), StringName());
	EXPECT_EQ(variant_as<StringName>(Variant(5)), StringName());

	EXPECT_EQ(variant_as<NodePath>(Variant(String("a/b:c"))), NodePath("a/b:c"));
	EXPECT_EQ(variant_as<NodePath>(Variant(NodePath("a/b"))), NodePath("a/b"));
	EXPECT_TRUE(variant_as<NodePath>(Variant(StringName("a"))).is_empty());
}

TEST(VariantConvert, VectorTable) {
	// Sources in the order of the rows; each row gives the six targets.
	const Variant sources[] = {
		Variant(Vector2(1.5f, -2.5f)),
		Variant(Vector2i(3, -4)),
		Variant(Vector3(1.5f, -2.5f, 3.5f)),
		Variant(Vector3i(16777217, 1, -7)),
		Variant(Vector4(1.5f, -2.5f, 3.5f, -4.5f)),
		Variant(Vector4i(16777217, 2, 3, 4)),
		Variant(Color(1, 2, 3, 4)),
	};
	const Vector2 v2[] = { { 1.5f, -2.5f }, { 3, -4 }, { 1.5f, -2.5f }, { 16777216.0f, 1 }, { 1.5f, -2.5f }, { 16777216.0f, 2 }, {} };
	const Vector2i v2i[] = { { 1, -2 }, { 3, -4 }, { 1, -2 }, { 16777216, 1 }, { 1, -2 }, { 16777216, 2 }, {} };
	const Vector3 v3[] = { { 1.5f, -2.5f, 0 }, { 3, -4, 0 }, { 1.5f, -2.5f, 3.5f }, { 16777216.0f, 1, -7 }, { 1.5f, -2.5f, 3.5f }, { 16777216.0f, 2, 3 }, {} };
	const Vector3i v3i[] = { { 1, -2, 0 }, { 3, -4, 0 }, { 1, -2, 3 }, { 16777217, 1, -7 }, { 1, -2, 3 }, { 16777217, 2, 3 }, {} };
	const Vector4 v4[] = { { 1.5f, -2.5f, 0, 0 }, { 3, -4, 0, 0 }, { 1.5f, -2.5f, 3.5f, 0 }, { 16777216.0f, 1, -7, 0 }, { 1.5f, -2.5f, 3.5f, -4.5f }, { 16777216.0f, 2, 3, 4 }, {} };
	const Vector4i v4i[] = { { 1, -2, 0, 0 }, { 3, -4, 0, 0 }, { 1, -2, 3, 0 }, { 16777217, 1, -7, 0 }, { 1, -2, 3, -4 }, { 16777217, 2, 3, 4 }, {} };
	for (size_t i = 0; i < std::size(sources); i++) {
		SCOPED_TRACE(Variant::get_type_name(sources[i].get_type()).utf8().get_data());
		EXPECT_EQ(variant_as<Vector2>(sources[i]), v2[i]);
		EXPECT_EQ(variant_as<Vector2i>(sources[i]), v2i[i]);
		EXPECT_EQ(variant_as<Vector3>(sources[i]), v3[i]);
		EXPECT_EQ(variant_as<Vector3i>(sources[i]), v3i[i]);
		EXPECT_EQ(variant_as<Vector4>(sources[i]), v4[i]);
		EXPECT_EQ(variant_as<Vector4i>(sources[i]), v4i[i]);
	}
}

TEST(VariantConvert, NonFiniteComponentsTruncateToTheMinimum) {
	const Vector2i v = Variant(Vector2(std::nanf(""), 1e20f));
	EXPECT_EQ(v, Vector2i(INT32_MIN, INT32_MIN));
	const Rect2i r = Variant(Rect2(-1.9f, 1.9f, std::numeric_limits<float>::infinity(), 2));
	EXPECT_EQ(r, Rect2i(-1, 1, INT32_MIN, 2));
}

TEST(VariantConvert, RectanglesPlanesAndBoxes) {
	EXPECT_EQ(variant_as<Rect2>(Variant(Rect2i(1, 2, 3, 4))), Rect2(1, 2, 3, 4));
	EXPECT_EQ(variant_as<Rect2i>(Variant(Rect2(1.9f, -2.9f, 3.5f, 4))), Rect2i(1, -2, 3, 4));
	EXPECT_EQ(variant_as<Rect2>(Variant(Vector4(1, 2, 3, 4))), Rect2());

	EXPECT_EQ(variant_as<Plane>(Variant(Plane(Vector3(0, 1, 0), 2))), Plane(Vector3(0, 1, 0), 2));
	EXPECT_EQ(variant_as<Plane>(Variant(Vector4(0, 1, 0, 2))), Plane());
	const AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
	EXPECT_EQ(variant_as<AABB>(Variant(box)), box);
	EXPECT_EQ(variant_as<AABB>(Variant(Rect2(1, 2, 3, 4))), AABB());
}

TEST(VariantConvert, TransformsBasesAndRotations) {
	const Transform2D t2(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	const Transform3D t3 = Variant(t2);
	EXPECT_EQ(t3.basis.get_column(0), Vector3(1, 2, 0));
	EXPECT_EQ(t3.basis.get_column(1), Vector3(3, 4, 0));
	EXPECT_EQ(t3.basis.get_column(2), Vector3(0, 0, 1));
	EXPECT_EQ(t3.origin, Vector3(5, 6, 0));
	EXPECT_EQ(variant_as<Transform2D>(Variant(t3)), t2);

	EXPECT_EQ(variant_as<Quaternion>(Variant(t2)), Quaternion());
	EXPECT_EQ(variant_as<Basis>(Variant(t2)), Basis());

	const Quaternion q(Vector3(0, 1, 0), 0.5f);
	const Basis from_q = Variant(q);
	Basis expected;
	expected.set_quaternion(q);
	EXPECT_EQ(from_q, expected);
	EXPECT_EQ(variant_as<Transform3D>(Variant(q)), Transform3D(expected, Vector3()));
	EXPECT_EQ(variant_as<Quaternion>(Variant(Transform3D(expected, Vector3(1, 2, 3)))), expected.get_quaternion());
	EXPECT_EQ(variant_as<Basis>(Variant(Transform3D(expected, Vector3(1, 2, 3)))), expected);

	const Transform3D moved(Basis(), Vector3(1, 2, 3));
	EXPECT_EQ(variant_as<Projection>(Variant(moved)), Projection(moved));
	EXPECT_EQ(variant_as<Transform3D>(Variant(Projection(moved))), moved);
	EXPECT_EQ(variant_as<Projection>(Variant(t2)), Projection(t3));

	// Without a rule: the identities.
	EXPECT_EQ(variant_as<Transform2D>(Variant(5)), Transform2D());
	EXPECT_EQ(variant_as<Transform3D>(Variant(Vector3())), Transform3D());
	EXPECT_EQ(variant_as<Projection>(Variant("x")), Projection());
	EXPECT_EQ(variant_as<Quaternion>(Variant(Projection())), Quaternion());
}

TEST(VariantConvert, Colours) {
	EXPECT_EQ(variant_as<Color>(Variant(int64_t(4278190335LL))), Color(1, 0, 0, 1));
	EXPECT_EQ(variant_as<Color>(Variant(-1)), Color(1, 1, 1, 1));
	EXPECT_EQ(variant_as<Color>(Variant("#00ff00")), Color(0, 1, 0, 1));
	EXPECT_EQ(variant_as<Color>(Variant("red")), Color::named("red"));
	EXPECT_EQ(variant_as<Color>(Variant(Vector4(1, 1, 1, 1))), Color(0, 0, 0, 1));

	ReportCapture capture;
	EXPECT_EQ(variant_as<Color>(Variant("no such colour")), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid color name: no such colour.");
}

TEST(VariantConvert, HandlesAndCallables) {
	const RID rid = RID::from_uint64(77);
	EXPECT_EQ(variant_as<RID>(Variant(rid)), rid);
	EXPECT_EQ(variant_as<RID>(Variant(77)), RID());
	EXPECT_EQ(variant_as<Object *>(Variant(5)), nullptr);

	const Callable callable(ObjectID(uint64_t(12)), StringName("method"));
	const Callable back = Variant(callable);
	EXPECT_TRUE(back == callable);
	EXPECT_EQ(uint64_t(back.get_object_id()), 12u);
	EXPECT_TRUE(variant_as<Callable>(Variant(5)).is_null());

	const Signal signal(ObjectID(uint64_t(9)), StringName("changed"));
	const Signal signal_back = Variant(signal);
	EXPECT_EQ(signal_back.get_name(), StringName("changed"));
	EXPECT_EQ(uint64_t(signal_back.get_object_id()), 9u);
	EXPECT_TRUE(variant_as<Signal>(Variant(callable)).is_null());
}

// Answers "get_rid" itself, with a handle or (when asked to) with a value of another type.
class VariantConvertRidHolder : public Object {
	OVCLASS(VariantConvertRidHolder, Object);

public:
	static inline int calls = 0;
	RID rid;
	bool answer_with_int = false;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		calls++;
		if (p_method == StringName("get_rid")) {
			r_error.error = Callable::CallError::CALL_OK;
			return answer_with_int ? Variant(5) : Variant(rid);
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

TEST(VariantConvert, ObjectsAreAskedForTheirHandle) {
	VariantConvertRidHolder *holder = memnew(VariantConvertRidHolder);
	holder->rid = RID::from_uint64(31);
	const Variant value(holder);
	EXPECT_EQ(variant_as<RID>(value), RID::from_uint64(31));
	holder->answer_with_int = true;
	EXPECT_EQ(variant_as<RID>(value), RID());
	EXPECT_EQ(variant_as<Object *>(value), holder);
	EXPECT_EQ(uint64_t(variant_as<ObjectID>(value)), uint64_t(holder->get_instance_id()));

	// A plain object has no "get_rid": the call fails and gives the empty handle without a report.
	Object *plain = memnew(Object);
	{
		ReportCapture capture;
		EXPECT_EQ(variant_as<RID>(Variant(plain)), RID());
		EXPECT_EQ(capture.count(), 0u);
	}
	memdelete(plain);

	// A freed object is never called, and keeps its id.
	const ObjectID id = holder->get_instance_id();
	memdelete(holder);
	VariantConvertRidHolder::calls = 0;
	EXPECT_EQ(variant_as<RID>(value), RID());
	EXPECT_EQ(VariantConvertRidHolder::calls, 0);
	EXPECT_EQ(variant_as<ObjectID>(value), id);
}

TEST(VariantConvert, ValidatedObjectTellsFreedFromNull) {
	bool previously_freed = true;
	EXPECT_EQ(Variant((Object *)nullptr).get_validated_object_with_check(previously_freed), nullptr);
	EXPECT_FALSE(previously_freed);
	previously_freed = true;
	EXPECT_EQ(Variant(5).get_validated_object_with_check(previously_freed), nullptr);
	EXPECT_FALSE(previously_freed);

	Object *object = memnew(Object);
	const Variant value(object);
	EXPECT_EQ(value.get_validated_object_with_check(previously_freed), object);
	EXPECT_FALSE(previously_freed);
	memdelete(object);
	EXPECT_EQ(value.get_validated_object_with_check(previously_freed), nullptr);
	EXPECT_TRUE(previously_freed);
}

TEST(VariantConvert, ReadingLeavesTheSourceUnchanged) {
	const Variant text("42");
	(void)variant_as<int>(text);
	(void)variant_as<Vector2>(text);
	(void)variant_as<Color>(text);
	EXPECT_EQ(text.get_type(), Variant::STRING);
	EXPECT_EQ(variant_as<int>(text), 42);
}

} // namespace
