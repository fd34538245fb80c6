// Parses arbitrary text as an address and checks what callers rely on: only "*" is the wildcard,
// an invalid address prints as nothing, and a valid one prints a text that parses back to itself.

#include "core/io/ip_address.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 256) {
		return 0;
	}
	const String text = String::utf8((const char *)p_data, (int64_t)p_size);
	const IPAddress ip(text);
	if (ip.is_wildcard() != (text == "*") || (ip.is_wildcard() && ip.is_valid())) {
		abort();
	}
	const String printed = ip;
	if (!ip.is_valid()) {
		if (!ip.is_wildcard() && !printed.is_empty()) {
			abort();
		}
		return 0;
	}
	const IPAddress again(printed);
	if (!(again == ip) || String(again) != printed) {
		abort();
	}
	return 0;
}
