#pragma once

// Type descriptions of the native types that bound methods take and return. Every such type T has
// one GetTypeInfo<T> with the Variant type it travels as (VARIANT_TYPE) and its full description as
// a PropertyInfo (type_property_info). Enumerations and bit fields declare themselves with
// VARIANT_ENUM_CAST and VARIANT_BITFIELD_CAST after their class, so that their descriptions carry
// the enumeration's dotted name; a parameter of an undeclared enumeration does not compile.
//
// Descriptions are built on demand and never cached: they are asked for while listing methods,
// not while calling them.

#include "core/object/object.h"

#include <type_traits>

// The class name that descriptions carry for an enumeration spelled "A::B::C" in native code: the
// last two parts joined by a dot ("B.C"); a name of one or two parts is joined as it stands
// ("Error", "TextServer.AutowrapMode").
StringName enum_name_to_dotted_class_name(const String &p_qualified_name);

// Handles are described here but defined with RefCounted, whose class glue needs the registry,
// which needs these descriptions.
template <typename T>
class Ref;

template <typename T, typename = void>
struct GetTypeInfo;

#define MAKE_TYPE_INFO(m_type, m_var_type)                        \
	template <>                                                   \
	struct GetTypeInfo<m_type> {                                  \
		static constexpr Variant::Type VARIANT_TYPE = m_var_type; \
		static inline PropertyInfo type_property_info() {         \
			return PropertyInfo(VARIANT_TYPE, String());          \
		}                                                         \
	};

MAKE_TYPE_INFO(bool, Variant::BOOL)
MAKE_TYPE_INFO(uint8_t, Variant::INT)
MAKE_TYPE_INFO(int8_t, Variant::INT)
MAKE_TYPE_INFO(uint16_t, Variant::INT)
MAKE_TYPE_INFO(int16_t, Variant::INT)
MAKE_TYPE_INFO(uint32_t, Variant::INT)
MAKE_TYPE_INFO(int32_t, Variant::INT)
MAKE_TYPE_INFO(unsigned long, Variant::INT)
MAKE_TYPE_INFO(long, Variant::INT)
MAKE_TYPE_INFO(unsigned long long, Variant::INT)
MAKE_TYPE_INFO(long long, Variant::INT)
MAKE_TYPE_INFO(char16_t, Variant::INT)
MAKE_TYPE_INFO(char32_t, Variant::INT)
MAKE_TYPE_INFO(float, Variant::FLOAT)
MAKE_TYPE_INFO(double, Variant::FLOAT)

