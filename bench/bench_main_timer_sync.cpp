// The fixed-step timer's per-frame work against the plain accumulator it refines: how much the jitter
// damping, the typical-step history and the clamps cost per frame. Frames alternate 8 and 9 ms so the
// history is exercised.

#include "main/main_timer_sync.h"

#include <benchmark/benchmark.h>

#include <cmath>

static void BM_MainTimerSyncAdvance(benchmark::State &state) {
	MainTimerSync sync;
	uint64_t clock = 0;
	sync.init(clock);
	int i = 0;
	for (auto _ : state) {
		clock += (i++ & 1) ? 8000 : 9000;
		sync.set_cpu_ticks_usec(clock);
		sync.set_fixed_fps(-1);
		const FrameTiming t = sync.advance(1.0 / 60, 60);
		benchmark::DoNotOptimize(t);
	}
}
BENCHMARK(BM_MainTimerSyncAdvance);

// The textbook fixed step: add the frame time, take whole steps out, keep the remainder.
static void BM_PlainAccumulator(benchmark::State &state) {
	double accumulator = 0.0;
	uint64_t previous = 0;
	uint64_t clock = 0;
	int i = 0;
	const double step = 1.0 / 60;
	for (auto _ : state) {
		clock += (i++ & 1) ? 8000 : 9000;
		const double delta = (clock - previous) / 1000000.0;
		previous = clock;
		accumulator += delta;
		const int steps = (int)std::floor(accumulator / step);
		accumulator -= steps * step;
		FrameTiming t;
		t.process_step = delta;
		t.physics_steps = steps;
		t.interpolation_fraction = accumulator / step;
		benchmark::DoNotOptimize(t);
	}
}
BENCHMARK(BM_PlainAccumulator);
