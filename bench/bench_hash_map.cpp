// The hash maps against std::unordered_map and absl::flat_hash_map: insertion into an empty map,
// lookups that hit, lookups that miss, and erasure, at 1e3 and 1e6 entries, for integer keys and
// String keys. Every container gets the same keys in the same (shuffled) order. Integer keys use each
// container's own hash; String keys use the String hash everywhere, so the String rows compare the
// tables, not the hash functions. After the run a table of ratios (ours / theirs) is printed, from the
// best run of each case (run with --benchmark_repetitions to steady it on a busy machine).
#include "core/string/ustring.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef ORVID_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

struct BenchHashMapStringHash {
	size_t operator()(const String &p_key) const { return p_key.hash(); }
};

// The key sets: `keys` are inserted, `lookups` are the same keys shuffled, `misses` are absent keys.
template <typename K>
struct BenchHashMapKeys {
	std::vector<K> keys;
	std::vector<K> lookups;
	std::vector<K> misses;
};

static String bench_hash_map_random_text(std::mt19937 &p_rng) {
	static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_/.";
	const int length = 8 + int(p_rng() % 17);
	std::string text;
	for (int i = 0; i < length; i++) {
		text += alphabet[p_rng() % (sizeof(alphabet) - 1)];
	}
	return String(text.c_str());
}

template <typename K>
static const BenchHashMapKeys<K> &bench_hash_map_keys(size_t p_count) {
	static std::map<size_t, BenchHashMapKeys<K>> cache;
	auto found = cache.find(p_count);
	if (found != cache.end()) {
		return found->second;
	}
	BenchHashMapKeys<K> &set = cache[p_count];
	std::mt19937 rng(uint32_t(p_count) * 2654435761u);
	std::unordered_map<K, bool, std::conditional_t<std::is_same_v<K, String>, BenchHashMapStringHash, std::hash<K>>> seen;
	// Half of the generated keys are inserted, the other half only looked up.
	while (set.keys.size() < p_count || set.misses.size() < p_count) {
		K key;
		if constexpr (std::is_same_v<K, String>) {
			key = bench_hash_map_random_text(rng);
		} else {
			key = K(rng());
		}
		if (!seen.emplace(key, true).second) {
			continue;
		}
		if (set.keys.size() < p_count && (set.misses.size() >= p_count || (rng() & 1))) {
			set.keys.push_back(key);
		} else {
			set.misses.push_back(key);
		}
	}
	set.lookups = set.keys;
	std::shuffle(set.lookups.begin(), set.lookups.end(), rng);
	return set;
}

/* One adapter per container, so the benchmarks are written once. */

template <typename Map, typename K>
struct BenchOrvidAdapter {
	Map map;
	void insert(const K &p_key, int p_value) { map.insert(p_key, p_value); }
	const int *find(const K &p_key) const { return map.getptr(p_key); }
	void erase(const K &p_key) { map.erase(p_key); }
};

template <typename Map>
struct BenchStandardAdapter {
	Map map;
	void insert(const typename Map::key_type &p_key, int p_value) { map.insert_or_assign(p_key, p_value); }
	const int *find(const typename Map::key_type &p_key) const {
		auto it = map.find(p_key);
		return it == map.end() ? nullptr : &it->second;
	}
	void erase(const typename Map::key_type &p_key) { map.erase(p_key); }
};

template <typename K>
struct BenchOrvidHashMap : BenchOrvidAdapter<HashMap<K, int>, K> {
	static constexpr const char *NAME = "HashMap";
};

template <typename K>
struct BenchOrvidAHashMap : BenchOrvidAdapter<AHashMap<K, int>, K> {
	static constexpr const char *NAME = "AHashMap";
};

template <typename K>
using BenchStdHash = std::conditional_t<std::is_same_v<K, String>, BenchHashMapStringHash, std::hash<K>>;

template <typename K>
struct BenchStdUnorderedMap : BenchStandardAdapter<std::unordered_map<K, int, BenchStdHash<K>>> {
	static constexpr const char *NAME = "std";
};

#ifdef ORVID_BENCH_ABSL
template <typename K>
using BenchAbslHash = std::conditional_t<std::is_same_v<K, String>, BenchHashMapStringHash, absl::Hash<K>>;

