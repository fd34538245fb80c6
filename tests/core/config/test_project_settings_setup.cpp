#include "core/config/project_settings.h"

#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_uid.h"
#include "core/object/script_language.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test_project_settings_setup {

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

using io_test::read_bytes;
using io_test::write_bytes;

// An OS whose executable, bundle and folders the test chooses.
class SetupTestOS : public io_test::FileTestOS {
public:
	String executable;
	String bundle;

	String get_executable_path() const override { return executable; }
	String get_bundle_resource_dir() const override { return bundle; }
};

// A scratch folder for projects and packs, the platform's file drivers, a pack registry and a store.
class SetupTest : public testing::Test {
protected:
	SetupTestOS os;
	std::string scratch;
	PackedData *packed_data = nullptr;
	ProjectSettings *settings = nullptr;
	std::filesystem::path previous_cwd;

	void SetUp() override {
		io_test::register_unix_drivers();
		char templ[] = "/tmp/orvid_settings_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
		os.temp_dir = native_string("");
		os.user_dir = native_string("user");
		previous_cwd = std::filesystem::current_path();
		packed_data = memnew(PackedData);
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		memdelete(packed_data);
		io_test::register_unix_drivers();
		std::filesystem::current_path(previous_cwd);
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
	}

	// Set-up runs once per process: each search gets a store and a pack registry of its own.
	void fresh_store() {
		memdelete(settings);
		memdelete(packed_data);
		io_test::register_unix_drivers();
		packed_data = memnew(PackedData);
		settings = memnew(ProjectSettings);
	}

	std::string native(const std::string &p_name) const { return p_name.empty() ? scratch : scratch + "/" + p_name; }
	String native_string(const std::string &p_name) const { return String::utf8(native(p_name).c_str()); }
	// A pack at p_pack holding each (resource path, scratch file) pair.
	void make_pack(const std::string &p_pack, std::initializer_list<std::pair<const char *, const char *>> p_files) {
		PCKPacker packer;
		ASSERT_EQ(packer.pck_start(native_string(p_pack)), OK);
		for (const std::pair<const char *, const char *> &file : p_files) {
			ASSERT_EQ(packer.add_file(file.first, native_string(file.second)), OK);
		}
		ASSERT_EQ(packer.flush(), OK);
	}
	void write_text(const std::string &p_name, const std::string &p_text) {
		std::filesystem::create_directories(std::filesystem::path(native(p_name)).parent_path());
		write_bytes(native(p_name), io_test::bytes_of(p_text));
	}
};

TEST_F(SetupTest, TextFilesFillTheStore) {
	write_text("project.orvid",
			"; Engine configuration file.\n"
			"top_level=1\n"
			"custom_features=\"pc,demo\"\n"
			"\n"
			"[application]\n"
			"config/name=\"Game\"\n"
			"\"config/quoted key\"=2\n"
			"[a\\]b]\n"
			"k=3\n"
			"[input]\n"
			"jump=[1, 2]\n");
	ASSERT_EQ(settings->setup(native_string(""), "", false, false), OK);
	EXPECT_EQ(text(settings->get_resource_path()), native(""));
	EXPECT_TRUE(settings->is_project_loaded());
	EXPECT_EQ(int(settings->get_setting("top_level")), 1);
	EXPECT_EQ(text(settings->get_setting("application/config/name")), "Game");
	EXPECT_EQ(int(settings->get_setting("application/config/quoted key")), 2);
	EXPECT_EQ(int(settings->get_setting("a]b/k")), 3) << "an escaped section name reads back whole";
	EXPECT_TRUE(settings->has_custom_feature("demo"));
	EXPECT_FALSE(settings->has_setting("custom_features")) << "the project's tags are tags again";
	// A file without a format version is from before input actions had a dead zone.
	const Dictionary jump = settings->get_setting("input/jump");
	EXPECT_EQ(double(jump["deadzone"]), 0.5);
	EXPECT_EQ(Array(jump["events"]).size(), 2);
	EXPECT_EQ(String(jump.get_key_at_index(0)), "deadzone");
	EXPECT_EQ(settings->get_last_saved_time(), FileAccess::get_modified_time(native_string("project.orvid")));
}

