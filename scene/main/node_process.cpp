// Node processing: the processing and input switches, priorities, process modes and the pause rule,
// process thread groups, the resolution of physics interpolation, and auto-translation with the
// inherited translation domain.

#include "scene/main/node.h"

#include "core/os/thread.h"
#include "scene/main/viewport.h"

/* Processing switches. */

template <typename F>
void Node::_rejoin_process_lists(F p_change) {
	if (!is_inside_tree()) {
		p_change();
		return;
	}
	// Leaving and joining again puts the node last in its lists, which are then sorted again.
	if (_is_any_processing()) {
		_remove_from_process_thread_group();
	}
	p_change();
	if (_is_any_processing()) {
		_add_to_process_thread_group();
	}
}

void Node::set_process(bool p_process) {
	if (data.process == p_process) {
		return;
	}
	_rejoin_process_lists([&]() { data.process = p_process; });
}

void Node::set_physics_process(bool p_process) {
	if (data.physics_process == p_process) {
		return;
	}
	_rejoin_process_lists([&]() { data.physics_process = p_process; });
}

void Node::set_process_internal(bool p_process) {
	if (data.process_internal == p_process) {
		return;
	}
	_rejoin_process_lists([&]() { data.process_internal = p_process; });
}

void Node::set_physics_process_internal(bool p_process) {
	if (data.physics_process_internal == p_process) {
		return;
	}
	_rejoin_process_lists([&]() { data.physics_process_internal = p_process; });
}

void Node::set_process_priority(int p_priority) {
	if (data.process_priority == p_priority) {
		return;
	}
	if (!_is_any_processing()) {
		data.process_priority = p_priority;
		return;
	}
	_rejoin_process_lists([&]() { data.process_priority = p_priority; });
}

void Node::set_physics_process_priority(int p_priority) {
	if (data.physics_process_priority == p_priority) {
		return;
	}
	if (!_is_any_processing()) {
		data.physics_process_priority = p_priority;
		return;
	}
	_rejoin_process_lists([&]() { data.physics_process_priority = p_priority; });
}

void Node::_add_to_process_thread_group() {
	ERR_FAIL_NULL(data.tree);
	data.tree->_add_node_to_process_group(this, data.process_thread_group_owner);
}

void Node::_remove_from_process_thread_group() {
	ERR_FAIL_NULL(data.tree);
	data.tree->_remove_node_from_process_group(this, data.process_thread_group_owner);
}

double Node::get_process_delta_time() const {
	return data.tree ? data.tree->process_step_time : 0.0;
}

double Node::get_physics_process_delta_time() const {
	return data.tree ? data.tree->physics_step_time : 0.0;
}

/* Input switches. */

void Node::_set_viewport_input_group(const char *p_prefix, bool p_join) {
	// Outside a tree the switch is only stored; entry joins the groups of the switches that are on.
	if (!is_inside_tree()) {
		return;
	}
	ERR_FAIL_NULL(data.viewport);
	const StringName group = StringName(String(p_prefix) + itos(int64_t(uint64_t(data.viewport->get_instance_id()))));
	if (p_join) {
		add_to_group(group);
	} else {
		remove_from_group(group);
	}
}

void Node::_join_viewport_input_groups() {
	if (data.input) {
		_set_viewport_input_group("_vp_input", true);
	}
	if (data.shortcut_input) {
		_set_viewport_input_group("_vp_shortcut_input", true);
	}
	if (data.unhandled_input) {
		_set_viewport_input_group("_vp_unhandled_input", true);
	}
	if (data.unhandled_key_input) {
		_set_viewport_input_group("_vp_unhandled_key_input", true);
	}
}

void Node::_leave_viewport_input_groups() {
	if (data.input) {
		_set_viewport_input_group("_vp_input", false);
	}
	if (data.shortcut_input) {
		_set_viewport_input_group("_vp_shortcut_input", false);
	}
	if (data.unhandled_input) {
		_set_viewport_input_group("_vp_unhandled_input", false);
	}
	if (data.unhandled_key_input) {
		_set_viewport_input_group("_vp_unhandled_key_input", false);
	}
}

void Node::set_process_input(bool p_enable) {
	if (p_enable == data.input) {
		return;
	}
	data.input = p_enable;
	_set_viewport_input_group("_vp_input", p_enable);
}

void Node::set_process_shortcut_input(bool p_enable) {
	if (p_enable == data.shortcut_input) {
		return;
	}
	data.shortcut_input = p_enable;
	_set_viewport_input_group("_vp_shortcut_input", p_enable);
}

void Node::set_process_unhandled_input(bool p_enable) {
	if (p_enable == data.unhandled_input) {
		return;
	}
	data.unhandled_input = p_enable;
	_set_viewport_input_group("_vp_unhandled_input", p_enable);
}

void Node::set_process_unhandled_key_input(bool p_enable) {
	if (p_enable == data.unhandled_key_input) {
		return;
	}
	data.unhandled_key_input = p_enable;
	_set_viewport_input_group("_vp_unhandled_key_input", p_enable);
}

/* Process modes and pause. */

