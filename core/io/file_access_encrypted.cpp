#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/variant/variant.h"

// MD5 of a whole buffer through the streaming context, which takes any length.
static Error file_access_encrypted_md5(const uint8_t *p_data, uint64_t p_length, unsigned char r_hash[16]) {
	CryptoCore::MD5Context ctx;
	if (ctx.start() != OK || ctx.update(p_data, p_length) != OK) {
		return FAILED;
	}
	return ctx.finish(r_hash);
}

Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE, vformat("Can't open file while another file from path '%s' is open.", file->get_path_absolute()));
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);

	pos = 0;
	read_past_end = false;
	has_magic = p_with_magic;

	if (p_mode == MODE_READ) {
		writing = false;
		key = p_key;

		if (p_with_magic) {
			const uint32_t magic = p_base->get_32();
			ERR_FAIL_COND_V(magic != ENCRYPTED_HEADER_MAGIC, ERR_FILE_UNRECOGNIZED);
		}

		unsigned char md5d[16];
		p_base->get_buffer(md5d, 16);
		length = p_base->get_64();

		iv.resize(16);
		p_base->get_buffer(iv.ptrw(), 16);

		base = p_base->get_position();
		// The stored length comes from the file: it must fit in what the file holds before anything
		// is allocated for it.
		const uint64_t file_length = p_base->get_length();
		ERR_FAIL_COND_V(base > file_length || length > file_length - base, ERR_FILE_CORRUPT);
		const uint64_t ds = length % 16 ? length + (16 - length % 16) : length;
		ERR_FAIL_COND_V(ds < length, ERR_FILE_CORRUPT);

		ERR_FAIL_COND_V(data.resize(ds) != OK, ERR_OUT_OF_MEMORY);
		const int64_t blen = ds > 0 ? p_base->get_buffer(data.ptrw(), ds) : 0;
		ERR_FAIL_COND_V(blen < 0 || (uint64_t)blen != ds, ERR_FILE_CORRUPT);

		if (ds > 0) {
			CryptoCore::AESContext ctx;
			ctx.set_encode_key(key.ptr(), 256);
			ctx.decrypt_cfb(ds, iv.ptrw(), data.ptr(), data.ptrw());
		}

		data.resize(length);

		unsigned char hash[16];
		ERR_FAIL_COND_V(file_access_encrypted_md5(data.ptr(), data.size(), hash) != OK, ERR_BUG);
		ERR_FAIL_COND_V_MSG(String::md5(hash) != String::md5(md5d), ERR_FILE_CORRUPT, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");

		file = p_base;
	} else if (p_mode == MODE_WRITE) {
		// The IV is settled before the file is taken, so a refused IV or a failed generator never
		// leaves an object that would write a missing or all-zero IV when it closes.
		Vector<uint8_t> new_iv;
		if (p_iv.is_empty()) {
			new_iv.resize(16);
			CryptoCore::RandomGenerator rng;
			ERR_FAIL_COND_V_MSG(rng.init(), FAILED, "Failed to initialize random number generator.");
			const Error err = rng.get_random_bytes(new_iv.ptrw(), 16);
			ERR_FAIL_COND_V(err != OK, err);
		} else {
			ERR_FAIL_COND_V(p_iv.size() != 16, ERR_INVALID_PARAMETER);
			new_iv = p_iv;
		}

		data.clear();
		writing = true;
		file = p_base;
		key = p_key;
		iv = new_iv;
	} else {
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
	const String cs = p_key.md5_text();
	ERR_FAIL_COND_V(cs.length() != 32, ERR_INVALID_PARAMETER);
	Vector<uint8_t> key_md5;
	key_md5.resize(32);
	for (int i = 0; i < 32; i++) {
		key_md5.write[i] = cs[i];
	}
	return open_and_parse(p_base, key_md5, p_mode);
}

void FileAccessEncrypted::_close() {
	if (file.is_null()) {
		return;
	}

	if (writing) {
		unsigned char hash[16];
		ERR_FAIL_COND(file_access_encrypted_md5(data.ptr(), data.size(), hash) != OK);

		const uint64_t len = data.size();
		const uint64_t padded = len % 16 ? len + (16 - len % 16) : len;
		Vector<uint8_t> compressed;
		compressed.resize(padded);
		if (padded > 0) {
			memset(compressed.ptrw(), 0, padded);
			memcpy(compressed.ptrw(), data.ptr(), len);
		}

		CryptoCore::AESContext ctx;
		ctx.set_encode_key(key.ptr(), 256);

		if (has_magic) {
			file->store_32(ENCRYPTED_HEADER_MAGIC);
		}
		file->store_buffer(hash, 16);
		file->store_64(len);
		file->store_buffer(iv);

		if (padded > 0) {
			ctx.encrypt_cfb(padded, iv.ptrw(), compressed.ptr(), compressed.ptrw());
		}
		file->store_buffer(compressed);
		data.clear();
	}

	file.unref();
}

void FileAccessEncrypted::close() {
	_close();
}

bool FileAccessEncrypted::is_open() const {
	return file.is_valid();
}

String FileAccessEncrypted::get_path() const {
	if (file.is_valid()) {
		return file->get_path();
	}
	return "";
}

String FileAccessEncrypted::get_path_absolute() const {
	if (file.is_valid()) {
		return file->get_path_absolute();
	}
	return "";
}

void FileAccessEncrypted::seek(uint64_t p_position) {
	if (p_position > get_length()) {
		p_position = get_length();
	}
	pos = p_position;
	read_past_end = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
	seek(get_length() + p_position);
}

uint64_t FileAccessEncrypted::get_position() const {
	return pos;
}

uint64_t FileAccessEncrypted::get_length() const {
	return data.size();
}

bool FileAccessEncrypted::eof_reached() const {
	return read_past_end;
}

int64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (!p_length) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);

	const uint64_t left = get_length() - pos;
	const uint64_t to_copy = p_length < left ? p_length : left;
	if (to_copy > 0) {
		memcpy(p_dst, data.ptr() + pos, to_copy);
	}
	pos += to_copy;
	if (to_copy < p_length) {
		read_past_end = true;
	}
	return to_copy;
}

