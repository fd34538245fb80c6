#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/object/class_db.h"
#include "core/string/char_utils.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

// Zero bytes up to the next multiple of the alignment.
static bool pck_packer_pad(const Ref<FileAccess> &p_file, int p_alignment) {
	const uint64_t pos = p_file->get_position();
	const uint64_t pad = (p_alignment - pos % p_alignment) % p_alignment;
	for (uint64_t i = 0; i < pad; i++) {
		if (!p_file->store_8(0)) {
			return false;
		}
	}
	return true;
}

// A key digit's value; any other character (only a leading sign passes the key check) counts as its
// own code, and the byte keeps the low eight bits.
static int pck_packer_hex_value(char32_t p_char) {
	if (is_digit(p_char)) {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return 10 + p_char - 'a';
	}
	return (int)p_char;
}

// The same padding for an offset that is only being planned.
static uint64_t pck_packer_align(uint64_t p_offset, int p_alignment) {
	return p_offset + (p_alignment - p_offset % p_alignment) % p_alignment;
}

void PCKPacker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("pck_start", "pck_path", "alignment", "key", "encrypt_directory"), &PCKPacker::pck_start, DEFVAL(32), DEFVAL(DEFAULT_KEY), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("add_file", "target_path", "source_path", "encrypt"), &PCKPacker::add_file, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("add_file_removal", "target_path"), &PCKPacker::add_file_removal);
	ClassDB::bind_method(D_METHOD("flush", "verbose"), &PCKPacker::flush, DEFVAL(false));
}

Error PCKPacker::pck_start(const String &p_pck_path, int p_alignment, const String &p_key, bool p_encrypt_directory) {
	// An empty key is a pack without encryption; asking to encrypt then needs a real key.
	if (!p_key.is_empty() || p_encrypt_directory) {
		ERR_FAIL_COND_V_MSG((p_key.is_empty() || !p_key.is_valid_hex_number(false) || p_key.length() != 64), ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
	}
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");

	key.clear();
	const String _key = p_key.to_lower();
	for (int i = 0; i < _key.length() / 2; i++) {
		key.push_back((uint8_t)((pck_packer_hex_value(_key[i * 2]) << 4) | pck_packer_hex_value(_key[i * 2 + 1])));
	}
	encrypt_directory = p_encrypt_directory;

	file.unref();
	ERR_FAIL_COND_V_MSG(writer.open(p_pck_path) != OK, ERR_CANT_CREATE, vformat("Can't open file to write: '%s'.", String(p_pck_path)));
	file = writer.get_file();

	alignment = p_alignment;

	file->store_32(PACK_HEADER_MAGIC);
	file->store_32(PACK_FORMAT_VERSION);
	file->store_32(PACK_ENGINE_MAJOR);
	file->store_32(PACK_ENGINE_MINOR);
	file->store_32(0); // The patch version.

	uint32_t pack_flags = 0;
	if (encrypt_directory) {
		pack_flags |= PACK_DIRECTORY_ENCRYPTED;
	}
	file->store_32(pack_flags);

	entries.clear();
	next_offset = 0;
	return OK;
}

Error PCKPacker::add_file_removal(const String &p_target_path) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	PackerEntry pf;
	pf.path = p_target_path.simplify_path().trim_prefix("res://");
	pf.offset = next_offset;
	pf.size = 0;
	pf.removal = true;
	pf.md5.resize(16);
	pf.md5.fill(0);
	entries.push_back(pf);
	return OK;
}

Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	ERR_FAIL_COND_V_MSG(p_encrypt && key.is_empty(), ERR_INVALID_PARAMETER, "Invalid Encryption Key (must be 64 characters long).");

	Ref<FileAccess> f = FileAccess::open(p_source_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}

	PackerEntry pf;
	pf.path = p_target_path.simplify_path().trim_prefix("res://");
	pf.source_path = p_source_path;
	pf.offset = next_offset;
	pf.size = f->get_length();

	const Vector<uint8_t> data = FileAccess::get_file_as_bytes(p_source_path);
	pf.md5.resize(16);
	ERR_FAIL_COND_V(data.size() != (int64_t)pf.size || CryptoCore::md5(data.ptr(), data.size(), pf.md5.ptrw()) != OK, ERR_FILE_CANT_READ);
	pf.encrypted = p_encrypt;

	uint64_t _size = pf.size;
	if (p_encrypt) {
		// An encrypted entry is a block of the encrypted file format without its magic: a header of
		// 40 bytes and the content padded to 16 bytes.
		_size = (_size % 16) ? _size + (16 - _size % 16) : _size;
		_size += 16 + 8 + 16;
	}
	next_offset = pck_packer_align(next_offset + _size, alignment);

	entries.push_back(pf);
	return OK;
}

