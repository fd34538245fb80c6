#pragma once

// A read-write lock: any number of readers or one writer. Not recursive.

#include "core/typedefs.h"

#include <shared_mutex>

class RWLock {
	mutable std::shared_mutex mutex;

public:
	// Shared (read) access; several threads may hold it at once.
	_FORCE_INLINE_ void read_lock() const { mutex.lock_shared(); }
	_FORCE_INLINE_ void read_unlock() const { mutex.unlock_shared(); }
	_FORCE_INLINE_ bool read_try_lock() const { return mutex.try_lock_shared(); }

	// Exclusive (write) access.
	_FORCE_INLINE_ void write_lock() { mutex.lock(); }
	_FORCE_INLINE_ void write_unlock() { mutex.unlock(); }
	_FORCE_INLINE_ bool write_try_lock() { return mutex.try_lock(); }
};

class RWLockRead {
	const RWLock &lock;

public:
	explicit RWLockRead(const RWLock &p_lock) :
			lock(p_lock) { lock.read_lock(); }
	~RWLockRead() { lock.read_unlock(); }
	RWLockRead(const RWLockRead &) = delete;
	RWLockRead &operator=(const RWLockRead &) = delete;
};

class RWLockWrite {
	RWLock &lock;

public:
	explicit RWLockWrite(RWLock &p_lock) :
			lock(p_lock) { lock.write_lock(); }
	~RWLockWrite() { lock.write_unlock(); }
	RWLockWrite(const RWLockWrite &) = delete;
	RWLockWrite &operator=(const RWLockWrite &) = delete;
};
