#include "scene/main/node.h"

#include "core/object/script_instance.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"
#include "scene/animation/tween.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/scene_string_names.h"

#include <alloca.h>

std::atomic<int32_t> Node::orphan_node_count = 0;
thread_local Node *Node::current_process_thread_group = nullptr;

/* Construction and destruction. */

Node::Node() {
	data.rpc_config = Dictionary();
	orphan_node_count.fetch_add(1, std::memory_order_relaxed);
}

Node::~Node() {
	data.grouped.clear();
	if (data.owned) {
		memdelete(data.owned);
		data.owned = nullptr;
	}
	data.children.clear();
	data.children_cache.clear();
	if (data.path_cache) {
		memdelete(data.path_cache);
		data.path_cache = nullptr;
	}
	ERR_FAIL_COND(data.parent);
	orphan_node_count.fetch_sub(1, std::memory_order_relaxed);
}

/* Children. */

void Node::_update_children_cache_impl() const {
	data.children_cache.resize(data.children.size());
	uint32_t position = 0;
	for (const KeyValue<StringName, Node *> &K : data.children) {
		data.children_cache[position++] = K.value;
	}

	// Display order: front section, ordinary children, back section, each by index.
	struct ChildOrder {
		_FORCE_INLINE_ bool operator()(const Node *p_a, const Node *p_b) const {
			static constexpr uint32_t section_rank[3] = { 1, 0, 2 }; // Indexed by InternalMode.
			const uint32_t rank_a = section_rank[p_a->data.internal_mode];
			const uint32_t rank_b = section_rank[p_b->data.internal_mode];
			if (rank_a != rank_b) {
				return rank_a < rank_b;
			}
			return p_a->data.index < p_b->data.index;
		}
	};
	SortArray<Node *, ChildOrder> sorter;
	sorter.sort(data.children_cache.ptr(), data.children_cache.size());

	data.internal_children_front_count_cache = 0;
	data.internal_children_back_count_cache = 0;
	data.external_children_count_cache = 0;
	for (Node *child : data.children_cache) {
		switch (child->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				child->data.index = data.internal_children_front_count_cache++;
				break;
			case INTERNAL_MODE_BACK:
				child->data.index = data.internal_children_back_count_cache++;
				break;
			case INTERNAL_MODE_DISABLED:
				child->data.index = data.external_children_count_cache++;
				break;
		}
	}
	data.children_cache_dirty = false;
}

int Node::_get_absolute_index() const {
	switch (data.internal_mode) {
		case INTERNAL_MODE_DISABLED:
			return data.parent->data.internal_children_front_count_cache + data.index;
		case INTERNAL_MODE_BACK:
			return data.parent->data.internal_children_front_count_cache + data.parent->data.external_children_count_cache + data.index;
		case INTERNAL_MODE_FRONT:
			break;
	}
	return data.index;
}

void Node::add_child(Node *p_child, bool p_force_readable_name, InternalMode p_internal) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node).");
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND_MSG(p_child == this, vformat("Can't add child '%s' to itself.", p_child->get_name()));
	ERR_FAIL_COND_MSG(p_child->data.parent, vformat("Can't add child '%s' to '%s', already has a parent '%s'.", p_child->get_name(), get_name(), p_child->data.parent->get_name()));
	// A parentless node that is this node's root would close a loop of parents.
	ERR_FAIL_COND_MSG(p_child->is_ancestor_of(this), vformat("Can't add child '%s' to '%s', as it is an ancestor of it.", p_child->get_name(), get_name()));
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead.");

	_validate_child_name(p_child, p_force_readable_name);
	_add_child_nocheck(p_child, p_child->data.name, p_internal);
}

