// The scene tree's groups: membership, order, queries, and calls, notifications and property sets
// on every node of a group, at once or deferred, with merged deferred calls.
//
// Every walk over a node list works on a copy made at its start and skips the nodes that left the
// tree during the walk: while a walk runs (`group_call_depth` above 0) each removed node is recorded
// in `removed_during_call`, which is cleared when the last walk ends.

#include "scene/main/scene_tree.h"

#include "core/input/input_event.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/viewport.h"

#include <alloca.h>

namespace {

// Tree order: a node met earlier in a depth-first walk, parents before children, comes first.
struct TreeOrder {
	_FORCE_INLINE_ bool operator()(const Node *p_a, const Node *p_b) const {
		return p_b->is_greater_than(p_a);
	}
};

} // namespace

/* Membership. */

SceneTree::Group *SceneTree::add_to_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
	if (!E) {
		E = group_table.insert(p_group, Group());
	}
	ERR_FAIL_COND_V_MSG(E->value.nodes.has(p_node), &E->value, "Already in group: " + p_group + ".");
	E->value.nodes.push_back(p_node);
	E->value.dirty = true;
	return &E->value;
}

void SceneTree::remove_from_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(tree_lock);
	HashMap<StringName, Group>::Iterator E = group_table.find(p_group);
	ERR_FAIL_COND(!E);
	// Removal keeps the order of the others, so the group needs no new sort.
	const int64_t index = E->value.nodes.find(p_node);
	if (index != -1) {
		E->value.nodes.remove_at(index);
	}
	if (E->value.nodes.is_empty()) {
		group_table.erase(p_group);
	}
}

void SceneTree::tree_changed() {
	emit_signal(tree_changed_name);
}

void SceneTree::node_added(Node *p_node) {
	emit_signal(node_added_name, p_node);
}

void SceneTree::node_removed(Node *p_node) {
	if (current_scene == p_node) {
		current_scene = nullptr;
	}
	emit_signal(node_removed_name, p_node);
	if (group_call_depth > 0) {
		removed_during_call.insert(p_node);
	}
}

void SceneTree::node_renamed(Node *p_node) {
	emit_signal(node_renamed_name, p_node);
}

/* Order and queries. */

void SceneTree::_update_group_order(Group &p_group) {
	if (!p_group.dirty) {
		return;
	}
	p_group.nodes.sort_custom<TreeOrder>();
	p_group.dirty = false;
}

bool SceneTree::has_group(const StringName &p_identifier) const {
	MutexLock lock(const_cast<Mutex &>(tree_lock));
	return group_table.has(p_identifier);
}

int SceneTree::get_node_count_in_group(const StringName &p_group) const {
	MutexLock lock(const_cast<Mutex &>(tree_lock));
	const Group *group = group_table.getptr(p_group);
	return group ? group->nodes.size() : 0;
}

Node *SceneTree::get_first_node_in_group(const StringName &p_group) {
	MutexLock lock(tree_lock);
	Group *group = group_table.getptr(p_group);
	if (!group || group->nodes.is_empty()) {
		return nullptr;
	}
	_update_group_order(*group);
	return group->nodes[0];
}

void SceneTree::get_nodes_in_group(const StringName &p_group, List<Node *> *p_list) {
	MutexLock lock(tree_lock);
	Group *group = group_table.getptr(p_group);
	if (!group) {
		return;
	}
	_update_group_order(*group);
	for (Node *node : group->nodes) {
		p_list->push_back(node);
	}
}

TypedArray<Node> SceneTree::_get_nodes_in_group(const StringName &p_group) {
	TypedArray<Node> nodes;
	MutexLock lock(tree_lock);
	Group *group = group_table.getptr(p_group);
	if (!group) {
		return nodes;
	}
	_update_group_order(*group);
	const int count = group->nodes.size();
	nodes.resize(count);
	for (int i = 0; i < count; i++) {
		nodes[i] = group->nodes[i];
	}
	return nodes;
}

/* Group calls. */

bool SceneTree::_begin_group_walk(const StringName &p_group, Vector<Node *> &r_nodes) {
	{
		MutexLock lock(tree_lock);
		Group *group = group_table.getptr(p_group);
		if (!group || group->nodes.is_empty()) {
			return false;
		}
		_update_group_order(*group);
		r_nodes = group->nodes;
	}
	// The calls to nodes run without the lock, so that they may change groups and free nodes.
	MutexLock lock(tree_lock);
	group_call_depth++;
	return true;
}

