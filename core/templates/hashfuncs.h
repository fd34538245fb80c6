#pragma once

// Hash functions and the capacity table shared by every hash container.
//
// Keys hash to 32 bits. The hash containers reserve the value 0 for "empty slot", so each of them
// stores a computed 0 as 1; the functions here do not do that themselves. `HashMap` and `HashSet`
// size their tables from one fixed list of primes, and reduce a hash modulo the current prime with a
// precomputed multiplier instead of a division.

#include "core/typedefs.h"

#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <type_traits>

struct Vector2i;
struct Vector3;

// Seed of the murmur3 step chain used for compound keys (vectors and the like).
static constexpr uint32_t HASH_MURMUR3_SEED = 0x7F07C65;

// The murmur3 32-bit finalizer. It is a bijection on 32-bit values, so only 0 hashes to 0.
_FORCE_INLINE_ constexpr uint32_t hash_fmix32(uint32_t h) {
	h ^= h >> 16;
	h *= 0x85EBCA6B;
	h ^= h >> 13;
	h *= 0xC2B2AE35;
	h ^= h >> 16;
	return h;
}

// One murmur3 mixing step of the 32-bit word p_in into the running hash p_seed.
_FORCE_INLINE_ constexpr uint32_t hash_murmur3_one_32(uint32_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_in *= 0xCC9E2D51;
	p_in = std::rotl(p_in, 15);
	p_in *= 0x1B873593;
	p_seed ^= p_in;
	p_seed = std::rotl(p_seed, 13);
	p_seed = p_seed * 5 + 0xE6546B64;
	return p_seed;
}

// The bit pattern a float component contributes to a hash. Both zeros give the pattern of +0.0 and
// every NaN gives one quiet NaN, so components that compare "the same" for keys hash alike.
_FORCE_INLINE_ uint32_t hash_float_bits(float p_in) {
	if (p_in == 0.0f) {
		return 0;
	}
	if (std::isnan(p_in)) {
		return 0x7FC00000;
	}
	return std::bit_cast<uint32_t>(p_in);
}

_FORCE_INLINE_ uint32_t hash_murmur3_one_float(float p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_32(hash_float_bits(p_in), p_seed);
}

// Folds a 64-bit value (integers, pointers, ids) into 32 bits.
_FORCE_INLINE_ constexpr uint32_t hash_one_uint64(uint64_t p_int) {
	uint64_t v = p_int;
	v = (~v) + (v << 18); // (v << 18) - v - 1, without the signed-looking subtraction.
	v = v ^ (v >> 31);
	v = v * 21;
	v = v ^ (v >> 11);
	v = v + (v << 6);
	v = v ^ (v >> 22);
	return uint32_t(v);
}

// Capacity table of `HashMap` and `HashSet`: a capacity index selects one of these primes.
static constexpr uint32_t HASH_TABLE_SIZE_MAX = 29;

inline constexpr uint32_t hash_table_size_primes[HASH_TABLE_SIZE_MAX] = {
	5,
	13,
	23,
	47,
	97,
	193,
	389,
	769,
	1543,
	3079,
	6151,
	12289,
	24593,
	49157,
	98317,
	196613,
	393241,
	786433,
	1572869,
	3145739,
	6291469,
	12582917,
	25165843,
	50331653,
	100663319,
	201326611,
	402653189,
	805306457,
	1610612741,
};

// One multiplier per prime p: floor((2^64 - 1) / p) + 1.
inline constexpr std::array<uint64_t, HASH_TABLE_SIZE_MAX> hash_table_size_primes_inv = [] {
	std::array<uint64_t, HASH_TABLE_SIZE_MAX> multipliers = {};
	for (uint32_t i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		multipliers[i] = UINT64_MAX / hash_table_size_primes[i] + 1;
	}
	return multipliers;
}();

static_assert(hash_table_size_primes_inv[0] == 0x3333333333333334ull);
static_assert(hash_table_size_primes_inv[1] == 0x13B13B13B13B13B2ull);

// p_n mod p_d for a 32-bit p_n, where p_c is the multiplier of p_d: the fractional part of p_n / p_d
// sits in the low 64 bits of p_c * p_n, and scaling it back by p_d gives the remainder.
_FORCE_INLINE_ constexpr uint32_t fastmod(uint32_t p_n, uint64_t p_c, uint32_t p_d) {
	const uint64_t lowbits = p_c * p_n;
	return uint32_t(((unsigned __int128)lowbits * p_d) >> 64);
}

