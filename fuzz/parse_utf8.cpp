// Decodes arbitrary bytes as UTF-8 and checks what a caller relies on: at most one character per
// byte, only valid scalar values in the result, and an exact round trip through the encoder
// (less stripped carriage returns) whenever decoding reported no problem. An overlong form may
// still decode to a carriage return; that is reported as a parse error.

#include "core/string/ustring.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return 0;
	}
	// The first byte chooses the options; the rest is the text.
	const bool strip_cr = p_data[0] & 1;
	const bool zero_terminated = p_data[0] & 2;
	const char *text = (const char *)p_data + 1;
	const size_t text_size = p_size - 1;

	// The decoder reads a negative length up to the first zero byte: give it one.
	char *owned = (char *)malloc(text_size + 1);
	memcpy(owned, text, text_size);
	owned[text_size] = 0;

	String s;
	const Error err = s.parse_utf8(owned, zero_terminated ? -1 : (int64_t)text_size, strip_cr);
	if (err != OK && err != ERR_PARSE_ERROR && err != ERR_INVALID_DATA) {
		abort();
	}

	// The bytes the decoder looks at: no mark, nothing from the first zero on.
	const char *body = owned;
	size_t body_size = strnlen(owned, text_size);
	if (body_size >= 3 && memcmp(body, "\xEF\xBB\xBF", 3) == 0) {
		body += 3;
		body_size -= 3;
	}

	if ((size_t)s.length() > body_size) {
		abort();
	}
	if (s.length() > 0 && s.get_data()[s.length()] != 0) {
		abort();
	}
	for (int64_t i = 0; i < s.length(); i++) {
		const char32_t c = s.get_data()[i];
		if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
			abort();
		}
	}

	if (err == OK) {
		// Every sequence was well formed, so encoding gives back the bytes read, less the
		// carriage returns that were stripped.
		const CharString encoded = s.utf8();
		size_t kept = 0;
		for (size_t i = 0; i < body_size; i++) {
			if (strip_cr && body[i] == '\r') {
				continue;
			}
			if (kept >= (size_t)encoded.length() || encoded.get_data()[kept] != body[i]) {
				abort();
			}
			kept++;
		}
		if (kept != (size_t)encoded.length()) {
			abort();
		}
	}

	// Whatever was decoded is valid, so encoding and decoding it again changes nothing. A mark
	// goes in front so that a leading U+FEFF of the text is not taken for one.
	const CharString encoded_again = s.utf8();
	CharString marked = "\xEF\xBB\xBF";
	for (int64_t i = 0; i < encoded_again.length(); i++) {
		marked += encoded_again.get_data()[i];
	}
	String back;
	if (back.parse_utf8(marked.get_data(), marked.length()) != OK || !(back == s)) {
		abort();
	}

	free(owned);
	return 0;
}