MAKE_TYPE_INFO(String, Variant::STRING)
MAKE_TYPE_INFO(Vector2, Variant::VECTOR2)
MAKE_TYPE_INFO(Vector2i, Variant::VECTOR2I)
MAKE_TYPE_INFO(Rect2, Variant::RECT2)
MAKE_TYPE_INFO(Rect2i, Variant::RECT2I)
MAKE_TYPE_INFO(Vector3, Variant::VECTOR3)
MAKE_TYPE_INFO(Vector3i, Variant::VECTOR3I)
MAKE_TYPE_INFO(Transform2D, Variant::TRANSFORM2D)
MAKE_TYPE_INFO(Vector4, Variant::VECTOR4)
MAKE_TYPE_INFO(Vector4i, Variant::VECTOR4I)
MAKE_TYPE_INFO(Plane, Variant::PLANE)
MAKE_TYPE_INFO(Quaternion, Variant::QUATERNION)
MAKE_TYPE_INFO(::AABB, Variant::AABB)
MAKE_TYPE_INFO(Basis, Variant::BASIS)
MAKE_TYPE_INFO(Transform3D, Variant::TRANSFORM3D)
MAKE_TYPE_INFO(Projection, Variant::PROJECTION)
MAKE_TYPE_INFO(Color, Variant::COLOR)
MAKE_TYPE_INFO(StringName, Variant::STRING_NAME)
MAKE_TYPE_INFO(NodePath, Variant::NODE_PATH)
MAKE_TYPE_INFO(::RID, Variant::RID)
MAKE_TYPE_INFO(Callable, Variant::CALLABLE)
MAKE_TYPE_INFO(Signal, Variant::SIGNAL)
MAKE_TYPE_INFO(Dictionary, Variant::DICTIONARY)
MAKE_TYPE_INFO(Array, Variant::ARRAY)
MAKE_TYPE_INFO(PackedByteArray, Variant::PACKED_BYTE_ARRAY)
MAKE_TYPE_INFO(PackedInt32Array, Variant::PACKED_INT32_ARRAY)
MAKE_TYPE_INFO(PackedInt64Array, Variant::PACKED_INT64_ARRAY)
MAKE_TYPE_INFO(PackedFloat32Array, Variant::PACKED_FLOAT32_ARRAY)
MAKE_TYPE_INFO(PackedFloat64Array, Variant::PACKED_FLOAT64_ARRAY)
MAKE_TYPE_INFO(PackedStringArray, Variant::PACKED_STRING_ARRAY)
MAKE_TYPE_INFO(PackedVector2Array, Variant::PACKED_VECTOR2_ARRAY)
MAKE_TYPE_INFO(PackedVector3Array, Variant::PACKED_VECTOR3_ARRAY)
MAKE_TYPE_INFO(PackedColorArray, Variant::PACKED_COLOR_ARRAY)
MAKE_TYPE_INFO(PackedVector4Array, Variant::PACKED_VECTOR4_ARRAY)

#undef MAKE_TYPE_INFO

// Any value: nil, marked as standing for every type.
template <>
struct GetTypeInfo<Variant> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static inline PropertyInfo type_property_info() {
		return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	}
};

template <>
struct GetTypeInfo<ObjectID> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static inline PropertyInfo type_property_info() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_OBJECTID);
	}
};

// Pointers to engine classes, const or not, carry the class name.
template <typename T>
struct GetTypeInfo<T *, std::enable_if_t<std::is_base_of_v<Object, T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static inline PropertyInfo type_property_info() {
		PropertyInfo info;
		info.type = Variant::OBJECT;
		info.class_name = std::remove_cv_t<T>::get_class_static();
		return info;
	}
};

// The name of a plain native type as its pointer descriptions give it ("int32_t", "double").
template <typename T>
const char *native_type_name() {
	if constexpr (std::is_same_v<T, bool>) {
		return "bool";
	} else if constexpr (std::is_same_v<T, float>) {
		return "float";
	} else if constexpr (std::is_same_v<T, double>) {
		return "double";
	} else {
		static_assert(std::is_integral_v<T>);
		static constexpr const char *signed_names[] = { "int8_t", "int16_t", "int32_t", "int64_t" };
		static constexpr const char *unsigned_names[] = { "uint8_t", "uint16_t", "uint32_t", "uint64_t" };
		constexpr int index = sizeof(T) == 8 ? 3 : sizeof(T) / 2; // 1, 2, 4 and 8 bytes.
		return std::is_signed_v<T> ? signed_names[index] : unsigned_names[index];
	}
}

// A const pointer to a plain native value travels as an address. Only the description exists:
// no binder converts a script value into such a pointer.
template <typename T>
struct GetTypeInfo<const T *, std::enable_if_t<std::is_arithmetic_v<T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static inline PropertyInfo type_property_info() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, native_type_name<T>());
	}
};

// Handles name their class through the resource-type hint, which the constructor turns into the
// class name as well.
template <typename T>
struct GetTypeInfo<Ref<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static inline PropertyInfo type_property_info() {
		return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, T::get_class_static());
	}
};

