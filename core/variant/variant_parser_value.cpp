// The value reader of the text notation: one value of any type from its tokens.
//
// Constructor forms read their own parentheses, so a lexical error where a constructor expects a token
// shows as that constructor's message. Containers, objects and typed containers recurse through
// variant_parser_value with a depth that stops at MAX_NESTING_DEPTH. Nothing here creates an object or
// loads a resource by path unless the caller allowed objects.

#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"

typedef VariantParser::Token Token;
typedef VariantParser::Stream Stream;
typedef VariantParser::ResourceParser ResourceParser;

static Error variant_parser_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth);

static _FORCE_INLINE_ Error variant_parser_error(String &r_err_str, const String &p_message, Error p_error = ERR_PARSE_ERROR) {
	r_err_str = p_message;
	return p_error;
}

static Error variant_parser_check_depth(int p_depth, String &r_err_str) {
	if (unlikely(p_depth >= VariantParser::MAX_NESTING_DEPTH)) {
		return variant_parser_error(r_err_str, vformat("Nesting deeper than %d levels", VariantParser::MAX_NESTING_DEPTH));
	}
	return OK;
}

// Reads one token and requires its kind; a lexical error in its place shows as p_message.
static _FORCE_INLINE_ bool variant_parser_expect(Stream *p_stream, Token &token, int &line, String &r_err_str, VariantParser::TokenType p_type) {
	VariantParser::get_token(p_stream, token, line, r_err_str);
	return token.type == p_type;
}

/* Number lists. */

template <typename T>
static _FORCE_INLINE_ T variant_parser_number_as(const Variant &p_number) {
	return T(p_number);
}

template <>
_FORCE_INLINE_ int32_t variant_parser_number_as<int32_t>(const Variant &p_number) {
	return p_number.operator int();
}

template <>
_FORCE_INLINE_ int64_t variant_parser_number_as<int64_t>(const Variant &p_number) {
	return p_number.operator long long();
}

template <>
_FORCE_INLINE_ uint8_t variant_parser_number_as<uint8_t>(const Variant &p_number) {
	return p_number.operator unsigned char();
}

// Takes a number token, or one of the identifiers of the special floats turned into a number token.
static _FORCE_INLINE_ bool variant_parser_take_number(Token &token) {
	if (token.type == VariantParser::TK_NUMBER) {
		return true;
	}
	if (token.type == VariantParser::TK_IDENTIFIER) {
		const String &id = *VariantInternal::get_string(&token.value);
		if (id == "inf") {
			token.value = INFINITY;
		} else if (id == "inf_neg") {
			token.value = -INFINITY;
		} else if (id == "nan") {
			token.value = NAN;
		} else {
			return false;
		}
		token.type = VariantParser::TK_NUMBER;
		return true;
	}
	return false;
}

// The elements of a number list from the current token on: numbers separated by commas up to ")".
template <typename T>
static Error variant_parser_number_elements(Token &token, Stream *p_stream, LocalVector<T> &r_list, int &line, String &r_err_str, const char *p_element_error) {
	while (true) {
		if (!variant_parser_take_number(token)) {
			return variant_parser_error(r_err_str, p_element_error);
		}
		r_list.push_back(variant_parser_number_as<T>(token.value));

		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type == VariantParser::TK_PARENTHESIS_CLOSE) {
			return OK;
		}
		if (token.type != VariantParser::TK_COMMA) {
			return variant_parser_error(r_err_str, "Expected ',' or ')' in constructor");
		}
		VariantParser::get_token(p_stream, token, line, r_err_str);
	}
}

template <typename T>
static Error variant_parser_number_list(Stream *p_stream, LocalVector<T> &r_list, int &line, String &r_err_str) {
	Token token;
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '(' in constructor");
	}
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type == VariantParser::TK_PARENTHESIS_CLOSE) {
		return OK;
	}
	return variant_parser_number_elements(token, p_stream, r_list, line, r_err_str, "Expected float in constructor");
}