Error FileAccessEncrypted::get_error() const {
	return read_past_end ? ERR_FILE_EOF : OK;
}

bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (!p_length) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);

	if (pos + p_length >= get_length()) {
		ERR_FAIL_COND_V(data.resize(pos + p_length) != OK, false);
	}
	memcpy(data.ptrw() + pos, p_src, p_length);
	pos += p_length;
	return true;
}

void FileAccessEncrypted::flush() {
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// The content is encrypted and written when the file closes.
}

bool FileAccessEncrypted::file_exists(const String &p_name) {
	Ref<FileAccess> fa = FileAccess::open(p_name, FileAccess::READ);
	return fa.is_valid();
}

// The attributes are those of the file underneath, asked by path.
BitField<FileAccess::UnixPermissionFlags> FileAccessEncrypted::_get_unix_permissions(const String &p_file) {
	return file.is_valid() ? FileAccess::get_unix_permissions(p_file) : BitField<UnixPermissionFlags>(0);
}

Error FileAccessEncrypted::_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	return file.is_valid() ? FileAccess::set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessEncrypted::_get_hidden_attribute(const String &p_file) {
	return file.is_valid() && FileAccess::get_hidden_attribute(p_file);
}

Error FileAccessEncrypted::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return file.is_valid() ? FileAccess::set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessEncrypted::_get_read_only_attribute(const String &p_file) {
	return file.is_valid() && FileAccess::get_read_only_attribute(p_file);
}

Error FileAccessEncrypted::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return file.is_valid() ? FileAccess::set_read_only_attribute(p_file, p_ro) : FAILED;
}

FileAccessEncrypted::~FileAccessEncrypted() {
	_close();
}

/*************************************************************************/
/* Opening by path                                                       */
/*************************************************************************/

// What the encrypting layer would refuse whatever the file holds is refused before the file is opened,
// since opening with WRITE or WRITE_READ empties it. WRITE_READ decrypts, which an emptied file cannot
// give, so it never succeeds and would only cost the file.
static Error file_access_encrypted_refusal(FileAccess::ModeFlags p_mode_flags, const Vector<uint8_t> *p_key, const Vector<uint8_t> &p_iv) {
	if (p_mode_flags != FileAccess::WRITE && p_mode_flags != FileAccess::WRITE_READ) {
		return OK;
	}
	if (p_key) {
		ERR_FAIL_COND_V(p_key->size() != 32, ERR_INVALID_PARAMETER);
	}
	ERR_FAIL_COND_V_MSG(p_mode_flags == FileAccess::WRITE_READ, ERR_FILE_UNRECOGNIZED, "An encrypted file opened with WRITE_READ would be emptied before it is read.");
	ERR_FAIL_COND_V(!p_iv.is_empty() && p_iv.size() != 16, ERR_INVALID_PARAMETER);
	return OK;
}

Ref<FileAccess> FileAccess::open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	thread_file_open_error = file_access_encrypted_refusal(p_mode_flags, &p_key, p_iv);
	if (thread_file_open_error != OK) {
		return Ref<FileAccess>();
	}
	Ref<FileAccess> fa = _open(p_path, p_mode_flags);
	if (fa.is_null()) {
		return fa;
	}
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	const Error err = fae->open_and_parse(fa, p_key, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE : FileAccessEncrypted::MODE_READ, true, p_iv);
	thread_file_open_error = err;
	if (err) {
		return Ref<FileAccess>();
	}
	return fae;
}

Ref<FileAccess> FileAccess::open_encrypted_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass) {
	thread_file_open_error = file_access_encrypted_refusal(p_mode_flags, nullptr, Vector<uint8_t>());
	if (thread_file_open_error != OK) {
		return Ref<FileAccess>();
	}
	Ref<FileAccess> fa = _open(p_path, p_mode_flags);
	if (fa.is_null()) {
		return fa;
	}
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	const Error err = fae->open_and_parse_password(fa, p_pass, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE : FileAccessEncrypted::MODE_READ);
	thread_file_open_error = err;
	if (err) {
		return Ref<FileAccess>();
	}
	return fae;
}
