// The lifetime of values: construction from native values, copying, assignment, release and reset;
// the type names and the two conversion-permission tables; the truth test and the null, sharing and
// object queries; the pools of the boxed math types and the object references of Object values.

#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include <new>

static_assert(sizeof(Variant) == 24, "A value is a 32-bit tag and a 16-byte payload, 8-byte aligned.");
static_assert(sizeof(Callable) == 16 && sizeof(Signal) == 16, "Callables and signals are stored inline.");
static_assert(sizeof(Variant::Pools::BucketSmall) == 24 && sizeof(Variant::Pools::BucketMedium) == 48 && sizeof(Variant::Pools::BucketLarge) == 64, "Pool slot sizes.");

// The pools are built before any other static object of the program, so that values made by static
// initializers elsewhere find them ready.
__attribute__((init_priority(101))) PagedAllocator<Variant::Pools::BucketSmall, true> Variant::Pools::_bucket_small;
__attribute__((init_priority(101))) PagedAllocator<Variant::Pools::BucketMedium, true> Variant::Pools::_bucket_medium;
__attribute__((init_priority(101))) PagedAllocator<Variant::Pools::BucketLarge, true> Variant::Pools::_bucket_large;

/* Type names and conversion permission. */

static const char *const _variant_type_names[Variant::VARIANT_MAX] = {
	"Nil",
	"bool",
	"int",
	"float",
	"String",
	"Vector2",
	"Vector2i",
	"Rect2",
	"Rect2i",
	"Vector3",
	"Vector3i",
	"Transform2D",
	"Vector4",
	"Vector4i",
	"Plane",
	"Quaternion",
	"AABB",
	"Basis",
	"Transform3D",
	"Projection",
	"Color",
	"StringName",
	"NodePath",
	"RID",
	"Object",
	"Callable",
	"Signal",
	"Dictionary",
	"Array",
	"PackedByteArray",
	"PackedInt32Array",
	"PackedInt64Array",
	"PackedFloat32Array",
	"PackedFloat64Array",
	"PackedStringArray",
	"PackedVector2Array",
	"PackedVector3Array",
	"PackedColorArray",
	"PackedVector4Array",
};

String Variant::get_type_name(Variant::Type p_type) {
	if (uint32_t(p_type) >= VARIANT_MAX) {
		return String();
	}
	return String(_variant_type_names[p_type]);
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
	// Built once, on the first lookup; the language makes concurrent first lookups wait for it.
	static const HashMap<String, Type> type_names = []() {
		HashMap<String, Type> names;
		for (int i = 0; i < VARIANT_MAX; i++) {
			names[get_type_name(Type(i))] = Type(i);
		}
		return names;
	}();

	HashMap<String, Type>::ConstIterator found = type_names.find(p_type_name);
	if (found == type_names.end()) {
		return VARIANT_MAX;
	}
	return found->value;
}

// For each target type, the set of source types (bit i: type i) that may be converted to it beyond
// the rules shared by both tables.
struct VariantConversionMasks {
	uint64_t loose[Variant::VARIANT_MAX] = {};
	uint64_t strict[Variant::VARIANT_MAX] = {};

	static constexpr uint64_t bit(Variant::Type p_type) { return uint64_t(1) << p_type; }

