// The JSON-native form of values: every value as plain JSON values (Nil, bool, String, numbers, Array,
// Dictionary) that survive writing and reading and tell the type they came from.
//
// Scalars are strings with a type prefix; compound values are dictionaries with "type" and "args"
// ("props" for objects, "elem_type", "key_type" and "value_type" for typed containers). Objects, classes
// and scripts are written only with full_objects and made only with allow_objects; both default to off,
// since native text often comes from outside.

#include "core/io/json.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant_internal.h"

#include <charconv>

namespace {

// How many components the form of a math type holds, and whether they are integers; 0 for the other
// types.
int json_native_component_count(Variant::Type p_type, bool &r_integer) {
	r_integer = p_type == Variant::VECTOR2I || p_type == Variant::VECTOR3I || p_type == Variant::VECTOR4I || p_type == Variant::RECT2I;
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
			return 2;
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
			return 3;
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::COLOR:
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

// The components of a basis column by column: the x axis, then the y axis, then the z axis.
void json_native_basis_out(const Basis &p_basis, double *r_out) {
	for (int column = 0; column < 3; column++) {
		for (int row = 0; row < 3; row++) {
			r_out[column * 3 + row] = p_basis.rows[row][column];
		}
	}
}

Basis json_native_basis_in(const double *p_in) {
	Basis basis;
	for (int column = 0; column < 3; column++) {
		for (int row = 0; row < 3; row++) {
			basis.rows[row][column] = real_t(p_in[column * 3 + row]);
		}
	}
	return basis;
}

// The components of a math value in the order of its form.
void json_native_components(const Variant &p_value, double *r_out) {
	switch (p_value.get_type()) {
		case Variant::VECTOR2: {
			const Vector2 v = p_value;
			r_out[0] = v.x, r_out[1] = v.y;
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_value;
			r_out[0] = v.x, r_out[1] = v.y;
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_value;
			r_out[0] = r.position.x, r_out[1] = r.position.y, r_out[2] = r.size.x, r_out[3] = r.size.y;
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_value;
			r_out[0] = r.position.x, r_out[1] = r.position.y, r_out[2] = r.size.x, r_out[3] = r.size.y;
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_value;
			r_out[0] = v.x, r_out[1] = v.y, r_out[2] = v.z;
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_value;
			r_out[0] = v.x, r_out[1] = v.y, r_out[2] = v.z;
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_value;
			for (int i = 0; i < 3; i++) {
				r_out[i * 2] = t.columns[i].x, r_out[i * 2 + 1] = t.columns[i].y;
			}
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_value;
			r_out[0] = v.x, r_out[1] = v.y, r_out[2] = v.z, r_out[3] = v.w;
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_value;
			r_out[0] = v.x, r_out[1] = v.y, r_out[2] = v.z, r_out[3] = v.w;
		} break;
		case Variant::PLANE: {
			const Plane p = p_value;
			r_out[0] = p.normal.x, r_out[1] = p.normal.y, r_out[2] = p.normal.z, r_out[3] = p.d;
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_value;
			r_out[0] = q.x, r_out[1] = q.y, r_out[2] = q.z, r_out[3] = q.w;
		} break;
		case Variant::AABB: {
			const ::AABB b = p_value;
			r_out[0] = b.position.x, r_out[1] = b.position.y, r_out[2] = b.position.z;
			r_out[3] = b.size.x, r_out[4] = b.size.y, r_out[5] = b.size.z;
		} break;
		case Variant::BASIS:
			json_native_basis_out(p_value, r_out);
			break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_value;
			json_native_basis_out(t.basis, r_out);
			r_out[9] = t.origin.x, r_out[10] = t.origin.y, r_out[11] = t.origin.z;
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_value;
			for (int i = 0; i < 4; i++) {
				for (int j = 0; j < 4; j++) {
					r_out[i * 4 + j] = p.columns[i][j];
				}
			}
		} break;
		case Variant::COLOR: {
			const Color c = p_value;
			r_out[0] = c.r, r_out[1] = c.g, r_out[2] = c.b, r_out[3] = c.a;
		} break;
		default:
			break;
	}
}

// The math value of p_type from its components (floats narrowed to 32 bits, integer types to 32-bit
// ints by the caller).
Variant json_native_from_components(Variant::Type p_type, const double *c) {
	const auto f = [c](int i) { return real_t(c[i]); };
	const auto n = [c](int i) { return int32_t(c[i]); };
	switch (p_type) {
		case Variant::VECTOR2:
			return Vector2(f(0), f(1));
		case Variant::VECTOR2I:
			return Vector2i(n(0), n(1));
		case Variant::RECT2:
			return Rect2(f(0), f(1), f(2), f(3));
		case Variant::RECT2I:
			return Rect2i(n(0), n(1), n(2), n(3));
		case Variant::VECTOR3:
			return Vector3(f(0), f(1), f(2));
		case Variant::VECTOR3I:
			return Vector3i(n(0), n(1), n(2));
		case Variant::TRANSFORM2D:
			return Transform2D(Vector2(f(0), f(1)), Vector2(f(2), f(3)), Vector2(f(4), f(5)));
		case Variant::VECTOR4:
			return Vector4(f(0), f(1), f(2), f(3));
		case Variant::VECTOR4I:
			return Vector4i(n(0), n(1), n(2), n(3));
		case Variant::PLANE:
			return Plane(f(0), f(1), f(2), f(3));
		case Variant::QUATERNION:
			return Quaternion(f(0), f(1), f(2), f(3));
		case Variant::AABB:
			return ::AABB(Vector3(f(0), f(1), f(2)), Vector3(f(3), f(4), f(5)));
		case Variant::BASIS:
			return json_native_basis_in(c);
		case Variant::TRANSFORM3D:
			return Transform3D(json_native_basis_in(c), Vector3(f(9), f(10), f(11)));
		case Variant::PROJECTION:
			return Projection(Vector4(f(0), f(1), f(2), f(3)), Vector4(f(4), f(5), f(6), f(7)), Vector4(f(8), f(9), f(10), f(11)), Vector4(f(12), f(13), f(14), f(15)));
		case Variant::COLOR:
			return Color(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
		default:
			return Variant();
	}
}

// The float of an "f:" text. Shortest round-trip texts (what from_native writes, also "inf" and "nan")
// are read exactly; anything else goes through the engine's lenient float reader.
double json_native_read_float(const String &p_text) {
	const int64_t length = p_text.length();
	if (length > 0 && length < 64) {
		char ascii[64];
		bool plain = true;
		for (int64_t i = 0; i < length; i++) {
			const char32_t c = p_text[i];
			plain = plain && c < 128;
			ascii[i] = char(c);
		}
		double value = 0.0;
		const char *begin = ascii + (plain && ascii[0] == '+' ? 1 : 0);
		const std::from_chars_result r = std::from_chars(begin, ascii + length, value);
		if (plain && r.ec == std::errc() && r.ptr == ascii + length) {
			return value;
		}
	}
	return p_text.to_float();
}

// The text after "f:": an integral value as an integer with ".0", any other value in the shortest form
// that reads back to the same double.
String json_native_float_text(double p_value) {
	if (std::isfinite(p_value) && p_value == std::trunc(p_value) && std::fabs(p_value) < 9.2e18) {
		return itos(int64_t(p_value)) + ".0";
	}
	char buffer[40];
	const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer) - 1, p_value);
	*r.ptr = 0;
	return String(buffer);
}

