#pragma once

// How the method binders move each kind of native parameter and result across their three call
// paths:
//
// - VariantInternalAccessor<T>: in place from a value that already holds T (the `validated_call`
//   path), and into a result value that already has T's type.
// - VariantCaster<T>: from a value, by the value's own conversion rules (the `call` path). A value
//   of another type converts without error; an object of the wrong class arrives as null.
// - PtrToArg<T>: from and to a native value behind a pointer (the `ptrcall` path). Integers,
//   enumerations and bit fields travel as 64-bit integers and floats as 64-bit floats, so that
//   both sides agree on the width whatever the parameter's own.
//
// The call helpers at the end unpack an argument array into a call of a member or static function.

#include "core/object/object.h"
#include "core/variant/type_info.h"
#include "core/variant/variant_internal.h"

#include <type_traits>
#include <utility>

// Ref is complete wherever a binder of a handle is instantiated; here it is only named.
class RefCounted;

// Makes a type depend on a template parameter, so that it is only needed complete on use.
template <typename T, typename U>
struct binder_dependent {
	using type = U;
};

template <typename T>
inline constexpr bool binder_is_integer = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <typename T>
struct binder_is_bitfield : std::false_type {};
template <typename T>
struct binder_is_bitfield<BitField<T>> : std::true_type {};

template <typename T>
inline constexpr bool binder_travels_as_int = binder_is_integer<T> || std::is_enum_v<T> || binder_is_bitfield<T>::value;

template <typename T>
inline constexpr bool binder_is_object_ptr = std::is_pointer_v<T> &&std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;

template <typename T>
struct binder_is_ref : std::false_type {};
template <typename T>
struct binder_is_ref<Ref<T>> : std::true_type {};

// ---- The `validated_call` path. ----

// Reads the payload of a value of T's type in place; writes a result into a value already of T's
// type.
template <typename T, typename = void>
struct VariantInternalAccessor;

#define MAKE_VALIDATED_ACCESSOR(m_type, m_getter)                                                                                      \
	template <>                                                                                                                        \
	struct VariantInternalAccessor<m_type> {                                                                                           \
		static _FORCE_INLINE_ const m_type &get(const Variant *p_variant) { return *VariantInternal::m_getter(p_variant); }            \
		static _FORCE_INLINE_ void set(Variant *p_variant, const m_type &p_value) { *VariantInternal::m_getter(p_variant) = p_value; } \
	};

MAKE_VALIDATED_ACCESSOR(bool, get_bool)
MAKE_VALIDATED_ACCESSOR(double, get_float)
MAKE_VALIDATED_ACCESSOR(String, get_string)
MAKE_VALIDATED_ACCESSOR(StringName, get_string_name)
MAKE_VALIDATED_ACCESSOR(NodePath, get_node_path)
MAKE_VALIDATED_ACCESSOR(Vector2, get_vector2)
MAKE_VALIDATED_ACCESSOR(Vector2i, get_vector2i)
MAKE_VALIDATED_ACCESSOR(Rect2, get_rect2)
MAKE_VALIDATED_ACCESSOR(Rect2i, get_rect2i)
MAKE_VALIDATED_ACCESSOR(Vector3, get_vector3)
MAKE_VALIDATED_ACCESSOR(Vector3i, get_vector3i)
MAKE_VALIDATED_ACCESSOR(Vector4, get_vector4)
MAKE_VALIDATED_ACCESSOR(Vector4i, get_vector4i)
MAKE_VALIDATED_ACCESSOR(Plane, get_plane)
MAKE_VALIDATED_ACCESSOR(Quaternion, get_quaternion)
MAKE_VALIDATED_ACCESSOR(Color, get_color)
MAKE_VALIDATED_ACCESSOR(::RID, get_rid)
// The boxed types are read and written through the payload's pointer to their pooled block.
MAKE_VALIDATED_ACCESSOR(Transform2D, get_transform2d)
MAKE_VALIDATED_ACCESSOR(::AABB, get_aabb)
MAKE_VALIDATED_ACCESSOR(Basis, get_basis)
MAKE_VALIDATED_ACCESSOR(Transform3D, get_transform)
MAKE_VALIDATED_ACCESSOR(Projection, get_projection)
MAKE_VALIDATED_ACCESSOR(Callable, get_callable)
MAKE_VALIDATED_ACCESSOR(Signal, get_signal)
MAKE_VALIDATED_ACCESSOR(Dictionary, get_dictionary)
MAKE_VALIDATED_ACCESSOR(Array, get_array)

#undef MAKE_VALIDATED_ACCESSOR