	constexpr VariantConversionMasks() {
		const uint64_t packed_arrays = bit(Variant::PACKED_BYTE_ARRAY) | bit(Variant::PACKED_INT32_ARRAY) | bit(Variant::PACKED_INT64_ARRAY) | bit(Variant::PACKED_FLOAT32_ARRAY) | bit(Variant::PACKED_FLOAT64_ARRAY) | bit(Variant::PACKED_STRING_ARRAY) | bit(Variant::PACKED_VECTOR2_ARRAY) | bit(Variant::PACKED_VECTOR3_ARRAY) | bit(Variant::PACKED_COLOR_ARRAY) | bit(Variant::PACKED_VECTOR4_ARRAY);

		loose[Variant::BOOL] = bit(Variant::INT) | bit(Variant::FLOAT) | bit(Variant::STRING);
		loose[Variant::INT] = bit(Variant::BOOL) | bit(Variant::FLOAT) | bit(Variant::STRING);
		loose[Variant::FLOAT] = bit(Variant::BOOL) | bit(Variant::INT) | bit(Variant::STRING);
		loose[Variant::STRING] = ((uint64_t(1) << Variant::VARIANT_MAX) - 1) & ~(bit(Variant::NIL) | bit(Variant::OBJECT));
		loose[Variant::VECTOR2] = bit(Variant::VECTOR2I);
		loose[Variant::VECTOR2I] = bit(Variant::VECTOR2);
		loose[Variant::RECT2] = bit(Variant::RECT2I);
		loose[Variant::RECT2I] = bit(Variant::RECT2);
		loose[Variant::VECTOR3] = bit(Variant::VECTOR3I);
		loose[Variant::VECTOR3I] = bit(Variant::VECTOR3);
		loose[Variant::TRANSFORM2D] = bit(Variant::TRANSFORM3D);
		loose[Variant::VECTOR4] = bit(Variant::VECTOR4I);
		loose[Variant::VECTOR4I] = bit(Variant::VECTOR4);
		loose[Variant::QUATERNION] = bit(Variant::BASIS);
		loose[Variant::BASIS] = bit(Variant::QUATERNION);
		loose[Variant::TRANSFORM3D] = bit(Variant::TRANSFORM2D) | bit(Variant::QUATERNION) | bit(Variant::BASIS) | bit(Variant::PROJECTION);
		loose[Variant::PROJECTION] = bit(Variant::TRANSFORM3D);
		loose[Variant::COLOR] = bit(Variant::STRING) | bit(Variant::INT);
		loose[Variant::STRING_NAME] = bit(Variant::STRING);
		loose[Variant::NODE_PATH] = bit(Variant::STRING);
		loose[Variant::RID] = bit(Variant::OBJECT);
		loose[Variant::ARRAY] = packed_arrays;
		for (int i = Variant::PACKED_BYTE_ARRAY; i < Variant::VARIANT_MAX; i++) {
			loose[i] = bit(Variant::ARRAY);
		}

		// The strict table (used to match constructor arguments) differs only for numbers and text.
		for (int i = 0; i < Variant::VARIANT_MAX; i++) {
			strict[i] = loose[i];
		}
		strict[Variant::BOOL] = bit(Variant::INT) | bit(Variant::FLOAT);
		strict[Variant::INT] = bit(Variant::BOOL) | bit(Variant::FLOAT);
		strict[Variant::FLOAT] = bit(Variant::BOOL) | bit(Variant::INT);
		strict[Variant::STRING] = bit(Variant::STRING_NAME) | bit(Variant::NODE_PATH);
	}
};

static constexpr VariantConversionMasks _variant_conversion_masks;

static _FORCE_INLINE_ bool _variant_can_convert(Variant::Type p_type_from, Variant::Type p_type_to, const uint64_t *p_masks) {
	if (uint32_t(p_type_to) >= Variant::VARIANT_MAX) {
		return false;
	}
	if (p_type_from == p_type_to || p_type_to == Variant::NIL) {
		return true;
	}
	if (p_type_from == Variant::NIL) {
		return p_type_to == Variant::OBJECT;
	}
	if (uint32_t(p_type_from) >= Variant::VARIANT_MAX) {
		return false;
	}
	return (p_masks[p_type_to] & (uint64_t(1) << p_type_from)) != 0;
}

bool Variant::can_convert(Variant::Type p_type_from, Variant::Type p_type_to) {
	return _variant_can_convert(p_type_from, p_type_to, _variant_conversion_masks.loose);
}

bool Variant::can_convert_strict(Variant::Type p_type_from, Variant::Type p_type_to) {
	return _variant_can_convert(p_type_from, p_type_to, _variant_conversion_masks.strict);
}

bool Variant::is_type_shared(Variant::Type p_type) {
	return p_type == OBJECT || p_type == DICTIONARY || p_type == ARRAY;
}

/* Object references. */

void Variant::ObjData::ref(const ObjData &p_from) {
	if (p_from.id == id) {
		return;
	}
	// The new object is taken before the old one is let go, so an object that only the old pair
	// kept alive survives being assigned to itself through another value.
	ObjData old = *this;
	id = p_from.id;
	obj = p_from.obj;
	if (id.is_ref_counted()) {
		if (!static_cast<RefCounted *>(obj)->reference()) {
			// Already being destroyed: it can't be held any more.
			id = ObjectID();
			obj = nullptr;
		}
	}
	old.unref();
}

