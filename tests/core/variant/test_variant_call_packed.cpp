#include "core/variant/variant_call.h"

#include "core/math/color.h"
#include "tests/core/variant/container_call_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// A named namespace: the test files of this folder are compiled together.
namespace variant_call_packed_test {

constexpr Variant::Type BOOL = Variant::BOOL;
constexpr Variant::Type INT = Variant::INT;
constexpr Variant::Type FLOAT = Variant::FLOAT;
constexpr Variant::Type STRING = Variant::STRING;
constexpr Variant::Type BYTES = Variant::PACKED_BYTE_ARRAY;

using container_call_test::MethodRow;
using container_call_test::NO_RESULT;

// The element type as scripts see it, per packed array type.
Variant::Type element_type_of(Variant::Type p_array) {
	switch (p_array) {
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			return INT;
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			return FLOAT;
		case Variant::PACKED_STRING_ARRAY:
			return STRING;
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant::VECTOR2;
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant::VECTOR3;
		case Variant::PACKED_COLOR_ARRAY:
			return Variant::COLOR;
		default:
			return Variant::VECTOR4;
	}
}

// get, set and the common family of one type, in the order its method list shows.
std::vector<MethodRow> common_rows(Variant::Type p_array) {
	const Variant::Type E = element_type_of(p_array);
	const Variant::Type P = p_array;
	std::vector<MethodRow> rows = {
		{ "get", { INT }, {}, E, true },
		{ "set", { INT, E }, {}, NO_RESULT, false },
		{ "size", {}, {}, INT, true },
		{ "is_empty", {}, {}, BOOL, true },
		{ "push_back", { E }, {}, BOOL, false },
		{ "append", { E }, {}, BOOL, false },
		{ "append_array", { P }, {}, NO_RESULT, false },
		{ "remove_at", { INT }, {}, NO_RESULT, false },
		{ "insert", { INT, E }, {}, INT, false },
		{ "fill", { E }, {}, NO_RESULT, false },
		{ "resize", { INT }, {}, INT, false },
		{ "clear", {}, {}, NO_RESULT, false },
		{ "has", { E }, {}, BOOL, true },
		{ "reverse", {}, {}, NO_RESULT, false },
		{ "slice", { INT, INT }, { 2147483647 }, P, true },
	};
	if (p_array != BYTES) {
		rows.push_back({ "to_byte_array", {}, {}, BYTES, true });
	}
	const std::vector<MethodRow> rest = {
		{ "sort", {}, {}, NO_RESULT, false },
		{ "bsearch", { E, BOOL }, { true }, INT, false },
		{ "duplicate", {}, {}, P, false },
		{ "find", { E, INT }, { 0 }, INT, true },
		{ "rfind", { E, INT }, { -1 }, INT, true },
		{ "count", { E }, {}, INT, true },
	};
	rows.insert(rows.end(), rest.begin(), rest.end());
	return rows;
}

// The byte array's own methods after its family.
std::vector<MethodRow> byte_rows() {
	return {
		{ "get_string_from_ascii", {}, {}, STRING, true },
		{ "get_string_from_utf8", {}, {}, STRING, true },
		{ "get_string_from_utf16", {}, {}, STRING, true },
		{ "get_string_from_utf32", {}, {}, STRING, true },
		{ "get_string_from_wchar", {}, {}, STRING, true },
		{ "hex_encode", {}, {}, STRING, true },
		{ "compress", { INT }, { 0 }, BYTES, true },
		{ "decompress", { INT, INT }, { 0 }, BYTES, true },
		{ "decompress_dynamic", { INT, INT }, { 0 }, BYTES, true },
		{ "decode_u8", { INT }, {}, INT, true },
		{ "decode_s8", { INT }, {}, INT, true },
		{ "decode_u16", { INT }, {}, INT, true },
		{ "decode_s16", { INT }, {}, INT, true },
		{ "decode_u32", { INT }, {}, INT, true },
		{ "decode_s32", { INT }, {}, INT, true },
		{ "decode_u64", { INT }, {}, INT, true },
		{ "decode_s64", { INT }, {}, INT, true },
		{ "decode_half", { INT }, {}, FLOAT, true },
		{ "decode_float", { INT }, {}, FLOAT, true },
		{ "decode_double", { INT }, {}, FLOAT, true },
		{ "has_encoded_var", { INT, BOOL }, { false }, BOOL, true },
		{ "decode_var", { INT, BOOL }, { false }, Variant::NIL, true },
		{ "decode_var_size", { INT, BOOL }, { false }, INT, true },
		{ "to_int32_array", {}, {}, Variant::PACKED_INT32_ARRAY, true },
		{ "to_int64_array", {}, {}, Variant::PACKED_INT64_ARRAY, true },
		{ "to_float32_array", {}, {}, Variant::PACKED_FLOAT32_ARRAY, true },
		{ "to_float64_array", {}, {}, Variant::PACKED_FLOAT64_ARRAY, true },
		{ "encode_u8", { INT, INT }, {}, NO_RESULT, false },
		{ "encode_s8", { INT, INT }, {}, NO_RESULT, false },
		{ "encode_u16", { INT, INT }, {}, NO_RESULT, false },
		{ "encode_s16", { INT, INT }, {}, NO_RESULT, false },
		{ "encode_u32", { INT, INT }, {}, NO_RESULT, false },
		{ "encode_s32", { INT, INT }, {}, NO_RESULT, false },
		{ "encode_u64", { INT, INT }, {}, NO_RESULT, false },
		{ "encode_s64", { INT, INT }, {}, NO_RESULT, false },
		{ "encode_half", { INT, FLOAT }, {}, NO_RESULT, false },
		{ "encode_float", { INT, FLOAT }, {}, NO_RESULT, false },
		{ "encode_double", { INT, FLOAT }, {}, NO_RESULT, false },
		{ "encode_var", { INT, Variant::NIL, BOOL }, { false }, INT, false },
	};
}

const Variant::Type PACKED_TYPES[] = {
	Variant::PACKED_BYTE_ARRAY,
	Variant::PACKED_INT32_ARRAY,
	Variant::PACKED_INT64_ARRAY,
	Variant::PACKED_FLOAT32_ARRAY,
	Variant::PACKED_FLOAT64_ARRAY,
	Variant::PACKED_STRING_ARRAY,
	Variant::PACKED_VECTOR2_ARRAY,
	Variant::PACKED_VECTOR3_ARRAY,
	Variant::PACKED_COLOR_ARRAY,
	Variant::PACKED_VECTOR4_ARRAY,
};

template <typename T>
Variant packed(std::initializer_list<T> p_values) {
	return Variant(Vector<T>(p_values));
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

// One call of a family method and what it must give.
struct FamilyCase {
	Variant base;
	const char *method;
	std::vector<Variant> args;
	Variant result; // Nil for methods without one
	Variant after; // Nil when the base must stay as it was
};

// Every packed type lists get, set and its family (the byte array its own methods after it), each
// record with its flags, argument types, defaults and result.
TEST(VariantCallPacked, TablesAndOrder) {
	for (Variant::Type type : PACKED_TYPES) {
		std::vector<MethodRow> rows = common_rows(type);
		if (type == BYTES) {
			const std::vector<MethodRow> own = byte_rows();
			rows.insert(rows.end(), own.begin(), own.end());
		}
		SCOPED_TRACE(container_call_test::text_of(Variant::get_type_name(type)));
		container_call_test::expect_method_table(type, rows);
	}
}

// get answers in range in all three forms, and out of range reports its own body and gives the
// element's zero (opaque black for colours), never Nil.
TEST(VariantCallPacked, GetInRangeAndFallbacks) {
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(packed<uint8_t>({ 1, 2, 3 }), "get", { 2 }).result, 3));
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(packed<float>({ 0.1f }), "get", { 0 }).result, double(0.1f)));

	struct Case {
		Variant base;
		int64_t index;
		Variant fallback;
		const char *function;
	};
	const Case cases[] = {
		{ packed<uint8_t>({ 1, 2, 3 }), -1, 0, "func_PackedByteArray_get" },
		{ packed<int32_t>({}), 0, 0, "func_PackedInt32Array_get" },
		{ packed<int64_t>({ 5 }), 1, 0, "func_PackedInt64Array_get" },
		{ packed<float>({}), 0, 0.0, "func_PackedFloat32Array_get" },
		{ packed<double>({}), 0, 0.0, "func_PackedFloat64Array_get" },
		{ packed<String>({}), 0, String(), "func_PackedStringArray_get" },
		{ packed<Vector2>({}), 0, Vector2(), "func_PackedVector2Array_get" },
		{ packed<Vector3>({}), 7, Vector3(), "func_PackedVector3Array_get" },
		{ packed<Color>({}), 0, Color(0, 0, 0, 1), "func_PackedColorArray_get" },
		{ packed<Vector4>({ Vector4(1, 2, 3, 4) }), -1, Vector4(), "func_PackedVector4Array_get" },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		const Variant result = container_call_test::call_in_three_forms(c.base, "get", { c.index }).result;
		EXPECT_TRUE(container_call_test::same_value(result, c.fallback)) << c.function;
		ASSERT_EQ(capture.count(), 3u) << c.function;
		EXPECT_EQ(capture.reports[0].function, c.function);
		EXPECT_NE(capture.reports[0].error.find("p_instance->size()"), std::string::npos) << capture.reports[0].error;
	}
}

