// The binary value encoding: writing (measuring and writing share one code path, so the two passes
// always agree), reading (every read is preceded by a check of the bytes left) and the placeholder of
// objects that travel as ids.

#include "core/io/marshalls.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/object_reserved_names.h"
#include "core/object/script_language.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant_internal.h"

#include <climits>

void EncodedObjectAsID::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_object_id"), &EncodedObjectAsID::set_object_id);
	ClassDB::bind_method(D_METHOD("get_object_id"), &EncodedObjectAsID::get_object_id);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}

Vector<float> vector3_to_float32_array(const Vector3 *p_vectors, size_t p_count) {
	Vector<float> floats;
	floats.resize(int64_t(p_count) * 3);
	float *out = floats.ptrw();
	for (size_t i = 0; i < p_count; i++) {
		out[i * 3 + 0] = p_vectors[i].x;
		out[i * 3 + 1] = p_vectors[i].y;
		out[i * 3 + 2] = p_vectors[i].z;
	}
	return floats;
}

namespace {

constexpr uint32_t HEADER_TYPE_MASK = 0xFF;
// Bit 16 means 64-bit numbers for numeric types and an id-only payload for objects.
constexpr uint32_t VALUE_FLAG_64 = 1 << 16;
constexpr uint32_t VALUE_FLAG_OBJECT_ID = 1 << 16;
constexpr int ELEMENT_KIND_SHIFT = 16; // Array elements, Dictionary keys.
constexpr int VALUE_KIND_SHIFT = 18;   // Dictionary values.

enum TypedKind : uint32_t {
	TYPED_KIND_NONE,
	TYPED_KIND_BUILTIN,
	TYPED_KIND_CLASS_NAME,
	TYPED_KIND_SCRIPT,
};

constexpr uint32_t NODE_PATH_NEW_LAYOUT = 0x80000000;
constexpr uint32_t NODE_PATH_FLAG_ABSOLUTE = 1;
constexpr uint32_t NODE_PATH_FLAG_EXTRA_SUBNAME = 2;
constexpr uint32_t CONTAINER_COUNT_MASK = 0x7FFFFFFF;
constexpr const char *ENCODED_OBJECT_CLASS = "EncodedObjectAsID";

// The real components of the real-valued math types, in the order they go on the wire.
int real_components(const Variant &p_value, real_t *r_components) {
	int n = 0;
	auto put = [&](real_t p_component) { r_components[n++] = p_component; };
	switch (p_value.get_type()) {
		case Variant::VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(&p_value);
			put(v.x), put(v.y);
		} break;
		case Variant::RECT2: {
			const Rect2 &r = *VariantInternal::get_rect2(&p_value);
			put(r.position.x), put(r.position.y), put(r.size.x), put(r.size.y);
		} break;
		case Variant::VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(&p_value);
			put(v.x), put(v.y), put(v.z);
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D &t = *VariantInternal::get_transform2d(&p_value);
			for (const Vector2 &column : t.columns) {
				put(column.x), put(column.y);
			}
		} break;
		case Variant::VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(&p_value);
			put(v.x), put(v.y), put(v.z), put(v.w);
		} break;
		case Variant::PLANE: {
			const Plane &p = *VariantInternal::get_plane(&p_value);
			put(p.normal.x), put(p.normal.y), put(p.normal.z), put(p.d);
		} break;
		case Variant::QUATERNION: {
			const Quaternion &q = *VariantInternal::get_quaternion(&p_value);
			put(q.x), put(q.y), put(q.z), put(q.w);
		} break;
		case Variant::AABB: {
			const ::AABB &b = *VariantInternal::get_aabb(&p_value);
			put(b.position.x), put(b.position.y), put(b.position.z), put(b.size.x), put(b.size.y), put(b.size.z);
		} break;
		case Variant::BASIS:
		case Variant::TRANSFORM3D: {
			const bool is_basis = p_value.get_type() == Variant::BASIS;
			const Basis &b = is_basis ? *VariantInternal::get_basis(&p_value) : VariantInternal::get_transform(&p_value)->basis;
			for (const Vector3 &row : b.rows) {
				put(row.x), put(row.y), put(row.z);
			}
			if (!is_basis) {
				const Vector3 &o = VariantInternal::get_transform(&p_value)->origin;
				put(o.x), put(o.y), put(o.z);
			}
		} break;
		case Variant::PROJECTION: {
			const Projection &p = *VariantInternal::get_projection(&p_value);
			for (const Vector4 &column : p.columns) {
				put(column.x), put(column.y), put(column.z), put(column.w);
			}
		} break;
		default:
			break;
	}
	return n;
}

// How many real components a type has on the wire; 0 for the types that are not real-valued.
int real_component_count(uint32_t p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
			return 2;
		case Variant::VECTOR3:
			return 3;
		case Variant::RECT2:
		case Variant::VECTOR4:
		case Variant::PLANE:
		case Variant::QUATERNION:
			return 4;
		case Variant::TRANSFORM2D:
		case Variant::AABB:
			return 6;
		case Variant::BASIS:
			return 9;
		case Variant::TRANSFORM3D:
			return 12;
		case Variant::PROJECTION:
			return 16;
		default:
			return 0;
	}
}

