// Reading a value as a native scalar, text, math value or handle. Every conversion accepts a value
// of any type and never reports on its own: a type without a rule gives the target's default.
// Integers truncate toward zero, and NaN, infinities and out-of-range floats go through the shared
// float-to-integer helpers, so no C++ conversion ever sees them.

#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>

// The integer reading shared by every width: bool, int, float and String have rules, everything else
// gives 0. A float is truncated through 64 bits for the widest targets and `unsigned int`, through 32
// bits for the narrower ones; the result keeps the low bits of that truncation.
template <typename T, bool FLOAT_THROUGH_64>
static _FORCE_INLINE_ T variant_convert_integer(const Variant &p_variant) {
	switch (p_variant.get_type()) {
		case Variant::BOOL:
			return *VariantInternal::get_bool(&p_variant) ? 1 : 0;
		case Variant::INT:
			return T(*VariantInternal::get_int(&p_variant));
		case Variant::FLOAT: {
			const double value = *VariantInternal::get_float(&p_variant);
			if constexpr (FLOAT_THROUGH_64) {
				return T(Math::float_to_int64(value));
			} else {
				return T(Math::float_to_int32(value));
			}
		}
		case Variant::STRING:
			return T(VariantInternal::get_string(&p_variant)->to_int());
		default:
			return 0;
	}
}

Variant::operator long long() const {
	return variant_convert_integer<int64_t, true>(*this);
}

Variant::operator long() const {
	return long(variant_convert_integer<int64_t, true>(*this));
}

Variant::operator int() const {
	return variant_convert_integer<int32_t, false>(*this);
}

Variant::operator short() const {
	return variant_convert_integer<int16_t, false>(*this);
}

Variant::operator signed char() const {
	return variant_convert_integer<int8_t, false>(*this);
}

Variant::operator unsigned long long() const {
	if (type == FLOAT) {
		// Values from 2^63 up to 2^64 are exact; everything else takes the bits of the signed truncation.
		const double value = _data._float;
		if (value >= 9223372036854775808.0 && value < 18446744073709551616.0) {
			return uint64_t(value);
		}
		return uint64_t(Math::float_to_int64(value));
	}
	return uint64_t(variant_convert_integer<int64_t, true>(*this));
}

Variant::operator unsigned long() const {
	return (unsigned long)(operator unsigned long long());
}

Variant::operator unsigned int() const {
	return variant_convert_integer<uint32_t, true>(*this);
}

Variant::operator unsigned short() const {
	return variant_convert_integer<uint16_t, false>(*this);
}

Variant::operator unsigned char() const {
	return variant_convert_integer<uint8_t, false>(*this);
}

Variant::operator char32_t() const {
	return operator unsigned int();
}

Variant::operator ObjectID() const {
	switch (type) {
		case INT:
			return ObjectID(uint64_t(_data._int));
		case OBJECT:
			// The stored id, also when its object has been freed since.
			return _get_obj().id;
		default:
			return ObjectID();
	}
}

Variant::operator double() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0 : 0.0;
		case INT:
			return double(_data._int);
		case FLOAT:
			return _data._float;
		case STRING:
			return VariantInternal::get_string(this)->to_float();
		default:
			return 0.0;
	}
}

Variant::operator float() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0f : 0.0f;
		case INT:
			// Directly from the integer: rounding through double first could round twice.
			return float(_data._int);
		case FLOAT:
			return float(_data._float);
		case STRING:
			return float(VariantInternal::get_string(this)->to_float());
		default:
			return 0.0f;
	}
}

/* Text. */

Variant::operator StringName() const {
	switch (type) {
		case STRING:
			return StringName(*VariantInternal::get_string(this));
		case STRING_NAME:
			return *VariantInternal::get_string_name(this);
		default:
			return StringName();
	}
}

Variant::operator NodePath() const {
	switch (type) {
		case STRING:
			return NodePath(*VariantInternal::get_string(this));
		case NODE_PATH:
			return *VariantInternal::get_node_path(this);
		default:
			return NodePath();
	}
}

/* Vectors and rectangles. */

// T: a 32-bit float component truncated toward zero to a 32-bit integer. F: the nearest float to a
// 32-bit integer.
static _FORCE_INLINE_ int32_t variant_convert_truncate(float p_value) {
	return Math::float_to_int32(p_value);
}

static _FORCE_INLINE_ float variant_convert_to_float(int32_t p_value) {
	return float(p_value);
}

Variant::operator Vector2() const {
	switch (type) {
		case VECTOR2:
			return *VariantInternal::get_vector2(this);
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector2(variant_convert_to_float(v.x), variant_convert_to_float(v.y));
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector2(v.x, v.y);
		}
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector2(variant_convert_to_float(v.x), variant_convert_to_float(v.y));
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector2(v.x, v.y);
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector2(variant_convert_to_float(v.x), variant_convert_to_float(v.y));
		}
		default:
			return Vector2();
	}
}

