// Interned names against the plain way of interning: std::string keys in a std::unordered_map behind
// a std::mutex, each entry with an atomic count that a handle takes and drops like a name does.
//
// "Lookup" makes a name from the text of one of 4,096 names that are kept alive, then drops it: the
// common case of code that names a method or property it knows. "Fresh" makes and drops a name nobody
// else holds, so every round creates and frees a record (ours only: the baseline never frees).
// "Compare" tests two names for equality: one pointer comparison for both interning schemes, shown
// beside std::string equality of the same texts. Each case runs on 1 and on 8 threads; the names
// table has one lock, as has the baseline. A table of ratios (ours / baseline per operation, below 1
// is faster) is printed at exit.
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

static constexpr int BENCH_STRING_NAME_TEXTS = 4096;

struct BenchStringNameTexts {
	std::vector<std::string> std_texts;
	std::vector<String> strings;
	std::vector<StringName> held;
	// Two sequences of equal texts held as separately made names, so equal pairs are not the same object.
	std::vector<StringName> left;
	std::vector<StringName> right;
	std::vector<std::string> std_left;
	std::vector<std::string> std_right;
};

static const BenchStringNameTexts &bench_string_name_texts() {
	static const BenchStringNameTexts texts = [] {
		BenchStringNameTexts t;
		for (int i = 0; i < BENCH_STRING_NAME_TEXTS; i++) {
			// Short enough for std::string's inline buffer, like most engine names.
			t.std_texts.push_back("prop_" + std::to_string(i * 7919));
			t.strings.push_back(String(t.std_texts.back().c_str()));
			t.held.push_back(StringName(t.std_texts.back().c_str()));
		}
		for (int i = 0; i < BENCH_STRING_NAME_TEXTS; i++) {
			// Every other pair is equal; the unequal ones share their prefix.
			const int j = (i & 1) ? i : (i + 1) % BENCH_STRING_NAME_TEXTS;
			t.left.push_back(StringName(t.strings[i]));
			t.right.push_back(StringName(t.strings[j]));
			t.std_left.push_back(t.std_texts[i]);
			t.std_right.push_back(t.std_texts[j]);
		}
		return t;
	}();
	return texts;
}

/* The baseline interning scheme. */

struct BenchStdInterned {
	std::string text;
	std::atomic<uint32_t> refcount { 0 };
};

class BenchStdInternTable {
	std::mutex mutex;
	std::unordered_map<std::string, BenchStdInterned *> table;

public:
	BenchStdInterned *intern(const std::string &p_text) {
		std::lock_guard<std::mutex> lock(mutex);
		auto found = table.find(p_text);
		BenchStdInterned *entry;
		if (found != table.end()) {
			entry = found->second;
		} else {
			entry = new BenchStdInterned;
			entry->text = p_text;
			table.emplace(p_text, entry);
		}
		entry->refcount.fetch_add(1, std::memory_order_relaxed);
		return entry;
	}

	static void release(BenchStdInterned *p_entry) {
		p_entry->refcount.fetch_sub(1, std::memory_order_acq_rel);
	}
};

struct BenchStdInternFixture {
	BenchStdInternTable table;
	std::vector<BenchStdInterned *> left;
	std::vector<BenchStdInterned *> right;
};

static BenchStdInternFixture &bench_std_intern_fixture() {
	static BenchStdInternFixture fixture;
	static const bool filled = [] {
		const BenchStringNameTexts &texts = bench_string_name_texts();
		for (int i = 0; i < BENCH_STRING_NAME_TEXTS; i++) {
			fixture.left.push_back(fixture.table.intern(texts.std_left[i]));
			fixture.right.push_back(fixture.table.intern(texts.std_right[i]));
		}
		return true;
	}();
	(void)filled;
	return fixture;
}

/* Results: row -> scheme -> nanoseconds per operation on one thread, from the best run. */

struct BenchStringNameResults {
	std::mutex mutex;
	std::map<std::string, std::map<std::string, double>> rows;

	~BenchStringNameResults() {
		if (rows.empty()) {
			return;
		}
		printf("\nStringName ratios (time per operation on each thread, ours / baseline; below 1 is faster):\n");
		printf("%-14s %12s %12s %12s %10s\n", "case", "StringName", "std intern", "std::string", "ratio");
		for (auto &[row, schemes] : rows) {
			// A scheme a row does not run shows as "-".
			auto cell = [&](const char *p_scheme) {
				char text[32];
				const double ns = schemes[p_scheme];
				snprintf(text, sizeof(text), ns > 0 ? "%.2fns" : "-", ns);
				return std::string(text);
			};
			const double ours = schemes["StringName"];
			const double theirs = schemes["std intern"];
			const std::string ratio = theirs > 0 ? std::to_string(ours / theirs).substr(0, 4) : "-";
			printf("%-14s %12s %12s %12s %10s\n", row.c_str(), cell("StringName").c_str(), cell("std intern").c_str(), cell("std::string").c_str(), ratio.c_str());
		}
	}
};

static BenchStringNameResults bench_string_name_results;

