// Rewriting binary resource files in place without loading them: new paths for dependencies and a new
// UID in the header. The file is copied field by field (bodies byte for byte) into a temporary file
// beside it, compressed again when it was compressed, and the copy replaces the file only when every
// byte of it was written.

#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/atomic_file_writer.h"
#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_tags.h"

#include <cstring>

using namespace ResourceFormatBinaryTags;

namespace {

// One rewrite: the source read field by field and its copy.
struct BinaryRewrite {
	Ref<FileAccess> source;
	Ref<FileAccess> copy;
	Ref<FileAccessCompressed> compressed_copy;
	AtomicFileWriter writer;
	String path;
	uint32_t ver_major = 0;
	uint32_t ver_minor = 0;
	uint32_t ver_format = 0;
	bool failed_read = false;

	// Reads a text string of the source; a length beyond the file marks the copy as failed.
	String read_text() {
		const uint32_t len = source->get_32();
		if (len == 0) {
			return String();
		}
		const uint64_t position = source->get_position();
		const uint64_t length = source->get_length();
		if (position > length || len > length - position) {
			failed_read = true;
			return String();
		}
		Vector<char> bytes;
		bytes.resize(len);
		source->get_buffer(reinterpret_cast<uint8_t *>(bytes.ptrw()), len);
		String text;
		text.parse_utf8(bytes.ptr(), len);
		return text;
	}

	void copy_text() { ResourceFormatSaverBinaryInstance::save_unicode_string(copy, read_text()); }

	void copy_rest() {
		uint8_t block[4096];
		while (true) {
			const int64_t read = source->get_buffer(block, sizeof(block));
			if (read <= 0) {
				break;
			}
			copy->store_buffer(block, read);
			if (uint64_t(read) < sizeof(block)) {
				break;
			}
		}
		source.unref();
	}