// Slot arithmetic shared by `HashMap` and `HashSet`, whose tables have a prime number of slots.
struct HashTableSlots {
	// How far the entry with stored hash p_hash in slot p_pos sits from its home slot.
	// Both positions are below the capacity, so the outer remainder is one conditional subtraction.
	static _FORCE_INLINE_ uint32_t probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity, uint64_t p_capacity_inv) {
		const uint32_t original_pos = fastmod(p_hash, p_capacity_inv, p_capacity);
		return p_pos >= original_pos ? p_pos - original_pos : p_pos + p_capacity - original_pos;
	}

	static _FORCE_INLINE_ uint32_t next(uint32_t p_pos, uint32_t p_capacity) {
		return p_pos + 1 == p_capacity ? 0 : p_pos + 1;
	}
};

// The hash a container stores for a key: 0 marks an empty slot, so a computed 0 becomes 1.
template <typename Hasher, typename K>
_FORCE_INLINE_ uint32_t hash_table_stored_hash(const K &p_key) {
	const uint32_t hash = Hasher::hash(p_key);
	return likely(hash != 0) ? hash : 1;
}

// A type that hashes itself (texts, names, paths, ids) declares `uint32_t hash() const`.
template <typename T>
concept SelfHashing = requires(const T &p_value) {
	{ p_value.hash() } -> std::convertible_to<uint32_t>;
};

// The hasher the hash containers use unless told otherwise; it picks the function by key type.
struct HashMapHasherDefault {
	// 32-bit and narrower integers, characters and enumerations: the murmur3 finalizer of the value.
	template <typename T>
		requires((std::is_integral_v<T> || std::is_enum_v<T>) && sizeof(T) <= 4)
	static _FORCE_INLINE_ uint32_t hash(T p_value) {
		return hash_fmix32(uint32_t(p_value));
	}

	template <typename T>
		requires((std::is_integral_v<T> || std::is_enum_v<T>) && sizeof(T) == 8)
	static _FORCE_INLINE_ uint32_t hash(T p_value) {
		return hash_one_uint64(uint64_t(p_value));
	}

	template <typename T>
	static _FORCE_INLINE_ uint32_t hash(const T *p_pointer) {
		return hash_one_uint64(uint64_t(uintptr_t(p_pointer)));
	}

	template <typename T>
		requires SelfHashing<T>
	static _FORCE_INLINE_ uint32_t hash(const T &p_value) {
		return p_value.hash();
	}

	// Vector keys: a murmur3 chain over the components from the shared seed, then the finalizer.
	template <typename T>
		requires std::same_as<T, Vector2i>
	static _FORCE_INLINE_ uint32_t hash(const T &p_vector) {
		uint32_t h = hash_murmur3_one_32(uint32_t(p_vector.x));
		h = hash_murmur3_one_32(uint32_t(p_vector.y), h);
		return hash_fmix32(h);
	}

	template <typename T>
		requires std::same_as<T, Vector3>
	static _FORCE_INLINE_ uint32_t hash(const T &p_vector) {
		uint32_t h = hash_murmur3_one_float(p_vector.x);
		h = hash_murmur3_one_float(p_vector.y, h);
		h = hash_murmur3_one_float(p_vector.z, h);
		return hash_fmix32(h);
	}
};

// Key equality for the hash containers: the key type's own ==. Types whose keys are equal by another
// rule (floats where NaN must find NaN) specialize it.
template <typename T>
struct HashMapComparatorDefault {
	static _FORCE_INLINE_ bool compare(const T &p_lhs, const T &p_rhs) {
		return p_lhs == p_rhs;
	}
};

// Float components of keys are the same when equal or both NaN, so a NaN key can be found again.
_FORCE_INLINE_ bool hash_floats_same(float p_lhs, float p_rhs) {
	return p_lhs == p_rhs || (std::isnan(p_lhs) && std::isnan(p_rhs));
}

template <>
struct HashMapComparatorDefault<Vector3> {
	// A template only so that Vector3 need not be complete here.
	template <typename V = Vector3>
	static _FORCE_INLINE_ bool compare(const V &p_lhs, const V &p_rhs) {
		return hash_floats_same(p_lhs.x, p_rhs.x) && hash_floats_same(p_lhs.y, p_rhs.y) && hash_floats_same(p_lhs.z, p_rhs.z);
	}
};
