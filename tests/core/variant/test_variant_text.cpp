// The text form of every type, the quoted form of container elements, and the depth guard and cycle cut
// of containers that hold themselves.

#include "core/variant/variant.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(VariantText, EveryScalarAndMathType) {
	struct Case {
		const char *name;
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ "Nil", Variant(), "<null>" },
		{ "true", Variant(true), "true" },
		{ "false", Variant(false), "false" },
		{ "int", Variant(1), "1" },
		{ "negative int", Variant(-42), "-42" },
		{ "int minimum", Variant(INT64_MIN), "-9223372036854775808" },
		{ "integral float", Variant(1.0), "1.0" },
		{ "float", Variant(2.5), "2.5" },
		{ "negative float", Variant(-0.25), "-0.25" },
		{ "String is unquoted", Variant("x \"y\""), "x \"y\"" },
		{ "StringName is unquoted", Variant(StringName("name")), "name" },
		{ "empty StringName", Variant(StringName()), "" },
		{ "NodePath", Variant(NodePath("a/b:c")), "a/b:c" },
		{ "Vector2", Variant(Vector2(1, 2.5f)), "(1.0, 2.5)" },
		{ "Vector2i", Variant(Vector2i(1, -2)), "(1, -2)" },
		{ "Rect2", Variant(Rect2(1, 2, 3, 4)), "[P: (1.0, 2.0), S: (3.0, 4.0)]" },
		{ "RID", Variant(RID::from_uint64(1234567890123ULL)), "RID(1234567890123)" },
		{ "RID with bit 63", Variant(RID::from_uint64(0x8000000000000000ULL)), "RID(9223372036854775808)" },
		{ "null object", Variant((Object *)nullptr), "<Object#null>" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.value.stringify(), String(c.text));
		EXPECT_EQ(String(c.value), String(c.text));
	}

	// The math types use their own text forms.
	const Variant math[] = {
		Variant(Vector3(1, 2, 3)),
		Variant(Vector3i(1, 2, 3)),
		Variant(Vector4(1, 2, 3, 4)),
		Variant(Vector4i(1, 2, 3, 4)),
		Variant(Rect2i(1, 2, 3, 4)),
		Variant(Transform2D()),
		Variant(Plane(Vector3(0, 1, 0), 2)),
		Variant(Quaternion()),
		Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))),
		Variant(Basis()),
		Variant(Transform3D()),
		Variant(Projection()),
		Variant(Color(0.5f, 0.25f, 1, 1)),
	};
	EXPECT_EQ(math[0].stringify(), String(Vector3(1, 2, 3)));
	EXPECT_EQ(math[1].stringify(), String(Vector3i(1, 2, 3)));
	EXPECT_EQ(math[2].stringify(), String(Vector4(1, 2, 3, 4)));
	EXPECT_EQ(math[3].stringify(), String(Vector4i(1, 2, 3, 4)));
	EXPECT_EQ(math[4].stringify(), String(Rect2i(1, 2, 3, 4)));
	EXPECT_EQ(math[5].stringify(), String(Transform2D()));
	EXPECT_EQ(math[6].stringify(), String(Plane(Vector3(0, 1, 0), 2)));
	EXPECT_EQ(math[7].stringify(), String(Quaternion()));
	EXPECT_EQ(math[8].stringify(), String(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))));
	EXPECT_EQ(math[9].stringify(), String(Basis()));
	EXPECT_EQ(math[10].stringify(), String(Transform3D()));
	EXPECT_EQ(math[11].stringify(), String(Projection()));
	EXPECT_EQ(math[12].stringify(), String(Color(0.5f, 0.25f, 1, 1)));
}

TEST(VariantText, ContainersQuoteAndEscapeTheirTexts) {
	Array array;
	array.push_back("x");
	array.push_back(StringName("b"));
	array.push_back(NodePath("c/d"));
	array.push_back("say \"hi\"\n");
	array.push_back(1);
	array.push_back(Variant());
	EXPECT_EQ(Variant(array).stringify(), "[\"x\", &\"b\", ^\"c/d\", \"say \\\"hi\\\"\\n\", 1, <null>]");

	Dictionary dictionary;
	dictionary["a"] = 1;
	dictionary[StringName("n")] = "v";
	dictionary[2] = Array();
	EXPECT_EQ(Variant(dictionary).stringify(), "{ \"a\": 1, &\"n\": \"v\", 2: [] }");

	EXPECT_EQ(Variant(Array()).stringify(), "[]");
	EXPECT_EQ(Variant(Dictionary()).stringify(), "{  }");
}

