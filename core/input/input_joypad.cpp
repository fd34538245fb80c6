#include "core/input/input.h"

#include "core/input/default_controller_mappings.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

// Joypads: device records, the mapping database and the translation of raw buttons and axes into
// standard joypad events, plus vibration requests that the driver polls.

namespace {

const char *const joy_button_mapping_names[(size_t)JoyButton::SDL_MAX] = {
	"a",
	"b",
	"x",
	"y",
	"back",
	"guide",
	"start",
	"leftstick",
	"rightstick",
	"leftshoulder",
	"rightshoulder",
	"dpup",
	"dpdown",
	"dpleft",
	"dpright",
	"misc1",
	"paddle1",
	"paddle2",
	"paddle3",
	"paddle4",
	"touchpad",
};

const char *const joy_axis_mapping_names[(size_t)JoyAxis::SDL_MAX] = {
	"leftx",
	"lefty",
	"rightx",
	"righty",
	"lefttrigger",
	"righttrigger",
};

JoyButton joy_button_from_mapping_name(const String &p_name) {
	for (int i = 0; i < (int)JoyButton::SDL_MAX; i++) {
		if (p_name == joy_button_mapping_names[i]) {
			return JoyButton(i);
		}
	}
	return JoyButton::INVALID;
}

JoyAxis joy_axis_from_mapping_name(const String &p_name) {
	for (int i = 0; i < (int)JoyAxis::SDL_MAX; i++) {
		if (p_name == joy_axis_mapping_names[i]) {
			return JoyAxis(i);
		}
	}
	return JoyAxis::INVALID;
}

uint64_t joypad_ticks_usec() {
	OS *os = OS::get_singleton();
	return os ? os->get_ticks_usec() : 0;
}

} // namespace

// ---- Mapping strings ----

void Input::parse_mapping(const String &p_mapping) {
	InputLock lock(this);
	JoyDeviceMapping mapping;

	const Vector<String> entry = p_mapping.split(",");
	if (entry.size() < 2) {
		return;
	}

	mapping.uid = entry[0];
	mapping.name = entry[1];

	for (int idx = 2; idx < entry.size(); idx++) {
		if (entry[idx].is_empty()) {
			continue;
		}

		String output = entry[idx].get_slicec(':', 0).replace(" ", "");
		String input = entry[idx].get_slicec(':', 1).replace(" ", "");
		if (output.length() < 1 || input.length() < 2) {
			continue;
		}
		if (output == "platform" || output == "hint") {
			continue;
		}

		JoyAxisRange output_range = FULL_AXIS;
		if (output[0] == '+' || output[0] == '-') {
			ERR_CONTINUE_MSG(output.length() < 2, vformat("Invalid output entry \"%s\" in mapping:\n%s", entry[idx], p_mapping));
			if (output[0] == '+') {
				output_range = POSITIVE_HALF_AXIS;
			} else {
				output_range = NEGATIVE_HALF_AXIS;
			}
			output = output.substr(1);
		}

		JoyAxisRange input_range = FULL_AXIS;
		if (input[0] == '+') {
			input_range = POSITIVE_HALF_AXIS;
			input = input.substr(1);
		} else if (input[0] == '-') {
			input_range = NEGATIVE_HALF_AXIS;
			input = input.substr(1);
		}
		bool invert_axis = false;
		if (!input.is_empty() && input[input.length() - 1] == '~') {
			invert_axis = true;
			input = input.left(-1);
		}

		const JoyButton output_button = joy_button_from_mapping_name(output);
		const JoyAxis output_axis = joy_axis_from_mapping_name(output);
		if (output_button == JoyButton::INVALID && output_axis == JoyAxis::INVALID) {
			print_verbose(vformat("Unrecognized output string \"%s\" in mapping:\n%s", output, p_mapping));
			continue;
		}
		ERR_CONTINUE_MSG(output_button != JoyButton::INVALID && output_axis != JoyAxis::INVALID,
				vformat("Output string \"%s\" matched both button and axis in mapping:\n%s", output, p_mapping));

		JoyBinding binding;
		if (output_button != JoyButton::INVALID) {
			binding.outputType = TYPE_BUTTON;
			binding.output.button = output_button;
		} else {
			binding.outputType = TYPE_AXIS;
			binding.output.axis.axis = output_axis;
			binding.output.axis.range = output_range;
		}

		const char32_t kind = input.is_empty() ? 0 : input[0];
		switch (kind) {
			case 'b':
				binding.inputType = TYPE_BUTTON;
				binding.input.button = JoyButton(input.substr(1).to_int());
				break;
			case 'a':
				binding.inputType = TYPE_AXIS;
				binding.input.axis.axis = JoyAxis(input.substr(1).to_int());
				binding.input.axis.range = input_range;
				binding.input.axis.invert = invert_axis;
				break;
			case 'h':
				ERR_CONTINUE_MSG(input.length() != 4 || input[2] != '.', vformat("Invalid had input \"%s\" in mapping:\n%s", input, p_mapping));
				binding.inputType = TYPE_HAT;
				binding.input.hat.hat = input.substr(1, 1).to_int();
				binding.input.hat.hat_mask = input.substr(3).to_int();
				break;
			default:
				ERR_CONTINUE_MSG(true, vformat("Unrecognized input string \"%s\" in mapping:\n%s", input, p_mapping));
		}

		mapping.bindings.push_back(binding);
	}

	map_db.push_back(mapping);
}

