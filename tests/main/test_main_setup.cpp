#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/object.h"
#include "core/core_globals.h"
#include "core/debugger/engine_debugger.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/io/logger.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "drivers/register_driver_types.h"
#include "core/os/main_loop.h"
#include "main/performance.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "main/startup_values.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

// Collects standard output and standard error as the OS's loggers receive them.
class RecordingLogger : public Logger {
public:
	std::string *out;
	std::string *err;

	RecordingLogger(std::string *p_out, std::string *p_err) :
			out(p_out), err(p_err) {}
	void logv(const char *p_format, va_list p_list, bool p_err) override {
		if (!should_log(p_err)) {
			return;
		}
		char buffer[16384];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		*(p_err ? err : out) += buffer;
	}
};

// The platform as set-up sees it: what it is told is recorded, what it answers the test chooses.
class SetupTestOS : public io_test::FileTestOS {
public:
	std::string out;
	std::string err;
	std::vector<std::string> cwd_requests;
	std::vector<std::string> enterable_folders;
	std::vector<std::pair<std::string, std::string>> alerts;
	std::map<std::string, std::string> environment;
	List<String> platform_args;
	int initialized = 0;
	int core_finalized = 0;
	MainLoop *main_loop = nullptr;

	SetupTestOS() {
		Vector<Logger *> loggers;
		loggers.push_back(memnew(RecordingLogger(&out, &err)));
		_set_logger(memnew(CompositeLogger(loggers)));
	}
	void initialize() override {
		initialized++;
		io_test::register_unix_drivers();
	}
	void finalize_core() override { core_finalized++; }
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	MainLoop *get_main_loop() const override { return main_loop; }
	void delete_main_loop() override {
		if (main_loop) {
			memdelete(main_loop);
			main_loop = nullptr;
		}
	}
	List<String> get_cmdline_platform_args() const override { return platform_args; }
	Error set_cwd(const String &p_cwd) override {
		cwd_requests.push_back(text(p_cwd));
		for (const std::string &folder : enterable_folders) {
			if (folder == text(p_cwd)) {
				return OK;
			}
		}
		return ERR_CANT_OPEN;
	}
	void alert(const String &p_alert, const String &p_title) override { alerts.push_back({ text(p_alert), text(p_title) }); }
	void set_environment(const String &p_var, const String &p_value) const override {
		const_cast<SetupTestOS *>(this)->environment[text(p_var)] = text(p_value);
	}
};

// The drivers the macOS platform adds, in their places: "CoreAudio" before the dummy audio driver, a
// "macos" display server before the headless one. Registries keep entries for the whole process.
class SetupTestAudioDriver : public AudioDriver {
public:
	const char *get_name() const override { return "CoreAudio"; }
	Error init() override { return OK; }
	void start() override {}
	int get_mix_rate() const override { return 44100; }
	SpeakerMode get_speaker_mode() const override { return SPEAKER_MODE_STEREO; }
	void lock() override {}
	void unlock() override {}
	void finish() override {}
};

void register_platform_drivers() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	static SetupTestAudioDriver audio_driver;
	AudioDriverManager::add_driver(&audio_driver);
	DisplayServer::register_create_function(
			"macos",
			[](const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int, DisplayServer::Context, int64_t, Error &r_error) -> DisplayServer * {
				r_error = ERR_UNAVAILABLE;
				return nullptr;
			},
			[]() {
				Vector<String> drivers;
				drivers.push_back("opengl3");
				drivers.push_back("opengl3_angle");
				return drivers;
			});
}

class MainSetupTest : public testing::Test {
protected:
	SetupTestOS os;
	std::string scratch;
	bool print_line_before = CoreGlobals::print_line_enabled;
	bool print_error_before = CoreGlobals::print_error_enabled;

	void SetUp() override {
		register_platform_drivers();
		char templ[] = "/tmp/orvid_setup_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
		os.temp_dir = String::utf8(scratch.c_str());
		os.user_dir = String::utf8((scratch + "/user").c_str());
		write_project("[application]\nrun/main_scene=\"res://main.oscn\"\n");
		reset_startup_values();
	}
	void TearDown() override {
		CoreGlobals::print_line_enabled = print_line_before;
		CoreGlobals::print_error_enabled = print_error_before;
		Thread::make_main_thread();
		reset_startup_values();
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
	}