static void bench_string_name_record(benchmark::State &p_state, const char *p_row, const char *p_scheme, std::chrono::steady_clock::time_point p_start) {
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
	p_state.SetItemsProcessed(int64_t(p_state.iterations()));
	if (p_state.thread_index() != 0 || p_state.iterations() == 0) {
		return;
	}
	const std::string row = std::string(p_row) + "/" + std::to_string(p_state.threads()) + "t";
	const double ns = seconds * 1e9 / double(p_state.iterations());
	std::lock_guard<std::mutex> lock(bench_string_name_results.mutex);
	double &best = bench_string_name_results.rows[row][p_scheme];
	if (best == 0 || ns < best) {
		best = ns;
	}
}

/* Making a name whose text is already interned. */

static void BM_StringNameLookupFromCString(benchmark::State &p_state) {
	const BenchStringNameTexts &texts = bench_string_name_texts();
	size_t i = size_t(p_state.thread_index()) * 131;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		const StringName name(texts.std_texts[i % BENCH_STRING_NAME_TEXTS].c_str());
		benchmark::DoNotOptimize(name);
		i++;
	}
	bench_string_name_record(p_state, "lookup cstr", "StringName", start);
}
BENCHMARK(BM_StringNameLookupFromCString)->Threads(1)->Threads(8)->UseRealTime();

static void BM_StringNameLookupFromString(benchmark::State &p_state) {
	const BenchStringNameTexts &texts = bench_string_name_texts();
	size_t i = size_t(p_state.thread_index()) * 131;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		const StringName name(texts.strings[i % BENCH_STRING_NAME_TEXTS]);
		benchmark::DoNotOptimize(name);
		i++;
	}
	bench_string_name_record(p_state, "lookup String", "StringName", start);
}
BENCHMARK(BM_StringNameLookupFromString)->Threads(1)->Threads(8)->UseRealTime();

static void BM_StdInternLookup(benchmark::State &p_state) {
	const BenchStringNameTexts &texts = bench_string_name_texts();
	BenchStdInternFixture &fixture = bench_std_intern_fixture();
	size_t i = size_t(p_state.thread_index()) * 131;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		// The text arrives as a C string, as it does for names made from literals.
		BenchStdInterned *entry = fixture.table.intern(std::string(texts.std_texts[i % BENCH_STRING_NAME_TEXTS].c_str()));
		benchmark::DoNotOptimize(entry);
		BenchStdInternTable::release(entry);
		i++;
	}
	bench_string_name_record(p_state, "lookup cstr", "std intern", start);
	bench_string_name_record(p_state, "lookup String", "std intern", start);
}
BENCHMARK(BM_StdInternLookup)->Threads(1)->Threads(8)->UseRealTime();

/* Making and dropping a name nobody else holds: a record is created and freed each time. */

static void BM_StringNameFresh(benchmark::State &p_state) {
	bench_string_name_texts();
	// Texts of this thread only, so each round really creates its record.
	std::vector<std::string> own;
	for (int i = 0; i < 256; i++) {
		own.push_back("fresh_" + std::to_string(p_state.thread_index()) + "_" + std::to_string(i));
	}
	size_t i = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		const StringName name(own[i & 255].c_str());
		benchmark::DoNotOptimize(name);
		i++;
	}
	bench_string_name_record(p_state, "fresh", "StringName", start);
}
BENCHMARK(BM_StringNameFresh)->Threads(1)->Threads(8)->UseRealTime();

/* Equality of two names. */

static void BM_StringNameCompare(benchmark::State &p_state) {
	const BenchStringNameTexts &texts = bench_string_name_texts();
	size_t i = size_t(p_state.thread_index()) * 131;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		const size_t k = i % BENCH_STRING_NAME_TEXTS;
		benchmark::DoNotOptimize(texts.left[k] == texts.right[k]);
		i++;
	}
	bench_string_name_record(p_state, "compare", "StringName", start);
}
BENCHMARK(BM_StringNameCompare)->Threads(1)->Threads(8)->UseRealTime();

static void BM_StdInternCompare(benchmark::State &p_state) {
	const BenchStdInternFixture &fixture = bench_std_intern_fixture();
	size_t i = size_t(p_state.thread_index()) * 131;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		const size_t k = i % BENCH_STRING_NAME_TEXTS;
		benchmark::DoNotOptimize(fixture.left[k] == fixture.right[k]);
		i++;
	}
	bench_string_name_record(p_state, "compare", "std intern", start);
}
BENCHMARK(BM_StdInternCompare)->Threads(1)->Threads(8)->UseRealTime();

static void BM_StdStringCompare(benchmark::State &p_state) {
	const BenchStringNameTexts &texts = bench_string_name_texts();
	size_t i = size_t(p_state.thread_index()) * 131;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		const size_t k = i % BENCH_STRING_NAME_TEXTS;
		benchmark::DoNotOptimize(texts.std_left[k] == texts.std_right[k]);
		i++;
	}
	bench_string_name_record(p_state, "compare", "std::string", start);
}
BENCHMARK(BM_StdStringCompare)->Threads(1)->Threads(8)->UseRealTime();