void SceneTree::_end_group_walk() {
	MutexLock lock(tree_lock);
	group_call_depth--;
	if (group_call_depth == 0 && !removed_during_call.is_empty()) {
		removed_during_call.clear();
	}
}

namespace {

// Runs p_action on each node of the walk in order (reversed on request), skipping removed nodes.
template <typename F>
void walk_group_nodes(const Vector<Node *> &p_nodes, bool p_reverse, const HashSet<Node *> &p_removed, F p_action) {
	Node *const *nodes = p_nodes.ptr();
	const int64_t count = p_nodes.size();
	for (int64_t n = 0; n < count; n++) {
		Node *node = nodes[p_reverse ? count - 1 - n : n];
		if (!p_removed.is_empty() && p_removed.has(node)) {
			continue;
		}
		p_action(node);
	}
}

// The arguments of a group call as one array of values, for a call made again elsewhere.
Vector<Variant> group_call_arguments(uint32_t p_call_flags, const StringName &p_group, const Variant &p_what, const Variant **p_args, int p_argcount) {
	Vector<Variant> arguments;
	arguments.push_back(p_call_flags);
	arguments.push_back(p_group);
	arguments.push_back(p_what);
	for (int i = 0; i < p_argcount; i++) {
		arguments.push_back(*p_args[i]);
	}
	return arguments;
}

void push_main_thread_call(Object *p_tree, const char *p_method, const Vector<Variant> &p_arguments) {
	CallQueue *queue = MessageQueue::get_main_singleton();
	ERR_FAIL_NULL(queue);
	const Variant **argptrs = (const Variant **)alloca(sizeof(Variant *) * p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		argptrs[i] = &p_arguments[i];
	}
	queue->push_callp(p_tree, StringName(p_method), argptrs, p_arguments.size());
}

} // namespace

void SceneTree::call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount) {
	if ((p_call_flags & GROUP_CALL_UNIQUE) && (p_call_flags & GROUP_CALL_DEFERRED)) {
		MutexLock lock(tree_lock);
		const Group *group = group_table.getptr(p_group);
		if (!group || group->nodes.is_empty()) {
			return;
		}
		ERR_FAIL_COND(ugc_locked);
		const UniqueCallKey key { p_group, p_function };
		if (pending_unique_calls.has(key)) {
			return; // The first call's arguments win.
		}
		Vector<Variant> arguments;
		for (int i = 0; i < p_argcount; i++) {
			arguments.push_back(*p_args[i]);
		}
		pending_unique_calls.insert(key, arguments);
		return;
	}

	if (!(p_call_flags & GROUP_CALL_DEFERRED) && !Thread::is_main_thread()) {
		// Nodes are called at once only on the main thread, which may free them meanwhile.
		push_main_thread_call(this, "call_group_flags", group_call_arguments(p_call_flags, p_group, p_function, p_args, p_argcount));
		return;
	}

	Vector<Node *> nodes;
	if (!_begin_group_walk(p_group, nodes)) {
		return;
	}
	walk_group_nodes(nodes, p_call_flags & GROUP_CALL_REVERSE, removed_during_call, [&](Node *p_node) {
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_singleton()->push_callp(p_node, p_function, p_args, p_argcount);
			return;
		}
		Callable::CallError error;
		p_node->callp(p_function, p_args, p_argcount, error);
		// A node without the method is passed over silently.
		if (error.error != Callable::CallError::CALL_OK && error.error != Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND) {
			ERR_PRINT(vformat("Error calling group method on node \"%s\": %s.", p_node->get_name(), Variant::get_callable_error_text(Callable(p_node, p_function), p_args, p_argcount, error)));
		}
	});
	_end_group_walk();
}

void SceneTree::notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification) {
	if (!(p_call_flags & GROUP_CALL_DEFERRED) && !Thread::is_main_thread()) {
		push_main_thread_call(this, "notify_group_flags", group_call_arguments(p_call_flags, p_group, p_notification, nullptr, 0));
		return;
	}
	Vector<Node *> nodes;
	if (!_begin_group_walk(p_group, nodes)) {
		return;
	}
	walk_group_nodes(nodes, p_call_flags & GROUP_CALL_REVERSE, removed_during_call, [&](Node *p_node) {
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_singleton()->push_notification(p_node, p_notification);
		} else {
			p_node->notification(p_notification, p_call_flags & GROUP_CALL_REVERSE);
		}
	});
	_end_group_walk();
}