// A number list of exactly p_count elements.
template <typename T>
static Error variant_parser_arguments(Stream *p_stream, LocalVector<T> &r_args, uint32_t p_count, int &line, String &r_err_str) {
	const Error err = variant_parser_number_list(p_stream, r_args, line, r_err_str);
	if (err != OK) {
		return err;
	}
	if (r_args.size() != p_count) {
		return variant_parser_error(r_err_str, vformat("Expected %d arguments for constructor", int(p_count)));
	}
	return OK;
}

template <typename T>
static Vector<T> variant_parser_to_vector(const LocalVector<T> &p_list) {
	Vector<T> result;
	if (p_list.size() > 0) {
		result.resize(p_list.size());
		memcpy(result.ptrw(), p_list.ptr(), p_list.size() * sizeof(T));
	}
	return result;
}

// A packed array of vectors or colours from a flat float list, p_components at a time; numbers left
// over at the end are dropped.
template <typename T, int Components>
static Error variant_parser_grouped_array(Stream *p_stream, Variant &r_value, int &line, String &r_err_str) {
	LocalVector<float> args;
	const Error err = variant_parser_number_list(p_stream, args, line, r_err_str);
	if (err != OK) {
		return err;
	}
	const uint32_t count = args.size() / Components;
	Vector<T> array;
	array.resize(count);
	T *w = array.ptrw();
	for (uint32_t i = 0; i < count; i++) {
		memcpy((void *)&w[i], &args[i * Components], sizeof(float) * Components);
	}
	r_value = array;
	return OK;
}

template <typename T>
static Error variant_parser_packed_numbers(Stream *p_stream, Variant &r_value, int &line, String &r_err_str) {
	LocalVector<T> args;
	const Error err = variant_parser_number_list(p_stream, args, line, r_err_str);
	if (err != OK) {
		return err;
	}
	r_value = variant_parser_to_vector(args);
	return OK;
}

Error VariantParser::_parse_byte_array(Stream *p_stream, Vector<uint8_t> &r_construct, int &line, String &r_err_str) {
	Token token;
	if (!variant_parser_expect(p_stream, token, line, r_err_str, TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '(' in constructor");
	}

	get_token(p_stream, token, line, r_err_str);
	if (token.type == TK_PARENTHESIS_CLOSE) {
		return OK;
	}
	if (token.type == TK_NUMBER || token.type == TK_IDENTIFIER) {
		LocalVector<uint8_t> bytes;
		const Error err = variant_parser_number_elements(token, p_stream, bytes, line, r_err_str, "Expected number in constructor");
		if (err != OK) {
			return err;
		}
		r_construct.append_array(variant_parser_to_vector(bytes));
		return OK;
	}
	if (token.type == TK_STRING) {
		const CharString base64 = String(token.value).ascii();
		const int64_t length = base64.length();
		if (length > 0) {
			Vector<uint8_t> decoded;
			decoded.resize((length / 4) * 3 + 1);
			size_t decoded_length = 0;
			if (CryptoCore::b64_decode(decoded.ptrw(), int(decoded.size()), &decoded_length, (const uint8_t *)base64.get_data(), int(length)) != OK) {
				return variant_parser_error(r_err_str, "Invalid base64-encoded string");
			}
			decoded.resize(int64_t(decoded_length));
			r_construct.append_array(decoded);
		}
		if (!variant_parser_expect(p_stream, token, line, r_err_str, TK_PARENTHESIS_CLOSE)) {
			return variant_parser_error(r_err_str, "Expected ')' in constructor");
		}
		return OK;
	}
	return variant_parser_error(r_err_str, "Expected base64 string, or list of numbers in constructor");
}

static Error variant_parser_string_list(Stream *p_stream, Variant &r_value, int &line, String &r_err_str) {
	Token token;
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '('");
	}
	LocalVector<String> strings;
	while (true) {
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type == VariantParser::TK_PARENTHESIS_CLOSE) {
			break;
		}
		if (token.type != VariantParser::TK_STRING) {
			return variant_parser_error(r_err_str, "Expected string");
		}
		strings.push_back(*VariantInternal::get_string(&token.value));

		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type == VariantParser::TK_PARENTHESIS_CLOSE) {
			break;
		}
		if (token.type != VariantParser::TK_COMMA) {
			return variant_parser_error(r_err_str, "Expected ',' or ')'");
		}
	}
	Vector<String> array;
	array.resize(strings.size());
	String *w = array.ptrw();
	for (uint32_t i = 0; i < strings.size(); i++) {
		w[i] = strings[i];
	}
	r_value = array;
	return OK;
}

