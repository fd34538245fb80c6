// Splits arbitrary text as a URL and checks what the web request code relies on: no crash, a port
// from 1 to 65535 whenever one is given and the text was accepted, and every piece taken from the
// text itself (scheme and host in lower case, so they are looked for in the lowered text).

#include "core/string/ustring.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

static bool fuzz_parse_url_is_piece(const String &p_piece, const String &p_text) {
	return p_piece.is_empty() || p_text.find(p_piece) != -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	const String url = String::utf8((const char *)p_data, (int64_t)p_size);
	String scheme, host, path, fragment;
	int port = -1;
	const Error err = url.parse_url(scheme, host, port, path, fragment);
	if (err != OK && err != ERR_INVALID_PARAMETER) {
		abort();
	}
	if (err == OK) {
		if (host.is_empty() || port < 0 || port > 65535) {
			abort();
		}
	}
	if (!scheme.is_empty() && !scheme.ends_with("://")) {
		abort();
	}
	if (!path.is_empty() && !path.begins_with("/")) {
		abort();
	}
	const String lowered = url.to_lower();
	if (!fuzz_parse_url_is_piece(scheme, lowered) || !fuzz_parse_url_is_piece(host, lowered) || !fuzz_parse_url_is_piece(path, url) || !fuzz_parse_url_is_piece(fragment, url)) {
		abort();
	}
	// Every piece is cut from the text without overlap, so together they are never longer.
	if (scheme.length() + host.length() + path.length() + fragment.length() > url.length()) {
		abort();
	}
	return 0;
}
