// Reading a value as an Array, a Dictionary, a packed array or one of the vectors that have no value type of
// their own, and making values of those vectors. A value of the requested container type is shared, never
// copied; any other array-like value is converted element by element with the scalar and math conversions, so
// every packed array converts into every other and to and from Array. A value without a rule gives an empty
// result.

#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

// Element i of a source sequence as a value: an Array element as it is, a packed element wrapped in the value
// type of its kind.
template <typename S>
static _FORCE_INLINE_ Variant variant_container_element(const Vector<S> &p_source, int64_t p_index) {
	return Variant(p_source.ptr()[p_index]);
}

static _FORCE_INLINE_ const Variant &variant_container_element(const Array &p_source, int64_t p_index) {
	return p_source[int(p_index)];
}

static _FORCE_INLINE_ int64_t variant_container_size(const Array &p_source) {
	return p_source.size();
}

template <typename S>
static _FORCE_INLINE_ int64_t variant_container_size(const Vector<S> &p_source) {
	return p_source.size();
}

// Converts a source sequence into a vector of E, each element through the value conversion to E. When the
// result cannot be sized, the elements that do not fit are dropped with the vector's own index report and the
// conversion still returns.
template <typename E, typename S>
static Vector<E> variant_container_convert_elements(const S &p_source) {
	const int64_t count = variant_container_size(p_source);
	Vector<E> result;
	if (count == 0) {
		return result;
	}
	result.resize(count);
	const int64_t fitted = result.size();
	E *w = result.ptrw();
	for (int64_t i = 0; i < fitted; i++) {
		w[i] = E(variant_container_element(p_source, i));
	}
	for (int64_t i = fitted; i < count; i++) {
		result.set(i, E(variant_container_element(p_source, i)));
	}
	return result;
}

// The same into an untyped Array, whose elements are the values themselves.
template <typename S>
static Array variant_container_convert_to_array(const S &p_source) {
	const int64_t count = variant_container_size(p_source);
	Array result;
	if (count == 0) {
		return result;
	}
	result.resize(int(count));
	const int64_t fitted = result.size();
	for (int64_t i = 0; i < fitted; i++) {
		result.set(int(i), variant_container_element(p_source, i));
	}
	return result;
}

// Any array-like value into a vector of E; anything else gives an empty vector.
template <typename E>
static Vector<E> variant_container_elements_from_variant(const Variant &p_variant) {
	switch (p_variant.get_type()) {
		case Variant::ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_array(&p_variant));
		case Variant::PACKED_BYTE_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<uint8_t>(&p_variant));
		case Variant::PACKED_INT32_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<int32_t>(&p_variant));
		case Variant::PACKED_INT64_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<int64_t>(&p_variant));
		case Variant::PACKED_FLOAT32_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<float>(&p_variant));
		case Variant::PACKED_FLOAT64_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<double>(&p_variant));
		case Variant::PACKED_STRING_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<String>(&p_variant));
		case Variant::PACKED_VECTOR2_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<Vector2>(&p_variant));
		case Variant::PACKED_VECTOR3_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<Vector3>(&p_variant));
		case Variant::PACKED_COLOR_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<Color>(&p_variant));
		case Variant::PACKED_VECTOR4_ARRAY:
			return variant_container_convert_elements<E>(*VariantInternal::get_packed_array<Vector4>(&p_variant));
		default:
			return Vector<E>();
	}
}

Variant::operator Array() const {
	switch (type) {
		case ARRAY:
			return *VariantInternal::get_array(this);
		case PACKED_BYTE_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<uint8_t>(this));
		case PACKED_INT32_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<int32_t>(this));
		case PACKED_INT64_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<int64_t>(this));
		case PACKED_FLOAT32_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<float>(this));
		case PACKED_FLOAT64_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<double>(this));
		case PACKED_STRING_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<String>(this));
		case PACKED_VECTOR2_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<Vector2>(this));
		case PACKED_VECTOR3_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<Vector3>(this));
		case PACKED_COLOR_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<Color>(this));
		case PACKED_VECTOR4_ARRAY:
			return variant_container_convert_to_array(*VariantInternal::get_packed_array<Vector4>(this));
		default:
			return Array();
	}
}

