#include "core/io/file_access.h"

#include "core/crypto/crypto_core.h"
#include "core/variant/variant.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <sys/stat.h>
#include <cmath>
#include <thread>

namespace test_file_access {

using namespace io_test;

class FileAccessTest : public FileTest {
protected:
	// Writes p_bytes to a file and opens it for reading.
	Ref<FileAccess> open_with(const std::vector<uint8_t> &p_bytes) {
		write_bytes(native("data.bin"), p_bytes);
		return FileAccess::open(path("data.bin"), FileAccess::READ);
	}
};

TEST_F(FileAccessTest, PathsMapByTheirPrefix) {
	Ref<FileAccess> user = FileAccess::create_for_path("user://x");
	Ref<FileAccess> fs = FileAccess::create_for_path("RES://x");
	ASSERT_TRUE(user.is_valid() && fs.is_valid());

	// Every occurrence is mapped, not only the prefix; backslashes become slashes in every family.
	EXPECT_EQ(user->fix_path("user://a\\b.txt"), os.user_dir + "/a/b.txt");
	EXPECT_EQ(user->fix_path("user://a/user://b"), os.user_dir + "/a/" + os.user_dir + "/b");
	// The prefix test is case-sensitive: a capital RES:// is a plain path, used as it is.
	EXPECT_EQ(fs->fix_path("RES://x"), "RES://x");
	EXPECT_EQ(fs->fix_path("C:\\dir\\f"), "C:/dir/f");

	// Without the project settings a resource handle leaves its paths alone.
	Ref<FileAccess> res = FileAccess::create_for_path("res://icons/a.png");
	EXPECT_EQ(res->fix_path("res://icons/a.png"), "res://icons/a.png");
}

TEST_F(FileAccessTest, OpenReportsTheDriverErrorAndKeepsTheLastErrorPerThread) {
	Error err = OK;
	EXPECT_TRUE(FileAccess::open(path("missing"), FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(FileAccess::open(path("x"), 4, &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	std::filesystem::create_directory(native("folder"));
	EXPECT_TRUE(FileAccess::open(path("folder"), FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);

	// The script-facing forms leave their result on the calling thread only.
	EXPECT_TRUE(FileAccess::open_encrypted_pass(path("missing"), FileAccess::READ, "pw").is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
	Error other_thread = FAILED;
	std::thread([&]() { other_thread = FileAccess::get_open_error(); }).join();
	EXPECT_EQ(other_thread, OK);

	EXPECT_FALSE(FileAccess::exists(path("missing")));
	EXPECT_FALSE(FileAccess::exists(path("folder")));
}

TEST_F(FileAccessTest, IntegersFollowTheHandleByteOrder) {
	Ref<FileAccess> f = FileAccess::open(path("n.bin"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	f->store_32(1);
	f->set_big_endian(true);
	f->store_32(1);
	f->store_16(0x0102);
	f->store_64(0x0102030405060708ull);
	f->store_double(1.5);
	f->close();
	const std::vector<uint8_t> expected = { 1, 0, 0, 0, 0, 0, 0, 1, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0 };
	EXPECT_EQ(read_bytes(native("n.bin")), expected);

	f = FileAccess::open(path("n.bin"), FileAccess::READ);
	EXPECT_EQ(f->get_32(), 1u);
	f->set_big_endian(true);
	EXPECT_EQ(f->get_32(), 1u);
	EXPECT_EQ(f->get_16(), 0x0102u);
	EXPECT_EQ(f->get_64(), 0x0102030405060708ull);
	EXPECT_EQ(f->get_double(), 1.5);
	// A value cut short by the end keeps zeros in its missing bytes.
	EXPECT_EQ(f->get_32(), 0u);
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

	// Length prefixes swap too.
	f = FileAccess::open(path("p.bin"), FileAccess::WRITE);
	f->set_big_endian(true);
	f->store_pascal_string("ab");
	f->close();
	EXPECT_EQ(read_bytes(native("p.bin")), (std::vector<uint8_t>{ 0, 0, 0, 2, 'a', 'b' }));
}

TEST_F(FileAccessTest, EncodedValuesFollowTheirByteCount) {
	Ref<FileAccess> f = FileAccess::open(path("v.bin"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	Array array;
	array.push_back(7);
	array.push_back("seven");
	EXPECT_TRUE(f->store_var(42));
	EXPECT_TRUE(f->store_var(array));
	f->set_big_endian(true);
	EXPECT_TRUE(f->store_var(String("be")));
	f->close();

	// The count ahead of an int is the 8 bytes of its encoding: a 4-byte header and the 32-bit value.
	const std::vector<uint8_t> bytes = read_bytes(native("v.bin"));
	ASSERT_GE(bytes.size(), 12u);
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{ 8, 0, 0, 0 }));

	f = FileAccess::open(path("v.bin"), FileAccess::READ);
	EXPECT_EQ(f->get_var(), Variant(42));
	EXPECT_EQ(f->get_var(), Variant(array));
	f->set_big_endian(true);
	EXPECT_EQ(f->get_var(), Variant("be"));

	ReportCapture capture;
	// A count below the smallest encoding, and one beyond the bytes left, give nil after reports.
	f = open_with({ 2, 0, 0, 0, 0, 0 });
	EXPECT_TRUE(f->get_var().is_null());
	EXPECT_EQ(capture.reports.back().message, "Error when trying to encode Variant.");
	f = open_with({ 0xF0, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0, 42, 0, 0, 0 });
	capture.clear();
	EXPECT_TRUE(f->get_var().is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()");
	EXPECT_TRUE(f->eof_reached());
}

TEST_F(FileAccessTest, HalvesAreStoredByTheFormatRuleAndReadExactly) {
	struct Case {
		float value;
		uint16_t bits;
	};
	const Case cases[] = {
		{ 1.0f, 0x3C00 },
		{ -2.0f, 0xC000 },
		{ -0.0f, 0x0000 }, // the sign of a zero is not kept
		{ 1e-6f, 0x0000 }, // below 2^-14 nothing remains
		{ -1e-6f, 0x0000 },
		{ 65519.0f, 0x7BFF }, // cut, not rounded
		{ 70000.0f, 0x7C00 },
		{ -INFINITY, 0xFC00 },
		{ NAN, 0x7FFF },
		{ -NAN, 0xFFFF },
		{ 1.0009765625f, 0x3C01 },
	};
	Ref<FileAccess> f = FileAccess::open(path("h.bin"), FileAccess::WRITE);
	for (const Case &c : cases) {
		f->store_half(c.value);
	}
	f->close();
	const std::vector<uint8_t> bytes = read_bytes(native("h.bin"));
	ASSERT_EQ(bytes.size(), std::size(cases) * 2);
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(bytes[i * 2] | (bytes[i * 2 + 1] << 8), cases[i].bits) << "case " << i;
	}

	f = open_with({ 0x01, 0x00, 0x01, 0x7C, 0x00, 0x80, 0xFF, 0x03, 0x00, 0x7C });
	EXPECT_EQ(f->get_half(), std::ldexp(1.0f, -24));
	EXPECT_TRUE(std::isnan(f->get_half()));
	const float negative_zero = f->get_half();
	EXPECT_TRUE(negative_zero == 0.0f && std::signbit(negative_zero));
	EXPECT_EQ(f->get_half(), std::ldexp(1023.0f, -24)); // the largest subnormal
	EXPECT_EQ(f->get_half(), INFINITY);
}

TEST_F(FileAccessTest, LinesAndTokens) {
	Ref<FileAccess> f = open_with(bytes_of(std::string("ab\r\nc")));
	EXPECT_EQ(f->get_line(), "ab");
	// The disk driver tells the end only after a read finds no byte: the last line is whole.
	EXPECT_EQ(f->get_line(), "c");
	EXPECT_TRUE(f->eof_reached());

	f = open_with({ 'x', 0, 'y', '\n', 'z' });
	EXPECT_EQ(f->get_line(), "x");
	EXPECT_EQ(f->get_line(), "y");

	// A UTF-8 byte-order mark at the start is not part of the first line.
	f = open_with({ 0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9, '\n' });
	EXPECT_EQ(f->get_line(), String::utf8("h\xC3\xA9"));

	// Lines beyond the stack buffer grow on the heap and come back whole.
	std::string long_line(5000, 'q');
	f = open_with(bytes_of(long_line + "\nend"));
	EXPECT_EQ(f->get_line(), String::utf8(long_line.c_str()));
	EXPECT_EQ(f->get_line(), "end");

	f = open_with(bytes_of(std::string("  ab\tc")));
	EXPECT_EQ(f->get_token(), "ab");
	EXPECT_EQ(f->get_token(), "c");
	EXPECT_EQ(f->get_token(), "");
}

TEST_F(FileAccessTest, CsvRecordsQuoteAndSpanLines) {
	Ref<FileAccess> f = open_with(bytes_of(std::string("a,\"b,c\",\"d\"\"e\"\n\"multi\nline\",x\n\"open")));
	EXPECT_EQ(f->get_csv_line(), (Vector<String>{ "a", "b,c", "d\"e" }));
	EXPECT_EQ(f->get_csv_line(), (Vector<String>{ "multi\nline", "x" }));
	{
		ReportCapture capture;
		EXPECT_EQ(f->get_csv_line(), (Vector<String>{ "open" }));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.reports[0].error.find("Reached end of file before closing"), std::string::npos);
	}
	EXPECT_EQ(f->get_csv_line(), (Vector<String>{ "" }));

	{
		ReportCapture capture;
		EXPECT_TRUE(f->get_csv_line(";;").is_empty());
		EXPECT_TRUE(f->get_csv_line("\"").is_empty());
		EXPECT_EQ(capture.count(), 2u);
	}

	Ref<FileAccess> w = FileAccess::open(path("out.csv"), FileAccess::WRITE);
	EXPECT_TRUE(w->store_csv_line({ "a", "b\"c", "d,e", "\r" }));
	EXPECT_TRUE(w->store_csv_line({}));
	w->close();
	EXPECT_EQ(read_bytes(native("out.csv")), bytes_of(std::string("a,\"b\"\"c\",\"d,e\",\r\n\n")));
}

TEST_F(FileAccessTest, WholeTextReadsKeepThePosition) {
	Ref<FileAccess> f = open_with(bytes_of(std::string("hello\r\n")));
	f->seek(1);
	{
		ReportCapture capture;
		EXPECT_EQ(f->get_as_utf8_string(), "");
		EXPECT_EQ(capture.count(), 1u);
	}
	f->seek(1);
	EXPECT_EQ(f->get_as_text(true), "hello\n");
	EXPECT_EQ(f->get_position(), 1u);

	EXPECT_TRUE(f->get_buffer(0).is_empty());
	ReportCapture capture;
	EXPECT_TRUE(f->get_buffer(-1).is_empty());
	EXPECT_EQ(capture.count(), 1u);
	// A buffer longer than what is left is cut to what was read.
	f->seek(5);
	EXPECT_EQ(bytes_of(f->get_buffer(10)), (std::vector<uint8_t>{ '\r', '\n' }));
}

TEST_F(FileAccessTest, StringsWriteTheirBytesOnly) {
	Ref<FileAccess> f = FileAccess::open(path("s.bin"), FileAccess::WRITE);
	EXPECT_TRUE(f->store_string(""));
	EXPECT_TRUE(f->store_line(""));
	EXPECT_TRUE(f->store_pascal_string(""));
	EXPECT_TRUE(f->store_pascal_string(String::utf8("\xC3\xA9")));
	EXPECT_TRUE(f->store_buffer(Vector<uint8_t>()));
	f->close();
	EXPECT_EQ(read_bytes(native("s.bin")), (std::vector<uint8_t>{ '\n', 0, 0, 0, 0, 2, 0, 0, 0, 0xC3, 0xA9 }));

	f = FileAccess::open(path("s.bin"), FileAccess::READ);
	f->get_8();
	EXPECT_EQ(f->get_pascal_string(), "");
	EXPECT_EQ(f->get_pascal_string(), String::utf8("\xC3\xA9"));
}

TEST_F(FileAccessTest, PascalCountsBeyondTheFileAreRefused) {
	// Counts from the file are checked before anything is allocated for them.
	Ref<FileAccess> f = open_with({ 0xFF, 0xFF, 0xFF, 0x7F, 'a' });
	ReportCapture capture;
	EXPECT_EQ(f->get_pascal_string(), "");
	EXPECT_GE(capture.count(), 1u);
	f = open_with({ 0x00, 0x00, 0x00, 0x80 });
	EXPECT_EQ(f->get_pascal_string(), "");
}

TEST_F(FileAccessTest, WholeFilesAndDigests) {
	Error err = OK;
	EXPECT_TRUE(FileAccess::get_file_as_bytes(path("missing"), &err).is_empty());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	{
		ReportCapture capture;
		EXPECT_EQ(FileAccess::get_file_as_string(path("missing")), "");
		// One report, about the text; the open itself stays silent.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.reports[0].message.find("Can't get file as string"), std::string::npos);
	}
	EXPECT_EQ(FileAccess::get_md5(path("missing")), "");

	write_bytes(native("empty"), {});
	EXPECT_EQ(FileAccess::get_md5(path("empty")), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(FileAccess::get_file_as_string(path("empty"), &err), "");
	EXPECT_EQ(err, OK);

	// 70,000 bytes take three steps of the digest loop; all of them are hashed.
	std::vector<uint8_t> big(70000);
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = (uint8_t)(i * 7);
	}
	write_bytes(native("big"), big);
	unsigned char hash[32];
	CryptoCore::sha256(big.data(), (int)big.size(), hash);
	EXPECT_EQ(FileAccess::get_sha256(path("big")), String::hex_encode_buffer(hash, 32));
	EXPECT_EQ(bytes_of(FileAccess::get_file_as_bytes(path("big"))), big);
}

TEST_F(FileAccessTest, AttributesAskTheDriver) {
	write_bytes(native("perm"), { 1 });
	chmod(native("perm").c_str(), 0644);
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions(path("perm")), 420);
	EXPECT_EQ(FileAccess::set_unix_permissions(path("perm"), FileAccess::UNIX_READ_OWNER), OK);
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions(path("perm")), 0400);
	EXPECT_GT(FileAccess::get_modified_time(path("perm")), 0u);
	EXPECT_EQ(FileAccess::get_modified_time(path("missing")), 0u);
	EXPECT_FALSE(FileAccess::get_read_only_attribute(path("perm")));
	EXPECT_FALSE(FileAccess::get_hidden_attribute(path("perm")));

	ReportCapture capture;
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions(path("missing")), 0);
	EXPECT_EQ(FileAccess::set_hidden_attribute(path("perm"), true), FAILED);
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(FileAccessTest, TemporaryFilesAreNamedByTheClockAndGoWithTheirLastReference) {
	Error err = FAILED;
	Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE_READ, "log", ".txt", false, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(f.is_valid());
	const String temp_path = f->get_path_absolute();
	const String name = temp_path.get_file();
	EXPECT_EQ(temp_path.get_base_dir(), os.temp_dir);
	EXPECT_TRUE(name.begins_with("log-"));
	EXPECT_TRUE(name.ends_with(".txt"));
	const String digits = name.substr(4, name.length() - 8);
	EXPECT_TRUE(digits.begins_with("20240601123456"));
	EXPECT_GT(digits.length(), 14);
	for (int i = 0; i < digits.length(); i++) {
		EXPECT_TRUE(digits[i] >= '0' && digits[i] <= '9') << digits.utf8().get_data();
	}

	// The file is made for this process alone.
	struct stat st = {};
	ASSERT_EQ(stat(temp_path.utf8().get_data(), &st), 0);
	EXPECT_EQ(st.st_mode & 077, 0u);

	f->store_string("x");
	f->close();
	EXPECT_TRUE(FileAccess::exists(temp_path));
	f.unref();
	EXPECT_FALSE(FileAccess::exists(temp_path));

	f = FileAccess::create_temp(FileAccess::WRITE, "", "", true, &err);
	ASSERT_TRUE(f.is_valid());
	const String kept = f->get_path_absolute();
	EXPECT_EQ(kept.get_file().find("-"), -1);
	EXPECT_EQ(kept.get_file().find("."), -1);
	f.unref();
	EXPECT_TRUE(FileAccess::exists(kept));

	ReportCapture capture;
	EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, "a/b", "", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, "", "x:y", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
}

} // namespace test_file_access
