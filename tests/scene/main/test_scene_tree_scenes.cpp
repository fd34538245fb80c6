#include "scene/main/scene_tree.h"

#include "core/object/callable_method_pointer.h"
#include "scene/animation/tween.h"
#include "scene/main/multiplayer_api.h"
#include "scene/resources/packed_scene.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A scene that instantiates a fresh node named after it, counting its instances.
class ScenesTestPackedScene : public PackedScene {
	OVCLASS(ScenesTestPackedScene, PackedScene);

public:
	String root_name = "Scene";
	mutable int instances = 0;

	virtual Node *instantiate(GenEditState p_edit_state) const override {
		instances++;
		Node *node = memnew(Node);
		node->set_name(root_name);
		return node;
	}
};

// Unloads the current scene from inside it, while it is being processed.
class ScenesTestUnloader : public Node {
	OVCLASS(ScenesTestUnloader, Node);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS) {
			get_tree()->unload_current_scene();
		}
	}
};

// Queues another node for deletion when it leaves the tree.
class ScenesTestChain : public Node {
	OVCLASS(ScenesTestChain, Node);

public:
	Node *next = nullptr;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_EXIT_TREE && next) {
			next->queue_free();
		}
	}
};

struct ScenesTestCounter : public Object {
	int count = 0;
	std::vector<Ref<SceneTreeTimer>> created;
	SceneTree *tree = nullptr;
	void on_timeout() {
		count++;
		if (tree) {
			created.push_back(tree->create_timer(0.0));
		}
	}
};

class SceneTreeScenesTest : public testing::Test {
protected:
	SceneTestEnvironment env;

	Ref<ScenesTestPackedScene> make_scene(const char *p_name) {
		ClassDB::register_class<ScenesTestPackedScene>();
		Ref<ScenesTestPackedScene> scene;
		scene.instantiate();
		scene->root_name = p_name;
		return scene;
	}
};

// A change takes the old scene out at once and swaps the new one in at the next process step.
TEST_F(SceneTreeScenesTest, ChangeSceneSwapsAtTheNextProcessStep) {
	Node *old_scene = memnew(Node);
	old_scene->set_name("Old");
	env.tree->add_current_scene(old_scene);
	EXPECT_EQ(env.tree->get_current_scene(), old_scene);
	const ObjectID old_id = old_scene->get_instance_id();

	EXPECT_EQ(env.tree->change_scene_to_packed(make_scene("New")), OK);
	EXPECT_EQ(env.tree->get_current_scene(), nullptr);
	EXPECT_FALSE(old_scene->is_inside_tree());
	EXPECT_NE(ObjectDB::get_instance(old_id), nullptr);

	env.tree->process(0.1);
	EXPECT_EQ(ObjectDB::get_instance(old_id), nullptr);
	ASSERT_NE(env.tree->get_current_scene(), nullptr);
	EXPECT_EQ(String(env.tree->get_current_scene()->get_name()), "New");
	EXPECT_TRUE(env.tree->get_current_scene()->is_inside_tree());
}

// Two requests in one frame: only the second scene ends up current, and nothing leaks.
TEST_F(SceneTreeScenesTest, SecondRequestReplacesThePendingOne) {
	Node *old_scene = memnew(Node);
	env.tree->add_current_scene(old_scene);
	const ObjectID old_id = old_scene->get_instance_id();
	EXPECT_EQ(env.tree->change_scene_to_packed(make_scene("First")), OK);
	EXPECT_EQ(env.tree->change_scene_to_packed(make_scene("Second")), OK);
	env.tree->process(0.1);
	EXPECT_EQ(String(env.tree->get_current_scene()->get_name()), "Second");
	EXPECT_EQ(ObjectDB::get_instance(old_id), nullptr);
	EXPECT_EQ(env.root()->get_child_count(), 1);
}

TEST_F(SceneTreeScenesTest, SceneChangeRefusals) {
	ReportCapture capture;
	EXPECT_EQ(env.tree->change_scene_to_packed(Ref<PackedScene>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(env.tree->reload_current_scene(), ERR_UNCONFIGURED);
	Ref<PackedScene> empty;
	empty.instantiate();
	EXPECT_EQ(env.tree->change_scene_to_packed(empty), ERR_CANT_CREATE);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].message, "Can't change to a null scene. Use unload_current_scene() if you wish to unload it.");
	EXPECT_EQ(capture.reports[1].error, "Parameter \"current_scene\" is null.");
	EXPECT_EQ(capture.reports[2].message, "Failed to instantiate scene state of \"\", node count is 0. Make sure the PackedScene resource is valid.");
	EXPECT_EQ(capture.reports[3].error, "Parameter \"new_scene\" is null.");

	Node *child = memnew(Node);
	Node *grandchild = memnew(Node);
	env.root()->add_child(child);
	child->add_child(grandchild);
	env.tree->set_current_scene(child);
	capture.clear();
	env.tree->set_current_scene(grandchild);
	EXPECT_EQ(env.tree->get_current_scene(), child);
	EXPECT_EQ(capture.count(), 1u);
}

