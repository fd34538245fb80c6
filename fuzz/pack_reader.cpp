// Mounts the input as a pack file, at offset 0 and through its trailer, then lists every packed folder
// and reads every packed file: damaged headers, directories and entries must be refused or read within
// the pack, never beyond a buffer.

#include "core/io/file_access_pack.h"
#include "fuzz/fuzz_io_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_io_setup();
	// The seeds' encrypted directories and entries use this key.
	for (int i = 0; i < 32; i++) {
		script_encryption_key[i] = (uint8_t)i;
	}
	return 0;
}

static void fuzz_pack_walk(const Ref<DirAccess> &p_dir, int p_depth) {
	if (p_dir.is_null() || p_depth > 16) {
		return;
	}
	const String here = p_dir->get_current_dir();
	for (const String &file : p_dir->get_files()) {
		fuzz_io_drain(FileAccess::open(here.path_join(file), FileAccess::READ));
	}
	for (const String &dir : p_dir->get_directories()) {
		fuzz_pack_walk(PackedData::get_singleton()->open_packed_directory(here.path_join(dir)), p_depth + 1);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const String path = fuzz_io_write("pck", data, size);
	PackedData *packed = memnew(PackedData);
	if (packed->add_pack(path, (size & 1) != 0, 0) == OK) {
		fuzz_pack_walk(packed->open_packed_directory("res://"), 0);
	}
	memdelete(packed);
	return 0;
}
