#include "scene/animation/tween.h"

#include "scene/main/node.h"

Tween::Tween() {
	ERR_PRINT("Tween can't be created directly. Use create_tween() method.");
}

Tween::Tween(SceneTree *p_parent_tree) {
	tree = p_parent_tree;
	valid = true;
}

Ref<Tween> Tween::bind_node(const Node *p_node) {
	ERR_FAIL_NULL_V(p_node, this);
	bound_node = p_node->get_instance_id();
	is_bound = true;
	return this;
}

Node *Tween::get_bound_node() const {
	if (!is_bound) {
		return nullptr;
	}
	return Object::cast_to<Node>(ObjectDB::get_instance(bound_node));
}

Ref<Tween> Tween::set_process_mode(TweenProcessMode p_mode) {
	process_mode = p_mode;
	return this;
}

Ref<Tween> Tween::set_pause_mode(TweenPauseMode p_mode) {
	pause_mode = p_mode;
	return this;
}

Ref<Tween> Tween::set_ignore_time_scale(bool p_ignore) {
	ignore_time_scale = p_ignore;
	return this;
}

void Tween::kill() {
	running = false;
	dead = true;
}

void Tween::clear() {
	valid = false;
}

bool Tween::step(double p_delta) {
	if (dead) {
		return false;
	}
	if (is_bound) {
		Node *node = get_bound_node();
		if (!node) {
			return false; // The node was freed.
		}
		if (!node->is_inside_tree()) {
			return true;
		}
	}
	if (!running) {
		return true;
	}
	if (!started) {
		// No tweener exists to start.
		String tween_id;
		Node *node = get_bound_node();
		if (node) {
			tween_id = vformat("Tween (bound to %s)", node->is_inside_tree() ? String(node->get_path()) : String(node->get_name()));
		} else {
			tween_id = to_string();
		}
		ERR_FAIL_V_MSG(false, tween_id + ": started with no Tweeners.");
	}
	return true;
}

bool Tween::can_process(bool p_tree_paused) const {
	if (is_bound && pause_mode == TWEEN_PAUSE_BOUND) {
		if (Node *node = get_bound_node()) {
			return node->is_inside_tree() && node->can_process();
		}
	}
	return !p_tree_paused || pause_mode == TWEEN_PAUSE_PROCESS;
}

String Tween::to_string() {
	String ret = Object::to_string();
	if (Node *node = get_bound_node()) {
		ret += vformat(" (bound to %s)", node->get_name());
	}
	return ret;
}

void Tween::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind_node", "node"), &Tween::bind_node);
	ClassDB::bind_method(D_METHOD("set_process_mode", "mode"), &Tween::set_process_mode);
	ClassDB::bind_method(D_METHOD("set_pause_mode", "mode"), &Tween::set_pause_mode);
	ClassDB::bind_method(D_METHOD("set_ignore_time_scale", "ignore"), &Tween::set_ignore_time_scale, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_running"), &Tween::is_running);
	ClassDB::bind_method(D_METHOD("is_valid"), &Tween::is_valid);
	ClassDB::bind_method(D_METHOD("kill"), &Tween::kill);

	BIND_ENUM_CONSTANT(TWEEN_PROCESS_PHYSICS);
	BIND_ENUM_CONSTANT(TWEEN_PROCESS_IDLE);
	BIND_ENUM_CONSTANT(TWEEN_PAUSE_BOUND);
	BIND_ENUM_CONSTANT(TWEEN_PAUSE_STOP);
	BIND_ENUM_CONSTANT(TWEEN_PAUSE_PROCESS);
}
