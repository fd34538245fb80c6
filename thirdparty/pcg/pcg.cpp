#include "thirdparty/pcg/pcg.h"

uint32_t pcg32_boundedrand_r(pcg32_random_t *rng, uint32_t bound) {
	// The modulo below would divide by zero; a zero bound can only mean the full range.
	if (bound == 0) {
		return pcg32_random_r(rng);
	}
	uint32_t threshold = (0u - bound) % bound;
	for (;;) {
		uint32_t r = pcg32_random_r(rng);
		if (r >= threshold) {
			return r % bound;
		}
	}
}
