// String built-in methods through the method registry's three call forms, against the direct C++ call
// and against Lua 5.4 running the same method on its own strings, for "length" and "find":
// - callp: Variant::callp by name on values, the path of untyped script code;
// - validated: the record's validated entry fetched once and called through its pointer on values
//   and a result that already holds an int, the path of typed script code;
// - pointer: the record's pointer entry on native Strings, the path of native extensions;
// - direct: String::length / String::find on native Strings;
// - Lua: `#s` / `string.find(s, needle, 1, true)` over a table of the same texts.
// Each form runs over the same 1024 texts; a table of times and ratios is printed at exit.
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifdef ORVID_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

static constexpr int BENCH_STR_TEXTS = 1024;

enum BenchStrCase {
	BENCH_STR_LENGTH,
	BENCH_STR_FIND,
	BENCH_STR_CASES,
};

enum BenchStrForm {
	BENCH_STR_CALLP,
	BENCH_STR_VALIDATED,
	BENCH_STR_POINTER,
	BENCH_STR_DIRECT,
	BENCH_STR_LUA,
	BENCH_STR_FORMS,
};

static const char *const bench_str_methods[BENCH_STR_CASES] = { "length", "find" };
static const char *const bench_str_needle = "needle";

struct BenchStrResults {
	double ns[BENCH_STR_CASES][BENCH_STR_FORMS] = {};

	void keep_best(BenchStrCase p_case, BenchStrForm p_form, double p_ns) {
		double &best = ns[p_case][p_form];
		if (best == 0 || p_ns < best) {
			best = p_ns;
		}
	}

	~BenchStrResults() {
		printf("\nString method forms (ns per call; ratios to the direct call and to Lua):\n");
		printf("%-8s %9s %9s %9s %9s %9s | %8s %8s %8s | %8s %8s %8s\n", "method", "callp", "validated", "pointer", "direct", "Lua",
		        "cal/dir", "val/dir", "ptr/dir", "cal/Lua", "val/Lua", "ptr/Lua");
		for (int c = 0; c < BENCH_STR_CASES; c++) {
			const double *t = ns[c];
			if (t[BENCH_STR_CALLP] == 0) {
				continue;
			}
			const double lua = t[BENCH_STR_LUA];
			printf("%-8s %9.2f %9.2f %9.2f %9.2f %9.2f | %8.2f %8.2f %8.2f | %8.2f %8.2f %8.2f\n", bench_str_methods[c],
			        t[BENCH_STR_CALLP], t[BENCH_STR_VALIDATED], t[BENCH_STR_POINTER], t[BENCH_STR_DIRECT], lua,
			        t[BENCH_STR_CALLP] / t[BENCH_STR_DIRECT], t[BENCH_STR_VALIDATED] / t[BENCH_STR_DIRECT], t[BENCH_STR_POINTER] / t[BENCH_STR_DIRECT],
			        lua > 0 ? t[BENCH_STR_CALLP] / lua : 0, lua > 0 ? t[BENCH_STR_VALIDATED] / lua : 0, lua > 0 ? t[BENCH_STR_POINTER] / lua : 0);
		}
	}
};

static BenchStrResults bench_str_results;

static double bench_str_ns(benchmark::State &p_state, std::chrono::steady_clock::time_point p_start) {
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
	const int64_t calls = int64_t(p_state.iterations()) * BENCH_STR_TEXTS;
	p_state.SetItemsProcessed(calls);
	return calls ? seconds * 1e9 / double(calls) : 0;
}

// Texts of 20 to 51 ASCII characters, most holding the needle somewhere past their middle, so that
// find scans a few dozen characters as a script's search would.
static std::vector<std::string> bench_str_texts() {
	std::vector<std::string> texts;
	for (int i = 0; i < BENCH_STR_TEXTS; i++) {
		std::string text = "item_" + std::to_string(i * 7919) + "_";
		while (int(text.size()) < 20 + (i % 32)) {
			text += char('a' + (i + int(text.size())) % 26);
		}
		if (i % 4 != 0) {
			text.insert(text.size() - 3, bench_str_needle);
		}
		texts.push_back(text);
	}
	return texts;
}

static std::vector<String> bench_str_strings() {
	std::vector<String> strings;
	for (const std::string &text : bench_str_texts()) {
		strings.push_back(String(text.c_str()));
	}
	return strings;
}

static void BM_StringMethodCallp(benchmark::State &p_state) {
	const BenchStrCase c = BenchStrCase(p_state.range(0));
	const std::vector<String> strings = bench_str_strings();
	std::vector<Variant> bases(strings.begin(), strings.end());
	const StringName method = bench_str_methods[c];
	const Variant needle = String(bench_str_needle);
	const Variant *args[1] = { &needle };
	const int argcount = c == BENCH_STR_FIND ? 1 : 0;
	Variant result;
	Callable::CallError ce;
	int64_t sum = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_STR_TEXTS; i++) {
			bases[i].callp(method, args, argcount, result, ce);
			sum += *VariantInternal::get_int(&result);
		}
	}
	benchmark::DoNotOptimize(sum);
	bench_str_results.keep_best(c, BENCH_STR_CALLP, bench_str_ns(p_state, start));
}
BENCHMARK(BM_StringMethodCallp)->ArgName("method")->DenseRange(BENCH_STR_LENGTH, BENCH_STR_FIND);

