#pragma once

// Input: the singleton every input event of the running game passes through.
//
// Events arrive through `parse_input_event`. With accumulated input on (the default) they wait in a
// buffer, a motion merged into the previous one where it allows, until `flush_buffered_events`; then
// each updates the key, button, axis, pointer and action state, may emulate touches from the mouse or
// the mouse from touches, and goes to the dispatch function the display layer installed. The lock is
// released around every dispatch call, so handlers may call back into Input.
//
// Actions keep, per device, 32 slots indexed by the matching event's position in the action's list,
// combined into a cache (pressed = any, strengths = maximum), plus a press made by `action_press`.
// Just pressed and just released compare the frame of the last change with the engine's physics or
// process frame count, so a press and a release in one frame are both reported.
//
// Joypads (input_joypad.cpp) are translated through a database of mapping strings; the built-in
// entries are in default_controller_mappings.cpp. The nine display hooks are function pointers the
// display layer installs and clears; every call tests them.
//
// Threads: one recursive lock guards the record for event parsing, the device queries, sensors and
// joypads. Events from threads other than the main one (MIDI, joypad polling) are always buffered, so
// the main thread parses them at its next flush. Action queries, flags, mouse mode and cursor calls
// are meant for the main thread and take no lock.

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/variant/typed_array.h"

#include <atomic>

class Input : public Object {
	OVCLASS(Input, Object);

	static inline Input *singleton = nullptr;

public:
	enum MouseMode {
		MOUSE_MODE_VISIBLE,
		MOUSE_MODE_HIDDEN,
		MOUSE_MODE_CAPTURED,
		MOUSE_MODE_CONFINED,
		MOUSE_MODE_CONFINED_HIDDEN,
		MOUSE_MODE_MAX,
	};

	enum CursorShape {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX
	};

	enum JoyAxisRange {
		NEGATIVE_HALF_AXIS = -1,
		FULL_AXIS = 0,
		POSITIVE_HALF_AXIS = 1
	};

	// Event slots per device and action: the action map's event index 0 to 31.
	static constexpr int MAX_EVENT = 32;

	typedef void (*EventDispatchFunc)(const Ref<InputEvent> &p_event);

	// The display layer's hooks. Each is tested before use; with none installed the mouse and cursor
	// calls do nothing and the queries answer MOUSE_MODE_VISIBLE and CURSOR_ARROW.
	static inline void (*set_mouse_mode_func)(MouseMode) = nullptr;
	static inline MouseMode (*get_mouse_mode_func)() = nullptr;
	static inline void (*set_mouse_mode_override_func)(MouseMode) = nullptr;
	static inline MouseMode (*get_mouse_mode_override_func)() = nullptr;
	static inline void (*set_mouse_mode_override_enabled_func)(bool) = nullptr;
	static inline bool (*is_mouse_mode_override_enabled_func)() = nullptr;
	static inline void (*warp_mouse_func)(const Vector2 &p_position) = nullptr;
	static inline CursorShape (*get_current_cursor_shape_func)() = nullptr;
	static inline void (*set_custom_mouse_cursor_func)(const Ref<Resource> &, CursorShape, const Vector2 &) = nullptr;
	// Clears the nine hooks; the display layer calls it when it goes away.
	static void clear_display_hooks();

	struct ActionState {
		uint64_t pressed_physics_frame = UINT64_MAX;
		uint64_t pressed_process_frame = UINT64_MAX;
		uint64_t released_physics_frame = UINT64_MAX;
		uint64_t released_process_frame = UINT64_MAX;
		bool exact = true;

		struct DeviceState {
			bool pressed[MAX_EVENT] = { false };
			float strength[MAX_EVENT] = { 0.0f };
			float raw_strength[MAX_EVENT] = { 0.0f };
		};
		bool api_pressed = false;
		float api_strength = 0.0f;
		HashMap<int, DeviceState> device_states;

		struct {
			bool pressed = false;
			float strength = 0.0f;
			float raw_strength = 0.0f;
		} cache;
	};

	struct VelocityTrack {
		uint64_t last_tick = 0;
		Vector2 velocity;
		Vector2 screen_velocity;
		Vector2 accum;
		Vector2 screen_accum;
		float accum_t = 0.0f;
		float min_ref_frame = 0.1f;
		float max_ref_frame = 3.0f;

