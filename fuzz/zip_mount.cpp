// Mounts the input as a zip archive beneath res:// and reads every entry it registered, seeking back
// and forth: damaged archives and entries are refused or give errors, never read out of bounds.

#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "fuzz/fuzz_io_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_io_setup();
	return 0;
}

// Every entry opened reads the archive's directory again, so an input's cost grows with its entries:
// a few of them show every path of the reader.
static constexpr int FUZZ_ZIP_MAX_ENTRIES = 8;

static void fuzz_zip_walk(const Ref<DirAccess> &p_dir, int p_depth, int &r_entries_left) {
	if (p_dir.is_null() || p_depth > 16) {
		return;
	}
	const String here = p_dir->get_current_dir();
	for (const String &file : p_dir->get_files()) {
		if (r_entries_left-- <= 0) {
			return;
		}
		fuzz_io_drain(FileAccess::open(here.path_join(file), FileAccess::READ));
	}
	for (const String &dir : p_dir->get_directories()) {
		fuzz_zip_walk(PackedData::get_singleton()->open_packed_directory(here.path_join(dir)), p_depth + 1, r_entries_left);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const String path = fuzz_io_write("zip", data, size);
	PackedData *packed = memnew(PackedData);
	packed->add_pack_source(memnew(ZipArchive));
	if (packed->add_pack(path, false, 0) == OK) {
		int entries_left = FUZZ_ZIP_MAX_ENTRIES;
		fuzz_zip_walk(packed->open_packed_directory("res://"), 0, entries_left);
	}
	memdelete(packed);
	return 0;
}