// absl keeps its slots in one array; at 1e6 String keys it passes the size above which the C library
// maps a block afresh for each allocation (32 MiB), so every pass would fault its pages in again while
// our tables come back from the heap warm. Freed arrays of 1 MiB or more are kept here and handed out
// again for the same size, so both sides start each pass from memory already mapped.
struct BenchBlockCache {
	static constexpr size_t MIN_BYTES = 1024 * 1024;
	std::multimap<size_t, void *> blocks;

	void *take(size_t p_bytes) {
		auto found = blocks.find(p_bytes);
		if (found == blocks.end()) {
			return ::operator new(p_bytes);
		}
		void *block = found->second;
		blocks.erase(found);
		return block;
	}

	void give(void *p_block, size_t p_bytes) { blocks.emplace(p_bytes, p_block); }

	~BenchBlockCache() {
		for (const auto &[bytes, block] : blocks) {
			::operator delete(block);
		}
	}
};

static BenchBlockCache bench_block_cache;

template <typename T>
struct BenchReusingAllocator {
	using value_type = T;
	BenchReusingAllocator() = default;
	template <typename U>
	BenchReusingAllocator(const BenchReusingAllocator<U> &) {}

	T *allocate(size_t p_count) {
		const size_t bytes = p_count * sizeof(T);
		return static_cast<T *>(bytes >= BenchBlockCache::MIN_BYTES ? bench_block_cache.take(bytes) : ::operator new(bytes));
	}
	void deallocate(T *p_block, size_t p_count) {
		const size_t bytes = p_count * sizeof(T);
		if (bytes >= BenchBlockCache::MIN_BYTES) {
			bench_block_cache.give(p_block, bytes);
		} else {
			::operator delete(p_block);
		}
	}
	template <typename U>
	bool operator==(const BenchReusingAllocator<U> &) const { return true; }
};

template <typename K>
struct BenchAbslFlatHashMap : BenchStandardAdapter<absl::flat_hash_map<K, int, BenchAbslHash<K>, std::equal_to<K>, BenchReusingAllocator<std::pair<const K, int>>>> {
	static constexpr const char *NAME = "absl";
};
#endif

/* Results, kept for the ratio table printed at exit. */

struct BenchHashMapResults {
	// Row ("Int/hit/1000") -> container -> nanoseconds per operation of the best run.
	std::map<std::string, std::map<std::string, double>> rows;

	~BenchHashMapResults() {
		if (rows.empty()) {
			return;
		}
		printf("\nHash map ratios (time per operation, ours / theirs; below 1 is faster):\n");
		printf("%-22s %10s %10s %10s %10s %12s %12s %12s %12s\n", "case", "HashMap", "AHashMap", "std", "absl",
				"HM/std", "HM/absl", "AHM/std", "AHM/absl");
		for (const auto &[row, times] : rows) {
			auto get = [&](const char *p_name) {
				auto it = times.find(p_name);
				return it == times.end() ? 0.0 : it->second;
			};
			auto ratio = [](double p_ours, double p_theirs) { return p_theirs > 0 && p_ours > 0 ? p_ours / p_theirs : 0.0; };
			const double hm = get("HashMap"), ahm = get("AHashMap"), std_time = get("std"), absl_time = get("absl");
			printf("%-22s %8.1fns %8.1fns %8.1fns %8.1fns %12.2f %12.2f %12.2f %12.2f\n", row.c_str(), hm, ahm, std_time, absl_time,
					ratio(hm, std_time), ratio(hm, absl_time), ratio(ahm, std_time), ratio(ahm, absl_time));
		}
	}
};

static BenchHashMapResults bench_hash_map_results;

using BenchClock = std::chrono::steady_clock;

static double bench_seconds_since(BenchClock::time_point p_start) {
	return std::chrono::duration<double>(BenchClock::now() - p_start).count();
}

