#include "core/templates/hash_map.h"

#include "core/string/string_name.h"

#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/string/ustring.h"

#include "tests/allocation_probe.h"
#include "tests/core/templates/templates_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

// Sends keys that share key / 10 to the same home slot, so probe chains form on purpose.
struct HashMapTestClusterHasher {
	static uint32_t hash(int p_key) { return uint32_t(p_key / 10); }
};

// Every key lands on the last slot of a 23-slot table, so chains wrap around the table's end.
struct HashMapTestWrapHasher {
	static uint32_t hash(int p_key) { return 22 + 23 * uint32_t(p_key % 3); }
};

// Keys 7 and 8 hash to 0 and 1: a computed 0 must be stored as 1, never as "empty".
struct HashMapTestZeroHasher {
	static uint32_t hash(int p_key) { return p_key == 7 ? 0 : uint32_t(p_key - 7); }
};

template <typename M>
static std::vector<int> hash_map_test_keys_in_order(const M &p_map) {
	std::vector<int> keys;
	for (const auto &kv : p_map) {
		keys.push_back(kv.key);
	}
	return keys;
}

TEST(HashMap, FastModuloMatchesRemainderForEveryPrime) {
	std::mt19937 rng(1234);
	for (uint32_t i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		const uint32_t p = hash_table_size_primes[i];
		std::vector<uint32_t> samples = { 0, 1, p - 1, p, p + 1, 2 * p - 1, UINT32_MAX, UINT32_MAX - 1, 0x80000000u };
		for (int k = 0; k < 2000; k++) {
			samples.push_back(rng());
		}
		for (uint32_t x : samples) {
			ASSERT_EQ(fastmod(x, hash_table_size_primes_inv[i], p), x % p) << "prime " << p << " value " << x;
		}
	}
}

TEST(HashMap, FloatComponentsHashAliasZerosAndNaNs) {
	const float nan_a = std::nanf("");
	const float nan_b = -std::nanf("0x1234");
	EXPECT_EQ(hash_murmur3_one_float(0.0f), hash_murmur3_one_float(-0.0f));
	EXPECT_EQ(hash_murmur3_one_float(nan_a), hash_murmur3_one_float(nan_b));
	EXPECT_NE(hash_murmur3_one_float(1.0f), hash_murmur3_one_float(-1.0f));
	EXPECT_NE(hash_murmur3_one_float(0.0f), hash_murmur3_one_float(nan_a));
	// The chain depends on the order of the components.
	const uint32_t xy = hash_fmix32(hash_murmur3_one_32(2, hash_murmur3_one_32(1)));
	const uint32_t yx = hash_fmix32(hash_murmur3_one_32(1, hash_murmur3_one_32(2)));
	EXPECT_NE(xy, yx);
}

TEST(HashMap, IntegerHashesOnlyZeroToZero) {
	EXPECT_EQ(HashMapHasherDefault::hash(0), 0u);
	EXPECT_EQ(HashMapHasherDefault::hash(int64_t(0)) == 0, hash_one_uint64(0) == 0);
	for (int k : { 1, -1, 2, 1000, INT32_MAX, INT32_MIN }) {
		EXPECT_NE(HashMapHasherDefault::hash(k), 0u) << k;
	}
	// Pointers and 64-bit integers go through the same 64-to-32 mix.
	int x = 0;
	EXPECT_EQ(HashMapHasherDefault::hash(&x), hash_one_uint64(uint64_t(uintptr_t(&x))));
	EXPECT_NE(HashMapHasherDefault::hash(uint64_t(1)), HashMapHasherDefault::hash(uint64_t(1) << 32));
}

TEST(HashMap, NewMapAnswersLookupsAndErasesNothing) {
	HashMap<int, int> map;
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), 23u);
	EXPECT_FALSE(map.has(0));
	EXPECT_EQ(map.getptr(5), nullptr);
	EXPECT_FALSE(map.erase(5));
	EXPECT_TRUE(map.begin() == map.end());
	map.clear();
	EXPECT_EQ(map.size(), 0u);
}

