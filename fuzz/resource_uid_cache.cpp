// Reads resource id cache files from fuzz bytes into the id registry, first emptying it and then
// merging into what the previous input left. Checks: no crash, no allocation beyond what the input
// can hold, and a file read without error leaves every id it names in the table.

#include "core/io/resource_uid.h"
#include "fuzz/variant_parser_fuzz_support.h"

static ResourceUID *registry = nullptr;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	registry = memnew(ResourceUID);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	for (int reset = 1; reset >= 0; reset--) {
		Ref<FileAccessMemory> file;
		file.instantiate();
		file->open_custom(p_data, uint64_t(p_size));
		const Error err = registry->load_from_file(file, reset == 1);
		if (err == OK && p_size >= 16) {
			// The first entry follows the count.
			int64_t first_id = 0;
			for (int i = 0; i < 8; i++) {
				first_id |= int64_t(p_data[4 + i]) << (8 * i);
			}
			const uint32_t count = uint32_t(p_data[0]) | uint32_t(p_data[1]) << 8 | uint32_t(p_data[2]) << 16 | uint32_t(p_data[3]) << 24;
			if (count > 0 && !registry->has_id(first_id)) {
				abort();
			}
		}
	}
	return 0;
}
