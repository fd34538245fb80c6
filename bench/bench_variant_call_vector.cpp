// Built-in vector methods through the method registry, against calling the same operation in C++.
// - Vector3 "dot" and "normalized" over 1024 values: the validated form (values in place, result
//   already of the return type, as compiled scripts call it), the pointer form (raw values, as native
//   extensions call it) and the converting form (`callp`, lookup by name included), each entry point
//   fetched once, against the plain C++ call on 1024 Vector3 structs.
// A table of ratios (ours / plain C++) is printed at exit.
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

static constexpr int BENCH_CALL_VECTORS = 1024;

enum BenchCallVectorCase {
	BENCH_CALL_VECTOR_DOT,
	BENCH_CALL_VECTOR_NORMALIZED,
	BENCH_CALL_VECTOR_CASE_MAX,
};

enum BenchCallVectorForm {
	BENCH_CALL_VECTOR_PLAIN,
	BENCH_CALL_VECTOR_VALIDATED,
	BENCH_CALL_VECTOR_POINTER,
	BENCH_CALL_VECTOR_CALLP,
	BENCH_CALL_VECTOR_FORM_MAX,
};

struct BenchCallVectorResults {
	double ns[BENCH_CALL_VECTOR_CASE_MAX][BENCH_CALL_VECTOR_FORM_MAX] = {};

	void keep_best(BenchCallVectorCase p_case, BenchCallVectorForm p_form, double p_ns) {
		double &best = ns[p_case][p_form];
		if (best == 0 || p_ns < best) {
			best = p_ns;
		}
	}

	~BenchCallVectorResults() {
		static const char *const cases[BENCH_CALL_VECTOR_CASE_MAX] = { "Vector3.dot", "Vector3.normalized" };
		static const char *const forms[BENCH_CALL_VECTOR_FORM_MAX] = { "plain C++", "validated", "pointer", "callp" };
		printf("\nBuilt-in vector method ratios (time per call, ours / plain C++; 1 is as fast):\n");
		printf("%-20s %-10s %10s %8s\n", "method", "form", "ns", "ratio");
		for (int c = 0; c < BENCH_CALL_VECTOR_CASE_MAX; c++) {
			const double plain = ns[c][BENCH_CALL_VECTOR_PLAIN];
			for (int f = 0; f < BENCH_CALL_VECTOR_FORM_MAX; f++) {
				if (ns[c][f] > 0) {
					printf("%-20s %-10s %10.3f %8.2f\n", cases[c], forms[f], ns[c][f], plain > 0 ? ns[c][f] / plain : 0.0);
				}
			}
		}
	}
};

static BenchCallVectorResults bench_call_vector_results;

// Times the whole run and records the best time per call of the runs made.
struct BenchCallVectorTimer {
	benchmark::State &state;
	BenchCallVectorCase which;
	BenchCallVectorForm form;
	std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

	BenchCallVectorTimer(benchmark::State &p_state, BenchCallVectorCase p_case, BenchCallVectorForm p_form) :
			state(p_state), which(p_case), form(p_form) {}
	~BenchCallVectorTimer() {
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		const int64_t calls = int64_t(state.iterations()) * BENCH_CALL_VECTORS;
		state.SetItemsProcessed(calls);
		if (calls) {
			bench_call_vector_results.keep_best(which, form, seconds * 1e9 / double(calls));
		}
	}
};

static std::vector<Vector3> bench_call_vector_structs() {
	std::vector<Vector3> vectors;
	for (int i = 0; i < BENCH_CALL_VECTORS; i++) {
		vectors.push_back(Vector3(float(i) * 0.5f, float(i % 7) - 3.0f, 1.0f / float(i + 1)));
	}
	return vectors;
}

static std::vector<Variant> bench_call_vector_values() {
	std::vector<Variant> values;
	for (const Vector3 &vector : bench_call_vector_structs()) {
		values.push_back(vector);
	}
	return values;
}

static const Vector3 BENCH_CALL_VECTOR_OTHER(0.25f, -2.0f, 3.5f);

/* dot */