void Node::_add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal_mode) {
	p_child->data.name = p_name;
	data.children.insert(p_name, p_child);

	p_child->data.internal_mode = p_internal_mode;
	switch (p_internal_mode) {
		case INTERNAL_MODE_FRONT:
			p_child->data.index = data.internal_children_front_count_cache++;
			p_child->data.parent = this;
			data.children_cache_dirty = true;
			break;
		case INTERNAL_MODE_BACK:
			p_child->data.index = data.internal_children_back_count_cache++;
			p_child->data.parent = this;
			data.children_cache_dirty = true;
			break;
		case INTERNAL_MODE_DISABLED:
			p_child->data.index = data.external_children_count_cache++;
			p_child->data.parent = this;
			// Appending keeps a valid cache valid while no back section follows the ordinary children.
			if (!data.children_cache_dirty && !data.internal_children_back_count_cache) {
				data.children_cache.push_back(p_child);
			} else {
				data.children_cache_dirty = true;
			}
			break;
	}

	p_child->notification(NOTIFICATION_PARENTED);

	if (data.tree) {
		p_child->_set_tree(data.tree);
	}

	// A child added while its parent is still being constructed belongs to the parent's class.
	p_child->data.parent_owned = data.in_constructor;
	add_child_notify(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SceneStringNames::child_order_changed());
}

void Node::add_sibling(Node *p_sibling, bool p_force_readable_name) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Adding a sibling to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_sibling\",node).");
	ERR_FAIL_NULL(p_sibling);
	ERR_FAIL_COND_MSG(p_sibling == this, vformat("Can't add sibling '%s' to itself.", p_sibling->get_name()));
	ERR_FAIL_NULL(data.parent);
	ERR_FAIL_COND_MSG(data.parent->data.blocked > 0, "Parent node is busy setting up children, `add_sibling()` failed. Consider using `add_sibling.call_deferred(sibling)` instead.");

	Node *parent = data.parent;
	parent->add_child(p_sibling, p_force_readable_name, data.internal_mode);
	if (p_sibling->data.parent != parent) {
		return; // Refused and reported by add_child.
	}
	parent->_update_children_cache();
	parent->_move_child(p_sibling, _get_absolute_index() + 1);
}

void Node::remove_child(Node *p_child) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Removing children from a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"remove_child\",node).");
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy adding/removing children, `remove_child()` can't be called at this time. Consider using `remove_child.call_deferred(child)` instead.");
	ERR_FAIL_COND(p_child->data.parent != this);

	data.blocked++;
	p_child->_set_tree(nullptr);
	remove_child_notify(p_child);
	p_child->notification(NOTIFICATION_UNPARENTED);
	data.blocked--;

	data.children_cache_dirty = true;
	bool success = data.children.erase(p_child->data.name);
	ERR_FAIL_COND_MSG(!success, "Children name does not match parent name in hashtable, this is a bug.");

	p_child->data.parent = nullptr;
	p_child->data.index = -1;

	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SceneStringNames::child_order_changed());

	if (data.inside_tree) {
		p_child->_propagate_after_exit_tree();
	}
}

void Node::move_child(Node *p_child, int p_index) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Moving child node positions inside the SceneTree is only allowed from the main thread. Use call_deferred(\"move_child\",child,index).");
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND_MSG(p_child->data.parent != this, "Child is not a child of this node.");

	_update_children_cache();
	switch (p_child->data.internal_mode) {
		case INTERNAL_MODE_BACK: {
			if (p_index < 0) {
				p_index += data.internal_children_back_count_cache;
			}
			ERR_FAIL_INDEX_MSG(p_index, data.internal_children_back_count_cache, vformat("Invalid new child index: %d. Child is internal.", p_index));
			_move_child(p_child, p_index + (int)data.children_cache.size() - data.internal_children_back_count_cache);
		} break;
		case INTERNAL_MODE_FRONT: {
			if (p_index < 0) {
				p_index += data.internal_children_front_count_cache;
			}
			ERR_FAIL_INDEX_MSG(p_index, data.internal_children_front_count_cache, vformat("Invalid new child index: %d. Child is internal.", p_index));
			_move_child(p_child, p_index);
		} break;
		case INTERNAL_MODE_DISABLED: {
			if (p_index < 0) {
				p_index += (int)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
			}
			// One past the last place is accepted: it means the last place.
			ERR_FAIL_INDEX_MSG(p_index, (int)data.children_cache.size() + 1 - data.internal_children_front_count_cache - data.internal_children_back_count_cache, vformat("Invalid new child index: %d.", p_index));
			_move_child(p_child, p_index + data.internal_children_front_count_cache);
		} break;
	}
}

