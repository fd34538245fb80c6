#include "core/math/random_pcg.h"

#include "core/templates/vector.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <algorithm>
#include <thread>
#include <vector>

// Expected outputs below were computed outside this code base from the published PCG32 reference
// (state = state * 6364136223846793005 + inc, XSH RR output of the old state, seeding as pcg32_srandom_r).

TEST(RandomPCG, MatchesThePublishedPCG32Sequence) {
	// The reference demo: seed 42 on stream 54.
	RandomPCG rng(42u, 54u);
	const uint32_t expected[] = { 0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e };
	for (uint32_t e : expected) {
		EXPECT_EQ(rng.rand(), e);
	}
}

TEST(RandomPCG, DefaultSeedGivesTheSameSequenceOnEveryRun) {
	RandomPCG rng;
	EXPECT_EQ(rng.get_seed(), 0xa7323897838d73dbULL);
	EXPECT_EQ(rng.get_state(), 0xa81d966e14d85c11ULL);
	const uint32_t expected[] = { 0xbc69701d, 0x9f0892b6, 0xf672bf5b, 0xfa9e12cc, 0x4189e841, 0xbc0d47be, 0x5a959456, 0x50b28115 };
	for (uint32_t e : expected) {
		EXPECT_EQ(rng.rand(), e);
	}
	// The process-wide generator starts from the same place (nothing else in the test binary draws from it
	// before this point, but reseeding makes the check independent of test order).
	Math::seed(RandomPCG::DEFAULT_SEED);
	EXPECT_EQ(Math::rand(), 0xbc69701du);
}

TEST(RandomPCG, SeedingRepeatsAndStateCanBeSavedAndRestored) {
	RandomPCG a;
	a.seed(12345);
	const uint32_t expected[] = { 0x4ec4235c, 0x010ba2a3, 0xc79989b1, 0xaaab1544 };
	for (uint32_t e : expected) {
		EXPECT_EQ(a.rand(), e);
	}
	EXPECT_EQ(a.get_seed(), 12345u); // The seed, not the state.

	const uint64_t saved = a.get_state();
	std::vector<uint32_t> first;
	for (int i = 0; i < 16; i++) {
		first.push_back(a.rand());
	}
	a.set_state(saved);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(a.rand(), first[i]) << i;
	}

	RandomPCG b = a; // A copy continues the same sequence.
	EXPECT_EQ(a.rand(), b.rand());
}

TEST(RandomPCG, UnitFloatsTakeExponentAndMantissaFromSeparateOutputs) {
	RandomPCG rng;
	const uint32_t expected_bits[] = { 0x3f1f0893, 0x3f7a9e13, 0x3ebc0d48, 0x3ed0b281, 0x3f6b3746 };
	for (uint32_t e : expected_bits) {
		EXPECT_EQ(std::bit_cast<uint32_t>(rng.randf()), e);
	}

	RandomPCG rngd;
	const double expected_doubles[] = { 0x1.3e11256dece58p-1, 0x1.8313d083781a9p-1, 0x1.a165022bd826ap-2, 0x1.411a79a73af71p-2 };
	for (double e : expected_doubles) {
		EXPECT_EQ(rngd.randd(), e);
	}
}

TEST(RandomPCG, UnitDrawsEqualTheLibraryScaling) {
	// The draws scale by a power of two built from its exponent bits; it must agree with ldexp.
	RandomPCG draws(2024);
	RandomPCG raw(2024);
	for (int i = 0; i < 200000; i++) {
		const uint32_t a = raw.rand();
		const uint32_t b = raw.rand() | 0x80000001u;
		ASSERT_NE(a, 0u);
		ASSERT_EQ(draws.randf(), ldexpf((float)b, -32 - __builtin_clz(a))) << i;
	}
	for (int i = 0; i < 100000; i++) {
		const uint32_t a = raw.rand();
		uint64_t m = uint64_t(raw.rand()) << 32;
		m |= raw.rand();
		m |= 0x8000000000000001ULL;
		ASSERT_NE(a, 0u);
		ASSERT_EQ(draws.randd(), ldexp((double)m, -64 - __builtin_clz(a))) << i;
	}
}

