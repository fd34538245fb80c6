#pragma once

// AtomicFileWriter: saves a file so that the file it replaces survives any failure. The data goes to a
// new temporary file beside the target (created exclusively, so nothing already there is opened), and
// only a commit after every byte was written without error renames it over the target, keeping the
// target's permissions. A writer that is not committed removes its temporary file and leaves the
// target as it was.

#include "core/io/file_access.h"

class AtomicFileWriter {
	String target_path;
	String temp_path;
	Ref<FileAccess> file;

	void _discard();

public:
	// Creates the temporary file for p_path and opens it for writing. With p_start_from_target the
	// temporary file starts as a copy of the target (empty when there is none) and is open for reading
	// and writing, for formats that change a file in place (an archive gaining entries).
	Error open(const String &p_path, bool p_start_from_target = false);
	// The open temporary file; null before open and after commit.
	const Ref<FileAccess> &get_file() const { return file; }
	const String &get_target_path() const { return target_path; }
	const String &get_temp_path() const { return temp_path; }
	// Closes the writer's handle, for a caller that writes the temporary file through its own handles
	// (by get_temp_path) and closes them before the commit.
	void release_file();

	// Closes the temporary file and renames it over the target. Any write error the file recorded is
	// returned instead, and then the target is untouched.
	Error commit();
	// Drops what was written; the target is untouched.
	void abort() { _discard(); }

	AtomicFileWriter() {}
	AtomicFileWriter(const AtomicFileWriter &) = delete;
	AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;
	~AtomicFileWriter() { _discard(); }
};