// The current scene may unload itself: it leaves the tree at once and is freed at the end of the
// step, after its own callback returned.
TEST_F(SceneTreeScenesTest, SceneUnloadsItselfSafely) {
	ScenesTestUnloader *scene = memnew(ScenesTestUnloader);
	env.tree->add_current_scene(scene);
	scene->set_process(true);
	const ObjectID id = scene->get_instance_id();
	env.tree->process(0.1);
	EXPECT_EQ(env.tree->get_current_scene(), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

// A node queued twice is freed once; a node queued by another one's exit goes in the same flush.
TEST_F(SceneTreeScenesTest, DeletionQueueHoldsIds) {
	ScenesTestChain *first = memnew(ScenesTestChain);
	Node *second = memnew(Node);
	env.root()->add_child(first);
	first->next = second;
	first->queue_free();
	first->queue_free();
	EXPECT_TRUE(first->is_queued_for_deletion());
	const ObjectID first_id = first->get_instance_id();
	const ObjectID second_id = second->get_instance_id();
	env.tree->physics_process(0.1);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(second_id), nullptr);
}

// 1 s of timer against process steps of 1/16 s while the frame's unscaled step is 1/8 s (time
// scale 0.5): the 16th step ends it, the 8th when the timer ignores the time scale.
TEST_F(SceneTreeScenesTest, TimersCountScaledOrUnscaledSteps) {
	EngineTestAccess::set_process_step(env.engine, 0.125);
	struct Case {
		bool ignore_time_scale;
		int expected_step;
	};
	for (const Case &test : { Case { false, 16 }, Case { true, 8 } }) {
		Ref<SceneTreeTimer> timer = env.tree->create_timer(1.0, true, false, test.ignore_time_scale);
		ScenesTestCounter counter;
		timer->connect("timeout", callable_mp(&counter, &ScenesTestCounter::on_timeout));
		int step = 0;
		while (counter.count == 0 && step < 40) {
			env.tree->process(0.0625);
			step++;
		}
		EXPECT_EQ(step, test.expected_step) << test.ignore_time_scale;
		EXPECT_EQ(timer->get_time_left(), 0.0);
	}
}

// A physics timer that ignores the time scale counts one physics tick per physics step.
TEST_F(SceneTreeScenesTest, PhysicsTimerIgnoringTimeScaleCountsTicks) {
	EngineTestAccess::set_process_step(env.engine, 0.5);
	Ref<SceneTreeTimer> timer = env.tree->create_timer(1.0, true, true, true);
	env.tree->physics_process(0.01);
	EXPECT_NEAR(timer->get_time_left(), 1.0 - 1.0 / env.engine.get_physics_ticks_per_second(), 1e-9);
	env.tree->process(0.5);
	EXPECT_NEAR(timer->get_time_left(), 1.0 - 1.0 / env.engine.get_physics_ticks_per_second(), 1e-9);
}

TEST_F(SceneTreeScenesTest, TimersFollowPauseAndNewTimersWaitForTheNextWalk) {
	Ref<SceneTreeTimer> stops = env.tree->create_timer(1.0, false);
	Ref<SceneTreeTimer> runs = env.tree->create_timer(1.0);
	env.tree->set_pause(true);
	env.tree->process(0.25);
	EXPECT_DOUBLE_EQ(stops->get_time_left(), 1.0);
	EXPECT_DOUBLE_EQ(runs->get_time_left(), 0.75);
	env.tree->set_pause(false);

	ScenesTestCounter counter;
	counter.tree = env.tree;
	Ref<SceneTreeTimer> first = env.tree->create_timer(0.0);
	first->connect("timeout", callable_mp(&counter, &ScenesTestCounter::on_timeout));
	env.tree->process(0.1);
	EXPECT_EQ(counter.count, 1);
	ASSERT_EQ(counter.created.size(), 1u);
	EXPECT_DOUBLE_EQ(counter.created[0]->get_time_left(), 0.0);
	counter.created[0]->connect("timeout", callable_mp(&counter, &ScenesTestCounter::on_timeout));
	counter.tree = nullptr;
	env.tree->process(0.1);
	EXPECT_EQ(counter.count, 2);
}

// A tween with no steps reports on its first step and is dropped; one bound to a node outside the
// tree waits, and goes once the node is freed.
TEST_F(SceneTreeScenesTest, TweensAreSteppedAndDropped) {
	Ref<Tween> empty = env.tree->create_tween();
	Node *outside = memnew(Node);
	Ref<Tween> bound = outside->create_tween();
	EXPECT_EQ(env.tree->get_processed_tweens().size(), 2);

	ReportCapture capture;
	env.tree->process(0.1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_TRUE(String(capture.reports[0].message.c_str()).ends_with(": started with no Tweeners."));
	EXPECT_FALSE(empty->is_valid());
	EXPECT_EQ(env.tree->get_processed_tweens().size(), 1);

	memdelete(outside);
	env.tree->process(0.1);
	EXPECT_EQ(env.tree->get_processed_tweens().size(), 0);

	Ref<Tween> removed = env.tree->create_tween();
	env.tree->remove_tween(removed);
	EXPECT_EQ(env.tree->get_processed_tweens().size(), 0);
}

TEST_F(SceneTreeScenesTest, MultiplayerByPath) {
	Ref<MultiplayerAPI> default_api = env.tree->get_multiplayer();
	ASSERT_TRUE(default_api.is_valid());
	EXPECT_EQ(default_api->get_unique_id(), 1);
	EXPECT_EQ(default_api->poll(), OK);

	Ref<MultiplayerAPI> subtree_api = MultiplayerAPI::create_default_interface();
	env.tree->set_multiplayer(subtree_api, NodePath("/root/Level"));
	ReportCapture capture;
	env.tree->set_multiplayer(MultiplayerAPI::create_default_interface(), NodePath("/root/Level/Room"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Multiplayer is already configured for a parent of this path: '/root/Level/Room' in '/root/Level'.");
	EXPECT_EQ(env.tree->get_multiplayer(NodePath("/root/Level/Room/Door")), subtree_api);
	EXPECT_EQ(env.tree->get_multiplayer(NodePath("/root/Other")), default_api);
	env.tree->set_multiplayer(Ref<MultiplayerAPI>(), NodePath("/root/Level"));
	EXPECT_EQ(env.tree->get_multiplayer(NodePath("/root/Level/Room")), default_api);
}

} // namespace