void Input::_load_default_mappings() {
	for (int i = 0; DefaultControllerMappings::mappings[i]; i++) {
		parse_mapping(DefaultControllerMappings::mappings[i]);
	}
}

void Input::_read_joypad_environment() {
	OS *os = OS::get_singleton();
	if (!os) {
		return;
	}
	const String env_mapping = os->get_environment("SDL_GAMECONTROLLERCONFIG");
	if (!env_mapping.is_empty()) {
		const Vector<String> entries = env_mapping.split("\n");
		for (int i = 0; i < entries.size(); i++) {
			if (entries[i].is_empty()) {
				continue;
			}
			parse_mapping(entries[i]);
		}
	}

	const String env_ignore_devices = os->get_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES");
	if (!env_ignore_devices.is_empty()) {
		const Vector<String> entries = env_ignore_devices.split(",");
		for (int i = 0; i < entries.size(); i++) {
			const Vector<String> vid_pid = entries[i].split("/");
			if (vid_pid.size() < 2) {
				continue;
			}
			print_verbose(vformat("Device Ignored -- Vendor: %s Product: %s", vid_pid[0], vid_pid[1]));
			const uint16_t vid_unswapped = uint16_t(vid_pid[0].hex_to_int());
			const uint16_t pid_unswapped = uint16_t(vid_pid[1].hex_to_int());
			const uint16_t vid = uint16_t((vid_unswapped & 0xFF) << 8 | (vid_unswapped >> 8));
			const uint16_t pid = uint16_t((pid_unswapped & 0xFF) << 8 | (pid_unswapped >> 8));
			ignored_device_ids.insert(uint32_t(vid) << 16 | pid);
		}
	}
}

void Input::add_joy_mapping(const String &p_mapping, bool p_update_existing) {
	parse_mapping(p_mapping);
	if (p_update_existing) {
		const Vector<String> entry = p_mapping.split(",");
		const String uid = entry[0];
		for (KeyValue<int, Joypad> &E : joy_names) {
			Joypad &joy = E.value;
			if (joy.uid == uid) {
				_set_joypad_mapping(joy, map_db.size() - 1);
			}
		}
	}
}

void Input::remove_joy_mapping(const String &p_guid) {
	// Indices of the removed entries, in descending order.
	Vector<int> removed_idx;
	int min_removed_idx = -1;
	int max_removed_idx = -1;
	int fallback_mapping_offset = 0;

	for (int i = map_db.size() - 1; i >= 0; i--) {
		if (p_guid == map_db[i].uid) {
			map_db.remove_at(i);

			if (max_removed_idx == -1) {
				max_removed_idx = i;
			}
			min_removed_idx = i;
			removed_idx.push_back(i);

			if (i < fallback_mapping) {
				fallback_mapping_offset++;
			} else if (i == fallback_mapping) {
				fallback_mapping = -1;
				WARN_PRINT_ONCE(vformat("Removed fallback joypad input mapping \"%s\". This could lead to joypads not working as intended.", p_guid));
			}
		}
	}

	if (min_removed_idx == -1) {
		return;
	}

	if (fallback_mapping > 0) {
		fallback_mapping -= fallback_mapping_offset;
	}

	const int removed_idx_size = removed_idx.size();
	for (KeyValue<int, Joypad> &E : joy_names) {
		Joypad &joy = E.value;
		if (joy.mapping < min_removed_idx) {
			continue;
		}
		if (joy.mapping > max_removed_idx) {
			_set_joypad_mapping(joy, joy.mapping - removed_idx_size);
			continue;
		}
		// Between the lowest and the highest removed index: either removed itself, or shifted down by
		// the removed indices below it (the list runs from the highest down).
		for (int i = removed_idx_size - 1; i >= 0; i--) {
			if (joy.mapping == removed_idx[i]) {
				_set_joypad_mapping(joy, fallback_mapping);
				break;
			}
			if (joy.mapping < removed_idx[i]) {
				_set_joypad_mapping(joy, joy.mapping - (removed_idx_size - 1 - i));
				break;
			}
		}
	}
}

