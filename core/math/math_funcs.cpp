#include "core/math/math_funcs.h"

#include "core/math/random_pcg.h"
#include "core/os/spin_lock.h"

int Math::step_decimals(double p_step) {
	static const int maxn = 10;
	static const double sd[maxn] = {
		0.9999, // Just below each power of ten, so that representation error of the step does not matter.
		0.09999,
		0.009999,
		0.0009999,
		0.00009999,
		0.000009999,
		0.0000009999,
		0.00000009999,
		0.000000009999,
		0.0000000009999
	};

	const double abs = Math::abs(p_step);
	// Steps beyond the 32-bit range convert to the minimum, which makes the fraction large and the answer
	// 0, as it should be for such (necessarily integral) steps; NaN matches no threshold either.
	const double decs = abs - (double)Math::float_to_int32(abs);
	for (int i = 0; i < maxn; i++) {
		if (decs >= sd[i]) {
			return i;
		}
	}
	return 0;
}

int Math::range_step_decimals(double p_step) {
	if (p_step < 0.0000000000001) {
		return 16; // Also for negative steps.
	}
	return step_decimals(p_step);
}

double Math::ease(double p_x, double p_curve) {
	if (p_x < 0) {
		p_x = 0;
	} else if (p_x > 1.0) {
		p_x = 1.0;
	}
	if (p_curve > 0) {
		if (p_curve < 1.0) {
			return 1.0 - Math::pow(1.0 - p_x, 1.0 / p_curve);
		}
		return Math::pow(p_x, p_curve);
	}
	if (p_curve < 0) {
		// An in-out curve.
		if (p_x < 0.5) {
			return Math::pow(p_x * 2.0, -p_curve) * 0.5;
		}
		return (1.0 - Math::pow(1.0 - (p_x - 0.5) * 2.0, -p_curve)) * 0.5 + 0.5;
	}
	return 0; // A zero or NaN curve.
}

// The process-wide generator is reached from worker threads (shuffles, scene ids, script calls): each
// call takes all its draws under one lock, so concurrent calls never tear the state, no draw is given
// twice, and one thread's sequence is the generator's own.
static SpinLock default_rand_lock;

struct DefaultRandGuard {
	DefaultRandGuard() { default_rand_lock.lock(); }
	~DefaultRandGuard() { default_rand_lock.unlock(); }
};

void Math::seed(uint64_t p_seed) {
	DefaultRandGuard guard;
	default_rand.seed(p_seed);
}

void Math::randomize() {
	DefaultRandGuard guard;
	default_rand.randomize();
}

uint32_t Math::rand() {
	DefaultRandGuard guard;
	return default_rand.rand();
}

double Math::random(double p_from, double p_to) {
	DefaultRandGuard guard;
	return default_rand.random(p_from, p_to);
}

float Math::random(float p_from, float p_to) {
	DefaultRandGuard guard;
	return default_rand.random(p_from, p_to);
}

int Math::random(int p_from, int p_to) {
	DefaultRandGuard guard;
	return default_rand.random(p_from, p_to);
}

double Math::randfn(double p_mean, double p_deviation) {
	double u;
	double v;
	{
		DefaultRandGuard guard;
		u = default_rand.randd();
		v = default_rand.randd() * Math_TAU;
	}
	if (u < 1e-5) {
		u += 1e-5;
	}
	return p_mean + Math::sqrt(-2.0 * Math::log(u)) * Math::cos(v) * p_deviation;
}

uint32_t Math::rand_from_seed(uint64_t *p_seed) {
	RandomPCG rng(*p_seed, RandomPCG::DEFAULT_INC);
	const uint32_t r = rng.rand();
	*p_seed = rng.get_seed();
	return r;
}