/* Math types from number lists. */

static Error variant_parser_math_type(const String &p_id, Stream *p_stream, Variant &r_value, bool &r_matched, int &line, String &r_err_str) {
	r_matched = true;
	LocalVector<float> f;
	LocalVector<int32_t> i;
	Error err = OK;

	if (p_id == "Vector2") {
		if ((err = variant_parser_arguments(p_stream, f, 2, line, r_err_str)) == OK) {
			r_value = Vector2(f[0], f[1]);
		}
	} else if (p_id == "Vector2i") {
		if ((err = variant_parser_arguments(p_stream, i, 2, line, r_err_str)) == OK) {
			r_value = Vector2i(i[0], i[1]);
		}
	} else if (p_id == "Rect2") {
		if ((err = variant_parser_arguments(p_stream, f, 4, line, r_err_str)) == OK) {
			r_value = Rect2(f[0], f[1], f[2], f[3]);
		}
	} else if (p_id == "Rect2i") {
		if ((err = variant_parser_arguments(p_stream, i, 4, line, r_err_str)) == OK) {
			r_value = Rect2i(i[0], i[1], i[2], i[3]);
		}
	} else if (p_id == "Vector3") {
		if ((err = variant_parser_arguments(p_stream, f, 3, line, r_err_str)) == OK) {
			r_value = Vector3(f[0], f[1], f[2]);
		}
	} else if (p_id == "Vector3i") {
		if ((err = variant_parser_arguments(p_stream, i, 3, line, r_err_str)) == OK) {
			r_value = Vector3i(i[0], i[1], i[2]);
		}
	} else if (p_id == "Vector4") {
		if ((err = variant_parser_arguments(p_stream, f, 4, line, r_err_str)) == OK) {
			r_value = Vector4(f[0], f[1], f[2], f[3]);
		}
	} else if (p_id == "Vector4i") {
		if ((err = variant_parser_arguments(p_stream, i, 4, line, r_err_str)) == OK) {
			r_value = Vector4i(i[0], i[1], i[2], i[3]);
		}
	} else if (p_id == "Transform2D" || p_id == "Matrix32") {
		if ((err = variant_parser_arguments(p_stream, f, 6, line, r_err_str)) == OK) {
			Transform2D m;
			m.columns[0] = Vector2(f[0], f[1]);
			m.columns[1] = Vector2(f[2], f[3]);
			m.columns[2] = Vector2(f[4], f[5]);
			r_value = m;
		}
	} else if (p_id == "Plane") {
		if ((err = variant_parser_arguments(p_stream, f, 4, line, r_err_str)) == OK) {
			r_value = Plane(f[0], f[1], f[2], f[3]);
		}
	} else if (p_id == "Quaternion" || p_id == "Quat") {
		if ((err = variant_parser_arguments(p_stream, f, 4, line, r_err_str)) == OK) {
			r_value = Quaternion(f[0], f[1], f[2], f[3]);
		}
	} else if (p_id == "AABB" || p_id == "Rect3") {
		if ((err = variant_parser_arguments(p_stream, f, 6, line, r_err_str)) == OK) {
			r_value = AABB(Vector3(f[0], f[1], f[2]), Vector3(f[3], f[4], f[5]));
		}
	} else if (p_id == "Basis" || p_id == "Matrix3") {
		if ((err = variant_parser_arguments(p_stream, f, 9, line, r_err_str)) == OK) {
			r_value = Basis(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
		}
	} else if (p_id == "Transform3D" || p_id == "Transform") {
		if ((err = variant_parser_arguments(p_stream, f, 12, line, r_err_str)) == OK) {
			r_value = Transform3D(Basis(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]), Vector3(f[9], f[10], f[11]));
		}
	} else if (p_id == "Projection") {
		if ((err = variant_parser_arguments(p_stream, f, 16, line, r_err_str)) == OK) {
			r_value = Projection(Vector4(f[0], f[1], f[2], f[3]), Vector4(f[4], f[5], f[6], f[7]), Vector4(f[8], f[9], f[10], f[11]), Vector4(f[12], f[13], f[14], f[15]));
		}
	} else if (p_id == "Color") {
		if ((err = variant_parser_arguments(p_stream, f, 4, line, r_err_str)) == OK) {
			r_value = Color(f[0], f[1], f[2], f[3]);
		}
	} else {
		r_matched = false;
	}
	return err;
}

