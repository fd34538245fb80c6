// Loads the input as a binary resource file (plain, or compressed when it begins with "RSCC") and asks
// the header-only queries of it: damaged headers, tables, bodies and values give errors, never reads
// beyond the file, allocations the file cannot back, or objects of classes that are not resources.

#include "fuzz/fuzz_resource_binary.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_resource_binary_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > FUZZ_RESOURCE_BINARY_MAX_INPUT) {
		return 0;
	}
	// A copy of exactly the input's size, so that the sanitizer sees any read beyond it.
	fuzz_resource_binary_run(std::vector<uint8_t>(data, data + size));
	return 0;
}
