// Dictionary against absl::flat_hash_map and a Lua 5.4 table: insertion into an empty container,
// lookups that hit, erasure of every key and a walk over every entry, at 1e3 and 1e6 entries, with
// int, String and StringName keys. Array against std::vector: appending 1e6 ints, reading them back
// by index, and sorting them.
//
// Every container gets the same keys in the same shuffled order and stores int values. The
// Dictionary's keys are values (Variant) made before timing, as they are when scripts use one; absl
// hashes String and StringName keys with their own hashes; Lua's keys are Lua values kept in a Lua
// array (strings are interned by Lua, like names), reached through the C API. After the run a table
// of ratios (ours / theirs) is printed, from the best run of each case.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef ORVID_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

#ifdef ORVID_BENCH_LUA
#include <lua.hpp>
#endif

/* Keys. */

enum BenchDictionaryKeyKind {
	BENCH_DICTIONARY_INT,
	BENCH_DICTIONARY_STRING,
	BENCH_DICTIONARY_STRING_NAME,
};

static const char *const bench_dictionary_kind_names[] = { "int", "String", "StringName" };

// One key set per kind and size: the inserted order and a shuffled lookup order.
struct BenchDictionaryKeys {
	std::vector<int64_t> ints;
	std::vector<std::string> texts;
	std::vector<String> strings;
	std::vector<StringName> names;
	std::vector<Variant> variants;
	std::vector<size_t> lookup_order;
};

static const BenchDictionaryKeys &bench_dictionary_keys(BenchDictionaryKeyKind p_kind, size_t p_count) {
	static std::map<std::pair<int, size_t>, BenchDictionaryKeys> cache;
	auto found = cache.find({ int(p_kind), p_count });
	if (found != cache.end()) {
		return found->second;
	}
	BenchDictionaryKeys &set = cache[{ int(p_kind), p_count }];
	std::mt19937_64 rng(p_count * 0x9E3779B97F4A7C15ULL + uint64_t(p_kind));
	std::map<std::string, bool> seen_texts;
	std::map<int64_t, bool> seen_ints;
	static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
	while (set.variants.size() < p_count) {
		if (p_kind == BENCH_DICTIONARY_INT) {
			const int64_t key = int64_t(rng() >> 1);
			if (!seen_ints.emplace(key, true).second) {
				continue;
			}
			set.ints.push_back(key);
			set.variants.push_back(key);
		} else {
			std::string text;
			const int length = 8 + int(rng() % 17);
			for (int i = 0; i < length; i++) {
				text += alphabet[rng() % (sizeof(alphabet) - 1)];
			}
			if (!seen_texts.emplace(text, true).second) {
				continue;
			}
			set.texts.push_back(text);
			set.strings.push_back(String(text.c_str()));
			if (p_kind == BENCH_DICTIONARY_STRING) {
				set.variants.push_back(set.strings.back());
			} else {
				set.names.push_back(StringName(set.strings.back()));
				set.variants.push_back(set.names.back());
			}
		}
	}
	set.lookup_order.resize(p_count);
	for (size_t i = 0; i < p_count; i++) {
		set.lookup_order[i] = i;
	}
	std::shuffle(set.lookup_order.begin(), set.lookup_order.end(), rng);
	return set;
}

/* Results, kept for the ratio table printed at exit. */

struct BenchDictionaryResults {
	// Row ("String/find/1000") -> container -> nanoseconds per operation of the best run.
	std::map<std::string, std::map<std::string, double>> rows;

	~BenchDictionaryResults() {
		if (rows.empty()) {
			return;
		}
		printf("\nDictionary and Array ratios (time per operation, ours / theirs; below 1 is faster):\n");
		printf("%-26s %10s %10s %10s %10s %10s %10s\n", "case", "ours", "absl", "lua", "std", "/absl", "/lua-or-std");
		for (const auto &[row, times] : rows) {
			auto get = [&](const char *p_name) {
				auto it = times.find(p_name);
				return it == times.end() ? 0.0 : it->second;
			};
			auto ratio = [](double p_ours, double p_theirs) { return p_theirs > 0 && p_ours > 0 ? p_ours / p_theirs : 0.0; };
			const double ours = get("ours"), absl_time = get("absl"), lua_time = get("lua"), std_time = get("std");
			printf("%-26s %8.1fns %8.1fns %8.1fns %8.1fns %10.2f %10.2f\n", row.c_str(), ours, absl_time, lua_time, std_time,
			        ratio(ours, absl_time), ratio(ours, lua_time > 0 ? lua_time : std_time));
		}
	}
};

static BenchDictionaryResults bench_dictionary_results;

