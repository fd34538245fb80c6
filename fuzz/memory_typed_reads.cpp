// Reads the input as a file in memory through a program of typed reads the input itself chooses:
// lines, tokens, CSV records, length-prefixed strings, encoded values, halves and buffers never read
// beyond the buffer, and counts from the data never allocate beyond it.

#include "core/core_globals.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/io/file_access_memory.h"
#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	fuzz_quiet_engine();
	// The class record is made here, not during the first input, where it would count as a leak,
	// and goes with the registry when the process ends.
	FileAccess::initialize_class();
	atexit([]() {
		ObjectDB::cleanup();
		ClassDB::cleanup();
		StringName::cleanup();
	});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1) {
		return 0;
	}
	// The first byte is the program; the rest is the file.
	const uint8_t program = data[0];
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(data + 1, size - 1);
	f->set_big_endian(program & 0x80);

	for (int step = 0; step < 64 && !f->eof_reached(); step++) {
		switch ((program + step) % 10) {
			case 0:
				f->get_line();
				break;
			case 1:
				f->get_token();
				break;
			case 2:
				f->get_csv_line(step % 2 ? "," : ";");
				break;
			case 3:
				f->get_pascal_string();
				break;
			case 4:
				f->get_half();
				f->get_double();
				break;
			case 5:
				f->get_buffer((int64_t)f->get_8() * 3);
				break;
			case 6:
				f->get_as_text(step % 2);
				f->seek(f->get_position() + 1);
				break;
			case 7:
				f->get_real();
				f->get_64();
				break;
			case 8:
				f->seek_end(-(int64_t)(f->get_16() % 8));
				break;
			case 9:
				f->get_var();
				break;
		}
	}
	return 0;
}
