#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/extension/ovextension_manager.h"
#include "core/object/class_db.h"
#include "main/main_start.h"
#include "main/startup_values.h"
#include "scene/theme/theme_db.h"
#include "servers/audio_server.h"
#include "servers/camera_server.h"
#include "servers/display_server.h"
#include "servers/display_server_headless.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/navigation_server_2d.h"
#include "servers/navigation_server_3d.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_3d.h"
#include "servers/rendering_server.h"
#include "servers/text_server.h"
#include "servers/xr_server.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_main_setup2 {

// Keeps the lines printed that begin with one of the given prefixes.
class PrefixCatcher : public Logger {
public:
	std::vector<std::string> prefixes;
	std::vector<std::string> lines;
	void logv(const char *p_format, va_list p_list, bool p_err) override {
		char buffer[512];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		std::string line = buffer;
		if (!line.empty() && line.back() == '\n') {
			line.pop_back();
		}
		for (const std::string &prefix : prefixes) {
			if (line.rfind(prefix, 0) == 0) {
				lines.push_back(line);
			}
		}
	}
};

int failing_creations = 0;

DisplayServer *create_failing(const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int, DisplayServer::Context, int64_t, Error &r_error) {
	failing_creations++;
	r_error = ERR_CANT_CREATE;
	return nullptr;
}

Vector<String> no_drivers() {
	return Vector<String>();
}

// A headless display with two pen-tablet drivers; it records the early clear colour it was made with.
class TabletDisplay : public DisplayServerHeadless {
public:
	String current;
	int tablet_get_driver_count() const override { return 2; }
	String tablet_get_driver_name(int p_driver) const override { return p_driver == 0 ? "wintab" : "ink"; }
	String tablet_get_current_driver() const override { return current; }
	void tablet_set_current_driver(const String &p_driver) override { current = p_driver; }
};

bool tablet_display_works = false; // Off, it fails like the broken drivers (other tests fall back past it).
bool early_override_at_creation = false;
Color early_color_at_creation;

DisplayServer *create_tablet_display(const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int, DisplayServer::Context, int64_t, Error &r_error) {
	early_override_at_creation = DisplayServer::_get_window_early_clear_override(early_color_at_creation);
	if (!tablet_display_works) {
		r_error = ERR_CANT_CREATE;
		return nullptr;
	}
	r_error = OK;
	return memnew(TabletDisplay);
}

class Setup2Test : public testing::Test {
protected:
	TestOS os;
	Engine engine;
	ProjectSettings settings;

	void SetUp() override {
		reset_startup_values();
		_start_success = false;
		failing_creations = 0;
		// Starting the script languages reads the project's global class cache, which this project
		// lacks: read it here once, so that its one report does not mix with the phase's own.
		{
			ReportCapture missing_cache;
			settings.get_global_class_list();
			EXPECT_EQ(missing_cache.count(), 1u);
		}
		// Two drivers that fail, in front of "headless"; registered once for the process.
		static bool registered = false;
		if (!registered) {
			DisplayServer::register_create_function("broken_a", create_failing, no_drivers);
			DisplayServer::register_create_function("broken_b", create_failing, no_drivers);
			DisplayServer::register_create_function("tablet", create_tablet_display, no_drivers);
			registered = true;
		}
	}
	// Clean-up deletes the servers but, as in a process that then ends, leaves their singleton records:
	// a test that sets up again drops the records made since p_before, so the next set-up registers
	// its own, as a new process would.
	void drop_singletons_made_since(const List<Engine::Singleton> &p_before) {
		List<Engine::Singleton> records;
		engine.get_singletons(&records);
		for (const Engine::Singleton &record : records) {
			bool kept = false;
			for (const Engine::Singleton &old : p_before) {
				kept = kept || old.name == record.name;
			}
			if (!kept) {
				engine.remove_singleton(record.name);
			}
		}
	}
	void TearDown() override {
		tablet_display_works = false;
		reset_startup_values();
		ClassDB::set_current_api(ClassDB::API_CORE);
	}
};

