// Reads fuzz bytes as JSON text and turns the value into engine values with to_native (objects refused,
// as outside text must be), then back with from_native and into text. Checks: no crash, no hang and no
// overflow at any nesting, whatever types, counts and prefixes the text names; the native form of a
// value made by to_native converts back to an equal value.

#include "core/io/json.h"

#include "fuzz/variant_parser_fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	ClassDB::register_class<JSON>();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// Long inputs only repeat what short ones find, at the cost of speed.
	if (p_size > 4096) {
		return 0;
	}
	String text;
	text.parse_utf8((const char *)p_data, int64_t(p_size));
	Variant json;
	String message;
	int line = 0;
	if (JSON::_parse_string(text, json, message, line) != OK) {
		return 0;
	}
	const Variant native = JSON::to_native(json);
	const Variant form = JSON::from_native(native);
	JSON::stringify(form);
	const Variant back = JSON::to_native(form);
	if (!fuzz_same_value(back, native)) {
		abort();
	}
	return 0;
}
