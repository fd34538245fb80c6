#include "core/io/resource_saver.h"

#include "core/io/atomic_file_writer.h"
#include "tests/core/io/io_test_support.h"
#include "tests/core/io/resource_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace resource_test;

namespace {

// Accepts every resource for its extensions and answers `result`, noting the paths it was given
// and the path the resource had while it saved.
class RecordingSaver : public ResourceFormatSaver {
	OVCLASS(RecordingSaver, ResourceFormatSaver);

public:
	String extension;
	Error result = OK;
	Vector<String> saved_paths;
	String resource_path_during_save;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
		saved_paths.push_back(p_path);
		resource_path_during_save = p_resource->get_path();
		return result;
	}
	bool recognize(const Ref<Resource> &p_resource) const override { return p_resource.is_valid(); }
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override {
		p_extensions->push_back(extension);
	}

	RecordingSaver() {}
	RecordingSaver(const char *p_extension, Error p_result) :
			extension(p_extension), result(p_result) {}
};

class ResourceSaverTest : public ResourceListsTest {};

TEST_F(ResourceSaverTest, FirstAcceptingSaverWritesAndAFailureFallsThrough) {
	Ref<MemoryResource> res;
	res.instantiate();
	EXPECT_EQ(ResourceSaver::save(res, "res://a.mem"), ERR_FILE_UNRECOGNIZED);

	Ref<RecordingSaver> failing = memnew(RecordingSaver("MEM", ERR_FILE_CANT_WRITE));
	Ref<RecordingSaver> working = memnew(RecordingSaver("mem", OK));
	Ref<RecordingSaver> other = memnew(RecordingSaver("txt", OK));
	add_saver(other);
	add_saver(working);
	add_saver(failing, true);
	EXPECT_EQ(ResourceSaver::save(res, "res://a.mem"), OK);
	EXPECT_EQ(failing->saved_paths.size(), 1);
	EXPECT_EQ(working->saved_paths.size(), 1);
	EXPECT_TRUE(other->saved_paths.is_empty());

	// Only failures: the last one's error is returned.
	working->result = ERR_CANT_CREATE;
	EXPECT_EQ(ResourceSaver::save(res, "res://a.mem"), ERR_CANT_CREATE);

	// A plain saver overrides nothing and accepts nothing.
	Ref<ResourceFormatSaver> plain;
	plain.instantiate();
	EXPECT_FALSE(plain->recognize(res));
	EXPECT_EQ(plain->save(res, "res://a.mem", 0), ERR_METHOD_NOT_FOUND);
}

