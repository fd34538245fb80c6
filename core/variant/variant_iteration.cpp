// The iteration protocol of values, which gives every iterable type its `for`-loop meaning: a loop
// calls iter_init, and while that or iter_next answers true it takes iter_get of the iterator value.
// The iterator is the loop's state: the current number of a range, the current index of a string or
// array, the current key of a dictionary, or whatever a script iterator keeps.
//
// Numbers and vectors are ranges (up to a number, from x to y, from x to y by step z) that iterate
// without allocating; only an object's script iterator allocates, for the one-element array through
// which it hands the next iterator back.

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

// The names of the three script-overridable iterator methods, made on first use: they exist only
// once the name table is set up, and are kept (as static names) for the rest of the process.
struct VariantIterationNames {
	static const StringName &iter_init() {
		static StaticNameCache name;
		return name.get("_iter_init");
	}
	static const StringName &iter_next() {
		static StaticNameCache name;
		return name.get("_iter_next");
	}
	static const StringName &iter_get() {
		static StaticNameCache name;
		return name.get("_iter_get");
	}
};

// Calls an object's iterator step with the current iterator inside a one-element array, which the
// method may change to hand back the next iterator. A call that fails, or an array whose size the
// method changed, ends the loop as invalid.
static bool _variant_iteration_object_step(const Variant &p_self, const StringName &p_method, Variant &r_iter, bool &r_valid) {
	// The stored pointer may be stale for an object that is not reference-counted: it is resolved by
	// id so that a freed object is never reached.
	Object *obj = p_self.get_validated_object();
	if (!obj) {
		r_valid = false;
		return false;
	}
	Array ref;
	ref.push_back(r_iter);
	const Variant ref_value = ref;
	const Variant *args[1] = { &ref_value };
	Callable::CallError ce;
	const Variant ret = obj->callp(p_method, args, 1, ce);
	if (ref.size() != 1 || ce.error != Callable::CallError::CALL_OK) {
		r_valid = false;
		return false;
	}
	r_iter = ref[0];
	return ret.booleanize();
}

// Strings, arrays and packed arrays start at index 0 when they are not empty.
static _FORCE_INLINE_ bool _variant_iteration_start_index(int64_t p_size, Variant &r_iter) {
	if (p_size == 0) {
		return false;
	}
	r_iter = 0;
	return true;
}

static _FORCE_INLINE_ bool _variant_iteration_next_index(int64_t p_next, int64_t p_size, Variant &r_iter) {
	if (p_next >= p_size) {
		return false;
	}
	r_iter = p_next;
	return true;
}

template <typename E>
static _FORCE_INLINE_ int64_t _variant_iteration_packed_size(const Variant *p_self) {
	return VariantInternal::get_packed_array<E>(p_self)->size();
}

bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT: {
			r_iter = 0;
			return _data._int > 0;
		}
		case FLOAT: {
			r_iter = 0.0;
			return _data._float > 0.0;
		}
		case VECTOR2: {
			const Vector2 &range = *VariantInternal::get_vector2(this);
			r_iter = double(range.x);
			return double(range.x) < double(range.y);
		}
		case VECTOR2I: {
			const Vector2i &range = *VariantInternal::get_vector2i(this);
			r_iter = int64_t(range.x);
			return range.x < range.y;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantInternal::get_vector3(this);
			const double from = range.x;
			const double to = range.y;
			const double step = range.z;
			r_iter = from;
			if (from == to) {
				return false;
			}
			return from < to ? step > 0 : step < 0;
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantInternal::get_vector3i(this);
			const int64_t from = range.x;
			const int64_t to = range.y;
			const int64_t step = range.z;
			r_iter = from;
			if (from == to) {
				return false;
			}
			return from < to ? step > 0 : step < 0;
		}
		case STRING:
			return _variant_iteration_start_index(VariantInternal::get_string(this)->length(), r_iter);
		case ARRAY:
			return _variant_iteration_start_index(VariantInternal::get_array(this)->size(), r_iter);
		case DICTIONARY: {
			const Variant *first = VariantInternal::get_dictionary(this)->next(nullptr);
			if (!first) {
				return false;
			}
			r_iter = *first;
			return true;
		}
		case PACKED_BYTE_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<uint8_t>(this), r_iter);
		case PACKED_INT32_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<int32_t>(this), r_iter);
		case PACKED_INT64_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<int64_t>(this), r_iter);
		case PACKED_FLOAT32_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<float>(this), r_iter);
		case PACKED_FLOAT64_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<double>(this), r_iter);
		case PACKED_STRING_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<String>(this), r_iter);
		case PACKED_VECTOR2_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<Vector2>(this), r_iter);
		case PACKED_VECTOR3_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<Vector3>(this), r_iter);
		case PACKED_COLOR_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<Color>(this), r_iter);
		case PACKED_VECTOR4_ARRAY:
			return _variant_iteration_start_index(_variant_iteration_packed_size<Vector4>(this), r_iter);
		case OBJECT:
			return _variant_iteration_object_step(*this, VariantIterationNames::iter_init(), r_iter, r_valid);
		default:
			break;
	}
	r_valid = false;
	return false;
}

bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT: {
			const int64_t next = int64_t(r_iter) + 1;
			if (next >= _data._int) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case FLOAT: {
			const double next = double(r_iter) + 1.0;
			if (_data._float <= next) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR2: {
			const double to = VariantInternal::get_vector2(this)->y;
			const double next = double(r_iter) + 1.0;
			if (to <= next) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR2I: {
			const int64_t to = VariantInternal::get_vector2i(this)->y;
			const int64_t next = int64_t(r_iter) + 1;
			if (next >= to) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantInternal::get_vector3(this);
			const double to = range.y;
			const double step = range.z;
			const double next = double(r_iter) + step;
			if ((step < 0 && to >= next) || (step > 0 && to <= next)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantInternal::get_vector3i(this);
			const int64_t to = range.y;
			const int64_t step = range.z;
			const int64_t next = int64_t(r_iter) + step;
			if ((step < 0 && next <= to) || (step > 0 && next >= to)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case STRING:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, VariantInternal::get_string(this)->length(), r_iter);
		case ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, VariantInternal::get_array(this)->size(), r_iter);
		case DICTIONARY: {
			const Variant *next = VariantInternal::get_dictionary(this)->next(&r_iter);
			if (!next) {
				return false;
			}
			r_iter = *next;
			return true;
		}
		case PACKED_BYTE_ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, _variant_iteration_packed_size<uint8_t>(this), r_iter);
		case PACKED_INT32_ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, _variant_iteration_packed_size<int32_t>(this), r_iter);
		case PACKED_INT64_ARRAY:
			return _variant_iteration_next_index(int64_t(r_iter) + 1, _variant_iteration_packed_size<int64_t>(this), r_iter);
		case PACKED_FLOAT32_ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, _variant_iteration_packed_size<float>(this), r_iter);
		case PACKED_FLOAT64_ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, _variant_iteration_packed_size<double>(this), r_iter);
		case PACKED_STRING_ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, _variant_iteration_packed_size<String>(this), r_iter);
		case PACKED_VECTOR2_ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, _variant_iteration_packed_size<Vector2>(this), r_iter);
		case PACKED_VECTOR3_ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, _variant_iteration_packed_size<Vector3>(this), r_iter);
		case PACKED_COLOR_ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, _variant_iteration_packed_size<Color>(this), r_iter);
		case PACKED_VECTOR4_ARRAY:
			return _variant_iteration_next_index(int64_t(int32_t(r_iter)) + 1, _variant_iteration_packed_size<Vector4>(this), r_iter);
		case OBJECT:
			return _variant_iteration_object_step(*this, VariantIterationNames::iter_next(), r_iter, r_valid);
		default:
			break;
	}
	r_valid = false;
	return false;
}

// The element of a string, array or packed array at the iterator's index. An index that no loop
// produced (one outside the value's current bounds) reads as an invalid step, never out of the
// value's storage.
template <typename E>
static Variant _variant_iteration_packed_element(const Variant *p_self, const Variant &p_iter, bool &r_valid) {
	const Vector<E> &array = *VariantInternal::get_packed_array<E>(p_self);
	const int64_t index = std::is_same_v<E, int64_t> ? int64_t(p_iter) : int64_t(int32_t(p_iter));
	if (index < 0 || index >= array.size()) {
		r_valid = false;
		return Variant();
	}
	if constexpr (std::is_floating_point_v<E>) {
		return double(array[index]);
	} else if constexpr (std::is_integral_v<E>) {
		return int64_t(array[index]);
	} else {
		return array[index];
	}
}

Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case VECTOR3:
		case VECTOR3I:
			return r_iter;
		case STRING: {
			const String &string = *VariantInternal::get_string(this);
			const int64_t index = int32_t(r_iter);
			if (index < 0 || index >= string.length()) {
				break;
			}
			return String::chr(string[index]);
		}
		case ARRAY: {
			const Array &array = *VariantInternal::get_array(this);
			const int64_t index = int32_t(r_iter);
			if (index < 0 || index >= array.size()) {
				break;
			}
			return array[int(index)];
		}
		case DICTIONARY:
			return r_iter;
		case PACKED_BYTE_ARRAY:
			return _variant_iteration_packed_element<uint8_t>(this, r_iter, r_valid);
		case PACKED_INT32_ARRAY:
			return _variant_iteration_packed_element<int32_t>(this, r_iter, r_valid);
		case PACKED_INT64_ARRAY:
			return _variant_iteration_packed_element<int64_t>(this, r_iter, r_valid);
		case PACKED_FLOAT32_ARRAY:
			return _variant_iteration_packed_element<float>(this, r_iter, r_valid);
		case PACKED_FLOAT64_ARRAY:
			return _variant_iteration_packed_element<double>(this, r_iter, r_valid);
		case PACKED_STRING_ARRAY:
			return _variant_iteration_packed_element<String>(this, r_iter, r_valid);
		case PACKED_VECTOR2_ARRAY:
			return _variant_iteration_packed_element<Vector2>(this, r_iter, r_valid);
		case PACKED_VECTOR3_ARRAY:
			return _variant_iteration_packed_element<Vector3>(this, r_iter, r_valid);
		case PACKED_COLOR_ARRAY:
			return _variant_iteration_packed_element<Color>(this, r_iter, r_valid);
		case PACKED_VECTOR4_ARRAY:
			return _variant_iteration_packed_element<Vector4>(this, r_iter, r_valid);
		case OBJECT: {
			Object *obj = get_validated_object();
			if (!obj) {
				break;
			}
			const Variant *args[1] = { &r_iter };
			Callable::CallError ce;
			const Variant ret = obj->callp(VariantIterationNames::iter_get(), args, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				break;
			}
			return ret;
		}
		default:
			break;
	}
	r_valid = false;
	return Variant();
}
