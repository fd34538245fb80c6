#pragma once

// The one process-wide recursive lock. It guards the error and print handler lists and the
// class-registration steps; it is always taken before ClassDB's lock.
void _global_lock();
void _global_unlock();

struct _GlobalLock {
	_GlobalLock() { _global_lock(); }
	~_GlobalLock() { _global_unlock(); }
};

#define GLOBAL_LOCK_FUNCTION _GlobalLock _global_lock_;
