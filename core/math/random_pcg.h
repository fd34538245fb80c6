#pragma once

// The engine's seeded pseudo-random generator: PCG32 with uniform floats and doubles, ranges, a normal
// draw and a weighted pick on top. A plain value: copying it continues the same sequence. No lock.

#include "core/math/math_funcs.h"

#include "thirdparty/pcg/pcg.h"

#include <bit>

template <typename T>
class Vector;

class RandomPCG {
	pcg32_random_t pcg;
	uint64_t seed_value;
	uint64_t stream_value;

public:
	static constexpr uint64_t DEFAULT_SEED = 0xa7323897838d73dbULL;
	static constexpr uint64_t DEFAULT_INC = 0x14057b7ef767814fULL;

	constexpr RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_stream = DEFAULT_INC) :
	        pcg { 0, 0 }, seed_value(p_seed), stream_value(p_stream) {
		pcg32_srandom_r(&pcg, seed_value, stream_value);
	}

	_FORCE_INLINE_ void seed(uint64_t p_seed) {
		seed_value = p_seed;
		pcg32_srandom_r(&pcg, seed_value, stream_value);
	}
	_FORCE_INLINE_ uint64_t get_seed() const { return seed_value; }

	_FORCE_INLINE_ void set_state(uint64_t p_state) { pcg.state = p_state; }
	_FORCE_INLINE_ uint64_t get_state() const { return pcg.state; }

	// Re-seeds from the wall clock, the tick counter and the current state.
	void randomize();

	_FORCE_INLINE_ uint32_t rand() { return pcg32_random_r(&pcg); }

	// Uniform in [0, 1], both ends reachable. The leading zeros of a first output choose the binary
	// exponent, so each halving toward 0 is half as likely; further outputs fill the mantissa.
	_FORCE_INLINE_ double randd() {
		const uint32_t proto_exp_offset = rand();
		if (unlikely(proto_exp_offset == 0)) {
			return 0;
		}
		uint64_t significand = uint64_t(rand()) << 32;
		significand |= rand();
		significand |= 0x8000000000000001ULL;
		// ldexp by 2^(-64 - z): the factor stays a normal double for every z, so building it from its
		// exponent bits and multiplying is exact and the same as the library call, only faster.
		const double scale = std::bit_cast<double>(uint64_t(1023 - 64 - __builtin_clz(proto_exp_offset)) << 52);
		return (double)significand * scale;
	}
	_FORCE_INLINE_ float randf() {
		const uint32_t proto_exp_offset = rand();
		if (unlikely(proto_exp_offset == 0)) {
			return 0;
		}
		const uint32_t significand = rand() | 0x80000001u;
		// ldexpf by 2^(-32 - z), exact as above.
		const float scale = std::bit_cast<float>(uint32_t(127 - 32 - __builtin_clz(proto_exp_offset)) << 23);
		return (float)significand * scale;
	}

	// One Box-Muller sample from a normal distribution.
	float randfn(float p_mean, float p_deviation);

	_FORCE_INLINE_ double random(double p_from, double p_to) { return (p_to - p_from) * randd() + p_from; }
	_FORCE_INLINE_ float random(float p_from, float p_to) { return (p_to - p_from) * randf() + p_from; }
	// An integer in the closed range between the bounds, given in either order.
	int random(int p_from, int p_to);

	// An index drawn with probability proportional to its weight. A zero weight is never drawn; -1 when
	// no weight is positive. An empty list is reported.
	int64_t rand_weighted(const Vector<float> &p_weights);
};

namespace Math {
// The process-wide generator behind the global random functions.
extern RandomPCG default_rand;
} // namespace Math