Error PCKPacker::flush(bool p_verbose) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	const Error err = _write_directory_and_files(p_verbose);
	file.unref();
	if (err != OK) {
		writer.abort();
		return err;
	}
	return writer.commit();
}

Error PCKPacker::_write_directory_and_files(bool p_verbose) {
	const int64_t file_base_ofs = file->get_position();
	file->store_64(0); // The file base, written once the directory's end is known.
	for (int i = 0; i < 16; i++) {
		file->store_32(0); // Reserved.
	}
	file->store_32(entries.size());

	Ref<FileAccessEncrypted> fae;
	Ref<FileAccess> fhead = file;
	if (encrypt_directory) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		fhead = fae;
	}

	for (int i = 0; i < entries.size(); i++) {
		const CharString utf8_string = entries[i].path.utf8();
		const int string_len = utf8_string.length();
		const int pad = (4 - string_len % 4) % 4;

		fhead->store_32(string_len + pad);
		fhead->store_buffer((const uint8_t *)utf8_string.get_data(), string_len);
		for (int j = 0; j < pad; j++) {
			fhead->store_8(0);
		}

		fhead->store_64(entries[i].offset);
		fhead->store_64(entries[i].size);
		fhead->store_buffer(entries[i].md5.ptr(), 16);

		uint32_t flags = 0;
		if (entries[i].encrypted) {
			flags |= PACK_FILE_ENCRYPTED;
		}
		if (entries[i].removal) {
			flags |= PACK_FILE_REMOVAL;
		}
		fhead->store_32(flags);
	}

	if (fae.is_valid()) {
		// Releasing the writer encrypts the directory into the pack.
		fhead.unref();
		fae.unref();
	}

	ERR_FAIL_COND_V(!pck_packer_pad(file, alignment), ERR_FILE_CANT_WRITE);

	const int64_t file_base = file->get_position();
	file->seek(file_base_ofs);
	file->store_64(file_base);
	file->seek(file_base);

	static constexpr uint64_t BUFFER_SIZE = 65536;
	Vector<uint8_t> buf;
	buf.resize(BUFFER_SIZE);

	int count = 0;
	for (int i = 0; i < entries.size(); i++) {
		if (entries[i].removal) {
			continue;
		}

		// A source that went away or shrank since it was added makes the pack fail instead of
		// holding a shorter entry than its directory says.
		Ref<FileAccess> src = FileAccess::open(entries[i].source_path, FileAccess::READ);
		ERR_FAIL_COND_V_MSG(src.is_null(), ERR_FILE_CANT_OPEN, vformat("Can't open '%s' to pack it.", entries[i].source_path));
		uint64_t to_write = entries[i].size;

		Ref<FileAccess> ftmp = file;
		if (entries[i].encrypted) {
			fae.instantiate();
			ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
			const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE, false);
			ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
			ftmp = fae;
		}

		while (to_write > 0) {
			const uint64_t step = to_write < BUFFER_SIZE ? to_write : BUFFER_SIZE;
			const int64_t read = src->get_buffer(buf.ptrw(), step);
			ERR_FAIL_COND_V_MSG(read <= 0, ERR_FILE_CANT_READ, vformat("'%s' became shorter while it was packed.", entries[i].source_path));
			ERR_FAIL_COND_V(!ftmp->store_buffer(buf.ptr(), read), ERR_FILE_CANT_WRITE);
			to_write -= read;
		}

		if (fae.is_valid()) {
			ftmp.unref();
			fae.unref();
		}

		ERR_FAIL_COND_V(!pck_packer_pad(file, alignment), ERR_FILE_CANT_WRITE);

		count += 1;
		if (p_verbose && entries.size() > 0) {
			const int percent = (int)((float)count / entries.size() * 100);
			print_line(vformat("[%d/%d - %d%%] PCKPacker flush: %s -> %s", count, entries.size(), percent, entries[i].source_path, entries[i].path));
		}
	}
	return OK;
}
