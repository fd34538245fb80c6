// Hashing, structural and identity equality, and the ordering operators of values.
//
// Hashes chain the murmur3 step from the shared seed over each component and end with the murmur3 finalizer.
// Float components are canonicalized first (both zeros alike, every NaN alike), which is what lets a key that
// compares equal through a zero of either sign or through NaN find itself. Containers hash and compare their
// elements themselves; their walks stop at the nesting limit and keep self-containing containers from taking
// exponential time.
//
// Structural equality of the types without a rule of their own (nil, bool, paths, handles, objects,
// callables, signals and the integer and text packed arrays) is the equality of the value's own C++ type,
// which is what the operator table's equality gives; it is tested directly so that keys compare the same
// before the tables are built. Inequality and ordering are the operator table's.

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <bit>
#include <cmath>

/* Hash building blocks. */

// The canonical bits of a double: both zeros as +0.0, every NaN as one quiet NaN.
static _FORCE_INLINE_ uint64_t variant_hash_double_bits(double p_value) {
	if (p_value == 0.0) {
		return 0;
	}
	if (std::isnan(p_value)) {
		return 0x7FF8000000000000ULL;
	}
	return std::bit_cast<uint64_t>(p_value);
}

// A double folds in as two words, low half first.
static _FORCE_INLINE_ uint32_t variant_hash_double(double p_value, uint32_t p_seed) {
	const uint64_t bits = variant_hash_double_bits(p_value);
	return hash_murmur3_one_32(uint32_t(bits >> 32), hash_murmur3_one_32(uint32_t(bits), p_seed));
}

// A fold of float components from the seed, finalized.
template <size_t N>
static _FORCE_INLINE_ uint32_t variant_hash_floats(const float *p_components) {
	uint32_t h = HASH_MURMUR3_SEED;
	for (size_t i = 0; i < N; i++) {
		h = hash_murmur3_one_float(p_components[i], h);
	}
	return hash_fmix32(h);
}

template <size_t N>
static _FORCE_INLINE_ uint32_t variant_hash_ints(const int32_t *p_components) {
	uint32_t h = HASH_MURMUR3_SEED;
	for (size_t i = 0; i < N; i++) {
		h = hash_murmur3_one_32(uint32_t(p_components[i]), h);
	}
	return hash_fmix32(h);
}

// MurmurHash3 (x86, 32-bit) of a byte buffer: 4-byte little-endian blocks, the 1 to 3 tail bytes as one word
// mixed without the rotate-and-add, the length in bytes, then the finalizer.
static uint32_t variant_hash_murmur3_bytes(const uint8_t *p_bytes, uint32_t p_length, uint32_t p_seed) {
	uint32_t h = p_seed;
	const uint32_t blocks = p_length / 4;
	for (uint32_t i = 0; i < blocks; i++) {
		const uint8_t *b = p_bytes + i * 4;
		const uint32_t k = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
		h = hash_murmur3_one_32(k, h);
	}
	const uint8_t *tail = p_bytes + blocks * 4;
	uint32_t k = 0;
	switch (p_length & 3) {
		case 3:
			k ^= uint32_t(tail[2]) << 16;
			[[fallthrough]];
		case 2:
			k ^= uint32_t(tail[1]) << 8;
			[[fallthrough]];
		case 1:
			k ^= tail[0];
			k *= 0xCC9E2D51;
			k = std::rotl(k, 15);
			k *= 0x1B873593;
			h ^= k;
			break;
		default:
			break;
	}
	h ^= p_length;
	return hash_fmix32(h);
}

// Packed integers hash their memory image. The elements are stored in the machine's order, which is
// little-endian on every platform the engine runs on.
static_assert(std::endian::native == std::endian::little, "Packed integer hashes read little-endian memory.");

template <typename T>
static _FORCE_INLINE_ uint32_t variant_hash_packed_bytes(const Vector<T> &p_array) {
	// Element counts are 32-bit in the hash, as in every stored form of a packed array.
	const uint32_t length = uint32_t(p_array.size()) * uint32_t(sizeof(T));
	return variant_hash_murmur3_bytes(reinterpret_cast<const uint8_t *>(p_array.ptr()), length, HASH_MURMUR3_SEED);
}

// The hash of an empty packed array of the byte, integer and double kinds: two zero words folded in from the
// seed, without the finalizer.
static constexpr uint32_t VARIANT_HASH_EMPTY_WIDE = hash_murmur3_one_32(0, hash_murmur3_one_32(0, HASH_MURMUR3_SEED));
// Of an empty PackedFloat32Array: one zero word. Every other empty packed array hashes to the seed.
static constexpr uint32_t VARIANT_HASH_EMPTY_FLOAT32 = hash_murmur3_one_32(0, HASH_MURMUR3_SEED);

