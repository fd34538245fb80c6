// The member tables and the entry points that reach them: the queries that hand out a table's
// accessors (named members, indexed and keyed access), the keyed accessors of dictionaries and
// objects, a value's property list, and `set_named`, `get_named`, `set_indexed`, `get_indexed`,
// `set_keyed`, `get_keyed`, `has_key`, `set` and `get`. The named and indexed accessors have files of
// their own.

#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/variant/variant_callable.h"

LocalVector<NamedMemberInfo> VariantMemberTables::named_member_infos[Variant::VARIANT_MAX];
LocalVector<StringName> VariantMemberTables::named_member_names[Variant::VARIANT_MAX];
IndexedAccessInfo VariantMemberTables::indexed_access_table[Variant::VARIANT_MAX];
KeyedAccessInfo VariantMemberTables::keyed_access_table[Variant::VARIANT_MAX];

/* Keyed access. */

struct VariantKeyedSetGetDictionary {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		*r_valid = VariantInternal::get_dictionary(p_base)->set(*p_key, *p_value);
	}
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		const Variant *value = VariantInternal::get_dictionary(p_base)->getptr(*p_key);
		if (!value) {
			*r_valid = false;
			return;
		}
		*r_ret = *value;
		*r_valid = true;
	}
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		*r_valid = true;
		return VariantInternal::get_dictionary(p_base)->has(*p_key);
	}
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_ret) {
		const Variant *value = static_cast<const Dictionary *>(p_base)->getptr(*static_cast<const Variant *>(p_key));
		ERR_FAIL_NULL(value);
		*static_cast<Variant *>(r_ret) = *value;
	}
	static bool ptr_has(const void *p_base, const void *p_key) {
		return static_cast<const Dictionary *>(p_base)->has(*static_cast<const Variant *>(p_key));
	}
};

// An object's properties, named by String or StringName keys. A freed object is never reached: the
// value resolves its object through the object database first.
struct VariantKeyedSetGetObject {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return;
		}
		obj->setvar(*p_key, *p_value, r_valid);
	}
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			*r_ret = Variant();
			return;
		}
		*r_ret = obj->getvar(*p_key, r_valid);
	}
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return false;
		}
		*r_valid = true;
		bool exists = false;
		obj->getvar(*p_key, &exists);
		return exists;
	}
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		Object *obj = *static_cast<Object **>(p_base);
		ERR_FAIL_NULL(obj);
		obj->setvar(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_ret) {
		const Object *obj = *static_cast<Object *const *>(p_base);
		ERR_FAIL_NULL(obj);
		*static_cast<Variant *>(r_ret) = obj->getvar(*static_cast<const Variant *>(p_key));
	}
	static bool ptr_has(const void *p_base, const void *p_key) {
		const Object *obj = p_base ? *static_cast<Object *const *>(p_base) : nullptr;
		ERR_FAIL_NULL_V(obj, false);
		bool exists = false;
		obj->getvar(*static_cast<const Variant *>(p_key), &exists);
		return exists;
	}
};

void VariantMemberTables::register_keyed_setters_getters() {
	add_keyed<VariantKeyedSetGetDictionary>(Variant::DICTIONARY);
	add_keyed<VariantKeyedSetGetObject>(Variant::OBJECT);
}

/* Registration. */

void Variant::_register_variant_setters_getters() {
	VariantMemberTables::register_named_setters_getters();
	VariantMemberTables::register_indexed_setters_getters();
	VariantMemberTables::register_keyed_setters_getters();
}

// Only the named members go: indexed and keyed access keep working until the process ends.
void Variant::_unregister_variant_setters_getters() {
	VariantMemberTables::unregister_named_setters_getters();
}

/* Queries. */

// A field of a type's member record, or its zero when the type has no member of that name. The
// callers test the type number first, so that the report names the query.
template <typename F>
static F _variant_setget_member_field(Variant::Type p_type, const StringName &p_member, F NamedMemberInfo::*p_field, F p_missing = F()) {
	const NamedMemberInfo *member = VariantMemberTables::find_named_member(p_type, p_member);
	return member ? member->*p_field : p_missing;
}

bool Variant::has_member(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return VariantMemberTables::find_named_member(p_type, p_member) != nullptr;
}

// A type number out of range answers VARIANT_MAX, a missing member NIL.
Variant::Type Variant::get_member_type(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	return _variant_setget_member_field(p_type, p_member, &NamedMemberInfo::member_type, Variant::NIL);
}

Variant::ValidatedSetter Variant::get_member_validated_setter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return _variant_setget_member_field(p_type, p_member, &NamedMemberInfo::validated_setter);
}

Variant::ValidatedGetter Variant::get_member_validated_getter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return _variant_setget_member_field(p_type, p_member, &NamedMemberInfo::validated_getter);
}

