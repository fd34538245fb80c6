#include "core/io/pck_packer.h"

#include "core/io/file_access_pack.h"
#include "core/variant/variant.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

namespace test_pck_packer {

using namespace io_test;

class PCKPackerTest : public FileTest {
protected:
	static uint64_t u64_at(const std::vector<uint8_t> &p_bytes, size_t p_offset) {
		uint64_t v = 0;
		for (int i = 7; i >= 0; i--) {
			v = (v << 8) | p_bytes[p_offset + i];
		}
		return v;
	}
	static uint32_t u32_at(const std::vector<uint8_t> &p_bytes, size_t p_offset) {
		return (uint32_t)u64_at(p_bytes, p_offset);
	}
};

TEST_F(PCKPackerTest, AnEmptyPackIsItsHeaderPaddedToTheAlignment) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("empty.pck")), OK);
	ASSERT_EQ(packer->flush(), OK);
	const std::vector<uint8_t> bytes = read_bytes(native("empty.pck"));
	ASSERT_EQ(bytes.size(), 128u);
	EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OVPC");
	EXPECT_EQ(u32_at(bytes, 4), 2u);
	EXPECT_EQ(u32_at(bytes, 8), 4u);
	EXPECT_EQ(u32_at(bytes, 12), 4u);
	EXPECT_EQ(u64_at(bytes, 24), 128u);
	EXPECT_EQ(u32_at(bytes, 96), 0u);
	for (size_t i = 100; i < 128; i++) {
		EXPECT_EQ(bytes[i], 0) << i;
	}
}

TEST_F(PCKPackerTest, EntriesLandAtAlignedOffsets) {
	write_bytes(native("five"), bytes_of(std::string("12345")));
	write_bytes(native("three"), bytes_of(std::string("abc")));
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("two.pck"), 16), OK);
	ASSERT_EQ(packer->add_file("res://a/./b.txt", path("five")), OK);
	ASSERT_EQ(packer->add_file("abcdefghi", path("three")), OK);
	ASSERT_EQ(packer->add_file_removal("res://old.txt"), OK);
	EXPECT_EQ(packer->add_file("x", path("missing")), ERR_FILE_CANT_OPEN);
	ASSERT_EQ(packer->flush(), OK);

	const std::vector<uint8_t> bytes = read_bytes(native("two.pck"));
	EXPECT_EQ(u32_at(bytes, 96), 3u);
	// "a/b.txt": 7 bytes in a field of 8.
	size_t at = 100;
	EXPECT_EQ(u32_at(bytes, at), 8u);
	EXPECT_EQ(std::string(bytes.begin() + at + 4, bytes.begin() + at + 11), "a/b.txt");
	EXPECT_EQ(bytes[at + 11], 0);
	EXPECT_EQ(u64_at(bytes, at + 12), 0u);
	EXPECT_EQ(u64_at(bytes, at + 20), 5u);
	at += 40 + 8;
	// A 9-byte path takes a 12-byte field; its data starts at the next multiple of 16.
	EXPECT_EQ(u32_at(bytes, at), 12u);
	EXPECT_EQ(u64_at(bytes, at + 16), 16u);
	at += 40 + 12;
	// The removal: the current offset, no size, flags 2.
	EXPECT_EQ(u64_at(bytes, at + 4 + 8), 32u);
	EXPECT_EQ(u64_at(bytes, at + 12 + 8), 0u);
	EXPECT_EQ(u32_at(bytes, at + 12 + 32), 2u);

	const uint64_t base = u64_at(bytes, 24);
	EXPECT_EQ(base % 16, 0u);
	EXPECT_EQ(std::string(bytes.begin() + base, bytes.begin() + base + 5), "12345");
	EXPECT_EQ(std::string(bytes.begin() + base + 16, bytes.begin() + base + 19), "abc");
	// The second file's data is padded with 13 zero bytes.
	EXPECT_EQ(bytes.size(), base + 32);

	PackedData packed;
	ASSERT_EQ(packed.add_pack(path("two.pck"), false, 0), OK);
	Ref<FileAccess> f = FileAccess::open("res://abcdefghi", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_as_utf8_string(), "abc");
}

