#include "scene/main/node.h"

#include "core/object/callable_method_pointer.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> node_test_log;

std::string node_test_name(const Node *p_node) {
	return String(p_node->get_name()).utf8().get_data();
}

// Logs the tree notifications it receives and the "tree_exited" signal.
class NodeTestRecorder : public Node {
	OVCLASS(NodeTestRecorder, Node);

protected:
	void _notification(int p_what) {
		switch (p_what) {
			case NOTIFICATION_POSTINITIALIZE:
				connect("tree_exited", callable_mp(this, &NodeTestRecorder::on_exited));
				break;
			case NOTIFICATION_ENTER_TREE:
				node_test_log.push_back("enter " + node_test_name(this));
				break;
			case NOTIFICATION_POST_ENTER_TREE:
				node_test_log.push_back("post " + node_test_name(this));
				break;
			case NOTIFICATION_READY:
				node_test_log.push_back("ready " + node_test_name(this));
				break;
			case NOTIFICATION_EXIT_TREE:
				node_test_log.push_back("exit " + node_test_name(this));
				break;
			case NOTIFICATION_PREDELETE:
				node_test_log.push_back("free " + node_test_name(this));
				break;
		}
	}

public:
	void on_exited() { node_test_log.push_back("exited " + node_test_name(this)); }
};

template <typename T = Node>
T *node_test_make(const char *p_name) {
	T *node = memnew(T);
	node->set_name(p_name);
	return node;
}

std::vector<std::string> node_test_children(const Node *p_node, bool p_include_internal) {
	return scene_test_names(p_node->get_children(p_include_internal));
}

// Nodes outside any tree, with the scene classes registered.
class NodeChildren : public testing::Test {
protected:
	SceneTestEnvironment env { false };
};

// The three sections: front children first, then ordinary ones, then back ones, whatever the order
// they were added in; the default queries see the ordinary children only.
TEST_F(NodeChildren, SectionsOrderTheCacheAndQueries) {
	Node *parent = node_test_make("P");
	Node *a = node_test_make("A");
	Node *b = node_test_make("B");
	Node *c = node_test_make("C");
	Node *z = node_test_make("Z");
	Node *f = node_test_make("F");
	parent->add_child(a);
	parent->add_child(b);
	parent->add_child(c);
	parent->add_child(z, false, Node::INTERNAL_MODE_BACK);
	parent->add_child(f, false, Node::INTERNAL_MODE_FRONT);

	EXPECT_EQ(node_test_children(parent, false), (std::vector<std::string> { "A", "B", "C" }));
	EXPECT_EQ(node_test_children(parent, true), (std::vector<std::string> { "F", "A", "B", "C", "Z" }));
	EXPECT_EQ(parent->get_child(-1), c);
	EXPECT_EQ(parent->get_child(-1, true), z);
	EXPECT_EQ(parent->get_child_count(), 3);
	EXPECT_EQ(parent->get_child_count(true), 5);
	EXPECT_EQ(f->get_index(true), 0);
	EXPECT_EQ(z->get_index(true), 4);
	EXPECT_EQ(b->get_index(), 1);
	EXPECT_EQ(b->get_index(true), 2);
	{
		ReportCapture capture;
		EXPECT_EQ(f->get_index(), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Node is internal. Can't get index with 'include_internal' being false.");
		EXPECT_EQ(parent->get_child(3), nullptr);
		EXPECT_EQ(capture.count(), 2u);
	}
	memdelete(parent);
}

TEST_F(NodeChildren, MoveChildNormalisesIndicesAndRefusesOutOfRange) {
	struct Case {
		const char *what;
		const char *child;
		int index;
		std::vector<std::string> expected;
		const char *message;
	};
	const Case cases[] = {
		{ "one past the last place is the last place", "A", 3, { "B", "C", "A" }, nullptr },
		{ "two past is refused", "A", 4, { "A", "B", "C" }, "Invalid new child index: 4." },
		{ "negative counts from the end", "C", -3, { "C", "A", "B" }, nullptr },
		{ "too negative is refused after adding the count", "C", -4, { "A", "B", "C" }, "Invalid new child index: -1." },
		{ "inside the section", "A", 1, { "B", "A", "C" }, nullptr },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.what);
		Node *parent = node_test_make("P");
		for (const char *name : { "A", "B", "C" }) {
			parent->add_child(node_test_make(name));
		}
		parent->add_child(node_test_make("Back"), false, Node::INTERNAL_MODE_BACK);
		ReportCapture capture;
		parent->move_child(parent->get_node(NodePath(test.child)), test.index);
		EXPECT_EQ(node_test_children(parent, false), test.expected);
		if (test.message) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, test.message);
		} else {
			EXPECT_EQ(capture.count(), 0u);
		}
		// Indices stay dense and match positions, the internal child stays last.
		for (int i = 0; i < parent->get_child_count(); i++) {
			EXPECT_EQ(parent->get_child(i)->get_index(), i);
		}
		EXPECT_EQ(String(parent->get_child(-1, true)->get_name()), "Back");
		memdelete(parent);
	}
}

