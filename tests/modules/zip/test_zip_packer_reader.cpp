#include "modules/zip/zip_packer.h"
#include "modules/zip/zip_reader.h"

#include "modules/zip/register_types.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

namespace test_zip_packer_reader {

using namespace io_test;

class ZipObjectsTest : public FileTest {};

TEST_F(ZipObjectsTest, WhatThePackerWritesTheReaderReads) {
	Ref<ZIPPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->open("user://out.zip", ZIPPacker::APPEND_CREATE), OK);
	ASSERT_EQ(packer->start_file("a.txt"), OK);
	ASSERT_EQ(packer->write_file(String("abc").to_utf8_buffer()), OK);
	ASSERT_EQ(packer->close_file(), OK);
	ASSERT_EQ(packer->start_file("dir/"), OK);
	ASSERT_EQ(packer->close_file(), OK);
	const String accented = String::utf8("d\xC3\xA9j\xC3\xA0.txt");
	ASSERT_EQ(packer->start_file(accented), OK);
	ASSERT_EQ(packer->close_file(), OK);
	ASSERT_EQ(packer->close(), OK);

	// The name is flagged as UTF-8 (bit 11 of the local header's flags) and dated by the OS.
	const std::vector<uint8_t> bytes = read_bytes(native("user/out.zip"));
	EXPECT_EQ(bytes[7] & 0x08, 0x08);
	const uint16_t dos_date = bytes[12] | (bytes[13] << 8);
	EXPECT_EQ(dos_date >> 9, 2024 - 1980);
	EXPECT_EQ((dos_date >> 5) & 15, 6);

	Ref<ZIPReader> reader;
	reader.instantiate();
	ASSERT_EQ(reader->open("user://out.zip"), OK);
	EXPECT_EQ(reader->get_files(), (PackedStringArray{ "a.txt", "dir/", accented }));
	EXPECT_EQ(reader->read_file("a.txt", true), String("abc").to_utf8_buffer());
	EXPECT_TRUE(reader->file_exists("A.TXT", false));
	EXPECT_FALSE(reader->file_exists("A.TXT", true));
	EXPECT_EQ(reader->read_file("A.TXT", false), String("abc").to_utf8_buffer());
	{
		ReportCapture capture;
		EXPECT_TRUE(reader->read_file("A.TXT", true).is_empty());
		EXPECT_EQ(capture.reports.back().message, "File does not exist in zip archive: A.TXT");
	}
	EXPECT_EQ(reader->close(), OK);

	ReportCapture capture;
	EXPECT_EQ(reader->close(), FAILED);
	EXPECT_EQ(packer->close(), FAILED);
	EXPECT_TRUE(reader->get_files().is_empty());
	EXPECT_EQ(packer->start_file("x"), FAILED);
	EXPECT_EQ(capture.reports.back().message, "ZIPPacker must be opened before use.");
}

TEST_F(ZipObjectsTest, ReleasingAnOpenPackerFinishesTheArchive) {
	{
		Ref<ZIPPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->open(path("auto.zip"), ZIPPacker::APPEND_CREATE), OK);
		packer->start_file("k.txt");
		packer->write_file(String("kept").to_utf8_buffer());
		packer->close_file();
	}
	Ref<ZIPReader> reader;
	reader.instantiate();
	ASSERT_EQ(reader->open(path("auto.zip")), OK);
	EXPECT_EQ(reader->read_file("k.txt", true), String("kept").to_utf8_buffer());
	EXPECT_EQ(reader->open(path("missing.zip")), FAILED);
}