static Error variant_parser_packed_array(const String &p_id, Stream *p_stream, Variant &r_value, bool &r_matched, int &line, String &r_err_str) {
	r_matched = true;
	if (p_id == "PackedByteArray" || p_id == "PoolByteArray" || p_id == "ByteArray") {
		Vector<uint8_t> bytes;
		const Error err = VariantParser::_parse_byte_array(p_stream, bytes, line, r_err_str);
		if (err == OK) {
			r_value = bytes;
		}
		return err;
	}
	if (p_id == "PackedInt32Array" || p_id == "PackedIntArray" || p_id == "PoolIntArray" || p_id == "IntArray") {
		return variant_parser_packed_numbers<int32_t>(p_stream, r_value, line, r_err_str);
	}
	if (p_id == "PackedInt64Array") {
		return variant_parser_packed_numbers<int64_t>(p_stream, r_value, line, r_err_str);
	}
	if (p_id == "PackedFloat32Array" || p_id == "PackedRealArray" || p_id == "PoolRealArray" || p_id == "FloatArray") {
		return variant_parser_packed_numbers<float>(p_stream, r_value, line, r_err_str);
	}
	if (p_id == "PackedFloat64Array") {
		return variant_parser_packed_numbers<double>(p_stream, r_value, line, r_err_str);
	}
	if (p_id == "PackedStringArray" || p_id == "PoolStringArray" || p_id == "StringArray") {
		return variant_parser_string_list(p_stream, r_value, line, r_err_str);
	}
	if (p_id == "PackedVector2Array" || p_id == "PoolVector2Array" || p_id == "Vector2Array") {
		return variant_parser_grouped_array<Vector2, 2>(p_stream, r_value, line, r_err_str);
	}
	if (p_id == "PackedVector3Array" || p_id == "PoolVector3Array" || p_id == "Vector3Array") {
		return variant_parser_grouped_array<Vector3, 3>(p_stream, r_value, line, r_err_str);
	}
	if (p_id == "PackedVector4Array" || p_id == "PoolVector4Array" || p_id == "Vector4Array") {
		return variant_parser_grouped_array<Vector4, 4>(p_stream, r_value, line, r_err_str);
	}
	if (p_id == "PackedColorArray" || p_id == "PoolColorArray" || p_id == "ColorArray") {
		return variant_parser_grouped_array<Color, 4>(p_stream, r_value, line, r_err_str);
	}
	r_matched = false;
	return OK;
}

/* Small constructors. */

static Error variant_parser_empty_pair(Stream *p_stream, int &line, String &r_err_str) {
	Token token;
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '('");
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_CLOSE)) {
		return variant_parser_error(r_err_str, "Expected ')'");
	}
	return OK;
}

static Error variant_parser_node_path(Stream *p_stream, Variant &r_value, int &line, String &r_err_str) {
	Token token;
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '('");
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_STRING)) {
		return variant_parser_error(r_err_str, "Expected string as argument for NodePath()");
	}
	const NodePath path(*VariantInternal::get_string(&token.value));
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_CLOSE)) {
		return variant_parser_error(r_err_str, "Expected ')'");
	}
	r_value = path;
	return OK;
}

