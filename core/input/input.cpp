#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/os/midi_driver.h"
#include "core/os/os.h"

namespace {

// The MIDI driver's receiver: every complete message becomes an event. The driver calls it from its
// own thread, so parse_input_event buffers it for the main thread.
void input_receive_midi_event(const MIDIDriver::Event &p_event) {
	Input *input = Input::get_singleton();
	if (!input) {
		return;
	}
	Ref<InputEventMIDI> event;
	event.instantiate();
	event->set_device(p_event.device);
	event->set_channel(p_event.channel);
	event->set_message(p_event.message);
	event->set_pitch(p_event.pitch);
	event->set_velocity(p_event.velocity);
	event->set_instrument(p_event.instrument);
	event->set_pressure(p_event.pressure);
	event->set_controller_number(p_event.controller_number);
	event->set_controller_value(p_event.controller_value);
	input->parse_input_event(event);
}

// Declares one of Input's boolean settings (default false) and reads it; false without a settings store.
bool input_setting(const char *p_name, bool p_restart_and_basic) {
	if (!ProjectSettings::get_singleton()) {
		return false;
	}
	return _GLOBAL_DEF(p_name, false, p_restart_and_basic, false, p_restart_and_basic);
}

uint64_t input_ticks_usec() {
	OS *os = OS::get_singleton();
	return os ? os->get_ticks_usec() : 0;
}

} // namespace

// ---- VelocityTrack ----

void Input::VelocityTrack::update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p) {
	const uint64_t tick = input_ticks_usec();
	const uint32_t tdiff = uint32_t(tick) - uint32_t(last_tick);
	const float delta_t = tdiff / 1000000.0f;
	last_tick = tick;

	if (delta_t > max_ref_frame) {
		// The pointer rested too long for its old motion to say anything about the new one.
		velocity = Vector2();
		screen_velocity = Vector2();
		accum = p_delta_p;
		screen_accum = p_screen_delta_p;
		accum_t = 0.0f;
		return;
	}

	accum += p_delta_p;
	screen_accum += p_screen_delta_p;
	accum_t += delta_t;
	if (accum_t < min_ref_frame) {
		return;
	}

	velocity = accum / accum_t;
	screen_velocity = screen_accum / accum_t;
	accum = Vector2();
	screen_accum = Vector2();
	accum_t = 0.0f;
}

void Input::VelocityTrack::reset() {
	last_tick = input_ticks_usec();
	velocity = Vector2();
	screen_velocity = Vector2();
	accum = Vector2();
	screen_accum = Vector2();
	accum_t = 0.0f;
}

Input::VelocityTrack::VelocityTrack() {
	last_tick = input_ticks_usec();
}

// ---- Display hooks ----

void Input::clear_display_hooks() {
	set_mouse_mode_func = nullptr;
	get_mouse_mode_func = nullptr;
	set_mouse_mode_override_func = nullptr;
	get_mouse_mode_override_func = nullptr;
	set_mouse_mode_override_enabled_func = nullptr;
	is_mouse_mode_override_enabled_func = nullptr;
	warp_mouse_func = nullptr;
	get_current_cursor_shape_func = nullptr;
	set_custom_mouse_cursor_func = nullptr;
}

void Input::set_mouse_mode(MouseMode p_mode) {
	ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	if (set_mouse_mode_func) {
		set_mouse_mode_func(p_mode);
	}
}

Input::MouseMode Input::get_mouse_mode() const {
	return get_mouse_mode_func ? get_mouse_mode_func() : MOUSE_MODE_VISIBLE;
}

void Input::warp_mouse(const Vector2 &p_position) {
	if (warp_mouse_func) {
		warp_mouse_func(p_position);
	}
}

Input::CursorShape Input::get_current_cursor_shape() const {
	return get_current_cursor_shape_func ? get_current_cursor_shape_func() : CURSOR_ARROW;
}

void Input::set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	ERR_FAIL_INDEX(p_shape, CursorShape::CURSOR_MAX);
	if (set_custom_mouse_cursor_func) {
		set_custom_mouse_cursor_func(p_cursor, p_shape, p_hotspot);
	}
}

