#pragma once

// The member tables of values: named members (`x` of a Vector2), indexed elements (a character of a
// String, an element of an Array or packed array, the entry of a Dictionary under an integer key)
// and keyed entries (a Dictionary entry or an Object property under any value). Each table offers,
// per type, the accessors in the checked form that `Variant::set` and `Variant::get` use, and in the
// validated and pointer forms that compiled scripts and native extensions fetch once.

#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

struct NamedMemberInfo {
	typedef void (*Setter)(Variant *p_base, const Variant *p_value, bool &r_valid);
	typedef void (*Getter)(const Variant *p_base, Variant *r_ret);
	typedef void (*ValidatedSetter)(Variant *p_base, const Variant *p_value);
	typedef void (*ValidatedGetter)(const Variant *p_base, Variant *r_ret);
	typedef void (*PtrSetter)(void *p_base, const void *p_value);
	typedef void (*PtrGetter)(const void *p_base, void *r_ret);

	Setter setter = nullptr;
	Getter getter = nullptr;
	ValidatedSetter validated_setter = nullptr;
	ValidatedGetter validated_getter = nullptr;
	PtrSetter ptr_setter = nullptr;
	PtrGetter ptr_getter = nullptr;
	Variant::Type member_type = Variant::NIL;
};

struct IndexedAccessInfo {
	typedef void (*Setter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob);
	typedef void (*Getter)(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob);
	typedef void (*ValidatedSetter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob);
	typedef void (*PtrSetter)(void *p_base, int64_t p_index, const void *p_value);
	typedef void (*PtrGetter)(const void *p_base, int64_t p_index, void *r_ret);
	typedef uint64_t (*SizeGetter)(const Variant *p_base);

	Setter setter = nullptr;
	Getter getter = nullptr;
	ValidatedSetter validated_setter = nullptr;
	Getter validated_getter = nullptr;
	PtrSetter ptr_setter = nullptr;
	PtrGetter ptr_getter = nullptr;
	SizeGetter size_getter = nullptr;
	Variant::Type element_type = Variant::NIL;
	uint32_t element_usage = 6; // PROPERTY_USAGE_DEFAULT
	bool registered = false;
};

struct KeyedAccessInfo {
	typedef void (*Setter)(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid);
	typedef void (*Getter)(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid);
	typedef bool (*Checker)(const Variant *p_base, const Variant *p_key, bool *r_valid);
	typedef void (*PtrSetter)(void *p_base, const void *p_key, const void *p_value);
	typedef void (*PtrGetter)(const void *p_base, const void *p_key, void *r_ret);
	typedef bool (*PtrChecker)(const void *p_base, const void *p_key);

	Setter setter = nullptr;
	Getter getter = nullptr;
	Checker checker = nullptr;
	PtrSetter ptr_setter = nullptr;
	PtrGetter ptr_getter = nullptr;
	PtrChecker ptr_checker = nullptr;
	bool registered = false;
};

struct VariantMemberTables {
	// Per type, the named members' records and, in the same order, their names.
	static LocalVector<NamedMemberInfo> named_member_infos[Variant::VARIANT_MAX];
	static LocalVector<StringName> named_member_names[Variant::VARIANT_MAX];
	static IndexedAccessInfo indexed_access_table[Variant::VARIANT_MAX];
	static KeyedAccessInfo keyed_access_table[Variant::VARIANT_MAX];

	// The record of a type's member of that name, or null. Names match by identity.
	static const NamedMemberInfo *find_named_member(Variant::Type p_type, const StringName &p_name) {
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
		info.member_type = T::get_type();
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