TEST(HashMap, GrowsThroughSeveralPrimesKeepingKeysAndOrder) {
	struct Step {
		int insertions;
		uint32_t capacity;
	};
	// A table of p slots holds at most 0.75 p entries; the next insertion moves to the next prime.
	const Step steps[] = {
		{ 1, 23 }, { 17, 23 }, { 18, 47 }, { 35, 47 }, { 36, 97 }, { 72, 97 }, { 73, 193 },
		{ 144, 193 }, { 145, 389 }, { 291, 389 }, { 292, 769 }, { 576, 769 }, { 577, 1543 },
	};
	HashMap<int, int> map;
	int inserted = 0;
	for (const Step &step : steps) {
		while (inserted < step.insertions) {
			// Keys in a scrambled order, so insertion order differs from key order.
			const int key = (inserted * 7919) % 100003;
			map.insert(key, inserted);
			inserted++;
		}
		ASSERT_EQ(map.get_capacity(), step.capacity) << "after " << step.insertions << " insertions";
		ASSERT_EQ(map.size(), uint32_t(inserted));
		int expected_value = 0;
		for (const KeyValue<int, int> &kv : map) {
			ASSERT_EQ(kv.key, (expected_value * 7919) % 100003);
			ASSERT_EQ(kv.value, expected_value);
			ASSERT_TRUE(map.has(kv.key));
			expected_value++;
		}
		ASSERT_EQ(expected_value, inserted);
	}
}

TEST(HashMap, ElementAddressesSurviveGrowth) {
	HashMap<int, std::string> map;
	map.insert(1, "one");
	std::string *value = map.getptr(1);
	for (int i = 2; i < 2000; i++) {
		map.insert(i, std::to_string(i));
	}
	EXPECT_EQ(map.getptr(1), value);
	EXPECT_EQ(*value, "one");
}

// A map's first table shares one allocation with the elements it holds before it grows; a
// reserved map holds its whole count in it. Growth costs one allocation for the table and one
// for each page, and the first page's elements stay where they are.
TEST(HashMap, SmallAndReservedMapsCostOneAllocation) {
	if (!AllocationProbe::available()) {
		GTEST_SKIP() << "allocation hooks exist only under AddressSanitizer";
	}
	struct Case {
		int entries;
		uint32_t reserved;
		size_t allocations;
	} cases[] = {
		{ 1, 0, 1 },
		{ 8, 0, 1 },
		{ 17, 0, 1 }, // Three quarters of the first 23 slots.
		{ 18, 0, 3 }, // A new table and a second page.
		{ 1000, 1334, 1 },
	};
	for (const Case &c : cases) {
		AllocationProbe probe;
		{
			HashMap<int, int> map;
			map.reserve(c.reserved);
			const int *first = nullptr;
			for (int i = 0; i < c.entries; i++) {
				map.insert(i, i);
				if (i == 0) {
					first = map.getptr(0);
				}
			}
			EXPECT_EQ(probe.allocations(), c.allocations) << c.entries << " entries";
			EXPECT_EQ(map.getptr(0), first) << c.entries << " entries";
			EXPECT_EQ(map.size(), uint32_t(c.entries));
			probe.reset();
			map.clear();
			for (int i = 0; i < 8; i++) {
				map.insert(-i, i);
			}
			EXPECT_EQ(probe.allocations(), 0u) << "refilled after clearing, " << c.entries << " entries";
		}
	}
}

TEST(HashMap, InsertingAMovedKeyTakesItsBuffer) {
	HashMap<String, int> map;
	String key = "a key long enough to own a buffer";
	const char32_t *buffer = key.ptr();
	map.insert(std::move(key), 1);
	EXPECT_EQ(map.begin()->key.ptr(), buffer);
	String copied = "another key";
	map.insert(copied, 2);
	EXPECT_EQ(copied, "another key");
	EXPECT_EQ(map[copied], 2);
}