TEST(RandomPCG, UnitDrawsAreZeroOnlyForAZeroFirstOutputAndCanReachOne) {
	// A state whose next output is 0 (XSH RR of state 0 is 0).
	RandomPCG rng;
	rng.set_state(0);
	const uint64_t after_zero = 0 * 6364136223846793005ULL + (RandomPCG::DEFAULT_INC << 1 | 1);
	EXPECT_EQ(rng.randf(), 0.0f);
	EXPECT_EQ(rng.get_state(), after_zero); // Only one output consumed.
	rng.set_state(0);
	EXPECT_EQ(rng.randd(), 0.0);
	EXPECT_EQ(rng.get_state(), after_zero);

	// The mantissa output 0xffffffff rounds to 2^32, so with a first output that has its top bit set the
	// draw is exactly 1.0. State s1 (bits 41 to 58 set, rotation 0) outputs 0xffffffff; step back one
	// state through the inverse of the multiplier, picking low bits so that the first output is >= 2^31.
	const uint64_t inc = (RandomPCG::DEFAULT_INC << 1) | 1;
	uint64_t inverse = PCG_DEFAULT_MULTIPLIER_64;
	for (int i = 0; i < 6; i++) {
		inverse *= 2 - PCG_DEFAULT_MULTIPLIER_64 * inverse;
	}
	bool reached_one = false;
	for (uint64_t low = 0; low < 64 && !reached_one; low++) {
		const uint64_t s1 = (((1ULL << 18) - 1) << 41) | low;
		const uint64_t s0 = (s1 - inc) * inverse;
		RandomPCG probe;
		probe.set_state(s0);
		if (probe.rand() < 0x80000000u) {
			continue;
		}
		ASSERT_EQ(probe.rand(), 0xffffffffu);
		probe.set_state(s0);
		EXPECT_EQ(probe.randf(), 1.0f);
		probe.set_state(s0);
		EXPECT_LE(probe.randd(), 1.0);
		reached_one = true;
	}
	EXPECT_TRUE(reached_one);
}

TEST(RandomPCG, IntegerRangesAreInclusiveInEitherOrder) {
	// Bounded draws (not modulo) from the default sequence.
	const int expected[] = { 7, 3, 5, 3, 7, 5, 6, 6, 6, 5, 7, 4 };
	RandomPCG forward;
	RandomPCG backward;
	for (int e : expected) {
		EXPECT_EQ(forward.random(3, 7), e);
		EXPECT_EQ(backward.random(7, 3), e);
	}

	RandomPCG wide;
	const int expected_wide[] = { 25009, -862144, -286840, -338602, 556380, -14635 };
	for (int e : expected_wide) {
		EXPECT_EQ(wide.random(-1000000, 1000000), e);
	}

	RandomPCG same;
	const uint64_t state = same.get_state();
	EXPECT_EQ(same.random(5, 5), 5);
	EXPECT_EQ(same.get_state(), state); // No draw for an empty span.
}

TEST(RandomPCG, IntegerRangesWiderThanInt32StayExact) {
	// The span of these bounds does not fit in 32 bits; it is computed exactly and stays unbiased.
	RandomPCG half;
	const int expected_half[] = { -1133940708, -1626828107, -160252070 };
	for (int e : expected_half) {
		EXPECT_EQ(half.random(INT_MIN, 0), e);
	}
	// The whole 32-bit range takes one raw output.
	RandomPCG full;
	const int expected_full[] = { 1013542941, 520655542, 1987231579 };
	for (int e : expected_full) {
		EXPECT_EQ(full.random(INT_MIN, INT_MAX), e);
	}
}

TEST(RandomPCG, FloatRangesScaleTheUnitDraw) {
	RandomPCG a;
	RandomPCG b;
	for (int i = 0; i < 8; i++) {
		const float u = b.randf();
		EXPECT_EQ(a.random(2.0f, -6.0f), (-6.0f - 2.0f) * u + 2.0f);
	}
	RandomPCG c;
	RandomPCG d;
	for (int i = 0; i < 8; i++) {
		const double u = d.randd();
		EXPECT_EQ(c.random(-1.5, 10.0), (10.0 + 1.5) * u - 1.5);
	}
}

