#pragma once

// `HashMap`: the general hash map.
//
// Open addressing with Robin Hood probing over a prime number of slots. Each slot holds a stored
// 32-bit hash (0 marks an empty slot, so a key that hashes to 0 is stored as 1) and a pointer to its
// element; the hashes sit in an array of their own, so a probe scans them densely and touches an
// element only when its stored hash matches. Elements are chained in insertion order, so iteration
// follows the order in which keys were first inserted. They live in pages owned by the map and
// never move: growing the table moves only the pointers, and the address of a key or value stays
// valid until its entry is erased. The place of an erased element is reused by a later insertion.
// The first table is made in one allocation with a first page sized to it (as many elements as
// the table holds before it grows), so a small map costs one allocation; it stays until the map is
// freed. Later tables are one allocation each (hashes and pointers), later pages double in size.
//
// Not thread-safe: writers need the owner's lock.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

template <typename TKey, typename TValue>
struct HashMapElement {
	HashMapElement *next = nullptr;
	HashMapElement *prev = nullptr;
	KeyValue<TKey, TValue> data;

	HashMapElement() = default;
	template <typename V>
	HashMapElement(const TKey &p_key, V &&p_value) :
			data(p_key, std::forward<V>(p_value)) {}
	template <typename V>
	HashMapElement(TKey &&p_key, V &&p_value) :
			data(std::move(p_key), std::forward<V>(p_value)) {}
};

