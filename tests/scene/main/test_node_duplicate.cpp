#include "scene/main/node.h"

#include "scene/main/instance_placeholder.h"
#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> duplicate_test_log;

// A node with stored properties of each kind duplication treats apart, a signal and a method to
// connect it to; its constructor adds a child of its own.
class DuplicateTestNode : public Node {
	OVCLASS(DuplicateTestNode, Node);

public:
	int value = 0;
	Node *target = nullptr;
	Array untyped;
	TypedArray<Node> typed;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	void set_target(Node *p_target) { target = p_target; }
	Node *get_target() const { return target; }
	void set_untyped(const Array &p_array) { untyped = p_array; }
	Array get_untyped() const { return untyped; }
	void set_typed(const TypedArray<Node> &p_array) { typed = p_array; }
	TypedArray<Node> get_typed() const { return typed; }

	void poked(const Variant &p_bound) {
		duplicate_test_log.push_back(std::string(String(get_name()).utf8().get_data()) + " poked " + std::string(String(p_bound).utf8().get_data()));
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &DuplicateTestNode::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &DuplicateTestNode::get_value);
		ClassDB::bind_method(D_METHOD("set_target", "target"), &DuplicateTestNode::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &DuplicateTestNode::get_target);
		ClassDB::bind_method(D_METHOD("set_untyped", "array"), &DuplicateTestNode::set_untyped);
		ClassDB::bind_method(D_METHOD("get_untyped"), &DuplicateTestNode::get_untyped);
		ClassDB::bind_method(D_METHOD("set_typed", "array"), &DuplicateTestNode::set_typed);
		ClassDB::bind_method(D_METHOD("get_typed"), &DuplicateTestNode::get_typed);
		ClassDB::bind_method(D_METHOD("poked", "bound"), &DuplicateTestNode::poked);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"), "set_target", "get_target");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "untyped"), "set_untyped", "get_untyped");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "typed"), "set_typed", "get_typed");
		ADD_SIGNAL(MethodInfo("poke"));
	}

public:
	DuplicateTestNode() {
		// Made by the class itself: never copied.
		Node *own = memnew(Node);
		own->set_name("Own");
		add_child(own, false, INTERNAL_MODE_FRONT);
	}
};

DuplicateTestNode *duplicate_test_make(const char *p_name, Node *p_parent) {
	DuplicateTestNode *node = memnew(DuplicateTestNode);
	node->set_name(p_name);
	if (p_parent) {
		p_parent->add_child(node);
	}
	return node;
}

class NodeDuplicateTest : public testing::Test {
protected:
	SceneTestEnvironment env;

	void SetUp() override {
		duplicate_test_log.clear();
		ClassDB::register_class<DuplicateTestNode>();
		ClassDB::register_class<ObjectTestScript>();
	}
};

// The full copy: structure, properties pointed into the copy, groups, script and the persistent
// connections inside the subtree (with their bound arguments), and those that leave it.
TEST_F(NodeDuplicateTest, DuplicateCopiesTheSubtreeAndPointsReferencesIntoIt) {
	DuplicateTestNode *outside = duplicate_test_make("Outside", env.root());
	DuplicateTestNode *source = duplicate_test_make("Source", env.root());
	DuplicateTestNode *first = duplicate_test_make("First", source);
	DuplicateTestNode *second = duplicate_test_make("Second", source);
	Node *internal = memnew(Node);
	internal->set_name("Internal");
	source->add_child(internal, false, Node::INTERNAL_MODE_BACK);

	Ref<ObjectTestScript> script;
	script.instantiate();
	source->set_script(script);
	source->add_to_group("kept", true);
	source->value = 7;
	source->target = second;
	first->target = outside;
	source->untyped.push_back(second);
	source->typed.push_back(second);
	first->connect("poke", Callable(second, "poked").bind("inside"), Object::CONNECT_PERSIST);
	first->connect("poke", Callable(outside, "poked").bind("outside"), Object::CONNECT_PERSIST);

	Node *copy_node = source->duplicate();
	ASSERT_NE(copy_node, nullptr);
	DuplicateTestNode *copy = Object::cast_to<DuplicateTestNode>(copy_node);
	ASSERT_NE(copy, nullptr);
	env.root()->add_child(copy);
	DuplicateTestNode *copy_first = Object::cast_to<DuplicateTestNode>(copy->get_node(NodePath("First")));
	DuplicateTestNode *copy_second = Object::cast_to<DuplicateTestNode>(copy->get_node(NodePath("Second")));
	ASSERT_NE(copy_first, nullptr);
	ASSERT_NE(copy_second, nullptr);

	EXPECT_EQ(copy->value, 7);
	EXPECT_EQ(copy->target, copy_second);
	EXPECT_EQ(copy_first->target, outside);
	EXPECT_EQ(copy->untyped[0].get_validated_object(), second);
	EXPECT_EQ(copy->typed[0].get_validated_object(), copy_second);
	EXPECT_TRUE(copy->is_in_group("kept"));
	EXPECT_EQ(copy->get_script(), Variant(script));
	// The class's own child was made by the copy's constructor; the internal child became ordinary.
	EXPECT_EQ(copy->get_child_count(true), 4);
	EXPECT_NE(copy->get_node_or_null(NodePath("Internal")), nullptr);
	EXPECT_FALSE(copy->get_node(NodePath("Internal"))->is_internal());

	copy_first->emit_signal("poke");
	std::sort(duplicate_test_log.begin(), duplicate_test_log.end());
	EXPECT_EQ(duplicate_test_log, (std::vector<std::string> { "Outside poked outside", "Second poked inside" }));
	EXPECT_TRUE(copy_first->is_connected("poke", Callable(copy_second, "poked")));
}

