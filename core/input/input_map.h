#pragma once

// InputMap: the process-wide table of named actions. Each action has a dead zone and an ordered list
// of the events that trigger it; the map answers whether an incoming event belongs to an action and,
// if so, how pressed and how strongly (through the stored event's `action_match`).
//
// Actions keep their insertion order, which is the order `Input` walks them in. Action ids come from
// one counter that is never reset, not even by a reload from the settings. Adding, finding and
// erasing an action's events compare exactly (modifiers included), and every lookup skips stored
// events bound to another device while still counting them, so event indices are positions in the
// action's list.
//
// The built-in "ui_" actions (input_map_builtins.cpp) become default settings when the settings store
// is made; `load_from_project_settings` then creates the actions from the settings. The map has no
// lock: callers keep changes on the main thread, and `Input` reads it under its own lock.

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

class InputMap : public Object {
	OVCLASS(InputMap, Object);

public:
	struct Action {
		int id = 0;
		float deadzone = 0.2f;
		List<Ref<InputEvent>> inputs;
	};

	static constexpr int ALL_DEVICES = -1;
	static constexpr float DEFAULT_DEADZONE = 0.2f;
	// The dead zone every built-in action is declared with in the settings.
	static constexpr float DEFAULT_TOGGLE_DEADZONE = 0.5f;

private:
	static inline InputMap *singleton = nullptr;
	static inline int last_id = 1;

	mutable HashMap<StringName, Action> input_map;
	HashMap<String, List<Ref<InputEvent>>> default_builtin_cache;

	List<Ref<InputEvent>>::Element *_find_event(Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	TypedArray<InputEvent> _action_get_events(const StringName &p_action);
	TypedArray<StringName> _get_actions();

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static InputMap *get_singleton() { return singleton; }

	bool has_action(const StringName &p_action) const;
	List<StringName> get_actions() const;
	void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
	void erase_action(const StringName &p_action);

	float action_get_deadzone(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);

	// The action's events, or null for a missing action (no report).
	const List<Ref<InputEvent>> *action_get_events(const StringName &p_action);
	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	int event_get_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	const HashMap<StringName, Action> &get_action_map() const { return input_map; }
	// The missing-action message, with the closest action name when one is similar enough.
	String suggest_actions(const StringName &p_action) const;

	void load_from_project_settings();
	// The built-in "ui_" table, made on the first call.
	const HashMap<String, List<Ref<InputEvent>>> &get_builtins();

	InputMap();
	~InputMap();
};
