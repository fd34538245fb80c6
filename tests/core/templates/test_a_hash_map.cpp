#include "core/templates/a_hash_map.h"

#include "core/string/node_path.h"
#include "core/string/string_name.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

// Keys that share key / 8 share a home slot in every table size.
struct AHashMapTestClusterHasher {
	static uint32_t hash(int p_key) { return uint32_t(p_key / 8) * 64; }
};

template <typename M>
static std::vector<int> a_hash_map_test_keys(const M &p_map) {
	std::vector<int> keys;
	for (const auto &kv : p_map) {
		keys.push_back(kv.key);
	}
	return keys;
}

TEST(AHashMap, GrowsByPowersOfTwoWhenThePairArrayIsFull) {
	struct Step {
		int insertions;
		uint32_t capacity;
	};
	// The pair array holds three quarters of the table; the next pair doubles it.
	const Step steps[] = { { 1, 16 }, { 12, 16 }, { 13, 32 }, { 24, 32 }, { 25, 64 }, { 48, 64 }, { 49, 128 }, { 768, 1024 }, { 769, 2048 } };
	AHashMap<int, int> map;
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_FALSE(map.has(3));
	EXPECT_EQ(map.getptr(3), nullptr);
	int inserted = 0;
	for (const Step &step : steps) {
		while (inserted < step.insertions) {
			map.insert(inserted * 31 % 1009, inserted);
			inserted++;
		}
		ASSERT_EQ(map.get_capacity(), step.capacity) << step.insertions;
		int i = 0;
		for (const auto &kv : map) {
			ASSERT_EQ(kv.key, i * 31 % 1009);
			ASSERT_EQ(*map.getptr(kv.key), i);
			i++;
		}
		ASSERT_EQ(i, inserted);
	}
}

TEST(AHashMap, EraseMovesTheLastPairAndKeepsItFindable) {
	AHashMap<int, std::string, AHashMapTestClusterHasher> map;
	for (int i = 0; i < 20; i++) {
		map.insert(i, std::to_string(i));
	}
	EXPECT_TRUE(map.erase(5));
	std::vector<int> expected;
	for (int i = 0; i < 20; i++) {
		expected.push_back(i == 5 ? 19 : i);
	}
	expected.pop_back();
	EXPECT_EQ(a_hash_map_test_keys(map), expected);
	ASSERT_NE(map.getptr(19), nullptr);
	EXPECT_EQ(*map.getptr(19), "19");
	EXPECT_FALSE(map.has(5));
	EXPECT_FALSE(map.erase(5));
}

TEST(AHashMap, RandomOperationsMatchAModel) {
	std::mt19937 rng(3);
	AHashMap<int, int, AHashMapTestClusterHasher> map;
	std::map<int, int> model;
	for (int op = 0; op < 20000; op++) {
		const int key = int(rng() % 400);
		const uint32_t action = rng() % 4;
		if (action == 0) {
			ASSERT_EQ(map.erase(key), model.erase(key) == 1);
		} else if (action == 1) {
			map[key] += 1;
			model[key] += 1;
		} else {
			map.insert(key, op);
			model[key] = op;
		}
		if (op % 500 == 0) {
			ASSERT_EQ(map.size(), model.size());
			for (int k = 0; k < 400; k++) {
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

TEST(AHashMap, KeyZeroAndResetAndCopies) {
	AHashMap<int, std::string> map;
	map[0] = "zero"; // Hashes to 0, stored as 1.
	for (int i = 1; i < 40; i++) {
		map.insert(i, std::to_string(i));
	}
	EXPECT_EQ(map[0], "zero");
	EXPECT_EQ(map.get_capacity(), 64u);

	AHashMap<int, std::string> copy(map);
	EXPECT_EQ(a_hash_map_test_keys(copy), a_hash_map_test_keys(map));
	EXPECT_EQ(copy[0], "zero");

	map.clear();
	EXPECT_EQ(map.get_capacity(), 64u);
	EXPECT_FALSE(map.has(0));
	map.reset();
	EXPECT_EQ(map.get_capacity(), 16u);
	map.insert(5, "five");
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_EQ(a_hash_map_test_keys(map), std::vector<int>({ 5 }));
	EXPECT_EQ(copy.size(), 40u);
}

TEST(AHashMap, InsertingAValueFromTheSameMapSurvivesGrowth) {
	AHashMap<int, std::string> map;
	for (int i = 0; i < 12; i++) {
		map.insert(i, std::string(40, char('a' + i))); // Long enough to live on the heap.
	}
	// The 13th pair grows the array while the value still refers into it.
	map.insert(100, map[3]);
	EXPECT_EQ(map[100], std::string(40, 'd'));
	map.insert_new(101, map[4]);
	EXPECT_EQ(map[101], std::string(40, 'e'));
}

TEST(AHashMapDeathTest, ReadingAMissingKeyThroughConstIndexingIsFatal) {
	AHashMap<int, int> map;
	map.insert(1, 2);
	const AHashMap<int, int> &const_map = map;
	EXPECT_EQ(const_map[1], 2);
	EXPECT_TRUE(const_map.find(3) == const_map.end());
	EXPECT_DEATH((void)const_map[3], "FATAL: Condition \"!exists\" is true\\.");
}

TEST(AHashMap, EmptyPathAndEmptyNameAreUsableKeys) {
	AHashMap<NodePath, int> paths;
	EXPECT_EQ(NodePath().hash(), 0u); // Stored as 1.
	paths[NodePath()] = 7;
	paths[NodePath("a/b:c")] = 8;
	EXPECT_EQ(paths[NodePath()], 7);
	EXPECT_EQ(paths[NodePath("a/b:c")], 8);
	EXPECT_TRUE(paths.erase(NodePath()));
	EXPECT_FALSE(paths.has(NodePath()));

	AHashMap<StringName, StringName> names;
	names.insert(StringName(), StringName("empty"));
	names.insert(StringName("x"), StringName());
	EXPECT_EQ(names[StringName()], StringName("empty"));
	EXPECT_EQ(names[StringName("x")], StringName());
}
