// The built-in method registry: creation and release of its tables, the duplicate guard of method
// registration, the registration steps in their order, the call entry points (callp, call_const,
// call_static) and the queries by type and name.

#include "core/variant/variant_call.h"

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"

_VariantCall::MethodMap *_VariantCall::builtin_method_info = nullptr;
List<StringName> *_VariantCall::builtin_method_names = nullptr;
_VariantCall::TypeConstants *_VariantCall::constant_data = nullptr;
_VariantCall::TypeEnums *_VariantCall::enum_data = nullptr;

void _VariantCall::register_builtin_method(Variant::Type p_type, const StringName &name, const BuiltinMethodInfo &p_info) {
	// The report keeps the condition text it has always had, whatever this check looks like.
	if (unlikely(builtin_method_info[p_type].has(name))) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
		return;
	}
	builtin_method_info[p_type].insert(name, p_info);
	builtin_method_names[p_type].push_back(name);
}

void _VariantCall::add_variant_constant(Variant::Type p_type, const StringName &p_name, const Variant &p_value) {
	constant_data[p_type].variant_constants[p_name] = p_value;
}

void _VariantCall::register_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, int32_t p_value) {
	TypeEnums &enums = enum_data[p_type];
	enums.enums[p_enum_name][p_enumeration] = p_value;
	enums.enum_of_value[p_enumeration] = p_enum_name;
}

/* Registration. */

void Variant::_register_variant_methods() {
	_VariantCall::constant_data = memnew_arr(_VariantCall::TypeConstants, Variant::VARIANT_MAX);
	_VariantCall::enum_data = memnew_arr(_VariantCall::TypeEnums, Variant::VARIANT_MAX);
	_VariantCall::builtin_method_info = memnew_arr(_VariantCall::MethodMap, Variant::VARIANT_MAX);
	_VariantCall::builtin_method_names = memnew_arr(List<StringName>, Variant::VARIANT_MAX);

	_VariantCall::register_string_methods();

	_VariantCall::register_vector2_methods();
	_VariantCall::register_vector3_methods();
	_VariantCall::register_color_methods();

	_VariantCall::register_callable_methods();
	_VariantCall::register_transform_methods();
	_VariantCall::register_dictionary_methods();

	_VariantCall::register_array_methods();
	_VariantCall::register_packed_array_methods();

	_VariantCall::register_builtin_constants();
}

void Variant::_unregister_variant_methods() {
	memdelete_arr(_VariantCall::builtin_method_names);
	memdelete_arr(_VariantCall::builtin_method_info);
	memdelete_arr(_VariantCall::constant_data);
	memdelete_arr(_VariantCall::enum_data);
	_VariantCall::builtin_method_names = nullptr;
	_VariantCall::builtin_method_info = nullptr;
	_VariantCall::constant_data = nullptr;
	_VariantCall::enum_data = nullptr;
}

/* Calls. */

// The record of a value's built-in method, with the call-error kind set to success, or null with
// the kind set to "method not found".
static _FORCE_INLINE_ const BuiltinMethodInfo *_variant_call_find_method(Variant::Type p_type, const StringName &p_method, Callable::CallError &r_error) {
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	r_error.error = likely(method) ? Callable::CallError::CALL_OK : Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return method;
}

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
	if (const BuiltinMethodInfo *method = _variant_call_find_method(type, p_method, r_error)) {
		method->call(this, p_args, p_argcount, r_ret, method->default_arguments, r_error);
	}
}

