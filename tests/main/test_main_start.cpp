#include "main/main_start.h"

#include "core/config/project_settings.h"
#include "core/os/main_loop.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "main/main.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

struct ProjectSettingsTestAccess {
	static void set(ProjectSettings &p_settings, const String &p_resource_path, bool p_using_datapack) {
		p_settings.resource_path = p_resource_path;
		p_settings.using_datapack = p_using_datapack;
	}
};

namespace test_main_start {

class NotALoop : public Object {
	OVCLASS(NotALoop, Object);
};

std::string utf8(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

List<String> args_of(const std::vector<const char *> &p_args) {
	List<String> args;
	for (const char *a : p_args) {
		args.push_back(String::utf8(a));
	}
	return args;
}

TEST(MainStart, ArgumentsAreWalkedOnceInOrder) {
	struct Case {
		std::vector<const char *> args;
		const char *script;
		const char *main_loop_type;
		const char *game_path;
		const char *positional;
		bool check_only;
		bool missing_preset;
	};
	const Case cases[] = {
		{ { "level.oscn" }, "", "", "level.oscn", "level.oscn", false, false },
		// Only the first positional argument counts, and only a scene or resource names the game.
		{ { "notes.txt", "level.oscn" }, "", "", "", "notes.txt", false, false },
		{ { "-s", "tool.ovs", "--check-only" }, "tool.ovs", "", "", "", true, false },
		// An option's value is never taken for a positional argument.
		{ { "--main-loop", "MyLoop", "--script", "a.ovs" }, "a.ovs", "MyLoop", "", "", false, false },
		// A value-taking option at the end has no value and is ignored.
		{ { "level.res", "-s" }, "", "", "level.res", "level.res", false, false },
		{ { "--export-release" }, "", "", "", "", false, true },
		{ { "--export-release", "Linux" }, "", "", "", "Linux", false, false },
		{ { "" }, "", "", "", "", false, false },
	};
	for (const Case &c : cases) {
		const StartArguments a = parse_start_arguments(args_of(c.args));
		const std::string name = c.args.empty() ? "" : c.args[0];
		EXPECT_EQ(utf8(a.script), c.script) << name;
		EXPECT_EQ(utf8(a.main_loop_type), c.main_loop_type) << name;
		EXPECT_EQ(utf8(a.game_path), c.game_path) << name;
		EXPECT_EQ(utf8(a.positional_arg), c.positional) << name;
		EXPECT_EQ(a.check_only, c.check_only) << name;
		EXPECT_EQ(a.missing_export_preset, c.missing_preset) << name;
	}
}

class MainStartTest : public testing::Test {
protected:
	TestOS os;
	ProjectSettings settings;
	std::string scratch;
	std::string saved_cwd;

	void SetUp() override {
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		char templ[] = "/tmp/orvid_start_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
		std::filesystem::create_directories(scratch + "/game/levels");
		saved_cwd = std::filesystem::current_path();
		std::filesystem::current_path(scratch + "/game");
		ProjectSettingsTestAccess::set(settings, String::utf8((scratch + "/game").c_str()), false);
	}
	void TearDown() override {
		std::filesystem::current_path(saved_cwd);
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
		_start_success = false;
	}
};

TEST_F(MainStartTest, GamePathsBecomeProjectPaths) {
	struct Case {
		const char *given;
		bool datapack;
		std::string expected;
	};
	const Case cases[] = {
		{ "level.oscn", false, "res://level.oscn" },
		{ "levels\\one.oscn", false, "res://levels/one.oscn" },
		{ "levels\\one.oscn", true, "res://levels/one.oscn" },
		{ "res://a.oscn", false, "res://a.oscn" },
		// An absolute path outside the project stays as it is.
		{ "/elsewhere/a.oscn", false, "/elsewhere/a.oscn" },
	};
	for (const Case &c : cases) {
		ProjectSettingsTestAccess::set(settings, String::utf8((scratch + "/game").c_str()), c.datapack);
		String local;
		ASSERT_EQ(localize_game_path(String::utf8(c.given), local), OK) << c.given;
		EXPECT_EQ(utf8(local), c.expected) << c.given;
	}
}

TEST_F(MainStartTest, TheMainLoopComesFromTheNamedClass) {
	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<NotALoop>();
	ReportCapture reports;

	// Before the second set-up phase completed nothing starts.
	EXPECT_EQ(Main::start(), 1);
	EXPECT_TRUE(reports.has_error("Condition \"!_start_success\" is true. Returning: 1"));
	reports.clear();

	_start_success = true;
	struct Case {
		std::vector<const char *> args;
		int result;
		bool loop_made;
	};
	const Case cases[] = {
		{ { "--main-loop", "MainLoop" }, 0, true },
		{ { "--main-loop", "NoSuchLoop" }, 1, false },
		// A class that exists but is no main loop.
		{ { "--main-loop", "NotALoop" }, 1, false },
		{ { "--export-debug" }, 1, false },
	};
	class LoopOS : public TestOS {
	public:
		MainLoop *loop = nullptr;
		void set_main_loop(MainLoop *p_main_loop) override { loop = p_main_loop; }
		MainLoop *get_main_loop() const override { return loop; }
	};
	for (const Case &c : cases) {
		LoopOS loop_os;
		loop_os.set_cmdline("orvid", args_of(c.args), List<String>());
		EXPECT_EQ(Main::start(), c.result) << c.args[1 % c.args.size()];
		EXPECT_EQ(loop_os.loop != nullptr, c.loop_made) << c.args[1 % c.args.size()];
		if (loop_os.loop) {
			memdelete(loop_os.loop);
		}
	}
	// The class that is no main loop was made, deleted and reported; the missing one only alerted.
	EXPECT_TRUE(reports.has_error("Method/function failed. Returning: 1"));
}

} // namespace test_main_start
