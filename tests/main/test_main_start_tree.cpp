#include "main/main.h"

#include "core/io/image.h"
#include "core/os/main_loop.h"
#include "drivers/register_driver_types.h"
#include "main/main_start.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/display_server_headless.h"
#include "servers/movie_writer/movie_writer.h"

#include "tests/report_capture.h"
#include "tests/scene/resources/packed_scene_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_main_start_tree {

using packed_scene_test::SceneFileTest;

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

// The scene tree that Main::start made and the names of its root's children, in order.
struct StartedTree {
	int result = -1;
	SceneTree *tree = nullptr;
	std::vector<std::string> children;
	std::string current_scene;
};

class MainStartTreeTest : public SceneFileTest {
protected:
	void SetUp() override {
		SceneFileTest::SetUp();
		_start_success = true;
		write_text("main.oscn", "[ov_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n\n[node name=\"Child\" type=\"Node\" parent=\".\"]\n");
		write_text("other.oscn", "[ov_scene format=3]\n\n[node name=\"Other\" type=\"Node\"]\n");
		write_text("hud.oscn", "[ov_scene format=3]\n\n[node name=\"HudRoot\" type=\"Node\"]\n");
		// A project that declares no script classes, so that the start looks for no custom formats.
		write_text(".orvid/global_script_class_cache.cfg", "list=[]\n");
	}
	void TearDown() override {
		_start_success = false;
		SceneFileTest::TearDown();
	}

	StartedTree start(const std::vector<const char *> &p_args) {
		List<String> args;
		for (const char *a : p_args) {
			args.push_back(String::utf8(a));
		}
		os.set_cmdline("orvid", args, List<String>());
		StartedTree started;
		started.result = Main::start();
		started.tree = SceneTree::get_singleton();
		if (started.tree) {
			for (int i = 0; i < started.tree->get_root()->get_child_count(); i++) {
				started.children.push_back(text(started.tree->get_root()->get_child(i)->get_name()));
			}
			if (started.tree->get_current_scene()) {
				started.current_scene = text(started.tree->get_current_scene()->get_name());
			}
		}
		return started;
	}
	static void finish(StartedTree &r_started) {
		if (r_started.tree) {
			memdelete(r_started.tree);
			r_started.tree = nullptr;
		}
	}
};

TEST_F(MainStartTreeTest, TheMainSceneFollowsTheAutoloadsUnderTheRoot) {
	settings->set_setting("application/run/main_scene", "res://main.oscn");
	settings->set_setting("application/config/name", "Hello");
	settings->set_setting("display/window/stretch/mode", "canvas_items");
	settings->set_setting("display/window/stretch/aspect", "expand");
	settings->set_setting("display/window/stretch/scale_mode", "integer");
	settings->set_setting("display/window/size/viewport_width", 320);
	settings->set_setting("display/window/size/viewport_height", 200);
	settings->add_autoload({ "Hud", "res://hud.oscn", true });
	settings->add_autoload({ "Gone", "res://missing.oscn", false });
	settings->add_autoload({ "Lost", "res://missing.res", false });
	ReportCapture reports;

	StartedTree started = start({});
	EXPECT_EQ(started.result, 0);
	ASSERT_NE(started.tree, nullptr);
	// The autoloads that cannot be made are reported and skipped; the others keep their order.
	EXPECT_EQ(started.children, (std::vector<std::string> { "Hud", "Main" }));
	EXPECT_EQ(started.current_scene, "Main");
	std::vector<std::string> autoload_reports;
	for (const ReportCapture::Report &r : reports.reports) {
		if (r.function == "_make_autoload") {
			autoload_reports.push_back(r.message);
		}
	}
	EXPECT_EQ(autoload_reports, (std::vector<std::string> {
	                                    "Failed to instantiate an autoload, path is not pointing to a scene or a script: res://missing.oscn.",
	                                    "Failed to instantiate an autoload, can't load from path: res://missing.res.",
	                            }));
	const Window *root = started.tree->get_root();
	EXPECT_EQ(root->get_content_scale_mode(), Window::CONTENT_SCALE_MODE_CANVAS_ITEMS);
	EXPECT_EQ(root->get_content_scale_aspect(), Window::CONTENT_SCALE_ASPECT_EXPAND);
	EXPECT_EQ(root->get_content_scale_stretch(), Window::CONTENT_SCALE_STRETCH_INTEGER);
	finish(started);
}

