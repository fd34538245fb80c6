// The built-in methods of the packed arrays: `get` and `set` of all ten types first, then each type's
// common family (sizes, edits, searches, sorting, conversion) in type-number order. The byte array's
// own methods follow its family and live in variant_call_packed_bytes.cpp.
//
// Every family member is the element vector's own operation, bound directly so that the validated
// and pointer forms reach it without a `Variant`. An element argument is narrowed to the element
// type by each form's reader (low 8 or 32 bits, rounding to a 32-bit float) before the operation
// sees it, so stored, searched and counted values are the same narrowed value.

#include "core/variant/variant_call_packed_bytes.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/variant_call_binder.h"

// The element bodies of `get` and `set`, one pair per type: their reports name them, so each type
// has functions of its own. A negative index is not counted from the end.
#define PACKED_ARRAY_ELEMENT_ACCESS(m_type, m_element, m_fallback)                                   \
	static m_element func_##m_type##_get(const Vector<m_element> *p_instance, int64_t p_index) {     \
		ERR_FAIL_INDEX_V(p_index, p_instance->size(), m_fallback);                                   \
		return p_instance->get(p_index);                                                             \
	}                                                                                                \
	static void func_##m_type##_set(Vector<m_element> *p_instance, int64_t p_index, const m_element &p_value) { \
		ERR_FAIL_INDEX(p_index, p_instance->size());                                                 \
		p_instance->set(p_index, p_value);                                                           \
	}

PACKED_ARRAY_ELEMENT_ACCESS(PackedByteArray, uint8_t, 0)
PACKED_ARRAY_ELEMENT_ACCESS(PackedInt32Array, int32_t, 0)
PACKED_ARRAY_ELEMENT_ACCESS(PackedInt64Array, int64_t, 0)
PACKED_ARRAY_ELEMENT_ACCESS(PackedFloat32Array, float, 0.0f)
PACKED_ARRAY_ELEMENT_ACCESS(PackedFloat64Array, double, 0.0)
PACKED_ARRAY_ELEMENT_ACCESS(PackedStringArray, String, String())
PACKED_ARRAY_ELEMENT_ACCESS(PackedVector2Array, Vector2, Vector2())
PACKED_ARRAY_ELEMENT_ACCESS(PackedVector3Array, Vector3, Vector3())
PACKED_ARRAY_ELEMENT_ACCESS(PackedColorArray, Color, Color())
PACKED_ARRAY_ELEMENT_ACCESS(PackedVector4Array, Vector4, Vector4())

#undef PACKED_ARRAY_ELEMENT_ACCESS

// The zero-terminated UTF-8 form of every string, one after the other.
static PackedByteArray func_PackedStringArray_to_byte_array(const PackedStringArray *p_instance) {
	PackedByteArray result;
	const int64_t count = p_instance->size();
	if (count == 0) {
		return result;
	}
	Vector<CharString> texts;
	if (texts.resize(count) != OK) {
		return result;
	}
	const String *strings = p_instance->ptr();
	CharString *encoded = texts.ptrw();
	int64_t total = 0;
	for (int64_t i = 0; i < count; i++) {
		encoded[i] = strings[i].utf8();
		total += encoded[i].length() + 1;
	}
	if (result.resize(total) != OK) {
		return result;
	}
	uint8_t *dst = result.ptrw();
	for (int64_t i = 0; i < count; i++) {
		const int64_t length = encoded[i].length();
		if (length > 0) {
			memcpy(dst, encoded[i].get_data(), length);
		}
		dst[length] = 0;
		dst += length + 1;
	}
	return result;
}

// The math elements order lexicographically over their components in storage order: the first
// component that is not equal decides by float less-than, so a NaN there leaves the pair unordered.
template <typename T, int N>
struct PackedComponentLess {
	_FORCE_INLINE_ bool operator()(const T &p_a, const T &p_b) const {
		for (int i = 0; i < N - 1; i++) {
			if (!(p_a[i] == p_b[i])) {
				return p_a[i] < p_b[i];
			}
		}
		return p_a[N - 1] < p_b[N - 1];
	}
};

