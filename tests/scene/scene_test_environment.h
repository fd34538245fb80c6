#pragma once

// What the scene tests need around a tree: the OS, project settings, the main message queue, the
// engine record, the scene classes and a SceneTree whose root is inside it. The calling thread is
// the main thread. One instance per test; it tears everything down in reverse order.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"
#include "tests/test_os.h"

#include <string>
#include <vector>

// Plays start-up's part for the frame step it stores in the engine record each iteration.
struct EngineTestAccess {
	static void set_process_step(Engine &p_engine, double p_step) { p_engine.process_step = p_step; }
};

struct SceneTestEnvironment {
	TestOS os;
	Engine engine;
	ProjectSettings *settings = nullptr;
	MessageQueue *message_queue = nullptr;
	SceneTree *tree = nullptr;

	explicit SceneTestEnvironment(bool p_with_tree = true) {
		Thread::make_main_thread();
		settings = memnew(ProjectSettings);
		message_queue = memnew(MessageQueue);
		register_scene_types();
		if (p_with_tree) {
			tree = memnew(SceneTree);
			tree->initialize();
		}
	}

	~SceneTestEnvironment() {
		if (tree) {
			tree->finalize();
			memdelete(tree);
		}
		unregister_scene_types();
		message_queue->flush();
		memdelete(message_queue);
		memdelete(settings);
	}

	Window *root() const { return tree->get_root(); }
};

// Names of nodes in order, for comparing walks.
inline std::vector<std::string> scene_test_names(const TypedArray<Node> &p_nodes) {
	std::vector<std::string> names;
	for (int i = 0; i < p_nodes.size(); i++) {
		const Node *node = Object::cast_to<Node>(p_nodes[i].get_validated_object());
		names.push_back(node ? String(node->get_name()).utf8().get_data() : "<null>");
	}
	return names;
}