void Node::_move_child(Node *p_child, int p_index) {
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `move_child()` failed. Consider using `move_child.call_deferred(child, index)` instead (or `popup.call_deferred()` if this is from a popup).");

	_update_children_cache();
	// A place one past the end of the child's section means its last place.
	switch (p_child->data.internal_mode) {
		case INTERNAL_MODE_BACK:
			if (p_index == (int)data.children_cache.size()) {
				p_index--;
			}
			break;
		case INTERNAL_MODE_FRONT:
			if (p_index == data.internal_children_front_count_cache) {
				p_index--;
			}
			break;
		case INTERNAL_MODE_DISABLED:
			if (p_index == (int)data.children_cache.size() - data.internal_children_back_count_cache) {
				p_index--;
			}
			break;
	}

	const int child_index = p_child->_get_absolute_index();
	if (child_index == p_index) {
		return;
	}

	const int motion_from = MIN(p_index, child_index);
	const int motion_to = MAX(p_index, child_index);

	data.children_cache.remove_at(child_index);
	data.children_cache.insert(p_index, p_child);

	if (data.tree) {
		data.tree->tree_changed();
	}

	data.blocked++;
	for (int i = motion_from; i <= motion_to; i++) {
		Node *child = data.children_cache[i];
		switch (child->data.internal_mode) {
			case INTERNAL_MODE_DISABLED:
				child->data.index = i - data.internal_children_front_count_cache;
				break;
			case INTERNAL_MODE_BACK:
				child->data.index = i - data.internal_children_front_count_cache - data.external_children_count_cache;
				break;
			case INTERNAL_MODE_FRONT:
				child->data.index = i;
				break;
		}
	}
	move_child_notify(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SceneStringNames::child_order_changed());
	p_child->_propagate_groups_dirty();
	data.blocked--;
}

void Node::reparent(Node *p_parent, bool p_keep_global_transform) {
	ERR_FAIL_NULL(p_parent);
	ERR_FAIL_NULL_MSG(data.parent, "Node needs a parent to be reparented.");
	if (p_parent == data.parent) {
		return;
	}
	// Checked before the node leaves its parent, so that a refused move does not orphan it.
	ERR_FAIL_COND_MSG(p_parent == this || is_ancestor_of(p_parent), vformat("Can't reparent '%s' to '%s', which is below it.", get_name(), p_parent->get_name()));

	Node *owner_kept = data.owner;
	const bool preserve_owner = owner_kept && (p_parent == owner_kept || owner_kept->is_ancestor_of(p_parent));

	// The nodes of this subtree that share this node's owner, found through the ordinary children.
	LocalVector<Node *> common_owned;
	if (preserve_owner) {
		LocalVector<Node *> walk;
		walk.push_back(this);
		while (!walk.is_empty()) {
			Node *node = walk[walk.size() - 1];
			walk.remove_at(walk.size() - 1);
			if (node->data.owner == owner_kept) {
				common_owned.push_back(node);
			}
			const int count = node->get_child_count(false);
			for (int i = count - 1; i >= 0; i--) {
				walk.push_back(node->get_child(i, false));
			}
		}
	}

	data.parent->remove_child(this);
	p_parent->add_child(this);

	for (Node *node : common_owned) {
		node->set_owner(owner_kept);
	}
}

int Node::get_child_count(bool p_include_internal) const {
	_update_children_cache();
	if (p_include_internal) {
		return data.children_cache.size();
	}
	return data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
}

Node *Node::get_child(int p_index, bool p_include_internal) const {
	_update_children_cache();
	if (p_include_internal) {
		if (p_index < 0) {
			p_index += data.children_cache.size();
		}
		ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size(), nullptr);
		return data.children_cache[p_index];
	}
	if (p_index < 0) {
		p_index += (int)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
	}
	ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache, nullptr);
	p_index += data.internal_children_front_count_cache;
	return data.children_cache[p_index];
}

TypedArray<Node> Node::get_children(bool p_include_internal) const {
	TypedArray<Node> children;
	const int count = get_child_count(p_include_internal);
	children.resize(count);
	for (int i = 0; i < count; i++) {
		children[i] = get_child(i, p_include_internal);
	}
	return children;
}

int Node::get_index(bool p_include_internal) const {
	// Internal children count their place among their own section only.
	ERR_FAIL_COND_V_MSG(!p_include_internal && data.internal_mode != INTERNAL_MODE_DISABLED, -1, "Node is internal. Can't get index with 'include_internal' being false.");
	if (data.parent) {
		data.parent->_update_children_cache();
	}
	if (!data.parent || !p_include_internal) {
		return data.index;
	}
	return _get_absolute_index();
}