	// Closes the copy and puts it in place of the file; the file is untouched on any failure.
	Error finish() {
		if (compressed_copy.is_valid()) {
			compressed_copy->close();
		}
		copy.unref();
		return writer.commit() == OK ? OK : ERR_CANT_CREATE;
	}
};

// Opens the source and its copy and copies everything up to and including the main type. Answers OK,
// or ERR_SKIP for a file of format version 0, which has nothing to copy from (the copy is dropped).
Error open_rewrite(BinaryRewrite &rw, const String &p_path, const char *p_side_suffix, bool p_report_unrecognized) {
	rw.path = p_path;
	rw.source = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(rw.source.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

	char magic[5] = {};
	rw.source->get_buffer(reinterpret_cast<uint8_t *>(magic), 4);
	if (strcmp(magic, COMPRESSED_MAGIC) == 0) {
		Ref<FileAccessCompressed> reader;
		reader.instantiate();
		const Error err = reader->open_after_magic(rw.source);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
		rw.source = reader;
		ERR_FAIL_COND_V_MSG(rw.writer.open(p_path) != OK, ERR_FILE_CORRUPT, vformat("Cannot create file '%s%s'.", p_path, p_side_suffix));
		rw.compressed_copy.instantiate();
		rw.compressed_copy->configure(COMPRESSED_MAGIC, Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
		ERR_FAIL_COND_V_MSG(rw.compressed_copy->open_for_writing(rw.writer.get_file()) != OK, ERR_FILE_CORRUPT, vformat("Cannot create file '%s%s'.", p_path, p_side_suffix));
		rw.copy = rw.compressed_copy;
	} else if (strcmp(magic, PLAIN_MAGIC) == 0) {
		ERR_FAIL_COND_V_MSG(rw.writer.open(p_path) != OK, ERR_CANT_CREATE, vformat("Cannot create file '%s%s'.", p_path, p_side_suffix));
		rw.copy = rw.writer.get_file();
		rw.copy->store_buffer(reinterpret_cast<const uint8_t *>(PLAIN_MAGIC), 4);
	} else {
		if (p_report_unrecognized) {
			ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unrecognized binary resource file '%s'.", p_path));
		}
		return ERR_FILE_UNRECOGNIZED;
	}

	const bool big_endian = rw.source->get_32() != 0;
	const bool use_real64 = rw.source->get_32() != 0;
	rw.source->set_big_endian(big_endian);
	rw.copy->store_32(big_endian ? 1 : 0);
	rw.copy->set_big_endian(big_endian);
	rw.copy->store_32(use_real64 ? 1 : 0);

	rw.ver_major = rw.source->get_32();
	rw.ver_minor = rw.source->get_32();
	rw.ver_format = rw.source->get_32();
	if (rw.ver_format == 0) {
		rw.copy.unref();
		rw.compressed_copy.unref();
		rw.writer.abort();
		return ERR_SKIP;
	}
	ERR_FAIL_COND_V_MSG(rw.ver_format > FORMAT_VERSION || rw.ver_major > ENGINE_VERSION_MAJOR, ERR_FILE_UNRECOGNIZED,
	        vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", p_path, int64_t(rw.ver_format), int64_t(rw.ver_major), int64_t(rw.ver_minor), ENGINE_VERSION_TEXT));
	rw.copy->store_32(rw.ver_major);
	rw.copy->store_32(rw.ver_minor);
	rw.copy->store_32(rw.ver_format);
	rw.copy_text(); // The main type.
	return OK;
}

Error resave_old_file(const String &p_path, const HashMap<String, String> &p_map) {
	WARN_PRINT(vformat("This file is old, so it can't refactor dependencies, opening and resaving '%s'.", p_path));
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const String local_path = settings ? settings->localize_path(p_path) : p_path;

	// The remaps make the loader fetch the dependencies under their new paths, so the file saved
	// again refers to those.
	ResourceLoaderBinary loader;
	loader.set_local_path(local_path);
	loader.set_res_path(local_path);
	loader.set_remaps(p_map);
	loader.open(f);
	f.unref();
	if (loader.load() != OK || loader.get_resource().is_null()) {
		return ERR_FILE_CORRUPT;
	}
	ERR_FAIL_NULL_V(ResourceFormatSaverBinary::singleton, ERR_UNAVAILABLE);
	return ResourceFormatSaverBinary::singleton->save(loader.get_resource(), p_path, 0);
}

} // namespace

Error ResourceFormatLoaderBinary::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	BinaryRewrite rw;
	const Error open_err = open_rewrite(rw, p_path, ".depren", true);
	if (open_err == ERR_SKIP) {
		rw.source.unref();
		return resave_old_file(p_path, p_map);
	}
	if (open_err != OK) {
		return open_err;
	}
	const String base_dir = p_path.get_base_dir();

	// The import metadata offset moves with the tables; it is written once the shift is known.
	const uint64_t md_offset_position = rw.copy->get_position();
	const uint64_t importmd_ofs = rw.source->get_64();
	rw.copy->store_64(0);

	const uint32_t flags = rw.source->get_32();
	const bool using_uids = flags & FORMAT_FLAG_UIDS;
	rw.copy->store_32(flags);
	rw.copy->store_64(rw.source->get_64()); // The file's UID.
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		rw.copy_text();
	}
	for (int i = 0; i < RESERVED_FIELDS; i++) {
		rw.copy->store_32(0);
		rw.source->get_32();
	}

	const uint32_t string_count = rw.source->get_32();
	rw.copy->store_32(string_count);
	for (uint32_t i = 0; i < string_count && !rw.failed_read; i++) {
		rw.copy_text();
	}

	const uint32_t ext_count = rw.source->get_32();
	rw.copy->store_32(ext_count);
	for (uint32_t i = 0; i < ext_count && !rw.failed_read; i++) {
		const String type = rw.read_text();
		String path = rw.read_text();
		if (using_uids) {
			const ResourceUID::ID uid = ResourceUID::ID(rw.source->get_64());
			ResourceUID *uids = ResourceUID::get_singleton();
			if (uid != ResourceUID::INVALID_ID && uids && uids->has_id(uid)) {
				// The id names the dependency wherever it has moved to.
				path = uids->get_id_path(uid);
			}
		}
		// Only a path that is relative in form is resolved against the file's folder; an absolute one
		// ("user://", "/...") names its file already.
		const bool relative = !path.contains("://") && path.is_relative_path();
		String full_path = relative ? base_dir.path_join(path).simplify_path() : path;
		if (const String *mapped = p_map.getptr(full_path)) {
			full_path = *mapped;
		}
		ResourceFormatSaverBinaryInstance::save_unicode_string(rw.copy, type);
		ResourceFormatSaverBinaryInstance::save_unicode_string(rw.copy, relative ? base_dir.path_to_file(full_path) : full_path);
		if (using_uids) {
			rw.copy->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(full_path, false)));
		}
	}

	const int64_t size_diff = int64_t(rw.copy->get_position()) - int64_t(rw.source->get_position());
	const uint32_t int_count = rw.source->get_32();
	rw.copy->store_32(int_count);
	for (uint32_t i = 0; i < int_count && !rw.failed_read; i++) {
		rw.copy_text();
		rw.copy->store_64(rw.source->get_64() + size_diff);
	}
	if (rw.failed_read || rw.source->eof_reached()) {
		// A damaged file is left as it was rather than replaced by a copy of its damage.
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Premature end of file (EOF): '%s'.", p_path));
	}

	rw.copy_rest();
	const Error copy_err = rw.copy->get_error();
	rw.copy->seek(md_offset_position);
	rw.copy->store_64(importmd_ofs + size_diff);
	if (copy_err != OK && copy_err != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return rw.finish();
}

Error ResourceFormatSaverBinaryInstance::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	BinaryRewrite rw;
	const Error open_err = open_rewrite(rw, p_path, ".uidren", false);
	if (open_err == ERR_SKIP) {
		WARN_PRINT(vformat("This file is old, so it does not support UIDs, opening and resaving '%s'.", p_path));
		return ERR_UNAVAILABLE;
	}
	if (open_err != OK) {
		return open_err;
	}
	big_endian = rw.source->is_big_endian();
	local_path = p_path.get_base_dir();

	rw.copy->store_64(rw.source->get_64()); // The import metadata offset.
	const uint32_t flags = rw.source->get_32();
	// Without the UID flag the external entries lack the UID fields that the flag announces: such
	// files must be saved again, which gives them the fields, rather than be marked here.
	ERR_FAIL_COND_V_MSG(!(flags & FORMAT_FLAG_UIDS), ERR_UNAVAILABLE, vformat("'%s' was written without UIDs; save it again before giving it one.", p_path));
	rw.copy->store_32(flags | FORMAT_FLAG_UIDS);
	rw.source->get_64();
	rw.copy->store_64(uint64_t(p_uid));
	if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		rw.copy_text();
	}
	if (rw.failed_read) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Premature end of file (EOF): '%s'.", p_path));
	}
	rw.copy_rest();
	const Error copy_err = rw.copy->get_error();
	if (copy_err != OK && copy_err != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return rw.finish();
}
