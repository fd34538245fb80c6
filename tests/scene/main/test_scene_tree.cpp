#include "scene/main/scene_tree.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"
#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> tree_test_log;
std::mutex tree_test_log_mutex;

void tree_test_record(const std::string &p_entry) {
	std::lock_guard<std::mutex> lock(tree_test_log_mutex);
	tree_test_log.push_back(p_entry);
}

// Logs its name on every process step (and the kind of step) and the notifications asked for; may
// free another node while processing.
class TreeTestNode : public Node {
	OVCLASS(TreeTestNode, Node);

public:
	Node *victim = nullptr;
	std::vector<int> watched;
	// Whether the last process step ran on a worker thread with this node's group as the current one.
	std::atomic<bool> ran_in_own_group = false;

protected:
	void _notification(int p_what) {
		const std::string name = String(get_name()).utf8().get_data();
		if (p_what == NOTIFICATION_PROCESS || p_what == NOTIFICATION_PHYSICS_PROCESS) {
			tree_test_record((p_what == NOTIFICATION_PROCESS ? "process " : "physics ") + name);
			ran_in_own_group = Node::current_process_thread_group != nullptr && Node::current_process_thread_group == get_parent() && !Thread::is_main_thread();
			if (victim) {
				memdelete(victim);
				victim = nullptr;
			}
			return;
		}
		for (int what : watched) {
			if (what == p_what) {
				tree_test_record(std::to_string(p_what) + " " + name);
			}
		}
	}
};

TreeTestNode *tree_test_make(const char *p_name, Node *p_parent = nullptr) {
	TreeTestNode *node = memnew(TreeTestNode);
	node->set_name(p_name);
	if (p_parent) {
		p_parent->add_child(node);
	}
	return node;
}

class SceneTreeTest : public testing::Test {
protected:
	SceneTestEnvironment env;

	void SetUp() override {
		tree_test_log.clear();
	}
};

// A script that defines the callbacks receives them; defining "_process" and "_physics_process"
// switches processing on when the node becomes ready, and each step passes its delta.
TEST_F(SceneTreeTest, ScriptCallbacksAreCalledAndSwitchProcessingOn) {
	ClassDB::register_class<ObjectTestScript>();
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->methods.insert("_enter_tree", 0);
	script->methods.insert("_ready", 0);
	script->methods.insert("_process", 1);
	script->methods.insert("_physics_process", 1);
	script->methods.insert("_exit_tree", 0);

	Node *node = memnew(Node);
	node->set_script(script);
	env.root()->add_child(node);
	EXPECT_TRUE(node->is_processing());
	EXPECT_TRUE(node->is_physics_processing());
	EXPECT_FALSE(node->is_processing_input());

	env.tree->physics_process(0.25);
	env.tree->process(0.5);
	EXPECT_DOUBLE_EQ(node->get_process_delta_time(), 0.5);
	EXPECT_DOUBLE_EQ(node->get_physics_process_delta_time(), 0.25);
	env.root()->remove_child(node);
	EXPECT_EQ(script->calls, (std::vector<std::string> { "_enter_tree:", "_ready:", "_physics_process:<float>", "_process:<float>", "_exit_tree:" }));
	// Outside a tree the step reads 0.
	EXPECT_DOUBLE_EQ(node->get_process_delta_time(), 0.0);
	memdelete(node);
}

// Lower priorities first; equal priorities in tree order.
TEST_F(SceneTreeTest, ProcessOrderIsPriorityThenTreeOrder) {
	TreeTestNode *earlier = tree_test_make("Earlier", env.root());
	TreeTestNode *lowest = tree_test_make("Lowest", env.root());
	TreeTestNode *later = tree_test_make("Later", env.root());
	earlier->set_process_priority(5);
	later->set_process_priority(5);
	lowest->set_process_priority(-1);
	// Switched on last-to-first, so that the list holds them out of tree order.
	for (Node *node : { (Node *)later, (Node *)lowest, (Node *)earlier }) {
		node->set_process(true);
	}
	env.tree->process(0.1);
	EXPECT_EQ(tree_test_log, (std::vector<std::string> { "process Lowest", "process Earlier", "process Later" }));
}

