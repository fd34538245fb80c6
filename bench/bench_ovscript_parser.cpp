// The OVScript front end: tokenizer throughput on ASCII and on non-ASCII source, and whole parses
// of generated programs from 1,000 to 100,000 lines, so that the time per line shows whether parsing
// stays linear. Lua's compiler (luaL_loadbuffer compiles without running) reads an equivalent
// program, the same functions written in Lua, beside it.

#include "bench/bench_ovscript_support.h"
#include "core/string/ustring.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_tokenizer.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#ifdef ORVID_BENCH_LUA
#include <lua.hpp>
#endif

enum BenchOVScriptLanguage {
	BENCH_OVSCRIPT,
	BENCH_LUA,
};

// One function of about twelve lines, numbered so that every name is new. p_unicode writes the
// locals and the strings in other scripts, as a game with translated names might.
static std::string bench_ovscript_function(int p_index, BenchOVScriptLanguage p_language, bool p_unicode) {
	const std::string n = std::to_string(p_index);
	const std::string x = p_unicode ? "значение" : "value";
	const std::string text = p_unicode ? "\"héllo wörld ✓ 世界\"" : "\"hello world, plain\"";
	std::string code;
	if (p_language == BENCH_OVSCRIPT) {
		code += "func compute_" + n + "(a, b: int) -> int:\n";
		code += "\tvar " + x + " := a + b * 2 - (a % 3)\n";
		code += "\tvar label = " + text + "\n";
		code += "\tif " + x + " > 10 and a != b:\n";
		code += "\t\t" + x + " = " + x + " - 1\n";
		code += "\telse:\n";
		code += "\t\t" + x + " = " + x + " + 1\n";
		code += "\tfor i in range(10):\n";
		code += "\t\t" + x + " += items[i] * 0.5\n";
		code += "\tprint(label, " + x + ", {\"k\": a, \"n\": [1, 2, 3]})\n";
		code += "\treturn " + x + "\n";
		code += "\n";
	} else {
		code += "function compute_" + n + "(a, b)\n";
		code += "\tlocal " + x + " = a + b * 2 - (a % 3)\n";
		code += "\tlocal label = " + text + "\n";
		code += "\tif " + x + " > 10 and a ~= b then\n";
		code += "\t\t" + x + " = " + x + " - 1\n";
		code += "\telse\n";
		code += "\t\t" + x + " = " + x + " + 1\n";
		code += "\tend\n";
		code += "\tfor i = 0, 9 do\n";
		code += "\t\t" + x + " = " + x + " + items[i] * 0.5\n";
		code += "\tend\n";
		code += "\tprint(label, " + x + ", {k = a, n = {1, 2, 3}})\n";
		code += "\treturn " + x + "\n";
		code += "end\n";
	}
	return code;
}

// Programs of at least p_lines lines, built once per shape.
static const BenchOVScriptProgram &bench_ovscript_program(int64_t p_lines, BenchOVScriptLanguage p_language, bool p_unicode) {
	static std::map<std::tuple<int64_t, int, bool>, BenchOVScriptProgram> cache;
	const auto key = std::make_tuple(p_lines, int(p_language), p_unicode);
	auto found = cache.find(key);
	if (found != cache.end()) {
		return found->second;
	}
	BenchOVScriptProgram &program = cache[key];
	// Lua programs are Lua functions, which the "items" and "print" globals need not exist for.
	bench_ovscript_fill(program, p_lines, [&](int p_index) { return bench_ovscript_function(p_index, p_language, p_unicode); });
	return program;
}

static void bench_ovscript_tokenize(benchmark::State &p_state, bool p_unicode) {
	const BenchOVScriptProgram &program = bench_ovscript_program(p_state.range(0), BENCH_OVSCRIPT, p_unicode);
	int64_t tokens = 0;
	for (auto _ : p_state) {
		OVScriptTokenizerText tokenizer;
		tokenizer.set_source_code(program.text);
		for (;;) {
			const OVScriptTokenizer::Token token = tokenizer.scan();
			tokens++;
			if (token.type == OVScriptTokenizer::Token::TK_EOF) {
				break;
			}
		}
	}
	p_state.SetBytesProcessed(p_state.iterations() * int64_t(program.utf8.size()));
	p_state.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}

static void BM_OVScriptTokenize_ASCII(benchmark::State &p_state) {
	bench_ovscript_tokenize(p_state, false);
}

static void BM_OVScriptTokenize_Unicode(benchmark::State &p_state) {
	bench_ovscript_tokenize(p_state, true);
}

static void BM_OVScriptParse(benchmark::State &p_state) {
	const BenchOVScriptProgram &program = bench_ovscript_program(p_state.range(0), BENCH_OVSCRIPT, false);
	for (auto _ : p_state) {
		OVScriptParser parser;
		const Error err = parser.parse(program.text, "res://bench.ov", false);
		if (err != OK) {
			p_state.SkipWithError("the generated program does not parse");
			break;
		}
		benchmark::DoNotOptimize(parser.get_tree());
	}
	p_state.SetBytesProcessed(p_state.iterations() * int64_t(program.utf8.size()));
	bench_ovscript_per_line(p_state, program.lines);
}

// The runtime reads script files as UTF-8: decoding them is part of loading a script.
static void BM_OVScriptDecodeAndParse(benchmark::State &p_state) {
	const BenchOVScriptProgram &program = bench_ovscript_program(p_state.range(0), BENCH_OVSCRIPT, false);
	for (auto _ : p_state) {
		OVScriptParser parser;
		parser.parse(String::utf8(program.utf8.c_str(), (int64_t)program.utf8.size()), "res://bench.ov", false);
		benchmark::DoNotOptimize(parser.get_tree());
	}
	p_state.SetBytesProcessed(p_state.iterations() * int64_t(program.utf8.size()));
	bench_ovscript_per_line(p_state, program.lines);
}

#ifdef ORVID_BENCH_LUA
static void BM_LuaCompile(benchmark::State &p_state) {
	const BenchOVScriptProgram &program = bench_ovscript_program(p_state.range(0), BENCH_LUA, false);
	for (auto _ : p_state) {
		lua_State *L = luaL_newstate();
		if (luaL_loadbuffer(L, program.utf8.data(), program.utf8.size(), "bench") != LUA_OK) {
			p_state.SkipWithError(lua_tostring(L, -1));
			lua_close(L);
			break;
		}
		lua_close(L);
	}
	p_state.SetBytesProcessed(p_state.iterations() * int64_t(program.utf8.size()));
	bench_ovscript_per_line(p_state, program.lines);
}
BENCHMARK(BM_LuaCompile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_OVScriptTokenize_ASCII)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OVScriptTokenize_Unicode)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OVScriptParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OVScriptDecodeAndParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