template <typename T, size_t N>
static _FORCE_INLINE_ uint32_t variant_hash_packed_float_components(const Vector<T> &p_array) {
	static_assert(sizeof(T) == N * sizeof(float), "Packed math elements are plain float components.");
	const int64_t count = p_array.size();
	const float *components = reinterpret_cast<const float *>(p_array.ptr());
	uint32_t h = HASH_MURMUR3_SEED;
	for (int64_t i = 0; i < count * int64_t(N); i++) {
		h = hash_murmur3_one_float(components[i], h);
	}
	return hash_fmix32(h);
}

uint32_t Variant::hash() const {
	return recursive_hash(0);
}

uint32_t Variant::recursive_hash(int recursion_count) const {
	switch (type) {
		case NIL:
			return 0;
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return hash_one_uint64(uint64_t(_data._int));
		case FLOAT:
			// Two words from the seed, without the finalizer.
			return variant_hash_double(_data._float, HASH_MURMUR3_SEED);
		case STRING:
			return VariantInternal::get_string(this)->hash();
		case VECTOR2:
			return variant_hash_floats<2>(&VariantInternal::get_vector2(this)->x);
		case VECTOR2I:
			return variant_hash_ints<2>(&VariantInternal::get_vector2i(this)->x);
		case RECT2: {
			const Rect2 &r = *VariantInternal::get_rect2(this);
			const float components[4] = { r.position.x, r.position.y, r.size.x, r.size.y };
			return variant_hash_floats<4>(components);
		}
		case RECT2I: {
			const Rect2i &r = *VariantInternal::get_rect2i(this);
			const int32_t components[4] = { r.position.x, r.position.y, r.size.x, r.size.y };
			return variant_hash_ints<4>(components);
		}
		case VECTOR3:
			return variant_hash_floats<3>(&VariantInternal::get_vector3(this)->x);
		case VECTOR3I:
			return variant_hash_ints<3>(&VariantInternal::get_vector3i(this)->x);
		case TRANSFORM2D: {
			const Transform2D &t = *VariantInternal::get_transform2d(this);
			const float components[6] = { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y };
			return variant_hash_floats<6>(components);
		}
		case VECTOR4:
			return variant_hash_floats<4>(&VariantInternal::get_vector4(this)->x);
		case VECTOR4I:
			return variant_hash_ints<4>(&VariantInternal::get_vector4i(this)->x);
		case PLANE: {
			const Plane &p = *VariantInternal::get_plane(this);
			const float components[4] = { p.normal.x, p.normal.y, p.normal.z, p.d };
			return variant_hash_floats<4>(components);
		}
		case QUATERNION: {
			const Quaternion &q = *VariantInternal::get_quaternion(this);
			const float components[4] = { q.x, q.y, q.z, q.w };
			return variant_hash_floats<4>(components);
		}
		case AABB: {
			const ::AABB &b = *VariantInternal::get_aabb(this);
			const float components[6] = { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z };
			return variant_hash_floats<6>(components);
		}
		case BASIS: {
			const Basis &b = *VariantInternal::get_basis(this);
			float components[9];
			for (int row = 0; row < 3; row++) {
				components[row * 3 + 0] = b.rows[row].x;
				components[row * 3 + 1] = b.rows[row].y;
				components[row * 3 + 2] = b.rows[row].z;
			}
			return variant_hash_floats<9>(components);
		}
		case TRANSFORM3D: {
			const Transform3D &t = *VariantInternal::get_transform(this);
			float components[12];
			for (int row = 0; row < 3; row++) {
				components[row * 3 + 0] = t.basis.rows[row].x;
				components[row * 3 + 1] = t.basis.rows[row].y;
				components[row * 3 + 2] = t.basis.rows[row].z;
			}
			components[9] = t.origin.x;
			components[10] = t.origin.y;
			components[11] = t.origin.z;
			return variant_hash_floats<12>(components);
		}
		case PROJECTION: {
			const Projection &p = *VariantInternal::get_projection(this);
			float components[16];
			for (int column = 0; column < 4; column++) {
				components[column * 4 + 0] = p.columns[column].x;
				components[column * 4 + 1] = p.columns[column].y;
				components[column * 4 + 2] = p.columns[column].z;
				components[column * 4 + 3] = p.columns[column].w;
			}
			return variant_hash_floats<16>(components);
		}
		case COLOR: {
			const Color &c = *VariantInternal::get_color(this);
			const float components[4] = { c.r, c.g, c.b, c.a };
			return variant_hash_floats<4>(components);
		}
		case STRING_NAME:
			// The name's record keeps the hash of its text, so a name and a String of one text hash alike.
			return VariantInternal::get_string_name(this)->hash();
		case NODE_PATH:
			return VariantInternal::get_node_path(this)->hash();
		case RID:
			return hash_one_uint64(VariantInternal::get_rid(this)->get_id());
		case OBJECT:
			return hash_one_uint64(uint64_t(uintptr_t(_get_obj().obj)));
		case CALLABLE:
			return VariantInternal::get_callable(this)->hash();
		case SIGNAL: {
			const Signal &s = *VariantInternal::get_signal(this);
			const uint64_t id = uint64_t(s.get_object_id());
			uint32_t h = s.get_name().hash();
			h = hash_murmur3_one_32(uint32_t(id), h);
			return hash_murmur3_one_32(uint32_t(id >> 32), h);
		}
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->recursive_hash(recursion_count);
		case ARRAY:
			return VariantInternal::get_array(this)->recursive_hash(recursion_count);
		case PACKED_BYTE_ARRAY: {
			const Vector<uint8_t> &array = *VariantInternal::get_packed_array<uint8_t>(this);
			return array.is_empty() ? VARIANT_HASH_EMPTY_WIDE : variant_hash_packed_bytes(array);
		}
		case PACKED_INT32_ARRAY: {
			const Vector<int32_t> &array = *VariantInternal::get_packed_array<int32_t>(this);
			return array.is_empty() ? VARIANT_HASH_EMPTY_WIDE : variant_hash_packed_bytes(array);
		}
		case PACKED_INT64_ARRAY: {
			const Vector<int64_t> &array = *VariantInternal::get_packed_array<int64_t>(this);
			return array.is_empty() ? VARIANT_HASH_EMPTY_WIDE : variant_hash_packed_bytes(array);
		}
		case PACKED_FLOAT32_ARRAY: {
			const Vector<float> &array = *VariantInternal::get_packed_array<float>(this);
			if (array.is_empty()) {
				return VARIANT_HASH_EMPTY_FLOAT32;
			}
			return variant_hash_packed_float_components<float, 1>(array);
		}
		case PACKED_FLOAT64_ARRAY: {
			const Vector<double> &array = *VariantInternal::get_packed_array<double>(this);
			if (array.is_empty()) {
				return VARIANT_HASH_EMPTY_WIDE;
			}
			uint32_t h = HASH_MURMUR3_SEED;
			for (const double element : array) {
				h = variant_hash_double(element, h);
			}
			return hash_fmix32(h);
		}
		case PACKED_STRING_ARRAY: {
			const Vector<String> &array = *VariantInternal::get_packed_array<String>(this);
			if (array.is_empty()) {
				return HASH_MURMUR3_SEED;
			}
			uint32_t h = HASH_MURMUR3_SEED;
			for (const String &element : array) {
				h = hash_murmur3_one_32(element.hash(), h);
			}
			return hash_fmix32(h);
		}
		case PACKED_VECTOR2_ARRAY: {
			const Vector<Vector2> &array = *VariantInternal::get_packed_array<Vector2>(this);
			return array.is_empty() ? HASH_MURMUR3_SEED : variant_hash_packed_float_components<Vector2, 2>(array);
		}
		case PACKED_VECTOR3_ARRAY: {
			const Vector<Vector3> &array = *VariantInternal::get_packed_array<Vector3>(this);
			return array.is_empty() ? HASH_MURMUR3_SEED : variant_hash_packed_float_components<Vector3, 3>(array);
		}
		case PACKED_COLOR_ARRAY: {
			const Vector<Color> &array = *VariantInternal::get_packed_array<Color>(this);
			return array.is_empty() ? HASH_MURMUR3_SEED : variant_hash_packed_float_components<Color, 4>(array);
		}
		case PACKED_VECTOR4_ARRAY: {
			const Vector<Vector4> &array = *VariantInternal::get_packed_array<Vector4>(this);
			return array.is_empty() ? HASH_MURMUR3_SEED : variant_hash_packed_float_components<Vector4, 4>(array);
		}
		default:
			return 0;
	}
}

