// Reads a value from fuzz bytes; whenever that succeeds, writes it, reads the text back and requires the
// same value, and requires that writing the value read back gives the same text again. Both byte-array
// forms are exercised (numbers and Base64).

#include "fuzz/variant_parser_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	return 0;
}

static Error fuzz_parse(const String &p_text, Variant &r_value) {
	VariantParser::StreamString stream;
	stream.text = p_text;
	String err;
	int line = 0;
	return VariantParser::parse(&stream, r_value, err, line);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return 0;
	}
	String input;
	input.parse_utf8((const char *)p_data + 1, int64_t(p_size) - 1);
	Variant value;
	if (fuzz_parse(input, value) != OK) {
		return 0;
	}

	const bool compat = p_data[0] & 1;
	String text;
	VariantWriter::write_to_string(value, text, nullptr, nullptr, compat);
	Variant back;
	if (fuzz_parse(text, back) != OK) {
		abort();
	}
	if (!fuzz_same_value(back, value)) {
		abort();
	}
	String again;
	VariantWriter::write_to_string(back, again, nullptr, nullptr, compat);
	if (again != text) {
		abort();
	}
	return 0;
}
