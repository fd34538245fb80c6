// Math value types and the random generator against well-known equivalents: RandomPCG against the
// standard library's Mersenne Twister, and vector arithmetic against glm.
#include "core/math/random_pcg.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#ifdef ORVID_BENCH_GLM
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#endif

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

// Vector arithmetic over arrays of 4096 elements, the shape of per-vertex and per-particle loops.

static constexpr int BENCH_VECTOR_COUNT = 4096;

static std::vector<Vector3> bench_make_vector3s() {
	RandomPCG rng(7);
	std::vector<Vector3> v(BENCH_VECTOR_COUNT);
	for (Vector3 &e : v) {
		e = Vector3(rng.random(-10.0f, 10.0f), rng.random(-10.0f, 10.0f), rng.random(-10.0f, 10.0f));
	}
	return v;
}

static void BM_Vector3_Normalize(benchmark::State &state) {
	const std::vector<Vector3> input = bench_make_vector3s();
	std::vector<Vector3> output(input.size());
	for (auto _ : state) {
		for (size_t i = 0; i < input.size(); i++) {
			output[i] = input[i].normalized();
		}
		benchmark::DoNotOptimize(output.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_Vector3_Normalize);

static void BM_Vector3_CrossDot(benchmark::State &state) {
	const std::vector<Vector3> input = bench_make_vector3s();
	for (auto _ : state) {
		real_t sum = 0;
		for (size_t i = 1; i < input.size(); i++) {
			sum += input[i].cross(input[i - 1]).dot(input[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_Vector3_CrossDot);

static void BM_Vector4_LerpDot(benchmark::State &state) {
	const std::vector<Vector3> v3 = bench_make_vector3s();
	std::vector<Vector4> input(v3.size());
	for (size_t i = 0; i < v3.size(); i++) {
		input[i] = Vector4(v3[i].x, v3[i].y, v3[i].z, v3[i].x - v3[i].y);
	}
	for (auto _ : state) {
		real_t sum = 0;
		for (size_t i = 1; i < input.size(); i++) {
			sum += input[i].lerp(input[i - 1], 0.25f).dot(input[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_Vector4_LerpDot);

#ifdef ORVID_BENCH_GLM
static std::vector<glm::vec3> bench_make_glm_vec3s() {
	std::vector<glm::vec3> out;
	for (const Vector3 &v : bench_make_vector3s()) {
		out.emplace_back(v.x, v.y, v.z);
	}
	return out;
}

// glm::normalize does not guard the zero vector (it gives NaN); ours tests the length first.
static void BM_GLM_Vec3_Normalize(benchmark::State &state) {
	const std::vector<glm::vec3> input = bench_make_glm_vec3s();
	std::vector<glm::vec3> output(input.size());
	for (auto _ : state) {
		for (size_t i = 0; i < input.size(); i++) {
			output[i] = glm::normalize(input[i]);
		}
		benchmark::DoNotOptimize(output.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_GLM_Vec3_Normalize);

static void BM_GLM_Vec3_CrossDot(benchmark::State &state) {
	const std::vector<glm::vec3> input = bench_make_glm_vec3s();
	for (auto _ : state) {
		float sum = 0;
		for (size_t i = 1; i < input.size(); i++) {
			sum += glm::dot(glm::cross(input[i], input[i - 1]), input[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_GLM_Vec3_CrossDot);

static void BM_GLM_Vec4_MixDot(benchmark::State &state) {
	std::vector<glm::vec4> input;
	for (const glm::vec3 &v : bench_make_glm_vec3s()) {
		input.emplace_back(v.x, v.y, v.z, v.x - v.y);
	}
	for (auto _ : state) {
		float sum = 0;
		for (size_t i = 1; i < input.size(); i++) {
			sum += glm::dot(glm::mix(input[i], input[i - 1], 0.25f), input[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_GLM_Vec4_MixDot);
#endif