Node *Node::_get_child_by_name(const StringName &p_name) const {
	Node *const *child = data.children.getptr(p_name);
	return child ? *child : nullptr;
}

/* Ownership. */

void Node::set_owner(Node *p_owner) {
	if (data.owner) {
		_clean_up_owner();
	}
	ERR_FAIL_COND(p_owner == this);
	if (!p_owner) {
		return;
	}

	bool owner_valid = false;
	for (const Node *check = data.parent; check; check = check->data.parent) {
		if (check == p_owner) {
			owner_valid = true;
			break;
		}
	}
	ERR_FAIL_COND_MSG(!owner_valid, "Invalid owner. Owner must be an ancestor in the tree.");

	_set_owner_nocheck(p_owner);
	if (data.unique_name_in_owner) {
		_acquire_unique_name_in_owner();
	}
}

void Node::_set_owner_nocheck(Node *p_owner) {
	if (data.owner == p_owner) {
		return;
	}
	ERR_FAIL_COND(data.owner);
	data.owner = p_owner;
	if (!p_owner->data.owned) {
		p_owner->data.owned = memnew(List<Node *>);
	}
	data.owned_element = p_owner->data.owned->push_back(this);
	owner_changed_notify();
}

void Node::_clean_up_owner() {
	ERR_FAIL_NULL(data.owner);
	if (data.unique_name_in_owner) {
		_release_unique_name_in_owner();
	}
	List<Node *> *owned = data.owner->data.owned;
	owned->erase(data.owned_element);
	if (owned->is_empty()) {
		memdelete(owned);
		data.owner->data.owned = nullptr;
	}
	data.owner = nullptr;
	data.owned_element = nullptr;
}

bool Node::is_ancestor_of(const Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, false);
	for (const Node *parent = p_node->data.parent; parent; parent = parent->data.parent) {
		if (parent == this) {
			return true;
		}
	}
	return false;
}

bool Node::is_greater_than(const Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, false);
	ERR_FAIL_COND_V(!data.inside_tree, false);
	ERR_FAIL_COND_V(!p_node->data.inside_tree, false);
	ERR_FAIL_COND_V(data.depth < 0, false);
	ERR_FAIL_COND_V(p_node->data.depth < 0, false);

	// Each node's path from the root as absolute indices, slot 0 holding the root's own index.
	int *this_stack = (int *)alloca(sizeof(int) * data.depth);
	int *that_stack = (int *)alloca(sizeof(int) * p_node->data.depth);

	int idx = data.depth - 1;
	for (const Node *n = this; n; n = n->data.parent) {
		ERR_FAIL_INDEX_V(idx, data.depth, false);
		if (n->data.parent) {
			n->data.parent->_update_children_cache();
			this_stack[idx--] = n->_get_absolute_index();
		} else {
			this_stack[idx--] = n->data.index;
		}
	}
	ERR_FAIL_COND_V(idx != -1, false);

	idx = p_node->data.depth - 1;
	for (const Node *n = p_node; n; n = n->data.parent) {
		ERR_FAIL_INDEX_V(idx, p_node->data.depth, false);
		if (n->data.parent) {
			n->data.parent->_update_children_cache();
			that_stack[idx--] = n->_get_absolute_index();
		} else {
			that_stack[idx--] = n->data.index;
		}
	}
	ERR_FAIL_COND_V(idx != -1, false);

	// A level past the end of a path counts as -2, below every index.
	for (int level = 0;; level++) {
		const int this_index = level >= data.depth ? -2 : this_stack[level];
		const int that_index = level >= p_node->data.depth ? -2 : that_stack[level];
		if (this_index > that_index) {
			return true;
		}
		if (this_index < that_index || this_index == -2) {
			return false;
		}
	}
}

Node *Node::find_common_parent_with(const Node *p_node) const {
	if (this == p_node) {
		return const_cast<Node *>(p_node);
	}
	HashSet<const Node *> visited;
	for (const Node *n = this; n; n = n->data.parent) {
		visited.insert(n);
	}
	for (const Node *n = p_node; n; n = n->data.parent) {
		if (visited.has(n)) {
			return const_cast<Node *>(n);
		}
	}
	return nullptr;
}

/* Tree entry, exit and ready. */

