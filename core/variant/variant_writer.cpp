// The writer of the text notation. One walk over the value, templated on where the text goes: straight
// into one growing buffer for write_to_string, or piece by piece to the caller's store callback for write.
//
// Real numbers are written so that they read back as the same number. The six-digit "%lg" form is kept
// wherever it already reads back exactly, so texts written before keep their bytes; any other number
// gets the shortest text that reads back exactly in its own precision: a double for float values, a
// 32-bit float for the components of math types and float packed arrays.

#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

#include <charconv>
#include <cmath>

/* Numbers. */

static bool variant_writer_reads_back(const char *p_text, size_t p_len, double p_value, bool p_single) {
	double read = 0;
	std::from_chars(p_text, p_text + p_len, read);
	return p_single ? float(read) == float(p_value) : read == p_value;
}

// Writes the text of a real number into r_text (at least 32 bytes) and returns its length.
static int variant_writer_real(double p_value, bool p_single, char *r_text) {
	static constexpr int TEXT_MAX = 31;
	const char *special = nullptr;
	if (p_value == 0) {
		special = "0";
	} else if (std::isnan(p_value)) {
		special = "nan";
	} else if (std::isinf(p_value)) {
		special = p_value > 0 ? "inf" : "inf_neg";
	}
	if (special) {
		const int len = int(strlen(special));
		memcpy(r_text, special, len);
		return len;
	}

	std::to_chars_result written = std::to_chars(r_text, r_text + TEXT_MAX, p_value, std::chars_format::general, 6);
	if (variant_writer_reads_back(r_text, written.ptr - r_text, p_value, p_single)) {
		return int(written.ptr - r_text);
	}
	if (!p_single) {
		written = std::to_chars(r_text, r_text + TEXT_MAX, p_value);
		return int(written.ptr - r_text);
	}
	// The reader rounds a component's text to a double first and that double to a float. The shortest
	// text of the float survives this in all but contrived cases; nine digits always do.
	written = std::to_chars(r_text, r_text + TEXT_MAX, float(p_value));
	if (!variant_writer_reads_back(r_text, written.ptr - r_text, p_value, true)) {
		written = std::to_chars(r_text, r_text + TEXT_MAX, float(p_value), std::chars_format::general, 9);
	}
	return int(written.ptr - r_text);
}

// A value of type float: the real text, with ".0" when it would otherwise read back as an int.
static int variant_writer_float(double p_value, char *r_text) {
	int len = variant_writer_real(p_value, false, r_text);
	if (std::isfinite(p_value)) {
		bool has_point = false;
		for (int i = 0; i < len; i++) {
			if (r_text[i] == '.' || r_text[i] == 'e' || r_text[i] == 'E') {
				has_point = true;
				break;
			}
		}
		if (!has_point) {
			r_text[len++] = '.';
			r_text[len++] = '0';
		}
	}
	return len;
}

static int variant_writer_int(int64_t p_value, char *r_text) {
	return int(std::to_chars(r_text, r_text + 31, p_value).ptr - r_text);
}

/* Where the text goes. */

// Appends every piece to one buffer of code points, turned into a String once at the end.
struct VariantWriterBuffer {
	char32_t *data = nullptr;
	int64_t size = 0;
	int64_t capacity = 0;

	void reserve_more(int64_t p_count) {
		if (likely(size + p_count <= capacity)) {
			return;
		}
		int64_t new_capacity = MAX(capacity * 2, int64_t(256));
		while (new_capacity < size + p_count) {
			new_capacity *= 2;
		}
		data = (char32_t *)memrealloc(data, new_capacity * sizeof(char32_t));
		capacity = new_capacity;
	}

	_FORCE_INLINE_ void add(const char *p_ascii, int64_t p_len) {
		reserve_more(p_len);
		for (int64_t i = 0; i < p_len; i++) {
			data[size + i] = char32_t(uint8_t(p_ascii[i]));
		}
		size += p_len;
	}
	_FORCE_INLINE_ void add(const char *p_ascii) { add(p_ascii, int64_t(strlen(p_ascii))); }
	void add(const String &p_text) {
		const int64_t len = p_text.length();
		reserve_more(len);
		memcpy(data + size, p_text.get_data(), len * sizeof(char32_t));
		size += len;
	}
	// Text between double quotes, escaped; see variant_writer_escape.
	void add_quoted(const String &p_text, bool p_full);

