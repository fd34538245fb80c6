// Expression parsed once and executed many times against Lua 5.4 running the same formula (a chunk
// loaded once with `load`, then its function called), for a float formula and a plural rule with
// integer tests. Both sides take fresh inputs on every call and hand back one number. The times per
// execution and their ratio are printed at exit.
#include "bench/bench_best_time.h"
#include "core/math/expression.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifdef ORVID_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

static constexpr int BENCH_EXPRESSION_CALLS = 1000;

struct BenchExpressionCase {
	const char *name;
	const char *expression;
	const char *lua;
};

static const BenchExpressionCase bench_expression_cases[] = {
	{ "formula", "sqrt(x * x + y * y) * 0.5 + x / (y + 1.0) - abs(x - y) ** 2", "return function(x, y) return math.sqrt(x * x + y * y) * 0.5 + x / (y + 1.0) - math.abs(x - y) ^ 2 end" },
	// The Russian rule: its conditional as an indexed array for Expression, as and/or for Lua.
	{ "plural_rule", "[[2, 1][int(x % 10 >= 2 and x % 10 <= 4 and (x % 100 < 10 or x % 100 >= 20))], 0][int(x % 10 == 1 and x % 100 != 11)]",
	        "return function(x, y) if x % 10 == 1 and x % 100 ~= 11 then return 0 elseif x % 10 >= 2 and x % 10 <= 4 and (x % 100 < 10 or x % 100 >= 20) then return 1 else return 2 end end" },
};

static BenchBestTimes bench_expression_times({
        { "expression/formula", "lua/formula" },
        { "expression/plural_rule", "lua/plural_rule" },
});

static void BM_ExpressionExecute(benchmark::State &p_state) {
	const BenchExpressionCase &c = bench_expression_cases[p_state.range(0)];
	Expression expression;
	Vector<String> names;
	names.push_back("x");
	names.push_back("y");
	if (expression.parse(c.expression, names) != OK) {
		fprintf(stderr, "bench: expression failed: %s\n", expression.get_error_text().utf8().get_data());
		abort();
	}
	Array inputs;
	inputs.resize(2);
	bench_expression_times.run(p_state, std::string("expression/") + c.name, 0, [&]() {
		double sum = 0;
		for (int i = 0; i < BENCH_EXPRESSION_CALLS; i++) {
			inputs[0] = i;
			inputs[1] = 3;
			sum += double(expression.execute(inputs, nullptr, false, true));
		}
		return sum;
	});
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * BENCH_EXPRESSION_CALLS);
}
BENCHMARK(BM_ExpressionExecute)->DenseRange(0, 1);

#ifdef ORVID_BENCH_LUA
static void BM_ExpressionLua(benchmark::State &p_state) {
	const BenchExpressionCase &c = bench_expression_cases[p_state.range(0)];
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	if (luaL_loadstring(L, c.lua) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
		fprintf(stderr, "bench: Lua failed: %s\n", lua_tostring(L, -1));
		abort();
	}
	const int function = luaL_ref(L, LUA_REGISTRYINDEX);

	// Both sides must compute the same numbers for the comparison to mean anything.
	Expression expression;
	Vector<String> names;
	names.push_back("x");
	names.push_back("y");
	expression.parse(c.expression, names);
	for (int i = 0; i < BENCH_EXPRESSION_CALLS; i++) {
		Array inputs;
		inputs.push_back(i);
		inputs.push_back(3);
		const double ours = double(expression.execute(inputs, nullptr, false, true));
		lua_rawgeti(L, LUA_REGISTRYINDEX, function);
		lua_pushinteger(L, i);
		lua_pushinteger(L, 3);
		lua_pcall(L, 2, 1, 0);
		const double theirs = lua_tonumber(L, -1);
		lua_pop(L, 1);
		if (std::fabs(ours - theirs) > 1e-9 * std::fabs(theirs)) {
			fprintf(stderr, "bench: %s differs at x = %d: %f against Lua's %f\n", c.name, i, ours, theirs);
			abort();
		}
	}
	bench_expression_times.run(p_state, std::string("lua/") + c.name, 0, [&]() {
		double sum = 0;
		for (int i = 0; i < BENCH_EXPRESSION_CALLS; i++) {
			lua_rawgeti(L, LUA_REGISTRYINDEX, function);
			lua_pushinteger(L, i);
			lua_pushinteger(L, 3);
			if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
				abort();
			}
			sum += lua_tonumber(L, -1);
			lua_pop(L, 1);
		}
		return sum;
	});
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * BENCH_EXPRESSION_CALLS);
	lua_close(L);
}
BENCHMARK(BM_ExpressionLua)->DenseRange(0, 1);
#endif
