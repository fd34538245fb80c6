#include "core/io/resource_uid.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros_after_lock.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"

namespace {

constexpr char UID_DIGITS[] = "abcdefghijklmnopqrstuvwxy012345678";
constexpr uint32_t UID_BASE = 34;
constexpr const char *UID_PREFIX = "uid://";
constexpr int UID_PREFIX_LENGTH = 6;
constexpr const char *UID_INVALID_TEXT = "uid://<invalid>";

} // namespace

String ResourceUID::get_cache_file() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const String data_path = settings ? settings->get_project_data_path() : String("res://.orvid");
	return data_path.path_join("uid_cache.bin");
}

String ResourceUID::id_to_text(ID p_id) {
	if (p_id < 0) {
		return UID_INVALID_TEXT;
	}
	char digits[16];
	int count = 0;
	uint64_t value = uint64_t(p_id);
	do {
		digits[count++] = UID_DIGITS[value % UID_BASE];
		value /= UID_BASE;
	} while (value > 0);

	char text[UID_PREFIX_LENGTH + 16];
	for (int i = 0; i < UID_PREFIX_LENGTH; i++) {
		text[i] = UID_PREFIX[i];
	}
	for (int i = 0; i < count; i++) {
		text[UID_PREFIX_LENGTH + i] = digits[count - 1 - i];
	}
	text[UID_PREFIX_LENGTH + count] = 0;
	return String(text);
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) {
	if (!p_text.begins_with(UID_PREFIX) || p_text == UID_INVALID_TEXT) {
		return INVALID_ID;
	}
	const int length = p_text.length();
	const char32_t *chars = p_text.ptr();
	uint64_t uid = 0;
	for (int i = UID_PREFIX_LENGTH; i < length; i++) {
		const char32_t c = chars[i];
		uint64_t digit;
		if (c >= 'a' && c <= 'z') {
			digit = c - 'a';
		} else if (c >= '0' && c <= '9') {
			digit = c - '0' + 25;
		} else {
			return INVALID_ID;
		}
		uid = uid * UID_BASE + digit;
	}
	return ID(uid & 0x7FFFFFFFFFFFFFFFULL);
}

// Every table operation decides under the lock and reports after releasing it, so an error handler
// may use the registry, or wait for a thread that does, without a deadlock.

ResourceUID::ID ResourceUID::create_id() {
	while (true) {
		ID id = INVALID_ID;
		Error err;
		{
			MutexLock lock(mutex);
			uint8_t bytes[8];
			err = crypto->get_random_bytes(bytes, sizeof(bytes));
			if (err == OK) {
				uint64_t value = 0;
				for (int i = 7; i >= 0; i--) {
					value = (value << 8) | bytes[i];
				}
				id = ID(value & 0x7FFFFFFFFFFFFFFFULL);
				if (!unique_ids.has(id)) {
					return id;
				}
			}
		}
		ERR_FAIL_COND_V(err != OK, INVALID_ID);
	}
}

bool ResourceUID::has_id(ID p_id) const {
	MutexLock lock(mutex);
	return unique_ids.has(p_id);
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	bool present;
	{
		MutexLock lock(mutex);
		present = unique_ids.has(p_id);
		if (!present) {
			unique_ids[p_id] = p_path.utf8();
		}
	}
	ERR_FAIL_COND_AFTER_LOCK(present, "unique_ids.has(p_id)");
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	bool absent;
	{
		MutexLock lock(mutex);
		CharString *cache = unique_ids.getptr(p_id);
		absent = cache == nullptr;
		if (!absent) {
			*cache = p_path.utf8();
		}
	}
	ERR_FAIL_COND_AFTER_LOCK(absent, "!unique_ids.has(p_id)");
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	bool absent;
	String path;
	{
		MutexLock lock(mutex);
		const CharString *cache = unique_ids.getptr(p_id);
		absent = cache == nullptr;
		if (!absent) {
			path = String::utf8(cache->get_data(), cache->length());
		}
	}
	ERR_FAIL_COND_V_MSG_AFTER_LOCK(absent, "!cache", String(), vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
	return path;
}

void ResourceUID::remove_id(ID p_id) {
	bool absent;
	{
		MutexLock lock(mutex);
		absent = !unique_ids.erase(p_id);
	}
	ERR_FAIL_COND_AFTER_LOCK(absent, "!unique_ids.has(p_id)");
}

Error ResourceUID::load_from_cache(bool p_reset) {
	Ref<FileAccess> f = FileAccess::open(get_cache_file(), FileAccess::READ);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}
	return load_from_file(f, p_reset);
}