template <typename T>
Array json_native_packed_args(const Vector<T> &p_array) {
	Array args;
	args.resize(int(p_array.size()));
	for (int64_t i = 0; i < p_array.size(); i++) {
		args[int(i)] = p_array[i];
	}
	return args;
}

template <typename T, int N>
Array json_native_packed_flat(const Vector<T> &p_array) {
	Array args;
	args.resize(int(p_array.size() * N));
	for (int64_t i = 0; i < p_array.size(); i++) {
		const T &v = p_array[i];
		for (int j = 0; j < N; j++) {
			args[int(i * N + j)] = double(v[j]);
		}
	}
	return args;
}

template <typename T, typename From>
Vector<T> json_native_packed_from(const Array &p_args, From p_convert) {
	Vector<T> out;
	out.resize(p_args.size());
	T *w = out.ptrw();
	for (int i = 0; i < p_args.size(); i++) {
		w[i] = p_convert(p_args[i]);
	}
	return out;
}

template <typename T, int N>
Vector<T> json_native_packed_grouped(const Array &p_args) {
	Vector<T> out;
	out.resize(p_args.size() / N);
	T *w = out.ptrw();
	for (int i = 0; i < p_args.size() / N; i++) {
		for (int j = 0; j < N; j++) {
			w[i][j] = float(p_args[i * N + j].operator double());
		}
	}
	return out;
}

Dictionary json_native_typed(const String &p_type, const Variant &p_args) {
	Dictionary d;
	d["type"] = p_type;
	d["args"] = p_args;
	return d;
}

