#pragma once

// PCKPacker: builds a pack file at run time. pck_start writes the start of the header, add_file
// and add_file_removal collect entries (a file's data may be encrypted), and flush writes the
// directory, optionally encrypted, and every file's data at offsets padded to the alignment. The pack
// is written to a temporary file beside the target, which replaces the target only once flush has
// written all of it: a pack that fails or is never finished leaves the file at the path as it was.

#include "core/io/atomic_file_writer.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class FileAccess;

class PCKPacker : public RefCounted {
	OVCLASS(PCKPacker, RefCounted);

	AtomicFileWriter writer;
	// The writer's temporary file while a pack is being built; null otherwise.
	Ref<FileAccess> file;
	int alignment = 0;
	uint64_t next_offset = 0;

	Vector<uint8_t> key;
	bool encrypt_directory = false;

	struct PackerEntry {
		String path;
		String source_path;
		uint64_t offset = 0;
		uint64_t size = 0;
		bool encrypted = false;
		bool removal = false;
		Vector<uint8_t> md5;
	};
	Vector<PackerEntry> entries;

	Error _write_directory_and_files(bool p_verbose);

protected:
	static void _bind_methods();

public:
	// No key is built in: without one a pack can be written, but nothing in it encrypted, since a
	// key every copy of the engine knows would protect nothing.
	static constexpr const char *DEFAULT_KEY = "";

	Error pck_start(const String &p_pck_path, int p_alignment = 32, const String &p_key = DEFAULT_KEY, bool p_encrypt_directory = false);
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	Error add_file_removal(const String &p_target_path);
	Error flush(bool p_verbose = false);

	PCKPacker() {}
};