// The converting form narrows the value to the element as the value's own conversion does.
TEST(VariantCallPacked, SetConvertsAndNarrows) {
	struct Case {
		Variant base;
		Variant value;
		Variant stored;
	};
	const Case cases[] = {
		{ packed<uint8_t>({ 0 }), 300, 44 },
		{ packed<uint8_t>({ 0 }), -1, 255 },
		{ packed<uint8_t>({ 0 }), 3.9, 3 },
		{ packed<uint8_t>({ 0 }), String("12"), 12 },
		{ packed<int32_t>({ 0 }), int64_t(4294967297), 1 },
		{ packed<float>({ 0 }), 0.1, double(0.1f) },
		{ packed<String>({ String() }), 5, String("5") },
		{ packed<Color>({ Color() }), String("red"), Color(1, 0, 0, 1) },
		{ packed<Color>({ Color() }), int64_t(0xFF0000FF), Color(1, 0, 0, 1) },
		{ packed<Color>({ Color(1, 1, 1, 1) }), true, Color(0, 0, 0, 1) },
		{ packed<Vector2>({ Vector2() }), Vector3(1, 2, 3), Vector2(1, 2) },
	};
	for (const Case &c : cases) {
		Variant base = c.base;
		container_call_test::call_converting(base, "set", { 0, c.value });
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_converting(base, "get", { 0 }), c.stored)) << container_call_test::text_of(c.value.stringify());
	}

	// The three forms store the same narrowed value; a bad index changes nothing.
	const container_call_test::Outcome in_range = container_call_test::call_in_three_forms(packed<int32_t>({ 1, 2, 3 }), "set", { 1, int64_t(-2) });
	EXPECT_TRUE(container_call_test::same_value(in_range.base, packed<int32_t>({ 1, -2, 3 })));
	ReportCapture capture;
	const container_call_test::Outcome out_of_range = container_call_test::call_in_three_forms(packed<int32_t>({ 1, 2, 3 }), "set", { 3, 9 });
	EXPECT_TRUE(container_call_test::same_value(out_of_range.base, packed<int32_t>({ 1, 2, 3 })));
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].function, "func_PackedInt32Array_set");
}