// A set of flags of one enumeration, held as a 64-bit integer.
template <typename T>
class BitField {
	int64_t value = 0;

public:
	_FORCE_INLINE_ BitField<T> &set_flag(T p_flag) {
		value |= (int64_t)p_flag;
		return *this;
	}
	_FORCE_INLINE_ bool has_flag(T p_flag) const { return value & (int64_t)p_flag; }
	_FORCE_INLINE_ bool is_empty() const { return value == 0; }
	_FORCE_INLINE_ void clear_flag(T p_flag) { value &= ~(int64_t)p_flag; }
	_FORCE_INLINE_ void clear() { value = 0; }
	_FORCE_INLINE_ constexpr BitField() = default;
	_FORCE_INLINE_ constexpr BitField(int64_t p_value) :
			value(p_value) {}
	_FORCE_INLINE_ constexpr BitField(T p_value) :
			value((int64_t)p_value) {}
	_FORCE_INLINE_ operator int64_t() const { return value; }
};

// An enumeration or a bit field travels as an integer and carries its dotted name.
#define MAKE_ENUM_TYPE_INFO(m_type, m_enum, m_usage)                                                                                     \
	template <>                                                                                                                          \
	struct GetTypeInfo<m_type> {                                                                                                         \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                                                      \
		static inline PropertyInfo type_property_info() {                                                                                \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), m_usage, enum_name_to_dotted_class_name(#m_enum)); \
		}                                                                                                                                \
	};

#define VARIANT_ENUM_CAST(m_enum) MAKE_ENUM_TYPE_INFO(m_enum, m_enum, PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM)
#define VARIANT_BITFIELD_CAST(m_enum) MAKE_ENUM_TYPE_INFO(BitField<m_enum>, m_enum, PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD)

VARIANT_ENUM_CAST(Error)
VARIANT_ENUM_CAST(Side)
VARIANT_ENUM_CAST(Corner)
VARIANT_ENUM_CAST(Orientation)
VARIANT_ENUM_CAST(ClockDirection)
VARIANT_ENUM_CAST(HorizontalAlignment)
VARIANT_ENUM_CAST(VerticalAlignment)
VARIANT_ENUM_CAST(InlineAlignment)
VARIANT_ENUM_CAST(EulerOrder)
VARIANT_ENUM_CAST(PropertyHint)
VARIANT_BITFIELD_CAST(PropertyUsageFlags)
VARIANT_BITFIELD_CAST(MethodFlags)
VARIANT_ENUM_CAST(Variant::Type)
VARIANT_ENUM_CAST(Variant::Operator)

// Parameters are described by their value type: a const reference to T is T.
template <typename T>
using TypeInfoOf = GetTypeInfo<std::remove_cvref_t<T>>;

template <typename T>
inline constexpr Variant::Type variant_type_of = TypeInfoOf<T>::VARIANT_TYPE;

// One step of the walk over a parameter list: the parameter at the wanted position replaces the
// description being built; every step advances the running position.
template <typename T>
_FORCE_INLINE_ void argument_info_step(int p_wanted, int &r_index, PropertyInfo &r_info) {
	if (p_wanted == r_index) {
		r_info = TypeInfoOf<T>::type_property_info();
	}
	r_index++;
}

// The description of parameter p_index of the list P, or the empty description when the index
// names no parameter.
template <typename... P>
PropertyInfo argument_info_of([[maybe_unused]] int p_index) {
	PropertyInfo info;
	[[maybe_unused]] int index = 0;
	(argument_info_step<P>(p_index, index, info), ...);
	return info;
}

// The class name that BIND_ENUM_CONSTANT and BIND_BITFIELD_FLAG file a constant under.
template <typename T>
inline StringName _constant_get_enum_name(T p_constant) {
	static_assert(std::is_enum_v<T>);
	return GetTypeInfo<T>::type_property_info().class_name;
}

template <typename T>
inline StringName _constant_get_bitfield_name(T p_constant) {
	static_assert(std::is_enum_v<T>);
	return GetTypeInfo<BitField<T>>::type_property_info().class_name;
}
