// Opens the input as an encrypted file, with its magic and as a bare block: the header's sizes are
// checked against the file, and a wrong digest is refused before anything is read.

#include "core/io/file_access_encrypted.h"
#include "fuzz/fuzz_io_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_io_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const String path = fuzz_io_write("enc", data, size);
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back((uint8_t)i);
	}
	fuzz_io_drain(FileAccess::open_encrypted(path, FileAccess::READ, key));

	Ref<FileAccessEncrypted> bare;
	bare.instantiate();
	Ref<FileAccess> base = FileAccess::open(path, FileAccess::READ);
	if (base.is_valid() && bare->open_and_parse(base, key, FileAccessEncrypted::MODE_READ, false) == OK) {
		fuzz_io_drain(bare);
	}
	fuzz_io_drain(FileAccess::open_encrypted_pass(path, FileAccess::READ, "fuzz"));
	return 0;
}
