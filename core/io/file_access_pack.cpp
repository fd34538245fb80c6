#include "core/io/file_access_pack.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

uint8_t script_encryption_key[32] = {};

/*************************************************************************/
/* Registry                                                              */
/*************************************************************************/

PackedPathKey PackedData::_get_key(const String &p_path) {
	const String simplified = p_path.simplify_path().trim_prefix("res://");
	const CharString cs = simplified.utf8();
	unsigned char md5[16];
	CryptoCore::md5((const uint8_t *)cs.get_data(), cs.length(), md5);
	PackedPathKey key;
	memcpy(&key.a, md5, 8);
	memcpy(&key.b, md5 + 8, 8);
	return key;
}

PackedData::PackedDir *PackedData::_walk_to_dir(const String &p_simplified_path, bool p_create) {
	PackedDir *cd = root;
	if (p_simplified_path.find("/") == -1) {
		return cd;
	}
	const Vector<String> ds = p_simplified_path.get_base_dir().split("/");
	for (const String &d : ds) {
		HashMap<String, PackedDir *>::Iterator it = cd->subdirs.find(d);
		if (it) {
			cd = it->value;
		} else if (p_create) {
			PackedDir *pd = memnew(PackedDir);
			pd->name = d;
			pd->parent = cd;
			cd->subdirs[pd->name] = pd;
			cd = pd;
		} else {
			return nullptr;
		}
	}
	return cd;
}

void PackedData::add_path(const String &p_pkg_path, const String &p_path, uint64_t p_ofs, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted) {
	const String simplified_path = p_path.simplify_path().trim_prefix("res://");
	const PackedPathKey key = _get_key(simplified_path);
	RWLockWrite guard(lock);
	const bool exists = files.has(key);

	PackedFile pf;
	pf.encrypted = p_encrypted;
	pf.pack = p_pkg_path;
	pf.offset = p_ofs;
	pf.size = p_size;
	memcpy(pf.md5, p_md5, 16);
	pf.src = p_src;

	if (!exists || p_replace_files) {
		files[key] = pf;
	}

	if (exists) {
		// A path registered again keeps its place in the folder tree.
		return;
	}

	PackedDir *cd = _walk_to_dir(simplified_path, true);
	const String filename = simplified_path.get_file();
	if (!filename.is_empty()) {
		cd->files.insert(filename);
	}
}

void PackedData::remove_path(const String &p_path) {
	const String simplified_path = p_path.simplify_path().trim_prefix("res://");
	const PackedPathKey key = _get_key(simplified_path);
	RWLockWrite guard(lock);
	if (!files.has(key)) {
		return;
	}

	// Folders stay, even when they become empty.
	PackedDir *cd = _walk_to_dir(simplified_path, false);
	if (cd) {
		cd->files.erase(simplified_path.get_file());
	}
	files.erase(key);
}

void PackedData::add_pack_source(PackSource *p_source) {
	if (p_source != nullptr) {
		RWLockWrite guard(lock);
		sources.push_back(p_source);
	}
}

