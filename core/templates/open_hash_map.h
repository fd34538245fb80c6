#pragma once

// `OpenHashMap`: an open-addressing map whose value lies at the slot its key probes to.
//
// Three parallel arrays of `capacity` slots hold the values, the keys and each slot's stored hash; a
// stored hash of 0 marks an empty slot, so a key whose hash is 0 is stored under 1. A key starts at
// its hash modulo the capacity and entries are placed by Robin Hood probing, so a lookup stops as
// soon as it passes an entry closer to its home slot than the probe is. The map doubles before an
// insertion would fill more than 90% of the slots. Nothing is ever erased: the map is built once and
// then only read, so a slot found by a lookup stays valid until the next insertion.
//
// Only occupied slots hold constructed keys and values. Insertion does not look for the key: callers
// that must not insert twice look it up first. Not thread-safe while inserting; lookups take no lock.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"

#include <cstring>
#include <utility>

template <typename TKey, typename TValue,
        typename Hasher = HashMapHasherDefault,
        typename Comparator = HashMapComparatorDefault<TKey>>
class OpenHashMap {
public:
	static constexpr uint32_t DEFAULT_CAPACITY = 64;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	TValue *values = nullptr;
	TKey *keys = nullptr;
	uint32_t *hashes = nullptr;
	uint32_t capacity = 0;
	uint32_t num_elements = 0;

	// Capacities are powers of two in practice (64 doubled), which a mask serves without a division.
	_FORCE_INLINE_ static uint32_t _home_slot(uint32_t p_hash, uint32_t p_capacity) {
		return (p_capacity & (p_capacity - 1)) == 0 ? (p_hash & (p_capacity - 1)) : (p_hash % p_capacity);
	}

	_FORCE_INLINE_ uint32_t _probe_length(uint32_t p_slot, uint32_t p_hash) const {
		const uint32_t home = _home_slot(p_hash, capacity);
		return p_slot >= home ? p_slot - home : p_slot + capacity - home;
	}

	void _allocate(uint32_t p_capacity) {
		capacity = p_capacity == 0 ? 1 : p_capacity;
		num_elements = 0;
		values = static_cast<TValue *>(Memory::alloc_static(sizeof(TValue) * capacity));
		keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * capacity));
		hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		CRASH_COND_MSG(values == nullptr || keys == nullptr || hashes == nullptr, "Out of memory.");
		memset(hashes, 0, sizeof(uint32_t) * capacity);
	}

	void _release() {
		if (hashes == nullptr) {
			return;
		}
		for (uint32_t i = 0; i < capacity; i++) {
			if (hashes[i] != EMPTY_HASH) {
				values[i].~TValue();
				keys[i].~TKey();
			}
		}
		Memory::free_static(values);
		Memory::free_static(keys);
		Memory::free_static(hashes);
		values = nullptr;
		keys = nullptr;
		hashes = nullptr;
	}

	// Places an entry by Robin Hood probing: a resident closer to its home slot than the carried
	// entry is to its own gives up its slot and is carried on instead.
	void _place(uint32_t p_hash, TKey &&p_key, TValue &&p_value) {
		uint32_t hash = p_hash;
		TKey key(std::move(p_key));
		TValue value(std::move(p_value));
		uint32_t slot = _home_slot(hash, capacity);
		uint32_t distance = 0;
		while (hashes[slot] != EMPTY_HASH) {
			const uint32_t resident_distance = _probe_length(slot, hashes[slot]);
			if (resident_distance < distance) {
				std::swap(hash, hashes[slot]);
				std::swap(key, keys[slot]);
				std::swap(value, values[slot]);
				distance = resident_distance;
			}
			slot = slot + 1 == capacity ? 0 : slot + 1;
			distance++;
		}
		hashes[slot] = hash;
		memnew_placement(&keys[slot], TKey(std::move(key)));
		memnew_placement(&values[slot], TValue(std::move(value)));
		num_elements++;
	}

	void _resize(uint32_t p_capacity) {
		TValue *old_values = values;
		TKey *old_keys = keys;
		uint32_t *old_hashes = hashes;
		const uint32_t old_capacity = capacity;
		_allocate(p_capacity);
		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_place(old_hashes[i], std::move(old_keys[i]), std::move(old_values[i]));
			old_values[i].~TValue();
			old_keys[i].~TKey();
		}
		Memory::free_static(old_values);
		Memory::free_static(old_keys);
		Memory::free_static(old_hashes);
	}

public:
	// The slot that holds the key, if any.
	bool lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		const uint32_t hash = hash_table_stored_hash<Hasher>(p_key);
		uint32_t slot = _home_slot(hash, capacity);
		for (uint32_t distance = 0;; distance++) {
			const uint32_t slot_hash = hashes[slot];
			if (slot_hash == EMPTY_HASH || distance > _probe_length(slot, slot_hash)) {
				return false;
			}
			if (slot_hash == hash && Comparator::compare(keys[slot], p_key)) {
				r_pos = slot;
				return true;
			}
			slot = slot + 1 == capacity ? 0 : slot + 1;
		}
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t pos;
		return lookup_pos(p_key, pos);
	}

	_FORCE_INLINE_ const TValue *getptr(const TKey &p_key) const {
		uint32_t pos;
		return lookup_pos(p_key, pos) ? &values[pos] : nullptr;
	}

	_FORCE_INLINE_ TValue *getptr(const TKey &p_key) {
		uint32_t pos;
		return lookup_pos(p_key, pos) ? &values[pos] : nullptr;
	}

	// Inserts without looking for the key; the caller has made sure it is absent.
	void insert(const TKey &p_key, const TValue &p_value) {
		if (double(num_elements) + 1 > double(capacity) * 0.9) {
			_resize(capacity * 2);
		}
		_place(hash_table_stored_hash<Hasher>(p_key), TKey(p_key), TValue(p_value));
	}

	_FORCE_INLINE_ uint32_t size() const { return num_elements; }
	_FORCE_INLINE_ uint32_t get_capacity() const { return capacity; }

	// The stored hash of a slot: 0 when the slot is empty.
	_FORCE_INLINE_ uint32_t get_slot_hash(uint32_t p_pos) const { return hashes[p_pos]; }
	_FORCE_INLINE_ const TKey &get_slot_key(uint32_t p_pos) const { return keys[p_pos]; }
	_FORCE_INLINE_ const TValue &get_slot_value(uint32_t p_pos) const { return values[p_pos]; }

	explicit OpenHashMap(uint32_t p_capacity = DEFAULT_CAPACITY) { _allocate(p_capacity); }
	OpenHashMap(const OpenHashMap &) = delete;
	OpenHashMap &operator=(const OpenHashMap &) = delete;
	~OpenHashMap() { _release(); }
};
