#include "modules/ovscript/ovscript_utility_callable.h"

#include "core/error/error_macros.h"

OVScriptUtilityCallable::OVScriptUtilityCallable(const StringName &p_function_name) :
		function_name(p_function_name) {
	if (OVScriptUtilityFunctions::function_exists(p_function_name)) {
		scope = SCOPE_LANGUAGE;
		language_function = OVScriptUtilityFunctions::get_function(p_function_name);
	} else if (Variant::has_utility_function(p_function_name)) {
		scope = SCOPE_GLOBAL;
	} else {
		ERR_PRINT(vformat(R"*(Unknown utility function "%s".)*", p_function_name));
	}
	hash_value = p_function_name.hash();
}

bool OVScriptUtilityCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

bool OVScriptUtilityCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

uint32_t OVScriptUtilityCallable::hash() const {
	return hash_value;
}

String OVScriptUtilityCallable::get_as_text() const {
	String scope_text;
	switch (scope) {
		case SCOPE_GLOBAL:
			scope_text = "@GlobalScope";
			break;
		case SCOPE_LANGUAGE:
			scope_text = "@OVScript";
			break;
		case SCOPE_INVALID:
			scope_text = "<invalid scope>";
			break;
	}
	return vformat("%s::%s (Callable)", scope_text, function_name);
}

CallableCustom::CompareEqualFunc OVScriptUtilityCallable::get_compare_equal_func() const {
	return &OVScriptUtilityCallable::compare_equal;
}

CallableCustom::CompareLessFunc OVScriptUtilityCallable::get_compare_less_func() const {
	return &OVScriptUtilityCallable::compare_less;
}

bool OVScriptUtilityCallable::is_valid() const {
	return scope != SCOPE_INVALID;
}

StringName OVScriptUtilityCallable::get_method() const {
	return function_name;
}

ObjectID OVScriptUtilityCallable::get_object() const {
	return ObjectID();
}

void OVScriptUtilityCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	switch (scope) {
		case SCOPE_LANGUAGE:
			if (language_function != nullptr) {
				language_function(&r_return_value, p_arguments, p_argcount, r_call_error);
				return;
			}
			break;
		case SCOPE_GLOBAL:
			Variant::call_utility_function(function_name, &r_return_value, p_arguments, p_argcount, r_call_error);
			return;
		case SCOPE_INVALID:
			break;
	}
	// Also a language function whose body the engine does not have.
	r_return_value = vformat(R"*(Trying to call invalid utility function "%s".)*", function_name);
	r_call_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
}

int OVScriptUtilityCallable::get_argument_count(bool &r_is_valid) const {
	switch (scope) {
		case SCOPE_LANGUAGE:
			r_is_valid = true;
			return OVScriptUtilityFunctions::get_function_argument_count(function_name);
		case SCOPE_GLOBAL:
			r_is_valid = true;
			return Variant::get_utility_function_argument_count(function_name);
		case SCOPE_INVALID:
			break;
	}
	r_is_valid = false;
	return 0;
}