void Node::_set_tree(SceneTree *p_tree) {
	if (data.tree) {
		_propagate_exit_tree();
	}
	data.tree = p_tree;
	if (data.tree) {
		_propagate_enter_tree();
		if (!data.parent || data.parent->data.ready_notified) {
			_propagate_ready();
		}
		data.tree->tree_changed();
	}
}

void Node::_propagate_enter_tree() {
	if (data.parent) {
		data.tree = data.parent->data.tree;
		data.depth = data.parent->data.depth + 1;
	} else {
		data.depth = 1;
	}

	data.viewport = Object::cast_to<Viewport>(this);
	if (!data.viewport && data.parent) {
		data.viewport = data.parent->data.viewport;
	}

	data.inside_tree = true;

	for (KeyValue<StringName, GroupData> &E : data.grouped) {
		E.value.group = data.tree->add_to_group(E.key, this);
	}

	notification(NOTIFICATION_ENTER_TREE);
	_call_virtual_without_arguments(VIRTUAL_ENTER_TREE);
	emit_signal(SceneStringNames::tree_entered());
	data.tree->node_added(this);

	if (data.parent) {
		data.parent->emit_signal(SceneStringNames::child_entered_tree(), this);
	}

	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		// A child that a handler above added has already entered.
		if (!K.value->is_inside_tree()) {
			K.value->_propagate_enter_tree();
		}
	}
	data.blocked--;
}

void Node::_propagate_ready() {
	data.ready_notified = true;
	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_ready();
	}
	data.blocked--;

	notification(NOTIFICATION_POST_ENTER_TREE);

	if (data.ready_first) {
		data.ready_first = false;
		notification(NOTIFICATION_READY);
		emit_signal(SceneStringNames::ready());
	}
}

void Node::_propagate_exit_tree() {
	data.blocked++;
	for (HashMap<StringName, Node *>::Iterator I = data.children.last(); I; --I) {
		I->value->_propagate_exit_tree();
	}
	data.blocked--;

	_call_virtual_without_arguments(VIRTUAL_EXIT_TREE);
	emit_signal(SceneStringNames::tree_exiting());

	notification(NOTIFICATION_EXIT_TREE, true);
	if (data.tree) {
		data.tree->node_removed(this);
	}

	if (data.parent) {
		data.parent->emit_signal(SceneStringNames::child_exiting_tree(), this);
	}

	// The memberships stay with the node; only their registration with the tree ends.
	for (KeyValue<StringName, GroupData> &E : data.grouped) {
		if (data.tree) {
			data.tree->remove_from_group(E.key, this);
		}
		E.value.group = nullptr;
	}

	data.viewport = nullptr;
	if (data.tree) {
		data.tree->tree_changed();
	}

	data.inside_tree = false;
	data.ready_notified = false;
	data.tree = nullptr;
	data.depth = -1;
}

void Node::_propagate_after_exit_tree() {
	// An owner outside the removed subtree is no longer an ancestor.
	if (data.owner) {
		bool found = false;
		for (const Node *parent = data.parent; parent; parent = parent->data.parent) {
			if (parent == data.owner) {
				found = true;
				break;
			}
		}
		if (!found) {
			_clean_up_owner();
		}
	}

	data.blocked++;
	for (HashMap<StringName, Node *>::Iterator I = data.children.last(); I; --I) {
		I->value->_propagate_after_exit_tree();
	}
	data.blocked--;

	emit_signal(SceneStringNames::tree_exited());
}

void Node::propagate_notification(int p_notification) {
	notification(p_notification);
	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->propagate_notification(p_notification);
	}
	data.blocked--;
}