// Copies of a value share one record, while a vector taken out before the call keeps its contents.
TEST(VariantCallPacked, SetSharesTheRecordButNotEarlierVectors) {
	Variant first = packed<int64_t>({ 1, 2 });
	Variant second = first;
	const PackedInt64Array taken = first;
	container_call_test::call_converting(second, "set", { 0, 7 });
	EXPECT_EQ(int64_t(container_call_test::call_converting(first, "get", { 0 })), 7);
	EXPECT_EQ(taken[0], 1);
}

// The pointer form of get writes exactly the element's size.
TEST(VariantCallPacked, PointerGetWritesTheElementOnly) {
	Variant base = packed<Vector3>({ Vector3(1, 2, 3) });
	const int64_t index = 0;
	const void *args[] = { &index };
	float out[4] = { -1, -1, -1, 42 };
	Variant::get_ptr_builtin_method(Variant::PACKED_VECTOR3_ARRAY, "get")(VariantInternal::get_packed_array<Vector3>(&base), args, out, 1);
	EXPECT_EQ(out[0], 1);
	EXPECT_EQ(out[2], 3);
	EXPECT_EQ(out[3], 42);
}

// The common family in all three forms, on the element kinds whose rules differ.
TEST(VariantCallPacked, CommonFamily) {
	const Variant i32 = packed<int32_t>({ 10, 20, 30, 40 });
	const Variant fives = packed<int32_t>({ 5, 7, 5 });
	const Variant sorted = packed<int32_t>({ 1, 2, 2, 3 });
	const FamilyCase cases[] = {
		{ i32, "size", {}, 4, {} },
		{ packed<int32_t>({}), "is_empty", {}, true, {} },
		{ i32, "push_back", { 50 }, false, packed<int32_t>({ 10, 20, 30, 40, 50 }) },
		{ i32, "append", { 50 }, false, packed<int32_t>({ 10, 20, 30, 40, 50 }) },
		{ i32, "append_array", { packed<int32_t>({ 1 }) }, {}, packed<int32_t>({ 10, 20, 30, 40, 1 }) },
		{ i32, "remove_at", { 1 }, {}, packed<int32_t>({ 10, 30, 40 }) },
		{ i32, "insert", { 4, 50 }, 0, packed<int32_t>({ 10, 20, 30, 40, 50 }) },
		{ i32, "insert", { 0, 5 }, 0, packed<int32_t>({ 5, 10, 20, 30, 40 }) },
		{ i32, "fill", { 1 }, {}, packed<int32_t>({ 1, 1, 1, 1 }) },
		{ i32, "resize", { 6 }, 0, packed<int32_t>({ 10, 20, 30, 40, 0, 0 }) },
		{ i32, "resize", { 0 }, 0, packed<int32_t>({}) },
		{ packed<Color>({}), "resize", { 2 }, 0, packed<Color>({ Color(0, 0, 0, 1), Color(0, 0, 0, 1) }) },
		{ packed<String>({ String("x") }), "resize", { 3 }, 0, packed<String>({ String("x"), String(), String() }) },
		{ i32, "clear", {}, {}, packed<int32_t>({}) },
		{ i32, "has", { 30 }, true, {} },
		{ i32, "reverse", {}, {}, packed<int32_t>({ 40, 30, 20, 10 }) },
		{ i32, "slice", { 1 }, packed<int32_t>({ 20, 30, 40 }), {} },
		{ i32, "slice", { -2 }, packed<int32_t>({ 30, 40 }), {} },
		{ i32, "slice", { 1, -1 }, packed<int32_t>({ 20, 30 }), {} },
		{ i32, "slice", { -100, 2 }, packed<int32_t>({ 10, 20 }), {} },
		{ i32, "slice", { 2, 2 }, packed<int32_t>({}), {} },
		{ packed<int32_t>({ 1, -2 }), "to_byte_array", {}, packed<uint8_t>({ 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF }), {} },
		{ packed<float>({ 1.0f }), "to_byte_array", {}, packed<uint8_t>({ 0, 0, 0x80, 0x3F }), {} },
		{ packed<double>({ 1.0 }), "to_byte_array", {}, packed<uint8_t>({ 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }), {} },
		{ packed<Color>({ Color(1, 0, 0, 1) }), "to_byte_array", {}, packed<uint8_t>({ 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F }), {} },
		{ packed<Vector3>({ Vector3(), Vector3() }), "to_byte_array", {}, Variant(PackedByteArray(Vector<uint8_t>({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }))), {} },
		{ packed<String>({ String("ab"), String(), String::utf8("é") }), "to_byte_array", {}, packed<uint8_t>({ 0x61, 0x62, 0, 0, 0xC3, 0xA9, 0 }), {} },
		{ packed<String>({ String() }), "to_byte_array", {}, packed<uint8_t>({ 0 }), {} },
		{ packed<String>({}), "to_byte_array", {}, packed<uint8_t>({}), {} },
		{ packed<int32_t>({ 3, 1, 2 }), "sort", {}, {}, packed<int32_t>({ 1, 2, 3 }) },
		{ sorted, "bsearch", { 2 }, 1, {} },
		{ sorted, "bsearch", { 2, false }, 3, {} },
		{ sorted, "bsearch", { 0 }, 0, {} },
		{ sorted, "bsearch", { 9 }, 4, {} },
		{ packed<int32_t>({}), "bsearch", { 9 }, 0, {} },
		{ i32, "duplicate", {}, i32, {} },
		{ fives, "find", { 5, 1 }, 2, {} },
		{ fives, "find", { 5, -1 }, -1, {} },
		{ fives, "find", { 5, 3 }, -1, {} },
		{ fives, "rfind", { 5 }, 2, {} },
		{ fives, "rfind", { 5, 1 }, 0, {} },
		{ fives, "rfind", { 5, -2 }, 0, {} },
		{ fives, "rfind", { 5, -10 }, 2, {} },
		{ fives, "rfind", { 5, 10 }, 2, {} },
		{ fives, "count", { 5 }, 2, {} },
		// Floats compare as IEEE values: NaN equals nothing and -0.0 equals 0.0.
		{ packed<double>({ NaN, -0.0 }), "has", { NaN }, false, {} },
		{ packed<double>({ NaN, -0.0 }), "count", { NaN }, 0, {} },
		{ packed<double>({ NaN, -0.0 }), "find", { 0.0 }, 1, {} },
		{ packed<Vector2>({ Vector2(NaN, 0) }), "find", { Vector2(NaN, 0) }, -1, {} },
		{ packed<Vector2>({ Vector2(0.0f, 1) }), "find", { Vector2(-0.0f, 1) }, 0, {} },
		// Values are narrowed before they are compared.
		{ packed<float>({ 0.1f }), "has", { 0.1 }, true, {} },
		{ packed<int32_t>({ 1 }), "has", { int64_t(4294967297) }, true, {} },
		{ packed<uint8_t>({ 44 }), "count", { 300 }, 1, {} },
		// Texts and math elements order lexicographically.
		{ packed<String>({ String("b"), String("B"), String("a"), String("ab"), String() }), "sort", {}, {}, packed<String>({ String(), String("B"), String("a"), String("ab"), String("b") }) },
		{ packed<String>({ String("a"), String("b"), String("b"), String("c") }), "bsearch", { String("b"), false }, 3, {} },
		{ packed<Vector2>({ Vector2(1, 2), Vector2(1, 1), Vector2(0, 5) }), "sort", {}, {}, packed<Vector2>({ Vector2(0, 5), Vector2(1, 1), Vector2(1, 2) }) },
		{ packed<Color>({ Color(0.5, 0, 0, 1), Color(0.5, 0, 0, 0.2) }), "sort", {}, {}, packed<Color>({ Color(0.5, 0, 0, 0.2), Color(0.5, 0, 0, 1) }) },
		{ packed<Vector2>({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 0), Vector2(2, 0) }), "bsearch", { Vector2(1, 0) }, 1, {} },
		{ packed<Vector2>({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 0), Vector2(2, 0) }), "bsearch", { Vector2(1, 0), false }, 3, {} },
		{ packed<Vector4>({ Vector4(0, 0, 0, 2), Vector4(0, 0, 0, 1) }), "sort", {}, {}, packed<Vector4>({ Vector4(0, 0, 0, 1), Vector4(0, 0, 0, 2) }) },
	};
	for (const FamilyCase &c : cases) {
		const std::string label = std::string(c.method) + " on " + container_call_test::text_of(c.base.stringify());
		const container_call_test::Outcome outcome = container_call_test::call_in_three_forms(c.base, c.method, c.args);
		if (c.result.get_type() != Variant::NIL) {
			EXPECT_TRUE(container_call_test::same_value(outcome.result, c.result)) << label << " gave " << container_call_test::text_of(outcome.result.stringify());
		}
		const Variant &after = c.after.get_type() == Variant::NIL ? c.base : c.after;
		EXPECT_TRUE(container_call_test::same_value(outcome.base, after)) << label << " left " << container_call_test::text_of(outcome.base.stringify());
	}
}

