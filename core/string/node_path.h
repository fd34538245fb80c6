#pragma once

// A path to a node in the scene tree and, optionally, to a property and sub-property of it:
// node names separated by "/", optionally led by "/" (absolute, from the root), then property
// subnames each introduced by ":" ("Player/Sprite:modulate:a"). The text is parsed once into
// interned names, so comparing and hashing paths works on name identities. Copies share one
// reference-counted record; the two operations that change a path first make its record private.

#include "core/os/spin_lock.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

#include <atomic>
#include <climits>

class NodePath {
	struct Data {
		SafeRefCount refcount;
		Vector<StringName> path;
		Vector<StringName> subpath;
		// Filled on first request, under concatenated_lock: copies on several threads share them.
		StringName concatenated_path;
		StringName concatenated_subpath;
		bool absolute = false;
		std::atomic<bool> hash_cache_valid = false;
		std::atomic<uint32_t> hash_cache = 0;
		SpinLock concatenated_lock;
	};

	Data *data = nullptr;

	void _unref();
	void _take(const NodePath &p_path);
	// Gives this path a record no other path shares, holding the same names, subnames and flag.
	void _make_private();
	void _clear_caches();
	static String _join(const Vector<StringName> &p_names, char32_t p_separator);
	// The cached join of p_names, built on first request.
	StringName _concatenated(StringName &r_cache, const Vector<StringName> &p_names, char32_t p_separator) const;

public:
	_FORCE_INLINE_ bool is_absolute() const { return data && data->absolute; }
	_FORCE_INLINE_ bool is_empty() const { return data == nullptr; }

	int get_name_count() const;
	StringName get_name(int p_idx) const;
	int get_subname_count() const;
	StringName get_subname(int p_idx) const;
	Vector<StringName> get_names() const;
	Vector<StringName> get_subnames() const;

	// The names joined by "/" (no leading "/", even when absolute) and the subnames joined by ":"
	// (no leading ":"), built once per record.
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	// Names and then subnames counted as one sequence; negative indices count from its end. The
	// result is absolute only when this path is and the slice starts at 0.
	NodePath slice(int p_begin, int p_end = INT_MAX) const;
	// From this absolute path to another absolute one, through ".." and the target's names.
	NodePath rel_path_to(const NodePath &p_np) const;
	// The same place as a property path: no names, the node names joined into the first subname.
	NodePath get_as_property_path() const;

	// Removes "." names and "name/.." pairs, keeping at least one name.
	void simplify();
	NodePath simplified() const;
	// Puts a "." in front of the names unless the first already is one.
	void prepend_period();

	// Exclusive-or of the names' and subnames' hashes (1 for the absolute mark); cached per record.
	uint32_t hash() const;
	void _update_hash_cache() const;

	operator String() const;

	bool operator==(const NodePath &p_path) const;
	_FORCE_INLINE_ bool operator!=(const NodePath &p_path) const { return !(*this == p_path); }

	NodePath &operator=(const NodePath &p_path);
	NodePath &operator=(NodePath &&p_path);

	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	NodePath(const NodePath &p_path);
	_FORCE_INLINE_ NodePath(NodePath &&p_path) :
			data(p_path.data) { p_path.data = nullptr; }
	NodePath(const String &p_path);
	_FORCE_INLINE_ NodePath() {}
	~NodePath();
};