template <typename T>
struct VariantInternalAccessor<T, std::enable_if_t<binder_travels_as_int<T>>> {
	static _FORCE_INLINE_ T get(const Variant *p_variant) { return T(*VariantInternal::get_int(p_variant)); }
	static _FORCE_INLINE_ void set(Variant *p_variant, T p_value) { *VariantInternal::get_int(p_variant) = int64_t(p_value); }
};

template <>
struct VariantInternalAccessor<float> {
	static _FORCE_INLINE_ float get(const Variant *p_variant) { return float(*VariantInternal::get_float(p_variant)); }
	static _FORCE_INLINE_ void set(Variant *p_variant, float p_value) { *VariantInternal::get_float(p_variant) = double(p_value); }
};

template <>
struct VariantInternalAccessor<ObjectID> {
	static _FORCE_INLINE_ ObjectID get(const Variant *p_variant) { return ObjectID(uint64_t(*VariantInternal::get_int(p_variant))); }
	static _FORCE_INLINE_ void set(Variant *p_variant, ObjectID p_value) { *VariantInternal::get_int(p_variant) = int64_t(uint64_t(p_value)); }
};

// Packed arrays: the array inside the value's shared holder.
template <typename E>
struct VariantInternalAccessor<Vector<E>> {
	static _FORCE_INLINE_ const Vector<E> &get(const Variant *p_variant) { return *VariantInternal::get_packed_array<E>(p_variant); }
	static _FORCE_INLINE_ void set(Variant *p_variant, const Vector<E> &p_value) { *VariantInternal::get_packed_array<E>(p_variant) = p_value; }
};

template <>
struct VariantInternalAccessor<Variant> {
	static _FORCE_INLINE_ const Variant &get(const Variant *p_variant) { return *p_variant; }
	static _FORCE_INLINE_ void set(Variant *p_variant, const Variant &p_value) { *p_variant = p_value; }
};

// The caller has checked the class, so the stored pointer is taken as it is.
template <typename T>
struct VariantInternalAccessor<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	static _FORCE_INLINE_ T *get(const Variant *p_variant) {
		return static_cast<T *>(const_cast<Object *>(*VariantInternal::get_object(p_variant)));
	}
	static _FORCE_INLINE_ void set(Variant *p_variant, const Object *p_value) {
		// Pointing the payload at the object records its id and, for a reference-counted object,
		// takes a reference.
		*p_variant = Variant(p_value);
	}
};

template <typename T>
struct VariantInternalAccessor<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> get(const Variant *p_variant) { return Ref<T>(*p_variant); }
	static _FORCE_INLINE_ void set(Variant *p_variant, const Ref<T> &p_value) {
		*p_variant = Variant(static_cast<const Object *>(p_value.ptr()));
	}
};

// ---- The `call` path. ----

// A value that already holds the parameter's own type is read in place; any other is converted by
// the value's own rules.
template <typename T, typename = void>
struct VariantCaster {
	static _FORCE_INLINE_ T cast(const Variant &p_variant) {
		if constexpr (binder_travels_as_int<T>) {
			if (likely(p_variant.get_type() == Variant::INT)) {
				return T(*VariantInternal::get_int(&p_variant));
			}
			return T(static_cast<int64_t>(p_variant));
		} else if constexpr (requires { GetTypeInfo<T>::VARIANT_TYPE; VariantInternalAccessor<T>::get(&p_variant); }) {
			if (likely(p_variant.get_type() == GetTypeInfo<T>::VARIANT_TYPE)) {
				return VariantInternalAccessor<T>::get(&p_variant);
			}
			return p_variant.operator T();
		} else {
			return p_variant.operator T();
		}
	}
};

template <>
struct VariantCaster<Variant> {
	static _FORCE_INLINE_ const Variant &cast(const Variant &p_variant) { return p_variant; }
};

// Only a live object of the parameter's class arrives; a value naming a freed object gives null
// rather than a pointer to freed memory.
template <typename T>
struct VariantCaster<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	static _FORCE_INLINE_ T *cast(const Variant &p_variant) {
		return Object::cast_to<std::remove_cv_t<T>>(p_variant.get_validated_object());
	}
};

template <typename T>
struct VariantCaster<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> cast(const Variant &p_variant) { return Ref<T>(p_variant); }
};

// A native result as a value.
template <typename T>
_FORCE_INLINE_ Variant binder_result_to_variant(const T &p_value) {
	if constexpr (binder_travels_as_int<T>) {
		return Variant(int64_t(p_value));
	} else if constexpr (std::is_same_v<T, float>) {
		return Variant(double(p_value));
	} else if constexpr (binder_is_object_ptr<T>) {
		return Variant(static_cast<const Object *>(p_value));
	} else if constexpr (binder_is_ref<T>::value) {
		// An empty handle gives an object value that holds no object, not nil.
		return Variant(static_cast<const Object *>(p_value.ptr()));
	} else {
		return Variant(p_value);
	}
}

