// Turns arbitrary bytes into a standard-input line and checks it against a reference built by hand
// from the same decoded text: each carriage return directly before a line feed dropped (a return
// before that one stays, as in "\r\r\n"), then the trailing line feeds.

#include "drivers/unix/os_unix.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	const String line = OS_Unix::stdin_line_to_string((const char *)p_data, (int64_t)p_size);

	String decoded;
	if (p_size > 0) {
		decoded.parse_utf8((const char *)p_data, (int64_t)p_size);
	}
	String expected;
	const int64_t n = decoded.length();
	for (int64_t i = 0; i < n; i++) {
		if (decoded[i] == '\r' && i + 1 < n && decoded[i + 1] == '\n') {
			expected += '\n';
			i++;
		} else {
			expected += decoded[i];
		}
	}
	int64_t end = expected.length();
	while (end > 0 && expected[end - 1] == '\n') {
		end--;
	}
	expected = expected.substr(0, end);

	if (line != expected || line.length() > (int64_t)p_size || line.ends_with("\n")) {
		abort();
	}
	return 0;
}
