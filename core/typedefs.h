#pragma once

// Basic definitions every engine source includes.

#include "core/error/error_list.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#define _FORCE_INLINE_ inline __attribute__((always_inline))
#define _NO_INLINE_ __attribute__((noinline))

#ifndef likely
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#endif

#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

#define ARRAY_SIZE(m_array) (sizeof(m_array) / sizeof((m_array)[0]))

template <typename T>
constexpr void SWAP(T &m_a, T &m_b) {
	T tmp = std::move(m_a);
	m_a = std::move(m_b);
	m_b = std::move(tmp);
}

// Smallest power of two that is at least x; 0 for 0.
constexpr uint32_t next_power_of_2(uint32_t x) {
	if (x == 0) {
		return 0;
	}
	--x;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	return ++x;
}

constexpr uint64_t next_power_of_2_64(uint64_t x) {
	if (x == 0) {
		return 0;
	}
	--x;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	x |= x >> 32;
	return ++x;
}

// Index of the highest set bit plus one (0 for 0).
constexpr uint32_t nearest_shift(uint32_t p_number) {
	for (int i = 30; i >= 0; i--) {
		if (p_number & (1u << i)) {
			return i + 1;
		}
	}
	return 0;
}

#define CLAMP(m_a, m_min, m_max) (((m_a) < (m_min)) ? (m_min) : (((m_a) > (m_max)) ? m_max : m_a))