void Input::set_default_cursor_shape(CursorShape p_shape) {
	if (default_shape == p_shape) {
		return;
	}
	default_shape = p_shape;
	// A motion at the pointer's place makes the display update the cursor under it.
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(mouse_pos);
	mm->set_global_position(mouse_pos);
	mm->set_device(InputEvent::DEVICE_ID_INTERNAL);
	parse_input_event(mm);
}

void Input::vibrate_handheld(int p_duration_ms, float p_amplitude) {
	OS *os = OS::get_singleton();
	if (os) {
		os->vibrate_handheld(p_duration_ms, p_amplitude);
	}
}

void Input::_vibrate_handheld_compat(int p_duration_ms) {
	vibrate_handheld(p_duration_ms, -1.0f);
}

// ---- Device state queries ----

int64_t Input::_joy_key(int p_device, int p_index) {
	// Computed in 64 bits so that every device id a script can pass gives a defined key.
	return int64_t(p_device) * (int64_t(1) << 20) + p_index;
}

bool Input::is_anything_pressed() const {
	InputLock lock(this);
	if (!keys_pressed.is_empty() || !joy_buttons_pressed.is_empty() || !mouse_button_mask.is_empty()) {
		return true;
	}
	for (const KeyValue<StringName, ActionState> &E : action_states) {
		if (E.value.cache.pressed) {
			return true;
		}
	}
	return false;
}

bool Input::is_key_pressed(Key p_keycode) const {
	InputLock lock(this);
	return keys_pressed.has(p_keycode);
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
	InputLock lock(this);
	return physical_keys_pressed.has(p_keycode);
}

bool Input::is_key_label_pressed(Key p_keycode) const {
	InputLock lock(this);
	return key_label_pressed.has(p_keycode);
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
	InputLock lock(this);
	return mouse_button_mask.has_flag(mouse_button_to_mask(p_button));
}

bool Input::is_joy_button_pressed(int p_device, JoyButton p_button) const {
	InputLock lock(this);
	return joy_buttons_pressed.has(_joy_key(p_device, int(p_button)));
}

float Input::get_joy_axis(int p_device, JoyAxis p_axis) const {
	InputLock lock(this);
	const int64_t c = _joy_key(p_device, int(p_axis));
	const RBMap<int64_t, float>::Element *E = _joy_axis.find(c);
	return E ? E->value() : 0.0f;
}

void Input::set_joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	InputLock lock(this);
	_joy_axis[_joy_key(p_device, int(p_axis))] = p_value;
}

Vector3 Input::get_gravity() const {
	InputLock lock(this);
	return gravity;
}

Vector3 Input::get_accelerometer() const {
	InputLock lock(this);
	return accelerometer;
}

Vector3 Input::get_magnetometer() const {
	InputLock lock(this);
	return magnetometer;
}

Vector3 Input::get_gyroscope() const {
	InputLock lock(this);
	return gyroscope;
}

void Input::set_gravity(const Vector3 &p_gravity) {
	InputLock lock(this);
	gravity = p_gravity;
}

void Input::set_accelerometer(const Vector3 &p_accel) {
	InputLock lock(this);
	accelerometer = p_accel;
}

void Input::set_magnetometer(const Vector3 &p_magnetometer) {
	InputLock lock(this);
	magnetometer = p_magnetometer;
}

void Input::set_gyroscope(const Vector3 &p_gyroscope) {
	InputLock lock(this);
	gyroscope = p_gyroscope;
}

Vector2 Input::get_last_mouse_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.velocity;
}

Vector2 Input::get_last_mouse_screen_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.screen_velocity;
}

// ---- Actions ----

bool Input::_check_action(const StringName &p_action) const {
	InputMap *map = InputMap::get_singleton();
	ERR_FAIL_NULL_V(map, false);
	ERR_FAIL_COND_V_MSG(!map->has_action(p_action), false, map->suggest_actions(p_action));
	return true;
}

bool Input::is_action_pressed(const StringName &p_action, bool p_exact) const {
	if (!_check_action(p_action)) {
		return false;
	}
	HashMap<StringName, ActionState>::ConstIterator E = action_states.find(p_action);
	if (!E) {
		return false;
	}
	return E->value.cache.pressed && (p_exact ? E->value.exact : true);
}

bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact) const {
	if (!_check_action(p_action)) {
		return false;
	}
	HashMap<StringName, ActionState>::ConstIterator E = action_states.find(p_action);
	if (!E) {
		return false;
	}
	if (p_exact && !E->value.exact) {
		return false;
	}
	if (legacy_just_pressed_behavior && !E->value.cache.pressed) {
		return false;
	}
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL_V(engine, false);
	if (engine->is_in_physics_frame()) {
		return E->value.pressed_physics_frame == engine->get_physics_frames();
	}
	return E->value.pressed_process_frame == engine->get_process_frames();
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact) const {
	if (!_check_action(p_action)) {
		return false;
	}
	HashMap<StringName, ActionState>::ConstIterator E = action_states.find(p_action);
	if (!E) {
		return false;
	}
	if (p_exact && !E->value.exact) {
		return false;
	}
	if (legacy_just_pressed_behavior && E->value.cache.pressed) {
		return false;
	}
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL_V(engine, false);
	if (engine->is_in_physics_frame()) {
		return E->value.released_physics_frame == engine->get_physics_frames();
	}
	return E->value.released_process_frame == engine->get_process_frames();
}

float Input::get_action_strength(const StringName &p_action, bool p_exact) const {
	if (!_check_action(p_action)) {
		return 0.0f;
	}
	HashMap<StringName, ActionState>::ConstIterator E = action_states.find(p_action);
	if (!E || (p_exact && !E->value.exact)) {
		return 0.0f;
	}
	return E->value.cache.strength;
}

float Input::get_action_raw_strength(const StringName &p_action, bool p_exact) const {
	if (!_check_action(p_action)) {
		return 0.0f;
	}
	HashMap<StringName, ActionState>::ConstIterator E = action_states.find(p_action);
	if (!E || (p_exact && !E->value.exact)) {
		return 0.0f;
	}
	return E->value.cache.raw_strength;
}

float Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
	return get_action_strength(p_positive_action) - get_action_strength(p_negative_action);
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone) const {
	Vector2 vector(
			get_action_raw_strength(p_positive_x) - get_action_raw_strength(p_negative_x),
			get_action_raw_strength(p_positive_y) - get_action_raw_strength(p_negative_y));

	if (p_deadzone < 0.0f) {
		InputMap *map = InputMap::get_singleton();
		if (map) {
			p_deadzone = 0.25f * (map->action_get_deadzone(p_positive_x) + map->action_get_deadzone(p_negative_x) + map->action_get_deadzone(p_positive_y) + map->action_get_deadzone(p_negative_y));
		}
	}

	const float length = vector.length();
	if (length <= p_deadzone) {
		return Vector2();
	}
	if (length > 1.0f) {
		return vector / length;
	}
	// The magnitude rises linearly from 0 at the dead zone to 1 at length 1.
	return vector * ((length - p_deadzone) / (1.0f - p_deadzone) / length);
}

void Input::_update_action_cache(const StringName &p_action_name, ActionState &r_action_state) {
	r_action_state.cache.pressed = false;
	r_action_state.cache.strength = 0.0f;
	r_action_state.cache.raw_strength = 0.0f;

	InputMap *map = InputMap::get_singleton();
	const List<Ref<InputEvent>> *events = map ? map->action_get_events(p_action_name) : nullptr;
	// Slot N (one past the action's events) is the one action events without an index drive; an
	// action with more events than slots still scans only the slots that exist.
	const int slots = MIN((events ? events->size() : 0) + 1, MAX_EVENT);
	for (const KeyValue<int, ActionState::DeviceState> &kv : r_action_state.device_states) {
		const ActionState::DeviceState &device_state = kv.value;
		for (int i = 0; i < slots; i++) {
			r_action_state.cache.pressed = r_action_state.cache.pressed || device_state.pressed[i];
			r_action_state.cache.strength = MAX(r_action_state.cache.strength, device_state.strength[i]);
			r_action_state.cache.raw_strength = MAX(r_action_state.cache.raw_strength, device_state.raw_strength[i]);
		}
	}

	if (r_action_state.api_pressed) {
		r_action_state.cache.pressed = true;
		r_action_state.cache.strength = MAX(r_action_state.cache.strength, r_action_state.api_strength);
		r_action_state.cache.raw_strength = MAX(r_action_state.cache.raw_strength, r_action_state.api_strength);
	}
}