Variant::PTRSetter Variant::get_member_ptr_setter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return _variant_setget_member_field(p_type, p_member, &NamedMemberInfo::ptr_setter);
}

Variant::PTRGetter Variant::get_member_ptr_getter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return _variant_setget_member_field(p_type, p_member, &NamedMemberInfo::ptr_getter);
}

Variant::Type Variant::get_indexed_element_type(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	return VariantMemberTables::indexed_access_table[p_type].element_type;
}

Variant::ValidatedIndexedSetter Variant::get_member_validated_indexed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return VariantMemberTables::indexed_access_table[p_type].validated_setter;
}

Variant::ValidatedIndexedGetter Variant::get_member_validated_indexed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return VariantMemberTables::indexed_access_table[p_type].validated_getter;
}

Variant::PTRIndexedSetter Variant::get_member_ptr_indexed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return VariantMemberTables::indexed_access_table[p_type].ptr_setter;
}

Variant::PTRIndexedGetter Variant::get_member_ptr_indexed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return VariantMemberTables::indexed_access_table[p_type].ptr_getter;
}

// The keyed queries name their bound without the class, as their callers know it.
Variant::ValidatedKeyedSetter Variant::get_member_validated_keyed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return VariantMemberTables::keyed_access_table[p_type].setter;
}

Variant::ValidatedKeyedGetter Variant::get_member_validated_keyed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return VariantMemberTables::keyed_access_table[p_type].getter;
}

Variant::PTRKeyedSetter Variant::get_member_ptr_keyed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return VariantMemberTables::keyed_access_table[p_type].ptr_setter;
}

Variant::PTRKeyedGetter Variant::get_member_ptr_keyed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return VariantMemberTables::keyed_access_table[p_type].ptr_getter;
}

Variant::PTRKeyedChecker Variant::get_member_ptr_keyed_checker(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return VariantMemberTables::keyed_access_table[p_type].ptr_checker;
}

/* Property list. */

// An object lists its own properties, a dictionary its text keys (typed by their values), any other
// value its type's named members. Entries already in the list stay.
void Variant::get_property_list(List<PropertyInfo> *p_list) const {
	if (type == OBJECT) {
		Object *obj = get_validated_object();
		ERR_FAIL_NULL(obj);
		obj->get_property_list(p_list);
		return;
	}
	if (type == DICTIONARY) {
		const Dictionary &dictionary = *VariantInternal::get_dictionary(this);
		List<Variant> keys;
		dictionary.get_key_list(&keys);
		for (const Variant &key : keys) {
			if (key.get_type() == STRING || key.get_type() == STRING_NAME) {
				p_list->push_back(PropertyInfo(dictionary.get_valid(key).get_type(), String(key)));
			}
		}
		return;
	}
	const LocalVector<NamedMemberInfo> &members = VariantMemberTables::named_member_infos[type];
	const LocalVector<StringName> &names = VariantMemberTables::named_member_names[type];
	for (uint32_t i = 0; i < names.size(); i++) {
		p_list->push_back(PropertyInfo(members[i].member_type, String(names[i])));
	}
}

/* Entry points. */

void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
	const IndexedAccessInfo &indexed = VariantMemberTables::indexed_access_table[type];
	if (!indexed.registered) {
		r_valid = false;
		r_oob = false;
		return;
	}
	indexed.setter(this, p_index, &p_value, &r_valid, &r_oob);
}

Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
	Variant ret;
	const IndexedAccessInfo &indexed = VariantMemberTables::indexed_access_table[type];
	if (!indexed.registered) {
		r_valid = false;
		r_oob = false;
		return ret;
	}
	indexed.getter(this, p_index, &ret, &r_oob);
	r_valid = !r_oob;
	return ret;
}

void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
	const KeyedAccessInfo &keyed = VariantMemberTables::keyed_access_table[type];
	if (!keyed.registered) {
		r_valid = false;
		return;
	}
	keyed.setter(this, &p_key, &p_value, &r_valid);
}

Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
	Variant ret;
	const KeyedAccessInfo &keyed = VariantMemberTables::keyed_access_table[type];
	if (!keyed.registered) {
		r_valid = false;
		return ret;
	}
	keyed.getter(this, &p_key, &ret, &r_valid);
	return ret;
}

bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
	const KeyedAccessInfo &keyed = VariantMemberTables::keyed_access_table[type];
	if (!keyed.registered) {
		r_valid = false;
		return false;
	}
	return keyed.checker(this, &p_key, &r_valid);
}


