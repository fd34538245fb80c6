// Reads the tags and assignments of a config or scene text from fuzz bytes, with simple and with full
// tags, over a file stream (bytes) and a string stream (code points), until the end or the first error.
// Checks: no crash, no hang, the line counter never goes backwards and never passes the number of line
// feeds the stream reads (the bytes' for the file stream, the decoded text's for the string stream, where
// an overlong form decodes to a line feed), and every read moves forward.

#include "fuzz/variant_parser_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	return 0;
}

static void fuzz_items(VariantParser::Stream *p_stream, bool p_simple_tags, int p_line_feeds, size_t p_size) {
	int line = 1;
	// Every item consumes at least one character, so a text of n characters has at most n items.
	for (size_t item = 0; item <= p_size + 1; item++) {
		VariantParser::Tag tag;
		String assign;
		Variant value;
		String err;
		const int before = line;
		const Error result = VariantParser::parse_tag_assign_eof(p_stream, line, err, tag, assign, value, nullptr, p_simple_tags);
		if (line < before || line > p_line_feeds + 1) {
			abort();
		}
		if (result != OK) {
			return;
		}
	}
	abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	int line_feeds = 0;
	for (size_t i = 0; i < p_size; i++) {
		line_feeds += p_data[i] == '\n';
	}
	for (int simple = 0; simple < 2; simple++) {
		Ref<FileAccessMemory> file;
		file.instantiate();
		file->open_custom(p_data, uint64_t(p_size));
		VariantParser::StreamFile file_stream(simple == 0);
		file_stream.file = file;
		fuzz_items(&file_stream, simple == 1, line_feeds, p_size);

		VariantParser::StreamString string_stream;
		string_stream.text.parse_utf8((const char *)p_data, int64_t(p_size));
		int decoded_line_feeds = 0;
		for (int64_t i = 0; i < string_stream.text.length(); i++) {
			decoded_line_feeds += string_stream.text[i] == '\n';
		}
		fuzz_items(&string_stream, simple == 1, decoded_line_feeds, p_size);
	}
	return 0;
}
