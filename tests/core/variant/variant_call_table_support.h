#pragma once

// Checks a value type's built-in method table against rows written from its signatures: the method
// list in order, and every record's flags, result, argument types and defaults.

#include "core/variant/variant_call.h"
#include "tests/core/variant/variant_call_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct BuiltinMethodRow {
	enum Kind {
		CONST,
		STATIC,
		// Neither const nor static: it may change its base.
		MUTATING,
		// Const, with any number of arguments after the listed ones.
		VARARG,
	};
	// The return type of a method without a result.
	static constexpr Variant::Type NO_RESULT = Variant::VARIANT_MAX;

	const char *name;
	std::vector<Variant::Type> arguments;
	Variant::Type result;
	std::vector<Variant> defaults = {};
	Kind kind = CONST;
	// What the argument-type query answers outside the listed arguments.
	Variant::Type beyond = Variant::NIL;
};

inline std::string builtin_table_text(const String &p_text) {
	return p_text.utf8().get_data();
}

inline void expect_builtin_method_table(Variant::Type p_type, const std::vector<BuiltinMethodRow> &p_rows) {
	const std::string type_name = builtin_table_text(Variant::get_type_name(p_type));
	Variant value;
	Callable::CallError ce;
	Variant::construct(p_type, value, nullptr, 0, ce);
	List<MethodInfo> listed;
	value.get_method_list(&listed);
	std::string names, expected_names;
	for (const MethodInfo &method : listed) {
		names += builtin_table_text(method.name) + " ";
	}
	for (const BuiltinMethodRow &row : p_rows) {
		expected_names += std::string(row.name) + " ";
	}
	EXPECT_EQ(names, expected_names) << type_name;
	EXPECT_EQ(_VariantCall::builtin_method_info[p_type].size(), p_rows.size()) << type_name;

	for (const BuiltinMethodRow &row : p_rows) {
		const std::string what = type_name + "." + row.name;
		const BuiltinMethodInfo *info = _VariantCall::get_method(p_type, row.name);
		ASSERT_NE(info, nullptr) << what;
		EXPECT_EQ(info->is_static, row.kind == BuiltinMethodRow::STATIC) << what;
		EXPECT_EQ(info->is_const, row.kind == BuiltinMethodRow::CONST || row.kind == BuiltinMethodRow::VARARG) << what;
		EXPECT_EQ(info->is_vararg, row.kind == BuiltinMethodRow::VARARG) << what;
		EXPECT_EQ(info->has_return_type, row.result != BuiltinMethodRow::NO_RESULT) << what;
		EXPECT_EQ(info->return_type, row.result == BuiltinMethodRow::NO_RESULT ? Variant::NIL : row.result) << what;
		ASSERT_EQ(info->argument_count, int(row.arguments.size())) << what;
		for (int i = -1; i <= info->argument_count + 1; i++) {
			const Variant::Type declared = i >= 0 && i < info->argument_count ? row.arguments[i] : row.beyond;
			EXPECT_EQ(info->get_argument_type(i), declared) << what << " argument " << i;
		}
		ASSERT_EQ(info->default_arguments.size(), int64_t(row.defaults.size())) << what;
		for (size_t i = 0; i < row.defaults.size(); i++) {
			EXPECT_TRUE(builtin_call_same_bits(info->default_arguments[i], row.defaults[i])) << what << " default " << i;
		}
	}
}
