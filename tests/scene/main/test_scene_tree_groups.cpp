#include "scene/main/scene_tree.h"

#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> groups_test_log;

// A node with a bound method that logs its calls; it may free another node or ask for a deferred
// unique call of its own group while being called.
class GroupTestNode : public Node {
	OVCLASS(GroupTestNode, Node);

public:
	Node *victim = nullptr;
	bool call_unique_again = false;

	void hit(int p_value) {
		groups_test_log.push_back(std::string(String(get_name()).utf8().get_data()) + ":" + std::to_string(p_value));
		if (victim) {
			memdelete(victim);
			victim = nullptr;
		}
		if (call_unique_again) {
			get_tree()->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "g", "hit", 9);
		}
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("hit", "value"), &GroupTestNode::hit);
	}

	void _notification(int p_what) {
		if (p_what == 5000) {
			groups_test_log.push_back(std::string(String(get_name()).utf8().get_data()) + " notified");
		}
	}
};

class SceneTreeGroupsTest : public testing::Test {
protected:
	SceneTestEnvironment env;

	void SetUp() override {
		groups_test_log.clear();
	}

	// Nodes A, B, C under the root, each in group "g" (and a plain node D outside the group).
	std::vector<GroupTestNode *> make_group() {
		std::vector<GroupTestNode *> nodes;
		for (const char *name : { "A", "B", "C" }) {
			GroupTestNode *node = memnew(GroupTestNode);
			node->set_name(name);
			env.root()->add_child(node);
			node->add_to_group("g");
			nodes.push_back(node);
		}
		return nodes;
	}
};

TEST_F(SceneTreeGroupsTest, MembershipSurvivesLeavingTheTreeAndKeepsItsPersistentFlag) {
	Node *node = memnew(Node);
	node->add_to_group("kept", true);
	node->add_to_group("kept", false);
	env.root()->add_child(node);
	EXPECT_TRUE(env.tree->has_group("kept"));
	EXPECT_EQ(env.tree->get_first_node_in_group("kept"), node);

	env.root()->remove_child(node);
	EXPECT_FALSE(env.tree->has_group("kept"));
	EXPECT_TRUE(node->is_in_group("kept"));
	List<Node::GroupInfo> groups;
	node->get_groups(&groups);
	ASSERT_EQ(groups.size(), 1);
	EXPECT_TRUE(groups.front()->get().persistent);

	ReportCapture capture;
	node->remove_from_group("never");
	EXPECT_EQ(env.tree->get_first_node_in_group("never"), nullptr);
	EXPECT_EQ(capture.count(), 0u);
	memdelete(node);
}

TEST_F(SceneTreeGroupsTest, GroupsHandOutTreeOrderAfterMoves) {
	std::vector<GroupTestNode *> nodes = make_group();
	EXPECT_EQ(scene_test_names(env.tree->call("get_nodes_in_group", "g")), (std::vector<std::string> { "A", "B", "C" }));
	env.root()->move_child(nodes[2], 0);
	env.tree->call_group("g", "hit", 1);
	EXPECT_EQ(groups_test_log, (std::vector<std::string> { "C:1", "A:1", "B:1" }));
	EXPECT_EQ(env.tree->get_node_count_in_group("g"), 3);
	EXPECT_EQ(env.tree->get_node_count_in_group("none"), 0);
}

// A handler that frees a later node of the group: the freed node is skipped.
TEST_F(SceneTreeGroupsTest, NodeFreedDuringACallIsSkipped) {
	std::vector<GroupTestNode *> nodes = make_group();
	nodes[0]->victim = nodes[2];
	env.tree->call_group("g", "hit", 1);
	EXPECT_EQ(groups_test_log, (std::vector<std::string> { "A:1", "B:1" }));
	EXPECT_EQ(env.tree->get_node_count_in_group("g"), 2);
}

