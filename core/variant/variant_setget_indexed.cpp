// Indexed access: one element of a value by integer index, one accessor class per type. Fixed-size
// types (vectors, quaternions, colours, matrices) compare the index unsigned with their count, so a
// negative index is out of bounds; counted types (strings, packed arrays, arrays) count a negative
// index once from the end. A dictionary takes the index as an integer key. The checked setters test
// the value's type and the index in each family's own order and report through two flags; the
// validated setters trust the value's type; the pointer forms trust everything but still stop on an
// index outside the range rather than write past the end.

#include "core/variant/variant_setget.h"

namespace {

// Counted types: a negative index counts from the end, once.
_FORCE_INLINE_ int64_t _variant_indexed_wrap(int64_t p_index, int64_t p_count) {
	return p_index < 0 ? p_index + p_count : p_index;
}

_FORCE_INLINE_ bool _variant_indexed_normalize(int64_t &r_index, int64_t p_count) {
	r_index = _variant_indexed_wrap(r_index, p_count);
	return uint64_t(r_index) < uint64_t(p_count);
}

_FORCE_INLINE_ void _variant_indexed_flags(bool *r_valid, bool *r_oob, bool p_valid, bool p_oob) {
	*r_valid = p_valid;
	*r_oob = p_oob;
}

// Elements of a fixed-size type: the number components of a vector, quaternion or colour (N the
// component type) reached through the type's own operator[].
template <typename T, typename N, uint64_t COUNT>
struct VariantIndexedSetGetComponents {
	typedef VariantNumberElement<N> Number;
	typedef typename Number::Wide Wide;

	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (uint64_t(p_index) >= COUNT) {
			_variant_indexed_flags(r_valid, r_oob, false, true);
			return;
		}
		N value = N();
		if (!Number::from_value(p_value, value)) {
			_variant_indexed_flags(r_valid, r_oob, false, false);
			return;
		}
		(*VariantGetInternalPtr<T>::get_ptr(p_base))[p_index] = value;
		_variant_indexed_flags(r_valid, r_oob, true, false);
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		*r_oob = uint64_t(p_index) >= COUNT;
		if (!*r_oob) {
			(*VariantGetInternalPtr<T>::get_ptr(p_base))[p_index] = Number::from_validated(p_value);
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		CRASH_BAD_UNSIGNED_INDEX(uint64_t(p_index), COUNT);
		(*static_cast<T *>(p_base))[p_index] = Number::from_native(p_value);
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		*r_oob = uint64_t(p_index) >= COUNT;
		if (!*r_oob) {
			variant_setget_store(r_ret, Wide((*VariantGetInternalPtr<T>::get_ptr(p_base))[p_index]));
		}
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		CRASH_BAD_UNSIGNED_INDEX(uint64_t(p_index), COUNT);
		*static_cast<Wide *>(r_ret) = Wide((*static_cast<const T *>(p_base))[p_index]);
	}
	static uint64_t get_indexed_size(const Variant *p_base) { return COUNT; }
};

// The vectors of a matrix (M the vector type): a Transform2D's and a Projection's stored columns, a
// Basis's columns across its three rows. The value's type is tested before the index.
template <typename T, typename M, uint64_t COUNT>
struct VariantIndexedSetGetMatrix {
	static _FORCE_INLINE_ M read(const T &p_base, int64_t p_index) {
		if constexpr (std::is_same_v<T, Basis>) {
			return p_base.get_column(int(p_index));
		} else {
			return p_base[int(p_index)];
		}
	}
	static _FORCE_INLINE_ void write(T &p_base, int64_t p_index, const M &p_value) {
		if constexpr (std::is_same_v<T, Basis>) {
			p_base.set_column(int(p_index), p_value);
		} else {
			p_base[int(p_index)] = p_value;
		}
	}

	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (p_value->get_type() != VariantGetInternalPtr<M>::type) {
			_variant_indexed_flags(r_valid, r_oob, false, false);
			return;
		}
		if (uint64_t(p_index) >= COUNT) {
			_variant_indexed_flags(r_valid, r_oob, false, true);
			return;
		}
		write(*VariantGetInternalPtr<T>::get_ptr(p_base), p_index, *VariantGetInternalPtr<M>::get_ptr(p_value));
		_variant_indexed_flags(r_valid, r_oob, true, false);
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		*r_oob = uint64_t(p_index) >= COUNT;
		if (!*r_oob) {
			write(*VariantGetInternalPtr<T>::get_ptr(p_base), p_index, *VariantGetInternalPtr<M>::get_ptr(p_value));
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		CRASH_BAD_UNSIGNED_INDEX(uint64_t(p_index), COUNT);
		write(*static_cast<T *>(p_base), p_index, *static_cast<const M *>(p_value));
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		*r_oob = uint64_t(p_index) >= COUNT;
		if (!*r_oob) {
			variant_setget_store(r_ret, read(*VariantGetInternalPtr<T>::get_ptr(p_base), p_index));
		}
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		CRASH_BAD_UNSIGNED_INDEX(uint64_t(p_index), COUNT);
		*static_cast<M *>(r_ret) = read(*static_cast<const T *>(p_base), p_index);
	}
	static uint64_t get_indexed_size(const Variant *p_base) { return COUNT; }
};

// One character of a String: only a String value is written, the empty one removing the character
// and a longer one giving only its first. The buffer is made unique before a write, so strings that
// shared it keep their text.
struct VariantIndexedSetGetString {
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (p_value->get_type() != Variant::STRING) {
			_variant_indexed_flags(r_valid, r_oob, false, false);
			return;
		}
		validated_set(p_base, p_index, p_value, r_oob);
		*r_valid = !*r_oob;
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		String &base = *VariantInternal::get_string(p_base);
		*r_oob = !_variant_indexed_normalize(p_index, base.length());
		if (!*r_oob) {
			write(base, p_index, *VariantInternal::get_string(p_value));
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		String &base = *static_cast<String *>(p_base);
		p_index = _variant_indexed_wrap(p_index, base.length());
		CRASH_BAD_UNSIGNED_INDEX(uint64_t(p_index), uint64_t(base.length()));
		write(base, p_index, *static_cast<const String *>(p_value));
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const String &base = *VariantInternal::get_string(p_base);
		*r_oob = !_variant_indexed_normalize(p_index, base.length());
		if (!*r_oob) {
			*r_ret = String::chr(base[p_index]);
		}
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		const String &base = *static_cast<const String *>(p_base);
		p_index = _variant_indexed_wrap(p_index, base.length());
		CRASH_BAD_UNSIGNED_INDEX(uint64_t(p_index), uint64_t(base.length()));
		*static_cast<String *>(r_ret) = String::chr(base[p_index]);
	}
	static uint64_t get_indexed_size(const Variant *p_base) { return VariantInternal::get_string(p_base)->length(); }