static Error variant_parser_rid(Stream *p_stream, Variant &r_value, int &line, String &r_err_str) {
	Token token;
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '('");
	}
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type == VariantParser::TK_PARENTHESIS_CLOSE) {
		r_value = RID();
		return OK;
	}
	if (token.type != VariantParser::TK_NUMBER) {
		return variant_parser_error(r_err_str, "Expected number as argument or ')'");
	}
	const RID rid = RID::from_uint64(token.value.operator unsigned long long());
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_CLOSE)) {
		return variant_parser_error(r_err_str, "Expected ')'");
	}
	r_value = rid;
	return OK;
}

/* Objects and resources. */

static Error variant_parser_object(Stream *p_stream, Variant &r_value, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	Token token;
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '('");
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_IDENTIFIER)) {
		return variant_parser_error(r_err_str, "Expected identifier with type of object");
	}
	const String type = *VariantInternal::get_string(&token.value);
	if (!p_allow_objects) {
		return variant_parser_error(r_err_str, vformat("Objects are not allowed here: can't create Object() of type '%s'", type), ERR_UNAUTHORIZED);
	}
	if (p_res_parser && p_res_parser->reference_counted_objects_only && !ClassDB::is_parent_class(StringName(type), "RefCounted")) {
		return variant_parser_error(r_err_str, vformat("Only reference-counted objects can be read here: can't create Object() of type '%s'", type), ERR_UNAUTHORIZED);
	}

	Object *obj = ClassDB::instantiate(StringName(type));
	if (!obj) {
		return variant_parser_error(r_err_str, vformat("Can't instantiate Object() of type '%s'", type));
	}
	// A reference-counted object lives through its reference; any other one is freed when the read
	// fails, since nothing else will ever hold it.
	Ref<RefCounted> ref = Object::cast_to<RefCounted>(obj);
	struct ObjectGuard {
		Object *obj;
		bool owned;
		~ObjectGuard() {
			if (owned && obj) {
				memdelete(obj);
			}
		}
	} guard = { obj, ref.is_null() };

	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_COMMA)) {
		return variant_parser_error(r_err_str, "Expected ',' after object type");
	}

	bool at_key = true;
	bool need_comma = false;
	String key;
	while (true) {
		if (p_stream->is_eof()) {
			return variant_parser_error(r_err_str, "Unexpected EOF while parsing Object()", ERR_FILE_CORRUPT);
		}
		Error err = VariantParser::get_token(p_stream, token, line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (at_key) {
			if (token.type == VariantParser::TK_PARENTHESIS_CLOSE) {
				guard.owned = false;
				r_value = obj;
				return OK;
			}
			if (need_comma) {
				if (token.type != VariantParser::TK_COMMA) {
					return variant_parser_error(r_err_str, "Expected ',' or ')'");
				}
				need_comma = false;
				continue;
			}
			if (token.type != VariantParser::TK_STRING) {
				return variant_parser_error(r_err_str, "Expected property name as string");
			}
			key = *VariantInternal::get_string(&token.value);
			if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_COLON)) {
				return variant_parser_error(r_err_str, "Expected ':'");
			}
			at_key = false;
		} else {
			Variant v;
			err = variant_parser_value(token, v, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
			if (err != OK) {
				return err;
			}
			obj->set(StringName(key), v);
			need_comma = true;
			at_key = true;
		}
	}
}