	void write_project(const std::string &p_text) {
		io_test::write_bytes(scratch + "/project.orvid", io_test::bytes_of(p_text));
	}
	std::string project_file() const { return scratch + "/project.orvid"; }

	// Runs the first phase alone with the given arguments (after the program name).
	Error run_setup(std::vector<std::string> p_args) {
		std::vector<char *> argv;
		for (std::string &arg : p_args) {
			argv.push_back(arg.data());
		}
		return Main::setup("orvid", int(argv.size()), argv.data(), false);
	}

	// What a successful first phase leaves for the clean-up at exit, undone as that clean-up does.
	void undo_successful_setup() {
		delete_startup_object(message_queue);
		EngineDebugger::deinitialize();
		delete_startup_object(performance);
		delete_startup_object(input_map);
		delete_startup_object(translation_server);
		delete_startup_object(globals);
		delete_startup_object(packed_data);
		unregister_core_driver_types();
		unregister_core_extensions();
		delete_startup_object(engine);
		unregister_core_types();
	}
};

TEST_F(MainSetupTest, ASuccessfulFirstPhaseLeavesTheEngineAndGivesUpTheMainThread) {
	ASSERT_EQ(run_setup({ project_file() }), OK) << os.out;
	EXPECT_NE(Engine::get_singleton(), nullptr);
	EXPECT_NE(MessageQueue::get_main_singleton(), nullptr);
	EXPECT_NE(Thread::get_caller_id(), Thread::MAIN_ID);
	EXPECT_EQ(os.initialized, 1);
	EXPECT_EQ(text(rendering_method), "gl_compatibility");
	EXPECT_EQ(text(rendering_driver), "opengl3");
	EXPECT_EQ(text(os.get_current_rendering_driver_name()), "opengl3");
	EXPECT_EQ(os.environment["MVK_CONFIG_LOG_LEVEL"], "1");
	undo_successful_setup();
}

TEST_F(MainSetupTest, HelpAndVersionEndSetUpWithErrHelpAndCleanUp) {
	EXPECT_EQ(run_setup({ "--version", "--help" }), ERR_HELP);
	EXPECT_EQ(os.out, "4.4.stable.custom_build\n");
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
	EXPECT_EQ(os.core_finalized, 1);
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID) << "a failed set-up keeps the main-thread id";
}

TEST_F(MainSetupTest, CommandLineErrorsPrintTheirMessageAndFail) {
	struct Case {
		std::vector<std::string> args;
		const char *message;
	} cases[] = {
		{ { "--path" }, "Missing relative or absolute path, aborting.\n" },
		{ { "--path", "/no/such/folder" }, "Invalid project path specified: \"/no/such/folder\", aborting.\n" },
		{ { "--resolution", "1280" }, "Invalid resolution '1280', it should be e.g. '1280x720'.\n" },
		{ { "--resolution", "1280x" }, "Invalid resolution '1280x', width and height must be above 0.\n" },
		{ { "--resolution", "99999999999x10" }, "Invalid --resolution argument '99999999999', the number is out of range, aborting.\n" },
		{ { "--position", "80" }, "Invalid position '80', it should be e.g. '80,128'.\n" },
		{ { "--xr-mode", "Sideways" }, "Unknown --xr-mode argument \"sideways\", aborting.\n" },
		{ { "--render-thread", "twin" }, "Unknown render thread mode, aborting.\nValid options are 'unsafe', 'safe' and 'separate'.\n" },
		{ { "--delta-smoothing", "on" }, "Delta-smoothing argument not recognized, aborting.\n" },
		{ { "--remote-debug", "localhost:6007" }, "Invalid debug host address, it should be of the form <protocol>://<host/IP>:<port>.\n" },
		{ { "--wid", "0" }, "<window_id> argument for --wid <window_id> must be different then 0.\n" },
		{ { "--benchmark-file" }, "Missing <path> argument for --benchmark-file <path>.\n" },
		{ { "--fixed-fps", "0" }, "Invalid --fixed-fps argument '0', it must be 1 or greater, aborting.\n" },
		{ { "--frame-delay", "-3" }, "Invalid --frame-delay argument '-3', it must be 0 or greater, aborting.\n" },
		{ { "--rendering-method", "vulkan" }, "Unknown rendering method 'vulkan', aborting.\nValid options are 'gl_compatibility'.\n" },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
		os.out.clear();
		c.args.insert(c.args.begin(), project_file());
		EXPECT_EQ(run_setup(c.args), ERR_INVALID_PARAMETER);
		EXPECT_EQ(os.out, c.message);
		EXPECT_EQ(Engine::get_singleton(), nullptr);
		reset_startup_values();
	}
}