void Variant::ObjData::ref_pointer(Object *p_object) {
	if (p_object == obj) {
		return;
	}
	ObjData old = *this;
	if (p_object) {
		id = p_object->get_instance_id();
		obj = p_object;
		if (p_object->is_ref_counted() && !static_cast<RefCounted *>(p_object)->init_ref()) {
			id = ObjectID();
			obj = nullptr;
		}
	} else {
		id = ObjectID();
		obj = nullptr;
	}
	old.unref();
}

void Variant::ObjData::unref() {
	if (id.is_ref_counted()) {
		RefCounted *ref_counted = static_cast<RefCounted *>(obj);
		if (ref_counted->unreference()) {
			memdelete(ref_counted);
		}
	}
	id = ObjectID();
	obj = nullptr;
}

/* Construction from native values. Each clears the whole payload first, so unused bytes are zero. */

#define VARIANT_CLEAR_PAYLOAD() memset(&_data, 0, sizeof(_data))

Variant::Variant(bool p_bool) {
	type = BOOL;
	VARIANT_CLEAR_PAYLOAD();
	_data._bool = p_bool;
}

#define VARIANT_INT_CONSTRUCTOR(m_type) \
	Variant::Variant(m_type p_value) {  \
		type = INT;                     \
		VARIANT_CLEAR_PAYLOAD();        \
		_data._int = int64_t(p_value);  \
	}

VARIANT_INT_CONSTRUCTOR(signed char)
VARIANT_INT_CONSTRUCTOR(unsigned char)
VARIANT_INT_CONSTRUCTOR(short)
VARIANT_INT_CONSTRUCTOR(unsigned short)
VARIANT_INT_CONSTRUCTOR(int)
VARIANT_INT_CONSTRUCTOR(unsigned int)
VARIANT_INT_CONSTRUCTOR(long)
VARIANT_INT_CONSTRUCTOR(unsigned long)
VARIANT_INT_CONSTRUCTOR(long long)
// The 64 bits are kept as they are, so values from 2^63 read back negative.
VARIANT_INT_CONSTRUCTOR(unsigned long long)

#undef VARIANT_INT_CONSTRUCTOR

Variant::Variant(ObjectID p_id) {
	type = INT;
	VARIANT_CLEAR_PAYLOAD();
	_data._int = int64_t(uint64_t(p_id));
}

Variant::Variant(float p_float) {
	type = FLOAT;
	VARIANT_CLEAR_PAYLOAD();
	_data._float = p_float;
}

Variant::Variant(double p_double) {
	type = FLOAT;
	VARIANT_CLEAR_PAYLOAD();
	_data._float = p_double;
}

Variant::Variant(const char *p_string) {
	type = STRING;
	VARIANT_CLEAR_PAYLOAD();
	new (_data._mem) String(p_string ? String(p_string) : String());
}

#define VARIANT_INLINE_CONSTRUCTOR(m_type, m_tag)     \
	Variant::Variant(const m_type &p_value) {         \
		type = m_tag;                                 \
		VARIANT_CLEAR_PAYLOAD();                      \
		memcpy(_data._mem, &p_value, sizeof(m_type)); \
	}

static_assert(sizeof(Vector4) <= 16 && sizeof(Plane) <= 16 && sizeof(Color) <= 16 && sizeof(Rect2) <= 16, "Inline math types fit the payload.");

VARIANT_INLINE_CONSTRUCTOR(Vector2, VECTOR2)
VARIANT_INLINE_CONSTRUCTOR(Vector2i, VECTOR2I)
VARIANT_INLINE_CONSTRUCTOR(Rect2, RECT2)
VARIANT_INLINE_CONSTRUCTOR(Rect2i, RECT2I)
VARIANT_INLINE_CONSTRUCTOR(Vector3, VECTOR3)
VARIANT_INLINE_CONSTRUCTOR(Vector3i, VECTOR3I)
VARIANT_INLINE_CONSTRUCTOR(Vector4, VECTOR4)
VARIANT_INLINE_CONSTRUCTOR(Vector4i, VECTOR4I)
VARIANT_INLINE_CONSTRUCTOR(Plane, PLANE)
VARIANT_INLINE_CONSTRUCTOR(Quaternion, QUATERNION)
VARIANT_INLINE_CONSTRUCTOR(Color, COLOR)
VARIANT_INLINE_CONSTRUCTOR(::RID, RID)