Variant::operator Vector2i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector2i(variant_convert_truncate(v.x), variant_convert_truncate(v.y));
		}
		case VECTOR2I:
			return *VariantInternal::get_vector2i(this);
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector2i(variant_convert_truncate(v.x), variant_convert_truncate(v.y));
		}
		case VECTOR3I: {
			// Through 32-bit floats: components beyond 2^24 come back rounded. Kept for what scripts see.
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector2i(variant_convert_truncate(variant_convert_to_float(v.x)), variant_convert_truncate(variant_convert_to_float(v.y)));
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector2i(variant_convert_truncate(v.x), variant_convert_truncate(v.y));
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector2i(variant_convert_truncate(variant_convert_to_float(v.x)), variant_convert_truncate(variant_convert_to_float(v.y)));
		}
		default:
			return Vector2i();
	}
}

Variant::operator Vector3() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector3(v.x, v.y, 0.0f);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector3(variant_convert_to_float(v.x), variant_convert_to_float(v.y), 0.0f);
		}
		case VECTOR3:
			return *VariantInternal::get_vector3(this);
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector3(variant_convert_to_float(v.x), variant_convert_to_float(v.y), variant_convert_to_float(v.z));
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector3(v.x, v.y, v.z);
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector3(variant_convert_to_float(v.x), variant_convert_to_float(v.y), variant_convert_to_float(v.z));
		}
		default:
			return Vector3();
	}
}

Variant::operator Vector3i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector3i(variant_convert_truncate(v.x), variant_convert_truncate(v.y), 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector3i(v.x, v.y, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector3i(variant_convert_truncate(v.x), variant_convert_truncate(v.y), variant_convert_truncate(v.z));
		}
		case VECTOR3I:
			return *VariantInternal::get_vector3i(this);
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector3i(variant_convert_truncate(v.x), variant_convert_truncate(v.y), variant_convert_truncate(v.z));
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector3i(v.x, v.y, v.z);
		}
		default:
			return Vector3i();
	}
}

Variant::operator Vector4() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector4(v.x, v.y, 0.0f, 0.0f);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector4(variant_convert_to_float(v.x), variant_convert_to_float(v.y), 0.0f, 0.0f);
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector4(v.x, v.y, v.z, 0.0f);
		}
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector4(variant_convert_to_float(v.x), variant_convert_to_float(v.y), variant_convert_to_float(v.z), 0.0f);
		}
		case VECTOR4:
			return *VariantInternal::get_vector4(this);
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector4(variant_convert_to_float(v.x), variant_convert_to_float(v.y), variant_convert_to_float(v.z), variant_convert_to_float(v.w));
		}
		default:
			return Vector4();
	}
}

Variant::operator Vector4i() const {
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector4i(variant_convert_truncate(v.x), variant_convert_truncate(v.y), 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector4i(v.x, v.y, 0, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector4i(variant_convert_truncate(v.x), variant_convert_truncate(v.y), variant_convert_truncate(v.z), 0);
		}
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector4i(v.x, v.y, v.z, 0);
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector4i(variant_convert_truncate(v.x), variant_convert_truncate(v.y), variant_convert_truncate(v.z), variant_convert_truncate(v.w));
		}
		case VECTOR4I:
			return *VariantInternal::get_vector4i(this);
		default:
			return Vector4i();
	}
}

Variant::operator Rect2() const {
	switch (type) {
		case RECT2:
			return *VariantInternal::get_rect2(this);
		case RECT2I: {
			const Rect2i &r = *VariantInternal::get_rect2i(this);
			return Rect2(variant_convert_to_float(r.position.x), variant_convert_to_float(r.position.y), variant_convert_to_float(r.size.x), variant_convert_to_float(r.size.y));
		}
		default:
			return Rect2();
	}
}

Variant::operator Rect2i() const {
	switch (type) {
		case RECT2: {
			const Rect2 &r = *VariantInternal::get_rect2(this);
			return Rect2i(variant_convert_truncate(r.position.x), variant_convert_truncate(r.position.y), variant_convert_truncate(r.size.x), variant_convert_truncate(r.size.y));
		}
		case RECT2I:
			return *VariantInternal::get_rect2i(this);
		default:
			return Rect2i();
	}
}

/* Planes, boxes, rotations and transforms. */

Variant::operator Plane() const {
	if (type == PLANE) {
		return *VariantInternal::get_plane(this);
	}
	return Plane();
}

Variant::operator ::AABB() const {
	if (type == AABB) {
		return *VariantInternal::get_aabb(this);
	}
	return ::AABB();
}

