// Reads arbitrary bytes as OVScript source, with multiline mode switched by the input, and checks
// what the parser relies on: the tokenizer makes no engine report of its own, the stream ends (a
// bounded number of tokens per code point), ends with TK_EOF and stays there, every line is within
// the text, and errors and names carry their text.

#include "modules/ovscript/ovscript_tokenizer.h"
#include "fuzz/ovscript_fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_fuzz_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0 || p_size > OVSCRIPT_FUZZ_MAX_INPUT) {
		return 0;
	}
	// The first byte chooses where multiline mode is switched, as the parser does around brackets.
	const uint8_t switches = p_data[0];
	const String source = String::utf8((const char *)p_data + 1, (int64_t)p_size - 1);

	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(source);
	const int64_t lines = source.count("\n") + 2;
	// Each code point makes at most a few tokens, besides the dedents of the levels it opened.
	const int64_t bound = 8 * (source.length() + 2);
	int64_t count = 0;
	for (;; count++) {
		ovscript_fuzz_check(count < bound);
		if ((switches >> (count % 8)) & 1) {
			tokenizer.set_multiline_mode((count / 8) % 2 == 1);
		}
		const OVScriptTokenizer::Token token = tokenizer.scan();
		ovscript_fuzz_check(token.type >= 0 && token.type < OVScriptTokenizer::Token::TK_MAX);
		ovscript_fuzz_check(token.start_line >= 0 && token.start_line <= lines + 1);
		if (token.type == OVScriptTokenizer::Token::ERROR) {
			ovscript_fuzz_check(token.literal.get_type() == Variant::STRING);
		}
		if (token.type == OVScriptTokenizer::Token::IDENTIFIER) {
			ovscript_fuzz_check(token.literal.get_type() == Variant::STRING_NAME);
		}
		if (token.type == OVScriptTokenizer::Token::TK_EOF) {
			break;
		}
	}
	// The end is final.
	ovscript_fuzz_check(tokenizer.scan().type == OVScriptTokenizer::Token::TK_EOF);
	return 0;
}
