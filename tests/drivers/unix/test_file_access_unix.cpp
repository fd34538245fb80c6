#include "drivers/unix/file_access_unix.h"

#include "drivers/unix/file_access_unix_pipe.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace test_file_access_unix {

using namespace io_test;

class FileAccessUnixTest : public FileTest {
protected:
	void TearDown() override {
		FileAccess::backup_save = false;
		FileTest::TearDown();
	}
};

TEST_F(FileAccessUnixTest, SaveAndSwapReplacesTheTargetAtCloseAndKeepsItsMode) {
	write_bytes(native("script.sh"), bytes_of(std::string("old")));
	chmod(native("script.sh").c_str(), 0750);
	FileAccess::backup_save = true;

	Ref<FileAccess> f = FileAccess::open(path("script.sh"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	// The bytes go to a file beside the target; the target is untouched until the close.
	const String temp = f->get_path_absolute();
	EXPECT_TRUE(temp.begins_with(path("script.sh") + "-"));
	EXPECT_EQ(temp.length(), path("script.sh").length() + 7);
	f->store_string("new");
	f->flush();
	EXPECT_EQ(read_bytes(native("script.sh")), bytes_of(std::string("old")));
	f->close();

	EXPECT_EQ(read_bytes(native("script.sh")), bytes_of(std::string("new")));
	EXPECT_FALSE(std::filesystem::exists(temp.utf8().get_data()));
	struct stat st = {};
	ASSERT_EQ(stat(native("script.sh").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0750u);

	// A new file gets 0644; READ_WRITE writes in place.
	f = FileAccess::open(path("fresh"), FileAccess::WRITE);
	f->close();
	ASSERT_EQ(stat(native("fresh").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0644u);
	f = FileAccess::open(path("fresh"), FileAccess::READ_WRITE);
	EXPECT_EQ(f->get_path_absolute(), path("fresh"));
}

TEST_F(FileAccessUnixTest, ReadsTellTheEndAndWritesTheirSuccess) {
	write_bytes(native("three"), { 1, 2, 3 });
	Ref<FileAccess> f = FileAccess::open(path("three"), FileAccess::READ_WRITE);
	uint8_t buf[8];
	EXPECT_EQ(f->get_buffer(buf, 8), 3);
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_TRUE(f->store_buffer(buf, 3));
	EXPECT_EQ(f->get_error(), OK);
	EXPECT_EQ(f->get_length(), 6u);
	EXPECT_EQ(f->resize(2), OK);
	EXPECT_EQ(f->get_length(), 2u);

	ReportCapture capture;
	EXPECT_EQ(f->get_buffer(nullptr, 1), -1);
	f->close();
	EXPECT_EQ(f->get_buffer(buf, 1), -1);
	EXPECT_FALSE(f->store_buffer(buf, 1));
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(FileAccessUnixTest, NamedPipesCarryBytesAndTheirCreatorRemovesThem) {
	const String name = String("pipe://orvid_test_") + String::num_uint64(getpid()) + "/p";
	Ref<FileAccess> w = FileAccess::open(name, FileAccess::READ_WRITE);
	ASSERT_TRUE(w.is_valid());
	const std::string fifo = std::string("/tmp/orvid_test_") + std::to_string(getpid()) + "_p";
	struct stat st = {};
	ASSERT_EQ(stat(fifo.c_str(), &st), 0);
	EXPECT_TRUE(S_ISFIFO(st.st_mode));

	EXPECT_TRUE(w->store_string("hi"));
	EXPECT_EQ(w->get_length(), 2u);
	uint8_t buf[4] = {};
	EXPECT_EQ(w->get_buffer(buf, 2), 2);
	EXPECT_EQ(buf[0], 'h');
	// An empty non-blocking pipe has nothing to give.
	EXPECT_EQ(w->get_buffer(buf, 1), 0);
	EXPECT_EQ(w->get_error(), ERR_FILE_CANT_READ);
	EXPECT_FALSE(FileAccess::exists(name));

	w->close();
	EXPECT_NE(stat(fifo.c_str(), &st), 0);
}

TEST_F(FileAccessUnixTest, NamedPipesRefuseLinksAndReportShortWrites) {
	const std::string stem = std::string("orvid_test_") + std::to_string(getpid());
	// A link at the pipe's name, even one to a pipe of this user, is refused and left alone.
	const std::string target = "/tmp/" + stem + "_target";
	const std::string link = "/tmp/" + stem + "_link";
	ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
	ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
	{
		ReportCapture reports;
		Ref<FileAccess> f = FileAccess::open(String("pipe://") + String::utf8(stem.c_str()) + "_link", FileAccess::READ_WRITE);
		EXPECT_TRUE(f.is_null());
		EXPECT_EQ(reports.count(), 1u);
	}
	struct stat st = {};
	EXPECT_EQ(lstat(link.c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	unlink(link.c_str());
	unlink(target.c_str());

	// Nobody reads: the pipe takes what fits and the write says how far it got.
	Ref<FileAccess> w = FileAccess::open(String("pipe://") + String::utf8(stem.c_str()) + "_full", FileAccess::READ_WRITE);
	ASSERT_TRUE(w.is_valid());
	const std::vector<uint8_t> big(4 << 20, 7);
	ReportCapture reports;
	EXPECT_FALSE(w->store_buffer(big.data(), big.size()));
	EXPECT_EQ(w->get_error(), ERR_FILE_CANT_WRITE);
	ASSERT_EQ(reports.count(), 1u);
	const std::string &message = reports.reports[0].message;
	EXPECT_EQ(message.rfind("Pipe write stopped after ", 0), 0u) << message;
	EXPECT_NE(message.find(" of 4194304 bytes."), std::string::npos) << message;
	EXPECT_EQ(message.find("after 0 of"), std::string::npos) << message;
	w->close();
}

} // namespace test_file_access_unix

namespace test_dir_access_unix {

using namespace io_test;

class DirAccessUnixTest : public FileTest {
protected:
	std::string saved_home;
	void SetUp() override {
		FileTest::SetUp();
		const char *home = getenv("HOME");
		saved_home = home ? home : "";
	}
	void TearDown() override {
		setenv("HOME", saved_home.c_str(), 1);
		FileTest::TearDown();
	}
};

TEST_F(DirAccessUnixTest, DrivesAreTheRootHomeAndBookmarks) {
	std::filesystem::create_directories(native("home/.config/gtk-3.0"));
	write_bytes(native("home/.config/gtk-3.0/bookmarks"), bytes_of("file:///srv/my%20data Label\nsftp://elsewhere\nfile://" + native("home") + "\n"));
	setenv("HOME", native("home").c_str(), 1);

	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	std::vector<std::string> drives;
	for (int i = 0; i < da->get_drive_count(); i++) {
		drives.push_back(da->get_drive(i).utf8().get_data());
	}
	// "/" sorts first; the home folder is listed once although it is bookmarked too; the desktop
	// folder is the OS's.
	const std::vector<std::string> expected = { "/", native("home"), ".", "/srv/my data" };
	std::vector<std::string> sorted_expected = expected;
	std::sort(sorted_expected.begin(), sorted_expected.end());
	EXPECT_EQ(drives, sorted_expected);
	EXPECT_TRUE(da->drives_are_shortcuts());

	da->change_dir(os.temp_dir);
	EXPECT_EQ(da->get_drive(da->get_current_drive()), "/");
}

TEST_F(DirAccessUnixTest, ListingsFlagFoldersAndHiddenEntries) {
	std::filesystem::create_directory(native("d"));
	write_bytes(native(".config"), { 1 });
	ASSERT_EQ(symlink(native("d").c_str(), native("link_to_d").c_str()), 0);
	Ref<DirAccess> da = DirAccess::open(os.temp_dir);
	da->list_dir_begin();
	std::map<std::string, std::pair<bool, bool>> seen;
	for (String n = da->get_next(); !n.is_empty(); n = da->get_next()) {
		seen[n.utf8().get_data()] = { da->current_is_dir(), da->current_is_hidden() };
	}
	EXPECT_EQ(seen["."], std::make_pair(true, false));
	EXPECT_EQ(seen[".."], std::make_pair(true, false));
	EXPECT_EQ(seen[".config"], std::make_pair(false, true));
	EXPECT_EQ(seen["link_to_d"], std::make_pair(true, false));
	// After the end the listing keeps answering an empty name.
	EXPECT_EQ(da->get_next(), "");
}

TEST_F(DirAccessUnixTest, LinksReadBackWhole) {
	// Targets longer than a first guess at their length come back whole.
	for (const size_t length : { size_t(1), size_t(255), size_t(256), size_t(257), size_t(3000) }) {
		const std::string target = "/" + std::string(length - 1, 'a');
		const std::string link = native("link");
		unlink(link.c_str());
		ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		EXPECT_EQ(std::string(da->read_link(String::utf8(link.c_str())).utf8().get_data()), target) << length;
	}
}

} // namespace test_dir_access_unix
