#include "core/io/file_access_zip.h"

#include "core/io/zip_io.h"
#include "core/variant/variant.h"

/*************************************************************************/
/* The archive's own file callbacks                                      */
/*************************************************************************/

// Each stream is a heap-held record of the archive's file, opened for reading only, and of the
// position the library left it at. The library seeks before nearly every read, mostly to where it
// already is, and asks the position often: answering from the record spares the file a system call
// and its read buffer each time.
namespace {
struct ZipArchiveStream {
	Ref<FileAccess> file;
	uint64_t position = 0;
};
} // namespace

static void *orvid_open(voidpf p_opaque, const char *p_fname, int p_mode) {
	if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
		return nullptr;
	}
	Ref<FileAccess> f = FileAccess::open(String::utf8(p_fname), FileAccess::READ);
	ERR_FAIL_COND_V(f.is_null(), nullptr);
	ZipArchiveStream *stream = memnew(ZipArchiveStream);
	stream->file = f;
	return stream;
}

static uLong orvid_read(voidpf p_opaque, voidpf p_stream, void *p_buf, uLong p_size) {
	ZipArchiveStream *stream = (ZipArchiveStream *)p_stream;
	const int64_t read = stream->file->get_buffer((uint8_t *)p_buf, p_size);
	if (read <= 0) {
		return 0;
	}
	stream->position += read;
	return (uLong)read;
}

static uLong orvid_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size) {
	return 0;
}

static long orvid_tell(voidpf p_opaque, voidpf p_stream) {
	return ((ZipArchiveStream *)p_stream)->position;
}

static long orvid_seek(voidpf p_opaque, voidpf p_stream, uLong p_offset, int p_origin) {
	ZipArchiveStream *stream = (ZipArchiveStream *)p_stream;
	uint64_t pos = p_offset;
	switch (p_origin) {
		case ZLIB_FILEFUNC_SEEK_CUR:
			pos = stream->position + p_offset;
			break;
		case ZLIB_FILEFUNC_SEEK_END:
			pos = stream->file->get_length() + p_offset;
			break;
		default:
			break;
	}
	if (pos != stream->position) {
		stream->file->seek(pos);
		stream->position = pos;
	}
	return 0;
}

static int orvid_close(voidpf p_opaque, voidpf p_stream) {
	memdelete((ZipArchiveStream *)p_stream);
	return 0;
}

static int orvid_testerror(voidpf p_opaque, voidpf p_stream) {
	return ((ZipArchiveStream *)p_stream)->file->get_error() != OK ? 1 : 0;
}

static unzFile zip_archive_open(const String &p_path) {
	zlib_filefunc_def io;
	memset(&io, 0, sizeof(io));
	io.zopen_file = orvid_open;
	io.zread_file = orvid_read;
	io.zwrite_file = orvid_write;
	io.ztell_file = orvid_tell;
	io.zseek_file = orvid_seek;
	io.zclose_file = orvid_close;
	io.zerror_file = orvid_testerror;
	return unzOpen2(p_path.utf8().get_data(), &io);
}

/*************************************************************************/
/* Archives as pack sources                                              */
/*************************************************************************/

void ZipArchive::close_handle(unzFile p_file) const {
	ERR_FAIL_NULL_MSG(p_file, "Cannot close a file if none is open.");
	unzCloseCurrentFile(p_file);
	unzClose(p_file);
}

unzFile ZipArchive::get_file_handle(const String &p_file) const {
	ERR_FAIL_COND_V_MSG(!file_exists(p_file), nullptr, vformat("File '%s' doesn't exist.", p_file));
	const ZipEntryLocation &file = entries[p_file];

	unzFile pkg = zip_archive_open(archives[file.package].filename);
	ERR_FAIL_NULL_V_MSG(pkg, nullptr, vformat("Cannot open file '%s'.", archives[file.package].filename));

	unz_file_pos file_pos = file.file_pos;
	if (unzGoToFilePos(pkg, &file_pos) != UNZ_OK || unzOpenCurrentFile(pkg) != UNZ_OK) {
		unzClose(pkg);
		ERR_FAIL_V(nullptr);
	}
	return pkg;
}

bool ZipArchive::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");

	if (p_path.get_extension().nocasecmp_to("zip") != 0 && p_path.get_extension().nocasecmp_to("pcz") != 0) {
		return false;
	}

	unzFile zfile = zip_archive_open(p_path);
	ERR_FAIL_NULL_V(zfile, false);

	unz_global_info64 gi;
	const int err = unzGetGlobalInfo64(zfile, &gi);
	if (err != UNZ_OK) {
		unzClose(zfile);
		ERR_FAIL_V(false);
	}

	ZipArchivePackage pkg;
	pkg.filename = p_path;
	pkg.zfile = zfile;
	archives.push_back(pkg);
	const int pkg_num = archives.size() - 1;

	static const uint8_t no_md5[16] = {};
	for (uint64_t i = 0; i < gi.number_entry; i++) {
		unz_file_info64 info;
		String fname;
		// The name is read whole, whatever its length.
		if (orvid_unzip_get_current_file_info(zfile, info, fname) != UNZ_OK) {
			ERR_PRINT("Condition \"err != (0)\" is true. Continuing.");
		} else {
			ZipEntryLocation f;
			f.package = pkg_num;
			unzGetFilePos(zfile, &f.file_pos);

			fname = "res://" + fname;
			entries[fname] = f;
			PackedData::get_singleton()->add_path(p_path, fname, 1, 0, no_md5, this, p_replace_files, false);
		}
		// An entry that could not be read is passed over, not read again.
		if ((i + 1) < gi.number_entry && unzGoToNextFile(zfile) != UNZ_OK) {
			break;
		}
	}
	return true;
}

