#include "core/io/file_access_pack.h"

#include "core/config/project_settings.h"
#include "core/variant/variant.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <atomic>
#include <string>
#include <thread>

#include <mbedtls/aes.h>
#include <mbedtls/md5.h>

namespace test_file_access_pack {

using namespace io_test;

// Writes pack files byte by byte from the format, independently of the engine's writer.
struct PackBuilder {
	struct Entry {
		std::string path;
		std::vector<uint8_t> data;
		uint32_t flags = 0;
	};

	uint32_t format_version = 2;
	uint32_t major = 4;
	uint32_t minor = 4;
	uint32_t pack_flags = 0;
	std::vector<Entry> entries;
	// Overrides the entry count written in the header.
	int64_t count_override = -1;
	// With a key, the directory is written as one encrypted block.
	const uint8_t *directory_key = nullptr;
	// With a key, entries flagged as encrypted have their data encrypted.
	const uint8_t *data_key = nullptr;

	static void put32(std::vector<uint8_t> &r_out, uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			r_out.push_back((uint8_t)(p_value >> (8 * i)));
		}
	}
	static void put64(std::vector<uint8_t> &r_out, uint64_t p_value) {
		for (int i = 0; i < 8; i++) {
			r_out.push_back((uint8_t)(p_value >> (8 * i)));
		}
	}

	// The block form of the encrypted file format, without its magic.
	static std::vector<uint8_t> encrypt(const std::vector<uint8_t> &p_plain, const uint8_t *p_key) {
		std::vector<uint8_t> out;
		uint8_t md5[16];
		mbedtls_md5_ret(p_plain.data(), p_plain.size(), md5);
		out.insert(out.end(), md5, md5 + 16);
		put64(out, p_plain.size());
		uint8_t iv[16];
		for (int i = 0; i < 16; i++) {
			iv[i] = (uint8_t)(i * 11);
		}
		out.insert(out.end(), iv, iv + 16);
		std::vector<uint8_t> padded = p_plain;
		padded.resize((p_plain.size() + 15) / 16 * 16, 0);
		std::vector<uint8_t> cipher(padded.size());
		mbedtls_aes_context aes;
		mbedtls_aes_init(&aes);
		mbedtls_aes_setkey_enc(&aes, p_key, 256);
		size_t iv_off = 0;
		mbedtls_aes_crypt_cfb128(&aes, MBEDTLS_AES_ENCRYPT, padded.size(), &iv_off, iv, padded.data(), cipher.data());
		mbedtls_aes_free(&aes);
		out.insert(out.end(), cipher.begin(), cipher.end());
		return out;
	}

	// The pack's bytes; p_base_shift is added to the stored file base (the position of the pack
	// inside its containing file, when the base counts from that file's start).
	std::vector<uint8_t> build(uint64_t p_base_shift = 0) const {
		std::vector<std::vector<uint8_t>> stored;
		for (const Entry &e : entries) {
			stored.push_back((data_key && (e.flags & PACK_FILE_ENCRYPTED)) ? encrypt(e.data, data_key) : e.data);
		}

		std::vector<uint8_t> directory;
		uint64_t offset = 0;
		for (size_t i = 0; i < entries.size(); i++) {
			const Entry &e = entries[i];
			const uint32_t field = (e.path.size() + 3) / 4 * 4;
			put32(directory, field);
			directory.insert(directory.end(), e.path.begin(), e.path.end());
			directory.resize(directory.size() + field - e.path.size(), 0);
			put64(directory, offset);
			put64(directory, e.data.size());
			uint8_t md5[16] = {};
			mbedtls_md5_ret(e.data.data(), e.data.size(), md5);
			directory.insert(directory.end(), md5, md5 + 16);
			put32(directory, e.flags);
			offset += stored[i].size();
		}
		if (directory_key) {
			directory = encrypt(directory, directory_key);
		}

		std::vector<uint8_t> out = { 'O', 'V', 'P', 'C' };
		put32(out, format_version);
		put32(out, major);
		put32(out, minor);
		put32(out, 0);
		put32(out, pack_flags);
		const uint64_t file_base = 100 + directory.size();
		put64(out, file_base + p_base_shift);
		out.resize(out.size() + 64, 0);
		put32(out, count_override >= 0 ? (uint32_t)count_override : (uint32_t)entries.size());
		out.insert(out.end(), directory.begin(), directory.end());
		for (const std::vector<uint8_t> &s : stored) {
			out.insert(out.end(), s.begin(), s.end());
		}
		return out;
	}
};

