#pragma once

// The names the scene classes emit, call and look up again and again (signals, callbacks, groups).
// Each is made on first use (names exist only after start-up) and kept for the rest of the process as
// a static name, so building a name never costs a table lookup on a hot path and the exit report does
// not count these as leaked.

#include "core/string/string_name.h"

#define SCENE_STRING_NAME(m_name)                    \
	static const StringName &m_name() {              \
		static const StringName name(#m_name, true); \
		return name;                                 \
	}

struct SceneStringNames {
	SCENE_STRING_NAME(ready)
	SCENE_STRING_NAME(renamed)
	SCENE_STRING_NAME(tree_entered)
	SCENE_STRING_NAME(tree_exiting)
	SCENE_STRING_NAME(tree_exited)
	SCENE_STRING_NAME(child_entered_tree)
	SCENE_STRING_NAME(child_exiting_tree)
	SCENE_STRING_NAME(child_order_changed)
	SCENE_STRING_NAME(replacing_by)
	SCENE_STRING_NAME(editor_description_changed)
	SCENE_STRING_NAME(editor_state_changed)
	SCENE_STRING_NAME(timeout)
	SCENE_STRING_NAME(physics_frame)
	SCENE_STRING_NAME(process_frame)
	SCENE_STRING_NAME(close_requested)
	SCENE_STRING_NAME(go_back_requested)
	SCENE_STRING_NAME(focus_entered)
	SCENE_STRING_NAME(_process_picking)
	SCENE_STRING_NAME(_picking_viewports)
	SCENE_STRING_NAME(pressed)
	SCENE_STRING_NAME(_shader_overrides_group_)
	SCENE_STRING_NAME(_shader_overrides_group_active_)

	static const StringName &dot() {
		static const StringName name(".", true);
		return name;
	}
	static const StringName &dot_dot() {
		static const StringName name("..", true);
		return name;
	}
};

#undef SCENE_STRING_NAME
