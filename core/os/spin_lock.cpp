#include "core/os/spin_lock.h"

#include <chrono>
#include <thread>

// Most holders let go within a few hundred cycles, so the waiter first spins on a plain read. Past
// that the holder is likely doing real work, or is not running at all: yielding lets it run on a
// busy machine, and past a few yields the waiter naps, doubling the nap up to a millisecond.
static constexpr uint32_t SPIN_LOCK_SPINS = 64;
static constexpr uint32_t SPIN_LOCK_YIELDS = 16;
static constexpr uint32_t SPIN_LOCK_FIRST_NAP_USEC = 16;
static constexpr uint32_t SPIN_LOCK_LONGEST_NAP_USEC = 1024;

static inline void _spin_lock_pause() {
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#elif defined(__aarch64__)
	asm volatile("yield");
#endif
}

void SpinLock::_wait_and_lock() const {
	uint32_t waits = 0;
	uint32_t nap_usec = SPIN_LOCK_FIRST_NAP_USEC;
	do {
		while (locked.test(std::memory_order_relaxed)) {
			if (waits < SPIN_LOCK_SPINS) {
				_spin_lock_pause();
				waits++;
			} else if (waits < SPIN_LOCK_SPINS + SPIN_LOCK_YIELDS) {
				std::this_thread::yield();
				waits++;
			} else {
				std::this_thread::sleep_for(std::chrono::microseconds(nap_usec));
				nap_usec = nap_usec < SPIN_LOCK_LONGEST_NAP_USEC ? nap_usec * 2 : SPIN_LOCK_LONGEST_NAP_USEC;
			}
		}
	} while (locked.test_and_set(std::memory_order_acquire));
}
