#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/midi_driver.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sched.h>
#include <string>
#include <vector>

namespace test_os {

class FeatureTestOS : public TestOS {
protected:
	bool _check_internal_feature_support(const String &p_feature) override { return p_feature == "pc"; }
};

bool test_os_server_feature(const String &p_feature) {
	return p_feature == "rendering_feature";
}

TEST(OS, FeatureTagsComeFromEachSourceInTurn) {
	FeatureTestOS os;
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("_custom_features", "demo");

	struct Case {
		const char *feature;
		bool expected;
	};
	const Case before[] = {
		{ "macos", true },
		{ "movie", false },
		{ "template", true },
		{ "template_release", true },
		{ "release", true },
		{ "single", true },
		{ "64", true },
		{ "universal", true },
		{ "x86_64", true },
		{ "x86", true },
		{ "threads", true },
		{ "pc", true },
		{ "demo", true },
		{ "rendering_feature", false },
		{ "debug", false },
		{ "web", false },
		{ "MACOS", false },
	};
	for (const Case &c : before) {
		EXPECT_EQ(os.has_feature(c.feature), c.expected) << c.feature;
	}

	os.set_writing_movie(true);
	os.set_has_server_feature_callback(&test_os_server_feature);
	EXPECT_TRUE(os.has_feature("movie"));
	EXPECT_TRUE(os.has_feature("rendering_feature"));

	memdelete(settings);
	EXPECT_FALSE(os.has_feature("demo")) << "no store, no custom features";
	EXPECT_EQ(os.get_identifier(), "macos");
}

TEST(OS, SafeFolderNames) {
	TestOS os;
	struct Case {
		const char *name;
		bool allow_paths;
		const char *expected;
	};
	const Case cases[] = {
		{ " My:Game* ", false, "My-Game-" },
		{ "a/b\\c", false, "a-b-c" },
		{ ".", false, "dot" },
		{ "..", false, "twodots" },
		{ "...", false, "" },
		{ "name.", false, "name" },
		{ "q?\"<>|", false, "q-----" },
		{ "a\\b/../c", true, "a/b/-/c" },
		{ " x/y.. ", true, "x/y-" },
		{ "a/b", true, "a/b" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(os.get_safe_dir_name(String::utf8(c.name), c.allow_paths), String::utf8(c.expected)) << c.name;
	}
}

// An OS whose user folder is the composed name itself, so the composition is visible.
class UserDirTestOS : public TestOS {
public:
	String get_user_data_dir(const String &p_user_dir) const override { return "/home/" + p_user_dir; }
	using TestOS::get_user_data_dir;
};

TEST(OS, UserDataFolderFollowsTheProjectName) {
	UserDirTestOS os;
	EXPECT_EQ(os.get_user_data_dir(), "/home/orvid/app_userdata/[unnamed project]") << "no settings store";

	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("application/config/name", "...");
	EXPECT_EQ(os.get_user_data_dir(), "/home/orvid/app_userdata/[unnamed project]") << "a name of dots is empty";

	settings->set_setting("application/config/name", "My:Game");
	EXPECT_EQ(os.get_user_data_dir(), "/home/orvid/app_userdata/My-Game");

	settings->set_setting("application/config/use_custom_user_dir", true);
	EXPECT_EQ(os.get_user_data_dir(), "/home/My-Game") << "an empty custom name falls back to the project name";
	settings->set_setting("application/config/custom_user_dir_name", "Studio\\Game/../x");
	EXPECT_EQ(os.get_user_data_dir(), "/home/Studio/Game/-/x");
	memdelete(settings);
}

TEST(OS, BootScreenRectangle) {
	TestOS os;
	EXPECT_EQ(os.calculate_boot_screen_rect(Size2(1920, 1080), Size2(640, 480)), Rect2(240, 0, 1440, 1080));
	EXPECT_EQ(os.calculate_boot_screen_rect(Size2(600, 800), Size2(400, 200)), Rect2(0, 250, 600, 300));
}

// An OS whose clock advances only when it sleeps or when the test says so, and which records its
// sleeps: frame pacing is then exact and instant.
class PacingTestOS : public TestOS {
public:
	mutable uint64_t now = 1000000;
	mutable std::vector<uint32_t> sleeps;

	uint64_t get_ticks_usec() const override { return now; }
	void delay_usec(uint32_t p_usec) const override {
		sleeps.push_back(p_usec);
		now += p_usec;
	}
};

TEST(OS, FramePacingAimsAtATargetThatAdvancesOneDelayPerFrame) {
	PacingTestOS os;
	Engine engine;
	engine.set_max_fps(60);

	// The first frames bring the target from wherever it was to one delay behind the clock; from then
	// on each frame whose work took 4 ms sleeps the rest of the 16,666 µs.
	std::vector<uint64_t> frame_starts;
	for (int i = 0; i < 8; i++) {
		frame_starts.push_back(os.now);
		os.now += 4000;
		os.add_frame_delay(true);
	}
	EXPECT_LT(frame_starts[1] - frame_starts[0], 16666u);
	for (size_t i = 4; i < frame_starts.size(); i++) {
		EXPECT_EQ(frame_starts[i] - frame_starts[i - 1], 16666u);
	}

	// A stall longer than one delay leaves the target one delay behind the clock: neither the stalled
	// frame nor the next one sleeps, and the ones after are paced one delay apart again.
	os.sleeps.clear();
	os.now += 100000;
	os.add_frame_delay(true);
	const uint64_t after_stall = os.now;
	os.add_frame_delay(true);
	EXPECT_TRUE(os.sleeps.empty());
	os.add_frame_delay(true);
	EXPECT_EQ(os.now - after_stall, 16666u);
	os.add_frame_delay(true);
	EXPECT_EQ(os.now - after_stall, 2 * 16666u);
}

TEST(OS, FramePacingTakesTheLargerOfLowProcessorSleepAndFrameCap) {
	PacingTestOS os;
	Engine engine;
	struct Case {
		bool low_processor;
		bool can_draw;
		int max_fps;
		uint64_t expected_gap;
	};
	const Case cases[] = {
		{ true, true, 200, 10000 }, // 10 ms sleep beats the 5 ms cap.
		{ false, false, 0, 10000 }, // A frame that cannot draw sleeps as in low-processor mode.
		{ false, true, 0, 0 },
		{ false, true, 1000, 1000 },
	};
	for (const Case &c : cases) {
		os.set_low_processor_usage_mode(c.low_processor);
		engine.set_max_fps(c.max_fps);
		os.add_frame_delay(c.can_draw);
		const uint64_t start = os.now;
		os.add_frame_delay(c.can_draw);
		EXPECT_EQ(os.now - start, c.expected_gap) << c.max_fps;
	}

	// The frame delay is slept in full on top of the pacing.
	os.set_low_processor_usage_mode(false);
	engine.set_max_fps(0);
	engine.set_frame_delay(3);
	os.sleeps.clear();
	os.add_frame_delay(true);
	ASSERT_EQ(os.sleeps.size(), 1u);
	EXPECT_EQ(os.sleeps[0], 3000u);
}

// Sets an environment variable for the life of the object and restores it after.
struct ScopedEnv {
	std::string name;
	bool had = false;
	std::string old;
	ScopedEnv(const char *p_name, const char *p_value) :
			name(p_name) {
		const char *v = getenv(p_name);
		had = v != nullptr;
		old = v ? v : "";
		if (p_value) {
			setenv(p_name, p_value, 1);
		} else {
			unsetenv(p_name);
		}
	}
	~ScopedEnv() {
		if (had) {
			setenv(name.c_str(), old.c_str(), 1);
		} else {
			unsetenv(name.c_str());
		}
	}
};

TEST(OS, LocaleComesFromTheEnvironment) {
	TestOS os;
	struct Case {
		const char *lc_all;
		const char *lc_messages;
		const char *lang;
		const char *expected;
	};
	const Case cases[] = {
		{ nullptr, nullptr, "de_DE.UTF-8", "de_DE" },
		{ nullptr, "fil_PH", "de_DE.UTF-8", "fil_PH" },
		{ "pt_BR.UTF-8@x", "fil_PH", "de_DE", "pt_BR" },
		{ "", nullptr, "zh", "zh" },
		{ "C", nullptr, "de_DE", "en" },
		{ nullptr, nullptr, nullptr, "en" },
	};
	for (const Case &c : cases) {
		ScopedEnv all("LC_ALL", c.lc_all);
		ScopedEnv messages("LC_MESSAGES", c.lc_messages);
		ScopedEnv lang("LANG", c.lang);
		EXPECT_EQ(os.get_locale(), c.expected) << c.expected;
	}
	ScopedEnv all("LC_ALL", "en_US.UTF-8");
	EXPECT_EQ(os.get_locale_language(), "en");
	ScopedEnv all2("LC_ALL", "fil_PH");
	EXPECT_EQ(os.get_locale_language(), "fil");
}

TEST(OS, LinuxServicesOfTheBase) {
	TestOS os;
	{
		ScopedEnv tmp("TMPDIR", "/var/tmp/x/");
		EXPECT_EQ(os.get_temp_path(), "/var/tmp/x");
	}
	{
		ScopedEnv tmp("TMPDIR", nullptr);
		EXPECT_EQ(os.get_temp_path(), "/tmp");
	}

	cpu_set_t set;
	CPU_ZERO(&set);
	ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
	EXPECT_EQ(os.get_processor_count(), CPU_COUNT(&set));
	EXPECT_EQ(os.get_default_worker_count(), os.get_processor_count());

	// The running test binary, whatever start-up was told.
	os.set_cmdline("/nowhere/orvid", List<String>(), List<String>());
	EXPECT_TRUE(os.get_executable_path().get_file().begins_with("test_core")) << os.get_executable_path().utf8().get_data();

	const uint64_t t0 = os.get_ticks_usec();
	os.delay_usec(2000);
	const uint64_t t1 = os.get_ticks_usec();
	EXPECT_GE(t1 - t0, 2000u);
	EXPECT_EQ(os.get_ticks_msec(), os.get_ticks_usec() / 1000);
}

TEST(OS, MemoryInfoAndMidiWithoutADriver) {
	TestOS os;
	const Dictionary info = os.get_memory_info();
	const char *const keys[] = { "physical", "free", "available", "stack" };
	ASSERT_EQ(info.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(String(info.get_key_at_index(i)), keys[i]);
		EXPECT_EQ(int64_t(info[keys[i]]), -1);
	}
	EXPECT_EQ(os.get_static_memory_usage(), 0u);

	ReportCapture capture;
	EXPECT_TRUE(os.get_connected_midi_inputs().is_empty());
	os.open_midi_inputs();
	os.close_midi_inputs();
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: list");
	EXPECT_EQ(capture.reports[0].message, "MIDI input isn't supported on macOS.");
	EXPECT_EQ(capture.reports[1].error, "MIDI input isn't supported on macOS.");
	EXPECT_EQ(capture.reports[2].error, "MIDI input isn't supported on macOS.");
}

TEST(OS, RestartArgumentsAreCopied) {
	TestOS os;
	List<String> args;
	args.push_back("--path");
	os.set_restart_on_exit(true, args);
	args.push_back("changed");
	EXPECT_TRUE(os.is_restart_on_exit_set());
	EXPECT_EQ(os.get_restart_on_exit_arguments().size(), 1);
}

// An OS whose user folder is a folder of the test's choosing and which records what it opens.
class FolderTestOS : public TestOS {
public:
	String user_dir;
	String opened;

	String get_user_data_dir() const override { return user_dir; }
	Error shell_open(const String &p_uri) override {
		opened = p_uri;
		return OK;
	}
};

TEST(OS, UserDataFolderIsMadeWhenMissing) {
	io_test::register_unix_drivers();
	char templ[] = "/tmp/orvid_os_XXXXXX";
	ASSERT_NE(mkdtemp(templ), nullptr);
	const std::string scratch = templ;
	FolderTestOS os;
	os.user_dir = String::utf8((scratch + "/a/b/c").c_str());
	os.ensure_user_data_dir();
	EXPECT_TRUE(std::filesystem::is_directory(scratch + "/a/b/c"));

	// A file in the way: reported, start-up goes on.
	io_test::write_bytes(scratch + "/file", {});
	os.user_dir = String::utf8((scratch + "/file/sub").c_str());
	ReportCapture capture;
	os.ensure_user_data_dir();
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().error, "Condition \"err != OK\" is true.");
	EXPECT_EQ(capture.reports.back().message, "Error attempting to create data dir: " + scratch + "/file/sub.");

	// A file is shown through its folder; a folder is shown itself.
	EXPECT_EQ(os.shell_show_in_file_manager(String::utf8(("file://" + scratch + "/file").c_str())), OK);
	EXPECT_EQ(os.opened, String::utf8(("file://" + scratch).c_str()));
	os.shell_show_in_file_manager(String::utf8((scratch + "/a").c_str()));
	EXPECT_EQ(os.opened, String::utf8(("file://" + scratch + "/a").c_str()));
	std::error_code ec;
	std::filesystem::remove_all(scratch, ec);
}

} // namespace test_os