// The 3D form of a 2D transform: the plane z = 0 with the z axis left alone.
static Transform3D variant_convert_transform2d_to_3d(const Transform2D &p_transform) {
	Transform3D result;
	result.basis.rows[0] = Vector3(p_transform.columns[0].x, p_transform.columns[1].x, 0.0f);
	result.basis.rows[1] = Vector3(p_transform.columns[0].y, p_transform.columns[1].y, 0.0f);
	result.basis.rows[2] = Vector3(0.0f, 0.0f, 1.0f);
	result.origin = Vector3(p_transform.columns[2].x, p_transform.columns[2].y, 0.0f);
	return result;
}

Variant::operator Transform2D() const {
	switch (type) {
		case TRANSFORM2D:
			return *VariantInternal::get_transform2d(this);
		case TRANSFORM3D: {
			// The x and y components of the x axis, the y axis and the origin.
			const Transform3D &t = *VariantInternal::get_transform(this);
			Transform2D result;
			result.columns[0] = Vector2(t.basis.rows[0].x, t.basis.rows[1].x);
			result.columns[1] = Vector2(t.basis.rows[0].y, t.basis.rows[1].y);
			result.columns[2] = Vector2(t.origin.x, t.origin.y);
			return result;
		}
		default:
			return Transform2D();
	}
}

Variant::operator Quaternion() const {
	switch (type) {
		case QUATERNION:
			return *VariantInternal::get_quaternion(this);
		case BASIS:
			return VariantInternal::get_basis(this)->get_quaternion();
		case TRANSFORM3D:
			return VariantInternal::get_transform(this)->basis.get_quaternion();
		default:
			return Quaternion();
	}
}

Variant::operator Basis() const {
	switch (type) {
		case QUATERNION:
			return Basis(*VariantInternal::get_quaternion(this));
		case BASIS:
			return *VariantInternal::get_basis(this);
		case TRANSFORM3D:
			return VariantInternal::get_transform(this)->basis;
		default:
			return Basis();
	}
}

Variant::operator Transform3D() const {
	switch (type) {
		case TRANSFORM2D:
			return variant_convert_transform2d_to_3d(*VariantInternal::get_transform2d(this));
		case QUATERNION:
			return Transform3D(Basis(*VariantInternal::get_quaternion(this)), Vector3());
		case BASIS:
			return Transform3D(*VariantInternal::get_basis(this), Vector3());
		case TRANSFORM3D:
			return *VariantInternal::get_transform(this);
		case PROJECTION:
			return Transform3D(*VariantInternal::get_projection(this));
		default:
			return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
		case TRANSFORM2D:
			return Projection(variant_convert_transform2d_to_3d(*VariantInternal::get_transform2d(this)));
		case QUATERNION:
			return Projection(Transform3D(Basis(*VariantInternal::get_quaternion(this)), Vector3()));
		case BASIS:
			return Projection(Transform3D(*VariantInternal::get_basis(this), Vector3()));
		case TRANSFORM3D:
			return Projection(*VariantInternal::get_transform(this));
		case PROJECTION:
			return *VariantInternal::get_projection(this);
		default:
			return Projection();
	}
}

Variant::operator Color() const {
	switch (type) {
		case COLOR:
			return *VariantInternal::get_color(this);
		case INT:
			// The low 32 bits as 0xRRGGBBAA.
			return Color::hex(uint32_t(_data._int));
		case STRING: {
			const String &text = *VariantInternal::get_string(this);
			if (Color::html_is_valid(text)) {
				return Color::html(text);
			}
			// Reports an unknown name and gives opaque black.
			return Color::named(text);
		}
		default:
			return Color();
	}
}

/* Handles, objects and callables. */

Variant::operator ::RID() const {
	if (type == RID) {
		return *VariantInternal::get_rid(this);
	}
	if (type != OBJECT) {
		return ::RID();
	}
	// A freed object is never called; a live one is asked for its handle. A failed call or a
	// result of another type gives the empty handle without passing the call error on.
	bool previously_freed = false;
	Object *object = get_validated_object_with_check(previously_freed);
	if (!object) {
		return ::RID();
	}
	// Interned per call: a name kept in static storage would outlive a reset of the name table.
	Callable::CallError error;
	const Variant result = object->callp(StringName("get_rid"), nullptr, 0, error);
	if (error.error != Callable::CallError::CALL_OK || result.type != RID) {
		return ::RID();
	}
	return *VariantInternal::get_rid(&result);
}

Variant::operator Object *() const {
	if (type == OBJECT) {
		return _get_obj().obj;
	}
	return nullptr;
}

Variant::operator Callable() const {
	if (type == CALLABLE) {
		return *VariantInternal::get_callable(this);
	}
	return Callable();
}

Variant::operator Signal() const {
	if (type == SIGNAL) {
		return *VariantInternal::get_signal(this);
	}
	return Signal();
}