Variant::operator Dictionary() const {
	if (type == DICTIONARY) {
		return *VariantInternal::get_dictionary(this);
	}
	return Dictionary();
}

// A packed value of the element's own kind shares its buffer; every other value is converted.
#define VARIANT_PACKED_OPERATOR(m_element, m_tag)                         \
	Variant::operator Vector<m_element>() const {                         \
		if (type == m_tag) {                                              \
			return *VariantInternal::get_packed_array<m_element>(this);   \
		}                                                                 \
		return variant_container_elements_from_variant<m_element>(*this); \
	}

VARIANT_PACKED_OPERATOR(uint8_t, PACKED_BYTE_ARRAY)
VARIANT_PACKED_OPERATOR(int32_t, PACKED_INT32_ARRAY)
VARIANT_PACKED_OPERATOR(int64_t, PACKED_INT64_ARRAY)
VARIANT_PACKED_OPERATOR(float, PACKED_FLOAT32_ARRAY)
VARIANT_PACKED_OPERATOR(double, PACKED_FLOAT64_ARRAY)
VARIANT_PACKED_OPERATOR(String, PACKED_STRING_ARRAY)
VARIANT_PACKED_OPERATOR(Vector2, PACKED_VECTOR2_ARRAY)
VARIANT_PACKED_OPERATOR(Vector3, PACKED_VECTOR3_ARRAY)
VARIANT_PACKED_OPERATOR(Color, PACKED_COLOR_ARRAY)
VARIANT_PACKED_OPERATOR(Vector4, PACKED_VECTOR4_ARRAY)

#undef VARIANT_PACKED_OPERATOR

/* Vectors without a value type of their own: they pass through Array or PackedStringArray. */

Variant::operator Vector<::RID>() const {
	// Object elements are asked for their handle.
	return variant_container_convert_elements<::RID>(operator Array());
}

Variant::operator Vector<Plane>() const {
	const Array array = operator Array();
	const int count = array.size();
	Vector<Plane> result;
	result.resize(count);
	Plane *w = result.ptrw();
	for (int i = 0; i < result.size(); i++) {
		const Variant &element = array[i];
		w[i] = element.type == PLANE ? *VariantInternal::get_plane(&element) : Plane();
	}
	return result;
}

Variant::operator Vector<Variant>() const {
	const Array array = operator Array();
	const int count = array.size();
	Vector<Variant> result;
	result.resize(count);
	Variant *w = result.ptrw();
	for (int i = 0; i < result.size(); i++) {
		w[i] = array[i];
	}
	return result;
}

Variant::operator Vector<StringName>() const {
	const Vector<String> texts = operator Vector<String>();
	Vector<StringName> result;
	result.resize(texts.size());
	StringName *w = result.ptrw();
	for (int64_t i = 0; i < result.size(); i++) {
		w[i] = StringName(texts[i]);
	}
	return result;
}

// Each constructor builds its container and lets the container's own constructor make the value.

static Array variant_container_array_of(const Vector<Plane> &p_planes) {
	return variant_container_convert_to_array(p_planes);
}

Variant::Variant(const Vector<Plane> &p_array) :
        Variant(variant_container_array_of(p_array)) {}

Variant::Variant(const Vector<::RID> &p_array) :
        Variant(variant_container_convert_to_array(p_array)) {}

Variant::Variant(const Vector<Variant> &p_array) :
        Variant(variant_container_convert_to_array(p_array)) {}

static PackedStringArray variant_container_texts_of(const Vector<StringName> &p_names) {
	PackedStringArray result;
	result.resize(p_names.size());
	String *w = result.ptrw();
	for (int64_t i = 0; i < result.size(); i++) {
		w[i] = p_names[i];
	}
	return result;
}

Variant::Variant(const Vector<StringName> &p_array) :
        Variant(variant_container_texts_of(p_array)) {}
