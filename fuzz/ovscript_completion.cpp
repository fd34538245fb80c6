// Parses arbitrary bytes for code completion, with the cursor marker U+FFFF put where the first two
// bytes say: the parser must make no engine report of its own and keep its completion context
// pointing into its own tree. Without the marker, completion mode must change nothing: the text
// gives the same errors, in the same places, as a plain parse.

#include "fuzz/ovscript_fuzz_support.h"
#include "modules/ovscript/ovscript_parser.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_fuzz_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 2 || p_size > OVSCRIPT_FUZZ_MAX_INPUT) {
		return 0;
	}
	const String text = String::utf8((const char *)p_data + 2, (int64_t)p_size - 2);
	if (text.find_char(0xFFFF) != -1) {
		return 0; // Only the marker placed here.
	}
	const int64_t at = ((p_data[0] | (p_data[1] << 8)) % (text.length() + 1));
	const String marked = text.substr(0, at) + String::chr(0xFFFF) + text.substr(at);

	OVScriptParser completing;
	completing.parse(marked, "res://fuzz.ov", true);
	const OVScriptParser::CompletionContext &context = completing.get_completion_context();
	ovscript_fuzz_check(context.kind == OVScriptParser::COMPLETION_NONE || context.parser == &completing);

	OVScriptParser unmarked;
	unmarked.parse(text, "res://fuzz.ov", true);
	OVScriptParser plain;
	plain.parse(text, "res://fuzz.ov", false);
	ovscript_fuzz_check(plain.get_errors().size() == unmarked.get_errors().size());
	auto plain_error = plain.get_errors().begin();
	for (const OVScriptParser::ErrorRecord &error : unmarked.get_errors()) {
		ovscript_fuzz_check(error.message == plain_error->message && error.line == plain_error->line && error.column == plain_error->column);
		++plain_error;
	}
	return 0;
}