// The frame counts physics steps; a quit still finishes the step and passes the exit code.
TEST_F(SceneTreeTest, FrameCountsPhysicsStepsAndQuitEndsAfterTheStep) {
	const int64_t frame = env.tree->get_frame();
	EXPECT_FALSE(env.tree->physics_process(0.1));
	EXPECT_FALSE(env.tree->physics_process(0.1));
	EXPECT_FALSE(env.tree->process(0.1));
	EXPECT_EQ(env.tree->get_frame(), frame + 2);

	TreeTestNode *node = tree_test_make("Quitter", env.root());
	node->set_process(true);
	Ref<SceneTreeTimer> timer = env.tree->create_timer(0.05);
	env.tree->quit(3);
	EXPECT_TRUE(env.tree->process(0.1));
	EXPECT_EQ(env.os.get_exit_code(), 3);
	// The rest of the step ran: the node was processed and the timer advanced.
	EXPECT_EQ(tree_test_log, (std::vector<std::string> { "process Quitter" }));
	EXPECT_EQ(timer->get_time_left(), 0.0);
}

// Pausing tells only the nodes whose ability to process changed, parents first, and only once.
TEST_F(SceneTreeTest, PauseNotifiesNodesWhoseProcessingChanged) {
	TreeTestNode *when_paused = tree_test_make("WhenPaused", env.root());
	TreeTestNode *child = tree_test_make("Child", when_paused);
	TreeTestNode *always = tree_test_make("Always", env.root());
	TreeTestNode *pausable = tree_test_make("Pausable", env.root());
	when_paused->set_process_mode(Node::PROCESS_MODE_WHEN_PAUSED);
	always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	for (TreeTestNode *node : { when_paused, child, always, pausable }) {
		node->watched = { Node::NOTIFICATION_PAUSED, Node::NOTIFICATION_UNPAUSED };
	}
	EXPECT_FALSE(child->can_process());

	env.tree->set_pause(true);
	env.tree->set_pause(true);
	EXPECT_EQ(tree_test_log, (std::vector<std::string> { "15 WhenPaused", "15 Child", "14 Pausable" }));
	EXPECT_TRUE(child->can_process());
	EXPECT_FALSE(pausable->can_process());

	tree_test_log.clear();
	env.tree->set_pause(false);
	EXPECT_EQ(tree_test_log, (std::vector<std::string> { "14 WhenPaused", "14 Child", "15 Pausable" }));

	ReportCapture capture;
	std::thread([&]() { env.tree->set_pause(true); }).join();
	EXPECT_FALSE(env.tree->is_paused());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Pause can only be set from the main thread.");
}

// Disabling a pausable parent pauses and disables it and the children that inherit, not a child
// with a mode of its own.
TEST_F(SceneTreeTest, DisablingSendsPausedThenDisabledToInheritingNodes) {
	TreeTestNode *parent = tree_test_make("Parent", env.root());
	TreeTestNode *inheriting = tree_test_make("Inheriting", parent);
	TreeTestNode *always = tree_test_make("Always", parent);
	TreeTestNode *below_always = tree_test_make("BelowAlways", always);
	always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	for (TreeTestNode *node : { parent, inheriting, always, below_always }) {
		node->watched = { Node::NOTIFICATION_PAUSED, Node::NOTIFICATION_DISABLED };
	}
	parent->set_process_mode(Node::PROCESS_MODE_DISABLED);
	EXPECT_EQ(tree_test_log, (std::vector<std::string> { "14 Parent", "28 Parent", "14 Inheriting", "28 Inheriting" }));
	EXPECT_FALSE(inheriting->is_enabled());
	EXPECT_TRUE(below_always->is_enabled());
}

// The main loop's notifications 2009 to 2017 reach every node, parents first; 2018 does not.
TEST_F(SceneTreeTest, MainLoopNotificationsArePropagated) {
	TreeTestNode *parent = tree_test_make("Parent", env.root());
	TreeTestNode *child = tree_test_make("Child", parent);
	for (TreeTestNode *node : { parent, child }) {
		node->watched = { 2009, 2017, 2018 };
	}
	for (int what : { 2009, 2017, 2018 }) {
		env.tree->notification(what);
	}
	EXPECT_EQ(tree_test_log, (std::vector<std::string> { "2009 Parent", "2009 Child", "2017 Parent", "2017 Child" }));
}