TEST_F(SetupTest, FormatVersionsDecideUpgradesAndRefusals) {
	write_text("v4/project.orvid", "config_version=4\n[input]\njump=[1]\n");
	ASSERT_EQ(settings->setup(native_string("v4"), "", false, false), OK);
	EXPECT_EQ(settings->get_setting("input/jump").get_type(), Variant::ARRAY);

	write_text("v6/project.orvid", "early=1\nconfig_version=6\nlate=2\n");
	fresh_store();
	ReportCapture capture;
	EXPECT_EQ(settings->setup(native_string("v6"), "", false, false), ERR_FILE_CANT_OPEN);
	EXPECT_TRUE(settings->has_setting("early"));
	EXPECT_FALSE(settings->has_setting("late"));
	EXPECT_FALSE(settings->is_project_loaded());
	bool refused = false;
	for (const ReportCapture::Report &r : capture.reports) {
		refused |= r.message == std::string("Can't open project at '") + native("v6/project.orvid") + "', its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5.";
	}
	EXPECT_TRUE(refused);

	write_text("broken/project.orvid", "good=1\nbad=Vector2(1,\n");
	fresh_store();
	capture.clear();
	EXPECT_EQ(settings->setup(native_string("broken"), "", false, false), ERR_PARSE_ERROR);
	EXPECT_TRUE(settings->has_setting("good"));
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message.rfind("Error parsing '" + native("broken/project.orvid") + "' at line ", 0), 0u) << capture.reports[0].message;
}

