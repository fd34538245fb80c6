#pragma once

// Runs one operator slot in each of its three call forms, the way the script VM and native extensions
// do: the validated form with a result that already holds the result type, the pointer form with raw
// native operands and a result built into uninitialised storage.

#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <cstring>
#include <new>
#include <string>

// Evaluates and answers "invalid", "true" or "false", so one table can hold every outcome of a
// comparison or logic operator.
inline std::string variant_op_outcome(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result = "stale";
	bool valid = true;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	if (!valid) {
		return result.get_type() == Variant::NIL ? "invalid" : "invalid but not Nil";
	}
	if (result.get_type() != Variant::BOOL) {
		return "not a bool";
	}
	return *VariantInternal::get_bool(&result) ? "true" : "false";
}

// An array of the values given, typed when a type is given.
inline Array variant_op_array(std::initializer_list<Variant> p_elements, Variant::Type p_typed = Variant::NIL) {
	Array array;
	if (p_typed != Variant::NIL) {
		array.set_typed(p_typed, StringName(), Variant());
	}
	for (const Variant &element : p_elements) {
		array.push_back(element);
	}
	return array;
}

// The native value behind a value: what the pointer form reads. Nil has none; an Object value gives
// the address of its object pointer.
inline const void *variant_op_raw(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::NIL:
			return nullptr;
		case Variant::BOOL:
			return VariantInternal::get_bool(&p_value);
		case Variant::INT:
			return VariantInternal::get_int(&p_value);
		case Variant::FLOAT:
			return VariantInternal::get_float(&p_value);
		case Variant::TRANSFORM2D:
			return VariantInternal::get_transform2d(&p_value);
		case Variant::AABB:
			return VariantInternal::get_aabb(&p_value);
		case Variant::BASIS:
			return VariantInternal::get_basis(&p_value);
		case Variant::TRANSFORM3D:
			return VariantInternal::get_transform(&p_value);
		case Variant::PROJECTION:
			return VariantInternal::get_projection(&p_value);
		case Variant::OBJECT:
			return VariantInternal::get_object(&p_value);
		case Variant::PACKED_BYTE_ARRAY:
			return VariantInternal::get_packed_array<uint8_t>(&p_value);
		case Variant::PACKED_INT32_ARRAY:
			return VariantInternal::get_packed_array<int32_t>(&p_value);
		case Variant::PACKED_INT64_ARRAY:
			return VariantInternal::get_packed_array<int64_t>(&p_value);
		case Variant::PACKED_FLOAT32_ARRAY:
			return VariantInternal::get_packed_array<float>(&p_value);
		case Variant::PACKED_FLOAT64_ARRAY:
			return VariantInternal::get_packed_array<double>(&p_value);
		case Variant::PACKED_STRING_ARRAY:
			return VariantInternal::get_packed_array<String>(&p_value);
		case Variant::PACKED_VECTOR2_ARRAY:
			return VariantInternal::get_packed_array<Vector2>(&p_value);
		case Variant::PACKED_VECTOR3_ARRAY:
			return VariantInternal::get_packed_array<Vector3>(&p_value);
		case Variant::PACKED_COLOR_ARRAY:
			return VariantInternal::get_packed_array<Color>(&p_value);
		case Variant::PACKED_VECTOR4_ARRAY:
			return VariantInternal::get_packed_array<Vector4>(&p_value);
		default:
			break;
	}
	// Strings, names, paths, the inline math types, callables, signals and containers sit in the payload.
	return VariantInternal::get_string(&p_value);
}

// Storage for one native result of the pointer form, taken as uninitialised: it is filled with a
// byte pattern first, so a form that assigned instead of constructing would release garbage.
struct VariantOpRawResult {
	alignas(16) unsigned char storage[128];
	Variant::Type type;

	explicit VariantOpRawResult(Variant::Type p_type) :
	        type(p_type) { memset(storage, 0xA5, sizeof(storage)); }