void Node::propagate_call(const StringName &p_method, const Array &p_args, bool p_parent_first) {
	data.blocked++;
	if (p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->propagate_call(p_method, p_args, p_parent_first);
	}
	if (!p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	data.blocked--;
}

Window *Node::get_window() const {
	Viewport *viewport = get_viewport();
	return viewport ? viewport->get_base_window() : nullptr;
}

Window *Node::get_last_exclusive_window() const {
	Window *window = get_window();
	while (window && window->get_exclusive_child()) {
		window = window->get_exclusive_child();
	}
	return window;
}

void Node::request_ready() {
	data.ready_first = true;
}

void Node::_notification(int p_notification) {
	switch (p_notification) {
		case NOTIFICATION_PROCESS: {
			// Most nodes have neither script nor extension: the step is read only for one that has.
			if (get_script_instance() || _get_extension()) {
				_call_virtual_with_delta(VIRTUAL_PROCESS, get_process_delta_time());
			}
		} break;

		case NOTIFICATION_PHYSICS_PROCESS: {
			if (get_script_instance() || _get_extension()) {
				_call_virtual_with_delta(VIRTUAL_PHYSICS_PROCESS, get_physics_process_delta_time());
			}
		} break;

		case NOTIFICATION_ENTER_TREE: {
			ERR_FAIL_NULL(get_viewport());
			ERR_FAIL_NULL(get_tree());

			if (data.process_mode == PROCESS_MODE_INHERIT) {
				if (data.parent) {
					data.process_owner = data.parent->data.process_owner;
				} else {
					ERR_PRINT("The root node can't be set to Inherit process mode, reverting to Pausable instead.");
					data.process_mode = PROCESS_MODE_PAUSABLE;
					data.process_owner = this;
				}
			} else {
				data.process_owner = this;
			}

			if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
				data.process_thread_group_owner = this;
				_add_process_group();
			} else {
				data.process_thread_group_owner = data.parent ? data.parent->data.process_thread_group_owner : nullptr;
				data.process_group = data.process_thread_group_owner ? data.process_thread_group_owner->data.process_group : &data.tree->main_process_group;
			}

			if (_is_any_processing()) {
				_add_to_process_thread_group();
			}

			if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_INHERIT) {
				_propagate_physics_interpolated(data.parent ? data.parent->is_physics_interpolated() : true);
			}

			if (data.auto_translate_mode == AUTO_TRANSLATE_MODE_INHERIT && !data.parent) {
				ERR_PRINT("The root node can't be set to Inherit auto translate mode, reverting to Always instead.");
				data.auto_translate_mode = AUTO_TRANSLATE_MODE_ALWAYS;
			}
			data.is_auto_translate_dirty = true;
			data.is_translation_domain_dirty = true;

			_join_viewport_input_groups();

			data.tree->node_count++;
			orphan_node_count.fetch_sub(1, std::memory_order_relaxed);

			if (data.tree->is_physics_interpolation_enabled()) {
				data.physics_interpolation_reset_requested = true;
			}
		} break;

		case NOTIFICATION_EXIT_TREE: {
			ERR_FAIL_NULL(get_viewport());
			ERR_FAIL_NULL(get_tree());

			data.tree->node_count--;
			orphan_node_count.fetch_add(1, std::memory_order_relaxed);

			_leave_viewport_input_groups();

			if (_is_any_processing()) {
				_remove_from_process_thread_group();
			}
			if (data.process_thread_group_owner == this) {
				_remove_process_group();
			}
			data.process_thread_group_owner = nullptr;
			data.process_owner = nullptr;
			data.process_group = nullptr;

			if (data.path_cache) {
				memdelete(data.path_cache);
				data.path_cache = nullptr;
			}
		} break;

		case NOTIFICATION_READY: {
			if (_is_virtual_callback_overridden(VIRTUAL_INPUT)) {
				set_process_input(true);
			}
			if (_is_virtual_callback_overridden(VIRTUAL_SHORTCUT_INPUT)) {
				set_process_shortcut_input(true);
			}
			if (_is_virtual_callback_overridden(VIRTUAL_UNHANDLED_INPUT)) {
				set_process_unhandled_input(true);
			}
			if (_is_virtual_callback_overridden(VIRTUAL_UNHANDLED_KEY_INPUT)) {
				set_process_unhandled_key_input(true);
			}
			if (_is_virtual_callback_overridden(VIRTUAL_PROCESS)) {
				set_process(true);
			}
			if (_is_virtual_callback_overridden(VIRTUAL_PHYSICS_PROCESS)) {
				set_physics_process(true);
			}
			_call_virtual_without_arguments(VIRTUAL_READY);
		} break;

		case NOTIFICATION_PAUSED:
		case NOTIFICATION_SUSPENDED: {
			if (is_inside_tree() && data.tree->is_physics_interpolation_enabled() && is_physics_interpolated()) {
				reset_physics_interpolation();
			}
		} break;

		case NOTIFICATION_PATH_RENAMED: {
			if (data.path_cache) {
				memdelete(data.path_cache);
				data.path_cache = nullptr;
			}
		} break;

		case NOTIFICATION_POST_ENTER_TREE: {
			if (data.auto_translate_mode != AUTO_TRANSLATE_MODE_DISABLED) {
				notification(NOTIFICATION_TRANSLATION_CHANGED);
			}
		} break;

		case NOTIFICATION_TRANSLATION_CHANGED: {
			if (data.inside_tree) {
				data.is_auto_translate_dirty = true;
			}
		} break;

		case NOTIFICATION_POSTINITIALIZE: {
			data.in_constructor = false;
		} break;

		case NOTIFICATION_PREDELETE: {
			if (data.inside_tree && !Thread::is_main_thread()) {
				cancel_free();
				ERR_PRINT("Attempted to free a node that is currently added to the SceneTree from a thread. This is not permitted, use queue_free() instead. Node has not been freed.");
				return;
			}

			if (data.owner) {
				_clean_up_owner();
			}
			while (data.owned) {
				Node *owned = data.owned->back()->get();
				owned->_clean_up_owner();
			}

			if (data.parent) {
				data.parent->remove_child(this);
			}

			// Children go last-added first; each one's own teardown detaches it from this node.
			while (!data.children.is_empty()) {
				Node *child = data.children.last()->value;
				memdelete(child);
				if (!data.children.is_empty() && data.children.last()->value == child) {
					break; // The child refused to be freed; it keeps its place.
				}
			}
		} break;
	}
}

