// Duplication of values: containers make new records through their own duplication, packed arrays
// get a holder of their own over a copy-on-write copy, and every other value is a plain copy (an
// Object value still refers to the same object).

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

Variant Variant::recursive_duplicate(bool p_deep, int recursion_count) const {
	switch (type) {
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->recursive_duplicate(p_deep, recursion_count);
		case ARRAY:
			return VariantInternal::get_array(this)->recursive_duplicate(p_deep, recursion_count);
		// A new value over the same buffer: the new holder stops following the old one at once, and
		// the buffer itself is copied only when one side writes.
		case PACKED_BYTE_ARRAY:
			return Variant(*VariantInternal::get_packed_array<uint8_t>(this));
		case PACKED_INT32_ARRAY:
			return Variant(*VariantInternal::get_packed_array<int32_t>(this));
		case PACKED_INT64_ARRAY:
			return Variant(*VariantInternal::get_packed_array<int64_t>(this));
		case PACKED_FLOAT32_ARRAY:
			return Variant(*VariantInternal::get_packed_array<float>(this));
		case PACKED_FLOAT64_ARRAY:
			return Variant(*VariantInternal::get_packed_array<double>(this));
		case PACKED_STRING_ARRAY:
			return Variant(*VariantInternal::get_packed_array<String>(this));
		case PACKED_VECTOR2_ARRAY:
			return Variant(*VariantInternal::get_packed_array<Vector2>(this));
		case PACKED_VECTOR3_ARRAY:
			return Variant(*VariantInternal::get_packed_array<Vector3>(this));
		case PACKED_COLOR_ARRAY:
			return Variant(*VariantInternal::get_packed_array<Color>(this));
		case PACKED_VECTOR4_ARRAY:
			return Variant(*VariantInternal::get_packed_array<Vector4>(this));
		default:
			return *this;
	}
}

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0);
}
