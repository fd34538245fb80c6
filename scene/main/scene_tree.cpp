// The scene tree's frame loop: the physics and process steps in their fixed order, the process-group
// pass (main-thread groups in turn, sub-thread groups batched on the worker pool), pause, quit, the
// idle callbacks and the flush of pending transform notifications.

#include "scene/main/scene_tree.h"

#include "core/input/input.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/templates/sort_array.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/window.h"
#include "scene/scene_string_names.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_3d.h"
#include "servers/rendering_server.h"

namespace {

// Sent by the tree to the nodes whose global transform changed; the node classes define it too.
constexpr int NOTIFICATION_TRANSFORM_CHANGED = 2000;

void flush_current_message_queue() {
	if (CallQueue *queue = MessageQueue::get_singleton()) {
		queue->flush();
	}
}

} // namespace

/* Main-loop operations. */

void SceneTree::initialize() {
	ERR_FAIL_NULL(root);
	MainLoop::initialize();
	root->_set_tree(this);
}

bool SceneTree::physics_process(double p_time) {
	current_frame++;
	flush_transform_notifications();

	if (MainLoop::physics_process(p_time)) {
		quit_requested = true;
	}
	physics_step_time = p_time;

	emit_signal(SceneStringNames::physics_frame());
	call_group(SceneStringNames::_picking_viewports(), SceneStringNames::_process_picking());

	_process(true);
	_flush_ugc();
	flush_current_message_queue();

	process_timers(p_time, true);
	process_tweens(p_time, true);

	flush_transform_notifications();
	_flush_delete_queue();
	_call_idle_callbacks();

	return quit_requested;
}

bool SceneTree::process(double p_time) {
	if (MainLoop::process(p_time)) {
		quit_requested = true;
	}
	process_step_time = p_time;

	if (multiplayer_poll) {
		if (multiplayer.is_valid()) {
			multiplayer->poll();
		}
		for (KeyValue<NodePath, Ref<MultiplayerAPI>> &E : multiplayer_by_path) {
			E.value->poll();
		}
	}

	emit_signal(SceneStringNames::process_frame());

	flush_current_message_queue();
	flush_transform_notifications();

	_process(false);
	_flush_ugc();

	flush_current_message_queue();
	flush_transform_notifications();

	if (pending_scene) {
		_flush_scene_change();
	}

	process_timers(p_time, false);
	process_tweens(p_time, false);

	flush_transform_notifications();
	_flush_delete_queue();
	_call_idle_callbacks();

	if (physics_interpolation) {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			rs->pre_draw(true);
		}
	}

	return quit_requested;
}

void SceneTree::finalize() {
	_flush_delete_queue();
	_flush_ugc();

	if (root) {
		root->_set_tree(nullptr);
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
		// Objects queued while the root was destroyed.
		_flush_delete_queue();
	}

	MainLoop::finalize();

	// No timer may keep calling into objects that are gone.
	for (Ref<SceneTreeTimer> &timer : timers) {
		timer->release_connections();
	}
	timers.clear();

	for (Ref<Tween> &tween : tweens) {
		tween->clear();
	}
	tweens.clear();
}

void SceneTree::_call_idle_callbacks() {
	for (int i = 0; i < idle_callback_count; i++) {
		idle_callbacks[i]();
	}
}

void SceneTree::add_idle_callback(IdleCallback p_callback) {
	ERR_FAIL_COND(idle_callback_count >= MAX_IDLE_CALLBACKS);
	idle_callbacks[idle_callback_count++] = p_callback;
}

void SceneTree::quit(int p_exit_code) {
	MutexLock lock(tree_lock);
	if (OS *os = OS::get_singleton()) {
		os->set_exit_code(p_exit_code);
	}
	quit_requested = true;
}

void SceneTree::set_pause(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Pause can only be set from the main thread.");
	if (p_enabled == paused) {
		return;
	}
	paused = p_enabled;
	if (PhysicsServer3D *physics_3d = PhysicsServer3D::get_singleton()) {
		physics_3d->set_active(!p_enabled);
	}
	if (PhysicsServer2D *physics_2d = PhysicsServer2D::get_singleton()) {
		physics_2d->set_active(!p_enabled);
	}
	if (root) {
		root->_propagate_pause_notification(p_enabled);
	}
}

void SceneTree::_main_window_close() {
	if (auto_accept_quit) {
		quit_requested = true;
	}
}

void SceneTree::_main_window_go_back() {
	if (quit_on_go_back) {
		quit_requested = true;
	}
}

void SceneTree::_main_window_focus_in() {
	if (Input *input = Input::get_singleton()) {
		input->ensure_touch_mouse_raised();
	}
}

