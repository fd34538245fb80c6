#pragma once

// The C library heap's policy, set at start-up where the library is glibc: blocks up to the first size
// come from the heap, and free memory at its top is given back to the system once it passes the second.
// Code that changes the policy for a while (a benchmark keeping a larger heap) sets these back after.
namespace HeapPolicy {
inline constexpr int MAP_THRESHOLD = 32 * 1024 * 1024;
inline constexpr int TRIM_THRESHOLD = 64 * 1024 * 1024;
} // namespace HeapPolicy