/* Structural equality. */

// Float components are the same when equal or both NaN, whatever the semantic flag says.
template <size_t N>
static _FORCE_INLINE_ bool variant_hash_floats_same(const float *p_a, const float *p_b) {
	for (size_t i = 0; i < N; i++) {
		if (!hash_floats_same(p_a[i], p_b[i])) {
			return false;
		}
	}
	return true;
}

template <typename T>
static _FORCE_INLINE_ bool variant_hash_same_object(const T &p_a, const T &p_b) {
	static_assert(sizeof(T) % sizeof(float) == 0, "Compared component by component.");
	return variant_hash_floats_same<sizeof(T) / sizeof(float)>(reinterpret_cast<const float *>(&p_a), reinterpret_cast<const float *>(&p_b));
}

template <typename T>
static _FORCE_INLINE_ bool variant_hash_same_packed(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int64_t count = p_a.size();
	if (count != p_b.size()) {
		return false;
	}
	if (p_a.ptr() == p_b.ptr()) {
		// One shared buffer; NaN components are the same as themselves under this rule.
		return true;
	}
	constexpr size_t components = sizeof(T) / sizeof(float);
	const float *a = reinterpret_cast<const float *>(p_a.ptr());
	const float *b = reinterpret_cast<const float *>(p_b.ptr());
	for (int64_t i = 0; i < count * int64_t(components); i++) {
		if (!hash_floats_same(a[i], b[i])) {
			return false;
		}
	}
	return true;
}