// Bad positions report the storage's checks and leave the array as it was.
TEST(VariantCallPacked, BadPositionsReportAndChangeNothing) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant result;
		const char *error;
	};
	const Variant base = packed<int64_t>({ 1, 2, 3 });
	const Case cases[] = {
		{ "remove_at", { -1 }, {}, "p_index" },
		{ "remove_at", { 3 }, {}, "p_index" },
		{ "insert", { -1, 9 }, 31, "new_size" },
		{ "insert", { 4, 9 }, 31, "new_size" },
		{ "resize", { -1 }, 31, "p_size < 0" },
		{ "slice", { 3, 1 }, packed<int64_t>({}), "begin > end" },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		const container_call_test::Outcome outcome = container_call_test::call_in_three_forms(base, c.method, c.args);
		EXPECT_TRUE(container_call_test::same_value(outcome.base, base)) << c.method;
		if (c.result.get_type() != Variant::NIL) {
			EXPECT_TRUE(container_call_test::same_value(outcome.result, c.result)) << c.method;
		}
		ASSERT_EQ(capture.count(), 3u) << c.method;
		EXPECT_NE(capture.reports[0].error.find(c.error), std::string::npos) << c.method << ": " << capture.reports[0].error;
	}
}

// The converting form turns element arguments into elements by the value's conversions, and the
// appended array into the array's own type.
TEST(VariantCallPacked, ConvertingFormElementRules) {
	Variant strings = packed<String>({});
	EXPECT_FALSE(bool(container_call_test::call_converting(strings, "push_back", { 42 })));
	EXPECT_TRUE(bool(container_call_test::call_converting(strings, "has", { 42 })));
	EXPECT_TRUE(container_call_test::same_value(strings, packed<String>({ String("42") })));

	Variant bytes = packed<uint8_t>({});
	container_call_test::call_converting(bytes, "push_back", { 300 });
	EXPECT_TRUE(container_call_test::same_value(bytes, packed<uint8_t>({ 44 })));

	Variant colors = packed<Color>({});
	container_call_test::call_converting(colors, "push_back", { String("#ff0000") });
	container_call_test::call_converting(colors, "push_back", { int64_t(0x00FF00FF) });
	EXPECT_TRUE(container_call_test::same_value(colors, packed<Color>({ Color(1, 0, 0, 1), Color(0, 1, 0, 1) })));

	Variant ints = packed<int32_t>({ 1 });
	Array mixed;
	mixed.push_back(2);
	mixed.push_back(3.7);
	container_call_test::call_converting(ints, "append_array", { mixed });
	container_call_test::call_converting(ints, "append_array", { String("not an array") });
	EXPECT_TRUE(container_call_test::same_value(ints, packed<int32_t>({ 1, 2, 3 })));

	// Appending an array to itself reads the storage it had when the call began.
	Variant doubled = packed<int32_t>({ 1, 2 });
	container_call_test::call_converting(doubled, "append_array", { doubled });
	EXPECT_TRUE(container_call_test::same_value(doubled, packed<int32_t>({ 1, 2, 1, 2 })));
}

