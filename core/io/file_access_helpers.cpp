// Whole files read in one call, their digests, and the file attributes asked by path.

#include "core/io/file_access.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_pack.h"
#include "core/variant/variant.h"

Vector<uint8_t> FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = FileAccess::open(p_path, READ, r_error);
	if (f.is_null()) {
		if (r_error) {
			return Vector<uint8_t>();
		}
		ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("Can't open file from path '%s'.", String(p_path)));
	}
	Vector<uint8_t> data;
	const uint64_t length = f->get_length();
	if (length == 0) {
		return data;
	}
	if (data.resize(length) != OK) {
		if (r_error) {
			*r_error = ERR_OUT_OF_MEMORY;
		}
		return Vector<uint8_t>();
	}
	// A file that shrank since its length was taken gives what it still holds, not stale bytes.
	const int64_t read = f->get_buffer(data.ptrw(), length);
	if (read < 0) {
		if (r_error) {
			*r_error = ERR_FILE_CANT_READ;
		}
		return Vector<uint8_t>();
	}
	if ((uint64_t)read < length) {
		data.resize(read);
	}
	return data;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err = OK;
	Vector<uint8_t> array = get_file_as_bytes(p_path, &err);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		if (r_error) {
			return String();
		}
		ERR_FAIL_V_MSG(String(), vformat("Can't get file as string from path '%s'.", String(p_path)));
	}

	String ret;
	ret.parse_utf8((const char *)array.ptr(), array.size());
	return ret;
}

Vector<uint8_t> FileAccess::_get_file_as_bytes(const String &p_path) {
	return get_file_as_bytes(p_path, &thread_file_open_error);
}

String FileAccess::_get_file_as_string(const String &p_path) {
	return get_file_as_string(p_path, &thread_file_open_error);
}

// Feeds a whole file to a digest context through one buffer on the stack.
template <typename Context>
static bool file_access_digest(const String &p_file, unsigned char *r_hash) {
	Ref<FileAccess> f = FileAccess::open(p_file, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}
	Context ctx;
	ctx.start();

	static constexpr int CHUNK_SIZE = 32768;
	unsigned char step[CHUNK_SIZE];
	while (true) {
		const int64_t br = f->get_buffer(step, CHUNK_SIZE);
		if (br <= 0) {
			break;
		}
		ctx.update(step, br);
		// A short step means the end: the disk driver returns all it has up to the request.
		if (br < 4096) {
			break;
		}
	}
	ctx.finish(r_hash);
	return true;
}

String FileAccess::get_md5(const String &p_file) {
	unsigned char hash[16];
	if (!file_access_digest<CryptoCore::MD5Context>(p_file, hash)) {
		return String();
	}
	return String::md5(hash);
}

String FileAccess::get_sha256(const String &p_file) {
	unsigned char hash[32];
	if (!file_access_digest<CryptoCore::SHA256Context>(p_file, hash)) {
		return String();
	}
	return String::hex_encode_buffer(hash, 32);
}

/*************************************************************************/
/* Attributes                                                            */
/*************************************************************************/

bool FileAccess::_is_packed_path_or_directory(const String &p_path) {
	PackedData *packed = PackedData::get_singleton();
	return packed && !packed->is_disabled() && (packed->has_packed_path(p_path) || packed->has_packed_directory(p_path));
}

// Each attribute function answers a path inside a pack with a fixed value, and otherwise asks an
// unopened handle of the path's family.
#define FILE_ACCESS_ATTRIBUTE(m_pack_value, m_no_handle_value, m_call)                                      \
	if (_is_packed_path_or_directory(p_file)) {                                                              \
		return m_pack_value;                                                                               \
	}                                                                                                      \
	Ref<FileAccess> fa = create_for_path(p_file);                                                          \
	ERR_FAIL_COND_V_MSG(fa.is_null(), m_no_handle_value, vformat("Cannot create FileAccess for path '%s'.", p_file)); \
	return fa->m_call;

uint64_t FileAccess::get_modified_time(const String &p_file) {
	FILE_ACCESS_ATTRIBUTE(0, 0, _get_modified_time(p_file));
}

BitField<FileAccess::UnixPermissionFlags> FileAccess::get_unix_permissions(const String &p_file) {
	FILE_ACCESS_ATTRIBUTE(0, 0, _get_unix_permissions(p_file));
}

Error FileAccess::set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	FILE_ACCESS_ATTRIBUTE(ERR_UNAVAILABLE, ERR_CANT_CREATE, _set_unix_permissions(p_file, p_permissions));
}

bool FileAccess::get_hidden_attribute(const String &p_file) {
	FILE_ACCESS_ATTRIBUTE(false, false, _get_hidden_attribute(p_file));
}

Error FileAccess::set_hidden_attribute(const String &p_file, bool p_hidden) {
	FILE_ACCESS_ATTRIBUTE(ERR_UNAVAILABLE, ERR_CANT_CREATE, _set_hidden_attribute(p_file, p_hidden));
}

bool FileAccess::get_read_only_attribute(const String &p_file) {
	FILE_ACCESS_ATTRIBUTE(false, false, _get_read_only_attribute(p_file));
}

Error FileAccess::set_read_only_attribute(const String &p_file, bool p_ro) {
	FILE_ACCESS_ATTRIBUTE(ERR_UNAVAILABLE, ERR_CANT_CREATE, _set_read_only_attribute(p_file, p_ro));
}

#undef FILE_ACCESS_ATTRIBUTE
