#pragma once

// A condition variable over the engine's plain mutex. Waiting releases the held lock until the
// variable is notified (or wakes spuriously) and takes it back before returning, so callers always
// test their condition again in a loop.

#include "core/os/mutex.h"

#include <condition_variable>

class ConditionVariable {
	mutable std::condition_variable condition;

public:
	_FORCE_INLINE_ void wait(const MutexLock<BinaryMutex> &p_lock) const { condition.wait(p_lock._get_lock()); }
	_FORCE_INLINE_ void notify_one() const { condition.notify_one(); }
	_FORCE_INLINE_ void notify_all() const { condition.notify_all(); }
};