#undef VARIANT_INLINE_CONSTRUCTOR

// Boxed values live in a pool block of their size class.
#define VARIANT_BOXED_CONSTRUCTOR(m_type, m_tag, m_field, m_bucket)                           \
	Variant::Variant(const m_type &p_value) {                                                 \
		type = m_tag;                                                                         \
		VARIANT_CLEAR_PAYLOAD();                                                              \
		_data.m_field = memnew_placement(&Pools::m_bucket.alloc()->m_field, m_type(p_value)); \
	}

VARIANT_BOXED_CONSTRUCTOR(Transform2D, TRANSFORM2D, _transform2d, _bucket_small)
VARIANT_BOXED_CONSTRUCTOR(::AABB, AABB, _aabb, _bucket_small)
VARIANT_BOXED_CONSTRUCTOR(Basis, BASIS, _basis, _bucket_medium)
VARIANT_BOXED_CONSTRUCTOR(Transform3D, TRANSFORM3D, _transform3d, _bucket_medium)
VARIANT_BOXED_CONSTRUCTOR(Projection, PROJECTION, _projection, _bucket_large)

#undef VARIANT_BOXED_CONSTRUCTOR

// Values with a constructor of their own are built in the payload.
#define VARIANT_HELD_CONSTRUCTOR(m_type, m_tag) \
	Variant::Variant(const m_type &p_value) {   \
		type = m_tag;                           \
		VARIANT_CLEAR_PAYLOAD();                \
		new (_data._mem) m_type(p_value);       \
	}

VARIANT_HELD_CONSTRUCTOR(String, STRING)
VARIANT_HELD_CONSTRUCTOR(StringName, STRING_NAME)
VARIANT_HELD_CONSTRUCTOR(NodePath, NODE_PATH)
VARIANT_HELD_CONSTRUCTOR(Callable, CALLABLE)
VARIANT_HELD_CONSTRUCTOR(Signal, SIGNAL)
VARIANT_HELD_CONSTRUCTOR(Dictionary, DICTIONARY)
VARIANT_HELD_CONSTRUCTOR(Array, ARRAY)

#undef VARIANT_HELD_CONSTRUCTOR

Variant::Variant(const Object *p_object) {
	type = OBJECT;
	VARIANT_CLEAR_PAYLOAD();
	new (_data._mem) ObjData;
	_get_obj().ref_pointer(const_cast<Object *>(p_object));
}

// A packed array wraps its vector in a new holder of count 1 that shares the vector's buffer.
#define VARIANT_PACKED_CONSTRUCTOR(m_type, m_tag)                     \
	Variant::Variant(const Vector<m_type> &p_array) {                 \
		type = m_tag;                                                 \
		VARIANT_CLEAR_PAYLOAD();                                      \
		_data.packed_array = PackedArrayRef<m_type>::create(p_array); \
	}

