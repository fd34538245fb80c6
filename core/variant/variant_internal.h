#pragma once

// Direct access to the payload of a value, for the per-type tables (constructors, members,
// operators, built-in methods) that already know the value's type. Nothing here checks the tag.

#include "core/variant/variant.h"

class VariantInternal {
public:
	_FORCE_INLINE_ static bool *get_bool(Variant *v) { return &v->_data._bool; }
	_FORCE_INLINE_ static const bool *get_bool(const Variant *v) { return &v->_data._bool; }
	_FORCE_INLINE_ static int64_t *get_int(Variant *v) { return &v->_data._int; }
	_FORCE_INLINE_ static const int64_t *get_int(const Variant *v) { return &v->_data._int; }
	_FORCE_INLINE_ static double *get_float(Variant *v) { return &v->_data._float; }
	_FORCE_INLINE_ static const double *get_float(const Variant *v) { return &v->_data._float; }

	_FORCE_INLINE_ static String *get_string(Variant *v) { return reinterpret_cast<String *>(v->_data._mem); }
	_FORCE_INLINE_ static const String *get_string(const Variant *v) { return reinterpret_cast<const String *>(v->_data._mem); }
	_FORCE_INLINE_ static StringName *get_string_name(Variant *v) { return reinterpret_cast<StringName *>(v->_data._mem); }
	_FORCE_INLINE_ static const StringName *get_string_name(const Variant *v) { return reinterpret_cast<const StringName *>(v->_data._mem); }
	_FORCE_INLINE_ static NodePath *get_node_path(Variant *v) { return reinterpret_cast<NodePath *>(v->_data._mem); }
	_FORCE_INLINE_ static const NodePath *get_node_path(const Variant *v) { return reinterpret_cast<const NodePath *>(v->_data._mem); }

	_FORCE_INLINE_ static Vector2 *get_vector2(Variant *v) { return reinterpret_cast<Vector2 *>(v->_data._mem); }
	_FORCE_INLINE_ static const Vector2 *get_vector2(const Variant *v) { return reinterpret_cast<const Vector2 *>(v->_data._mem); }
	_FORCE_INLINE_ static Vector2i *get_vector2i(Variant *v) { return reinterpret_cast<Vector2i *>(v->_data._mem); }
	_FORCE_INLINE_ static const Vector2i *get_vector2i(const Variant *v) { return reinterpret_cast<const Vector2i *>(v->_data._mem); }
	_FORCE_INLINE_ static Rect2 *get_rect2(Variant *v) { return reinterpret_cast<Rect2 *>(v->_data._mem); }
	_FORCE_INLINE_ static const Rect2 *get_rect2(const Variant *v) { return reinterpret_cast<const Rect2 *>(v->_data._mem); }
	_FORCE_INLINE_ static Rect2i *get_rect2i(Variant *v) { return reinterpret_cast<Rect2i *>(v->_data._mem); }
	_FORCE_INLINE_ static const Rect2i *get_rect2i(const Variant *v) { return reinterpret_cast<const Rect2i *>(v->_data._mem); }
	_FORCE_INLINE_ static Vector3 *get_vector3(Variant *v) { return reinterpret_cast<Vector3 *>(v->_data._mem); }
	_FORCE_INLINE_ static const Vector3 *get_vector3(const Variant *v) { return reinterpret_cast<const Vector3 *>(v->_data._mem); }
	_FORCE_INLINE_ static Vector3i *get_vector3i(Variant *v) { return reinterpret_cast<Vector3i *>(v->_data._mem); }
	_FORCE_INLINE_ static const Vector3i *get_vector3i(const Variant *v) { return reinterpret_cast<const Vector3i *>(v->_data._mem); }
	_FORCE_INLINE_ static Vector4 *get_vector4(Variant *v) { return reinterpret_cast<Vector4 *>(v->_data._mem); }
	_FORCE_INLINE_ static const Vector4 *get_vector4(const Variant *v) { return reinterpret_cast<const Vector4 *>(v->_data._mem); }
	_FORCE_INLINE_ static Vector4i *get_vector4i(Variant *v) { return reinterpret_cast<Vector4i *>(v->_data._mem); }
	_FORCE_INLINE_ static const Vector4i *get_vector4i(const Variant *v) { return reinterpret_cast<const Vector4i *>(v->_data._mem); }
	_FORCE_INLINE_ static Plane *get_plane(Variant *v) { return reinterpret_cast<Plane *>(v->_data._mem); }
	_FORCE_INLINE_ static const Plane *get_plane(const Variant *v) { return reinterpret_cast<const Plane *>(v->_data._mem); }
	_FORCE_INLINE_ static Quaternion *get_quaternion(Variant *v) { return reinterpret_cast<Quaternion *>(v->_data._mem); }
	_FORCE_INLINE_ static const Quaternion *get_quaternion(const Variant *v) { return reinterpret_cast<const Quaternion *>(v->_data._mem); }
	_FORCE_INLINE_ static Color *get_color(Variant *v) { return reinterpret_cast<Color *>(v->_data._mem); }
	_FORCE_INLINE_ static const Color *get_color(const Variant *v) { return reinterpret_cast<const Color *>(v->_data._mem); }
	_FORCE_INLINE_ static ::RID *get_rid(Variant *v) { return reinterpret_cast<::RID *>(v->_data._mem); }
	_FORCE_INLINE_ static const ::RID *get_rid(const Variant *v) { return reinterpret_cast<const ::RID *>(v->_data._mem); }

