#pragma once

// Shared by the Array and Dictionary method-table tests: the signature rows of a method table, and a
// runner that calls one built-in method of a container in its three forms. Containers are shared by
// reference, so each form runs on its own deep copy of the base; the runner requires all three to
// give the same result and to leave their copies alike.

#include "core/object/object.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_native_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace container_call_test {

struct MethodRow {
	const char *name;
	std::vector<Variant::Type> arguments;
	std::vector<Variant> defaults;
	// VARIANT_MAX for a method without a result; Nil for a result of any type.
	Variant::Type result;
	bool is_const;
};

constexpr Variant::Type NO_RESULT = Variant::VARIANT_MAX;

inline std::string text_of(const Variant &p_value) {
	return std::string(p_value.stringify().utf8().get_data());
}

// The same value of the same type; containers compared by their contents.
inline bool same_value(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b);
}

// Checks a type's method list against its rows: the order, and each record's signature and flags.
inline void expect_method_table(Variant::Type p_type, const std::vector<MethodRow> &p_rows) {
	std::string expected_names, listed_names;
	for (const MethodRow &row : p_rows) {
		expected_names += std::string(row.name) + " ";
	}
	List<MethodInfo> listed;
	Variant value;
	Callable::CallError ce;
	Variant::construct(p_type, value, nullptr, 0, ce);
	value.get_method_list(&listed);
	for (const MethodInfo &method : listed) {
		listed_names += std::string(String(method.name).utf8().get_data()) + " ";
	}
	EXPECT_EQ(listed_names, expected_names);
	EXPECT_EQ(int(_VariantCall::builtin_method_info[p_type].size()), int(p_rows.size()));

	for (const MethodRow &row : p_rows) {
		const BuiltinMethodInfo *info = _VariantCall::get_method(p_type, row.name);
		ASSERT_NE(info, nullptr) << row.name;
		EXPECT_EQ(info->is_const, row.is_const) << row.name;
		EXPECT_FALSE(info->is_static) << row.name;
		EXPECT_FALSE(info->is_vararg) << row.name;
		EXPECT_EQ(info->has_return_type, row.result != NO_RESULT) << row.name;
		EXPECT_EQ(info->return_type, row.result == NO_RESULT ? Variant::NIL : row.result) << row.name;
		EXPECT_TRUE(info->argument_names.is_empty()) << row.name;
		ASSERT_EQ(info->argument_count, int(row.arguments.size())) << row.name;
		for (int i = -1; i <= info->argument_count; i++) {
			const Variant::Type declared = i >= 0 && i < info->argument_count ? row.arguments[i] : Variant::NIL;
			EXPECT_EQ(info->get_argument_type(i), declared) << row.name << " argument " << i;
		}
		ASSERT_EQ(info->default_arguments.size(), int64_t(row.defaults.size())) << row.name;
		for (size_t i = 0; i < row.defaults.size(); i++) {
			EXPECT_TRUE(same_value(info->default_arguments[i], row.defaults[i])) << row.name << " default " << i;
		}
	}
}

struct Outcome {
	Variant result;
	// The base after the call (the converting form's copy).
	Variant base;
};