// The file at the path changes only when an archive is closed whole: while entries are written, when
// the packer is opened again before closing, and for every append mode. No temporary file stays.
TEST_F(ZipObjectsTest, TheFileChangesOnlyWhenTheArchiveIsClosed) {
	const auto pack = [](ZIPPacker *p_packer, const char *p_name) {
		ASSERT_EQ(p_packer->start_file(p_name), OK);
		ASSERT_EQ(p_packer->write_file(String(p_name).to_utf8_buffer()), OK);
		ASSERT_EQ(p_packer->close_file(), OK);
	};
	const auto listed = [](const char *p_path) {
		Ref<ZIPReader> reader;
		reader.instantiate();
		return reader->open(p_path) == OK ? reader->get_files() : PackedStringArray{ "not an archive" };
	};
	const auto entries = [this]() { return std::distance(std::filesystem::directory_iterator(scratch + "/user"), std::filesystem::directory_iterator()); };
	Ref<ZIPPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->open("user://a.zip", ZIPPacker::APPEND_CREATE), OK);
	pack(packer.ptr(), "one");
	EXPECT_FALSE(FileAccess::exists("user://a.zip"));
	ASSERT_EQ(packer->close(), OK);
	const std::vector<uint8_t> closed = read_bytes(native("user/a.zip"));

	struct Case {
		const char *name;
		ZIPPacker::ZipAppend mode;
		PackedStringArray after_close;
	} cases[] = {
		{ "a new archive", ZIPPacker::APPEND_CREATE, { "two" } },
		{ "entries added", ZIPPacker::APPEND_ADDINZIP, { "one", "two" } },
	};
	for (const Case &c : cases) {
		write_bytes(native("user/a.zip"), closed);
		ASSERT_EQ(packer->open("user://a.zip", c.mode), OK) << c.name;
		pack(packer.ptr(), "two");
		EXPECT_EQ(read_bytes(native("user/a.zip")), closed) << c.name;
		ASSERT_EQ(packer->close(), OK) << c.name;
		EXPECT_EQ(listed("user://a.zip"), c.after_close) << c.name;
		EXPECT_EQ(entries(), 1) << c.name;
	}

	// An archive appended after a file's bytes keeps them in front of it.
	write_bytes(native("user/a.zip"), { 'h', 'e', 'a', 'd' });
	ASSERT_EQ(packer->open("user://a.zip", ZIPPacker::APPEND_CREATEAFTER), OK);
	pack(packer.ptr(), "three");
	ASSERT_EQ(packer->close(), OK);
	const std::vector<uint8_t> appended = read_bytes(native("user/a.zip"));
	EXPECT_EQ(std::string(appended.begin(), appended.begin() + 4), "head");
	EXPECT_EQ(entries(), 1);

	// Opening again drops nothing that was closed; the unfinished archive is finished by the second
	// open as the first close would have, and a failed open of a missing file changes nothing.
	write_bytes(native("user/a.zip"), closed);
	ASSERT_EQ(packer->open("user://a.zip", ZIPPacker::APPEND_ADDINZIP), OK);
	pack(packer.ptr(), "four");
	EXPECT_EQ(read_bytes(native("user/a.zip")), closed);
	EXPECT_EQ(packer->open("user://missing.zip", ZIPPacker::APPEND_ADDINZIP), FAILED);
	EXPECT_EQ(listed("user://a.zip"), (PackedStringArray{ "one", "four" }));
	EXPECT_EQ(entries(), 1);
}

TEST_F(ZipObjectsTest, DamagedEntriesAreReported) {
	Ref<ZIPPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->open(path("bad.zip"), ZIPPacker::APPEND_CREATE), OK);
	packer->start_file("c.bin");
	Vector<uint8_t> data;
	for (int i = 0; i < 5000; i++) {
		data.push_back((uint8_t)(i * 13));
	}
	packer->write_file(data);
	packer->close_file();
	packer->close();

	std::vector<uint8_t> bytes = read_bytes(native("bad.zip"));
	bytes[30 + 5 + 40] ^= 0x55;
	write_bytes(native("bad.zip"), bytes);

	Ref<ZIPReader> reader;
	reader.instantiate();
	ASSERT_EQ(reader->open(path("bad.zip")), OK);
	ReportCapture capture;
	EXPECT_TRUE(reader->read_file("c.bin", true).is_empty());
	EXPECT_GE(capture.count(), 1u);
}

// An archive that claims nearly 2 GiB for an entry of a few bytes: the read stops at the bytes the
// entry really holds and reports, without sizing anything from the claim.
TEST_F(ZipObjectsTest, AnEntrySizeLargerThanItsDataIsAnError) {
	Ref<ZIPPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->open(path("liar.zip"), ZIPPacker::APPEND_CREATE), OK);
	packer->start_file("l.txt");
	packer->write_file(String("short").to_utf8_buffer());
	packer->close_file();
	packer->close();

	std::vector<uint8_t> bytes = read_bytes(native("liar.zip"));
	const auto put_32 = [&bytes](size_t p_at, uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			bytes[p_at + i] = (uint8_t)(p_value >> (8 * i));
		}
	};
	put_32(22, 0x7FFFFFF0); // The local header's plain size.
	for (size_t i = 0; i + 28 <= bytes.size(); i++) {
		if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2) {
			put_32(i + 24, 0x7FFFFFF0); // The central directory's plain size.
		}
	}
	write_bytes(native("liar.zip"), bytes);

	Ref<ZIPReader> reader;
	reader.instantiate();
	ASSERT_EQ(reader->open(path("liar.zip")), OK);
	ReportCapture capture;
	EXPECT_TRUE(reader->read_file("l.txt", true).is_empty());
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message, "Incomplete file read from zip archive.");
}

TEST(ZipModule, RegistersItsClassesAtTheSceneLevel) {
	initialize_zip_module(MODULE_INITIALIZATION_LEVEL_CORE);
	initialize_zip_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	EXPECT_TRUE(ClassDB::can_instantiate("ZIPPacker"));
	EXPECT_TRUE(ClassDB::can_instantiate("ZIPReader"));
	EXPECT_EQ(ClassDB::get_integer_constant("ZIPPacker", "APPEND_ADDINZIP"), 2);
	uninitialize_zip_module(MODULE_INITIALIZATION_LEVEL_SCENE);
}

} // namespace test_zip_packer_reader