	// The boxed types: the value's block in its pool.
	_FORCE_INLINE_ static Transform2D *get_transform2d(Variant *v) { return v->_data._transform2d; }
	_FORCE_INLINE_ static const Transform2D *get_transform2d(const Variant *v) { return v->_data._transform2d; }
	_FORCE_INLINE_ static ::AABB *get_aabb(Variant *v) { return v->_data._aabb; }
	_FORCE_INLINE_ static const ::AABB *get_aabb(const Variant *v) { return v->_data._aabb; }
	_FORCE_INLINE_ static Basis *get_basis(Variant *v) { return v->_data._basis; }
	_FORCE_INLINE_ static const Basis *get_basis(const Variant *v) { return v->_data._basis; }
	_FORCE_INLINE_ static Transform3D *get_transform(Variant *v) { return v->_data._transform3d; }
	_FORCE_INLINE_ static const Transform3D *get_transform(const Variant *v) { return v->_data._transform3d; }
	_FORCE_INLINE_ static Projection *get_projection(Variant *v) { return v->_data._projection; }
	_FORCE_INLINE_ static const Projection *get_projection(const Variant *v) { return v->_data._projection; }

	_FORCE_INLINE_ static Callable *get_callable(Variant *v) { return reinterpret_cast<Callable *>(v->_data._mem); }
	_FORCE_INLINE_ static const Callable *get_callable(const Variant *v) { return reinterpret_cast<const Callable *>(v->_data._mem); }
	_FORCE_INLINE_ static Signal *get_signal(Variant *v) { return reinterpret_cast<Signal *>(v->_data._mem); }
	_FORCE_INLINE_ static const Signal *get_signal(const Variant *v) { return reinterpret_cast<const Signal *>(v->_data._mem); }
	_FORCE_INLINE_ static Dictionary *get_dictionary(Variant *v) { return reinterpret_cast<Dictionary *>(v->_data._mem); }
	_FORCE_INLINE_ static const Dictionary *get_dictionary(const Variant *v) { return reinterpret_cast<const Dictionary *>(v->_data._mem); }
	_FORCE_INLINE_ static Array *get_array(Variant *v) { return reinterpret_cast<Array *>(v->_data._mem); }
	_FORCE_INLINE_ static const Array *get_array(const Variant *v) { return reinterpret_cast<const Array *>(v->_data._mem); }

	// The shared holder of a packed-array value, and the array inside it.
	_FORCE_INLINE_ static Variant::PackedArrayRefBase *get_packed_array_holder(const Variant *v) { return v->_data.packed_array; }
	template <typename T>
	_FORCE_INLINE_ static Vector<T> *get_packed_array(const Variant *v) {
		return Variant::PackedArrayRef<T>::get_array_ptr(v->_data.packed_array);
	}