void Input::action_press(const StringName &p_action, float p_strength) {
	if (!_check_action(p_action)) {
		return;
	}
	Engine *engine = Engine::get_singleton();
	ActionState &action_state = action_states[p_action];
	if (!action_state.cache.pressed && engine) {
		action_state.pressed_physics_frame = engine->get_physics_frames() + 1;
		action_state.pressed_process_frame = engine->get_process_frames();
	}
	action_state.exact = true;
	action_state.api_pressed = true;
	action_state.api_strength = CLAMP(p_strength, 0.0f, 1.0f);
	_update_action_cache(p_action, action_state);
}

void Input::action_release(const StringName &p_action) {
	if (!_check_action(p_action)) {
		return;
	}
	Engine *engine = Engine::get_singleton();
	ActionState &action_state = action_states[p_action];
	action_state.cache.pressed = false;
	action_state.cache.strength = 0.0f;
	action_state.cache.raw_strength = 0.0f;
	if (engine) {
		action_state.released_physics_frame = engine->get_physics_frames() + 1;
		action_state.released_process_frame = engine->get_process_frames();
	}
	action_state.device_states.clear();
	action_state.exact = true;
	action_state.api_pressed = false;
	action_state.api_strength = 0.0f;
}

// ---- Event intake ----

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	InputLock lock(this);
	ERR_FAIL_COND(p_event.is_null());

	if (use_accumulated_input) {
		if (!buffered_events.is_empty() && buffered_events.back()->get()->accumulate(p_event)) {
			return;
		}
		buffered_events.push_back(p_event);
	} else if (agile_input_event_flushing || Thread::get_caller_id() != main_thread_id) {
		// Events from other threads (MIDI, joypad polling) wait for the main thread's flush: the
		// dispatch and the actions they touch belong to it.
		buffered_events.push_back(p_event);
	} else {
		_parse_input_event_impl(p_event, false);
	}
}

void Input::flush_buffered_events() {
	InputLock lock(this);
	while (!buffered_events.is_empty()) {
		const Ref<InputEvent> event = buffered_events.front()->get();
		buffered_events.erase(buffered_events.front());
		_parse_input_event_impl(event, false);
	}
}

void Input::_dispatch_unlocked(const Ref<InputEvent> &p_event) {
	// The lock is recursive: every level this thread holds is released, so that handlers on other
	// threads are not kept out either, and all are taken back afterwards.
	const int depth = lock_depth;
	lock_depth = 0;
	for (int i = 0; i < depth; i++) {
		_thread_safe_.unlock();
	}
	event_dispatch_function(p_event);
	for (int i = 0; i < depth; i++) {
		_thread_safe_.lock();
	}
	lock_depth = depth;
}

