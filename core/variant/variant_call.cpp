// The built-in method registry: creation and release of its tables, the duplicate guard of method
// registration, the call entry points (callp, call_static) and the queries by type and name.

#include "core/variant/variant_call.h"

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"

_VariantCall::MethodMap *_VariantCall::builtin_method_info = nullptr;
List<StringName> *_VariantCall::builtin_method_names = nullptr;
_VariantCall::TypeConstants *_VariantCall::constant_data = nullptr;

void _VariantCall::register_builtin_method(Variant::Type p_type, const StringName &p_name, const BuiltinMethodInfo &p_info) {
	ERR_FAIL_COND(builtin_method_info[p_type].has(p_name));
	builtin_method_info[p_type].insert(p_name, p_info);
	builtin_method_names[p_type].push_back(p_name);
}

const BuiltinMethodInfo *_VariantCall::get_method(Variant::Type p_type, const StringName &p_name) {
	return builtin_method_info[p_type].getptr(p_name);
}

/* Registration. */

// The methods of Vector2 that values offer so far; the rest of its table, and the tables of the
// other types, are registered with them in the same order once their binders exist.
static void _variant_call_register_vector2_methods() {
	VARIANT_BIND_METHOD(Variant::VECTOR2, Vector2, length);
	VARIANT_BIND_METHOD(Variant::VECTOR2, Vector2, limit_length, { 1.0 });
	VARIANT_BIND_METHOD(Variant::VECTOR2, Vector2, dot);
	VARIANT_BIND_METHOD(Variant::VECTOR2, Vector2, from_angle);
}

void Variant::_register_variant_methods() {
	_VariantCall::constant_data = memnew_arr(_VariantCall::TypeConstants, Variant::VARIANT_MAX);
	_VariantCall::builtin_method_info = memnew_arr(_VariantCall::MethodMap, Variant::VARIANT_MAX);
	_VariantCall::builtin_method_names = memnew_arr(List<StringName>, Variant::VARIANT_MAX);

	_variant_call_register_vector2_methods();
}

void Variant::_unregister_variant_methods() {
	memdelete_arr(_VariantCall::builtin_method_names);
	memdelete_arr(_VariantCall::builtin_method_info);
	memdelete_arr(_VariantCall::constant_data);
	_VariantCall::builtin_method_names = nullptr;
	_VariantCall::builtin_method_info = nullptr;
	_VariantCall::constant_data = nullptr;
}

/* Calls. */

void Variant::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == OBJECT) {
		// A freed object must not be reached through the stored pointer: it is resolved by id first.
		Object *obj = get_validated_object();
		if (!obj) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = obj->callp(p_method, p_args, p_argcount, r_error);
		return;
	}

	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodInfo *method = _VariantCall::get_method(type, p_method);
	if (!method) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return;
	}
	method->call(this, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (unlikely(uint32_t(p_type) >= Variant::VARIANT_MAX)) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	}
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	if (!method) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return;
	}
	if (!method->is_static) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	method->call(nullptr, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

/* Queries. */

bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return _VariantCall::get_method(p_type, p_method) != nullptr;
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

// The signature: the four flags, the result type when there is one, the argument count and each
// argument's type, chained through the murmur step and finalized.
uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	uint32_t hash = hash_murmur3_one_32(method->is_const);
	hash = hash_murmur3_one_32(method->is_static, hash);
	hash = hash_murmur3_one_32(method->is_vararg, hash);
	hash = hash_murmur3_one_32(method->has_return_type, hash);
	if (method->has_return_type) {
		hash = hash_murmur3_one_32(method->return_type, hash);
	}
	hash = hash_murmur3_one_32(method->argument_count, hash);
	for (int i = 0; i < method->argument_count; i++) {
		hash = hash_murmur3_one_32(method->get_argument_type(i), hash);
	}
	return hash_fmix32(hash);
}

Variant Variant::get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const _VariantCall::TypeConstants &constants = _VariantCall::constant_data[p_type];

	if (const int64_t *constant = constants.int_constants.getptr(p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *constant;
	}
	if (const Variant *constant = constants.variant_constants.getptr(p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *constant;
	}
	return -1;
}
