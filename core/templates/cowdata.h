#pragma once

// The copy-on-write buffer under Vector, String and the packed arrays.
//
// The object is one pointer to the first element of a block laid out as
//   bytes 0..7   reference count (atomic, unsigned 64-bit)
//   bytes 8..15  element count (signed 64-bit)
//   bytes 16..   the elements
// The capacity is not stored: it is always the next power of two of the element bytes, so a
// run of appends reallocates only when the byte size crosses a power of two. Copies share the
// block; every writing operation first makes it private to the writer.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

#include <atomic>
#include <bit>
#include <new>
#include <type_traits>

template <typename T>
class CowData {
public:
	typedef int64_t Size;
	typedef uint64_t USize;

private:
	static constexpr USize REF_COUNT_OFFSET = 0;
	static constexpr USize SIZE_OFFSET = 8;
	static constexpr USize DATA_OFFSET = 16;

	static_assert(sizeof(std::atomic<USize>) == sizeof(USize) && std::atomic<USize>::is_always_lock_free);

	mutable T *_ptr = nullptr;

	_FORCE_INLINE_ uint8_t *_get_block() const { return (uint8_t *)_ptr - DATA_OFFSET; }
	_FORCE_INLINE_ std::atomic<USize> *_get_refcount() const { return (std::atomic<USize> *)((uint8_t *)_ptr - DATA_OFFSET + REF_COUNT_OFFSET); }
	_FORCE_INLINE_ Size *_get_size() const { return (Size *)((uint8_t *)_ptr - DATA_OFFSET + SIZE_OFFSET); }

	// Makes a fresh block the buffer of this object: reference count 1, element count 0.
	_FORCE_INLINE_ void _attach_new_block(uint8_t *p_block) {
		new (p_block + REF_COUNT_OFFSET) std::atomic<USize>(1);
		*(Size *)(p_block + SIZE_OFFSET) = 0;
		_ptr = (T *)(p_block + DATA_OFFSET);
	}

	static void _construct_range(T *p_elements, Size p_from, Size p_to, bool p_initialize) {
		if constexpr (std::is_trivially_default_constructible_v<T>) {
			if (p_initialize) {
				memset((void *)(p_elements + p_from), 0, (size_t)(p_to - p_from) * sizeof(T));
			}
		} else {
			for (Size i = p_from; i < p_to; i++) {
				new (&p_elements[i]) T();
			}
		}
	}

	static void _destroy_range(T *p_elements, Size p_from, Size p_to) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (Size i = p_from; i < p_to; i++) {
				p_elements[i].~T();
			}
		}
	}

	Error _realloc(USize p_bytes);
	Error _insert_unaliased(Size p_pos, const T &p_val);
	void _unref();
	void _ref(const CowData &p_from);

	// Takes one more reference to a live block. Refuses a block whose count already reached 0
	// (its last holder is destroying it) and a count that would wrap.
	static bool _try_take_reference(std::atomic<USize> *p_refcount) {
		USize rc = p_refcount->load(std::memory_order_seq_cst);
		while (true) {
			if (rc == 0 || rc == UINT64_MAX) {
				return false;
			}
			if (p_refcount->compare_exchange_weak(rc, rc + 1, std::memory_order_seq_cst)) {
				return true;
			}
		}
	}

	// True when the buffer may be written: it is empty or private, or was just made private.
	// A failed copy has already been reported by _copy_on_write().
	_FORCE_INLINE_ bool _make_private() {
		return _ptr == nullptr || _copy_on_write() != 0;
	}

