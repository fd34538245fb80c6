#pragma once

// ResourceUID: the process-wide registry of resource ids, 63-bit numbers that name a resource apart
// from its file path, so that a reference written as an id keeps working when the file moves. It maps
// ids to paths, converts ids to and from their "uid://" text (base 34, most significant digit first),
// draws new random ids and fills its table from the project's id cache file, which it only reads.

#include "core/crypto/crypto_core.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"

class ResourceUID : public Object {
	OVCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

private:
	static inline ResourceUID *singleton = nullptr;

	CryptoCore::RandomGenerator *crypto = nullptr;
	Mutex mutex;
	// Paths exactly as they were given, in UTF-8.
	HashMap<ID, CharString> unique_ids;

	String _id_to_text_bind(int64_t p_id) const;
	int64_t _text_to_id_bind(const String &p_text) const;

protected:
	static void _bind_methods();

public:
	static ResourceUID *get_singleton() { return singleton; }

	static String get_cache_file();

	// Pure conversions: they touch no table.
	static String id_to_text(ID p_id);
	static ID text_to_id(const String &p_text);

	ID create_id();
	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);

	// Reads the cache file into the table, first emptying it when p_reset is set. A missing file
	// changes nothing; entries read before a corrupt one stay.
	Error load_from_cache(bool p_reset);
	// The same from an open file, so the format can be read from any source.
	Error load_from_file(const Ref<class FileAccess> &p_file, bool p_reset);

	static String uid_to_path(const String &p_uid);
	static String ensure_path(const String &p_uid_or_path);
	static String path_to_uid(const String &p_path);

	ResourceUID();
	~ResourceUID();
};