void Variant::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const {
	if (type == OBJECT) {
		Object *obj = get_validated_object();
		if (!obj) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = obj->call_const(p_method, p_args, p_argcount, r_error);
		return;
	}
	const BuiltinMethodInfo *method = _variant_call_find_method(type, p_method, r_error);
	if (!method) {
		return;
	}
	// Static methods are never const, so they are refused here too.
	if (!method->is_const) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return;
	}
	// A const method leaves its base as it is.
	method->call(const_cast<Variant *>(this), p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (unlikely(uint32_t(p_type) >= Variant::VARIANT_MAX)) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	}
	const BuiltinMethodInfo *method = _variant_call_find_method(p_type, p_method, r_error);
	if (!method) {
		return;
	}
	if (!method->is_static) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	method->call(nullptr, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

/* Queries on a value. */

bool Variant::has_method(const StringName &p_method) const {
	if (type == OBJECT) {
		const Object *obj = get_validated_object();
		return obj && obj->has_method(p_method);
	}
	return _VariantCall::get_method(type, p_method) != nullptr;
}

// The description of a record: arguments named by position, whatever names the record carries.
static MethodInfo _variant_call_method_info(const StringName &p_name, const BuiltinMethodInfo &p_method) {
	MethodInfo info;
	info.name = p_name;
	if (p_method.has_return_type) {
		info.return_val.type = p_method.return_type;
		if (p_method.return_type == Variant::NIL) {
			info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	if (p_method.is_const) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (p_method.is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	if (p_method.is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	for (int i = 0; i < p_method.argument_count; i++) {
		PropertyInfo argument;
		argument.name = "arg" + itos(i + 1);
		argument.type = p_method.get_argument_type(i);
		if (argument.type == Variant::NIL) {
			argument.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		info.arguments.push_back(argument);
	}
	info.default_arguments = p_method.default_arguments;
	return info;
}

void Variant::get_method_list(List<MethodInfo> *p_list) const {
	if (type == OBJECT) {
		const Object *obj = get_validated_object();
		if (obj) {
			obj->get_method_list(p_list);
		}
		return;
	}
	for (const StringName &name : _VariantCall::builtin_method_names[type]) {
		const BuiltinMethodInfo *method = _VariantCall::get_method(type, name);
		ERR_CONTINUE(!method);
		p_list->push_back(_variant_call_method_info(name, *method));
	}
}

/* Queries by type. */

bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return _VariantCall::get_method(p_type, p_method) != nullptr;
}

Variant::ValidatedBuiltInMethod Variant::get_validated_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->validated_call;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->ptr_call;
}

MethodInfo Variant::get_builtin_method_info(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, MethodInfo());
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, MethodInfo());
	return _variant_call_method_info(p_method, *method);
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->get_argument_type(p_argument);
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	return method->return_type;
}

bool Variant::is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_vararg;
}

// The signature: seeded murmur steps over the four flags, the result type when there is one, the
// argument count and each argument's type, then the finalizer. Native extensions compare it with
// the hash they were built against, so its recipe never changes.
uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = _VariantCall::get_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	uint32_t hash = hash_murmur3_one_32(method->is_const, HASH_MURMUR3_SEED);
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

/* Constants and enumerations. */

bool Variant::has_constant(Variant::Type p_type, const StringName &p_value) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const _VariantCall::TypeConstants &constants = _VariantCall::constant_data[p_type];
	return constants.int_constants.has(p_value) || constants.variant_constants.has(p_value);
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

bool Variant::has_enum(Variant::Type p_type, const StringName &p_enum_name) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return _VariantCall::enum_data[p_type].enums.has(p_enum_name);
}

int Variant::get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const HashMap<StringName, int32_t> *enumerations = _VariantCall::enum_data[p_type].enums.getptr(p_enum_name);
	if (!enumerations) {
		return -1;
	}
	const int32_t *value = enumerations->getptr(p_enumeration);
	if (!value) {
		return -1;
	}
	if (r_valid) {
		*r_valid = true;
	}
	return *value;
}

void Variant::get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const HashMap<StringName, int32_t> *enumerations = _VariantCall::enum_data[p_type].enums.getptr(p_enum_name);
	if (!enumerations) {
		return;
	}
	for (const KeyValue<StringName, int32_t> &E : *enumerations) {
		p_enumerations->push_back(E.key);
	}
}

StringName Variant::get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, StringName());
	const StringName *enum_name = _VariantCall::enum_data[p_type].enum_of_value.getptr(p_enumeration);
	return enum_name ? *enum_name : StringName();
}
