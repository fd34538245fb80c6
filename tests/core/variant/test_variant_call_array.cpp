#include "core/variant/variant_call.h"

#include "tests/core/variant/container_call_test_support.h"
#include "tests/core/variant/container_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

std::vector<container_call_test::MethodRow> array_rows() {
	return {
		{ "size", {}, {}, Variant::INT, true },
		{ "is_empty", {}, {}, Variant::BOOL, true },
		{ "clear", {}, {}, container_call_test::NO_RESULT, false },
		{ "hash", {}, {}, Variant::INT, true },
		{ "assign", { Variant::ARRAY }, {}, container_call_test::NO_RESULT, false },
		{ "get", { Variant::INT }, {}, Variant::NIL, true },
		{ "set", { Variant::INT, Variant::NIL }, {}, container_call_test::NO_RESULT, false },
		{ "push_back", { Variant::NIL }, {}, container_call_test::NO_RESULT, false },
		{ "push_front", { Variant::NIL }, {}, container_call_test::NO_RESULT, false },
		{ "append", { Variant::NIL }, {}, container_call_test::NO_RESULT, false },
		{ "append_array", { Variant::ARRAY }, {}, container_call_test::NO_RESULT, false },
		{ "resize", { Variant::INT }, {}, Variant::INT, false },
		{ "insert", { Variant::INT, Variant::NIL }, {}, Variant::INT, false },
		{ "remove_at", { Variant::INT }, {}, container_call_test::NO_RESULT, false },
		{ "fill", { Variant::NIL }, {}, container_call_test::NO_RESULT, false },
		{ "erase", { Variant::NIL }, {}, container_call_test::NO_RESULT, false },
		{ "front", {}, {}, Variant::NIL, true },
		{ "back", {}, {}, Variant::NIL, true },
		{ "pick_random", {}, {}, Variant::NIL, true },
		{ "find", { Variant::NIL, Variant::INT }, { 0 }, Variant::INT, true },
		{ "find_custom", { Variant::CALLABLE, Variant::INT }, { 0 }, Variant::INT, true },
		{ "rfind", { Variant::NIL, Variant::INT }, { -1 }, Variant::INT, true },
		{ "rfind_custom", { Variant::CALLABLE, Variant::INT }, { -1 }, Variant::INT, true },
		{ "count", { Variant::NIL }, {}, Variant::INT, true },
		{ "has", { Variant::NIL }, {}, Variant::BOOL, true },
		{ "pop_back", {}, {}, Variant::NIL, false },
		{ "pop_front", {}, {}, Variant::NIL, false },
		{ "pop_at", { Variant::INT }, {}, Variant::NIL, false },
		{ "sort", {}, {}, container_call_test::NO_RESULT, false },
		{ "sort_custom", { Variant::CALLABLE }, {}, container_call_test::NO_RESULT, false },
		{ "shuffle", {}, {}, container_call_test::NO_RESULT, false },
		{ "bsearch", { Variant::NIL, Variant::BOOL }, { true }, Variant::INT, true },
		{ "bsearch_custom", { Variant::NIL, Variant::CALLABLE, Variant::BOOL }, { true }, Variant::INT, true },
		{ "reverse", {}, {}, container_call_test::NO_RESULT, false },
		{ "duplicate", { Variant::BOOL }, { false }, Variant::ARRAY, true },
		{ "slice", { Variant::INT, Variant::INT, Variant::INT, Variant::BOOL }, { INT_MAX, 1, false }, Variant::ARRAY, true },
		{ "filter", { Variant::CALLABLE }, {}, Variant::ARRAY, true },
		{ "map", { Variant::CALLABLE }, {}, Variant::ARRAY, true },
		{ "reduce", { Variant::CALLABLE, Variant::NIL }, { Variant() }, Variant::NIL, true },
		{ "any", { Variant::CALLABLE }, {}, Variant::BOOL, true },
		{ "all", { Variant::CALLABLE }, {}, Variant::BOOL, true },
		{ "max", {}, {}, Variant::NIL, true },
		{ "min", {}, {}, Variant::NIL, true },
		{ "is_typed", {}, {}, Variant::BOOL, true },
		{ "is_same_typed", { Variant::ARRAY }, {}, Variant::BOOL, true },
		{ "get_typed_builtin", {}, {}, Variant::INT, true },
		{ "get_typed_class_name", {}, {}, Variant::STRING_NAME, true },
		{ "get_typed_script", {}, {}, Variant::NIL, true },
		{ "make_read_only", {}, {}, container_call_test::NO_RESULT, false },
		{ "is_read_only", {}, {}, Variant::BOOL, true },
	};
}

