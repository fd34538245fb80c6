// The call forms of three utility functions against the direct C++ call: sin (a typed float function),
// lerp (dispatching on the value type, here floats) and clamp (comparing through the operator table,
// here ints).
// - validated: the function's validated entry fetched once and called on values of the declared types,
//   the path of typed script code;
// - pointer: the pointer entry on native values, the path of native extensions;
// - direct: std::sin, the lerp expression and std::clamp on native arrays.
// Each runs over the same 1024 argument sets. A table of times and ratios is printed at exit.

#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

static constexpr int BENCH_UTILITY_CALLS = 1024;

enum BenchUtilityCase {
	BENCH_UTILITY_SIN,
	BENCH_UTILITY_LERP,
	BENCH_UTILITY_CLAMP,
	BENCH_UTILITY_CASES,
};

enum BenchUtilityForm {
	BENCH_UTILITY_VALIDATED,
	BENCH_UTILITY_POINTER,
	BENCH_UTILITY_DIRECT,
	BENCH_UTILITY_FORMS,
};

struct BenchUtilityResults {
	double ns[BENCH_UTILITY_CASES][BENCH_UTILITY_FORMS] = {};

	void keep_best(BenchUtilityCase p_case, BenchUtilityForm p_form, double p_ns) {
		double &best = ns[p_case][p_form];
		if (best == 0 || p_ns < best) {
			best = p_ns;
		}
	}

	~BenchUtilityResults() {
		static const char *const names[BENCH_UTILITY_CASES] = { "sin(float)", "lerp(float, float, float)", "clamp(int, int, int)" };
		printf("\nUtility function forms (ns per call; ratios to the direct call):\n");
		printf("%-28s %10s %10s %10s | %8s %8s\n", "function", "validated", "pointer", "direct", "val/dir", "ptr/dir");
		for (int c = 0; c < BENCH_UTILITY_CASES; c++) {
			const double *t = ns[c];
			if (t[BENCH_UTILITY_DIRECT] == 0) {
				continue;
			}
			printf("%-28s %10.2f %10.2f %10.2f | %8.2f %8.2f\n", names[c], t[BENCH_UTILITY_VALIDATED], t[BENCH_UTILITY_POINTER], t[BENCH_UTILITY_DIRECT],
					t[BENCH_UTILITY_VALIDATED] / t[BENCH_UTILITY_DIRECT], t[BENCH_UTILITY_POINTER] / t[BENCH_UTILITY_DIRECT]);
		}
	}
};

static BenchUtilityResults bench_utility_results;

template <typename Body>
static void bench_utility_run(benchmark::State &p_state, BenchUtilityCase p_case, BenchUtilityForm p_form, Body p_body) {
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_UTILITY_CALLS; i++) {
			p_body(i);
		}
		benchmark::ClobberMemory();
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	const int64_t calls = int64_t(p_state.iterations()) * BENCH_UTILITY_CALLS;
	p_state.SetItemsProcessed(calls);
	bench_utility_results.keep_best(p_case, p_form, calls ? seconds * 1e9 / double(calls) : 0);
}

// The arguments of each call as native values and as values, and a result slot of the result type.
template <typename T, int N>
struct BenchUtilityArguments {
	std::vector<T> native[N];
	std::vector<Variant> values[N];
	std::vector<T> native_result;
	std::vector<Variant> result;

	template <typename Make>
	explicit BenchUtilityArguments(Make p_make) {
		for (int i = 0; i < BENCH_UTILITY_CALLS; i++) {
			for (int a = 0; a < N; a++) {
				native[a].push_back(p_make(i, a));
				values[a].push_back(Variant(native[a].back()));
			}
			native_result.push_back(T());
			result.push_back(Variant(T()));
		}
	}
};

template <typename T, int N>
static void bench_utility_validated(benchmark::State &p_state, BenchUtilityCase p_case, const char *p_name, BenchUtilityArguments<T, N> p_args) {
	const Variant::ValidatedUtilityFunction function = Variant::get_validated_utility_function(p_name);
	bench_utility_run(p_state, p_case, BENCH_UTILITY_VALIDATED, [&](int i) {
		const Variant *argptrs[N];
		for (int a = 0; a < N; a++) {
			argptrs[a] = &p_args.values[a][i];
		}
		function(&p_args.result[i], argptrs, N);
	});
}