	_FORCE_INLINE_ static const Variant::ObjData &get_object_data(const Variant *v) { return v->_get_obj(); }
	_FORCE_INLINE_ static Object **get_object(Variant *v) { return &v->_get_obj().obj; }
	_FORCE_INLINE_ static const Object **get_object(const Variant *v) { return const_cast<const Object **>(&v->_get_obj().obj); }

	// Readies a value to receive a payload of a type whose payload is its own (numbers, math types,
	// texts, handles), the way the tables write their results. A value that already holds the type
	// keeps its storage: a boxed value its pool block, a text its buffer until the new one is
	// assigned over it. Any other value releases what it owns and gets the type's empty payload: a
	// text an empty text, a boxed type a block holding the default, an inline type only its tag,
	// since its payload is written next. While a block is being taken the tag reads Nil.
	_FORCE_INLINE_ static void change_type(Variant *v, Variant::Type p_type) {
		if (v->type == p_type) {
			return;
		}
		v->clear();
		switch (p_type) {
			case Variant::STRING:
				new (v->_data._mem) String();
				break;
			case Variant::STRING_NAME:
				new (v->_data._mem) StringName();
				break;
			case Variant::NODE_PATH:
				new (v->_data._mem) NodePath();
				break;
			case Variant::TRANSFORM2D:
				v->_data._transform2d = memnew_placement(&Variant::Pools::_bucket_small.alloc()->_transform2d, Transform2D());
				break;
			case Variant::AABB:
				v->_data._aabb = memnew_placement(&Variant::Pools::_bucket_small.alloc()->_aabb, ::AABB());
				break;
			case Variant::BASIS:
				v->_data._basis = memnew_placement(&Variant::Pools::_bucket_medium.alloc()->_basis, Basis());
				break;
			case Variant::TRANSFORM3D:
				v->_data._transform3d = memnew_placement(&Variant::Pools::_bucket_medium.alloc()->_transform3d, Transform3D());
				break;
			case Variant::PROJECTION:
				v->_data._projection = memnew_placement(&Variant::Pools::_bucket_large.alloc()->_projection, Projection());
				break;
			default:
				break;
		}
		v->type = p_type;
	}
};

// Typed payload access by native type, for the families of the per-type tables that are written once
// as templates: `type` is the value type whose payload holds a T, and get_ptr reaches that payload
// without checking the tag. Packed arrays are reached through their holder, Object values through the
// stored pointer.
template <typename T>
struct VariantGetInternalPtr;

#define VARIANT_GET_INTERNAL_PTR(m_native, m_accessor, m_type)                                                     \
	template <>                                                                                                    \
	struct VariantGetInternalPtr<m_native> {                                                                       \
		static constexpr Variant::Type type = m_type;                                                              \
		_FORCE_INLINE_ static m_native *get_ptr(Variant *v) { return VariantInternal::m_accessor(v); }             \
		_FORCE_INLINE_ static const m_native *get_ptr(const Variant *v) { return VariantInternal::m_accessor(v); } \
	};