Variant array_call(Variant &p_base, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error, const Variant &p_result = Variant("untouched")) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	Variant result = p_result;
	p_base.callp(p_method, args.data(), int(args.size()), result, r_error);
	return result;
}

} // namespace

TEST(VariantCallArray, TableAndOrder) {
	const std::vector<container_call_test::MethodRow> rows = array_rows();
	ASSERT_EQ(rows.size(), 50u);
	container_call_test::expect_method_table(Variant::ARRAY, rows);

	const MethodInfo insert = Variant::get_builtin_method_info(Variant::ARRAY, "insert");
	ASSERT_EQ(insert.arguments.size(), 2);
	EXPECT_EQ(String(insert.arguments.front()->get().name), String("arg1"));
	EXPECT_EQ(insert.arguments.front()->get().type, Variant::INT);
	EXPECT_EQ(String(insert.arguments.back()->get().name), String("arg2"));
	EXPECT_EQ(insert.arguments.back()->get().type, Variant::NIL);
}

// Every method in its three forms, with the defaults filled in where a case leaves them out.
TEST(VariantCallArray, EveryMethodInThreeForms) {
	const Array abc = container_test::make_array({ 1, 2, 3 });
	const Array ints = container_test::make_typed_array(Variant::INT, { 1 });
	const Callable above_one = container_test::make_unary([](const Variant &v) { return int64_t(v) > 1; });
	const Callable doubled = container_test::make_unary([](const Variant &v) { return int64_t(v) * 2; });
	const Callable sum = container_test::make_binary([](const Variant &a, const Variant &b) { return int64_t(a) + int64_t(b); });
	const Callable greater = container_test::make_binary([](const Variant &a, const Variant &b) { return int64_t(a) > int64_t(b); });
	const Callable less = container_test::make_binary([](const Variant &a, const Variant &b) { return int64_t(a) < int64_t(b); });
	const std::vector<container_call_test::MethodCase> cases = {
		{ "size", abc, "size", {}, 3, abc },
		{ "is_empty", Array(), "is_empty", {}, true, Array() },
		{ "clear", abc, "clear", {}, Variant(), Array() },
		{ "hash", abc, "hash", {}, int64_t(abc.hash()), abc },
		{ "assign", abc, "assign", { container_test::make_array({ 7 }) }, Variant(), container_test::make_array({ 7 }) },
		{ "get", abc, "get", { 2 }, 3, abc },
		{ "set", abc, "set", { 0, 9 }, Variant(), container_test::make_array({ 9, 2, 3 }) },
		{ "push_back", abc, "push_back", { 4 }, Variant(), container_test::make_array({ 1, 2, 3, 4 }) },
		{ "push_front", abc, "push_front", { 0 }, Variant(), container_test::make_array({ 0, 1, 2, 3 }) },
		{ "append", abc, "append", { 4 }, Variant(), container_test::make_array({ 1, 2, 3, 4 }) },
		{ "append_array", abc, "append_array", { container_test::make_array({ 4, 5 }) }, Variant(), container_test::make_array({ 1, 2, 3, 4, 5 }) },
		{ "resize with Nil", container_test::make_array({ 1 }), "resize", { 3 }, int(OK), container_test::make_array({ 1, Variant(), Variant() }) },
		{ "resize with the element type's default", ints, "resize", { 3 }, int(OK), container_test::make_typed_array(Variant::INT, { 1, 0, 0 }) },
		{ "insert", abc, "insert", { 1, 9 }, int(OK), container_test::make_array({ 1, 9, 2, 3 }) },
		{ "remove_at", abc, "remove_at", { 1 }, Variant(), container_test::make_array({ 1, 3 }) },
		{ "fill", abc, "fill", { 0 }, Variant(), container_test::make_array({ 0, 0, 0 }) },
		{ "erase removes the first", container_test::make_array({ 1, 2, 1 }), "erase", { 1 }, Variant(), container_test::make_array({ 2, 1 }) },
		{ "front", abc, "front", {}, 1, abc },
		{ "back", abc, "back", {}, 3, abc },
		{ "pick_random of one", container_test::make_array({ 7 }), "pick_random", {}, 7, container_test::make_array({ 7 }) },
		{ "find a StringName by its text", container_test::make_array({ 1, StringName("a"), "a" }), "find", { "a" }, 1, container_test::make_array({ 1, StringName("a"), "a" }) },
		{ "find from", container_test::make_array({ 1, 2, 1 }), "find", { 1, 1 }, 2, container_test::make_array({ 1, 2, 1 }) },
		{ "find from a negative start", abc, "find", { 3, -1 }, -1, abc },
		{ "find_custom", abc, "find_custom", { above_one }, 1, abc },
		{ "rfind from the end", container_test::make_array({ 1, 2, 1 }), "rfind", { 1 }, 2, container_test::make_array({ 1, 2, 1 }) },
		{ "rfind from a negative start", container_test::make_array({ 1, 2, 1 }), "rfind", { 1, -2 }, 0, container_test::make_array({ 1, 2, 1 }) },
		{ "rfind_custom", abc, "rfind_custom", { above_one }, 2, abc },
		{ "count String and StringName alike", container_test::make_array({ "a", StringName("a"), 1 }), "count", { StringName("a") }, 2, container_test::make_array({ "a", StringName("a"), 1 }) },
		{ "has a String as a StringName", container_test::make_array({ StringName("a") }), "has", { "a" }, true, container_test::make_array({ StringName("a") }) },
		{ "pop_back", abc, "pop_back", {}, 3, container_test::make_array({ 1, 2 }) },
		{ "pop_back of an empty array", Array(), "pop_back", {}, Variant(), Array() },
		{ "pop_front", abc, "pop_front", {}, 1, container_test::make_array({ 2, 3 }) },
		{ "pop_at counts back from the end", abc, "pop_at", { -1 }, 3, container_test::make_array({ 1, 2 }) },
		{ "sort", container_test::make_array({ 3, 1, 2.5 }), "sort", {}, Variant(), container_test::make_array({ 1, 2.5, 3 }) },
		{ "sort_custom", abc, "sort_custom", { greater }, Variant(), container_test::make_array({ 3, 2, 1 }) },
		{ "shuffle of equal elements", container_test::make_array({ 7, 7 }), "shuffle", {}, Variant(), container_test::make_array({ 7, 7 }) },
		{ "bsearch before equal elements", container_test::make_array({ 1, 2, 2, 3 }), "bsearch", { 2 }, 1, container_test::make_array({ 1, 2, 2, 3 }) },
		{ "bsearch after equal elements", container_test::make_array({ 1, 2, 2, 3 }), "bsearch", { 2, false }, 3, container_test::make_array({ 1, 2, 2, 3 }) },
		{ "bsearch_custom", container_test::make_array({ 1, 2, 2, 3 }), "bsearch_custom", { 2, less }, 1, container_test::make_array({ 1, 2, 2, 3 }) },
		{ "reverse", abc, "reverse", {}, Variant(), container_test::make_array({ 3, 2, 1 }) },
		{ "duplicate", abc, "duplicate", {}, abc, abc },
		{ "slice to the end", container_test::make_array({ 0, 1, 2, 3 }), "slice", { 1 }, container_test::make_array({ 1, 2, 3 }), container_test::make_array({ 0, 1, 2, 3 }) },
		{ "slice backwards", container_test::make_array({ 0, 1, 2, 3 }), "slice", { -1, 0, -1 }, container_test::make_array({ 3, 2, 1 }), container_test::make_array({ 0, 1, 2, 3 }) },
		{ "filter", abc, "filter", { above_one }, container_test::make_array({ 2, 3 }), abc },
		{ "map", abc, "map", { doubled }, container_test::make_array({ 2, 4, 6 }), abc },
		{ "reduce from the first element", abc, "reduce", { sum }, 6, abc },
		{ "reduce from a start", abc, "reduce", { sum, 10 }, 16, abc },
		{ "any", abc, "any", { above_one }, true, abc },
		{ "all", abc, "all", { above_one }, false, abc },
		{ "all of nothing", Array(), "all", { above_one }, true, Array() },
		{ "max", container_test::make_array({ 1, 5.5, 3 }), "max", {}, 5.5, container_test::make_array({ 1, 5.5, 3 }) },
		{ "max of incomparable elements", container_test::make_array({ 1, "a" }), "max", {}, Variant(), container_test::make_array({ 1, "a" }) },
		{ "min", container_test::make_array({ 2, 1, 3 }), "min", {}, 1, container_test::make_array({ 2, 1, 3 }) },
		{ "is_typed", ints, "is_typed", {}, true, ints },
		{ "is_same_typed", ints, "is_same_typed", { Array() }, false, ints },
		{ "get_typed_builtin", ints, "get_typed_builtin", {}, int(Variant::INT), ints },
		{ "get_typed_class_name", ints, "get_typed_class_name", {}, StringName(), ints },
		{ "get_typed_script", ints, "get_typed_script", {}, Variant((Object *)nullptr), ints },
		{ "is_read_only", abc, "is_read_only", {}, false, abc },
	};
	// make_read_only has its own test: the runner's copies are writable.
	container_call_test::expect_method_cases(array_rows(), cases, "make_read_only");
}