TEST_F(Setup2Test, NoDisplayDriverEndsTheSecondPhaseWithNothingLeft) {
	ReportCapture reports;
	display_driver = "broken_b";
	EXPECT_EQ(Main::setup2(), ERR_CANT_CREATE);
	// The first choice, then every other entry but the last ("headless"), in registry order; every
	// warning names the first failure. Other tests of this program may have registered drivers too.
	EXPECT_EQ(failing_creations, 2);
	std::vector<std::string> expected;
	const int count = DisplayServer::get_create_function_count();
	ASSERT_EQ(std::string(DisplayServer::get_create_function_name(count - 1)), "headless");
	for (int i = 0; i < count - 1; i++) {
		if (std::string(DisplayServer::get_create_function_name(i)) != "broken_b") {
			expected.push_back(std::string("Display driver broken_b failed, falling back to ") + DisplayServer::get_create_function_name(i) + ".");
		}
	}
	expected.push_back("Unable to create DisplayServer, all display drivers failed.\nUse \"--headless\" command line argument to run the engine in headless mode if this is desired (e.g. for continuous integration).");
	std::vector<std::string> texts;
	for (const ReportCapture::Report &r : reports.reports) {
		texts.push_back(r.error);
	}
	EXPECT_EQ(texts, expected);
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
	EXPECT_EQ(AudioServer::get_singleton(), nullptr);
	EXPECT_EQ(TextServerManager::get_singleton(), nullptr);
	EXPECT_EQ(PhysicsServer3DManager::get_singleton(), nullptr);
	EXPECT_EQ(PhysicsServer2DManager::get_singleton(), nullptr);
	EXPECT_FALSE(_start_success);

	// The main-loop start and the clean-up refuse to run after it.
	reports.clear();
	EXPECT_EQ(Main::start(), 1);
	Main::cleanup(false);
	EXPECT_EQ(reports.count(), 2u);
}