void Input::_set_joypad_mapping(Joypad &p_js, int p_map_index) {
	if (p_map_index != fallback_mapping && p_map_index >= 0 && p_map_index < map_db.size() && p_js.uid != "__XINPUT_DEVICE__") {
		p_js.name = map_db[p_map_index].name;
	}
	p_js.mapping = p_map_index;
}

const Input::JoyDeviceMapping *Input::_joypad_mapping(const Joypad &p_joy) const {
	if (p_joy.mapping < 0 || p_joy.mapping >= map_db.size()) {
		return nullptr;
	}
	return &map_db[p_joy.mapping];
}

// ---- Connections ----

void Input::joy_connection_changed(int p_idx, bool p_connected, const String &p_name, const String &p_guid, const Dictionary &p_joypad_info) {
	InputLock lock(this);

	Joypad js;
	js.name = p_connected ? p_name : "";
	js.uid = p_connected ? p_guid : "";
	js.info = p_connected ? p_joypad_info : Dictionary();

	if (p_connected) {
		String uidname = p_guid;
		if (p_guid.is_empty()) {
			// A driver that knows no GUID gets a stable one from the name's first 16 characters.
			const int uidlen = MIN(p_name.length(), 16);
			for (int i = 0; i < uidlen; i++) {
				uidname = uidname + String::num_uint64(uint8_t(p_name[i]), 16).lpad(2, "0");
			}
		}
		js.uid = uidname;
		js.connected = true;
		int mapping = fallback_mapping;
		for (int i = 0; i < map_db.size(); i++) {
			if (js.uid == map_db[i].uid) {
				mapping = i;
			}
		}
		_set_joypad_mapping(js, mapping);
	} else {
		js.connected = false;
		for (KeyValue<StringName, ActionState> &E : action_states) {
			if (E.value.device_states.erase(p_idx)) {
				_update_action_cache(E.key, E.value);
			}
		}
		for (int i = 0; i < (int)JoyButton::MAX; i++) {
			joy_buttons_pressed.erase(_joy_key(p_idx, i));
		}
		for (int i = 0; i < (int)JoyAxis::MAX; i++) {
			set_joy_axis(p_idx, (JoyAxis)i, 0.0f);
		}
	}
	joy_names[p_idx] = js;

	// The signal reaches its handlers through the message queue, never while the lock is held.
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue) {
		queue->push_call(get_instance_id(), StringName("emit_signal"), StringName("joy_connection_changed"), p_idx, p_connected);
	}
}

// ---- Raw reports ----

void Input::joy_button(int p_device, JoyButton p_button, bool p_pressed) {
	InputLock lock(this);
	Joypad &joy = joy_names[p_device];
	ERR_FAIL_INDEX((int)p_button, (int)JoyButton::MAX);

	if (joy.last_buttons[(size_t)p_button] == p_pressed) {
		return;
	}
	joy.last_buttons[(size_t)p_button] = p_pressed;

	const JoyDeviceMapping *mapping = _joypad_mapping(joy);
	if (!mapping) {
		_button_event(p_device, p_button, p_pressed);
		return;
	}

	const JoyEvent map = _get_mapped_button_event(*mapping, p_button);
	if (map.type == TYPE_BUTTON) {
		_button_event(p_device, (JoyButton)map.index, p_pressed);
		return;
	}
	if (map.type == TYPE_AXIS) {
		_axis_event(p_device, (JoyAxis)map.index, p_pressed ? map.value : 0.0f);
	}
	// No binding for this button: nothing is sent.
}