	String take() {
		String text;
		text.copy_from_unchecked(data, size);
		return text;
	}

	VariantWriterBuffer() {}
	VariantWriterBuffer(const VariantWriterBuffer &) = delete;
	VariantWriterBuffer &operator=(const VariantWriterBuffer &) = delete;
	~VariantWriterBuffer() {
		if (data) {
			memfree(data);
		}
	}
};

// Hands every piece to the caller's callback as it is formed.
struct VariantWriterPieces {
	VariantWriter::StoreTextFunc store = nullptr;
	void *store_ud = nullptr;

	void add(const char *p_ascii, int64_t p_len) {
		String piece;
		piece.parse_latin1(StrRange<char>(p_ascii, size_t(p_len)));
		store(store_ud, piece);
	}
	void add(const char *p_ascii) { store(store_ud, String(p_ascii)); }
	void add(const String &p_text) { store(store_ud, p_text); }
	void add_quoted(const String &p_text, bool p_full);
};

// The escape of one character inside double quotes, or null when it is written as it is. String values
// use the light escape (backslash and double quote); names, paths and string array elements the full
// one, which also shows the control characters with letters and escapes the single quote. Resource paths
// and property names use the light escape, so that a path with a backslash or a quote reads back.
static _FORCE_INLINE_ const char *variant_writer_escape(char32_t p_char, bool p_full) {
	switch (p_char) {
		case '\\':
			return "\\\\";
		case '"':
			return "\\\"";
		default:
			break;
	}
	if (!p_full) {
		return nullptr;
	}
	switch (p_char) {
		case 7:
			return "\\a";
		case 8:
			return "\\b";
		case 12:
			return "\\f";
		case '\n':
			return "\\n";
		case '\r':
			return "\\r";
		case '\t':
			return "\\t";
		case 11:
			return "\\v";
		case '\'':
			return "\\'";
		default:
			return nullptr;
	}
}

void VariantWriterBuffer::add_quoted(const String &p_text, bool p_full) {
	const int64_t len = p_text.length();
	const char32_t *src = p_text.get_data();
	// Room for the quotes and for every character escaped.
	reserve_more(len * 2 + 2);
	char32_t *dst = data + size;
	*dst++ = '"';
	for (int64_t i = 0; i < len; i++) {
		const char *escape = variant_writer_escape(src[i], p_full);
		if (escape) {
			*dst++ = char32_t(escape[0]);
			*dst++ = char32_t(escape[1]);
		} else {
			*dst++ = src[i];
		}
	}
	*dst++ = '"';
	size = dst - data;
}

void VariantWriterPieces::add_quoted(const String &p_text, bool p_full) {
	VariantWriterBuffer buffer;
	buffer.add_quoted(p_text, p_full);
	store(store_ud, buffer.take());
}

/* The walk. */

// Dictionary keys in writing order: two texts (String or StringName) by their text, any other pair by
// the value order, which puts different types in the order of their type numbers.
struct StringLikeVariantOrder {
	static _FORCE_INLINE_ bool is_text(const Variant &p_value) {
		return p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME;
	}
	_FORCE_INLINE_ bool operator()(const Variant &p_lhs, const Variant &p_rhs) const {
		if (is_text(p_lhs) && is_text(p_rhs)) {
			return p_lhs.operator String() < p_rhs.operator String();
		}
		return p_lhs < p_rhs;
	}
};

template <typename Sink>
struct VariantTextWriter {
	Sink &sink;
	VariantWriter::ResourceTextFunc resource_text = nullptr;
	void *resource_ud = nullptr;
	bool compat = true;

	void real(double p_value, bool p_single) {
		char text[32];
		sink.add(text, variant_writer_real(p_value, p_single, text));
	}

	void integer(int64_t p_value) {
		char text[32];
		sink.add(text, variant_writer_int(p_value, text));
	}

