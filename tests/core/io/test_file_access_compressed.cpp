#include "core/io/file_access_compressed.h"

#include "core/variant/variant.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <zstd.h>

namespace test_file_access_compressed {

using namespace io_test;

class FileAccessCompressedTest : public FileTest {
protected:
	static std::vector<uint8_t> pattern(size_t p_size) {
		std::vector<uint8_t> out(p_size);
		uint32_t x = 12345;
		for (size_t i = 0; i < p_size; i++) {
			// Runs of repeated bytes mixed with noise, so every mode has something to find.
			x = x * 1103515245 + 12345;
			out[i] = (i / 64) % 2 ? (uint8_t)(x >> 16) : (uint8_t)(i / 300);
		}
		return out;
	}

	void write_compressed(const char *p_name, const std::vector<uint8_t> &p_content, FileAccess::CompressionMode p_mode) {
		Ref<FileAccess> f = FileAccess::open_compressed(path(p_name), FileAccess::WRITE, p_mode);
		ASSERT_TRUE(f.is_valid());
		if (!p_content.empty()) {
			ASSERT_TRUE(f->store_buffer(p_content.data(), p_content.size()));
		}
	}

	static uint32_t u32_at(const std::vector<uint8_t> &p_bytes, size_t p_offset) {
		return p_bytes[p_offset] | (p_bytes[p_offset + 1] << 8) | (p_bytes[p_offset + 2] << 16) | ((uint32_t)p_bytes[p_offset + 3] << 24);
	}
	static void put_u32(std::vector<uint8_t> &r_bytes, uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			r_bytes.push_back((uint8_t)(p_value >> (8 * i)));
		}
	}
};

// Built here with zstd itself: magic, mode 2, block size 8, total 20, three block sizes, the three
// blocks (8, 8 and 4 plain bytes) and the magic again.
TEST_F(FileAccessCompressedTest, ReadsAFileWrittenByteByByte) {
	const std::string content = "abcdefghijklmnopqrst";
	std::vector<uint8_t> file = { 'O', 'C', 'P', 'F' };
	put_u32(file, 2);
	put_u32(file, 8);
	put_u32(file, 20);
	std::vector<std::vector<uint8_t>> blocks;
	for (size_t start = 0; start < 20; start += 8) {
		const size_t len = start + 8 <= 20 ? 8 : 20 - start;
		std::vector<uint8_t> block(ZSTD_compressBound(len));
		block.resize(ZSTD_compress(block.data(), block.size(), content.data() + start, len, 3));
		blocks.push_back(block);
		put_u32(file, block.size());
	}
	for (const std::vector<uint8_t> &block : blocks) {
		file.insert(file.end(), block.begin(), block.end());
	}
	file.insert(file.end(), { 'O', 'C', 'P', 'F' });
	write_bytes(native("hand.ocpf"), file);

	Ref<FileAccess> f = FileAccess::open_compressed(path("hand.ocpf"), FileAccess::READ, FileAccess::COMPRESSION_ZSTD);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 20u);
	f->seek(6);
	EXPECT_EQ(f->get_buffer(4), String("ghij").to_utf8_buffer());
	f->seek(17);
	EXPECT_EQ(f->get_buffer(10), String("rst").to_utf8_buffer());
	EXPECT_TRUE(f->eof_reached());
}