static void BM_CallVectorDotPlain(benchmark::State &p_state) {
	const std::vector<Vector3> vectors = bench_call_vector_structs();
	BenchCallVectorTimer timer(p_state, BENCH_CALL_VECTOR_DOT, BENCH_CALL_VECTOR_PLAIN);
	for (auto _ : p_state) {
		double sum = 0;
		for (const Vector3 &vector : vectors) {
			benchmark::DoNotOptimize(vector);
			sum += double(vector.dot(BENCH_CALL_VECTOR_OTHER));
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_CallVectorDotPlain);

static void BM_CallVectorDotValidated(benchmark::State &p_state) {
	std::vector<Variant> values = bench_call_vector_values();
	const Variant other = BENCH_CALL_VECTOR_OTHER;
	const Variant *args[1] = { &other };
	const Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(Variant::VECTOR3, "dot");
	Variant result = 0.0;
	BenchCallVectorTimer timer(p_state, BENCH_CALL_VECTOR_DOT, BENCH_CALL_VECTOR_VALIDATED);
	for (auto _ : p_state) {
		double sum = 0;
		for (Variant &value : values) {
			method(&value, args, 1, &result);
			sum += *VariantInternal::get_float(&result);
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_CallVectorDotValidated);

static void BM_CallVectorDotPointer(benchmark::State &p_state) {
	std::vector<Vector3> vectors = bench_call_vector_structs();
	const void *args[1] = { &BENCH_CALL_VECTOR_OTHER };
	const Variant::PTRBuiltInMethod method = Variant::get_ptr_builtin_method(Variant::VECTOR3, "dot");
	BenchCallVectorTimer timer(p_state, BENCH_CALL_VECTOR_DOT, BENCH_CALL_VECTOR_POINTER);
	for (auto _ : p_state) {
		double sum = 0;
		for (Vector3 &vector : vectors) {
			double result;
			method(&vector, args, &result, 1);
			sum += result;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_CallVectorDotPointer);

static void BM_CallVectorDotCallp(benchmark::State &p_state) {
	std::vector<Variant> values = bench_call_vector_values();
	const Variant other = BENCH_CALL_VECTOR_OTHER;
	const Variant *args[1] = { &other };
	const StringName dot = "dot";
	BenchCallVectorTimer timer(p_state, BENCH_CALL_VECTOR_DOT, BENCH_CALL_VECTOR_CALLP);
	for (auto _ : p_state) {
		double sum = 0;
		for (Variant &value : values) {
			Variant result;
			Callable::CallError ce;
			value.callp(dot, args, 1, result, ce);
			sum += *VariantInternal::get_float(&result);
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_CallVectorDotCallp);

/* normalized */

static void BM_CallVectorNormalizedPlain(benchmark::State &p_state) {
	const std::vector<Vector3> vectors = bench_call_vector_structs();
	BenchCallVectorTimer timer(p_state, BENCH_CALL_VECTOR_NORMALIZED, BENCH_CALL_VECTOR_PLAIN);
	for (auto _ : p_state) {
		float sum = 0;
		for (const Vector3 &vector : vectors) {
			benchmark::DoNotOptimize(vector);
			sum += vector.normalized().x;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_CallVectorNormalizedPlain);

static void BM_CallVectorNormalizedValidated(benchmark::State &p_state) {
	std::vector<Variant> values = bench_call_vector_values();
	const Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(Variant::VECTOR3, "normalized");
	Variant result = Vector3();
	BenchCallVectorTimer timer(p_state, BENCH_CALL_VECTOR_NORMALIZED, BENCH_CALL_VECTOR_VALIDATED);
	for (auto _ : p_state) {
		float sum = 0;
		for (Variant &value : values) {
			method(&value, nullptr, 0, &result);
			sum += VariantInternal::get_vector3(&result)->x;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_CallVectorNormalizedValidated);

static void BM_CallVectorNormalizedPointer(benchmark::State &p_state) {
	std::vector<Vector3> vectors = bench_call_vector_structs();
	const Variant::PTRBuiltInMethod method = Variant::get_ptr_builtin_method(Variant::VECTOR3, "normalized");
	BenchCallVectorTimer timer(p_state, BENCH_CALL_VECTOR_NORMALIZED, BENCH_CALL_VECTOR_POINTER);
	for (auto _ : p_state) {
		float sum = 0;
		for (Vector3 &vector : vectors) {
			Vector3 result;
			method(&vector, nullptr, &result, 0);
			sum += result.x;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_CallVectorNormalizedPointer);

static void BM_CallVectorNormalizedCallp(benchmark::State &p_state) {
	std::vector<Variant> values = bench_call_vector_values();
	const StringName normalized = "normalized";
	BenchCallVectorTimer timer(p_state, BENCH_CALL_VECTOR_NORMALIZED, BENCH_CALL_VECTOR_CALLP);
	for (auto _ : p_state) {
		float sum = 0;
		for (Variant &value : values) {
			Variant result;
			Callable::CallError ce;
			value.callp(normalized, nullptr, 0, result, ce);
			sum += VariantInternal::get_vector3(&result)->x;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_CallVectorNormalizedCallp);
