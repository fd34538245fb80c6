// The built-in constructors, type by type in index order. The position of each constructor within
// its type is fixed: native extensions choose constructors by it, and `Variant::construct` and the
// script compiler take the first that fits. So a copy constructor stands before the conversions it
// also serves, and new constructors only ever go at the end of their type's list.

#include "core/variant/variant_construct_shared.h"

// The argument-less and copy constructors that open every list but those of Nil and Object.
template <typename T>
static void _variant_construct_catalogue_add_default_and_copy() {
	VariantConstructors::add_constructor<VariantConstructNoArgs<T>>({});
	VariantConstructors::add_constructor<VariantConstructor<T, T>>({ "from" });
}

// A packed array: empty, copy, and conversion from an Array.
template <typename T>
static void _variant_construct_catalogue_add_packed() {
	_variant_construct_catalogue_add_default_and_copy<T>();
	VariantConstructors::add_constructor<VariantConstructorFromArray<T>>({ "from" });
}

void Variant::_register_variant_constructors() {
	VariantConstructors::add_constructor<VariantConstructNoArgsNil>({});
	VariantConstructors::add_constructor<VariantConstructorNil>({ "from" });

	_variant_construct_catalogue_add_default_and_copy<bool>();
	VariantConstructors::add_constructor<VariantConstructor<bool, int64_t>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<bool, double>>({ "from" });

	_variant_construct_catalogue_add_default_and_copy<int64_t>();
	VariantConstructors::add_constructor<VariantConstructor<int64_t, double>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<int64_t, bool>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorFromString<int64_t>>({ "from" });

	_variant_construct_catalogue_add_default_and_copy<double>();
	VariantConstructors::add_constructor<VariantConstructor<double, int64_t>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<double, bool>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorFromString<double>>({ "from" });

	_variant_construct_catalogue_add_default_and_copy<String>();
	VariantConstructors::add_constructor<VariantConstructor<String, StringName>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<String, NodePath>>({ "from" });

	_variant_construct_catalogue_add_default_and_copy<Vector2>();
	VariantConstructors::add_constructor<VariantConstructor<Vector2, Vector2i>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Vector2, double, double>>({ "x", "y" });

	_variant_construct_catalogue_add_default_and_copy<Vector2i>();
	VariantConstructors::add_constructor<VariantConstructor<Vector2i, Vector2>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Vector2i, int64_t, int64_t>>({ "x", "y" });

	_variant_construct_catalogue_add_default_and_copy<Rect2>();
	VariantConstructors::add_constructor<VariantConstructor<Rect2, Rect2i>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Rect2, Vector2, Vector2>>({ "position", "size" });
	VariantConstructors::add_constructor<VariantConstructor<Rect2, double, double, double, double>>({ "x", "y", "width", "height" });

	_variant_construct_catalogue_add_default_and_copy<Rect2i>();
	VariantConstructors::add_constructor<VariantConstructor<Rect2i, Rect2>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Rect2i, Vector2i, Vector2i>>({ "position", "size" });
	VariantConstructors::add_constructor<VariantConstructor<Rect2i, int64_t, int64_t, int64_t, int64_t>>({ "x", "y", "width", "height" });

	_variant_construct_catalogue_add_default_and_copy<Vector3>();
	VariantConstructors::add_constructor<VariantConstructor<Vector3, Vector3i>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Vector3, double, double, double>>({ "x", "y", "z" });

	_variant_construct_catalogue_add_default_and_copy<Vector3i>();
	VariantConstructors::add_constructor<VariantConstructor<Vector3i, Vector3>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Vector3i, int64_t, int64_t, int64_t>>({ "x", "y", "z" });

	_variant_construct_catalogue_add_default_and_copy<Vector4>();
	VariantConstructors::add_constructor<VariantConstructor<Vector4, Vector4i>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Vector4, double, double, double, double>>({ "x", "y", "z", "w" });

	_variant_construct_catalogue_add_default_and_copy<Vector4i>();
	VariantConstructors::add_constructor<VariantConstructor<Vector4i, Vector4>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Vector4i, int64_t, int64_t, int64_t, int64_t>>({ "x", "y", "z", "w" });

	// The rotation and skew are 32-bit floats natively but float values to scripts.
	_variant_construct_catalogue_add_default_and_copy<Transform2D>();
	VariantConstructors::add_constructor<VariantConstructor<Transform2D, float, Vector2>>({ "rotation", "position" });
	VariantConstructors::add_constructor<VariantConstructor<Transform2D, float, Vector2, float, Vector2>>({ "rotation", "scale", "skew", "position" });
	VariantConstructors::add_constructor<VariantConstructor<Transform2D, Vector2, Vector2, Vector2>>({ "x_axis", "y_axis", "origin" });

	// A second Vector3 is a point and a float a distance: the second argument's type tells them apart.
	_variant_construct_catalogue_add_default_and_copy<Plane>();
	VariantConstructors::add_constructor<VariantConstructor<Plane, Vector3>>({ "normal" });
	VariantConstructors::add_constructor<VariantConstructor<Plane, Vector3, double>>({ "normal", "d" });
	VariantConstructors::add_constructor<VariantConstructor<Plane, Vector3, Vector3>>({ "normal", "point" });
	VariantConstructors::add_constructor<VariantConstructor<Plane, Vector3, Vector3, Vector3>>({ "point1", "point2", "point3" });
	VariantConstructors::add_constructor<VariantConstructor<Plane, double, double, double, double>>({ "a", "b", "c", "d" });

	_variant_construct_catalogue_add_default_and_copy<Quaternion>();
	VariantConstructors::add_constructor<VariantConstructor<Quaternion, Basis>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Quaternion, Vector3, double>>({ "axis", "angle" });
	VariantConstructors::add_constructor<VariantConstructor<Quaternion, Vector3, Vector3>>({ "arc_from", "arc_to" });
	VariantConstructors::add_constructor<VariantConstructor<Quaternion, double, double, double, double>>({ "x", "y", "z", "w" });

	_variant_construct_catalogue_add_default_and_copy<::AABB>();
	VariantConstructors::add_constructor<VariantConstructor<::AABB, Vector3, Vector3>>({ "position", "size" });

	_variant_construct_catalogue_add_default_and_copy<Basis>();
	VariantConstructors::add_constructor<VariantConstructor<Basis, Quaternion>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Basis, Vector3, double>>({ "axis", "angle" });
	VariantConstructors::add_constructor<VariantConstructor<Basis, Vector3, Vector3, Vector3>>({ "x_axis", "y_axis", "z_axis" });

	// The conversion from Projection came after the component constructors and keeps its place.
	_variant_construct_catalogue_add_default_and_copy<Transform3D>();
	VariantConstructors::add_constructor<VariantConstructor<Transform3D, Basis, Vector3>>({ "basis", "origin" });
	VariantConstructors::add_constructor<VariantConstructor<Transform3D, Vector3, Vector3, Vector3, Vector3>>({ "x_axis", "y_axis", "z_axis", "origin" });
	VariantConstructors::add_constructor<VariantConstructor<Transform3D, Projection>>({ "from" });

	_variant_construct_catalogue_add_default_and_copy<Projection>();
	VariantConstructors::add_constructor<VariantConstructor<Projection, Transform3D>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructor<Projection, Vector4, Vector4, Vector4, Vector4>>({ "x_axis", "y_axis", "z_axis", "w_axis" });

	_variant_construct_catalogue_add_default_and_copy<Color>();
	VariantConstructors::add_constructor<VariantConstructor<Color, Color, double>>({ "from", "alpha" });
	VariantConstructors::add_constructor<VariantConstructor<Color, double, double, double>>({ "r", "g", "b" });
	VariantConstructors::add_constructor<VariantConstructor<Color, double, double, double, double>>({ "r", "g", "b", "a" });
	VariantConstructors::add_constructor<VariantConstructor<Color, String>>({ "code" });
	VariantConstructors::add_constructor<VariantConstructor<Color, String, double>>({ "code", "alpha" });

	_variant_construct_catalogue_add_default_and_copy<StringName>();
	VariantConstructors::add_constructor<VariantConstructor<StringName, String>>({ "from" });

	_variant_construct_catalogue_add_default_and_copy<NodePath>();
	VariantConstructors::add_constructor<VariantConstructor<NodePath, String>>({ "from" });

	_variant_construct_catalogue_add_default_and_copy<::RID>();

	VariantConstructors::add_constructor<VariantConstructNoArgsObject>({});
	VariantConstructors::add_constructor<VariantConstructorObject>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorNilObject>({ "from" });

	_variant_construct_catalogue_add_default_and_copy<Callable>();
	VariantConstructors::add_constructor<VariantConstructorCallableArgs>({ "object", "method" });

	_variant_construct_catalogue_add_default_and_copy<Signal>();
	VariantConstructors::add_constructor<VariantConstructorSignalArgs>({ "object", "signal" });

	_variant_construct_catalogue_add_default_and_copy<Dictionary>();
	VariantConstructors::add_constructor<VariantConstructorTypedDictionary>({ "base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script" });

	_variant_construct_catalogue_add_default_and_copy<Array>();
	VariantConstructors::add_constructor<VariantConstructorTypedArray>({ "base", "type", "class_name", "script" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedByteArray>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedInt32Array>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedInt64Array>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedFloat32Array>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedFloat64Array>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedStringArray>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedVector2Array>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedVector3Array>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedColorArray>>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorToArray<PackedVector4Array>>({ "from" });

	_variant_construct_catalogue_add_packed<PackedByteArray>();
	_variant_construct_catalogue_add_packed<PackedInt32Array>();
	_variant_construct_catalogue_add_packed<PackedInt64Array>();
	_variant_construct_catalogue_add_packed<PackedFloat32Array>();
	_variant_construct_catalogue_add_packed<PackedFloat64Array>();
	_variant_construct_catalogue_add_packed<PackedStringArray>();
	_variant_construct_catalogue_add_packed<PackedVector2Array>();
	_variant_construct_catalogue_add_packed<PackedVector3Array>();
	_variant_construct_catalogue_add_packed<PackedColorArray>();
	_variant_construct_catalogue_add_packed<PackedVector4Array>();
}
