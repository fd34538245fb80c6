#pragma once

// PCKPacker: builds a pack file at run time. pck_start writes the start of the header, add_file
// and add_file_removal collect entries (a file's data may be encrypted), and flush writes the
// directory, optionally encrypted, and every file's data at offsets padded to the alignment.

#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class FileAccess;

class PCKPacker : public RefCounted {
	OVCLASS(PCKPacker, RefCounted);

	Ref<FileAccess> file;
	int alignment = 0;
	uint64_t ofs = 0;

	Vector<uint8_t> key;
	bool enc_dir = false;

	struct File {
		String path;
		String src_path;
		uint64_t ofs = 0;
		uint64_t size = 0;
		bool encrypted = false;
		bool removal = false;
		Vector<uint8_t> md5;
	};
	Vector<File> files;

protected:
	static void _bind_methods();

public:
	// The key of the script binding when none is given: 64 hexadecimal digits.
	static constexpr const char *DEFAULT_KEY = "0000000000000000000000000000000000000000000000000000000000000000";

	Error pck_start(const String &p_pck_path, int p_alignment = 32, const String &p_key = DEFAULT_KEY, bool p_encrypt_directory = false);
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	Error add_file_removal(const String &p_target_path);
	Error flush(bool p_verbose = false);

	PCKPacker() {}
};
