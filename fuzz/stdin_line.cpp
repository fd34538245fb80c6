// Turns arbitrary bytes into a standard-input line and checks what a caller relies on: no line
// feed at the end and no carriage return before a line feed.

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
	if (line.length() > (int64_t)p_size || line.ends_with("\n") || line.contains("\r\n")) {
		abort();
	}
	return 0;
}