struct NodeTestSignalCounter : public Object {
	int count = 0;
	void on_signal() { count++; }
};

// A move to the present place notifies nothing; a real move emits "child_order_changed" once.
TEST_F(NodeChildren, MoveToThePresentPlaceIsSilent) {
	Node *parent = node_test_make("P");
	Node *a = node_test_make("A");
	parent->add_child(a);
	parent->add_child(node_test_make("B"));
	NodeTestSignalCounter counter;
	parent->connect("child_order_changed", callable_mp(&counter, &NodeTestSignalCounter::on_signal));
	parent->move_child(a, 0);
	EXPECT_EQ(counter.count, 0);
	parent->move_child(a, 1);
	EXPECT_EQ(counter.count, 1);
	memdelete(parent);
}

// A removal leaves the stored indices stale; the next reader rebuilds them densely.
TEST_F(NodeChildren, RemovalIndicesAreRebuiltOnRead) {
	Node *parent = node_test_make("P");
	Node *a = node_test_make("A");
	Node *b = node_test_make("B");
	Node *c = node_test_make("C");
	parent->add_child(a);
	parent->add_child(b);
	parent->add_child(c);
	parent->remove_child(b);
	EXPECT_EQ(c->get_index(), 1);
	EXPECT_EQ(b->get_parent(), nullptr);
	EXPECT_EQ(b->get_index(), -1);
	// A node added after a removal lands after the survivors.
	Node *d = node_test_make("D");
	parent->add_child(d);
	EXPECT_EQ(node_test_children(parent, false), (std::vector<std::string> { "A", "C", "D" }));
	memdelete(b);
	memdelete(parent);
}

TEST_F(NodeChildren, AddChildRefusalsChangeNothing) {
	Node *root = node_test_make("Root");
	Node *child = node_test_make("Child");
	Node *other = node_test_make("Other");
	root->add_child(child);
	{
		ReportCapture capture;
		other->add_child(child);
		EXPECT_EQ(child->get_parent(), root);
		EXPECT_EQ(other->get_child_count(), 0);
		root->add_child(root);
		// The root of this node's tree as its own descendant would close a loop.
		child->add_child(root);
		EXPECT_EQ(root->get_parent(), nullptr);
		ASSERT_EQ(capture.count(), 3u);
		EXPECT_EQ(capture.reports[0].message, "Can't add child 'Child' to 'Other', already has a parent 'Root'.");
		EXPECT_EQ(capture.reports[1].message, "Can't add child 'Root' to itself.");
	}
	memdelete(root);
	memdelete(other);
}

TEST_F(NodeChildren, IsAncestorOfWalksParents) {
	Node *root = node_test_make("Root");
	Node *child = node_test_make("Child");
	Node *grandchild = node_test_make("Grandchild");
	root->add_child(child);
	child->add_child(grandchild);
	EXPECT_TRUE(root->is_ancestor_of(grandchild));
	EXPECT_TRUE(child->is_ancestor_of(grandchild));
	EXPECT_FALSE(grandchild->is_ancestor_of(root));
	EXPECT_FALSE(child->is_ancestor_of(child));
	memdelete(root);
}

