#include "core/variant/variant_call.h"

#include "tests/core/variant/container_call_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<container_call_test::MethodRow> dictionary_rows() {
	return {
		{ "size", {}, {}, Variant::INT, true },
		{ "is_empty", {}, {}, Variant::BOOL, true },
		{ "clear", {}, {}, container_call_test::NO_RESULT, false },
		{ "assign", { Variant::DICTIONARY }, {}, container_call_test::NO_RESULT, false },
		{ "sort", {}, {}, container_call_test::NO_RESULT, false },
		{ "merge", { Variant::DICTIONARY, Variant::BOOL }, { false }, container_call_test::NO_RESULT, false },
		{ "merged", { Variant::DICTIONARY, Variant::BOOL }, { false }, Variant::DICTIONARY, true },
		{ "has", { Variant::NIL }, {}, Variant::BOOL, true },
		{ "has_all", { Variant::ARRAY }, {}, Variant::BOOL, true },
		{ "find_key", { Variant::NIL }, {}, Variant::NIL, true },
		{ "erase", { Variant::NIL }, {}, Variant::BOOL, false },
		{ "hash", {}, {}, Variant::INT, true },
		{ "keys", {}, {}, Variant::ARRAY, true },
		{ "values", {}, {}, Variant::ARRAY, true },
		{ "duplicate", { Variant::BOOL }, { false }, Variant::DICTIONARY, true },
		{ "get", { Variant::NIL, Variant::NIL }, { Variant() }, Variant::NIL, true },
		{ "get_or_add", { Variant::NIL, Variant::NIL }, { Variant() }, Variant::NIL, false },
		{ "set", { Variant::NIL, Variant::NIL }, {}, Variant::BOOL, false },
		{ "is_typed", {}, {}, Variant::BOOL, true },
		{ "is_typed_key", {}, {}, Variant::BOOL, true },
		{ "is_typed_value", {}, {}, Variant::BOOL, true },
		{ "is_same_typed", { Variant::DICTIONARY }, {}, Variant::BOOL, true },
		{ "is_same_typed_key", { Variant::DICTIONARY }, {}, Variant::BOOL, true },
		{ "is_same_typed_value", { Variant::DICTIONARY }, {}, Variant::BOOL, true },
		{ "get_typed_key_builtin", {}, {}, Variant::INT, true },
		{ "get_typed_value_builtin", {}, {}, Variant::INT, true },
		{ "get_typed_key_class_name", {}, {}, Variant::STRING_NAME, true },
		{ "get_typed_value_class_name", {}, {}, Variant::STRING_NAME, true },
		{ "get_typed_key_script", {}, {}, Variant::NIL, true },
		{ "get_typed_value_script", {}, {}, Variant::NIL, true },
		{ "make_read_only", {}, {}, container_call_test::NO_RESULT, false },
		{ "is_read_only", {}, {}, Variant::BOOL, true },
		{ "recursive_equal", { Variant::DICTIONARY, Variant::INT }, {}, Variant::BOOL, true },
	};
}

Dictionary dictionary_call_entries(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary d;
	for (const std::pair<Variant, Variant> &entry : p_entries) {
		d[entry.first] = entry.second;
	}
	return d;
}

Array dictionary_call_list(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

Dictionary dictionary_call_typed(Variant::Type p_key, Variant::Type p_value) {
	Dictionary d;
	d.set_typed(p_key, StringName(), Variant(), p_value, StringName(), Variant());
	return d;
}

} // namespace

TEST(VariantCallDictionary, TableAndOrder) {
	const std::vector<container_call_test::MethodRow> rows = dictionary_rows();
	ASSERT_EQ(rows.size(), 33u);
	container_call_test::expect_method_table(Variant::DICTIONARY, rows);
}

