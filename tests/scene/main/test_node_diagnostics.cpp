#include "scene/main/node.h"

#include "core/object/callable_method_pointer.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> diagnostics_test_log;

// A node with a bound method that logs its name, and a resource-holding property.
class DiagnosticsTestNode : public Node {
	OVCLASS(DiagnosticsTestNode, Node);

public:
	Ref<Resource> held;

	void touch(int p_value) {
		diagnostics_test_log.push_back(std::string(String(get_name()).utf8().get_data()) + ":" + std::to_string(p_value));
	}
	void set_held(const Ref<Resource> &p_held) { held = p_held; }
	Ref<Resource> get_held() const { return held; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("touch", "value"), &DiagnosticsTestNode::touch);
		ClassDB::bind_method(D_METHOD("set_held", "held"), &DiagnosticsTestNode::set_held);
		ClassDB::bind_method(D_METHOD("get_held"), &DiagnosticsTestNode::get_held);
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "held", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_held", "get_held");
	}
};

Node *diagnostics_test_make(const char *p_name, Node *p_parent, bool p_logging = false) {
	Node *node = p_logging ? memnew(DiagnosticsTestNode) : memnew(Node);
	node->set_name(p_name);
	if (p_parent) {
		p_parent->add_child(node);
	}
	return node;
}

struct DiagnosticsTestCounter : public Object {
	int count = 0;
	void on_signal(Node *p_node) { count++; }
};

class NodeDiagnosticsTest : public testing::Test {
protected:
	SceneTestEnvironment env;

	void SetUp() override {
		diagnostics_test_log.clear();
		ClassDB::register_class<DiagnosticsTestNode>();
	}
};

TEST_F(NodeDiagnosticsTest, TreeStrings) {
	Node *r = diagnostics_test_make("R", nullptr);
	EXPECT_EQ(r->get_tree_string(), ".\n");
	EXPECT_EQ(r->get_tree_string_pretty(), String::utf8(" ┖╴R\n"));
	Node *a = diagnostics_test_make("A", r);
	diagnostics_test_make("A1", a);
	diagnostics_test_make("B", r);
	EXPECT_EQ(r->get_tree_string(), ".\nA\nA/A1\nB\n");
	EXPECT_EQ(r->get_tree_string_pretty(), String::utf8(" ┖╴R\n    ┠╴A\n    ┃  ┖╴A1\n    ┖╴B\n"));
	memdelete(r);
}

// Children first unless the parent goes first; nodes without the method are passed over quietly.
TEST_F(NodeDiagnosticsTest, PropagateCallOrder) {
	Node *root = diagnostics_test_make("Root", nullptr, true);
	Node *a = diagnostics_test_make("A", root, true);
	diagnostics_test_make("Plain", root);
	diagnostics_test_make("A1", a, true);
	Array args;
	args.push_back(3);
	ReportCapture capture;
	root->propagate_call("touch", args);
	EXPECT_EQ(diagnostics_test_log, (std::vector<std::string> { "A1:3", "A:3", "Root:3" }));
	diagnostics_test_log.clear();
	root->propagate_call("touch", args, true);
	EXPECT_EQ(diagnostics_test_log, (std::vector<std::string> { "Root:3", "A:3", "A1:3" }));
	EXPECT_EQ(capture.count(), 0u);
	memdelete(root);
}

TEST_F(NodeDiagnosticsTest, TextFormAndCommonParent) {
	Node *named = diagnostics_test_make("Named", nullptr);
	Node *unnamed = memnew(Node);
	EXPECT_TRUE(named->to_string().begins_with("Named:<Node#"));
	EXPECT_TRUE(unnamed->to_string().begins_with("<Node#"));
	EXPECT_EQ(named->find_common_parent_with(unnamed), nullptr);
	Node *child = diagnostics_test_make("Child", named);
	Node *other = diagnostics_test_make("Other", named);
	EXPECT_EQ(child->find_common_parent_with(other), named);
	EXPECT_EQ(child->find_common_parent_with(child), child);
	memdelete(named);
	memdelete(unnamed);
}

// A path with property subnames gives the node, the last resource met and the leftover names.
TEST_F(NodeDiagnosticsTest, NodeAndResourcePaths) {
	Node *root = diagnostics_test_make("Root", nullptr);
	DiagnosticsTestNode *holder = Object::cast_to<DiagnosticsTestNode>(diagnostics_test_make("Holder", root, true));
	Ref<Resource> texture;
	texture.instantiate();
	texture->set_name("tex");
	holder->held = texture;

	for (bool last_is_property : { true, false }) {
		Ref<Resource> found;
		Vector<StringName> leftover;
		EXPECT_EQ(root->get_node_and_resource(NodePath("Holder:held:resource_name"), found, leftover, last_is_property), holder);
		EXPECT_EQ(found, texture);
		ASSERT_EQ(leftover.size(), 1);
		EXPECT_EQ(leftover[0], StringName("resource_name"));
	}
	EXPECT_TRUE(root->has_node_and_resource(NodePath("Holder:held")));
	EXPECT_FALSE(root->has_node_and_resource(NodePath("Missing:held")));
	const Array nothing = root->call("get_node_and_resource", NodePath("Missing"));
	ASSERT_EQ(nothing.size(), 3);
	EXPECT_EQ(nothing[0], Variant());
	EXPECT_EQ(nothing[2], Variant(NodePath()));
	memdelete(root);
}

// Freeing through the tree: a node outside any tree is queued in the tree that exists.
TEST_F(NodeDiagnosticsTest, QueueFreeOutsideTheTreeAndDescriptionSignal) {
	Node *outside = memnew(Node);
	const ObjectID id = outside->get_instance_id();
	outside->queue_free();
	env.tree->process(0.1);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

	Node *node = memnew(Node);
	DiagnosticsTestCounter counter;
	node->connect("editor_description_changed", callable_mp(&counter, &DiagnosticsTestCounter::on_signal));
	node->set_editor_description("note");
	node->set_editor_description("note");
	EXPECT_EQ(counter.count, 1);
	memdelete(node);
}

} // namespace
