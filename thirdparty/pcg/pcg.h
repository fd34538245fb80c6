#pragma once

// PCG32 (64-bit state, 32-bit XSH RR output) with the classic C interface: a state record, seeding with
// a seed and a stream selector, the next output, and an unbiased bounded draw. Sequences are bit-exact
// with every other PCG32 implementation for the same seed and stream.

#include <cstdint>

#define PCG_DEFAULT_MULTIPLIER_64 6364136223846793005ULL

struct pcg32_random_t {
	uint64_t state; // The generator's position.
	uint64_t inc;   // Stream selector; always odd.
};

// Returns the next output and advances the state.
constexpr uint32_t pcg32_random_r(pcg32_random_t *rng) {
	uint64_t oldstate = rng->state;
	rng->state = oldstate * PCG_DEFAULT_MULTIPLIER_64 + rng->inc;
	uint32_t xorshifted = uint32_t(((oldstate >> 18u) ^ oldstate) >> 27u);
	uint32_t rot = uint32_t(oldstate >> 59u);
	return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

// Seeds `rng` with `initstate` on stream `initseq`. Constant-evaluable, so that a generator defined at
// namespace scope is ready before any dynamic initializer draws from it.
constexpr void pcg32_srandom_r(pcg32_random_t *rng, uint64_t initstate, uint64_t initseq) {
	rng->state = 0u;
	rng->inc = (initseq << 1u) | 1u;
	pcg32_random_r(rng);
	rng->state += initstate;
	pcg32_random_r(rng);
}

// Returns a value in [0, bound) without modulo bias: outputs below (2^32 - bound) mod bound are drawn
// again. A bound of 0 stands for the whole 32-bit range and returns one raw output.
uint32_t pcg32_boundedrand_r(pcg32_random_t *rng, uint32_t bound);
