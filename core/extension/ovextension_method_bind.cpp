#include "core/extension/ovextension_method_bind.h"

#include "core/variant/variant_internal.h"

PropertyInfo ovextension_property_info_to_engine(const OVExtensionPropertyInfo &p_info) {
	PropertyInfo info;
	info.type = Variant::Type(p_info.type);
	info.name = *reinterpret_cast<const StringName *>(p_info.name);
	info.class_name = *reinterpret_cast<const StringName *>(p_info.class_name);
	info.hint = PropertyHint(p_info.hint);
	info.hint_string = *reinterpret_cast<const String *>(p_info.hint_string);
	info.usage = p_info.usage;
	return info;
}

const void *ovextension_variant_native_pointer(const Variant *p_variant) {
	Variant *v = const_cast<Variant *>(p_variant);
	switch (p_variant->get_type()) {
		case Variant::NIL:
			return nullptr;
		case Variant::BOOL:
			return VariantInternal::get_bool(v);
		case Variant::INT:
			return VariantInternal::get_int(v);
		case Variant::FLOAT:
			return VariantInternal::get_float(v);
		case Variant::STRING:
			return VariantInternal::get_string(v);
		case Variant::VECTOR2:
			return VariantInternal::get_vector2(v);
		case Variant::VECTOR2I:
			return VariantInternal::get_vector2i(v);
		case Variant::RECT2:
			return VariantInternal::get_rect2(v);
		case Variant::RECT2I:
			return VariantInternal::get_rect2i(v);
		case Variant::VECTOR3:
			return VariantInternal::get_vector3(v);
		case Variant::VECTOR3I:
			return VariantInternal::get_vector3i(v);
		case Variant::TRANSFORM2D:
			return VariantInternal::get_transform2d(v);
		case Variant::VECTOR4:
			return VariantInternal::get_vector4(v);
		case Variant::VECTOR4I:
			return VariantInternal::get_vector4i(v);
		case Variant::PLANE:
			return VariantInternal::get_plane(v);
		case Variant::QUATERNION:
			return VariantInternal::get_quaternion(v);
		case Variant::AABB:
			return VariantInternal::get_aabb(v);
		case Variant::BASIS:
			return VariantInternal::get_basis(v);
		case Variant::TRANSFORM3D:
			return VariantInternal::get_transform(v);
		case Variant::PROJECTION:
			return VariantInternal::get_projection(v);
		case Variant::COLOR:
			return VariantInternal::get_color(v);
		case Variant::STRING_NAME:
			return VariantInternal::get_string_name(v);
		case Variant::NODE_PATH:
			return VariantInternal::get_node_path(v);
		case Variant::RID:
			return VariantInternal::get_rid(v);
		case Variant::OBJECT:
			return VariantInternal::get_object(v);
		case Variant::CALLABLE:
			return VariantInternal::get_callable(v);
		case Variant::SIGNAL:
			return VariantInternal::get_signal(v);
		case Variant::DICTIONARY:
			return VariantInternal::get_dictionary(v);
		case Variant::ARRAY:
			return VariantInternal::get_array(v);
		case Variant::PACKED_BYTE_ARRAY:
			return VariantInternal::get_packed_array<uint8_t>(v);
		case Variant::PACKED_INT32_ARRAY:
			return VariantInternal::get_packed_array<int32_t>(v);
		case Variant::PACKED_INT64_ARRAY:
			return VariantInternal::get_packed_array<int64_t>(v);
		case Variant::PACKED_FLOAT32_ARRAY:
			return VariantInternal::get_packed_array<float>(v);
		case Variant::PACKED_FLOAT64_ARRAY:
			return VariantInternal::get_packed_array<double>(v);
		case Variant::PACKED_STRING_ARRAY:
			return VariantInternal::get_packed_array<String>(v);
		case Variant::PACKED_VECTOR2_ARRAY:
			return VariantInternal::get_packed_array<Vector2>(v);
		case Variant::PACKED_VECTOR3_ARRAY:
			return VariantInternal::get_packed_array<Vector3>(v);
		case Variant::PACKED_COLOR_ARRAY:
			return VariantInternal::get_packed_array<Color>(v);
		case Variant::PACKED_VECTOR4_ARRAY:
			return VariantInternal::get_packed_array<Vector4>(v);
		default:
			break;
	}
	ERR_FAIL_V(nullptr);
}