class NodeTreeTest : public testing::Test {
protected:
	SceneTestEnvironment env;

	void SetUp() override {
		node_test_log.clear();
	}
};

// A(B, C) of recorders.
NodeTestRecorder *node_test_make_abc() {
	NodeTestRecorder *a = node_test_make<NodeTestRecorder>("A");
	a->add_child(node_test_make<NodeTestRecorder>("B"));
	a->add_child(node_test_make<NodeTestRecorder>("C"));
	return a;
}

// Adds a child to itself while it enters the tree.
class NodeTestAdder : public Node {
	OVCLASS(NodeTestAdder, Node);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_ENTER_TREE && get_child_count() == 0) {
			add_child(node_test_make<NodeTestRecorder>("Late"));
		}
	}
};

TEST_F(NodeTreeTest, EnterInPreOrderReadyAndExitInPostOrder) {
	NodeTestRecorder *a = node_test_make_abc();
	env.root()->add_child(a);
	EXPECT_EQ(node_test_log, (std::vector<std::string> { "enter A", "enter B", "enter C", "post B", "ready B", "post C", "ready C", "post A", "ready A" }));

	node_test_log.clear();
	env.root()->remove_child(a);
	EXPECT_EQ(node_test_log, (std::vector<std::string> { "exit C", "exit B", "exit A", "exited C", "exited B", "exited A" }));
	EXPECT_FALSE(a->is_inside_tree());
	memdelete(a);
}

// Ready comes once per lifetime unless requested again; the post-enter notification every time.
TEST_F(NodeTreeTest, ReadyOnceUnlessRequested) {
	NodeTestRecorder *a = node_test_make<NodeTestRecorder>("A");
	env.root()->add_child(a);
	EXPECT_TRUE(a->is_ready());
	env.root()->remove_child(a);
	node_test_log.clear();
	env.root()->add_child(a);
	EXPECT_EQ(node_test_log, (std::vector<std::string> { "enter A", "post A" }));

	env.root()->remove_child(a);
	a->request_ready();
	EXPECT_FALSE(a->is_ready());
	node_test_log.clear();
	env.root()->add_child(a);
	EXPECT_EQ(node_test_log, (std::vector<std::string> { "enter A", "post A", "ready A" }));
	memdelete(a);
}

// A child added while its parent enters enters once, and is readied with the parent's subtree.
TEST_F(NodeTreeTest, ChildAddedDuringEnterEntersOnce) {
	NodeTestAdder *adder = memnew(NodeTestAdder);
	adder->set_name("Adder");
	env.root()->add_child(adder);
	EXPECT_EQ(node_test_log, (std::vector<std::string> { "enter Late", "post Late", "ready Late" }));
	ASSERT_EQ(adder->get_child_count(), 1);
	EXPECT_TRUE(adder->get_child(0)->is_ready());
}

TEST_F(NodeTreeTest, ChildOfAnUnreadiedParentWaitsForItsReady) {
	Node *parent = node_test_make("Parent");
	env.root()->add_child(parent);
	parent->request_ready();
	env.root()->remove_child(parent);
	// Re-entering, the parent is not yet readied while its subtree enters; a node added meanwhile
	// waits for the parent's ready walk.
	NodeTestRecorder *child = node_test_make<NodeTestRecorder>("Child");
	parent->add_child(child);
	EXPECT_TRUE(node_test_log.empty());
	env.root()->add_child(parent);
	EXPECT_EQ(node_test_log, (std::vector<std::string> { "enter Child", "post Child", "ready Child" }));
}