/* Groups, node side. */

void Node::add_to_group(const StringName &p_identifier, bool p_persistent) {
	ERR_FAIL_COND(!p_identifier.operator String().length());

	if (data.grouped.has(p_identifier)) {
		return;
	}

	GroupData gd;
	if (data.tree) {
		gd.group = data.tree->add_to_group(p_identifier, this);
	}
	gd.persistent = p_persistent;
	data.grouped.insert(p_identifier, gd);
}

void Node::remove_from_group(const StringName &p_identifier) {
	HashMap<StringName, GroupData>::Iterator E = data.grouped.find(p_identifier);
	if (!E) {
		return;
	}
	if (data.tree) {
		data.tree->remove_from_group(E->key, this);
	}
	data.grouped.erase(p_identifier);
}

void Node::_propagate_groups_dirty() {
	for (const KeyValue<StringName, GroupData> &K : data.grouped) {
		if (K.value.group) {
			K.value.group->dirty = true;
		}
	}
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_groups_dirty();
	}
}

void Node::get_groups(List<GroupInfo> *p_groups) const {
	for (const KeyValue<StringName, GroupData> &E : data.grouped) {
		GroupInfo gi;
		gi.name = E.key;
		gi.persistent = E.value.persistent;
		p_groups->push_back(gi);
	}
}

TypedArray<StringName> Node::_get_groups() const {
	TypedArray<StringName> groups;
	List<GroupInfo> gi;
	get_groups(&gi);
	for (const GroupInfo &E : gi) {
		groups.push_back(E.name);
	}
	return groups;
}

/* Freeing and diagnostics. */

void Node::queue_free() {
	if (is_inside_tree()) {
		// The node's own tree, so that a program with several trees frees it in the right one.
		get_tree()->queue_delete(this);
	} else {
		SceneTree *tree = SceneTree::get_singleton();
		ERR_FAIL_NULL_MSG(tree, "Can't queue free a node when no SceneTree is available.");
		tree->queue_delete(this);
	}
}

void Node::print_tree() {
	print_line(get_tree_string());
}

void Node::print_tree_pretty() {
	print_line(get_tree_string_pretty());
}

String Node::get_tree_string() {
	return _get_tree_string(this);
}

String Node::_get_tree_string(const Node *p_node) {
	String out = String(p_node->get_path_to(this)) + "\n";
	const int count = get_child_count(true);
	for (int i = 0; i < count; i++) {
		out += get_child(i, true)->_get_tree_string(p_node);
	}
	return out;
}

String Node::get_tree_string_pretty() {
	return _get_tree_string_pretty("", true);
}