std::vector<uint8_t> text(const char *p_text) {
	return std::vector<uint8_t>(p_text, p_text + strlen(p_text));
}

class PackTest : public FileTest {
protected:
	PackedData *packed = nullptr;

	void SetUp() override {
		FileTest::SetUp();
		packed = memnew(PackedData);
		memset(script_encryption_key, 0, 32);
	}
	void TearDown() override {
		memdelete(packed);
		FileTest::TearDown();
	}

	Error mount(const char *p_name, const std::vector<uint8_t> &p_bytes, bool p_replace = false) {
		write_bytes(native(p_name), p_bytes);
		return packed->add_pack(path(p_name), p_replace, 0);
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

TEST_F(PackTest, MountsAHandWrittenPackAndFindsPathsByTheirNormalForm) {
	PackBuilder b;
	b.entries = { { "a.txt", text("first") }, { "dir/sub/b.txt", text("second") } };
	ASSERT_EQ(mount("game.pck", b.build()), OK);

	EXPECT_EQ(read_all("res://a.txt"), "first");
	EXPECT_EQ(read_all("res://dir/sub/b.txt"), "second");
	EXPECT_EQ(read_all("res://dir/./x/../sub/b.txt"), "second");
	EXPECT_EQ(read_all("dir/sub/b.txt"), "second");
	// The whole path is simplified before "res://" goes, so extra slashes after it vanish too.
	EXPECT_EQ(read_all("res:///dir//sub/b.txt"), "second");
	// After normalisation the comparison is exact: letter case matters.
	EXPECT_FALSE(packed->has_packed_path("res://DIR/sub/b.txt"));

	// A packed path exists without a file on disk, and hides one that is there.
	EXPECT_TRUE(FileAccess::exists("res://a.txt"));
	write_bytes(native("a.txt"), text("disk"));
	EXPECT_EQ(read_all(path("a.txt")), "disk");
	EXPECT_EQ(FileAccess::get_md5("res://a.txt"), String("first").md5_text());
	EXPECT_EQ(FileAccess::get_modified_time("res://a.txt"), 0u);
	EXPECT_EQ(FileAccess::set_read_only_attribute("res://dir/sub", true), ERR_UNAVAILABLE);

	// Opening with the WRITE bit goes to the disk driver, not to the pack.
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://a.txt", FileAccess::READ_WRITE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
}

TEST_F(PackTest, AppendedPacksAreFoundThroughTheirTrailer) {
	PackBuilder b;
	b.entries = { { "x.txt", text("inside") } };
	const std::vector<uint8_t> prefix(777, 0xAB);

	// The file base counts from the containing file's start...
	std::vector<uint8_t> file = prefix;
	std::vector<uint8_t> pack = b.build(prefix.size());
	file.insert(file.end(), pack.begin(), pack.end());
	PackBuilder::put64(file, pack.size());
	file.insert(file.end(), { 'O', 'V', 'P', 'C' });
	ASSERT_EQ(mount("game.exe", file), OK);
	EXPECT_EQ(read_all("res://x.txt"), "inside");

	// ...or from the pack's start when the pack says so.
	memdelete(packed);
	packed = memnew(PackedData);
	b.pack_flags = PACK_REL_FILEBASE;
	b.entries[0].data = text("relative");
	file = prefix;
	pack = b.build();
	file.insert(file.end(), pack.begin(), pack.end());
	PackBuilder::put64(file, pack.size());
	file.insert(file.end(), { 'O', 'V', 'P', 'C' });
	ASSERT_EQ(mount("game2.exe", file), OK);
	EXPECT_EQ(read_all("res://x.txt"), "relative");

	// A trailer whose distance does not lead to a magic is no pack.
	file[file.size() - 12] += 1;
	EXPECT_EQ(mount("bad.exe", file), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(mount("plain.bin", std::vector<uint8_t>(50, 1)), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(packed->add_pack(path("missing"), false, 0), ERR_FILE_UNRECOGNIZED);
}

TEST_F(PackTest, AGivenOffsetMustHoldTheMagic) {
	PackBuilder b;
	b.entries = { { "o.txt", text("offset") } };
	std::vector<uint8_t> file(64, 0);
	const std::vector<uint8_t> pack = b.build();
	file.insert(file.end(), pack.begin(), pack.end());
	write_bytes(native("o.bin"), file);
	// The file base of an offset pack counts from the offset.
	EXPECT_EQ(packed->add_pack(path("o.bin"), false, 64), OK);
	EXPECT_EQ(read_all("res://o.txt"), "offset");

	ReportCapture capture;
	EXPECT_EQ(packed->add_pack(path("o.bin"), false, 60), ERR_FILE_UNRECOGNIZED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Loading self-contained executable with offset not supported.");
}

TEST_F(PackTest, VersionsAndCountsDecideWhetherAPackMounts) {
	struct Case {
		uint32_t format;
		uint32_t major;
		uint32_t minor;
		int64_t count;
		Error expected;
		const char *report;
	};
	const Case cases[] = {
		{ 2, 4, 4, -1, OK, nullptr },
		{ 2, 3, 9, -1, OK, nullptr },
		{ 2, 4, 5, -1, ERR_FILE_UNRECOGNIZED, "Pack created with a newer version of the engine: 4.5." },
		{ 2, 5, 0, -1, ERR_FILE_UNRECOGNIZED, "Pack created with a newer version of the engine: 5.0." },
		{ 1, 4, 4, -1, ERR_FILE_UNRECOGNIZED, "Pack version unsupported: 1." },
		{ 3, 4, 4, -1, ERR_FILE_UNRECOGNIZED, "Pack version unsupported: 3." },
		// A count of 0 or one with its top bit set mounts a pack without entries.
		{ 2, 4, 4, 0, OK, nullptr },
		{ 2, 4, 4, 0x80000000, OK, nullptr },
	};
	for (const Case &c : cases) {
		memdelete(packed);
		packed = memnew(PackedData);
		PackBuilder b;
		b.format_version = c.format;
		b.major = c.major;
		b.minor = c.minor;
		b.count_override = c.count;
		b.entries = { { "v.txt", text("v") } };
		ReportCapture capture;
		EXPECT_EQ(mount("v.pck", b.build()), c.expected) << c.format << " " << c.major << "." << c.minor;
		EXPECT_EQ(packed->has_packed_path("v.txt"), c.expected == OK && c.count < 0);
		if (c.report) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, c.report);
		}
	}
}

TEST_F(PackTest, DamagedDirectoriesRegisterNothing) {
	PackBuilder b;
	b.entries = { { "one.txt", text("1") }, { "two.txt", text("2") } };
	std::vector<uint8_t> pack = b.build();
	ReportCapture capture;

	// More entries than the file has room for.
	std::vector<uint8_t> bad = pack;
	bad[96] = 0xFF;
	bad[97] = 0xFF;
	bad[98] = 0xFF;
	bad[99] = 0x7F;
	EXPECT_EQ(mount("bad1.pck", bad), ERR_FILE_UNRECOGNIZED);
	// A path length far beyond the file, in the second entry: the first is not kept either.
	bad = pack;
	const size_t second = 100 + 4 + 8 + 36;
	bad[second + 3] = 0x40;
	EXPECT_EQ(mount("bad2.pck", bad), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(packed->has_packed_path("one.txt"));
	EXPECT_GE(capture.count(), 2u);
}

TEST_F(PackTest, RemovalAndReplaceFollowMountOrder) {
	PackBuilder first;
	first.entries = { { "a.txt", text("first") }, { "gone/g.txt", text("g") } };
	ASSERT_EQ(mount("1.pck", first.build()), OK);

	PackBuilder second;
	second.entries = { { "a.txt", text("second") }, { "gone/g.txt", {}, PACK_FILE_REMOVAL }, { "never.txt", {}, PACK_FILE_REMOVAL } };
	ASSERT_EQ(mount("2.pck", second.build()), OK);
	// Without the replace flag the first registration stays.
	EXPECT_EQ(read_all("res://a.txt"), "first");
	EXPECT_FALSE(packed->has_packed_path("res://gone/g.txt"));
	// The emptied folder stays.
	EXPECT_TRUE(packed->has_packed_directory("res://gone"));

	ASSERT_EQ(mount("3.pck", second.build(), true), OK);
	EXPECT_EQ(read_all("res://a.txt"), "second");

	// A later entry for the same path in one pack wins with the replace flag.
	PackBuilder twice;
	twice.entries = { { "t.txt", text("early") }, { "t.txt", text("late") } };
	ASSERT_EQ(mount("4.pck", twice.build(), true), OK);
	EXPECT_EQ(read_all("res://t.txt"), "late");
}

TEST_F(PackTest, EncryptedDirectoriesAndEntriesUseTheScriptKey) {
	uint8_t key[32];
	for (int i = 0; i < 32; i++) {
		key[i] = (uint8_t)(200 - i);
	}
	PackBuilder b;
	b.pack_flags = PACK_DIRECTORY_ENCRYPTED;
	b.directory_key = key;
	b.data_key = key;
	b.entries = { { "secret.txt", text("twenty bytes exactly"), PACK_FILE_ENCRYPTED }, { "plain.txt", text("plain") } };
	const std::vector<uint8_t> pack = b.build();

	{
		ReportCapture capture;
		EXPECT_EQ(mount("enc.pck", pack), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(capture.reports.back().message, "Can't open encrypted pack directory.");
	}

	memcpy(script_encryption_key, key, 32);
	ASSERT_EQ(mount("enc.pck", pack), OK);
	Ref<FileAccess> f = FileAccess::open("res://secret.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 20u);
	EXPECT_EQ(read_all("res://secret.txt"), "twenty bytes exactly");
	EXPECT_EQ(read_all("res://plain.txt"), "plain");

	// An entry that cannot be decrypted any more is an error, not a closed handle reported as OK.
	script_encryption_key[0] ^= 1;
	ReportCapture capture;
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://secret.txt", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
}

TEST_F(PackTest, EntriesReadAsWindowsOfThePack) {
	PackBuilder b;
	b.entries = { { "ten.bin", text("0123456789") }, { "next.bin", text("NEXT") } };
	ASSERT_EQ(mount("w.pck", b.build()), OK);

	Ref<FileAccess> f = FileAccess::open("res://ten.bin", FileAccess::READ);
	uint8_t buf[4];
	EXPECT_EQ(f->get_buffer(buf, 4), 4);
	EXPECT_EQ(f->get_buffer(buf, 4), 4);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 4), 2);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_buffer(buf, 4), 0);
	f->seek(9);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_8(), '9');
	f->seek_end(0);
	EXPECT_EQ(f->get_buffer(buf, 1), 0);
	EXPECT_TRUE(f->eof_reached());
	f->seek(20);
	EXPECT_EQ(f->get_buffer(buf, 1), 0);

	ReportCapture capture;
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(f->reopen("res://ten.bin", FileAccess::READ), ERR_UNAVAILABLE);

	// A pack cut short gives what is there, counted as it was read.
	std::vector<uint8_t> cut = b.build();
	cut.resize(cut.size() - 6);
	memdelete(packed);
	packed = memnew(PackedData);
	ASSERT_EQ(mount("cut.pck", cut), OK);
	f = FileAccess::open("res://ten.bin", FileAccess::READ);
	uint8_t all[10];
	EXPECT_EQ(f->get_buffer(all, 10), 8);
	EXPECT_TRUE(f->eof_reached());

	// A pack that went away after mounting cannot be opened.
	std::filesystem::remove(native("cut.pck"));
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://ten.bin", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
}

TEST_F(PackTest, PackedFoldersListAndMove) {
	PackBuilder b;
	b.entries = { { "top.txt", text("t") }, { "a/one.txt", text("1") }, { "a/b/two.txt", text("2") }, { "c/three.txt", text("3") } };
	ASSERT_EQ(mount("d.pck", b.build()), OK);

	Ref<DirAccess> da = packed->open_packed_directory("res://");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_current_dir(), "res://");
	da->list_dir_begin();
	std::vector<std::pair<std::string, bool>> listed;
	for (String n = da->get_next(); !n.is_empty(); n = da->get_next()) {
		listed.push_back({ n.utf8().get_data(), da->current_is_dir() });
	}
	const std::vector<std::pair<std::string, bool>> expected = { { "a", true }, { "c", true }, { "top.txt", false } };
	EXPECT_EQ(listed, expected);

	EXPECT_EQ(da->change_dir(".."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->change_dir("a/b"), OK);
	EXPECT_EQ(da->get_current_dir(), "res://a/b");
	EXPECT_TRUE(da->file_exists("two.txt"));
	EXPECT_TRUE(da->file_exists("res://a/one.txt"));
	EXPECT_EQ(da->change_dir(""), OK);
	EXPECT_EQ(da->get_current_dir(), "res://a/b");
	EXPECT_EQ(da->change_dir("../.."), OK);
	EXPECT_EQ(da->get_current_dir(), "res://");
	EXPECT_EQ(da->change_dir("res://c"), OK);
	EXPECT_TRUE(da->dir_exists("/a/b"));
	EXPECT_FALSE(da->dir_exists("zzz"));
	EXPECT_EQ(da->make_dir("x"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->get_filesystem_type(), "PCK");
}

// The project folder as a source: with no resource path set, "res://" is the working folder.
TEST_F(PackTest, TheProjectFolderMountsAsASource) {
	std::filesystem::create_directories(native("proj/sub/deeper"));
	write_bytes(native("proj/top.txt"), text("top"));
	write_bytes(native("proj/.hidden"), text("h"));
	write_bytes(native("proj/sub/deeper/d.txt"), text("deep"));

	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(native("proj"));
	ProjectSettings *settings = memnew(ProjectSettings);
	packed->add_pack_source(memnew(PackedSourceDirectory));

	{
		ReportCapture capture;
		EXPECT_EQ(packed->add_pack("res://", false, 8), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(capture.reports.back().message, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	}
	EXPECT_EQ(packed->add_pack("res://", false, 0), OK);
	EXPECT_TRUE(packed->has_packed_path("res://.hidden"));
	EXPECT_TRUE(packed->has_packed_directory("res://sub/deeper"));
	EXPECT_EQ(read_all("res://sub/deeper/d.txt"), "deep");
	EXPECT_EQ(read_all("res://top.txt"), "top");

	memdelete(settings);
	std::filesystem::current_path(previous);
}

// Packs mounted while other threads open, look up and list packed files: every open finds one of the
// versions mounted so far, and the registry ends with every entry of every pack.
TEST_F(PackTest, MountingWhileOtherThreadsOpenFiles) {
	constexpr int PACKS = 8;
	constexpr int ENTRIES = 128;
	std::vector<std::string> names;
	for (int p = 0; p < PACKS; p++) {
		PackBuilder b;
		b.entries.push_back({ "common/x.txt", text(("version " + std::to_string(p)).c_str()) });
		for (int i = 0; i < ENTRIES; i++) {
			b.entries.push_back({ "p" + std::to_string(p) + "/f" + std::to_string(i) + ".txt", text("data") });
		}
		names.push_back("m" + std::to_string(p) + ".pck");
		write_bytes(native(names.back().c_str()), b.build());
	}
	ASSERT_EQ(packed->add_pack(path(names[0].c_str()), true, 0), OK);

	std::atomic<bool> mounting = true;
	std::atomic<int> wrong = 0;
	std::vector<std::thread> readers;
	for (int t = 0; t < 3; t++) {
		readers.emplace_back([&]() {
			while (mounting.load()) {
				const std::string content = read_all("res://common/x.txt");
				wrong += content.rfind("version ", 0) != 0;
				wrong += !packed->has_packed_path("res://common/x.txt");
				Ref<DirAccess> dir = packed->open_packed_directory("res://common");
				wrong += dir.is_null() || !dir->file_exists("x.txt");
				if (dir.is_valid() && dir->change_dir("res://") == OK && dir->list_dir_begin() == OK) {
					while (!dir->get_next().is_empty()) {
					}
				}
			}
		});
	}
	for (int p = 1; p < PACKS; p++) {
		EXPECT_EQ(packed->add_pack(path(names[p].c_str()), true, 0), OK);
	}
	mounting = false;
	for (std::thread &reader : readers) {
		reader.join();
	}
	EXPECT_EQ(wrong.load(), 0);
	EXPECT_EQ(read_all("res://common/x.txt"), "version " + std::to_string(PACKS - 1));
	for (int p = 0; p < PACKS; p++) {
		EXPECT_TRUE(packed->has_packed_path(("res://p" + std::to_string(p) + "/f" + std::to_string(ENTRIES - 1) + ".txt").c_str())) << p;
	}
}

} // namespace test_file_access_pack
