// Hashing, comparing and reading values as native numbers over a mix of key types, against std::variant
// holding the same kinds of values (hashed with absl::Hash where it is installed, otherwise with std::hash of
// each alternative). Keys are what hash maps keyed by values see most: integers, floats, texts, names, small
// vectors, handles and short byte arrays. A table of ratios (ours / std) is printed at exit.
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#ifdef ORVID_BENCH_ABSL
#include <absl/hash/hash.h>
#endif

static constexpr size_t BENCH_VARIANT_HASH_COUNT = 4096;

struct BenchVariantHashVector2 {
	float x = 0;
	float y = 0;
	bool operator==(const BenchVariantHashVector2 &p_other) const { return x == p_other.x && y == p_other.y; }
};

using BenchVariantHashStdValue = std::variant<int64_t, double, std::shared_ptr<const std::u32string>, const std::u32string *, BenchVariantHashVector2, std::shared_ptr<const std::vector<uint8_t>>>;

static bool bench_variant_hash_std_equal(const BenchVariantHashStdValue &p_a, const BenchVariantHashStdValue &p_b) {
	if (p_a.index() != p_b.index()) {
		return false;
	}
	switch (p_a.index()) {
		case 2:
			return *std::get<2>(p_a) == *std::get<2>(p_b);
		case 5:
			return *std::get<5>(p_a) == *std::get<5>(p_b);
		default:
			return p_a == p_b;
	}
}

static size_t bench_variant_hash_std_hash(const BenchVariantHashStdValue &p_value) {
#ifdef ORVID_BENCH_ABSL
	switch (p_value.index()) {
		case 0:
			return absl::Hash<int64_t>()(std::get<0>(p_value));
		case 1:
			return absl::Hash<double>()(std::get<1>(p_value));
		case 2:
			return absl::Hash<std::u32string>()(*std::get<2>(p_value));
		case 3:
			return absl::Hash<const void *>()(std::get<3>(p_value));
		case 4:
			return absl::HashOf(std::get<4>(p_value).x, std::get<4>(p_value).y);
		default:
			return absl::Hash<std::vector<uint8_t>>()(*std::get<5>(p_value));
	}
#else
	switch (p_value.index()) {
		case 0:
			return std::hash<int64_t>()(std::get<0>(p_value));
		case 1:
			return std::hash<double>()(std::get<1>(p_value));
		case 2:
			return std::hash<std::u32string>()(*std::get<2>(p_value));
		case 3:
			return std::hash<const void *>()(std::get<3>(p_value));
		case 4:
			return std::hash<float>()(std::get<4>(p_value).x) * 31 + std::hash<float>()(std::get<4>(p_value).y);
		default: {
			const std::vector<uint8_t> &bytes = *std::get<5>(p_value);
			return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
		}
	}
#endif
}

// Six kinds in turn; the interned name is compared by identity on both sides.
struct BenchVariantHashSources {
	std::vector<Variant> ours;
	std::vector<BenchVariantHashStdValue> std_values;
	std::u32string interned = U"shared_name";

	BenchVariantHashSources() {
		for (size_t i = 0; i < BENCH_VARIANT_HASH_COUNT; i++) {
			const std::string digits = std::to_string(i);
			switch (i % 6) {
				case 0:
					ours.push_back(int64_t(i));
					std_values.push_back(int64_t(i));
					break;
				case 1:
					ours.push_back(double(i) * 0.5);
					std_values.push_back(double(i) * 0.5);
					break;
				case 2:
					ours.push_back(String("key_") + String(digits.c_str()));
					std_values.push_back(std::make_shared<const std::u32string>(U"key_" + std::u32string(digits.begin(), digits.end())));
					break;
				case 3:
					ours.push_back(StringName("shared_name"));
					std_values.push_back(&interned);
					break;
				case 4:
					ours.push_back(Vector2(float(i), 1.5f));
					std_values.push_back(BenchVariantHashVector2 { float(i), 1.5f });
					break;
				default: {
					PackedByteArray bytes;
					for (int b = 0; b < 16; b++) {
						bytes.push_back(uint8_t(i + b));
					}
					ours.push_back(bytes);
					std::vector<uint8_t> std_bytes(bytes.ptr(), bytes.ptr() + bytes.size());
					std_values.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(std_bytes)));
				} break;
			}
		}
	}
};

static BenchVariantHashSources &bench_variant_hash_sources() {
	static BenchVariantHashSources sources;
	return sources;
}

// Best nanoseconds per value of each case and side, printed as ratios at exit.
struct BenchVariantHashResults {
	std::map<std::string, std::map<std::string, double>> rows;

