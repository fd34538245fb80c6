// The human-readable text form of values.
//
// Containers write their elements in the quoted form (strings, names and paths quoted and escaped) and stop
// at a nesting depth of 100. That limit alone does not bound a container that holds itself twice: every level
// would write both copies, doubling the text down to the limit. So the walk keeps the records it is inside; a
// record met again while it is still open is part of a cycle, and is written in full only once per depth in
// that walk. Its later occurrences at the same depth are written as the placeholder of the depth limit. A
// container that holds itself once still prints its 101 levels, and one that holds itself twice prints in
// time linear in the depth.

#include "core/object/object.h"
#include "core/templates/hash_set.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

/* The cycle guard of the text walk. */

struct VariantTextWalkKey {
	uint64_t record = 0;
	int depth = 0;

	bool operator==(const VariantTextWalkKey &p_key) const { return record == p_key.record && depth == p_key.depth; }

	static uint32_t hash(const VariantTextWalkKey &p_key) { return hash_fmix32(hash_murmur3_one_32(uint32_t(p_key.depth), hash_one_uint64(p_key.record))); }
};

struct VariantTextWalk {
	// The container records open on this thread, outermost first.
	LocalVector<uint64_t> open;
	// Records of cycles already written at a depth during the current outermost walk.
	HashSet<VariantTextWalkKey, VariantTextWalkKey> written_in_cycle;
};

// Text walks on one thread never see another thread's records, so no lock is needed.
static thread_local VariantTextWalk variant_text_walk;

// Opens a container record at a depth. Gives false, opening nothing, when the record is already open further
// up and has been written at this depth before: the caller writes the placeholder.
static bool variant_text_open(uint64_t p_record, int p_depth) {
	VariantTextWalk &walk = variant_text_walk;
	for (const uint64_t record : walk.open) {
		if (record == p_record) {
			const VariantTextWalkKey key = { p_record, p_depth };
			if (walk.written_in_cycle.has(key)) {
				return false;
			}
			walk.written_in_cycle.insert(key);
			break;
		}
	}
	walk.open.push_back(p_record);
	return true;
}

static void variant_text_close() {
	VariantTextWalk &walk = variant_text_walk;
	walk.open.resize(walk.open.size() - 1);
	if (walk.open.is_empty() && !walk.written_in_cycle.is_empty()) {
		// The outermost container is written; the containers may change before the next walk.
		walk.written_in_cycle.clear();
	}
}

/* Elements of packed arrays: the quoted form of the element wrapped as a value, written directly. */

static _FORCE_INLINE_ String variant_text_quoted(const String &p_text) {
	return "\"" + p_text.c_escape() + "\"";
}

static _FORCE_INLINE_ String variant_text_element(uint8_t p_value) {
	return String::num_int64(p_value);
}

static _FORCE_INLINE_ String variant_text_element(int32_t p_value) {
	return String::num_int64(p_value);
}

static _FORCE_INLINE_ String variant_text_element(int64_t p_value) {
	return String::num_int64(p_value);
}

// Elements of both float widths become 64-bit float values first, and print as such.
static _FORCE_INLINE_ String variant_text_element(float p_value) {
	return String::num_real(double(p_value), true);
}

static _FORCE_INLINE_ String variant_text_element(double p_value) {
	return String::num_real(p_value, true);
}

static _FORCE_INLINE_ String variant_text_element(const String &p_value) {
	return variant_text_quoted(p_value);
}

template <typename T>
static _FORCE_INLINE_ String variant_text_element(const T &p_value) {
	return String(p_value);
}

template <typename T>
static String variant_text_packed(const Vector<T> &p_array) {
	String text = "[";
	const T *elements = p_array.ptr();
	for (int64_t i = 0; i < p_array.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += variant_text_element(elements[i]);
	}
	text += "]";
	return text;
}

/* Containers. The caller has checked the depth limit. */

static String variant_text_array(const Array &p_array, int p_depth) {
	if (!variant_text_open(p_array.id(), p_depth)) {
		return "[...]";
	}
	String text = "[";
	const int count = p_array.size();
	for (int i = 0; i < count; i++) {
		if (i > 0) {
			text += ", ";
		}
		// A copy: a read-only array hands out its elements through one scratch value, which writing a nested
		// occurrence of the same array would overwrite.
		const Variant element = p_array[i];
		text += stringify_variant_clean(element, p_depth + 1);
	}
	text += "]";
	variant_text_close();
	return text;
}