	template <typename T>
	Variant take_as() {
		T *value = reinterpret_cast<T *>(storage);
		Variant result(*value);
		value->~T();
		return result;
	}

	// The value built in the storage, as a value of the result type; the native value is destroyed.
	Variant take() {
		switch (type) {
			case Variant::BOOL:
				return take_as<bool>();
			case Variant::INT:
				return take_as<int64_t>();
			case Variant::FLOAT:
				return take_as<double>();
			case Variant::STRING:
				return take_as<String>();
			case Variant::VECTOR2:
				return take_as<Vector2>();
			case Variant::VECTOR2I:
				return take_as<Vector2i>();
			case Variant::RECT2:
				return take_as<Rect2>();
			case Variant::VECTOR3:
				return take_as<Vector3>();
			case Variant::VECTOR3I:
				return take_as<Vector3i>();
			case Variant::TRANSFORM2D:
				return take_as<Transform2D>();
			case Variant::VECTOR4:
				return take_as<Vector4>();
			case Variant::VECTOR4I:
				return take_as<Vector4i>();
			case Variant::PLANE:
				return take_as<Plane>();
			case Variant::QUATERNION:
				return take_as<Quaternion>();
			case Variant::AABB:
				return take_as<::AABB>();
			case Variant::BASIS:
				return take_as<Basis>();
			case Variant::TRANSFORM3D:
				return take_as<Transform3D>();
			case Variant::PROJECTION:
				return take_as<Projection>();
			case Variant::COLOR:
				return take_as<Color>();
			case Variant::ARRAY:
				return take_as<Array>();
			case Variant::PACKED_BYTE_ARRAY:
				return take_as<PackedByteArray>();
			case Variant::PACKED_INT32_ARRAY:
				return take_as<PackedInt32Array>();
			case Variant::PACKED_INT64_ARRAY:
				return take_as<PackedInt64Array>();
			case Variant::PACKED_FLOAT32_ARRAY:
				return take_as<PackedFloat32Array>();
			case Variant::PACKED_FLOAT64_ARRAY:
				return take_as<PackedFloat64Array>();
			case Variant::PACKED_STRING_ARRAY:
				return take_as<PackedStringArray>();
			case Variant::PACKED_VECTOR2_ARRAY:
				return take_as<PackedVector2Array>();
			case Variant::PACKED_VECTOR3_ARRAY:
				return take_as<PackedVector3Array>();
			case Variant::PACKED_COLOR_ARRAY:
				return take_as<PackedColorArray>();
			case Variant::PACKED_VECTOR4_ARRAY:
				return take_as<PackedVector4Array>();
			default:
				return Variant();
		}
	}
};

// The outcome of one slot in the three forms.
struct VariantOpForms {
	Variant checked;
	bool valid = false;
	Variant validated;
	Variant pointer;
};

// Makes a value of a type holding its default, as the VM's typed result registers do.
inline Variant variant_op_default(Variant::Type p_type) {
	Variant value;
	Callable::CallError error;
	Variant::construct(p_type, value, nullptr, 0, error);
	return value;
}

inline VariantOpForms variant_op_run_forms(Variant::Operator p_op, const Variant &p_left, const Variant &p_right) {
	VariantOpForms forms;
	Variant::evaluate(p_op, p_left, p_right, forms.checked, forms.valid);

	const Variant::Type result_type = Variant::get_operator_return_type(p_op, p_left.get_type(), p_right.get_type());
	forms.validated = variant_op_default(result_type);
	Variant::get_validated_operator_evaluator(p_op, p_left.get_type(), p_right.get_type())(&p_left, &p_right, &forms.validated);

	VariantOpRawResult raw(result_type);
	Variant::get_ptr_operator_evaluator(p_op, p_left.get_type(), p_right.get_type())(variant_op_raw(p_left), variant_op_raw(p_right), raw.storage);
	forms.pointer = raw.take();
	return forms;
}