// get and set accept only 0 <= index < size, reporting any other index in their own names; the
// converting form converts the index instead of refusing it.
TEST(VariantCallArray, GetAndSetIndices) {
	const Array abc = container_test::make_array({ 1, 2, 3 });
	for (const int64_t index : { int64_t(-1), int64_t(3), int64_t(1) << 32 }) {
		ReportCapture capture;
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(abc, "get", { index }).result, Variant())) << index;
		const container_call_test::Outcome set = container_call_test::call_in_three_forms(abc, "set", { index, 9 });
		EXPECT_TRUE(container_call_test::same_value(set.base, abc)) << index;
		ASSERT_EQ(capture.count(), 6u) << index;
		EXPECT_EQ(capture.reports[0].function, "func_Array_get");
		EXPECT_EQ(capture.reports[3].function, "func_Array_set");
	}
	{
		ReportCapture capture;
		container_call_test::call_in_three_forms(abc, "get", { 5 });
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Index p_index = 5 is out of bounds (p_instance->size() = 3).");
	}

	Variant base = abc;
	Callable::CallError ce;
	EXPECT_TRUE(container_call_test::same_value(array_call(base, "get", { "2" }, ce), 3));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(container_call_test::same_value(array_call(base, "size", { 1, 2 }, ce), 3)) << "extra arguments are ignored";

	// Every method without a result makes the caller's result Nil, set included, so that a script
	// reading it never sees what the slot held before.
	EXPECT_EQ(array_call(base, "push_back", { 4 }, ce).get_type(), Variant::NIL);
	EXPECT_EQ(array_call(base, "set", { 0, 0 }, ce).get_type(), Variant::NIL);
	EXPECT_TRUE(container_call_test::same_value(base, container_test::make_array({ 0, 2, 3, 4 })));
}

