#include "modules/zip/zip_reader.h"

#include "core/io/zip_io.h"
#include "core/variant/variant.h"

Error ZIPReader::open(const String &p_path) {
	if (fa.is_valid()) {
		close();
	}

	zlib_filefunc_def io = zipio_create_io(&fa);
	uzf = unzOpen2(p_path.utf8().get_data(), &io);
	return uzf != nullptr ? OK : FAILED;
}

Error ZIPReader::close() {
	ERR_FAIL_COND_V_MSG(fa.is_null(), FAILED, "ZIPReader cannot be closed because it is not open.");

	const Error err = unzClose(uzf) == UNZ_OK ? OK : FAILED;
	if (err == OK) {
		DEV_ASSERT(fa.is_null());
		uzf = nullptr;
	}
	return err;
}

PackedStringArray ZIPReader::get_files() {
	ERR_FAIL_COND_V_MSG(fa.is_null(), PackedStringArray(), "ZIPReader must be opened before use.");

	unz_global_info gi;
	int err = unzGetGlobalInfo(uzf, &gi);
	ERR_FAIL_COND_V(err != UNZ_OK, PackedStringArray());
	if (gi.number_entry == 0) {
		return PackedStringArray();
	}

	err = unzGoToFirstFile(uzf);
	ERR_FAIL_COND_V(err != UNZ_OK, PackedStringArray());

	List<String> s;
	do {
		unz_file_info64 file_info;
		String filepath;
		err = orvid_unzip_get_current_file_info(uzf, file_info, filepath);
		// An entry whose name cannot be read is left out.
		if (err == UNZ_OK) {
			s.push_back(filepath);
		}
	} while (unzGoToNextFile(uzf) == UNZ_OK);

	PackedStringArray arr;
	arr.resize(s.size());
	int idx = 0;
	for (const String &E : s) {
		arr.set(idx++, E);
	}
	return arr;
}

PackedByteArray ZIPReader::read_file(const String &p_path, bool p_case_sensitive) {
	ERR_FAIL_COND_V_MSG(fa.is_null(), PackedByteArray(), "ZIPReader must be opened before use.");

	int err = UNZ_OK;

	// Locate and open the file.
	err = orvid_unzip_locate_file(uzf, p_path, p_case_sensitive);
	ERR_FAIL_COND_V_MSG(err != UNZ_OK, PackedByteArray(), "File does not exist in zip archive: " + p_path);
	err = unzOpenCurrentFile(uzf);
	ERR_FAIL_COND_V_MSG(err != UNZ_OK, PackedByteArray(), "Could not open file within zip archive.");

	// Read the file info.
	unz_file_info info;
	err = unzGetCurrentFileInfo(uzf, &info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		unzCloseCurrentFile(uzf);
		ERR_FAIL_V_MSG(PackedByteArray(), "Unable to read file information from zip archive.");
	}
	if (info.uncompressed_size > 2147483647) {
		unzCloseCurrentFile(uzf);
		ERR_FAIL_V_MSG(PackedByteArray(), "File contents too large to read from zip archive (>2 GB).");
	}

	// Read the file data. The size comes from the archive: the buffer grows with the bytes that
	// actually arrive, so a damaged size never allocates more than the entry holds.
	static constexpr int64_t FIRST_CHUNK = 1 << 16;
	const int64_t total = info.uncompressed_size;
	PackedByteArray data;
	int64_t filled = 0;
	while (filled < total) {
		if (filled == data.size()) {
			const int64_t grown = MIN(total, MAX(FIRST_CHUNK, data.size() * 2));
			if (data.resize(grown) != OK) {
				unzCloseCurrentFile(uzf);
				ERR_FAIL_V_MSG(PackedByteArray(), "Out of memory reading file from zip archive.");
			}
		}
		const int bytes_read = unzReadCurrentFile(uzf, data.ptrw() + filled, (unsigned)(data.size() - filled));
		if (bytes_read < 0) {
			unzCloseCurrentFile(uzf);
			ERR_FAIL_V_MSG(PackedByteArray(), "IO/zlib error reading file from zip archive.");
		}
		if (bytes_read == 0) {
			unzCloseCurrentFile(uzf);
			ERR_FAIL_V_MSG(PackedByteArray(), "Incomplete file read from zip archive.");
		}
		filled += bytes_read;
	}

	// Close the file and check its checksum.
	err = unzCloseCurrentFile(uzf);
	ERR_FAIL_COND_V_MSG(err != UNZ_OK, PackedByteArray(), "CRC error reading file from zip archive.");

	return data;
}

bool ZIPReader::file_exists(const String &p_path, bool p_case_sensitive) {
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, "ZIPReader must be opened before use.");

	// The library's own search: 1 compares exactly, 2 ignores letter case.
	if (unzLocateFile(uzf, p_path.utf8().get_data(), p_case_sensitive ? 1 : 2) != UNZ_OK) {
		return false;
	}
	if (unzOpenCurrentFile(uzf) != UNZ_OK) {
		return false;
	}
	unzCloseCurrentFile(uzf);
	return true;
}

ZIPReader::~ZIPReader() {
	if (fa.is_valid()) {
		close();
	}
}

void ZIPReader::_bind_methods() {
	ClassDB::bind_method(D_METHOD("open", "path"), &ZIPReader::open);
	ClassDB::bind_method(D_METHOD("close"), &ZIPReader::close);
	ClassDB::bind_method(D_METHOD("get_files"), &ZIPReader::get_files);
	ClassDB::bind_method(D_METHOD("read_file", "path", "case_sensitive"), &ZIPReader::read_file, DEFVAL(Variant(true)));
	ClassDB::bind_method(D_METHOD("file_exists", "path", "case_sensitive"), &ZIPReader::file_exists, DEFVAL(Variant(true)));
}
