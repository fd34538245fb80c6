#pragma once

// `PagedAllocator`: fixed-size slots for one record type, carved from pages of many slots.
//
// Free slots sit on a stack of pointers, so the slot freed last is the next one handed out. The
// stack is stored in pointer pages of `page_size` entries, one per data page, so that it never needs
// to move as it grows; entry k lives in pointer page k >> shift at position k & mask. Pages are never
// returned while the allocator lives. The thread-safe form holds a spin lock around each stack
// operation and around the addition of a page.

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"

#include <cstdio>
#include <type_traits>
#include <typeinfo>

template <typename T, bool thread_safe = false, uint32_t DEFAULT_PAGE_SIZE = 4096>
class PagedAllocator {
	static_assert(DEFAULT_PAGE_SIZE > 0 && DEFAULT_PAGE_SIZE <= (1u << 31));

	T **page_pool = nullptr;
	T ***available_pool = nullptr;
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0;

	uint32_t page_shift = 0;
	uint32_t page_mask = 0;
	uint32_t page_size = 0;
	SpinLock spin_lock;

	_FORCE_INLINE_ void _lock() {
		if constexpr (thread_safe) {
			spin_lock.lock();
		}
	}

	_FORCE_INLINE_ void _unlock() {
		if constexpr (thread_safe) {
			spin_lock.unlock();
		}
	}

	// Adds one page and pushes all its slots on the (empty) stack. Running out of memory here is
	// fatal: callers expect a slot and there is no safe way to hand back none.
	void _add_page() {
		page_pool = static_cast<T **>(Memory::realloc_static(page_pool, sizeof(T *) * (pages_allocated + 1)));
		CRASH_COND_MSG(page_pool == nullptr, "Out of memory.");
		available_pool = static_cast<T ***>(Memory::realloc_static(available_pool, sizeof(T **) * (pages_allocated + 1)));
		CRASH_COND_MSG(available_pool == nullptr, "Out of memory.");

		T *page = static_cast<T *>(Memory::alloc_static(sizeof(T) * page_size));
		T **pointer_page = static_cast<T **>(Memory::alloc_static(sizeof(T *) * page_size));
		CRASH_COND_MSG(page == nullptr || pointer_page == nullptr, "Out of memory.");
		page_pool[pages_allocated] = page;
		available_pool[pages_allocated] = pointer_page;

		// The stack is empty, so its first page_size entries are all in pointer page 0.
		for (uint32_t i = 0; i < page_size; i++) {
			available_pool[0][i] = &page[i];
		}
		allocs_available += page_size;
		pages_allocated++;
	}

	void _set_page_size(uint32_t p_page_size) {
		page_size = next_power_of_2(p_page_size);
		page_mask = page_size - 1;
		page_shift = 0;
		while (page_shift < 31 && (1u << page_shift) != page_size) {
			page_shift++;
		}
	}

public:
	// Returns an uninitialized slot when called without arguments for a trivially constructible
	// type; otherwise the record is constructed in the slot from the arguments.
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		_lock();
		if (unlikely(allocs_available == 0)) {
			_add_page();
		}
		allocs_available--;
		T *alloc = available_pool[allocs_available >> page_shift][allocs_available & page_mask];
		_unlock();
		if constexpr (sizeof...(Args) > 0 || !std::is_trivially_constructible_v<T>) {
			memnew_placement(alloc, T(std::forward<Args>(p_args)...));
		}
		return alloc;
	}

	void free(T *p_mem) {
		// A null slot on the stack would be handed out by the next alloc.
		ERR_FAIL_NULL(p_mem);
		if constexpr (!std::is_trivially_destructible_v<T>) {
			p_mem->~T();
		}
		_lock();
		available_pool[allocs_available >> page_shift][allocs_available & page_mask] = p_mem;
		allocs_available++;
		_unlock();
	}

	// Frees every page. Refused while slots are in use, unless the caller says it does not matter.
	void _reset(bool p_allow_unfreed) {
		if (!p_allow_unfreed) {
			ERR_FAIL_COND(allocs_available < pages_allocated * page_size);
		}
		if (pages_allocated) {
			for (uint32_t i = 0; i < pages_allocated; i++) {
				Memory::free_static(page_pool[i]);
				Memory::free_static(available_pool[i]);
			}
			Memory::free_static(page_pool);
			Memory::free_static(available_pool);
			page_pool = nullptr;
			available_pool = nullptr;
			pages_allocated = 0;
			allocs_available = 0;
		}
	}

	uint32_t get_page_size() const { return page_size; }

	// Sets the number of slots per page, rounded up to a power of two. Only before the first page.
	void configure(uint32_t p_page_size) {
		ERR_FAIL_COND(page_pool != nullptr);
		ERR_FAIL_COND(p_page_size == 0);
		// Beyond 2^31 no power of two fits the 32-bit count.
		ERR_FAIL_COND(p_page_size > (1u << 31));
		_set_page_size(p_page_size);
	}

	// A refused page size leaves the default one, so the allocator is always usable.
	explicit PagedAllocator(uint32_t p_page_size = DEFAULT_PAGE_SIZE) {
		_set_page_size(DEFAULT_PAGE_SIZE);
		configure(p_page_size);
	}

	~PagedAllocator() {
		if (allocs_available < pages_allocated * page_size) {
			// Slots are still in use: freeing the pages would leave them dangling, so they are kept.
			if (CoreGlobals::leak_reporting_enabled) {
				char message[512];
				snprintf(message, sizeof(message), "Pages in use exist at exit in PagedAllocator: %s", typeid(T).name());
				ERR_PRINT(message);
			}
			return;
		}
		_reset(false);
	}
};
