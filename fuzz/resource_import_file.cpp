// Reads ".import" side files from fuzz bytes with the imported-resource loader, asking for the
// validity flag for inputs of odd length. Checks: no crash, no hang.

#include "core/io/resource_importer.h"
#include "fuzz/variant_parser_fuzz_support.h"

static ResourceFormatImporter *importer = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	importer = memnew(ResourceFormatImporter);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	Ref<FileAccessMemory> file;
	file.instantiate();
	file->open_custom(p_data, uint64_t(p_size));
	VariantParser::StreamFile stream;
	stream.file = file;
	ResourceFormatImporter::PathAndType pat;
	bool valid = true;
	importer->_parse_import_file(&stream, "res://fuzz.png", pat, (p_size & 1) ? &valid : nullptr);
	return 0;
}
