#include "core/io/file_access_zip.h"

#include "core/io/zip_io.h"
#include "core/variant/variant.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <minizip/zip.h>

namespace test_file_access_zip {

using namespace io_test;

// Writes an archive with the zip library's own file functions, apart from the engine's files.
void make_zip(const std::string &p_path, const std::vector<std::pair<std::string, std::string>> &p_entries, int p_method = Z_DEFLATED) {
	zipFile zf = zipOpen(p_path.c_str(), APPEND_STATUS_CREATE);
	ASSERT_NE(zf, nullptr);
	for (const auto &e : p_entries) {
		zip_fileinfo info = {};
		ASSERT_EQ(zipOpenNewFileInZip(zf, e.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, p_method, Z_DEFAULT_COMPRESSION), ZIP_OK);
		if (!e.second.empty()) {
			zipWriteInFileInZip(zf, e.second.data(), e.second.size());
		}
		zipCloseFileInZip(zf);
	}
	zipClose(zf, nullptr);
}

class ZipTest : public FileTest {
protected:
	PackedData *packed = nullptr;

	void SetUp() override {
		FileTest::SetUp();
		packed = memnew(PackedData);
		packed->add_pack_source(memnew(ZipArchive));
	}
	void TearDown() override {
		memdelete(packed);
		FileTest::TearDown();
	}

	static std::string read_all(const String &p_path) {
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		if (f.is_null()) {
			return "<none>";
		}
		const Vector<uint8_t> b = f->get_buffer(f->get_length());
		return std::string((const char *)b.ptr(), b.size());
	}
};

TEST_F(ZipTest, ArchivesMountByTheirExtension) {
	const char *names[] = { "a.ZIP", "b.Pcz", "c.zip.bak", "noext" };
	const Error expected[] = { OK, OK, ERR_FILE_UNRECOGNIZED, ERR_FILE_UNRECOGNIZED };
	for (int i = 0; i < 4; i++) {
		make_zip(native(names[i]), { { std::string("f") + names[i][0], "x" } });
		EXPECT_EQ(packed->add_pack(path(names[i]), false, 0), expected[i]) << names[i];
	}
	EXPECT_TRUE(packed->has_packed_path("res://fa"));
	EXPECT_TRUE(packed->has_packed_path("res://fb"));
	EXPECT_FALSE(packed->has_packed_path("res://fc"));

	ReportCapture capture;
	EXPECT_EQ(packed->add_pack(path("a.ZIP"), false, 16), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.reports.back().message, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");
}

TEST_F(ZipTest, EntriesReadAndSeekBothWays) {
	std::string big;
	for (int i = 0; i < 50000; i++) {
		big += (char)('a' + (i * 7 + i / 100) % 26);
	}
	make_zip(native("game.zip"), { { "a/", "" }, { "a/b.txt", "hello zip" }, { "big.bin", big } });
	ASSERT_EQ(packed->add_pack(path("game.zip"), false, 0), OK);

	EXPECT_EQ(read_all("res://a/b.txt"), "hello zip");

	Ref<FileAccess> f = FileAccess::open("res://big.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), big.size());
	f->seek(40000);
	EXPECT_EQ(f->get_position(), 40000u);
	EXPECT_EQ(f->get_8(), (uint8_t)big[40000]);
	f->seek(123);
	EXPECT_EQ(f->get_8(), (uint8_t)big[123]);
	f->seek_end(-2);
	uint8_t tail[8];
	EXPECT_EQ(f->get_buffer(tail, 8), 2);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_buffer(tail, 8), 0);
	f->seek(0);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_8(), (uint8_t)big[0]);

	// Reading exactly to the end does not set the end; the next read does, and reads nothing.
	f = FileAccess::open("res://a/b.txt", FileAccess::READ);
	uint8_t nine[9];
	EXPECT_EQ(f->get_buffer(nine, 9), 9);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(nine, 1), 0);
	EXPECT_TRUE(f->eof_reached());

	ReportCapture capture;
	EXPECT_FALSE(f->store_8(1));
}

TEST_F(ZipTest, FolderEntriesAndExactNames) {
	make_zip(native("d.zip"), { { "a/", "" }, { "a/b.txt", "b" } });
	ASSERT_EQ(packed->add_pack(path("d.zip"), false, 0), OK);

	// The folder entry is registered by its last segment as a file as well.
	Ref<DirAccess> da = packed->open_packed_directory("res://");
	da->list_dir_begin();
	std::vector<std::pair<std::string, bool>> listed;
	for (String n = da->get_next(); !n.is_empty(); n = da->get_next()) {
		listed.push_back({ n.utf8().get_data(), da->current_is_dir() });
	}
	EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{ { "a", true }, { "a", false } }));

	// The registry normalises paths but the archive's own table keys exact names: such an open is an
	// error, not a closed handle reported as opened.
	ReportCapture capture;
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://a/./b.txt", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
	EXPECT_TRUE(capture.has_error("Condition \"!file_exists(p_file)\" is true. Returning: nullptr"));
}

TEST_F(ZipTest, TheArchiveMountedLastIsReadFrom) {
	make_zip(native("one.zip"), { { "x.txt", "one" } });
	make_zip(native("two.zip"), { { "x.txt", "two" } });
	ASSERT_EQ(packed->add_pack(path("one.zip"), false, 0), OK);
	ASSERT_EQ(packed->add_pack(path("two.zip"), false, 0), OK);
	EXPECT_EQ(read_all("res://x.txt"), "two");
}

TEST_F(ZipTest, LongNamesMountWhole) {
	const std::string long_name = std::string(300, 'n') + ".txt";
	make_zip(native("long.zip"), { { long_name, "long" } });
	ASSERT_EQ(packed->add_pack(path("long.zip"), false, 0), OK);
	EXPECT_EQ(read_all(String::utf8(("res://" + long_name).c_str())), "long");
}

TEST_F(ZipTest, ChecksumErrorsSurface) {
	const std::string content(200, 'Q');
	make_zip(native("crc.zip"), { { "c.bin", content } }, 0);
	std::vector<uint8_t> bytes = read_bytes(native("crc.zip"));
	// A stored entry: its bytes follow the 30-byte local header and the 5-byte name.
	bytes[30 + 5 + 100] = 'R';
	write_bytes(native("crc.zip"), bytes);
	ASSERT_EQ(packed->add_pack(path("crc.zip"), false, 0), OK);

	Ref<FileAccess> f = FileAccess::open("res://c.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	ReportCapture capture;
	EXPECT_EQ(f->get_buffer(200).size(), 200);
	EXPECT_EQ(f->get_error(), ERR_FILE_CORRUPT);
	EXPECT_TRUE(capture.has_error("CRC error reading file from zip archive."));
}

TEST_F(ZipTest, LocatingIgnoresCaseWhenAsked) {
	make_zip(native("case.zip"), { { "Readme.TXT", "r" } });
	Ref<FileAccess> holder;
	zlib_filefunc_def io = zipio_create_io(&holder);
	unzFile uf = unzOpen2(native("case.zip").c_str(), &io);
	ASSERT_NE(uf, nullptr);
	EXPECT_EQ(orvid_unzip_locate_file(uf, "readme.txt", false), UNZ_OK);
	EXPECT_EQ(orvid_unzip_locate_file(uf, "readme.txt", true), UNZ_END_OF_LIST_OF_FILE);
	unzClose(uf);
	EXPECT_TRUE(holder.is_null());
}

} // namespace test_file_access_zip