	// Components of a math type: "Name(" then the components separated by ", " then ")".
	void components(const char *p_prefix, const real_t *p_values, int p_count) {
		sink.add(p_prefix);
		for (int i = 0; i < p_count; i++) {
			if (i > 0) {
				sink.add(", ", 2);
			}
			real(p_values[i], true);
		}
		sink.add(")", 1);
	}

	void int_components(const char *p_prefix, const int32_t *p_values, int p_count) {
		sink.add(p_prefix);
		for (int i = 0; i < p_count; i++) {
			if (i > 0) {
				sink.add(", ", 2);
			}
			integer(p_values[i]);
		}
		sink.add(")", 1);
	}

	template <typename T>
	void packed_numbers(const char *p_prefix, const Vector<T> &p_array) {
		sink.add(p_prefix);
		const T *values = p_array.ptr();
		for (int64_t i = 0; i < p_array.size(); i++) {
			if (i > 0) {
				sink.add(", ", 2);
			}
			if constexpr (std::is_floating_point_v<T>) {
				real(values[i], std::is_same_v<T, float>);
			} else {
				integer(values[i]);
			}
		}
		sink.add(")", 1);
	}

	// Packed vectors and colours: all components in one flat list.
	template <typename T>
	void packed_components(const char *p_prefix, const Vector<T> &p_array, int p_components) {
		sink.add(p_prefix);
		const real_t *values = reinterpret_cast<const real_t *>(p_array.ptr());
		const int64_t count = p_array.size() * p_components;
		for (int64_t i = 0; i < count; i++) {
			if (i > 0) {
				sink.add(", ", 2);
			}
			real(values[i], true);
		}
		sink.add(")", 1);
	}

	// The text of a resource: the caller's name for it, else a reference to its file.
	String resource_reference(const Ref<Resource> &p_resource) {
		String text;
		if (resource_text) {
			text = resource_text(resource_ud, p_resource);
		}
		if (text.is_empty() && p_resource.is_valid() && p_resource->get_path().is_resource_file()) {
			VariantWriterBuffer reference;
			reference.add("Resource(");
			reference.add_quoted(p_resource->get_path(), false);
			reference.add(")");
			text = reference.take();
		}
		return text;
	}

	// The element, key or value type of a typed container.
	void container_type(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, bool p_nil_is_variant, const char *p_script_error) {
		const Ref<Resource> script = p_script;
		if (script.is_valid()) {
			const String text = resource_reference(script);
			if (!text.is_empty()) {
				sink.add(text);
				return;
			}
			ERR_PRINT(p_script_error);
			sink.add(String(p_class_name));
			return;
		}
		if (p_class_name != StringName()) {
			sink.add(String(p_class_name));
			return;
		}
		if (p_builtin == Variant::NIL && p_nil_is_variant) {
			sink.add("Variant", 7);
			return;
		}
		sink.add(Variant::get_type_name(Variant::Type(p_builtin)));
	}