TEST_F(MainSetupTest, AnOptionSwallowsTheNextArgumentWhateverItLooksLike) {
	os.enterable_folders.push_back("--verbose");
	ASSERT_EQ(run_setup({ project_file(), "--path", "--verbose" }), OK) << os.out;
	EXPECT_FALSE(os.is_stdout_verbose());
	EXPECT_EQ(os.cwd_requests.back(), "--verbose");
	undo_successful_setup();
}

TEST_F(MainSetupTest, ArgumentsAfterTheSeparatorReachTheGameUnchanged) {
	ASSERT_EQ(run_setup({ project_file(), "scene.oscn", " a%20b ", "--", "--help", " x%20y ", "-psn_0_1", "++" }), OK) << os.out;
	List<String> args = os.get_cmdline_args();
	List<String> user_args = os.get_cmdline_user_args();
	std::vector<std::string> got_args, got_user_args;
	for (const String &arg : args) {
		got_args.push_back(text(arg));
	}
	for (const String &arg : user_args) {
		got_user_args.push_back(text(arg));
	}
	EXPECT_EQ(got_args, (std::vector<std::string>{ "scene.oscn", "a b" }));
	EXPECT_EQ(got_user_args, (std::vector<std::string>{ "--help", " x%20y ", "++" }));
	undo_successful_setup();
}

TEST_F(MainSetupTest, ValuesFromTheCommandLine) {
	ASSERT_EQ(run_setup({ project_file(), "--resolution", "1280x720x5", "--position", "80,abc", "--xr-mode", "ON", "--write-movie", "out.avi", "--fixed-fps", "30", "--quit", "--quit-after", "7", "--frame-delay", "5", "--disable-vsync" }), OK) << os.out;
	EXPECT_EQ(window_size, Vector2i(1280, 720));
	EXPECT_EQ(start_position, Vector2(80, 0));
	EXPECT_EQ(fixed_fps, 30);
	EXPECT_EQ(quit_after, 7);
	EXPECT_EQ(vsync_mode, 0);
	EXPECT_EQ(Engine::get_singleton()->get_frame_delay(), 5u);
	EXPECT_FALSE(ProjectSettings::get_singleton()->has_setting("application/run/frame_delay_msec"));
	EXPECT_TRUE(os.is_writing_movie());
	undo_successful_setup();
}

TEST_F(MainSetupTest, AProjectWithoutMainSceneNeedsAnArgument) {
	write_project("[application]\nconfig/name=\"Bare\"\n");
	EXPECT_EQ(run_setup({ project_file() }), ERR_INVALID_PARAMETER);
	EXPECT_EQ(os.out, "Error: Can't run project: no main scene defined in the project.\n");
	ASSERT_EQ(os.alerts.size(), 1u);
	EXPECT_EQ(os.alerts[0].second, "ALERT!");
	reset_startup_values();
	os.out.clear();
	// Nobody could close the box of a headless run.
	EXPECT_EQ(run_setup({ project_file(), "--headless" }), ERR_INVALID_PARAMETER);
	EXPECT_EQ(os.alerts.size(), 1u);
	reset_startup_values();
	os.out.clear();
	// Any argument the command line does not know skips the check; the main loop decides.
	ASSERT_EQ(run_setup({ project_file(), "--gpu-profile" }), OK) << os.out;
	undo_successful_setup();
}

TEST_F(MainSetupTest, AMissingProjectFailsWithItsMessage) {
	std::filesystem::remove(project_file());
	EXPECT_EQ(run_setup({ project_file() }), ERR_INVALID_PARAMETER);
	EXPECT_EQ(os.out, "Error: Couldn't load project data at path \"" + scratch + "\". Is the .pck file missing?\nIf you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension).\n");
}

