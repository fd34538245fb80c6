// Deferred calls: pushing 1,000 calls with three integer arguments onto a call queue and flushing
// them, against a std::vector of std::function closures that capture the same three values, filled
// and drained under a std::mutex (the usual hand-made deferred queue). Both call the same target.
// Calls through a chain of two binds are measured too, against the same closures calling a
// std::bind of a std::bind. A table of the best times and their ratios is printed at exit.
#include "core/object/message_queue.h"
#include "core/variant/callable_bind.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

static constexpr int BENCH_MESSAGE_QUEUE_CALLS = 1000;

// The target both sides call: sums its arguments so the calls cannot be dropped.
static int64_t bench_message_queue_sum = 0;

static void bench_message_queue_target(int64_t p_a, int64_t p_b, int64_t p_c) {
	bench_message_queue_sum += p_a + p_b + p_c;
}

class BenchMessageQueueCallable : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return "BenchTarget"; }
	CompareEqualFunc get_compare_equal_func() const override { return &_equal; }
	CompareLessFunc get_compare_less_func() const override { return &_less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		bench_message_queue_target(int64_t(*p_arguments[0]), int64_t(*p_arguments[1]), int64_t(*p_arguments[2]));
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

/* Results: case -> nanoseconds per iteration, from the best run; printed with the ratios at exit. */

struct BenchMessageQueueResults {
	std::mutex mutex;
	std::map<std::string, double> best;

	~BenchMessageQueueResults() {
		if (best.empty()) {
			return;
		}
		printf("\nDeferred calls (%d calls per run; best of the runs):\n", BENCH_MESSAGE_QUEUE_CALLS);
		for (const auto &[name, ns] : best) {
			printf("%-36s %12.0f ns\n", name.c_str(), ns);
		}
		printf("\nRatios (below 1 is faster):\n");
		const char *pairs[][3] = {
			{ "push and flush", "queue push+flush", "std::function push+drain" },
			{ "call through two binds", "two binds call", "std::bind twice call" },
		};
		for (const auto &pair : pairs) {
			const double ours = best[pair[1]];
			const double theirs = best[pair[2]];
			if (ours > 0 && theirs > 0) {
				printf("%-36s %8.3f\n", pair[0], ours / theirs);
			}
		}
	}
};

static BenchMessageQueueResults bench_message_queue_results;

static void bench_message_queue_record(benchmark::State &p_state, const char *p_name, std::chrono::steady_clock::time_point p_start) {
	if (p_state.iterations() == 0) {
		return;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
	const double ns = seconds * 1e9 / double(p_state.iterations());
	std::lock_guard lock(bench_message_queue_results.mutex);
	double &best = bench_message_queue_results.best[p_name];
	if (best == 0 || ns < best) {
		best = ns;
	}
}

static void BM_MessageQueue_PushFlush(benchmark::State &p_state) {
	CallQueue queue;
	const Callable target(memnew(BenchMessageQueueCallable));
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_MESSAGE_QUEUE_CALLS; i++) {
			queue.push_callable(target, i, 2, 3);
		}
		queue.flush();
	}
	bench_message_queue_record(p_state, "queue push+flush", start);
	benchmark::DoNotOptimize(bench_message_queue_sum);
}
BENCHMARK(BM_MessageQueue_PushFlush);

static void BM_MessageQueue_StdFunction(benchmark::State &p_state) {
	std::mutex mutex;
	std::vector<std::function<void()>> queue;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_MESSAGE_QUEUE_CALLS; i++) {
			std::lock_guard lock(mutex);
			const int64_t a = i, b = 2, c = 3;
			queue.push_back([a, b, c]() { bench_message_queue_target(a, b, c); });
		}
		std::vector<std::function<void()>> running;
		{
			std::lock_guard lock(mutex);
			running.swap(queue);
		}
		for (const std::function<void()> &call : running) {
			call();
		}
	}
	bench_message_queue_record(p_state, "std::function push+drain", start);
	benchmark::DoNotOptimize(bench_message_queue_sum);
}
BENCHMARK(BM_MessageQueue_StdFunction);

static void BM_MessageQueue_BindCall(benchmark::State &p_state) {
	const Callable bound = Callable(memnew(BenchMessageQueueCallable)).bind(3).bind(2);
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_MESSAGE_QUEUE_CALLS; i++) {
			bound.call(i);
		}
	}
	bench_message_queue_record(p_state, "two binds call", start);
	benchmark::DoNotOptimize(bench_message_queue_sum);
}
BENCHMARK(BM_MessageQueue_BindCall);

static void BM_MessageQueue_StdBindCall(benchmark::State &p_state) {
	using namespace std::placeholders;
	const std::function<void(int64_t, int64_t)> inner = std::bind(&bench_message_queue_target, _1, _2, int64_t(3));
	const std::function<void(int64_t)> outer = std::bind(inner, _1, int64_t(2));
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_MESSAGE_QUEUE_CALLS; i++) {
			outer(i);
		}
	}
	bench_message_queue_record(p_state, "std::bind twice call", start);
	benchmark::DoNotOptimize(bench_message_queue_sum);
}
BENCHMARK(BM_MessageQueue_StdBindCall);
