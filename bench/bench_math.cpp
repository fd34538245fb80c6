// Math value types and the random generator against well-known equivalents: RandomPCG against the
// standard library's Mersenne Twister, and vector arithmetic against glm.
#include "core/math/random_pcg.h"

#include <benchmark/benchmark.h>

#include <random>

static void BM_RandomPCG_Rand(benchmark::State &state) {
	RandomPCG rng;
	for (auto _ : state) {
		benchmark::DoNotOptimize(rng.rand());
	}
}
BENCHMARK(BM_RandomPCG_Rand);

static void BM_MT19937_Rand(benchmark::State &state) {
	std::mt19937 rng(12345);
	for (auto _ : state) {
		benchmark::DoNotOptimize(rng());
	}
}
BENCHMARK(BM_MT19937_Rand);

static void BM_RandomPCG_Randf(benchmark::State &state) {
	RandomPCG rng;
	for (auto _ : state) {
		benchmark::DoNotOptimize(rng.randf());
	}
}
BENCHMARK(BM_RandomPCG_Randf);

static void BM_MT19937_UniformFloat(benchmark::State &state) {
	std::mt19937 rng(12345);
	std::uniform_real_distribution<float> dist(0.0f, 1.0f);
	for (auto _ : state) {
		benchmark::DoNotOptimize(dist(rng));
	}
}
BENCHMARK(BM_MT19937_UniformFloat);

static void BM_RandomPCG_Randd(benchmark::State &state) {
	RandomPCG rng;
	for (auto _ : state) {
		benchmark::DoNotOptimize(rng.randd());
	}
}
BENCHMARK(BM_RandomPCG_Randd);

static void BM_MT19937_UniformDouble(benchmark::State &state) {
	std::mt19937 rng(12345);
	std::uniform_real_distribution<double> dist(0.0, 1.0);
	for (auto _ : state) {
		benchmark::DoNotOptimize(dist(rng));
	}
}
BENCHMARK(BM_MT19937_UniformDouble);

static void BM_RandomPCG_IntRange(benchmark::State &state) {
	RandomPCG rng;
	for (auto _ : state) {
		benchmark::DoNotOptimize(rng.random(-1000, 1000));
	}
}
BENCHMARK(BM_RandomPCG_IntRange);

static void BM_MT19937_IntRange(benchmark::State &state) {
	std::mt19937 rng(12345);
	std::uniform_int_distribution<int> dist(-1000, 1000);
	for (auto _ : state) {
		benchmark::DoNotOptimize(dist(rng));
	}
}
BENCHMARK(BM_MT19937_IntRange);