	~BenchVariantHashResults() {
		if (rows.empty()) {
			return;
		}
		printf("\n%-24s %12s %12s %10s\n", "Variant hash case", "ours ns", "std ns", "ours/std");
		for (const auto &[name, sides] : rows) {
			const auto ours = sides.find("Variant");
			const auto theirs = sides.find("std");
			if (ours == sides.end() || theirs == sides.end()) {
				continue;
			}
			printf("%-24s %12.2f %12.2f %10.2f\n", name.c_str(), ours->second, theirs->second, ours->second / theirs->second);
		}
	}
};

static BenchVariantHashResults bench_variant_hash_results;

static void bench_variant_hash_record(benchmark::State &p_state, const char *p_case, const char *p_side, double p_seconds) {
	const size_t values = size_t(p_state.iterations()) * BENCH_VARIANT_HASH_COUNT;
	p_state.SetItemsProcessed(int64_t(values));
	if (values == 0) {
		return;
	}
	const double ns = p_seconds * 1e9 / double(values);
	double &best = bench_variant_hash_results.rows[p_case][p_side];
	if (best == 0 || ns < best) {
		best = ns;
	}
}

template <typename F>
static void bench_variant_hash_timed(benchmark::State &p_state, const char *p_case, const char *p_side, F p_body) {
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		p_body();
	}
	bench_variant_hash_record(p_state, p_case, p_side, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

static void BM_VariantHash_Hash_Variant(benchmark::State &p_state) {
	const std::vector<Variant> &values = bench_variant_hash_sources().ours;
	bench_variant_hash_timed(p_state, "hash", "Variant", [&] {
		uint32_t sum = 0;
		for (const Variant &v : values) {
			sum += v.hash();
		}
		benchmark::DoNotOptimize(sum);
	});
}
BENCHMARK(BM_VariantHash_Hash_Variant);

static void BM_VariantHash_Hash_Std(benchmark::State &p_state) {
	const std::vector<BenchVariantHashStdValue> &values = bench_variant_hash_sources().std_values;
	bench_variant_hash_timed(p_state, "hash", "std", [&] {
		size_t sum = 0;
		for (const BenchVariantHashStdValue &v : values) {
			sum += bench_variant_hash_std_hash(v);
		}
		benchmark::DoNotOptimize(sum);
	});
}
BENCHMARK(BM_VariantHash_Hash_Std);

// Each value against its neighbour six places on: the same kind, a different value.
static void BM_VariantHash_Equal_Variant(benchmark::State &p_state) {
	const std::vector<Variant> &values = bench_variant_hash_sources().ours;
	bench_variant_hash_timed(p_state, "equal", "Variant", [&] {
		int equal = 0;
		for (size_t i = 0; i < values.size(); i++) {
			equal += values[i] == values[(i + 6) % values.size()];
		}
		benchmark::DoNotOptimize(equal);
	});
}
BENCHMARK(BM_VariantHash_Equal_Variant);

static void BM_VariantHash_Equal_Std(benchmark::State &p_state) {
	const std::vector<BenchVariantHashStdValue> &values = bench_variant_hash_sources().std_values;
	bench_variant_hash_timed(p_state, "equal", "std", [&] {
		int equal = 0;
		for (size_t i = 0; i < values.size(); i++) {
			equal += bench_variant_hash_std_equal(values[i], values[(i + 6) % values.size()]);
		}
		benchmark::DoNotOptimize(equal);
	});
}
BENCHMARK(BM_VariantHash_Equal_Std);

// Reading every value as a 64-bit integer: numbers convert, texts are parsed, the rest give 0.
static void BM_VariantHash_ToInt_Variant(benchmark::State &p_state) {
	const std::vector<Variant> &values = bench_variant_hash_sources().ours;
	bench_variant_hash_timed(p_state, "to int", "Variant", [&] {
		int64_t sum = 0;
		for (const Variant &v : values) {
			sum += int64_t(v);
		}
		benchmark::DoNotOptimize(sum);
	});
}
BENCHMARK(BM_VariantHash_ToInt_Variant);

static void BM_VariantHash_ToInt_Std(benchmark::State &p_state) {
	const std::vector<BenchVariantHashStdValue> &values = bench_variant_hash_sources().std_values;
	bench_variant_hash_timed(p_state, "to int", "std", [&] {
		int64_t sum = 0;
		for (const BenchVariantHashStdValue &v : values) {
			switch (v.index()) {
				case 0:
					sum += std::get<0>(v);
					break;
				case 1:
					sum += int64_t(std::get<1>(v));
					break;
				case 2: {
					// The same lenient reading: digits only, others skipped.
					int64_t n = 0;
					for (const char32_t c : *std::get<2>(v)) {
						if (c >= '0' && c <= '9') {
							n = n * 10 + (c - '0');
						}
					}
					sum += n;
				} break;
				default:
					break;
			}
		}
		benchmark::DoNotOptimize(sum);
	});
}
BENCHMARK(BM_VariantHash_ToInt_Std);