void SceneTree::_notification(int p_notification) {
	switch (p_notification) {
		case NOTIFICATION_OS_MEMORY_WARNING:
		case NOTIFICATION_TRANSLATION_CHANGED:
		case NOTIFICATION_WM_ABOUT:
		case NOTIFICATION_CRASH:
		case NOTIFICATION_OS_IME_UPDATE:
		case NOTIFICATION_APPLICATION_RESUMED:
		case NOTIFICATION_APPLICATION_PAUSED:
		case NOTIFICATION_APPLICATION_FOCUS_IN:
		case NOTIFICATION_APPLICATION_FOCUS_OUT: {
			// Passed on unchanged to the whole tree, parents first.
			if (root) {
				root->propagate_notification(p_notification);
			}
		} break;
		default:
			break;
	}
}

void SceneTree::flush_transform_notifications() {
	MutexLock lock(tree_lock);
	SelfList<Node> *element = transform_change_list.first();
	while (element) {
		SelfList<Node> *next = element->next();
		Node *node = element->self();
		transform_change_list.remove(element);
		node->notification(NOTIFICATION_TRANSFORM_CHANGED);
		element = next;
	}
}

/* Process groups. */

void SceneTree::_add_process_group(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	MutexLock lock(tree_lock);
	ProcessGroup *pg = group_allocator.alloc(&process_group_call_queue_allocator);
	pg->owner = p_node;
	p_node->data.process_group = pg;
	process_groups.push_back(pg);
	groups_unsorted = true;
}

void SceneTree::_remove_process_group(Node *p_node) {
	MutexLock lock(tree_lock);
	ProcessGroup *pg = p_node->data.process_group;
	ERR_FAIL_NULL(pg);
	ERR_FAIL_COND(pg->removed);
	// The group stays listed, unrun, until the next pass drops it.
	pg->removed = true;
	pg->owner = nullptr;
	p_node->data.process_group = nullptr;
	groups_unsorted = true;
}

void SceneTree::_add_node_to_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(tree_lock);
	ProcessGroup *pg = p_owner ? p_owner->data.process_group : &main_process_group;
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		pg->process_nodes.push_back(p_node);
		pg->nodes_unsorted = true;
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		pg->physics_nodes.push_back(p_node);
		pg->physics_nodes_unsorted = true;
	}
}

void SceneTree::_remove_node_from_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(tree_lock);
	ProcessGroup *pg = p_owner ? p_owner->data.process_group : &main_process_group;
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		const int64_t index = pg->process_nodes.find(p_node);
		const bool found = index != -1;
		ERR_FAIL_COND(!found);
		pg->process_nodes.remove_at(index);
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		const int64_t index = pg->physics_nodes.find(p_node);
		const bool found = index != -1;
		ERR_FAIL_COND(!found);
		pg->physics_nodes.remove_at(index);
	}
}

namespace {

// Process order: lower priority first; equal priorities in tree order.
struct ProcessOrder {
	_FORCE_INLINE_ bool operator()(const Node *p_a, const Node *p_b) const {
		const int a = p_a->get_process_priority();
		const int b = p_b->get_process_priority();
		return a == b ? p_b->is_greater_than(p_a) : a < b;
	}
};

struct PhysicsProcessOrder {
	_FORCE_INLINE_ bool operator()(const Node *p_a, const Node *p_b) const {
		const int a = p_a->get_physics_process_priority();
		const int b = p_b->get_physics_process_priority();
		return a == b ? p_b->is_greater_than(p_a) : a < b;
	}
};

// Group order: lower thread-group order first; on equal order, sub-thread groups first.
struct ProcessGroupOrder {
	static int order_of(const SceneTree::ProcessGroup *p_group) {
		return p_group->owner ? p_group->owner->get_process_thread_group_order() : 0;
	}
	static bool is_sub_thread(const SceneTree::ProcessGroup *p_group) {
		return p_group->owner && p_group->owner->get_process_thread_group() == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
	}
	_FORCE_INLINE_ bool operator()(const SceneTree::ProcessGroup *p_a, const SceneTree::ProcessGroup *p_b) const {
		const int a = order_of(p_a);
		const int b = order_of(p_b);
		if (a != b) {
			return a < b;
		}
		return is_sub_thread(p_a) && !is_sub_thread(p_b);
	}
};

} // namespace

void SceneTree::_process_group(ProcessGroup *p_group, bool p_physics) {
	p_group->call_queue.flush();

	Vector<Node *> &nodes = p_physics ? p_group->physics_nodes : p_group->process_nodes;
	if (nodes.is_empty()) {
		return;
	}

	if (p_physics) {
		if (p_group->physics_nodes_unsorted) {
			nodes.sort_custom<PhysicsProcessOrder>();
			p_group->physics_nodes_unsorted = false;
		}
	} else if (p_group->nodes_unsorted) {
		nodes.sort_custom<ProcessOrder>();
		p_group->nodes_unsorted = false;
	}

	// A shared copy: the list may change while the nodes run, the common frame copies nothing.
	const Vector<Node *> nodes_copy = nodes;
	const Node *const *node_ptr = nodes_copy.ptr();
	const int64_t node_count = nodes_copy.size();
	// The pause state does not change during a pass (it is set on the main thread, between steps).
	const bool tree_paused = paused;

	for (int64_t i = 0; i < node_count; i++) {
		Node *node = const_cast<Node *>(node_ptr[i]);
		if (unlikely(!removed_during_call.is_empty()) && removed_during_call.has(node)) {
			continue;
		}
		// The node's own pause rule, as can_process answers it inside the tree; a node outside the
		// tree is passed over without the report can_process makes for it.
		if (!node->data.inside_tree || !node->_can_process(tree_paused)) {
			continue;
		}
		if (p_physics) {
			if (node->data.physics_process_internal) {
				node->notification(Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS);
			}
			if (node->data.physics_process) {
				node->notification(Node::NOTIFICATION_PHYSICS_PROCESS);
			}
		} else {
			if (node->data.process_internal) {
				node->notification(Node::NOTIFICATION_INTERNAL_PROCESS);
			}
			if (node->data.process) {
				node->notification(Node::NOTIFICATION_PROCESS);
			}
		}
	}

	p_group->call_queue.flush();
}

