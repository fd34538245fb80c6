#include "core/os/thread_safe.h"

#include <mutex>

static std::recursive_mutex &global_mutex() {
	// Function-local so that reports made during static initialization can lock it.
	static std::recursive_mutex mutex;
	return mutex;
}

void _global_lock() {
	global_mutex().lock();
}

void _global_unlock() {
	global_mutex().unlock();
}
