#pragma once

// The member tables of values: named members (`x` of a Vector2, `end` of a Rect2, `h` of a Color),
// indexed elements (a character of a String, a component of a vector, a column of a matrix, an
// element of an Array or packed array, the entry of a Dictionary under an integer key) and keyed
// entries (a Dictionary entry or an Object property under any value). Each table offers, per type,
// the accessors in the checked form that `Variant::set` and `Variant::get` use, and in the validated
// and pointer forms that compiled scripts and native extensions fetch once and call directly. The
// tables are filled at start-up and only read afterwards, from any thread, without locks.

#include "core/math/math_funcs.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

#include <type_traits>

struct NamedMemberInfo {
	typedef void (*Setter)(Variant *p_base, const Variant *p_value, bool &r_valid);
	typedef void (*Getter)(const Variant *p_base, Variant *r_ret);

	Setter setter = nullptr;
	Getter getter = nullptr;
	Variant::ValidatedSetter validated_setter = nullptr;
	Variant::ValidatedGetter validated_getter = nullptr;
	Variant::PTRSetter ptr_setter = nullptr;
	Variant::PTRGetter ptr_getter = nullptr;
	Variant::Type member_type = Variant::NIL;
};

struct IndexedAccessInfo {
	typedef void (*Setter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob);
	typedef void (*Getter)(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob);
	typedef uint64_t (*SizeGetter)(const Variant *p_base);

	Setter setter = nullptr;
	Getter getter = nullptr;
	Variant::ValidatedIndexedSetter validated_setter = nullptr;
	Variant::ValidatedIndexedGetter validated_getter = nullptr;
	Variant::PTRIndexedSetter ptr_setter = nullptr;
	Variant::PTRIndexedGetter ptr_getter = nullptr;
	SizeGetter size_getter = nullptr;
	Variant::Type element_type = Variant::NIL;
	uint32_t element_usage = 6; // PROPERTY_USAGE_DEFAULT
	bool registered = false;
};

struct KeyedAccessInfo {
	typedef bool (*Checker)(const Variant *p_base, const Variant *p_key, bool *r_valid);

	// The checked accessors need nothing the validated callers lack, so they serve both.
	Variant::ValidatedKeyedSetter setter = nullptr;
	Variant::ValidatedKeyedGetter getter = nullptr;
	Checker checker = nullptr;
	Variant::PTRKeyedSetter ptr_setter = nullptr;
	Variant::PTRKeyedGetter ptr_getter = nullptr;
	Variant::PTRKeyedChecker ptr_checker = nullptr;
	bool registered = false;
};

struct VariantMemberTables {
	// Per type, the named members' records and, in the same order, their names. The names are kept
	// apart so that a lookup scans one short run of name handles.
	static LocalVector<NamedMemberInfo> named_member_infos[Variant::VARIANT_MAX];
	static LocalVector<StringName> named_member_names[Variant::VARIANT_MAX];
	static IndexedAccessInfo indexed_access_table[Variant::VARIANT_MAX];
	static KeyedAccessInfo keyed_access_table[Variant::VARIANT_MAX];

	// The record of a type's member of that name, or null. Names match by identity, the first wins.
	static _FORCE_INLINE_ const NamedMemberInfo *find_named_member(Variant::Type p_type, const StringName &p_name) {
		const LocalVector<StringName> &names = named_member_names[p_type];
		for (uint32_t i = 0; i < names.size(); i++) {
			if (names[i] == p_name) {
				return &named_member_infos[p_type][i];
			}
		}
		return nullptr;
	}

	template <typename T>
	static void add_named_member(Variant::Type p_type, const char *p_name) {
		NamedMemberInfo info;
		info.setter = T::set;
		info.getter = T::get;
		info.validated_setter = T::validated_set;
		info.validated_getter = T::validated_get;
		info.ptr_setter = T::ptr_set;
		info.ptr_getter = T::ptr_get;
		info.member_type = T::TYPE;
		named_member_infos[p_type].push_back(info);
		named_member_names[p_type].push_back(StringName(p_name));
	}

	template <typename T>
	static void add_indexed(Variant::Type p_type, Variant::Type p_element_type, uint32_t p_element_usage = 6) {
		IndexedAccessInfo &info = indexed_access_table[p_type];
		info.setter = T::set;
		info.getter = T::get;
		info.validated_setter = T::validated_set;
		info.validated_getter = T::get;
		info.ptr_setter = T::ptr_set;
		info.ptr_getter = T::ptr_get;
		info.size_getter = T::get_indexed_size;
		info.element_type = p_element_type;
		info.element_usage = p_element_usage;
		info.registered = true;
	}

	template <typename T>
	static void add_keyed(Variant::Type p_type) {
		KeyedAccessInfo &info = keyed_access_table[p_type];
		info.setter = T::set;
		info.getter = T::get;
		info.checker = T::has;
		info.ptr_setter = T::ptr_set;
		info.ptr_getter = T::ptr_get;
		info.ptr_checker = T::ptr_has;
		info.registered = true;
	}

	static void register_named_setters_getters();
	static void unregister_named_setters_getters();
	static void register_indexed_setters_getters();
	static void register_keyed_setters_getters();
};

// Stores a native value into a checked getter's result. A result that already holds the type is
// written in place, so a caller reading into one result again and again neither releases nor
// rebuilds it; any other result releases its old content and takes the type.
template <typename T>
_FORCE_INLINE_ void variant_setget_store(Variant *r_ret, const T &p_value) {
	if (r_ret->get_type() == VariantGetInternalPtr<T>::type) {
		*VariantGetInternalPtr<T>::get_ptr(r_ret) = p_value;
	} else {
		*r_ret = p_value;
	}
}

// How a number written through a member or an index becomes a component or element of native type
// N, and how it is read back. Numbers travel as a 64-bit int or float (`Wide`) in every form. An int
// reaches a float component directly (never through a double) and an integer component keeps its
// low bits; a float reaches an integer component by truncation through the shared conversion (bytes
// keep the low 8 bits of the 32-bit truncation), so NaN and out-of-range floats are defined.
template <typename N>
struct VariantNumberElement {
	static constexpr bool FLOAT = std::is_floating_point_v<N>;
	typedef std::conditional_t<FLOAT, double, int64_t> Wide;
	static constexpr Variant::Type TYPE = FLOAT ? Variant::FLOAT : Variant::INT;

	static _FORCE_INLINE_ N from_int(int64_t p_value) { return N(p_value); }
	static _FORCE_INLINE_ N from_float(double p_value) {
		if constexpr (FLOAT) {
			return N(p_value);
		} else if constexpr (sizeof(N) == 8) {
			return N(Math::float_to_int64(p_value));
		} else {
			return N(Math::float_to_int32(p_value));
		}
	}
	// The checked conversion: an int or a float, anything else refused.
	static _FORCE_INLINE_ bool from_value(const Variant *p_value, N &r_element) {
		if (p_value->get_type() == Variant::INT) {
			r_element = from_int(*VariantInternal::get_int(p_value));
			return true;
		}
		if (p_value->get_type() == Variant::FLOAT) {
			r_element = from_float(*VariantInternal::get_float(p_value));
			return true;
		}
		return false;
	}
	// The validated and pointer forms hold the wide form of the element's own type.
	static _FORCE_INLINE_ N from_validated(const Variant *p_value) { return N(*VariantGetInternalPtr<Wide>::get_ptr(p_value)); }
	static _FORCE_INLINE_ N from_native(const void *p_value) { return N(*static_cast<const Wide *>(p_value)); }
};