bool Node::can_process() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	return _can_process(data.tree->is_paused());
}

bool Node::is_enabled() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	ProcessMode process_mode = data.process_mode;
	if (process_mode == PROCESS_MODE_INHERIT) {
		process_mode = data.process_owner ? data.process_owner->data.process_mode : PROCESS_MODE_PAUSABLE;
	}
	return process_mode != PROCESS_MODE_DISABLED;
}

void Node::set_process_mode(ProcessMode p_mode) {
	if (data.process_mode == p_mode) {
		return;
	}
	if (!is_inside_tree()) {
		data.process_mode = p_mode;
		return;
	}

	const bool prev_can_process = can_process();
	const bool prev_enabled = is_enabled();

	Node *owner = this;
	if (p_mode == PROCESS_MODE_INHERIT) {
		if (!data.parent) {
			ERR_FAIL_MSG("The root node can't be set to Inherit process mode.");
		}
		owner = data.parent->data.process_owner;
	}
	data.process_mode = p_mode;
	data.process_owner = owner;

	const bool next_can_process = can_process();
	const bool next_enabled = is_enabled();

	int pause_notification = -1;
	if (prev_can_process && !next_can_process) {
		pause_notification = NOTIFICATION_PAUSED;
	} else if (!prev_can_process && next_can_process) {
		pause_notification = NOTIFICATION_UNPAUSED;
	}
	int enabled_notification = -1;
	if (prev_enabled && !next_enabled) {
		enabled_notification = NOTIFICATION_DISABLED;
	} else if (!prev_enabled && next_enabled) {
		enabled_notification = NOTIFICATION_ENABLED;
	}

	_propagate_process_owner(owner, pause_notification, enabled_notification);
}

void Node::_propagate_process_owner(Node *p_owner, int p_pause_notification, int p_enabled_notification) {
	data.process_owner = p_owner;
	if (p_pause_notification != -1) {
		notification(p_pause_notification);
	}
	if (p_enabled_notification != -1) {
		notification(p_enabled_notification);
	}
	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		// Children with a mode of their own keep their owner and are told nothing.
		if (K.value->data.process_mode == PROCESS_MODE_INHERIT) {
			K.value->_propagate_process_owner(p_owner, p_pause_notification, p_enabled_notification);
		}
	}
	data.blocked--;
}

void Node::_propagate_pause_notification(bool p_enable) {
	const bool prev_can_process = _can_process(!p_enable);
	const bool next_can_process = _can_process(p_enable);
	if (prev_can_process && !next_can_process) {
		notification(NOTIFICATION_PAUSED);
	} else if (!prev_can_process && next_can_process) {
		notification(NOTIFICATION_UNPAUSED);
	}
	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_pause_notification(p_enable);
	}
	data.blocked--;
}

/* Process thread groups. */

void Node::_add_process_group() {
	ERR_FAIL_NULL(data.tree);
	data.tree->_add_process_group(this);
}

void Node::_remove_process_group() {
	ERR_FAIL_NULL(data.tree);
	data.tree->_remove_process_group(this);
}

void Node::_remove_tree_from_process_thread_group() {
	for (KeyValue<StringName, Node *> &K : data.children) {
		if (K.value->data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
			K.value->_remove_tree_from_process_thread_group();
		}
	}
	if (_is_any_processing()) {
		_remove_from_process_thread_group();
	}
}

void Node::_add_tree_to_process_thread_group(Node *p_owner) {
	data.process_thread_group_owner = p_owner;
	data.process_group = p_owner ? p_owner->data.process_group : &data.tree->main_process_group;
	if (_is_any_processing()) {
		_add_to_process_thread_group();
	}
	for (KeyValue<StringName, Node *> &K : data.children) {
		if (K.value->data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
			K.value->_add_tree_to_process_thread_group(p_owner);
		}
	}
}

void Node::set_process_thread_group(ProcessThreadGroup p_mode) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Changing the process thread group can only be done from the main thread. Use call_deferred(\"set_process_thread_group\",mode).");
	if (data.process_thread_group == p_mode) {
		return;
	}
	if (!is_inside_tree()) {
		data.process_thread_group = p_mode;
		return;
	}

	_remove_tree_from_process_thread_group();
	if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
		_remove_process_group();
	}

	data.process_thread_group = p_mode;
	if (p_mode == PROCESS_THREAD_GROUP_INHERIT) {
		data.process_thread_group_owner = data.parent ? data.parent->data.process_thread_group_owner : nullptr;
	} else {
		data.process_thread_group_owner = this;
		_add_process_group();
	}

	_add_tree_to_process_thread_group(data.process_thread_group_owner);
	// The order and messages properties are listed only for a node that heads a group.
	notify_property_list_changed();
}

void Node::set_process_thread_group_order(int p_order) {
	if (data.process_thread_group_order == p_order) {
		return;
	}
	data.process_thread_group_order = p_order;
	if (is_inside_tree() && data.process_thread_group_owner == this) {
		data.tree->groups_unsorted = true;
	}
}

void Node::set_process_thread_messages(BitField<ProcessThreadMessages> p_flags) {
	data.process_thread_messages = p_flags;
}