		void update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p);
		void reset();
		VelocityTrack();
	};

	struct Joypad {
		StringName name;
		StringName uid;
		bool connected = false;
		bool last_buttons[(size_t)JoyButton::MAX] = { false };
		float last_axis[(size_t)JoyAxis::MAX] = { 0.0f };
		int mapping = -1;
		Dictionary info;
	};

	enum JoyType {
		TYPE_BUTTON,
		TYPE_AXIS,
		TYPE_HAT,
		TYPE_MAX,
	};

	struct JoyBinding {
		JoyType inputType = TYPE_BUTTON;
		union {
			JoyButton button;
			struct {
				JoyAxis axis;
				JoyAxisRange range;
				bool invert;
			} axis;
			struct {
				int hat;
				int hat_mask;
			} hat;
		} input;

		JoyType outputType = TYPE_BUTTON;
		union {
			JoyButton button;
			struct {
				JoyAxis axis;
				JoyAxisRange range;
			} axis;
		} output;

		JoyBinding() :
				input{ JoyButton::A }, output{ JoyButton::A } {}
	};

	struct JoyDeviceMapping {
		String uid;
		String name;
		Vector<JoyBinding> bindings;
	};

	struct VibrationInfo {
		float weak_magnitude = 0.0f;
		float strong_magnitude = 0.0f;
		float duration = 0.0f;
		uint64_t timestamp = 0;
	};

