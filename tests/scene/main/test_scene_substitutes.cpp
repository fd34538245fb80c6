// The nodes that stand in for others: InstancePlaceholder, MissingNode, and ResourcePreloader.

#include "scene/main/instance_placeholder.h"
#include "scene/main/missing_node.h"
#include "scene/main/resource_preloader.h"
#include "scene/resources/packed_scene.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The node a placeholder's scene makes: one stored property of each kind the conversion treats
// apart.
class SubstitutesTestNode : public Node {
	OVCLASS(SubstitutesTestNode, Node);

public:
	int number = 0;
	Node *target = nullptr;
	TypedArray<Node> nodes;
	TypedArray<NodePath> paths;

	void set_number(int p_number) { number = p_number; }
	int get_number() const { return number; }
	void set_target(Node *p_target) { target = p_target; }
	Node *get_target() const { return target; }
	void set_nodes(const TypedArray<Node> &p_nodes) { nodes = p_nodes; }
	TypedArray<Node> get_nodes() const { return nodes; }
	void set_paths(const TypedArray<NodePath> &p_paths) { paths = p_paths; }
	TypedArray<NodePath> get_paths() const { return paths; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_number", "number"), &SubstitutesTestNode::set_number);
		ClassDB::bind_method(D_METHOD("get_number"), &SubstitutesTestNode::get_number);
		ClassDB::bind_method(D_METHOD("set_target", "target"), &SubstitutesTestNode::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &SubstitutesTestNode::get_target);
		ClassDB::bind_method(D_METHOD("set_nodes", "nodes"), &SubstitutesTestNode::set_nodes);
		ClassDB::bind_method(D_METHOD("get_nodes"), &SubstitutesTestNode::get_nodes);
		ClassDB::bind_method(D_METHOD("set_paths", "paths"), &SubstitutesTestNode::set_paths);
		ClassDB::bind_method(D_METHOD("get_paths"), &SubstitutesTestNode::get_paths);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "number"), "set_number", "get_number");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"), "set_target", "get_target");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "nodes"), "set_nodes", "get_nodes");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "paths"), "set_paths", "get_paths");
	}
};

class SubstitutesTestScene : public PackedScene {
	OVCLASS(SubstitutesTestScene, PackedScene);

public:
	virtual Node *instantiate(GenEditState p_edit_state) const override { return memnew(SubstitutesTestNode); }
};

Array substitutes_test_array(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

class SceneSubstitutesTest : public testing::Test {
protected:
	SceneTestEnvironment env;

	void SetUp() override {
		ClassDB::register_class<SubstitutesTestNode>();
		ClassDB::register_class<SubstitutesTestScene>();
	}
};

TEST_F(SceneSubstitutesTest, PlaceholderKeepsEveryStoredValueInOrder) {
	InstancePlaceholder *placeholder = memnew(InstancePlaceholder);
	placeholder->set("number", 1);
	placeholder->set("number", 2);
	EXPECT_EQ(placeholder->get("number"), Variant(1));
	bool valid = true;
	placeholder->get("never", &valid);
	EXPECT_FALSE(valid);

	int listed = 0;
	List<PropertyInfo> properties;
	placeholder->get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (property.name == "number") {
			EXPECT_EQ(property.usage, uint32_t(PROPERTY_USAGE_STORAGE));
			listed++;
		}
	}
	EXPECT_EQ(listed, 2);

	const Dictionary values = placeholder->get_stored_values(true);
	EXPECT_EQ(values[StringName("number")], Variant(2));
	EXPECT_EQ(values[".order"], Variant(PackedStringArray({ "number", "number" })));
	EXPECT_FALSE(placeholder->get_stored_values().has(".order"));
	memdelete(placeholder);
}

// The instance takes the placeholder's place among the ordinary children, its name and its stored
// values, converting node paths where the property holds nodes.
TEST_F(SceneSubstitutesTest, CreateInstanceAppliesValuesAtThePlaceholdersPlace) {
	Node *parent = memnew(Node);
	env.root()->add_child(parent);
	parent->add_child(memnew(Node), false, Node::INTERNAL_MODE_FRONT);
	Node *first = memnew(Node);
	first->set_name("First");
	parent->add_child(first);
	InstancePlaceholder *placeholder = memnew(InstancePlaceholder);
	placeholder->set_name("Level");
	parent->add_child(placeholder);
	Node *last = memnew(Node);
	last->set_name("Last");
	parent->add_child(last);

	placeholder->set("number", 4);
	placeholder->set("number", 5);
	placeholder->set("target", NodePath("../First"));
	placeholder->set("nodes", substitutes_test_array({ NodePath("../Last"), NodePath("../Missing") }));
	placeholder->set("paths", substitutes_test_array({ NodePath("../Last") }));
	placeholder->set("extra", "kept");

	Ref<SubstitutesTestScene> scene;
	scene.instantiate();
	ReportCapture capture;
	Node *made = placeholder->create_instance(false, scene);
	ASSERT_NE(made, nullptr);
	SubstitutesTestNode *instance = Object::cast_to<SubstitutesTestNode>(made);
	// The placeholder still holds the name, so the instance gets an automatic one.
	EXPECT_TRUE(String(instance->get_name()).begins_with("@SubstitutesTestNode@"));
	EXPECT_EQ(instance->get_index(), 1);
	EXPECT_EQ(placeholder->get_index(), 2);
	EXPECT_EQ(instance->number, 5);
	EXPECT_EQ(instance->target, first);
	ASSERT_EQ(instance->nodes.size(), 2);
	EXPECT_EQ(instance->nodes[0].get_validated_object(), last);
	EXPECT_EQ(instance->nodes[1].get_validated_object(), nullptr);
	ASSERT_EQ(instance->paths.size(), 1);
	EXPECT_EQ(instance->paths[0], Variant(NodePath("../Last")));
	EXPECT_EQ(capture.count(), 0u);

	// Replacing: the placeholder leaves at once and is freed with the step.
	Node *replacement = placeholder->create_instance(true, scene);
	ASSERT_NE(replacement, nullptr);
	EXPECT_EQ(replacement->get_index(), 2);
	EXPECT_EQ(placeholder->get_parent(), nullptr);
	const ObjectID placeholder_id = placeholder->get_instance_id();
	env.tree->process(0.1);
	EXPECT_EQ(ObjectDB::get_instance(placeholder_id), nullptr);
}

