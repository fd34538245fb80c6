// The member tables and the entry points that reach them: named members of the vector types, indexed
// access to strings, arrays, dictionaries and packed arrays, keyed access to dictionaries and objects,
// then `set_named`, `get_named`, `set` and `get`, and the duplication of values.

#include "core/variant/variant_setget.h"

#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/variant/variant_callable.h"

LocalVector<NamedMemberInfo> VariantMemberTables::named_member_infos[Variant::VARIANT_MAX];
LocalVector<StringName> VariantMemberTables::named_member_names[Variant::VARIANT_MAX];
IndexedAccessInfo VariantMemberTables::indexed_access_table[Variant::VARIANT_MAX];
KeyedAccessInfo VariantMemberTables::keyed_access_table[Variant::VARIANT_MAX];

/* Named members. */

// A component of a vector, set from an int or a float. A float component takes the nearest 32-bit
// float; an integer component keeps the low 32 bits of an int and truncates a float toward zero
// (non-finite and out-of-range floats through the shared conversion). Floats travel as doubles and
// integers as 64-bit ints in every form.
template <typename T, int C>
struct VariantSetGetComponent {
	typedef std::remove_cvref_t<decltype(T().coord[0])> Component;
	static constexpr bool FLOAT = std::is_floating_point_v<Component>;
	typedef std::conditional_t<FLOAT, double, int64_t> Wide;

	static Component from_int(int64_t p_value) { return Component(p_value); }
	static Component from_float(double p_value) {
		if constexpr (FLOAT) {
			return Component(p_value);
		} else {
			return Math::float_to_int32(p_value);
		}
	}

	static void set(Variant *p_base, const Variant *p_value, bool &r_valid) {
		T &base = *VariantGetInternalPtr<T>::get_ptr(p_base);
		if (p_value->get_type() == Variant::FLOAT) {
			base.coord[C] = from_float(*VariantInternal::get_float(p_value));
			r_valid = true;
		} else if (p_value->get_type() == Variant::INT) {
			base.coord[C] = from_int(*VariantInternal::get_int(p_value));
			r_valid = true;
		} else {
			r_valid = false;
		}
	}
	static void validated_set(Variant *p_base, const Variant *p_value) {
		VariantGetInternalPtr<T>::get_ptr(p_base)->coord[C] = Component(*VariantGetInternalPtr<Wide>::get_ptr(p_value));
	}
	static void ptr_set(void *p_base, const void *p_value) {
		static_cast<T *>(p_base)->coord[C] = Component(*static_cast<const Wide *>(p_value));
	}
	static void get(const Variant *p_base, Variant *r_ret) {
		*r_ret = Wide(VariantGetInternalPtr<T>::get_ptr(p_base)->coord[C]);
	}
	static void validated_get(const Variant *p_base, Variant *r_ret) {
		*VariantGetInternalPtr<Wide>::get_ptr(r_ret) = Wide(VariantGetInternalPtr<T>::get_ptr(p_base)->coord[C]);
	}
	static void ptr_get(const void *p_base, void *r_ret) {
		*static_cast<Wide *>(r_ret) = Wide(static_cast<const T *>(p_base)->coord[C]);
	}
	static Variant::Type get_type() { return FLOAT ? Variant::FLOAT : Variant::INT; }
};

template <typename T, int N>
static void _variant_setget_add_components(Variant::Type p_type) {
	VariantMemberTables::add_named_member<VariantSetGetComponent<T, 0>>(p_type, "x");
	VariantMemberTables::add_named_member<VariantSetGetComponent<T, 1>>(p_type, "y");
	if constexpr (N > 2) {
		VariantMemberTables::add_named_member<VariantSetGetComponent<T, 2>>(p_type, "z");
	}
	if constexpr (N > 3) {
		VariantMemberTables::add_named_member<VariantSetGetComponent<T, 3>>(p_type, "w");
	}
}

// The components of the vector types; the members of the rectangles, planes, quaternions, boxes,
// transforms and colours are appended to their own types' lists by their accessors.
void VariantMemberTables::register_named_setters_getters() {
	_variant_setget_add_components<Vector2, 2>(Variant::VECTOR2);
	_variant_setget_add_components<Vector2i, 2>(Variant::VECTOR2I);
	_variant_setget_add_components<Vector3, 3>(Variant::VECTOR3);
	_variant_setget_add_components<Vector3i, 3>(Variant::VECTOR3I);
	_variant_setget_add_components<Vector4, 4>(Variant::VECTOR4);
	_variant_setget_add_components<Vector4i, 4>(Variant::VECTOR4I);
}

void VariantMemberTables::unregister_named_setters_getters() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		named_member_infos[i].clear();
		named_member_names[i].clear();
	}
}

/* Indexed access. */

// Counted types: a negative index counts from the end, once. The pointer forms trust their caller
// and only wrap; the others also check the bounds.
static _FORCE_INLINE_ int64_t _variant_setget_wrap_index(int64_t p_index, int64_t p_count) {
	return p_index < 0 ? p_index + p_count : p_index;
}

