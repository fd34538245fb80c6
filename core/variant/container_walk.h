#pragma once

// Bounds the work of the recursive walks over nested containers: equality, ordering, hashing and
// deep duplication. Each walk stops at a depth of 100, but a container that holds itself more than
// once branches at every level on the way down, so the plain descent takes time exponential in that
// depth.
//
// While a walk runs on a thread, the records it is inside are kept on a stack. A record (or, for
// equality and ordering, a pair of records) met again while it is still on the stack is part of a
// cycle; the result of walking it at a given depth is then remembered and reused for the rest of
// the walk. The result depends only on the records and the depth, and nothing changes a container
// during a walk, so reusing it gives the same answer as walking again. Records outside cycles are never
// remembered: a deep duplicate still copies each occurrence of a shared container separately.

#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/variant/variant.h"

// Nested containers stop comparing, ordering, hashing and duplicating past this depth, with the
// report "Max recursion reached".
static constexpr int CONTAINER_MAX_RECURSION = 100;

class ContainerWalk {
public:
	enum Kind {
		KIND_EQUAL,
		KIND_LESS,
		KIND_HASH,
		KIND_DUPLICATE,
		KIND_MAX,
	};

	// Enters p_record (with p_other for equality, else null) at p_depth until destruction.
	ContainerWalk(Kind p_kind, const void *p_record, const void *p_other, int p_depth);
	~ContainerWalk();

	// Whether the record was already being walked further up: the walk is inside a cycle.
	_FORCE_INLINE_ bool is_cyclic() const { return cyclic; }
	// The result remembered for this record and depth, or null.
	const Variant *get_remembered() const;
	// Remembers the result for the rest of the walk; only results inside a cycle are kept.
	void remember(const Variant &p_result);

	struct Key {
		const void *record = nullptr;
		const void *other = nullptr;
		int depth = 0;

		bool operator==(const Key &p_key) const { return record == p_key.record && other == p_key.other && depth == p_key.depth; }
	};

	struct KeyHasher {
		static uint32_t hash(const Key &p_key);
	};

	// One per thread and kind of walk: the records being walked and the results kept so far.
	struct State {
		LocalVector<Pair<const void *, const void *>> active;
		HashMap<Key, Variant, KeyHasher> remembered;
	};

	// Walks of one kind currently in progress on this thread (tests use it to see that a walk ended).
	static uint32_t get_active_count(Kind p_kind);

private:
	State *state = nullptr;
	Key key;
	bool cyclic = false;

	ContainerWalk(const ContainerWalk &) = delete;
	ContainerWalk &operator=(const ContainerWalk &) = delete;
};
