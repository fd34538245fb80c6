#pragma once

#include "core/typedefs.h"

#include <mutex>

// Thin wrappers so that engine code names its locks the engine's way.
template <typename StdMutexT>
class MutexImpl {
	mutable StdMutexT mutex;

public:
	_FORCE_INLINE_ void lock() const { mutex.lock(); }
	_FORCE_INLINE_ void unlock() const { mutex.unlock(); }
	_FORCE_INLINE_ bool try_lock() const { return mutex.try_lock(); }
};

using Mutex = MutexImpl<std::recursive_mutex>; // Recursive, like every engine mutex by default.
using BinaryMutex = MutexImpl<std::mutex>; // Not recursive.

template <typename MutexT>
class MutexLock {
	const MutexT &mutex;

public:
	explicit MutexLock(const MutexT &p_mutex) :
			mutex(p_mutex) { mutex.lock(); }
	~MutexLock() { mutex.unlock(); }
	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;
};
template <typename MutexT>
MutexLock(const MutexT &) -> MutexLock<MutexT>;