template <typename T, int N>
static void bench_utility_pointer(benchmark::State &p_state, BenchUtilityCase p_case, const char *p_name, BenchUtilityArguments<T, N> p_args) {
	const Variant::PTRUtilityFunction function = Variant::get_ptr_utility_function(p_name);
	bench_utility_run(p_state, p_case, BENCH_UTILITY_POINTER, [&](int i) {
		// lerp takes its arguments as values, the others as native numbers.
		const void *argptrs[N];
		for (int a = 0; a < N; a++) {
			argptrs[a] = p_case == BENCH_UTILITY_LERP ? static_cast<const void *>(&p_args.values[a][i]) : static_cast<const void *>(&p_args.native[a][i]);
		}
		if (p_case == BENCH_UTILITY_SIN) {
			function(&p_args.native_result[i], argptrs, N);
		} else {
			function(&p_args.result[i], argptrs, N);
		}
	});
}

static BenchUtilityArguments<double, 1> bench_utility_sin_arguments() {
	return BenchUtilityArguments<double, 1>([](int i, int) { return 0.001 * i; });
}

static BenchUtilityArguments<double, 3> bench_utility_lerp_arguments() {
	return BenchUtilityArguments<double, 3>([](int i, int a) { return a == 2 ? (i % 100) / 100.0 : double(i * (a + 1)); });
}

static BenchUtilityArguments<int64_t, 3> bench_utility_clamp_arguments() {
	return BenchUtilityArguments<int64_t, 3>([](int i, int a) { return a == 0 ? int64_t(i - 512) : (a == 1 ? int64_t(-100) : int64_t(100)); });
}

static void BM_UtilitySin(benchmark::State &p_state) {
	switch (p_state.range(0)) {
		case BENCH_UTILITY_VALIDATED:
			bench_utility_validated(p_state, BENCH_UTILITY_SIN, "sin", bench_utility_sin_arguments());
			break;
		case BENCH_UTILITY_POINTER:
			bench_utility_pointer(p_state, BENCH_UTILITY_SIN, "sin", bench_utility_sin_arguments());
			break;
		default: {
			BenchUtilityArguments<double, 1> args = bench_utility_sin_arguments();
			bench_utility_run(p_state, BENCH_UTILITY_SIN, BENCH_UTILITY_DIRECT, [&](int i) { args.native_result[i] = std::sin(args.native[0][i]); });
		} break;
	}
}
BENCHMARK(BM_UtilitySin)->DenseRange(BENCH_UTILITY_VALIDATED, BENCH_UTILITY_DIRECT);

static void BM_UtilityLerp(benchmark::State &p_state) {
	switch (p_state.range(0)) {
		case BENCH_UTILITY_VALIDATED:
			bench_utility_validated(p_state, BENCH_UTILITY_LERP, "lerp", bench_utility_lerp_arguments());
			break;
		case BENCH_UTILITY_POINTER:
			bench_utility_pointer(p_state, BENCH_UTILITY_LERP, "lerp", bench_utility_lerp_arguments());
			break;
		default: {
			BenchUtilityArguments<double, 3> args = bench_utility_lerp_arguments();
			bench_utility_run(p_state, BENCH_UTILITY_LERP, BENCH_UTILITY_DIRECT, [&](int i) {
				args.native_result[i] = (args.native[1][i] - args.native[0][i]) * args.native[2][i] + args.native[0][i];
			});
		} break;
	}
}
BENCHMARK(BM_UtilityLerp)->DenseRange(BENCH_UTILITY_VALIDATED, BENCH_UTILITY_DIRECT);

static void BM_UtilityClamp(benchmark::State &p_state) {
	switch (p_state.range(0)) {
		case BENCH_UTILITY_VALIDATED:
			bench_utility_validated(p_state, BENCH_UTILITY_CLAMP, "clamp", bench_utility_clamp_arguments());
			break;
		case BENCH_UTILITY_POINTER: {
			// clamp takes values: its pointer form reads Variants.
			BenchUtilityArguments<int64_t, 3> args = bench_utility_clamp_arguments();
			const Variant::PTRUtilityFunction function = Variant::get_ptr_utility_function("clamp");
			bench_utility_run(p_state, BENCH_UTILITY_CLAMP, BENCH_UTILITY_POINTER, [&](int i) {
				const void *argptrs[3] = { &args.values[0][i], &args.values[1][i], &args.values[2][i] };
				function(&args.result[i], argptrs, 3);
			});
		} break;
		default: {
			BenchUtilityArguments<int64_t, 3> args = bench_utility_clamp_arguments();
			bench_utility_run(p_state, BENCH_UTILITY_CLAMP, BENCH_UTILITY_DIRECT, [&](int i) {
				args.native_result[i] = std::clamp(args.native[0][i], args.native[1][i], args.native[2][i]);
			});
		} break;
	}
}
BENCHMARK(BM_UtilityClamp)->DenseRange(BENCH_UTILITY_VALIDATED, BENCH_UTILITY_DIRECT);