TEST_F(MainSetupTest, TheSecondPhaseIsAskedForWhenRequested) {
	std::string project = project_file();
	char *argv[] = { project.data() };
	// No display server can be made here, so the second phase fails and the first one cleans up.
	EXPECT_EQ(Main::setup("orvid", 1, argv, true), ERR_UNAVAILABLE);
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	EXPECT_EQ(MessageQueue::get_main_singleton(), nullptr);
}

TEST_F(MainSetupTest, AHeadlessRunPlaysTheMainSceneForItsFramesAndLeavesNothingBehind) {
	io_test::write_bytes(scratch + "/main.oscn", io_test::bytes_of(std::string("[ov_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n\n[node name=\"Child\" type=\"Node\" parent=\".\"]\n")));
	std::string headless = "--headless", quit_after = "--quit-after", frames = "3", project = project_file();
	char *argv[] = { headless.data(), project.data(), quit_after.data(), frames.data() };
	ASSERT_EQ(Main::setup("orvid", 4, argv, true), OK) << os.out;
	ASSERT_EQ(Main::start(), 0);
	SceneTree *tree = Object::cast_to<SceneTree>(os.main_loop);
	ASSERT_NE(tree, nullptr);
	ASSERT_NE(tree->get_current_scene(), nullptr);
	EXPECT_EQ(text(tree->get_current_scene()->get_name()), "Main");
	EXPECT_EQ(tree->get_current_scene()->get_child_count(), 1);
	EXPECT_EQ(text(DisplayServer::get_singleton()->get_name()), "headless");

	// The platform loop, as the entry point runs it.
	os.main_loop->initialize();
	int iterations = 1;
	while (!Main::iteration()) {
		ASSERT_LT(iterations++, 100);
	}
	EXPECT_EQ(iterations, 3);
	EXPECT_EQ(Engine::get_singleton()->get_process_frames(), 3u);
	os.main_loop->finalize();

	Main::cleanup(false);
	EXPECT_EQ(os.main_loop, nullptr);
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(MessageQueue::get_main_singleton(), nullptr);
	EXPECT_EQ(Input::get_singleton(), nullptr);
}

TEST_F(MainSetupTest, TheTestEntryPointIsRefusedBeforeTheSeparatorOnly) {
	struct Case {
		std::vector<std::string> argv;
		bool refused;
	} cases[] = {
		{ { "orvid", "--test" }, true },
		{ { "orvid", "--", "--test" }, false },
		{ { "orvid", "++", "--test" }, false },
		{ { "orvid", "--tests", "--tes", "-test" }, false },
		{ { "--test" }, true },
	};
	for (Case &c : cases) {
		std::vector<char *> argv;
		for (std::string &arg : c.argv) {
			argv.push_back(arg.data());
		}
		ReportCapture reports;
		bool flag = !c.refused;
		EXPECT_EQ(Main::test_entrypoint(int(argv.size()), argv.data(), flag), c.refused ? 1 : 0);
		EXPECT_EQ(flag, c.refused);
		EXPECT_EQ(reports.count(), c.refused ? 1u : 0u);
	}
}