// The converting form turns other vectors, ints, texts and anything else into math and text
// elements by the value's conversions, and text elements compare without folding case.
TEST(VariantCallPacked, ConvertingFormMathAndTextElements) {
	const Variant xs = packed<String>({ String("x"), String("x"), String("y"), String("x") });
	const FamilyCase cases[] = {
		{ packed<Vector2>({}), "push_back", { Vector3(1, 2, 3) }, false, packed<Vector2>({ Vector2(1, 2) }) },
		{ packed<Vector2>({}), "push_back", { Vector3i(4, 5, 6) }, false, packed<Vector2>({ Vector2(4, 5) }) },
		{ packed<Vector3>({}), "push_back", { Vector2i(1, 2) }, false, packed<Vector3>({ Vector3(1, 2, 0) }) },
		{ packed<Vector4>({}), "push_back", { Vector3(1, 2, 3) }, false, packed<Vector4>({ Vector4(1, 2, 3, 0) }) },
		{ packed<Vector3>({}), "push_back", { String("1, 2, 3") }, false, packed<Vector3>({ Vector3() }) },
		{ packed<Color>({}), "push_back", { true }, false, packed<Color>({ Color(0, 0, 0, 1) }) },
		{ packed<Vector4>({}), "resize", { 2 }, 0, packed<Vector4>({ Vector4(), Vector4() }) },
		{ packed<Vector2>({}), "append_array", { packed<Vector3>({ Vector3(1, 2, 3) }) }, {}, packed<Vector2>({ Vector2(1, 2) }) },
		{ packed<Vector2>({ Vector2(1, 2) }), "find", { Vector2i(1, 2) }, 0, {} },
		{ packed<String>({}), "push_back", { 7 }, false, packed<String>({ String("7") }) },
		{ packed<String>({ String("7") }), "has", { 7 }, true, {} },
		{ packed<String>({ String("ab") }), "has", { String("Ab") }, false, {} },
		{ xs, "count", { String("x") }, 3, {} },
		{ xs, "rfind", { String("x"), -2 }, 1, {} },
		{ packed<String>({ String("a"), String("b"), String("b"), String("c") }), "bsearch", { String("b") }, 1, {} },
		{ packed<String>({ String("x") }), "fill", { StringName("n") }, {}, packed<String>({ String("n") }) },
	};
	for (const FamilyCase &c : cases) {
		Variant base = c.base;
		const Variant result = container_call_test::call_converting(base, c.method, c.args);
		const std::string label = std::string(c.method) + " on " + container_call_test::text_of(c.base.stringify());
		if (c.result.get_type() != Variant::NIL) {
			EXPECT_TRUE(container_call_test::same_value(result, c.result)) << label << " gave " << container_call_test::text_of(result.stringify());
		}
		EXPECT_TRUE(container_call_test::same_value(base, c.after.get_type() == Variant::NIL ? c.base : c.after)) << label << " left " << container_call_test::text_of(base.stringify());
	}
}

