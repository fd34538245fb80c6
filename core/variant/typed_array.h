#pragma once

// TypedArray<T>: an Array whose element type is fixed by the native type T. A value type T types
// the array by its Variant type (TypedArray<int> holds ints, TypedArray<Dictionary> dictionaries); an
// engine class T types it as Object with T's class name. It is an Array handle like any other and
// travels in values as an Array; it only makes sure that every array it holds has its element type.
//
// Taking an array in: one that already has exactly this element type is shared; any other is
// copied into a new record of this type element by element, with the conversions and refusals of
// Array::assign (a refused array leaves the new record empty, after the reports).
//
// The binder specializations at the end let bound methods take and return typed arrays: a
// result is described as an Array with the array-type hint naming its element type.

#include "core/variant/binder_common.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/type_info.h"

#include <type_traits>

template <typename T>
class TypedArray : public Array {
	static constexpr bool ELEMENT_IS_OBJECT = std::is_base_of_v<Object, T>;

	void _set_element_type() { set_typed(get_element_builtin(), get_element_class_name(), Variant()); }

	// Whether p_array has exactly this element type (no script required), so it can be shared.
	static bool _has_element_type(const Array &p_array) {
		const ContainerType type = p_array.get_element_type();
		return type.builtin_type == get_element_builtin() && type.class_name == get_element_class_name() && type.script.is_null();
	}

public:
	static Variant::Type get_element_builtin() {
		if constexpr (ELEMENT_IS_OBJECT) {
			return Variant::OBJECT;
		} else {
			return GetTypeInfo<T>::VARIANT_TYPE;
		}
	}

	static StringName get_element_class_name() {
		if constexpr (ELEMENT_IS_OBJECT) {
			return StringName(T::get_class_static());
		} else {
			return StringName();
		}
	}

	// The element type as the array-type hint names it: the class, or the value type's name.
	static String get_element_type_name() {
		if constexpr (ELEMENT_IS_OBJECT) {
			return T::get_class_static();
		} else {
			return Variant::get_type_name(GetTypeInfo<T>::VARIANT_TYPE);
		}
	}

	// Re-points this handle, as assigning an Array does; other handles of the old record keep it.
	void operator=(const Array &p_array) {
		if (_has_element_type(p_array)) {
			Array::operator=(p_array);
			return;
		}
		// Typing needs an empty, unshared record, so the converted elements go into a new one.
		TypedArray converted;
		converted.assign(p_array);
		Array::operator=(converted);
	}
	void operator=(const TypedArray &p_array) { Array::operator=(p_array); }

	TypedArray(const Array &p_array) {
		if (_has_element_type(p_array)) {
			Array::operator=(p_array);
			return;
		}
		_set_element_type();
		assign(p_array);
	}
	// A value that is no array gives what its conversion to an array gives (an empty array for most).
	TypedArray(const Variant &p_variant) :
	        TypedArray(Array(p_variant)) {}
	TypedArray(const TypedArray &p_from) :
	        Array(p_from) {}
	TypedArray() { _set_element_type(); }
};

template <typename T>
struct GetTypeInfo<TypedArray<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
	static inline PropertyInfo type_property_info() {
		return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, TypedArray<T>::get_element_type_name());
	}
};

template <typename T>
struct VariantInternalAccessor<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> get(const Variant *p_variant) { return TypedArray<T>(*VariantInternal::get_array(p_variant)); }
	static _FORCE_INLINE_ void set(Variant *p_variant, const Array &p_value) { *VariantInternal::get_array(p_variant) = p_value; }
};

template <typename T>
struct VariantCaster<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> cast(const Variant &p_variant) { return TypedArray<T>(p_variant); }
};

// The argument addresses an Array.
template <typename T>
struct PtrToArg<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> convert(const void *p_ptr) { return TypedArray<T>(*reinterpret_cast<const Array *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(const TypedArray<T> &p_value, void *p_ptr) { *reinterpret_cast<Array *>(p_ptr) = p_value; }
};
