#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

#include <cstring>

// The text escapes of String: C backslash escapes and their reverse, the JSON string escape, XML
// entities and character references, URI percent-encoding, and the quoting of property names.
// The escaping directions are chains of whole-text replacements (backslash first, so that later
// steps never see a backslash they made themselves); the reverse directions scan the text once,
// left to right, so that an escaped backslash is never read again as the start of an escape.

static constexpr int64_t _USTR_ESCAPE_MAX_LENGTH = INT32_MAX;

String String::c_escape() const {
	String escaped = replace("\\", "\\\\");
	escaped = escaped.replace("\a", "\\a");
	escaped = escaped.replace("\b", "\\b");
	escaped = escaped.replace("\f", "\\f");
	escaped = escaped.replace("\n", "\\n");
	escaped = escaped.replace("\r", "\\r");
	escaped = escaped.replace("\t", "\\t");
	escaped = escaped.replace("\v", "\\v");
	escaped = escaped.replace("'", "\\'");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::c_escape_multiline() const {
	String escaped = replace("\\", "\\\\");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

// The character that backslash + p_char stands for, or 0 when that pair is no escape.
static char32_t _ustr_escape_c_unescaped(char32_t p_char) {
	switch (p_char) {
		case 'a':
			return '\a';
		case 'b':
			return '\b';
		case 'f':
			return '\f';
		case 'n':
			return '\n';
		case 'r':
			return '\r';
		case 't':
			return '\t';
		case 'v':
			return '\v';
		case '\'':
		case '"':
		case '\\':
			return p_char;
		default:
			return 0;
	}
}

String String::c_unescape() const {
	const int64_t len = length();
	const char32_t *src = get_data();
	// The result is never longer: write it into one buffer and cut it to length.
	int64_t first = 0;
	while (first < len - 1 && !(src[first] == '\\' && _ustr_escape_c_unescaped(src[first + 1]))) {
		first++;
	}
	if (first >= len - 1) {
		return *this;
	}
	String unescaped;
	if (unescaped.resize(len + 1) != OK) {
		return String();
	}
	char32_t *dst = unescaped.ptrw();
	memcpy(dst, src, (size_t)first * sizeof(char32_t));
	int64_t written = first;
	for (int64_t i = first; i < len; i++) {
		if (src[i] == '\\' && i + 1 < len) {
			const char32_t c = _ustr_escape_c_unescaped(src[i + 1]);
			if (c) {
				dst[written++] = c;
				i++;
				continue;
			}
		}
		dst[written++] = src[i];
	}
	unescaped.resize(written + 1);
	unescaped.ptrw()[written] = 0;
	return unescaped;
}

// How json_escape writes p_char: its short escape letter, 'u' for the six-character form, or 0
// when it stays as it is. RFC 8259 allows no control character unescaped and has no short form
// for the bell or the vertical tab.
static char32_t _ustr_escape_json_form(char32_t p_char) {
	switch (p_char) {
		case '\\':
			return '\\';
		case '"':
			return '"';
		case '\b':
			return 'b';
		case '\f':
			return 'f';
		case '\n':
			return 'n';
		case '\r':
			return 'r';
		case '\t':
			return 't';
		default:
			return p_char < 0x20 ? 'u' : 0;
	}
}

String String::json_escape() const {
	const int64_t len = length();
	const char32_t *src = get_data();
	int64_t new_length = len;
	for (int64_t i = 0; i < len; i++) {
		const char32_t form = _ustr_escape_json_form(src[i]);
		new_length += form == 'u' ? 5 : (form ? 1 : 0);
	}
	if (new_length == len) {
		return *this;
	}
	ERR_FAIL_COND_V_MSG(new_length > _USTR_ESCAPE_MAX_LENGTH, String(), "The escaped text would be too long.");
	String escaped;
	if (escaped.resize(new_length + 1) != OK) {
		return String();
	}
	static const char hex_digits[] = "0123456789abcdef";
	char32_t *dst = escaped.ptrw();
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		const char32_t form = _ustr_escape_json_form(c);
		if (!form) {
			*dst++ = c;
			continue;
		}
		*dst++ = '\\';
		*dst++ = form;
		if (form == 'u') {
			*dst++ = '0';
			*dst++ = '0';
			*dst++ = hex_digits[c >> 4];
			*dst++ = hex_digits[c & 0xf];
		}
	}
	*dst = 0;
	return escaped;
}

String String::xml_escape(bool p_escape_quotes) const {
	String escaped = replace("&", "&amp;");
	escaped = escaped.replace("<", "&lt;");
	escaped = escaped.replace(">", "&gt;");
	if (p_escape_quotes) {
		escaped = escaped.replace("'", "&apos;");
		escaped = escaped.replace("\"", "&quot;");
	}
	return escaped;
}

// Whether the p_length code points at p_src spell the ASCII name p_name.
static bool _ustr_escape_spells(const char32_t *p_src, const char *p_name, int64_t p_length) {
	for (int64_t i = 0; i < p_length; i++) {
		if (p_src[i] != (char32_t)(uint8_t)p_name[i]) {
			return false;
		}
	}
	return true;
}

// Decodes the entity or character reference at p_src[0] == '&', with p_remaining code points from
// there to the end of the text. Returns how many code points it spans and stores the character in
// r_char, or returns 0 when it is no reference that is decoded (the "&" is then copied as text).
// A reference must name a Unicode scalar value: 0, surrogates and values past U+10FFFF are refused.
static int64_t _ustr_escape_xml_reference(const char32_t *p_src, int64_t p_remaining, char32_t &r_char) {
	if (p_remaining < 4) {
		return 0;
	}
	if ((p_src[1] == 'l' || p_src[1] == 'g') && p_src[2] == 't' && p_src[3] == ';') {
		r_char = p_src[1] == 'l' ? '<' : '>';
		return 4;
	}
	if (p_src[1] == '#') {
		constexpr uint32_t MAX_CODE_POINT = 0x10ffff;
		uint32_t value = 0;
		int64_t end; // The index of the ";".
		if (p_src[2] == 'x') {
			for (end = 3; end < p_remaining && is_hex_digit(p_src[end]); end++) {
				if (value > MAX_CODE_POINT) {
					return 0; // Stop before the value can overflow.
				}
				const char32_t c = p_src[end];
				value = value * 16 + (is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
			}
		} else {
			for (end = 2; end < p_remaining && is_digit(p_src[end]); end++) {
				if (value > MAX_CODE_POINT) {
					return 0;
				}
				value = value * 10 + (p_src[end] - '0');
			}
		}
		if (end >= p_remaining || p_src[end] != ';') {
			return 0;
		}
		if (value == 0 || value > MAX_CODE_POINT || (value >= 0xd800 && value <= 0xdfff)) {
			return 0;
		}
		r_char = value;
		return end + 1;
	}
	if (p_remaining >= 5 && _ustr_escape_spells(p_src, "&amp;", 5)) {
		r_char = '&';
		return 5;
	}
	if (p_remaining >= 6 && _ustr_escape_spells(p_src, "&apos;", 6)) {
		r_char = '\'';
		return 6;
	}
	if (p_remaining >= 6 && _ustr_escape_spells(p_src, "&quot;", 6)) {
		r_char = '"';
		return 6;
	}
	return 0;
}

// One decoder for both passes: with p_dst null it only counts the code points it would write.
static int64_t _ustr_escape_xml_decode(const char32_t *p_src, int64_t p_length, char32_t *p_dst) {
	int64_t written = 0;
	for (int64_t i = 0; i < p_length; i++) {
		char32_t c = p_src[i];
		if (c == '&') {
			const int64_t span = _ustr_escape_xml_reference(p_src + i, p_length - i, c);
			if (span) {
				i += span - 1;
			}
		}
		if (p_dst) {
			p_dst[written] = c;
		}
		written++;
	}
	return written;
}

String String::xml_unescape() const {
	const int64_t len = length();
	if (len == 0) {
		return String();
	}
	const int64_t new_length = _ustr_escape_xml_decode(ptr(), len, nullptr);
	if (new_length == len) {
		return *this; // Every decoded reference spans more than one code point.
	}
	String unescaped;
	if (unescaped.resize(new_length + 1) != OK) {
		return String();
	}
	_ustr_escape_xml_decode(ptr(), len, unescaped.ptrw());
	unescaped.ptrw()[new_length] = 0;
	return unescaped;
}

static bool _ustr_escape_uri_unreserved(uint8_t p_byte) {
	return is_ascii_alphabet_char(p_byte) || is_digit(p_byte) || p_byte == '-' || p_byte == '.' || p_byte == '_' || p_byte == '~';
}

String String::uri_encode() const {
	const CharString bytes = utf8();
	const uint8_t *src = (const uint8_t *)bytes.get_data();
	const int64_t byte_count = bytes.length();
	int64_t new_length = 0;
	for (int64_t i = 0; i < byte_count; i++) {
		new_length += _ustr_escape_uri_unreserved(src[i]) ? 1 : 3;
	}
	if (new_length == length()) {
		return *this; // Only unreserved ASCII.
	}
	ERR_FAIL_COND_V_MSG(new_length > _USTR_ESCAPE_MAX_LENGTH, String(), "The encoded text would be too long.");
	String encoded;
	if (encoded.resize(new_length + 1) != OK) {
		return String();
	}
	static const char hex_digits[] = "0123456789ABCDEF";
	char32_t *dst = encoded.ptrw();
	for (int64_t i = 0; i < byte_count; i++) {
		const uint8_t b = src[i];
		if (_ustr_escape_uri_unreserved(b)) {
			*dst++ = b;
		} else {
			*dst++ = '%';
			*dst++ = hex_digits[b >> 4];
			*dst++ = hex_digits[b & 0xf];
		}
	}
	*dst = 0;
	return encoded;
}

// The value of an upper-case hexadecimal digit of a percent sequence, or -1.
static int _ustr_escape_uri_digit(uint8_t p_byte) {
	if (is_digit(p_byte)) {
		return p_byte - '0';
	}
	if (p_byte >= 'A' && p_byte <= 'F') {
		return p_byte - 'A' + 10;
	}
	return -1;
}

String String::uri_decode() const {
	const CharString src = utf8();
	const uint8_t *bytes = (const uint8_t *)src.get_data();
	const int64_t byte_count = src.length();
	// Percent sequences and "+" only shrink the text. The decoded bytes follow a byte order mark,
	// which the UTF-8 reader drops, so that a decoded leading U+FEFF is kept as text.
	CharString decoded;
	if (byte_count == 0 || decoded.resize(byte_count + 4) != OK) {
		return String();
	}
	uint8_t *dst = (uint8_t *)decoded.ptrw();
	dst[0] = 0xef;
	dst[1] = 0xbb;
	dst[2] = 0xbf;
	int64_t written = 3;
	for (int64_t i = 0; i < byte_count; i++) {
		const uint8_t b = bytes[i];
		if (b == '%' && i + 2 < byte_count) {
			// Two upper-case hexadecimal digits make a byte; a sequence that would make a zero
			// byte stays as text, since a zero would end the decoded text.
			const int high = _ustr_escape_uri_digit(bytes[i + 1]);
			const int low = _ustr_escape_uri_digit(bytes[i + 2]);
			if (high >= 0 && low >= 0 && (high | low) != 0) {
				dst[written++] = (uint8_t)(high * 16 + low);
				i += 2;
				continue;
			}
			dst[written++] = '%';
		} else if (b == '+') {
			dst[written++] = ' ';
		} else if (b != 0) {
			// A zero code point in the text has no place in the decoded text either.
			dst[written++] = b;
		}
	}
	String result;
	result.parse_utf8((const char *)dst, written);
	return result;
}

String String::property_name_encode() const {
	const int64_t len = length();
	const char32_t *src = get_data();
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c < 33 || c > 126 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			return "\"" + c_escape_multiline() + "\"";
		}
	}
	return *this;
}
