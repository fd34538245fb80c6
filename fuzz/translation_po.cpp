// Reads fuzz bytes as a gettext catalogue, MO when they begin with its magic and PO text otherwise, from
// a memory file. Checks: no crash, no hang, no read outside the file and no allocation beyond what the
// file holds, whatever counts, offsets and lengths an MO header claims; a failed load returns nothing.

#include "core/string/translation_po.h"
#include "core/io/file_access_memory.h"
#include "core/io/translation_loader_po.h"

#include "fuzz/variant_parser_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	Ref<TranslationPO> first;
	first.instantiate();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	Ref<FileAccessMemory> file;
	file.instantiate();
	file->open_custom(p_data, p_size);
	Error err = OK;
	const Ref<Resource> loaded = TranslationLoaderPO::load_translation(file, &err);
	if ((err == OK) != loaded.is_valid()) {
		abort();
	}
	return 0;
}