// Counts the values alive, so a test can show that every entry is destroyed exactly once.
struct HashMapTestCountedValue {
	static inline int alive = 0;
	int value = 0;

	HashMapTestCountedValue() { alive++; }
	HashMapTestCountedValue(int p_value) :
			value(p_value) { alive++; }
	HashMapTestCountedValue(const HashMapTestCountedValue &p_other) :
			value(p_other.value) { alive++; }
	HashMapTestCountedValue &operator=(const HashMapTestCountedValue &p_other) = default;
	~HashMapTestCountedValue() { alive--; }
};

// Erasures free places that later insertions take again. Over thousands of mixed operations that cross
// many element pages, no live entry may move, change or be lost, the order must stay the insertion
// order, and clearing, moving and destroying the map must leave no value alive.
TEST(HashMap, ReusedPlacesNeverDisturbLiveEntries) {
	HashMapTestCountedValue::alive = 0;
	{
		std::mt19937 rng(7);
		HashMap<int, HashMapTestCountedValue> map;
		std::map<int, std::pair<int, const HashMapTestCountedValue *>> model; // Key -> value, address.
		std::vector<int> order;
		for (int op = 0; op < 30000; op++) {
			// Key ranges that widen then narrow, so the map fills, drains and fills again.
			const int range = op < 15000 ? 50 + op / 5 : 3050 - (op - 15000) / 5;
			const int key = int(rng() % uint32_t(range));
			if (rng() % 5 < 3) {
				map.insert(key, HashMapTestCountedValue(op));
				auto found = model.find(key);
				if (found == model.end()) {
					model[key] = { op, map.getptr(key) };
					order.push_back(key);
				} else {
					found->second.first = op;
				}
			} else {
				ASSERT_EQ(map.erase(key), model.erase(key) == 1);
				order.erase(std::remove(order.begin(), order.end(), key), order.end());
			}
			if (op % 1000 == 999) {
				ASSERT_EQ(map.size(), model.size());
				ASSERT_EQ(HashMapTestCountedValue::alive, int(model.size()));
				for (const auto &[k, entry] : model) {
					const HashMapTestCountedValue *v = map.getptr(k);
					ASSERT_EQ(v, entry.second) << k;
					ASSERT_EQ(v->value, entry.first) << k;
				}
				ASSERT_EQ(hash_map_test_keys_in_order(map), order);
			}
		}

		HashMap<int, HashMapTestCountedValue> moved(std::move(map));
		EXPECT_EQ(HashMapTestCountedValue::alive, int(model.size()));
		EXPECT_EQ(hash_map_test_keys_in_order(moved), order);
		moved.clear();
		EXPECT_EQ(HashMapTestCountedValue::alive, 0);
		// After clearing, the map fills again from fresh pages.
		for (int i = 0; i < 100; i++) {
			moved.insert(i, HashMapTestCountedValue(i));
		}
		EXPECT_EQ(HashMapTestCountedValue::alive, 100);
		EXPECT_EQ(moved[57].value, 57);
	}
	EXPECT_EQ(HashMapTestCountedValue::alive, 0);
}

TEST(HashMap, KeyThatHashesToZeroIsStoredAndFound) {
	{
		HashMap<int, int> map;
		map[0] = 10; // The murmur3 finalizer maps only 0 to 0.
		map[1] = 11;
		EXPECT_TRUE(map.has(0));
		EXPECT_EQ(map[0], 10);
		EXPECT_TRUE(map.erase(0));
		EXPECT_FALSE(map.has(0));
		EXPECT_TRUE(map.has(1));
	}
	{
		// Key 7 hashes to 0 and key 8 to 1: both share the home of hash 1 and both are found.
		HashMap<int, int, HashMapTestZeroHasher> map;
		map.insert(7, 70);
		map.insert(8, 80);
		ASSERT_NE(map.getptr(7), nullptr);
		ASSERT_NE(map.getptr(8), nullptr);
		EXPECT_EQ(*map.getptr(7), 70);
		EXPECT_EQ(*map.getptr(8), 80);
		EXPECT_TRUE(map.erase(8));
		EXPECT_EQ(*map.getptr(7), 70);
	}
}

