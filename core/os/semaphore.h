#pragma once

// A counting semaphore: a plain mutex, a condition variable and a count that starts at 0. Each post
// lets one wait through, whether the wait comes before or after it.

#include "core/typedefs.h"

#include <condition_variable>
#include <mutex>

class Semaphore {
	mutable std::mutex mutex;
	mutable std::condition_variable condition;
	mutable uint32_t count = 0;

public:
	// Adds p_count to the count and wakes that many waiters, all under the semaphore's own lock.
	_FORCE_INLINE_ void post(uint32_t p_count = 1) const {
		std::lock_guard lock(mutex);
		count += p_count;
		for (uint32_t i = 0; i < p_count; i++) {
			condition.notify_one();
		}
	}

	_FORCE_INLINE_ void wait() const {
		std::unique_lock lock(mutex);
		while (count == 0) {
			condition.wait(lock);
		}
		count--;
	}
};
