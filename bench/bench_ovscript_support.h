#pragma once

// What the script front end's benchmarks share: a generated program with its line count, and the
// counter that gives time per line.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <string>

struct BenchOVScriptProgram {
	std::string utf8;
	String text;
	int64_t lines = 0;
};

// Appends the functions p_function makes (numbered from 0) until the program has p_lines lines.
template <typename F>
void bench_ovscript_fill(BenchOVScriptProgram &r_program, int64_t p_lines, F p_function) {
	for (int i = 0; r_program.lines < p_lines; i++) {
		const std::string function = p_function(i);
		r_program.utf8 += function;
		for (char c : function) {
			r_program.lines += c == '\n';
		}
	}
	r_program.text = String::utf8(r_program.utf8.c_str(), (int64_t)r_program.utf8.size());
}

inline void bench_ovscript_per_line(benchmark::State &p_state, int64_t p_lines) {
	p_state.SetItemsProcessed(p_state.iterations() * p_lines);
	p_state.counters["ns/line"] = benchmark::Counter(double(p_state.iterations() * p_lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}
