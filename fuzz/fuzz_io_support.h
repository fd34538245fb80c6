#pragma once

// What the file fuzz targets share: an OS that prints nothing, the platform's file drivers, and one
// scratch file per process that each input is written to before it is read back as a file.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "drivers/unix/file_access_defaults.h"
#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_support.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

// The scratch files this process wrote. They are removed when it ends, by a handler registered
// after the list exists, so that it runs before the list is destroyed.
inline std::vector<std::string> &fuzz_io_scratch_files() {
	static std::vector<std::string> files;
	static const bool removal_registered = [] {
		atexit([] {
			for (const std::string &file : fuzz_io_scratch_files()) {
				unlink(file.c_str());
			}
		});
		return true;
	}();
	(void)removal_registered;
	return files;
}

// The engine's shut-down steps, so that the class records and names made once are not reported as
// leaks when the process ends.
inline void fuzz_io_shutdown() {
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	ClassDB::cleanup();
	StringName::cleanup();
}

inline void fuzz_io_setup() {
	StringName::setup();
	static FuzzQuietOS os;
	fuzz_quiet_engine();
	make_unix_file_access_defaults();
	// The class records are made once here, not during the first input, where they would count as
	// that input's leaks.
	FileAccess::initialize_class();
	DirAccess::initialize_class();
	atexit(&fuzz_io_shutdown);
}

// The process's scratch file with the given extension, rewritten with the input each time.
inline String fuzz_io_write(const char *p_extension, const uint8_t *p_data, size_t p_size) {
	static std::string base;
	if (base.empty()) {
		// Memory-backed /dev/shm spares every input a trip through the disk, which otherwise takes
		// most of a run's time.
		const char *dir = getenv("TMPDIR");
		if (!dir) {
			dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
		}
		base = std::string(dir) + "/orvid_fuzz_" + std::to_string(getpid());
	}
	const std::string path = base + "." + p_extension;
	std::vector<std::string> &scratch = fuzz_io_scratch_files();
	if (std::find(scratch.begin(), scratch.end(), path) == scratch.end()) {
		scratch.push_back(path);
	}
	FILE *f = fopen(path.c_str(), "wb");
	if (f) {
		if (p_size > 0) {
			fwrite(p_data, 1, p_size, f);
		}
		fclose(f);
	}
	return String::utf8(path.c_str());
}

// Reads a whole file in steps of varying size, as a reader of a format would.
inline void fuzz_io_drain(const Ref<FileAccess> &p_file) {
	if (p_file.is_null()) {
		return;
	}
	uint8_t buf[4096];
	const uint64_t length = p_file->get_length();
	uint64_t step = 1;
	for (int i = 0; i < 64 && !p_file->eof_reached(); i++) {
		if (p_file->get_buffer(buf, step) <= 0) {
			break;
		}
		step = step * 3 % 4096 + 1;
	}
	p_file->seek(length / 2);
	p_file->get_buffer(buf, sizeof(buf));
	p_file->seek(0);
	p_file->get_32();
}