static _FORCE_INLINE_ bool _variant_setget_normalize_index(int64_t &r_index, int64_t p_count) {
	r_index = _variant_setget_wrap_index(r_index, p_count);
	return r_index >= 0 && r_index < p_count;
}

// One character of a String: only a String value is written, the empty one removing the character.
struct VariantIndexedSetGetString {
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (p_value->get_type() != Variant::STRING) {
			*r_valid = false;
			*r_oob = false;
			return;
		}
		validated_set(p_base, p_index, p_value, r_oob);
		*r_valid = !*r_oob;
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		String &base = *VariantInternal::get_string(p_base);
		if (!_variant_setget_normalize_index(p_index, base.length())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		ptr_set(&base, p_index, VariantInternal::get_string(p_value));
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		String &base = *static_cast<String *>(p_base);
		const String &value = *static_cast<const String *>(p_value);
		p_index = _variant_setget_wrap_index(p_index, base.length());
		if (value.is_empty()) {
			base = base.erase(int(p_index), 1);
		} else {
			base.set(p_index, value[0]);
		}
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const String &base = *VariantInternal::get_string(p_base);
		if (!_variant_setget_normalize_index(p_index, base.length())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		*r_ret = String::chr(base[p_index]);
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		const String &base = *static_cast<const String *>(p_base);
		p_index = _variant_setget_wrap_index(p_index, base.length());
		*static_cast<String *>(r_ret) = String::chr(base[p_index]);
	}
	static uint64_t get_indexed_size(const Variant *p_base) { return VariantInternal::get_string(p_base)->length(); }
};

// How the element of a packed array is read from and written to values. Numbers accept int or float
// and convert; the other element types take only a value of exactly their type.
template <typename E>
struct VariantPackedElement {
	static constexpr bool NUMERIC = false;
	static bool accepts(const Variant *p_value) { return p_value->get_type() == VariantGetInternalPtr<E>::type; }
	static E from_value(const Variant *p_value) { return *VariantGetInternalPtr<E>::get_ptr(p_value); }
	static E from_validated(const Variant *p_value) { return *VariantGetInternalPtr<E>::get_ptr(p_value); }
	static const E &from_native(const void *p_value) { return *static_cast<const E *>(p_value); }
	static Variant to_value(const E &p_element) { return p_element; }
	static void to_native(void *r_ret, const E &p_element) { *static_cast<E *>(r_ret) = p_element; }
	static Variant::Type type() { return VariantGetInternalPtr<E>::type; }
};

template <typename E>
struct VariantPackedNumber {
	typedef std::conditional_t<std::is_floating_point_v<E>, double, int64_t> Wide;
	static constexpr bool NUMERIC = true;
	static bool accepts(const Variant *p_value) {
		return p_value->get_type() == Variant::INT || p_value->get_type() == Variant::FLOAT;
	}
	static E from_wide_int(int64_t p_value) { return E(p_value); }
	static E from_wide_float(double p_value) {
		if constexpr (std::is_floating_point_v<E>) {
			return E(p_value);
		} else if constexpr (sizeof(E) == 8) {
			return E(Math::float_to_int64(p_value));
		} else {
			// Bytes keep the low 8 bits of the 32-bit truncation.
			return E(Math::float_to_int32(p_value));
		}
	}
	static E from_value(const Variant *p_value) {
		if (p_value->get_type() == Variant::INT) {
			return from_wide_int(*VariantInternal::get_int(p_value));
		}
		return from_wide_float(*VariantInternal::get_float(p_value));
	}
	static E from_validated(const Variant *p_value) { return E(*VariantGetInternalPtr<Wide>::get_ptr(p_value)); }
	static E from_native(const void *p_value) { return E(*static_cast<const Wide *>(p_value)); }
	static Variant to_value(const E &p_element) { return Wide(p_element); }
	static void to_native(void *r_ret, const E &p_element) { *static_cast<Wide *>(r_ret) = Wide(p_element); }
	static Variant::Type type() { return std::is_floating_point_v<E> ? Variant::FLOAT : Variant::INT; }
};

template <>
struct VariantPackedElement<uint8_t> : VariantPackedNumber<uint8_t> {};
template <>
struct VariantPackedElement<int32_t> : VariantPackedNumber<int32_t> {};
template <>
struct VariantPackedElement<int64_t> : VariantPackedNumber<int64_t> {};
template <>
struct VariantPackedElement<float> : VariantPackedNumber<float> {};
template <>
struct VariantPackedElement<double> : VariantPackedNumber<double> {};

// One element of a packed array. A numeric array tests the index before the value's type, the others
// the value's type first. The buffer is made unique before a write, so copies sharing it keep theirs.
template <typename E>
struct VariantIndexedSetGetPacked {
	typedef VariantPackedElement<E> Element;

	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Vector<E> &base = *VariantInternal::get_packed_array<E>(p_base);
		if (!Element::NUMERIC && !Element::accepts(p_value)) {
			*r_valid = false;
			*r_oob = false;
			return;
		}
		if (!_variant_setget_normalize_index(p_index, base.size())) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		if (Element::NUMERIC && !Element::accepts(p_value)) {
			*r_valid = false;
			*r_oob = false;
			return;
		}
		base.write[p_index] = Element::from_value(p_value);
		*r_valid = true;
		*r_oob = false;
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Vector<E> &base = *VariantInternal::get_packed_array<E>(p_base);
		if (!_variant_setget_normalize_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		base.write[p_index] = Element::from_validated(p_value);
		*r_oob = false;
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		Vector<E> &base = *static_cast<Vector<E> *>(p_base);
		p_index = _variant_setget_wrap_index(p_index, base.size());
		base.write[p_index] = Element::from_native(p_value);
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Vector<E> &base = *VariantInternal::get_packed_array<E>(p_base);
		if (!_variant_setget_normalize_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		*r_ret = Element::to_value(base[p_index]);
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		const Vector<E> &base = *static_cast<const Vector<E> *>(p_base);
		p_index = _variant_setget_wrap_index(p_index, base.size());
		Element::to_native(r_ret, base[p_index]);
	}
	static uint64_t get_indexed_size(const Variant *p_base) { return VariantInternal::get_packed_array<E>(p_base)->size(); }
};

// One element of an Array. A read-only array refuses every write as out of bounds; a typed array
// that refuses the value reports it itself, and the write still counts as valid.
struct VariantIndexedSetGetArray {
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		validated_set(p_base, p_index, p_value, r_oob);
		*r_valid = !*r_oob;
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Array &base = *VariantInternal::get_array(p_base);
		if (base.is_read_only() || !_variant_setget_normalize_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		base.set(int(p_index), *p_value);
		*r_oob = false;
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		Array &base = *static_cast<Array *>(p_base);
		p_index = _variant_setget_wrap_index(p_index, base.size());
		base.set(int(p_index), *static_cast<const Variant *>(p_value));
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Array &base = *VariantInternal::get_array(p_base);
		if (!_variant_setget_normalize_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		*r_ret = base[int(p_index)];
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		const Array &base = *static_cast<const Array *>(p_base);
		p_index = _variant_setget_wrap_index(p_index, base.size());
		*static_cast<Variant *>(r_ret) = base[int(p_index)];
	}
	// Nothing reads an array's size through the table; callers ask the array.
	static uint64_t get_indexed_size(const Variant *p_base) { return 0; }
};

// The entry of a Dictionary under the integer key: a write inserts, a missing key reads as out of
// bounds, and a read-only dictionary reports its writes as out of bounds.
struct VariantIndexedSetGetDictionary {
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Dictionary &base = *VariantInternal::get_dictionary(p_base);
		*r_valid = base.set(p_index, *p_value);
		*r_oob = base.is_read_only();
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Dictionary &base = *VariantInternal::get_dictionary(p_base);
		base.set(p_index, *p_value);
		*r_oob = base.is_read_only();
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(p_index, *static_cast<const Variant *>(p_value));
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Variant *value = VariantInternal::get_dictionary(p_base)->getptr(p_index);
		if (!value) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		*r_ret = *value;
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		const Variant *value = static_cast<const Dictionary *>(p_base)->getptr(p_index);
		ERR_FAIL_NULL(value);
		*static_cast<Variant *>(r_ret) = *value;
	}
	static uint64_t get_indexed_size(const Variant *p_base) { return VariantInternal::get_dictionary(p_base)->size(); }
};

// The counted types; the vectors, quaternions, colours and matrices join with their own accessors.
void VariantMemberTables::register_indexed_setters_getters() {
	add_indexed<VariantIndexedSetGetString>(Variant::STRING, Variant::STRING);
	add_indexed<VariantIndexedSetGetPacked<uint8_t>>(Variant::PACKED_BYTE_ARRAY, Variant::INT);
	add_indexed<VariantIndexedSetGetPacked<int32_t>>(Variant::PACKED_INT32_ARRAY, Variant::INT);
	add_indexed<VariantIndexedSetGetPacked<int64_t>>(Variant::PACKED_INT64_ARRAY, Variant::INT);
	add_indexed<VariantIndexedSetGetPacked<float>>(Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT);
	add_indexed<VariantIndexedSetGetPacked<double>>(Variant::PACKED_FLOAT64_ARRAY, Variant::FLOAT);
	add_indexed<VariantIndexedSetGetPacked<String>>(Variant::PACKED_STRING_ARRAY, Variant::STRING);
	add_indexed<VariantIndexedSetGetPacked<Vector2>>(Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2);
	add_indexed<VariantIndexedSetGetPacked<Vector3>>(Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3);
	add_indexed<VariantIndexedSetGetPacked<Color>>(Variant::PACKED_COLOR_ARRAY, Variant::COLOR);
	add_indexed<VariantIndexedSetGetPacked<Vector4>>(Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4);
	// Any value may be an element of an Array.
	add_indexed<VariantIndexedSetGetArray>(Variant::ARRAY, Variant::NIL, 131072); // PROPERTY_USAGE_NIL_IS_VARIANT
	add_indexed<VariantIndexedSetGetDictionary>(Variant::DICTIONARY, Variant::NIL);
}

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

/* Entry points. */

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