Error PackedData::add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	Vector<PackSource *> trying;
	{
		RWLockRead guard(lock);
		trying = sources;
	}
	for (int i = 0; i < trying.size(); i++) {
		if (trying[i]->try_open_pack(p_path, p_replace_files, p_offset)) {
			return OK;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

Ref<FileAccess> PackedData::open_packed_path(const String &p_path) {
	const PackedPathKey key = _get_key(p_path);
	// The entry is copied out, so that the file is opened without the lock and a mount meanwhile
	// cannot move the entry under the opener.
	PackedFile entry;
	{
		RWLockRead guard(lock);
		HashMap<PackedPathKey, PackedFile>::Iterator E = files.find(key);
		if (!E) {
			return nullptr;
		}
		entry = E->value;
	}
	return entry.src->get_file(p_path, &entry);
}

bool PackedData::has_packed_path(const String &p_path) {
	const PackedPathKey key = _get_key(p_path);
	RWLockRead guard(lock);
	return files.has(key);
}

Ref<DirAccess> PackedData::open_packed_directory(const String &p_path) {
	Ref<DirAccess> da = memnew(DirAccessPack());
	if (da->change_dir(p_path) == OK) {
		return da;
	}
	return nullptr;
}

bool PackedData::has_packed_directory(const String &p_path) {
	return open_packed_directory(p_path).is_valid();
}

void PackedData::_free_packed_dirs(PackedDir *p_dir) {
	for (const KeyValue<String, PackedDir *> &E : p_dir->subdirs) {
		_free_packed_dirs(E.value);
	}
	memdelete(p_dir);
}

PackedData::PackedData() {
	singleton = this;
	root = memnew(PackedDir);
	add_pack_source(memnew(PackedSourcePCK));
}

PackedData::~PackedData() {
	if (singleton == this) {
		singleton = nullptr;
	}
	for (int i = 0; i < sources.size(); i++) {
		memdelete(sources[i]);
	}
	_free_packed_dirs(root);
}

/*************************************************************************/
/* Pack files                                                            */
/*************************************************************************/

// Finds where a pack starts in a file: at the offset given, at the platform's embedded position, or
// through the trailer at the file's end. Leaves the file just after the magic.
static bool pack_find_start(const Ref<FileAccess> &p_file, uint64_t p_offset, uint64_t &r_start) {
	p_file->seek(p_offset);
	if (p_file->get_32() == PACK_HEADER_MAGIC) {
		r_start = p_offset;
		return true;
	}
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Loading self-contained executable with offset not supported.");

	const OS *os = OS::get_singleton();
	const uint64_t embedded = os ? os->get_embedded_pck_offset() : 0;
	if (embedded != 0) {
		for (uint64_t i = 0; i < 8; i++) {
			p_file->seek(embedded + i);
			if (p_file->get_32() == PACK_HEADER_MAGIC) {
				r_start = embedded + i;
				return true;
			}
		}
	}

	const uint64_t length = p_file->get_length();
	if (length < 12 + 4) {
		return false;
	}
	p_file->seek_end(-4);
	if (p_file->get_32() != PACK_HEADER_MAGIC) {
		return false;
	}
	p_file->seek_end(-12);
	const uint64_t ds = p_file->get_64();
	// The distance comes from the file: a pack cannot start before the file does.
	if (ds > length - 12) {
		return false;
	}
	const uint64_t start = length - 12 - ds;
	p_file->seek(start);
	if (p_file->get_32() != PACK_HEADER_MAGIC) {
		return false;
	}
	r_start = start;
	return true;
}

namespace {
struct PackDirectoryEntry {
	String path;
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	uint32_t flags = 0;
};
} // namespace

// Reads every entry of a directory before any is applied, so that a damaged directory registers
// nothing. Counts and lengths are checked against what the file still holds before anything is
// allocated for them.
static bool pack_read_directory(const Ref<FileAccess> &p_dir, int32_t p_file_count, Vector<PackDirectoryEntry> &r_entries) {
	static constexpr uint64_t ENTRY_FIXED_SIZE = 4 + 8 + 8 + 16 + 4;
	const uint64_t length = p_dir->get_length();
	uint64_t position = p_dir->get_position();
	ERR_FAIL_COND_V_MSG(position > length || (uint64_t)p_file_count > (length - position) / ENTRY_FIXED_SIZE, false, "Pack directory holds more entries than the file has room for.");
	r_entries.resize(p_file_count);

	Vector<uint8_t> name;
	for (int32_t i = 0; i < p_file_count; i++) {
		PackDirectoryEntry &entry = r_entries.write[i];
		const uint32_t sl = p_dir->get_32();
		position = p_dir->get_position();
		ERR_FAIL_COND_V_MSG(position > length || sl > length - position || (uint64_t)sl + ENTRY_FIXED_SIZE - 4 > length - position, false, "Pack directory entry is longer than the file.");
		ERR_FAIL_COND_V(name.resize((int64_t)sl + 1) != OK, false);
		const int64_t read = sl > 0 ? p_dir->get_buffer(name.ptrw(), sl) : 0;
		ERR_FAIL_COND_V_MSG(read != (int64_t)sl, false, "Pack directory entry is longer than the file.");
		name.write[sl] = 0;

		// The path field is padded with zero bytes: the name ends at the first of them.
		entry.path.parse_utf8((const char *)name.ptr());
		entry.offset = p_dir->get_64();
		entry.size = p_dir->get_64();
		p_dir->get_buffer(entry.md5, 16);
		entry.flags = p_dir->get_32();
		ERR_FAIL_COND_V_MSG(p_dir->get_error() != OK && p_dir->get_error() != ERR_FILE_EOF, false, "Pack directory could not be read.");
	}
	return true;
}

bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}

	uint64_t pck_start_pos = 0;
	if (!pack_find_start(f, p_offset, pck_start_pos)) {
		return false;
	}
	f->seek(pck_start_pos + 4);

	const uint32_t version = f->get_32();
	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	f->get_32(); // The patch version does not decide anything.

	ERR_FAIL_COND_V_MSG(version != PACK_FORMAT_VERSION, false, vformat("Pack version unsupported: %d.", version));
	ERR_FAIL_COND_V_MSG(ver_major > PACK_ENGINE_MAJOR || (ver_major == PACK_ENGINE_MAJOR && ver_minor > PACK_ENGINE_MINOR), false, vformat("Pack created with a newer version of the engine: %d.%d.", ver_major, ver_minor));

	const uint32_t pack_flags = f->get_32();
	uint64_t file_base = f->get_64();
	const bool enc_directory = (pack_flags & PACK_DIRECTORY_ENCRYPTED);
	const bool rel_filebase = (pack_flags & PACK_REL_FILEBASE);

	for (int i = 0; i < 16; i++) {
		f->get_32(); // Reserved.
	}

	const int32_t file_count = (int32_t)f->get_32();

	// The sum of three 64-bit values from the file may wrap, which leaves the entries unreadable
	// but never outside the pack file's own reads.
	file_base += p_offset;
	if (rel_filebase) {
		file_base += pck_start_pos;
	}

	Ref<FileAccess> dir = f;
	if (enc_directory) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_V_MSG(fae.is_null(), false, "Can't open encrypted pack directory.");

		Vector<uint8_t> key;
		key.resize(32);
		memcpy(key.ptrw(), script_encryption_key, 32);

		const Error err = fae->open_and_parse(f, key, FileAccessEncrypted::MODE_READ, false);
		ERR_FAIL_COND_V_MSG(err, false, "Can't open encrypted pack directory.");
		dir = fae;
	}

	if (file_count <= 0) {
		return true;
	}

	Vector<PackDirectoryEntry> entries;
	if (!pack_read_directory(dir, file_count, entries)) {
		return false;
	}

	PackedData *packed = PackedData::get_singleton();
	for (const PackDirectoryEntry &entry : entries) {
		if (entry.flags & PACK_FILE_REMOVAL) {
			packed->remove_path(entry.path);
		} else {
			packed->add_path(p_path, entry.path, file_base + entry.offset, entry.size, entry.md5, this, p_replace_files, (entry.flags & PACK_FILE_ENCRYPTED));
		}
	}
	return true;
}

