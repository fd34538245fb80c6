#pragma once

// Native values of the pointer call form, for the tests and fuzz targets that compare the pointer form
// of a table entry with its other forms: where the native value of a declared type sits inside a
// value of that type, and the value of a native result (whose storage is then destroyed).

#include "core/variant/variant_internal.h"

// Where the native value of a type sits in a value of that type; a declared Nil is the whole value.
inline const void *variant_native_pointer(const Variant &p_value, Variant::Type p_declared) {
	switch (p_declared) {
		case Variant::NIL:
			return &p_value;
		case Variant::OBJECT:
			return VariantInternal::get_object(&p_value);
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
			// Every other type keeps its native value at the start of the payload.
			return VariantInternal::get_int(&p_value);
	}
}

template <typename T>
Variant variant_native_take(void *p_storage) {
	T *value = static_cast<T *>(p_storage);
	Variant result(*value);
	value->~T();
	return result;
}

// Wraps a native value built by a pointer constructor into a value, and destroys the native one.
inline Variant variant_native_take(Variant::Type p_type, void *p_storage) {
	switch (p_type) {
		case Variant::NIL:
			return variant_native_take<Variant>(p_storage);
		case Variant::BOOL:
			return Variant(*static_cast<uint8_t *>(p_storage) != 0);
		case Variant::INT:
			return variant_native_take<int64_t>(p_storage);
		case Variant::FLOAT:
			return variant_native_take<double>(p_storage);
		case Variant::STRING:
			return variant_native_take<String>(p_storage);
		case Variant::VECTOR2:
			return variant_native_take<Vector2>(p_storage);
		case Variant::VECTOR2I:
			return variant_native_take<Vector2i>(p_storage);
		case Variant::RECT2:
			return variant_native_take<Rect2>(p_storage);
		case Variant::RECT2I:
			return variant_native_take<Rect2i>(p_storage);
		case Variant::VECTOR3:
			return variant_native_take<Vector3>(p_storage);
		case Variant::VECTOR3I:
			return variant_native_take<Vector3i>(p_storage);
		case Variant::TRANSFORM2D:
			return variant_native_take<Transform2D>(p_storage);
		case Variant::VECTOR4:
			return variant_native_take<Vector4>(p_storage);
		case Variant::VECTOR4I:
			return variant_native_take<Vector4i>(p_storage);
		case Variant::PLANE:
			return variant_native_take<Plane>(p_storage);
		case Variant::QUATERNION:
			return variant_native_take<Quaternion>(p_storage);
		case Variant::AABB:
			return variant_native_take<::AABB>(p_storage);
		case Variant::BASIS:
			return variant_native_take<Basis>(p_storage);
		case Variant::TRANSFORM3D:
			return variant_native_take<Transform3D>(p_storage);
		case Variant::PROJECTION:
			return variant_native_take<Projection>(p_storage);
		case Variant::COLOR:
			return variant_native_take<Color>(p_storage);
		case Variant::STRING_NAME:
			return variant_native_take<StringName>(p_storage);
		case Variant::NODE_PATH:
			return variant_native_take<NodePath>(p_storage);
		case Variant::RID:
			return variant_native_take<::RID>(p_storage);
		case Variant::OBJECT:
			return Variant(*static_cast<Object **>(p_storage));
		case Variant::CALLABLE:
			return variant_native_take<Callable>(p_storage);
		case Variant::SIGNAL:
			return variant_native_take<Signal>(p_storage);
		case Variant::DICTIONARY:
			return variant_native_take<Dictionary>(p_storage);
		case Variant::ARRAY:
			return variant_native_take<Array>(p_storage);
		case Variant::PACKED_BYTE_ARRAY:
			return variant_native_take<PackedByteArray>(p_storage);
		case Variant::PACKED_INT32_ARRAY:
			return variant_native_take<PackedInt32Array>(p_storage);
		case Variant::PACKED_INT64_ARRAY:
			return variant_native_take<PackedInt64Array>(p_storage);
		case Variant::PACKED_FLOAT32_ARRAY:
			return variant_native_take<PackedFloat32Array>(p_storage);
		case Variant::PACKED_FLOAT64_ARRAY:
			return variant_native_take<PackedFloat64Array>(p_storage);
		case Variant::PACKED_STRING_ARRAY:
			return variant_native_take<PackedStringArray>(p_storage);
		case Variant::PACKED_VECTOR2_ARRAY:
			return variant_native_take<PackedVector2Array>(p_storage);
		case Variant::PACKED_VECTOR3_ARRAY:
			return variant_native_take<PackedVector3Array>(p_storage);
		case Variant::PACKED_COLOR_ARRAY:
			return variant_native_take<PackedColorArray>(p_storage);
		case Variant::PACKED_VECTOR4_ARRAY:
			return variant_native_take<PackedVector4Array>(p_storage);
		default:
			return Variant();
	}
}