static _FORCE_INLINE_ bool variant_hash_same_double(double p_a, double p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}

// Whether two Object values name the same live object; two values that name none are equal.
static _FORCE_INLINE_ bool variant_hash_same_live_object(const Variant &p_a, const Variant &p_b) {
	return p_a.get_validated_object() == p_b.get_validated_object();
}

bool Variant::hash_compare(const Variant &p_variant, int recursion_count, bool semantic_comparison) const {
	if (type != p_variant.type) {
		return false;
	}
	const Variant *other = &p_variant;
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return _data._bool == other->_data._bool;
		case INT:
			return _data._int == other->_data._int;
		case FLOAT:
			if (semantic_comparison) {
				return variant_hash_same_double(_data._float, other->_data._float);
			}
			return _data._float == other->_data._float;
		case STRING:
			return *VariantInternal::get_string(this) == *VariantInternal::get_string(other);
		case VECTOR2:
			return variant_hash_same_object(*VariantInternal::get_vector2(this), *VariantInternal::get_vector2(other));
		case VECTOR2I:
			return *VariantInternal::get_vector2i(this) == *VariantInternal::get_vector2i(other);
		case RECT2:
			return variant_hash_same_object(*VariantInternal::get_rect2(this), *VariantInternal::get_rect2(other));
		case RECT2I:
			return *VariantInternal::get_rect2i(this) == *VariantInternal::get_rect2i(other);
		case VECTOR3:
			return variant_hash_same_object(*VariantInternal::get_vector3(this), *VariantInternal::get_vector3(other));
		case VECTOR3I:
			return *VariantInternal::get_vector3i(this) == *VariantInternal::get_vector3i(other);
		case TRANSFORM2D:
			return variant_hash_same_object(*VariantInternal::get_transform2d(this), *VariantInternal::get_transform2d(other));
		case VECTOR4:
			return variant_hash_same_object(*VariantInternal::get_vector4(this), *VariantInternal::get_vector4(other));
		case VECTOR4I:
			return *VariantInternal::get_vector4i(this) == *VariantInternal::get_vector4i(other);
		case PLANE:
			return variant_hash_same_object(*VariantInternal::get_plane(this), *VariantInternal::get_plane(other));
		case QUATERNION:
			return variant_hash_same_object(*VariantInternal::get_quaternion(this), *VariantInternal::get_quaternion(other));
		case AABB:
			return variant_hash_same_object(*VariantInternal::get_aabb(this), *VariantInternal::get_aabb(other));
		case BASIS:
			return variant_hash_same_object(*VariantInternal::get_basis(this), *VariantInternal::get_basis(other));
		case TRANSFORM3D:
			return variant_hash_same_object(*VariantInternal::get_transform(this), *VariantInternal::get_transform(other));
		case PROJECTION:
			return variant_hash_same_object(*VariantInternal::get_projection(this), *VariantInternal::get_projection(other));
		case COLOR:
			return variant_hash_same_object(*VariantInternal::get_color(this), *VariantInternal::get_color(other));
		case STRING_NAME:
			// The same interned record.
			return *VariantInternal::get_string_name(this) == *VariantInternal::get_string_name(other);
		case NODE_PATH:
			return *VariantInternal::get_node_path(this) == *VariantInternal::get_node_path(other);
		case RID:
			return *VariantInternal::get_rid(this) == *VariantInternal::get_rid(other);
		case OBJECT:
			return variant_hash_same_live_object(*this, *other);
		case CALLABLE:
			return *VariantInternal::get_callable(this) == *VariantInternal::get_callable(other);
		case SIGNAL:
			return *VariantInternal::get_signal(this) == *VariantInternal::get_signal(other);
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->recursive_equal(*VariantInternal::get_dictionary(other), recursion_count + 1);
		case ARRAY:
			return VariantInternal::get_array(this)->recursive_equal(*VariantInternal::get_array(other), recursion_count + 1);
		case PACKED_BYTE_ARRAY:
			return *VariantInternal::get_packed_array<uint8_t>(this) == *VariantInternal::get_packed_array<uint8_t>(other);
		case PACKED_INT32_ARRAY:
			return *VariantInternal::get_packed_array<int32_t>(this) == *VariantInternal::get_packed_array<int32_t>(other);
		case PACKED_INT64_ARRAY:
			return *VariantInternal::get_packed_array<int64_t>(this) == *VariantInternal::get_packed_array<int64_t>(other);
		case PACKED_FLOAT32_ARRAY:
			return variant_hash_same_packed(*VariantInternal::get_packed_array<float>(this), *VariantInternal::get_packed_array<float>(other));
		case PACKED_FLOAT64_ARRAY: {
			const Vector<double> &a = *VariantInternal::get_packed_array<double>(this);
			const Vector<double> &b = *VariantInternal::get_packed_array<double>(other);
			if (a.size() != b.size()) {
				return false;
			}
			for (int64_t i = 0; i < a.size(); i++) {
				if (!variant_hash_same_double(a[i], b[i])) {
					return false;
				}
			}
			return true;
		}
		case PACKED_STRING_ARRAY:
			return *VariantInternal::get_packed_array<String>(this) == *VariantInternal::get_packed_array<String>(other);
		case PACKED_VECTOR2_ARRAY:
			return variant_hash_same_packed(*VariantInternal::get_packed_array<Vector2>(this), *VariantInternal::get_packed_array<Vector2>(other));
		case PACKED_VECTOR3_ARRAY:
			return variant_hash_same_packed(*VariantInternal::get_packed_array<Vector3>(this), *VariantInternal::get_packed_array<Vector3>(other));
		case PACKED_COLOR_ARRAY:
			return variant_hash_same_packed(*VariantInternal::get_packed_array<Color>(this), *VariantInternal::get_packed_array<Color>(other));
		case PACKED_VECTOR4_ARRAY:
			return variant_hash_same_packed(*VariantInternal::get_packed_array<Vector4>(this), *VariantInternal::get_packed_array<Vector4>(other));
		default:
			return false;
	}
}

