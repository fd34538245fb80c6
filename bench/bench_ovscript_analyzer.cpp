// The OVScript analyzer: a parse plus analysis of generated programs per line, beside Lua's compiler
// (luaL_loadbuffer compiles without running) on the same functions written in Lua; sets of scripts
// in inheritance chains ten deep, raised to fully analyzed through their parse states, at 50, 200
// and 800 scripts, so that the time per script shows whether the work stays linear; and one
// function of 10,000 built-in method calls.

#include "bench/bench_ovscript_support.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/heap_policy.h"
#include "drivers/unix/file_access_unix.h"
#include "core/object/ref_counted.h"
#include "fuzz/ovscript_memory_cache.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_utility_functions.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef ORVID_BENCH_LUA
#include <lua.hpp>
#endif

// The classes scripts extend and the language's functions, registered on first use.
static void bench_analyzer_setup() {
	static bool ready = false;
	if (ready) {
		return;
	}
	ready = true;
	if (!ClassDB::class_exists("Object")) {
		ClassDB::register_class<Object>();
	}
	if (!ClassDB::class_exists("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	OVScriptUtilityFunctions::register_functions();
	// A script's parse state asks the file system whether the script is remapped.
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
}

// glibc hands the top of its heap back to the system when a release frees enough of it there, and
// the next pass pays for faulting those pages in again, whichever side's blocks ended the heap: both
// sides keep their pages while they run (a large program's tree passes the engine's own limit), and
// the engine's heap policy is set back after.
class BenchKeepHeap {
public:
	BenchKeepHeap() {
#ifdef __GLIBC__
		mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
		mallopt(M_MMAP_THRESHOLD, HeapPolicy::MAP_THRESHOLD);
#endif
	}
	~BenchKeepHeap() {
#ifdef __GLIBC__
		mallopt(M_TRIM_THRESHOLD, HeapPolicy::TRIM_THRESHOLD);
		mallopt(M_MMAP_THRESHOLD, HeapPolicy::MAP_THRESHOLD);
#endif
	}
};

// One typed function of about fifteen lines, numbered so that every name is new.
static std::string bench_analyzer_function(int p_index, bool p_lua) {
	const std::string n = std::to_string(p_index);
	std::string code;
	if (!p_lua) {
		code += "func compute_" + n + "(a: int, b: int) -> float:\n";
		code += "\tvar value := a + b * 2 - (a % 3)\n";
		code += "\tvar label := \"hello world, plain\"\n";
		code += "\tif value > 10 and a != b:\n";
		code += "\t\tvalue = value - 1\n";
		code += "\telse:\n";
		code += "\t\tvalue = value + 1\n";
		code += "\tvar sum := 0.0\n";
		code += "\tfor i in range(10):\n";
		code += "\t\tsum += items[i] * 0.5\n";
		code += "\tprint(label, value, {\"k\": a, \"n\": [1, 2, 3]})\n";
		code += "\treturn sum + value\n";
		code += "\n";
	} else {
		code += "function compute_" + n + "(a, b)\n";
		code += "\tlocal value = a + b * 2 - (a % 3)\n";
		code += "\tlocal label = \"hello world, plain\"\n";
		code += "\tif value > 10 and a ~= b then\n";
		code += "\t\tvalue = value - 1\n";
		code += "\telse\n";
		code += "\t\tvalue = value + 1\n";
		code += "\tend\n";
		code += "\tlocal sum = 0.0\n";
		code += "\tfor i = 0, 9 do\n";
		code += "\t\tsum = sum + items[i] * 0.5\n";
		code += "\tend\n";
		code += "\tprint(label, value, {k = a, n = {1, 2, 3}})\n";
		code += "\treturn sum + value\n";
		code += "end\n";
	}
	return code;
}

static const BenchOVScriptProgram &bench_analyzer_program(int64_t p_lines, bool p_lua) {
	static std::map<std::pair<int64_t, bool>, BenchOVScriptProgram> cache;
	const auto key = std::make_pair(p_lines, p_lua);
	auto found = cache.find(key);
	if (found != cache.end()) {
		return found->second;
	}
	BenchOVScriptProgram &program = cache[key];
	if (!p_lua) {
		program.utf8 = "var items: Array[float] = []\n\n";
		program.lines = 2;
	}
	bench_ovscript_fill(program, p_lines, [&](int p_index) { return bench_analyzer_function(p_index, p_lua); });
	return program;
}

static void BM_OVScriptParseAndAnalyze(benchmark::State &p_state) {
	bench_analyzer_setup();
	const BenchOVScriptProgram &program = bench_analyzer_program(p_state.range(0), false);
	const BenchKeepHeap keep_heap;
	for (auto _ : p_state) {
		OVScriptParser parser;
		parser.parse(program.text, "res://bench.ov", false);
		OVScriptAnalyzer analyzer(&parser);
		if (analyzer.analyze() != OK) {
			p_state.SkipWithError(parser.get_errors().front()->get().message.utf8().get_data());
			break;
		}
		benchmark::DoNotOptimize(parser.get_tree());
	}
	bench_ovscript_per_line(p_state, program.lines);
}
BENCHMARK(BM_OVScriptParseAndAnalyze)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The analysis alone (the parse and the tree's release are not timed).
static void BM_OVScriptAnalyzeOnly(benchmark::State &p_state) {
	bench_analyzer_setup();
	const BenchOVScriptProgram &program = bench_analyzer_program(p_state.range(0), false);
	const BenchKeepHeap keep_heap;
	for (auto _ : p_state) {
		p_state.PauseTiming();
		OVScriptParser *parser = memnew(OVScriptParser);
		parser->parse(program.text, "res://bench.ov", false);
		p_state.ResumeTiming();
		OVScriptAnalyzer analyzer(parser);
		benchmark::DoNotOptimize(analyzer.analyze());
		p_state.PauseTiming();
		memdelete(parser);
		p_state.ResumeTiming();
	}
	bench_ovscript_per_line(p_state, program.lines);
}
BENCHMARK(BM_OVScriptAnalyzeOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

// The parse alone, so that the analysis's share of the time shows.
static void BM_OVScriptParseTypedProgram(benchmark::State &p_state) {
	const BenchOVScriptProgram &program = bench_analyzer_program(p_state.range(0), false);
	const BenchKeepHeap keep_heap;
	for (auto _ : p_state) {
		OVScriptParser parser;
		parser.parse(program.text, "res://bench.ov", false);
		benchmark::DoNotOptimize(parser.get_tree());
	}
	bench_ovscript_per_line(p_state, program.lines);
}
BENCHMARK(BM_OVScriptParseTypedProgram)->Arg(10000)->Unit(benchmark::kMillisecond);

#ifdef ORVID_BENCH_LUA
static void BM_LuaCompileTypedProgram(benchmark::State &p_state) {
	const BenchOVScriptProgram &program = bench_analyzer_program(p_state.range(0), true);
	const BenchKeepHeap keep_heap;
	for (auto _ : p_state) {
		lua_State *L = luaL_newstate();
		if (luaL_loadbuffer(L, program.utf8.data(), program.utf8.size(), "bench") != LUA_OK) {
			p_state.SkipWithError(lua_tostring(L, -1));
			lua_close(L);
			break;
		}
		lua_close(L);
	}
	bench_ovscript_per_line(p_state, program.lines);
}
BENCHMARK(BM_LuaCompileTypedProgram)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

// Scripts in chains of ten, each extending the one before and calling its function.
static void BM_OVScriptAnalyzeInheritanceChains(benchmark::State &p_state) {
	bench_analyzer_setup();
	const int script_count = (int)p_state.range(0);
	constexpr int chain_length = 10;
	OVScriptMemoryCache cache;
	OVScriptCache::set_backend(&cache);
	std::vector<String> paths;
	for (int i = 0; i < script_count; i++) {
		const int chain = i / chain_length;
		const int level = i % chain_length;
		const std::string path = "res://chain" + std::to_string(chain) + "_" + std::to_string(level) + ".ov";
		std::string source;
		if (level == 0) {
			source = "extends RefCounted\nfunc value_0() -> int:\n\treturn 0\n";
		} else {
			const std::string l = std::to_string(level);
			source = "extends \"res://chain" + std::to_string(chain) + "_" + std::to_string(level - 1) + ".ov\"\n";
			source += "var level_" + l + ": int = " + l + "\n";
			source += "func value_" + l + "() -> int:\n\treturn level_" + l + " + value_" + std::to_string(level - 1) + "()\n";
		}
		paths.push_back(String(path.c_str()));
		cache.sources[paths.back()] = String(source.c_str());
	}
	const BenchKeepHeap keep_heap;
	for (auto _ : p_state) {
		// Every pass starts from sources, as a project opened afresh.
		for (KeyValue<String, Ref<OVScriptParserRef>> &state : cache.states) {
			state.value->clear();
		}
		cache.states.clear();
		// The last script of each chain first: it raises the rest of its chain as it needs them.
		for (int i = script_count - 1; i >= 0; i--) {
			Error err = OK;
			cache.get_parser(paths[i], OVScriptParserRef::BODY_RESOLVED, err, String());
			if (err != OK) {
				p_state.SkipWithError("a script of the chains failed to analyze");
				break;
			}
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * script_count);
	p_state.counters["us/script"] = benchmark::Counter(double(p_state.iterations() * script_count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
	cache.clear();
	OVScriptCache::set_backend(nullptr);
}
BENCHMARK(BM_OVScriptAnalyzeInheritanceChains)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// One function of 10,000 calls of built-in methods on typed values.
static void BM_OVScriptAnalyzeBuiltinMethodCalls(benchmark::State &p_state) {
	bench_analyzer_setup();
	static const char *calls[] = {
		"\tr += v.rotated(r).length()\n",
		"\tr += s.length()\n",
		"\tr += a.size()\n",
		"\tr += v.dot(Vector2(r, 1.0))\n",
		"\tr += s.find(\"x\")\n",
	};
	std::string source = "func f(v: Vector2, s: String, a: Array) -> float:\n\tvar r := 0.0\n";
	for (int i = 0; i < 10000; i++) {
		source += calls[i % 5];
	}
	source += "\treturn r\n";
	const String text = String(source.c_str());
	const BenchKeepHeap keep_heap;
	for (auto _ : p_state) {
		OVScriptParser parser;
		parser.parse(text, "res://calls.ov", false);
		OVScriptAnalyzer analyzer(&parser);
		if (analyzer.analyze() != OK) {
			p_state.SkipWithError(parser.get_errors().front()->get().message.utf8().get_data());
			break;
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * 10000);
	p_state.counters["ns/call"] = benchmark::Counter(double(p_state.iterations() * 10000), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_OVScriptAnalyzeBuiltinMethodCalls)->Unit(benchmark::kMillisecond);
