// The registry of global utility functions: one record per function name with its three call forms
// and its description, the call by name with its argument-count check, and the queries by name.

#include "core/variant/variant_utility.h"

#include "core/object/ref_counted.h"

struct VariantUtilityFunctions {
	// A weak reference to an object value: Nil gives one with no target, a freed object likewise; any
	// other type is refused as an invalid argument.
	static Variant weakref(const Variant &p_obj, Callable::CallError &r_error) {
		if (p_obj.get_type() == Variant::OBJECT) {
			r_error.error = Callable::CallError::CALL_OK;
			Ref<WeakRef> wref = memnew(WeakRef);
			if (p_obj.is_ref_counted()) {
				Ref<RefCounted> target = p_obj;
				if (target.is_valid()) {
					wref->set_ref(target);
				}
			} else if (Object *target = p_obj.get_validated_object()) {
				wref->set_obj(target);
			}
			return wref;
		}
		if (p_obj.get_type() == Variant::NIL) {
			r_error.error = Callable::CallError::CALL_OK;
			Ref<WeakRef> wref = memnew(WeakRef);
			return wref;
		}
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::OBJECT;
		return Variant();
	}
};

AHashMap<StringName, UtilityFunctionRecord> VariantUtilityRegistry::utility_function_table;
LocalVector<StringName> VariantUtilityRegistry::utility_function_name_list;

void VariantUtilityRegistry::add(const char *p_name, const UtilityFunctionRecord &p_record) {
	const StringName name(p_name);
	ERR_FAIL_COND(utility_function_table.has(name));
	utility_function_table.insert(name, p_record);
	utility_function_name_list.push_back(name);
}

/* The call forms of the functions that are registered so far. */

struct VariantUtilityWeakref {
	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		*r_ret = VariantUtilityFunctions::weakref(*p_args[0], r_error);
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError ce;
		*r_ret = VariantUtilityFunctions::weakref(*p_args[0], ce);
	}
	static void ptr_call(void *r_ret, const void **p_args, int p_argcount) {
		Callable::CallError ce;
		*static_cast<Variant *>(r_ret) = VariantUtilityFunctions::weakref(*static_cast<const Variant *>(p_args[0]), ce);
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::NIL; }
};

void Variant::_register_variant_utility_functions() {
	UtilityFunctionRecord weakref;
	weakref.call = VariantUtilityWeakref::call;
	weakref.validated_call = VariantUtilityWeakref::validated_call;
	weakref.ptr_call = VariantUtilityWeakref::ptr_call;
	weakref.argnames = { "obj" };
	weakref.has_return = true;
	weakref.argcount = 1;
	weakref.arg_type_of = VariantUtilityWeakref::get_argument_type;
	weakref.return_type = Variant::NIL;
	weakref.category = UTILITY_CATEGORY_GENERAL;
	VariantUtilityRegistry::add("weakref", weakref);
}

void Variant::_unregister_variant_utility_functions() {
	VariantUtilityRegistry::utility_function_table.clear();
	VariantUtilityRegistry::utility_function_name_list.clear();
}

/* Calls and queries by name. */

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	if (!function) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}
	if (unlikely(!function->vararg && p_argcount != function->argcount)) {
		r_error.error = p_argcount < function->argcount ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = function->argcount;
		return;
	}
	function->call(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return VariantUtilityRegistry::get(p_name) != nullptr;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->arg_type_of(p_arg) : Variant::NIL;
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->has_return : false;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->return_type : Variant::NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityFunctionRecord *function = VariantUtilityRegistry::get(p_name);
	return function ? function->vararg : false;
}
