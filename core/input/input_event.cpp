#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

MouseButtonMask mouse_button_to_mask(MouseButton p_button) {
	ERR_FAIL_COND_V(p_button == MouseButton::NONE, MouseButtonMask::NONE);
	const int64_t bit = int64_t(p_button) - 1;
	if (bit < 0 || bit > 63) {
		return MouseButtonMask::NONE;
	}
	return MouseButtonMask(int64_t(uint64_t(1) << bit));
}

// ---- InputEvent ----

void InputEvent::set_device(int p_device) {
	device = p_device;
	emit_changed();
}

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
	return InputMap::get_singleton()->event_is_action(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match);
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
	bool pressed_state = false;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state);
	return valid && pressed_state && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
	bool pressed_state = false;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state);
	return valid && !pressed_state;
}

float InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	float strength = 0.0f;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, &strength);
	return valid ? strength : 0.0f;
}

float InputEvent::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	float raw_strength = 0.0f;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, nullptr, &raw_strength);
	return valid ? raw_strength : 0.0f;
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	return Ref<InputEvent>(const_cast<InputEvent *>(this));
}

void InputEvent::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_device", "device"), &InputEvent::set_device);
	ClassDB::bind_method(D_METHOD("get_device"), &InputEvent::get_device);
	ClassDB::bind_method(D_METHOD("is_action", "action", "exact_match"), &InputEvent::is_action, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_pressed", "action", "allow_echo", "exact_match"), &InputEvent::is_action_pressed, DEFVAL(false), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_released", "action", "exact_match"), &InputEvent::is_action_released, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_strength", "action", "exact_match"), &InputEvent::get_action_strength, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_canceled"), &InputEvent::is_canceled);
	ClassDB::bind_method(D_METHOD("is_pressed"), &InputEvent::is_pressed);
	ClassDB::bind_method(D_METHOD("is_released"), &InputEvent::is_released);
	ClassDB::bind_method(D_METHOD("is_echo"), &InputEvent::is_echo);
	ClassDB::bind_method(D_METHOD("as_text"), &InputEvent::as_text);
	ClassDB::bind_method(D_METHOD("is_match", "event", "exact_match"), &InputEvent::is_match, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_action_type"), &InputEvent::is_action_type);
	ClassDB::bind_method(D_METHOD("accumulate", "with_event"), &InputEvent::accumulate);
	ClassDB::bind_method(D_METHOD("xformed_by", "xform", "local_ofs"), &InputEvent::xformed_by, DEFVAL(Vector2()));

	ADD_PROPERTY(PropertyInfo(Variant::INT, "device"), "set_device", "get_device");

	BIND_CONSTANT(DEVICE_ID_EMULATION);
}

// ---- InputEventFromWindow ----

void InputEventFromWindow::set_window_id(int64_t p_id) {
	window_id = p_id;
	emit_changed();
}

void InputEventFromWindow::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_window_id", "id"), &InputEventFromWindow::set_window_id);
	ClassDB::bind_method(D_METHOD("get_window_id"), &InputEventFromWindow::get_window_id);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "window_id"), "set_window_id", "get_window_id");
}

// ---- InputEventWithModifiers ----

bool InputEventWithModifiers::is_apple_platform() {
	// Without an OS (a tool that makes events alone) the answer is this run-time's platform.
	OS *os = OS::get_singleton();
	if (!os) {
		return true;
	}
	return os->has_feature("macos") || os->has_feature("web_macos") || os->has_feature("web_ios");
}

void InputEventWithModifiers::set_command_or_control_autoremap(bool p_enabled) {
	command_or_control_autoremap = p_enabled;
	if (p_enabled) {
		const bool apple = is_apple_platform();
		meta_pressed = apple;
		ctrl_pressed = !apple;
	} else {
		ctrl_pressed = false;
		meta_pressed = false;
	}
	emit_changed();
}

bool InputEventWithModifiers::is_command_or_control_pressed() const {
	return is_apple_platform() ? meta_pressed : ctrl_pressed;
}