// The pointer form writes results in their raw layouts: a 64-bit int for size, one byte for is_empty.
TEST(VariantCallArray, PointerFormLayouts) {
	Array array = container_test::make_array({ 1, 2 });
	int64_t size = -1;
	Variant::get_ptr_builtin_method(Variant::ARRAY, "size")(&array, nullptr, &size, 0);
	EXPECT_EQ(size, 2);
	uint8_t empty[2] = { 0xAA, 0xAA };
	Variant::get_ptr_builtin_method(Variant::ARRAY, "is_empty")(&array, nullptr, empty, 0);
	EXPECT_EQ(empty[0], 0);
	EXPECT_EQ(empty[1], 0xAA) << "one byte only";
}

// Appending an array to itself doubles it, in every form.
TEST(VariantCallArray, AppendArrayOfItself) {
	Array array = container_test::make_array({ 1, 2 });
	Variant base = array;
	Callable::CallError ce;
	array_call(base, "append_array", { array }, ce);
	EXPECT_TRUE(container_call_test::same_value(array, container_test::make_array({ 1, 2, 1, 2 })));

	const Variant self = array;
	const Variant *args[1] = { &self };
	Variant result;
	Variant::get_validated_builtin_method(Variant::ARRAY, "append_array")(&base, args, 1, &result);
	EXPECT_EQ(array.size(), 8);
	const void *raw_args[1] = { &array };
	Variant::get_ptr_builtin_method(Variant::ARRAY, "append_array")(&array, raw_args, nullptr, 1);
	EXPECT_EQ(array.size(), 16);
	EXPECT_TRUE(container_call_test::same_value(array[15], 2));
}