TEST_F(FileAccessCompressedTest, EveryModeRoundTripsWithRandomSeeks) {
	const std::vector<uint8_t> content = pattern(20000);
	const FileAccess::CompressionMode modes[] = { FileAccess::COMPRESSION_FASTLZ, FileAccess::COMPRESSION_DEFLATE, FileAccess::COMPRESSION_ZSTD, FileAccess::COMPRESSION_GZIP };
	for (FileAccess::CompressionMode mode : modes) {
		write_compressed("rt.ocpf", content, mode);
		const std::vector<uint8_t> bytes = read_bytes(native("rt.ocpf"));
		EXPECT_EQ(u32_at(bytes, 4), (uint32_t)mode);
		EXPECT_EQ(u32_at(bytes, 8), 4096u);
		EXPECT_EQ(u32_at(bytes, 12), 20000u);
		EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "OCPF");

		// The reader takes the mode from the file, not from its caller.
		Ref<FileAccess> f = FileAccess::open_compressed(path("rt.ocpf"), FileAccess::READ, FileAccess::COMPRESSION_FASTLZ);
		ASSERT_TRUE(f.is_valid()) << mode;
		uint32_t x = 99;
		for (int i = 0; i < 50; i++) {
			x = x * 1664525 + 1013904223;
			const uint64_t at = x % content.size();
			const uint64_t len = (x >> 8) % 6000;
			f->seek(at);
			uint8_t buf[6000];
			const int64_t got = f->get_buffer(buf, len);
			const uint64_t expected = std::min<uint64_t>(len, content.size() - at);
			ASSERT_EQ(got, (int64_t)expected) << "mode " << mode << " at " << at;
			ASSERT_EQ(memcmp(buf, content.data() + at, expected), 0) << "mode " << mode << " at " << at;
		}
	}
}