void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	// Parsing always runs with the lock held (it is recursive for emulated events).
	InputLock lock(this);

	Ref<InputEventKey> k = p_event;
	if (k.is_valid() && !k->is_echo()) {
		const Key codes[] = { k->get_keycode(), k->get_physical_keycode(), k->get_key_label() };
		RBSet<Key> *sets[] = { &keys_pressed, &physical_keys_pressed, &key_label_pressed };
		for (int i = 0; i < 3; i++) {
			if (codes[i] == Key::NONE) {
				continue;
			}
			if (k->is_pressed()) {
				sets[i]->insert(codes[i]);
			} else {
				sets[i]->erase(codes[i]);
			}
		}
	}

	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_valid()) {
		const MouseButtonMask mask = mouse_button_to_mask(mb->get_button_index());
		if (mb->is_pressed()) {
			mouse_button_mask.set_flag(mask);
		} else {
			mouse_button_mask.clear_flag(mask);
		}

		const Point2 pos = mb->get_global_position();
		if (mouse_pos != pos) {
			set_mouse_position(pos);
		}

		if (event_dispatch_function && emulate_touch_from_mouse && !p_is_emulated && mb->get_button_index() == MouseButton::LEFT) {
			Ref<InputEventScreenTouch> touch_event;
			touch_event.instantiate();
			touch_event->set_pressed(mb->is_pressed());
			touch_event->set_canceled(mb->is_canceled());
			touch_event->set_position(mb->get_position());
			touch_event->set_double_tap(mb->is_double_click());
			touch_event->set_device(InputEvent::DEVICE_ID_EMULATION);
			_dispatch_unlocked(touch_event);
		}
	}

	Ref<InputEventMouseMotion> mm = p_event;
	if (mm.is_valid()) {
		const Point2 position = mm->get_global_position();
		if (mouse_pos != position) {
			set_mouse_position(position);
		}
		mouse_velocity_track.update(mm->get_relative(), mm->get_relative_screen_position());

		if (event_dispatch_function && emulate_touch_from_mouse && !p_is_emulated && mm->get_button_mask().has_flag(MouseButtonMask::LEFT)) {
			Ref<InputEventScreenDrag> drag_event;
			drag_event.instantiate();
			drag_event->set_position(position);
			drag_event->set_relative(mm->get_relative());
			drag_event->set_relative_screen_position(mm->get_relative_screen_position());
			drag_event->set_tilt(mm->get_tilt());
			drag_event->set_pen_inverted(mm->get_pen_inverted());
			drag_event->set_pressure(mm->get_pressure());
			drag_event->set_velocity(get_last_mouse_velocity());
			drag_event->set_screen_velocity(get_last_mouse_screen_velocity());
			drag_event->set_device(InputEvent::DEVICE_ID_EMULATION);
			_dispatch_unlocked(drag_event);
		}
	}

	Ref<InputEventScreenTouch> st = p_event;
	if (st.is_valid()) {
		if (st->is_pressed()) {
			VelocityTrack &track = touch_velocity_track[st->get_index()];
			track.reset();
		} else {
			touch_velocity_track.erase(st->get_index());
		}

		if (emulate_mouse_from_touch) {
			bool translate = false;
			if (st->is_pressed()) {
				if (mouse_from_touch_index == -1) {
					translate = true;
					mouse_from_touch_index = st->get_index();
				}
			} else if (st->get_index() == mouse_from_touch_index) {
				translate = true;
				mouse_from_touch_index = -1;
			}

			if (translate) {
				Ref<InputEventMouseButton> button_event;
				button_event.instantiate();
				button_event->set_device(InputEvent::DEVICE_ID_EMULATION);
				button_event->set_position(st->get_position());
				button_event->set_global_position(st->get_position());
				button_event->set_pressed(st->is_pressed());
				button_event->set_canceled(st->is_canceled());
				button_event->set_button_index(MouseButton::LEFT);
				button_event->set_double_click(st->is_double_tap());
				button_event->set_window_id(st->get_window_id());

				BitField<MouseButtonMask> ev_bm = mouse_button_mask;
				ev_bm.clear_flag(MouseButtonMask::LEFT);
				if (st->is_pressed()) {
					ev_bm.set_flag(MouseButtonMask::LEFT);
				}
				button_event->set_button_mask(ev_bm);

				_parse_input_event_impl(button_event, true);
			}
		}
	}

	Ref<InputEventScreenDrag> sd = p_event;
	if (sd.is_valid()) {
		VelocityTrack &track = touch_velocity_track[sd->get_index()];
		track.update(sd->get_relative(), sd->get_relative_screen_position());
		sd->set_velocity(track.velocity);
		sd->set_screen_velocity(track.screen_velocity);

		if (emulate_mouse_from_touch && sd->get_index() == mouse_from_touch_index) {
			Ref<InputEventMouseMotion> motion_event;
			motion_event.instantiate();
			motion_event->set_device(InputEvent::DEVICE_ID_EMULATION);
			motion_event->set_tilt(sd->get_tilt());
			motion_event->set_pen_inverted(sd->get_pen_inverted());
			motion_event->set_pressure(sd->get_pressure());
			motion_event->set_position(sd->get_position());
			motion_event->set_global_position(sd->get_position());
			motion_event->set_relative(sd->get_relative());
			motion_event->set_relative_screen_position(sd->get_relative_screen_position());
			motion_event->set_velocity(sd->get_velocity());
			motion_event->set_screen_velocity(sd->get_screen_velocity());
			motion_event->set_button_mask(mouse_button_mask);
			motion_event->set_window_id(sd->get_window_id());

			_parse_input_event_impl(motion_event, true);
		}
	}

	Ref<InputEventJoypadButton> jb = p_event;
	if (jb.is_valid()) {
		const int64_t c = _joy_key(jb->get_device(), int(jb->get_button_index()));
		if (jb->is_pressed()) {
			joy_buttons_pressed.insert(c);
		} else {
			joy_buttons_pressed.erase(c);
		}
	}

	Ref<InputEventJoypadMotion> jm = p_event;
	if (jm.is_valid()) {
		set_joy_axis(jm->get_device(), jm->get_axis(), jm->get_axis_value());
	}

	// Gestures are handed on once, with every other event at the end of the parse.

	InputMap *map = InputMap::get_singleton();
	Engine *engine = Engine::get_singleton();
	if (map) {
		for (const KeyValue<StringName, InputMap::Action> &E : map->get_action_map()) {
			const int event_index = map->event_get_index(p_event, E.key);
			if (event_index == -1) {
				continue;
			}
			// An event beyond the slots cannot drive this action, but it still drives the others and
			// still reaches the scene, so that no key press is lost.
			ERR_CONTINUE_MSG(event_index >= (int)MAX_EVENT, vformat("Input singleton does not support more than %d events assigned to an action.", MAX_EVENT));

			const int device_id = p_event->get_device();
			const bool is_pressed = p_event->is_action_pressed(E.key, true);
			ActionState &action_state = action_states[E.key];

			ActionState::DeviceState &device_state = action_state.device_states[device_id];
			device_state.pressed[event_index] = is_pressed;
			device_state.strength[event_index] = p_event->get_action_strength(E.key);
			device_state.raw_strength[event_index] = p_event->get_action_raw_strength(E.key);

			// An event release also ends a press made by action_press.
			if (!is_pressed) {
				action_state.api_pressed = false;
				action_state.api_strength = 0.0f;
			}
			action_state.exact = map->event_is_action(p_event, E.key, true);

			const bool was_pressed = action_state.cache.pressed;
			_update_action_cache(E.key, action_state);
			if (engine) {
				if (action_state.cache.pressed && !was_pressed) {
					action_state.pressed_physics_frame = engine->get_physics_frames() + 1;
					action_state.pressed_process_frame = engine->get_process_frames();
				}
				if (!action_state.cache.pressed && was_pressed) {
					action_state.released_physics_frame = engine->get_physics_frames() + 1;
					action_state.released_process_frame = engine->get_process_frames();
				}
			}
		}
	}

	if (event_dispatch_function) {
		_dispatch_unlocked(p_event);
	}
}

