// Reads arbitrary bytes as a pre-tokenized script (".ovc"): the reader must refuse what it cannot
// use without reading outside the buffer or reserving memory the file does not account for, and a
// file it accepts must replay to TK_EOF and parse like any script. Constants are read by a small
// stand-in decoder, so that files with constants reach the token stream too.

#include "fuzz/ovscript_fuzz_support.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_tokenizer_buffer.h"

#include <cstdint>

// A value is a 4-byte integer; a first byte of 0xFF is refused.
static Error fuzz_ovc_decode(Variant &r_variant, const uint8_t *p_buffer, int p_length, int *r_length, bool p_allow_objects, int p_depth) {
	if (p_length < 4 || p_buffer[0] == 0xFF) {
		return ERR_INVALID_DATA;
	}
	r_variant = (int64_t)(p_buffer[0] | (p_buffer[1] << 8) | (p_buffer[2] << 16) | ((uint32_t)p_buffer[3] << 24));
	*r_length = 4;
	return OK;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_fuzz_setup();
	OVScriptTokenizerBuffer::set_constant_decoder(&fuzz_ovc_decode);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	Vector<uint8_t> buffer;
	buffer.resize((int64_t)p_size);
	for (size_t i = 0; i < p_size; i++) {
		buffer.write[(int64_t)i] = p_data[i];
	}

	OVScriptTokenizerBuffer tokenizer;
	// The reader refuses a broken file with a report, as the engine's loaders do. Once it has taken
	// the file, nothing may be reported: not while replaying it, nor while parsing it.
	ovscript_fuzz_reports_expected = true;
	const Error read = tokenizer.set_code_buffer(buffer);
	ovscript_fuzz_reports_expected = false;
	if (read != OK) {
		return 0;
	}
	// Every stored token, a newline per line and the closing dedents: the stream must end.
	const int64_t bound = 4 * (int64_t)p_size + 16;
	int64_t count = 0;
	while (tokenizer.scan().type != OVScriptTokenizer::Token::TK_EOF) {
		ovscript_fuzz_check(++count <= bound);
	}

	OVScriptParser parser;
	const Error err = parser.parse_binary(buffer, "res://fuzz.ovc");
	ovscript_fuzz_check((err == OK) == parser.get_errors().is_empty());
	return 0;
}
