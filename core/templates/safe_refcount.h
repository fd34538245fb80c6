#pragma once

// An atomic reference count for records shared between threads (interned names, node paths).
//
// Taking a reference is conditional: a count that has already fallen to 0 belongs to a record whose
// last holder is destroying it, and must never be revived. A count that would wrap is refused too,
// since wrapping to 0 would free a record that is still in use.

#include "core/typedefs.h"

#include <atomic>

class SafeRefCount {
	std::atomic<uint32_t> count { 0 };

public:
	// Starts the count at 1 for the record's first holder. Not for records that may be shared already.
	_FORCE_INLINE_ void init(uint32_t p_value = 1) { count.store(p_value, std::memory_order_release); }

	// Takes one more reference; false when the count is 0 (or at its maximum) and nothing was taken.
	_FORCE_INLINE_ bool ref() {
		uint32_t c = count.load(std::memory_order_relaxed);
		while (true) {
			if (unlikely(c == 0 || c == UINT32_MAX)) {
				return false;
			}
			if (count.compare_exchange_weak(c, c + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
				return true;
			}
		}
	}

	// Drops one reference; true when it was the last one and the caller must destroy the record.
	_FORCE_INLINE_ bool unref() {
		return count.fetch_sub(1, std::memory_order_acq_rel) == 1;
	}

	_FORCE_INLINE_ uint32_t get() const { return count.load(std::memory_order_acquire); }
};
