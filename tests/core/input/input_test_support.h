#pragma once

// Helpers shared by the input tests: an action map that lives for one test, and short builders of
// the events the tests feed it.

#include "core/input/input_event.h"
#include "core/input/input_map.h"

#include "tests/test_os.h"

#include <string>

namespace input_test {

inline std::string s(const String &p_text) {
	return p_text.utf8().get_data();
}

// An OS (for the platform feature and the clock) and the action map singleton for one test.
struct MapScope {
	TestOS os;
	InputMap *map = memnew(InputMap);
	~MapScope() { memdelete(map); }
};

inline Ref<InputEventKey> key(Key p_keycode, bool p_pressed = true, KeyModifierMask p_mods = KeyModifierMask(0)) {
	Ref<InputEventKey> k = InputEventKey::create_reference(p_keycode | p_mods);
	k->set_pressed(p_pressed);
	return k;
}

inline Ref<InputEventMouseButton> mouse_button(MouseButton p_button, bool p_pressed = true) {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(p_button);
	mb->set_pressed(p_pressed);
	return mb;
}

inline Ref<InputEventJoypadMotion> joy_motion(JoyAxis p_axis, float p_value, int p_device = 0) {
	Ref<InputEventJoypadMotion> jm = InputEventJoypadMotion::create_reference(p_axis, p_value);
	jm->set_device(p_device);
	return jm;
}

inline Ref<InputEventJoypadButton> joy_button(JoyButton p_button, bool p_pressed, int p_device = 0) {
	Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(p_button);
	jb->set_pressed(p_pressed);
	jb->set_device(p_device);
	return jb;
}

inline Ref<InputEventAction> action_event(const char *p_action, bool p_pressed, float p_strength = 1.0f) {
	Ref<InputEventAction> a;
	a.instantiate();
	a->set_action(p_action);
	a->set_pressed(p_pressed);
	a->set_strength(p_strength);
	return a;
}

} // namespace input_test