using BenchDictionaryClock = std::chrono::steady_clock;

static double bench_dictionary_seconds_since(BenchDictionaryClock::time_point p_start) {
	return std::chrono::duration<double>(BenchDictionaryClock::now() - p_start).count();
}

static void bench_dictionary_record(benchmark::State &p_state, const std::string &p_row, const char *p_container, double p_total_seconds, size_t p_operations) {
	p_state.SetItemsProcessed(int64_t(p_operations));
	if (p_operations == 0) {
		return;
	}
	// The best run is kept: other work on the machine only ever makes a run slower.
	const double ns = p_total_seconds * 1e9 / double(p_operations);
	double &best = bench_dictionary_results.rows[p_row][p_container];
	if (best == 0 || ns < best) {
		best = ns;
	}
}

/* One adapter per container; each times the four operations over a key set. */

enum BenchDictionaryOperation {
	BENCH_DICTIONARY_INSERT,
	BENCH_DICTIONARY_FIND,
	BENCH_DICTIONARY_ERASE,
	BENCH_DICTIONARY_ITERATE,
};

static const char *const bench_dictionary_operation_names[] = { "insert", "find", "erase", "iterate" };

struct BenchDictionaryOurs {
	static constexpr const char *NAME = "ours";
	const BenchDictionaryKeys &keys;
	Dictionary map;

	void fill() {
		for (size_t i = 0; i < keys.variants.size(); i++) {
			map[keys.variants[i]] = int64_t(i);
		}
	}
	int64_t find_all() const {
		int64_t sum = 0;
		for (size_t index : keys.lookup_order) {
			const Variant *v = map.getptr(keys.variants[index]);
			// The stored values are ints: read in place, as absl and Lua read theirs.
			sum += v ? *VariantInternal::get_int(v) : 1;
		}
		return sum;
	}
	void erase_all() {
		for (size_t index : keys.lookup_order) {
			map.erase(keys.variants[index]);
		}
	}
	int64_t iterate() const {
		int64_t count = 0;
		for (const Variant *key = map.next(nullptr); key; key = map.next(key)) {
			count += key->get_type();
		}
		return count;
	}
};

#ifdef ORVID_BENCH_ABSL
struct BenchDictionaryStringHash {
	size_t operator()(const String &p_key) const { return p_key.hash(); }
};

struct BenchDictionaryStringNameHash {
	size_t operator()(const StringName &p_key) const { return p_key.hash(); }
};

template <typename K, typename H>
struct BenchDictionaryAbslBase {
	static constexpr const char *NAME = "absl";
	const std::vector<K> &source;
	const std::vector<size_t> &order;
	absl::flat_hash_map<K, int64_t, H> map;

	void fill() {
		for (size_t i = 0; i < source.size(); i++) {
			map.insert_or_assign(source[i], int64_t(i));
		}
	}
	int64_t find_all() const {
		int64_t sum = 0;
		for (size_t index : order) {
			auto it = map.find(source[index]);
			sum += it == map.end() ? 1 : it->second;
		}
		return sum;
	}
	void erase_all() {
		for (size_t index : order) {
			map.erase(source[index]);
		}
	}
	int64_t iterate() const {
		int64_t count = 0;
		for (const auto &entry : map) {
			count += entry.second & 1;
		}
		return count;
	}
};

struct BenchDictionaryAbslInt : BenchDictionaryAbslBase<int64_t, absl::Hash<int64_t>> {
	BenchDictionaryAbslInt(const BenchDictionaryKeys &p_keys) :
	        BenchDictionaryAbslBase { p_keys.ints, p_keys.lookup_order, {} } {}
};

struct BenchDictionaryAbslString : BenchDictionaryAbslBase<String, BenchDictionaryStringHash> {
	BenchDictionaryAbslString(const BenchDictionaryKeys &p_keys) :
	        BenchDictionaryAbslBase { p_keys.strings, p_keys.lookup_order, {} } {}
};

struct BenchDictionaryAbslStringName : BenchDictionaryAbslBase<StringName, BenchDictionaryStringNameHash> {
	BenchDictionaryAbslStringName(const BenchDictionaryKeys &p_keys) :
	        BenchDictionaryAbslBase { p_keys.names, p_keys.lookup_order, {} } {}
};
#endif

#ifdef ORVID_BENCH_LUA
// A Lua state holding, at stack slot 1, an array of the keys as Lua values and, at slot 2, the table.
struct BenchDictionaryLua {
	static constexpr const char *NAME = "lua";
	const BenchDictionaryKeys &keys;
	lua_State *L = nullptr;

