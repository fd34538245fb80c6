// Reads one value of the text notation from fuzz bytes over every kind of stream: a String with and
// without read-ahead, and a file (bytes decoded as UTF-8) with and without read-ahead, objects refused
// as str_to_var refuses them. Checks: no crash, no hang and no overflow at any nesting; a failed read
// leaves the value untouched; with a newline after the text, the two string streams agree on the
// result, and so do the two file streams.

#include "fuzz/variant_parser_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	return 0;
}

struct FuzzRead {
	Error err = OK;
	Variant value;
	String message;
};

static FuzzRead fuzz_read(VariantParser::Stream *p_stream) {
	FuzzRead r;
	int line = 0;
	r.value = "untouched";
	const Variant before = r.value;
	r.err = VariantParser::parse(p_stream, r.value, r.message, line);
	if (r.err != OK && !r.value.hash_compare(before)) {
		abort();
	}
	return r;
}

// The two reads succeed or fail together, and succeed with the same value. A failure may be worded
// differently: a stream without read-ahead learns of the end at another character.
static void fuzz_same(const FuzzRead &p_a, const FuzzRead &p_b) {
	if ((p_a.err == OK) != (p_b.err == OK) || (p_a.err == OK && !fuzz_same_value(p_a.value, p_b.value))) {
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// The newline makes every stream see the end the same way: after the last token, not inside it.
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_size) + 1);
	memcpy(bytes.ptrw(), p_data, p_size);
	bytes.write[int64_t(p_size)] = '\n';

	FuzzRead by_string[2];
	for (int read_ahead = 0; read_ahead < 2; read_ahead++) {
		VariantParser::StreamString stream(read_ahead == 1);
		stream.text.parse_utf8((const char *)bytes.ptr(), bytes.size());
		by_string[read_ahead] = fuzz_read(&stream);
	}
	fuzz_same(by_string[0], by_string[1]);

	FuzzRead by_file[2];
	for (int read_ahead = 0; read_ahead < 2; read_ahead++) {
		Ref<FileAccessMemory> file;
		file.instantiate();
		file->open_custom(bytes.ptr(), uint64_t(bytes.size()));
		VariantParser::StreamFile stream(read_ahead == 1);
		stream.file = file;
		by_file[read_ahead] = fuzz_read(&stream);
	}
	fuzz_same(by_file[0], by_file[1]);
	return 0;
}
