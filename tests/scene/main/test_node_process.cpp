#include "scene/main/node.h"

#include "core/object/worker_thread_pool.h"
#include "scene/main/multiplayer_api.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> process_test_log;

// Logs the notifications it is asked to watch.
class ProcessTestNode : public Node {
	OVCLASS(ProcessTestNode, Node);

public:
	std::vector<int> watched;
	int value = 0;
	Node *other_group_node = nullptr;
	std::atomic<bool> set_own_at_once = false;
	std::atomic<bool> set_other_at_once = false;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &ProcessTestNode::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &ProcessTestNode::get_value);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS && other_group_node) {
			// On a worker thread: a node of this group is set at once, one of another group later.
			set_thread_safe("value", 1);
			set_own_at_once = value == 1;
			other_group_node->set_thread_safe("value", 2);
			set_other_at_once = Object::cast_to<ProcessTestNode>(other_group_node)->value == 2;
			return;
		}
		for (int what : watched) {
			if (what == p_what) {
				process_test_log.push_back(std::to_string(p_what) + " " + String(get_name()).utf8().get_data());
			}
		}
	}
};

ProcessTestNode *process_test_make(const char *p_name, Node *p_parent) {
	ProcessTestNode *node = memnew(ProcessTestNode);
	node->set_name(p_name);
	if (p_parent) {
		p_parent->add_child(node);
	}
	return node;
}

class NodeProcessTest : public testing::Test {
protected:
	SceneTestEnvironment env;

	void SetUp() override {
		process_test_log.clear();
		ClassDB::register_class<ProcessTestNode>();
	}
};

// A domain set on a parent reaches the descendants that inherit it, deepest first.
TEST_F(NodeProcessTest, TranslationDomainPropagatesDeepestFirst) {
	ProcessTestNode *parent = process_test_make("Parent", env.root());
	ProcessTestNode *child = process_test_make("Child", parent);
	ProcessTestNode *grandchild = process_test_make("Grandchild", child);
	ProcessTestNode *own = process_test_make("Own", parent);
	own->set_translation_domain("own");
	for (ProcessTestNode *node : { parent, child, grandchild, own }) {
		node->watched = { Node::NOTIFICATION_TRANSLATION_CHANGED };
	}
	parent->set_translation_domain("game");
	EXPECT_EQ(process_test_log, (std::vector<std::string> { "2010 Grandchild", "2010 Child", "2010 Parent" }));
	EXPECT_EQ(grandchild->get_translation_domain(), StringName("game"));
	EXPECT_EQ(own->get_translation_domain(), StringName("own"));
	own->set_translation_domain_inherited();
	EXPECT_EQ(own->get_translation_domain(), StringName("game"));
}

TEST_F(NodeProcessTest, AutoTranslateFollowsTheNearestModeOfItsOwn) {
	ProcessTestNode *parent = process_test_make("Parent", env.root());
	ProcessTestNode *child = process_test_make("Child", parent);
	EXPECT_TRUE(child->can_auto_translate());
	parent->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_DISABLED);
	EXPECT_FALSE(child->can_auto_translate());
	EXPECT_EQ(child->atr_n("one", "many", 0), "many");
	EXPECT_EQ(child->atr_n("one", "many", 1), "one");
	ReportCapture capture;
	env.root()->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_INHERIT);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "The root node can't be set to Inherit auto translate mode.");
}

// A resolved interpolation flag that does not change stops the walk.
TEST_F(NodeProcessTest, PhysicsInterpolationResolvesFromTheParent) {
	ProcessTestNode *parent = process_test_make("Parent", env.root());
	ProcessTestNode *on = process_test_make("On", parent);
	ProcessTestNode *inheriting = process_test_make("Inheriting", parent);
	on->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
	parent->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
	EXPECT_FALSE(parent->is_physics_interpolated());
	EXPECT_TRUE(on->is_physics_interpolated());
	EXPECT_FALSE(inheriting->is_physics_interpolated());
	parent->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_INHERIT);
	EXPECT_TRUE(inheriting->is_physics_interpolated());
	EXPECT_FALSE(inheriting->is_physics_interpolated_and_enabled());
	env.tree->set_physics_interpolation_enabled(true);
	EXPECT_TRUE(inheriting->is_physics_interpolated_and_enabled());
}