OVExtensionMethodBind::OVExtensionMethodBind(const OVExtensionClassMethodInfo *p_method_info) {
	method_userdata = p_method_info->method_userdata;
	call_func = p_method_info->call_func;
	ptrcall_func = p_method_info->ptrcall_func;
	set_name(*reinterpret_cast<const StringName *>(p_method_info->name));

	if (p_method_info->has_return_value) {
		return_value_info = ovextension_property_info_to_engine(*p_method_info->return_value_info);
	}
	arguments_info.clear();
	for (uint32_t i = 0; i < p_method_info->argument_count; i++) {
		arguments_info.push_back(ovextension_property_info_to_engine(p_method_info->arguments_info[i]));
	}

	set_hint_flags(p_method_info->method_flags);
	argument_count = p_method_info->argument_count;
	vararg = (p_method_info->method_flags & OVEXTENSION_METHOD_FLAG_VARARG) != 0;
	_set_returns(p_method_info->has_return_value != 0);
	_set_const((p_method_info->method_flags & OVEXTENSION_METHOD_FLAG_CONST) != 0);
	_set_static((p_method_info->method_flags & OVEXTENSION_METHOD_FLAG_STATIC) != 0);
	// The type table answers the registry's per-argument type queries, which report on a bind without it.
	_generate_argument_types(int(argument_count));

	Vector<Variant> defargs;
	defargs.resize(p_method_info->default_argument_count);
	for (uint32_t i = 0; i < p_method_info->default_argument_count; i++) {
		defargs.write[i] = *reinterpret_cast<const Variant *>(p_method_info->default_arguments[i]);
	}
	set_default_arguments(defargs);
}

Variant::Type OVExtensionMethodBind::_gen_argument_type(int p_arg) const {
	if (p_arg < 0) {
		return return_value_info.type;
	}
	ERR_FAIL_INDEX_V(p_arg, int(arguments_info.size()), Variant::NIL);
	return arguments_info[p_arg].type;
}

PropertyInfo OVExtensionMethodBind::_gen_argument_type_info(int p_arg) const {
	if (p_arg < 0) {
		return return_value_info;
	}
	ERR_FAIL_INDEX_V(p_arg, int(arguments_info.size()), PropertyInfo());
	return arguments_info[p_arg];
}

Variant OVExtensionMethodBind::call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const {
	Variant ret;
	OVExtensionCallError error = { OVEXTENSION_CALL_OK, 0, 0 };
	call_func(method_userdata, _instance_of(p_object), reinterpret_cast<OVExtensionConstVariantPtr *>(p_args), (OVExtensionInt)p_arg_count, &ret, &error);
	r_error.error = Callable::CallError::Error(error.error);
	r_error.argument = error.argument;
	r_error.expected = error.expected;
	return ret;
}

void OVExtensionMethodBind::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have validated call support. This is most likely an engine bug.");
	// On the stack: a validated call allocates nothing for its arguments.
	const void **argptrs = (const void **)alloca(sizeof(void *) * (argument_count + 1));
	for (uint32_t i = 0; i < argument_count; i++) {
		argptrs[i] = ovextension_variant_native_pointer(p_args[i]);
	}

	if (r_ret == nullptr) {
		ptrcall_func(method_userdata, _instance_of(p_object), argptrs, nullptr);
		return;
	}
	Callable::CallError ce;
	Variant::construct(return_value_info.type, *r_ret, nullptr, 0, ce);
	void *ret_ptr = return_value_info.type == Variant::NIL ? (void *)r_ret : const_cast<void *>(ovextension_variant_native_pointer(r_ret));
	ptrcall_func(method_userdata, _instance_of(p_object), argptrs, ret_ptr);

	if (r_ret->get_type() == Variant::OBJECT) {
		Object *object = *VariantInternal::get_object(r_ret);
		if (object) {
			const_cast<Variant::ObjData &>(VariantInternal::get_object_data(r_ret)).id = object->get_instance_id();
		}
	}
}

void OVExtensionMethodBind::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
	ptrcall_func(method_userdata, _instance_of(p_object), p_args, r_ret);
}