static void BM_StringMethodValidated(benchmark::State &p_state) {
	const BenchStrCase c = BenchStrCase(p_state.range(0));
	const std::vector<String> strings = bench_str_strings();
	std::vector<Variant> bases(strings.begin(), strings.end());
	const Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(Variant::STRING, bench_str_methods[c]);
	// The compiler passes every declared argument, the default included.
	const Variant needle = String(bench_str_needle);
	const Variant from = 0;
	const Variant *args[2] = { &needle, &from };
	Variant result = int64_t(0);
	int64_t sum = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_STR_TEXTS; i++) {
			method(&bases[i], args, 2, &result);
			sum += *VariantInternal::get_int(&result);
		}
	}
	benchmark::DoNotOptimize(sum);
	bench_str_results.keep_best(c, BENCH_STR_VALIDATED, bench_str_ns(p_state, start));
}
BENCHMARK(BM_StringMethodValidated)->ArgName("method")->DenseRange(BENCH_STR_LENGTH, BENCH_STR_FIND);

static void BM_StringMethodPointer(benchmark::State &p_state) {
	const BenchStrCase c = BenchStrCase(p_state.range(0));
	std::vector<String> strings = bench_str_strings();
	const Variant::PTRBuiltInMethod method = Variant::get_ptr_builtin_method(Variant::STRING, bench_str_methods[c]);
	const String needle = bench_str_needle;
	const int64_t from = 0;
	const void *args[2] = { &needle, &from };
	int64_t result = 0;
	int64_t sum = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_STR_TEXTS; i++) {
			method(&strings[i], args, &result, 2);
			sum += result;
		}
	}
	benchmark::DoNotOptimize(sum);
	bench_str_results.keep_best(c, BENCH_STR_POINTER, bench_str_ns(p_state, start));
}
BENCHMARK(BM_StringMethodPointer)->ArgName("method")->DenseRange(BENCH_STR_LENGTH, BENCH_STR_FIND);

static void BM_StringMethodDirect(benchmark::State &p_state) {
	const BenchStrCase c = BenchStrCase(p_state.range(0));
	const std::vector<String> strings = bench_str_strings();
	const String needle = bench_str_needle;
	int64_t sum = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		for (int i = 0; i < BENCH_STR_TEXTS; i++) {
			// Kept out of line as a call through the registry would be, so the loop cannot fold
			// the lengths into one pass.
			benchmark::DoNotOptimize(strings[i]);
			sum += c == BENCH_STR_LENGTH ? strings[i].length() : strings[i].find(needle, 0);
		}
	}
	benchmark::DoNotOptimize(sum);
	bench_str_results.keep_best(c, BENCH_STR_DIRECT, bench_str_ns(p_state, start));
}
BENCHMARK(BM_StringMethodDirect)->ArgName("method")->DenseRange(BENCH_STR_LENGTH, BENCH_STR_FIND);

#ifdef ORVID_BENCH_LUA

// Each chunk takes the table of texts and the needle and calls the method once per text, the way a
// Lua script would: the length operator `#s` (one instruction; `s:len()` would pay a metatable lookup
// and a call a script does not write), `string.find` as a plain search.
static const char *const bench_str_lua_chunks[BENCH_STR_CASES] = {
	"local t = ... local r = 0 for i = 1, #t do r = r + #t[i] end return r",
	"local t, needle = ... local find, r = string.find, 0 "
	"for i = 1, #t do local p = find(t[i], needle, 1, true) r = r + (p or 0) end return r",
};

static void BM_StringMethodLua(benchmark::State &p_state) {
	const BenchStrCase c = BenchStrCase(p_state.range(0));
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaL_loadstring(L, bench_str_lua_chunks[c]);
	lua_createtable(L, BENCH_STR_TEXTS, 0);
	int index = 1;
	for (const std::string &text : bench_str_texts()) {
		lua_pushlstring(L, text.data(), text.size());
		lua_rawseti(L, -2, index++);
	}
	double sum = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		lua_pushvalue(L, 1);
		lua_pushvalue(L, 2);
		lua_pushstring(L, bench_str_needle);
		lua_call(L, 2, 1);
		sum += lua_tonumber(L, -1);
		lua_pop(L, 1);
	}
	benchmark::DoNotOptimize(sum);
	bench_str_results.keep_best(c, BENCH_STR_LUA, bench_str_ns(p_state, start));
	lua_close(L);
}
BENCHMARK(BM_StringMethodLua)->ArgName("method")->DenseRange(BENCH_STR_LENGTH, BENCH_STR_FIND);

#endif