TEST_F(NodeDuplicateTest, DuplicateWithoutFlagsCopiesStructureAndStoredValuesOnly) {
	DuplicateTestNode *source = duplicate_test_make("Source", env.root());
	DuplicateTestNode *first = duplicate_test_make("First", source);
	DuplicateTestNode *second = duplicate_test_make("Second", source);
	source->add_to_group("kept");
	source->value = 3;
	Ref<ObjectTestScript> script;
	script.instantiate();
	source->set_script(script);
	first->connect("poke", Callable(second, "poked").bind("x"), Object::CONNECT_PERSIST);

	Node *copy = source->duplicate(0);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(Object::cast_to<DuplicateTestNode>(copy)->value, 3);
	EXPECT_FALSE(copy->is_in_group("kept"));
	EXPECT_EQ(copy->get_script(), Variant());
	List<Object::Connection> connections;
	copy->get_node(NodePath("First"))->get_all_signal_connections(&connections);
	EXPECT_EQ(connections.size(), 0);
	memdelete(copy);
}

TEST_F(NodeDuplicateTest, PlaceholderDuplicatesAsAPlaceholder) {
	InstancePlaceholder *placeholder = memnew(InstancePlaceholder);
	placeholder->set_instance_path("res://level.scn");
	Node *copy = placeholder->duplicate();
	InstancePlaceholder *copy_placeholder = Object::cast_to<InstancePlaceholder>(copy);
	ASSERT_NE(copy_placeholder, nullptr);
	EXPECT_EQ(copy_placeholder->get_instance_path(), "res://level.scn");
	memdelete(copy);
	memdelete(placeholder);
}

// The replacement takes the old node's place, owner and children, becomes the owner of what it
// owned, and takes over its persistent connections with their bound arguments.
TEST_F(NodeDuplicateTest, ReplaceByTakesPlaceOwnershipAndConnections) {
	Node *scene = memnew(Node);
	scene->set_name("Scene");
	env.root()->add_child(scene);
	Node *before = memnew(Node);
	before->set_name("Before");
	scene->add_child(before);
	DuplicateTestNode *old_node = duplicate_test_make("Old", scene);
	Node *after = memnew(Node);
	after->set_name("After");
	scene->add_child(after);
	Node *child = memnew(Node);
	child->set_name("Child");
	old_node->add_child(child);
	old_node->set_owner(scene);
	child->set_owner(old_node);
	old_node->add_to_group("g");
	after->connect("tree_exiting", Callable(old_node, "poked").bind("kept"), Object::CONNECT_PERSIST);

	DuplicateTestNode *new_node = memnew(DuplicateTestNode);
	new_node->set_name("New");
	old_node->replace_by(new_node, true);
	EXPECT_EQ(new_node->get_parent(), scene);
	EXPECT_EQ(new_node->get_index(), 1);
	EXPECT_EQ(new_node->get_owner(), scene);
	EXPECT_EQ(child->get_parent(), new_node);
	EXPECT_EQ(child->get_owner(), new_node);
	EXPECT_TRUE(new_node->is_in_group("g"));
	EXPECT_EQ(old_node->get_parent(), nullptr);
	EXPECT_EQ(old_node->get_child_count(), 0);

	scene->remove_child(after);
	EXPECT_EQ(duplicate_test_log, (std::vector<std::string> { "New poked kept" }));
	memdelete(after);

	// A connection to a method the new node lacks (and it has a script) is dropped with a report.
	Ref<ObjectTestScript> script;
	script.instantiate();
	Node *lacking = memnew(Node);
	lacking->set_script(script);
	Node *emitter = memnew(Node);
	scene->add_child(emitter);
	emitter->connect("tree_exiting", Callable(new_node, "poked").bind("x"), Object::CONNECT_PERSIST);
	ReportCapture capture;
	new_node->replace_by(lacking);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Attempt to connect signal 'Node.tree_exiting' to nonexistent method 'DuplicateTestNode.poked'.");
	EXPECT_FALSE(emitter->is_connected("tree_exiting", Callable(lacking, "poked")));

	// A replacement that has a parent changes nothing.
	capture.clear();
	lacking->replace_by(old_node);
	EXPECT_EQ(capture.count(), 0u);
	Node *parented = memnew(Node);
	scene->add_child(parented);
	lacking->replace_by(parented);
	EXPECT_EQ(capture.count(), 1u);
	memdelete(new_node);
	memdelete(lacking);
}

TEST_F(NodeDuplicateTest, EditableInstanceFlags) {
	Node *parent = memnew(Node);
	Node *child = memnew(Node);
	parent->add_child(child);
	ReportCapture capture;
	EXPECT_FALSE(parent->is_editable_instance(nullptr));
	EXPECT_EQ(capture.count(), 0u);
	parent->set_editable_instance(child, true);
	EXPECT_TRUE(parent->is_editable_instance(child));
	parent->set_display_folded(true);
	parent->set_editable_instance(child, false);
	EXPECT_FALSE(parent->is_editable_instance(child));
	EXPECT_FALSE(parent->is_displayed_folded());
	EXPECT_FALSE(child->is_editable_instance(parent));
	EXPECT_EQ(capture.count(), 1u);
	memdelete(parent);
}

} // namespace