TEST(VariantText, PackedArrays) {
	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(255);
	PackedInt64Array int64s;
	int64s.push_back(-5);
	PackedFloat32Array floats;
	floats.push_back(1.0f);
	floats.push_back(0.5f);
	PackedStringArray strings;
	strings.push_back("a\"b");
	strings.push_back("");
	PackedVector2Array vectors;
	vectors.push_back(Vector2(1, 2));
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0));

	EXPECT_EQ(Variant(bytes).stringify(), "[0, 255]");
	EXPECT_EQ(Variant(int64s).stringify(), "[-5]");
	EXPECT_EQ(Variant(floats).stringify(), "[1.0, 0.5]");
	EXPECT_EQ(Variant(strings).stringify(), "[\"a\\\"b\", \"\"]");
	EXPECT_EQ(Variant(vectors).stringify(), "[(1.0, 2.0)]");
	EXPECT_EQ(Variant(colors).stringify(), "[" + String(Color(1, 0, 0)) + "]");
	EXPECT_EQ(Variant(PackedInt32Array()).stringify(), "[]");
	EXPECT_EQ(Variant(PackedVector4Array()).stringify(), "[]");
}

TEST(VariantText, QuotedFormOfSingleValues) {
	EXPECT_EQ(stringify_variant_clean(Variant("q"), 0), "\"q\"");
	EXPECT_EQ(stringify_variant_clean(Variant(StringName("q")), 0), "&\"q\"");
	EXPECT_EQ(stringify_variant_clean(Variant(NodePath("/root")), 0), "^\"/root\"");
	EXPECT_EQ(stringify_variant_clean(Variant(7), 0), "7");
}

int variant_text_test_leading(const String &p_text, char32_t p_char) {
	int count = 0;
	while (count < p_text.length() && p_text[count] == p_char) {
		count++;
	}
	return count;
}

TEST(VariantText, SelfContainingArrayStopsAtTheDepthLimit) {
	Array array;
	array.push_back(array);
	ReportCapture capture;
	const String text = Variant(array).stringify();
	// 101 levels opened, then the placeholder.
	String expected;
	for (int i = 0; i < 101; i++) {
		expected += "[";
	}
	expected += "[...]";
	for (int i = 0; i < 101; i++) {
		expected += "]";
	}
	EXPECT_EQ(text, expected);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Maximum array recursion reached!");
	EXPECT_EQ(capture.reports[0].error, "Condition \"recursion_count > 100\" is true. Returning: \"[...]\"");
	array.clear();
}

TEST(VariantText, SelfContainingDictionaryStopsAtTheDepthLimit) {
	Dictionary dictionary;
	dictionary["self"] = dictionary;
	ReportCapture capture;
	const String text = Variant(dictionary).stringify();
	String expected;
	for (int i = 0; i < 101; i++) {
		expected += "{ \"self\": ";
	}
	expected += "{ ... }";
	for (int i = 0; i < 101; i++) {
		expected += " }";
	}
	EXPECT_EQ(text, expected);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Maximum dictionary recursion reached!");
	dictionary.clear();
}

// Holding itself twice would double the text at every level down to the limit; the second occurrence of a
// cycle at one depth is written as the placeholder instead.
TEST(VariantText, ArrayHoldingItselfTwiceFinishesFast) {
	Array array;
	array.push_back(array);
	array.push_back(array);
	ReportCapture capture;
	const auto start = std::chrono::steady_clock::now();
	const String text = Variant(array).stringify();
	const auto elapsed = std::chrono::steady_clock::now() - start;
	EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 2);
	EXPECT_EQ(variant_text_test_leading(text, '['), 102);
	EXPECT_LT(text.length(), 2000);
	EXPECT_TRUE(text.ends_with(", [...]]"));
	// A second text walk starts afresh and gives the same text.
	EXPECT_EQ(Variant(array).stringify(), text);
	array.clear();
}

TEST(VariantText, SharedContainersOutsideCyclesPrintInFull) {
	Array inner;
	inner.push_back(1);
	Array outer;
	outer.push_back(inner);
	outer.push_back(inner);
	EXPECT_EQ(Variant(outer).stringify(), "[[1], [1]]");
}

} // namespace