void Input::ensure_touch_mouse_raised() {
	InputLock lock(this);
	if (mouse_from_touch_index == -1) {
		return;
	}
	mouse_from_touch_index = -1;

	Ref<InputEventMouseButton> button_event;
	button_event.instantiate();
	button_event->set_device(InputEvent::DEVICE_ID_EMULATION);
	button_event->set_position(mouse_pos);
	button_event->set_global_position(mouse_pos);
	button_event->set_pressed(false);
	button_event->set_button_index(MouseButton::LEFT);
	BitField<MouseButtonMask> ev_bm = mouse_button_mask;
	ev_bm.clear_flag(MouseButtonMask::LEFT);
	button_event->set_button_mask(ev_bm);

	_parse_input_event_impl(button_event, true);
}

void Input::release_pressed_events() {
	flush_buffered_events();

	{
		InputLock lock(this);
		keys_pressed.clear();
		physical_keys_pressed.clear();
		key_label_pressed.clear();
		joy_buttons_pressed.clear();
		_joy_axis.clear();
	}

	// Collected first: action_release changes the states being walked.
	Vector<StringName> pressed_actions;
	for (const KeyValue<StringName, ActionState> &E : action_states) {
		if (E.value.cache.pressed) {
			pressed_actions.push_back(E.key);
		}
	}
	for (const StringName &action : pressed_actions) {
		action_release(action);
	}
}

// ---- Lifecycle ----

Input::Input() {
	singleton = this;
	main_thread_id = Thread::get_caller_id();

	// The built-in gamepad mappings, then the user's from the environment, which win by coming later.
	_load_default_mappings();
	_read_joypad_environment();

	legacy_just_pressed_behavior = input_setting("input_devices/compatibility/legacy_just_pressed_behavior", false);
	accelerometer_enabled = input_setting("input_devices/sensors/enable_accelerometer", true);
	gravity_enabled = input_setting("input_devices/sensors/enable_gravity", true);
	gyroscope_enabled = input_setting("input_devices/sensors/enable_gyroscope", true);
	magnetometer_enabled = input_setting("input_devices/sensors/enable_magnetometer", true);

	MIDIDriver::set_event_receiver(&input_receive_midi_event);
}