private:
	// The translated form of one raw report: a button, an axis, or nothing.
	struct JoyEvent {
		int type = TYPE_MAX;
		int index = -1;
		float value = 0.0f;
	};

	mutable Mutex _thread_safe_;
	// The levels of the lock the holding thread has taken; changed only under the lock.
	mutable int lock_depth = 0;

	// Takes the lock and counts the level, so that a dispatch can release every level.
	class InputLock {
		const Input *input;

	public:
		explicit InputLock(const Input *p_input) :
				input(p_input) {
			input->_thread_safe_.lock();
			input->lock_depth++;
		}
		~InputLock() {
			input->lock_depth--;
			input->_thread_safe_.unlock();
		}
	};

	BitField<MouseButtonMask> mouse_button_mask = MouseButtonMask::NONE;

	RBSet<Key> key_label_pressed;
	RBSet<Key> physical_keys_pressed;
	RBSet<Key> keys_pressed;
	RBSet<int64_t> joy_buttons_pressed;
	RBMap<int64_t, float> _joy_axis;
	Vector3 gravity;
	Vector3 accelerometer;
	Vector3 magnetometer;
	Vector3 gyroscope;
	bool gravity_enabled = false;
	bool accelerometer_enabled = false;
	bool magnetometer_enabled = false;
	bool gyroscope_enabled = false;
	Vector2 mouse_pos;
	bool legacy_just_pressed_behavior = false;

	HashMap<StringName, ActionState> action_states;

	bool emulate_touch_from_mouse = false;
	bool emulate_mouse_from_touch = false;
	bool agile_input_event_flushing = false;
	bool use_accumulated_input = true;

	int mouse_from_touch_index = -1;

	HashMap<int, VibrationInfo> joy_vibration;

	VelocityTrack mouse_velocity_track;
	HashMap<int, VelocityTrack> touch_velocity_track;
	HashMap<int, Joypad> joy_names;

	HashSet<uint32_t> ignored_device_ids;

	int fallback_mapping = -1;

	CursorShape default_shape = CURSOR_ARROW;

	Vector<JoyDeviceMapping> map_db;

	List<Ref<InputEvent>> buffered_events;

	EventDispatchFunc event_dispatch_function = nullptr;

	// The thread that parses; events from other threads wait for its flush.
	Thread::ID main_thread_id;

	static int64_t _joy_key(int p_device, int p_index);

	void _set_joypad_mapping(Joypad &p_js, int p_map_index);
	JoyEvent _get_mapped_button_event(const JoyDeviceMapping &mapping, JoyButton p_button);
	JoyEvent _get_mapped_axis_event(const JoyDeviceMapping &mapping, JoyAxis p_axis, float p_value, JoyAxisRange &r_range);
	void _button_event(int p_device, JoyButton p_index, bool p_pressed);
	void _axis_event(int p_device, JoyAxis p_axis, float p_value);
	// The record's database entry, or null when it has none (or an index the database no longer holds).
	const JoyDeviceMapping *_joypad_mapping(const Joypad &p_joy) const;

	void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);
	// Hands an event to the dispatch function with the lock released around the call.
	void _dispatch_unlocked(const Ref<InputEvent> &p_event);
	void _update_action_cache(const StringName &p_action_name, ActionState &r_action_state);
	// The state of an action that exists in the map, or null after reporting a missing one.
	bool _check_action(const StringName &p_action) const;

	TypedArray<int> _get_connected_joypads();
	void _add_joy_mapping(const String &p_mapping, bool p_update_existing);
	void _vibrate_handheld_compat(int p_duration_ms);

	// Construction steps of the joypad side.
	void _load_default_mappings();
	void _read_joypad_environment();

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static Input *get_singleton() { return singleton; }

	void set_mouse_mode(MouseMode p_mode);
	MouseMode get_mouse_mode() const;

	bool is_anything_pressed() const;
	bool is_key_pressed(Key p_keycode) const;
	bool is_physical_key_pressed(Key p_keycode) const;
	bool is_key_label_pressed(Key p_keycode) const;
	bool is_mouse_button_pressed(MouseButton p_button) const;
	bool is_joy_button_pressed(int p_device, JoyButton p_button) const;
	bool is_action_pressed(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_pressed(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_released(const StringName &p_action, bool p_exact = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact = false) const;

	float get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
	Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone = -1.0f) const;

	float get_joy_axis(int p_device, JoyAxis p_axis) const;
	String get_joy_name(int p_idx);
	TypedArray<int> get_connected_joypads();
	Vector2 get_joy_vibration_strength(int p_device);
	float get_joy_vibration_duration(int p_device);
	uint64_t get_joy_vibration_timestamp(int p_device);
	void joy_connection_changed(int p_idx, bool p_connected, const String &p_name, const String &p_guid = "", const Dictionary &p_joypad_info = Dictionary());

	Vector3 get_gravity() const;
	Vector3 get_accelerometer() const;
	Vector3 get_magnetometer() const;
	Vector3 get_gyroscope() const;

	Point2 get_mouse_position() const { return mouse_pos; }
	Vector2 get_last_mouse_velocity();
	Vector2 get_last_mouse_screen_velocity();
	BitField<MouseButtonMask> get_mouse_button_mask() const { return mouse_button_mask; }

	void warp_mouse(const Vector2 &p_position);

	void parse_input_event(const Ref<InputEvent> &p_event);

	void set_gravity(const Vector3 &p_gravity);
	void set_accelerometer(const Vector3 &p_accel);
	void set_magnetometer(const Vector3 &p_magnetometer);
	void set_gyroscope(const Vector3 &p_gyroscope);
	void set_joy_axis(int p_device, JoyAxis p_axis, float p_value);

	void start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration = 0);
	void stop_joy_vibration(int p_device);
	void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0);

	void set_mouse_position(const Point2 &p_posf) { mouse_pos = p_posf; }

	void action_press(const StringName &p_action, float p_strength = 1.f);
	void action_release(const StringName &p_action);

	void set_emulate_touch_from_mouse(bool p_emulate) { emulate_touch_from_mouse = p_emulate; }
	bool is_emulating_touch_from_mouse() const { return emulate_touch_from_mouse; }
	void ensure_touch_mouse_raised();

	void set_emulate_mouse_from_touch(bool p_emulate) { emulate_mouse_from_touch = p_emulate; }
	bool is_emulating_mouse_from_touch() const { return emulate_mouse_from_touch; }

	CursorShape get_default_cursor_shape() const { return default_shape; }
	void set_default_cursor_shape(CursorShape p_shape);
	CursorShape get_current_cursor_shape() const;
	void set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape = Input::CURSOR_ARROW, const Vector2 &p_hotspot = Vector2());

	void parse_mapping(const String &p_mapping);
	void joy_button(int p_device, JoyButton p_button, bool p_pressed);
	void joy_axis(int p_device, JoyAxis p_axis, float p_value);

	void add_joy_mapping(const String &p_mapping, bool p_update_existing = false);
	void remove_joy_mapping(const String &p_guid);

	int get_unused_joy_id();

	bool is_joy_known(int p_device);
	String get_joy_guid(int p_device) const;
	bool should_ignore_device(int p_vendor_id, int p_product_id) const;
	Dictionary get_joy_info(int p_device) const;

	void flush_buffered_events();
	bool is_agile_input_event_flushing() const { return agile_input_event_flushing; }
	void set_agile_input_event_flushing(bool p_enable) { agile_input_event_flushing = p_enable; }
	void set_use_accumulated_input(bool p_enable) { use_accumulated_input = p_enable; }
	bool is_using_accumulated_input() const { return use_accumulated_input; }

	void release_pressed_events();

	void set_event_dispatch_function(EventDispatchFunc p_function) { event_dispatch_function = p_function; }


	Input();
	~Input();
};

VARIANT_ENUM_CAST(Input::MouseMode);
VARIANT_ENUM_CAST(Input::CursorShape);