TEST_F(PCKPackerTest, EncryptedPacksNeedTheirKey) {
	write_bytes(native("five"), bytes_of(std::string("12345")));
	const String key = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("enc.pck"), 32, key, true), OK);
	ASSERT_EQ(packer->add_file("s.txt", path("five"), true), OK);
	ASSERT_EQ(packer->add_file("p.txt", path("five")), OK);
	ASSERT_EQ(packer->flush(), OK);

	const std::vector<uint8_t> bytes = read_bytes(native("enc.pck"));
	EXPECT_EQ(u32_at(bytes, 20), (uint32_t)PACK_DIRECTORY_ENCRYPTED);
	// The encrypted five bytes take 40 + 16 bytes, so the plain file starts at 64.
	const uint64_t base = u64_at(bytes, 24);
	EXPECT_EQ(std::string(bytes.begin() + base + 64, bytes.begin() + base + 69), "12345");

	PackedData packed;
	{
		ReportCapture capture;
		memset(script_encryption_key, 0, 32);
		EXPECT_EQ(packed.add_pack(path("enc.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(capture.reports.back().message, "Can't open encrypted pack directory.");
	}
	for (int i = 0; i < 32; i++) {
		script_encryption_key[i] = (uint8_t)((i % 16) * 0x11);
	}
	ASSERT_EQ(packed.add_pack(path("enc.pck"), false, 0), OK);
	Ref<FileAccess> f = FileAccess::open("res://s.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_as_utf8_string(), "12345");
	memset(script_encryption_key, 0, 32);
}

TEST_F(PCKPackerTest, BadKeysAndAlignmentsTouchNothing) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ReportCapture capture;
	const String bad_keys[] = { String("0").repeat(63), String("0").repeat(65), String("0").repeat(63) + "g" };
	for (const String &key : bad_keys) {
		EXPECT_EQ(packer->pck_start(path("k.pck"), 32, key), ERR_CANT_CREATE);
	}
	// No key is built in: encrypting without one is refused.
	EXPECT_EQ(packer->pck_start(path("k.pck"), 32, "", true), ERR_CANT_CREATE);
	EXPECT_EQ(packer->pck_start(path("k.pck"), 0), ERR_CANT_CREATE);
	EXPECT_FALSE(std::filesystem::exists(native("k.pck")));
	EXPECT_EQ(packer->add_file("x", path("k.pck")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->flush(), ERR_INVALID_PARAMETER);
}

TEST_F(PCKPackerTest, WithoutAKeyNothingIsEncrypted) {
	write_bytes(native("five"), { 1, 2, 3, 4, 5 });
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("plain.pck")), OK);
	ReportCapture capture;
	EXPECT_EQ(packer->add_file("s.txt", path("five"), true), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports.back().message, "Invalid Encryption Key (must be 64 characters long).");
	ASSERT_EQ(packer->add_file("p.txt", path("five")), OK);
	ASSERT_EQ(packer->flush(), OK);

	PackedData packed;
	ASSERT_EQ(packed.add_pack(path("plain.pck"), false, 0), OK);
	EXPECT_TRUE(packed.has_packed_path("res://p.txt"));
	EXPECT_FALSE(packed.has_packed_path("res://s.txt"));
}

// The pack at the path is replaced only by a finished one: while a pack is built, after a failed flush
// and when a packer is dropped unfinished, the old file stays as it was and no temporary file is left.
TEST_F(PCKPackerTest, ASourceThatShrankFailsTheFlushAndKeepsTheOldPack) {
	const std::vector<uint8_t> old_pack = { 'o', 'l', 'd' };
	write_bytes(native("s.pck"), old_pack);
	write_bytes(native("grow"), std::vector<uint8_t>(1000, 7));
	const auto entries = [this]() { return std::distance(std::filesystem::directory_iterator(scratch), std::filesystem::directory_iterator()); };
	const auto before = entries();
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("s.pck")), OK);
	EXPECT_EQ(read_bytes(native("s.pck")), old_pack);
	ASSERT_EQ(packer->add_file("g", path("grow")), OK);
	write_bytes(native("grow"), std::vector<uint8_t>(10, 7));
	ReportCapture capture;
	EXPECT_EQ(packer->flush(), ERR_FILE_CANT_READ);
	EXPECT_EQ(read_bytes(native("s.pck")), old_pack);
	EXPECT_EQ(entries(), before);

	ASSERT_EQ(packer->pck_start(path("s.pck")), OK);
	packer.unref();
	EXPECT_EQ(read_bytes(native("s.pck")), old_pack);
	EXPECT_EQ(entries(), before);

	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("s.pck")), OK);
	ASSERT_EQ(packer->add_file("g", path("grow")), OK);
	ASSERT_EQ(packer->flush(), OK);
	PackedData packed;
	ASSERT_EQ(packed.add_pack(path("s.pck"), false, 0), OK);
	EXPECT_TRUE(packed.has_packed_path("res://g"));
	EXPECT_EQ(entries(), before);
}

} // namespace test_pck_packer