// duplicate shares nothing that a later write could reach.
TEST(VariantCallPacked, DuplicateIsIndependent) {
	Variant first = packed<int32_t>({ 1, 2 });
	Variant copy = container_call_test::call_converting(first, "duplicate", {});
	container_call_test::call_converting(copy, "fill", { 9 });
	EXPECT_TRUE(container_call_test::same_value(first, packed<int32_t>({ 1, 2 })));
	EXPECT_TRUE(container_call_test::same_value(copy, packed<int32_t>({ 9, 9 })));
}

// Both sort paths (insertion only up to 16 elements, introsort above) order every element type, and
// NaN elements only end up somewhere inside the array.
TEST(VariantCallPacked, SortsLongAndShortArraysAndSurvivesNaN) {
	for (int length : { 5, 16, 17, 300 }) {
		PackedInt64Array ints;
		PackedVector3Array vectors;
		for (int i = 0; i < length; i++) {
			const int64_t key = (i * 7919) % 101 - 50;
			ints.push_back(key);
			vectors.push_back(Vector3(float(key % 3), float(key), 0));
		}
		Variant int_base = ints;
		Variant vector_base = vectors;
		container_call_test::call_converting(int_base, "sort", {});
		container_call_test::call_converting(vector_base, "sort", {});
		const PackedInt64Array sorted_ints = int_base;
		const PackedVector3Array sorted_vectors = vector_base;
		for (int i = 1; i < length; i++) {
			EXPECT_LE(sorted_ints[i - 1], sorted_ints[i]) << length;
			const Vector3 &a = sorted_vectors[i - 1], &b = sorted_vectors[i];
			EXPECT_TRUE(a.x < b.x || (a.x == b.x && a.y <= b.y)) << length << " at " << i;
		}
	}

	PackedFloat32Array with_nan;
	for (int i = 0; i < 200; i++) {
		with_nan.push_back(i % 3 == 0 ? float(NaN) : float((i * 37) % 50));
	}
	Variant nan_base = with_nan;
	container_call_test::call_converting(nan_base, "sort", {});
	const PackedFloat32Array after = nan_base;
	ASSERT_EQ(after.size(), with_nan.size());
	int nans = 0;
	double sum = 0;
	double sum_before = 0;
	for (int i = 0; i < after.size(); i++) {
		nans += std::isnan(after[i]) ? 1 : 0;
		sum += std::isnan(after[i]) ? 0 : after[i];
		sum_before += std::isnan(with_nan[i]) ? 0 : with_nan[i];
	}
	EXPECT_EQ(nans, 67);
	EXPECT_EQ(sum, sum_before);
}

} // namespace variant_call_packed_test