void Input::joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	InputLock lock(this);
	ERR_FAIL_INDEX((int)p_axis, (int)JoyAxis::MAX);

	Joypad &joy = joy_names[p_device];
	if (joy.last_axis[(size_t)p_axis] == p_value) {
		return;
	}
	joy.last_axis[(size_t)p_axis] = p_value;

	const JoyDeviceMapping *mapping = _joypad_mapping(joy);
	if (!mapping) {
		_axis_event(p_device, p_axis, p_value);
		return;
	}

	JoyAxisRange range = FULL_AXIS;
	const JoyEvent map = _get_mapped_axis_event(*mapping, p_axis, p_value, range);

	if (map.type == TYPE_BUTTON) {
		const bool pressed = map.value > 0.5f;
		if (pressed != joy_buttons_pressed.has(_joy_key(p_device, map.index))) {
			_button_event(p_device, (JoyButton)map.index, pressed);
		}

		// A directional pad driven by an axis never holds two opposite directions.
		JoyButton opposite = JoyButton::INVALID;
		switch ((JoyButton)map.index) {
			case JoyButton::DPAD_UP:
				opposite = JoyButton::DPAD_DOWN;
				break;
			case JoyButton::DPAD_DOWN:
				opposite = JoyButton::DPAD_UP;
				break;
			case JoyButton::DPAD_LEFT:
				opposite = JoyButton::DPAD_RIGHT;
				break;
			case JoyButton::DPAD_RIGHT:
				opposite = JoyButton::DPAD_LEFT;
				break;
			default:
				break;
		}
		if (opposite != JoyButton::INVALID && joy_buttons_pressed.has(_joy_key(p_device, (int)opposite))) {
			_button_event(p_device, opposite, false);
		}
		return;
	}

	if (map.type == TYPE_AXIS) {
		float value = map.value;
		if (range == FULL_AXIS && (map.index == (int)JoyAxis::TRIGGER_LEFT || map.index == (int)JoyAxis::TRIGGER_RIGHT)) {
			// Triggers report 0 to 1.
			value = value * 0.5f + 0.5f;
		}
		_axis_event(p_device, (JoyAxis)map.index, value);
	}
}

void Input::_button_event(int p_device, JoyButton p_index, bool p_pressed) {
	Ref<InputEventJoypadButton> ievent;
	ievent.instantiate();
	ievent->set_device(p_device);
	ievent->set_button_index(p_index);
	ievent->set_pressed(p_pressed);
	parse_input_event(ievent);
}

void Input::_axis_event(int p_device, JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> ievent;
	ievent.instantiate();
	ievent->set_device(p_device);
	ievent->set_axis(p_axis);
	ievent->set_axis_value(p_value);
	parse_input_event(ievent);
}

Input::JoyEvent Input::_get_mapped_button_event(const JoyDeviceMapping &mapping, JoyButton p_button) {
	JoyEvent event;
	for (int i = 0; i < mapping.bindings.size(); i++) {
		const JoyBinding binding = mapping.bindings[i];
		if (binding.inputType != TYPE_BUTTON || binding.input.button != p_button) {
			continue;
		}
		event.type = binding.outputType;
		switch (binding.outputType) {
			case TYPE_BUTTON:
				event.index = (int)binding.output.button;
				return event;
			case TYPE_AXIS:
				event.index = (int)binding.output.axis.axis;
				event.value = binding.output.axis.range == NEGATIVE_HALF_AXIS ? -1.0f : 1.0f;
				return event;
			default:
				ERR_PRINT_ONCE("Joypad button mapping error.");
				event.type = TYPE_MAX;
		}
	}
	return event;
}

