#pragma once

// Calls a built-in method through its converting, validated and pointer forms on separate copies of
// one base, for the tests that require the three forms to agree on the result and on what the method
// leaves in its base.

#include "core/variant/variant_call.h"
#include "tests/core/variant/variant_native_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

inline std::string builtin_call_text(const String &p_text) {
	return p_text.utf8().get_data();
}

// The same value, of the same type; floats compared by their bits.
inline bool builtin_call_same_value(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::FLOAT) {
		const double a = p_a, b = p_b;
		return std::memcmp(&a, &b, sizeof(double)) == 0;
	}
	return p_a.hash_compare(p_b);
}

inline Variant builtin_call_typed_value(Variant::Type p_type) {
	Variant value;
	Callable::CallError ce;
	Variant::construct(p_type, value, nullptr, 0, ce);
	return value;
}

struct BuiltinCallOutcome {
	Variant result;
	// The base after the call. Containers are copied before each form, so that a method that writes
	// its base changes only its own copy.
	Variant base;
};

// Arguments must have the declared types; missing trailing ones are taken from the defaults for the
// validated and pointer forms, as the script compiler does.
inline BuiltinCallOutcome builtin_call_in_three_forms(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	const StringName method = p_method;
	const Variant::Type base_type = p_base.get_type();
	const BuiltinMethodInfo *info = _VariantCall::get_method(base_type, method);
	if (info == nullptr) {
		ADD_FAILURE() << p_method << " is not a method of " << builtin_call_text(Variant::get_type_name(base_type));
		return {};
	}
	std::vector<const Variant *> args;
	std::vector<const void *> raw_args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
		raw_args.push_back(variant_native_pointer(arg, info->get_argument_type(int(args.size()) - 1)));
	}

	Variant converted_base = p_base.duplicate();
	Variant converted = "untouched";
	Callable::CallError ce;
	converted_base.callp(method, args.data(), int(args.size()), converted, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;

	const int first_default = info->argument_count - int(info->default_arguments.size());
	for (int i = int(p_args.size()); i < info->argument_count; i++) {
		args.push_back(&info->default_arguments[i - first_default]);
		raw_args.push_back(variant_native_pointer(info->default_arguments[i - first_default], info->get_argument_type(i)));
	}
	Variant validated_base = p_base.duplicate();
	Variant validated = builtin_call_typed_value(info->return_type);
	Variant::get_validated_builtin_method(base_type, method)(&validated_base, args.data(), int(args.size()), &validated);

	Variant pointer_base = p_base.duplicate();
	Variant pointer = builtin_call_typed_value(info->return_type);
	Variant::get_ptr_builtin_method(base_type, method)(const_cast<void *>(variant_native_pointer(pointer_base, base_type)), raw_args.data(), const_cast<void *>(variant_native_pointer(pointer, info->return_type)), int(raw_args.size()));

	if (info->has_return_type) {
		EXPECT_TRUE(builtin_call_same_value(converted, validated)) << p_method << ": " << builtin_call_text(converted.stringify()) << " and " << builtin_call_text(validated.stringify());
		EXPECT_TRUE(builtin_call_same_value(converted, pointer)) << p_method << ": " << builtin_call_text(converted.stringify()) << " and " << builtin_call_text(pointer.stringify());
	} else {
		EXPECT_EQ(converted.get_type(), Variant::NIL) << p_method;
	}
	EXPECT_TRUE(builtin_call_same_value(converted_base, validated_base)) << p_method << " left different bases";
	EXPECT_TRUE(builtin_call_same_value(converted_base, pointer_base)) << p_method << " left different bases";
	return { converted, converted_base };
}

// One call through the converting form alone, with arguments of any type.
inline Variant builtin_call_converting(Variant &r_base, const char *p_method, const std::vector<Variant> &p_args) {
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
