#include "core/os/memory.h"

#include "core/os/heap_policy.h"

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __GLIBC__
// Large blocks come from the heap, and freed memory is given back to the system only when much of it
// lies free at the heap's top (see heap_policy.h). The C library's own policy trims far sooner and maps
// large blocks afresh, so a container built and freed once a frame paid a page fault for every 4 KiB
// it touched, each time. Fixed values also stop the library from moving these limits at run time.
[[maybe_unused]] static const bool memory_heap_kept = [] {
	mallopt(M_MMAP_THRESHOLD, HeapPolicy::MAP_THRESHOLD);
	mallopt(M_TRIM_THRESHOLD, HeapPolicy::TRIM_THRESHOLD);
	return true;
}();
#endif

void *operator new(size_t p_size, const char *p_description) {
	return Memory::alloc_static(p_size, false);
}

void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)) {
	return p_allocfunc(p_size);
}

// Only called by the compiler when a constructor throws, which engine code never does.
void operator delete(void *p_mem, const char *p_description) {
	Memory::free_static(p_mem, false);
}

void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size)) {
	Memory::free_static(p_mem, false);
}

// A request so large that adding the prefix or the alignment slack would wrap around must fail, not
// hand out a small block that the caller then writes past.
static _FORCE_INLINE_ bool _memory_size_overflows(size_t p_bytes, size_t p_extra) {
	return p_bytes > SIZE_MAX - p_extra;
}

void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
	ERR_FAIL_COND_V(_memory_size_overflows(p_bytes, p_pad_align ? DATA_OFFSET : 0), nullptr);
	void *mem = malloc(p_bytes + (p_pad_align ? DATA_OFFSET : 0));
	ERR_FAIL_NULL_V(mem, nullptr);
	if (p_pad_align) {
		uint8_t *s8 = (uint8_t *)mem;
		*(uint64_t *)(s8 + SIZE_OFFSET) = p_bytes;
		return s8 + DATA_OFFSET;
	}
	return mem;
}

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
	if (p_memory == nullptr) {
		return alloc_static(p_bytes, p_pad_align);
	}
	uint8_t *mem = (uint8_t *)p_memory;
	if (p_pad_align) {
		mem -= DATA_OFFSET;
		if (p_bytes == 0) {
			free(mem);
			return nullptr;
		}
		ERR_FAIL_COND_V(_memory_size_overflows(p_bytes, DATA_OFFSET), nullptr);
		// The count is written only into the block that holds the new size: a failed reallocation
		// leaves the old block and its count as they were.
		mem = (uint8_t *)realloc(mem, p_bytes + DATA_OFFSET);
		ERR_FAIL_NULL_V(mem, nullptr);
		*(uint64_t *)(mem + SIZE_OFFSET) = p_bytes;
		return mem + DATA_OFFSET;
	}
	mem = (uint8_t *)realloc(mem, p_bytes);
	ERR_FAIL_COND_V(mem == nullptr && p_bytes > 0, nullptr);
	return mem;
}

void Memory::free_static(void *p_ptr, bool p_pad_align) {
	ERR_FAIL_NULL(p_ptr);
	uint8_t *mem = (uint8_t *)p_ptr;
	if (p_pad_align) {
		mem -= DATA_OFFSET;
	}
	free(mem);
}

void *Memory::alloc_aligned_static(size_t p_bytes, size_t p_alignment) {
	ERR_FAIL_COND_V(p_alignment == 0 || (p_alignment & (p_alignment - 1)) != 0, nullptr);
	ERR_FAIL_COND_V(p_alignment > SIZE_MAX - sizeof(uint32_t) || _memory_size_overflows(p_bytes, p_alignment - 1 + sizeof(uint32_t)), nullptr);
	void *p1 = malloc(p_bytes + p_alignment - 1 + sizeof(uint32_t));
	if (p1 == nullptr) {
		return nullptr;
	}
	void *p2 = (void *)(((uintptr_t)p1 + sizeof(uint32_t) + p_alignment - 1) & ~((p_alignment)-1));
	*((uint32_t *)p2 - 1) = (uint32_t)((uintptr_t)p2 - (uintptr_t)p1);
	return p2;
}

void Memory::free_aligned_static(void *p_memory) {
	uint32_t offset = *((uint32_t *)p_memory - 1);
	free((uint8_t *)p_memory - offset);
}
