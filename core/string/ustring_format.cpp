#include "core/error/error_macros.h"
#include "core/math/vector4.h"
#include "core/object/object.h"
#include "core/string/translation_server.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cmath>
#include <cstring>

// Formatting of String: the engine's printf (sprintf) over an Array of values, the keyed
// substitution (format), the fillers that pad a text or a number text to a width or a decimal count,
// the byte-size display and the short number-to-text functions. Every filler sizes its result once,
// in 64 bits, and refuses (with a report) a result that would pass the largest length that the
// 32-bit positions of the String interface can address.

static constexpr int64_t _USTR_FORMAT_MAX_LENGTH = INT32_MAX;

// p_str with p_count copies of p_fill inserted at p_at, built in one allocation. A count below 1
// or an empty fill gives p_str unchanged.
static String _ustr_format_fill(const String &p_str, int64_t p_at, const String &p_fill, int64_t p_count) {
	const int64_t fill_length = p_fill.length();
	if (p_count < 1 || fill_length == 0) {
		return p_str;
	}
	const int64_t length = p_str.length();
	// The count is below 2^32 and so is the fill length, so the product cannot overflow 64 bits.
	const int64_t new_length = length + fill_length * p_count;
	ERR_FAIL_COND_V_MSG(new_length > _USTR_FORMAT_MAX_LENGTH, p_str, "The padded text would be too long.");
	String result;
	if (result.resize(new_length + 1) != OK) {
		return p_str;
	}
	const char32_t *src = p_str.get_data();
	char32_t *dst = result.ptrw();
	memcpy(dst, src, (size_t)p_at * sizeof(char32_t));
	char32_t *fill_dst = dst + p_at;
	if (fill_length == 1) {
		const char32_t fill = p_fill[0];
		for (int64_t i = 0; i < p_count; i++) {
			fill_dst[i] = fill;
		}
	} else {
		for (int64_t i = 0; i < p_count; i++) {
			memcpy(fill_dst + i * fill_length, p_fill.ptr(), (size_t)fill_length * sizeof(char32_t));
		}
	}
	memcpy(fill_dst + p_count * fill_length, src + p_at, (size_t)(length - p_at) * sizeof(char32_t));
	dst[new_length] = 0;
	return result;
}

String String::lpad(int p_min_length, const String &p_character) const {
	return _ustr_format_fill(*this, 0, p_character, (int64_t)p_min_length - length());
}

String String::rpad(int p_min_length, const String &p_character) const {
	return _ustr_format_fill(*this, length(), p_character, (int64_t)p_min_length - length());
}

String String::pad_decimals(int p_digits) const {
	static const String zero = "0";
	const int point = find_char('.');
	if (point == -1) {
		if (p_digits < 1) {
			return *this;
		}
		return _ustr_format_fill(*this + ".", length() + 1, zero, p_digits);
	}
	if (p_digits < 1) {
		return left(point);
	}
	const int64_t decimals = length() - point - 1;
	if (decimals > p_digits) {
		return left(point + 1 + p_digits);
	}
	return _ustr_format_fill(*this, length(), zero, p_digits - decimals);
}

String String::pad_zeros(int p_digits) const {
	static const String zero = "0";
	const int point = find_char('.');
	const int64_t end = point == -1 ? length() : point;
	if (end == 0) {
		return *this;
	}
	const char32_t *src = ptr();
	int64_t begin = 0;
	while (begin < end && !(src[begin] >= '0' && src[begin] <= '9')) {
		begin++;
	}
	return _ustr_format_fill(*this, begin, zero, (int64_t)p_digits - (end - begin));
}

String String::humanize_size(uint64_t p_size) {
	static const char *const units[] = { "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
	// The unit is the largest power of 1024 strictly below the size, so exactly 1024 bytes stay
	// in bytes and 1024 KiB in kibibytes.
	int magnitude = 0;
	while (magnitude < 6 && (uint64_t(1) << (10 * (magnitude + 1))) < p_size) {
		magnitude++;
	}
	if (magnitude == 0) {
		return uitos(p_size) + " " + RTR("B");
	}
	const int shift = 10 * magnitude;
	const uint64_t whole = p_size >> shift;
	const int decimals = whole < 100 ? 2 : (whole < 1024 ? 1 : 0);
	return num((double)p_size / (double)(uint64_t(1) << shift), -1).pad_decimals(decimals) + " " + RTR(units[magnitude - 1]);
}

String rtos(double p_val) {
	return String::num(p_val, -1);
}

String rtoss(double p_val) {
	return String::num_scientific(p_val);
}

String uitos(uint64_t p_val) {
	return String::num_uint64(p_val);
}

String RTR(const String &p_text, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		return p_text;
	}
	// The editor's own translation wins; without one the text goes through the main domain.
	const String tool_text = server->tool_translate(p_text, p_context);
	if (!tool_text.is_empty() && tool_text != p_text) {
		return tool_text;
	}
	return server->translate(p_text, p_context);
}

