// Splitting 1 MB of mixed text (ASCII, accented Latin, Greek, CJK and emoji fields, some empty)
// with String::split against a straightforward std::u32string split (find, then construct each
// piece). Both keep empty pieces and build a vector of pieces. At exit the ratio of each pair's
// time per split is printed (below 1 means String is faster).

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

static const String &bench_split_text() {
	static const String text = [] {
		const char *fields[] = { "alpha", "caf\xC3\xA9", "na\xC3\xAFve", "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
			"\xF0\x9F\x98\x80", "12.5", "a longer field with several words", "", "x" };
		const char *separators[] = { ",", ", ", ",", ",", ", " };
		std::string out;
		uint32_t state = 11;
		while (out.size() < (1 << 20)) {
			state = state * 1103515245u + 12345u;
			out += fields[(state >> 16) % (sizeof(fields) / sizeof(fields[0]))];
			out += separators[(state >> 8) % (sizeof(separators) / sizeof(separators[0]))];
		}
		return String::utf8(out.data(), (int64_t)out.size());
	}();
	return text;
}

static const std::u32string &bench_split_std_text() {
	static const std::u32string text(bench_split_text().get_data(), (size_t)bench_split_text().length());
	return text;
}

// The best time per split of each benchmark over its runs, for the ratios printed at exit; the
// best run is the one least disturbed by other work on the machine.
struct BenchSplitTimes {
	std::map<std::string, double> nanoseconds;

	~BenchSplitTimes() {
		const char *pairs[][2] = {
			{ "split_comma_orvid", "split_comma_std" },
			{ "split_comma_space_orvid", "split_comma_space_std" },
			{ "split_spaces_orvid", "split_spaces_std" },
		};
		for (const auto &pair : pairs) {
			if (nanoseconds.count(pair[0]) && nanoseconds.count(pair[1]) && nanoseconds[pair[1]] > 0) {
				printf("ratio %-24s / %-24s = %.3f\n", pair[0], pair[1], nanoseconds[pair[0]] / nanoseconds[pair[1]]);
			}
		}
	}
};
static BenchSplitTimes bench_split_times;

template <typename F>
static void bench_split_run(benchmark::State &state, const char *p_name, F p_split) {
	const auto start = std::chrono::steady_clock::now();
	int64_t pieces = 0;
	for (auto _ : state) {
		pieces = p_split();
	}
	const auto elapsed = std::chrono::steady_clock::now() - start;
	const double per_split = (double)std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / (double)state.iterations();
	auto found = bench_split_times.nanoseconds.find(p_name);
	if (found == bench_split_times.nanoseconds.end() || per_split < found->second) {
		bench_split_times.nanoseconds[p_name] = per_split;
	}
	state.counters["pieces"] = (double)pieces;
	state.SetBytesProcessed((int64_t)state.iterations() * bench_split_text().length() * (int64_t)sizeof(char32_t));
}

static std::vector<std::u32string> bench_split_std(const std::u32string &p_text, const std::u32string &p_separator) {
	std::vector<std::u32string> out;
	size_t from = 0;
	while (true) {
		size_t end = p_text.find(p_separator, from);
		if (end == std::u32string::npos) {
			end = p_text.size();
		}
		out.emplace_back(p_text, from, end - from);
		if (end == p_text.size()) {
			break;
		}
		from = end + p_separator.size();
	}
	return out;
}

static void BM_SplitComma_Orvid(benchmark::State &state) {
	bench_split_run(state, "split_comma_orvid", [] {
		const Vector<String> pieces = bench_split_text().split(",");
		benchmark::DoNotOptimize(pieces.ptr());
		return (int64_t)pieces.size();
	});
}
BENCHMARK(BM_SplitComma_Orvid)->Unit(benchmark::kMillisecond);

static void BM_SplitComma_Std(benchmark::State &state) {
	bench_split_run(state, "split_comma_std", [] {
		const std::vector<std::u32string> pieces = bench_split_std(bench_split_std_text(), U",");
		benchmark::DoNotOptimize(pieces.data());
		return (int64_t)pieces.size();
	});
}
BENCHMARK(BM_SplitComma_Std)->Unit(benchmark::kMillisecond);

static void BM_SplitCommaSpace_Orvid(benchmark::State &state) {
	const String separator = ", ";
	bench_split_run(state, "split_comma_space_orvid", [&] {
		const Vector<String> pieces = bench_split_text().split(separator);
		benchmark::DoNotOptimize(pieces.ptr());
		return (int64_t)pieces.size();
	});
}
BENCHMARK(BM_SplitCommaSpace_Orvid)->Unit(benchmark::kMillisecond);

static void BM_SplitCommaSpace_Std(benchmark::State &state) {
	bench_split_run(state, "split_comma_space_std", [] {
		const std::vector<std::u32string> pieces = bench_split_std(bench_split_std_text(), U", ");
		benchmark::DoNotOptimize(pieces.data());
		return (int64_t)pieces.size();
	});
}
BENCHMARK(BM_SplitCommaSpace_Std)->Unit(benchmark::kMillisecond);

static void BM_SplitSpaces_Orvid(benchmark::State &state) {
	bench_split_run(state, "split_spaces_orvid", [] {
		const Vector<String> pieces = bench_split_text().split_spaces();
		benchmark::DoNotOptimize(pieces.ptr());
		return (int64_t)pieces.size();
	});
}
BENCHMARK(BM_SplitSpaces_Orvid)->Unit(benchmark::kMillisecond);

// Words: maximal runs of code points above the space.
static void BM_SplitSpaces_Std(benchmark::State &state) {
	bench_split_run(state, "split_spaces_std", [] {
		const std::u32string &text = bench_split_std_text();
		std::vector<std::u32string> pieces;
		size_t i = 0;
		while (i < text.size()) {
			while (i < text.size() && text[i] <= 0x20) {
				i++;
			}
			const size_t from = i;
			while (i < text.size() && text[i] > 0x20) {
				i++;
			}
			if (i > from) {
				pieces.emplace_back(text, from, i - from);
			}
		}
		benchmark::DoNotOptimize(pieces.data());
		return (int64_t)pieces.size();
	});
}
BENCHMARK(BM_SplitSpaces_Std)->Unit(benchmark::kMillisecond);
