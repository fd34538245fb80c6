#include "core/io/file_access_compressed.h"

#include "core/variant/variant.h"

void FileAccessCompressed::configure(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
	magic = p_magic.ascii().get_data();
	magic = (magic + "    ").substr(0, 4);
	compression_mode = p_mode;
	block_size = p_block_size;
}

bool FileAccessCompressed::_load_block(uint32_t p_block) const {
	corrupt = true;
	const uint32_t compressed_size = block_table[p_block].compressed_size;
	const int64_t got = compressed_size > 0 ? f->get_buffer(compressed_block.ptrw(), compressed_size) : 0;
	if (got != (int64_t)compressed_size) {
		return false;
	}
	const uint32_t expected = (p_block == block_count - 1) ? (uint32_t)(read_total % block_size) : block_size;
	const int64_t capacity = block_count == 1 ? read_total : block_size;
	const int64_t ret = Compression::decompress(buffer.ptrw(), capacity, compressed_block.ptr(), compressed_size, compression_mode);
	// A block that gives another size than the table says is as damaged as one that does not
	// decompress.
	if (ret != expected) {
		return false;
	}
	current_block_size = expected;
	corrupt = false;
	return true;
}

Error FileAccessCompressed::open_after_magic(Ref<FileAccess> p_base) {
	f = p_base;
	compression_mode = (Compression::Mode)f->get_32();
	block_size = f->get_32();
	if (block_size == 0) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size 0, it is corrupted.", p_base->get_path()));
	}
	// Everything below is sized from the header: it is checked against the file before anything is
	// allocated for it.
	if ((uint32_t)compression_mode > Compression::MODE_BROTLI || block_size > MAX_BLOCK_SIZE) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Compressed file '%s' has a damaged header.", p_base->get_path()));
	}
	read_total = f->get_32();
	const uint64_t bc = read_total / block_size + 1;
	uint64_t acc_ofs = f->get_position() + bc * 4;
	const uint64_t file_length = f->get_length();
	if (acc_ofs > file_length) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Compressed file '%s' is shorter than its block table.", p_base->get_path()));
	}

	uint32_t max_bs = 0;
	block_table.resize(bc);
	for (uint64_t i = 0; i < bc; i++) {
		BlockEntry rb;
		rb.offset = acc_ofs;
		rb.compressed_size = f->get_32();
		acc_ofs += rb.compressed_size;
		max_bs = rb.compressed_size > max_bs ? rb.compressed_size : max_bs;
		block_table.write[i] = rb;
	}
	if (acc_ofs > file_length) {
		f.unref();
		block_table.clear();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Compressed file '%s' is shorter than its blocks.", p_base->get_path()));
	}

	compressed_block.resize(max_bs);
	buffer.resize(bc == 1 ? (read_total > 0 ? read_total : 1) : block_size);
	read_ptr = buffer.ptrw();
	at_end = false;
	read_past_end = false;
	block_count = bc;
	current_block = 0;
	block_position = 0;

	if (!_load_block(0)) {
		f.unref();
		block_table.clear();
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

void FileAccessCompressed::_start_writing() {
	buffer.clear();
	writing = true;
	write_position = 0;
	write_buffer_size = 256;
	buffer.resize(256);
	write_max = 0;
	write_ptr = buffer.ptrw();
}

// Brotli can only be read: a write in it would leave a header without blocks when the file closes.
static bool compressed_mode_writable(Compression::Mode p_mode) {
	return p_mode != Compression::MODE_BROTLI;
}

Error FileAccessCompressed::open_for_writing(Ref<FileAccess> p_base) {
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(!compressed_mode_writable(compression_mode), ERR_UNAVAILABLE, "Only brotli decompression is supported.");
	_close();
	f = p_base;
	_start_writing();
	return OK;
}

Error FileAccessCompressed::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
	// Refused before the file is opened, since opening for writing empties it.
	ERR_FAIL_COND_V_MSG((p_mode_flags & WRITE) && !compressed_mode_writable(compression_mode), ERR_UNAVAILABLE, "Only brotli decompression is supported.");
	_close();

	Error err;
	f = FileAccess::open(p_path, p_mode_flags, &err);
	if (err != OK) {
		f.unref();
		return err;
	}

	if (p_mode_flags & WRITE) {
		_start_writing();
	} else {
		writing = false;
		char rmagic[5];
		const int64_t read = f->get_buffer((uint8_t *)rmagic, 4);
		rmagic[4] = 0;
		if (read != 4 || magic != rmagic) {
			f.unref();
			return ERR_FILE_UNRECOGNIZED;
		}
		err = open_after_magic(f);
		if (err != OK) {
			f.unref();
			return err;
		}
	}
	return OK;
}

void FileAccessCompressed::_close() {
	if (f.is_null()) {
		return;
	}

	if (writing) {
		f->store_buffer((const uint8_t *)magic.utf8().get_data(), 4);
		f->store_32(compression_mode);
		f->store_32(block_size);
		f->store_32(write_max);

		const uint64_t bc = write_max / block_size + 1;
		for (uint64_t i = 0; i < bc; i++) {
			f->store_32(0); // The sizes are written over these once the blocks are known.
		}

		bool failed = false;
		Vector<uint32_t> block_sizes;
		Vector<uint8_t> cblock;
		for (uint64_t i = 0; i < bc; i++) {
			const uint32_t bl = i == (bc - 1) ? (uint32_t)(write_max % block_size) : block_size;
			const uint8_t *bp = &write_ptr[i * block_size];

			cblock.resize(Compression::get_max_compressed_buffer_size(bl, compression_mode));
			const int64_t s = Compression::compress(cblock.ptrw(), bp, bl, compression_mode);
			if (s < 0) {
				failed = true;
				break;
			}
			failed = !f->store_buffer(cblock.ptr(), s) || failed;
			block_sizes.push_back(s);
		}

		if (!failed) {
			f->seek(16);
			for (int i = 0; i < block_sizes.size(); i++) {
				f->store_32(block_sizes[i]);
			}
			f->seek_end();
			failed = !f->store_buffer((const uint8_t *)magic.utf8().get_data(), 4);
		}
		ERR_FAIL_COND_MSG(failed, vformat("Compressed file '%s' could not be written.", f->get_path()));

		buffer.clear();
	} else {
		compressed_block.clear();
		buffer.clear();
		block_table.clear();
	}
	f.unref();
}