TEST_F(NodeTreeTest, OrphanCountAndTreeNodeCountFollowEntryAndExit) {
	const int orphans = Node::orphan_node_count;
	const int in_tree = env.tree->get_node_count();
	Node *a = node_test_make_abc();
	EXPECT_EQ(Node::orphan_node_count, orphans + 3);
	env.root()->add_child(a);
	EXPECT_EQ(Node::orphan_node_count, orphans);
	EXPECT_EQ(env.tree->get_node_count(), in_tree + 3);
	env.root()->remove_child(a);
	EXPECT_EQ(Node::orphan_node_count, orphans + 3);
	EXPECT_EQ(env.tree->get_node_count(), in_tree);
	memdelete(a);
	EXPECT_EQ(Node::orphan_node_count, orphans);
}

TEST_F(NodeTreeTest, IsGreaterThanFollowsTreeOrder) {
	Node *a = node_test_make_abc();
	env.root()->add_child(a);
	Node *b = a->get_child(0);
	Node *c = a->get_child(1);
	EXPECT_TRUE(b->is_greater_than(a));
	EXPECT_FALSE(a->is_greater_than(b));
	EXPECT_TRUE(c->is_greater_than(b));
	EXPECT_FALSE(b->is_greater_than(c));
	EXPECT_FALSE(b->is_greater_than(b));
	a->move_child(c, 0);
	EXPECT_TRUE(b->is_greater_than(c));
}

// Tries to remove its sibling while readying.
class NodeTestRemover : public Node {
	OVCLASS(NodeTestRemover, Node);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_READY) {
			get_parent()->remove_child(get_parent()->get_child(0));
		}
	}
};

TEST_F(NodeTreeTest, BusyParentRefusesRemovalDuringItsWalk) {
	Node *parent = node_test_make("Parent");
	parent->add_child(node_test_make("Sibling"));
	parent->add_child(memnew(NodeTestRemover));
	ReportCapture capture;
	env.root()->add_child(parent);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Parent node is busy adding/removing children, `remove_child()` can't be called at this time. Consider using `remove_child.call_deferred(child)` instead.");
	EXPECT_EQ(parent->get_child_count(), 2);
}

TEST_F(NodeTreeTest, OwnersAreAncestorsAndFollowReparenting) {
	Node *scene = node_test_make("Scene");
	Node *a = node_test_make("A");
	Node *b = node_test_make("B");
	Node *b1 = node_test_make("B1");
	env.root()->add_child(scene);
	scene->add_child(a);
	scene->add_child(b);
	b->add_child(b1);
	b->set_owner(scene);
	b1->set_owner(scene);
	{
		ReportCapture capture;
		a->set_owner(b); // A sibling is no ancestor.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Invalid owner. Owner must be an ancestor in the tree.");
		EXPECT_EQ(a->get_owner(), nullptr);
	}

	// Moving within the scene keeps the owner of the node and of its descendants that shared it.
	b->reparent(a);
	EXPECT_EQ(b->get_parent(), a);
	EXPECT_EQ(b->get_owner(), scene);
	EXPECT_EQ(b1->get_owner(), scene);

	// Leaving the owner's subtree drops the owner.
	b->reparent(env.root());
	EXPECT_EQ(b->get_owner(), nullptr);
	EXPECT_EQ(b1->get_owner(), nullptr);

	// Freeing an owner leaves the nodes it owned without one.
	Node *keeper = node_test_make("Keeper");
	Node *kept = node_test_make("Kept");
	env.root()->add_child(keeper);
	keeper->add_child(kept);
	kept->set_owner(keeper);
	keeper->remove_child(kept);
	EXPECT_EQ(kept->get_owner(), nullptr);
	memdelete(kept);
}

// Freeing a node frees its children, last added first, and detaches it from its parent.
TEST_F(NodeTreeTest, FreeingDeletesChildrenLastAddedFirst) {
	NodeTestRecorder *a = node_test_make_abc();
	env.root()->add_child(a);
	node_test_log.clear();
	const int children = env.root()->get_child_count();
	memdelete(a);
	EXPECT_EQ(env.root()->get_child_count(), children - 1);
	EXPECT_EQ(node_test_log, (std::vector<std::string> { "free A", "exit C", "exit B", "exit A", "exited C", "exited B", "exited A", "free C", "free B" }));
}

} // namespace