// Equal keys end up in the order of the engine's own introsort: an array long enough to be
// partitioned comes out as the sort template leaves it, not as a stable sort would.
TEST(VariantCallArray, SortCustomKeepsTheIntrosortOrder) {
	const Callable by_key = container_test::make_binary([](const Variant &a, const Variant &b) { return int64_t(Array(a)[0]) < int64_t(Array(b)[0]); });
	Array pairs;
	for (int i = 0; i < 64; i++) {
		pairs.push_back(container_test::make_array({ (i * 7) % 5, i }));
	}
	Vector<Variant> expected;
	for (const Variant &pair : pairs) {
		expected.push_back(pair);
	}
	expected.sort_custom<CallableComparator, true>(by_key);

	Variant base = pairs;
	Callable::CallError ce;
	array_call(base, "sort_custom", { by_key }, ce);
	ASSERT_EQ(pairs.size(), int(expected.size()));
	bool stable = true;
	for (int i = 0; i < pairs.size(); i++) {
		EXPECT_TRUE(container_call_test::same_value(pairs[i], expected[i])) << i;
		if (i > 0 && int64_t(Array(pairs[i])[0]) == int64_t(Array(pairs[i - 1])[0])) {
			stable = stable && int64_t(Array(pairs[i])[1]) > int64_t(Array(pairs[i - 1])[1]);
		}
	}
	EXPECT_FALSE(stable) << "the case must tell the introsort from a stable sort";
}

// Shuffling permutes: the same elements in some order, drawn from the engine's generator.
TEST(VariantCallArray, ShufflePermutes) {
	Array array;
	for (int i = 0; i < 32; i++) {
		array.push_back(i);
	}
	Variant base = array;
	Callable::CallError ce;
	array_call(base, "shuffle", {}, ce);
	Array sorted = array.duplicate();
	sorted.sort();
	for (int i = 0; i < 32; i++) {
		EXPECT_TRUE(container_call_test::same_value(sorted[i], i));
	}
	EXPECT_FALSE(container_call_test::same_value(array, sorted)) << "32 elements left in order";
}