// A field may be no wider, and a number have no more decimals, than this. Widths and precisions come
// from script texts and values; without a bound one short format could ask for gigabytes.
static constexpr int64_t _USTR_FORMAT_MAX_FIELD = 1048576;

// Whether a width or precision stays within the bound; reports the refusal otherwise. Negative sizes
// come only from "*" and pad nothing, but digits that follow one may still push it past the bound.
static bool _ustr_format_field_size_allowed(int64_t p_size) {
	ERR_FAIL_COND_V_MSG(p_size > _USTR_FORMAT_MAX_FIELD || p_size < -_USTR_FORMAT_MAX_FIELD, false, "A format field width or precision is larger than " + itos(_USTR_FORMAT_MAX_FIELD) + ".");
	return true;
}

// Takes one more digit into a width or precision; false when the result would pass the bound.
static bool _ustr_format_add_digit(int32_t &r_value, char32_t p_digit) {
	const int64_t next = (int64_t)r_value * 10 + (int64_t)(p_digit - '0');
	if (!_ustr_format_field_size_allowed(next)) {
		return false;
	}
	r_value = (int32_t)next;
	return true;
}

// The sign rule of the number fields: pad the digits to the width (less one for a sign) and put
// the sign at the start when zero-filling or left-justified, otherwise right before the digits.
static String _ustr_format_signed_field(const String &p_digits, bool p_negative, bool p_show_sign, int64_t p_width, bool p_left_justified, bool p_sign_first, const String &p_fill) {
	static const String minus = "-";
	static const String plus = "+";
	const bool has_sign = p_negative || p_show_sign;
	const int64_t field_width = has_sign ? p_width - 1 : p_width;
	const int64_t digits_length = p_digits.length();
	const int64_t fill_count = field_width - digits_length;
	if (p_left_justified) {
		const String field = _ustr_format_fill(p_digits, digits_length, p_fill, fill_count);
		return has_sign ? field.insert(0, p_negative ? minus : plus) : field;
	}
	const String field = _ustr_format_fill(p_digits, 0, p_fill, fill_count);
	if (!has_sign) {
		return field;
	}
	return field.insert(p_sign_first ? 0 : (int)(field.length() - digits_length), p_negative ? minus : plus);
}

// The digits of a fixed-point number: p_decimals decimals exactly when it is finite.
static String _ustr_format_fixed_digits(double p_magnitude, int p_decimals) {
	const String digits = String::num(p_magnitude, p_decimals);
	return std::isfinite(p_magnitude) ? digits.pad_decimals(p_decimals) : digits;
}

// Appends p_field to the output; false (with a report) when the output would pass the largest
// length that String positions address, or when growing it failed, so that sprintf never hands back
// a cut text as a success.
static bool _ustr_format_append(String &r_formatted, const String &p_field) {
	const int64_t expected = (int64_t)r_formatted.length() + p_field.length();
	ERR_FAIL_COND_V_MSG(expected > _USTR_FORMAT_MAX_LENGTH, false, "The formatted text would be too long.");
	r_formatted += p_field;
	return r_formatted.length() == expected;
}

static bool _ustr_format_append(String &r_formatted, char32_t p_char) {
	const int64_t expected = (int64_t)r_formatted.length() + 1;
	ERR_FAIL_COND_V_MSG(expected > _USTR_FORMAT_MAX_LENGTH, false, "The formatted text would be too long.");
	r_formatted += p_char;
	return r_formatted.length() == expected;
}

static bool _ustr_format_takes_value(char32_t p_char) {
	switch (p_char) {
		case 'd':
		case 'o':
		case 'x':
		case 'X':
		case 'f':
		case 'v':
		case 's':
		case 'c':
		case '*':
			return true;
		default:
			return false;
	}
}

static bool _ustr_format_is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

static int _ustr_format_vector_size(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
			return 2;
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
			return 3;
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return 4;
		default:
			return 0;
	}
}

