// The destructor table: per type, the function that destroys a native value of that type in place,
// for callers that keep values as raw native storage. Types whose native value owns nothing (numbers,
// math types, handles and object pointers) have no function.

#include "core/variant/variant_internal.h"

// A name or a signal's name releases nothing once the name table is gone (its own destructor checks).
template <typename T>
struct VariantDestruct {
	static void ptr_destruct(void *p_base) {
		static_cast<T *>(p_base)->~T();
	}
};

static Variant::PTRDestructor _variant_destructors[Variant::VARIANT_MAX] = {};

template <typename T>
static void _variant_destruct_add(Variant::Type p_type) {
	_variant_destructors[p_type] = VariantDestruct<T>::ptr_destruct;
}

void Variant::_register_variant_destructors() {
	_variant_destruct_add<String>(STRING);
	_variant_destruct_add<StringName>(STRING_NAME);
	_variant_destruct_add<NodePath>(NODE_PATH);
	_variant_destruct_add<Callable>(CALLABLE);
	_variant_destruct_add<Signal>(SIGNAL);
	_variant_destruct_add<Dictionary>(DICTIONARY);
	_variant_destruct_add<Array>(ARRAY);
	_variant_destruct_add<PackedByteArray>(PACKED_BYTE_ARRAY);
	_variant_destruct_add<PackedInt32Array>(PACKED_INT32_ARRAY);
	_variant_destruct_add<PackedInt64Array>(PACKED_INT64_ARRAY);
	_variant_destruct_add<PackedFloat32Array>(PACKED_FLOAT32_ARRAY);
	_variant_destruct_add<PackedFloat64Array>(PACKED_FLOAT64_ARRAY);
	_variant_destruct_add<PackedStringArray>(PACKED_STRING_ARRAY);
	_variant_destruct_add<PackedVector2Array>(PACKED_VECTOR2_ARRAY);
	_variant_destruct_add<PackedVector3Array>(PACKED_VECTOR3_ARRAY);
	_variant_destruct_add<PackedColorArray>(PACKED_COLOR_ARRAY);
	_variant_destruct_add<PackedVector4Array>(PACKED_VECTOR4_ARRAY);
}

// The slots keep their functions until the process ends.
void Variant::_unregister_variant_destructors() {
}

Variant::PTRDestructor Variant::get_ptr_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return _variant_destructors[p_type];
}
