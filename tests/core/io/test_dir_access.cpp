#include "core/io/dir_access.h"

#include "core/variant/variant.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace test_dir_access {

using namespace io_test;

class DirAccessTest : public FileTest {};

TEST_F(DirAccessTest, ListingsFilterAndSort) {
	for (const char *name : { "b.txt", "a.txt", ".hidden", "c.txt" }) {
		write_bytes(native(name), { 1 });
	}
	std::filesystem::create_directory(native("zdir"));
	std::filesystem::create_directory(native("adir"));

	Ref<DirAccess> da = DirAccess::open(os.temp_dir);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_files(), (Vector<String>{ "a.txt", "b.txt", "c.txt" }));
	EXPECT_EQ(da->get_directories(), (Vector<String>{ "adir", "user", "zdir" }));

	da->set_include_hidden(true);
	da->set_include_navigational(true);
	EXPECT_EQ(da->get_files(), (Vector<String>{ ".hidden", "a.txt", "b.txt", "c.txt" }));
	EXPECT_EQ(da->get_directories(), (Vector<String>{ ".", "..", "adir", "user", "zdir" }));

	EXPECT_EQ(DirAccess::get_files_at(os.temp_dir + "/zdir").size(), 0);
	ReportCapture capture;
	EXPECT_TRUE(DirAccess::get_files_at(path("nowhere")).is_empty());
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(DirAccessTest, OpenAndChangeDirReportFailures) {
	Error err = OK;
	EXPECT_TRUE(DirAccess::open(path("nowhere"), &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_FALSE(DirAccess::exists(path("nowhere")));
	EXPECT_TRUE(DirAccess::exists(os.temp_dir));

	Ref<DirAccess> da = DirAccess::open(os.temp_dir);
	std::filesystem::create_directory(native("sub"));
	EXPECT_EQ(da->change_dir("sub"), OK);
	EXPECT_EQ(da->get_current_dir(), os.temp_dir + "/sub");
	EXPECT_EQ(da->change_dir(".."), OK);
	EXPECT_EQ(da->get_current_dir(), os.temp_dir);
	EXPECT_EQ(da->change_dir("missing"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->get_current_dir(), os.temp_dir);
	// A file is no folder to enter.
	write_bytes(native("f"), { 1 });
	EXPECT_EQ(da->change_dir("f"), ERR_INVALID_PARAMETER);
}

TEST_F(DirAccessTest, UserDataHandlesStayInsideTheirRoot) {
	std::filesystem::create_directory(native("user/inner"));
	// A sibling whose name begins like the root is outside it.
	std::filesystem::create_directory(native("user2"));

	Ref<DirAccess> da = DirAccess::open("user://");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_current_dir(), "user://");
	EXPECT_EQ(da->change_dir("inner"), OK);
	EXPECT_EQ(da->get_current_dir(), "user://inner");
	EXPECT_EQ(da->change_dir("../.."), OK);
	EXPECT_EQ(da->get_current_dir(), "user://inner");
	EXPECT_EQ(da->change_dir(os.temp_dir + "/user2"), OK);
	EXPECT_EQ(da->get_current_dir(), "user://inner");
}

TEST_F(DirAccessTest, RecursiveCreationAndErasure) {
	Ref<DirAccess> da = DirAccess::open(os.temp_dir);
	EXPECT_EQ(da->make_dir_recursive(""), OK);
	std::filesystem::create_directory(native("a"));
	EXPECT_EQ(da->make_dir_recursive("a/b/c"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(native("a/b/c")));
	EXPECT_EQ(da->make_dir("a"), ERR_ALREADY_EXISTS);
	EXPECT_EQ(da->make_dir("x/y"), ERR_CANT_CREATE);

	{
		ReportCapture capture;
		EXPECT_EQ(da->make_dir_recursive("//server"), ERR_INVALID_PARAMETER);
	}
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute("user://deep/er"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(native("user/deep/er")));

	// Erasing removes a link to a folder as an entry and leaves the folder it points at alone.
	std::filesystem::create_directory(native("kept"));
	write_bytes(native("kept/k"), { 1 });
	write_bytes(native("a/b/c/f"), { 1 });
	ASSERT_EQ(symlink(native("kept").c_str(), native("a/link").c_str()), 0);
	Ref<DirAccess> a = DirAccess::open(path("a"));
	EXPECT_EQ(a->erase_contents_recursive(), OK);
	EXPECT_TRUE(std::filesystem::is_empty(native("a")));
	EXPECT_TRUE(std::filesystem::exists(native("kept/k")));
}

TEST_F(DirAccessTest, CopyRefusesTheSourceUnderAnotherSpelling) {
	write_bytes(native("user/src.txt"), { 1, 2, 3 });
	const std::vector<uint8_t> original = read_bytes(native("user/src.txt"));
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);

	ReportCapture capture;
	const String spellings[] = {
		path("user/src.txt"),
		"user://src.txt",
		path("user/../user/./src.txt"),
	};
	for (const String &other : spellings) {
		EXPECT_EQ(da->copy(path("user/src.txt"), other), ERR_INVALID_PARAMETER) << other.utf8().get_data();
		EXPECT_EQ(read_bytes(native("user/src.txt")), original);
	}
	// Through a link, and through a hard link, too.
	ASSERT_EQ(symlink(native("user/src.txt").c_str(), native("alias").c_str()), 0);
	EXPECT_EQ(da->copy(path("user/src.txt"), path("alias")), ERR_INVALID_PARAMETER);
	ASSERT_EQ(link(native("user/src.txt").c_str(), native("hard").c_str()), 0);
	EXPECT_EQ(da->copy(path("hard"), path("user/src.txt")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(read_bytes(native("user/src.txt")), original);
	EXPECT_EQ(capture.count(), 5u);
}

TEST_F(DirAccessTest, CopyMovesEveryByteAndSetsPermissions) {
	std::vector<uint8_t> big(200000);
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = (uint8_t)(i * 31);
	}
	write_bytes(native("big"), big);
	write_bytes(native("empty"), {});
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(da->copy(path("big"), path("big2"), 0600), OK);
	EXPECT_EQ(read_bytes(native("big2")), big);
	struct stat st = {};
	ASSERT_EQ(stat(native("big2").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);
	EXPECT_EQ(da->copy(path("empty"), path("empty2")), OK);
	EXPECT_TRUE(std::filesystem::exists(native("empty2")));

	ReportCapture capture;
	EXPECT_EQ(da->copy(path("missing"), path("x")), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(std::filesystem::exists(native("x")));
}

TEST_F(DirAccessTest, RemoveAndRenameAndLinks) {
	Ref<DirAccess> da = DirAccess::open(os.temp_dir);
	std::filesystem::create_directory(native("full"));
	write_bytes(native("full/x"), { 1 });
	EXPECT_EQ(da->remove("full"), FAILED);
	EXPECT_EQ(da->create_link(path("full"), "lnk"), OK);
	EXPECT_TRUE(da->is_link("lnk"));
	EXPECT_TRUE(da->dir_exists("lnk"));
	EXPECT_EQ(da->read_link("lnk"), path("full"));
	EXPECT_EQ(da->remove("lnk/"), OK);
	EXPECT_TRUE(std::filesystem::exists(native("full/x")));

	EXPECT_EQ(da->rename("full/x", "moved"), OK);
	EXPECT_TRUE(da->file_exists("moved"));
	EXPECT_FALSE(da->file_exists("full"));
	EXPECT_EQ(DirAccess::remove_absolute(path("moved")), OK);
	EXPECT_EQ(DirAccess::remove_absolute(path("moved")), FAILED);
}

TEST_F(DirAccessTest, TemporaryFoldersAreUniqueAndGoWithTheirObject) {
	Error err = FAILED;
	Ref<DirAccess> first = DirAccess::create_temp("job", false, &err);
	ASSERT_EQ(err, OK);
	Ref<DirAccess> second = DirAccess::create_temp("job", true, &err);
	ASSERT_EQ(err, OK);
	const String first_path = first->get_current_dir();
	const String second_path = second->get_current_dir();
	EXPECT_NE(first_path, second_path);
	EXPECT_TRUE(first_path.get_file().begins_with("job-"));
	EXPECT_EQ(first_path.get_base_dir(), os.temp_dir);

	write_bytes(std::string(first_path.utf8().get_data()) + "/inside", { 1 });
	first.unref();
	second.unref();
	EXPECT_FALSE(std::filesystem::exists(first_path.utf8().get_data()));
	EXPECT_TRUE(std::filesystem::exists(second_path.utf8().get_data()));

	ReportCapture capture;
	EXPECT_TRUE(DirAccess::create_temp("a/b", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
}

} // namespace test_dir_access