String String::sprintf(const Array &p_values, bool *r_error) const {
	static const String fill_zero = "0";
	static const String fill_space = " ";

	if (r_error) {
		*r_error = true;
	}
	const int value_count = p_values.size();
	String formatted;
	int value_index = 0;
	bool in_format = false;
	int32_t min_chars = 0;
	int32_t min_decimals = 0;
	bool in_decimals = false;
	bool pad_with_zeros = false;
	bool left_justified = false;
	bool show_sign = false;
	bool as_unsigned = false;

	for (const char32_t *c = get_data(); *c; c++) {
		if (!in_format) {
			if (*c == '%') {
				in_format = true;
				min_chars = 0;
				min_decimals = 6;
				in_decimals = false;
				pad_with_zeros = false;
				left_justified = false;
				show_sign = false;
				as_unsigned = false;
			} else if (!_ustr_format_append(formatted, *c)) {
				return "unsupported format character";
			}
			continue;
		}

		// Every conversion that takes a value finds it here.
		const Variant *value = nullptr;
		if (_ustr_format_takes_value(*c)) {
			if (value_index >= value_count) {
				return "not enough arguments for format string";
			}
			value = &p_values[value_index];
		}

		switch (*c) {
			case '%': {
				if (!_ustr_format_append(formatted, *c)) {
					return "unsupported format character";
				}
				in_format = false;
			} break;
			case 'd':
			case 'o':
			case 'x':
			case 'X': {
				if (!_ustr_format_is_number(*value)) {
					return "a number is required";
				}
				const int64_t number = *value;
				const int base = *c == 'd' ? 10 : (*c == 'o' ? 8 : 16);
				const bool upper_case = *c == 'X';
				String digits;
				if (as_unsigned) {
					uint64_t pattern = (uint64_t)number;
					// A negative 32-bit value shows as the 32-bit pattern in hexadecimal only.
					if (base == 16 && number < 0 && number >= INT32_MIN) {
						pattern &= 0xFFFFFFFFu;
					}
					digits = String::num_uint64(pattern, base, upper_case);
				} else {
					// The magnitude as unsigned, so that the smallest 64-bit value has one too.
					const uint64_t magnitude = number < 0 ? 0 - (uint64_t)number : (uint64_t)number;
					digits = String::num_uint64(magnitude, base, upper_case);
				}
				const bool negative = number < 0 && !as_unsigned;
				if (!_ustr_format_append(formatted, _ustr_format_signed_field(digits, negative, show_sign, min_chars, left_justified, pad_with_zeros, pad_with_zeros ? fill_zero : fill_space))) {
					return "unsupported format character";
				}
				value_index++;
				in_format = false;
			} break;
			case 'f': {
				if (!_ustr_format_is_number(*value)) {
					return "a number is required";
				}
				const double number = *value;
				const bool finite = std::isfinite(number);
				const String digits = _ustr_format_fixed_digits(std::fabs(number), min_decimals);
				// Infinities and NaN are never zero-filled, but a zero flag still puts their sign first.
				if (!_ustr_format_append(formatted, _ustr_format_signed_field(digits, std::signbit(number), show_sign, min_chars, left_justified, pad_with_zeros, pad_with_zeros && finite ? fill_zero : fill_space))) {
					return "unsupported format character";
				}
				value_index++;
				in_format = false;
			} break;
			case 'v': {
				const int count = _ustr_format_vector_size(value->get_type());
				if (count == 0) {
					return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
				}
				const Vector4 vector = *value;
				// Four components within the field bound stay far below the length limit.
				String field = "(";
				for (int i = 0; i < count; i++) {
					const float component = vector[i];
					const bool finite = std::isfinite(component);
					const String digits = _ustr_format_fixed_digits(std::fabs((double)component), min_decimals);
					// Only a component below zero has a sign, so -0.0 shows none and "+" never shows.
					field += _ustr_format_signed_field(digits, component < 0, false, min_chars, left_justified, pad_with_zeros, pad_with_zeros && finite ? fill_zero : fill_space);
					if (i < count - 1) {
						field += ", ";
					}
				}
				field += ")";
				if (!_ustr_format_append(formatted, field)) {
					return "unsupported format character";
				}
				value_index++;
				in_format = false;
			} break;
			case 's': {
				const String text = *value;
				if (!_ustr_format_append(formatted, _ustr_format_fill(text, left_justified ? text.length() : 0, fill_space, (int64_t)min_chars - text.length()))) {
					return "unsupported format character";
				}
				value_index++;
				in_format = false;
			} break;
			case 'c': {
				String character;
				if (_ustr_format_is_number(*value)) {
					// Read in 64 bits, so that a code beyond 32 bits is refused rather than cut down.
					const int64_t code = *value;
					if (code < 0) {
						return "unsigned integer is lower than minimum";
					}
					if (code >= 0xD800 && code <= 0xDFFF) {
						return "unsigned integer is invalid Unicode character";
					}
					if (code > 0x10FFFF) {
						return "unsigned integer is greater than maximum";
					}
					character = chr((char32_t)code);
				} else {
					if (value->get_type() == Variant::STRING) {
						character = *value;
					}
					if (character.length() != 1) {
						return "%c requires number or single-character string";
					}
				}
				if (!_ustr_format_append(formatted, _ustr_format_fill(character, left_justified ? character.length() : 0, fill_space, (int64_t)min_chars - character.length()))) {
					return "unsupported format character";
				}
				value_index++;
				in_format = false;
			} break;
			case '0':
			case '1':
			case '2':
			case '3':
			case '4':
			case '5':
			case '6':
			case '7':
			case '8':
			case '9': {
				if (in_decimals) {
					if (!_ustr_format_add_digit(min_decimals, *c)) {
						return "unsupported format character";
					}
				} else if (*c == '0' && min_chars == 0) {
					if (left_justified) {
						WARN_PRINT("'0' flag ignored with '-' flag in string format");
					} else {
						pad_with_zeros = true;
					}
				} else if (!_ustr_format_add_digit(min_chars, *c)) {
					return "unsupported format character";
				}
			} break;
			case '.': {
				if (in_decimals) {
					return "too many decimal points in format";
				}
				in_decimals = true;
				min_decimals = 0;
			} break;
			case '-': {
				left_justified = true;
			} break;
			case '+': {
				show_sign = true;
			} break;
			case 'u': {
				as_unsigned = true;
			} break;
			case '*': {
				const bool is_vector = _ustr_format_vector_size(value->get_type()) != 0;
				if (!_ustr_format_is_number(*value) && !is_vector) {
					return "* wants number or vector";
				}
				// Read in 64 bits, so that a size beyond 32 bits meets the bound rather than being cut down.
				// A negative size pads nothing, so only the upper bound applies; a very negative one is
				// held at the bound, where it still pads nothing.
				const int64_t size = is_vector ? 0 : MAX((int64_t)*value, -_USTR_FORMAT_MAX_FIELD);
				if (size > 0 && !_ustr_format_field_size_allowed(size)) {
					return "unsupported format character";
				}
				if (in_decimals) {
					min_decimals = (int32_t)size;
				} else {
					min_chars = (int32_t)size;
				}
				value_index++;
			} break;
			default: {
				return "unsupported format character";
			}
		}
	}

	if (in_format) {
		return "incomplete format";
	}
	if (value_index != value_count) {
		return "not all arguments converted during string formatting";
	}
	if (r_error) {
		*r_error = false;
	}
	return formatted;
}

