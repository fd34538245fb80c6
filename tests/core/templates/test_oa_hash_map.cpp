#include "core/templates/oa_hash_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

// The slot of every key, in slot order.
std::vector<std::pair<uint32_t, int64_t>> slots_of(const OAHashMap<int64_t, int> &p_map) {
	std::vector<std::pair<uint32_t, int64_t>> out;
	uint32_t index = 0;
	for (OAHashMap<int64_t, int>::Iterator it = p_map.iter(); it.valid; it = p_map.next_iter(it)) {
		out.push_back({ index++, *it.key });
	}
	return out;
}

// The hash the map files a 64-bit key under, written out step by step as the map's rules give it.
uint32_t expected_hash(int64_t p_key) {
	uint64_t k = (uint64_t)p_key;
	k = (~k) + (k << 18);
	k = k ^ (k >> 31);
	k = k * 21;
	k = k ^ (k >> 11);
	k = k * 65;
	k = k ^ (k >> 22);
	const uint32_t h = (uint32_t)k;
	return h == 0 ? 1 : h;
}

TEST(OAHashMap, KeysSitWhereRobinHoodProbingPutsThem) {
	// A model of the table: each key walks from its home slot, and a resident nearer its own home
	// than the walker is to its home gives up its slot.
	const uint32_t capacity = 8;
	OAHashMap<int64_t, int> map(capacity);
	std::vector<int64_t> model(capacity, -1);
	std::vector<uint32_t> model_hash(capacity, 0);
	auto probe = [&](uint32_t p_pos, uint32_t p_hash) { return (p_pos - p_hash % capacity + capacity) % capacity; };
	for (int64_t key : { 3, 11, 19, 27, 5, 7 }) {
		map.insert(key, (int)key);
		int64_t k = key;
		uint32_t h = expected_hash(key);
		uint32_t pos = h % capacity;
		uint32_t distance = 0;
		while (true) {
			if (model[pos] == -1) {
				model[pos] = k;
				model_hash[pos] = h;
				break;
			}
			const uint32_t existing = probe(pos, model_hash[pos]);
			if (existing < distance) {
				std::swap(k, model[pos]);
				std::swap(h, model_hash[pos]);
				distance = existing;
			}
			pos = (pos + 1) % capacity;
			distance++;
		}
	}
	std::vector<int64_t> expected_order;
	for (int64_t key : model) {
		if (key != -1) {
			expected_order.push_back(key);
		}
	}
	std::vector<int64_t> order;
	for (const std::pair<uint32_t, int64_t> &slot : slots_of(map)) {
		order.push_back(slot.second);
	}
	EXPECT_EQ(order, expected_order);
	EXPECT_EQ(map.get_capacity(), capacity) << "6 keys stay below 0.9 of 8 slots";
}

TEST(OAHashMap, GrowsBeforeNinetyPercentAndNeverShrinks) {
	OAHashMap<int64_t, int> map(64);
	for (int64_t i = 0; i < 57; i++) {
		map.insert(i, 1);
	}
	EXPECT_EQ(map.get_capacity(), 64u);
	map.insert(57, 1); // 58 > 0.9 * 64.
	EXPECT_EQ(map.get_capacity(), 128u);
	for (int64_t i = 0; i < 58; i++) {
		map.remove(i);
	}
	EXPECT_EQ(map.get_capacity(), 128u);
	EXPECT_TRUE(map.is_empty());

	OAHashMap<int64_t, int> tiny(0);
	EXPECT_EQ(tiny.get_capacity(), 1u);
	tiny.insert(1, 1);
	EXPECT_EQ(tiny.get_capacity(), 2u);

	map.reserve(300);
	EXPECT_EQ(map.get_capacity(), 300u);
	testing::internal::CaptureStderr();
	map.reserve(10);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("p_new_capacity < capacity"), std::string::npos);
	EXPECT_EQ(map.get_capacity(), 300u);
}

TEST(OAHashMap, RandomOperationsAgreeWithAStandardMap) {
	std::mt19937_64 rng(12345);
	OAHashMap<int64_t, int> map(4);
	std::map<int64_t, int> reference;
	for (int step = 0; step < 20000; step++) {
		const int64_t key = (int64_t)(rng() % 512) - 100;
		switch (rng() % 4) {
			case 0:
			case 1:
				map.set(key, step);
				reference[key] = step;
				break;
			case 2:
				map.remove(key);
				reference.erase(key);
				break;
			default: {
				int value = -1;
				const bool found = map.lookup(key, value);
				ASSERT_EQ(found, reference.count(key) == 1) << key;
				if (found) {
					ASSERT_EQ(value, reference[key]);
				}
			}
		}
	}
	ASSERT_EQ(map.get_num_elements(), reference.size());
	for (const std::pair<const int64_t, int> &entry : reference) {
		ASSERT_TRUE(map.has(entry.first));
	}

	OAHashMap<int64_t, int> copy = map;
	map.clear();
	EXPECT_EQ(map.get_num_elements(), 0u);
	EXPECT_EQ(copy.get_num_elements(), reference.size());
	EXPECT_EQ(*copy.lookup_ptr(reference.begin()->first), reference.begin()->second);
}

} // namespace
