// Runs the text escapes on arbitrary text and checks what their callers rely on: the reverse
// operations never grow the text and never produce a zero or an invalid code point, every escape
// round-trips through its reverse, and json_escape always gives the content of a valid RFC 8259
// string that decodes back to the text.

#include "core/string/ustring.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

static bool fuzz_unescape_is_scalar(char32_t p_char) {
	return p_char <= 0x10ffff && !(p_char >= 0xd800 && p_char <= 0xdfff);
}

static int fuzz_unescape_hex(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return p_char - 'A' + 10;
	}
	return -1;
}

// A small RFC 8259 string reader: p_json is the text between the quotation marks. Returns false
// when it is not valid JSON; otherwise stores the decoded text.
static bool fuzz_unescape_read_json_string(const String &p_json, String &r_text) {
	const char32_t *src = p_json.get_data();
	const int64_t len = p_json.length();
	r_text = String();
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c < 0x20 || c == '"' || !fuzz_unescape_is_scalar(c)) {
			return false;
		}
		if (c != '\\') {
			r_text += c;
			continue;
		}
		if (++i >= len) {
			return false;
		}
		switch (src[i]) {
			case '"':
			case '\\':
			case '/':
				r_text += src[i];
				break;
			case 'b':
				r_text += U'\b';
				break;
			case 'f':
				r_text += U'\f';
				break;
			case 'n':
				r_text += U'\n';
				break;
			case 'r':
				r_text += U'\r';
				break;
			case 't':
				r_text += U'\t';
				break;
			case 'u': {
				if (i + 4 >= len) {
					return false;
				}
				char32_t value = 0;
				for (int k = 1; k <= 4; k++) {
					const int digit = fuzz_unescape_hex(src[i + k]);
					if (digit < 0) {
						return false;
					}
					value = value * 16 + digit;
				}
				i += 4;
				// The escape never needs surrogate pairs: it only writes control characters so.
				if (value >= 0xd800 && value <= 0xdfff) {
					return false;
				}
				r_text += value;
			} break;
			default:
				return false;
		}
	}
	return true;
}

static void fuzz_unescape_check_clean(const String &p_result, const String &p_input) {
	if (p_result.length() > p_input.length()) {
		abort();
	}
	for (int64_t i = 0; i < p_result.length(); i++) {
		const char32_t c = p_result.get_data()[i];
		if (c == 0 || !fuzz_unescape_is_scalar(c)) {
			abort();
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return 0;
	}
	// The first byte chooses how the rest becomes text: as Latin-1 (every byte a code point, so
	// every control character occurs) or as UTF-8.
	String s;
	if (p_data[0] & 1) {
		s.parse_latin1(StrRange<char>((const char *)p_data + 1, p_size - 1));
	} else {
		s = String::utf8((const char *)p_data + 1, (int64_t)p_size - 1);
	}
	bool has_zero = false;
	for (int64_t i = 0; i < s.length(); i++) {
		has_zero = has_zero || s.get_data()[i] == 0;
	}

	// C escapes.
	const String c_unescaped = s.c_unescape();
	if (c_unescaped.length() > s.length()) {
		abort();
	}
	if (!(s.c_escape().c_unescape() == s) || !(s.c_escape_multiline().c_unescape() == s)) {
		abort();
	}

	// JSON.
	String json_back;
	if (!fuzz_unescape_read_json_string(s.json_escape(), json_back)) {
		abort();
	}
	if (!has_zero && !(json_back == s)) {
		abort();
	}

	// XML.
	if (!has_zero) {
		fuzz_unescape_check_clean(s.xml_unescape(), s);
	}
	if (!(s.xml_escape(true).xml_unescape() == s)) {
		abort();
	}

	// URI.
	const String uri_decoded = s.uri_decode();
	fuzz_unescape_check_clean(uri_decoded, s);
	if (!has_zero && !(s.uri_encode().uri_decode() == s)) {
		abort();
	}
	return 0;
}