/* Physics interpolation. */

void Node::_propagate_physics_interpolated(bool p_interpolated) {
	switch (data.physics_interpolation_mode) {
		case PHYSICS_INTERPOLATION_MODE_INHERIT:
			break;
		case PHYSICS_INTERPOLATION_MODE_OFF:
			p_interpolated = false;
			break;
		case PHYSICS_INTERPOLATION_MODE_ON:
			p_interpolated = true;
			break;
	}
	// A subtree whose resolved flag does not change is not visited.
	if (data.physics_interpolated == p_interpolated) {
		return;
	}
	data.physics_interpolated = p_interpolated;
	_physics_interpolated_changed();

	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_physics_interpolated(p_interpolated);
	}
	data.blocked--;
}

void Node::_propagate_physics_interpolation_reset_requested(bool p_requested) {
	if (is_physics_interpolated()) {
		data.physics_interpolation_reset_requested = p_requested;
	}
	data.blocked++;
	for (KeyValue<StringName, Node *> &K : data.children) {
		K.value->_propagate_physics_interpolation_reset_requested(p_requested);
	}
	data.blocked--;
}

void Node::set_physics_interpolation_mode(PhysicsInterpolationMode p_mode) {
	if (data.physics_interpolation_mode == p_mode) {
		return;
	}
	data.physics_interpolation_mode = p_mode;

	bool interpolate = true;
	switch (p_mode) {
		case PHYSICS_INTERPOLATION_MODE_INHERIT:
			if (is_inside_tree() && data.parent) {
				interpolate = data.parent->is_physics_interpolated();
			}
			break;
		case PHYSICS_INTERPOLATION_MODE_OFF:
			interpolate = false;
			break;
		case PHYSICS_INTERPOLATION_MODE_ON:
			interpolate = true;
			break;
	}
	_propagate_physics_interpolated(interpolate);

	if (is_inside_tree() && is_physics_interpolated()) {
		propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	}
}

bool Node::is_physics_interpolated_and_enabled() const {
	return is_inside_tree() && data.tree->is_physics_interpolation_enabled() && is_physics_interpolated();
}

void Node::reset_physics_interpolation() {
	if (!is_inside_tree()) {
		return;
	}
	propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	_propagate_physics_interpolation_reset_requested(false);
}

/* Auto-translation and translation domain. */

void Node::set_auto_translate_mode(AutoTranslateMode p_mode) {
	if (data.auto_translate_mode == p_mode) {
		return;
	}
	if (p_mode == AUTO_TRANSLATE_MODE_INHERIT && data.inside_tree && !data.parent) {
		ERR_FAIL_MSG("The root node can't be set to Inherit auto translate mode.");
	}
	data.auto_translate_mode = p_mode;
	data.is_auto_translating = p_mode != AUTO_TRANSLATE_MODE_DISABLED;
	data.is_auto_translate_dirty = true;
	propagate_notification(NOTIFICATION_TRANSLATION_CHANGED);
}

bool Node::can_auto_translate() const {
	if (!data.is_auto_translate_dirty || data.auto_translate_mode != AUTO_TRANSLATE_MODE_INHERIT) {
		return data.is_auto_translating;
	}
	data.is_auto_translate_dirty = false;
	// The nearest ancestor with a mode of its own decides; with none the cached value stays.
	for (const Node *parent = data.parent; parent; parent = parent->data.parent) {
		if (parent->data.auto_translate_mode != AUTO_TRANSLATE_MODE_INHERIT) {
			data.is_auto_translating = parent->data.auto_translate_mode == AUTO_TRANSLATE_MODE_ALWAYS;
			break;
		}
	}
	return data.is_auto_translating;
}

StringName Node::get_translation_domain() const {
	if (data.is_translation_domain_inherited && data.is_translation_domain_dirty) {
		const StringName inherited = data.parent ? data.parent->get_translation_domain() : StringName();
		const_cast<Node *>(this)->Object::set_translation_domain(inherited);
		data.is_translation_domain_dirty = false;
	}
	return Object::get_translation_domain();
}

void Node::set_translation_domain(const StringName &p_domain) {
	if (!data.is_translation_domain_inherited && Object::get_translation_domain() == p_domain) {
		return;
	}
	Object::set_translation_domain(p_domain);
	data.is_translation_domain_inherited = false;
	data.is_translation_domain_dirty = false;
	_propagate_translation_domain_dirty();
}

void Node::set_translation_domain_inherited() {
	if (data.is_translation_domain_inherited) {
		return;
	}
	data.is_translation_domain_inherited = true;
	data.is_translation_domain_dirty = true;
	_propagate_translation_domain_dirty();
}

void Node::_propagate_translation_domain_dirty() {
	// Descendants hear of the change before their ancestors.
	for (KeyValue<StringName, Node *> &K : data.children) {
		Node *child = K.value;
		if (child->data.is_translation_domain_inherited) {
			child->data.is_translation_domain_dirty = true;
			child->_propagate_translation_domain_dirty();
		}
	}
	notification(NOTIFICATION_TRANSLATION_CHANGED);
}