// Runs a method in its three forms, each on a deep copy of p_base; the validated and pointer forms
// get the defaults appended as a compiler would. Requires one result and one changed base.
inline Outcome call_in_three_forms(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	const StringName method = p_method;
	const Variant::Type type = p_base.get_type();
	const BuiltinMethodInfo *info = _VariantCall::get_method(type, method);
	if (info == nullptr) {
		ADD_FAILURE() << p_method << " is not a method";
		return Outcome();
	}
	std::vector<const Variant *> args;
	std::vector<const void *> raw_args;
	for (const Variant &arg : p_args) {
		raw_args.push_back(variant_native_pointer(arg, info->get_argument_type(int(args.size()))));
		args.push_back(&arg);
	}

	Outcome converted { Variant(), p_base.duplicate(true) };
	Callable::CallError ce;
	converted.base.callp(method, args.data(), int(args.size()), converted.result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;

	const int first_default = info->argument_count - int(info->default_arguments.size());
	for (int i = int(p_args.size()); i < info->argument_count; i++) {
		const Variant &fallback = info->default_arguments[i - first_default];
		args.push_back(&fallback);
		raw_args.push_back(variant_native_pointer(fallback, info->get_argument_type(i)));
	}
	Variant empty_result;
	if (info->has_return_type) {
		Variant::construct(info->return_type, empty_result, nullptr, 0, ce);
	}

	Variant validated_base = p_base.duplicate(true);
	Variant validated = empty_result.duplicate();
	Variant::get_validated_builtin_method(type, method)(&validated_base, args.data(), int(args.size()), &validated);

	Variant pointer_base = p_base.duplicate(true);
	Variant pointer = empty_result.duplicate();
	void *raw_base = const_cast<void *>(variant_native_pointer(pointer_base, type));
	void *raw_result = const_cast<void *>(variant_native_pointer(pointer, info->return_type));
	Variant::get_ptr_builtin_method(type, method)(raw_base, raw_args.data(), raw_result, int(raw_args.size()));

	if (info->has_return_type) {
		EXPECT_TRUE(same_value(converted.result, validated)) << p_method << ": " << text_of(converted.result) << " and " << text_of(validated);
		EXPECT_TRUE(same_value(converted.result, pointer)) << p_method << ": " << text_of(converted.result) << " and " << text_of(pointer);
	} else {
		EXPECT_EQ(converted.result.get_type(), Variant::NIL) << p_method;
	}
	EXPECT_TRUE(same_value(converted.base, validated_base)) << p_method << ": " << text_of(converted.base) << " and " << text_of(validated_base);
	EXPECT_TRUE(same_value(converted.base, pointer_base)) << p_method << ": " << text_of(converted.base) << " and " << text_of(pointer_base);
	return converted;
}

// One call through the converting form alone, with arguments of any type; gives the result.
inline Variant call_converting(Variant &r_base, const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	Variant result;
	Callable::CallError ce;
	r_base.callp(StringName(p_method), args.data(), int(args.size()), result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

// One call of a method table case: the base, the call, the result and the base afterwards.
struct MethodCase {
	const char *what;
	Variant base;
	const char *method;
	std::vector<Variant> args;
	Variant result;
	Variant after;
};

// Runs every case in the three forms and requires every row but p_untested to have a case.
inline void expect_method_cases(const std::vector<MethodRow> &p_rows, const std::vector<MethodCase> &p_cases, const char *p_untested) {
	std::string untested;
	for (const MethodRow &row : p_rows) {
		bool found = std::strcmp(row.name, p_untested) == 0;
		for (const MethodCase &c : p_cases) {
			found = found || std::strcmp(c.method, row.name) == 0;
		}
		if (!found) {
			untested += std::string(row.name) + " ";
		}
	}
	EXPECT_EQ(untested, "");

	for (const MethodCase &c : p_cases) {
		const Outcome outcome = call_in_three_forms(c.base, c.method, c.args);
		EXPECT_TRUE(same_value(outcome.result, c.result)) << c.what << " gave " << text_of(outcome.result);
		EXPECT_TRUE(same_value(outcome.base, c.after)) << c.what << " left " << text_of(outcome.base);
		if (c.after.get_type() == Variant::DICTIONARY) {
			// The order of the entries is part of the outcome.
			EXPECT_TRUE(same_value(Dictionary(outcome.base).keys(), Dictionary(c.after).keys())) << c.what;
		}
	}
}

// Every method called with one argument fewer than it requires is refused with kind 4 and its
// parameter count, through callp and (for a const method) call_const, before anything runs.
inline void expect_too_few_arguments_refused(const std::vector<MethodRow> &p_rows, const Variant &p_receiver, const Variant &p_argument) {
	for (const MethodRow &row : p_rows) {
		const int required = int(row.arguments.size() - row.defaults.size());
		if (required == 0) {
			continue;
		}
		const std::vector<Variant> given(required - 1, p_argument);
		std::vector<const Variant *> args;
		for (const Variant &arg : given) {
			args.push_back(&arg);
		}
		for (const bool as_const : { false, true }) {
			if (as_const && !row.is_const) {
				continue;
			}
			Variant receiver = p_receiver.duplicate(true);
			Variant result = "untouched";
			Callable::CallError ce;
			if (as_const) {
				receiver.call_const(row.name, args.data(), int(args.size()), result, ce);
			} else {
				receiver.callp(row.name, args.data(), int(args.size()), result, ce);
			}
			EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << row.name;
			EXPECT_EQ(ce.expected, int(row.arguments.size())) << row.name;
			EXPECT_EQ(text_of(result), "untouched") << row.name;
			EXPECT_TRUE(same_value(receiver, p_receiver)) << row.name;
		}
	}
}

} // namespace container_call_test
