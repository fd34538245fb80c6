// The JSON reader, the JSON resource with its script methods, and the ".json" loader and saver.

#include "core/io/json.h"

#include "core/io/atomic_file_writer.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/templates/local_vector.h"

const char *JSON::tk_name[TOKEN_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

namespace {

_FORCE_INLINE_ bool json_is_ascii_letter(char32_t p_c) {
	return (p_c >= 'A' && p_c <= 'Z') || (p_c >= 'a' && p_c <= 'z');
}

_FORCE_INLINE_ int json_hex_value(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return int(p_c - '0');
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return int(p_c - 'a') + 10;
	}
	if (p_c >= 'A' && p_c <= 'F') {
		return int(p_c - 'A') + 10;
	}
	return -1;
}

// Reads the four hexadecimal digits of a backslash-u escape that start at p_str[index].
Error json_read_hex4(const char32_t *p_str, int &index, char32_t &r_value, String &r_err_str) {
	char32_t value = 0;
	for (int j = 0; j < 4; j++) {
		const char32_t c = p_str[index + j];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		const int digit = json_hex_value(c);
		if (digit < 0) {
			r_err_str = "Malformed hex constant in string";
			return ERR_PARSE_ERROR;
		}
		value = (value << 4) | char32_t(digit);
	}
	index += 4;
	r_value = value;
	return OK;
}

// Reads a string after its opening quote. Runs without escapes are copied whole; an escape sends the
// rest of the string through a buffer. Line feeds stay in the text and count as lines.
Error json_read_string(const char32_t *p_str, int &index, int &line, String &r_text, String &r_err_str) {
	const int start = index;
	int i = index;
	while (true) {
		const char32_t c = p_str[i];
		if (c == '"') {
			r_text.copy_from_unchecked(p_str + start, i - start);
			index = i + 1;
			return OK;
		}
		if (c == 0) {
			index = i;
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (c == '\\') {
			break;
		}
		if (c == '\n') {
			line++;
		}
		i++;
	}

	LocalVector<char32_t> buffer;
	buffer.reserve(uint32_t(i - start) + 16);
	for (int k = start; k < i; k++) {
		buffer.push_back(p_str[k]);
	}
	while (true) {
		char32_t c = p_str[i];
		if (c == 0) {
			index = i;
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (c == '"') {
			i++;
			break;
		}
		if (c != '\\') {
			if (c == '\n') {
				line++;
			}
			buffer.push_back(c);
			i++;
			continue;
		}

		i++;
		const char32_t next = p_str[i];
		char32_t res = 0;
		switch (next) {
			case 0:
				index = i;
				r_err_str = "Unterminated string";
				return ERR_PARSE_ERROR;
			case '"':
			case '\\':
			case '/':
				res = next;
				break;
			case 'b':
				res = 8;
				break;
			case 'f':
				res = 12;
				break;
			case 'n':
				res = 10;
				break;
			case 'r':
				res = 13;
				break;
			case 't':
				res = 9;
				break;
			case 'u': {
				i++;
				Error err = json_read_hex4(p_str, i, res, r_err_str);
				if (err != OK) {
					index = i;
					return err;
				}
				if (res >= 0xD800 && res <= 0xDBFF) {
					// A lead surrogate takes the trail surrogate of the escape right after it.
					if (p_str[i] != '\\' || p_str[i + 1] != 'u') {
						index = i;
						r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
						return ERR_PARSE_ERROR;
					}
					i += 2;
					char32_t trail = 0;
					err = json_read_hex4(p_str, i, trail, r_err_str);
					if (err != OK) {
						index = i;
						return err;
					}
					if (trail < 0xDC00 || trail > 0xDFFF) {
						index = i;
						r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
						return ERR_PARSE_ERROR;
					}
					res = 0x10000 + ((res - 0xD800) << 10) + (trail - 0xDC00);
				} else if (res >= 0xDC00 && res <= 0xDFFF) {
					index = i;
					r_err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
					return ERR_PARSE_ERROR;
				}
				// The escape already moved past its digits.
				if (res != 0) {
					buffer.push_back(res);
				}
				continue;
			}
			default:
				index = i;
				r_err_str = "Invalid escape sequence";
				return ERR_PARSE_ERROR;
		}
		buffer.push_back(res);
		i++;
	}
	r_text.copy_from_unchecked(buffer.ptr(), buffer.size());
	index = i;
	return OK;
}

} // namespace

Error JSON::_get_token(const char32_t *p_str, int &index, int p_len, Token &r_token, int &line, String &r_err_str) {
	if (p_len <= 0) {
		r_err_str = "Unknown error getting token";
		return ERR_PARSE_ERROR;
	}
	while (true) {
		const char32_t c = p_str[index];
		switch (c) {
			case 0:
				r_token.type = TOKEN_EOF;
				r_token.value = Variant();
				return OK;
			case '\n':
				line++;
				index++;
				continue;
			case '{':
				r_token.type = TOKEN_BRACE_OPEN;
				index++;
				return OK;
			case '}':
				r_token.type = TOKEN_BRACE_CLOSE;
				index++;
				return OK;
			case '[':
				r_token.type = TOKEN_BRACKET_OPEN;
				index++;
				return OK;
			case ']':
				r_token.type = TOKEN_BRACKET_CLOSE;
				index++;
				return OK;
			case ':':
				r_token.type = TOKEN_COLON;
				index++;
				return OK;
			case ',':
				r_token.type = TOKEN_COMMA;
				index++;
				return OK;
			case '"': {
				index++;
				String text;
				const Error err = json_read_string(p_str, index, line, text, r_err_str);
				if (err != OK) {
					return err;
				}
				r_token.type = TOKEN_STRING;
				r_token.value = std::move(text);
				return OK;
			}
			default:
				break;
		}
		if (c < 33) {
			index++;
			continue;
		}
		if (c == '-' || (c >= '0' && c <= '9')) {
			// A sign with no digit after it consumes nothing; the next token then starts at the same
			// "-" and the text always ends in a syntax error, never in a loop.
			const char32_t *end = p_str + index;
			const double number = String::to_float(p_str + index, &end);
			index += int(end - (p_str + index));
			r_token.type = TOKEN_NUMBER;
			r_token.value = number;
			return OK;
		}
		if (json_is_ascii_letter(c)) {
			int end = index;
			while (json_is_ascii_letter(p_str[end])) {
				end++;
			}
			String word;
			word.copy_from_unchecked(p_str + index, end - index);
			index = end;
			r_token.type = TOKEN_IDENTIFIER;
			r_token.value = std::move(word);
			return OK;
		}
		r_err_str = "Unexpected character";
		return ERR_PARSE_ERROR;
	}
}

Error JSON::_parse_value(Variant &value, Token &token, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}
	switch (token.type) {
		case TOKEN_BRACE_OPEN: {
			Dictionary d;
			const Error err = _parse_object(d, p_str, index, p_len, line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			value = std::move(d);
			return OK;
		}
		case TOKEN_BRACKET_OPEN: {
			Array a;
			const Error err = _parse_array(a, p_str, index, p_len, line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			value = std::move(a);
			return OK;
		}
		case TOKEN_IDENTIFIER: {
			const String &id = *VariantInternal::get_string(&token.value);
			if (id == "true") {
				value = true;
			} else if (id == "false") {
				value = false;
			} else if (id == "null") {
				value = Variant();
			} else {
				r_err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case TOKEN_STRING:
		case TOKEN_NUMBER:
			value = std::move(token.value);
			return OK;
		default:
			r_err_str = vformat("Expected value, got '%s'", String(tk_name[token.type]));
			return ERR_PARSE_ERROR;
	}
}

Error JSON::_parse_array(Array &array, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str) {
	Token token;
	bool need_comma = false;
	while (index < p_len) {
		Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type == TOKEN_BRACKET_CLOSE) {
			return OK;
		}
		if (need_comma) {
			if (token.type != TOKEN_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}
		Variant v;
		err = _parse_value(v, token, p_str, index, p_len, line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		array.push_back(v);
		need_comma = true;
	}
	r_err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_object(Dictionary &object, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str) {
	bool at_key = true;
	Variant key;
	Token token;
	bool need_comma = false;
	while (index < p_len) {
		if (at_key) {
			Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type == TOKEN_BRACE_CLOSE) {
				return OK;
			}
			if (need_comma) {
				if (token.type != TOKEN_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				need_comma = false;
				continue;
			}
			if (token.type != TOKEN_STRING) {
				r_err_str = "Expected key";
				return ERR_PARSE_ERROR;
			}
			key = std::move(token.value);
			err = _get_token(p_str, index, p_len, token, line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type != TOKEN_COLON) {
				r_err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			at_key = false;
		} else {
			Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
			if (err != OK) {
				return err;
			}
			Variant v;
			err = _parse_value(v, token, p_str, index, p_len, line, p_depth, r_err_str);
			if (err != OK) {
				return err;
			}
			// A repeated key takes the new value in the place of the first.
			object[key] = std::move(v);
			need_comma = true;
			at_key = true;
		}
	}
	r_err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line) {
	const char32_t *str = p_json.get_data();
	int index = 0;
	// Texts past 2^31 code points are out of reach of the int positions; they read as far as those go.
	const int len = int(MIN(p_json.length(), int64_t(INT32_MAX)));
	r_err_line = 0;

	Token token;
	Error err = _get_token(str, index, len, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}
	err = _parse_value(r_ret, token, str, index, len, r_err_line, 0, r_err_str);
	if (err != OK) {
		return err;
	}
	if (index < len) {
		// Only white space may follow the value; a zero code point ends the text early.
		err = _get_token(str, index, len, token, r_err_line, r_err_str);
		if (err != OK || token.type != TOKEN_EOF) {
			r_err_str = "Expected 'EOF'";
			r_ret = Variant();
			return ERR_PARSE_ERROR;
		}
	}
	return OK;
}

Error JSON::parse(const String &p_json_string, bool p_keep_text) {
	const Error err = _parse_string(p_json_string, data, error_message, error_line);
	if (err == OK) {
		error_line = 0;
	}
	if (p_keep_text) {
		parsed_text = p_json_string;
	}
	return err;
}

Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(p_json_string);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), vformat("Parse JSON failed. Error at line %d: %s", json->get_error_line(), json->get_error_message()));
	return json->get_data();
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	parsed_text = String();
}

void JSON::_bind_methods() {
	ClassDB::bind_static_method("JSON", D_METHOD("stringify", "data", "indent", "sort_keys", "full_precision"), &JSON::stringify, DEFVAL(""), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_static_method("JSON", D_METHOD("parse_string", "json_string"), &JSON::parse_string);
	ClassDB::bind_method(D_METHOD("parse", "json_text", "keep_text"), &JSON::parse, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_data"), &JSON::get_data);
	ClassDB::bind_method(D_METHOD("set_data", "data"), &JSON::set_data);
	ClassDB::bind_method(D_METHOD("get_parsed_text"), &JSON::get_parsed_text);
	ClassDB::bind_method(D_METHOD("get_error_line"), &JSON::get_error_line);
	ClassDB::bind_method(D_METHOD("get_error_message"), &JSON::get_error_message);

	ClassDB::bind_static_method("JSON", D_METHOD("from_native", "variant", "full_objects"), &JSON::from_native, DEFVAL(false));
	ClassDB::bind_static_method("JSON", D_METHOD("to_native", "json", "allow_objects"), &JSON::to_native, DEFVAL(false));

	ADD_PROPERTY(PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}

// The value's JSON text as scripts and the value's own conversion expect it: compact, keys sorted.
String Variant::to_json_string() const {
	return JSON::stringify(*this, "", true, false);
}

/* ResourceFormatLoaderJSON */

Ref<Resource> ResourceFormatLoaderJSON::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	if (!FileAccess::exists(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	}

	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(FileAccess::get_file_as_string(p_path));
	if (err != OK) {
		const String message = "Error parsing JSON file at '" + p_path + "', on line " + itos(json->get_error_line()) + ": " + json->get_error_message();
		if (r_error) {
			*r_error = err;
		}
		ERR_PRINT(message);
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return json;
}

void ResourceFormatLoaderJSON::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("json");
}

bool ResourceFormatLoaderJSON::handles_type(const String &p_type) const {
	return p_type == "JSON";
}

String ResourceFormatLoaderJSON::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "json" ? "JSON" : "";
}

/* ResourceFormatSaverJSON */

Error ResourceFormatSaverJSON::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Ref<JSON> json = p_resource;
	ERR_FAIL_COND_V(json.is_null(), ERR_INVALID_PARAMETER);

	const String source = json->get_parsed_text().is_empty() ? JSON::stringify(json->get_data(), "\t", false, true) : json->get_parsed_text();

	// The text goes to a temporary file that replaces the target only once all of it was written, so a
	// failed save leaves the previous file as it was.
	AtomicFileWriter writer;
	const Error err = writer.open(p_path);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot save json '%s'.", p_path));
	if (!writer.get_file()->store_string(source)) {
		writer.abort();
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, vformat("Failed to write json '%s'; the file is unchanged.", p_path));
	}
	if (writer.commit() != OK) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

void ResourceFormatSaverJSON::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	Ref<JSON> json = p_resource;
	if (json.is_valid()) {
		p_extensions->push_back("json");
	}
}

bool ResourceFormatSaverJSON::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->get_class_name() == "JSON";
}
