#include "core/io/remote_filesystem_client.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <climits>

static constexpr const char *REMOTE_FS_CACHE_FILE = "remote_filesystem.cache";
static constexpr const char *REMOTE_FS_FILES_FOLDER = "remote_filesystem_files";
static constexpr int REMOTE_FS_PASSWORD_BYTES = 32;

bool RemoteFilesystemClient::_is_safe_path(const String &p_path) {
	// Both separators count: a name that climbs out of the mirror folder would write or delete files
	// anywhere the user can.
	const Vector<String> parts = p_path.replace("\\", "/").split("/");
	for (const String &part : parts) {
		if (part == "..") {
			return false;
		}
	}
	return true;
}

Vector<RemoteFilesystemClient::FileCache> RemoteFilesystemClient::_load_cache_file() {
	Ref<FileAccess> fa = FileAccess::open(cache_folder.path_join(REMOTE_FS_CACHE_FILE), FileAccess::READ);
	if (fa.is_null()) {
		return Vector<FileCache>();
	}
	if (fa->get_line().to_int() != 1) {
		return Vector<FileCache>();
	}

	Vector<FileCache> file_cache;
	while (!fa->eof_reached()) {
		const Vector<String> parts = fa->get_line().split("::");
		if (parts.size() != 3) {
			break;
		}
		FileCache fc;
		fc.path = parts[0];
		fc.server_modified_time = parts[1].to_int();
		fc.local_modified_time = parts[2].to_int();
		if (!_is_safe_path(fc.path)) {
			continue;
		}

		const String full_path = cache_folder.path_join(REMOTE_FS_FILES_FOLDER).path_join(fc.path);
		if (!FileAccess::exists(full_path)) {
			continue;
		}
		if (FileAccess::get_modified_time(full_path) == fc.local_modified_time) {
			file_cache.push_back(fc);
		} else {
			// Changed since it was downloaded: the server sends it again.
			DirAccess::remove_absolute(full_path);
		}
	}
	return file_cache;
}

Error RemoteFilesystemClient::_store_file(const String &p_path, const LocalVector<uint8_t> &p_file, uint64_t &r_modified_time) {
	r_modified_time = 0;
	const String full_path = cache_folder.path_join(REMOTE_FS_FILES_FOLDER).path_join(p_path);
	const String base_file_dir = full_path.get_base_dir();

	if (!created_directories.has(base_file_dir)) {
		DirAccess::make_dir_recursive_absolute(base_file_dir);
		created_directories.insert(base_file_dir);
	}

	Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open file for writing to remote filesystem cache: '%s'.", p_path));
	f->store_buffer(p_file.ptr(), p_file.size());
	const Error err = f->get_error();
	if (err != OK) {
		return err;
	}
	f.unref();
	r_modified_time = FileAccess::get_modified_time(full_path);
	return OK;
}

Error RemoteFilesystemClient::_remove_file(const String &p_path) {
	return DirAccess::remove_absolute(cache_folder.path_join(REMOTE_FS_FILES_FOLDER).path_join(p_path));
}

Error RemoteFilesystemClient::_store_cache_file(const Vector<FileCache> &p_cache) {
	const String full_path = cache_folder.path_join(REMOTE_FS_CACHE_FILE);
	const String base_file_dir = full_path.get_base_dir();
	const Error err = DirAccess::make_dir_recursive_absolute(base_file_dir);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_ALREADY_EXISTS, err, vformat("Unable to create base directory to store cache file: '%s'.", base_file_dir));

	Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open the remote cache file for writing: '%s'.", full_path));
	f->store_line(itos(1));
	for (const FileCache &fc : p_cache) {
		f->store_line(fc.path + "::" + itos((int64_t)fc.server_modified_time) + "::" + itos((int64_t)fc.local_modified_time));
	}
	return OK;
}

void RemoteFilesystemClient::_update_cache_path(String &r_path) {
	r_path = cache_folder.path_join(REMOTE_FS_FILES_FOLDER);
}

Error RemoteFilesystemClient::synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	const Error err = _synchronize_with_server(p_host, p_port, p_password, r_cache_path);
	// The client is idle again whatever the outcome.
	created_directories = HashSet<String>();
	cache_folder = String();
	return err;
}

