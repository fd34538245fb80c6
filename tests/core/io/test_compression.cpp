#include "core/io/compression.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

namespace test_compression {

std::vector<uint8_t> sample(size_t p_size) {
	std::vector<uint8_t> out(p_size);
	uint32_t x = 7;
	for (size_t i = 0; i < p_size; i++) {
		x = x * 1103515245 + 12345;
		out[i] = (i / 50) % 3 ? (uint8_t)('a' + (i / 7) % 5) : (uint8_t)(x >> 16);
	}
	return out;
}

TEST(Compression, EveryModeRoundTrips) {
	const Compression::Mode modes[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };
	for (Compression::Mode mode : modes) {
		for (size_t size : { (size_t)0, (size_t)1, (size_t)15, (size_t)16, (size_t)1000, (size_t)70000 }) {
			const std::vector<uint8_t> src = sample(size);
			std::vector<uint8_t> packed(Compression::get_max_compressed_buffer_size(size, mode));
			const int64_t packed_size = Compression::compress(packed.data(), src.data(), size, mode);
			ASSERT_GT(packed_size, 0) << mode << " " << size;
			std::vector<uint8_t> out(size + 1);
			EXPECT_EQ(Compression::decompress(out.data(), size, packed.data(), packed_size, mode), (int64_t)size) << mode << " " << size;
			out.resize(size);
			EXPECT_EQ(out, src) << mode << " " << size;
		}
	}
}

TEST(Compression, FastLZPadsShortSourcesToSixteenBytes) {
	const uint8_t three[3] = { 'x', 'y', 'z' };
	uint8_t packed[66];
	const int64_t packed_size = Compression::compress(packed, three, 3, Compression::MODE_FASTLZ);
	ASSERT_GT(packed_size, 0);
	uint8_t out[3] = {};
	EXPECT_EQ(Compression::decompress(out, 3, packed, packed_size, Compression::MODE_FASTLZ), 3);
	EXPECT_EQ(std::string((char *)out, 3), "xyz");

	EXPECT_EQ(Compression::get_max_compressed_buffer_size(0, Compression::MODE_FASTLZ), 66);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(63, Compression::MODE_FASTLZ), 66);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(10000, Compression::MODE_FASTLZ), 10600);
}

TEST(Compression, DamagedOrMismatchedDataFails) {
	const std::vector<uint8_t> src = sample(5000);
	std::vector<uint8_t> out(5000);
	ReportCapture capture;
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP, Compression::MODE_ZSTD, Compression::MODE_FASTLZ }) {
		std::vector<uint8_t> packed(Compression::get_max_compressed_buffer_size(src.size(), mode));
		const int64_t packed_size = Compression::compress(packed.data(), src.data(), src.size(), mode);
		// Too small a capacity, and a stream cut in half (FastLZ has no end mark, so a cut FastLZ
		// stream is only found by the size it gives).
		EXPECT_EQ(Compression::decompress(out.data(), 100, packed.data(), packed_size, mode), -1) << mode;
		if (mode != Compression::MODE_FASTLZ) {
			EXPECT_EQ(Compression::decompress(out.data(), out.size(), packed.data(), packed_size / 2, mode), -1) << mode;
		} else {
			EXPECT_LT(Compression::decompress(out.data(), out.size(), packed.data(), packed_size / 2, mode), (int64_t)src.size());
		}
	}
	std::vector<uint8_t> deflate(Compression::get_max_compressed_buffer_size(src.size(), Compression::MODE_DEFLATE));
	const int64_t deflate_size = Compression::compress(deflate.data(), src.data(), src.size(), Compression::MODE_DEFLATE);
	EXPECT_EQ(Compression::decompress(out.data(), out.size(), deflate.data(), deflate_size, Compression::MODE_GZIP), -1);

	EXPECT_EQ(Compression::compress(out.data(), src.data(), 10, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(10, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(capture.reports.back().message, "Only brotli decompression is supported.");
}

TEST(Compression, DynamicDecompressionGrowsAndStopsAtItsLimit) {
	const std::vector<uint8_t> src = sample(40000);
	std::vector<uint8_t> packed(Compression::get_max_compressed_buffer_size(src.size(), Compression::MODE_GZIP));
	const int64_t packed_size = Compression::compress(packed.data(), src.data(), src.size(), Compression::MODE_GZIP);

	Vector<uint8_t> out;
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, packed.data(), packed_size, Compression::MODE_GZIP), 0);
	ASSERT_EQ(out.size(), 40000);
	EXPECT_EQ(memcmp(out.ptr(), src.data(), src.size()), 0);

	ReportCapture capture;
	EXPECT_EQ(Compression::decompress_dynamic(&out, 10, packed.data(), packed_size, Compression::MODE_GZIP), -5);
	EXPECT_TRUE(out.is_empty());
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, packed.data(), packed_size / 2, Compression::MODE_GZIP), -5);
	EXPECT_TRUE(out.is_empty());
	const uint8_t garbage[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, garbage, 8, Compression::MODE_DEFLATE), -3);
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, garbage, 0, Compression::MODE_DEFLATE), -3);
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, garbage, 8, Compression::MODE_ZSTD), -1);
}

TEST(Compression, BrotliDecodesWholeAndGrowing) {
	// The brotli encoder's output (quality 5, window 22) for the expected text.
	const uint8_t stream[] = { 0x1b, 0x1e, 0x00, 0x00, 0xc4, 0x71, 0x6c, 0xdd, 0xfc, 0xee, 0xea, 0x45, 0x44, 0xca, 0x41, 0x74, 0x51, 0xa6, 0x0e, 0xcf, 0xe9, 0x87, 0x10, 0x5a, 0x1f, 0x03 };
	const std::string expected = "hello hello hello hello, brotli";
	uint8_t out[64] = {};

	memset(out, 0, sizeof(out));
	EXPECT_EQ(Compression::decompress(out, sizeof(out), stream, sizeof(stream), Compression::MODE_BROTLI), (int64_t)expected.size());
	EXPECT_EQ(std::string((char *)out, expected.size()), expected);

	Vector<uint8_t> grown;
	EXPECT_EQ(Compression::decompress_dynamic(&grown, -1, stream, sizeof(stream), Compression::MODE_BROTLI), 0);
	EXPECT_EQ(std::string((const char *)grown.ptr(), grown.size()), expected);
	// A stream that stops before its end cannot make the decoder wait for more forever.
	ReportCapture capture;
	EXPECT_EQ(Compression::decompress_dynamic(&grown, -1, stream, 4, Compression::MODE_BROTLI), -3);
	EXPECT_TRUE(grown.is_empty());
}

TEST(Compression, ZstdWindowsNeedTheirSetting) {
	const std::vector<uint8_t> src = sample(3000);
	Compression::zstd_long_distance_matching = true;
	Compression::zstd_window_log_size = 28;
	std::vector<uint8_t> packed(Compression::get_max_compressed_buffer_size(src.size(), Compression::MODE_ZSTD));
	const int64_t packed_size = Compression::compress(packed.data(), src.data(), src.size(), Compression::MODE_ZSTD);
	std::vector<uint8_t> out(src.size());
	EXPECT_EQ(Compression::decompress(out.data(), out.size(), packed.data(), packed_size, Compression::MODE_ZSTD), (int64_t)src.size());
	Compression::zstd_long_distance_matching = false;
	Compression::zstd_window_log_size = 27;
	EXPECT_EQ(out, src);
}

} // namespace test_compression
