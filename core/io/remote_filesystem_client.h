#pragma once

// RemoteFilesystemClient: mirrors a project from a remote file server into a local cache folder before
// start-up. One exchange per call over one TCP connection; a small index remembers between runs which
// local copies are up to date, so only changed files travel.

#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class RemoteFilesystemClient {
	String cache_folder;
	HashSet<String> created_directories;

protected:
	struct FileCache {
		String path; // Relative to the project root, as the server named it.
		uint64_t server_modified_time = 0;
		uint64_t local_modified_time = 0;
	};

	virtual bool _has_cache_folder() const { return !cache_folder.is_empty(); }
	virtual Vector<FileCache> _load_cache_file();
	virtual Error _store_file(const String &p_path, const LocalVector<uint8_t> &p_file, uint64_t &r_modified_time);
	virtual Error _remove_file(const String &p_path);
	virtual Error _store_cache_file(const Vector<FileCache> &p_cache);
	virtual Error _synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);
	virtual void _update_cache_path(String &r_path);

	// Whether a name received from the server stays inside the mirror folder.
	static bool _is_safe_path(const String &p_path);

public:
	Error synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);

	virtual ~RemoteFilesystemClient() {}
};
