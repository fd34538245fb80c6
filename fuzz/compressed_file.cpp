// Opens the input as a block-compressed file and reads it whole and from seeked positions: damaged
// headers, tables and blocks give errors, never reads beyond a buffer or allocations the file cannot
// back.

#include "core/io/file_access_compressed.h"
#include "fuzz/fuzz_io_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_io_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const String path = fuzz_io_write("ocpf", data, size);
	Ref<FileAccess> f = FileAccess::open_compressed(path, FileAccess::READ);
	fuzz_io_drain(f);
	if (f.is_valid()) {
		const uint64_t length = f->get_length();
		for (uint64_t at : { length, length > 0 ? length - 1 : 0, length / 3, (uint64_t)0 }) {
			f->seek(at);
			f->get_line();
		}
	}
	return 0;
}