// Reads through the caller's working token: a typed container looks at the token that stopped a failed
// read to tell the class name "Resource" from a reference.
static Error variant_parser_resource(const String &p_id, Token &token, Stream *p_stream, Variant &r_value, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects) {
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '('");
	}

	VariantParser::ResourceParseFunc func = nullptr;
	const bool external = p_id == "ExtResource";
	if (p_res_parser) {
		func = external ? p_res_parser->ext_resource_func : (p_id == "SubResource" ? p_res_parser->sub_resource_func : p_res_parser->resource_func);
	}
	if (func) {
		Ref<Resource> res;
		const Error err = func(p_res_parser->user_data, p_stream, res, line, r_err_str);
		// A missing external file does not stop the reading of the rest.
		if (err != OK && !(external && (err == ERR_FILE_NOT_FOUND || err == ERR_FILE_CANT_OPEN || err == ERR_FILE_MISSING_DEPENDENCIES || err == ERR_CANT_OPEN))) {
			return err;
		}
		r_value = res;
		return OK;
	}

	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_STRING)) {
		return variant_parser_error(r_err_str, "Expected string as argument for Resource()");
	}
	const String path = *VariantInternal::get_string(&token.value);
	if (!p_allow_objects) {
		return variant_parser_error(r_err_str, "Resources are not allowed here: can't load resource at path: " + path, ERR_UNAUTHORIZED);
	}
	Ref<Resource> res;
	if (VariantParser::resource_load_func) {
		res = VariantParser::resource_load_func(path);
	}
	if (res.is_null()) {
		return variant_parser_error(r_err_str, "Can't load resource at path: " + path);
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_CLOSE)) {
		return variant_parser_error(r_err_str, "Expected ')'");
	}
	r_value = res;
	return OK;
}

/* Typed containers. */

// Built-in type names of types 1 to 38; Nil has none, so "Nil" and "Variant" leave a container untyped.
// Filled once, on first use, by the thread that gets there first (a function-local static).
static const HashMap<String, Variant::Type> &variant_parser_builtin_types() {
	static const HashMap<String, Variant::Type> types = [] {
		HashMap<String, Variant::Type> map;
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			map[Variant::get_type_name(Variant::Type(i))] = Variant::Type(i);
		}
		return map;
	}();
	return types;
}

struct VariantParserContainerType {
	Variant::Type builtin = Variant::NIL;
	StringName class_name;
	Variant script;
};

// Decides an element, key or value type from its identifier, already read into token. When the
// identifier is "Resource" used as a class name, the reference reader stops at p_separator: that token
// then counts as read and r_took_separator is set.
static Error variant_parser_container_type(Token &token, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth, VariantParser::TokenType p_separator, VariantParserContainerType &r_type, bool &r_took_separator) {
	r_took_separator = false;
	const String id = *VariantInternal::get_string(&token.value);

	if (const Variant::Type *builtin = variant_parser_builtin_types().getptr(id)) {
		r_type.builtin = *builtin;
		return OK;
	}

	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		Variant resource;
		const Error err = variant_parser_value(token, resource, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
		if (err != OK) {
			if (id == "Resource" && err == ERR_PARSE_ERROR && r_err_str == "Expected '('" && token.type == p_separator) {
				r_err_str = String();
				r_type.builtin = Variant::OBJECT;
				r_type.class_name = "Resource";
				r_took_separator = true;
				return OK;
			}
			return err;
		}
		Ref<Script> script = resource;
		if (script.is_valid() && script->is_valid()) {
			r_type.builtin = Variant::OBJECT;
			r_type.class_name = script->get_instance_base_type();
			r_type.script = script;
		}
		return OK;
	}

	if (ClassDB::class_exists(StringName(id))) {
		r_type.builtin = Variant::OBJECT;
		r_type.class_name = StringName(id);
	}
	return OK;
}

static Error variant_parser_typed_dictionary(Stream *p_stream, Variant &r_value, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	Token token;
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_BRACKET_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '['");
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_IDENTIFIER)) {
		return variant_parser_error(r_err_str, "Expected type identifier for key");
	}
	VariantParserContainerType key_type;
	bool took_separator = false;
	Error err = variant_parser_container_type(token, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth, VariantParser::TK_COMMA, key_type, took_separator);
	if (err != OK) {
		return err;
	}
	if (!took_separator && !variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_COMMA)) {
		return variant_parser_error(r_err_str, "Expected ',' after key type");
	}

	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_IDENTIFIER)) {
		return variant_parser_error(r_err_str, "Expected type identifier for value");
	}
	VariantParserContainerType value_type;
	err = variant_parser_container_type(token, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth, VariantParser::TK_BRACKET_CLOSE, value_type, took_separator);
	if (err != OK) {
		return err;
	}

	Dictionary dict;
	if (key_type.builtin != Variant::NIL || value_type.builtin != Variant::NIL) {
		dict.set_typed(key_type.builtin, key_type.class_name, key_type.script, value_type.builtin, value_type.class_name, value_type.script);
	}

	if (!took_separator && !variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_BRACKET_CLOSE)) {
		return variant_parser_error(r_err_str, "Expected ']'");
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '('");
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_CURLY_BRACKET_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '{'");
	}

	Dictionary values;
	err = VariantParser::_parse_dictionary(values, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
	if (err != OK) {
		return err;
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_CLOSE)) {
		return variant_parser_error(r_err_str, "Expected ')'");
	}
	dict.assign(values);
	r_value = dict;
	return OK;
}

