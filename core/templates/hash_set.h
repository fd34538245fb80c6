#pragma once

// `HashSet`: the general hash set.
//
// The same table as `HashMap` (prime capacities, stored hashes with 0 meaning empty, Robin Hood
// probing, backward-shift erase), but the keys live in one dense array: keys 0 to count - 1 are live,
// and iteration is a plain walk over them. Two index arrays tie slots and keys together: hash-to-key
// gives the key index held by a slot, key-to-hash the slot that holds a key. Erasing a key moves the
// last key into its place, so iteration order changes only by that move.
//
// Not thread-safe: writers need the owner's lock.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"

#include <type_traits>

template <typename TKey,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class HashSet {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	TKey *keys = nullptr;
	uint32_t *hash_to_key = nullptr;
	uint32_t *key_to_hash = nullptr;
	uint32_t *hashes = nullptr;

	uint32_t capacity_index = 0;
	uint32_t num_elements = 0;

	// Finds a key whose stored hash is already known; the position is its key index. The tables must exist.
	bool _lookup_pos_with_hash(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		const uint64_t capacity_inv = hash_table_size_primes_inv[capacity_index];
		uint32_t pos = fastmod(p_hash, capacity_inv, capacity);

		// The home slot is tested on its own: at distance 0 no resident can be nearer its home,
		// so the probe-length test (a remainder) is not needed there.
		uint32_t stored = hashes[pos];
		if (stored == EMPTY_HASH) {
			return false;
		}
		if (stored == p_hash && Comparator::compare(keys[hash_to_key[pos]], p_key)) {
			r_pos = hash_to_key[pos];
			return true;
		}

		uint32_t distance = 0;
		while (true) {
			pos = HashTableSlots::next(pos, capacity);
			distance++;
			stored = hashes[pos];
			if (stored == EMPTY_HASH) {
				return false;
			}
			// An equal hash is tested first; it implies the resident's probe length equals the distance.
			if (stored == p_hash && Comparator::compare(keys[hash_to_key[pos]], p_key)) {
				r_pos = hash_to_key[pos];
				return true;
			}
			if (distance > HashTableSlots::probe_length(pos, stored, capacity, capacity_inv)) {
				return false;
			}
		}
	}

	_FORCE_INLINE_ bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (keys == nullptr || num_elements == 0) {
			return false; // Nothing allocated or nothing stored.
		}
		return _lookup_pos_with_hash(p_key, hash_table_stored_hash<Hasher>(p_key), r_pos);
	}

	uint32_t _insert_with_hash(uint32_t p_hash, uint32_t p_index) {
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		const uint64_t capacity_inv = hash_table_size_primes_inv[capacity_index];
		uint32_t hash = p_hash;
		uint32_t index = p_index;
		uint32_t distance = 0;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);

		while (true) {
			if (hashes[pos] == EMPTY_HASH) {
				hashes[pos] = hash;
				key_to_hash[index] = pos;
				hash_to_key[pos] = index;
				return pos;
			}
			// The entry that is closer to its home gives way to the one that is further from it.
			const uint32_t existing_probe_len = HashTableSlots::probe_length(pos, hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				key_to_hash[index] = pos;
				SWAP(hash, hashes[pos]);
				SWAP(index, hash_to_key[pos]);
				distance = existing_probe_len;
			}
			pos = HashTableSlots::next(pos, capacity);
			distance++;
		}
	}

	// Moves the live keys into a block with room for p_capacity keys. Trivially copyable keys are
	// moved by reallocation; other keys are moved one by one, as their addresses may matter to them.
	void _relocate_keys(uint32_t p_capacity) {
		if constexpr (std::is_trivially_copyable_v<TKey>) {
			keys = static_cast<TKey *>(Memory::realloc_static(keys, sizeof(TKey) * p_capacity));
			CRASH_COND_MSG(keys == nullptr, "Out of memory.");
		} else {
			TKey *new_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * p_capacity));
			CRASH_COND_MSG(new_keys == nullptr, "Out of memory.");
			for (uint32_t i = 0; i < num_elements; i++) {
				memnew_placement(&new_keys[i], TKey(std::move(keys[i])));
				keys[i].~TKey();
			}
			if (keys != nullptr) {
				Memory::free_static(keys);
			}
			keys = new_keys;
		}
	}

	void _allocate_tables() {
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * capacity));
		hash_to_key = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		CRASH_COND_MSG(keys == nullptr || hash_to_key == nullptr || key_to_hash == nullptr || hashes == nullptr, "Out of memory.");
		memset(hashes, 0, sizeof(uint32_t) * capacity);
	}

	void _resize_and_rehash(uint32_t p_new_capacity_index) {
		capacity_index = p_new_capacity_index > MIN_CAPACITY_INDEX ? p_new_capacity_index : MIN_CAPACITY_INDEX;
		const uint32_t capacity = hash_table_size_primes[capacity_index];

		uint32_t *old_hashes = hashes;
		uint32_t *old_key_to_hash = key_to_hash;

		_relocate_keys(capacity);
		hash_to_key = static_cast<uint32_t *>(Memory::realloc_static(hash_to_key, sizeof(uint32_t) * capacity));
		key_to_hash = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		CRASH_COND_MSG(hash_to_key == nullptr || key_to_hash == nullptr || hashes == nullptr, "Out of memory.");
		memset(hashes, 0, sizeof(uint32_t) * capacity);

		// Keys keep their indices; each is placed again with its stored hash, in key order.
		for (uint32_t i = 0; i < num_elements; i++) {
			_insert_with_hash(old_hashes[old_key_to_hash[i]], i);
		}

		Memory::free_static(old_hashes);
		Memory::free_static(old_key_to_hash);
	}

	template <typename K>
	int32_t _insert(K &&p_key) {
		if (unlikely(keys == nullptr)) {
			_allocate_tables();
		}

		const uint32_t hash = hash_table_stored_hash<Hasher>(p_key);
		uint32_t pos = 0;
		if (num_elements > 0 && _lookup_pos_with_hash(p_key, hash, pos)) {
			return int32_t(pos);
		}

		if (num_elements + 1 > MAX_OCCUPANCY * hash_table_size_primes[capacity_index]) {
			ERR_FAIL_COND_V_MSG(capacity_index + 1 == HASH_TABLE_SIZE_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(capacity_index + 1);
		}

		memnew_placement(&keys[num_elements], TKey(std::forward<K>(p_key)));
		_insert_with_hash(hash, num_elements);
		num_elements++;
		return int32_t(num_elements - 1);
	}

	void _free_tables() {
		if (keys != nullptr) {
			Memory::free_static(keys);
			Memory::free_static(key_to_hash);
			Memory::free_static(hash_to_key);
			Memory::free_static(hashes);
			keys = nullptr;
			key_to_hash = nullptr;
			hash_to_key = nullptr;
			hashes = nullptr;
		}
	}

	// Copies the layout of another set: same capacity, same key order, same slots.
	void _init_from(const HashSet &p_other) {
		capacity_index = p_other.capacity_index;
		num_elements = p_other.num_elements;

		if (p_other.num_elements == 0) {
			return;
		}

		_allocate_tables();
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		for (uint32_t i = 0; i < num_elements; i++) {
			memnew_placement(&keys[i], TKey(p_other.keys[i]));
			key_to_hash[i] = p_other.key_to_hash[i];
		}
		memcpy(hashes, p_other.hashes, sizeof(uint32_t) * capacity);
		memcpy(hash_to_key, p_other.hash_to_key, sizeof(uint32_t) * capacity);
	}

	void _take_from(HashSet &p_other) {
		keys = p_other.keys;
		hash_to_key = p_other.hash_to_key;
		key_to_hash = p_other.key_to_hash;
		hashes = p_other.hashes;
		capacity_index = p_other.capacity_index;
		num_elements = p_other.num_elements;

		p_other.keys = nullptr;
		p_other.hash_to_key = nullptr;
		p_other.key_to_hash = nullptr;
		p_other.hashes = nullptr;
		p_other.capacity_index = MIN_CAPACITY_INDEX;
		p_other.num_elements = 0;
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return hash_table_size_primes[capacity_index]; }
	_FORCE_INLINE_ uint32_t size() const { return num_elements; }
	_FORCE_INLINE_ bool is_empty() const { return num_elements == 0; }

	// Removes every key; the tables and the capacity stay for the next insertions.
	void clear() {
		if (keys == nullptr || num_elements == 0) {
			return;
		}
		memset(hashes, 0, sizeof(uint32_t) * hash_table_size_primes[capacity_index]);
		if constexpr (!std::is_trivially_destructible_v<TKey>) {
			for (uint32_t i = 0; i < num_elements; i++) {
				keys[i].~TKey();
			}
		}
		num_elements = 0;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t key_pos = 0;
		if (!_lookup_pos(p_key, key_pos)) {
			return false;
		}

		// Backward shift from the key's slot, keeping both index arrays in step.
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		const uint64_t capacity_inv = hash_table_size_primes_inv[capacity_index];
		uint32_t pos = key_to_hash[key_pos];
		uint32_t next_pos = HashTableSlots::next(pos, capacity);
		while (hashes[next_pos] != EMPTY_HASH && HashTableSlots::probe_length(next_pos, hashes[next_pos], capacity, capacity_inv) != 0) {
			const uint32_t kpos = hash_to_key[pos];
			const uint32_t kpos_next = hash_to_key[next_pos];
			SWAP(key_to_hash[kpos], key_to_hash[kpos_next]);
			SWAP(hashes[next_pos], hashes[pos]);
			SWAP(hash_to_key[next_pos], hash_to_key[pos]);
			pos = next_pos;
			next_pos = HashTableSlots::next(pos, capacity);
		}
		hashes[pos] = EMPTY_HASH;

		keys[key_pos].~TKey();
		num_elements--;
		if (key_pos < num_elements) {
			// The last key fills the hole so the live keys stay dense.
			memnew_placement(&keys[key_pos], TKey(std::move(keys[num_elements])));
			keys[num_elements].~TKey();
			key_to_hash[key_pos] = key_to_hash[num_elements];
			hash_to_key[key_to_hash[num_elements]] = key_pos;
		}
		return true;
	}

	// Grows the table to at least p_new_capacity slots; it never shrinks.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_index = capacity_index;
		while (hash_table_size_primes[new_index] < p_new_capacity) {
			ERR_FAIL_COND(new_index + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_index++;
		}
		if (new_index == capacity_index) {
			return;
		}
		if (keys == nullptr) {
			capacity_index = new_index;
			return; // The tables are made at the first insertion.
		}
		_resize_and_rehash(new_index);
	}

	/* Iteration, over the dense key array. */

	struct Iterator {
		_FORCE_INLINE_ const TKey &operator*() const { return keys[index]; }
		_FORCE_INLINE_ const TKey *operator->() const { return &keys[index]; }
		_FORCE_INLINE_ Iterator &operator++() {
			index++;
			if (index >= (int32_t)num_keys) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			index--;
			if (index < 0) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return keys == b.keys && index == b.index; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return !(*this == b); }
		_FORCE_INLINE_ explicit operator bool() const { return keys != nullptr; }

		_FORCE_INLINE_ Iterator(const TKey *p_keys, uint32_t p_num_keys, int32_t p_index = -1) {
			keys = p_keys;
			num_keys = p_num_keys;
			index = p_index;
		}
		_FORCE_INLINE_ Iterator() {}

	private:
		const TKey *keys = nullptr;
		uint32_t num_keys = 0;
		int32_t index = -1;
	};

	// Both iterators are the same: keys are never written through an iterator.
	using ConstIterator = Iterator;

	_FORCE_INLINE_ Iterator begin() const { return num_elements ? Iterator(keys, num_elements, 0) : Iterator(); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(); }
	_FORCE_INLINE_ Iterator last() const { return num_elements ? Iterator(keys, num_elements, num_elements - 1) : Iterator(); }

	_FORCE_INLINE_ Iterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return end();
		}
		return Iterator(keys, num_elements, pos);
	}

	/* Insertion. */

	// Returns the key's entry, new or existing; at the capacity limit the iterator's index is -1.
	Iterator insert(const TKey &p_key) {
		const int32_t pos = _insert(p_key);
		return pos < 0 ? Iterator() : Iterator(keys, num_elements, pos);
	}

	Iterator insert(TKey &&p_key) {
		const int32_t pos = _insert(std::move(p_key));
		return pos < 0 ? Iterator() : Iterator(keys, num_elements, pos);
	}

	/* Construction. */

	HashSet(const HashSet &p_other) { _init_from(p_other); }

	HashSet(HashSet &&p_other) { _take_from(p_other); }

	void operator=(const HashSet &p_other) {
		if (this == &p_other) {
			return;
		}
		clear();
		_free_tables();
		_init_from(p_other);
	}

	void operator=(HashSet &&p_other) {
		if (this == &p_other) {
			return;
		}
		clear();
		_free_tables();
		_take_from(p_other);
	}

	explicit HashSet(uint32_t p_initial_capacity) {
		capacity_index = 0;
		reserve(p_initial_capacity);
	}

	HashSet() {
		capacity_index = MIN_CAPACITY_INDEX;
	}

	~HashSet() {
		clear();
		_free_tables();
	}
};
