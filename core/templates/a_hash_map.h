#pragma once

// `AHashMap`: the compact hash map for hot paths.
//
// Key/value pairs live in one contiguous array in insertion order; a separate power-of-two table of
// 8-byte entries (stored hash, pair index) is probed with Robin Hood ordering and a bit mask. An
// entry whose bits are all zero is empty; hashes are never 0 (a computed 0 is stored as 1). The pair
// array holds three quarters of the table's capacity and the table doubles when it is full. Pair
// addresses are not stable: growth reallocates the array and erase moves the last pair into the hole.
//
// Not thread-safe: writers need the owner's lock.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"

#include <type_traits>

template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class AHashMap {
public:
	static constexpr uint32_t INITIAL_CAPACITY = 16;
	static constexpr uint32_t EMPTY_HASH = 0;

	using MapKeyValue = KeyValue<TKey, TValue>;

	struct Metadata {
		uint32_t hash;
		uint32_t element_idx;
	};
	static_assert(sizeof(Metadata) == 8);

private:
	MapKeyValue *elements = nullptr;
	Metadata *map_data = nullptr;

	// The capacity minus one: a mask, as the capacity is a power of two.
	uint32_t capacity = INITIAL_CAPACITY - 1;
	uint32_t num_elements = 0;

	// The number of pairs the element array holds: three quarters of the capacity.
	_FORCE_INLINE_ static uint32_t _get_resize_count(uint32_t p_capacity_mask) {
		return p_capacity_mask ^ ((p_capacity_mask + 1) >> 2);
	}

	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity) {
		const uint32_t original_pos = p_hash & p_capacity;
		return (p_pos - original_pos + p_capacity + 1) & p_capacity;
	}

	bool _lookup_pos_with_hash(const TKey &p_key, uint32_t &r_element_pos, uint32_t &r_meta_pos, uint32_t p_hash) const {
		uint32_t meta_idx = p_hash & capacity;
		// At the home slot the distance is 0, which no probe length is below.
		for (uint32_t distance = 0;; distance++) {
			const Metadata metadata = map_data[meta_idx];
			if (metadata.hash == p_hash && Comparator::compare(elements[metadata.element_idx].key, p_key)) {
				r_element_pos = metadata.element_idx;
				r_meta_pos = meta_idx;
				return true;
			}
			if (metadata.hash == EMPTY_HASH) {
				return false;
			}
			if (_get_probe_length(meta_idx, metadata.hash, capacity) < distance) {
				return false;
			}
			meta_idx = (meta_idx + 1) & capacity;
		}
	}

	_FORCE_INLINE_ bool _lookup_pos(const TKey &p_key, uint32_t &r_element_pos, uint32_t &r_meta_pos) const {
		if (elements == nullptr) {
			return false; // Nothing allocated.
		}
		return _lookup_pos_with_hash(p_key, r_element_pos, r_meta_pos, hash_table_stored_hash<Hasher>(p_key));
	}

	void _insert_with_hash(uint32_t p_hash, uint32_t p_index) {
		uint32_t meta_idx = p_hash & capacity;
		if (map_data[meta_idx].hash == EMPTY_HASH) {
			map_data[meta_idx] = Metadata{ p_hash, p_index };
			return;
		}

		// The resident of the home slot is never displaced: its probe length cannot be below 0.
		Metadata entry = { p_hash, p_index };
		uint32_t distance = 1;
		meta_idx = (meta_idx + 1) & capacity;
		while (true) {
			if (map_data[meta_idx].hash == EMPTY_HASH) {
				map_data[meta_idx] = entry;
				return;
			}
			const uint32_t existing_probe_len = _get_probe_length(meta_idx, map_data[meta_idx].hash, capacity);
			if (existing_probe_len < distance) {
				SWAP(entry, map_data[meta_idx]);
				distance = existing_probe_len;
			}
			meta_idx = (meta_idx + 1) & capacity;
			distance++;
		}
	}

	// Moves the live pairs into a block with room for p_count pairs. Trivially copyable pairs are
	// moved by reallocation; other pairs one by one, as their addresses may matter to them.
	void _relocate_elements(uint32_t p_count) {
		if constexpr (std::is_trivially_copyable_v<TKey> && std::is_trivially_copyable_v<TValue>) {
			elements = static_cast<MapKeyValue *>(Memory::realloc_static(elements, sizeof(MapKeyValue) * p_count));
			CRASH_COND_MSG(elements == nullptr, "Out of memory.");
		} else {
			MapKeyValue *new_elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * p_count));
			CRASH_COND_MSG(new_elements == nullptr, "Out of memory.");
			for (uint32_t i = 0; i < num_elements; i++) {
				memnew_placement(&new_elements[i], MapKeyValue(std::move(elements[i])));
				elements[i].~MapKeyValue();
			}
			if (elements != nullptr) {
				Memory::free_static(elements);
			}
			elements = new_elements;
		}
	}

	void _resize_and_rehash(uint32_t p_new_capacity) {
		uint32_t real_capacity = next_power_of_2(p_new_capacity);
		if (real_capacity < 4) {
			real_capacity = 4;
		}
		const uint32_t real_capacity_mask = real_capacity - 1;

		Metadata *old_map_data = map_data;
		const uint32_t old_capacity = capacity;
		capacity = real_capacity_mask;

		map_data = static_cast<Metadata *>(Memory::alloc_static(sizeof(Metadata) * real_capacity));
		CRASH_COND_MSG(map_data == nullptr, "Out of memory.");
		memset(map_data, 0, sizeof(Metadata) * real_capacity);
		_relocate_elements(_get_resize_count(capacity) + 1);

		// Pairs keep their indices; the table is rebuilt from the stored hashes.
		if (num_elements != 0) {
			for (uint32_t i = 0; i <= old_capacity; i++) {
				if (old_map_data[i].hash == EMPTY_HASH) {
					continue;
				}
				_insert_with_hash(old_map_data[i].hash, old_map_data[i].element_idx);
			}
		}

		Memory::free_static(old_map_data);
	}

	void _allocate_tables() {
		map_data = static_cast<Metadata *>(Memory::alloc_static(sizeof(Metadata) * (capacity + 1)));
		elements = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * (_get_resize_count(capacity) + 1)));
		CRASH_COND_MSG(map_data == nullptr || elements == nullptr, "Out of memory.");
		memset(map_data, 0, sizeof(Metadata) * (capacity + 1));
	}

	template <typename V>
	uint32_t _insert_element(const TKey &p_key, V &&p_value, uint32_t p_hash) {
		if (unlikely(elements == nullptr)) {
			_allocate_tables();
		}
		if (unlikely(num_elements > _get_resize_count(capacity))) {
			// The value may live in this map's own array, which growing moves: take it out first.
			TValue value(std::forward<V>(p_value));
			_resize_and_rehash(capacity * 2);
			memnew_placement(&elements[num_elements], MapKeyValue(p_key, std::move(value)));
		} else {
			memnew_placement(&elements[num_elements], MapKeyValue(p_key, std::forward<V>(p_value)));
		}

		_insert_with_hash(p_hash, num_elements);
		num_elements++;
		return num_elements - 1;
	}

	void _init_from(const AHashMap &p_other) {
		capacity = p_other.capacity;
		num_elements = p_other.num_elements;

		if (p_other.num_elements == 0) {
			return;
		}

		_allocate_tables();
		for (uint32_t i = 0; i < num_elements; i++) {
			memnew_placement(&elements[i], MapKeyValue(p_other.elements[i]));
		}
		memcpy(map_data, p_other.map_data, sizeof(Metadata) * (capacity + 1));
	}

	void _take_from(AHashMap &p_other) {
		elements = p_other.elements;
		map_data = p_other.map_data;
		capacity = p_other.capacity;
		num_elements = p_other.num_elements;

		p_other.elements = nullptr;
		p_other.map_data = nullptr;
		p_other.capacity = INITIAL_CAPACITY - 1;
		p_other.num_elements = 0;
	}

	void _destroy_elements() {
		if constexpr (!std::is_trivially_destructible_v<MapKeyValue>) {
			for (uint32_t i = 0; i < num_elements; i++) {
				elements[i].~MapKeyValue();
			}
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return capacity + 1; }
	_FORCE_INLINE_ uint32_t size() const { return num_elements; }
	_FORCE_INLINE_ bool is_empty() const { return num_elements == 0; }

	// Removes every pair; the arrays and the capacity stay for the next insertions.
	void clear() {
		if (elements == nullptr || num_elements == 0) {
			return;
		}
		memset(map_data, 0, sizeof(Metadata) * (capacity + 1));
		_destroy_elements();
		num_elements = 0;
	}

	// Removes every pair and frees both arrays: the map is as new.
	void reset() {
		if (elements != nullptr) {
			_destroy_elements();
			Memory::free_static(elements);
			Memory::free_static(map_data);
			elements = nullptr;
			map_data = nullptr;
		}
		capacity = INITIAL_CAPACITY - 1;
		num_elements = 0;
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_pos(p_key, element_idx, meta_idx)) {
			return &elements[element_idx].value;
		}
		return nullptr;
	}

	const TValue *getptr(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_pos(p_key, element_idx, meta_idx)) {
			return &elements[element_idx].value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		return _lookup_pos(p_key, element_idx, meta_idx);
	}

	bool erase(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_pos(p_key, element_idx, meta_idx)) {
			return false;
		}

		// Backward shift: the entries after the hole move one slot back until one is at home.
		uint32_t next_meta_idx = (meta_idx + 1) & capacity;
		while (map_data[next_meta_idx].hash != EMPTY_HASH && _get_probe_length(next_meta_idx, map_data[next_meta_idx].hash, capacity) != 0) {
			SWAP(map_data[next_meta_idx], map_data[meta_idx]);
			meta_idx = next_meta_idx;
			next_meta_idx = (next_meta_idx + 1) & capacity;
		}
		map_data[meta_idx] = Metadata{ EMPTY_HASH, 0 };

		elements[element_idx].~MapKeyValue();
		num_elements--;

		if (element_idx < num_elements) {
			// The last pair fills the hole so the live pairs stay dense; its table entry follows it.
			uint32_t moved_element_idx = 0;
			uint32_t moved_meta_idx = 0;
			_lookup_pos(elements[num_elements].key, moved_element_idx, moved_meta_idx);
			map_data[moved_meta_idx].element_idx = element_idx;
			memnew_placement(&elements[element_idx], MapKeyValue(std::move(elements[num_elements])));
			elements[num_elements].~MapKeyValue();
		}
		return true;
	}

	/* Iteration, over the pair array in insertion order. */

	template <bool IS_CONST>
	struct IteratorBase {
		using KV = std::conditional_t<IS_CONST, const MapKeyValue, MapKeyValue>;

		_FORCE_INLINE_ KV &operator*() const { return *pair; }
		_FORCE_INLINE_ KV *operator->() const { return pair; }
		_FORCE_INLINE_ IteratorBase &operator++() {
			pair++;
			return *this;
		}
		_FORCE_INLINE_ IteratorBase &operator--() {
			pair--;
			if (pair < begin_pos) {
				pair = end_pos;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const IteratorBase &p_other) const { return pair == p_other.pair; }
		_FORCE_INLINE_ bool operator!=(const IteratorBase &p_other) const { return pair != p_other.pair; }
		_FORCE_INLINE_ explicit operator bool() const { return pair != end_pos; }
		_FORCE_INLINE_ operator IteratorBase<true>() const
			requires(!IS_CONST)
		{
			return IteratorBase<true>(pair, begin_pos, end_pos);
		}

		_FORCE_INLINE_ IteratorBase(KV *p_pair, KV *p_begin_pos, KV *p_end_pos) :
				pair(p_pair),
				begin_pos(p_begin_pos),
				end_pos(p_end_pos) {}
		_FORCE_INLINE_ IteratorBase() {}

	private:
		KV *pair = nullptr;
		KV *begin_pos = nullptr;
		KV *end_pos = nullptr;
	};

	using Iterator = IteratorBase<false>;
	using ConstIterator = IteratorBase<true>;

	_FORCE_INLINE_ Iterator begin() { return Iterator(elements, elements, elements + num_elements); }
	_FORCE_INLINE_ Iterator end() { return Iterator(elements + num_elements, elements, elements + num_elements); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(elements, elements, elements + num_elements); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(elements + num_elements, elements, elements + num_elements); }

	Iterator find(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_pos(p_key, element_idx, meta_idx)) {
			return end();
		}
		return Iterator(elements + element_idx, elements, elements + num_elements);
	}

	ConstIterator find(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_pos(p_key, element_idx, meta_idx)) {
			return end();
		}
		return ConstIterator(elements + element_idx, elements, elements + num_elements);
	}

	/* Indexing. */

	// The key must be present: reading an absent key is a caller error and stops the process.
	const TValue &operator[](const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_pos(p_key, element_idx, meta_idx);
		CRASH_COND(!exists);
		return elements[element_idx].value;
	}

	// Inserts a default value when the key is absent.
	TValue &operator[](const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const uint32_t hash = hash_table_stored_hash<Hasher>(p_key);
		if (elements != nullptr && _lookup_pos_with_hash(p_key, element_idx, meta_idx, hash)) {
			return elements[element_idx].value;
		}
		element_idx = _insert_element(p_key, TValue(), hash);
		return elements[element_idx].value;
	}

	/* Insertion. */

	// Inserts or overwrites.
	template <typename V = const TValue &>
	Iterator insert(const TKey &p_key, V &&p_value) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const uint32_t hash = hash_table_stored_hash<Hasher>(p_key);
		if (elements != nullptr && _lookup_pos_with_hash(p_key, element_idx, meta_idx, hash)) {
			elements[element_idx].value = std::forward<V>(p_value);
		} else {
			element_idx = _insert_element(p_key, std::forward<V>(p_value), hash);
		}
		return Iterator(elements + element_idx, elements, elements + num_elements);
	}

	// Inserts a key the caller knows to be absent, without looking it up first.
	template <typename V = const TValue &>
	Iterator insert_new(const TKey &p_key, V &&p_value) {
		const uint32_t element_idx = _insert_element(p_key, std::forward<V>(p_value), hash_table_stored_hash<Hasher>(p_key));
		return Iterator(elements + element_idx, elements, elements + num_elements);
	}

	/* Construction. */

	AHashMap(const AHashMap &p_other) { _init_from(p_other); }

	AHashMap(AHashMap &&p_other) { _take_from(p_other); }

	void operator=(const AHashMap &p_other) {
		if (this == &p_other) {
			return;
		}
		reset();
		_init_from(p_other);
	}

	void operator=(AHashMap &&p_other) {
		if (this == &p_other) {
			return;
		}
		reset();
		_take_from(p_other);
	}

	AHashMap() {}

	~AHashMap() {
		reset();
	}
};
