#include "main/main.h"

#include "main/main_start.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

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

} // namespace test_main_start_tree