Input::~Input() {
	MIDIDriver::set_event_receiver(nullptr);
	if (singleton == this) {
		singleton = nullptr;
	}
}

// ---- Script interface ----

TypedArray<int> Input::_get_connected_joypads() {
	return get_connected_joypads();
}

void Input::_add_joy_mapping(const String &p_mapping, bool p_update_existing) {
	add_joy_mapping(p_mapping, p_update_existing);
}

void Input::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_anything_pressed"), &Input::is_anything_pressed);
	ClassDB::bind_method(D_METHOD("is_key_pressed"), &Input::is_key_pressed);
	ClassDB::bind_method(D_METHOD("is_physical_key_pressed"), &Input::is_physical_key_pressed);
	ClassDB::bind_method(D_METHOD("is_key_label_pressed"), &Input::is_key_label_pressed);
	ClassDB::bind_method(D_METHOD("is_mouse_button_pressed"), &Input::is_mouse_button_pressed);
	ClassDB::bind_method(D_METHOD("is_joy_button_pressed"), &Input::is_joy_button_pressed);
	ClassDB::bind_method(D_METHOD("is_action_pressed"), &Input::is_action_pressed, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_pressed"), &Input::is_action_just_pressed, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_released"), &Input::is_action_just_released, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_strength"), &Input::get_action_strength, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_raw_strength"), &Input::get_action_raw_strength, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_axis"), &Input::get_axis);
	ClassDB::bind_method(D_METHOD("get_vector"), &Input::get_vector, DEFVAL(-1.0f));
	ClassDB::bind_method(D_METHOD("add_joy_mapping"), &Input::_add_joy_mapping, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("remove_joy_mapping"), &Input::remove_joy_mapping);
	ClassDB::bind_method(D_METHOD("is_joy_known"), &Input::is_joy_known);
	ClassDB::bind_method(D_METHOD("get_joy_axis"), &Input::get_joy_axis);
	ClassDB::bind_method(D_METHOD("get_joy_name"), &Input::get_joy_name);
	ClassDB::bind_method(D_METHOD("get_joy_guid"), &Input::get_joy_guid);
	ClassDB::bind_method(D_METHOD("get_joy_info"), &Input::get_joy_info);
	ClassDB::bind_method(D_METHOD("should_ignore_device"), &Input::should_ignore_device);
	ClassDB::bind_method(D_METHOD("get_connected_joypads"), &Input::_get_connected_joypads);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_strength"), &Input::get_joy_vibration_strength);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_duration"), &Input::get_joy_vibration_duration);
	ClassDB::bind_method(D_METHOD("start_joy_vibration"), &Input::start_joy_vibration, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("stop_joy_vibration"), &Input::stop_joy_vibration);
	ClassDB::bind_method(D_METHOD("vibrate_handheld"), &Input::vibrate_handheld, DEFVAL(500), DEFVAL(-1.0f));
	ClassDB::bind_method(D_METHOD("get_gravity"), &Input::get_gravity);
	ClassDB::bind_method(D_METHOD("get_accelerometer"), &Input::get_accelerometer);
	ClassDB::bind_method(D_METHOD("get_magnetometer"), &Input::get_magnetometer);
	ClassDB::bind_method(D_METHOD("get_gyroscope"), &Input::get_gyroscope);
	ClassDB::bind_method(D_METHOD("set_gravity"), &Input::set_gravity);
	ClassDB::bind_method(D_METHOD("set_accelerometer"), &Input::set_accelerometer);
	ClassDB::bind_method(D_METHOD("set_magnetometer"), &Input::set_magnetometer);
	ClassDB::bind_method(D_METHOD("set_gyroscope"), &Input::set_gyroscope);
	ClassDB::bind_method(D_METHOD("get_last_mouse_velocity"), &Input::get_last_mouse_velocity);
	ClassDB::bind_method(D_METHOD("get_last_mouse_screen_velocity"), &Input::get_last_mouse_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_mouse_button_mask"), &Input::get_mouse_button_mask);
	ClassDB::bind_method(D_METHOD("set_mouse_mode"), &Input::set_mouse_mode);
	ClassDB::bind_method(D_METHOD("get_mouse_mode"), &Input::get_mouse_mode);
	ClassDB::bind_method(D_METHOD("warp_mouse"), &Input::warp_mouse);
	ClassDB::bind_method(D_METHOD("action_press"), &Input::action_press, DEFVAL(1.0f));
	ClassDB::bind_method(D_METHOD("action_release"), &Input::action_release);
	ClassDB::bind_method(D_METHOD("set_default_cursor_shape"), &Input::set_default_cursor_shape, DEFVAL(CURSOR_ARROW));
	ClassDB::bind_method(D_METHOD("get_current_cursor_shape"), &Input::get_current_cursor_shape);
	ClassDB::bind_method(D_METHOD("set_custom_mouse_cursor"), &Input::set_custom_mouse_cursor, DEFVAL(CURSOR_ARROW), DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("parse_input_event"), &Input::parse_input_event);
	ClassDB::bind_method(D_METHOD("set_use_accumulated_input"), &Input::set_use_accumulated_input);
	ClassDB::bind_method(D_METHOD("is_using_accumulated_input"), &Input::is_using_accumulated_input);
	ClassDB::bind_method(D_METHOD("flush_buffered_events"), &Input::flush_buffered_events);
	ClassDB::bind_method(D_METHOD("set_emulate_mouse_from_touch"), &Input::set_emulate_mouse_from_touch);
	ClassDB::bind_method(D_METHOD("is_emulating_mouse_from_touch"), &Input::is_emulating_mouse_from_touch);
	ClassDB::bind_method(D_METHOD("set_emulate_touch_from_mouse"), &Input::set_emulate_touch_from_mouse);
	ClassDB::bind_method(D_METHOD("is_emulating_touch_from_mouse"), &Input::is_emulating_touch_from_mouse);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "mouse_mode"), "set_mouse_mode", "get_mouse_mode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_accumulated_input"), "set_use_accumulated_input", "is_using_accumulated_input");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "emulate_mouse_from_touch"), "set_emulate_mouse_from_touch", "is_emulating_mouse_from_touch");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "emulate_touch_from_mouse"), "set_emulate_touch_from_mouse", "is_emulating_touch_from_mouse");

	BIND_ENUM_CONSTANT(MOUSE_MODE_VISIBLE);
	BIND_ENUM_CONSTANT(MOUSE_MODE_HIDDEN);
	BIND_ENUM_CONSTANT(MOUSE_MODE_CAPTURED);
	BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED);
	BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED_HIDDEN);
	BIND_ENUM_CONSTANT(MOUSE_MODE_MAX);

	BIND_ENUM_CONSTANT(CURSOR_ARROW);
	BIND_ENUM_CONSTANT(CURSOR_IBEAM);
	BIND_ENUM_CONSTANT(CURSOR_POINTING_HAND);
	BIND_ENUM_CONSTANT(CURSOR_CROSS);
	BIND_ENUM_CONSTANT(CURSOR_WAIT);
	BIND_ENUM_CONSTANT(CURSOR_BUSY);
	BIND_ENUM_CONSTANT(CURSOR_DRAG);
	BIND_ENUM_CONSTANT(CURSOR_CAN_DROP);
	BIND_ENUM_CONSTANT(CURSOR_FORBIDDEN);
	BIND_ENUM_CONSTANT(CURSOR_VSIZE);
	BIND_ENUM_CONSTANT(CURSOR_HSIZE);
	BIND_ENUM_CONSTANT(CURSOR_BDIAGSIZE);
	BIND_ENUM_CONSTANT(CURSOR_FDIAGSIZE);
	BIND_ENUM_CONSTANT(CURSOR_MOVE);
	BIND_ENUM_CONSTANT(CURSOR_VSPLIT);
	BIND_ENUM_CONSTANT(CURSOR_HSPLIT);
	BIND_ENUM_CONSTANT(CURSOR_HELP);

	ADD_SIGNAL(MethodInfo("joy_connection_changed", PropertyInfo(Variant::INT, "device"), PropertyInfo(Variant::BOOL, "connected")));
}

void Input::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("vibrate_handheld"), &Input::_vibrate_handheld_compat, DEFVAL(500));
}