Ref<FileAccess> PackedSourcePCK::get_file(const String &p_path, PackedData::PackedFile *p_file) {
	return memnew(FileAccessPack(p_path, *p_file));
}

/*************************************************************************/
/* The project folder as a source                                        */
/*************************************************************************/

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	if (p_path != "res://") {
		return false;
	}
	add_directory(p_path, p_replace_files, 0);
	return true;
}

Ref<FileAccess> PackedSourceDirectory::get_file(const String &p_path, PackedData::PackedFile *p_file) {
	Ref<FileAccess> ret = FileAccess::create_for_path(p_path);
	if (ret.is_valid()) {
		ret->reopen(p_path, FileAccess::READ);
	}
	return ret;
}

void PackedSourceDirectory::add_directory(const String &p_path, bool p_replace_files, int p_depth) {
	// Folder links can form loops; the walk stops at a depth no project reaches.
	static constexpr int MAX_DEPTH = 64;
	ERR_FAIL_COND_MSG(p_depth > MAX_DEPTH, vformat("Folder '%s' is nested too deeply to be mounted.", p_path));

	Ref<DirAccess> da = DirAccess::open(p_path);
	if (da.is_null()) {
		return;
	}
	da->set_include_hidden(true);

	static const uint8_t no_md5[16] = {};
	for (const String &file_name : da->get_files()) {
		const String file_path = p_path.path_join(file_name);
		PackedData::get_singleton()->add_path(p_path, file_path, 0, 0, no_md5, this, p_replace_files, false);
	}
	for (const String &sub_dir_name : da->get_directories()) {
		add_directory(p_path.path_join(sub_dir_name), p_replace_files, p_depth + 1);
	}
}

/*************************************************************************/
/* Files inside packs                                                    */
/*************************************************************************/

FileAccessPack::FileAccessPack(const String &p_path, const PackedData::PackedFile &p_file) :
		pf(p_file) {
	f = FileAccess::open(pf.pack, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Can't open pack-referenced file '%s'.", String(pf.pack)));

	f->seek(pf.offset);
	off = pf.offset;

	if (pf.encrypted) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		if (fae.is_null()) {
			f.unref();
			ERR_FAIL_MSG(vformat("Can't open encrypted pack-referenced file '%s'.", String(pf.pack)));
		}

		Vector<uint8_t> key;
		key.resize(32);
		memcpy(key.ptrw(), script_encryption_key, 32);

		const Error err = fae->open_and_parse(f, key, FileAccessEncrypted::MODE_READ, false);
		if (err) {
			f.unref();
			ERR_FAIL_MSG(vformat("Can't open encrypted pack-referenced file '%s'.", String(pf.pack)));
		}
		f = fae;
		off = 0;
	}
	pos = 0;
	eof = false;
}

Error FileAccessPack::open_internal(const String &p_path, int p_mode_flags) {
	ERR_PRINT("Can't open pack-referenced file.");
	return ERR_UNAVAILABLE;
}

