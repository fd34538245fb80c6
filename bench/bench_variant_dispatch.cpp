// Dispatch on the type of values, against Lua's own dynamic dispatch through its C interface.
// - compare: "less than" of a pair of numbers (ints, floats and mixed pairs in turn) through the
//   operator table, against lua_compare of two stack slots holding the same numbers.
// - call by name: the built-in method "length" of a Vector2 through callp, against a method looked
//   up by name in a userdata's metatable and called with lua_call (the C function computes the same
//   length).
// A table of ratios (ours / Lua) is printed at exit.
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#ifdef ORVID_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

static constexpr int BENCH_DISPATCH_PAIRS = 1024;

struct BenchDispatchResults {
	double ours_compare = 0;
	double lua_compare = 0;
	double ours_call = 0;
	double lua_call = 0;

	static void keep_best(double &r_best, double p_ns) {
		if (r_best == 0 || p_ns < r_best) {
			r_best = p_ns;
		}
	}

	~BenchDispatchResults() {
		printf("\nDispatch ratios (time per operation, ours / Lua; below 1 is faster):\n");
		printf("%-16s %10s %10s %8s\n", "case", "ours ns", "Lua ns", "ratio");
		if (lua_compare > 0) {
			printf("%-16s %10.2f %10.2f %8.2f\n", "compare", ours_compare, lua_compare, ours_compare / lua_compare);
		}
		if (lua_call > 0) {
			printf("%-16s %10.2f %10.2f %8.2f\n", "call by name", ours_call, lua_call, ours_call / lua_call);
		}
	}
};

static BenchDispatchResults bench_dispatch_results;

// The i-th pair: int with int, float with float, int with float, float with int, in turn.
static void bench_dispatch_pair(int p_index, double &r_a, double &r_b, bool &r_a_int, bool &r_b_int) {
	r_a = double(p_index % 37);
	r_b = double((p_index * 7) % 41) + 0.5 * (p_index % 2);
	r_a_int = (p_index % 4) == 0 || (p_index % 4) == 2;
	r_b_int = (p_index % 4) == 0 || (p_index % 4) == 3;
	if (r_b_int) {
		r_b = std::floor(r_b);
	}
}

static double bench_dispatch_ns(benchmark::State &p_state, std::chrono::steady_clock::time_point p_start, int64_t p_per_iteration) {
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
	const int64_t operations = int64_t(p_state.iterations()) * p_per_iteration;
	p_state.SetItemsProcessed(operations);
	return operations ? seconds * 1e9 / double(operations) : 0;
}

static void BM_DispatchCompareOurs(benchmark::State &p_state) {
	std::vector<Variant> left;
	std::vector<Variant> right;
	for (int i = 0; i < BENCH_DISPATCH_PAIRS; i++) {
		double a, b;
		bool a_int, b_int;
		bench_dispatch_pair(i, a, b, a_int, b_int);
		left.push_back(a_int ? Variant(int64_t(a)) : Variant(a));
		right.push_back(b_int ? Variant(int64_t(b)) : Variant(b));
	}
	Variant result;
	bool valid = false;
	int64_t count = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_DISPATCH_PAIRS; i++) {
			Variant::evaluate(Variant::OP_LESS, left[i], right[i], result, valid);
			count += *VariantInternal::get_bool(&result) ? 1 : 0;
		}
		benchmark::DoNotOptimize(count);
	}
	BenchDispatchResults::keep_best(bench_dispatch_results.ours_compare, bench_dispatch_ns(p_state, start, BENCH_DISPATCH_PAIRS));
}
BENCHMARK(BM_DispatchCompareOurs);

static void BM_DispatchCallOurs(benchmark::State &p_state) {
	Variant vector = Vector2(3, 4);
	const StringName method = "length";
	Variant result;
	Callable::CallError ce;
	double sum = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_DISPATCH_PAIRS; i++) {
			vector.callp(method, nullptr, 0, result, ce);
			sum += double(result);
		}
		benchmark::DoNotOptimize(sum);
	}
	BenchDispatchResults::keep_best(bench_dispatch_results.ours_call, bench_dispatch_ns(p_state, start, BENCH_DISPATCH_PAIRS));
}
BENCHMARK(BM_DispatchCallOurs);

#ifdef ORVID_BENCH_LUA

static void BM_DispatchCompareLua(benchmark::State &p_state) {
	lua_State *L = luaL_newstate();
	luaL_checkstack(L, 2 * BENCH_DISPATCH_PAIRS, "bench");
	for (int i = 0; i < BENCH_DISPATCH_PAIRS; i++) {
		double a, b;
		bool a_int, b_int;
		bench_dispatch_pair(i, a, b, a_int, b_int);
		a_int ? lua_pushinteger(L, lua_Integer(a)) : lua_pushnumber(L, a);
		b_int ? lua_pushinteger(L, lua_Integer(b)) : lua_pushnumber(L, b);
	}
	int64_t count = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_DISPATCH_PAIRS; i++) {
			count += lua_compare(L, 2 * i + 1, 2 * i + 2, LUA_OPLT);
		}
		benchmark::DoNotOptimize(count);
	}
	BenchDispatchResults::keep_best(bench_dispatch_results.lua_compare, bench_dispatch_ns(p_state, start, BENCH_DISPATCH_PAIRS));
	lua_close(L);
}
BENCHMARK(BM_DispatchCompareLua);

static int bench_dispatch_lua_length(lua_State *L) {
	const float *vector = static_cast<const float *>(lua_touserdata(L, 1));
	lua_pushnumber(L, std::sqrt(vector[0] * vector[0] + vector[1] * vector[1]));
	return 1;
}

static void BM_DispatchCallLua(benchmark::State &p_state) {
	lua_State *L = luaL_newstate();
	float *vector = static_cast<float *>(lua_newuserdatauv(L, 2 * sizeof(float), 0));
	vector[0] = 3;
	vector[1] = 4;
	luaL_newmetatable(L, "Vector2");
	lua_newtable(L);
	lua_pushcfunction(L, bench_dispatch_lua_length);
	lua_setfield(L, -2, "length");
	lua_setfield(L, -2, "__index");
	lua_setmetatable(L, -2);
	double sum = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_DISPATCH_PAIRS; i++) {
			// v:length(): the method found by name through the value's metatable, then called.
			lua_getfield(L, 1, "length");
			lua_pushvalue(L, 1);
			lua_call(L, 1, 1);
			sum += lua_tonumber(L, -1);
			lua_pop(L, 1);
		}
		benchmark::DoNotOptimize(sum);
	}
	BenchDispatchResults::keep_best(bench_dispatch_results.lua_call, bench_dispatch_ns(p_state, start, BENCH_DISPATCH_PAIRS));
	lua_close(L);
}
BENCHMARK(BM_DispatchCallLua);

#endif