TEST_F(Setup2Test, HeadlessRunsBringEveryServerUpAndCleanupTakesThemDown) {
	display_driver = "headless";
	// The engine chosen by name: no fallback, no warning.
	settings.set_setting("physics/2d/physics_engine", "Dummy");
	settings.set_setting("physics/3d/physics_engine", "Dummy");
	profile_gpu = true;
	ReportCapture reports;
	ASSERT_EQ(Main::setup2(), OK);
	EXPECT_TRUE(RenderingServer::get_singleton()->is_printing_gpu_profile());
	EXPECT_EQ(failing_creations, 0);
	ASSERT_NE(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(DisplayServer::get_singleton()->get_name(), "headless");
	EXPECT_NE(RenderingServer::get_singleton(), nullptr);
	EXPECT_NE(AudioServer::get_singleton(), nullptr);
	EXPECT_EQ(engine.get_singleton_object("DisplayServer"), DisplayServer::get_singleton());
	// The one text server there is, chosen although no name asked for it.
	ASSERT_NE(TextServerManager::get_singleton(), nullptr);
	ASSERT_TRUE(TextServerManager::get_singleton()->get_primary_interface().is_valid());
	EXPECT_EQ(TextServerManager::get_singleton()->get_primary_interface()->get_name(), "Dummy");
	for (const char *name : { "PhysicsServer2D", "PhysicsServer3D" }) {
		Object *server = engine.get_singleton_object(name);
		ASSERT_NE(server, nullptr) << name;
		EXPECT_EQ(server->get_class(), String(name) + "Dummy");
	}
	EXPECT_EQ(engine.get_singleton_object("PhysicsServer3DManager"), PhysicsServer3DManager::get_singleton());
	// Without a navigation module the inert navigation servers stand in.
	const std::pair<const char *, Object *> servers[] = {
		{ "XRServer", XRServer::get_singleton() },
		{ "CameraServer", CameraServer::get_singleton() },
		{ "ThemeDB", ThemeDB::get_singleton() },
		{ "NavigationServer2D", NavigationServer2D::get_singleton() },
		{ "NavigationServer3D", NavigationServer3D::get_singleton() },
	};
	for (const auto &server : servers) {
		ASSERT_NE(server.second, nullptr) << server.first;
		EXPECT_EQ(engine.get_singleton_object(server.first), server.second) << server.first;
	}
	EXPECT_EQ(NavigationServer3D::get_singleton()->get_class(), "NavigationServer3DDummy");
	EXPECT_TRUE(settings.has_setting("gui/theme/custom_font"));
	EXPECT_EQ(PhysicsServer3DManager::get_singleton()->get_server_name(0), "Dummy");
	EXPECT_TRUE(_start_success);
	EXPECT_EQ(reports.count(), 0u);

	Main::cleanup(false);
	EXPECT_EQ(TextServerManager::get_singleton(), nullptr);
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
	EXPECT_EQ(AudioServer::get_singleton(), nullptr);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
	EXPECT_EQ(PhysicsServer3DManager::get_singleton(), nullptr);
	EXPECT_EQ(PhysicsServer2DManager::get_singleton(), nullptr);
	EXPECT_EQ(XRServer::get_singleton(), nullptr);
	EXPECT_EQ(CameraServer::get_singleton(), nullptr);
	EXPECT_EQ(ThemeDB::get_singleton(), nullptr);
	EXPECT_EQ(NavigationServer2D::get_singleton(), nullptr);
	EXPECT_EQ(NavigationServer3D::get_singleton(), nullptr);
	EXPECT_FALSE(_start_success);
}

TEST_F(Setup2Test, AProjectThemeOrFontOfAnotherKindIsReportedAndStartUpGoesOn) {
	display_driver = "headless";
	settings.set_setting("gui/theme/custom", "res://no_such.theme");
	settings.set_setting("gui/theme/custom_font", "res://no_such.ttf");
	ReportCapture reports;
	ASSERT_EQ(Main::setup2(), OK);
	EXPECT_TRUE(reports.has_error("Error loading custom project theme 'res://no_such.theme'"));
	EXPECT_TRUE(reports.has_error("Error loading custom project font 'res://no_such.ttf'"));
	ASSERT_NE(ThemeDB::get_singleton(), nullptr);
	EXPECT_TRUE(ThemeDB::get_singleton()->get_project_theme().is_null());
	Main::cleanup(false);
}

TEST_F(Setup2Test, VerboseRunsPrintTheTwoApiHashesAndLaterClassesBelongToNoApi) {
	display_driver = "headless";
	PrefixCatcher *catcher = memnew(PrefixCatcher);
	catcher->prefixes = { "CORE API HASH: ", "EDITOR API HASH: " };
	os.add_logger(catcher);
	List<Engine::Singleton> before;
	engine.get_singletons(&before);
	for (bool verbose : { false, true }) {
		drop_singletons_made_since(before);
		catcher->lines.clear();
		os.set_stdout_verbose(verbose);
		ASSERT_EQ(Main::setup2(), OK);
		EXPECT_EQ(ClassDB::get_current_api(), ClassDB::API_NONE);
		std::vector<std::string> expected;
		if (verbose) {
			expected.push_back("CORE API HASH: " + std::to_string(ClassDB::get_api_hash(ClassDB::API_CORE)));
			expected.push_back("EDITOR API HASH: " + std::to_string(ClassDB::get_api_hash(ClassDB::API_EDITOR)));
		}
		EXPECT_EQ(catcher->lines, expected) << verbose;
		Main::cleanup(false);
		ClassDB::set_current_api(ClassDB::API_CORE);
	}
	os.set_stdout_verbose(false);
}

TEST_F(Setup2Test, TheTabletDriverIsChosenByNameElseTheFirstAndWindowsStartInTheSplashColour) {
	tablet_display_works = true;
	display_driver = "tablet";
	settings.set_setting("application/boot_splash/bg_color", Color(0.5, 0.25, 0.125));
	struct Case {
		const char *command_line;
		const char *setting;
		const char *chosen;
	};
	const Case cases[] = {
		{ "", "", "wintab" },
		{ "ink", "", "ink" },
		{ "", "ink", "ink" },
		{ "ink", "wintab", "ink" }, // The command line wins.
		{ "pencil", "", "wintab" }, // Unknown: the display had none current, so the first.
	};
	List<Engine::Singleton> before;
	engine.get_singletons(&before);
	for (const Case &c : cases) {
		drop_singletons_made_since(before);
		tablet_driver = c.command_line;
		settings.set_setting("input_devices/pen_tablet/driver", c.setting);
		early_override_at_creation = false;
		ASSERT_EQ(Main::setup2(), OK) << c.command_line;
		EXPECT_EQ(DisplayServer::get_singleton()->tablet_get_current_driver(), c.chosen) << c.command_line << "/" << c.setting;
		// Windows made during set-up are cleared to the splash background until the first frame.
		EXPECT_TRUE(early_override_at_creation);
		EXPECT_EQ(early_color_at_creation, Color(0.5, 0.25, 0.125));
		Color after;
		EXPECT_FALSE(DisplayServer::_get_window_early_clear_override(after));
		Main::cleanup(false);
		ClassDB::set_current_api(ClassDB::API_CORE);
	}
}

TEST_F(Setup2Test, PhysicsWithoutADefaultEngineFallsBackToTheInertOnesWithAWarning) {
	display_driver = "headless";
	// "DEFAULT" and a name nobody registered both find no engine in a build without physics engines.
	settings.set_setting("physics/3d/physics_engine", "NoSuchEngine");
	ReportCapture reports;
	ASSERT_EQ(Main::setup2(), OK);
	std::vector<std::string> warnings;
	for (const ReportCapture::Report &r : reports.reports) {
		EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
		warnings.push_back(r.error);
	}
	const std::vector<std::string> expected = {
		"Falling back to dummy PhysicsServer3D; 3D physics functionality will be disabled. If this is intended, set the physics/3d/physics_engine project setting to Dummy.",
		"Falling back to dummy PhysicsServer2D; 2D physics functionality will be disabled. If this is intended, set the physics/2d/physics_engine project setting to Dummy.",
	};
	EXPECT_EQ(warnings, expected);
	ASSERT_NE(PhysicsServer3D::get_singleton(), nullptr);
	// Initialised: the inert server hands out its space state.
	EXPECT_NE(PhysicsServer3D::get_singleton()->space_get_direct_state(RID()), nullptr);
	EXPECT_NE(PhysicsServer2D::get_singleton()->space_get_direct_state(RID()), nullptr);
	Main::cleanup(false);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
}

TEST_F(Setup2Test, TheMoviePathChoosesTheWriterOrSwitchesRecordingOff) {
	display_driver = "headless";
	settings.set_setting("physics/2d/physics_engine", "Dummy");
	settings.set_setting("physics/3d/physics_engine", "Dummy");
	struct Case {
		const char *path;
		const char *writer; // The chosen writer's class; empty when none takes the path.
	};
	const Case cases[] = {
		{ "clip.avi", "MovieWriterMJPEG" },
		{ "/tmp/CLIP.PNG", "MovieWriterPNGWAV" },
		{ "clip.mp4", "" },
	};
	List<Engine::Singleton> before;
	engine.get_singletons(&before);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		drop_singletons_made_since(before);
		engine.set_write_movie_path(c.path);
		ReportCapture reports;
		ASSERT_EQ(Main::setup2(), OK);
		if (c.writer[0] == '\0') {
			EXPECT_EQ(movie_writer, nullptr);
			EXPECT_EQ(engine.get_write_movie_path(), "");
			EXPECT_TRUE(reports.has_error(std::string("Can't find movie writer for file type, aborting: ") + c.path));
		} else {
			ASSERT_NE(movie_writer, nullptr);
			EXPECT_EQ(movie_writer->get_class(), c.writer);
			EXPECT_EQ(engine.get_write_movie_path(), c.path);
			EXPECT_EQ(reports.count(), 0u);
		}
		// Clean-up ends the recording (here one that never began) and lets the writer go.
		Main::cleanup(false);
		EXPECT_EQ(movie_writer, nullptr);
		EXPECT_EQ(MovieWriter::find_writer_for_file("clip.avi"), nullptr);
		ClassDB::set_current_api(ClassDB::API_CORE);
	}
}