	void object(const Variant &p_variant, int p_recursion_count) {
		if (p_recursion_count > VariantWriter::MAX_RECURSION_DEPTH) {
			ERR_PRINT("Max recursion reached");
			sink.add("null", 4);
			return;
		}
		Object *obj = p_variant.get_validated_object();
		if (!obj) {
			sink.add("null", 4);
			return;
		}
		const Ref<Resource> resource = Object::cast_to<Resource>(obj);
		if (resource.is_valid()) {
			const String text = resource_reference(resource);
			if (!text.is_empty()) {
				sink.add(text);
				return;
			}
		}

		sink.add("Object(", 7);
		sink.add(obj->get_class());
		sink.add(",", 1);
		List<PropertyInfo> properties;
		obj->get_property_list(&properties);
		bool first = true;
		for (const PropertyInfo &property : properties) {
			if (!(property.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
				continue;
			}
			if (!first) {
				sink.add(",", 1);
			}
			first = false;
			sink.add_quoted(property.name, false);
			sink.add(":", 1);
			write(obj->get(property.name), p_recursion_count + 1);
		}
		sink.add(")\n", 2);
	}

	void dictionary(const Dictionary &p_dict, int p_recursion_count) {
		const bool typed = p_dict.is_typed();
		if (typed) {
			sink.add("Dictionary[", 11);
			container_type(p_dict.get_typed_key_builtin(), p_dict.get_typed_key_class_name(), p_dict.get_typed_key_script(), true, "Failed to encode a path to a custom script for a dictionary key type.");
			sink.add(", ", 2);
			container_type(p_dict.get_typed_value_builtin(), p_dict.get_typed_value_class_name(), p_dict.get_typed_value_script(), true, "Failed to encode a path to a custom script for a dictionary value type.");
			sink.add("](", 2);
		}

		if (p_recursion_count > VariantWriter::MAX_RECURSION_DEPTH) {
			ERR_PRINT("Max recursion reached");
			sink.add("{}", 2);
		} else if (p_dict.is_empty()) {
			sink.add("{}", 2);
		} else {
			const Array key_array = p_dict.keys();
			LocalVector<Variant> keys;
			keys.resize(key_array.size());
			for (uint32_t i = 0; i < keys.size(); i++) {
				keys[i] = key_array[i];
			}
			SortArray<Variant, StringLikeVariantOrder> sorter;
			sorter.sort(keys.ptr(), keys.size());

			sink.add("{\n", 2);
			for (uint32_t i = 0; i < keys.size(); i++) {
				write(keys[i], p_recursion_count + 1);
				sink.add(": ", 2);
				write(p_dict[keys[i]], p_recursion_count + 1);
				sink.add(i + 1 < keys.size() ? ",\n" : "\n");
			}
			sink.add("}", 1);
		}

		if (typed) {
			sink.add(")", 1);
		}
	}

	void array(const Array &p_array, int p_recursion_count) {
		const bool typed = p_array.is_typed();
		if (typed) {
			sink.add("Array[", 6);
			container_type(p_array.get_typed_builtin(), p_array.get_typed_class_name(), p_array.get_typed_script(), false, "Failed to encode a path to a custom script for an array type.");
			sink.add("](", 2);
		}

		if (p_recursion_count > VariantWriter::MAX_RECURSION_DEPTH) {
			ERR_PRINT("Max recursion reached");
			sink.add("[]", 2);
		} else {
			sink.add("[", 1);
			const int64_t size = p_array.size();
			for (int64_t i = 0; i < size; i++) {
				if (i > 0) {
					sink.add(", ", 2);
				}
				write(p_array[i], p_recursion_count + 1);
			}
			sink.add("]", 1);
		}

		if (typed) {
			sink.add(")", 1);
		}
	}

	Error write(const Variant &p_variant, int p_recursion_count) {
		switch (p_variant.get_type()) {
			case Variant::NIL:
				sink.add("null", 4);
				break;
			case Variant::BOOL:
				sink.add(p_variant.operator bool() ? "true" : "false");
				break;
			case Variant::INT:
				integer(*VariantInternal::get_int(&p_variant));
				break;
			case Variant::FLOAT: {
				char text[32];
				sink.add(text, variant_writer_float(*VariantInternal::get_float(&p_variant), text));
			} break;
			case Variant::STRING:
				sink.add_quoted(*VariantInternal::get_string(&p_variant), false);
				break;
			case Variant::VECTOR2: {
				const Vector2 v = *VariantInternal::get_vector2(&p_variant);
				const real_t values[] = { v.x, v.y };
				components("Vector2(", values, 2);
			} break;
			case Variant::VECTOR2I: {
				const Vector2i v = *VariantInternal::get_vector2i(&p_variant);
				const int32_t values[] = { v.x, v.y };
				int_components("Vector2i(", values, 2);
			} break;
			case Variant::RECT2: {
				const Rect2 r = *VariantInternal::get_rect2(&p_variant);
				const real_t values[] = { r.position.x, r.position.y, r.size.x, r.size.y };
				components("Rect2(", values, 4);
			} break;
			case Variant::RECT2I: {
				const Rect2i r = *VariantInternal::get_rect2i(&p_variant);
				const int32_t values[] = { r.position.x, r.position.y, r.size.x, r.size.y };
				int_components("Rect2i(", values, 4);
			} break;
			case Variant::VECTOR3: {
				const Vector3 v = *VariantInternal::get_vector3(&p_variant);
				const real_t values[] = { v.x, v.y, v.z };
				components("Vector3(", values, 3);
			} break;
			case Variant::VECTOR3I: {
				const Vector3i v = *VariantInternal::get_vector3i(&p_variant);
				const int32_t values[] = { v.x, v.y, v.z };
				int_components("Vector3i(", values, 3);
			} break;
			case Variant::TRANSFORM2D: {
				const Transform2D t = *VariantInternal::get_transform2d(&p_variant);
				const real_t values[] = { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y };
				components("Transform2D(", values, 6);
			} break;
			case Variant::VECTOR4: {
				const Vector4 v = *VariantInternal::get_vector4(&p_variant);
				const real_t values[] = { v.x, v.y, v.z, v.w };
				components("Vector4(", values, 4);
			} break;
			case Variant::VECTOR4I: {
				const Vector4i v = *VariantInternal::get_vector4i(&p_variant);
				const int32_t values[] = { v.x, v.y, v.z, v.w };
				int_components("Vector4i(", values, 4);
			} break;
			case Variant::PLANE: {
				const Plane p = *VariantInternal::get_plane(&p_variant);
				const real_t values[] = { p.normal.x, p.normal.y, p.normal.z, p.d };
				components("Plane(", values, 4);
			} break;
			case Variant::QUATERNION: {
				const Quaternion q = *VariantInternal::get_quaternion(&p_variant);
				const real_t values[] = { q.x, q.y, q.z, q.w };
				components("Quaternion(", values, 4);
			} break;
			case Variant::AABB: {
				const ::AABB a = *VariantInternal::get_aabb(&p_variant);
				const real_t values[] = { a.position.x, a.position.y, a.position.z, a.size.x, a.size.y, a.size.z };
				components("AABB(", values, 6);
			} break;
			case Variant::BASIS: {
				const Basis b = *VariantInternal::get_basis(&p_variant);
				real_t values[9];
				for (int i = 0; i < 3; i++) {
					values[i * 3 + 0] = b.rows[i].x;
					values[i * 3 + 1] = b.rows[i].y;
					values[i * 3 + 2] = b.rows[i].z;
				}
				components("Basis(", values, 9);
			} break;
			case Variant::TRANSFORM3D: {
				const Transform3D t = *VariantInternal::get_transform(&p_variant);
				real_t values[12];
				for (int i = 0; i < 3; i++) {
					values[i * 3 + 0] = t.basis.rows[i].x;
					values[i * 3 + 1] = t.basis.rows[i].y;
					values[i * 3 + 2] = t.basis.rows[i].z;
				}
				values[9] = t.origin.x;
				values[10] = t.origin.y;
				values[11] = t.origin.z;
				components("Transform3D(", values, 12);
			} break;
			case Variant::PROJECTION: {
				const Projection p = *VariantInternal::get_projection(&p_variant);
				real_t values[16];
				for (int i = 0; i < 4; i++) {
					values[i * 4 + 0] = p.columns[i].x;
					values[i * 4 + 1] = p.columns[i].y;
					values[i * 4 + 2] = p.columns[i].z;
					values[i * 4 + 3] = p.columns[i].w;
				}
				components("Projection(", values, 16);
			} break;
			case Variant::COLOR: {
				const Color c = *VariantInternal::get_color(&p_variant);
				const real_t values[] = { c.r, c.g, c.b, c.a };
				components("Color(", values, 4);
			} break;
			case Variant::STRING_NAME:
				sink.add("&", 1);
				sink.add_quoted(String(*VariantInternal::get_string_name(&p_variant)), true);
				break;
			case Variant::NODE_PATH:
				sink.add("NodePath(", 9);
				sink.add_quoted(String(*VariantInternal::get_node_path(&p_variant)), true);
				sink.add(")", 1);
				break;
			case Variant::RID: {
				const uint64_t id = VariantInternal::get_rid(&p_variant)->get_id();
				if (id == 0) {
					sink.add("RID()", 5);
				} else {
					sink.add("RID(", 4);
					integer(int64_t(id));
					sink.add(")", 1);
				}
			} break;
			case Variant::OBJECT:
				object(p_variant, p_recursion_count);
				break;
			case Variant::CALLABLE:
				sink.add("Callable()", 10);
				break;
			case Variant::SIGNAL:
				sink.add("Signal()", 8);
				break;
			case Variant::DICTIONARY:
				dictionary(*VariantInternal::get_dictionary(&p_variant), p_recursion_count);
				break;
			case Variant::ARRAY:
				array(*VariantInternal::get_array(&p_variant), p_recursion_count);
				break;
			case Variant::PACKED_BYTE_ARRAY: {
				const Vector<uint8_t> &bytes = *VariantInternal::get_packed_array<uint8_t>(&p_variant);
				if (compat || bytes.is_empty()) {
					packed_numbers("PackedByteArray(", bytes);
				} else {
					sink.add("PackedByteArray(\"", 17);
					sink.add(CryptoCore::b64_encode_str(bytes.ptr(), int(bytes.size())));
					sink.add("\")", 2);
				}
			} break;
			case Variant::PACKED_INT32_ARRAY:
				packed_numbers("PackedInt32Array(", *VariantInternal::get_packed_array<int32_t>(&p_variant));
				break;
			case Variant::PACKED_INT64_ARRAY:
				packed_numbers("PackedInt64Array(", *VariantInternal::get_packed_array<int64_t>(&p_variant));
				break;
			case Variant::PACKED_FLOAT32_ARRAY:
				packed_numbers("PackedFloat32Array(", *VariantInternal::get_packed_array<float>(&p_variant));
				break;
			case Variant::PACKED_FLOAT64_ARRAY:
				packed_numbers("PackedFloat64Array(", *VariantInternal::get_packed_array<double>(&p_variant));
				break;
			case Variant::PACKED_STRING_ARRAY: {
				const Vector<String> &strings = *VariantInternal::get_packed_array<String>(&p_variant);
				sink.add("PackedStringArray(", 18);
				for (int64_t i = 0; i < strings.size(); i++) {
					if (i > 0) {
						sink.add(", ", 2);
					}
					sink.add_quoted(strings[i], true);
				}
				sink.add(")", 1);
			} break;
			case Variant::PACKED_VECTOR2_ARRAY:
				packed_components("PackedVector2Array(", *VariantInternal::get_packed_array<Vector2>(&p_variant), 2);
				break;
			case Variant::PACKED_VECTOR3_ARRAY:
				packed_components("PackedVector3Array(", *VariantInternal::get_packed_array<Vector3>(&p_variant), 3);
				break;
			case Variant::PACKED_COLOR_ARRAY:
				packed_components("PackedColorArray(", *VariantInternal::get_packed_array<Color>(&p_variant), 4);
				break;
			case Variant::PACKED_VECTOR4_ARRAY:
				packed_components("PackedVector4Array(", *VariantInternal::get_packed_array<Vector4>(&p_variant), 4);
				break;
			default:
				ERR_FAIL_V_MSG(ERR_BUG, "Unknown variant type");
		}
		return OK;
	}
};

Error VariantWriter::write(const Variant &p_variant, StoreTextFunc p_store, void *p_store_ud, ResourceTextFunc p_resource_text, void *p_resource_ud, int p_recursion_count, bool p_compat) {
	ERR_FAIL_NULL_V(p_store, ERR_INVALID_PARAMETER);
	VariantWriterPieces pieces;
	pieces.store = p_store;
	pieces.store_ud = p_store_ud;
	VariantTextWriter<VariantWriterPieces> writer = { pieces, p_resource_text, p_resource_ud, p_compat };
	return writer.write(p_variant, p_recursion_count);
}

Error VariantWriter::write_to_string(const Variant &p_variant, String &r_string, ResourceTextFunc p_resource_text, void *p_resource_ud, bool p_compat) {
	VariantWriterBuffer buffer;
	VariantTextWriter<VariantWriterBuffer> writer = { buffer, p_resource_text, p_resource_ud, p_compat };
	const Error err = writer.write(p_variant, 0);
	r_string = buffer.take();
	return err;
}

String Variant::get_construct_string() const {
	String text;
	VariantWriter::write_to_string(*this, text);
	return text;
}