	static void write(String &r_base, int64_t p_index, const String &p_value) {
		if (p_value.is_empty()) {
			r_base = r_base.erase(int(p_index), 1);
		} else {
			r_base.set(p_index, p_value[0]);
		}
	}
};

// How an element of a packed array is read from and written to values: numbers accept int or float
// and convert (VariantNumberElement); the other element types take only a value of exactly their type.
template <typename E>
struct VariantPackedElement {
	static constexpr bool NUMERIC = false;
	typedef E Wide;
	static _FORCE_INLINE_ bool from_value(const Variant *p_value, E &r_element) {
		if (p_value->get_type() != VariantGetInternalPtr<E>::type) {
			return false;
		}
		r_element = *VariantGetInternalPtr<E>::get_ptr(p_value);
		return true;
	}
	static _FORCE_INLINE_ const E &from_validated(const Variant *p_value) { return *VariantGetInternalPtr<E>::get_ptr(p_value); }
	static _FORCE_INLINE_ const E &from_native(const void *p_value) { return *static_cast<const E *>(p_value); }
};

template <typename E>
struct VariantPackedNumber : VariantNumberElement<E> {
	static constexpr bool NUMERIC = true;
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
// the value's type first. Writes go through ptrw(), which makes the buffer unique first, so vectors
// sharing it keep their elements; values sharing the holder see the write.
template <typename E>
struct VariantIndexedSetGetPacked {
	typedef VariantPackedElement<E> Element;
	typedef typename Element::Wide Wide;

	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Vector<E> &base = *VariantInternal::get_packed_array<E>(p_base);
		E value = E();
		if constexpr (!Element::NUMERIC) {
			if (!Element::from_value(p_value, value)) {
				_variant_indexed_flags(r_valid, r_oob, false, false);
				return;
			}
		}
		if (!_variant_indexed_normalize(p_index, base.size())) {
			_variant_indexed_flags(r_valid, r_oob, false, true);
			return;
		}
		if constexpr (Element::NUMERIC) {
			if (!Element::from_value(p_value, value)) {
				_variant_indexed_flags(r_valid, r_oob, false, false);
				return;
			}
		}
		base.ptrw()[p_index] = std::move(value);
		_variant_indexed_flags(r_valid, r_oob, true, false);
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Vector<E> &base = *VariantInternal::get_packed_array<E>(p_base);
		*r_oob = !_variant_indexed_normalize(p_index, base.size());
		if (!*r_oob) {
			base.ptrw()[p_index] = Element::from_validated(p_value);
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		Vector<E> &base = *static_cast<Vector<E> *>(p_base);
		base.write[_variant_indexed_wrap(p_index, base.size())] = Element::from_native(p_value);
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Vector<E> &base = *VariantInternal::get_packed_array<E>(p_base);
		*r_oob = !_variant_indexed_normalize(p_index, base.size());
		if (!*r_oob) {
			variant_setget_store(r_ret, Wide(base.ptr()[p_index]));
		}
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		const Vector<E> &base = *static_cast<const Vector<E> *>(p_base);
		*static_cast<Wide *>(r_ret) = Wide(base[_variant_indexed_wrap(p_index, base.size())]);
	}
	static uint64_t get_indexed_size(const Variant *p_base) { return VariantInternal::get_packed_array<E>(p_base)->size(); }
};

// One element of an Array. A write the array refuses (read-only, or a value its element type cannot
// take) is invalid but not out of bounds. The checked form tells a read-only array by the flags
// alone; the validated form, which has no validity flag, leaves the refusal to the array's own report.
struct VariantIndexedSetGetArray {
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Array &base = *VariantInternal::get_array(p_base);
		if (base.is_read_only()) {
			_variant_indexed_flags(r_valid, r_oob, false, false);
			return;
		}
		if (!_variant_indexed_normalize(p_index, base.size())) {
			_variant_indexed_flags(r_valid, r_oob, false, true);
			return;
		}
		_variant_indexed_flags(r_valid, r_oob, base.set(int(p_index), *p_value), false);
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Array &base = *VariantInternal::get_array(p_base);
		*r_oob = !_variant_indexed_normalize(p_index, base.size());
		if (!*r_oob) {
			base.set(int(p_index), *p_value);
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		Array &base = *static_cast<Array *>(p_base);
		p_index = _variant_indexed_wrap(p_index, base.size());
		CRASH_BAD_UNSIGNED_INDEX(uint64_t(p_index), uint64_t(base.size()));
		base.set(int(p_index), *static_cast<const Variant *>(p_value));
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Array &base = *VariantInternal::get_array(p_base);
		*r_oob = !_variant_indexed_normalize(p_index, base.size());
		if (!*r_oob) {
			*r_ret = base[int(p_index)];
		}
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		const Array &base = *static_cast<const Array *>(p_base);
		p_index = _variant_indexed_wrap(p_index, base.size());
		CRASH_BAD_UNSIGNED_INDEX(uint64_t(p_index), uint64_t(base.size()));
		*static_cast<Variant *>(r_ret) = base[int(p_index)];
	}
	static uint64_t get_indexed_size(const Variant *p_base) { return VariantInternal::get_array(p_base)->size(); }
};

// The entry of a Dictionary under the integer key: a write inserts, and a missing key reads as out of
// bounds. A write the dictionary refuses (read-only, or a typed key or value it cannot take) is
// invalid, reported by the dictionary itself, and never out of bounds.
struct VariantIndexedSetGetDictionary {
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		_variant_indexed_flags(r_valid, r_oob, VariantInternal::get_dictionary(p_base)->set(p_index, *p_value), false);
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		VariantInternal::get_dictionary(p_base)->set(p_index, *p_value);
		*r_oob = false;
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(p_index, *static_cast<const Variant *>(p_value));
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Variant *value = VariantInternal::get_dictionary(p_base)->getptr(p_index);
		*r_oob = !value;
		if (value) {
			*r_ret = *value;
		}
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_ret) {
		const Variant *value = static_cast<const Dictionary *>(p_base)->getptr(p_index);
		ERR_FAIL_NULL(value);
		*static_cast<Variant *>(r_ret) = *value;
	}
	static uint64_t get_indexed_size(const Variant *p_base) { return VariantInternal::get_dictionary(p_base)->size(); }
};

} // namespace