TEST_F(FileAccessCompressedTest, BlocksAtTheEdges) {
	// An empty file still holds one empty block.
	write_compressed("empty.ocpf", {}, FileAccess::COMPRESSION_ZSTD);
	std::vector<uint8_t> bytes = read_bytes(native("empty.ocpf"));
	EXPECT_EQ(u32_at(bytes, 12), 0u);
	Ref<FileAccess> f = FileAccess::open_compressed(path("empty.ocpf"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	uint8_t byte;
	EXPECT_EQ(f->get_buffer(&byte, 1), 0);
	EXPECT_TRUE(f->eof_reached());

	// Two whole blocks are followed by an empty third one.
	const std::vector<uint8_t> two = pattern(8192);
	write_compressed("two.ocpf", two, FileAccess::COMPRESSION_DEFLATE);
	bytes = read_bytes(native("two.ocpf"));
	EXPECT_EQ(u32_at(bytes, 12), 8192u);
	const uint32_t third = u32_at(bytes, 24);
	EXPECT_GT(third, 0u); // the compressed form of nothing
	f = FileAccess::open_compressed(path("two.ocpf"), FileAccess::READ);
	EXPECT_EQ(f->get_buffer(8192).size(), 8192);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(&byte, 1), 0);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

	// Reading across a block boundary, and seeking to the end.
	const std::vector<uint8_t> five = pattern(5000);
	write_compressed("five.ocpf", five, FileAccess::COMPRESSION_ZSTD);
	f = FileAccess::open_compressed(path("five.ocpf"), FileAccess::READ);
	f->seek(4095);
	EXPECT_EQ(f->get_16(), five[4095] | (five[4096] << 8));
	f->seek_end(0);
	EXPECT_EQ(f->get_position(), 5000u);
}

TEST_F(FileAccessCompressedTest, WritesOverwriteInPlaceAndOpenAgain) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->configure("AB", Compression::MODE_ZSTD, 4096);
	Ref<FileAccess> fa = fac;
	ASSERT_EQ(fa->reopen(path("ab.bin"), FileAccess::WRITE), OK);
	const uint8_t ten[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	fa->store_buffer(ten, 10);
	fa->seek(2);
	const uint8_t three[3] = { 20, 30, 40 };
	fa->store_buffer(three, 3);
	EXPECT_EQ(fa->get_length(), 10u);
	fa->close();
	EXPECT_EQ(read_bytes(native("ab.bin"))[2], ' ');
	EXPECT_EQ(read_bytes(native("ab.bin"))[3], ' ');

	ASSERT_EQ(fa->reopen(path("ab.bin"), FileAccess::READ), OK);
	EXPECT_EQ(bytes_of(fa->get_buffer(10)), (std::vector<uint8_t>{ 0, 1, 20, 30, 40, 5, 6, 7, 8, 9 }));

	// A longer magic is cut to four characters.
	fac->configure("ABCDEF");
	ASSERT_EQ(fa->reopen(path("abcd.bin"), FileAccess::WRITE), OK);
	fa->close();
	EXPECT_EQ(std::string((const char *)read_bytes(native("abcd.bin")).data(), 4), "ABCD");

	ReportCapture capture;
	EXPECT_EQ(fa->reopen(path("abcd.bin"), FileAccess::READ_WRITE), ERR_UNAVAILABLE);
	EXPECT_TRUE(FileAccess::open_compressed(path("ab.bin"), FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_UNRECOGNIZED);
}

// Brotli can only be read: a write in it is refused before the file is opened, so the file keeps what
// it held, also through a handle set up for Brotli and given an open file.
TEST_F(FileAccessCompressedTest, BrotliWritesAreRefusedBeforeTheFileIsTouched) {
	write_compressed("keep.ocpf", pattern(100), FileAccess::COMPRESSION_ZSTD);
	const std::vector<uint8_t> before = read_bytes(native("keep.ocpf"));
	ReportCapture capture;
	for (const FileAccess::ModeFlags mode : { FileAccess::WRITE, FileAccess::WRITE_READ }) {
		EXPECT_TRUE(FileAccess::open_compressed(path("keep.ocpf"), mode, FileAccess::COMPRESSION_BROTLI).is_null()) << mode;
		EXPECT_EQ(FileAccess::get_open_error(), ERR_UNAVAILABLE) << mode;
		EXPECT_EQ(read_bytes(native("keep.ocpf")), before) << mode;
	}
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->configure("OCPF", Compression::MODE_BROTLI);
	EXPECT_EQ(fac->open_for_writing(FileAccess::open(path("other.bin"), FileAccess::WRITE)), ERR_UNAVAILABLE);
	EXPECT_FALSE(fac->is_open());
	fac.unref();
	EXPECT_TRUE(read_bytes(native("other.bin")).empty());
	EXPECT_GE(capture.count(), 3u);
}

TEST_F(FileAccessCompressedTest, DamagedFilesAreErrors) {
	const std::vector<uint8_t> content = pattern(10000);
	write_compressed("ok.ocpf", content, FileAccess::COMPRESSION_ZSTD);
	const std::vector<uint8_t> good = read_bytes(native("ok.ocpf"));
	ReportCapture capture;

	// A damaged second block: the first reads, the read that reaches the second fails.
	std::vector<uint8_t> bad = good;
	const size_t second = 16 + 3 * 4 + u32_at(good, 16);
	bad[second + 6] ^= 0xFF;
	bad[second + 7] ^= 0xFF;
	write_bytes(native("bad.ocpf"), bad);
	Ref<FileAccess> f = FileAccess::open_compressed(path("bad.ocpf"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	uint8_t buf[8192];
	EXPECT_EQ(f->get_buffer(buf, 8192), -1);
	EXPECT_EQ(f->get_buffer(buf, 1), -1);

	// Sizes from the header are checked against the file before anything is allocated.
	struct Header {
		size_t offset;
		uint32_t value;
		Error expected;
	};
	const Header headers[] = {
		{ 8, 0, ERR_FILE_CORRUPT }, // block size 0
		{ 8, 0x7FFFFFFF, ERR_FILE_CORRUPT }, // block size beyond the limit
		{ 12, 0xFFFFFFFF, ERR_FILE_CORRUPT }, // a block table longer than the file
		{ 16, 0xFFFFFFF0, ERR_FILE_CORRUPT }, // a first block longer than the file
		{ 4, 9, ERR_FILE_CORRUPT }, // an unknown mode
	};
	for (const Header &h : headers) {
		bad = good;
		for (int i = 0; i < 4; i++) {
			bad[h.offset + i] = (uint8_t)(h.value >> (8 * i));
		}
		write_bytes(native("bad.ocpf"), bad);
		EXPECT_TRUE(FileAccess::open_compressed(path("bad.ocpf"), FileAccess::READ).is_null()) << h.offset;
		EXPECT_EQ(FileAccess::get_open_error(), h.expected) << h.offset;
	}
}

} // namespace test_file_access_compressed