TEST_F(Setup2Test, AnUnknownDriverNameChoosesTheFirstEntry) {
	ReportCapture reports;
	display_driver = "no_such_driver";
	EXPECT_EQ(Main::setup2(), ERR_CANT_CREATE);
	ASSERT_FALSE(reports.reports.empty());
	EXPECT_EQ(reports.reports[0].error, std::string("Display driver ") + DisplayServer::get_create_function_name(0) + " failed, falling back to " + DisplayServer::get_create_function_name(1) + ".");
}

// Loaded extensions climb to the servers and scene levels with the modules and come down with them,
// also when the servers phase fails; the core level stays for the first phase to end.
TEST_F(Setup2Test, ExtensionsFollowTheServersAndSceneLevels) {
	OVExtensionManager *manager = memnew(OVExtensionManager);
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	ReportCapture reports;
	List<Engine::Singleton> before;
	engine.get_singletons(&before);

	display_driver = "broken_b";
	EXPECT_EQ(Main::setup2(), ERR_CANT_CREATE);
	EXPECT_EQ(manager->get_current_level(), OVExtension::INITIALIZATION_LEVEL_CORE);

	reset_startup_values();
	drop_singletons_made_since(before);
	display_driver = "headless";
	ASSERT_EQ(Main::setup2(), OK);
	EXPECT_EQ(manager->get_current_level(), OVExtension::INITIALIZATION_LEVEL_SCENE);
	Main::cleanup(false);
	EXPECT_EQ(manager->get_current_level(), OVExtension::INITIALIZATION_LEVEL_CORE);

	manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	memdelete(manager);
}

// With --profiling and a debugger attached, set-up switches the script profiler on once the
// languages have started.
TEST_F(Setup2Test, ProfilingStartsTheScriptsProfilerOfAnAttachedDebugger) {
	display_driver = "headless";
	profiling_enabled = true;
	EngineDebugger::initialize("local://", false, Vector<String>(), nullptr);
	ASSERT_EQ(Main::setup2(), OK);
	EXPECT_TRUE(EngineDebugger::is_profiling("scripts"));
	Main::cleanup(false);
	EXPECT_FALSE(EngineDebugger::is_active());
}

} // namespace test_main_setup2