public:
	// Element bytes for p_elements, rounded up to a power of two (0 for none). Only counts that
	// passed _get_alloc_size_checked() come here, so the rounding cannot pass 2^63.
	static USize _get_alloc_size(USize p_elements) {
		const USize bytes = p_elements * sizeof(T);
		return bytes == 0 ? 0 : std::bit_ceil(bytes);
	}

	// The same, refusing a product or a rounding that does not fit in 64 bits.
	static bool _get_alloc_size_checked(USize p_elements, USize *r_alloc_size) {
		USize bytes;
		if (__builtin_mul_overflow(p_elements, (USize)sizeof(T), &bytes)) {
			return false;
		}
		if (bytes > (USize(1) << 63)) {
			return false;
		}
		*r_alloc_size = bytes == 0 ? 0 : std::bit_ceil(bytes);
		return true;
	}

	USize _copy_on_write();

	// True when p_address points at an element of this buffer; writers use it to copy a value
	// that lives in the buffer before they move or reallocate the buffer under it.
	_FORCE_INLINE_ bool _holds_address(const T *p_address) const {
		return _ptr != nullptr && p_address >= _ptr && p_address < _ptr + *_get_size();
	}

	// Appends a copy of p_value when the buffer is private and its capacity has room for one more
	// element, the usual step of a run of appends: one test of the reference count, one of the
	// capacity, and a copy made straight into the new slot. Returns false, changing nothing, when
	// the general growth must run (no buffer, a shared one, or a full one). p_value may be an
	// element of this buffer, since nothing moves before it is copied.
	_FORCE_INLINE_ bool _append_in_place(const T &p_value) {
		if (_ptr == nullptr) {
			return false;
		}
		const Size count = *_get_size();
		if (_get_refcount()->load(std::memory_order_seq_cst) > 1 || USize(count + 1) * sizeof(T) > _get_alloc_size(USize(count))) {
			return false;
		}
		new (_ptr + count) T(p_value);
		*_get_size() = count + 1;
		return true;
	}

	_FORCE_INLINE_ Size size() const { return _ptr ? *_get_size() : 0; }
	_FORCE_INLINE_ bool is_empty() const { return _ptr == nullptr || *_get_size() == 0; }
	_FORCE_INLINE_ void clear() { resize(0); }

	_FORCE_INLINE_ const T *ptr() const { return _ptr; }

	// A writer's pointer. Failing to make the buffer private leaves no safe pointer to hand out:
	// writing through the shared one would change the other holders' values.
	_FORCE_INLINE_ T *ptrw() {
		CRASH_COND_MSG(!_make_private(), "Out of memory");
		return _ptr;
	}

	_FORCE_INLINE_ const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}

	_FORCE_INLINE_ T &get_m(Size p_index) {
		CRASH_BAD_INDEX(p_index, size());
		CRASH_COND_MSG(!_make_private(), "Out of memory");
		return _ptr[p_index];
	}

	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) {
		ERR_FAIL_INDEX(p_index, size());
		if (unlikely(!_make_private())) {
			return;
		}
		_ptr[p_index] = p_elem;
	}

	template <bool p_initialize = false>
	Error resize(Size p_size);

	Error insert(Size p_pos, const T &p_val);
	void remove_at(Size p_index);
	Size find(const T &p_val, Size p_from = 0) const;

	_FORCE_INLINE_ CowData() {}
	_FORCE_INLINE_ CowData(const CowData &p_from) { _ref(p_from); }
	_FORCE_INLINE_ CowData(CowData &&p_from) {
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
	_FORCE_INLINE_ ~CowData() { _unref(); }

	_FORCE_INLINE_ CowData &operator=(const CowData &p_from) {
		_ref(p_from);
		return *this;
	}
	_FORCE_INLINE_ CowData &operator=(CowData &&p_from) {
		if (_ptr != p_from._ptr) {
			_unref();
			_ptr = p_from._ptr;
			p_from._ptr = nullptr;
		}
		return *this;
	}
};

template <typename T>
Error CowData<T>::_realloc(USize p_bytes) {
	uint8_t *mem_new = (uint8_t *)Memory::realloc_static(_get_block(), p_bytes + DATA_OFFSET, false);
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
	// The caller made the block private, so the count is 1 before and after.
	new (mem_new + REF_COUNT_OFFSET) std::atomic<USize>(1);
	_ptr = (T *)(mem_new + DATA_OFFSET);
	return OK;
}

template <typename T>
typename CowData<T>::USize CowData<T>::_copy_on_write() {
	if (!_ptr) {
		return 0;
	}
	USize rc = _get_refcount()->load(std::memory_order_seq_cst);
	if (likely(rc <= 1)) {
		return rc;
	}

	const Size current_size = *_get_size();
	uint8_t *mem_new = (uint8_t *)Memory::alloc_static(_get_alloc_size(current_size) + DATA_OFFSET, false);
	ERR_FAIL_NULL_V(mem_new, 0);

	new (mem_new + REF_COUNT_OFFSET) std::atomic<USize>(1);
	*(Size *)(mem_new + SIZE_OFFSET) = current_size;
	T *dst = (T *)(mem_new + DATA_OFFSET);
	if constexpr (std::is_trivially_copyable_v<T>) {
		memcpy((void *)dst, (const void *)_ptr, (size_t)current_size * sizeof(T));
	} else {
		for (Size i = 0; i < current_size; i++) {
			new (&dst[i]) T(_ptr[i]);
		}
	}

	_unref();
	_ptr = dst;
	return 1;
}