// A read-only array refuses every change with the array's report and gives the row's fallback;
// reads still work, and a constant receiver refuses the changing methods before any of this.
TEST(VariantCallArray, ReadOnlyRefusals) {
	Array array = container_test::make_array({ 1, 2 });
	Variant base = array;
	Callable::CallError ce;
	EXPECT_EQ(array_call(base, "make_read_only", {}, ce).get_type(), Variant::NIL);
	EXPECT_TRUE(container_call_test::same_value(array_call(base, "is_read_only", {}, ce), true));

	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant result;
	};
	const Case cases[] = {
		{ "clear", {}, Variant() },
		{ "set", { 0, 5 }, Variant() },
		{ "push_back", { 3 }, Variant() },
		{ "append_array", { container_test::make_array({ 3 }) }, Variant() },
		{ "resize", { 5 }, int(ERR_LOCKED) },
		{ "insert", { 0, 5 }, int(ERR_LOCKED) },
		{ "pop_back", {}, Variant() },
		{ "pop_at", { 0 }, Variant() },
		{ "sort", {}, Variant() },
		{ "reverse", {}, Variant() },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		std::vector<const Variant *> args;
		for (const Variant &arg : c.args) {
			args.push_back(&arg);
		}
		Variant result = "untouched";
		base.callp(c.method, args.data(), int(args.size()), result, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << c.method;
		EXPECT_TRUE(container_call_test::same_value(result, c.result)) << c.method << " gave " << container_call_test::text_of(result);
		ASSERT_GE(capture.count(), 1u) << c.method;
		EXPECT_EQ(capture.reports.back().message, "Array is in read-only state.") << c.method;
	}
	EXPECT_TRUE(container_call_test::same_value(array, container_test::make_array({ 1, 2 })));
	EXPECT_TRUE(container_call_test::same_value(array_call(base, "get", { 1 }, ce), 2));

	for (const container_call_test::MethodRow &row : array_rows()) {
		Variant receiver = container_test::make_array({ 1 });
		Variant result = "untouched";
		const Variant arg = 0;
		const Variant *args[4] = { &arg, &arg, &arg, &arg };
		receiver.call_const(row.name, args, 0, result, ce);
		if (!row.is_const) {
			EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST) << row.name;
			EXPECT_EQ(container_call_test::text_of(result), "untouched") << row.name;
		}
	}
}

// A typed array refuses values that do not fit, with the operation's word in the report and the
// row's fallback as result.
TEST(VariantCallArray, TypedRefusals) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant result;
		const char *word;
	};
	const Case cases[] = {
		{ "push_back", { "text" }, Variant(), "push_back" },
		{ "append", { "text" }, Variant(), "push_back" },
		{ "push_front", { "text" }, Variant(), "push_front" },
		{ "append_array", { container_test::make_array({ 2, "text" }) }, Variant(), "append_array" },
		{ "insert", { 0, "text" }, int(ERR_INVALID_PARAMETER), "insert" },
		{ "set", { 0, "text" }, Variant(), "set" },
		{ "fill", { "text" }, Variant(), "fill" },
		{ "find", { "text" }, -1, "find" },
		{ "rfind", { "text" }, -1, "rfind" },
		{ "count", { "text" }, 0, "count" },
		{ "has", { "text" }, false, "use 'has'" },
		{ "bsearch", { "text" }, -1, "binary search" },
	};
	const Array ints = container_test::make_typed_array(Variant::INT, { 1 });
	for (const Case &c : cases) {
		ReportCapture capture;
		const container_call_test::Outcome outcome = container_call_test::call_in_three_forms(ints, c.method, c.args);
		EXPECT_TRUE(container_call_test::same_value(outcome.result, c.result)) << c.method << " gave " << container_call_test::text_of(outcome.result);
		EXPECT_TRUE(container_call_test::same_value(outcome.base, ints)) << c.method << " left " << container_call_test::text_of(outcome.base);
		ASSERT_GE(capture.count(), 3u) << c.method;
		const std::string expected = std::string("Attempted to ") + c.word + " a variable of type 'String' into a TypedArray of type 'int'.";
		EXPECT_EQ(capture.reports[0].message, expected) << c.method;
	}
}

// Too few arguments are refused with the parameter count before anything runs.
TEST(VariantCallArray, TooFewArguments) {
	container_call_test::expect_too_few_arguments_refused(array_rows(), container_test::make_array({ 1 }), Variant(0));
}