TEST(RandomPCG, NormalDrawsUseTwoUnitDrawsAndHaveTheRightMoments) {
	// Two draws per sample, in order: the radius first, then the angle.
	RandomPCG a;
	RandomPCG b;
	const float u = b.randf();
	const float v = b.randf() * 6.2831855f;
	const float expected = (float)(std::sqrt(-2.0 * (double)logf(u)) * (double)cosf(v) * 2.0 + 10.0);
	EXPECT_EQ(a.randfn(10.0f, 2.0f), expected);
	EXPECT_EQ(a.get_state(), b.get_state());

	RandomPCG stats(99);
	double sum = 0, sum_sq = 0;
	const int n = 200000;
	for (int i = 0; i < n; i++) {
		const double x = stats.randfn(3.0f, 0.5f);
		ASSERT_TRUE(std::isfinite(x));
		sum += x;
		sum_sq += x * x;
	}
	const double mean = sum / n;
	EXPECT_NEAR(mean, 3.0, 0.01);
	EXPECT_NEAR(std::sqrt(sum_sq / n - mean * mean), 0.5, 0.01);
}

TEST(RandomPCG, SeedFromPointerReturnsTheFirstOutputAndKeepsTheSeed) {
	uint64_t seed = 12345;
	const uint64_t before = Math::default_rand.get_state();
	EXPECT_EQ(Math::rand_from_seed(&seed), 0x4ec4235cu);
	EXPECT_EQ(seed, 12345u);
	EXPECT_EQ(Math::default_rand.get_state(), before); // The shared generator is untouched.
}

TEST(RandomPCG, RandomizeDependsOnTheCurrentState) {
	RandomPCG a(1);
	RandomPCG b(2);
	a.randomize();
	b.randomize();
	EXPECT_NE(a.get_seed(), b.get_seed());
	EXPECT_NE(a.rand(), b.rand());
}

TEST(RandomPCG, WeightedPicksNeverChooseZeroWeights) {
	RandomPCG rng(3);
	const Vector<float> zeros = { 0, 0, 0 };
	const Vector<float> middle = { 0, 5, 0 };
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(rng.rand_weighted(zeros), -1);
		EXPECT_EQ(rng.rand_weighted(middle), 1);
	}

	// Drawn in proportion to the weights.
	const Vector<float> weights = { 1, 3 };
	int counts[2] = {};
	for (int i = 0; i < 40000; i++) {
		const int64_t r = rng.rand_weighted(weights);
		ASSERT_TRUE(r == 0 || r == 1);
		counts[r]++;
	}
	EXPECT_NEAR(counts[1] / 40000.0, 0.75, 0.02);

	// The walk over a fixed draw: weights (1, 3) with the draw's first randf.
	RandomPCG a(11);
	RandomPCG b(11);
	const float remaining = 4.0f * b.randf();
	EXPECT_EQ(a.rand_weighted(weights), remaining - 1.0f < 0 ? 0 : 1);
}

TEST(RandomPCG, WeightedPickOfNothingReportsAndDrawsNothing) {
	RandomPCG rng;
	const uint64_t state = rng.get_state();
	ReportCapture capture;
	EXPECT_EQ(rng.rand_weighted(Vector<float>()), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "rand_weighted");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[0].message, "Weights array is empty.");
	EXPECT_EQ(rng.get_state(), state);
}

// The process-wide generator drawn from several threads at once hands out exactly the draws of its one
// sequence: none given twice, none skipped.
TEST(RandomPCG, TheGlobalGeneratorSharedByThreadsKeepsItsSequence) {
	constexpr int THREADS = 4;
	constexpr int DRAWS = 20000;
	Math::seed(777);
	std::vector<std::vector<uint32_t>> drawn(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&drawn, t]() {
			for (int i = 0; i < DRAWS; i++) {
				drawn[t].push_back(Math::rand());
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	std::vector<uint32_t> all;
	for (const std::vector<uint32_t> &some : drawn) {
		all.insert(all.end(), some.begin(), some.end());
	}
	RandomPCG reference(777);
	std::vector<uint32_t> expected;
	for (int i = 0; i < THREADS * DRAWS; i++) {
		expected.push_back(reference.rand());
	}
	std::sort(all.begin(), all.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_TRUE(all == expected);
}