Error RemoteFilesystemClient::_synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	cache_folder = r_cache_path;
	{
		// A project folder that does not exist yet is made, so that the mirror never lands in the
		// working folder instead.
		Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		if (dir->change_dir(cache_folder) != OK) {
			dir->make_dir_recursive(cache_folder);
			const Error err = dir->change_dir(cache_folder);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, vformat("Unable to open the remote filesystem cache folder: '%s'.", cache_folder));
		}
		cache_folder = dir->get_current_dir();
	}

	Ref<StreamPeerTCP> tcp_client;
	tcp_client.instantiate();

	IPAddress ip;
	if (p_host.is_valid_ip_address()) {
		ip = IPAddress(p_host);
	} else if (IP::get_singleton()) {
		ip = IP::get_singleton()->resolve_hostname(p_host, IP::TYPE_ANY);
	}
	ERR_FAIL_COND_V_MSG(!ip.is_valid(), ERR_INVALID_PARAMETER, vformat("Unable to resolve remote filesystem server hostname: '%s'.", p_host));
	print_verbose(vformat("Remote Filesystem: Connecting to host %s, port %d.", String(ip), p_port));
	Error err = tcp_client->connect_to_host(ip, p_port);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Unable to open connection to remote file server (%s, port %d) failed.", p_host, p_port));

	// The stream's own connect time-out ends this wait.
	while (tcp_client->get_status() == StreamPeerTCP::STATUS_CONNECTING) {
		tcp_client->poll();
		OS::get_singleton()->delay_usec(100);
	}
	if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
		ERR_FAIL_V_MSG(ERR_CANT_CONNECT, vformat("Connection to remote file server (%s, port %d) failed.", p_host, p_port));
	}

	print_verbose("Remote Filesystem: Connection OK.");
	print_verbose("Remote Filesystem: Sending header");
	tcp_client->put_u8('O');
	tcp_client->put_u8('R');
	tcp_client->put_u8('F');
	tcp_client->put_u8('S');
	tcp_client->put_32(1);

	print_verbose("Remote Filesystem: Sending password");
	uint8_t password[REMOTE_FS_PASSWORD_BYTES] = {};
	for (int i = 0; i < REMOTE_FS_PASSWORD_BYTES && i < p_password.length(); i++) {
		password[i] = (uint8_t)p_password[i];
	}
	tcp_client->put_data(password, REMOTE_FS_PASSWORD_BYTES);

	print_verbose("Remote Filesystem: Tags.");
	Vector<String> tags;
	tags.push_back(OS::get_singleton()->get_identifier());
	switch (OS::get_singleton()->get_preferred_texture_format()) {
		case OS::PREFERRED_TEXTURE_FORMAT_S3TC_BPTC:
			tags.push_back("bptc");
			tags.push_back("s3tc");
			break;
		case OS::PREFERRED_TEXTURE_FORMAT_ETC2_ASTC:
			tags.push_back("etc2");
			tags.push_back("astc");
			break;
		default:
			break;
	}
	tcp_client->put_32(tags.size());
	for (const String &tag : tags) {
		tcp_client->put_utf8_string(tag);
	}

	print_verbose("Remote Filesystem: Sending file list");
	const Vector<FileCache> file_cache = _load_cache_file();
	String file_cache_string;
	for (const FileCache &fc : file_cache) {
		file_cache_string += fc.path + "::" + itos((int64_t)fc.server_modified_time) + "\n";
	}
	const CharString file_cache_utf8 = file_cache_string.utf8();
	if (file_cache_utf8.length() == 0) {
		tcp_client->put_32(0);
	} else {
		Vector<uint8_t> compressed;
		compressed.resize(Compression::get_max_compressed_buffer_size(file_cache_utf8.length(), Compression::MODE_ZSTD));
		const int64_t compressed_size = Compression::compress(compressed.ptrw(), (const uint8_t *)file_cache_utf8.get_data(), file_cache_utf8.length(), Compression::MODE_ZSTD);
		tcp_client->put_32(file_cache_utf8.length());
		tcp_client->put_32((int32_t)compressed_size);
		tcp_client->put_data(compressed.ptr(), (int)compressed_size);
	}

	tcp_client->poll();
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected after sending header.");

	const uint32_t file_count = tcp_client->get_u32();
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file list");

	LocalVector<FileCache> update_list;
	HashSet<String> listed;
	for (uint32_t i = 0; i < file_count; i++) {
		const String file = tcp_client->get_utf8_string();
		ERR_FAIL_COND_V_MSG(file == String(), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		ERR_FAIL_COND_V_MSG(!_is_safe_path(file), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		const uint64_t server_modified_time = tcp_client->get_u64();
		ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");

		FileCache fc;
		fc.path = file;
		fc.server_modified_time = server_modified_time;
		update_list.push_back(fc);
		listed.insert(file);
	}

	Vector<FileCache> new_file_cache;
	LocalVector<uint8_t> file_buffer;
	bool failed = false;
	for (const FileCache &fc : update_list) {
		if (fc.server_modified_time == 0 || failed) {
			_remove_file(fc.path);
			continue;
		}

		const uint64_t file_size = tcp_client->get_u64();
		// The buffer and the read take a 32-bit count; a larger file is a failed download.
		if (file_size > (uint64_t)INT_MAX) {
			ERR_PRINT(vformat("Error retrieving file from remote filesystem: '%s'.", fc.path));
			failed = true;
		} else {
			// The size is the server's claim: the buffer grows with the bytes that arrive, so a
			// claim the stream does not back allocates no more than one step beyond what came.
			static constexpr uint32_t RECEIVE_STEP = 1 << 20;
			file_buffer.clear();
			uint32_t received = 0;
			err = OK;
			while (received < (uint32_t)file_size && err == OK) {
				const uint32_t step = MIN((uint32_t)file_size - received, RECEIVE_STEP);
				file_buffer.resize(received + step);
				err = tcp_client->get_data(file_buffer.ptr() + received, (int)step);
				received += step;
			}
			if (err != OK) {
				ERR_PRINT(vformat("Error retrieving file from remote filesystem: '%s'.", fc.path));
				failed = true;
			}
		}
		if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
			failed = true;
		}
		if (failed) {
			_remove_file(fc.path);
			continue;
		}

		uint64_t local_modified_time = 0;
		if (_store_file(fc.path, file_buffer, local_modified_time) != OK) {
			failed = true;
			continue;
		}
		FileCache stored = fc;
		stored.local_modified_time = local_modified_time;
		new_file_cache.push_back(stored);
	}

	print_verbose("Remote Filesystem: Updating the cache file.");
	for (const FileCache &fc : file_cache) {
		if (!listed.has(fc.path)) {
			new_file_cache.push_back(fc);
		}
	}

	err = _store_cache_file(new_file_cache);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, "Error writing the remote filesystem file cache.");

	print_verbose("Remote Filesystem: Update success.");
	_update_cache_path(r_cache_path);
	return OK;
}
