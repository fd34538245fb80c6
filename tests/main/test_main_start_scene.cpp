#include "main/main_start_scene.h"

#include "scene/main/scene_tree.h"
#include "scene/main/timer.h"
#include "scene/main/window.h"
#include "tests/report_capture.h"
#include "tests/scene/resources/packed_scene_test_support.h"

namespace {

using packed_scene_test::text_of;

// Records how many children the tree's root had when each instance of it was made, so a test can
// tell whether earlier autoloads were already in the tree.
class AutoloadProbe : public Node {
	OVCLASS(AutoloadProbe, Node);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_SCENE_INSTANTIATED) {
			root_children_when_made.push_back(SceneTree::get_singleton()->get_root()->get_child_count());
		}
	}

public:
	static inline std::vector<int> root_children_when_made;
};

class MainStartSceneTest : public packed_scene_test::SceneFileTest {
protected:
	SceneTree *tree = nullptr;

	void SetUp() override {
		SceneFileTest::SetUp();
		ClassDB::register_class<AutoloadProbe>();
		AutoloadProbe::root_children_when_made.clear();
		tree = memnew(SceneTree);
		tree->initialize();
	}

	void TearDown() override {
		tree->finalize();
		memdelete(tree);
		SceneFileTest::TearDown();
	}

	void add_autoload(const char *p_name, const char *p_path) { settings->add_autoload({ p_name, p_path, false }); }

	std::vector<std::string> root_child_names() const {
		std::vector<std::string> names;
		for (int i = 0; i < tree->get_root()->get_child_count(); i++) {
			names.push_back(text_of(tree->get_root()->get_child(i)->get_name()));
		}
		return names;
	}

	static bool has_message(const ReportCapture &p_capture, const std::string &p_message) {
		for (const ReportCapture::Report &r : p_capture.reports) {
			if (r.message == p_message) {
				return true;
			}
		}
		return false;
	}
};

TEST_F(MainStartSceneTest, AutoloadsEnterTheRootInProjectOrderOnceAllAreMade) {
	const int children_before = tree->get_root()->get_child_count();
	write_text("first.oscn", "[ov_scene format=3]\n\n[node name=\"Scene\" type=\"AutoloadProbe\"]\n");
	write_text("second.oscn", "[ov_scene format=3]\n\n[node name=\"Scene\" type=\"AutoloadProbe\"]\n\n[node name=\"Child\" type=\"Node\" parent=\".\"]\n");
	write_text("plain.ores", "[ov_resource type=\"SceneTestResource\" format=3]\n\n[resource]\nvalue = 4\n");
	add_autoload("First", "res://first.oscn");
	add_autoload("MissingScene", "res://missing.oscn");
	add_autoload("MissingResource", "res://missing.ores");
	add_autoload("Plain", "res://plain.ores");
	add_autoload("Second", "res://second.oscn");

	ReportCapture capture;
	start_add_autoloads(tree);

	std::vector<std::string> expected_names;
	for (int i = 0; i < children_before; i++) {
		expected_names.push_back(text_of(tree->get_root()->get_child(i)->get_name()));
	}
	expected_names.push_back("First");
	expected_names.push_back("Second");
	EXPECT_EQ(root_child_names(), expected_names);
	// Neither autoload found the other in the tree while it was being made.
	EXPECT_EQ(AutoloadProbe::root_children_when_made, std::vector<int>({ children_before, children_before }));
	Node *second = tree->get_root()->get_node_or_null(NodePath("Second"));
	ASSERT_NE(second, nullptr);
	EXPECT_TRUE(second->is_inside_tree());
	EXPECT_NE(second->get_node_or_null(NodePath("Child")), nullptr);

	// A scene is known by its extension alone, so a missing one is found only when it does not instantiate.
	EXPECT_TRUE(has_message(capture, "Failed to instantiate an autoload, path is not pointing to a scene or a script: res://missing.oscn."));
	EXPECT_TRUE(has_message(capture, "Failed to instantiate an autoload, can't load from path: res://missing.ores."));
	EXPECT_TRUE(has_message(capture, "Failed to instantiate an autoload, path is not pointing to a scene or a script: res://plain.ores."));
}

TEST_F(MainStartSceneTest, TheMainSceneBecomesTheCurrentSceneOrTheStartFails) {
	// The shape of a game's main scene: a scripted root with engine nodes below it.
	write_text("main.oscn", "[ov_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n\n[node name=\"Timer\" type=\"Timer\" parent=\".\"]\nwait_time = 0.25\none_shot = true\n");
	write_text("plain.ores", "[ov_resource type=\"SceneTestResource\" format=3]\n\n[resource]\n");

	ASSERT_EQ(start_add_main_scene(tree, "res://main.oscn"), OK);
	Node *current = tree->get_current_scene();
	ASSERT_NE(current, nullptr);
	EXPECT_EQ(text_of(current->get_name()), "Main");
	EXPECT_EQ(current->get_parent(), tree->get_root());
	const Timer *timer = Object::cast_to<Timer>(current->get_node_or_null(NodePath("Timer")));
	ASSERT_NE(timer, nullptr);
	EXPECT_DOUBLE_EQ(timer->get_wait_time(), 0.25);
	EXPECT_TRUE(timer->is_one_shot());

	for (const char *path : { "res://nothing.oscn", "res://plain.ores" }) {
		ReportCapture capture;
		EXPECT_EQ(start_add_main_scene(tree, path), ERR_CANT_OPEN) << path;
		EXPECT_TRUE(has_message(capture, "Failed loading scene: " + std::string(path) + ".")) << path;
		EXPECT_EQ(tree->get_current_scene(), current) << path;
	}
}

} // namespace