String Node::_get_tree_string_pretty(const String &p_prefix, bool p_last) {
	String new_prefix = p_last ? String::utf8(" ┖╴") : String::utf8(" ┠╴");
	String out = p_prefix + new_prefix + String(get_name()) + "\n";
	const String child_prefix = p_prefix + (p_last ? String("   ") : String::utf8(" ┃ "));
	const int count = get_child_count(true);
	for (int i = 0; i < count; i++) {
		out += get_child(i, true)->_get_tree_string_pretty(child_prefix, i == count - 1);
	}
	return out;
}

Ref<Tween> Node::create_tween() {
	SceneTree *tree = data.tree;
	if (!tree) {
		tree = SceneTree::get_singleton();
	}
	ERR_FAIL_NULL_V_MSG(tree, Ref<Tween>(), "No available SceneTree to create the Tween.");
	Ref<Tween> tween = tree->create_tween();
	tween->bind_node(this);
	return tween;
}

String Node::to_string() {
	if (ScriptInstance *instance = get_script_instance()) {
		bool valid = false;
		String ret = instance->to_string(&valid);
		if (valid) {
			return ret;
		}
	}
	if (_get_extension() && _get_extension()->to_string) {
		String ret;
		OVExtensionBool is_valid;
		_get_extension()->to_string(_get_extension_instance(), &is_valid, &ret);
		return ret;
	}
	return (!get_name().is_empty() ? String(get_name()) + ":" : String()) + Object::to_string();
}

PackedStringArray Node::get_configuration_warnings() const {
	PackedStringArray warnings;
	Variant script_result;
	PackedStringArray extension_result;
	switch (_dispatch_virtual_callback(VIRTUAL_GET_CONFIGURATION_WARNINGS, nullptr, 0, nullptr, &extension_result, &script_result)) {
		case DISPATCHED_TO_SCRIPT:
			warnings.append_array(PackedStringArray(script_result));
			break;
		case DISPATCHED_TO_EXTENSION:
			warnings.append_array(extension_result);
			break;
		case NOT_DISPATCHED:
			break;
	}
	return warnings;
}

Node *Node::get_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover_subpath, bool p_last_is_property) const {
	r_res = Ref<Resource>();
	r_leftover_subpath = Vector<StringName>();
	Node *node = get_node_or_null(p_path);
	if (!node) {
		return nullptr;
	}
	if (p_path.get_subname_count() == 0) {
		return node;
	}

	const int end = p_last_is_property ? p_path.get_subname_count() - 1 : p_path.get_subname_count();
	int j = 0;
	for (; j < end; j++) {
		bool is_valid = false;
		Variant new_res_v = j == 0 ? node->get(p_path.get_subname(j), &is_valid) : r_res->get(p_path.get_subname(j), &is_valid);
		if (!is_valid) {
			return nullptr; // The resource found so far stays in r_res.
		}
		Ref<Resource> new_res = new_res_v;
		if (new_res.is_null()) {
			break;
		}
		r_res = new_res;
	}
	for (; j < p_path.get_subname_count(); j++) {
		r_leftover_subpath.push_back(p_path.get_subname(j));
	}
	return node;
}

bool Node::has_node_and_resource(const NodePath &p_path) const {
	if (!has_node(p_path)) {
		return false;
	}
	Ref<Resource> res;
	Vector<StringName> leftover_path;
	return get_node_and_resource(p_path, res, leftover_path, false) != nullptr;
}

Array Node::_get_node_and_resource(const NodePath &p_path) {
	Ref<Resource> res;
	Vector<StringName> leftover_path;
	Node *node = get_node_and_resource(p_path, res, leftover_path, false);
	Array result;
	result.push_back(node ? Variant(node) : Variant());
	result.push_back(res.is_valid() ? Variant(res) : Variant());
	result.push_back(NodePath(Vector<StringName>(), leftover_path, false));
	return result;
}

String Node::atr(const String &p_message, const StringName &p_context) const {
	if (can_auto_translate()) {
		return tr(p_message, p_context);
	}
	return p_message;
}

String Node::atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (can_auto_translate()) {
		return tr_n(p_message, p_message_plural, p_n, p_context);
	}
	return p_n == 1 ? p_message : String(p_message_plural);
}

void Node::set_editor_description(const String &p_editor_description) {
	if (data.editor_description == p_editor_description) {
		return;
	}
	data.editor_description = p_editor_description;
	emit_signal(SceneStringNames::editor_description_changed(), this);
}
