#pragma once

// Runs a built-in method of a value in its three call forms, the way scripts (converting form),
// compiled scripts (validated form, with a result that already holds the return type) and native
// extensions (pointer form, on raw values) call it, for the tests that require the forms to agree.

#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_native_support.h"

#include <cstring>
#include <vector>

// The bytes of a value whose native form is plain data; 0 for every other type.
inline size_t builtin_call_plain_size(Variant::Type p_type) {
	switch (p_type) {
		case Variant::INT:
			return sizeof(int64_t);
		case Variant::FLOAT:
			return sizeof(double);
		case Variant::VECTOR2:
			return sizeof(Vector2);
		case Variant::VECTOR2I:
			return sizeof(Vector2i);
		case Variant::RECT2:
			return sizeof(Rect2);
		case Variant::RECT2I:
			return sizeof(Rect2i);
		case Variant::VECTOR3:
			return sizeof(Vector3);
		case Variant::VECTOR3I:
			return sizeof(Vector3i);
		case Variant::TRANSFORM2D:
			return sizeof(Transform2D);
		case Variant::VECTOR4:
			return sizeof(Vector4);
		case Variant::VECTOR4I:
			return sizeof(Vector4i);
		case Variant::PLANE:
			return sizeof(Plane);
		case Variant::QUATERNION:
			return sizeof(Quaternion);
		case Variant::AABB:
			return sizeof(::AABB);
		case Variant::BASIS:
			return sizeof(Basis);
		case Variant::TRANSFORM3D:
			return sizeof(Transform3D);
		case Variant::PROJECTION:
			return sizeof(Projection);
		case Variant::COLOR:
			return sizeof(Color);
		default:
			return 0;
	}
}

// The same value of the same type. Numbers and math values are compared by their bytes, so that +0
// and -0 differ and a NaN equals the same NaN; other values by the value's own key equality.
inline bool builtin_call_same_bits(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	const Variant::Type type = p_a.get_type();
	if (type == Variant::BOOL) {
		return bool(p_a) == bool(p_b);
	}
	if (const size_t size = builtin_call_plain_size(type)) {
		return std::memcmp(variant_native_pointer(p_a, type), variant_native_pointer(p_b, type), size) == 0;
	}
	return p_a.hash_compare(p_b);
}

struct BuiltinCallForms {
	Variant converted;
	Variant validated;
	Variant pointer;
	// The call error of the converting form; "method not found" when the type has no such method.
	Callable::CallError error;
	// Whether every form left its base as it was.
	bool bases_kept = true;
};

// The converting form alone; the result starts as the text "untouched".
inline Variant builtin_call_converting(Variant p_base, const StringName &p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	Variant result = "untouched";
	p_base.callp(p_method, args.data(), int(args.size()), result, r_error);
	return result;
}

// The validated and pointer forms take exactly the declared arguments: missing ones are filled from
// the defaults, as the script compiler does. A method with any number of arguments gets the given
// ones alone in every form.
inline BuiltinCallForms builtin_call_in_three_forms(const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	BuiltinCallForms forms;
	const Variant::Type base_type = p_base.get_type();
	const BuiltinMethodInfo *info = _VariantCall::get_method(base_type, p_method);
	if (info == nullptr) {
		forms.error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return forms;
	}
	std::vector<const Variant *> args;
	std::vector<const void *> raw_args;
	// The pointer form of a method with any number of arguments reads every argument as a value.
	for (const Variant &arg : p_args) {
		raw_args.push_back(info->is_vararg ? &arg : variant_native_pointer(arg, info->get_argument_type(int(args.size()))));
		args.push_back(&arg);
	}

	Variant converted_base = p_base;
	forms.converted = "untouched";
	converted_base.callp(p_method, args.data(), int(args.size()), forms.converted, forms.error);

	const int first_default = info->argument_count - int(info->default_arguments.size());
	for (int i = int(p_args.size()); !info->is_vararg && i < info->argument_count; i++) {
		const Variant &fallback = info->default_arguments[i - first_default];
		args.push_back(&fallback);
		raw_args.push_back(variant_native_pointer(fallback, info->get_argument_type(i)));
	}
	Callable::CallError ignored;
	Variant validated_base = p_base;
	Variant::construct(info->return_type, forms.validated, nullptr, 0, ignored);
	info->validated_call(&validated_base, args.data(), int(args.size()), &forms.validated);

	Variant pointer_base = p_base;
	Variant::construct(info->return_type, forms.pointer, nullptr, 0, ignored);
	info->ptr_call(const_cast<void *>(variant_native_pointer(pointer_base, base_type)), raw_args.data(), const_cast<void *>(variant_native_pointer(forms.pointer, info->return_type)), int(raw_args.size()));

	for (const Variant *base : { &converted_base, &validated_base, &pointer_base }) {
		forms.bases_kept = forms.bases_kept && builtin_call_same_bits(*base, p_base);
	}
	return forms;
}