void InputEventWithModifiers::set_shift_pressed(bool p_pressed) {
	shift_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_alt_pressed(bool p_pressed) {
	alt_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_ctrl_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Control directly!");
	ctrl_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_meta_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	meta_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_modifiers_from_event(const InputEventWithModifiers *p_event) {
	set_alt_pressed(p_event->is_alt_pressed());
	set_shift_pressed(p_event->is_shift_pressed());
	set_ctrl_pressed(p_event->is_ctrl_pressed());
	set_meta_pressed(p_event->is_meta_pressed());
}

BitField<KeyModifierMask> InputEventWithModifiers::get_modifiers_mask() const {
	BitField<KeyModifierMask> mask;
	if (ctrl_pressed) {
		mask.set_flag(KeyModifierMask::CTRL);
	}
	if (shift_pressed) {
		mask.set_flag(KeyModifierMask::SHIFT);
	}
	if (alt_pressed) {
		mask.set_flag(KeyModifierMask::ALT);
	}
	if (meta_pressed) {
		mask.set_flag(KeyModifierMask::META);
	}
	if (command_or_control_autoremap) {
		mask.set_flag(is_apple_platform() ? KeyModifierMask::META : KeyModifierMask::CTRL);
	}
	return mask;
}

String InputEventWithModifiers::as_text() const {
	Vector<String> names;
	if (ctrl_pressed) {
		names.push_back(find_keycode_name(Key::CTRL));
	}
	if (shift_pressed) {
		names.push_back(find_keycode_name(Key::SHIFT));
	}
	if (alt_pressed) {
		names.push_back(find_keycode_name(Key::ALT));
	}
	if (meta_pressed) {
		names.push_back(find_keycode_name(Key::META));
	}
	return String("+").join(names);
}

bool InputEventWithModifiers::_modifiers_match(const InputEventWithModifiers *p_incoming, bool p_exact_match) const {
	const int64_t stored_mask = get_modifiers_mask();
	const int64_t incoming_mask = p_incoming->get_modifiers_mask();
	if (p_incoming->is_pressed() && (stored_mask & incoming_mask) != stored_mask) {
		return false;
	}
	return !p_exact_match || stored_mask == incoming_mask;
}

void InputEventWithModifiers::_validate_property(PropertyInfo &p_property) const {
	// A stored event holds either the autoremap flag or the two raw modifiers it decides, never both.
	if (command_or_control_autoremap) {
		if (p_property.name == "meta_pressed" || p_property.name == "ctrl_pressed") {
			p_property.usage ^= PROPERTY_USAGE_STORAGE;
		}
	} else if (p_property.name == "command_or_control_autoremap") {
		p_property.usage ^= PROPERTY_USAGE_STORAGE;
	}
}

void InputEventWithModifiers::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_command_or_control_autoremap", "enable"), &InputEventWithModifiers::set_command_or_control_autoremap);
	ClassDB::bind_method(D_METHOD("is_command_or_control_autoremap"), &InputEventWithModifiers::is_command_or_control_autoremap);
	ClassDB::bind_method(D_METHOD("is_command_or_control_pressed"), &InputEventWithModifiers::is_command_or_control_pressed);
	ClassDB::bind_method(D_METHOD("set_alt_pressed", "pressed"), &InputEventWithModifiers::set_alt_pressed);
	ClassDB::bind_method(D_METHOD("is_alt_pressed"), &InputEventWithModifiers::is_alt_pressed);
	ClassDB::bind_method(D_METHOD("set_shift_pressed", "pressed"), &InputEventWithModifiers::set_shift_pressed);
	ClassDB::bind_method(D_METHOD("is_shift_pressed"), &InputEventWithModifiers::is_shift_pressed);
	ClassDB::bind_method(D_METHOD("set_ctrl_pressed", "pressed"), &InputEventWithModifiers::set_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("is_ctrl_pressed"), &InputEventWithModifiers::is_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("set_meta_pressed", "pressed"), &InputEventWithModifiers::set_meta_pressed);
	ClassDB::bind_method(D_METHOD("is_meta_pressed"), &InputEventWithModifiers::is_meta_pressed);
	ClassDB::bind_method(D_METHOD("get_modifiers_mask"), &InputEventWithModifiers::get_modifiers_mask);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "command_or_control_autoremap"), "set_command_or_control_autoremap", "is_command_or_control_autoremap");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "alt_pressed"), "set_alt_pressed", "is_alt_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "shift_pressed"), "set_shift_pressed", "is_shift_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "ctrl_pressed"), "set_ctrl_pressed", "is_ctrl_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "meta_pressed"), "set_meta_pressed", "is_meta_pressed");
}

// ---- InputEventKey ----

void InputEventKey::set_pressed(bool p_pressed) {
	pressed = p_pressed;
	emit_changed();
}

void InputEventKey::set_keycode(Key p_keycode) {
	keycode = p_keycode;
	emit_changed();
}

