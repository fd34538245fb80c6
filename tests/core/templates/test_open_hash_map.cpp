#include "core/templates/open_hash_map.h"

#include "core/string/string_name.h"

#include <gtest/gtest.h>

#include <string>

// Each key hashes to itself, so a test chooses the home slots.
struct OpenHashMapTestIdentityHasher {
	static uint32_t hash(int p_key) { return uint32_t(p_key); }
};

// Keys are told apart by their text, whatever hash they are given.
struct OpenHashMapTestKey {
	int hash = 0;
	std::string name;
	bool operator==(const OpenHashMapTestKey &p_other) const { return name == p_other.name; }
};

struct OpenHashMapTestKeyHasher {
	static uint32_t hash(const OpenHashMapTestKey &p_key) { return uint32_t(p_key.hash); }
};

using OpenHashMapTestMap = OpenHashMap<OpenHashMapTestKey, int, OpenHashMapTestKeyHasher>;

static uint32_t open_hash_map_test_slot(const OpenHashMapTestMap &p_map, const OpenHashMapTestKey &p_key) {
	uint32_t pos = UINT32_MAX;
	EXPECT_TRUE(p_map.lookup_pos(p_key, pos)) << p_key.name;
	return pos;
}

TEST(OpenHashMap, GrowsBeforePassingNinetyPercent) {
	struct Step {
		int insertions;
		uint32_t capacity;
	};
	// 57 of 64 slots is 89%; the 58th name would pass 57.6 and doubles the table first.
	const Step steps[] = { { 57, 64 }, { 58, 128 }, { 115, 128 }, { 116, 256 } };
	OpenHashMap<int, int> map;
	EXPECT_EQ(map.get_capacity(), 64u);
	EXPECT_FALSE(map.has(7));
	int inserted = 0;
	for (const Step &step : steps) {
		while (inserted < step.insertions) {
			map.insert(inserted * 7919, inserted);
			inserted++;
		}
		ASSERT_EQ(map.get_capacity(), step.capacity) << step.insertions;
		ASSERT_EQ(map.size(), uint32_t(inserted));
		for (int i = 0; i < inserted; i++) {
			const int *value = map.getptr(i * 7919);
			ASSERT_NE(value, nullptr) << i;
			ASSERT_EQ(*value, i);
		}
		EXPECT_FALSE(map.has(-1));
	}
}

// An entry closer to its home slot gives way to one that has probed further.
TEST(OpenHashMap, RobinHoodPlacement) {
	OpenHashMapTestMap map(8);
	const OpenHashMapTestKey a = { 2, "a" }, b = { 1, "b" }, c = { 1, "c" }, d = { 9, "d" };
	map.insert(a, 0);
	map.insert(b, 1);
	EXPECT_EQ(open_hash_map_test_slot(map, a), 2u);
	EXPECT_EQ(open_hash_map_test_slot(map, b), 1u);
	// c starts at 1 behind b; at slot 2 it has probed further than a, which moves on to 3.
	map.insert(c, 2);
	EXPECT_EQ(open_hash_map_test_slot(map, c), 2u);
	EXPECT_EQ(open_hash_map_test_slot(map, a), 3u);
	// Hash 9 has home 1 as well: it goes behind c, taking slot 3 from a again.
	map.insert(d, 3);
	EXPECT_EQ(open_hash_map_test_slot(map, d), 3u);
	EXPECT_EQ(open_hash_map_test_slot(map, a), 4u);
	EXPECT_EQ(*map.getptr(a), 0);
	EXPECT_EQ(*map.getptr(d), 3);
	// A key of the same hash as stored ones, but not stored, is absent.
	EXPECT_FALSE(map.has(OpenHashMapTestKey { 1, "e" }));
	EXPECT_FALSE(map.has(OpenHashMapTestKey { 5, "f" }));
}

TEST(OpenHashMap, HashZeroIsStoredAsOne) {
	OpenHashMapTestMap map(8);
	const OpenHashMapTestKey zero = { 0, "zero" }, one = { 1, "one" };
	map.insert(zero, 10);
	map.insert(one, 11);
	const uint32_t zero_slot = open_hash_map_test_slot(map, zero);
	EXPECT_EQ(zero_slot, 1u) << "a key of hash 0 starts where hash 1 starts";
	EXPECT_EQ(map.get_slot_hash(zero_slot), 1u);
	EXPECT_EQ(map.get_slot_hash(0), 0u) << "slot 0 stays empty";
	EXPECT_EQ(*map.getptr(zero), 10);
	EXPECT_EQ(*map.getptr(one), 11);
}

TEST(OpenHashMap, CapacityThatIsNotAPowerOfTwoTakesTheRemainder) {
	OpenHashMap<int, int, OpenHashMapTestIdentityHasher> map(10);
	map.insert(13, 1);
	uint32_t pos = 0;
	ASSERT_TRUE(map.lookup_pos(13, pos));
	EXPECT_EQ(pos, 3u);
	// 9 of 10 slots is exactly 90%; the tenth entry grows the map to 20 first.
	for (int i = 0; i < 8; i++) {
		map.insert(100 + i, i);
	}
	EXPECT_EQ(map.get_capacity(), 10u);
	map.insert(219, 0);
	EXPECT_EQ(map.get_capacity(), 20u);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(*map.getptr(100 + i), i);
	}
	ASSERT_TRUE(map.lookup_pos(219, pos));
	EXPECT_EQ(pos, 19u);
}

TEST(OpenHashMap, NamesAreComparedByIdentity) {
	OpenHashMap<StringName, std::string> map;
	map.insert(StringName("length"), "first");
	EXPECT_EQ(*map.getptr(StringName(String("length"))), "first");
	EXPECT_FALSE(map.has(StringName("Length")));
	EXPECT_FALSE(map.has(StringName()));
}