// Loads the script at p_path for a value being made; reports and gives null when the path is not one.
Ref<Script> json_native_load_script(const String &p_path) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty() || !p_path.begins_with("res://") || !ResourceLoader::exists(p_path, "Script"), Ref<Script>(), vformat("Invalid script path \"%s\".", p_path));
	Ref<Script> script = ResourceLoader::load(p_path, "Script");
	ERR_FAIL_COND_V_MSG(script.is_null(), Ref<Script>(), vformat("Can't load script at path \"%s\".", p_path));
	return script;
}

} // namespace

bool JSON::_encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerType &p_type, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return true;
	}
	if (p_type.script.is_valid()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		const String path = p_type.script->get_path();
		ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), false, "Failed to encode a path to a custom script for a container type.");
		r_dict[p_key] = path;
	} else if (p_type.class_name != StringName()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		r_dict[p_key] = String(p_type.class_name);
	} else {
		r_dict[p_key] = Variant::get_type_name(p_type.builtin_type);
	}
	return true;
}

bool JSON::_decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerType &r_type, bool p_allow_objects) {
	if (!p_dict.has(p_key)) {
		r_type = ContainerType();
		return true;
	}
	const String type_name = p_dict[p_key];
	const Variant::Type builtin = Variant::get_type_by_name(type_name);
	if (builtin < Variant::VARIANT_MAX && builtin != Variant::OBJECT) {
		r_type.builtin_type = builtin;
		return true;
	}
	if (ClassDB::class_exists(type_name)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type.builtin_type = Variant::OBJECT;
		r_type.class_name = type_name;
		return true;
	}
	if (type_name.begins_with("res://")) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		const Ref<Script> script = json_native_load_script(type_name);
		if (script.is_null()) {
			return false;
		}
		r_type.builtin_type = Variant::OBJECT;
		r_type.class_name = script->get_instance_base_type();
		r_type.script = script;
		return true;
	}
	ERR_FAIL_V_MSG(false, vformat("Invalid type \"%s\".", type_name));
}

Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	const Variant::Type type = p_variant.get_type();
	bool integer = false;
	const int count = json_native_component_count(type, integer);
	if (count > 0) {
		double components[16];
		json_native_components(p_variant, components);
		Array args;
		args.resize(count);
		for (int i = 0; i < count; i++) {
			args[i] = integer ? Variant(int64_t(components[i])) : Variant(components[i]);
		}
		return json_native_typed(Variant::get_type_name(type), args);
	}
	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_variant;
		case Variant::INT:
			return "i:" + itos(p_variant.operator int64_t());
		case Variant::FLOAT:
			// The shortest text that reads back to the same double, so no precision is lost.
			return "f:" + json_native_float_text(p_variant.operator double());
		case Variant::STRING:
			return "s:" + p_variant.operator String();
		case Variant::STRING_NAME:
			return "sn:" + p_variant.operator String();
		case Variant::NODE_PATH:
			return "np:" + p_variant.operator String();

		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL: {
			Dictionary d;
			d["type"] = Variant::get_type_name(type);
			return d;
		}

		case Variant::PACKED_BYTE_ARRAY:
			return json_native_typed("PackedByteArray", json_native_packed_args(p_variant.operator Vector<uint8_t>()));
		case Variant::PACKED_INT32_ARRAY:
			return json_native_typed("PackedInt32Array", json_native_packed_args(p_variant.operator Vector<int32_t>()));
		case Variant::PACKED_INT64_ARRAY:
			return json_native_typed("PackedInt64Array", json_native_packed_args(p_variant.operator Vector<int64_t>()));
		case Variant::PACKED_FLOAT32_ARRAY:
			return json_native_typed("PackedFloat32Array", json_native_packed_args(p_variant.operator Vector<float>()));
		case Variant::PACKED_FLOAT64_ARRAY:
			return json_native_typed("PackedFloat64Array", json_native_packed_args(p_variant.operator Vector<double>()));
		case Variant::PACKED_STRING_ARRAY:
			return json_native_typed("PackedStringArray", json_native_packed_args(p_variant.operator Vector<String>()));
		case Variant::PACKED_VECTOR2_ARRAY:
			return json_native_typed("PackedVector2Array", json_native_packed_flat<Vector2, 2>(p_variant.operator Vector<Vector2>()));
		case Variant::PACKED_VECTOR3_ARRAY:
			return json_native_typed("PackedVector3Array", json_native_packed_flat<Vector3, 3>(p_variant.operator Vector<Vector3>()));
		case Variant::PACKED_COLOR_ARRAY:
			return json_native_typed("PackedColorArray", json_native_packed_flat<Color, 4>(p_variant.operator Vector<Color>()));
		case Variant::PACKED_VECTOR4_ARRAY:
			return json_native_typed("PackedVector4Array", json_native_packed_flat<Vector4, 4>(p_variant.operator Vector<Vector4>()));

		case Variant::ARRAY: {
			const Array &array = *VariantInternal::get_array(&p_variant);
			Array args;
			Variant result = args;
			if (array.is_typed()) {
				Dictionary d;
				d["type"] = "Array";
				if (!_encode_container_type(d, "elem_type", array.get_element_type(), p_full_objects)) {
					return Variant();
				}
				d["args"] = args;
				result = d;
			}
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, result, "Variant is too deep. Bailing.");
			args.resize(array.size());
			for (int i = 0; i < array.size(); i++) {
				args[i] = _from_native(array[i], p_full_objects, p_depth + 1);
			}
			return result;
		}

		case Variant::DICTIONARY: {
			const Dictionary &dict = *VariantInternal::get_dictionary(&p_variant);
			Dictionary d;
			d["type"] = "Dictionary";
			if (!_encode_container_type(d, "key_type", dict.get_key_type(), p_full_objects)) {
				return Variant();
			}
			if (!_encode_container_type(d, "value_type", dict.get_value_type(), p_full_objects)) {
				return Variant();
			}
			Array args;
			d["args"] = args;
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, d, "Variant is too deep. Bailing.");
			List<Variant> keys;
			dict.get_key_list(&keys);
			for (const Variant &key : keys) {
				args.push_back(_from_native(key, p_full_objects, p_depth + 1));
				args.push_back(_from_native(dict[key], p_full_objects, p_depth + 1));
			}
			return d;
		}

		case Variant::OBJECT: {
			ERR_FAIL_COND_V(!p_full_objects, Variant());
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
			const Object *obj = p_variant.get_validated_object();
			if (obj == nullptr) {
				return Variant();
			}
			ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());

			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			Array props;
			for (const PropertyInfo &pi : properties) {
				if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				Variant value;
				if (pi.name == "script") {
					const Ref<Script> script = obj->get_script();
					if (script.is_valid()) {
						const String path = script->get_path();
						ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), Variant(), "Failed to encode a path to a custom script.");
						value = path;
					}
				} else {
					value = obj->get(pi.name);
				}
				props.push_back(String(pi.name));
				props.push_back(_from_native(value, true, p_depth + 1));
			}
			Dictionary d;
			d["type"] = obj->get_class();
			d["props"] = props;
			return d;
		}

		default:
			ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(type)));
	}
}

Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
	switch (p_json.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_json;

		case Variant::STRING: {
			const String &s = *VariantInternal::get_string(&p_json);
			if (s.begins_with("i:")) {
				return s.substr(2).to_int();
			} else if (s.begins_with("f:")) {
				return json_native_read_float(s.substr(2));
			} else if (s.begins_with("s:")) {
				return s.substr(2);
			} else if (s.begins_with("sn:")) {
				return StringName(s.substr(3));
			} else if (s.begins_with("np:")) {
				return NodePath(s.substr(3));
			}
			ERR_FAIL_V_MSG(Variant(), "Invalid string, the type prefix is not recognized.");
		}

		case Variant::ARRAY: {
			const Array &json = *VariantInternal::get_array(&p_json);
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Array(), "Variant is too deep. Bailing.");
			Array ret;
			ret.resize(json.size());
			for (int i = 0; i < json.size(); i++) {
				ret[i] = _to_native(json[i], p_allow_objects, p_depth + 1);
			}
			return ret;
		}

		case Variant::DICTIONARY:
			break;

		default:
			ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
	}

	const Dictionary &dict = *VariantInternal::get_dictionary(&p_json);
	ERR_FAIL_COND_V(!dict.has("type"), Variant());
	const Variant type_value = dict["type"];
	const String type_name = type_value;
	const Variant::Type type = Variant::get_type_by_name(type_name);

	const Variant *args_value = dict.getptr("args");

	bool integer = false;
	const int count = json_native_component_count(type, integer);
	if (count > 0) {
		ERR_FAIL_COND_V(args_value == nullptr, Variant());
		const Array args = *args_value;
		ERR_FAIL_COND_V(args.size() != count, Variant());
		double components[16];
		for (int i = 0; i < count; i++) {
			components[i] = integer ? double(args[i].operator int32_t()) : double(args[i].operator float());
		}
		return json_native_from_components(type, components);
	}
	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", "type", type_name));
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", "type", type_name));

		case Variant::RID:
			return ::RID();
		case Variant::CALLABLE:
			return Callable();
		case Variant::SIGNAL:
			return Signal();

		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY: {
			ERR_FAIL_COND_V(args_value == nullptr, Variant());
			const Array args = *args_value;
			switch (type) {
				case Variant::PACKED_BYTE_ARRAY:
					return json_native_packed_from<uint8_t>(args, [](const Variant &v) { return v.operator uint8_t(); });
				case Variant::PACKED_INT32_ARRAY:
					return json_native_packed_from<int32_t>(args, [](const Variant &v) { return v.operator int32_t(); });
				case Variant::PACKED_INT64_ARRAY:
					return json_native_packed_from<int64_t>(args, [](const Variant &v) { return v.operator int64_t(); });
				case Variant::PACKED_FLOAT32_ARRAY:
					return json_native_packed_from<float>(args, [](const Variant &v) { return v.operator float(); });
				case Variant::PACKED_FLOAT64_ARRAY:
					return json_native_packed_from<double>(args, [](const Variant &v) { return v.operator double(); });
				case Variant::PACKED_STRING_ARRAY:
					return json_native_packed_from<String>(args, [](const Variant &v) { return v.operator String(); });
				case Variant::PACKED_VECTOR2_ARRAY:
					ERR_FAIL_COND_V(args.size() % 2 != 0, Variant());
					return json_native_packed_grouped<Vector2, 2>(args);
				case Variant::PACKED_VECTOR3_ARRAY:
					ERR_FAIL_COND_V(args.size() % 3 != 0, Variant());
					return json_native_packed_grouped<Vector3, 3>(args);
				case Variant::PACKED_COLOR_ARRAY:
					ERR_FAIL_COND_V(args.size() % 4 != 0, Variant());
					return json_native_packed_grouped<Color, 4>(args);
				default:
					ERR_FAIL_COND_V(args.size() % 4 != 0, Variant());
					return json_native_packed_grouped<Vector4, 4>(args);
			}
		}

		case Variant::DICTIONARY: {
			ERR_FAIL_COND_V(args_value == nullptr, Variant());
			const Array args = *args_value;
			ERR_FAIL_COND_V(args.size() % 2 != 0, Variant());
			ContainerType key_type;
			if (!_decode_container_type(dict, "key_type", key_type, p_allow_objects)) {
				return Variant();
			}
			ContainerType value_type;
			if (!_decode_container_type(dict, "value_type", value_type, p_allow_objects)) {
				return Variant();
			}
			Dictionary ret;
			if (key_type.builtin_type != Variant::NIL || value_type.builtin_type != Variant::NIL) {
				ret.set_typed(key_type, value_type);
			}
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
			for (int i = 0; i < args.size() / 2; i++) {
				const Variant value = _to_native(args[i * 2 + 1], p_allow_objects, p_depth + 1);
				const Variant key = _to_native(args[i * 2], p_allow_objects, p_depth + 1);
				ret[key] = value;
			}
			return ret;
		}

		case Variant::ARRAY: {
			ERR_FAIL_COND_V(args_value == nullptr, Variant());
			const Array args = *args_value;
			ContainerType elem_type;
			if (!_decode_container_type(dict, "elem_type", elem_type, p_allow_objects)) {
				return Variant();
			}
			Array ret;
			if (elem_type.builtin_type != Variant::NIL) {
				ret.set_typed(elem_type);
			}
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
			ret.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				ret.set(i, _to_native(args[i], p_allow_objects, p_depth + 1));
			}
			return ret;
		}

		default:
			break;
	}

	// An object, or a "type" that names no value type.
	ERR_FAIL_COND_V_MSG(!ClassDB::class_exists(type_name), Variant(), vformat("Invalid type \"%s\".", type_name));
	ERR_FAIL_COND_V(!p_allow_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
	const Variant *props_value = dict.getptr("props");
	ERR_FAIL_COND_V(props_value == nullptr, Variant());
	const Array props = *props_value;
	ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(type_name), Variant());
	Object *obj = ClassDB::instantiate(type_name);
	ERR_FAIL_NULL_V(obj, Variant());

	// A reference-counted object lives as long as the value; any other belongs to the caller.
	Variant result;
	if (obj->is_ref_counted()) {
		result = Ref<RefCounted>(static_cast<RefCounted *>(obj));
	} else {
		result = obj;
	}
	for (int i = 0; i < props.size() / 2; i++) {
		const StringName name = props[i * 2].operator String();
		const Variant value = _to_native(props[i * 2 + 1], true, p_depth + 1);
		if (name == "script") {
			if (value.get_type() == Variant::NIL) {
				continue;
			}
			const Ref<Script> script = json_native_load_script(value);
			if (script.is_null()) {
				if (!obj->is_ref_counted()) {
					memdelete(obj);
				}
				return Variant();
			}
			obj->set_script(script);
		} else {
			obj->set(name, value);
		}
	}
	return result;
}

Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}
