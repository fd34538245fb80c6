#pragma once

// DirAccessUnix: folders through POSIX calls. A handle keeps its own current folder; the process's
// working folder changes only for a moment inside change_dir, under the global lock. Handles for
// "res://" and "user://" never leave their root.

#include "core/io/dir_access.h"

#include <dirent.h>

class DirAccessUnix : public DirAccess {
	DIR *dir_stream = nullptr;
	bool _cisdir = false;
	bool _cishidden = false;

	// The drive list: "/", the home folder, the GTK bookmarks and the desktop, sorted; rebuilt on
	// every use.
	Vector<String> _get_drives() const;

protected:
	String current_dir;

	// Turns an entry's byte name into text: UTF-8, or Latin-1 when it is not valid UTF-8.
	virtual String fix_unicode_name(const char *p_name) const;
	virtual bool is_hidden(const String &p_name);

public:
	typedef void (*RemoveNotificationFunc)(const String &p_file);
	// Called after every successful remove; the run-time installs none.
	static inline RemoveNotificationFunc remove_notification_func = nullptr;

	virtual Error list_dir_begin() override;
	virtual String get_next() override;
	virtual bool current_is_dir() const override;
	virtual bool current_is_hidden() const override;
	virtual void list_dir_end() override;

	virtual int get_drive_count() override;
	virtual String get_drive(int p_drive) override;
	virtual int get_current_drive() override;
	virtual bool drives_are_shortcuts() override;

	virtual Error change_dir(String p_dir) override;
	virtual String get_current_dir(bool p_include_drive = true) const override;
	virtual Error make_dir(String p_dir) override;

	virtual bool file_exists(String p_file) override;
	virtual bool dir_exists(String p_dir) override;
	virtual bool is_readable(String p_dir) override;
	virtual bool is_writable(String p_dir) override;

	virtual uint64_t get_modified_time(String p_file);

	virtual Error rename(String p_path, String p_new_path) override;
	virtual Error remove(String p_path) override;

	virtual bool is_link(String p_file) override;
	virtual String read_link(String p_file) override;
	virtual Error create_link(String p_source, String p_target) override;

	virtual uint64_t get_space_left() override;
	virtual String get_filesystem_type() const override;
	virtual bool is_case_sensitive(const String &p_path) const override { return true; }

	DirAccessUnix();
	virtual ~DirAccessUnix();
};
