#pragma once

// An unshared growable array for working data that one owner keeps to itself. Unlike Vector it
// has no reference count and no copy on write, keeps a capacity apart from the count, never
// shrinks that capacity, and treats running out of memory as fatal so that its hot operations
// have no error paths.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/sort_array.h"

#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>

template <typename T, typename U = uint32_t>
class LocalVector {
	static_assert(std::is_unsigned_v<U>, "The count type is unsigned");

	U count = 0;
	U capacity = 0;
	T *data = nullptr;

	// The largest capacity that doubling or rounding up to a power of two can reach.
	static constexpr U MAX_CAPACITY = U(1) << (std::numeric_limits<U>::digits - 1);

	// The next power of two of p_size, or 0 when it would not fit the count type. The fatal
	// out-of-memory checks stay in each growing function so that reports name it.
	static U _power_of_2_capacity(U p_size) {
		if (p_size > MAX_CAPACITY) {
			return 0;
		}
		U capacity_bits = p_size - 1;
		for (int shift = 1; shift < std::numeric_limits<U>::digits; shift <<= 1) {
			capacity_bits |= capacity_bits >> shift;
		}
		return capacity_bits + 1;
	}

	_FORCE_INLINE_ bool _holds_address(const T *p_address) const {
		return data != nullptr && p_address >= data && p_address < data + count;
	}

public:
	_FORCE_INLINE_ U size() const { return count; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }
	_FORCE_INLINE_ U get_capacity() const { return capacity; }
	_FORCE_INLINE_ const T *ptr() const { return data; }
	_FORCE_INLINE_ T *ptr() { return data; }

	_FORCE_INLINE_ T &operator[](U p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}
	_FORCE_INLINE_ const T &operator[](U p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}

	void push_back(const T &p_elem) {
		if (unlikely(count == capacity)) {
			if (unlikely(_holds_address(&p_elem))) {
				// Growing moves the block that holds the value.
				const T copy = p_elem;
				push_back(copy);
				return;
			}
			ERR_FAIL_COND_MSG(capacity >= MAX_CAPACITY, "LocalVector capacity would overflow its count type.");
			capacity = capacity ? capacity * 2 : 1;
			data = (T *)Memory::realloc_static(data, (size_t)capacity * sizeof(T), false);
			CRASH_COND_MSG(!data, "Out of memory");
		}
		new (&data[count]) T(p_elem);
		count++;
	}

	void reserve(U p_size) {
		if (p_size > capacity) {
			const U new_capacity = _power_of_2_capacity(p_size);
			ERR_FAIL_COND_MSG(new_capacity == 0, "LocalVector capacity would overflow its count type.");
			capacity = new_capacity;
			data = (T *)Memory::realloc_static(data, (size_t)capacity * sizeof(T), false);
			CRASH_COND_MSG(!data, "Out of memory");
		}
	}

	void resize(U p_size) {
		if (p_size < count) {
			if constexpr (!std::is_trivially_destructible_v<T>) {
				for (U i = p_size; i < count; i++) {
					data[i].~T();
				}
			}
			count = p_size;
		} else if (p_size > count) {
			if (p_size > capacity) {
				const U new_capacity = _power_of_2_capacity(p_size);
				ERR_FAIL_COND_MSG(new_capacity == 0, "LocalVector capacity would overflow its count type.");
				capacity = new_capacity;
				data = (T *)Memory::realloc_static(data, (size_t)capacity * sizeof(T), false);
				CRASH_COND_MSG(!data, "Out of memory");
			}
			if constexpr (!std::is_trivially_default_constructible_v<T>) {
				for (U i = count; i < p_size; i++) {
					new (&data[i]) T();
				}
			}
			count = p_size;
		}
	}

	_FORCE_INLINE_ void clear() { resize(0); }

	void insert(U p_pos, const T &p_val) {
		ERR_FAIL_UNSIGNED_INDEX(p_pos, count + 1);
		if (p_pos == count) {
			push_back(p_val);
			return;
		}
		if (unlikely(_holds_address(&p_val))) {
			const T copy = p_val;
			insert(p_pos, copy);
			return;
		}
		const U old_count = count;
		resize(count + 1);
		if (count == old_count) {
			return; // Refused: the capacity would overflow.
		}
		for (U i = count - 1; i > p_pos; i--) {
			data[i] = std::move(data[i - 1]);
		}
		data[p_pos] = p_val;
	}

	void remove_at(U p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		for (U i = p_index; i < count; i++) {
			data[i] = std::move(data[i + 1]);
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			data[count].~T();
		}
	}

	void remove_at_unordered(U p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		if (count > p_index) {
			data[p_index] = std::move(data[count]);
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			data[count].~T();
		}
	}

	void sort() {
		if (count == 0) {
			return;
		}
		SortArray<T> sorter;
		sorter.sort(data, count);
	}

	_FORCE_INLINE_ T *begin() { return data; }
	_FORCE_INLINE_ T *end() { return data + count; }
	_FORCE_INLINE_ const T *begin() const { return data; }
	_FORCE_INLINE_ const T *end() const { return data + count; }

	_FORCE_INLINE_ LocalVector() {}
	LocalVector(std::initializer_list<T> p_init) {
		reserve((U)p_init.size());
		for (const T &element : p_init) {
			push_back(element);
		}
	}
	// Copies are deep: a local vector never shares its slots.
	LocalVector(const LocalVector &p_from) {
		reserve(p_from.count);
		for (U i = 0; i < p_from.count; i++) {
			push_back(p_from.data[i]);
		}
	}
	LocalVector(LocalVector &&p_from) :
			count(p_from.count), capacity(p_from.capacity), data(p_from.data) {
		p_from.count = 0;
		p_from.capacity = 0;
		p_from.data = nullptr;
	}
	LocalVector &operator=(const LocalVector &p_from) {
		if (this != &p_from) {
			resize(0);
			reserve(p_from.count);
			for (U i = 0; i < p_from.count; i++) {
				push_back(p_from.data[i]);
			}
		}
		return *this;
	}
	LocalVector &operator=(LocalVector &&p_from) {
		if (this != &p_from) {
			resize(0);
			if (data) {
				Memory::free_static(data, false);
			}
			count = p_from.count;
			capacity = p_from.capacity;
			data = p_from.data;
			p_from.count = 0;
			p_from.capacity = 0;
			p_from.data = nullptr;
		}
		return *this;
	}
	~LocalVector() {
		resize(0);
		if (data) {
			Memory::free_static(data, false);
		}
	}
};
