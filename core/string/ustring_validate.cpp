#include "core/math/color.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

// Tests that tell whether a text is a valid identifier, number, file name, IP address or HTML
// colour, and the sanitisers that make a text into a valid identifier, file name or node name by
// putting "_" in place of what is not allowed. None of them reports; the sanitisers copy the text
// only when something changes.

static constexpr char32_t _USTR_VALIDATE_INVALID_FILENAME_CHARS[] = { ':', '/', '\\', '?', '*', '"', '|', '%', '<', '>' };
static constexpr char32_t _USTR_VALIDATE_INVALID_NODE_NAME_CHARS[] = { '.', ':', '@', '/', '"', '%' };

template <size_t N>
static bool _ustr_validate_is_one_of(const char32_t (&p_set)[N], char32_t p_char) {
	for (char32_t c : p_set) {
		if (c == p_char) {
			return true;
		}
	}
	return false;
}

// p_text with "_" in place of every code point of p_set, from the first one on; p_text itself
// when it holds none.
template <size_t N>
static String _ustr_validate_replace_chars(const String &p_text, const char32_t (&p_set)[N]) {
	const int64_t len = p_text.length();
	int64_t first = 0;
	while (first < len && !_ustr_validate_is_one_of(p_set, p_text.ptr()[first])) {
		first++;
	}
	if (first == len) {
		return p_text;
	}
	String result = p_text;
	char32_t *dst = result.ptrw();
	for (int64_t i = first; i < len; i++) {
		if (_ustr_validate_is_one_of(p_set, dst[i])) {
			dst[i] = '_';
		}
	}
	return result;
}

bool String::is_valid_ascii_identifier() const {
	const int64_t len = length();
	if (len == 0 || is_digit(ptr()[0])) {
		return false;
	}
	for (int64_t i = 0; i < len; i++) {
		if (!is_ascii_identifier_char(ptr()[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_identifier() const {
	return is_valid_ascii_identifier();
}

bool String::is_valid_unicode_identifier() const {
	const int64_t len = length();
	if (len == 0 || !is_unicode_identifier_start(ptr()[0])) {
		return false;
	}
	for (int64_t i = 1; i < len; i++) {
		if (!is_unicode_identifier_continue(ptr()[i])) {
			return false;
		}
	}
	return true;
}

String String::validate_unicode_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String result = is_unicode_identifier_start(ptr()[0]) ? *this : "_" + *this;
	const int64_t len = result.length();
	int64_t first = 0;
	while (first < len && is_unicode_identifier_continue(result.ptr()[first])) {
		first++;
	}
	if (first == len) {
		return result;
	}
	char32_t *dst = result.ptrw();
	for (int64_t i = first; i < len; i++) {
		if (!is_unicode_identifier_continue(dst[i])) {
			dst[i] = '_';
		}
	}
	return result;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = ptr();
	int64_t from = 0;
	if (len == 1) {
		if (p_with_prefix) {
			return false;
		}
	} else {
		if (src[0] == '+' || src[0] == '-') {
			from++;
		}
		if (p_with_prefix) {
			if (len < 3 || src[from] != '0' || src[from + 1] != 'x') {
				return false;
			}
			from += 2;
		}
	}
	for (int64_t i = from; i < len; i++) {
		if (!is_hex_digit(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = ptr();
	int64_t from = 0;
	if (src[0] == '+' || src[0] == '-') {
		from++;
	}
	if (from == len) {
		return false;
	}
	bool digits = false;
	bool exponent = false;
	bool point = false;
	bool exponent_sign = false;
	bool exponent_digits = false;
	for (int64_t i = from; i < len; i++) {
		const char32_t c = src[i];
		if (is_digit(c)) {
			if (exponent) {
				exponent_digits = true;
			} else {
				digits = true;
			}
		} else if ((c == 'e' || c == 'E') && digits && !exponent) {
			exponent = true;
		} else if (c == '.' && !point && !exponent) {
			point = true;
		} else if ((c == '+' || c == '-') && exponent && !exponent_sign && !exponent_digits) {
			exponent_sign = true;
		} else {
			return false;
		}
	}
	return digits;
}

bool String::is_valid_filename() const {
	if (is_empty() || strip_edges() != *this) {
		return false;
	}
	for (int64_t i = 0; i < length(); i++) {
		if (_ustr_validate_is_one_of(_USTR_VALIDATE_INVALID_FILENAME_CHARS, ptr()[i])) {
			return false;
		}
	}
	return true;
}

String String::validate_filename() const {
	return _ustr_validate_replace_chars(strip_edges(), _USTR_VALIDATE_INVALID_FILENAME_CHARS);
}

String String::validate_node_name() const {
	return _ustr_validate_replace_chars(*this, _USTR_VALIDATE_INVALID_NODE_NAME_CHARS);
}

// Four decimal parts separated by ".", each 0 to 255 by its full value (a sign and leading zeros
// are allowed, as is_valid_int allows them).
static bool _ustr_validate_is_ipv4(const String &p_ip) {
	const Vector<String> parts = p_ip.split(".");
	if (parts.size() != 4) {
		return false;
	}
	for (const String &part : parts) {
		if (!part.is_valid_int()) {
			return false;
		}
		// Saturating, so that a long run of digits can neither wrap into range nor report.
		const int64_t value = String::to_int(part.ptr(), part.length(), true);
		if (value < 0 || value > 255) {
			return false;
		}
	}
	return true;
}

// Eight groups of one to four hexadecimal digits separated by ":", where one "::" may stand for
// one or more groups of zeros and the last two groups may be written as a dotted IPv4 address.
static bool _ustr_validate_is_ipv6(const String &p_ip) {
	const int double_colon = p_ip.find("::");
	if (double_colon != -1 && p_ip.find("::", double_colon + 1) != -1) {
		return false;
	}
	// Only a "::" may stand at either end.
	if ((p_ip.begins_with(":") && double_colon != 0) || (p_ip.ends_with(":") && double_colon != p_ip.length() - 2)) {
		return false;
	}
	const Vector<String> parts = p_ip.split(":");
	// Eight groups and the two empty parts around a "::" at one end.
	if (parts.size() > 10) {
		return false;
	}
	int groups = 0;
	for (int64_t i = 0; i < parts.size(); i++) {
		const String &part = parts[i];
		if (part.is_empty()) {
			continue; // Part of the "::", checked above.
		}
		if (i == parts.size() - 1 && part.find_char('.') != -1) {
			if (!_ustr_validate_is_ipv4(part)) {
				return false;
			}
			groups += 2;
			continue;
		}
		if (part.length() > 4) {
			return false;
		}
		for (int64_t k = 0; k < part.length(); k++) {
			if (!is_hex_digit(part[k])) {
				return false;
			}
		}
		groups++;
	}
	return double_colon == -1 ? groups == 8 : groups <= 7;
}

bool String::is_valid_ip_address() const {
	if (find_char(':') != -1) {
		return _ustr_validate_is_ipv6(*this);
	}
	return _ustr_validate_is_ipv4(*this);
}

bool String::is_valid_html_color() const {
	return Color::html_is_valid(*this);
}
