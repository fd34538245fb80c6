#include "thirdparty/fastlz/fastlz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_fastlz {

std::vector<uint8_t> compress(int p_level, const std::vector<uint8_t> &p_src) {
	std::vector<uint8_t> out(p_src.size() + p_src.size() / 20 + 66);
	out.resize(fastlz_compress_level(p_level, p_src.data(), (int)p_src.size(), out.data()));
	return out;
}

std::vector<uint8_t> decompress(const std::vector<uint8_t> &p_stream, size_t p_capacity) {
	std::vector<uint8_t> out(p_capacity);
	out.resize(fastlz_decompress(p_stream.data(), (int)p_stream.size(), out.data(), (int)p_capacity));
	return out;
}

// Streams written by hand from the format: they pin down the instruction layout both ways.
TEST(FastLZ, ReadsHandWrittenStreamsOfBothLevels) {
	struct Case {
		const char *name;
		std::vector<uint8_t> stream;
		std::string expected;
	};
	const Case cases[] = {
		// A literal run of three bytes.
		{ "literals", { 2, 'a', 'b', 'c' }, "abc" },
		// "ab", then a match of 4 bytes at distance 2 (length code 2, distance - 1 = 1), then "z!".
		{ "short match", { 1, 'a', 'b', (2 << 5) | 0, 1, 1, 'z', '!' }, "abababz!" },
		// A long level-1 match: code 7, then length - 9 = 3 (12 bytes), distance 1.
		{ "long match", { 0, 'x', (7 << 5), 3, 0, 0, '.' }, "xxxxxxxxxxxxx." },
		// Level 2: the first byte carries the level; a long match codes 255 then the rest.
		{ "level 2 long", { (1 << 5) | 0, 'q', (7 << 5), 255, 1, 0, 0, '.' }, std::string(1 + 9 + 256, 'q') + "." },
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> out = decompress(c.stream, 1000);
		EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.name;
	}
}

TEST(FastLZ, LevelTwoReachesFarBack) {
	// A far match: distance code 31/255, then the 16-bit rest: distance 8192 + 2 = 8194.
	std::vector<uint8_t> stream;
	std::string expected;
	for (int i = 0; i < 8194; i += 32) {
		const int run = std::min(32, 8194 - i);
		stream.push_back((uint8_t)((run - 1) | (i == 0 ? (1 << 5) : 0)));
		for (int j = 0; j < run; j++) {
			const char c = (char)('A' + (i + j) % 26);
			stream.push_back((uint8_t)c);
			expected += c;
		}
	}
	stream.insert(stream.end(), { (1 << 5) | 31, 255, 0, 2, 0, '.' });
	expected += expected.substr(0, 3) + ".";
	const std::vector<uint8_t> out = decompress(stream, 10000);
	EXPECT_EQ(std::string(out.begin(), out.end()), expected);
}

TEST(FastLZ, RoundTripsAtBothLevels) {
	for (int level : { 1, 2 }) {
		for (size_t size : { (size_t)1, (size_t)16, (size_t)300, (size_t)70000, (size_t)200000 }) {
			std::vector<uint8_t> src(size);
			uint32_t x = (uint32_t)size;
			for (size_t i = 0; i < size; i++) {
				x = x * 1103515245 + 12345;
				// Long repeats, far repeats and noise.
				src[i] = (i % 20000) < 9000 ? (uint8_t)(i % 97) : (uint8_t)(x >> 16);
			}
			const std::vector<uint8_t> packed = compress(level, src);
			ASSERT_FALSE(packed.empty());
			EXPECT_EQ(packed[0] >> 5, level - 1);
			if (size >= 70000) {
				EXPECT_LT(packed.size(), size * 3 / 4) << "level " << level;
			}
			EXPECT_EQ(decompress(packed, size), src) << "level " << level << " size " << size;
		}
	}
}

TEST(FastLZ, DamagedStreamsGiveNothing) {
	const std::vector<std::vector<uint8_t>> streams = {
		{ 5, 'a', 'b' }, // a literal run longer than the stream
		{ 0, 'a', (2 << 5) | 0, 5 }, // a match reaching before the start
		{ 0, 'a', (7 << 5), 3 }, // a long match without its distance
		{ 2 << 5, 'a' }, // an unknown level
		{ (1 << 5), 'a', (1 << 5) | 31, 255, 0 }, // a far distance cut short
	};
	for (const std::vector<uint8_t> &s : streams) {
		EXPECT_EQ(decompress(s, 100).size(), 0u);
	}
	// A stream that does not fit the output.
	EXPECT_EQ(decompress({ 3, 'a', 'b', 'c', 'd' }, 3).size(), 0u);
}

} // namespace test_fastlz
