// Reads ".remap" side files from fuzz bytes, over a file stream and a string stream. Checks: no
// crash, no hang, and both streams agree on whether a path was found.

#include "core/io/resource_loader.h"
#include "fuzz/variant_parser_fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	Ref<FileAccessMemory> file;
	file.instantiate();
	file->open_custom(p_data, uint64_t(p_size));
	VariantParser::StreamFile file_stream;
	file_stream.file = file;
	String from_file;
	ResourceLoader::_parse_remap_file(&file_stream, "res://fuzz", from_file);

	VariantParser::StreamString string_stream;
	// Text that decodes cleanly, without a byte-order mark the decoder drops, reads alike both ways.
	const bool has_bom = p_size >= 3 && p_data[0] == 0xEF && p_data[1] == 0xBB && p_data[2] == 0xBF;
	if (!has_bom && memchr(p_data, 0, p_size) == nullptr && string_stream.text.parse_utf8((const char *)p_data, int64_t(p_size)) == OK) {
		String from_string;
		ResourceLoader::_parse_remap_file(&string_stream, "res://fuzz", from_string);
		if (from_string.is_empty() != from_file.is_empty()) {
			abort();
		}
	}
	return 0;
}