	BenchDictionaryLua(const BenchDictionaryKeys &p_keys) :
	        keys(p_keys) {
		L = luaL_newstate();
		const size_t count = keys.variants.size();
		lua_createtable(L, int(count), 0);
		for (size_t i = 0; i < count; i++) {
			if (!keys.ints.empty()) {
				lua_pushinteger(L, lua_Integer(keys.ints[i]));
			} else {
				lua_pushlstring(L, keys.texts[i].data(), keys.texts[i].size());
			}
			lua_rawseti(L, 1, lua_Integer(i + 1));
		}
		lua_newtable(L);
	}
	~BenchDictionaryLua() { lua_close(L); }

	void fill() {
		const size_t count = keys.variants.size();
		for (size_t i = 0; i < count; i++) {
			lua_rawgeti(L, 1, lua_Integer(i + 1));
			lua_pushinteger(L, lua_Integer(i));
			lua_rawset(L, 2);
		}
	}
	int64_t find_all() const {
		int64_t sum = 0;
		for (size_t index : keys.lookup_order) {
			lua_rawgeti(L, 1, lua_Integer(index + 1));
			lua_rawget(L, 2);
			sum += lua_isnil(L, -1) ? 1 : int64_t(lua_tointeger(L, -1));
			lua_pop(L, 1);
		}
		return sum;
	}
	void erase_all() {
		for (size_t index : keys.lookup_order) {
			lua_rawgeti(L, 1, lua_Integer(index + 1));
			lua_pushnil(L);
			lua_rawset(L, 2);
		}
	}
	int64_t iterate() const {
		int64_t count = 0;
		lua_pushnil(L);
		while (lua_next(L, 2) != 0) {
			count += lua_tointeger(L, -1) & 1;
			lua_pop(L, 1);
		}
		return count;
	}
};
#endif

template <typename M>
static void bench_dictionary_run(benchmark::State &p_state, BenchDictionaryKeyKind p_kind, BenchDictionaryOperation p_operation) {
	const size_t count = size_t(p_state.range(0));
	const BenchDictionaryKeys &keys = bench_dictionary_keys(p_kind, count);
	const std::string row = std::string(bench_dictionary_kind_names[p_kind]) + "/" + bench_dictionary_operation_names[p_operation] + "/" + std::to_string(count);
	double total = 0;
	size_t operations = 0;
	for (auto _ : p_state) {
		M *m = new M(keys);
		if (p_operation != BENCH_DICTIONARY_INSERT) {
			m->fill(); // Not timed.
		}
		const BenchDictionaryClock::time_point start = BenchDictionaryClock::now();
		switch (p_operation) {
			case BENCH_DICTIONARY_INSERT:
				m->fill();
				break;
			case BENCH_DICTIONARY_FIND:
				benchmark::DoNotOptimize(m->find_all());
				break;
			case BENCH_DICTIONARY_ERASE:
				m->erase_all();
				break;
			case BENCH_DICTIONARY_ITERATE:
				benchmark::DoNotOptimize(m->iterate());
				break;
		}
		const double elapsed = bench_dictionary_seconds_since(start);
		p_state.SetIterationTime(elapsed);
		total += elapsed;
		operations += count;
		delete m; // Not timed.
	}
	bench_dictionary_record(p_state, row, M::NAME, total, operations);
}

template <typename M>
static void bench_dictionary_register(BenchDictionaryKeyKind p_kind, int64_t p_size) {
	for (int op = BENCH_DICTIONARY_INSERT; op <= BENCH_DICTIONARY_ITERATE; op++) {
		const std::string name = std::string("Dictionary/") + bench_dictionary_kind_names[p_kind] + "/" + bench_dictionary_operation_names[op] + "/" + M::NAME;
		benchmark::RegisterBenchmark(name.c_str(), bench_dictionary_run<M>, p_kind, BenchDictionaryOperation(op))->Arg(p_size)->UseManualTime()->Iterations(p_size > 1000 ? 3 : 2000);
	}
}

// Our Dictionary needs a constructor from the key set like the others.
struct BenchDictionaryOursAdapter : BenchDictionaryOurs {
	BenchDictionaryOursAdapter(const BenchDictionaryKeys &p_keys) :
	        BenchDictionaryOurs { p_keys, Dictionary() } {}
};

/* Array against std::vector. */

static const std::vector<int64_t> &bench_array_values() {
	static std::vector<int64_t> values = [] {
		std::vector<int64_t> v(1000000);
		std::mt19937_64 rng(12345);
		for (int64_t &x : v) {
			x = int64_t(rng() >> 1);
		}
		return v;
	}();
	return values;
}