bool Variant::identity_compare(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}
	switch (type) {
		case OBJECT:
			return _get_obj().id == p_variant._get_obj().id;
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->id() == VariantInternal::get_dictionary(&p_variant)->id();
		case ARRAY:
			return VariantInternal::get_array(this)->id() == VariantInternal::get_array(&p_variant)->id();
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
			return _data.packed_array == p_variant._data.packed_array;
		default:
			return hash_compare(p_variant, 0, true);
	}
}

/* The operators of the value. */

bool Variant::operator==(const Variant &p_variant) const {
	return hash_compare(p_variant, 0, true);
}

// Inequality is its own test through the operator table, not the negation of ==: two NaN floats are
// both == (as keys) and != (by IEEE rules), and so are math values with NaN components.
bool Variant::operator!=(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return true;
	}
	return evaluate(OP_NOT_EQUAL, *this, p_variant).booleanize();
}

// Values of different types order by type number; two values of one type by the operator table, where a
// pair without an ordering is never less.
bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return type < p_variant.type;
	}
	return evaluate(OP_LESS, *this, p_variant).booleanize();
}

bool StringLikeVariantComparator::compare(const Variant &p_lhs, const Variant &p_rhs) {
	if (p_lhs.hash_compare(p_rhs)) {
		return true;
	}
	if (p_lhs.get_type() == Variant::STRING_NAME && p_rhs.get_type() == Variant::STRING) {
		return *VariantInternal::get_string_name(&p_lhs) == *VariantInternal::get_string(&p_rhs);
	}
	if (p_lhs.get_type() == Variant::STRING && p_rhs.get_type() == Variant::STRING_NAME) {
		return *VariantInternal::get_string(&p_lhs) == *VariantInternal::get_string_name(&p_rhs);
	}
	return false;
}