VARIANT_GET_INTERNAL_PTR(bool, get_bool, Variant::BOOL)
VARIANT_GET_INTERNAL_PTR(int64_t, get_int, Variant::INT)
VARIANT_GET_INTERNAL_PTR(double, get_float, Variant::FLOAT)
VARIANT_GET_INTERNAL_PTR(String, get_string, Variant::STRING)
VARIANT_GET_INTERNAL_PTR(Vector2, get_vector2, Variant::VECTOR2)
VARIANT_GET_INTERNAL_PTR(Vector2i, get_vector2i, Variant::VECTOR2I)
VARIANT_GET_INTERNAL_PTR(Rect2, get_rect2, Variant::RECT2)
VARIANT_GET_INTERNAL_PTR(Rect2i, get_rect2i, Variant::RECT2I)
VARIANT_GET_INTERNAL_PTR(Vector3, get_vector3, Variant::VECTOR3)
VARIANT_GET_INTERNAL_PTR(Vector3i, get_vector3i, Variant::VECTOR3I)
VARIANT_GET_INTERNAL_PTR(Transform2D, get_transform2d, Variant::TRANSFORM2D)
VARIANT_GET_INTERNAL_PTR(Vector4, get_vector4, Variant::VECTOR4)
VARIANT_GET_INTERNAL_PTR(Vector4i, get_vector4i, Variant::VECTOR4I)
VARIANT_GET_INTERNAL_PTR(Plane, get_plane, Variant::PLANE)
VARIANT_GET_INTERNAL_PTR(Quaternion, get_quaternion, Variant::QUATERNION)
VARIANT_GET_INTERNAL_PTR(::AABB, get_aabb, Variant::AABB)
VARIANT_GET_INTERNAL_PTR(Basis, get_basis, Variant::BASIS)
VARIANT_GET_INTERNAL_PTR(Transform3D, get_transform, Variant::TRANSFORM3D)
VARIANT_GET_INTERNAL_PTR(Projection, get_projection, Variant::PROJECTION)
VARIANT_GET_INTERNAL_PTR(Color, get_color, Variant::COLOR)
VARIANT_GET_INTERNAL_PTR(StringName, get_string_name, Variant::STRING_NAME)
VARIANT_GET_INTERNAL_PTR(NodePath, get_node_path, Variant::NODE_PATH)
VARIANT_GET_INTERNAL_PTR(::RID, get_rid, Variant::RID)
VARIANT_GET_INTERNAL_PTR(Callable, get_callable, Variant::CALLABLE)
VARIANT_GET_INTERNAL_PTR(Signal, get_signal, Variant::SIGNAL)
VARIANT_GET_INTERNAL_PTR(Dictionary, get_dictionary, Variant::DICTIONARY)
VARIANT_GET_INTERNAL_PTR(Array, get_array, Variant::ARRAY)

#undef VARIANT_GET_INTERNAL_PTR

#define VARIANT_GET_INTERNAL_PACKED_PTR(m_element, m_type)                                                                       \
	template <>                                                                                                                  \
	struct VariantGetInternalPtr<Vector<m_element>> {                                                                            \
		static constexpr Variant::Type type = m_type;                                                                            \
		_FORCE_INLINE_ static Vector<m_element> *get_ptr(Variant *v) { return VariantInternal::get_packed_array<m_element>(v); } \
		_FORCE_INLINE_ static const Vector<m_element> *get_ptr(const Variant *v) {                                               \
			return VariantInternal::get_packed_array<m_element>(v);                                                              \
		}                                                                                                                        \
	};

VARIANT_GET_INTERNAL_PACKED_PTR(uint8_t, Variant::PACKED_BYTE_ARRAY)
VARIANT_GET_INTERNAL_PACKED_PTR(int32_t, Variant::PACKED_INT32_ARRAY)
VARIANT_GET_INTERNAL_PACKED_PTR(int64_t, Variant::PACKED_INT64_ARRAY)
VARIANT_GET_INTERNAL_PACKED_PTR(float, Variant::PACKED_FLOAT32_ARRAY)
VARIANT_GET_INTERNAL_PACKED_PTR(double, Variant::PACKED_FLOAT64_ARRAY)
VARIANT_GET_INTERNAL_PACKED_PTR(String, Variant::PACKED_STRING_ARRAY)
VARIANT_GET_INTERNAL_PACKED_PTR(Vector2, Variant::PACKED_VECTOR2_ARRAY)
VARIANT_GET_INTERNAL_PACKED_PTR(Vector3, Variant::PACKED_VECTOR3_ARRAY)
VARIANT_GET_INTERNAL_PACKED_PTR(Color, Variant::PACKED_COLOR_ARRAY)
VARIANT_GET_INTERNAL_PACKED_PTR(Vector4, Variant::PACKED_VECTOR4_ARRAY)

#undef VARIANT_GET_INTERNAL_PACKED_PTR

// The payload of a result value readied for a T (see `VariantInternal::change_type`), for the types
// whose payload is their own. Containers, callables, objects and packed arrays share records or
// holders with other values, so results of those types are assigned instead.
template <typename T>
struct VariantTypeChanger {
	_FORCE_INLINE_ static T *change(Variant *v) {
		VariantInternal::change_type(v, VariantGetInternalPtr<T>::type);
		return VariantGetInternalPtr<T>::get_ptr(v);
	}
};