static Error variant_parser_typed_array(Stream *p_stream, Variant &r_value, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	Token token;
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_BRACKET_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '['");
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_IDENTIFIER)) {
		return variant_parser_error(r_err_str, "Expected type identifier");
	}
	VariantParserContainerType element_type;
	bool took_separator = false;
	Error err = variant_parser_container_type(token, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth, VariantParser::TK_BRACKET_CLOSE, element_type, took_separator);
	if (err != OK) {
		return err;
	}

	Array array;
	if (element_type.builtin != Variant::NIL) {
		array.set_typed(element_type.builtin, element_type.class_name, element_type.script);
	}

	if (!took_separator && !variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_BRACKET_CLOSE)) {
		return variant_parser_error(r_err_str, "Expected ']'");
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '('");
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_BRACKET_OPEN)) {
		return variant_parser_error(r_err_str, "Expected '['");
	}

	Array values;
	err = VariantParser::_parse_array(values, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
	if (err != OK) {
		return err;
	}
	if (!variant_parser_expect(p_stream, token, line, r_err_str, VariantParser::TK_PARENTHESIS_CLOSE)) {
		return variant_parser_error(r_err_str, "Expected ')'");
	}
	array.assign(values);
	r_value = array;
	return OK;
}

/* Values. */

static Error variant_parser_identifier(Token &token, Variant &r_value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	const String id = *VariantInternal::get_string(&token.value);

	if (id == "true") {
		r_value = true;
	} else if (id == "false") {
		r_value = false;
	} else if (id == "null" || id == "nil") {
		r_value = Variant();
	} else if (id == "inf") {
		r_value = INFINITY;
	} else if (id == "inf_neg") {
		r_value = -INFINITY;
	} else if (id == "nan") {
		r_value = NAN;
	} else {
		bool matched = false;
		Error err = variant_parser_math_type(id, p_stream, r_value, matched, line, r_err_str);
		if (matched) {
			return err;
		}
		if (id == "NodePath") {
			return variant_parser_node_path(p_stream, r_value, line, r_err_str);
		}
		if (id == "RID") {
			return variant_parser_rid(p_stream, r_value, line, r_err_str);
		}
		if (id == "Signal") {
			err = variant_parser_empty_pair(p_stream, line, r_err_str);
			if (err == OK) {
				r_value = Signal();
			}
			return err;
		}
		if (id == "Callable") {
			err = variant_parser_empty_pair(p_stream, line, r_err_str);
			if (err == OK) {
				r_value = Callable();
			}
			return err;
		}
		if (id == "Object") {
			if ((err = variant_parser_check_depth(p_depth, r_err_str)) != OK) {
				return err;
			}
			return variant_parser_object(p_stream, r_value, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
		}
		if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
			return variant_parser_resource(id, token, p_stream, r_value, line, r_err_str, p_res_parser, p_allow_objects);
		}
		if (id == "Dictionary") {
			if ((err = variant_parser_check_depth(p_depth, r_err_str)) != OK) {
				return err;
			}
			return variant_parser_typed_dictionary(p_stream, r_value, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
		}
		if (id == "Array") {
			if ((err = variant_parser_check_depth(p_depth, r_err_str)) != OK) {
				return err;
			}
			return variant_parser_typed_array(p_stream, r_value, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
		}
		err = variant_parser_packed_array(id, p_stream, r_value, matched, line, r_err_str);
		if (matched) {
			return err;
		}
		return variant_parser_error(r_err_str, vformat("Unexpected identifier '%s'", id));
	}
	return OK;
}

static Error variant_parser_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	switch (token.type) {
		case VariantParser::TK_CURLY_BRACKET_OPEN: {
			Error err = variant_parser_check_depth(p_depth, r_err_str);
			if (err != OK) {
				return err;
			}
			Dictionary d;
			err = VariantParser::_parse_dictionary(d, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
			if (err != OK) {
				return err;
			}
			value = d;
			return OK;
		}
		case VariantParser::TK_BRACKET_OPEN: {
			Error err = variant_parser_check_depth(p_depth, r_err_str);
			if (err != OK) {
				return err;
			}
			Array a;
			err = VariantParser::_parse_array(a, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
			if (err != OK) {
				return err;
			}
			value = a;
			return OK;
		}
		case VariantParser::TK_STRING:
		case VariantParser::TK_STRING_NAME:
		case VariantParser::TK_NUMBER:
		case VariantParser::TK_COLOR: {
			value = token.value;
			return OK;
		}
		case VariantParser::TK_IDENTIFIER: {
			Variant result;
			const Error err = variant_parser_identifier(token, result, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
			if (err == OK) {
				value = std::move(result);
			}
			return err;
		}
		default:
			return variant_parser_error(r_err_str, vformat("Expected value, got '%s'", VariantParser::tk_name[token.type]));
	}
}

Error VariantParser::parse_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects) {
	return variant_parser_value(token, value, p_stream, line, r_err_str, p_res_parser, p_allow_objects, 0);
}

Error VariantParser::_parse_array(Array &array, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	Token token;
	bool need_comma = false;
	while (true) {
		if (p_stream->is_eof()) {
			return variant_parser_error(r_err_str, "Unexpected EOF while parsing array", ERR_FILE_CORRUPT);
		}
		Error err = get_token(p_stream, token, line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type == TK_BRACKET_CLOSE) {
			return OK;
		}
		if (need_comma) {
			if (token.type != TK_COMMA) {
				return variant_parser_error(r_err_str, "Expected ','");
			}
			need_comma = false;
			continue;
		}
		Variant v;
		err = variant_parser_value(token, v, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
		if (err != OK) {
			return err;
		}
		array.push_back(v);
		need_comma = true;
	}
}

Error VariantParser::_parse_dictionary(Dictionary &object, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	Token token;
	bool need_comma = false;
	while (true) {
		if (p_stream->is_eof()) {
			return variant_parser_error(r_err_str, "Unexpected EOF while parsing dictionary", ERR_FILE_CORRUPT);
		}
		Error err = get_token(p_stream, token, line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type == TK_CURLY_BRACKET_CLOSE) {
			return OK;
		}
		if (need_comma) {
			if (token.type != TK_COMMA) {
				return variant_parser_error(r_err_str, "Expected '}' or ','");
			}
			need_comma = false;
			continue;
		}

		Variant key;
		err = variant_parser_value(token, key, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
		if (err != OK) {
			return err;
		}
		if (!variant_parser_expect(p_stream, token, line, r_err_str, TK_COLON)) {
			return variant_parser_error(r_err_str, "Expected ':'");
		}

		err = get_token(p_stream, token, line, r_err_str);
		if (err != OK) {
			return err;
		}
		Variant v;
		err = variant_parser_value(token, v, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
		// A value whose dependencies are missing keeps its key, with the value left empty.
		if (err != OK && err != ERR_FILE_MISSING_DEPENDENCIES) {
			return err;
		}
		object[key] = std::move(v);
		need_comma = true;
	}
}

Error VariantParser::parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line, ResourceParser *p_res_parser, bool p_allow_objects) {
	Token token;
	const Error err = get_token(p_stream, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}
	if (token.type == TK_EOF) {
		return ERR_FILE_EOF;
	}
	return variant_parser_value(token, r_ret, p_stream, r_err_line, r_err_str, p_res_parser, p_allow_objects, 0);
}
