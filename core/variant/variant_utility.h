#pragma once

// The registry of global utility functions: per name, one record with the function's three call forms
// (variant arguments, validated, pointer) and the description that script tools read. It is filled once at
// start-up by Variant::_register_variant_utility_functions and only read afterwards, from any thread.

#include "core/templates/a_hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

enum UtilityFunctionCategory : int {
	UTILITY_CATEGORY_MATH,
	UTILITY_CATEGORY_RANDOM,
	UTILITY_CATEGORY_GENERAL,
};

struct UtilityFunctionRecord {
	typedef void (*CallFn)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	typedef void (*ValidatedCallFn)(Variant *r_ret, const Variant **p_args, int p_argcount);
	typedef void (*PtrCallFn)(void *r_ret, const void **p_args, int p_argcount);
	typedef Variant::Type (*ArgumentTypeFn)(int p_arg);

	CallFn call = nullptr;
	ValidatedCallFn validated_call = nullptr;
	PtrCallFn ptr_call = nullptr;
	Vector<String> argnames;
	bool vararg = false;
	bool has_return = false;
	int argcount = 0;
	ArgumentTypeFn arg_type_of = nullptr;
	Variant::Type return_type = Variant::NIL;
	UtilityFunctionCategory category = UTILITY_CATEGORY_GENERAL;
};

struct VariantUtilityRegistry {
	static AHashMap<StringName, UtilityFunctionRecord> utility_function_table;
	static LocalVector<StringName> utility_function_name_list;

	// Registers one function under its name, a leading "_" dropped. A name already registered, or
	// argument names that do not match the count of a fixed-argument function, are reported and the
	// function is left out.
	static void register_utility_function(const char *p_name, const UtilityFunctionRecord &bfi);

	static const UtilityFunctionRecord *get(const StringName &p_name) {
		return utility_function_table.getptr(p_name);
	}
};
