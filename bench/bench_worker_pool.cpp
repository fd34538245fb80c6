// The worker pool against the plain ways of doing the same work.
//
// "Latency" submits one empty task and waits for it from a thread outside the pool: the round trip
// of a wake-up and a completion. "Burst" submits 1,000 empty tasks, then waits for each: the cost per
// task when the queue is kept busy. The baseline for both is a std::thread started and joined per
// task.
//
// "ParallelFor" runs a small hash over 1,000,000 elements: a plain loop on one thread; one
// std::thread per chunk, started and joined for every run (8 chunks); the pool with one group
// element per array element (one atomic increment each); and the pool with one group element per
// chunk of 4,096 array elements. The pool has 8 threads. A table of the best times and their ratios
// to the baselines is printed at exit.
#include "core/object/worker_thread_pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

static constexpr int BENCH_WORKER_POOL_THREADS = 8;
static constexpr uint32_t BENCH_WORKER_POOL_ELEMENTS = 1000000;
static constexpr uint32_t BENCH_WORKER_POOL_CHUNK = 4096;

static WorkerThreadPool &bench_worker_pool() {
	static WorkerThreadPool *pool = [] {
		WorkerThreadPool *p = new WorkerThreadPool;
		p->init(BENCH_WORKER_POOL_THREADS, 0.3f);
		return p;
	}();
	return *pool;
}

struct BenchWorkerPoolData {
	std::vector<uint32_t> input;
	std::vector<uint32_t> output;
	BenchWorkerPoolData() :
	        input(BENCH_WORKER_POOL_ELEMENTS), output(BENCH_WORKER_POOL_ELEMENTS) {
		for (uint32_t i = 0; i < BENCH_WORKER_POOL_ELEMENTS; i++) {
			input[i] = i * 2654435761u;
		}
	}
};

static BenchWorkerPoolData &bench_worker_pool_data() {
	static BenchWorkerPoolData data;
	return data;
}

// A few rounds of an integer mix: enough work per element that the loop is not bound by memory.
static inline uint32_t bench_worker_pool_mix(uint32_t p_value) {
	for (int round = 0; round < 4; round++) {
		p_value ^= p_value >> 16;
		p_value *= 0x7feb352du;
		p_value ^= p_value >> 15;
		p_value *= 0x846ca68bu;
	}
	return p_value;
}

static void bench_worker_pool_range(BenchWorkerPoolData *p_data, uint32_t p_from, uint32_t p_to) {
	for (uint32_t i = p_from; i < p_to; i++) {
		p_data->output[i] = bench_worker_pool_mix(p_data->input[i]);
	}
}

static void bench_worker_pool_element(void *p_data, uint32_t p_index) {
	BenchWorkerPoolData *data = static_cast<BenchWorkerPoolData *>(p_data);
	data->output[p_index] = bench_worker_pool_mix(data->input[p_index]);
}

static void bench_worker_pool_chunk(void *p_data, uint32_t p_chunk) {
	const uint32_t from = p_chunk * BENCH_WORKER_POOL_CHUNK;
	const uint32_t to = std::min(from + BENCH_WORKER_POOL_CHUNK, BENCH_WORKER_POOL_ELEMENTS);
	bench_worker_pool_range(static_cast<BenchWorkerPoolData *>(p_data), from, to);
}

/* Results: case -> nanoseconds per iteration, from the best run; printed with the ratios at exit. */

struct BenchWorkerPoolResults {
	std::mutex mutex;
	std::map<std::string, double> best;

	~BenchWorkerPoolResults() {
		if (best.empty()) {
			return;
		}
		struct Ratio {
			const char *label;
			const char *ours;
			const char *baseline;
		};
		const Ratio ratios[] = {
			{ "empty task round trip", "latency pool", "latency std::thread" },
			{ "1,000 empty tasks", "burst pool", "burst std::thread" },
			{ "parallel for, std::thread per chunk", "for std::thread per chunk", "for plain loop" },
			{ "parallel for, pool per element", "for pool per element", "for plain loop" },
			{ "parallel for, pool per chunk", "for pool per chunk", "for plain loop" },
			{ "pool per chunk / std::thread per chunk", "for pool per chunk", "for std::thread per chunk" },
		};
		printf("\nWorker pool (%d threads; time per run, best of the runs):\n", BENCH_WORKER_POOL_THREADS);
		for (const auto &[name, ns] : best) {
			printf("%-28s %14.0f ns\n", name.c_str(), ns);
		}
		printf("\nRatios (below 1 is faster):\n");
		for (const Ratio &r : ratios) {
			const double ours = best[r.ours];
			const double theirs = best[r.baseline];
			if (ours > 0 && theirs > 0) {
				printf("%-40s %8.3f\n", r.label, ours / theirs);
			}
		}
	}
};

static BenchWorkerPoolResults bench_worker_pool_results;

