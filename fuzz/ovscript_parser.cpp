// Parses arbitrary bytes, or scripts that a generator writes from the bytes, and checks:
// - the parser never makes an engine report of its own (those are its internal faults), whatever
//   the input; the sanitizers check that it never overflows, leaks or reads outside its data;
// - the result is OK exactly when no error was recorded;
// - a script the generator writes without mutations (well-formed, every name new) parses without
//   error; with mutations (a token dropped, one inserted, a line indented wrongly) it must only not
//   break the parser.
// The first byte chooses raw text, a well-formed script, or a mutated one.

#include "modules/ovscript/ovscript_parser.h"
#include "fuzz/ovscript_fuzz_support.h"
#include "fuzz/ovscript_fuzz_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_fuzz_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0 || p_size > OVSCRIPT_FUZZ_MAX_INPUT) {
		return 0;
	}
	const int mode = p_data[0] % 3;
	String source;
	if (mode == 0) {
		source = String::utf8((const char *)p_data + 1, (int64_t)p_size - 1);
	} else {
		// The writer turns each byte into several tokens and meets its own depth limits within a few
		// dozen bytes: more choices only make a longer script.
		if (p_size > FUZZ_SCRIPT_MAX_CHOICES + 1) {
			return 0;
		}
		FuzzScriptWriter writer(p_data + 1, p_size - 1, mode == 2);
		writer.script();
		source = String::utf8(writer.text.c_str(), (int64_t)writer.text.size());
	}

	OVScriptParser parser;
	const Error err = parser.parse(source, "res://fuzz.ov", false);
	// To see what a failing input was: OVSCRIPT_FUZZ_PRINT=1 fuzz_ovscript_parser <input>.
	if (getenv("OVSCRIPT_FUZZ_PRINT") != nullptr) {
		fprintf(stderr, "%s\n", source.utf8().get_data());
		for (const OVScriptParser::ErrorRecord &error : parser.get_errors()) {
			fprintf(stderr, "%d:%d: %s\n", error.line, error.column, error.message.utf8().get_data());
		}
	}
	ovscript_fuzz_check((err == OK) == parser.get_errors().is_empty());
	ovscript_fuzz_check(mode != 1 || err == OK);
	// A second parse on the same parser starts clean.
	parser.parse("var again\n", "res://fuzz.ov", false);
	ovscript_fuzz_check(parser.get_errors().is_empty());
	return 0;
}