// ---- The `ptrcall` path. ----

template <typename T, typename = void>
struct PtrToArg {
	static _FORCE_INLINE_ const T &convert(const void *p_ptr) { return *reinterpret_cast<const T *>(p_ptr); }
	static _FORCE_INLINE_ void encode(const T &p_value, void *p_ptr) { *reinterpret_cast<T *>(p_ptr) = p_value; }
};

template <typename T>
struct PtrToArg<T, std::enable_if_t<binder_travels_as_int<T>>> {
	static _FORCE_INLINE_ T convert(const void *p_ptr) { return T(*reinterpret_cast<const int64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(T p_value, void *p_ptr) { *reinterpret_cast<int64_t *>(p_ptr) = int64_t(p_value); }
};

// One byte, read as true when it is not 0 and written as 1 or 0, whatever the caller's bool looks like.
template <>
struct PtrToArg<bool> {
	static _FORCE_INLINE_ bool convert(const void *p_ptr) { return *reinterpret_cast<const uint8_t *>(p_ptr) != 0; }
	static _FORCE_INLINE_ void encode(bool p_value, void *p_ptr) { *reinterpret_cast<uint8_t *>(p_ptr) = p_value ? 1 : 0; }
};

template <>
struct PtrToArg<float> {
	static _FORCE_INLINE_ float convert(const void *p_ptr) { return float(*reinterpret_cast<const double *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(float p_value, void *p_ptr) { *reinterpret_cast<double *>(p_ptr) = double(p_value); }
};

// The argument addresses the object pointer; a missing argument is a null object.
template <typename T>
struct PtrToArg<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	static _FORCE_INLINE_ T *convert(const void *p_ptr) {
		return likely(p_ptr) ? *reinterpret_cast<T *const *>(p_ptr) : nullptr;
	}
	static _FORCE_INLINE_ void encode(T *p_value, void *p_ptr) {
		*reinterpret_cast<const void **>(p_ptr) = p_value;
	}
};

// A handle argument takes its own reference on the object. A handle result is assigned into the
// caller's handle of the reference-counted base.
template <typename T>
struct PtrToArg<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> convert(const void *p_ptr) {
		if (unlikely(p_ptr == nullptr)) {
			return Ref<T>();
		}
		return Ref<T>(const_cast<T *>(*reinterpret_cast<T *const *>(p_ptr)));
	}
	static _FORCE_INLINE_ void encode(const Ref<T> &p_value, void *p_ptr) {
		*reinterpret_cast<typename binder_dependent<T, Ref<RefCounted>>::type *>(p_ptr) = p_value;
	}
};

// ---- Unpacking argument arrays into calls. ----

template <typename T>
using binder_value_t = std::remove_cvref_t<T>;

// The value type of parameter p_arg, or p_result_type for any index outside the parameters.
template <typename... P>
_FORCE_INLINE_ Variant::Type binder_argument_type(int p_arg, Variant::Type p_result_type) {
	if (uint32_t(p_arg) < sizeof...(P)) {
		constexpr Variant::Type types[sizeof...(P) + 1] = { variant_type_of<P>..., Variant::NIL };
		return types[p_arg];
	}
	return p_result_type;
}

// How each call path reads one argument of type T from its argument array.
struct BinderReadVariant {
	template <typename T>
	static _FORCE_INLINE_ decltype(auto) read(const Variant *p_arg) { return VariantCaster<T>::cast(*p_arg); }
};

struct BinderReadValidated {
	template <typename T>
	static _FORCE_INLINE_ decltype(auto) read(const Variant *p_arg) { return VariantInternalAccessor<T>::get(p_arg); }
};

struct BinderReadPointer {
	template <typename T>
	static _FORCE_INLINE_ decltype(auto) read(const void *p_arg) { return PtrToArg<T>::convert(p_arg); }
};

// Calls a member (const or not) on p_object, or a plain function, with the arguments of the
// parameter list P read from p_args by Reader.
template <typename Reader, typename... P, typename O, typename M, typename A, size_t... Is>
_FORCE_INLINE_ decltype(auto) binder_invoke(O *p_object, M p_method, A p_args, std::index_sequence<Is...>) {
	if constexpr (std::is_member_function_pointer_v<M>) {
		return (p_object->*p_method)(Reader::template read<binder_value_t<P>>(p_args[Is])...);
	} else {
		return p_method(Reader::template read<binder_value_t<P>>(p_args[Is])...);
	}
}