void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	if (!VariantMemberTables::named_member_names[type].is_empty()) {
		const NamedMemberInfo *member = VariantMemberTables::find_named_member(type, p_member);
		if (member) {
			member->setter(this, &p_value, r_valid);
		} else {
			r_valid = false;
		}
		return;
	}
	if (type == DICTIONARY) {
		r_valid = VariantInternal::get_dictionary(this)->set(p_member, p_value);
	} else if (type == OBJECT) {
		Object *obj = get_validated_object();
		if (obj) {
			obj->set(p_member, p_value, &r_valid);
		} else {
			r_valid = false;
		}
	} else {
		r_valid = false;
	}
}

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	const NamedMemberInfo *member = VariantMemberTables::find_named_member(type, p_member);
	if (member) {
		Variant ret;
		member->getter(this, &ret);
		r_valid = true;
		return ret;
	}

	if (type == DICTIONARY) {
		const Variant *value = VariantInternal::get_dictionary(this)->getptr(p_member);
		if (value) {
			r_valid = true;
			return *value;
		}
		r_valid = false;
		return Variant();
	}

	if (type == OBJECT) {
		Object *obj = get_validated_object();
		if (!obj) {
			r_valid = false;
			return "Instance base is null.";
		}
		return obj->get(p_member, &r_valid);
	}

	// A built-in method of the value's type reads as a callable bound to a copy of the value.
	if (Variant::has_builtin_method(type, p_member)) {
		r_valid = true;
		return Callable(memnew(VariantCallable(*this, p_member)));
	}
	r_valid = false;
	return Variant();
}

// An int index, or a float one truncated toward zero.
static _FORCE_INLINE_ int64_t _variant_setget_index_number(const Variant &p_index) {
	if (p_index.get_type() == Variant::INT) {
		return *VariantInternal::get_int(&p_index);
	}
	return Math::float_to_int64(*VariantInternal::get_float(&p_index));
}

static _FORCE_INLINE_ StringName _variant_setget_index_name(const Variant &p_index) {
	if (p_index.get_type() == Variant::STRING_NAME) {
		return *VariantInternal::get_string_name(&p_index);
	}
	return StringName(*VariantInternal::get_string(&p_index));
}

void Variant::set(const Variant &p_index, const Variant &p_value, bool *r_valid, VariantSetError *r_error) {
	if (r_error) {
		*r_error = SET_OK;
	}
	bool valid = false;

	if (type == DICTIONARY || type == OBJECT) {
		const KeyedAccessInfo &keyed = VariantMemberTables::keyed_access_table[type];
		if (keyed.registered) {
			keyed.setter(this, &p_index, &p_value, &valid);
		}
		if (r_valid) {
			*r_valid = valid;
		}
		// The result code tells the failure whether or not the validity is asked for.
		if (!valid && r_error) {
			*r_error = SET_KEY_FAILED;
		}
		return;
	}

	switch (p_index.get_type()) {
		case INT:
		case FLOAT: {
			const int64_t index = _variant_setget_index_number(p_index);
			const IndexedAccessInfo &indexed = VariantMemberTables::indexed_access_table[type];
			if (indexed.registered) {
				bool oob = false;
				indexed.setter(this, index, &p_value, &valid, &oob);
				if (oob) {
					valid = false;
					if (r_error) {
						*r_error = SET_INDEX_OUT_OF_BOUNDS;
					}
				}
			}
		} break;
		case STRING:
		case STRING_NAME: {
			const StringName name = _variant_setget_index_name(p_index);
			set_named(name, p_value, valid);
			if (!valid && r_error) {
				*r_error = SET_NAME_FAILED;
			}
		} break;
		default:
			break;
	}
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Variant::get(const Variant &p_index, bool *r_valid, VariantGetError *r_error) const {
	if (r_error) {
		*r_error = GET_OK;
	}
	Variant ret;
	bool valid = false;

	if (type == DICTIONARY || type == OBJECT) {
		const KeyedAccessInfo &keyed = VariantMemberTables::keyed_access_table[type];
		if (keyed.registered) {
			keyed.getter(this, &p_index, &ret, &valid);
		}
		if (r_valid) {
			*r_valid = valid;
		}
		if (!valid && r_error) {
			*r_error = GET_KEY_FAILED;
		}
		return ret;
	}

	switch (p_index.get_type()) {
		case INT:
		case FLOAT: {
			const int64_t index = _variant_setget_index_number(p_index);
			const IndexedAccessInfo &indexed = VariantMemberTables::indexed_access_table[type];
			if (indexed.registered) {
				bool oob = false;
				indexed.getter(this, index, &ret, &oob);
				valid = !oob;
				if (oob && r_error) {
					*r_error = GET_INDEX_OUT_OF_BOUNDS;
				}
			}
		} break;
		case STRING:
		case STRING_NAME: {
			const StringName name = _variant_setget_index_name(p_index);
			ret = get_named(name, valid);
			if (!valid && r_error) {
				*r_error = GET_NAME_FAILED;
			}
		} break;
		default:
			break;
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return ret;
}
