// Signal emission with one integer argument to 1, 10 and 1,000 connections, each to a different
// receiver object, against a loop over a std::vector of std::function closures calling the same
// members. Receivers are connected two ways: as a method pointer callable, and as a method bound in
// the class registry reached by name. The member is kept out of line so every call is a real one.
// A table of ratios (ours / std::function, above 1 is slower) is printed at exit, from the best run
// of each case.
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

class BenchSignalReceiver : public Object {
	OVCLASS(BenchSignalReceiver, Object);

public:
	int64_t sum = 0;

	__attribute__((noinline)) void on_fired(int64_t p_value) {
		sum += p_value;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("on_fired", "value"), &BenchSignalReceiver::on_fired);
	}
};

class BenchSignalEmitter : public Object {
	OVCLASS(BenchSignalEmitter, Object);

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("fired", PropertyInfo(Variant::INT, "value")));
	}
};

enum BenchSignalTarget {
	BENCH_SIGNAL_METHOD_POINTER,
	BENCH_SIGNAL_BY_NAME,
	BENCH_SIGNAL_STD_FUNCTION,
};

static const char *bench_signal_target_name(BenchSignalTarget p_target) {
	switch (p_target) {
		case BENCH_SIGNAL_METHOD_POINTER:
			return "method_pointer";
		case BENCH_SIGNAL_BY_NAME:
			return "by_name";
		case BENCH_SIGNAL_STD_FUNCTION:
			return "std_function";
	}
	return "";
}

static void bench_signal_setup() {
	static const bool done = [] {
		ClassDB::register_class<BenchSignalReceiver>();
		ClassDB::register_class<BenchSignalEmitter>();
		return true;
	}();
	(void)done;
}

// Best nanoseconds per emission of each case ("1000/method_pointer"); printed at exit.
struct BenchSignalResults {
	std::map<std::string, double> best;

	~BenchSignalResults() {
		if (best.empty()) {
			return;
		}
		printf("\nSignal emission, best ns per emission and ratio to the std::function loop (above 1 is slower):\n");
		for (const int connections : { 1, 10, 1000 }) {
			const std::string row = std::to_string(connections);
			const double baseline = best[row + "/" + bench_signal_target_name(BENCH_SIGNAL_STD_FUNCTION)];
			for (BenchSignalTarget target : { BENCH_SIGNAL_METHOD_POINTER, BENCH_SIGNAL_BY_NAME, BENCH_SIGNAL_STD_FUNCTION }) {
				const double ns = best[row + "/" + bench_signal_target_name(target)];
				printf("  %5d connections %-15s %10.1f ns  x%.2f\n", connections, bench_signal_target_name(target), ns, baseline > 0.0 ? ns / baseline : 0.0);
			}
		}
	}
};
static BenchSignalResults bench_signal_results;

static void bench_signal_emit(benchmark::State &p_state, int p_connections, BenchSignalTarget p_target) {
	bench_signal_setup();
	const StringName fired("fired");
	BenchSignalEmitter *emitter = memnew(BenchSignalEmitter);
	std::vector<BenchSignalReceiver *> receivers;
	std::vector<std::function<void(int64_t)>> functions;
	for (int i = 0; i < p_connections; i++) {
		BenchSignalReceiver *receiver = memnew(BenchSignalReceiver);
		receivers.push_back(receiver);
		switch (p_target) {
			case BENCH_SIGNAL_METHOD_POINTER:
				emitter->connect(fired, callable_mp(receiver, &BenchSignalReceiver::on_fired));
				break;
			case BENCH_SIGNAL_BY_NAME:
				emitter->connect(fired, Callable(receiver, "on_fired"));
				break;
			case BENCH_SIGNAL_STD_FUNCTION:
				functions.push_back([receiver](int64_t p_value) { receiver->on_fired(p_value); });
				break;
		}
	}

	int64_t count = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		if (p_target == BENCH_SIGNAL_STD_FUNCTION) {
			for (const std::function<void(int64_t)> &function : functions) {
				function(count);
			}
		} else {
			emitter->emit_signal(fired, count);
		}
		count++;
	}
	const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(count ? count : 1);
	p_state.SetItemsProcessed(count * p_connections);

	// Every receiver must have seen every emission, or the figures measure something else.
	const int64_t expected = count * (count - 1) / 2;
	for (BenchSignalReceiver *receiver : receivers) {
		if (receiver->sum != expected && !p_state.error_occurred()) {
			p_state.SkipWithError("a receiver missed emissions");
		}
		memdelete(receiver);
	}
	memdelete(emitter);

	double &best = bench_signal_results.best[std::to_string(p_connections) + "/" + bench_signal_target_name(p_target)];
	if (best == 0.0 || ns < best) {
		best = ns;
	}
}

static const bool bench_signal_registered = [] {
	for (const int connections : { 1, 10, 1000 }) {
		for (BenchSignalTarget target : { BENCH_SIGNAL_METHOD_POINTER, BENCH_SIGNAL_BY_NAME, BENCH_SIGNAL_STD_FUNCTION }) {
			const std::string name = "Signal/emit/" + std::to_string(connections) + "/" + bench_signal_target_name(target);
			benchmark::RegisterBenchmark(name.c_str(), bench_signal_emit, connections, target);
		}
	}
	return true;
}();
