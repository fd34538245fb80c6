#include "core/math/random_pcg.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/templates/vector.h"

#include <chrono>

// Constant-initialized: usable from any static initializer.
constinit RandomPCG Math::default_rand;

void RandomPCG::randomize() {
	// Whole seconds of the wall clock plus the engine's microsecond ticks, times the current state, so
	// that two generators randomized in the same microsecond still differ when their states differ.
	// Before the OS object exists (static initialization, tools) a monotonic clock stands in for ticks.
	using namespace std::chrono;
	const double unix_time = duration<double>(system_clock::now().time_since_epoch()).count();
	const uint64_t seconds = unix_time >= 0 ? uint64_t(Math::float_to_int64(unix_time)) : 0;
	const OS *os = OS::get_singleton();
	const uint64_t ticks_usec = os ? os->get_ticks_usec() : uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
	seed((seconds + ticks_usec) * pcg.state + DEFAULT_INC);
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
	float u = randf();
	const float v = randf() * (float)Math_TAU;
	// Keeps the logarithm finite when the first draw is (nearly) zero.
	if ((double)u < 1e-5) {
		u = (float)((double)u + 1e-5);
	}
	return (float)(::sqrt(-2.0 * (double)::logf(u)) * (double)::cosf(v) * (double)p_deviation + (double)p_mean);
}

int RandomPCG::random(int p_from, int p_to) {
	if (p_from == p_to) {
		return p_from;
	}
	// The span is exact in 64 bits, so bounds up to the full 32-bit range stay uniform; a span of 2^32
	// wraps to 0, which the bounded draw takes as the whole range.
	const int64_t low = p_from < p_to ? p_from : p_to;
	const int64_t high = p_from < p_to ? p_to : p_from;
	const uint32_t span = uint32_t(uint64_t(high - low) + 1);
	return int32_t(uint32_t(low) + pcg32_boundedrand_r(&pcg, span));
}

int64_t RandomPCG::rand_weighted(const Vector<float> &p_weights) {
	ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
	const int64_t weights_size = p_weights.size();
	const float *weights = p_weights.ptr();
	float weights_sum = 0.0;
	for (int64_t i = 0; i < weights_size; ++i) {
		weights_sum += weights[i];
	}

	float remaining_distance = weights_sum * randf();
	for (int64_t i = 0; i < weights_size; ++i) {
		remaining_distance -= weights[i];
		if (remaining_distance < 0) {
			return i;
		}
	}

	// Rounding can leave a little distance over: the last positive weight takes it.
	for (int64_t i = weights_size - 1; i >= 0; --i) {
		if (weights[i] > 0) {
			return i;
		}
	}
	return -1;
}