TEST_F(MainStartTreeTest, TheCommandLineChoosesTheSceneOrFailsOnOneThatDoesNotLoad) {
	settings->set_setting("application/run/main_scene", "res://main.oscn");
	settings->add_autoload({ "Hud", "res://hud.oscn", true });
	struct Case {
		std::vector<const char *> args;
		int result;
		std::vector<std::string> children;
		const char *report;
	};
	const Case cases[] = {
		{ { "res://other.oscn" }, 0, { "Hud", "Other" }, nullptr },
		// Any other positional argument leaves the project's main scene in charge.
		{ { "notes.txt" }, 0, { "Hud", "Main" }, nullptr },
		{ { "res://nope.oscn" }, 1, { "Hud" }, "Failed loading scene: res://nope.oscn." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.args[0]);
		ReportCapture reports;
		StartedTree started = start(c.args);
		EXPECT_EQ(started.result, c.result);
		EXPECT_EQ(started.children, c.children);
		bool reported = c.report == nullptr;
		for (const ReportCapture::Report &r : reports.reports) {
			reported = reported || r.message == c.report;
		}
		EXPECT_TRUE(reported);
		finish(started);
	}
}

TEST_F(MainStartTreeTest, WithoutAMainSceneTheTreeStaysEmpty) {
	settings->set_setting("application/run/main_scene", "");
	settings->add_autoload({ "Hud", "res://hud.oscn", true });
	ReportCapture reports;
	StartedTree started = start({});
	EXPECT_EQ(started.result, 0);
	ASSERT_NE(started.tree, nullptr);
	// No game to run, so no autoloads either.
	EXPECT_TRUE(started.children.empty());
	EXPECT_EQ(started.current_scene, "");
	EXPECT_EQ(reports.count(), 0u);
	finish(started);
}

// A display with a chosen set of features that records the icons it is given.
class IconDisplay : public DisplayServerHeadless {
public:
	bool icon_feature = false;
	bool native_icon_feature = false;
	Vector<String> native_icons;
	Vector<Ref<Image>> icons;

	bool has_feature(Feature p_feature) const override {
		return (p_feature == FEATURE_ICON && icon_feature) || (p_feature == FEATURE_NATIVE_ICON && native_icon_feature);
	}
	void set_native_icon(const String &p_filename) override { native_icons.push_back(p_filename); }
	void set_icon(const Ref<Image> &p_icon) override { icons.push_back(p_icon); }
};

// A main loop that is not a tree; the test deletes the one made, as the OS would.
class IconTestLoop : public MainLoop {
	OVCLASS(IconTestLoop, MainLoop);

protected:
	static void _bind_methods() {}

public:
	static inline IconTestLoop *made = nullptr;
	IconTestLoop() { made = this; }
};