VARIANT_PACKED_CONSTRUCTOR(uint8_t, PACKED_BYTE_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(int32_t, PACKED_INT32_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(int64_t, PACKED_INT64_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(float, PACKED_FLOAT32_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(double, PACKED_FLOAT64_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(String, PACKED_STRING_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(Vector2, PACKED_VECTOR2_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(Vector3, PACKED_VECTOR3_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(Color, PACKED_COLOR_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(Vector4, PACKED_VECTOR4_ARRAY)

#undef VARIANT_PACKED_CONSTRUCTOR
#undef VARIANT_CLEAR_PAYLOAD

Variant::Variant(const Variant &p_variant) {
	reference(p_variant);
}

/* Copy, assignment and release. */

// A new, empty holder of the element type of a packed-array tag.
static Variant::PackedArrayRefBase *_variant_new_packed_holder(Variant::Type p_type) {
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY:
			return Variant::PackedArrayRef<uint8_t>::create();
		case Variant::PACKED_INT32_ARRAY:
			return Variant::PackedArrayRef<int32_t>::create();
		case Variant::PACKED_INT64_ARRAY:
			return Variant::PackedArrayRef<int64_t>::create();
		case Variant::PACKED_FLOAT32_ARRAY:
			return Variant::PackedArrayRef<float>::create();
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant::PackedArrayRef<double>::create();
		case Variant::PACKED_STRING_ARRAY:
			return Variant::PackedArrayRef<String>::create();
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant::PackedArrayRef<Vector2>::create();
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant::PackedArrayRef<Vector3>::create();
		case Variant::PACKED_COLOR_ARRAY:
			return Variant::PackedArrayRef<Color>::create();
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant::PackedArrayRef<Vector4>::create();
		default:
			return nullptr;
	}
}

void Variant::reference(const Variant &p_variant) {
	if (type == OBJECT && p_variant.type == OBJECT) {
		_get_obj().ref(p_variant._get_obj());
		return;
	}

	clear();
	type = p_variant.type;

	switch (p_variant.type) {
		case NIL:
			break;

		// Inline values: the payload bits.
		case BOOL:
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RECT2:
		case RECT2I:
		case VECTOR3:
		case VECTOR3I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR:
		case RID: {
			_data = p_variant._data;
		} break;

		case STRING: {
			new (_data._mem) String(*reinterpret_cast<const String *>(p_variant._data._mem));
		} break;
		case STRING_NAME: {
			new (_data._mem) StringName(*reinterpret_cast<const StringName *>(p_variant._data._mem));
		} break;
		case NODE_PATH: {
			new (_data._mem) NodePath(*reinterpret_cast<const NodePath *>(p_variant._data._mem));
		} break;

		// Boxed values: a block of their own, holding a copy.
		case TRANSFORM2D: {
			_data._transform2d = memnew_placement(&Pools::_bucket_small.alloc()->_transform2d, Transform2D(*p_variant._data._transform2d));
		} break;
		case AABB: {
			_data._aabb = memnew_placement(&Pools::_bucket_small.alloc()->_aabb, ::AABB(*p_variant._data._aabb));
		} break;
		case BASIS: {
			_data._basis = memnew_placement(&Pools::_bucket_medium.alloc()->_basis, Basis(*p_variant._data._basis));
		} break;
		case TRANSFORM3D: {
			_data._transform3d = memnew_placement(&Pools::_bucket_medium.alloc()->_transform3d, Transform3D(*p_variant._data._transform3d));
		} break;
		case PROJECTION: {
			_data._projection = memnew_placement(&Pools::_bucket_large.alloc()->_projection, Projection(*p_variant._data._projection));
		} break;

		case OBJECT: {
			new (_data._mem) ObjData;
			_get_obj().ref(p_variant._get_obj());
		} break;
		case CALLABLE: {
			new (_data._mem) Callable(*reinterpret_cast<const Callable *>(p_variant._data._mem));
		} break;
		case SIGNAL: {
			new (_data._mem) Signal(*reinterpret_cast<const Signal *>(p_variant._data._mem));
		} break;
		case DICTIONARY: {
			new (_data._mem) Dictionary(*reinterpret_cast<const Dictionary *>(p_variant._data._mem));
		} break;
		case ARRAY: {
			new (_data._mem) Array(*reinterpret_cast<const Array *>(p_variant._data._mem));
		} break;

		// Packed arrays: the same holder, unless it is already being destroyed.
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			_data.packed_array = p_variant._data.packed_array->reference();
			if (!_data.packed_array) {
				_data.packed_array = _variant_new_packed_holder(p_variant.type);
			}
		} break;

		default: {
			// A tag outside the known types copies the tag only.
		}
	}
}

void Variant::operator=(const Variant &p_variant) {
	if (unlikely(this == &p_variant)) {
		return;
	}

	if (unlikely(type != p_variant.type)) {
		if (needs_deinit[type]) {
			// The source may live inside what this value releases (an element of its only container,
			// a value kept by its custom callable), so it is copied before anything is let go.
			Variant copy(p_variant);
			*this = std::move(copy);
			return;
		}
		reference(p_variant);
		return;
	}

	switch (p_variant.type) {
		case NIL:
			break;

		case BOOL:
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RECT2:
		case RECT2I:
		case VECTOR3:
		case VECTOR3I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR:
		case RID: {
			_data = p_variant._data;
		} break;

		case STRING: {
			*reinterpret_cast<String *>(_data._mem) = *reinterpret_cast<const String *>(p_variant._data._mem);
		} break;
		case STRING_NAME: {
			*reinterpret_cast<StringName *>(_data._mem) = *reinterpret_cast<const StringName *>(p_variant._data._mem);
		} break;
		case NODE_PATH: {
			*reinterpret_cast<NodePath *>(_data._mem) = *reinterpret_cast<const NodePath *>(p_variant._data._mem);
		} break;

		// Boxed values keep their block and take the new contents.
		case TRANSFORM2D: {
			*_data._transform2d = *p_variant._data._transform2d;
		} break;
		case AABB: {
			*_data._aabb = *p_variant._data._aabb;
		} break;
		case BASIS: {
			*_data._basis = *p_variant._data._basis;
		} break;
		case TRANSFORM3D: {
			*_data._transform3d = *p_variant._data._transform3d;
		} break;
		case PROJECTION: {
			*_data._projection = *p_variant._data._projection;
		} break;

		case OBJECT: {
			_get_obj().ref(p_variant._get_obj());
		} break;
		case CALLABLE: {
			*reinterpret_cast<Callable *>(_data._mem) = *reinterpret_cast<const Callable *>(p_variant._data._mem);
		} break;
		case SIGNAL: {
			*reinterpret_cast<Signal *>(_data._mem) = *reinterpret_cast<const Signal *>(p_variant._data._mem);
		} break;
		case DICTIONARY: {
			*reinterpret_cast<Dictionary *>(_data._mem) = *reinterpret_cast<const Dictionary *>(p_variant._data._mem);
		} break;
		case ARRAY: {
			*reinterpret_cast<Array *>(_data._mem) = *reinterpret_cast<const Array *>(p_variant._data._mem);
		} break;

		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			if (_data.packed_array == p_variant._data.packed_array) {
				break;
			}
			// The source's holder is taken first; a holder that is being destroyed leaves this one.
			PackedArrayRefBase *taken = p_variant._data.packed_array->reference();
			if (taken) {
				PackedArrayRefBase::destroy(_data.packed_array);
				_data.packed_array = taken;
			}
		} break;

		default: {
		}
	}
}

// Gives a boxed value's block back to its pool; the pointer is cleared so a second release is harmless.
template <typename T, typename B>
static _FORCE_INLINE_ void _variant_release_box(T *&r_box, PagedAllocator<B, true> &p_bucket) {
	if (r_box) {
		r_box->~T();
		p_bucket.free(reinterpret_cast<B *>(r_box));
		r_box = nullptr;
	}
}

void Variant::_clear_internal() {
	switch (type) {
		case STRING: {
			reinterpret_cast<String *>(_data._mem)->~String();
		} break;
		case STRING_NAME: {
			reinterpret_cast<StringName *>(_data._mem)->~StringName();
		} break;
		case NODE_PATH: {
			reinterpret_cast<NodePath *>(_data._mem)->~NodePath();
		} break;

		// Boxed values give their block back.
		case TRANSFORM2D: {
			_variant_release_box(_data._transform2d, Pools::_bucket_small);
		} break;
		case AABB: {
			_variant_release_box(_data._aabb, Pools::_bucket_small);
		} break;
		case BASIS: {
			_variant_release_box(_data._basis, Pools::_bucket_medium);
		} break;
		case TRANSFORM3D: {
			_variant_release_box(_data._transform3d, Pools::_bucket_medium);
		} break;
		case PROJECTION: {
			_variant_release_box(_data._projection, Pools::_bucket_large);
		} break;

		case OBJECT: {
			_get_obj().unref();
		} break;
		case CALLABLE: {
			reinterpret_cast<Callable *>(_data._mem)->~Callable();
		} break;
		case SIGNAL: {
			reinterpret_cast<Signal *>(_data._mem)->~Signal();
		} break;
		case DICTIONARY: {
			reinterpret_cast<Dictionary *>(_data._mem)->~Dictionary();
		} break;
		case ARRAY: {
			reinterpret_cast<Array *>(_data._mem)->~Array();
		} break;

		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			PackedArrayRefBase::destroy(_data.packed_array);
		} break;

		default: {
			// The types without anything to release never come here.
		}
	}
}

/* Reset and queries. */

void Variant::zero() {
	switch (type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = false;
			break;
		case INT:
			_data._int = 0;
			break;
		case FLOAT:
			_data._float = 0;
			break;
		case VECTOR2:
			*reinterpret_cast<Vector2 *>(_data._mem) = Vector2();
			break;
		case VECTOR2I:
			*reinterpret_cast<Vector2i *>(_data._mem) = Vector2i();
			break;
		case RECT2:
			*reinterpret_cast<Rect2 *>(_data._mem) = Rect2();
			break;
		case RECT2I:
			*reinterpret_cast<Rect2i *>(_data._mem) = Rect2i();
			break;
		case VECTOR3:
			*reinterpret_cast<Vector3 *>(_data._mem) = Vector3();
			break;
		case VECTOR3I:
			*reinterpret_cast<Vector3i *>(_data._mem) = Vector3i();
			break;
		case VECTOR4:
			*reinterpret_cast<Vector4 *>(_data._mem) = Vector4();
			break;
		case VECTOR4I:
			*reinterpret_cast<Vector4i *>(_data._mem) = Vector4i();
			break;
		case PLANE:
			*reinterpret_cast<Plane *>(_data._mem) = Plane();
			break;
		case QUATERNION:
			*reinterpret_cast<Quaternion *>(_data._mem) = Quaternion();
			break;
		case COLOR:
			*reinterpret_cast<Color *>(_data._mem) = Color(0, 0, 0, 1);
			break;
		default: {
			// Every other type becomes the value that its argument-less construction gives.
			const Type former_type = type;
			clear();
			_construct_default(former_type);
		} break;
	}
}

// Makes a Nil value the default value of a type: empty text, names, paths, containers and packed
// arrays, identity transforms, bases and projections, a zero box, a null object, callable, signal
// and handle.
void Variant::_construct_default(Type p_type) {
	switch (p_type) {
		case STRING:
			*this = String();
			break;
		case TRANSFORM2D:
			*this = Transform2D();
			break;
		case AABB:
			*this = ::AABB();
			break;
		case BASIS:
			*this = Basis();
			break;
		case TRANSFORM3D:
			*this = Transform3D();
			break;
		case PROJECTION:
			*this = Projection();
			break;
		case STRING_NAME:
			*this = StringName();
			break;
		case NODE_PATH:
			*this = NodePath();
			break;
		case RID:
			*this = ::RID();
			break;
		case OBJECT:
			*this = (Object *)nullptr;
			break;
		case CALLABLE:
			*this = Callable();
			break;
		case SIGNAL:
			*this = Signal();
			break;
		case DICTIONARY:
			*this = Dictionary();
			break;
		case ARRAY:
			*this = Array();
			break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			type = p_type;
			_data.packed_array = _variant_new_packed_holder(p_type);
			break;
		default:
			break;
	}
}

// Float components are compared exactly: both zeros are zero, NaN never is.
static _FORCE_INLINE_ bool _variant_is_unit_quad(const float *p_components) {
	return p_components[0] == 0 && p_components[1] == 0 && p_components[2] == 0 && p_components[3] == 1;
}

bool Variant::is_zero() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return !_data._bool;
		case INT:
			return _data._int == 0;
		case FLOAT:
			return _data._float == 0;
		case STRING:
			return reinterpret_cast<const String *>(_data._mem)->is_empty();
		case VECTOR2:
			return *reinterpret_cast<const Vector2 *>(_data._mem) == Vector2();
		case VECTOR2I:
			return *reinterpret_cast<const Vector2i *>(_data._mem) == Vector2i();
		case RECT2:
			return *reinterpret_cast<const Rect2 *>(_data._mem) == Rect2();
		case RECT2I:
			return *reinterpret_cast<const Rect2i *>(_data._mem) == Rect2i();
		case VECTOR3:
			return *reinterpret_cast<const Vector3 *>(_data._mem) == Vector3();
		case VECTOR3I:
			return *reinterpret_cast<const Vector3i *>(_data._mem) == Vector3i();
		case TRANSFORM2D:
			return *_data._transform2d == Transform2D();
		case VECTOR4:
			return *reinterpret_cast<const Vector4 *>(_data._mem) == Vector4();
		case VECTOR4I:
			return *reinterpret_cast<const Vector4i *>(_data._mem) == Vector4i();
		case PLANE: {
			const Plane &plane = *reinterpret_cast<const Plane *>(_data._mem);
			return plane.normal == Vector3() && plane.d == 0;
		}
		case QUATERNION:
			return _variant_is_unit_quad(reinterpret_cast<const Quaternion *>(_data._mem)->components);
		case AABB:
			return *_data._aabb == ::AABB();
		case BASIS:
			return *_data._basis == Basis();
		case TRANSFORM3D:
			return *_data._transform3d == Transform3D();
		case PROJECTION:
			return *_data._projection == Projection();
		case COLOR:
			return _variant_is_unit_quad(reinterpret_cast<const Color *>(_data._mem)->components);
		case STRING_NAME:
			return *reinterpret_cast<const StringName *>(_data._mem) == StringName();
		case NODE_PATH:
			return reinterpret_cast<const NodePath *>(_data._mem)->is_empty();
		case RID:
			return reinterpret_cast<const ::RID *>(_data._mem)->get_id() == 0;
		case OBJECT:
			return get_validated_object() == nullptr;
		case CALLABLE:
			return reinterpret_cast<const Callable *>(_data._mem)->is_null();
		case SIGNAL:
			return reinterpret_cast<const Signal *>(_data._mem)->is_null();
		case DICTIONARY:
			return reinterpret_cast<const Dictionary *>(_data._mem)->is_empty();
		case ARRAY:
			return reinterpret_cast<const Array *>(_data._mem)->is_empty();
		case PACKED_BYTE_ARRAY:
			return PackedArrayRef<uint8_t>::get_array(_data.packed_array).is_empty();
		case PACKED_INT32_ARRAY:
			return PackedArrayRef<int32_t>::get_array(_data.packed_array).is_empty();
		case PACKED_INT64_ARRAY:
			return PackedArrayRef<int64_t>::get_array(_data.packed_array).is_empty();
		case PACKED_FLOAT32_ARRAY:
			return PackedArrayRef<float>::get_array(_data.packed_array).is_empty();
		case PACKED_FLOAT64_ARRAY:
			return PackedArrayRef<double>::get_array(_data.packed_array).is_empty();
		case PACKED_STRING_ARRAY:
			return PackedArrayRef<String>::get_array(_data.packed_array).is_empty();
		case PACKED_VECTOR2_ARRAY:
			return PackedArrayRef<Vector2>::get_array(_data.packed_array).is_empty();
		case PACKED_VECTOR3_ARRAY:
			return PackedArrayRef<Vector3>::get_array(_data.packed_array).is_empty();
		case PACKED_COLOR_ARRAY:
			return PackedArrayRef<Color>::get_array(_data.packed_array).is_empty();
		case PACKED_VECTOR4_ARRAY:
			return PackedArrayRef<Vector4>::get_array(_data.packed_array).is_empty();
		default:
			return true;
	}
}

bool Variant::booleanize() const {
	return !is_zero();
}

Variant::operator bool() const {
	return booleanize();
}

bool Variant::is_null() const {
	return type != OBJECT || _get_obj().obj == nullptr;
}

bool Variant::is_ref_counted() const {
	return type == OBJECT && _get_obj().id.is_ref_counted();
}

bool Variant::is_shared() const {
	return is_type_shared(type);
}

Object *Variant::get_validated_object() const {
	if (type != OBJECT) {
		return nullptr;
	}
	const ObjectID id = _get_obj().id;
	// The null id names no object; looking it up would only report an empty table.
	if (id.is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(id);
}

Object *Variant::get_validated_object_with_check(bool &r_previously_freed) const {
	if (type != OBJECT) {
		r_previously_freed = false;
		return nullptr;
	}
	Object *instance = get_validated_object();
	r_previously_freed = !instance && _get_obj().id.is_valid();
	return instance;
}
