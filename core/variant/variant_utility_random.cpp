// The random utility functions: draws from, and reseeds of, the program-wide generator, and one draw of a
// generator of its own for rand_from_seed.

#include "core/variant/variant_utility_functions.h"

#include "core/math/random_pcg.h"

void VariantUtilityFunctions::randomize() {
	Math::randomize();
}

int64_t VariantUtilityFunctions::randi() {
	return int64_t(Math::rand());
}

double VariantUtilityFunctions::randf() {
	// 24 significant bits: the output rounded to a float and scaled by 2^-32 in float arithmetic, so the
	// largest outputs give exactly 1.0.
	return double(float(Math::rand()) * 2.3283064365386963e-10f);
}

int64_t VariantUtilityFunctions::randi_range(int64_t from, int64_t to) {
	// The bounds are 32-bit values, in either order; a span of the whole 32-bit range draws any value.
	return Math::random(int(int32_t(from)), int(int32_t(to)));
}

double VariantUtilityFunctions::randf_range(double from, double to) {
	return Math::random(from, to);
}

double VariantUtilityFunctions::randfn(double mean, double deviation) {
	return Math::randfn(mean, deviation);
}

void VariantUtilityFunctions::seed(int64_t base) {
	Math::seed(uint64_t(base));
}

PackedInt64Array VariantUtilityFunctions::rand_from_seed(int64_t seed) {
	uint64_t s = uint64_t(seed);
	PackedInt64Array result;
	result.resize(2);
	result.write[0] = int64_t(Math::rand_from_seed(&s));
	result.write[1] = int64_t(s);
	return result;
}