// A node freed by another node's callback in the same pass is skipped for the rest of it.
TEST_F(SceneTreeTest, NodeFreedDuringThePassIsSkipped) {
	TreeTestNode *first = tree_test_make("First", env.root());
	TreeTestNode *second = tree_test_make("Second", env.root());
	first->victim = second;
	first->set_process(true);
	second->set_process(true);
	env.tree->process(0.1);
	EXPECT_EQ(tree_test_log, (std::vector<std::string> { "process First" }));
	env.tree->process(0.1);
	EXPECT_EQ(tree_test_log, (std::vector<std::string> { "process First", "process First" }));
}

// Sub-thread groups of one order run together on the worker pool before the main-thread groups
// of that order; a later order runs after all of them. Each worker knows the group it runs.
TEST_F(SceneTreeTest, SubThreadGroupsRunOnWorkersBatchedByOrder) {
	WorkerThreadPool pool;
	pool.init(2, 0.3);

	struct Head {
		const char *name;
		Node::ProcessThreadGroup group;
		int order;
	};
	const Head heads[] = {
		{ "MainHead", Node::PROCESS_THREAD_GROUP_MAIN_THREAD, 0 },
		{ "LateSub", Node::PROCESS_THREAD_GROUP_SUB_THREAD, 1 },
		{ "SubA", Node::PROCESS_THREAD_GROUP_SUB_THREAD, 0 },
		{ "SubB", Node::PROCESS_THREAD_GROUP_SUB_THREAD, 0 },
	};
	std::vector<TreeTestNode *> workers;
	for (const Head &head : heads) {
		TreeTestNode *owner = tree_test_make(head.name, env.root());
		owner->set_process_thread_group(head.group);
		owner->set_process_thread_group_order(head.order);
		TreeTestNode *worker = tree_test_make((std::string(head.name) + "Child").c_str(), owner);
		worker->set_process(true);
		workers.push_back(worker);
	}
	TreeTestNode *plain = tree_test_make("Plain", env.root());
	plain->set_process(true);

	env.tree->process(0.1);
	ASSERT_EQ(tree_test_log.size(), 5u);
	// The two order-0 sub-thread groups come first, in either order.
	std::vector<std::string> first_two(tree_test_log.begin(), tree_test_log.begin() + 2);
	std::sort(first_two.begin(), first_two.end());
	EXPECT_EQ(first_two, (std::vector<std::string> { "process SubAChild", "process SubBChild" }));
	std::vector<std::string> middle(tree_test_log.begin() + 2, tree_test_log.begin() + 4);
	std::sort(middle.begin(), middle.end());
	EXPECT_EQ(middle, (std::vector<std::string> { "process MainHeadChild", "process Plain" }));
	EXPECT_EQ(tree_test_log[4], "process LateSubChild");

	EXPECT_FALSE(workers[0]->ran_in_own_group);
	EXPECT_TRUE(workers[1]->ran_in_own_group);
	EXPECT_TRUE(workers[2]->ran_in_own_group);
	EXPECT_FALSE(plain->ran_in_own_group);
	EXPECT_EQ(Node::current_process_thread_group, nullptr);

	// Back to the enclosing group: the child runs on the main thread again.
	workers[2]->get_parent()->set_process_thread_group(Node::PROCESS_THREAD_GROUP_INHERIT);
	env.tree->process(0.1);
	EXPECT_FALSE(workers[2]->ran_in_own_group);
	EXPECT_EQ(tree_test_log.size(), 10u);

	env.root()->remove_child(workers[3]->get_parent());
	memdelete(workers[3]->get_parent());
	env.tree->process(0.1);
	EXPECT_EQ(tree_test_log.size(), 14u);
	pool.finish();
}

// Idle callbacks run at the end of both steps.
TEST_F(SceneTreeTest, IdleCallbacksRunAfterEachStep) {
	static int calls = 0;
	calls = 0;
	SceneTree::add_idle_callback([]() { calls++; });
	env.tree->physics_process(0.1);
	env.tree->process(0.1);
	EXPECT_EQ(calls, 2);
}

} // namespace