static void bench_array_push(benchmark::State &p_state, bool p_ours) {
	const std::vector<int64_t> &values = bench_array_values();
	double total = 0;
	size_t operations = 0;
	for (auto _ : p_state) {
		const BenchDictionaryClock::time_point start = BenchDictionaryClock::now();
		if (p_ours) {
			Array array;
			for (int64_t v : values) {
				array.push_back(v);
			}
			benchmark::DoNotOptimize(array.size());
		} else {
			std::vector<int64_t> vector;
			for (int64_t v : values) {
				vector.push_back(v);
			}
			benchmark::DoNotOptimize(vector.size());
		}
		const double elapsed = bench_dictionary_seconds_since(start);
		p_state.SetIterationTime(elapsed);
		total += elapsed;
		operations += values.size();
	}
	bench_dictionary_record(p_state, "Array/push/1000000", p_ours ? "ours" : "std", total, operations);
}

static void bench_array_index(benchmark::State &p_state, bool p_ours) {
	const std::vector<int64_t> &values = bench_array_values();
	Array array;
	array.resize(int(values.size()));
	for (size_t i = 0; i < values.size(); i++) {
		array[int(i)] = values[i];
	}
	const Array &reader = array;
	double total = 0;
	size_t operations = 0;
	for (auto _ : p_state) {
		const BenchDictionaryClock::time_point start = BenchDictionaryClock::now();
		int64_t sum = 0;
		if (p_ours) {
			const int size = reader.size();
			for (int i = 0; i < size; i++) {
				sum += *VariantInternal::get_int(&reader[i]); // Ints: read in place, like the vector's.
			}
		} else {
			for (size_t i = 0; i < values.size(); i++) {
				sum += values[i];
			}
		}
		benchmark::DoNotOptimize(sum);
		const double elapsed = bench_dictionary_seconds_since(start);
		p_state.SetIterationTime(elapsed);
		total += elapsed;
		operations += values.size();
	}
	bench_dictionary_record(p_state, "Array/index/1000000", p_ours ? "ours" : "std", total, operations);
}

static void bench_array_sort(benchmark::State &p_state, bool p_ours) {
	const std::vector<int64_t> &values = bench_array_values();
	double total = 0;
	size_t operations = 0;
	for (auto _ : p_state) {
		Array array;
		std::vector<int64_t> vector;
		if (p_ours) {
			array.resize(int(values.size()));
			for (size_t i = 0; i < values.size(); i++) {
				array[int(i)] = values[i];
			}
		} else {
			vector = values;
		}
		const BenchDictionaryClock::time_point start = BenchDictionaryClock::now();
		if (p_ours) {
			array.sort();
		} else {
			std::sort(vector.begin(), vector.end());
		}
		const double elapsed = bench_dictionary_seconds_since(start);
		p_state.SetIterationTime(elapsed);
		total += elapsed;
		operations += values.size();
	}
	bench_dictionary_record(p_state, "Array/sort/1000000", p_ours ? "ours" : "std", total, operations);
}

static const bool bench_dictionary_registered = [] {
	// Every small case runs before the large ones, so that the node allocations of the small maps
	// come from a heap that a million-entry run has not fragmented yet.
	for (int64_t size : { int64_t(1000), int64_t(1000000) }) {
		for (BenchDictionaryKeyKind kind : { BENCH_DICTIONARY_INT, BENCH_DICTIONARY_STRING, BENCH_DICTIONARY_STRING_NAME }) {
			bench_dictionary_register<BenchDictionaryOursAdapter>(kind, size);
#ifdef ORVID_BENCH_LUA
			bench_dictionary_register<BenchDictionaryLua>(kind, size);
#endif
#ifdef ORVID_BENCH_ABSL
			switch (kind) {
				case BENCH_DICTIONARY_INT:
					bench_dictionary_register<BenchDictionaryAbslInt>(kind, size);
					break;
				case BENCH_DICTIONARY_STRING:
					bench_dictionary_register<BenchDictionaryAbslString>(kind, size);
					break;
				case BENCH_DICTIONARY_STRING_NAME:
					bench_dictionary_register<BenchDictionaryAbslStringName>(kind, size);
					break;
			}
#endif
		}
	}
	for (bool ours : { true, false }) {
		const char *who = ours ? "ours" : "std";
		benchmark::RegisterBenchmark((std::string("Array/push/") + who).c_str(), bench_array_push, ours)->UseManualTime()->Iterations(5);
		benchmark::RegisterBenchmark((std::string("Array/index/") + who).c_str(), bench_array_index, ours)->UseManualTime()->Iterations(20);
		benchmark::RegisterBenchmark((std::string("Array/sort/") + who).c_str(), bench_array_sort, ours)->UseManualTime()->Iterations(3);
	}
	return true;
}();
