#pragma once

// `OVScriptUtilityCallable`: a global function used as a value, as a callable. It serves the
// language's own functions and the engine's utility functions; the language's win when both have
// the name. Two of them are equal when their hashes are, the hash being the function name's.

#include "core/variant/callable.h"
#include "modules/ovscript/ovscript_utility_functions.h"

class OVScriptUtilityCallable : public CallableCustom {
public:
	enum Scope {
		SCOPE_INVALID,
		SCOPE_GLOBAL,
		SCOPE_LANGUAGE,
	};

private:
	StringName function_name;
	Scope scope = SCOPE_INVALID;
	OVScriptUtilityFunctions::FunctionPtr language_function = nullptr;
	uint32_t hash_value = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	Scope get_scope() const { return scope; }

	explicit OVScriptUtilityCallable(const StringName &p_function_name);
	~OVScriptUtilityCallable() override {}
};