TEST(HashMap, BackwardShiftEraseKeepsEveryOtherKeyFindable) {
	// Clusters of ten keys share one home slot; erasing from the middle of a cluster must shift the
	// rest back without losing any of them. The wrapping hasher does the same across the table end.
	for (int variant = 0; variant < 2; variant++) {
		std::vector<int> keys;
		for (int k = 0; k < 17; k++) {
			keys.push_back(variant == 0 ? (k % 2) * 10 + k / 2 : k);
		}
		for (size_t erased = 0; erased < keys.size(); erased++) {
			HashMap<int, int, HashMapTestClusterHasher> cluster;
			HashMap<int, int, HashMapTestWrapHasher> wrap;
			for (int k : keys) {
				cluster.insert(k, k * 3);
				wrap.insert(k, k * 3);
			}
			ASSERT_EQ(cluster.get_capacity(), 23u);
			ASSERT_TRUE(cluster.erase(keys[erased]));
			ASSERT_TRUE(wrap.erase(keys[erased]));
			for (int k : keys) {
				const bool expected = k != keys[erased];
				ASSERT_EQ(cluster.has(k), expected) << "erased " << keys[erased] << ", looking for " << k;
				ASSERT_EQ(wrap.has(k), expected) << "erased " << keys[erased] << ", looking for " << k;
				if (expected) {
					ASSERT_EQ(*cluster.getptr(k), k * 3);
					ASSERT_EQ(*wrap.getptr(k), k * 3);
				}
			}
		}
	}
}

// Replacing a key keeps the entry's place in the order and its address, inside clusters too; a
// missing old key or a taken new key is refused and changes nothing.
TEST(HashMap, ReplaceKeyKeepsOrderAndAddress) {
	HashMap<int, int, HashMapTestClusterHasher> map;
	for (int k : { 1, 2, 3, 11, 12 }) {
		map.insert(k, k * 3);
	}
	const int *address = map.getptr(2);
	EXPECT_TRUE(map.replace_key(2, 13));
	EXPECT_EQ(hash_map_test_keys_in_order(map), (std::vector<int>{ 1, 13, 3, 11, 12 }));
	EXPECT_EQ(map.getptr(13), address);
	EXPECT_EQ(*map.getptr(13), 6);
	EXPECT_FALSE(map.has(2));
	for (int k : { 1, 3, 11, 12 }) {
		EXPECT_EQ(*map.getptr(k), k * 3);
	}
	EXPECT_TRUE(map.replace_key(13, 13));

	ReportCapture capture;
	EXPECT_FALSE(map.replace_key(2, 40));
	EXPECT_FALSE(map.replace_key(1, 3));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(hash_map_test_keys_in_order(map), (std::vector<int>{ 1, 13, 3, 11, 12 }));
	EXPECT_EQ(map.size(), 5u);
}

TEST(HashMap, RandomOperationsMatchAModel) {
	std::mt19937 rng(99);
	HashMap<int, int, HashMapTestClusterHasher> map;
	std::map<int, int> model;
	for (int op = 0; op < 20000; op++) {
		const int key = int(rng() % 600);
		switch (rng() % 3) {
			case 0:
			case 1:
				map.insert(key, op);
				model[key] = op;
				break;
			case 2:
				ASSERT_EQ(map.erase(key), model.erase(key) == 1);
				break;
		}
		if (op % 500 == 0) {
			ASSERT_EQ(map.size(), model.size());
			for (int k = 0; k < 600; k++) {
				const int *v = map.getptr(k);
				auto it = model.find(k);
				ASSERT_EQ(v != nullptr, it != model.end()) << k;
				if (v) {
					ASSERT_EQ(*v, it->second);
				}
			}
		}
	}
}