TEST_F(MainStartTreeTest, TheProjectIconOrTheBuiltInOneReachesTheWindow) {
	register_core_driver_types();
	ClassDB::register_class<IconTestLoop>();
	Ref<Image> picture = memnew(Image(16, 8, false, Image::FORMAT_RGBA8));
	picture->set_pixel(3, 2, Color(1, 0, 0, 1));
	const Vector<uint8_t> png = picture->save_png_to_buffer();
	ASSERT_FALSE(png.is_empty());
	write_text("icon.png", std::string((const char *)png.ptr(), png.size()));
	settings->set_setting("application/run/main_scene", "res://main.oscn");

	struct Case {
		const char *name;
		bool icon_feature;
		bool native_icon_feature;
		const char *native_icon;
		const char *icon;
		std::vector<const char *> args;
		std::vector<std::string> native_icons; // What set_native_icon was given.
		int icon_width; // Of the one image set_icon was given; 0 when it was not called.
	};
	const Case cases[] = {
		{ "the platform's icon file wins", true, true, "res://app.icns", "res://icon.png", {}, { "res://app.icns" }, 0 },
		{ "the project's picture", true, true, "", "res://icon.png", {}, {}, 16 },
		{ "a picture that does not load gives way to the built-in icon", true, false, "", "res://missing.png", {}, {}, 128 },
		{ "no picture named", true, false, "", "", {}, {}, 128 },
		{ "a display without icons gets none", false, true, "", "res://icon.png", {}, {}, 0 },
		{ "an icon file alone is for the platform's icon", false, false, "res://app.icns", "res://icon.png", {}, {}, 0 },
		// The project's icon is set with the tree; any other main loop gets the built-in one.
		{ "another main loop", true, false, "", "res://icon.png", { "--main-loop", "IconTestLoop" }, {}, 128 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		settings->set_setting("application/config/macos_native_icon", c.native_icon);
		settings->set_setting("application/config/icon", c.icon);
		IconDisplay *display = memnew(IconDisplay);
		display->icon_feature = c.icon_feature;
		display->native_icon_feature = c.native_icon_feature;

		StartedTree started = start(c.args);
		EXPECT_EQ(started.result, 0);
		std::vector<std::string> native_icons;
		for (const String &path : display->native_icons) {
			native_icons.push_back(text(path));
		}
		EXPECT_EQ(native_icons, c.native_icons);
		if (c.icon_width == 0) {
			EXPECT_TRUE(display->icons.is_empty());
		} else if (display->icons.size() != 1) {
			ADD_FAILURE() << display->icons.size() << " icons set";
		} else {
			const Ref<Image> icon = display->icons[0];
			ASSERT_TRUE(icon.is_valid());
			EXPECT_EQ(icon->get_width(), c.icon_width);
			if (c.icon_width == 16) {
				EXPECT_EQ(icon->get_pixel(3, 2), Color(1, 0, 0, 1));
			} else {
				EXPECT_EQ(icon->get_height(), 128);
				EXPECT_EQ(icon->get_format(), Image::FORMAT_RGBA8);
			}
		}
		finish(started);
		if (IconTestLoop::made) {
			memdelete(IconTestLoop::made);
			IconTestLoop::made = nullptr;
		}
		memdelete(display);
	}
	unregister_core_driver_types();
}

// A display whose main window has a size, and a writer that keeps what its recording began with.
class SizedDisplay : public DisplayServerHeadless {
public:
	Size2i window_get_size(WindowID p_window = MAIN_WINDOW_ID) const override { return p_window == MAIN_WINDOW_ID ? Size2i(640, 360) : Size2i(); }
};

class BeginRecorder : public MovieWriter {
public:
	std::vector<std::string> begun;
	uint32_t get_audio_mix_rate() const override { return 48000; }
	AudioDriver::SpeakerMode get_audio_speaker_mode() const override { return AudioDriver::SPEAKER_MODE_STEREO; }
	Error write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override {
		begun.push_back(text(String(Vector2i(p_movie_size))) + " " + std::to_string(p_fps) + " " + text(p_base_path));
		return OK;
	}
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override { return OK; }
	void write_end() override {}
	bool handles_file(const String &p_path) const override { return true; }
	void get_supported_extensions(List<String> *r_extensions) const override {}
};

TEST_F(MainStartTreeTest, TheStartBeginsTheRecordingWithTheWindowSizeAndTheForcedRate) {
	settings->set_setting("application/run/main_scene", "res://main.oscn");
	SizedDisplay *display = memnew(SizedDisplay);
	BeginRecorder writer;
	movie_writer = &writer;
	fixed_fps = 30;
	engine->set_write_movie_path("res://clip.avi");
	StartedTree started = start({});
	EXPECT_EQ(started.result, 0);
	EXPECT_EQ(writer.begun, (std::vector<std::string> { "(640, 360) 30 res://clip.avi" }));
	finish(started);
	memdelete(display);
	movie_writer = nullptr;
	fixed_fps = -1;
}

} // namespace test_main_start_tree