Error ResourceUID::load_from_file(const Ref<FileAccess> &p_file, bool p_reset) {
	// The file is read without the lock (its reads may report) and its entries merged under it; a
	// fault found while reading is reported once the lock is released. Entries read before the fault
	// are kept, as a reader that stored them one by one would have.
	enum Fault {
		NONE,
		ENDS_EARLY,
		IMPOSSIBLE_LENGTH,
		NO_BUFFER,
		SHORT_READ,
	} fault = NONE;
	LocalVector<Pair<ID, CharString>> entries;

	// Every count and length is weighed against the bytes the file still holds before anything is
	// made for it, so a damaged or hostile file costs no more memory than its own size.
	const uint64_t file_length = p_file->get_length();
	const uint32_t entry_count = p_file->get_32();
	constexpr uint64_t ENTRY_HEADER_SIZE = 12;
	for (uint32_t i = 0; i < entry_count; i++) {
		const uint64_t position = p_file->get_position();
		if (position > file_length || file_length - position < ENTRY_HEADER_SIZE) {
			fault = ENDS_EARLY;
			break;
		}
		const ID id = ID(p_file->get_64());
		const int32_t len = int32_t(p_file->get_32());
		const uint64_t remaining = file_length - p_file->get_position();
		if (len < 0 || uint64_t(len) > remaining) {
			fault = IMPOSSIBLE_LENGTH;
			break;
		}
		CharString cs;
		cs.resize(len + 1);
		if (cs.size() != len + 1) {
			fault = NO_BUFFER;
			break;
		}
		const int64_t rl = len > 0 ? p_file->get_buffer((uint8_t *)cs.ptrw(), len) : 0;
		if (rl != len) {
			fault = SHORT_READ;
			break;
		}
		cs.ptrw()[len] = 0;
		entries.push_back(Pair<ID, CharString>(id, cs));
	}

	{
		MutexLock lock(mutex);
		if (p_reset) {
			unique_ids.clear();
		}
		for (const Pair<ID, CharString> &entry : entries) {
			unique_ids[entry.first] = entry.second;
		}
	}
	ERR_FAIL_COND_V_MSG_AFTER_LOCK(fault == ENDS_EARLY, "position > file_length || file_length - position < ENTRY_HEADER_SIZE", ERR_FILE_CORRUPT, "The UID cache ends before its last entry.");
	ERR_FAIL_COND_V_MSG_AFTER_LOCK(fault == IMPOSSIBLE_LENGTH, "len < 0 || uint64_t(len) > remaining", ERR_FILE_CORRUPT, "A path in the UID cache has an impossible length.");
	ERR_FAIL_COND_V_AFTER_LOCK(fault == NO_BUFFER, "c.cs.size() != len + 1", ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V_AFTER_LOCK(fault == SHORT_READ, "rl != len", ERR_FILE_CORRUPT);
	return OK;
}

String ResourceUID::uid_to_path(const String &p_uid) {
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(text_to_id(p_uid));
}

String ResourceUID::ensure_path(const String &p_uid_or_path) {
	if (p_uid_or_path.begins_with(UID_PREFIX)) {
		return uid_to_path(p_uid_or_path);
	}
	return p_uid_or_path;
}

String ResourceUID::path_to_uid(const String &p_path) {
	const ID id = ResourceLoader::get_resource_uid(p_path);
	if (id == INVALID_ID) {
		return p_path;
	}
	return id_to_text(id);
}

String ResourceUID::_id_to_text_bind(int64_t p_id) const {
	return id_to_text(p_id);
}

int64_t ResourceUID::_text_to_id_bind(const String &p_text) const {
	return text_to_id(p_text);
}

void ResourceUID::_bind_methods() {
	ClassDB::bind_method(D_METHOD("id_to_text"), &ResourceUID::_id_to_text_bind);
	ClassDB::bind_method(D_METHOD("text_to_id"), &ResourceUID::_text_to_id_bind);
	ClassDB::bind_method(D_METHOD("create_id"), &ResourceUID::create_id);
	ClassDB::bind_method(D_METHOD("has_id"), &ResourceUID::has_id);
	ClassDB::bind_method(D_METHOD("add_id"), &ResourceUID::add_id);
	ClassDB::bind_method(D_METHOD("set_id"), &ResourceUID::set_id);
	ClassDB::bind_method(D_METHOD("get_id_path"), &ResourceUID::get_id_path);
	ClassDB::bind_method(D_METHOD("remove_id"), &ResourceUID::remove_id);
	BIND_CONSTANT(INVALID_ID);
}

ResourceUID::ResourceUID() {
	crypto = memnew(CryptoCore::RandomGenerator);
	crypto->init();
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ResourceUID::~ResourceUID() {
	memdelete(crypto);
	if (singleton == this) {
		singleton = nullptr;
	}
}
