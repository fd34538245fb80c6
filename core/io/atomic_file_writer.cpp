#include "core/io/atomic_file_writer.h"

#include "core/io/dir_access.h"
#include "core/os/os.h"

Error AtomicFileWriter::open(const String &p_path, bool p_start_from_target) {
	_discard();
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Can't save to an empty path.");

	Ref<FileAccess> creator = FileAccess::create_for_path(p_path);
	ERR_FAIL_COND_V(creator.is_null(), ERR_CANT_CREATE);

	// A name taken by anything (also one that appears between two attempts) makes the next attempt;
	// the suffix differs per process and attempt.
	const uint64_t stamp = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
	Error err = ERR_ALREADY_EXISTS;
	for (uint32_t attempt = 0; attempt < 64 && err == ERR_ALREADY_EXISTS; attempt++) {
		temp_path = p_path + vformat(".tmp-%x-%x-%x", int64_t(OS::get_singleton() ? OS::get_singleton()->get_process_id() : 0), int64_t(stamp), int64_t(attempt));
		err = creator->_create_exclusive(temp_path);
	}
	if (err != OK) {
		temp_path = String();
		ERR_FAIL_V_MSG(err == ERR_ALREADY_EXISTS ? ERR_CANT_CREATE : err, vformat("Can't create a temporary file to save '%s'.", p_path));
	}

	if (p_start_from_target && FileAccess::exists(p_path)) {
		Ref<DirAccess> dir = DirAccess::create_for_path(p_path);
		err = dir.is_valid() ? dir->copy(p_path, temp_path) : ERR_CANT_CREATE;
		if (err != OK) {
			DirAccess::remove_absolute(temp_path);
			temp_path = String();
			ERR_FAIL_V_MSG(err, vformat("Can't copy '%s' to save it.", p_path));
		}
	}
	file = FileAccess::open(temp_path, p_start_from_target ? FileAccess::READ_WRITE : FileAccess::WRITE, &err);
	if (file.is_null()) {
		DirAccess::remove_absolute(temp_path);
		temp_path = String();
		ERR_FAIL_V_MSG(err != OK ? err : ERR_CANT_OPEN, vformat("Can't open a temporary file to save '%s'.", p_path));
	}
	target_path = p_path;
	return OK;
}

void AtomicFileWriter::release_file() {
	if (file.is_valid()) {
		file->close();
		file.unref();
	}
}

Error AtomicFileWriter::commit() {
	ERR_FAIL_COND_V_MSG(temp_path.is_empty(), ERR_UNCONFIGURED, "Nothing is being saved.");
	if (file.is_null()) {
		// The caller wrote through its own handles and closed them; a handle of our own reaches the
		// data for the sync below.
		Error err;
		file = FileAccess::open(temp_path, FileAccess::READ, &err);
		if (file.is_null()) {
			_discard();
			ERR_FAIL_V_MSG(err != OK ? err : ERR_CANT_OPEN, vformat("Failed to write '%s'; the file is unchanged.", target_path));
		}
	}
	file->flush();
	Error write_error = file->get_error();
	// The data reaches the disk before the rename points the target at it, so a crash right after a
	// save leaves the old file or the new one, never an empty one.
	if (write_error == OK || write_error == ERR_FILE_EOF) {
		write_error = file->_sync();
	}
	file->close();
	file.unref();
	if (write_error != OK && write_error != ERR_FILE_EOF) {
		_discard();
		ERR_FAIL_V_MSG(write_error, vformat("Failed to write '%s'; the file is unchanged.", target_path));
	}

	if (FileAccess::exists(target_path)) {
		const BitField<FileAccess::UnixPermissionFlags> permissions = FileAccess::get_unix_permissions(target_path);
		if (permissions != 0) {
			FileAccess::set_unix_permissions(temp_path, permissions);
		}
	}

	Ref<DirAccess> dir = DirAccess::create_for_path(target_path);
	const Error rename_error = dir.is_valid() ? dir->rename(temp_path, target_path) : ERR_CANT_CREATE;
	if (rename_error != OK) {
		_discard();
		ERR_FAIL_V_MSG(rename_error, vformat("Failed to replace '%s' with the saved file; the file is unchanged.", target_path));
	}
	// And the folder's entry, so that the rename itself survives a crash. The file is saved either way.
	Ref<FileAccess> folder = FileAccess::create_for_path(target_path);
	if (folder.is_valid()) {
		folder->_sync_folder(target_path.get_base_dir());
	}
	temp_path = String();
	target_path = String();
	return OK;
}

void AtomicFileWriter::_discard() {
	if (file.is_valid()) {
		file->close();
		file.unref();
	}
	if (!temp_path.is_empty()) {
		Ref<DirAccess> dir = DirAccess::create_for_path(temp_path);
		if (dir.is_valid()) {
			dir->remove(temp_path);
		}
		temp_path = String();
	}
	target_path = String();
}