template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class HashMap {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

	using Element = HashMapElement<TKey, TValue>;

private:
	// Pages of ALIGNED_PAGE_BYTES or more start on a cache line, so an element whose size divides a
	// line never straddles two; smaller pages are not worth the padding. A later page opens with
	// its link, padded to a line so that its elements keep that alignment.
	static constexpr size_t PAGE_ALIGNMENT = 64;
	static constexpr size_t ALIGNED_PAGE_BYTES = 1024;
	static_assert(alignof(Element) <= alignof(std::max_align_t) && sizeof(Element) >= sizeof(Element *));

	struct Page {
		Page *next;
		uint32_t capacity;
	};
	static constexpr size_t PAGE_HEADER_BYTES = PAGE_ALIGNMENT;
	static_assert(sizeof(Page) <= PAGE_HEADER_BYTES);

	Element **elements = nullptr;
	uint32_t *hashes = nullptr;
	Element *head_element = nullptr;
	Element *tail_element = nullptr;
	// The allocation of the first table, which opens with the first page.
	void *first_block = nullptr;
	// The later pages, newest first.
	Page *pages = nullptr;
	// The freed places, each holding the next freed place.
	Element *free_element = nullptr;
	// The places of the newest page not handed out yet.
	Element *page_next = nullptr;
	uint32_t page_left = 0;
	uint32_t first_page_capacity = 0;

	uint32_t capacity_index = 0;
	uint32_t num_elements = 0;

	static void *_alloc_block(size_t p_bytes, bool p_aligned) {
		void *block = p_aligned ? Memory::alloc_aligned_static(p_bytes, PAGE_ALIGNMENT) : Memory::alloc_static(p_bytes);
		CRASH_COND_MSG(block == nullptr, "Out of memory.");
		return block;
	}

	static void _free_block(void *p_block, bool p_aligned) {
		if (p_aligned) {
			Memory::free_aligned_static(p_block);
		} else {
			Memory::free_static(p_block);
		}
	}

	static _FORCE_INLINE_ size_t _table_bytes(uint32_t p_capacity) {
		return (sizeof(Element *) + sizeof(uint32_t)) * size_t(p_capacity);
	}

	_FORCE_INLINE_ bool _first_block_aligned() const {
		return sizeof(Element) * size_t(first_page_capacity) >= ALIGNED_PAGE_BYTES;
	}

	_FORCE_INLINE_ bool _table_in_first_block() const {
		return elements != nullptr && static_cast<void *>(elements) == static_cast<void *>(static_cast<Element *>(first_block) + first_page_capacity);
	}

	static _FORCE_INLINE_ bool _page_aligned(uint32_t p_capacity) {
		return PAGE_HEADER_BYTES + sizeof(Element) * size_t(p_capacity) >= ALIGNED_PAGE_BYTES;
	}

	// Raw memory for a new element: the place freed last, else the next one of the newest page,
	// adding a page twice the size of the last when it is used up.
	Element *_take_element_place() {
		if (free_element != nullptr) {
			Element *place = free_element;
			memcpy(&free_element, static_cast<void *>(place), sizeof(Element *));
			return place;
		}
		if (unlikely(page_left == 0)) {
			const uint32_t last = pages != nullptr ? pages->capacity : first_page_capacity;
			const uint32_t capacity = last < (1u << 30) ? last * 2 : last;
			const bool aligned = _page_aligned(capacity);
			Page *page = static_cast<Page *>(_alloc_block(PAGE_HEADER_BYTES + sizeof(Element) * size_t(capacity), aligned));
			page->next = pages;
			page->capacity = capacity;
			pages = page;
			page_next = reinterpret_cast<Element *>(reinterpret_cast<uint8_t *>(page) + PAGE_HEADER_BYTES);
			page_left = capacity;
		}
		page_left--;
		return page_next++;
	}

	// Destroys an element and keeps its place for the next insertion.
	void _free_element(Element *p_element) {
		p_element->~Element();
		memcpy(static_cast<void *>(p_element), &free_element, sizeof(Element *));
		free_element = p_element;
	}

	// Gives back the later pages; the first page is handed out again from its start.
	void _free_pages() {
		while (pages != nullptr) {
			Page *next = pages->next;
			_free_block(pages, _page_aligned(pages->capacity));
			pages = next;
		}
		free_element = nullptr;
		page_next = static_cast<Element *>(first_block);
		page_left = first_page_capacity;
	}

	// Finds the element and the slot of a key whose stored hash is already known. The tables must exist.
	Element *_lookup_with_hash(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		const uint64_t capacity_inv = hash_table_size_primes_inv[capacity_index];
		uint32_t pos = fastmod(p_hash, capacity_inv, capacity);

		// The home slot is tested on its own: at distance 0 no resident can be nearer its home,
		// so the probe-length test (a remainder) is not needed there.
		uint32_t stored = hashes[pos];
		if (stored == EMPTY_HASH) {
			return nullptr;
		}
		if (stored == p_hash && Comparator::compare(elements[pos]->data.key, p_key)) {
			r_pos = pos;
			return elements[pos];
		}

		uint32_t distance = 0;
		while (true) {
			pos = HashTableSlots::next(pos, capacity);
			distance++;
			stored = hashes[pos];
			if (stored == EMPTY_HASH) {
				return nullptr;
			}
			// An equal hash is tested first; it implies the resident's probe length equals the distance.
			if (stored == p_hash && Comparator::compare(elements[pos]->data.key, p_key)) {
				r_pos = pos;
				return elements[pos];
			}
			if (distance > HashTableSlots::probe_length(pos, stored, capacity, capacity_inv)) {
				return nullptr;
			}
		}
	}

	_FORCE_INLINE_ Element *_lookup(const TKey &p_key, uint32_t &r_pos) const {
		if (elements == nullptr || num_elements == 0) {
			return nullptr; // Nothing allocated or nothing stored.
		}
		return _lookup_with_hash(p_key, hash_table_stored_hash<Hasher>(p_key), r_pos);
	}

	_FORCE_INLINE_ Element *_lookup(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup(p_key, pos);
	}

	void _insert_with_hash(uint32_t p_hash, Element *p_value) {
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		const uint64_t capacity_inv = hash_table_size_primes_inv[capacity_index];
		uint32_t hash = p_hash;
		Element *value = p_value;
		uint32_t distance = 0;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);

		while (true) {
			if (hashes[pos] == EMPTY_HASH) {
				elements[pos] = value;
				hashes[pos] = hash;
				num_elements++;
				return;
			}
			// The entry that is closer to its home gives way to the one that is further from it.
			const uint32_t existing_probe_len = HashTableSlots::probe_length(pos, hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				SWAP(hash, hashes[pos]);
				SWAP(value, elements[pos]);
				distance = existing_probe_len;
			}
			pos = HashTableSlots::next(pos, capacity);
			distance++;
		}
	}

	// Empties slot p_pos, shifting the entries after it back until one is at home, so no tombstones
	// are left and probe lengths stay short. The element itself is left alone.
	void _clear_slot(uint32_t p_pos) {
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		const uint64_t capacity_inv = hash_table_size_primes_inv[capacity_index];
		uint32_t pos = p_pos;
		uint32_t next_pos = HashTableSlots::next(pos, capacity);
		while (hashes[next_pos] != EMPTY_HASH && HashTableSlots::probe_length(next_pos, hashes[next_pos], capacity, capacity_inv) != 0) {
			SWAP(hashes[next_pos], hashes[pos]);
			SWAP(elements[next_pos], elements[pos]);
			pos = next_pos;
			next_pos = HashTableSlots::next(pos, capacity);
		}
		hashes[pos] = EMPTY_HASH;
		elements[pos] = nullptr;
		num_elements--;
	}

	// Makes the slot table; the first one shares its allocation with the first page, which holds
	// as many elements as the table does before it grows.
	void _allocate_tables() {
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		if (first_block == nullptr) {
			const uint32_t page_capacity = std::max(uint32_t(MAX_OCCUPANCY * capacity), 1u);
			first_page_capacity = page_capacity;
			first_block = _alloc_block(sizeof(Element) * size_t(page_capacity) + _table_bytes(capacity), _first_block_aligned());
			page_next = static_cast<Element *>(first_block);
			page_left = page_capacity;
			elements = reinterpret_cast<Element **>(page_next + page_capacity);
		} else {
			elements = static_cast<Element **>(_alloc_block(_table_bytes(capacity), false));
		}
		hashes = reinterpret_cast<uint32_t *>(elements + capacity);
		memset(static_cast<void *>(elements), 0, _table_bytes(capacity));
	}

	// Frees the slot table unless it lives in the first page's allocation.
	void _release_table(Element **p_elements, bool p_in_first_block) {
		if (p_elements != nullptr && !p_in_first_block) {
			Memory::free_static(p_elements);
		}
	}

	void _resize_and_rehash(uint32_t p_new_capacity_index) {
		const uint32_t old_capacity = hash_table_size_primes[capacity_index];
		capacity_index = p_new_capacity_index > MIN_CAPACITY_INDEX ? p_new_capacity_index : MIN_CAPACITY_INDEX;

		Element **old_elements = elements;
		uint32_t *old_hashes = hashes;
		const bool old_in_first_block = _table_in_first_block();
		num_elements = 0;
		_allocate_tables();

		// Stored hashes are reused: growth never hashes a key again, and the insertion order is untouched.
		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_insert_with_hash(old_hashes[i], old_elements[i]);
		}

		_release_table(old_elements, old_in_first_block);
	}

	template <typename K, typename V>
	Element *_insert(K &&p_key, V &&p_value, bool p_front_insert = false) {
		if (unlikely(elements == nullptr)) {
			_allocate_tables();
		}

		const uint32_t hash = hash_table_stored_hash<Hasher>(p_key);
		uint32_t pos = 0;
		if (Element *existing = _lookup_with_hash(p_key, hash, pos)) {
			// An existing entry keeps its place in the order.
			existing->data.value = std::forward<V>(p_value);
			return existing;
		}
		return _insert_absent(std::forward<K>(p_key), hash, std::forward<V>(p_value), p_front_insert);
	}

	// Adds a key known to be absent, whose stored hash is known. The tables must exist.
	template <typename K, typename V>
	Element *_insert_absent(K &&p_key, uint32_t p_hash, V &&p_value, bool p_front_insert) {
		if (num_elements + 1 > MAX_OCCUPANCY * hash_table_size_primes[capacity_index]) {
			ERR_FAIL_COND_V_MSG(capacity_index + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(capacity_index + 1);
		}

		Element *elem = memnew_placement(_take_element_place(), Element(std::forward<K>(p_key), std::forward<V>(p_value)));

		if (tail_element == nullptr) {
			head_element = elem;
			tail_element = elem;
		} else if (p_front_insert) {
			head_element->prev = elem;
			elem->next = head_element;
			head_element = elem;
		} else {
			tail_element->next = elem;
			elem->prev = tail_element;
			tail_element = elem;
		}

		_insert_with_hash(p_hash, elem);
		return elem;
	}

	void _free_tables() {
		_release_table(elements, _table_in_first_block());
		elements = nullptr;
		hashes = nullptr;
		_free_all_pages();
	}

	// Frees every page, the first one with it.
	void _free_all_pages() {
		_free_pages();
		if (first_block != nullptr) {
			_free_block(first_block, _first_block_aligned());
		}
		first_block = nullptr;
		first_page_capacity = 0;
		page_next = nullptr;
		page_left = 0;
	}

	void _take_from(HashMap &p_other) {
		elements = p_other.elements;
		hashes = p_other.hashes;
		head_element = p_other.head_element;
		tail_element = p_other.tail_element;
		first_block = p_other.first_block;
		pages = p_other.pages;
		free_element = p_other.free_element;
		page_next = p_other.page_next;
		page_left = p_other.page_left;
		first_page_capacity = p_other.first_page_capacity;
		capacity_index = p_other.capacity_index;
		num_elements = p_other.num_elements;

		p_other.elements = nullptr;
		p_other.hashes = nullptr;
		p_other.head_element = nullptr;
		p_other.tail_element = nullptr;
		p_other.first_block = nullptr;
		p_other.pages = nullptr;
		p_other.free_element = nullptr;
		p_other.page_next = nullptr;
		p_other.page_left = 0;
		p_other.first_page_capacity = 0;
		p_other.capacity_index = MIN_CAPACITY_INDEX;
		p_other.num_elements = 0;
	}

	void _copy_from(const HashMap &p_other) {
		reserve(hash_table_size_primes[p_other.capacity_index]);
		for (const Element *E = p_other.head_element; E; E = E->next) {
			_insert(E->data.key, E->data.value);
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return hash_table_size_primes[capacity_index]; }
	_FORCE_INLINE_ uint32_t size() const { return num_elements; }
	_FORCE_INLINE_ bool is_empty() const { return num_elements == 0; }

	// Removes every entry; the slot table, the capacity and the first page stay for the next
	// insertions, the later pages are given back.
	void clear() {
		if (elements == nullptr || num_elements == 0) {
			return;
		}
		const uint32_t capacity = hash_table_size_primes[capacity_index];
		for (uint32_t i = 0; i < capacity; i++) {
			if (hashes[i] == EMPTY_HASH) {
				continue;
			}
			hashes[i] = EMPTY_HASH;
			elements[i]->~Element();
			elements[i] = nullptr;
		}
		_free_pages();
		tail_element = nullptr;
		head_element = nullptr;
		num_elements = 0;
	}

	const TValue *getptr(const TKey &p_key) const {
		const Element *element = _lookup(p_key);
		return element ? &element->data.value : nullptr;
	}

	TValue *getptr(const TKey &p_key) {
		Element *element = _lookup(p_key);
		return element ? &element->data.value : nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		return _lookup(p_key) != nullptr;
	}

	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		Element *elem = _lookup(p_key, pos);
		if (elem == nullptr) {
			return false;
		}

		_clear_slot(pos);

		if (head_element == elem) {
			head_element = elem->next;
		}
		if (tail_element == elem) {
			tail_element = elem->prev;
		}
		if (elem->prev) {
			elem->prev->next = elem->next;
		}
		if (elem->next) {
			elem->next->prev = elem->prev;
		}
		_free_element(elem);
		return true;
	}

	// Gives the entry of p_old_key the key p_new_key; the entry keeps its place in the insertion order
	// and its address. Refused when p_old_key is missing or p_new_key is taken by another entry.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		ERR_FAIL_COND_V(_lookup(p_new_key) != nullptr, false);
		uint32_t pos = 0;
		Element *element = _lookup(p_old_key, pos);
		ERR_FAIL_NULL_V(element, false);
		_clear_slot(pos);

		// The key is const inside the entry, so the pair is made again around the moved value.
		TValue value = std::move(element->data.value);
		element->data.~KeyValue<TKey, TValue>();
		new (&element->data) KeyValue<TKey, TValue>(p_new_key, std::move(value));
		_insert_with_hash(hash_table_stored_hash<Hasher>(p_new_key), element);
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
		if (elements == nullptr) {
			capacity_index = new_index;
			return; // The tables are made at the first insertion.
		}
		_resize_and_rehash(new_index);
	}

	// Reorders the iteration order by key with a stable insertion sort of the order links: an entry
	// moves back only past entries whose keys it is less than, so keys that do not compare as less
	// keep their relative order. The slots are untouched and nothing is allocated.
	template <typename Less>
	void sort_by_key_stable(const Less &p_less) {
		if (num_elements < 2) {
			return;
		}
		Element *inserting = head_element->next;
		while (inserting != nullptr) {
			Element *next = inserting->next;
			// The last entry passed on the way back: the new place is just in front of it.
			Element *passed = nullptr;
			for (Element *before = inserting->prev; before != nullptr && p_less(inserting->data.key, before->data.key); before = before->prev) {
				passed = before;
			}
			if (passed != nullptr) {
				inserting->prev->next = inserting->next;
				if (inserting->next) {
					inserting->next->prev = inserting->prev;
				} else {
					tail_element = inserting->prev;
				}
				inserting->prev = passed->prev;
				inserting->next = passed;
				if (passed->prev) {
					passed->prev->next = inserting;
				} else {
					head_element = inserting;
				}
				passed->prev = inserting;
			}
			inserting = next;
		}
	}

	/* Iteration, in insertion order. */

	template <bool IS_CONST>
	struct IteratorBase {
		using E = std::conditional_t<IS_CONST, const Element, Element>;
		using KV = std::conditional_t<IS_CONST, const KeyValue<TKey, TValue>, KeyValue<TKey, TValue>>;

		_FORCE_INLINE_ KV &operator*() const { return element->data; }
		_FORCE_INLINE_ KV *operator->() const { return &element->data; }
		_FORCE_INLINE_ IteratorBase &operator++() {
			if (element) {
				element = element->next;
			}
			return *this;
		}
		_FORCE_INLINE_ IteratorBase &operator--() {
			if (element) {
				element = element->prev;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const IteratorBase &p_other) const { return element == p_other.element; }
		_FORCE_INLINE_ bool operator!=(const IteratorBase &p_other) const { return element != p_other.element; }
		_FORCE_INLINE_ explicit operator bool() const { return element != nullptr; }
		_FORCE_INLINE_ operator IteratorBase<true>() const
			requires(!IS_CONST)
		{
			return IteratorBase<true>(element);
		}

		_FORCE_INLINE_ IteratorBase(E *p_element) :
				element(p_element) {}
		_FORCE_INLINE_ IteratorBase() {}

	private:
		E *element = nullptr;
	};

	using Iterator = IteratorBase<false>;
	using ConstIterator = IteratorBase<true>;

	_FORCE_INLINE_ Iterator begin() { return Iterator(head_element); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ Iterator last() { return Iterator(tail_element); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(head_element); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }
	_FORCE_INLINE_ ConstIterator last() const { return ConstIterator(tail_element); }

	_FORCE_INLINE_ Iterator find(const TKey &p_key) {
		return Iterator(_lookup(p_key));
	}

	_FORCE_INLINE_ ConstIterator find(const TKey &p_key) const {
		return ConstIterator(_lookup(p_key));
	}

	/* Indexing. */

	// The key must be present: reading an absent key is a caller error and stops the process.
	const TValue &operator[](const TKey &p_key) const {
		const Element *element = _lookup(p_key);
		const bool exists = element != nullptr;
		CRASH_COND(!exists);
		return element->data.value;
	}

	// Inserts a default value at the end of the order when the key is absent.
	TValue &operator[](const TKey &p_key) {
		// The key is hashed once for both the lookup and the insertion.
		const uint32_t hash = hash_table_stored_hash<Hasher>(p_key);
		if (unlikely(elements == nullptr)) {
			_allocate_tables();
		} else if (num_elements != 0) {
			uint32_t pos = 0;
			if (Element *element = _lookup_with_hash(p_key, hash, pos)) {
				return element->data.value;
			}
		}
		Element *elem = _insert_absent(p_key, hash, TValue(), false);
		// At the capacity limit no value exists to hand back; `_insert` has reported why.
		CRASH_COND(elem == nullptr);
		return elem->data.value;
	}

	/* Insertion. */

	// Inserts or overwrites; returns the entry, or an end iterator when the table is at its limit.
	Iterator insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, p_value, p_front_insert));
	}

	Iterator insert(const TKey &p_key, TValue &&p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, std::move(p_value), p_front_insert));
	}

	// The key is moved in when it is absent.
	Iterator insert(TKey &&p_key, const TValue &p_value, bool p_front_insert = false) {
		return Iterator(_insert(std::move(p_key), p_value, p_front_insert));
	}

	Iterator insert(TKey &&p_key, TValue &&p_value, bool p_front_insert = false) {
		return Iterator(_insert(std::move(p_key), std::move(p_value), p_front_insert));
	}

	/* Construction. */

	HashMap(const HashMap &p_other) { _copy_from(p_other); }

	HashMap(HashMap &&p_other) { _take_from(p_other); }

	void operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return;
		}
		clear();
		_copy_from(p_other);
	}

	void operator=(HashMap &&p_other) {
		if (this == &p_other) {
			return;
		}
		clear();
		_free_tables();
		_take_from(p_other);
	}

	explicit HashMap(uint32_t p_initial_capacity) {
		capacity_index = 0;
		reserve(p_initial_capacity);
	}

	HashMap() {
		capacity_index = MIN_CAPACITY_INDEX;
	}

	~HashMap() {
		clear();
		_free_tables();
	}
};
