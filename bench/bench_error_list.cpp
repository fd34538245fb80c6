// Smallest benchmark, so the Release bench build always has something to run.
#include "core/error/error_list.h"

#include <benchmark/benchmark.h>

static void BM_ErrorName(benchmark::State &state) {
	int code = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(error_name(code));
		code = (code + 1) % 50;
	}
}
BENCHMARK(BM_ErrorName);