TEST_F(SceneTreeGroupsTest, MissingMethodsPassSilentlyWrongArgumentsReportPerNode) {
	make_group();
	Node *plain = memnew(Node);
	env.root()->add_child(plain);
	plain->add_to_group("g");
	ReportCapture capture;
	env.tree->call_group("g", "hit", 4);
	EXPECT_EQ(capture.count(), 0u);
	env.tree->call_group("g", "hit");
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(groups_test_log, (std::vector<std::string> { "A:4", "B:4", "C:4" }));
}

// Deferred unique calls merge per (group, method); the first arguments win; the call runs right
// after the next process pass, and a unique call made during that flush is refused.
TEST_F(SceneTreeGroupsTest, DeferredUniqueCallsMergeAndRunOnce) {
	std::vector<GroupTestNode *> nodes = make_group();
	const uint32_t flags = SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE;
	env.tree->call_group_flags(flags, "g", "hit", 1);
	env.tree->call_group_flags(flags, "g", "hit", 2);
	EXPECT_TRUE(groups_test_log.empty());
	env.tree->process(0.1);
	EXPECT_EQ(groups_test_log, (std::vector<std::string> { "A:1", "B:1", "C:1" }));

	groups_test_log.clear();
	nodes[0]->call_unique_again = true;
	env.tree->call_group_flags(flags, "g", "hit", 3);
	ReportCapture capture;
	env.tree->process(0.1);
	EXPECT_EQ(groups_test_log, (std::vector<std::string> { "A:3", "B:3", "C:3" }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"ugc_locked\" is true.");
	groups_test_log.clear();
	nodes[0]->call_unique_again = false;
	env.tree->process(0.1);
	EXPECT_TRUE(groups_test_log.empty());
}

// Deferred calls go to the message queue; reversed notifications reach the last node first.
TEST_F(SceneTreeGroupsTest, DeferredAndReversedCalls) {
	make_group();
	env.tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_REVERSE, "g", "hit", 5);
	EXPECT_TRUE(groups_test_log.empty());
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(groups_test_log, (std::vector<std::string> { "C:5", "B:5", "A:5" }));

	groups_test_log.clear();
	env.tree->notify_group_flags(SceneTree::GROUP_CALL_REVERSE, "g", 5000);
	EXPECT_EQ(groups_test_log, (std::vector<std::string> { "C notified", "B notified", "A notified" }));

	env.tree->set_group("g", "name", "Renamed");
	EXPECT_EQ(env.tree->get_node_count_in_group("g"), 3);
	EXPECT_EQ(String(env.tree->get_first_node_in_group("g")->get_name()).begins_with("Renamed"), true);
}

// An immediate group call from another thread runs on the main thread, at its next flush.
TEST_F(SceneTreeGroupsTest, ImmediateCallsFromOtherThreadsRunOnTheMainThread) {
	make_group();
	std::thread([&]() { env.tree->call_group("g", "hit", 7); }).join();
	EXPECT_TRUE(groups_test_log.empty());
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(groups_test_log, (std::vector<std::string> { "A:7", "B:7", "C:7" }));
}

TEST_F(SceneTreeGroupsTest, ScriptFormsCheckTheirArguments) {
	make_group();
	const Variant flags = 0;
	const Variant group = "g";
	const Variant method = StringName("hit");
	const Variant value = 8;
	const Variant number = 3;
	Callable::CallError error;

	const Variant *good[] = { &flags, &group, &method, &value };
	env.tree->callp("call_group_flags", good, 4, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(groups_test_log.size(), 3u);

	ReportCapture capture;
	const Variant *bad_flags[] = { &group, &group, &method };
	env.tree->callp("call_group_flags", bad_flags, 3, error);
	const Variant *bad_group[] = { &number, &method };
	env.tree->callp("call_group", bad_group, 2, error);
	env.tree->callp("call_group", good, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!p_args[0]->is_num()\" is true.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!p_args[0]->is_string()\" is true.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"p_argcount < 2\" is true.");
	EXPECT_EQ(groups_test_log.size(), 3u);
}

} // namespace