// Toggling processing inside the tree moves the node to the end of its list until the next sort.
TEST_F(NodeProcessTest, ProcessingSwitchesAndPriorities) {
	ProcessTestNode *node = process_test_make("Node", env.root());
	node->set_process(true);
	node->set_process(true);
	EXPECT_TRUE(node->is_processing());
	node->set_process_priority(3);
	EXPECT_EQ(node->get_process_priority(), 3);
	node->set_process(false);
	env.root()->remove_child(node);
	node->set_process(true);
	env.root()->add_child(node);
	EXPECT_TRUE(node->is_processing());
	ReportCapture capture;
	env.root()->set_process_mode(Node::PROCESS_MODE_INHERIT);
	EXPECT_EQ(env.root()->get_process_mode(), Node::PROCESS_MODE_PAUSABLE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "The root node can't be set to Inherit process mode.");
}

// From a worker processing a sub-thread group: a node of the same group is set at once, a node of
// another group when that group is processed. Outside a tree, calls happen at once from any thread.
TEST_F(NodeProcessTest, ThreadSafeCallsActAtOnceOrQueue) {
	WorkerThreadPool pool;
	pool.init(2, 0.3);
	Node *head = memnew(Node);
	head->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	env.root()->add_child(head);
	ProcessTestNode *worker = process_test_make("Worker", head);
	ProcessTestNode *main_node = process_test_make("Main", env.root());
	worker->other_group_node = main_node;
	worker->set_process(true);

	// The main thread's group runs after the sub-thread group, in the same pass, and finds the call
	// queued for it.
	env.tree->process(0.1);
	EXPECT_TRUE(worker->set_own_at_once);
	EXPECT_FALSE(worker->set_other_at_once);
	EXPECT_EQ(main_node->value, 2);

	ProcessTestNode *outside = process_test_make("Outside", nullptr);
	std::thread([&]() { outside->call("call_thread_safe", "set_value", 5); }).join();
	EXPECT_EQ(outside->value, 5);
	ReportCapture capture;
	outside->call("call_deferred_thread_group", "set_value", 6);
	EXPECT_EQ(capture.count(), 1u);
	const Variant *no_args = nullptr;
	outside->call_thread_safep("missing", &no_args, 0, true);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_TRUE(String(capture.reports[1].message.c_str()).begins_with("Error calling method from 'call_threadp': "));
	memdelete(outside);
	pool.finish();
}

TEST_F(NodeProcessTest, MultiplayerAuthorityAndRemoteCalls) {
	ProcessTestNode *parent = process_test_make("Parent", nullptr);
	ProcessTestNode *child = process_test_make("Child", parent);
	EXPECT_EQ(child->get_multiplayer_authority(), 1);
	parent->set_multiplayer_authority(5);
	EXPECT_EQ(child->get_multiplayer_authority(), 5);
	parent->set_multiplayer_authority(7, false);
	EXPECT_EQ(child->get_multiplayer_authority(), 5);

	ReportCapture capture;
	parent->rpc_config("absent", Variant());
	EXPECT_EQ(capture.count(), 0u);
	parent->rpc_config("method", 3);
	EXPECT_EQ(capture.count(), 1u);
	const Variant config = parent->get_rpc_config();
	Dictionary settings;
	settings["rpc_mode"] = 1;
	parent->rpc_config("method", settings);
	EXPECT_TRUE(Dictionary(config).has("method"));

	EXPECT_EQ(int(parent->call("rpc", "method")), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.count(), 2u);
	Callable::CallError error;
	EXPECT_EQ(int(parent->callp("rpc", nullptr, 0, error)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(capture.count(), 2u);

	env.root()->add_child(parent);
	child->set_multiplayer_authority(1);
	EXPECT_TRUE(child->is_multiplayer_authority());
	EXPECT_FALSE(parent->is_multiplayer_authority());
	EXPECT_EQ(int(parent->call("rpc", "method")), ERR_UNAVAILABLE);
}

} // namespace
