#pragma once

// The largest single allocation made while a probe is alive, and the number of allocations, seen
// through the sanitizer's allocation hooks. A reader given a size it must not trust (a length from
// a peer, a frame's declared size) is tested with it to show that it allocated by what the bytes
// hold, not by what they claim; a container, to show how many allocations it costs. The hooks
// exist only under AddressSanitizer, the build the tests run in; elsewhere available() is false.

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVID_ALLOCATION_PROBE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVID_ALLOCATION_PROBE 1
#endif

#ifdef ORVID_ALLOCATION_PROBE
#include <sanitizer/allocator_interface.h>
#endif

class AllocationProbe {
	static inline std::atomic<int> probes { 0 };
	static inline std::atomic<size_t> largest_seen { 0 };
	static inline std::atomic<size_t> allocations_seen { 0 };

	static void _on_malloc(const volatile void *p_ptr, size_t p_size) {
		if (probes.load(std::memory_order_relaxed) == 0) {
			return;
		}
		allocations_seen.fetch_add(1, std::memory_order_relaxed);
		size_t seen = largest_seen.load(std::memory_order_relaxed);
		while (p_size > seen && !largest_seen.compare_exchange_weak(seen, p_size, std::memory_order_relaxed)) {
		}
	}
	static void _on_free(const volatile void *p_ptr) {}

public:
	static bool available() {
#ifdef ORVID_ALLOCATION_PROBE
		static const bool installed = __sanitizer_install_malloc_and_free_hooks(&_on_malloc, &_on_free) != 0;
		return installed;
#else
		return false;
#endif
	}

	// The largest allocation since the probe was made (or last reset).
	size_t largest() const { return largest_seen.load(); }
	// The number of allocations since the probe was made (or last reset), on every thread.
	size_t allocations() const { return allocations_seen.load(); }
	void reset() {
		largest_seen.store(0);
		allocations_seen.store(0);
	}

	AllocationProbe() {
		available();
		largest_seen.store(0);
		allocations_seen.store(0);
		probes.fetch_add(1);
	}
	~AllocationProbe() { probes.fetch_sub(1); }
	AllocationProbe(const AllocationProbe &) = delete;
	AllocationProbe &operator=(const AllocationProbe &) = delete;
};
