// The JSON reader, the JSON resource with its script methods, and the ".json" loader and saver.

#include "core/io/json.h"

#include "core/io/atomic_file_writer.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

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

// The exact powers of ten a double holds; scaling by them rounds like the general reader.
const double json_exact_powers_of_ten[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

// Reads the number that starts at p_str (a "-" or a digit). Plain decimals of up to 18 significant
// digits whose scale is an exact power of ten are computed here exactly as the engine's float reader
// computes them; anything else (an exponent, more digits) goes to that reader.
double json_read_number(const char32_t *p_str, const char32_t **r_end) {
	const char32_t *p = p_str;
	const bool negative = *p == '-';
	if (negative) {
		p++;
	}
	const char32_t *digits = p;
	int point = -1;
	int size = 0;
	for (;; size++) {
		const char32_t c = p[size];
		if (c < '0' || c > '9') {
			if (c != '.' || point >= 0) {
				break;
			}
			point = size;
		}
	}
	const char32_t after = p[size];
	int mantissa = point < 0 ? size : size - 1;
	if (mantissa == 0 || after == 'e' || after == 'E' || size > 40) {
		return String::to_float(p_str, r_end);
	}
	if (point < 0) {
		point = size;
	}
	// Leading zeros only move the point.
	int leading_zeros = 0;
	int k = 0;
	while (leading_zeros < mantissa && (digits[k] == '0' || digits[k] == '.')) {
		if (digits[k] == '0') {
			leading_zeros++;
		}
		k++;
	}
	const int significant = mantissa - leading_zeros;
	const int exponent = point - leading_zeros - significant;
	if (significant > 18 || exponent < -22 || exponent > 22) {
		return String::to_float(p_str, r_end);
	}
	int32_t high = 0;
	int32_t low = 0;
	for (int used = significant; used > 0; used--) {
		char32_t c = digits[k++];
		if (c == '.') {
			c = digits[k++];
		}
		if (used > 9) {
			high = 10 * high + int32_t(c - '0');
		} else {
			low = 10 * low + int32_t(c - '0');
		}
	}
	double fraction = (1.0e9 * high) + low;
	if (fraction != 0.0) {
		if (exponent < 0) {
			fraction /= json_exact_powers_of_ten[-exponent];
		} else {
			fraction *= json_exact_powers_of_ten[exponent];
		}
	}
	*r_end = digits + size;
	return negative ? -fraction : fraction;
}

// The elements of the arrays being read, innermost last. Kept per thread between texts so that reading
// does not allocate and free it each time; a large one is let go after its text.
thread_local LocalVector<Variant> json_pending;
const uint32_t JSON_PENDING_KEPT = 4096;

// One pass over a text. Elements of the arrays being read wait on one shared stack, so that each array
// is made once at its final size. Keys repeated within the text share one String, so a document of
// many like objects holds (and frees) each key's text once.
struct JSONReader {
	const char32_t *str = nullptr;
	int len = 0;
	int index = 0;
	int &line;
	String &err_str;
	LocalVector<Variant> &pending = json_pending;
	const uint32_t pending_base = json_pending.size();
	HashSet<String> keys;

	JSON::TokenType token = JSON::TOKEN_EOF;
	// The text of a string or the float of a number.
	Variant token_value;
	// The span of an identifier.
	int word_start = 0;
	int word_length = 0;

	JSONReader(const String &p_json, int &r_line, String &r_err_str) :
			str(p_json.get_data()), line(r_line), err_str(r_err_str) {
		// Texts past 2^31 code points are out of reach of the int positions; they read as far as those go.
		len = int(MIN(p_json.length(), int64_t(INT32_MAX)));
	}
	~JSONReader() {
		// A failed read leaves its elements behind.
		pending.resize(pending_base);
		if (pending_base == 0 && pending.get_capacity() > JSON_PENDING_KEPT) {
			pending = LocalVector<Variant>();
		}
	}

	Error next_token();
	Error parse_value(Variant &r_value, int p_depth);
	Error parse_array(Array &r_array, int p_depth);
	Error parse_object(Dictionary &r_object, int p_depth);
};

Error JSONReader::next_token() {
	if (len <= 0) {
		err_str = "Unknown error getting token";
		return ERR_PARSE_ERROR;
	}
	while (true) {
		const char32_t c = str[index];
		switch (c) {
			case 0:
				token = JSON::TOKEN_EOF;
				return OK;
			case '\n':
				line++;
				index++;
				continue;
			case '{':
				token = JSON::TOKEN_BRACE_OPEN;
				index++;
				return OK;
			case '}':
				token = JSON::TOKEN_BRACE_CLOSE;
				index++;
				return OK;
			case '[':
				token = JSON::TOKEN_BRACKET_OPEN;
				index++;
				return OK;
			case ']':
				token = JSON::TOKEN_BRACKET_CLOSE;
				index++;
				return OK;
			case ':':
				token = JSON::TOKEN_COLON;
				index++;
				return OK;
			case ',':
				token = JSON::TOKEN_COMMA;
				index++;
				return OK;
			case '"': {
				index++;
				// Read straight into the token's own string, so the text is never copied or counted again.
				if (token_value.get_type() != Variant::STRING) {
					token_value = String();
				}
				const Error err = json_read_string(str, index, line, *VariantInternal::get_string(&token_value), err_str);
				if (err != OK) {
					return err;
				}
				token = JSON::TOKEN_STRING;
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
			const char32_t *end = str + index;
			const double number = json_read_number(str + index, &end);
			index += int(end - (str + index));
			token = JSON::TOKEN_NUMBER;
			token_value = number;
			return OK;
		}
		if (json_is_ascii_letter(c)) {
			int end = index;
			while (json_is_ascii_letter(str[end])) {
				end++;
			}
			word_start = index;
			word_length = end - index;
			index = end;
			token = JSON::TOKEN_IDENTIFIER;
			return OK;
		}
		err_str = "Unexpected character";
		return ERR_PARSE_ERROR;
	}
}

_FORCE_INLINE_ bool json_word_is(const char32_t *p_word, int p_length, const char *p_text) {
	int i = 0;
	for (; i < p_length; i++) {
		if (p_text[i] == 0 || p_word[i] != char32_t(p_text[i])) {
			return false;
		}
	}
	return p_text[i] == 0;
}

Error JSONReader::parse_value(Variant &r_value, int p_depth) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}
	switch (token) {
		case JSON::TOKEN_BRACE_OPEN: {
			Dictionary d;
			const Error err = parse_object(d, p_depth + 1);
			if (err != OK) {
				return err;
			}
			r_value = std::move(d);
			return OK;
		}
		case JSON::TOKEN_BRACKET_OPEN: {
			Array a;
			const Error err = parse_array(a, p_depth + 1);
			if (err != OK) {
				return err;
			}
			r_value = std::move(a);
			return OK;
		}
		case JSON::TOKEN_IDENTIFIER: {
			const char32_t *word = str + word_start;
			if (json_word_is(word, word_length, "true")) {
				r_value = true;
			} else if (json_word_is(word, word_length, "false")) {
				r_value = false;
			} else if (json_word_is(word, word_length, "null")) {
				r_value = Variant();
			} else {
				String id;
				id.copy_from_unchecked(word, word_length);
				err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case JSON::TOKEN_STRING:
		case JSON::TOKEN_NUMBER:
			r_value = std::move(token_value);
			return OK;
		default:
			err_str = vformat("Expected value, got '%s'", String(JSON::tk_name[token]));
			return ERR_PARSE_ERROR;
	}
}

Error JSONReader::parse_array(Array &r_array, int p_depth) {
	const uint32_t first = pending.size();
	bool need_comma = false;
	while (index < len) {
		Error err = next_token();
		if (err != OK) {
			return err;
		}
		if (token == JSON::TOKEN_BRACKET_CLOSE) {
			const uint32_t count = pending.size() - first;
			if (count > 0) {
				if (r_array.resize(int(count)) != OK) {
					err_str = "Out of memory";
					return ERR_OUT_OF_MEMORY;
				}
				Variant *elements = &*r_array.begin();
				for (uint32_t i = 0; i < count; i++) {
					elements[i] = std::move(pending[first + i]);
				}
				pending.resize(first);
			}
			return OK;
		}
		if (need_comma) {
			if (token != JSON::TOKEN_COMMA) {
				err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}
		// The value is read aside: an inner array pushes onto the same stack and may move it.
		Variant v;
		err = parse_value(v, p_depth);
		if (err != OK) {
			return err;
		}
		pending.resize(pending.size() + 1);
		pending[pending.size() - 1] = std::move(v);
		need_comma = true;
	}
	err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error JSONReader::parse_object(Dictionary &r_object, int p_depth) {
	Variant key;
	bool need_comma = false;
	while (index < len) {
		Error err = next_token();
		if (err != OK) {
			return err;
		}
		if (token == JSON::TOKEN_BRACE_CLOSE) {
			return OK;
		}
		if (need_comma) {
			if (token != JSON::TOKEN_COMMA) {
				err_str = "Expected '}' or ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}
		if (token != JSON::TOKEN_STRING) {
			err_str = "Expected key";
			return ERR_PARSE_ERROR;
		}
		const String &text = *VariantInternal::get_string(&token_value);
		if (const HashSet<String>::Iterator known = keys.find(text)) {
			key = *known;
		} else {
			keys.insert(text);
			key = std::move(token_value);
		}
		err = next_token();
		if (err != OK) {
			return err;
		}
		if (token != JSON::TOKEN_COLON) {
			err_str = "Expected ':'";
			return ERR_PARSE_ERROR;
		}
		if (index >= len) {
			break;
		}
		err = next_token();
		if (err != OK) {
			return err;
		}
		Variant v;
		err = parse_value(v, p_depth);
		if (err != OK) {
			return err;
		}
		// A repeated key takes the new value in the place of the first.
		r_object[key] = std::move(v);
		need_comma = true;
	}
	err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

} // namespace

Error JSON::_parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line) {
	r_err_line = 0;
	JSONReader reader(p_json, r_err_line, r_err_str);
	Error err = reader.next_token();
	if (err != OK) {
		return err;
	}
	err = reader.parse_value(r_ret, 0);
	if (err != OK) {
		return err;
	}
	if (reader.index < reader.len) {
		// Only white space may follow the value; a zero code point ends the text early.
		err = reader.next_token();
		if (err != OK || reader.token != TOKEN_EOF) {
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

	String source = json->get_parsed_text();
	if (source.is_empty()) {
		// Past the nesting limit the writer leaves a bare "..." that no reader accepts: such a file could
		// not be loaded again, so it is not written.
		HashSet<uint64_t> markers;
		bool too_deep = false;
		source = JSON::_stringify(json->get_data(), "\t", 0, false, markers, true, &too_deep);
		ERR_FAIL_COND_V_MSG(too_deep, ERR_INVALID_DATA, vformat("Cannot save json '%s': its data is nested too deeply to be read back.", p_path));
	}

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
