#pragma once

// Tween: a lightweight animation that the scene tree steps every process or physics frame.
//
// This is the base the scene tree drives: the tree creates a tween, keeps it in its list, asks
// `can_process` and steps it with the frame's delta (the unscaled one when the tween ignores the
// time scale), and clears and drops it once `step` answers false. A tween may be bound to a node,
// whose life and pause rules it then follows. The steps that animate values (tweeners) build on it;
// a tween holds none yet, so its first step reports that it started empty and ends it.

#include "core/object/ref_counted.h"

class Node;
class SceneTree;

class Tween : public RefCounted {
	OVCLASS(Tween, RefCounted);

public:
	enum TweenProcessMode {
		TWEEN_PROCESS_PHYSICS,
		TWEEN_PROCESS_IDLE,
	};

	enum TweenPauseMode {
		TWEEN_PAUSE_BOUND,
		TWEEN_PAUSE_STOP,
		TWEEN_PAUSE_PROCESS,
	};

private:
	TweenProcessMode process_mode = TWEEN_PROCESS_IDLE;
	TweenPauseMode pause_mode = TWEEN_PAUSE_BOUND;
	ObjectID bound_node;
	SceneTree *tree = nullptr;
	bool ignore_time_scale = false;
	bool is_bound = false;
	bool started = false;
	bool running = true;
	bool dead = false;
	bool valid = false;

protected:
	static void _bind_methods();

public:
	Ref<Tween> bind_node(const Node *p_node);
	Node *get_bound_node() const;
	Ref<Tween> set_process_mode(TweenProcessMode p_mode);
	TweenProcessMode get_process_mode() const { return process_mode; }
	Ref<Tween> set_pause_mode(TweenPauseMode p_mode);
	TweenPauseMode get_pause_mode() const { return pause_mode; }
	Ref<Tween> set_ignore_time_scale(bool p_ignore = true);
	bool is_ignoring_time_scale() const { return ignore_time_scale; }

	void kill();
	bool is_running() const { return running; }
	bool is_valid() const { return valid; }
	// Invalidates the tween and drops its steps; the tree does it when it lets go of the tween.
	void clear();

	// True while the tree should keep stepping the tween.
	bool step(double p_delta);
	bool can_process(bool p_tree_paused) const;

	virtual String to_string() override;

	Tween();
	Tween(SceneTree *p_parent_tree);
};

VARIANT_ENUM_CAST(Tween::TweenProcessMode);
VARIANT_ENUM_CAST(Tween::TweenPauseMode);