void InputEventKey::set_physical_keycode(Key p_keycode) {
	physical_keycode = p_keycode;
	emit_changed();
}

void InputEventKey::set_key_label(Key p_key_label) {
	key_label = p_key_label;
	emit_changed();
}

void InputEventKey::set_unicode(char32_t p_unicode) {
	unicode = p_unicode;
	emit_changed();
}

void InputEventKey::set_location(KeyLocation p_location) {
	location = p_location;
	emit_changed();
}

void InputEventKey::set_echo(bool p_enable) {
	echo = p_enable;
	emit_changed();
}

Key InputEventKey::get_keycode_with_modifiers() const {
	return Key(uint32_t(keycode) | uint32_t(int64_t(get_modifiers_mask())));
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
	return Key(uint32_t(physical_keycode) | uint32_t(int64_t(get_modifiers_mask())));
}

Key InputEventKey::get_key_label_with_modifiers() const {
	return Key(uint32_t(key_label) | uint32_t(int64_t(get_modifiers_mask())));
}

String InputEventKey::_with_modifiers(const String &p_key_text) const {
	if (p_key_text.is_empty()) {
		return p_key_text;
	}
	const String mods = InputEventWithModifiers::as_text();
	return mods.is_empty() ? p_key_text : mods + "+" + p_key_text;
}

String InputEventKey::_field_text(Key p_field) const {
	const String key_text = p_field != Key::NONE ? keycode_get_string(p_field) : "(" + RTR("Unset") + ")";
	return _with_modifiers(key_text);
}

String InputEventKey::as_text_physical_keycode() const {
	return _field_text(physical_keycode);
}

String InputEventKey::as_text_keycode() const {
	return _field_text(keycode);
}

String InputEventKey::as_text_key_label() const {
	return _field_text(key_label);
}

String InputEventKey::as_text_location() const {
	switch (location) {
		case KeyLocation::LEFT:
			return "left";
		case KeyLocation::RIGHT:
			return "right";
		default:
			return String();
	}
}

String InputEventKey::as_text() const {
	String key_text;
	if (keycode != Key::NONE) {
		key_text = keycode_get_string(keycode);
	} else if (physical_keycode != Key::NONE) {
		key_text = keycode_get_string(physical_keycode) + " (" + RTR("Physical") + ")";
	} else if (key_label != Key::NONE) {
		key_text = keycode_get_string(key_label) + " (Unicode)";
	} else {
		key_text = "(" + RTR("Unset") + ")";
	}
	return _with_modifiers(key_text);
}

String InputEventKey::to_string() {
	const String p = is_pressed() ? "true" : "false";
	const String e = is_echo() ? "true" : "false";

	String kc;
	bool physical = false;
	if (keycode != Key::NONE) {
		kc = itos(int64_t(keycode)) + " (" + keycode_get_string(keycode) + ")";
	} else if (physical_keycode != Key::NONE) {
		kc = itos(int64_t(physical_keycode)) + " (" + keycode_get_string(physical_keycode) + ")";
		physical = true;
	} else if (unicode != 0) {
		kc = "U+" + String::num_uint64(unicode, 16) + " (" + String::chr(char32_t(unicode)) + ")";
	} else {
		kc = "(" + RTR("Unset") + ")";
	}

	String mods = InputEventWithModifiers::as_text();
	mods = mods.is_empty() ? String("none") : mods;

	String loc = as_text_location();
	loc = loc.is_empty() ? String("unspecified") : loc;

	return vformat("InputEventKey: keycode=%s, mods=%s, physical=%s, location=%s, pressed=%s, echo=%s", kc, mods, physical ? "true" : "false", loc, p, e);
}