void SceneTree::set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value) {
	if (!(p_call_flags & GROUP_CALL_DEFERRED) && !Thread::is_main_thread()) {
		const Variant *value = &p_value;
		push_main_thread_call(this, "set_group_flags", group_call_arguments(p_call_flags, p_group, p_name, &value, 1));
		return;
	}
	Vector<Node *> nodes;
	if (!_begin_group_walk(p_group, nodes)) {
		return;
	}
	const StringName name = p_name;
	walk_group_nodes(nodes, p_call_flags & GROUP_CALL_REVERSE, removed_during_call, [&](Node *p_node) {
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_singleton()->push_set(p_node, name, p_value);
		} else {
			p_node->set(name, p_value);
		}
	});
	_end_group_walk();
}

void SceneTree::notify_group(const StringName &p_group, int p_notification) {
	notify_group_flags(GROUP_CALL_DEFAULT, p_group, p_notification);
}

void SceneTree::set_group(const StringName &p_group, const String &p_name, const Variant &p_value) {
	set_group_flags(GROUP_CALL_DEFAULT, p_group, p_name, p_value);
}

void SceneTree::_call_input_pause(const StringName &p_group, CallInputType p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport) {
	Vector<Node *> nodes;
	if (!_begin_group_walk(p_group, nodes)) {
		return;
	}
	// The last node in tree order hears first; a handled event goes no further.
	Node *const *node_ptr = nodes.ptr();
	for (int64_t i = nodes.size() - 1; i >= 0; i--) {
		if (p_viewport->is_input_handled()) {
			break;
		}
		Node *node = node_ptr[i];
		if (!removed_during_call.is_empty() && removed_during_call.has(node)) {
			continue;
		}
		if (!node->can_process()) {
			continue;
		}
		switch (p_call_type) {
			case CALL_INPUT_TYPE_INPUT:
				node->_call_input(p_input);
				break;
			case CALL_INPUT_TYPE_SHORTCUT_INPUT:
				// Controls without a shortcut context are served after every other node once
				// controls exist; every node here is served in order.
				node->_call_shortcut_input(p_input);
				break;
			case CALL_INPUT_TYPE_UNHANDLED_INPUT:
				node->_call_unhandled_input(p_input);
				break;
			case CALL_INPUT_TYPE_UNHANDLED_KEY_INPUT:
				node->_call_unhandled_key_input(p_input);
				break;
		}
	}
	_end_group_walk();
}

void SceneTree::_flush_ugc() {
	ugc_locked = true;
	while (true) {
		UniqueCallKey key;
		Vector<Variant> arguments;
		{
			MutexLock lock(tree_lock);
			if (pending_unique_calls.is_empty()) {
				break;
			}
			HashMap<UniqueCallKey, Vector<Variant>, UniqueCallKeyHasher>::Iterator E = pending_unique_calls.begin();
			key = E->key;
			arguments = E->value;
		}
		const Variant **argptrs = (const Variant **)alloca(sizeof(Variant *) * arguments.size());
		for (int i = 0; i < arguments.size(); i++) {
			argptrs[i] = &arguments[i];
		}
		call_group_flagsp(GROUP_CALL_DEFAULT, key.group, key.method, argptrs, arguments.size());
		MutexLock lock(tree_lock);
		pending_unique_calls.erase(key);
	}
	ugc_locked = false;
}

void SceneTree::_call_group_flags(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	ERR_FAIL_COND(p_argcount < 3);
	ERR_FAIL_COND(!p_args[0]->is_num());
	ERR_FAIL_COND(!p_args[1]->is_string());
	ERR_FAIL_COND(!p_args[2]->is_string());

	const int flags = *p_args[0];
	const StringName group = *p_args[1];
	const StringName method = *p_args[2];
	call_group_flagsp(flags, group, method, p_args + 3, p_argcount - 3);
}

void SceneTree::_call_group(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	ERR_FAIL_COND(p_argcount < 2);
	ERR_FAIL_COND(!p_args[0]->is_string());
	ERR_FAIL_COND(!p_args[1]->is_string());

	const StringName group = *p_args[0];
	const StringName method = *p_args[1];
	call_group_flagsp(GROUP_CALL_DEFAULT, group, method, p_args + 2, p_argcount - 2);
}