static String variant_text_dictionary(const Dictionary &p_dictionary, int p_depth) {
	if (!variant_text_open(p_dictionary.id(), p_depth)) {
		return "{ ... }";
	}
	const Array keys = p_dictionary.keys();
	const Array values = p_dictionary.values();
	String text = "{ ";
	for (int i = 0; i < keys.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		const Variant key = keys[i];
		const Variant value = values[i];
		text += stringify_variant_clean(key, p_depth + 1);
		text += ": ";
		text += stringify_variant_clean(value, p_depth + 1);
	}
	text += " }";
	variant_text_close();
	return text;
}

String Variant::stringify(int recursion_count) const {
	switch (type) {
		case NIL:
			return "<null>";
		case BOOL:
			return _data._bool ? "true" : "false";
		case INT:
			return String::num_int64(_data._int);
		case FLOAT:
			return String::num_real(_data._float, true);
		case STRING:
			return *VariantInternal::get_string(this);
		case VECTOR2:
			return String(*VariantInternal::get_vector2(this));
		case VECTOR2I:
			return String(*VariantInternal::get_vector2i(this));
		case RECT2:
			return String(*VariantInternal::get_rect2(this));
		case RECT2I:
			return String(*VariantInternal::get_rect2i(this));
		case VECTOR3:
			return String(*VariantInternal::get_vector3(this));
		case VECTOR3I:
			return String(*VariantInternal::get_vector3i(this));
		case TRANSFORM2D:
			return String(*VariantInternal::get_transform2d(this));
		case VECTOR4:
			return String(*VariantInternal::get_vector4(this));
		case VECTOR4I:
			return String(*VariantInternal::get_vector4i(this));
		case PLANE:
			return String(*VariantInternal::get_plane(this));
		case QUATERNION:
			return String(*VariantInternal::get_quaternion(this));
		case AABB:
			return String(*VariantInternal::get_aabb(this));
		case BASIS:
			return String(*VariantInternal::get_basis(this));
		case TRANSFORM3D:
			return String(*VariantInternal::get_transform(this));
		case PROJECTION:
			return String(*VariantInternal::get_projection(this));
		case COLOR:
			return String(*VariantInternal::get_color(this));
		case STRING_NAME:
			return String(*VariantInternal::get_string_name(this));
		case NODE_PATH:
			return String(*VariantInternal::get_node_path(this));
		case RID:
			return "RID(" + String::num_uint64(VariantInternal::get_rid(this)->get_id()) + ")";
		case OBJECT: {
			const ObjData &object_data = _get_obj();
			if (!object_data.obj) {
				return "<Object#null>";
			}
			// A reference-counted object lives as long as this value holds it.
			if (object_data.id.is_ref_counted()) {
				return object_data.obj->to_string();
			}
			Object *object = get_validated_object();
			if (!object) {
				return "<Freed Object>";
			}
			return object->to_string();
		}
		case CALLABLE:
			return String(*VariantInternal::get_callable(this));
		case SIGNAL:
			return String(*VariantInternal::get_signal(this));
		case DICTIONARY:
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "{ ... }", "Maximum dictionary recursion reached!");
			return variant_text_dictionary(*VariantInternal::get_dictionary(this), recursion_count);
		case ARRAY:
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "[...]", "Maximum array recursion reached!");
			return variant_text_array(*VariantInternal::get_array(this), recursion_count);
		case PACKED_BYTE_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<uint8_t>(this));
		case PACKED_INT32_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<int32_t>(this));
		case PACKED_INT64_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<int64_t>(this));
		case PACKED_FLOAT32_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<float>(this));
		case PACKED_FLOAT64_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<double>(this));
		case PACKED_STRING_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<String>(this));
		case PACKED_VECTOR2_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<Vector2>(this));
		case PACKED_VECTOR3_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<Vector3>(this));
		case PACKED_COLOR_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<Color>(this));
		case PACKED_VECTOR4_ARRAY:
			return variant_text_packed(*VariantInternal::get_packed_array<Vector4>(this));
		default:
			return "<" + get_type_name(type) + ">";
	}
}

Variant::operator String() const {
	return stringify(0);
}

String stringify_variant_clean(const Variant &p_variant, int recursion_count) {
	const String text = p_variant.stringify(recursion_count);
	switch (p_variant.get_type()) {
		case Variant::STRING:
			return variant_text_quoted(text);
		case Variant::STRING_NAME:
			return "&" + variant_text_quoted(text);
		case Variant::NODE_PATH:
			return "^" + variant_text_quoted(text);
		default:
			return text;
	}
}
