// String operations on 2^20 code points of mixed text (ASCII words with accented Latin, Greek,
// Cyrillic, CJK and emoji): String::find against std::u32string::find, and String::to_upper
// against ICU's u_strToUpper. items_per_second counts code points. At exit the time ratios of
// each pair are printed (Orvid / reference: below 1 means Orvid is faster).
//
// The two sides of to_upper do not do the same work: ICU maps UTF-16 with full, context-aware
// case mapping (U+00DF becomes "SS"), Orvid maps UTF-32 one code point to one.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#ifdef ORVID_BENCH_ICU
#include <unicode/ustring.h>
#endif

static const std::u32string &bench_ops_text() {
	static const std::u32string text = [] {
		const char32_t *pieces[] = { U"The ", U"Quick ", U"brown ", U"fox ", U"Caf\u00E9 ", U"na\u00EFve ", U"Stra\u00DFe ",
			U"\u03BB\u03CC\u03B3\u03BF\u03C2 ", U"\u041F\u0440\u0438\u0432\u0435\u0442 ", U"\u65E5\u672C\u8A9E ", U"\U0001F600 ",
			U"jumps ", U"over ", U"\u00FCber ", U"lazy ", U"dog.\n" };
		std::u32string out;
		uint32_t state = 7;
		while (out.size() < (1 << 20)) {
			state = state * 1103515245u + 12345u;
			out += pieces[(state >> 16) % (sizeof(pieces) / sizeof(pieces[0]))];
		}
		// The needle of the find benchmarks occurs once, at the very end.
		out += U"needle in the haystack";
		return out;
	}();
	return text;
}

static const char32_t *const BENCH_OPS_NEEDLE = U"needle in the haystack";

// Nanoseconds per iteration of the last run of each benchmark, for the ratios printed at exit.
struct BenchOpsRatios {
	std::map<std::string, double> ns_per_iteration;

	~BenchOpsRatios() {
		const char *pairs[][2] = {
			{ "find/Orvid", "find/StdU32String" },
			{ "to_upper/Orvid", "to_upper/IcuStrToUpper" },
		};
		for (const auto &pair : pairs) {
			const auto a = ns_per_iteration.find(pair[0]);
			const auto b = ns_per_iteration.find(pair[1]);
			if (a != ns_per_iteration.end() && b != ns_per_iteration.end() && b->second > 0) {
				printf("ratio %s / %s = %.3f\n", pair[0], pair[1], a->second / b->second);
			}
		}
	}
};
static BenchOpsRatios bench_ops_ratios;

// Times the benchmark loop and records the result under p_name.
template <typename F>
static void bench_ops_run(benchmark::State &state, const char *p_name, int64_t p_items, F p_body) {
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		p_body();
	}
	const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
	if (state.iterations() > 0) {
		bench_ops_ratios.ns_per_iteration[p_name] = ns / (double)state.iterations();
	}
	state.SetItemsProcessed((int64_t)state.iterations() * p_items);
}

static void BM_Find_Orvid(benchmark::State &state) {
	const std::u32string &text = bench_ops_text();
	const String s = text.c_str();
	const String needle = BENCH_OPS_NEEDLE;
	if (s.find(needle) != (int)text.find(BENCH_OPS_NEEDLE)) {
		state.SkipWithError("find disagrees with std::u32string::find");
		return;
	}
	bench_ops_run(state, "find/Orvid", (int64_t)text.size(), [&] { benchmark::DoNotOptimize(s.find(needle)); });
}
BENCHMARK(BM_Find_Orvid);

static void BM_Find_StdU32String(benchmark::State &state) {
	const std::u32string &text = bench_ops_text();
	const std::u32string needle = BENCH_OPS_NEEDLE;
	bench_ops_run(state, "find/StdU32String", (int64_t)text.size(), [&] { benchmark::DoNotOptimize(text.find(needle)); });
}
BENCHMARK(BM_Find_StdU32String);

static void BM_ToUpper_Orvid(benchmark::State &state) {
	const std::u32string &text = bench_ops_text();
	const String s = text.c_str();
	bench_ops_run(state, "to_upper/Orvid", (int64_t)text.size(), [&] {
		String upper = s.to_upper();
		benchmark::DoNotOptimize(upper.ptr());
	});
}
BENCHMARK(BM_ToUpper_Orvid);

#ifdef ORVID_BENCH_ICU
static void BM_ToUpper_IcuStrToUpper(benchmark::State &state) {
	const std::u32string &text = bench_ops_text();
	const Char16String utf16 = String(text.c_str()).utf16();
	const int32_t length = (int32_t)utf16.length();
	// Full case mapping can lengthen the text; the output buffer is allocated per call, as
	// to_upper allocates its result.
	const int32_t capacity = length * 3;
	bench_ops_run(state, "to_upper/IcuStrToUpper", (int64_t)text.size(), [&] {
		std::unique_ptr<UChar[]> upper(new UChar[(size_t)capacity]);
		UErrorCode err = U_ZERO_ERROR;
		const int32_t written = u_strToUpper(upper.get(), capacity, utf16.get_data(), length, "en", &err);
		benchmark::DoNotOptimize(written);
		benchmark::DoNotOptimize(upper.get());
	});
}
BENCHMARK(BM_ToUpper_IcuStrToUpper);
#endif