TEST_F(MainSetupTest, RenderingChoicesFromTheCommandLineAreValidatedAsTyped) {
	struct Case {
		std::vector<std::string> args;
		const char *message; // Empty: accepted.
		const char *method;
		const char *driver;
	} cases[] = {
		{ { "--rendering-driver", "opengl3_es" }, "Unknown rendering driver 'opengl3_es', aborting.\nValid options are 'opengl3', 'opengl3_angle' and 'dummy'.\n", "", "" },
		{ { "--rendering-driver", "OPENGL3" }, "Unknown rendering driver 'OPENGL3', aborting.\nValid options are 'opengl3', 'opengl3_angle' and 'dummy'.\n", "", "" },
		{ { "--rendering-driver", "dummy" }, "Unknown renderer name 'forward_plus', aborting.\n", "", "" },
		{ { "--rendering-method", "mobile", "--rendering-driver", "opengl3" }, "Unknown renderer name 'mobile', aborting.\n", "", "" },
		{ { "--rendering-method", "gl_compatibility", "--rendering-driver", "dummy" }, "Invalid renderer/driver combination 'gl_compatibility' and 'dummy', aborting. gl_compatibility only supports the following drivers 'opengl3', 'opengl3_angle', 'opengl3_es', .\n", "", "" },
		{ { "--rendering-driver", "opengl3_angle" }, "", "gl_compatibility", "opengl3_angle" },
		{ { "--rendering-method", "forward_plus" }, "", "forward_plus", "metal" },
		{ { "--audio-driver", "Pulse" }, "Unknown audio driver 'Pulse', aborting.\nValid options are 'CoreAudio' and 'Dummy'.\n", "", "" },
		{ { "--display-driver", "x11" }, "Unknown display driver 'x11', aborting.\nValid options are 'macos' and 'headless'.\n", "", "" },
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.args.back());
		os.out.clear();
		c.args.insert(c.args.begin(), project_file());
		const Error err = run_setup(c.args);
		if (c.message[0]) {
			EXPECT_EQ(err, ERR_INVALID_PARAMETER);
			EXPECT_EQ(os.out, c.message);
		} else {
			ASSERT_EQ(err, OK) << os.out;
			EXPECT_EQ(text(rendering_method), c.method);
			EXPECT_EQ(text(rendering_driver), c.driver);
			undo_successful_setup();
		}
		reset_startup_values();
	}
	// Values from the project are taken as they are, and only lower-cased.
	write_project("[application]\nrun/main_scene=\"res://main.oscn\"\n[rendering]\ngl_compatibility/driver.macos=\"OpenGL3\"\nrenderer/rendering_method=\"anything\"\n");
	ASSERT_EQ(run_setup({ project_file() }), OK) << os.out;
	EXPECT_EQ(text(rendering_method), "anything");
	EXPECT_EQ(text(rendering_driver), "metal");
	undo_successful_setup();
}

TEST_F(MainSetupTest, WindowAndAudioValuesFromTheProject) {
	write_project("[application]\nrun/main_scene=\"res://main.oscn\"\n"
				  "[display]\nwindow/size/window_width_override=800\nwindow/size/resizable=false\nwindow/size/sharp_corners=true\nwindow/size/initial_position_type=2\nwindow/size/initial_screen=3\n"
				  "[audio]\ndriver/driver=\"PulseAudio\"\n"
				  "[debug]\nsettings/stdout/verbose_stdout=true\n");
	ASSERT_EQ(run_setup({ project_file(), "--fullscreen" }), OK) << os.out;
	EXPECT_EQ(window_size, Vector2i(800, 648));
	EXPECT_EQ(window_flags, 257u);
	EXPECT_EQ(window_mode, 0) << "the project's mode replaces the command line's";
	EXPECT_TRUE(start_fullscreen);
	EXPECT_EQ(start_screen, 3);
	EXPECT_EQ(audio_driver_index, 0) << "a driver of another platform falls back to the first";
	EXPECT_EQ(os.environment["MVK_CONFIG_LOG_LEVEL"], "3");
	EXPECT_TRUE(ProjectSettings::get_singleton()->has_setting("rendering/driver/threads/thread_model"));
	EXPECT_FALSE(os.is_separate_thread_rendering_enabled());
	// The XR defaults are texts, as projects store them.
	EXPECT_EQ(ProjectSettings::get_singleton()->get_setting("xr/openxr/extensions/debug_message_types"), Variant("15"));
	EXPECT_EQ(ProjectSettings::get_singleton()->get_setting("xr/openxr/view_configuration"), Variant("1"));
	undo_successful_setup();
}

TEST_F(MainSetupTest, CommandLineValuesWinOverTheProject) {
	write_project("[application]\nrun/main_scene=\"res://main.oscn\"\n[display]\nwindow/size/initial_position_type=0\nwindow/size/initial_position=Vector2i(5, 6)\n[audio]\ndriver/output_latency=40\n");
	ASSERT_EQ(run_setup({ project_file(), "--position", "7,9", "--render-thread", "separate", "--headless", "--audio-output-latency", "0", "--resolution", "640x480" }), OK) << os.out;
	EXPECT_EQ(start_position, Vector2(7, 9));
	EXPECT_TRUE(os.is_separate_thread_rendering_enabled());
	EXPECT_FALSE(ProjectSettings::get_singleton()->has_setting("rendering/driver/threads/thread_model"));
	EXPECT_EQ(audio_driver_index, AudioDriverManager::get_driver_count() - 1) << "headless runs on the dummy driver, kept last";
	EXPECT_EQ(text(display_driver), "headless");
	EXPECT_EQ(Engine::get_singleton()->get_audio_output_latency(), 40) << "a latency of 0 or less keeps the project's";
	EXPECT_EQ(window_size, Vector2i(640, 480));
	undo_successful_setup();
}

