#include "scene/main/scene_tree.h"

#include "core/object/callable_method_pointer.h"
#include "scene/animation/tween.h"
#include "scene/main/multiplayer_api.h"
#include "scene/resources/packed_scene.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/rendering_server.h"
#include "tests/report_capture.h"
#include "tests/scene/scene_test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> *frame_test_log = nullptr;
// Idle callbacks stay registered for the life of the process; only the test that wants it logs.
bool frame_test_idle_logging = false;

void frame_test_record(const std::string &p_entry) {
	if (frame_test_log) {
		frame_test_log->push_back(p_entry);
	}
}

void frame_test_idle() {
	if (frame_test_idle_logging) {
		frame_test_record("idle");
	}
}

// A step of a tween that has nothing to run shows up as its report.
void frame_test_on_report(void *p_self, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (p_message && std::string(p_message).find("no Tweeners") != std::string::npos) {
		frame_test_record("tween");
	}
}

class FrameTestRenderingServer : public RenderingServer {
public:
	int switches = 0;

	void set_physics_interpolation_enabled(bool p_enabled) override {
		switches++;
		RenderingServer::set_physics_interpolation_enabled(p_enabled);
	}
	void tick() override { frame_test_record("tick"); }
	void pre_draw(bool p_will_draw) override { frame_test_record(p_will_draw ? "pre_draw" : "pre_draw without drawing"); }
};

class FrameTestPhysics2D : public PhysicsServer2DDummy {
public:
	void set_active(bool p_active) override { frame_test_record(p_active ? "2d active" : "2d inactive"); }
};

class FrameTestPhysics3D : public PhysicsServer3DDummy {
public:
	void set_active(bool p_active) override { frame_test_record(p_active ? "3d active" : "3d inactive"); }
};

class FrameTestMultiplayer : public MultiplayerAPIExtension {
public:
	Error poll() override {
		frame_test_record("poll");
		return OK;
	}
};

class FrameTestScene : public PackedScene {
	OVCLASS(FrameTestScene, PackedScene);

public:
	virtual Node *instantiate(GenEditState p_edit_state) const override {
		Node *node = memnew(Node);
		node->set_name("Scene");
		return node;
	}
};

// Marks each sub-step it can see: the frame signals, picking, its own process callbacks, the
// deferred calls it arms from them, tree additions, timeouts and its own deletion.
class FrameTestNode : public Node {
	OVCLASS(FrameTestNode, Node);

public:
	bool logs_deletion = false;

	void log(const String &p_what) { frame_test_record(p_what.utf8().get_data()); }
	void _process_picking() { frame_test_record("picking"); }
	void on_frame() {
		frame_test_record("frame signal");
		callable_mp(this, &FrameTestNode::log).call_deferred(String("queue from signal"));
	}
	void on_node_added(Node *p_node) { frame_test_record("added " + std::string(String(p_node->get_name()).utf8().get_data())); }
	void on_timeout() { frame_test_record("timer"); }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("log", "what"), &FrameTestNode::log);
		ClassDB::bind_method(D_METHOD("_process_picking"), &FrameTestNode::_process_picking);
	}

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS || p_what == NOTIFICATION_PHYSICS_PROCESS) {
			frame_test_record("node");
			get_tree()->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "frame_test", "log", "unique call");
			callable_mp(this, &FrameTestNode::log).call_deferred(String("queue from node"));
		} else if (p_what == NOTIFICATION_PREDELETE && logs_deletion) {
			frame_test_record("deleted");
		}
	}
};

class SceneTreeFrameTest : public testing::Test {
protected:
	SceneTestEnvironment env;
	FrameTestRenderingServer rendering;
	std::vector<std::string> log;

	void SetUp() override {
		frame_test_log = &log;
	}
	void TearDown() override {
		frame_test_log = nullptr;
		frame_test_idle_logging = false;
	}

	FrameTestNode *make_victim() {
		FrameTestNode *victim = memnew(FrameTestNode);
		victim->logs_deletion = true;
		env.root()->add_child(victim);
		victim->queue_free();
		return victim;
	}
};

