#pragma once

// The best time per pass of each named benchmark over its runs (the pass least disturbed by other
// work on the machine), and the ratios of named pairs printed when the table is destroyed at exit.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct BenchBestTimes {
	std::map<std::string, double> nanoseconds;
	std::vector<std::pair<std::string, std::string>> pairs;

	explicit BenchBestTimes(std::vector<std::pair<std::string, std::string>> p_pairs) :
			pairs(std::move(p_pairs)) {}

	~BenchBestTimes() {
		for (const auto &pair : pairs) {
			if (nanoseconds.count(pair.first) && nanoseconds.count(pair.second) && nanoseconds[pair.second] > 0) {
				printf("ratio %-26s / %-26s = %.3f\n", pair.first.c_str(), pair.second.c_str(), nanoseconds[pair.first] / nanoseconds[pair.second]);
			}
		}
	}

	// Times every pass of the loop and keeps the best under the name.
	template <typename F>
	void run(benchmark::State &state, const std::string &p_name, int64_t p_bytes, F p_pass) {
		double best = 0;
		for (auto _ : state) {
			const auto start = std::chrono::steady_clock::now();
			benchmark::DoNotOptimize(p_pass());
			const double ns = (double)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
			if (best == 0 || ns < best) {
				best = ns;
			}
		}
		auto found = nanoseconds.find(p_name);
		if (found == nanoseconds.end() || best < found->second) {
			nanoseconds[p_name] = best;
		}
		state.SetBytesProcessed((int64_t)state.iterations() * p_bytes);
	}

	// Like run(), for passes that time themselves (work done in another process, say): each pass
	// returns its own nanoseconds, negative when it failed, which stops the benchmark with an error.
	template <typename F>
	void run_measured(benchmark::State &state, const std::string &p_name, F p_pass) {
		double best = 0;
		for (auto _ : state) {
			const double ns = p_pass();
			if (ns < 0) {
				state.SkipWithError("a pass failed");
				return;
			}
			state.SetIterationTime(ns / 1e9);
			if (best == 0 || ns < best) {
				best = ns;
			}
		}
		auto found = nanoseconds.find(p_name);
		if (found == nanoseconds.end() || best < found->second) {
			nanoseconds[p_name] = best;
		}
	}
};