TEST(HashMap, IterationFollowsInsertionOrderThroughErases) {
	HashMap<int, int> map;
	for (int i = 0; i < 40; i++) {
		map.insert(i, i);
	}
	for (int i = 0; i < 40; i += 2) {
		map.erase(i);
	}
	map.insert(5, 500); // Present: overwritten in place.
	map.insert(0, 0); // Erased earlier: goes to the end.
	map.insert(-1, 0, true); // Front flag: goes first.
	map[100]; // Absent key through operator[]: default value at the end.

	std::vector<int> expected = { -1 };
	for (int i = 1; i < 40; i += 2) {
		expected.push_back(i);
	}
	expected.push_back(0);
	expected.push_back(100);
	EXPECT_EQ(hash_map_test_keys_in_order(map), expected);
	EXPECT_EQ(map[5], 500);
	EXPECT_EQ(map[100], 0);

	// Walking back from the last entry gives the reverse order.
	std::vector<int> backwards;
	for (HashMap<int, int>::Iterator it = map.last(); it; --it) {
		backwards.push_back(it->key);
	}
	std::reverse(backwards.begin(), backwards.end());
	EXPECT_EQ(backwards, expected);
}

TEST(HashMap, ErasingTheOnlyEntryLeavesAnEmptyUsableMap) {
	HashMap<int, int> map;
	map.insert(3, 4);
	EXPECT_TRUE(map.erase(3));
	EXPECT_TRUE(map.is_empty());
	EXPECT_TRUE(map.begin() == map.end());
	EXPECT_FALSE(map.erase(3));
	map.insert(9, 1);
	EXPECT_EQ(hash_map_test_keys_in_order(map), std::vector<int>({ 9 }));
}

TEST(HashMap, CopiesKeepOrderAndCapacity) {
	HashMap<int, std::string> map;
	for (int i = 0; i < 100; i++) {
		map.insert((i * 37) % 101, std::to_string(i));
	}
	map.erase(37);
	HashMap<int, std::string> copy(map);
	EXPECT_EQ(copy.get_capacity(), map.get_capacity());
	EXPECT_EQ(hash_map_test_keys_in_order(copy), hash_map_test_keys_in_order(map));
	copy[0] = "changed";
	EXPECT_EQ(map[0], "0");

	HashMap<int, std::string> assigned;
	assigned.insert(1000, "old");
	assigned = map;
	EXPECT_EQ(hash_map_test_keys_in_order(assigned), hash_map_test_keys_in_order(map));
	EXPECT_FALSE(assigned.has(1000));

	HashMap<int, std::string> moved(std::move(assigned));
	EXPECT_EQ(hash_map_test_keys_in_order(moved), hash_map_test_keys_in_order(map));
	EXPECT_TRUE(assigned.is_empty());
	assigned.insert(1, "reused");
	EXPECT_EQ(assigned[1], "reused");
}

TEST(HashMap, ClearKeepsCapacityAndAllowsReuse) {
	HashMap<int, std::string> map;
	for (int i = 0; i < 100; i++) {
		map.insert(i, "v");
	}
	const uint32_t capacity = map.get_capacity();
	map.clear();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), capacity);
	EXPECT_FALSE(map.has(5));
	map.insert(5, "w");
	EXPECT_EQ(hash_map_test_keys_in_order(map), std::vector<int>({ 5 }));
}