// Every method in its three forms, with the defaults filled in where a case leaves them out.
TEST(VariantCallDictionary, EveryMethodInThreeForms) {
	const Dictionary ab = dictionary_call_entries({ { "a", 1 }, { "b", 2 } });
	const Dictionary typed = dictionary_call_typed(Variant::STRING, Variant::INT);
	const std::vector<container_call_test::MethodCase> cases = {
		{ "size", ab, "size", {}, 2, ab },
		{ "is_empty", Dictionary(), "is_empty", {}, true, Dictionary() },
		{ "clear", ab, "clear", {}, Variant(), Dictionary() },
		{ "assign", ab, "assign", { dictionary_call_entries({ { "c", 3 } }) }, Variant(), dictionary_call_entries({ { "c", 3 } }) },
		{ "sort by key", dictionary_call_entries({ { "b", 1 }, { "a", 2 } }), "sort", {}, Variant(), dictionary_call_entries({ { "a", 2 }, { "b", 1 } }) },
		{ "merge keeps existing values", ab, "merge", { dictionary_call_entries({ { "b", 9 }, { "c", 3 } }) }, Variant(), dictionary_call_entries({ { "a", 1 }, { "b", 2 }, { "c", 3 } }) },
		{ "merge replaces when asked", ab, "merge", { dictionary_call_entries({ { "b", 9 } }), true }, Variant(), dictionary_call_entries({ { "a", 1 }, { "b", 9 } }) },
		{ "merged leaves the receiver", ab, "merged", { dictionary_call_entries({ { "b", 9 } }), true }, dictionary_call_entries({ { "a", 1 }, { "b", 9 } }), ab },
		{ "has", ab, "has", { "b" }, true, ab },
		{ "has a StringName key", ab, "has", { StringName("b") }, true, ab },
		{ "has_all", ab, "has_all", { dictionary_call_list({ "a", "z" }) }, false, ab },
		{ "find_key takes the first inserted", dictionary_call_entries({ { "x", 7 }, { "y", 7 } }), "find_key", { 7 }, "x", dictionary_call_entries({ { "x", 7 }, { "y", 7 } }) },
		{ "find_key of an absent value", ab, "find_key", { 9 }, Variant(), ab },
		{ "erase", ab, "erase", { "a" }, true, dictionary_call_entries({ { "b", 2 } }) },
		{ "erase an absent key", ab, "erase", { "z" }, false, ab },
		{ "hash", ab, "hash", {}, int64_t(ab.hash()), ab },
		{ "keys", ab, "keys", {}, dictionary_call_list({ "a", "b" }), ab },
		{ "values", ab, "values", {}, dictionary_call_list({ 1, 2 }), ab },
		{ "duplicate", ab, "duplicate", {}, ab, ab },
		{ "get an absent key", ab, "get", { "z" }, Variant(), ab },
		{ "get with a default", ab, "get", { "z", 5 }, 5, ab },
		{ "get", ab, "get", { "b", 5 }, 2, ab },
		{ "get_or_add adds", ab, "get_or_add", { "z", 5 }, 5, dictionary_call_entries({ { "a", 1 }, { "b", 2 }, { "z", 5 } }) },
		{ "get_or_add adds Nil", ab, "get_or_add", { "z" }, Variant(), dictionary_call_entries({ { "a", 1 }, { "b", 2 }, { "z", Variant() } }) },
		{ "set", ab, "set", { "a", 4 }, true, dictionary_call_entries({ { "a", 4 }, { "b", 2 } }) },
		{ "is_typed", typed, "is_typed", {}, true, typed },
		{ "is_typed_key", dictionary_call_typed(Variant::NIL, Variant::INT), "is_typed_key", {}, false, dictionary_call_typed(Variant::NIL, Variant::INT) },
		{ "is_typed_value", typed, "is_typed_value", {}, true, typed },
		{ "is_same_typed", typed, "is_same_typed", { dictionary_call_typed(Variant::STRING, Variant::INT) }, true, typed },
		{ "is_same_typed_key", typed, "is_same_typed_key", { dictionary_call_typed(Variant::STRING, Variant::FLOAT) }, true, typed },
		{ "is_same_typed_value", typed, "is_same_typed_value", { dictionary_call_typed(Variant::STRING, Variant::FLOAT) }, false, typed },
		{ "get_typed_key_builtin", typed, "get_typed_key_builtin", {}, int(Variant::STRING), typed },
		{ "get_typed_value_builtin", typed, "get_typed_value_builtin", {}, int(Variant::INT), typed },
		{ "get_typed_key_class_name", typed, "get_typed_key_class_name", {}, StringName(), typed },
		{ "get_typed_value_class_name", typed, "get_typed_value_class_name", {}, StringName(), typed },
		{ "get_typed_key_script", typed, "get_typed_key_script", {}, Variant(), typed },
		{ "get_typed_value_script", typed, "get_typed_value_script", {}, Variant(), typed },
		{ "is_read_only", ab, "is_read_only", {}, false, ab },
		{ "recursive_equal ignores order", ab, "recursive_equal", { dictionary_call_entries({ { "b", 2 }, { "a", 1 } }), 0 }, true, ab },
		{ "recursive_equal of another size", ab, "recursive_equal", { dictionary_call_entries({ { "a", 1 } }), 0 }, false, ab },
	};
	// make_read_only has its own test: the runner's copies are writable.
	container_call_test::expect_method_cases(dictionary_rows(), cases, "make_read_only");
}