Ref<InputEventKey> InputEventKey::create_reference(Key p_keycode_with_modifier_masks, bool p_physical) {
	Ref<InputEventKey> ie;
	ie.instantiate();
	const uint32_t value = uint32_t(p_keycode_with_modifier_masks);
	const Key code = Key(value & uint32_t(KeyModifierMask::CODE_MASK));
	if (p_physical) {
		ie->set_physical_keycode(code);
	} else {
		ie->set_keycode(code);
	}
	const uint32_t c = uint32_t(code);
	if (c < 0xD800 || (c >= 0xE000 && c < 0x110000)) {
		ie->set_unicode(char32_t(c));
	}
	if (value & uint32_t(KeyModifierMask::SHIFT)) {
		ie->set_shift_pressed(true);
	}
	if (value & uint32_t(KeyModifierMask::ALT)) {
		ie->set_alt_pressed(true);
	}
	if (value & uint32_t(KeyModifierMask::CMD_OR_CTRL)) {
		ie->set_command_or_control_autoremap(true);
		if (value & (uint32_t(KeyModifierMask::CTRL) | uint32_t(KeyModifierMask::META))) {
			WARN_PRINT("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
		}
	} else {
		if (value & uint32_t(KeyModifierMask::CTRL)) {
			ie->set_ctrl_pressed(true);
		}
		if (value & uint32_t(KeyModifierMask::META)) {
			ie->set_meta_pressed(true);
		}
	}
	return ie;
}

bool InputEventKey::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
	if (!key) {
		return false;
	}

	bool match;
	if (keycode != Key::NONE) {
		match = keycode == key->keycode;
	} else if (physical_keycode != Key::NONE) {
		match = physical_keycode == key->physical_keycode;
		if (location != KeyLocation::UNSPECIFIED) {
			match &= location == key->location;
		}
	} else if (key_label != Key::NONE) {
		match = key_label == key->key_label;
	} else {
		match = false;
	}

	match = match && _modifiers_match(key, p_exact_match);
	if (match) {
		const bool key_pressed = key->is_pressed();
		if (r_pressed) {
			*r_pressed = key_pressed;
		}
		const float strength = key_pressed ? 1.0f : 0.0f;
		if (r_strength) {
			*r_strength = strength;
		}
		if (r_raw_strength) {
			*r_raw_strength = strength;
		}
	}
	return match;
}

bool InputEventKey::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
	if (!key) {
		return false;
	}
	bool match;
	if (keycode != Key::NONE) {
		match = keycode == key->keycode;
	} else if (physical_keycode != Key::NONE) {
		if (location != KeyLocation::UNSPECIFIED && location != key->location) {
			return false;
		}
		match = physical_keycode == key->physical_keycode;
	} else if (key_label != Key::NONE) {
		match = key_label == key->key_label;
	} else {
		return false;
	}
	return match && (!p_exact_match || int64_t(get_modifiers_mask()) == int64_t(key->get_modifiers_mask()));
}

void InputEventKey::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventKey::set_pressed);
	ClassDB::bind_method(D_METHOD("set_keycode", "keycode"), &InputEventKey::set_keycode);
	ClassDB::bind_method(D_METHOD("get_keycode"), &InputEventKey::get_keycode);
	ClassDB::bind_method(D_METHOD("set_physical_keycode", "physical_keycode"), &InputEventKey::set_physical_keycode);
	ClassDB::bind_method(D_METHOD("get_physical_keycode"), &InputEventKey::get_physical_keycode);
	ClassDB::bind_method(D_METHOD("set_key_label", "key_label"), &InputEventKey::set_key_label);
	ClassDB::bind_method(D_METHOD("get_key_label"), &InputEventKey::get_key_label);
	ClassDB::bind_method(D_METHOD("set_unicode", "unicode"), &InputEventKey::set_unicode);
	ClassDB::bind_method(D_METHOD("get_unicode"), &InputEventKey::get_unicode);
	ClassDB::bind_method(D_METHOD("set_location", "location"), &InputEventKey::set_location);
	ClassDB::bind_method(D_METHOD("get_location"), &InputEventKey::get_location);
	ClassDB::bind_method(D_METHOD("set_echo", "echo"), &InputEventKey::set_echo);
	ClassDB::bind_method(D_METHOD("get_keycode_with_modifiers"), &InputEventKey::get_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_physical_keycode_with_modifiers"), &InputEventKey::get_physical_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_key_label_with_modifiers"), &InputEventKey::get_key_label_with_modifiers);
	ClassDB::bind_method(D_METHOD("as_text_keycode"), &InputEventKey::as_text_keycode);
	ClassDB::bind_method(D_METHOD("as_text_physical_keycode"), &InputEventKey::as_text_physical_keycode);
	ClassDB::bind_method(D_METHOD("as_text_key_label"), &InputEventKey::as_text_key_label);
	ClassDB::bind_method(D_METHOD("as_text_location"), &InputEventKey::as_text_location);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "keycode"), "set_keycode", "get_keycode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "physical_keycode"), "set_physical_keycode", "get_physical_keycode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "key_label"), "set_key_label", "get_key_label");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "unicode"), "set_unicode", "get_unicode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "location", PROPERTY_HINT_ENUM, "Unspecified,Left,Right"), "set_location", "get_location");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "echo"), "set_echo", "is_echo");
}