TEST_F(ResourceSaverTest, PathFallsBackToTheResourcesOwnAndChangePathIsTemporary) {
	Ref<RecordingSaver> saver = memnew(RecordingSaver("mem", OK));
	add_saver(saver);
	Ref<MemoryResource> res;
	res.instantiate();

	ReportCapture capture;
	EXPECT_EQ(ResourceSaver::save(res, ""), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(capture.has_error("Condition \"path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER"));
	EXPECT_TRUE(saver->saved_paths.is_empty());
	EXPECT_EQ(ResourceSaver::save(Ref<Resource>(), "res://x.mem"), ERR_INVALID_PARAMETER);

	res->set_path("res://own.mem");
	EXPECT_EQ(ResourceSaver::save(res), OK);
	ASSERT_EQ(saver->saved_paths.size(), 1);
	EXPECT_EQ(saver->saved_paths[0], "res://own.mem");

	EXPECT_EQ(ResourceSaver::save(res, "res://other.mem", ResourceSaver::FLAG_CHANGE_PATH), OK);
	EXPECT_EQ(saver->resource_path_during_save, "res://other.mem");
	EXPECT_EQ(res->get_path(), "res://other.mem") << "a saved resource moves to where it was saved";
	// A failed save leaves the resource where it was.
	saver->result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(ResourceSaver::save(res, "res://third.mem", ResourceSaver::FLAG_CHANGE_PATH), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(res->get_path(), "res://other.mem");
}

TEST_F(ResourceSaverTest, ListRefusesTheSixtyFifthAndUnknownSavers) {
	Ref<RecordingSaver> saver = memnew(RecordingSaver("mem", OK));
	ReportCapture capture;
	ResourceSaver::remove_resource_format_saver(saver);
	EXPECT_TRUE(capture.has_error("Condition \"i >= saver_count\" is true."));
	for (int i = 0; i < ResourceSaver::MAX_SAVERS; i++) {
		add_saver(saver);
	}
	capture.clear();
	ResourceSaver::add_resource_format_saver(saver);
	EXPECT_TRUE(capture.has_error("Condition \"saver_count >= MAX_SAVERS\" is true."));
	EXPECT_EQ(ResourceSaver::get_saver_count(), ResourceSaver::MAX_SAVERS);
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://a.mem", true), -1);
}

class AtomicFileWriterTest : public io_test::FileTest {};

// The steps that make a save durable, in the order the file-system backends were asked for them.
std::vector<std::string> durability_steps;

class SyncRecordingFileAccess : public FileAccessUnix {
protected:
	Error _sync() override {
		durability_steps.push_back("sync data");
		return FileAccessUnix::_sync();
	}
	Error _sync_folder(const String &p_folder) override {
		durability_steps.push_back("sync folder " + std::string(p_folder.utf8().get_data()));
		return FileAccessUnix::_sync_folder(p_folder);
	}
};

class SyncRecordingDirAccess : public DirAccessUnix {
public:
	Error rename(String p_from, String p_to) override {
		durability_steps.push_back("rename");
		return DirAccessUnix::rename(p_from, p_to);
	}
};

// A crash right after a save must find the old file or the whole new one: the data is on the disk
// before the rename points the target at it, and the folder's entry is written after the rename.
TEST_F(AtomicFileWriterTest, DataReachesTheDiskBeforeTheRenameAndTheFolderAfter) {
	FileAccess::make_default<SyncRecordingFileAccess>(FileAccess::ACCESS_FILESYSTEM);
	DirAccess::make_default<SyncRecordingDirAccess>(DirAccess::ACCESS_FILESYSTEM);
	durability_steps.clear();
	AtomicFileWriter writer;
	ASSERT_EQ(writer.open(path("saved.txt")), OK);
	writer.get_file()->store_string("contents");
	EXPECT_EQ(writer.commit(), OK);
	io_test::register_unix_drivers();
	EXPECT_EQ(durability_steps, (std::vector<std::string>{ "sync data", "rename", "sync folder " + scratch }));
	EXPECT_EQ(io_test::read_bytes(native("saved.txt")), io_test::bytes_of(std::string("contents")));
}

TEST_F(AtomicFileWriterTest, CommitReplacesTheFileAndKeepsItsPermissions) {
	io_test::write_bytes(native("saved.txt"), io_test::bytes_of(std::string("old")));
	chmod(native("saved.txt").c_str(), 0640);

	AtomicFileWriter writer;
	ASSERT_EQ(writer.open(path("saved.txt")), OK);
	writer.get_file()->store_string("new contents");
	// Until the commit the old file is untouched.
	EXPECT_EQ(io_test::read_bytes(native("saved.txt")), io_test::bytes_of(std::string("old")));
	ASSERT_EQ(writer.commit(), OK);
	EXPECT_EQ(io_test::read_bytes(native("saved.txt")), io_test::bytes_of(std::string("new contents")));
	struct stat st = {};
	ASSERT_EQ(stat(native("saved.txt").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u);
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch), std::filesystem::directory_iterator()), 2); // saved.txt and user/
}

TEST_F(AtomicFileWriterTest, AnAbandonedSaveLeavesTheOldFileAndNoTemporary) {
	io_test::write_bytes(native("saved.txt"), io_test::bytes_of(std::string("old")));
	{
		AtomicFileWriter writer;
		ASSERT_EQ(writer.open(path("saved.txt")), OK);
		writer.get_file()->store_string("half");
	}
	EXPECT_EQ(io_test::read_bytes(native("saved.txt")), io_test::bytes_of(std::string("old")));
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch), std::filesystem::directory_iterator()), 2);

	// A target in a folder that does not exist cannot be saved.
	ReportCapture capture;
	AtomicFileWriter writer;
	EXPECT_NE(writer.open(path("missing/saved.txt")), OK);
}

} // namespace