// The methods that change a dictionary change it for every holder; duplicate shares nested values
// unless asked to copy them.
TEST(VariantCallDictionary, SharedByReference) {
	Dictionary d = dictionary_call_entries({ { "list", dictionary_call_list({ 1 }) } });
	Variant holder = d;
	Callable::CallError ce;
	Variant result;
	const Variant key = "k", value = 3;
	const Variant *set_args[2] = { &key, &value };
	holder.callp("set", set_args, 2, result, ce);
	EXPECT_TRUE(d.has("k"));

	for (const bool deep : { false, true }) {
		const Variant deep_arg = deep;
		const Variant *args[1] = { &deep_arg };
		holder.callp("duplicate", args, 1, result, ce);
		Array nested = Dictionary(result)["list"];
		nested.push_back(2);
		// The shallow copy's push reaches the original; the deep copy's does not.
		EXPECT_EQ(Array(d["list"]).size(), 2) << (deep ? "deep" : "shallow");
	}
}

// A constant receiver refuses the eight methods that may change it, whatever the dictionary's state.
TEST(VariantCallDictionary, ConstCallsRefuseChanges) {
	for (const container_call_test::MethodRow &row : dictionary_rows()) {
		Variant receiver = dictionary_call_entries({ { "a", 1 } });
		std::vector<Variant> given(row.arguments.size() - row.defaults.size(), Variant("a"));
		for (size_t i = 0; i < given.size(); i++) {
			if (row.arguments[i] == Variant::DICTIONARY) {
				given[i] = Dictionary();
			} else if (row.arguments[i] == Variant::ARRAY) {
				given[i] = Array();
			}
		}
		std::vector<const Variant *> args;
		for (const Variant &arg : given) {
			args.push_back(&arg);
		}
		Variant result = "untouched";
		Callable::CallError ce;
		receiver.call_const(row.name, args.data(), int(args.size()), result, ce);
		if (row.is_const) {
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << row.name;
		} else {
			EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST) << row.name;
			EXPECT_EQ(container_call_test::text_of(result), "untouched") << row.name;
			EXPECT_TRUE(container_call_test::same_value(receiver, dictionary_call_entries({ { "a", 1 } }))) << row.name;
		}
	}
}

// A read-only dictionary refuses every change, through every holder, with the dictionary's report.
TEST(VariantCallDictionary, ReadOnlyRefusesChanges) {
	Dictionary d = dictionary_call_entries({ { "a", 1 } });
	Variant holder = d;
	Variant other = d;
	Callable::CallError ce;
	Variant result;
	holder.callp("make_read_only", nullptr, 0, result, ce);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	other.callp("is_read_only", nullptr, 0, result, ce);
	EXPECT_TRUE(bool(result));

	ReportCapture capture;
	const Variant key = "a", value = 2;
	const Variant *args[2] = { &key, &value };
	other.callp("set", args, 2, result, ce);
	EXPECT_TRUE(container_call_test::same_value(result, false));
	other.callp("erase", args, 1, result, ce);
	EXPECT_TRUE(container_call_test::same_value(result, false));
	other.callp("clear", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(container_call_test::same_value(d, dictionary_call_entries({ { "a", 1 } })));
	ASSERT_EQ(capture.count(), 3u);
	for (const ReportCapture::Report &report : capture.reports) {
		EXPECT_EQ(report.message, "Dictionary is in read-only state.") << report.function;
	}
}

// Typed refusals come back as the operation's fallback with its report; the call itself succeeds.
TEST(VariantCallDictionary, TypedRefusals) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant result;
	};
	const Case cases[] = {
		{ "set", { 1, 2 }, false },
		{ "set", { "k", "text" }, false },
		{ "has", { 1 }, false },
		{ "get", { 1, 7 }, 7 },
		{ "find_key", { "text" }, Variant() },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		const container_call_test::Outcome outcome = container_call_test::call_in_three_forms(dictionary_call_typed(Variant::STRING, Variant::INT), c.method, c.args);
		EXPECT_TRUE(container_call_test::same_value(outcome.result, c.result)) << c.method << " gave " << container_call_test::text_of(outcome.result);
		EXPECT_TRUE(Dictionary(outcome.base).is_empty()) << c.method;
		EXPECT_GE(capture.count(), 3u) << c.method << ": reported in every form";
	}
}

// Too few arguments are refused with the parameter count before anything runs; the defaults make up
// only the arguments they stand for.
TEST(VariantCallDictionary, TooFewArguments) {
	container_call_test::expect_too_few_arguments_refused(dictionary_rows(), dictionary_call_entries({ { "a", 1 } }), Variant("a"));
}
