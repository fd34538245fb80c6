#pragma once

// Interned names. Every distinct text made into a name gets one shared, reference-counted record in
// a process-wide table, and a StringName holds only a pointer to that record: two names are equal
// exactly when they point to the same record, so comparing and hashing names is constant time.
//
// The table has 65,536 buckets chosen by the low 16 bits of the text's hash, each a doubly linked
// chain, newest record first. One recursive lock guards the table for every find-or-create from
// text and for the unlinking of a record whose count fell to 0; copying and releasing a name that
// stays referenced only touch the atomic count. Names can be made only between setup() and
// cleanup(); cleanup() frees every record, so names released after it must do nothing.

#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/sort_array.h"

#include <atomic>

// A C string that stays valid for the life of the process (a literal); names made from it keep the
// pointer instead of a copy of the text.
struct StaticCString {
	const char *ptr;
	static StaticCString create(const char *p_ptr) {
		StaticCString scs;
		scs.ptr = p_ptr;
		return scs;
	}
};

class StringName {
	static constexpr uint32_t STRING_TABLE_BITS = 16;
	static constexpr uint32_t STRING_TABLE_LEN = 1 << STRING_TABLE_BITS;
	static constexpr uint32_t STRING_TABLE_MASK = STRING_TABLE_LEN - 1;

	struct _Data {
		SafeRefCount refcount;
		std::atomic<uint32_t> static_count { 0 };
		const char *cname = nullptr;
		String name;
		uint32_t idx = 0;
		uint32_t hash = 0;
		_Data *prev = nullptr;
		_Data *next = nullptr;

		String get_name() const { return cname ? String(cname) : name; }
	};

	static _Data *_table[STRING_TABLE_LEN];
	static uint32_t _record_count;

	_Data *_data = nullptr;

	// The record for a text, found or created under the lock. Exactly one of p_cstr and p_str is
	// used: p_cstr with p_str null, or p_str. p_cstr_static keeps the C string's pointer.
	static _Data *_find_or_create(const char *p_cstr, const String *p_str, bool p_cstr_static, uint32_t p_hash, bool p_static);
	static void _free_record(_Data *p_data);
	// Code point p_index of the record's text; 0 at and past its end.
	static char32_t _char_at(const _Data *p_data, int64_t p_index);

	// Takes a reference to p_data (when it is still alive) and points this name at it.
	_FORCE_INLINE_ void _take(_Data *p_data) {
		if (p_data && p_data->refcount.ref()) {
			_data = p_data;
		}
	}

public:
	// The one lock of the name table. Recursive, so that assign_static_unique_class_name can make a
	// name while holding it.
	static inline Mutex mutex;
	// True between setup() and cleanup().
	static inline std::atomic<bool> configured = false;

	static void setup();
	static void cleanup();

	// Drops this name's reference, freeing the record at the last one; the name becomes empty.
	void unref();

	// Under the lock, assigns the static name of p_text to *p_name if it is still empty. Readers that
	// do not take the lock go through StaticNameCache, which publishes the name once it is made.
	static void assign_static_unique_class_name(StringName *p_name, const char *p_text);

	// The String hash of the empty text: the hash of the empty name as a key.
	static uint32_t get_empty_hash();

	// Number of records in the table (diagnostics and tests).
	static uint32_t get_record_count();

	_FORCE_INLINE_ bool is_empty() const {
		if (!_data) {
			return true;
		}
		return _data->cname ? _data->cname[0] == 0 : _data->name.is_empty();
	}

	_FORCE_INLINE_ uint32_t hash() const { return _data ? _data->hash : get_empty_hash(); }

	operator String() const;

	// Two names: one pointer comparison.
	_FORCE_INLINE_ bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	_FORCE_INLINE_ bool operator!=(const StringName &p_name) const { return _data != p_name._data; }

	// Order by record address: constant time, stable while the names live, unrelated to the text;
	// the empty name orders first. Sorts that must follow the text use AlphCompare.
	_FORCE_INLINE_ bool operator<(const StringName &p_name) const { return _data < p_name._data; }
	_FORCE_INLINE_ bool operator<=(const StringName &p_name) const { return _data <= p_name._data; }
	_FORCE_INLINE_ bool operator>(const StringName &p_name) const { return _data > p_name._data; }
	_FORCE_INLINE_ bool operator>=(const StringName &p_name) const { return _data >= p_name._data; }

	// Against a text: the empty name equals the empty text. Both sides are read as Latin-1 where a
	// C string is involved, as names are made from C strings.
	bool operator==(const String &p_text) const;
	bool operator==(const char *p_text) const;
	_FORCE_INLINE_ bool operator!=(const String &p_text) const { return !(*this == p_text); }
	_FORCE_INLINE_ bool operator!=(const char *p_text) const { return !(*this == p_text); }

	// Order by text: code points compared one by one, a proper prefix first, the empty name as the
	// empty text.
	struct AlphCompare {
		static bool compare(const StringName &p_a, const StringName &p_b);
		_FORCE_INLINE_ bool operator()(const StringName &p_a, const StringName &p_b) const { return compare(p_a, p_b); }
	};

	StringName &operator=(const StringName &p_name);
	StringName &operator=(StringName &&p_name);

	StringName(const char *p_name, bool p_static = false);
	StringName(const String &p_name, bool p_static = false);
	StringName(const StaticCString &p_static_string, bool p_static = false);
	StringName(const StringName &p_name);
	StringName(StringName &&p_name);
	_FORCE_INLINE_ constexpr StringName() {}

	_FORCE_INLINE_ ~StringName() {
		// After cleanup() every record is gone; names still held in static storage release nothing.
		if (likely(configured.load(std::memory_order_relaxed)) && _data) {
			unref();
		}
	}
};

// A name made on first use and kept for the rest of the process (as a static name), for caches in
// static storage, which exists before the name table is set up. Threads may ask at once without a
// lock: the name is made under the table's lock and its address published with a release store, so a
// thread that loads the address also sees the finished name.
class StaticNameCache {
	std::atomic<const StringName *> published = nullptr;
	StringName name;

	const StringName &_make(const char *p_text);

public:
	_FORCE_INLINE_ const StringName &get(const char *p_text) {
		const StringName *made = published.load(std::memory_order_acquire);
		return likely(made != nullptr) ? *made : _make(p_text);
	}
};

bool operator==(const String &p_text, const StringName &p_name);
bool operator!=(const String &p_text, const StringName &p_name);
bool operator==(const char *p_text, const StringName &p_name);
bool operator!=(const char *p_text, const StringName &p_name);

// The name of a C string literal; an empty text gives the empty name. A name kept in function-local
// static storage passes p_static true, so that the exit report does not count it as leaked.
StringName _scs_create(const char *p_text, bool p_static = false);

// Sorting names (Vector::sort, List::sort) follows their text, as lists of names are shown and
// stored in that order; the name's own less-than stays the constant-time address order.
template <>
struct _DefaultComparator<StringName> : StringName::AlphCompare {};