bool FileAccessPack::is_open() const {
	return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	if (p_position > pf.size) {
		eof = true;
	} else {
		eof = false;
	}
	f->seek(off + p_position);
	pos = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
	seek(pf.size + p_position);
}

uint64_t FileAccessPack::get_position() const {
	return pos;
}

uint64_t FileAccessPack::get_length() const {
	return pf.size;
}

bool FileAccessPack::eof_reached() const {
	return eof;
}

int64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	if (eof) {
		return 0;
	}

	// Nothing lies beyond the entry's end; a position past it (after a seek) reads nothing.
	uint64_t to_read = p_length;
	if (pos >= pf.size) {
		to_read = 0;
		eof = true;
	} else if (to_read > pf.size - pos) {
		eof = true;
		to_read = pf.size - pos;
	}
	if (to_read == 0) {
		return 0;
	}

	// The pack file may end before the entry does (a truncated pack): the count is what was
	// actually read.
	const int64_t read = f->get_buffer(p_dst, to_read);
	if (read < 0) {
		return read;
	}
	if ((uint64_t)read < to_read) {
		eof = true;
	}
	pos += read;
	return read;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	FileAccess::set_big_endian(p_big_endian);
	f->set_big_endian(p_big_endian);
}

Error FileAccessPack::get_error() const {
	if (eof) {
		return ERR_FILE_EOF;
	}
	return OK;
}

void FileAccessPack::flush() {
	ERR_FAIL();
}

bool FileAccessPack::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_V(false);
}

void FileAccessPack::close() {
	f.unref();
}

/*************************************************************************/
/* Folders inside packs                                                  */
/*************************************************************************/

DirAccessPack::DirAccessPack() {
	current = PackedData::get_singleton()->root;
}

Error DirAccessPack::list_dir_begin() {
	list_dirs.clear();
	list_files.clear();
	RWLockRead guard(PackedData::get_singleton()->lock);

	for (const KeyValue<String, PackedData::PackedDir *> &E : current->subdirs) {
		list_dirs.push_back(E.key);
	}
	for (const String &E : current->files) {
		list_files.push_back(E);
	}
	return OK;
}

String DirAccessPack::get_next() {
	if (list_dirs.size()) {
		cdir = true;
		const String d = list_dirs.front()->get();
		list_dirs.erase(list_dirs.front());
		return d;
	} else if (list_files.size()) {
		cdir = false;
		const String f = list_files.front()->get();
		list_files.erase(list_files.front());
		return f;
	}
	return String();
}

bool DirAccessPack::current_is_dir() const {
	return cdir;
}

bool DirAccessPack::current_is_hidden() const {
	return false;
}

void DirAccessPack::list_dir_end() {
	list_dirs.clear();
	list_files.clear();
}

PackedData::PackedDir *DirAccessPack::_find_dir(const String &p_dir) {
	String nd = p_dir.replace("\\", "/");

	if (p_dir == "..") {
		return current->parent;
	}

	bool absolute = false;
	if (nd.begins_with("res://")) {
		nd = nd.replace_first("res://", "");
		absolute = true;
	}

	nd = nd.simplify_path();
	if (nd.is_empty()) {
		nd = ".";
	}
	if (nd.begins_with("/")) {
		nd = nd.replace_first("/", "");
		absolute = true;
	}

	const Vector<String> paths = nd.split("/");
	PackedData::PackedDir *pd = absolute ? PackedData::get_singleton()->root : current;

	for (const String &p : paths) {
		if (p == ".") {
			continue;
		} else if (p == "..") {
			if (pd->parent) {
				pd = pd->parent;
			}
		} else {
			HashMap<String, PackedData::PackedDir *>::Iterator it = pd->subdirs.find(p);
			if (!it) {
				return nullptr;
			}
			pd = it->value;
		}
	}
	return pd;
}

Error DirAccessPack::change_dir(String p_dir) {
	RWLockRead guard(PackedData::get_singleton()->lock);
	PackedData::PackedDir *pd = _find_dir(p_dir);
	if (pd) {
		current = pd;
		return OK;
	}
	return ERR_INVALID_PARAMETER;
}

String DirAccessPack::get_current_dir(bool p_include_drive) const {
	PackedData::PackedDir *pd = current;
	String p = current->name;
	while (pd->parent) {
		pd = pd->parent;
		p = pd->name.path_join(p);
	}
	return "res://" + p;
}

bool DirAccessPack::file_exists(String p_file) {
	RWLockRead guard(PackedData::get_singleton()->lock);
	PackedData::PackedDir *pd = _find_dir(p_file.get_base_dir());
	if (!pd) {
		return false;
	}
	return pd->files.has(p_file.get_file());
}

bool DirAccessPack::dir_exists(String p_dir) {
	RWLockRead guard(PackedData::get_singleton()->lock);
	return _find_dir(p_dir) != nullptr;
}