bool FileAccessCompressed::is_open() const {
	return f.is_valid();
}

String FileAccessCompressed::get_path() const {
	if (f.is_valid()) {
		return f->get_path();
	}
	return "";
}

String FileAccessCompressed::get_path_absolute() const {
	if (f.is_valid()) {
		return f->get_path_absolute();
	}
	return "";
}

void FileAccessCompressed::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	if (writing) {
		ERR_FAIL_COND(p_position > write_max);
		write_position = p_position;
	} else {
		ERR_FAIL_COND(p_position > read_total);
		if (p_position == read_total) {
			at_end = true;
		} else {
			at_end = false;
			read_past_end = false;
			const uint32_t block_idx = p_position / block_size;
			if (block_idx != current_block || corrupt) {
				current_block = block_idx;
				f->seek(block_table[current_block].offset);
				ERR_FAIL_COND_MSG(!_load_block(current_block), "Compressed file is corrupt.");
			}
			block_position = p_position % block_size;
		}
	}
}

void FileAccessCompressed::seek_end(int64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	if (writing) {
		seek(write_max + p_position);
	} else {
		seek(read_total + p_position);
	}
}

uint64_t FileAccessCompressed::get_position() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_position;
	}
	return at_end ? read_total : (uint64_t)current_block * block_size + block_position;
}

uint64_t FileAccessCompressed::get_length() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_max;
	}
	return read_total;
}

bool FileAccessCompressed::eof_reached() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	if (writing) {
		return false;
	}
	return read_past_end;
}

int64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");

	// A damaged block stays an error until a seek loads a good one.
	ERR_FAIL_COND_V_MSG(corrupt, -1, "Compressed file is corrupt.");
	if (at_end) {
		read_past_end = true;
		return 0;
	}

	uint64_t delivered = 0;
	while (delivered < p_length) {
		if (block_position >= current_block_size) {
			if (current_block + 1 >= block_count) {
				// The end: the last block, possibly empty, is used up.
				at_end = true;
				read_past_end = true;
				return delivered;
			}
			current_block++;
			block_position = 0;
			ERR_FAIL_COND_V_MSG(!_load_block(current_block), -1, "Compressed file is corrupt.");
			continue;
		}
		const uint64_t available = current_block_size - block_position;
		const uint64_t step = available < p_length - delivered ? available : p_length - delivered;
		memcpy(p_dst + delivered, read_ptr + block_position, step);
		block_position += step;
		delivered += step;
	}
	return p_length;
}

Error FileAccessCompressed::get_error() const {
	return read_past_end ? ERR_FILE_EOF : OK;
}

void FileAccessCompressed::flush() {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// The blocks are compressed and written when the file closes.
}

bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);

	const uint64_t end = write_position + p_length;
	// The whole content is held in memory and its size stored in 32 bits.
	ERR_FAIL_COND_V_MSG(end >= (1ull << 31), false, "Compressed files are limited to 2 GiB.");
	if (end > write_max) {
		write_max = end;
	}
	if (write_max > write_buffer_size) {
		write_buffer_size = next_power_of_2((uint32_t)write_max);
		ERR_FAIL_COND_V(buffer.resize(write_buffer_size) != OK, false);
		write_ptr = buffer.ptrw();
	}
	if (p_length > 0) {
		memcpy(write_ptr + write_position, p_src, p_length);
	}
	write_position += p_length;
	return true;
}

bool FileAccessCompressed::file_exists(const String &p_name) {
	Ref<FileAccess> fa = FileAccess::open(p_name, FileAccess::READ);
	return fa.is_valid();
}

void FileAccessCompressed::close() {
	_close();
}

uint64_t FileAccessCompressed::_get_modified_time(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_modified_time(p_file);
	}
	return 0;
}

// The attributes are those of the file underneath, asked by path.
BitField<FileAccess::UnixPermissionFlags> FileAccessCompressed::_get_unix_permissions(const String &p_file) {
	return f.is_valid() ? FileAccess::get_unix_permissions(p_file) : BitField<UnixPermissionFlags>(0);
}

Error FileAccessCompressed::_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	return f.is_valid() ? FileAccess::set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessCompressed::_get_hidden_attribute(const String &p_file) {
	return f.is_valid() && FileAccess::get_hidden_attribute(p_file);
}

Error FileAccessCompressed::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return f.is_valid() ? FileAccess::set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessCompressed::_get_read_only_attribute(const String &p_file) {
	return f.is_valid() && FileAccess::get_read_only_attribute(p_file);
}

Error FileAccessCompressed::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return f.is_valid() ? FileAccess::set_read_only_attribute(p_file, p_ro) : FAILED;
}

FileAccessCompressed::~FileAccessCompressed() {
	_close();
}

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->configure("OCPF", (Compression::Mode)p_compress_mode);

	Ref<FileAccess> fa = fac;
	const Error err = fa->open_internal(p_path, p_mode_flags);
	thread_file_open_error = err;
	if (err) {
		return Ref<FileAccess>();
	}
	return fac;
}