static void bench_worker_pool_record(benchmark::State &p_state, const char *p_name, std::chrono::steady_clock::time_point p_start) {
	if (p_state.iterations() == 0) {
		return;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
	const double ns = seconds * 1e9 / double(p_state.iterations());
	std::lock_guard lock(bench_worker_pool_results.mutex);
	double &best = bench_worker_pool_results.best[p_name];
	if (best == 0 || ns < best) {
		best = ns;
	}
}

static void BM_WorkerPool_Latency_Pool(benchmark::State &p_state) {
	WorkerThreadPool &pool = bench_worker_pool();
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		const WorkerThreadPool::TaskID id = pool.add_native_task([](void *) {}, nullptr, true);
		pool.wait_for_task_completion(id);
	}
	bench_worker_pool_record(p_state, "latency pool", start);
}

static void BM_WorkerPool_Latency_StdThread(benchmark::State &p_state) {
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		std::thread thread([] {});
		thread.join();
	}
	bench_worker_pool_record(p_state, "latency std::thread", start);
}

static void BM_WorkerPool_Burst_Pool(benchmark::State &p_state) {
	WorkerThreadPool &pool = bench_worker_pool();
	std::vector<WorkerThreadPool::TaskID> ids(1000);
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (WorkerThreadPool::TaskID &id : ids) {
			id = pool.add_native_task([](void *) {}, nullptr, true);
		}
		for (WorkerThreadPool::TaskID id : ids) {
			pool.wait_for_task_completion(id);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * ids.size());
	bench_worker_pool_record(p_state, "burst pool", start);
}

static void BM_WorkerPool_Burst_StdThread(benchmark::State &p_state) {
	std::vector<std::thread> threads(1000);
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (std::thread &thread : threads) {
			thread = std::thread([] {});
		}
		for (std::thread &thread : threads) {
			thread.join();
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * threads.size());
	bench_worker_pool_record(p_state, "burst std::thread", start);
}

static void BM_WorkerPool_ParallelFor_PlainLoop(benchmark::State &p_state) {
	BenchWorkerPoolData &data = bench_worker_pool_data();
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		bench_worker_pool_range(&data, 0, BENCH_WORKER_POOL_ELEMENTS);
		benchmark::DoNotOptimize(data.output.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * BENCH_WORKER_POOL_ELEMENTS);
	bench_worker_pool_record(p_state, "for plain loop", start);
}

static void BM_WorkerPool_ParallelFor_StdThreadPerChunk(benchmark::State &p_state) {
	BenchWorkerPoolData &data = bench_worker_pool_data();
	constexpr uint32_t per_thread = BENCH_WORKER_POOL_ELEMENTS / BENCH_WORKER_POOL_THREADS;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		std::thread threads[BENCH_WORKER_POOL_THREADS];
		for (int t = 0; t < BENCH_WORKER_POOL_THREADS; t++) {
			const uint32_t from = t * per_thread;
			const uint32_t to = t == BENCH_WORKER_POOL_THREADS - 1 ? BENCH_WORKER_POOL_ELEMENTS : from + per_thread;
			threads[t] = std::thread([&data, from, to] { bench_worker_pool_range(&data, from, to); });
		}
		for (std::thread &thread : threads) {
			thread.join();
		}
		benchmark::DoNotOptimize(data.output.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * BENCH_WORKER_POOL_ELEMENTS);
	bench_worker_pool_record(p_state, "for std::thread per chunk", start);
}

static void BM_WorkerPool_ParallelFor_PoolPerElement(benchmark::State &p_state) {
	WorkerThreadPool &pool = bench_worker_pool();
	BenchWorkerPoolData &data = bench_worker_pool_data();
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		const WorkerThreadPool::GroupID group = pool.add_native_group_task(&bench_worker_pool_element, &data, BENCH_WORKER_POOL_ELEMENTS, -1, true);
		pool.wait_for_group_task_completion(group);
		benchmark::DoNotOptimize(data.output.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * BENCH_WORKER_POOL_ELEMENTS);
	bench_worker_pool_record(p_state, "for pool per element", start);
}

static void BM_WorkerPool_ParallelFor_PoolPerChunk(benchmark::State &p_state) {
	WorkerThreadPool &pool = bench_worker_pool();
	BenchWorkerPoolData &data = bench_worker_pool_data();
	constexpr uint32_t chunks = (BENCH_WORKER_POOL_ELEMENTS + BENCH_WORKER_POOL_CHUNK - 1) / BENCH_WORKER_POOL_CHUNK;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		const WorkerThreadPool::GroupID group = pool.add_native_group_task(&bench_worker_pool_chunk, &data, chunks, -1, true);
		pool.wait_for_group_task_completion(group);
		benchmark::DoNotOptimize(data.output.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * BENCH_WORKER_POOL_ELEMENTS);
	bench_worker_pool_record(p_state, "for pool per chunk", start);
}

BENCHMARK(BM_WorkerPool_Latency_Pool)->UseRealTime();
BENCHMARK(BM_WorkerPool_Latency_StdThread)->UseRealTime();
BENCHMARK(BM_WorkerPool_Burst_Pool)->UseRealTime();
BENCHMARK(BM_WorkerPool_Burst_StdThread)->UseRealTime();
BENCHMARK(BM_WorkerPool_ParallelFor_PlainLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkerPool_ParallelFor_StdThreadPerChunk)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkerPool_ParallelFor_PoolPerElement)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkerPool_ParallelFor_PoolPerChunk)->UseRealTime()->Unit(benchmark::kMicrosecond);