static void bench_hash_map_record(benchmark::State &p_state, const std::string &p_row, const char *p_container, double p_total_seconds, size_t p_operations) {
	p_state.SetItemsProcessed(int64_t(p_operations));
	if (p_operations == 0) {
		return;
	}
	// The best run is kept: other work on the machine only ever makes a run slower.
	const double ns = p_total_seconds * 1e9 / double(p_operations);
	double &best = bench_hash_map_results.rows[p_row][p_container];
	if (best == 0 || ns < best) {
		best = ns;
	}
}

// Fills a new map with every key; times either the filling or the erasure of every key after it.
template <typename M, typename K>
static void bench_hash_map_fill(benchmark::State &p_state, std::string p_row, bool p_time_erase) {
	const BenchHashMapKeys<K> &set = bench_hash_map_keys<K>(size_t(p_state.range(0)));
	double total = 0;
	size_t operations = 0;
	for (auto _ : p_state) {
		M *m = new M;
		BenchClock::time_point start = BenchClock::now();
		for (size_t i = 0; i < set.keys.size(); i++) {
			m->insert(set.keys[i], int(i));
		}
		if (p_time_erase) {
			start = BenchClock::now();
			for (const K &key : set.lookups) {
				m->erase(key);
			}
		}
		const double elapsed = bench_seconds_since(start);
		p_state.SetIterationTime(elapsed);
		total += elapsed;
		operations += set.keys.size();
		delete m; // Not timed.
	}
	bench_hash_map_record(p_state, p_row, M::NAME, total, operations);
}

template <typename M, typename K>
static void bench_hash_map_lookup(benchmark::State &p_state, std::string p_row, bool p_hit) {
	const BenchHashMapKeys<K> &set = bench_hash_map_keys<K>(size_t(p_state.range(0)));
	M m;
	for (size_t i = 0; i < set.keys.size(); i++) {
		m.insert(set.keys[i], int(i));
	}
	const std::vector<K> &queries = p_hit ? set.lookups : set.misses;
	double total = 0;
	size_t operations = 0;
	for (auto _ : p_state) {
		const BenchClock::time_point start = BenchClock::now();
		int64_t sum = 0;
		for (const K &key : queries) {
			const int *v = m.find(key);
			sum += v ? *v : 1;
		}
		benchmark::DoNotOptimize(sum);
		const double elapsed = bench_seconds_since(start);
		p_state.SetIterationTime(elapsed);
		total += elapsed;
		operations += queries.size();
	}
	bench_hash_map_record(p_state, p_row, M::NAME, total, operations);
}

template <template <typename> class M, typename K>
static void bench_hash_map_register(const char *p_key_name) {
	for (int64_t size : { int64_t(1000), int64_t(1000000) }) {
		const std::string base = std::string("HashMap/") + p_key_name + "/";
		auto row = [&](const char *p_op) { return std::string(p_key_name) + "/" + p_op + "/" + std::to_string(size); };
		const std::string container = M<K>::NAME;
		benchmark::RegisterBenchmark((base + "insert/" + container).c_str(), bench_hash_map_fill<M<K>, K>, row("insert"), false)->Arg(size)->UseManualTime();
		benchmark::RegisterBenchmark((base + "hit/" + container).c_str(), bench_hash_map_lookup<M<K>, K>, row("hit"), true)->Arg(size)->UseManualTime();
		benchmark::RegisterBenchmark((base + "miss/" + container).c_str(), bench_hash_map_lookup<M<K>, K>, row("miss"), false)->Arg(size)->UseManualTime();
		benchmark::RegisterBenchmark((base + "erase/" + container).c_str(), bench_hash_map_fill<M<K>, K>, row("erase"), true)->Arg(size)->UseManualTime();
	}
}

template <typename K>
static void bench_hash_map_register_all(const char *p_key_name) {
	bench_hash_map_register<BenchOrvidHashMap, K>(p_key_name);
	bench_hash_map_register<BenchOrvidAHashMap, K>(p_key_name);
	bench_hash_map_register<BenchStdUnorderedMap, K>(p_key_name);
#ifdef ORVID_BENCH_ABSL
	bench_hash_map_register<BenchAbslFlatHashMap, K>(p_key_name);
#endif
}

static const bool bench_hash_map_registered = [] {
	bench_hash_map_register_all<int>("Int");
	bench_hash_map_register_all<String>("String");
	return true;
}();