#define VARIANT_INDEXED_COMPONENTS(m_type, m_base, m_component, m_count) \
	add_indexed<VariantIndexedSetGetComponents<m_base, m_component, m_count>>(Variant::m_type, VariantNumberElement<m_component>::TYPE)

void VariantMemberTables::register_indexed_setters_getters() {
	add_indexed<VariantIndexedSetGetString>(Variant::STRING, Variant::STRING);

	VARIANT_INDEXED_COMPONENTS(VECTOR2, Vector2, real_t, 2);
	VARIANT_INDEXED_COMPONENTS(VECTOR2I, Vector2i, int32_t, 2);
	VARIANT_INDEXED_COMPONENTS(VECTOR3, Vector3, real_t, 3);
	VARIANT_INDEXED_COMPONENTS(VECTOR3I, Vector3i, int32_t, 3);
	VARIANT_INDEXED_COMPONENTS(VECTOR4, Vector4, real_t, 4);
	VARIANT_INDEXED_COMPONENTS(VECTOR4I, Vector4i, int32_t, 4);
	VARIANT_INDEXED_COMPONENTS(QUATERNION, Quaternion, real_t, 4);
	VARIANT_INDEXED_COMPONENTS(COLOR, Color, float, 4);

	add_indexed<VariantIndexedSetGetMatrix<Transform2D, Vector2, 3>>(Variant::TRANSFORM2D, Variant::VECTOR2);
	add_indexed<VariantIndexedSetGetMatrix<Basis, Vector3, 3>>(Variant::BASIS, Variant::VECTOR3);
	add_indexed<VariantIndexedSetGetMatrix<Projection, Vector4, 4>>(Variant::PROJECTION, Variant::VECTOR4);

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

#undef VARIANT_INDEXED_COMPONENTS
