#pragma once

// RandomNumberGenerator: the script-facing random stream. A reference-counted object that owns one
// RandomPCG, so a game can keep independent, seedable and restorable streams apart from the
// process-wide generator. Every draw is delegated to the generator. No lock: one object per thread.

#include "core/math/random_pcg.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class RandomNumberGenerator : public RefCounted {
	OVCLASS(RandomNumberGenerator, RefCounted);

	RandomPCG generator;

protected:
	static void _bind_methods();

public:
	// Re-seeds with the stored stream selector; the state starts over.
	_FORCE_INLINE_ void set_seed(uint64_t p_seed) { generator.seed(p_seed); }
	// The seed last given, not the current state.
	_FORCE_INLINE_ uint64_t get_seed() const { return generator.get_seed(); }

	// Overwrites the state word only: restoring a stream sets the seed first and the state second.
	_FORCE_INLINE_ void set_state(uint64_t p_state) { generator.set_state(p_state); }
	_FORCE_INLINE_ uint64_t get_state() const { return generator.get_state(); }

	_FORCE_INLINE_ void randomize() { generator.randomize(); }

	_FORCE_INLINE_ uint32_t randi() { return generator.rand(); }
	_FORCE_INLINE_ float randf() { return generator.randf(); }
	_FORCE_INLINE_ float randf_range(float p_from, float p_to) { return generator.random(p_from, p_to); }
	_FORCE_INLINE_ float randfn(float p_mean = 0.0, float p_deviation = 1.0) { return generator.randfn(p_mean, p_deviation); }
	_FORCE_INLINE_ int randi_range(int p_from, int p_to) { return generator.random(p_from, p_to); }
	_FORCE_INLINE_ int64_t rand_weighted(const Vector<float> &p_weights) { return generator.rand_weighted(p_weights); }

	// A new stream starts from the clock, so only an explicit seed or state makes it reproducible.
	RandomNumberGenerator() { generator.randomize(); }
};
