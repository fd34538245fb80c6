// The per-thread stacks and remembered results of the container walks.

#include "core/variant/container_walk.h"

#include "core/templates/hashfuncs.h"

// Walks on one thread never see another thread's records, so no lock is needed.
static thread_local ContainerWalk::State container_walk_states[ContainerWalk::KIND_MAX];

uint32_t ContainerWalk::KeyHasher::hash(const Key &p_key) {
	uint32_t h = hash_murmur3_one_32(hash_one_uint64(uint64_t(uintptr_t(p_key.record))));
	h = hash_murmur3_one_32(hash_one_uint64(uint64_t(uintptr_t(p_key.other))), h);
	h = hash_murmur3_one_32(uint32_t(p_key.depth), h);
	return hash_fmix32(h);
}

ContainerWalk::ContainerWalk(Kind p_kind, const void *p_record, const void *p_other, int p_depth) {
	state = &container_walk_states[p_kind];
	key.record = p_record;
	key.other = p_other;
	key.depth = p_depth;
	// The stack holds at most one entry per level of nesting (about 100), and is usually short.
	for (const Pair<const void *, const void *> &entry : state->active) {
		if (entry.first == p_record && entry.second == p_other) {
			cyclic = true;
			break;
		}
	}
	state->active.push_back(Pair<const void *, const void *>(p_record, p_other));
}

ContainerWalk::~ContainerWalk() {
	state->active.resize(state->active.size() - 1);
	if (state->active.is_empty() && !state->remembered.is_empty()) {
		// The outermost walk is over: what it remembered may not hold once containers change.
		state->remembered.clear();
	}
}

const Variant *ContainerWalk::get_remembered() const {
	if (!cyclic || state->remembered.is_empty()) {
		return nullptr;
	}
	return state->remembered.getptr(key);
}

void ContainerWalk::remember(const Variant &p_result) {
	if (cyclic) {
		state->remembered.insert(key, p_result);
	}
}

uint32_t ContainerWalk::get_active_count(Kind p_kind) {
	return container_walk_states[p_kind].active.size();
}