TEST(HashMap, ReserveGrowsButNeverShrinksAndStopsAtTheLimit) {
	HashMap<int, int> map;
	map.reserve(100);
	EXPECT_EQ(map.get_capacity(), 193u); // 97 is below 100.
	map.insert(1, 1);
	map.reserve(10);
	EXPECT_EQ(map.get_capacity(), 193u);
	map.reserve(1000);
	EXPECT_EQ(map.get_capacity(), 1543u);
	EXPECT_EQ(map[1], 1);

	TemplatesReportRecorder recorder;
	map.reserve(UINT32_MAX);
	EXPECT_TRUE(recorder.saw("Condition \"new_index + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.")) << recorder.reports.size();
	EXPECT_EQ(map.get_capacity(), 1543u);
}

TEST(HashMapDeathTest, ReadingAMissingKeyThroughConstIndexingIsFatal) {
	HashMap<int, int> map;
	map.insert(1, 2);
	const HashMap<int, int> &const_map = map;
	EXPECT_EQ(const_map[1], 2);
	EXPECT_DEATH((void)const_map[3], "FATAL: Condition \"!exists\" is true\\.");
}

TEST(HashMap, StringKeysUseTheTextHashAndKeepTheZeroHashFindable) {
	// djb2 of U+F00D "32)" wraps to exactly 0.
	const String zero_hash_key = String::chr(0xF00D) + "32)";
	ASSERT_EQ(zero_hash_key.hash(), 0u);
	EXPECT_EQ(HashMapHasherDefault::hash(String("a")), String("a").hash());

	HashMap<String, int> map;
	map[zero_hash_key] = 1;
	for (int i = 0; i < 100; i++) {
		map[String("key") + String::chr(U'a' + i % 26) + String::chr(U'0' + i / 26)] = i + 10;
	}
	EXPECT_EQ(map[zero_hash_key], 1);
	EXPECT_EQ(map[String("keya0")], 10);
	EXPECT_TRUE(map.erase(zero_hash_key));
	EXPECT_FALSE(map.has(zero_hash_key));
	EXPECT_EQ(map.size(), 100u);
}

TEST(HashMap, VectorKeysTreatBothZerosAndAllNaNsAsOneKey) {
	HashMap<Vector3, int> map;
	const float nan = std::nanf("");
	map[Vector3(0.0f, 1.0f, nan)] = 5;
	EXPECT_EQ(map.size(), 1u);
	ASSERT_NE(map.getptr(Vector3(-0.0f, 1.0f, -std::nanf("7"))), nullptr);
	EXPECT_EQ(*map.getptr(Vector3(-0.0f, 1.0f, -std::nanf("7"))), 5);
	EXPECT_EQ(map.getptr(Vector3(0.0f, -1.0f, nan)), nullptr);
	map[Vector3(-0.0f, 1.0f, nan)] = 6; // The same key again.
	EXPECT_EQ(map.size(), 1u);

	HashMap<Vector2i, int> grid;
	for (int x = -20; x < 20; x++) {
		for (int y = -20; y < 20; y++) {
			grid.insert(Vector2i(x, y), x * 100 + y);
		}
	}
	EXPECT_EQ(grid.size(), 1600u);
	EXPECT_EQ(grid[Vector2i(-7, 13)], -687);
	// The chain is ordered: swapping components gives another hash.
	EXPECT_NE(HashMapHasherDefault::hash(Vector2i(1, 2)), HashMapHasherDefault::hash(Vector2i(2, 1)));
}

TEST(HashMap, NameKeysHashByTheirRecordAndMatchByIdentity) {
	const StringName empty;
	EXPECT_EQ(HashMapHasherDefault::hash(empty), StringName::get_empty_hash());
	const StringName name("hash_map_name_key");
	EXPECT_EQ(HashMapHasherDefault::hash(name), String("hash_map_name_key").hash());

	HashMap<StringName, int> map;
	map[empty] = 1;
	map[name] = 2;
	// A name made again from the same text is the same record, so the same key.
	EXPECT_EQ(map[StringName(String("hash_map_name_key"))], 2);
	EXPECT_EQ(map[StringName()], 1);
	EXPECT_EQ(map.size(), 2u);
}
