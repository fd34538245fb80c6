#pragma once

#include "core/typedefs.h"

#include <mutex>

template <typename MutexT>
class MutexLock;

// Thin wrappers so that engine code names its locks the engine's way.
template <typename StdMutexT>
class MutexImpl {
	friend class MutexLock<MutexImpl<StdMutexT>>;

	mutable StdMutexT mutex;

public:
	using StdMutexType = StdMutexT;

	_FORCE_INLINE_ void lock() const { mutex.lock(); }
	_FORCE_INLINE_ void unlock() const { mutex.unlock(); }
	_FORCE_INLINE_ bool try_lock() const { return mutex.try_lock(); }
};

using Mutex = MutexImpl<std::recursive_mutex>; // Recursive, like every engine mutex by default.
using BinaryMutex = MutexImpl<std::mutex>;     // Not recursive.

// Holds a mutex for a scope. Code that must sleep on a condition variable, or call out without the
// lock for a moment, lets it go and takes it back through the same holder, which stays its owner.
template <typename MutexT>
class MutexLock {
	mutable std::unique_lock<typename MutexT::StdMutexType> lock;

public:
	explicit MutexLock(const MutexT &p_mutex) :
	        lock(p_mutex.mutex) {}
	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;

	_FORCE_INLINE_ void temp_unlock() const { lock.unlock(); }
	_FORCE_INLINE_ void temp_relock() const { lock.lock(); }

	// The standard holder, for the condition variable that waits on it.
	_FORCE_INLINE_ std::unique_lock<typename MutexT::StdMutexType> &_get_lock() const { return lock; }
};
template <typename MutexT>
MutexLock(const MutexT &) -> MutexLock<MutexT>;