TEST_F(SceneSubstitutesTest, PlaceholderRefusalsAndMismatches) {
	InstancePlaceholder *placeholder = memnew(InstancePlaceholder);
	placeholder->set_name("Holder");
	placeholder->set("number", "text");
	Ref<SubstitutesTestScene> scene;
	scene.instantiate();
	ReportCapture capture;
	EXPECT_EQ(placeholder->create_instance(false, scene), nullptr);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(placeholder->get_stored_values().size(), 1);

	env.root()->add_child(placeholder);
	capture.clear();
	Node *instance = placeholder->create_instance(false, scene);
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(Object::cast_to<SubstitutesTestNode>(instance)->number, 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports[0].error, "Property 'number' with type 'int' could not be set when creating instance of 'Holder'.");
}

TEST_F(SceneSubstitutesTest, MissingNodeRecordsOnlyWhileRecording) {
	MissingNode *missing = memnew(MissingNode);
	missing->set_recording_properties(true);
	missing->set("p", 1);
	missing->set("q", 2);
	missing->set("p", 3);
	missing->set_recording_properties(false);

	std::vector<std::string> recorded;
	List<PropertyInfo> properties;
	missing->get_property_list(&properties);
	bool after_category = false;
	for (const PropertyInfo &property : properties) {
		if (property.name == "MissingNode") {
			after_category = true;
		} else if (after_category && (property.name == "p" || property.name == "q")) {
			recorded.push_back(property.name.utf8().get_data());
		}
	}
	EXPECT_EQ(recorded, (std::vector<std::string> { "p", "q" }));
	EXPECT_EQ(missing->get("p"), Variant(3));

	bool valid = true;
	missing->set("p", 4, &valid);
	EXPECT_TRUE(valid);
	missing->set("new", 5, &valid);
	EXPECT_FALSE(valid);
	missing->get("new", &valid);
	EXPECT_FALSE(valid);

	struct Case {
		const char *scene;
		const char *class_name;
		std::vector<std::string> warnings_start;
	};
	const Case cases[] = {
		{ "res://gone.scn", "Gone", { "This node was an instance of scene 'res://gone.scn', which was no longer available when this scene was loaded." } },
		{ "", "Gone", { "This node was saved as class type 'Gone', which was no longer available when this scene was loaded." } },
		{ "", "", { "Unrecognized missing node. Check scene dependency errors for details." } },
	};
	for (const Case &test : cases) {
		missing->set_original_scene(test.scene);
		missing->set_original_class(test.class_name);
		const PackedStringArray warnings = missing->get_configuration_warnings();
		ASSERT_GE(warnings.size(), 1);
		EXPECT_EQ(std::string(warnings[0].utf8().get_data()), test.warnings_start[0]);
		EXPECT_EQ(warnings.size(), std::string(test.scene).empty() && std::string(test.class_name).empty() ? 1 : 2);
	}
	memdelete(missing);
}

TEST_F(SceneSubstitutesTest, PreloaderNamesAndSavedForm) {
	ResourcePreloader *preloader = memnew(ResourcePreloader);
	auto make = []() {
		Ref<Resource> resource;
		resource.instantiate();
		return resource;
	};
	preloader->add_resource("a 2", make());
	preloader->add_resource("a", make());
	preloader->add_resource("a", make());
	preloader->add_resource("B", make());
	EXPECT_EQ(preloader->get_resource_list(), PackedStringArray({ "a 2", "a", "a 3", "B" }));

	const Array saved = preloader->get("resources");
	ASSERT_EQ(saved.size(), 2);
	EXPECT_EQ(PackedStringArray(saved[0]), PackedStringArray({ "B", "a", "a 2", "a 3" }));
	const Ref<Resource> a3 = preloader->get_resource("a 3");
	EXPECT_EQ(Array(saved[1])[3], Variant(a3));

	preloader->rename_resource("a 3", "B");
	EXPECT_TRUE(preloader->has_resource("B 2"));
	EXPECT_EQ(preloader->get_resource("B 2"), a3);

	ReportCapture capture;
	preloader->set("resources", substitutes_test_array({ PackedStringArray({ "x" }) }));
	EXPECT_EQ(preloader->get_resource_list().size(), 0);
	EXPECT_EQ(preloader->get_resource("x"), Ref<Resource>());
	preloader->add_resource("null", Ref<Resource>());
	EXPECT_EQ(capture.count(), 3u);

	preloader->set("resources", saved);
	EXPECT_EQ(preloader->get_resource_list(), PackedStringArray({ "B", "a", "a 2", "a 3" }));
	memdelete(preloader);
}

} // namespace