TEST_F(SetupTest, TheSearchClimbsUpwardsOnlyWhenAsked) {
	write_text("game/project.orvid", "[application]\nconfig/name=\"Climber\"\n");
	std::filesystem::create_directories(native("game/levels/one"));

	EXPECT_EQ(settings->setup(native_string("game/levels/one"), "", false, false), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(text(settings->get_resource_path()), native("game/levels/one")) << "the folder where the search ended";
	EXPECT_FALSE(settings->is_project_loaded());

	fresh_store();
	EXPECT_EQ(settings->setup(native_string("game/levels/one"), "", true, false), OK);
	EXPECT_EQ(text(settings->get_resource_path()), native("game"));
	EXPECT_EQ(text(settings->get_setting("application/config/name")), "Climber");
}

TEST_F(SetupTest, OverrideFilesWinAndCanBeIgnored) {
	write_text("p/project.orvid", "[application]\nconfig/name=\"Base\"\nconfig/project_settings_override=\"" + native("custom.cfg") + "\"\n[app]\nx=1\ny=1\n");
	write_text("p/override.cfg", "[app]\nx=2\n");
	write_text("custom.cfg", "[app]\ny=3\n");
	ASSERT_EQ(settings->setup(native_string("p"), "", false, true), OK);
	EXPECT_EQ(int(settings->get_setting("app/x")), 1) << "overrides ignored";
	EXPECT_EQ(int(settings->get_setting("app/y")), 1);
	fresh_store();
	ASSERT_EQ(settings->setup(native_string("p"), "", false, false), OK);
	EXPECT_EQ(int(settings->get_setting("app/x")), 2);
	EXPECT_EQ(int(settings->get_setting("app/y")), 3);
}

TEST_F(SetupTest, ProjectDataFolderAndCompressionFollowTheSettings) {
	write_text("p/project.orvid", "[application]\nconfig/use_hidden_project_data_directory=false\n[compression]\nformats/zstd/compression_level=9\n");
	const int saved_level = Compression::zstd_level;
	ASSERT_EQ(settings->setup(native_string("p"), "", false, false), OK);
	EXPECT_EQ(text(settings->get_project_data_path()), "res://orvid");
	EXPECT_EQ(Compression::zstd_level, 9);
	Compression::zstd_level = saved_level;

	// Also a failed search sets the folder name.
	fresh_store();
	EXPECT_EQ(settings->setup(native_string("nowhere"), "", false, false), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(text(settings->get_project_data_path()), "res://.orvid");
	EXPECT_EQ(settings->get_global_class_list_path(), "res://.orvid/global_script_class_cache.cfg");
	EXPECT_EQ(settings->get_scene_groups_cache_path(), "res://.orvid/scene_groups_cache.cfg");
}

TEST_F(SetupTest, MainPacksAndPacksBesideTheExecutable) {
	write_text("src/project.orvid", "[application]\nconfig/name=\"Packed\"\n[app]\nv=1\n");
	write_text("src/override.cfg", "[app]\nv=2\n");
	make_pack("game.pck", { { "res://project.orvid", "src/project.orvid" }, { "res://override.cfg", "src/override.cfg" } });
	write_text("override.cfg", "[app]\nv=3\n");

	// Named on the command line: the pack's settings, then the override file beside the pack.
	ASSERT_EQ(settings->setup("", native_string("game.pck"), false, false), OK);
	EXPECT_EQ(text(settings->get_setting("application/config/name")), "Packed");
	EXPECT_EQ(int(settings->get_setting("app/v")), 3);
	EXPECT_TRUE(settings->is_using_datapack());

	fresh_store();
	ReportCapture capture;
	EXPECT_EQ(settings->setup("", native_string("missing.pck"), false, false), ERR_CANT_OPEN);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot open resource pack '" + native("missing.pck") + "'.");
}

TEST_F(SetupTest, APackNamedAfterTheExecutableIsFoundBesideIt) {
	write_text("src/project.orvid", "[app]\nv=1\n");
	write_text("src/override.cfg", "[app]\nv=2\nw=2\n");
	write_text("bin/game.x86_64", "not a pack");
	make_pack("bin/game.pck", { { "res://project.orvid", "src/project.orvid" }, { "res://override.cfg", "src/override.cfg" } });
	write_text("bin/override.cfg", "[app]\nv=3\n");
	os.executable = native_string("bin/game.x86_64");
	os.bundle = "";

	ASSERT_EQ(settings->setup("", "", false, false), OK);
	// The pack's override first, then the one beside the executable.
	EXPECT_EQ(int(settings->get_setting("app/v")), 3);
	EXPECT_EQ(int(settings->get_setting("app/w")), 2);
	EXPECT_EQ(settings->get_resource_path(), "") << "a project from a pack has no folder";
}

TEST_F(SetupTest, APackInTheCurrentFolderIsTakenOnlyWhenStartedThere) {
	write_text("src/project.orvid", "[app]\nfrom_pack=1\n");
	std::filesystem::create_directories(native("elsewhere"));
	make_pack("elsewhere/game.pck", { { "res://project.orvid", "src/project.orvid" } });
	write_text("bin/game", "not a pack");
	os.executable = native_string("bin/game");
	os.bundle = "";
	std::filesystem::current_path(native("elsewhere"));

	EXPECT_EQ(settings->setup(native_string("bin"), "", false, false), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(settings->has_setting("app/from_pack"));
	// A bundle folder given as "." is the current folder too.
	fresh_store();
	os.bundle = ".";
	EXPECT_EQ(settings->setup(native_string("bin"), "", false, false), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(settings->has_setting("app/from_pack"));
	os.bundle = "";

	fresh_store();
	EXPECT_EQ(settings->setup(native_string("elsewhere"), "", false, false), OK);
	EXPECT_TRUE(settings->has_setting("app/from_pack"));
}

TEST_F(SetupTest, PathsTranslateBetweenResourceAndFileSystem) {
	write_text("proj/project.orvid", "\n");
	std::filesystem::create_directories(native("proj/sub"));
	std::filesystem::create_directories(native("project_other"));
	ASSERT_EQ(settings->setup(native_string("proj"), "", false, false), OK);
	const String p = native_string("proj");

	struct Case {
		String path;
		String localized;
	};
	const Case cases[] = {
		{ p + "/sub/file.png", "res://sub/file.png" },
		{ p + "/sub/../sub/", "res://sub/" },
		{ p + "/new/deeper/file.png", "res://new/deeper/file.png" },
		{ native_string("project_other/x.png"), native_string("project_other/x.png") },
		{ "bare.png", "res://bare.png" },
		{ "user://save.dat", "user://save.dat" },
		{ "res://a/./b.png", "res://a/b.png" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(settings->localize_path(c.path), c.localized) << c.path.utf8().get_data();
	}
	EXPECT_EQ(settings->globalize_path("res://sub/file.png"), p + "/sub/file.png");
	EXPECT_EQ(settings->globalize_path("user://save.dat"), native_string("user/save.dat"));
	EXPECT_EQ(settings->globalize_path("/abs/x"), "/abs/x");

	// A resource id stands for the path it names.
	ResourceUID *uids = memnew(ResourceUID);
	const ResourceUID::ID id = uids->create_id();
	uids->add_id(id, "res://sub/file.png");
	EXPECT_EQ(settings->globalize_path(ResourceUID::id_to_text(id)), p + "/sub/file.png");
	memdelete(uids);
}

TEST_F(SetupTest, RunTimePacksAndTheirPreconditions) {
	write_text("proj/project.orvid", "\n");
	write_text("proj/local.txt", "local");
	ASSERT_EQ(settings->setup(native_string("proj"), "", false, false), OK);
	EXPECT_FALSE(settings->load_resource_pack("res://", true, 0));
	EXPECT_FALSE(settings->is_using_datapack());

	write_text("src/extra.txt", "extra");
	make_pack("dlc.pck", { { "res://extra.txt", "src/extra.txt" } });
	EXPECT_TRUE(settings->load_resource_pack(native_string("dlc.pck"), true, 0));
	EXPECT_TRUE(settings->is_using_datapack());
	// The project folder's own files stay reachable beside the pack's.
	EXPECT_TRUE(FileAccess::exists("res://extra.txt"));
	EXPECT_TRUE(FileAccess::exists("res://local.txt"));
	Ref<DirAccess> dir = DirAccess::open("res://");
	ASSERT_TRUE(dir.is_valid());
	EXPECT_TRUE(dir->file_exists("local.txt"));

	packed_data->set_disabled(true);
	EXPECT_FALSE(settings->load_resource_pack(native_string("dlc.pck"), true, 0));
}

TEST_F(SetupTest, CachesFromTheProjectDataFolder) {
	write_text("proj/project.orvid", "\n");
	write_text("proj/.orvid/scene_groups_cache.cfg", "[res://a.oscn]\ngroups=[&\"enemies\", &\"loot\"]\n[res://b.oscn]\nother=1\n");
	ASSERT_EQ(settings->setup(native_string("proj"), "", false, false), OK);
	const HashSet<StringName> a = settings->get_scene_groups_cache("res://a.oscn");
	EXPECT_EQ(a.size(), 2u);
	EXPECT_TRUE(a.has("loot"));
	EXPECT_TRUE(settings->get_scene_groups_cache("res://b.oscn").is_empty());

	// No class list yet: one report, then the empty list quietly until a refresh.
	ReportCapture capture;
	EXPECT_TRUE(settings->get_global_class_list().is_empty());
	EXPECT_TRUE(settings->get_global_class_list().is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Could not load global script cache.");

	write_text("proj/.orvid/global_script_class_cache.cfg", "list=[{ \"class\": &\"Hero\", \"base\": &\"Node\", \"language\": &\"OVScript\", \"path\": \"res://hero.ov\", \"is_abstract\": false, \"is_tool\": false }, { \"class\": &\"Half\" }]\n");
	EXPECT_TRUE(settings->get_global_class_list().is_empty()) << "cached until refreshed";
	settings->refresh_global_class_list();
	const TypedArray<Dictionary> classes = settings->get_global_class_list();
	ASSERT_EQ(classes.size(), 2);
	EXPECT_EQ(String(Dictionary(classes[0])["path"]), "res://hero.ov");
	EXPECT_EQ(classes.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	// The refresh hands the complete entries to the script server.
	EXPECT_EQ(ScriptServer::get_global_class_path("Hero"), "res://hero.ov");
	EXPECT_FALSE(ScriptServer::is_global_class("Half"));
	ScriptServer::finish_languages();
}

} // namespace test_project_settings_setup