void SceneTree::_process_groups_thread(uint32_t p_index, bool p_physics) {
	ProcessGroup *pg = threaded_batch[p_index];
	Node::current_process_thread_group = pg->owner;
	_process_group(pg, p_physics);
	Node::current_process_thread_group = nullptr;
}

void SceneTree::_run_process_batch(uint32_t p_from, uint32_t p_to, bool p_physics) {
	const ProcessGroup *first = process_groups[p_from];
	if (!first->owner || first->owner->data.process_thread_group != Node::PROCESS_THREAD_GROUP_SUB_THREAD) {
		for (uint32_t i = p_from; i < p_to; i++) {
			ProcessGroup *pg = process_groups[i];
			if (pg->pass_mark == process_pass) {
				_process_group(pg, p_physics);
			}
		}
		return;
	}

	threaded_batch.clear();
	for (uint32_t i = p_from; i < p_to; i++) {
		ProcessGroup *pg = process_groups[i];
		if (pg->pass_mark == process_pass) {
			threaded_batch.push_back(pg);
		}
	}
	if (threaded_batch.is_empty()) {
		return;
	}

	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (pool) {
		// The main thread waits: the groups of one batch run side by side, batches one after another.
		const WorkerThreadPool::GroupID id = pool->add_member_group_task(this, &SceneTree::_process_groups_thread, p_physics, threaded_batch.size(), -1, true, String());
		pool->wait_for_group_task_completion(id);
	} else {
		for (uint32_t i = 0; i < threaded_batch.size(); i++) {
			_process_groups_thread(i, p_physics);
		}
	}
}

void SceneTree::_process(bool p_physics) {
	if (groups_unsorted) {
		// Removed groups are dropped here only, between passes, never while groups run.
		for (uint32_t i = 0; i < process_groups.size(); i++) {
			ProcessGroup *pg = process_groups[i];
			if (pg->removed) {
				process_groups[i] = process_groups[process_groups.size() - 1];
				process_groups.resize(process_groups.size() - 1);
				group_allocator.free(pg);
				i--;
			}
		}
		SortArray<ProcessGroup *, ProcessGroupOrder> sorter;
		sorter.sort(process_groups.ptr(), process_groups.size());
		groups_unsorted = false;
	}

	// Groups added while the pass runs wait for the next pass.
	const uint32_t group_count = process_groups.size();
	if (group_count == 0) {
		return;
	}

	process_pass++;
	group_call_depth++;

	int batch_order = 0;
	bool batch_threaded = false;
	uint32_t batch_from = 0;
	for (uint32_t i = 0; i <= group_count; i++) {
		int order = 0;
		bool threaded = false;
		if (i < group_count) {
			order = ProcessGroupOrder::order_of(process_groups[i]);
			threaded = ProcessGroupOrder::is_sub_thread(process_groups[i]);
		}
		if (i == 0) {
			batch_order = order;
			batch_threaded = threaded;
		} else if (i == group_count || order != batch_order || threaded != batch_threaded) {
			_run_process_batch(batch_from, i, p_physics);
			batch_from = i;
			batch_order = order;
			batch_threaded = threaded;
		}
		if (i == group_count) {
			break;
		}

		ProcessGroup *pg = process_groups[i];
		if (pg->removed) {
			continue;
		}
		bool marked = false;
		if (p_physics) {
			marked = !pg->physics_nodes.is_empty() || ((pg == &main_process_group || (pg->owner && pg->owner->data.process_thread_messages.has_flag(Node::FLAG_PROCESS_THREAD_MESSAGES_PHYSICS))) && pg->call_queue.has_messages());
		} else {
			marked = !pg->process_nodes.is_empty() || ((pg == &main_process_group || (pg->owner && pg->owner->data.process_thread_messages.has_flag(Node::FLAG_PROCESS_THREAD_MESSAGES))) && pg->call_queue.has_messages());
		}
		if (marked) {
			pg->pass_mark = process_pass;
		}
	}

	group_call_depth--;
	if (group_call_depth == 0 && !removed_during_call.is_empty()) {
		removed_during_call.clear();
	}
}
