#include "scene/main/node.h"

#include "core/input/input_event.h"
#include "scene/main/viewport.h"
#include "tests/core/object/object_test_support.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> input_test_log;

// Logs what its native handlers receive; may mark the event handled on its viewport.
class InputTestNode : public Node {
	OVCLASS(InputTestNode, Node);

public:
	bool consume = false;

protected:
	void log(const char *p_kind) {
		input_test_log.push_back(std::string(p_kind) + " " + String(get_name()).utf8().get_data());
		if (consume) {
			get_viewport()->set_input_as_handled();
		}
	}

	virtual void input(const Ref<InputEvent> &p_event) override { log("input"); }
	virtual void shortcut_input(const Ref<InputEvent> &p_event) override { log("shortcut"); }
	virtual void unhandled_input(const Ref<InputEvent> &p_event) override { log("unhandled"); }
	virtual void unhandled_key_input(const Ref<InputEvent> &p_event) override { log("unhandled_key"); }
};

class NodeInputTest : public testing::Test {
protected:
	SceneTestEnvironment env;

	void SetUp() override {
		input_test_log.clear();
		ClassDB::register_class<InputTestNode>();
		ClassDB::register_class<ObjectTestScript>();
	}

	StringName input_group(const char *p_prefix) {
		return StringName(String(p_prefix) + itos(int64_t(uint64_t(env.root()->get_instance_id()))));
	}

	Ref<InputEventKey> make_event(int p_device) {
		Ref<InputEventKey> event;
		event.instantiate();
		event->set_device(p_device);
		return event;
	}
};

// Input switches join and leave the viewport's input groups, named after its instance id.
TEST_F(NodeInputTest, InputSwitchesFollowTheViewportGroups) {
	Node *node = memnew(Node);
	node->set_process_input(true);
	node->set_process_unhandled_key_input(true);
	EXPECT_FALSE(node->is_in_group(input_group("_vp_input")));
	env.root()->add_child(node);
	EXPECT_TRUE(node->is_in_group(input_group("_vp_input")));
	EXPECT_TRUE(node->is_in_group(input_group("_vp_unhandled_key_input")));
	node->set_process_input(false);
	EXPECT_FALSE(node->is_in_group(input_group("_vp_input")));
	env.root()->remove_child(node);
	EXPECT_FALSE(node->is_in_group(input_group("_vp_unhandled_key_input")));
	EXPECT_TRUE(node->is_processing_unhandled_key_input());
	memdelete(node);
}

// The script hears the event first; internal events reach only the native handler.
TEST_F(NodeInputTest, ScriptFirstInternalEventsNativeOnly) {
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->methods.insert("_input", 1);
	InputTestNode *node = memnew(InputTestNode);
	node->set_name("N");
	node->set_script(script);
	env.root()->add_child(node);
	EXPECT_TRUE(node->is_processing_input());

	node->_call_input(make_event(0));
	node->_call_input(make_event(InputEvent::DEVICE_ID_INTERNAL));
	EXPECT_EQ(script->calls, (std::vector<std::string> { "_input:<Object>" }));
	EXPECT_EQ(input_test_log, (std::vector<std::string> { "input N", "input N" }));
}

// The group is walked from the last node in tree order; a handled event stops the walk, and nodes
// that cannot process are passed over.
TEST_F(NodeInputTest, GroupDispatchStopsOnceHandled) {
	std::vector<InputTestNode *> nodes;
	for (const char *name : { "First", "Second", "Third" }) {
		InputTestNode *node = memnew(InputTestNode);
		node->set_name(name);
		node->set_process_unhandled_input(true);
		env.root()->add_child(node);
		nodes.push_back(node);
	}
	nodes[1]->set_process_mode(Node::PROCESS_MODE_DISABLED);
	env.tree->_call_input_pause(input_group("_vp_unhandled_input"), SceneTree::CALL_INPUT_TYPE_UNHANDLED_INPUT, make_event(0), env.root());
	EXPECT_EQ(input_test_log, (std::vector<std::string> { "unhandled Third", "unhandled First" }));

	input_test_log.clear();
	nodes[2]->consume = true;
	env.root()->clear_input_handled();
	env.tree->_call_input_pause(input_group("_vp_unhandled_input"), SceneTree::CALL_INPUT_TYPE_UNHANDLED_INPUT, make_event(0), env.root());
	EXPECT_EQ(input_test_log, (std::vector<std::string> { "unhandled Third" }));
}

} // namespace
