#include "core/io/byte_ring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> sequence(int p_from, int p_count) {
	std::vector<uint8_t> v;
	for (int i = 0; i < p_count; i++) {
		v.push_back(uint8_t(p_from + i));
	}
	return v;
}

TEST(ByteRing, KeepsOneSlotFreeAndWrapsInOrder) {
	ByteRing empty;
	EXPECT_EQ(empty.space_left(), 0);
	EXPECT_EQ(empty.data_left(), 0);

	ByteRing ring;
	ring.resize(4);
	const std::vector<uint8_t> fifteen = sequence(0, 15);
	EXPECT_EQ(ring.write(fifteen.data(), 15), 15);
	const uint8_t one = 99;
	EXPECT_EQ(ring.write(&one, 1), 0);
	ring.clear();

	// 10 in, 8 out, 12 in: the second write wraps past the end of the storage.
	std::vector<uint8_t> out(32);
	const std::vector<uint8_t> first = sequence(0, 10);
	const std::vector<uint8_t> second = sequence(10, 12);
	ring.write(first.data(), 10);
	EXPECT_EQ(ring.read(out.data(), 8), 8);
	EXPECT_EQ(ring.write(second.data(), 12), 12);
	EXPECT_EQ(ring.data_left(), 14);

	uint8_t peeked[3];
	EXPECT_EQ(ring.peek(peeked, 5, 3), 3);
	EXPECT_EQ(std::vector<uint8_t>(peeked, peeked + 3), sequence(13, 3));
	EXPECT_EQ(ring.read(out.data(), 4, false), 4);
	EXPECT_EQ(ring.data_left(), 14) << "a read without consuming leaves the bytes";

	EXPECT_EQ(ring.read(out.data(), 20), 14);
	EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 14), sequence(8, 14));
	EXPECT_EQ(ring.data_left(), 0);
}

TEST(ByteRing, GrowingAWrappedRingKeepsItsBytes) {
	ByteRing ring;
	ring.resize(3);
	std::vector<uint8_t> out(16);
	const std::vector<uint8_t> a = sequence(0, 6);
	ring.write(a.data(), 6);
	ring.read(out.data(), 5);
	const std::vector<uint8_t> b = sequence(6, 5);
	ring.write(b.data(), 5); // wraps: unread bytes 5..10 straddle the end.
	ring.resize(4);
	EXPECT_EQ(ring.data_left(), 6);
	EXPECT_EQ(ring.space_left(), 9);
	EXPECT_EQ(ring.read(out.data(), 16), 6);
	EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), sequence(5, 6));

	ring.write(a.data(), 6);
	ring.discard(100);
	EXPECT_EQ(ring.data_left(), 0);
}

} // namespace
