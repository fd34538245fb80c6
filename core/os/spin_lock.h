#pragma once

// A lock for short critical sections. Taking a free lock is one atomic exchange, inlined; a waiter
// spins briefly, then yields, then naps for growing spells, so that a holder kept busy for long (a
// table growing, a report at exit) does not cost every waiter a core.

#include "core/typedefs.h"

#include <atomic>

class SpinLock {
	mutable std::atomic_flag locked = ATOMIC_FLAG_INIT;

	void _wait_and_lock() const;

public:
	_FORCE_INLINE_ void lock() const {
		if (likely(!locked.test_and_set(std::memory_order_acquire))) {
			return;
		}
		_wait_and_lock();
	}
	_FORCE_INLINE_ void unlock() const { locked.clear(std::memory_order_release); }
};
