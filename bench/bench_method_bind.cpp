// The three call paths of a method binder against a direct C++ call of the same member: `call` with
// values (converted one by one, the result boxed), `validated_call` with values read in place, and
// `ptrcall` with native values. Two members are measured: one taking and returning 64-bit integers,
// one taking a vector and a 32-bit float and returning a vector. The members are kept out of line, so every row pays for one real
// call and the ratios show what each path adds to it. A table of ratios (path / direct, above 1 is
// slower) is printed at exit, from the best run of each case.
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

class BenchMethodBindTarget : public Object {
	OVCLASS(BenchMethodBindTarget, Object);

public:
	int64_t sink = 0;

	__attribute__((noinline)) int64_t add(int64_t p_a, int64_t p_b) {
		sink += p_a;
		return p_a + p_b;
	}

	__attribute__((noinline)) Vector2 scale(const Vector2 &p_vector, float p_factor) {
		return p_vector * p_factor;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "a", "b"), &BenchMethodBindTarget::add);
		ClassDB::bind_method(D_METHOD("scale", "vector", "factor"), &BenchMethodBindTarget::scale);
	}
};

struct BenchMethodBindState {
	BenchMethodBindTarget *target = nullptr;
	MethodBind *add = nullptr;
	MethodBind *scale = nullptr;
};

static BenchMethodBindState &bench_method_bind_state() {
	static BenchMethodBindState state = [] {
		BenchMethodBindState s;
		ClassDB::register_class<BenchMethodBindTarget>();
		s.target = memnew(BenchMethodBindTarget);
		s.add = ClassDB::get_method("BenchMethodBindTarget", "add");
		s.scale = ClassDB::get_method("BenchMethodBindTarget", "scale");
		return s;
	}();
	return state;
}

// Best nanoseconds per call of each case; printed as a table of ratios when the program ends.
struct BenchMethodBindResults {
	std::map<std::string, double> best;

	~BenchMethodBindResults() {
		if (best.empty()) {
			return;
		}
		printf("\nMethod binder paths, best ns per call and ratio to the direct call (above 1 is slower):\n");
		for (const char *method : { "add", "scale" }) {
			const double direct = best[std::string(method) + "/direct"];
			for (const char *path : { "direct", "call", "validated_call", "ptrcall" }) {
				const double ns = best[std::string(method) + "/" + path];
				printf("  %-6s %-15s %8.2f ns  x%.2f\n", method, path, ns, direct > 0.0 ? ns / direct : 0.0);
			}
		}
	}
};
static BenchMethodBindResults bench_method_bind_results;

// Times one case and keeps its best time per call for the ratio table.
template <typename F>
static void bench_method_bind_run(benchmark::State &p_state, const char *p_name, F &&p_body) {
	int64_t count = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		p_body();
		count++;
	}
	const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(count ? count : 1);
	double &best = bench_method_bind_results.best[p_name];
	if (best == 0.0 || ns < best) {
		best = ns;
	}
	p_state.SetItemsProcessed(count);
}

static void BM_MethodBind_Add_Direct(benchmark::State &p_state) {
	BenchMethodBindState &s = bench_method_bind_state();
	int64_t a = 3;
	bench_method_bind_run(p_state, "add/direct", [&] {
		benchmark::DoNotOptimize(s.target->add(a, 1));
	});
}

static void BM_MethodBind_Add_Call(benchmark::State &p_state) {
	BenchMethodBindState &s = bench_method_bind_state();
	const Variant a = int64_t(3);
	const Variant b = int64_t(1);
	const Variant *args[2] = { &a, &b };
	Callable::CallError error;
	bench_method_bind_run(p_state, "add/call", [&] {
		Variant ret = s.add->call(s.target, args, 2, error);
		benchmark::DoNotOptimize(ret);
	});
}

static void BM_MethodBind_Add_Validated(benchmark::State &p_state) {
	BenchMethodBindState &s = bench_method_bind_state();
	const Variant a = int64_t(3);
	const Variant b = int64_t(1);
	const Variant *args[2] = { &a, &b };
	Variant ret = int64_t(0);
	bench_method_bind_run(p_state, "add/validated_call", [&] {
		s.add->validated_call(s.target, args, &ret);
		benchmark::DoNotOptimize(ret);
	});
}

static void BM_MethodBind_Add_Ptrcall(benchmark::State &p_state) {
	BenchMethodBindState &s = bench_method_bind_state();
	const int64_t a = 3;
	const int64_t b = 1;
	const void *args[2] = { &a, &b };
	int64_t ret = 0;
	bench_method_bind_run(p_state, "add/ptrcall", [&] {
		s.add->ptrcall(s.target, args, &ret);
		benchmark::DoNotOptimize(ret);
	});
}

static void BM_MethodBind_Scale_Direct(benchmark::State &p_state) {
	BenchMethodBindState &s = bench_method_bind_state();
	const Vector2 vector(3, 4);
	const float factor = 2.0f;
	bench_method_bind_run(p_state, "scale/direct", [&] {
		benchmark::DoNotOptimize(s.target->scale(vector, factor));
	});
}

static void BM_MethodBind_Scale_Call(benchmark::State &p_state) {
	BenchMethodBindState &s = bench_method_bind_state();
	const Variant vector = Vector2(3, 4);
	const Variant factor = 2.0;
	const Variant *args[2] = { &vector, &factor };
	Callable::CallError error;
	bench_method_bind_run(p_state, "scale/call", [&] {
		Variant ret = s.scale->call(s.target, args, 2, error);
		benchmark::DoNotOptimize(ret);
	});
}

static void BM_MethodBind_Scale_Validated(benchmark::State &p_state) {
	BenchMethodBindState &s = bench_method_bind_state();
	const Variant vector = Vector2(3, 4);
	const Variant factor = 2.0;
	const Variant *args[2] = { &vector, &factor };
	Variant ret = Vector2();
	bench_method_bind_run(p_state, "scale/validated_call", [&] {
		s.scale->validated_call(s.target, args, &ret);
		benchmark::DoNotOptimize(ret);
	});
}

static void BM_MethodBind_Scale_Ptrcall(benchmark::State &p_state) {
	BenchMethodBindState &s = bench_method_bind_state();
	const Vector2 vector(3, 4);
	const double factor = 2.0;
	const void *args[2] = { &vector, &factor };
	Vector2 ret;
	bench_method_bind_run(p_state, "scale/ptrcall", [&] {
		s.scale->ptrcall(s.target, args, &ret);
		benchmark::DoNotOptimize(ret);
	});
}

BENCHMARK(BM_MethodBind_Add_Direct);
BENCHMARK(BM_MethodBind_Add_Call);
BENCHMARK(BM_MethodBind_Add_Validated);
BENCHMARK(BM_MethodBind_Add_Ptrcall);
BENCHMARK(BM_MethodBind_Scale_Direct);
BENCHMARK(BM_MethodBind_Scale_Call);
BENCHMARK(BM_MethodBind_Scale_Validated);
BENCHMARK(BM_MethodBind_Scale_Ptrcall);