// Both steps, each sub-step made visible, with interpolation on: the physics step is framed by the
// server's tick, and the process step ends by preparing the draw.
TEST_F(SceneTreeFrameTest, StepsRunTheirSubStepsInOrder) {
	static bool idle_callback_added = false;
	if (!idle_callback_added) {
		SceneTree::add_idle_callback(&frame_test_idle);
		idle_callback_added = true;
	}
	frame_test_idle_logging = true;
	ErrorHandlerList handler;
	handler.errfunc = &frame_test_on_report;
	add_error_handler(&handler);

	env.tree->set_physics_interpolation_enabled(true);
	EXPECT_TRUE(rendering.is_physics_interpolation_enabled());
	Ref<FrameTestMultiplayer> multiplayer;
	multiplayer.instantiate();
	env.tree->set_multiplayer(multiplayer);

	FrameTestNode *node = memnew(FrameTestNode);
	node->set_name("N");
	env.root()->add_child(node);
	node->add_to_group("frame_test");
	node->add_to_group("_picking_viewports");
	node->set_process(true);
	node->set_physics_process(true);
	env.tree->connect("physics_frame", callable_mp(node, &FrameTestNode::on_frame));
	env.tree->connect("process_frame", callable_mp(node, &FrameTestNode::on_frame));
	env.tree->connect("node_added", callable_mp(node, &FrameTestNode::on_node_added));

	env.tree->create_timer(0.0, true, true)->connect("timeout", callable_mp(node, &FrameTestNode::on_timeout));
	env.tree->create_tween()->set_process_mode(Tween::TWEEN_PROCESS_PHYSICS);
	make_victim();
	log.clear();
	env.tree->iteration_prepare();
	env.tree->physics_process(0.1);
	env.tree->iteration_end();
	const std::vector<std::string> physics_expected = { "tick", "frame signal", "picking", "node", "unique call", "queue from signal", "queue from node", "timer", "tween", "deleted", "idle" };
	EXPECT_EQ(log, physics_expected);

	env.tree->create_timer(0.0)->connect("timeout", callable_mp(node, &FrameTestNode::on_timeout));
	env.tree->create_tween();
	make_victim();
	Ref<FrameTestScene> scene;
	scene.instantiate();
	ASSERT_EQ(env.tree->change_scene_to_packed(scene), OK);
	log.clear();
	env.tree->process(0.1);
	const std::vector<std::string> process_expected = { "poll", "frame signal", "queue from signal", "node", "unique call", "queue from node", "added Scene", "timer", "tween", "deleted", "idle", "pre_draw" };
	EXPECT_EQ(log, process_expected);

	remove_error_handler(&handler);
}

// Off, the interpolation calls are not made; switching to the state it has calls nothing either.
TEST_F(SceneTreeFrameTest, InterpolationSwitchReachesTheServerOnlyOnChange) {
	const int switches = rendering.switches;
	env.tree->set_physics_interpolation_enabled(false);
	EXPECT_EQ(rendering.switches, switches);
	env.tree->iteration_prepare();
	env.tree->physics_process(0.1);
	env.tree->iteration_end();
	env.tree->process(0.1);
	EXPECT_TRUE(log.empty());

	env.tree->set_physics_interpolation_enabled(true);
	env.tree->set_physics_interpolation_enabled(true);
	EXPECT_EQ(rendering.switches, switches + 1);
	EXPECT_TRUE(rendering.is_physics_interpolation_enabled());
}

// Pausing stops both physics servers, 3D first; unpausing starts them again; a repeat does nothing.
TEST_F(SceneTreeFrameTest, PauseSwitchesThePhysicsServers) {
	FrameTestPhysics2D physics_2d;
	FrameTestPhysics3D physics_3d;
	env.tree->set_pause(true);
	env.tree->set_pause(true);
	env.tree->set_pause(false);
	const std::vector<std::string> expected = { "3d inactive", "2d inactive", "3d active", "2d active" };
	EXPECT_EQ(log, expected);
}

// The shading-rate texture is loaded only in texture mode with a path; a failure is reported with
// the path stripped of blanks and construction goes on.
TEST_F(SceneTreeFrameTest, VariableRateShadingTextureIsLoadedInTextureModeOnly) {
	struct Case {
		int mode;
		const char *path;
		const char *report;
	};
	const Case cases[] = {
		{ 1, " res://missing_vrs.png ", "Non-existing or invalid VRS texture at 'res://missing_vrs.png'." },
		{ 1, "", nullptr },
		{ 0, "res://missing_vrs.png", nullptr },
	};
	for (const Case &c : cases) {
		env.settings->set_setting("rendering/vrs/mode", c.mode);
		env.settings->set_setting("rendering/vrs/texture", c.path);
		ReportCapture capture;
		SceneTree *tree = memnew(SceneTree);
		std::vector<std::string> vrs_reports;
		for (const ReportCapture::Report &report : capture.reports) {
			if (report.error.find("VRS") != std::string::npos) {
				vrs_reports.push_back(report.function + ": " + report.error);
			}
		}
		if (c.report) {
			EXPECT_EQ(vrs_reports, std::vector<std::string>({ std::string("SceneTree: ") + c.report })) << c.path;
		} else {
			EXPECT_TRUE(vrs_reports.empty()) << c.mode << " " << c.path;
		}
		EXPECT_EQ(tree->get_root()->get_vrs_mode(), c.mode);
		memdelete(tree);
	}
}

} // namespace
