// Parses fuzz bytes as JSON text, then writes what it read, compact and indented, and reads that again.
// Checks: no crash, no hang and no overflow at any nesting; a failure has a message; what the writer
// makes of a parsed value always parses again to a value of the same shape (the writer never emits
// anything its reader refuses). Large floats may come back an ulp apart, since the reader keeps 18 digits.

#include "core/io/json.h"

#include "fuzz/variant_parser_fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	String text;
	text.parse_utf8((const char *)p_data, int64_t(p_size));
	Variant value;
	String message;
	int line = 0;
	if (JSON::_parse_string(text, value, message, line) != OK) {
		if (message.is_empty()) {
			abort();
		}
		return 0;
	}

	const String written = JSON::stringify(value, "", false);
	Variant again;
	if (JSON::_parse_string(written, again, message, line) != OK) {
		abort();
	}
	if (again.get_type() != value.get_type()) {
		abort();
	}
	Variant indented;
	if (JSON::_parse_string(JSON::stringify(value, "\t", true), indented, message, line) != OK || indented.get_type() != value.get_type()) {
		abort();
	}
	return 0;
}
