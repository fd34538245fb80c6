#include "thirdparty/smaz/smaz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Byte streams below are built by hand from the codebook: 0 " ", 1 "the", 7 "and", 21 "\r\n",
// 43 "which", 67 "http://", 253 ".com"; 254 copies one byte, 255 n copies n + 1 bytes.

struct SmazDecoded {
	SmazResult result;
	int64_t written;
	std::string text;
};

// Decodes into a buffer with guard bytes after the capacity and fails the test if any of them changed.
static SmazDecoded smaz_test_decode(const std::vector<uint8_t> &p_in, int64_t p_capacity) {
	constexpr int64_t guard = 16;
	std::vector<uint8_t> out(size_t(p_capacity + guard), 0xA5);
	SmazDecoded decoded;
	decoded.result = smaz_decompress(p_in.data(), int64_t(p_in.size()), out.data(), p_capacity, &decoded.written);
	for (int64_t i = p_capacity; i < p_capacity + guard; i++) {
		EXPECT_EQ(out[size_t(i)], 0xA5) << "written past the capacity at " << i;
	}
	EXPECT_GE(decoded.written, 0);
	EXPECT_LE(decoded.written, p_capacity);
	decoded.text.assign(reinterpret_cast<const char *>(out.data()), size_t(decoded.written));
	return decoded;
}

static std::vector<uint8_t> smaz_test_run(uint8_t p_count_byte, uint8_t p_first) {
	std::vector<uint8_t> in = { 255, p_count_byte };
	for (int i = 0; i <= p_count_byte; i++) {
		in.push_back(uint8_t(p_first + i));
	}
	return in;
}

TEST(Smaz, DecodesWellFormedStreams) {
	struct Case {
		const char *what;
		std::vector<uint8_t> in;
		std::string expected;
	};
	std::string all_bytes_run;
	for (int i = 0; i < 256; i++) {
		all_bytes_run.push_back(char(i));
	}
	const Case cases[] = {
		{ "empty input", {}, "" },
		{ "first entry", { 0 }, " " },
		{ "last entry", { 253 }, ".com" },
		{ "entries in a row", { 1, 0, 43, 0, 7 }, "the which and" },
		{ "entry with a line break", { 21 }, "\r\n" },
		{ "one copied byte", { 254, 'Q' }, "Q" },
		{ "copied codes 254 and 255", { 254, 254, 254, 255 }, "\xFE\xFF" },
		{ "copied zero byte", { 254, 0, 1 }, std::string("\0the", 4) },
		{ "shortest run", { 255, 0, 'x' }, "x" },
		{ "run of three", { 255, 2, 'a', 'b', 'c' }, "abc" },
		{ "longest run", smaz_test_run(255, 0), all_bytes_run },
		{ "mixed", { 67, 255, 4, 'o', 'r', 'v', 'i', 'd', 253, 254, '/' }, "http://orvid.com/" },
	};
	for (const Case &c : cases) {
		const SmazDecoded d = smaz_test_decode(c.in, 1024);
		EXPECT_EQ(d.result, SMAZ_OK) << c.what;
		EXPECT_EQ(d.text, c.expected) << c.what;
	}
}

// A failure keeps every whole fragment and run decoded before it, and nothing of the failing one.
TEST(Smaz, ReportsTruncatedInputAndFullOutput) {
	struct Case {
		const char *what;
		std::vector<uint8_t> in;
		int64_t capacity;
		SmazResult result;
		std::string kept;
	};
	const Case cases[] = {
		{ "copied byte missing", { 1, 254 }, 1024, SMAZ_ERR_INPUT_TRUNCATED, "the" },
		{ "run count missing", { 255 }, 1024, SMAZ_ERR_INPUT_TRUNCATED, "" },
		{ "run shorter than its count", { 7, 255, 3, 'a', 'b', 'c' }, 1024, SMAZ_ERR_INPUT_TRUNCATED, "and" },
		{ "longest run one byte short", { 255, 255, 'a' }, 1024, SMAZ_ERR_INPUT_TRUNCATED, "" },
		{ "exact fit", { 1, 0, 7 }, 7, SMAZ_OK, "the and" },
		{ "entry one byte too long", { 1, 0, 7 }, 6, SMAZ_ERR_OUTPUT_FULL, "the " },
		{ "no capacity", { 0 }, 0, SMAZ_ERR_OUTPUT_FULL, "" },
		{ "empty input needs no capacity", {}, 0, SMAZ_OK, "" },
		{ "copied byte after a full buffer", { 1, 254, 'x' }, 3, SMAZ_ERR_OUTPUT_FULL, "the" },
		{ "run is not split", { 0, 255, 2, 'a', 'b', 'c' }, 3, SMAZ_ERR_OUTPUT_FULL, " " },
	};
	for (const Case &c : cases) {
		const SmazDecoded d = smaz_test_decode(c.in, c.capacity);
		EXPECT_EQ(d.result, c.result) << c.what;
		EXPECT_EQ(d.text, c.kept) << c.what;
	}
}

TEST(Smaz, RejectsInvalidArguments) {
	const uint8_t in[] = { 1 };
	uint8_t out[4];
	int64_t written = 99;
	EXPECT_EQ(smaz_decompress(in, -1, out, 4, &written), SMAZ_ERR_INVALID_ARGUMENT);
	EXPECT_EQ(written, 0);
	EXPECT_EQ(smaz_decompress(in, 1, out, -1, &written), SMAZ_ERR_INVALID_ARGUMENT);
	EXPECT_EQ(smaz_decompress(nullptr, 1, out, 4, &written), SMAZ_ERR_INVALID_ARGUMENT);
	EXPECT_EQ(smaz_decompress(in, 1, nullptr, 4, &written), SMAZ_ERR_INVALID_ARGUMENT);
	EXPECT_EQ(smaz_decompress(in, 1, out, 4, nullptr), SMAZ_ERR_INVALID_ARGUMENT);
	// Null buffers of size zero are fine.
	EXPECT_EQ(smaz_decompress(nullptr, 0, nullptr, 0, &written), SMAZ_OK);
	EXPECT_EQ(written, 0);
}
