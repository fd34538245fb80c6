#pragma once

// `OAHashMap`: an open-addressing map over three parallel arrays of one slot each (keys, values and
// 32-bit hashes, a hash of 0 marking an empty slot), with Robin Hood probing and backward-shift
// erasure. The home slot of a key is its hash modulo the slot count; a resident farther from home
// than the entry being placed keeps its slot, a nearer one gives it up. Before an insertion would
// make the count exceed 0.9 times the slot count, the slot count doubles; removals never shrink it.
//
// Iteration visits the occupied slots in index order, which depends on the hashes and the history
// of the table, not on the order of insertion. Pointers to values stay valid until the next
// insertion that grows the table, or until the entry is erased or moved by an erasure. Not
// thread-safe.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"

#include <utility>

template <typename TKey, typename TValue,
        typename Hasher = HashMapHasherDefault,
        typename Comparator = HashMapComparatorDefault<TKey>>
class OAHashMap {
	static constexpr uint32_t EMPTY_HASH = 0;

	TValue *values = nullptr;
	TKey *keys = nullptr;
	uint32_t *hashes = nullptr;

	uint32_t capacity = 0;
	uint32_t num_elements = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) {
		const uint32_t hash = Hasher::hash(p_key);
		return hash == EMPTY_HASH ? EMPTY_HASH + 1 : hash;
	}

	_FORCE_INLINE_ uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash) const {
		const uint32_t original_pos = p_hash % capacity;
		return (p_pos - original_pos + capacity) % capacity;
	}

	_FORCE_INLINE_ void _construct(uint32_t p_pos, uint32_t p_hash, const TKey &p_key, const TValue &p_value) {
		memnew_placement(&keys[p_pos], TKey(p_key));
		memnew_placement(&values[p_pos], TValue(p_value));
		hashes[p_pos] = p_hash;
		num_elements++;
	}

	bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (num_elements == 0) {
			return false;
		}
		const uint32_t hash = _hash(p_key);
		uint32_t pos = hash % capacity;
		uint32_t distance = 0;
		while (true) {
			if (hashes[pos] == EMPTY_HASH) {
				return false;
			}
			if (distance > _get_probe_length(pos, hashes[pos])) {
				return false;
			}
			if (hashes[pos] == hash && Comparator::compare(keys[pos], p_key)) {
				r_pos = pos;
				return true;
			}
			pos = (pos + 1) % capacity;
			distance++;
		}
	}

	void _insert_with_hash(uint32_t p_hash, const TKey &p_key, const TValue &p_value) {
		uint32_t hash = p_hash;
		uint32_t distance = 0;
		uint32_t pos = hash % capacity;
		TKey key = p_key;
		TValue value = p_value;
		while (true) {
			if (hashes[pos] == EMPTY_HASH) {
				_construct(pos, hash, key, value);
				return;
			}
			// A resident nearer its home than the walker is to its own gives up the slot.
			const uint32_t existing_probe_len = _get_probe_length(pos, hashes[pos]);
			if (existing_probe_len < distance) {
				std::swap(hash, hashes[pos]);
				std::swap(key, keys[pos]);
				std::swap(value, values[pos]);
				distance = existing_probe_len;
			}
			pos = (pos + 1) % capacity;
			distance++;
		}
	}

	static void _allocate(uint32_t p_capacity, TKey *&r_keys, TValue *&r_values, uint32_t *&r_hashes) {
		// 32-bit counts times element sizes: computed in 64 bits, so no product wraps.
		r_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * (uint64_t)p_capacity));
		r_values = static_cast<TValue *>(Memory::alloc_static(sizeof(TValue) * (uint64_t)p_capacity));
		r_hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * (uint64_t)p_capacity));
		CRASH_COND_MSG(!r_keys || !r_values || !r_hashes, "Out of memory");
		for (uint32_t i = 0; i < p_capacity; i++) {
			r_hashes[i] = EMPTY_HASH;
		}
	}

	void _resize_and_rehash(uint32_t p_new_capacity) {
		const uint32_t old_capacity = capacity;
		TKey *old_keys = keys;
		TValue *old_values = values;
		uint32_t *old_hashes = hashes;

		num_elements = 0;
		capacity = p_new_capacity > 0 ? p_new_capacity : 1;
		_allocate(capacity, keys, values, hashes);

		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_insert_with_hash(old_hashes[i], old_keys[i], old_values[i]);
			old_keys[i].~TKey();
			old_values[i].~TValue();
		}
		Memory::free_static(old_keys);
		Memory::free_static(old_values);
		Memory::free_static(old_hashes);
	}

	void _release() {
		if (!keys) {
			return;
		}
		for (uint32_t i = 0; i < capacity; i++) {
			if (hashes[i] != EMPTY_HASH) {
				keys[i].~TKey();
				values[i].~TValue();
			}
		}
		Memory::free_static(keys);
		Memory::free_static(values);
		Memory::free_static(hashes);
		keys = nullptr;
		values = nullptr;
		hashes = nullptr;
	}

	void _copy_from(const OAHashMap &p_other) {
		capacity = p_other.capacity;
		num_elements = 0;
		_allocate(capacity, keys, values, hashes);
		for (uint32_t i = 0; i < capacity; i++) {
			if (p_other.hashes[i] != EMPTY_HASH) {
				_construct(i, p_other.hashes[i], p_other.keys[i], p_other.values[i]);
			}
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return capacity; }
	_FORCE_INLINE_ uint32_t get_num_elements() const { return num_elements; }
	_FORCE_INLINE_ bool is_empty() const { return num_elements == 0; }

	void clear() {
		for (uint32_t i = 0; i < capacity; i++) {
			if (hashes[i] == EMPTY_HASH) {
				continue;
			}
			hashes[i] = EMPTY_HASH;
			values[i].~TValue();
			keys[i].~TKey();
		}
		num_elements = 0;
	}

	void insert(const TKey &p_key, const TValue &p_value) {
		if (num_elements + 1 > 0.9 * capacity) {
			_resize_and_rehash(capacity * 2);
		}
		_insert_with_hash(_hash(p_key), p_key, p_value);
	}

	// Overwrites the value of a key that is present, else inserts.
	void set(const TKey &p_key, const TValue &p_data) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			values[pos] = p_data;
		} else {
			insert(p_key, p_data);
		}
	}

	bool lookup(const TKey &p_key, TValue &r_data) const {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			r_data = values[pos];
			return true;
		}
		return false;
	}

	const TValue *lookup_ptr(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos) ? &values[pos] : nullptr;
	}

	TValue *lookup_ptr(const TKey &p_key) {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos) ? &values[pos] : nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos);
	}

	void remove(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return;
		}
		// Backward shift: each following entry that is not at home moves one slot back.
		uint32_t next_pos = (pos + 1) % capacity;
		while (hashes[next_pos] != EMPTY_HASH && _get_probe_length(next_pos, hashes[next_pos]) != 0) {
			std::swap(hashes[next_pos], hashes[pos]);
			std::swap(keys[next_pos], keys[pos]);
			std::swap(values[next_pos], values[pos]);
			pos = next_pos;
			next_pos = (pos + 1) % capacity;
		}
		hashes[pos] = EMPTY_HASH;
		values[pos].~TValue();
		keys[pos].~TKey();
		num_elements--;
	}

	// Sets the slot count to exactly p_new_capacity; a smaller count than the current one is refused.
	void reserve(uint32_t p_new_capacity) {
		ERR_FAIL_COND(p_new_capacity < capacity);
		_resize_and_rehash(p_new_capacity);
	}

	struct Iterator {
		bool valid = false;
		const TKey *key = nullptr;
		TValue *value = nullptr;

	private:
		uint32_t pos = 0;
		friend class OAHashMap;
	};

	// The occupied slots in index order.
	Iterator iter() const { return next_iter(Iterator()); }
	Iterator next_iter(const Iterator &p_iter) const {
		Iterator it = p_iter;
		uint32_t start = p_iter.valid ? p_iter.pos + 1 : 0;
		it.valid = false;
		for (uint32_t i = start; i < capacity; i++) {
			if (hashes[i] != EMPTY_HASH) {
				it.valid = true;
				it.key = &keys[i];
				it.value = &values[i];
				it.pos = i;
				break;
			}
		}
		return it;
	}

	OAHashMap &operator=(const OAHashMap &p_other) {
		if (this != &p_other) {
			_release();
			_copy_from(p_other);
		}
		return *this;
	}

	OAHashMap(const OAHashMap &p_other) { _copy_from(p_other); }

	explicit OAHashMap(uint32_t p_initial_capacity = 64) {
		capacity = p_initial_capacity > 0 ? p_initial_capacity : 1;
		_allocate(capacity, keys, values, hashes);
	}

	~OAHashMap() { _release(); }
};