Variant value_from_real_components(uint32_t p_type, const real_t *c) {
	switch (p_type) {
		case Variant::VECTOR2:
			return Vector2(c[0], c[1]);
		case Variant::RECT2:
			return Rect2(c[0], c[1], c[2], c[3]);
		case Variant::VECTOR3:
			return Vector3(c[0], c[1], c[2]);
		case Variant::TRANSFORM2D:
			return Transform2D(Vector2(c[0], c[1]), Vector2(c[2], c[3]), Vector2(c[4], c[5]));
		case Variant::VECTOR4:
			return Vector4(c[0], c[1], c[2], c[3]);
		case Variant::PLANE:
			return Plane(Vector3(c[0], c[1], c[2]), c[3]);
		case Variant::QUATERNION:
			return Quaternion(c[0], c[1], c[2], c[3]);
		case Variant::AABB:
			return ::AABB(Vector3(c[0], c[1], c[2]), Vector3(c[3], c[4], c[5]));
		case Variant::BASIS:
		case Variant::TRANSFORM3D: {
			Basis basis;
			for (int row = 0; row < 3; row++) {
				basis.rows[row] = Vector3(c[row * 3], c[row * 3 + 1], c[row * 3 + 2]);
			}
			if (p_type == Variant::BASIS) {
				return basis;
			}
			return Transform3D(basis, Vector3(c[9], c[10], c[11]));
		}
		case Variant::PROJECTION: {
			Projection projection;
			for (int column = 0; column < 4; column++) {
				projection.columns[column] = Vector4(c[column * 4], c[column * 4 + 1], c[column * 4 + 2], c[column * 4 + 3]);
			}
			return projection;
		}
		default:
			return Variant();
	}
}

// The int32 components of the integer vector types, in wire order.
int int_components(const Variant &p_value, int32_t *r_components) {
	switch (p_value.get_type()) {
		case Variant::VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(&p_value);
			r_components[0] = v.x, r_components[1] = v.y;
			return 2;
		}
		case Variant::RECT2I: {
			const Rect2i &r = *VariantInternal::get_rect2i(&p_value);
			r_components[0] = r.position.x, r_components[1] = r.position.y, r_components[2] = r.size.x, r_components[3] = r.size.y;
			return 4;
		}
		case Variant::VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(&p_value);
			r_components[0] = v.x, r_components[1] = v.y, r_components[2] = v.z;
			return 3;
		}
		case Variant::VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(&p_value);
			r_components[0] = v.x, r_components[1] = v.y, r_components[2] = v.z, r_components[3] = v.w;
			return 4;
		}
		default:
			return 0;
	}
}

int int_component_count(uint32_t p_type) {
	switch (p_type) {
		case Variant::VECTOR2I:
			return 2;
		case Variant::VECTOR3I:
			return 3;
		case Variant::RECT2I:
		case Variant::VECTOR4I:
			return 4;
		default:
			return 0;
	}
}

Variant value_from_int_components(uint32_t p_type, const int32_t *c) {
	switch (p_type) {
		case Variant::VECTOR2I:
			return Vector2i(c[0], c[1]);
		case Variant::RECT2I:
			return Rect2i(c[0], c[1], c[2], c[3]);
		case Variant::VECTOR3I:
			return Vector3i(c[0], c[1], c[2]);
		case Variant::VECTOR4I:
			return Vector4i(c[0], c[1], c[2], c[3]);
		default:
			return Variant();
	}
}

/* Writing. */

// Counts every byte and writes it when there is a buffer: the measuring pass and the writing pass run
// the same code, so they cannot disagree on a length.
struct EncodeCursor {
	uint8_t *buf = nullptr; // Null while measuring.
	int64_t len = 0;

	void put_u32(uint32_t p_value) {
		if (buf) {
			encode_uint32(p_value, buf + len);
		}
		len += 4;
	}
	void put_u64(uint64_t p_value) {
		if (buf) {
			encode_uint64(p_value, buf + len);
		}
		len += 8;
	}
	void put_float(float p_value) {
		if (buf) {
			encode_float(p_value, buf + len);
		}
		len += 4;
	}
	void put_double(double p_value) {
		if (buf) {
			encode_double(p_value, buf + len);
		}
		len += 8;
	}
	void put_bytes(const void *p_bytes, int64_t p_count) {
		if (buf && p_count > 0) {
			memcpy(buf + len, p_bytes, p_count);
		}
		len += p_count;
	}
	void pad_to_4() {
		while (len % 4) {
			if (buf) {
				buf[len] = 0;
			}
			len++;
		}
	}
};

void _encode_string(const String &p_string, EncodeCursor &w) {
	const CharString utf8 = p_string.utf8();
	w.put_u32(uint32_t(utf8.length()));
	w.put_bytes(utf8.get_data(), utf8.length());
	w.pad_to_4();
}

