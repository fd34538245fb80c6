#include "core/os/spin_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace {

double spin_lock_test_thread_cpu_ms() {
	timespec now;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

} // namespace

TEST(SpinLock, ExcludesOtherHolders) {
	SpinLock lock;
	int64_t counter = 0; // Deliberately not atomic: only the lock keeps the increments whole.
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 20000; i++) {
				lock.lock();
				counter++;
				lock.unlock();
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(counter, 4 * 20000);
}

TEST(SpinLock, AWaiterOnALongHoldDoesNotBurnACore) {
	SpinLock lock;
	lock.lock();
	std::atomic<bool> waiting = false;
	double waiter_cpu_ms = 0;
	std::thread waiter([&] {
		const double start = spin_lock_test_thread_cpu_ms();
		waiting = true;
		lock.lock();
		waiter_cpu_ms = spin_lock_test_thread_cpu_ms() - start;
		lock.unlock();
	});
	while (!waiting) {
		std::this_thread::yield();
	}
	const int held_ms = 300;
	std::this_thread::sleep_for(std::chrono::milliseconds(held_ms));
	lock.unlock();
	waiter.join();
	// A waiter that spun would use about the whole hold.
	EXPECT_LT(waiter_cpu_ms, held_ms / 4.0);
}