String String::format(const Variant &p_values, const String &p_placeholder) const {
	String new_string = *this;
	const bool placeholder_has_key = p_placeholder.find_char('_') != -1;

	switch (p_values.get_type()) {
		case Variant::OBJECT: {
			const Object *obj = p_values.get_validated_object();
			ERR_FAIL_NULL_V(obj, new_string);
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
				const String &name = E->get().name;
				const String value = obj->get(name);
				new_string = new_string.replace(p_placeholder.replace("_", name), value);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_values;
			List<Variant> keys;
			dictionary.get_key_list(&keys);
			for (const List<Variant>::Element *E = keys.front(); E; E = E->next()) {
				const String key = E->get();
				const String value = dictionary[E->get()];
				new_string = new_string.replace(p_placeholder.replace("_", key), value);
			}
		} break;
		case Variant::ARRAY: {
			const Array values = p_values;
			for (int i = 0; i < values.size(); i++) {
				const Variant &element = values[i];
				if (element.get_type() == Variant::ARRAY) {
					const Array pair = element;
					if (pair.size() != 2) {
						ERR_PRINT("STRING.format Inner Array size != 2 ");
						continue;
					}
					const String key = pair[0];
					const String value = pair[1];
					new_string = new_string.replace(p_placeholder.replace("_", key), value);
					continue;
				}
				const String value = element;
				if (placeholder_has_key) {
					new_string = new_string.replace(p_placeholder.replace("_", itos(i)), value);
				} else {
					new_string = new_string.replace_first(p_placeholder, value);
				}
			}
		} break;
		default: {
			ERR_PRINT("Invalid type: use Array, Dictionary or Object.");
		} break;
	}
	return new_string;
}