template <typename T>
struct PackedElementLess : _DefaultComparator<T> {};
template <>
struct PackedElementLess<Vector2> : PackedComponentLess<Vector2, 2> {};
template <>
struct PackedElementLess<Vector3> : PackedComponentLess<Vector3, 3> {};
template <>
struct PackedElementLess<Color> : PackedComponentLess<Color, 4> {};
template <>
struct PackedElementLess<Vector4> : PackedComponentLess<Vector4, 4> {};

template <typename E>
static void packed_array_sort(Vector<E> *p_instance) {
	p_instance->template sort_custom<PackedElementLess<E>>();
}

// Takes write access like every write, which is why the method is not const.
template <typename E>
static int64_t packed_array_bsearch(Vector<E> *p_instance, const E &p_value, bool p_before) {
	return p_instance->template bsearch_custom<PackedElementLess<E>>(p_value, p_before);
}

// Registered as not const, as scripts have always seen it; the copy shares the storage.
template <typename E>
static Vector<E> packed_array_duplicate(Vector<E> *p_instance) {
	return *p_instance;
}

template <auto GET, auto SET>
static void bind_packed_array_element_access() {
	bind_builtin_method<GET>("get");
	bind_builtin_method<SET>("set");
}

// The family every packed array has, in the order its method list shows.
template <typename E>
static void bind_packed_array_common_methods() {
	using V = Vector<E>;
	bind_builtin_method<&V::size>("size");
	bind_builtin_method<&V::is_empty>("is_empty");
	bind_builtin_method<&V::push_back>("push_back");
	bind_builtin_method<&V::append>("append");
	bind_builtin_method<&V::append_array>("append_array");
	bind_builtin_method<&V::remove_at>("remove_at");
	bind_builtin_method<&V::insert>("insert");
	bind_builtin_method<&V::fill>("fill");
	bind_builtin_method<&V::resize_zeroed>("resize");
	bind_builtin_method<&V::clear>("clear");
	bind_builtin_method<&V::has>("has");
	bind_builtin_method<&V::reverse>("reverse");
	bind_builtin_method<&V::slice>("slice", { INT32_MAX });
	if constexpr (std::is_same_v<E, String>) {
		bind_builtin_method<&func_PackedStringArray_to_byte_array>("to_byte_array");
	} else if constexpr (!std::is_same_v<E, uint8_t>) {
		bind_builtin_method<&V::to_byte_array>("to_byte_array");
	}
	bind_builtin_method<&packed_array_sort<E>>("sort");
	bind_builtin_method<&packed_array_bsearch<E>>("bsearch", { true });
	bind_builtin_method<&packed_array_duplicate<E>>("duplicate");
	bind_builtin_method<&V::find>("find", { 0 });
	bind_builtin_method<&V::rfind>("rfind", { -1 });
	bind_builtin_method<&V::count>("count");
}

void _VariantCall::register_packed_array_methods() {
	bind_packed_array_element_access<&func_PackedByteArray_get, &func_PackedByteArray_set>();
	bind_packed_array_element_access<&func_PackedInt32Array_get, &func_PackedInt32Array_set>();
	bind_packed_array_element_access<&func_PackedInt64Array_get, &func_PackedInt64Array_set>();
	bind_packed_array_element_access<&func_PackedFloat32Array_get, &func_PackedFloat32Array_set>();
	bind_packed_array_element_access<&func_PackedFloat64Array_get, &func_PackedFloat64Array_set>();
	bind_packed_array_element_access<&func_PackedStringArray_get, &func_PackedStringArray_set>();
	bind_packed_array_element_access<&func_PackedVector2Array_get, &func_PackedVector2Array_set>();
	bind_packed_array_element_access<&func_PackedVector3Array_get, &func_PackedVector3Array_set>();
	bind_packed_array_element_access<&func_PackedColorArray_get, &func_PackedColorArray_set>();
	bind_packed_array_element_access<&func_PackedVector4Array_get, &func_PackedVector4Array_set>();

	bind_packed_array_common_methods<uint8_t>();
	register_packed_byte_array_methods();
	bind_packed_array_common_methods<int32_t>();
	bind_packed_array_common_methods<int64_t>();
	bind_packed_array_common_methods<float>();
	bind_packed_array_common_methods<double>();
	bind_packed_array_common_methods<String>();
	bind_packed_array_common_methods<Vector2>();
	bind_packed_array_common_methods<Vector3>();
	bind_packed_array_common_methods<Color>();
	bind_packed_array_common_methods<Vector4>();
}