template <typename T>
void CowData<T>::_unref() {
	if (!_ptr) {
		return;
	}
	if (_get_refcount()->fetch_sub(1, std::memory_order_seq_cst) > 1) {
		_ptr = nullptr;
		return;
	}
	// Last holder. The pointer is cleared before the elements are destroyed so that no
	// destructor can reach the dying buffer through this object.
	T *prev_ptr = _ptr;
	const Size count = *_get_size();
	_ptr = nullptr;
	_destroy_range(prev_ptr, 0, count);
	Memory::free_static((uint8_t *)prev_ptr - DATA_OFFSET, false);
}

template <typename T>
void CowData<T>::_ref(const CowData &p_from) {
	if (_ptr == p_from._ptr) {
		return;
	}
	// The new reference is taken before the old one is dropped: p_from may live inside the
	// buffer this object is about to release (an element that holds a buffer of the same type).
	T *new_ptr = nullptr;
	if (p_from._ptr && _try_take_reference(p_from._get_refcount())) {
		new_ptr = p_from._ptr;
	}
	_unref();
	_ptr = new_ptr;
}

template <typename T>
template <bool p_initialize>
Error CowData<T>::resize(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);

	const Size current_size = size();
	if (p_size == current_size) {
		return OK;
	}
	if (p_size == 0) {
		_unref();
		return OK;
	}

	if (unlikely(!_make_private())) {
		return ERR_OUT_OF_MEMORY;
	}

	USize alloc_size;
	ERR_FAIL_COND_V(!_get_alloc_size_checked(p_size, &alloc_size), ERR_OUT_OF_MEMORY);
	const USize current_alloc_size = _get_alloc_size(current_size);

	if (p_size > current_size) {
		if (alloc_size != current_alloc_size) {
			if (current_size == 0) {
				uint8_t *mem_new = (uint8_t *)Memory::alloc_static(alloc_size + DATA_OFFSET, false);
				ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
				_attach_new_block(mem_new);
			} else {
				Error err = _realloc(alloc_size);
				if (err != OK) {
					return err;
				}
			}
		}
		_construct_range(_ptr, current_size, p_size, p_initialize);
		*_get_size() = p_size;
	} else {
		_destroy_range(_ptr, p_size, current_size);
		if (alloc_size != current_alloc_size) {
			Error err = _realloc(alloc_size);
			if (err != OK) {
				// The elements are gone already; the larger block stays in use.
				*_get_size() = p_size;
				return err;
			}
		}
		*_get_size() = p_size;
	}
	return OK;
}

template <typename T>
Error CowData<T>::insert(Size p_pos, const T &p_val) {
	const Size new_size = size() + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);

	if (unlikely(_holds_address(&p_val))) {
		// Growing may move the block that holds the value.
		const T copy = p_val;
		return _insert_unaliased(p_pos, copy);
	}
	return _insert_unaliased(p_pos, p_val);
}

template <typename T>
Error CowData<T>::_insert_unaliased(Size p_pos, const T &p_val) {
	const Size new_size = size() + 1;
	Error err = resize(new_size);
	ERR_FAIL_COND_V(err, err);

	if (unlikely(!_make_private())) {
		return ERR_OUT_OF_MEMORY;
	}
	T *p = _ptr;
	if constexpr (std::is_trivially_copyable_v<T>) {
		memmove((void *)(p + p_pos + 1), (const void *)(p + p_pos), (size_t)(new_size - 1 - p_pos) * sizeof(T));
	} else {
		for (Size i = new_size - 1; i > p_pos; i--) {
			p[i] = std::move(p[i - 1]);
		}
	}
	p[p_pos] = p_val;
	return OK;
}

template <typename T>
void CowData<T>::remove_at(Size p_index) {
	ERR_FAIL_INDEX(p_index, size());
	const Size len = size();
	if (unlikely(!_make_private())) {
		return;
	}
	T *p = _ptr;
	if constexpr (std::is_trivially_copyable_v<T>) {
		memmove((void *)(p + p_index), (const void *)(p + p_index + 1), (size_t)(len - 1 - p_index) * sizeof(T));
	} else {
		for (Size i = p_index; i < len - 1; i++) {
			p[i] = std::move(p[i + 1]);
		}
	}
	resize(len - 1);
}

template <typename T>
typename CowData<T>::Size CowData<T>::find(const T &p_val, Size p_from) const {
	const Size len = size();
	if (p_from < 0 || len == 0 || p_from >= len) {
		return -1;
	}
	for (Size i = p_from; i < len; i++) {
		if (_ptr[i] == p_val) {
			return i;
		}
	}
	return -1;
}
