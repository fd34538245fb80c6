#include "core/templates/hash_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

// Keys that share key / 10 share a home slot.
struct HashSetTestClusterHasher {
	static uint32_t hash(int p_key) { return uint32_t(p_key / 10); }
};

// Standard strings stand in for a non-trivially-copyable key type.
struct HashSetTestStringHasher {
	static uint32_t hash(const std::string &p_key) {
		uint32_t h = 5381;
		for (unsigned char c : p_key) {
			h = h * 33 + c;
		}
		return h;
	}
};

using HashSetTestStrings = HashSet<std::string, HashSetTestStringHasher>;

template <typename S>
static std::vector<typename std::decay_t<decltype(*std::declval<S>().begin())>> hash_set_test_keys(const S &p_set) {
	std::vector<typename std::decay_t<decltype(*p_set.begin())>> keys;
	for (const auto &k : p_set) {
		keys.push_back(k);
	}
	return keys;
}

TEST(HashSet, GrowsThroughPrimesAndKeepsKeyOrder) {
	HashSet<int> set;
	EXPECT_FALSE(set.has(1));
	std::vector<int> inserted;
	for (int i = 0; i < 300; i++) {
		const int key = (i * 7919) % 10007;
		HashSet<int>::Iterator it = set.insert(key);
		ASSERT_TRUE(bool(it));
		ASSERT_EQ(*it, key);
		inserted.push_back(key);
		if (i == 16) {
			EXPECT_EQ(set.get_capacity(), 23u);
		}
		if (i == 17) {
			EXPECT_EQ(set.get_capacity(), 47u);
		}
	}
	EXPECT_EQ(set.get_capacity(), 769u);
	EXPECT_EQ(hash_set_test_keys(set), inserted);
	for (int k : inserted) {
		ASSERT_TRUE(set.has(k));
	}
	// Inserting a present key returns it and adds nothing.
	EXPECT_EQ(*set.insert(inserted[5]), inserted[5]);
	EXPECT_EQ(set.size(), 300u);
}

TEST(HashSet, EraseMovesTheLastKeyIntoTheHole) {
	HashSetTestStrings set;
	for (const char *s : { "a", "b", "c", "d", "e" }) {
		set.insert(s);
	}
	EXPECT_TRUE(set.erase("b"));
	EXPECT_EQ(hash_set_test_keys(set), std::vector<std::string>({ "a", "e", "c", "d" }));
	EXPECT_TRUE(set.erase("d")); // The last key: nothing moves.
	EXPECT_EQ(hash_set_test_keys(set), std::vector<std::string>({ "a", "e", "c" }));
	EXPECT_FALSE(set.erase("zz"));
	for (const char *s : { "a", "e", "c" }) {
		EXPECT_TRUE(set.has(s)) << s;
	}
	EXPECT_FALSE(set.has("b"));
}

TEST(HashSet, KeyZeroIsStoredAndFound) {
	HashSet<int> set;
	set.insert(0);
	set.insert(1);
	EXPECT_TRUE(set.has(0));
	EXPECT_TRUE(set.erase(0));
	EXPECT_FALSE(set.has(0));
	EXPECT_TRUE(set.has(1));
}

TEST(HashSet, RandomOperationsMatchAModel) {
	std::mt19937 rng(7);
	HashSet<int, HashSetTestClusterHasher> set;
	std::set<int> model;
	for (int op = 0; op < 20000; op++) {
		const int key = int(rng() % 500);
		if (rng() % 3 != 0) {
			set.insert(key);
			model.insert(key);
		} else {
			ASSERT_EQ(set.erase(key), model.erase(key) == 1);
		}
		if (op % 500 == 0) {
			ASSERT_EQ(set.size(), model.size());
			for (int k = 0; k < 500; k++) {
				ASSERT_EQ(set.has(k), model.count(k) == 1) << k;
			}
			std::vector<int> keys = hash_set_test_keys(set);
			ASSERT_EQ(std::set<int>(keys.begin(), keys.end()), model);
		}
	}
}

TEST(HashSet, CopiesHaveTheSameLayoutAndOrder) {
	HashSetTestStrings empty;
	HashSetTestStrings empty_copy(empty);
	EXPECT_TRUE(empty_copy.is_empty());
	empty_copy.insert("x");
	EXPECT_TRUE(empty_copy.has("x"));

	HashSetTestStrings set;
	for (int i = 0; i < 50; i++) {
		set.insert(std::to_string(i * 13));
	}
	set.erase("13");
	HashSetTestStrings copy(set);
	EXPECT_EQ(copy.get_capacity(), set.get_capacity());
	EXPECT_EQ(hash_set_test_keys(copy), hash_set_test_keys(set));
	for (const std::string &k : set) {
		EXPECT_TRUE(copy.has(k));
	}

	HashSetTestStrings assigned;
	assigned.insert("old");
	assigned = set;
	EXPECT_FALSE(assigned.has("old"));
	EXPECT_EQ(hash_set_test_keys(assigned), hash_set_test_keys(set));
	assigned = assigned; // Self-assignment keeps everything.
	EXPECT_EQ(hash_set_test_keys(assigned), hash_set_test_keys(set));

	set.clear();
	EXPECT_TRUE(set.is_empty());
	EXPECT_FALSE(set.has("0"));
	EXPECT_TRUE(copy.has("0"));
}