TEST_F(MainSetupTest, SettingsAreDeclaredWithTheirMarksAndHints) {
	ASSERT_EQ(run_setup({ project_file() }), OK) << os.out;
	List<PropertyInfo> properties;
	ProjectSettings::get_singleton()->get_property_list(&properties);
	struct Case {
		const char *key;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		bool restart;
		bool basic;
	} cases[] = {
		{ "application/run/flush_stdout_on_print", Variant::BOOL, PROPERTY_HINT_NONE, "", true, false },
		{ "physics/common/physics_ticks_per_second", Variant::INT, PROPERTY_HINT_RANGE, "1,1000,1", false, true },
		{ "network/limits/debugger/max_chars_per_second", Variant::INT, PROPERTY_HINT_RANGE, "256,4096,1,or_greater", false, false },
		{ "rendering/gl_compatibility/force_angle_on_devices", Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "27/0:", true, false },
		{ "rendering/renderer/rendering_method", Variant::STRING, PROPERTY_HINT_ENUM, "gl_compatibility", true, true },
		{ "display/display_server/driver.macos", Variant::STRING, PROPERTY_HINT_ENUM_SUGGESTION, "default,macos,headless", false, false },
		{ "xr/openxr/form_factor", Variant::INT, PROPERTY_HINT_ENUM, "Head Mounted,Handheld", false, true },
		{ "audio/driver/output_latency", Variant::INT, PROPERTY_HINT_RANGE, "1,100,1", true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		const PropertyInfo *found = nullptr;
		for (const PropertyInfo &property : properties) {
			if (property.name == c.key) {
				found = &property;
			}
		}
		ASSERT_NE(found, nullptr);
		EXPECT_EQ(found->type, c.type);
		EXPECT_EQ(found->hint, c.hint);
		EXPECT_EQ(text(found->hint_string), c.hint_string);
		EXPECT_EQ(bool(found->usage & PROPERTY_USAGE_RESTART_IF_CHANGED), c.restart);
		EXPECT_EQ(bool(found->usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING), c.basic);
	}
	const Array devices = ProjectSettings::get_singleton()->get_setting("rendering/gl_compatibility/force_angle_on_devices");
	ASSERT_EQ(devices.size(), 137);
	const Dictionary amd = devices[15];
	EXPECT_EQ(amd["vendor"], Variant("AMD"));
	const Dictionary intel_id = devices[41];
	EXPECT_EQ(intel_id["vendor"], Variant("0x8086"));
	EXPECT_EQ(intel_id["name"], Variant("0x0042"));
	undo_successful_setup();
}

TEST_F(MainSetupTest, ALogFileNamedOnTheCommandLineIsTheOneLog) {
	const std::string log = scratch + "/run.log";
	ASSERT_EQ(run_setup({ project_file(), "--log-file", log }), OK) << os.out;
	os.print("written to the log\n");
	undo_successful_setup();
	EXPECT_TRUE(std::filesystem::exists(log));
}

// One help line as the user's terminal receives it: the option padded to 32 columns, then coloured.
std::string help_line(const std::string &p_option, const std::string &p_description) {
	std::string column = p_option;
	column.resize(std::max<size_t>(32, column.size()), ' ');
	std::string coloured;
	for (char c : column) {
		switch (c) {
			case '[':
				coloured += "\33[96m[";
				break;
			case ']':
				coloured += "]\33[0m";
				break;
			case '<':
				coloured += "\33[95m<";
				break;
			case '>':
				coloured += ">\33[0m";
				break;
			default:
				coloured += c;
		}
	}
	if (p_option.empty()) {
		return "  \33[92m" + coloured + "   \33[0m  \33[90m" + p_description;
	}
	return "  \33[92m" + coloured + "  \33[1;92mR\33[0m  " + p_description;
}

std::string heading(const std::string &p_title) {
	return "\n\33[1;93m" + p_title + ":\33[0m\n";
}

TEST_F(MainSetupTest, HelpIsPrintedByTheCleanUpByteForByte) {
	// Rich lines end by resetting the terminal's colours.
	std::string expected = "\33[38;5;39mOrvid Engine\33[0m v4.4.stable.custom_build - \33[4mhttps://orvid.dev\33[0m\n";
	expected += "\33[90mFree and open source software under the terms of the MIT license.\33[0m\n";
	expected += "\33[90m(c) Orvid Engine contributors.\33[0m\n";
	expected += heading("Usage");
	expected += "  orvid \33[96m[options] [path to scene or \"project.orvid\" file]\33[0m\n";
	expected += heading("Option legend (this build = release export template)");
	expected += "  \33[1;92mR\33[0m  Available in editor builds, debug export templates and release export templates.\n";
	expected += heading("General options");
	expected += help_line("-h, --help", "Display this help message.\n");
	expected += help_line("--version", "Display the version string.\n");
	expected += help_line("-v, --verbose", "Use verbose stdout mode.\n");
	expected += help_line("--quiet", "Quiet mode, silences stdout messages. Errors are still displayed.\n");
	expected += help_line("--no-header", "Do not print engine version and rendering method header on startup.\n");
	expected += heading("Run options");
	expected += help_line("--, ++", "Separator for user-provided arguments. Following arguments are not used by the engine, but can be read from `OS.get_cmdline_user_args()`.\n");
	expected += help_line("--quit", "Quit after the first iteration.\n");
	expected += help_line("--quit-after <int>", "Quit after the given number of iterations. Set to 0 to disable.\n");
	expected += help_line("-l, --language <locale>", "Use a specific locale (<locale> being a two-letter code).\n");
	expected += help_line("--path <directory>", "Path to a project (<directory> must contain a \"project.orvid\" file).\n");
	expected += help_line("-u, --upwards", "Scan folders upwards for project.orvid file.\n");
	expected += help_line("--main-pack <file>", "Path to a pack (.pck) file to load.\n");
	expected += help_line("--render-thread <mode>", "Render thread mode (\"unsafe\" [deprecated], \"safe\", \"separate\").\n");
	expected += help_line("--remote-fs <address>", "Remote filesystem (<host/IP>[:<port>] address).\n");
	expected += help_line("--remote-fs-password <password>", "Password for remote filesystem.\n");
	expected += help_line("--audio-driver <driver>", "Audio driver [") + "\"CoreAudio\", \"Dummy\"].\n";
	expected += help_line("--display-driver <driver>", "Display driver (and rendering driver) [") + "\"macos\" (\"opengl3\", \"opengl3_angle\"), \"headless\" (\"dummy\")].\n";
	expected += help_line("--audio-output-latency <ms>", "Override audio output latency in milliseconds (default is 15 ms).\n");
	expected += help_line("", "Lower values make sound playback more reactive but increase CPU usage, and may result in audio cracking if the CPU can't keep up.\n");
	expected += help_line("--rendering-method <renderer>", "Renderer name. Requires driver support.\n");
	expected += help_line("--rendering-driver <driver>", "Rendering driver (depends on display driver).\n");
	expected += help_line("--gpu-index <device_index>", "Use a specific GPU (run with --verbose to get a list of available devices).\n");
	expected += help_line("--text-driver <driver>", "Text driver (used for font rendering, bidirectional support and shaping).\n");
	expected += help_line("--tablet-driver <driver>", "Pen tablet input driver.\n");
	expected += help_line("--headless", "Enable headless mode (--display-driver headless --audio-driver Dummy). Useful for servers and with --script.\n");
	expected += help_line("--log-file <file>", "Write output/error log to the specified path instead of the default location defined by the project.\n");
	expected += help_line("", "<file> path should be absolute or relative to the project directory.\n");
	expected += help_line("--write-movie <file>", "Write a video to the specified path (usually with .avi or .png extension).\n");
	expected += help_line("", "--fixed-fps is forced when enabled, but it can be used to change movie FPS.\n");
	expected += help_line("", "--disable-vsync can speed up movie writing but makes interaction more difficult.\n");
	expected += help_line("", "--quit-after can be used to specify the number of frames to write.\n");
	expected += heading("Display options");
	expected += help_line("-f, --fullscreen", "Request fullscreen mode.\n");
	expected += help_line("-m, --maximized", "Request a maximized window.\n");
	expected += help_line("-w, --windowed", "Request windowed mode.\n");
	expected += help_line("-t, --always-on-top", "Request an always-on-top window.\n");
	expected += help_line("--resolution <W>x<H>", "Request window resolution.\n");
	expected += help_line("--position <X>,<Y>", "Request window position.\n");
	expected += help_line("--screen <N>", "Request window screen.\n");
	expected += help_line("--single-window", "Use a single window (no separate subwindows).\n");
	expected += help_line("--xr-mode <mode>", "Select XR (Extended Reality) mode [\"default\", \"off\", \"on\"].\n");
	expected += help_line("--wid <window_id>", "Request parented to window.\n");
	expected += heading("Debug options");
	expected += help_line("-d, --debug", "Debug (local stdout debugger).\n");
	expected += help_line("-b, --breakpoints", "Breakpoint list as source::line comma-separated pairs, no spaces (use %%20 instead).\n");
	expected += help_line("--profiling", "Enable profiling in the script debugger.\n");
	expected += help_line("--gpu-profile", "Show a GPU profile of the tasks that took the most time during frame rendering.\n");
	expected += help_line("--gpu-validation", "Enable graphics API validation layers for debugging.\n");
	expected += help_line("--generate-spirv-debug-info", "Generate SPIR-V debug information. This allows source-level shader debugging with RenderDoc.\n");
	expected += help_line("--remote-debug <uri>", "Remote debug (<protocol>://<host/IP>[:<port>], e.g. tcp://127.0.0.1:6007).\n");
	expected += help_line("--single-threaded-scene", "Force scene tree to run in single-threaded mode. Sub-thread groups are disabled and run on the main thread.\n");
	expected += help_line("--max-fps <fps>", "Set a maximum number of frames per second rendered (can be used to limit power usage). A value of 0 results in unlimited framerate.\n");
	expected += help_line("--frame-delay <ms>", "Simulate high CPU load (delay each frame by <ms> milliseconds). Do not use as a FPS limiter; use --max-fps instead.\n");
	expected += help_line("--time-scale <scale>", "Force time scale (higher values are faster, 1.0 is normal speed).\n");
	expected += help_line("--disable-vsync", "Forces disabling of vertical synchronization, even if enabled in the project settings. Does not override driver-level V-Sync enforcement.\n");
	expected += help_line("--disable-render-loop", "Disable render loop so rendering only occurs when called explicitly from script.\n");
	expected += help_line("--disable-crash-handler", "Disable crash handler when supported by the platform code.\n");
	expected += help_line("--fixed-fps <fps>", "Force a fixed number of frames per second. This setting disables real-time synchronization.\n");
	expected += help_line("--delta-smoothing <enable>", "Enable or disable frame delta smoothing [\"enable\", \"disable\"].\n");
	expected += help_line("--print-fps", "Print the frames per second to the stdout.\n");
	expected += heading("Standalone tools");
	expected += help_line("-s, --script <script>", "Run a script.\n");
	expected += help_line("--main-loop <main_loop_name>", "Run a MainLoop specified by its global class name.\n");
	expected += help_line("--check-only", "Only parse for errors and quit (use with --script).\n");
	expected += "\n";

	// Arguments after the request are never looked at, bad ones included.
	EXPECT_EQ(run_setup({ "--help", "--resolution", "bad" }), ERR_HELP);
	EXPECT_EQ(os.out, expected);

	// The banner goes through the engine's header switch, which "--no-header" turns off first.
	os.out.clear();
	reset_startup_values();
	EXPECT_EQ(run_setup({ "--no-header", "-h" }), ERR_HELP);
	EXPECT_EQ(os.out, expected.substr(expected.find('\n') + 1));
}

TEST_F(MainSetupTest, HelpOptionColumnsArePaddedBeforeTheyAreColoured) {
	struct Case {
		const char *option;
		const char *expected;
	} cases[] = {
		{ "--quit", "--quit                          " },
		{ "--path <directory>", "--path \33[95m<directory>\33[0m              " },
		{ "--remote-fs-password <password>", "--remote-fs-password \33[95m<password>\33[0m " },
		{ "--a-very-long-option-name-indeed [x]", "--a-very-long-option-name-indeed \33[96m[x]\33[0m" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(Main::format_help_option(c.option)), c.expected);
	}
}

} // namespace