uint32_t container_type_kind(const ContainerType &p_type, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return TYPED_KIND_NONE;
	}
	if (p_type.script.is_valid()) {
		return p_full_objects ? TYPED_KIND_SCRIPT : TYPED_KIND_CLASS_NAME;
	}
	return p_type.class_name == StringName() ? TYPED_KIND_BUILTIN : TYPED_KIND_CLASS_NAME;
}

Error _encode_container_type(const ContainerType &p_type, EncodeCursor &w, bool p_full_objects) {
	switch (container_type_kind(p_type, p_full_objects)) {
		case TYPED_KIND_NONE:
			break;
		case TYPED_KIND_BUILTIN:
			w.put_u32(p_type.builtin_type);
			break;
		case TYPED_KIND_CLASS_NAME:
			_encode_string(p_full_objects ? String(p_type.class_name) : String(ENCODED_OBJECT_CLASS), w);
			break;
		case TYPED_KIND_SCRIPT: {
			const String path = p_type.script->get_path();
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			_encode_string(path, w);
		} break;
	}
	return OK;
}

Error encode_value(const Variant &p_variant, EncodeCursor &w, bool p_full_objects, int p_depth);

Error encode_object_in_full(Object *p_object, EncodeCursor &w, int p_depth) {
	const String class_name = p_object->get_class();
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(class_name), ERR_INVALID_PARAMETER);
	_encode_string(class_name, w);

	List<PropertyInfo> properties;
	p_object->get_property_list(&properties);
	uint32_t stored = 0;
	for (const PropertyInfo &property : properties) {
		if (property.usage & PROPERTY_USAGE_STORAGE) {
			stored++;
		}
	}
	w.put_u32(stored);

	for (const PropertyInfo &property : properties) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		_encode_string(property.name, w);
		Variant value;
		if (property.name == ObjectReservedNames::script()) {
			// A script travels as its path: the reader loads it rather than rebuilding it.
			const Ref<Resource> script = p_object->get_script();
			if (script.is_valid()) {
				const String path = script->get_path();
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = p_object->get(property.name);
		}
		const Error err = encode_value(value, w, true, p_depth + 1);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error encode_dictionary(const Dictionary &p_dictionary, EncodeCursor &w, bool p_full_objects, int p_depth) {
	Error err = _encode_container_type(p_dictionary.get_key_type(), w, p_full_objects);
	if (err != OK) {
		return err;
	}
	err = _encode_container_type(p_dictionary.get_value_type(), w, p_full_objects);
	if (err != OK) {
		return err;
	}
	w.put_u32(uint32_t(p_dictionary.size()) & CONTAINER_COUNT_MASK);
	List<Variant> keys;
	p_dictionary.get_key_list(&keys);
	for (const Variant &key : keys) {
		const Variant *value = p_dictionary.getptr(key);
		ERR_FAIL_NULL_V(value, ERR_BUG);
		err = encode_value(key, w, p_full_objects, p_depth + 1);
		if (err != OK) {
			return err;
		}
		err = encode_value(*value, w, p_full_objects, p_depth + 1);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error encode_array(const Array &p_array, EncodeCursor &w, bool p_full_objects, int p_depth) {
	const Error err = _encode_container_type(p_array.get_element_type(), w, p_full_objects);
	if (err != OK) {
		return err;
	}
	const int size = p_array.size();
	w.put_u32(uint32_t(size) & CONTAINER_COUNT_MASK);
	for (int i = 0; i < size; i++) {
		const Error element_err = encode_value(p_array[i], w, p_full_objects, p_depth + 1);
		if (element_err != OK) {
			return element_err;
		}
	}
	return OK;
}

template <typename T>
const Vector<T> &packed(const Variant &p_variant) {
	return *VariantInternal::get_packed_array<T>(&p_variant);
}

void encode_packed_array(const Variant &p_variant, EncodeCursor &w) {
	auto put_reals = [&w](const real_t *p_reals, int64_t p_count) {
		for (int64_t i = 0; i < p_count; i++) {
			w.put_float(p_reals[i]);
		}
	};
	switch (p_variant.get_type()) {
		case Variant::PACKED_BYTE_ARRAY: {
			const Vector<uint8_t> &data = packed<uint8_t>(p_variant);
			w.put_u32(uint32_t(data.size()));
			w.put_bytes(data.ptr(), data.size());
			w.pad_to_4();
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			const Vector<int32_t> &data = packed<int32_t>(p_variant);
			w.put_u32(uint32_t(data.size()));
			for (int32_t value : data) {
				w.put_u32(uint32_t(value));
			}
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			const Vector<int64_t> &data = packed<int64_t>(p_variant);
			w.put_u32(uint32_t(data.size()));
			for (int64_t value : data) {
				w.put_u64(uint64_t(value));
			}
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const Vector<float> &data = packed<float>(p_variant);
			w.put_u32(uint32_t(data.size()));
			for (float value : data) {
				w.put_float(value);
			}
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			const Vector<double> &data = packed<double>(p_variant);
			w.put_u32(uint32_t(data.size()));
			for (double value : data) {
				w.put_double(value);
			}
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			// Unlike a string block, each element carries its terminating zero and counts it.
			const Vector<String> &data = packed<String>(p_variant);
			w.put_u32(uint32_t(data.size()));
			for (const String &text : data) {
				const CharString utf8 = text.utf8();
				w.put_u32(uint32_t(utf8.length() + 1));
				w.put_bytes(utf8.get_data(), utf8.length());
				const uint8_t terminator = 0;
				w.put_bytes(&terminator, 1);
				w.pad_to_4();
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			const Vector<Vector2> &data = packed<Vector2>(p_variant);
			w.put_u32(uint32_t(data.size()));
			put_reals(reinterpret_cast<const real_t *>(data.ptr()), data.size() * 2);
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			const Vector<Vector3> &data = packed<Vector3>(p_variant);
			w.put_u32(uint32_t(data.size()));
			put_reals(reinterpret_cast<const real_t *>(data.ptr()), data.size() * 3);
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			const Vector<Color> &data = packed<Color>(p_variant);
			w.put_u32(uint32_t(data.size()));
			for (const Color &color : data) {
				w.put_float(color.r), w.put_float(color.g), w.put_float(color.b), w.put_float(color.a);
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			const Vector<Vector4> &data = packed<Vector4>(p_variant);
			w.put_u32(uint32_t(data.size()));
			put_reals(reinterpret_cast<const real_t *>(data.ptr()), data.size() * 4);
		} break;
		default:
			break;
	}
}

// The payloads that hold no nested values; kept apart so that the frames of the recursion stay small.
void encode_flat_payload(const Variant &p_variant, uint32_t p_header, EncodeCursor &w) {
	const Variant::Type type = p_variant.get_type();
	switch (type) {
		case Variant::BOOL:
			w.put_u32(*VariantInternal::get_bool(&p_variant) ? 1 : 0);
			return;
		case Variant::INT: {
			const int64_t value = *VariantInternal::get_int(&p_variant);
			if (p_header & VALUE_FLAG_64) {
				w.put_u64(uint64_t(value));
			} else {
				w.put_u32(uint32_t(value));
			}
		}
			return;
		case Variant::FLOAT: {
			const double value = *VariantInternal::get_float(&p_variant);
			if (p_header & VALUE_FLAG_64) {
				w.put_double(value);
			} else {
				w.put_float(float(value));
			}
		}
			return;
		case Variant::STRING:
			_encode_string(*VariantInternal::get_string(&p_variant), w);
			return;
		case Variant::STRING_NAME:
			_encode_string(*VariantInternal::get_string_name(&p_variant), w);
			return;
		case Variant::COLOR: {
			const Color &c = *VariantInternal::get_color(&p_variant);
			w.put_float(c.r), w.put_float(c.g), w.put_float(c.b), w.put_float(c.a);
		}
			return;
		case Variant::NODE_PATH: {
			const NodePath &path = *VariantInternal::get_node_path(&p_variant);
			const Vector<StringName> names = path.get_names();
			const Vector<StringName> subnames = path.get_subnames();
			w.put_u32(uint32_t(names.size()) | NODE_PATH_NEW_LAYOUT);
			w.put_u32(uint32_t(subnames.size()));
			w.put_u32(path.is_absolute() ? NODE_PATH_FLAG_ABSOLUTE : 0);
			for (const StringName &name : names) {
				_encode_string(name, w);
			}
			for (const StringName &name : subnames) {
				_encode_string(name, w);
			}
		}
			return;
		case Variant::RID:
			w.put_u64(VariantInternal::get_rid(&p_variant)->get_id());
			return;
		case Variant::SIGNAL: {
			const Signal &signal = *VariantInternal::get_signal(&p_variant);
			_encode_string(signal.get_name(), w);
			w.put_u64(uint64_t(signal.get_object_id()));
		}
			return;
		default:
			break;
	}
	real_t reals[16];
	const int real_count = real_components(p_variant, reals);
	for (int i = 0; i < real_count; i++) {
		w.put_float(reals[i]);
	}
	int32_t ints[4];
	const int int_count = int_components(p_variant, ints);
	for (int i = 0; i < int_count; i++) {
		w.put_u32(uint32_t(ints[i]));
	}
	if (type >= Variant::PACKED_BYTE_ARRAY) {
		encode_packed_array(p_variant, w);
	}
}

Error encode_value(const Variant &p_variant, EncodeCursor &w, bool p_full_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Potential infinite recursion detected. Bailing.");
	const Variant::Type type = p_variant.get_type();
	ERR_FAIL_INDEX_V(int(type), int(Variant::VARIANT_MAX), ERR_BUG);

	uint32_t header = type;
	Object *object = nullptr;
	switch (type) {
		case Variant::INT: {
			const int64_t value = *VariantInternal::get_int(&p_variant);
			if (int64_t(int32_t(value)) != value) {
				header |= VALUE_FLAG_64;
			}
		} break;
		case Variant::FLOAT: {
			const double value = *VariantInternal::get_float(&p_variant);
			if (double(float(value)) != value) {
				header |= VALUE_FLAG_64;
			}
		} break;
		case Variant::OBJECT:
			object = p_variant.get_validated_object();
			if (object == nullptr) {
				// A missing or freed object is written as Nil.
				w.put_u32(Variant::NIL);
				return OK;
			}
			if (!p_full_objects) {
				header |= VALUE_FLAG_OBJECT_ID;
			}
			break;
		case Variant::DICTIONARY: {
			const Dictionary &dictionary = *VariantInternal::get_dictionary(&p_variant);
			header |= container_type_kind(dictionary.get_key_type(), p_full_objects) << ELEMENT_KIND_SHIFT;
			header |= container_type_kind(dictionary.get_value_type(), p_full_objects) << VALUE_KIND_SHIFT;
		} break;
		case Variant::ARRAY:
			header |= container_type_kind(VariantInternal::get_array(&p_variant)->get_element_type(), p_full_objects) << ELEMENT_KIND_SHIFT;
			break;
		default:
			break;
	}
	w.put_u32(header);

	switch (type) {
		case Variant::NIL:
		case Variant::CALLABLE:
			return OK;
		case Variant::OBJECT:
			if (!p_full_objects) {
				w.put_u64(uint64_t(object->get_instance_id()));
				return OK;
			}
			return encode_object_in_full(object, w, p_depth);
		case Variant::DICTIONARY:
			return encode_dictionary(*VariantInternal::get_dictionary(&p_variant), w, p_full_objects, p_depth);
		case Variant::ARRAY:
			return encode_array(*VariantInternal::get_array(&p_variant), w, p_full_objects, p_depth);
		default:
			encode_flat_payload(p_variant, header, w);
			return OK;
	}
}

/* Reading. */

// The unread input. `consumed` counts every byte the value is made of, which may run past the input
// by the padding of a byte array at its very end; the cursor itself never moves past the input.
struct DecodeCursor {
	const uint8_t *pos = nullptr;
	int64_t remaining = 0;
	int64_t consumed = 0;

	bool has(int64_t p_bytes) const { return p_bytes <= remaining; }
	void skip(int64_t p_bytes) {
		consumed += p_bytes;
		const int64_t step = MIN(p_bytes, remaining);
		pos += step;
		remaining -= step;
	}
	// Each reader below is called only after has() allowed it.
	uint32_t u32() {
		const uint32_t value = decode_uint32(pos);
		skip(4);
		return value;
	}
	uint64_t u64() {
		const uint64_t value = decode_uint64(pos);
		skip(8);
		return value;
	}
	float f32() {
		const float value = decode_float(pos);
		skip(4);
		return value;
	}
	double f64() {
		const double value = decode_double(pos);
		skip(8);
		return value;
	}
	real_t real(bool p_64) { return p_64 ? real_t(f64()) : real_t(f32()); }
};

Error _decode_string(DecodeCursor &r, String &r_string) {
	ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
	const int32_t length = int32_t(r.u32());
	ERR_FAIL_COND_V(length < 0, ERR_FILE_EOF);
	const int32_t pad = (4 - length % 4) % 4;
	ERR_FAIL_COND_V(length > INT32_MAX - pad || !r.has(int64_t(length) + pad), ERR_FILE_EOF);
	String text;
	if (length > 0) {
		ERR_FAIL_COND_V(text.parse_utf8(reinterpret_cast<const char *>(r.pos), length) != OK, ERR_INVALID_DATA);
	}
	r.skip(int64_t(length) + pad);
	r_string = text;
	return OK;
}

// Loads the script a value or a container type names; the path must be a script resource.
Error load_script_from_path(const String &p_path, Ref<Script> &r_script) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty() || !p_path.begins_with("res://") || !ResourceLoader::exists(p_path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", p_path));
	r_script = ResourceLoader::load(p_path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V_MSG(r_script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", p_path));
	return OK;
}

Error _decode_container_type(DecodeCursor &r, bool p_allow_objects, uint32_t p_kind, ContainerType &r_type) {
	switch (p_kind) {
		case TYPED_KIND_NONE:
			return OK;
		case TYPED_KIND_BUILTIN: {
			ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
			const int64_t bt = r.u32();
			ERR_FAIL_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);
			r_type.builtin_type = Variant::Type(bt);
			if (!p_allow_objects && bt == Variant::OBJECT) {
				r_type.class_name = ENCODED_OBJECT_CLASS;
			}
			return OK;
		}
		case TYPED_KIND_CLASS_NAME: {
			String class_name;
			const Error err = _decode_string(r, class_name);
			if (err != OK) {
				return err;
			}
			r_type.builtin_type = Variant::OBJECT;
			r_type.class_name = p_allow_objects ? class_name : String(ENCODED_OBJECT_CLASS);
			return OK;
		}
		default: {
			String path;
			const Error err = _decode_string(r, path);
			if (err != OK) {
				return err;
			}
			r_type.builtin_type = Variant::OBJECT;
			if (!p_allow_objects) {
				r_type.class_name = ENCODED_OBJECT_CLASS;
				return OK;
			}
			Ref<Script> script;
			const Error load_err = load_script_from_path(path, script);
			if (load_err != OK) {
				return load_err;
			}
			r_type.script = script;
			r_type.class_name = script->get_instance_base_type();
			return OK;
		}
	}
}

Error decode_value(Variant &r_variant, DecodeCursor &r, bool p_allow_objects, int p_depth);

Error decode_object_properties(Object *p_object, DecodeCursor &r, int p_depth) {
	ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
	const int32_t count = int32_t(r.u32());
	for (int32_t i = 0; i < count; i++) {
		String name;
		Error err = _decode_string(r, name);
		if (err != OK) {
			return err;
		}
		Variant value;
		err = decode_value(value, r, true, p_depth + 1);
		if (err != OK) {
			return err;
		}
		if (name == String(ObjectReservedNames::script()) && value.get_type() != Variant::NIL) {
			ERR_FAIL_COND_V_MSG(value.get_type() != Variant::STRING, ERR_INVALID_DATA, "Invalid value for \"script\" property, expected script path as String.");
			Ref<Script> script;
			err = load_script_from_path(value, script);
			if (err != OK) {
				return err;
			}
			p_object->set_script(script);
		} else {
			p_object->set(name, value);
		}
	}
	return OK;
}

Error decode_object_in_full(Variant &r_variant, DecodeCursor &r, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);
	String class_name;
	const Error err = _decode_string(r, class_name);
	if (err != OK) {
		return err;
	}
	if (class_name.is_empty()) {
		r_variant = static_cast<Object *>(nullptr);
		return OK;
	}
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(class_name), ERR_INVALID_DATA);
	Object *obj = ClassDB::instantiate(class_name);
	ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);
	// A reference-counted object is owned by this value from here on and goes with it on failure.
	Variant holder = obj;
	const Error properties_err = decode_object_properties(obj, r, p_depth);
	if (properties_err != OK) {
		if (!obj->is_ref_counted()) {
			holder = Variant();
			memdelete(obj);
		}
		return properties_err;
	}
	r_variant = holder;
	return OK;
}

Error decode_dictionary(Variant &r_variant, uint32_t p_header, DecodeCursor &r, bool p_allow_objects, int p_depth) {
	ContainerType key_type;
	ContainerType value_type;
	Error err = _decode_container_type(r, p_allow_objects, (p_header >> ELEMENT_KIND_SHIFT) & 3, key_type);
	if (err != OK) {
		return err;
	}
	err = _decode_container_type(r, p_allow_objects, (p_header >> VALUE_KIND_SHIFT) & 3, value_type);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
	const uint32_t count = r.u32() & CONTAINER_COUNT_MASK;
	Dictionary dictionary;
	if (key_type.builtin_type != Variant::NIL || value_type.builtin_type != Variant::NIL) {
		dictionary.set_typed(key_type, value_type);
	}
	// Entries are added one by one: a count larger than the data fails at the first missing entry.
	for (uint32_t i = 0; i < count; i++) {
		Variant key;
		Variant value;
		err = decode_value(key, r, p_allow_objects, p_depth + 1);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		err = decode_value(value, r, p_allow_objects, p_depth + 1);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		dictionary.set(key, value);
	}
	r_variant = dictionary;
	return OK;
}

Error decode_array(Variant &r_variant, uint32_t p_header, DecodeCursor &r, bool p_allow_objects, int p_depth) {
	ContainerType element_type;
	Error err = _decode_container_type(r, p_allow_objects, (p_header >> ELEMENT_KIND_SHIFT) & 3, element_type);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
	const uint32_t count = r.u32() & CONTAINER_COUNT_MASK;
	Array array;
	if (element_type.builtin_type != Variant::NIL) {
		array.set_typed(element_type);
	}
	for (uint32_t i = 0; i < count; i++) {
		Variant element;
		err = decode_value(element, r, p_allow_objects, p_depth + 1);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		array.push_back(element);
	}
	r_variant = array;
	return OK;
}

// Reads a packed array's count and checks that count elements of p_element_size fit in the input.
Error read_packed_count(DecodeCursor &r, int64_t p_element_size, int64_t &r_count) {
	ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
	const int64_t count = int32_t(r.u32());
	ERR_FAIL_COND_V(count < 0 || count > INT32_MAX / p_element_size || !r.has(count * p_element_size), ERR_INVALID_DATA);
	r_count = count;
	return OK;
}

template <typename T, typename ReadElement>
Error decode_packed_elements(Variant &r_variant, DecodeCursor &r, int64_t p_element_size, ReadElement p_read) {
	int64_t count = 0;
	const Error err = read_packed_count(r, p_element_size, count);
	if (err != OK) {
		return err;
	}
	Vector<T> data;
	data.resize(count);
	T *out = data.ptrw();
	for (int64_t i = 0; i < count; i++) {
		out[i] = p_read();
	}
	r_variant = data;
	return OK;
}

Error decode_packed_array(Variant &r_variant, uint32_t p_type, bool p_64, DecodeCursor &r) {
	const int64_t real_size = p_64 ? 8 : 4;
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY: {
			ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
			const int64_t count = int32_t(r.u32());
			ERR_FAIL_COND_V(count < 0 || !r.has(count), ERR_INVALID_DATA);
			Vector<uint8_t> data;
			data.resize(count);
			if (count > 0) {
				memcpy(data.ptrw(), r.pos, count);
			}
			// The padding counts towards the value even where the input ends before it.
			r.skip(count + (4 - count % 4) % 4);
			r_variant = data;
			return OK;
		}
		case Variant::PACKED_INT32_ARRAY:
			return decode_packed_elements<int32_t>(r_variant, r, 4, [&r]() { return int32_t(r.u32()); });
		case Variant::PACKED_INT64_ARRAY:
			return decode_packed_elements<int64_t>(r_variant, r, 8, [&r]() { return int64_t(r.u64()); });
		case Variant::PACKED_FLOAT32_ARRAY:
			return decode_packed_elements<float>(r_variant, r, 4, [&r]() { return r.f32(); });
		case Variant::PACKED_FLOAT64_ARRAY:
			return decode_packed_elements<double>(r_variant, r, 8, [&r]() { return r.f64(); });
		case Variant::PACKED_VECTOR2_ARRAY:
			return decode_packed_elements<Vector2>(r_variant, r, real_size * 2, [&r, p_64]() {
				const real_t x = r.real(p_64);
				return Vector2(x, r.real(p_64));
			});
		case Variant::PACKED_VECTOR3_ARRAY:
			return decode_packed_elements<Vector3>(r_variant, r, real_size * 3, [&r, p_64]() {
				const real_t x = r.real(p_64);
				const real_t y = r.real(p_64);
				return Vector3(x, y, r.real(p_64));
			});
		case Variant::PACKED_COLOR_ARRAY:
			return decode_packed_elements<Color>(r_variant, r, 16, [&r]() {
				const float red = r.f32();
				const float green = r.f32();
				const float blue = r.f32();
				return Color(red, green, blue, r.f32());
			});
		case Variant::PACKED_VECTOR4_ARRAY:
			return decode_packed_elements<Vector4>(r_variant, r, real_size * 4, [&r, p_64]() {
				const real_t x = r.real(p_64);
				const real_t y = r.real(p_64);
				const real_t z = r.real(p_64);
				return Vector4(x, y, z, r.real(p_64));
			});
		default: { // PACKED_STRING_ARRAY
			ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
			const int32_t count = int32_t(r.u32());
			Vector<String> strings;
			// Appended one by one: a count larger than the data fails at the first missing element.
			for (int32_t i = 0; i < count; i++) {
				String text;
				const Error err = _decode_string(r, text);
				if (err != OK) {
					return err;
				}
				strings.push_back(text);
			}
			r_variant = strings;
			return OK;
		}
	}
}

Error decode_node_path(Variant &r_variant, DecodeCursor &r) {
	ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
	const uint32_t first = decode_uint32(r.pos);
	// Paths written without the layout marker come from a layout that is no longer read.
	ERR_FAIL_COND_V(!(first & NODE_PATH_NEW_LAYOUT), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(!r.has(12), ERR_INVALID_DATA);
	r.skip(4);
	const uint32_t name_count = first & ~NODE_PATH_NEW_LAYOUT;
	const uint32_t subname_count = r.u32();
	const uint32_t flags = r.u32();
	const uint64_t total = uint64_t(name_count) + subname_count + ((flags & NODE_PATH_FLAG_EXTRA_SUBNAME) ? 1 : 0);

	Vector<StringName> names;
	Vector<StringName> subnames;
	for (uint64_t i = 0; i < total; i++) {
		String text;
		const Error err = _decode_string(r, text);
		if (err != OK) {
			return err;
		}
		if (i < name_count) {
			names.push_back(text);
		} else {
			subnames.push_back(text);
		}
	}
	r_variant = NodePath(names, subnames, flags & NODE_PATH_FLAG_ABSOLUTE);
	return OK;
}

// The payloads that hold no nested values; kept apart so that the frames of the recursion stay small.
Error decode_flat_payload(Variant &r_variant, uint32_t p_type, bool p_64, DecodeCursor &r) {
	switch (p_type) {
		case Variant::BOOL:
			ERR_FAIL_COND_V(!r.has(4), ERR_INVALID_DATA);
			r_variant = r.u32() != 0;
			return OK;
		case Variant::INT:
			ERR_FAIL_COND_V(!r.has(p_64 ? 8 : 4), ERR_INVALID_DATA);
			r_variant = p_64 ? int64_t(r.u64()) : int64_t(int32_t(r.u32()));
			return OK;
		case Variant::FLOAT:
			ERR_FAIL_COND_V(!r.has(p_64 ? 8 : 4), ERR_INVALID_DATA);
			r_variant = p_64 ? r.f64() : double(r.f32());
			return OK;
		case Variant::STRING:
		case Variant::STRING_NAME: {
			String text;
			const Error err = _decode_string(r, text);
			if (err != OK) {
				return err;
			}
			if (p_type == Variant::STRING) {
				r_variant = text;
			} else {
				r_variant = StringName(text);
			}
			return OK;
		}
		case Variant::COLOR: {
			ERR_FAIL_COND_V(!r.has(16), ERR_INVALID_DATA);
			float c[4];
			for (float &component : c) {
				component = r.f32();
			}
			r_variant = Color(c[0], c[1], c[2], c[3]);
			return OK;
		}
		case Variant::NODE_PATH:
			return decode_node_path(r_variant, r);
		case Variant::RID:
			ERR_FAIL_COND_V(!r.has(8), ERR_INVALID_DATA);
			r_variant = RID::from_uint64(r.u64());
			return OK;
		case Variant::CALLABLE:
			r_variant = Callable();
			return OK;
		case Variant::SIGNAL: {
			String name;
			const Error err = _decode_string(r, name);
			if (err != OK) {
				return err;
			}
			ERR_FAIL_COND_V(!r.has(8), ERR_INVALID_DATA);
			r_variant = Signal(ObjectID(r.u64()), StringName(name));
			return OK;
		}
		default:
			break;
	}
	if (p_type >= Variant::PACKED_BYTE_ARRAY) {
		return decode_packed_array(r_variant, p_type, p_64, r);
	}
	if (const int count = real_component_count(p_type)) {
		ERR_FAIL_COND_V(!r.has(int64_t(count) * (p_64 ? 8 : 4)), ERR_INVALID_DATA);
		real_t reals[16];
		for (int i = 0; i < count; i++) {
			reals[i] = r.real(p_64);
		}
		r_variant = value_from_real_components(p_type, reals);
		return OK;
	}
	if (const int count = int_component_count(p_type)) {
		ERR_FAIL_COND_V(!r.has(int64_t(count) * 4), ERR_INVALID_DATA);
		int32_t ints[4];
		for (int i = 0; i < count; i++) {
			ints[i] = int32_t(r.u32());
		}
		r_variant = value_from_int_components(p_type, ints);
		return OK;
	}
	r_variant = Variant(); // NIL
	return OK;
}

Error decode_value(Variant &r_variant, DecodeCursor &r, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Variant is too deep. Bailing.");
	// The two checks on the header keep their familiar condition texts: callers and tools match the reports.
	const int64_t len = r.remaining;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const uint32_t header = r.u32();
	static_assert(HEADER_TYPE_MASK == 0xFF);
	ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);
	const uint32_t type = header & HEADER_TYPE_MASK;

	switch (type) {
		case Variant::OBJECT:
			if (header & VALUE_FLAG_OBJECT_ID) {
				ERR_FAIL_COND_V(!r.has(8), ERR_INVALID_DATA);
				const ObjectID id = ObjectID(r.u64());
				if (id.is_null()) {
					r_variant = static_cast<Object *>(nullptr);
				} else {
					Ref<EncodedObjectAsID> placeholder;
					placeholder.instantiate();
					placeholder->set_object_id(id);
					r_variant = placeholder;
				}
				return OK;
			}
			return decode_object_in_full(r_variant, r, p_allow_objects, p_depth);
		case Variant::DICTIONARY:
			return decode_dictionary(r_variant, header, r, p_allow_objects, p_depth);
		case Variant::ARRAY:
			return decode_array(r_variant, header, r, p_allow_objects, p_depth);
		default:
			return decode_flat_payload(r_variant, type, header & VALUE_FLAG_64, r);
	}
}

} // namespace

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects, int p_depth) {
	r_len = 0;
	EncodeCursor w;
	w.buf = r_buffer;
	const Error err = encode_value(p_variant, w, p_full_objects, p_depth);
	// Lengths are signed 32-bit quantities; a value that does not fit cannot be carried.
	ERR_FAIL_COND_V_MSG(w.len > INT32_MAX, ERR_OUT_OF_MEMORY, "The encoded value is larger than 2 GiB.");
	r_len = int(w.len);
	return err;
}

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	DecodeCursor r;
	r.pos = p_buffer;
	r.remaining = MAX(p_len, 0);
	Variant value;
	const Error err = decode_value(value, r, p_allow_objects, p_depth);
	if (r_len && r.consumed > 0) {
		*r_len = int(MIN(r.consumed, int64_t(INT32_MAX)));
	}
	if (err != OK) {
		return err;
	}
	r_variant = value;
	return OK;
}
