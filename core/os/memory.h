#pragma once

// The engine allocator: every heap block goes through these functions. Blocks may carry a 16-byte
// prefix (byte count, then element count for arrays); containers use unpadded blocks.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <new>
#include <type_traits>

class Memory {
public:
	static constexpr size_t SIZE_OFFSET = 0;
	static constexpr size_t ELEMENT_OFFSET = 8;
	static constexpr size_t DATA_OFFSET = 16;

	static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
	static void free_static(void *p_ptr, bool p_pad_align = false);
	static void *alloc_aligned_static(size_t p_bytes, size_t p_alignment);
	static void free_aligned_static(void *p_memory);
	static uint64_t get_mem_usage() { return 0; }
	static uint64_t get_mem_max_usage() { return 0; }
};

void *operator new(size_t p_size, const char *p_description); // Engine object allocation.
void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)); // Allocation through a given function.
void operator delete(void *p_mem, const char *p_description);
void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size));

_FORCE_INLINE_ void *_default_allocator(size_t p_size) {
	return Memory::alloc_static(p_size, false);
}

// Post-construction and pre-deletion steps. These catch-alls do nothing; Object declares its own
// overloads, which argument-dependent lookup prefers for every engine class.
_FORCE_INLINE_ void postinitialize_handler(void *) {}
_FORCE_INLINE_ bool predelete_handler(void *) {
	return true;
}

template <typename T>
_FORCE_INLINE_ T *_post_initialize(T *p_obj) {
	postinitialize_handler(p_obj);
	return p_obj;
}

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

#define memnew(m_class) _post_initialize(new ("") m_class)
#define memnew_allocator(m_class, m_allocator) _post_initialize(new (m_allocator::alloc) m_class)
#define memnew_placement(m_placement, m_class) _post_initialize(new (m_placement) m_class)

template <typename T>
void memdelete(T *p_class) {
	if (!predelete_handler(p_class)) {
		return; // Refused by the object.
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(p_class, false);
}

template <typename T, typename A>
void memdelete_allocator(T *p_class) {
	if (!predelete_handler(p_class)) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	A::free(p_class);
}

#define memdelete_notnull(m_v) \
	{                          \
		if (m_v) {             \
			memdelete(m_v);    \
		}                      \
	}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

_FORCE_INLINE_ uint64_t *_get_element_count_ptr(uint8_t *p_ptr) {
	return (uint64_t *)(p_ptr - Memory::DATA_OFFSET + Memory::ELEMENT_OFFSET);
}

// Array allocation with the element count in the prefix, released by memdelete_arr.
template <typename T>
T *memnew_arr_template(size_t p_elements) {
	if (p_elements == 0) {
		return nullptr;
	}
	size_t len = sizeof(T) * p_elements;
	if (len / sizeof(T) != p_elements) {
		ERR_FAIL_V_MSG(nullptr, "Array allocation size overflows.");
	}
	uint8_t *mem = (uint8_t *)Memory::alloc_static(len, true);
	T *failptr = nullptr;
	ERR_FAIL_NULL_V(mem, failptr);
	*_get_element_count_ptr(mem) = p_elements;
	T *elems = (T *)mem;
	if constexpr (!std::is_trivially_constructible_v<T>) {
		for (size_t i = 0; i < p_elements; i++) {
			new (&elems[i]) T;
		}
	}
	return elems;
}

template <typename T>
size_t memarr_len(const T *p_class) {
	uint8_t *ptr = (uint8_t *)p_class;
	return *_get_element_count_ptr(ptr);
}

template <typename T>
void memdelete_arr(T *p_class) {
	uint8_t *ptr = (uint8_t *)p_class;
	if constexpr (!std::is_trivially_destructible_v<T>) {
		uint64_t elem_count = *_get_element_count_ptr(ptr);
		for (uint64_t i = 0; i < elem_count; i++) {
			p_class[i].~T();
		}
	}
	Memory::free_static(ptr, true);
}

struct DefaultAllocator {
	_FORCE_INLINE_ static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
	_FORCE_INLINE_ static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

struct DefaultTypedAllocator {
	template <typename T, typename... Args>
	_FORCE_INLINE_ static T *new_allocation(Args &&...p_args) { return memnew(T(std::forward<Args>(p_args)...)); }
	template <typename T>
	_FORCE_INLINE_ static void delete_allocation(T *p_allocation) { memdelete(p_allocation); }
};
