#include "main/main_start_scene.h"

#include "scene/main/scene_tree.h"
#include "scene/main/timer.h"
#include "scene/main/window.h"
#include "tests/core/object/object_test_support.h"
#include "tests/core/object/script_test_support.h"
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

// A script whose instances extend the engine class the loader gave it.
class AutoloadTestScript : public ObjectTestScript {
	OVCLASS(AutoloadTestScript, ObjectTestScript);

public:
	StringName base_type;
	StringName get_instance_base_type() const override { return base_type; }
};

// Loads "res://<base class>.autoscript" as a script extending that class.
class AutoloadScriptLoader : public ResourceFormatLoader {
	OVCLASS(AutoloadScriptLoader, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		Ref<AutoloadTestScript> script;
		script.instantiate();
		script->base_type = p_path.get_file().get_basename();
		if (r_error) {
			*r_error = OK;
		}
		return script;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("autoscript"); }
	bool handles_type(const String &p_type) const override { return p_type == "Script" || p_type == "Resource"; }
	String get_resource_type(const String &p_path) const override { return p_path.get_extension() == "autoscript" ? "AutoloadTestScript" : ""; }
};

// Records the global constants scripts are given, as "name=nil" or "name=<node name>".
class ConstantRecordingLanguage : public TestScriptLanguage {
public:
	std::vector<std::string> constants;

	ConstantRecordingLanguage() :
			TestScriptLanguage("AutoloadLang", "AutoloadLangScript", "autoloadlang") {}

	void add_global_constant(const StringName &p_variable, const Variant &p_value) override {
		const Node *node = Object::cast_to<Node>(p_value.get_validated_object());
		constants.push_back(text_of(p_variable) + "=" + (p_value.get_type() == Variant::NIL ? std::string("nil") : node ? text_of(node->get_name()) : std::string("?")));
	}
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

TEST_F(MainStartSceneTest, SingletonAutoloadsAreNamedToScriptsBeforeAnyIsMade) {
	ConstantRecordingLanguage language;
	ASSERT_EQ(ScriptServer::register_language(&language), OK);
	write_text("probe.oscn", "[ov_scene format=3]\n\n[node name=\"Scene\" type=\"AutoloadProbe\"]\n");
	settings->add_autoload({ "First", "res://probe.oscn", true });
	settings->add_autoload({ "Plain", "res://probe.oscn", false });
	settings->add_autoload({ "Last", "res://probe.oscn", true });

	start_add_autoloads(tree);
	ScriptServer::unregister_language(&language);

	EXPECT_EQ(language.constants, std::vector<std::string>({ "First=nil", "Last=nil", "First=First", "Last=Last" }));
	EXPECT_EQ(root_child_names().back(), "Last");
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

TEST_F(MainStartSceneTest, ScriptAutoloadsGetTheirBaseClassWithTheScriptAttached) {
	Ref<AutoloadScriptLoader> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader, true);
	add_autoload("Scripted", "res://Timer.autoscript");
	add_autoload("NotANode", "res://Resource.autoscript");
	add_autoload("NoClass", "res://Unknown.autoscript");
	add_autoload("Abstract", "res://Viewport.autoscript");

	ReportCapture capture;
	start_add_autoloads(tree);
	ResourceLoader::remove_resource_format_loader(loader);

	Node *scripted = tree->get_root()->get_node_or_null(NodePath("Scripted"));
	ASSERT_NE(scripted, nullptr);
	EXPECT_NE(Object::cast_to<Timer>(scripted), nullptr);
	const Ref<AutoloadTestScript> script = scripted->get_script();
	ASSERT_TRUE(script.is_valid());
	EXPECT_EQ(text_of(script->base_type), "Timer");
	EXPECT_EQ(tree->get_root()->get_node_or_null(NodePath("NotANode")), nullptr);
	EXPECT_EQ(tree->get_root()->get_node_or_null(NodePath("NoClass")), nullptr);
	EXPECT_EQ(tree->get_root()->get_node_or_null(NodePath("Abstract")), nullptr);
	EXPECT_TRUE(has_message(capture, "Failed to instantiate an autoload, script 'res://Resource.autoscript' does not inherit from 'Node'."));
	EXPECT_TRUE(has_message(capture, "Failed to instantiate an autoload, script 'res://Unknown.autoscript' does not inherit from 'Node'."));
	EXPECT_TRUE(has_message(capture, "Failed to instantiate an autoload, cannot instantiate 'Viewport'."));
}

} // namespace