bool ZipArchive::file_exists(const String &p_name) const {
	return entries.has(p_name);
}

Ref<FileAccess> ZipArchive::get_file(const String &p_path, PackedData::PackedFile *p_file) {
	return memnew(FileAccessZip(p_path, *p_file));
}

ZipArchive *ZipArchive::get_singleton() {
	if (instance == nullptr) {
		instance = memnew(ZipArchive);
	}
	return instance;
}

ZipArchive::ZipArchive() {
	instance = this;
}

ZipArchive::~ZipArchive() {
	for (int i = 0; i < archives.size(); i++) {
		unzClose(archives[i].zfile);
	}
	archives.clear();
	entries.clear();
	if (instance == this) {
		instance = nullptr;
	}
}

/*************************************************************************/
/* Files inside archives                                                 */
/*************************************************************************/

Error FileAccessZip::open_internal(const String &p_path, int p_mode_flags) {
	close();

	ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL_V(arch, FAILED);
	zip_handle = arch->get_file_handle(p_path);
	ERR_FAIL_NULL_V(zip_handle, FAILED);

	const int err = unzGetCurrentFileInfo64(zip_handle, &entry_info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		// A handle that could not be read is not kept half open.
		close();
		ERR_FAIL_V(FAILED);
	}
	pos = 0;
	at_end = false;
	crc_error = false;
	return OK;
}

void FileAccessZip::close() {
	if (!zip_handle) {
		return;
	}
	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL(arch);
	arch->close_handle(zip_handle);
	zip_handle = nullptr;
}

bool FileAccessZip::is_open() const {
	return zip_handle != nullptr;
}

void FileAccessZip::seek(uint64_t p_position) {
	ERR_FAIL_NULL(zip_handle);

	// The library seeks only forward, by reading: going back means opening the entry again.
	uint64_t stream_pos = unztell64(zip_handle);
	if (p_position < stream_pos) {
		unzCloseCurrentFile(zip_handle);
		ERR_FAIL_COND(unzOpenCurrentFile(zip_handle) != UNZ_OK);
		stream_pos = 0;
	}
	uint8_t skip[4096];
	while (stream_pos < p_position) {
		const uint64_t step = p_position - stream_pos < sizeof(skip) ? p_position - stream_pos : sizeof(skip);
		const int read = unzReadCurrentFile(zip_handle, skip, step);
		if (read <= 0) {
			break;
		}
		stream_pos += read;
	}
	pos = stream_pos;
	at_end = false;
}

void FileAccessZip::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(zip_handle);
	seek(entry_info.uncompressed_size + p_position);
}

uint64_t FileAccessZip::get_position() const {
	ERR_FAIL_NULL_V(zip_handle, 0);
	return pos;
}

uint64_t FileAccessZip::get_length() const {
	ERR_FAIL_NULL_V(zip_handle, 0);
	return entry_info.uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
	ERR_FAIL_NULL_V(zip_handle, true);
	return at_end;
}

void FileAccessZip::_check_crc() const {
	if (unzCloseCurrentFile(zip_handle) == UNZ_CRCERROR) {
		crc_error = true;
		ERR_PRINT("CRC error reading file from zip archive.");
	}
	unzOpenCurrentFile(zip_handle);
}

int64_t FileAccessZip::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	ERR_FAIL_NULL_V(zip_handle, -1);

	if (at_end) {
		return 0;
	}
	// Once the entry is read whole, the library's handle has been opened again at its start.
	if (pos >= entry_info.uncompressed_size && p_length > 0) {
		at_end = true;
		return 0;
	}

	// The library counts one read in 32 bits: larger requests go in pieces.
	static constexpr uint64_t MAX_STEP = 1u << 30;
	uint64_t total = 0;
	while (total < p_length) {
		const uint64_t step = p_length - total < MAX_STEP ? p_length - total : MAX_STEP;
		const int read = unzReadCurrentFile(zip_handle, p_dst + total, (unsigned)step);
		ERR_FAIL_COND_V(read < 0, read);
		if (read == 0) {
			break;
		}
		total += read;
	}
	pos += total;
	if (total < p_length || pos >= entry_info.uncompressed_size) {
		at_end = total < p_length;
		// The whole entry has been read: its checksum can be told now.
		if (unzeof(zip_handle)) {
			_check_crc();
		}
	}
	return total;
}

Error FileAccessZip::get_error() const {
	if (!zip_handle) {
		return ERR_UNCONFIGURED;
	}
	if (crc_error) {
		return ERR_FILE_CORRUPT;
	}
	if (eof_reached()) {
		return ERR_FILE_EOF;
	}
	return OK;
}

void FileAccessZip::flush() {
	ERR_FAIL();
}

bool FileAccessZip::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_V(false);
}

FileAccessZip::FileAccessZip(const String &p_path, const PackedData::PackedFile &p_file) {
	open_internal(p_path, FileAccess::READ);
}

FileAccessZip::~FileAccessZip() {
	close();
}