Input::JoyEvent Input::_get_mapped_axis_event(const JoyDeviceMapping &mapping, JoyAxis p_axis, float p_value, JoyAxisRange &r_range) {
	JoyEvent event;
	for (int i = 0; i < mapping.bindings.size(); i++) {
		const JoyBinding binding = mapping.bindings[i];
		if (binding.inputType != TYPE_AXIS || binding.input.axis.axis != p_axis) {
			continue;
		}
		float value = p_value;
		if (binding.input.axis.invert) {
			value = -value;
		}
		if (binding.input.axis.range == FULL_AXIS ||
				(binding.input.axis.range == POSITIVE_HALF_AXIS && value >= 0) ||
				(binding.input.axis.range == NEGATIVE_HALF_AXIS && value < 0)) {
			event.type = binding.outputType;
			float shifted_positive_value = 0;
			switch (binding.input.axis.range) {
				case POSITIVE_HALF_AXIS:
					shifted_positive_value = value;
					break;
				case NEGATIVE_HALF_AXIS:
					shifted_positive_value = value + 1;
					break;
				case FULL_AXIS:
					shifted_positive_value = (value + 1) / 2;
					break;
			}
			switch (binding.outputType) {
				case TYPE_BUTTON:
					event.index = (int)binding.output.button;
					switch (binding.input.axis.range) {
						case POSITIVE_HALF_AXIS:
							event.value = shifted_positive_value;
							break;
						case NEGATIVE_HALF_AXIS:
							event.value = 1 - shifted_positive_value;
							break;
						case FULL_AXIS:
							// The full axis presses through its positive half.
							event.value = shifted_positive_value * 2 - 1;
							break;
					}
					return event;
				case TYPE_AXIS:
					event.index = (int)binding.output.axis.axis;
					event.value = value;
					r_range = binding.output.axis.range;
					if (binding.output.axis.range != binding.input.axis.range) {
						switch (binding.output.axis.range) {
							case POSITIVE_HALF_AXIS:
								event.value = shifted_positive_value;
								break;
							case NEGATIVE_HALF_AXIS:
								event.value = shifted_positive_value - 1;
								break;
							case FULL_AXIS:
								event.value = shifted_positive_value * 2 - 1;
								break;
						}
					}
					return event;
				default:
					ERR_PRINT_ONCE("Joypad axis mapping error.");
					event.type = TYPE_MAX;
			}
		}
	}
	return event;
}

// ---- Queries ----

int Input::get_unused_joy_id() {
	for (int i = 0; i < 16; i++) {
		HashMap<int, Joypad>::Iterator E = joy_names.find(i);
		if (!E || !E->value.connected) {
			return i;
		}
	}
	return -1;
}

bool Input::should_ignore_device(int p_vendor_id, int p_product_id) const {
	const uint32_t full_id = (uint32_t(p_vendor_id) << 16) | (uint32_t(p_product_id) & 0xFFFF);
	return ignored_device_ids.has(full_id);
}

bool Input::is_joy_known(int p_device) {
	HashMap<int, Joypad>::Iterator E = joy_names.find(p_device);
	if (!E) {
		return false;
	}
	const int mapping = E->value.mapping;
	return mapping != -1 && mapping != fallback_mapping;
}

String Input::get_joy_name(int p_idx) {
	InputLock lock(this);
	return joy_names[p_idx].name;
}

String Input::get_joy_guid(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), "");
	return joy_names[p_device].uid;
}

Dictionary Input::get_joy_info(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), Dictionary());
	return joy_names[p_device].info.duplicate();
}

TypedArray<int> Input::get_connected_joypads() {
	TypedArray<int> ret;
	for (const KeyValue<int, Joypad> &E : joy_names) {
		if (E.value.connected) {
			ret.push_back(E.key);
		}
	}
	return ret;
}

// ---- Vibration ----

void Input::start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration) {
	InputLock lock(this);
	if (p_weak_magnitude < 0.f || p_weak_magnitude > 1.f || p_strong_magnitude < 0.f || p_strong_magnitude > 1.f) {
		return;
	}
	VibrationInfo vibration;
	vibration.weak_magnitude = p_weak_magnitude;
	vibration.strong_magnitude = p_strong_magnitude;
	vibration.duration = p_duration;
	vibration.timestamp = joypad_ticks_usec();
	joy_vibration[p_device] = vibration;
}

void Input::stop_joy_vibration(int p_device) {
	InputLock lock(this);
	VibrationInfo vibration;
	vibration.timestamp = joypad_ticks_usec();
	joy_vibration[p_device] = vibration;
}

Vector2 Input::get_joy_vibration_strength(int p_device) {
	HashMap<int, VibrationInfo>::ConstIterator E = joy_vibration.find(p_device);
	return E ? Vector2(E->value.weak_magnitude, E->value.strong_magnitude) : Vector2();
}

float Input::get_joy_vibration_duration(int p_device) {
	HashMap<int, VibrationInfo>::ConstIterator E = joy_vibration.find(p_device);
	return E ? E->value.duration : 0.0f;
}

uint64_t Input::get_joy_vibration_timestamp(int p_device) {
	HashMap<int, VibrationInfo>::ConstIterator E = joy_vibration.find(p_device);
	return E ? E->value.timestamp : 0;
}
