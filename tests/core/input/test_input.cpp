#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_map.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"

#include "tests/core/input/input_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Plays the main iteration's part for the frame counters.
struct EngineTestAccess {
	static void set_frames(Engine *p_engine, uint64_t p_physics, uint64_t p_process, bool p_in_physics) {
		p_engine->physics_frames = p_physics;
		p_engine->process_frames = p_process;
		p_engine->in_physics_frame = p_in_physics;
	}
};

namespace {

using namespace input_test;

// An OS whose clock the test moves.
class ClockOS : public TestOS {
public:
	uint64_t now = 1000000;
	uint64_t get_ticks_usec() const override { return now; }
};

std::vector<Ref<InputEvent>> dispatched;
void record_dispatch(const Ref<InputEvent> &p_event) {
	dispatched.push_back(p_event);
}

// Everything one Input test needs: a clock, the engine counters, an action map and the singleton,
// with accumulation off so that events are parsed as they arrive unless a test says otherwise.
struct InputScope {
	ClockOS os;
	Engine engine;
	InputMap *map = memnew(InputMap);
	Input *input = memnew(Input);

	InputScope() {
		input->set_use_accumulated_input(false);
		dispatched.clear();
	}
	~InputScope() {
		memdelete(input);
		memdelete(map);
		dispatched.clear();
	}
	void frames(uint64_t p_physics, uint64_t p_process, bool p_in_physics = false) {
		EngineTestAccess::set_frames(&engine, p_physics, p_process, p_in_physics);
	}
};

TEST(Input, AccumulatedInputWaitsAndMergesMotion) {
	InputScope scope;
	Input *input = scope.input;
	input->set_event_dispatch_function(&record_dispatch);
	input->set_use_accumulated_input(true);

	for (int i = 0; i < 3; i++) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_relative(Vector2(1, 0));
		mm->set_global_position(Vector2(i, 0));
		input->parse_input_event(mm);
	}
	input->parse_input_event(key(Key::A, true));
	EXPECT_FALSE(input->is_key_pressed(Key::A));
	EXPECT_TRUE(dispatched.empty());

	input->flush_buffered_events();
	ASSERT_EQ(dispatched.size(), 2u);
	Ref<InputEventMouseMotion> merged = dispatched[0];
	ASSERT_TRUE(merged.is_valid());
	EXPECT_EQ(merged->get_relative(), Vector2(3, 0));
	EXPECT_EQ(input->get_mouse_position(), Vector2(2, 0));
	EXPECT_TRUE(input->is_key_pressed(Key::A));
}

TEST(Input, KeySetsIgnoreEchoesAndUnsetFields) {
	InputScope scope;
	Input *input = scope.input;
	Ref<InputEventKey> k = key(Key::A, true);
	k->set_physical_keycode(Key::Q);
	k->set_echo(true);
	input->parse_input_event(k);
	EXPECT_FALSE(input->is_key_pressed(Key::A));
	EXPECT_FALSE(input->is_anything_pressed());

	k->set_echo(false);
	input->parse_input_event(k);
	EXPECT_TRUE(input->is_key_pressed(Key::A));
	EXPECT_TRUE(input->is_physical_key_pressed(Key::Q));
	EXPECT_FALSE(input->is_key_label_pressed(Key::NONE));
	EXPECT_TRUE(input->is_anything_pressed());

	k->set_pressed(false);
	input->parse_input_event(k);
	EXPECT_FALSE(input->is_key_pressed(Key::A));
	EXPECT_FALSE(input->is_physical_key_pressed(Key::Q));

	// A physical key alone does not count as anything pressed.
	Ref<InputEventKey> physical_only;
	physical_only.instantiate();
	physical_only->set_physical_keycode(Key::W);
	physical_only->set_pressed(true);
	input->parse_input_event(physical_only);
	EXPECT_TRUE(input->is_physical_key_pressed(Key::W));
	EXPECT_FALSE(input->is_anything_pressed());
}

TEST(Input, ActionsCombineDevicesAndScriptPresses) {
	InputScope scope;
	Input *input = scope.input;
	scope.map->add_action("fire");
	scope.map->action_add_event("fire", joy_button(JoyButton::A, false, InputMap::ALL_DEVICES));

	scope.frames(10, 20);
	input->parse_input_event(joy_button(JoyButton::A, true, 0));
	input->parse_input_event(joy_button(JoyButton::A, true, 1));
	EXPECT_TRUE(input->is_action_pressed("fire"));
	EXPECT_TRUE(input->is_action_just_pressed("fire"));

	scope.frames(10, 21);
	input->parse_input_event(joy_button(JoyButton::A, false, 0));
	EXPECT_TRUE(input->is_action_pressed("fire"));
	EXPECT_FALSE(input->is_action_just_released("fire"));
	input->parse_input_event(joy_button(JoyButton::A, false, 1));
	EXPECT_FALSE(input->is_action_pressed("fire"));
	EXPECT_TRUE(input->is_action_just_released("fire"));

	// A script press ends with the next release event of any device.
	input->action_press("fire", 2.5f);
	EXPECT_FLOAT_EQ(input->get_action_strength("fire"), 1.0f);
	EXPECT_TRUE(input->is_anything_pressed());
	input->parse_input_event(joy_button(JoyButton::A, false, 3));
	EXPECT_FALSE(input->is_action_pressed("fire"));

	input->action_press("fire", -1.0f);
	EXPECT_TRUE(input->is_action_pressed("fire"));
	EXPECT_EQ(input->get_action_strength("fire"), 0.0f);

	// A release by call drops the devices' states until their next event.
	input->parse_input_event(joy_button(JoyButton::A, true, 0));
	input->action_release("fire");
	EXPECT_FALSE(input->is_action_pressed("fire"));
}

TEST(Input, JustPressedFollowsPhysicsAndProcessFrames) {
	InputScope scope;
	Input *input = scope.input;
	scope.map->add_action("jump");
	scope.map->action_add_event("jump", key(Key::SPACE, false));

	scope.frames(5, 7);
	input->parse_input_event(key(Key::SPACE, true));
	input->parse_input_event(key(Key::SPACE, false));
	// Press and release before the next frame: both are reported in it.
	EXPECT_TRUE(input->is_action_just_pressed("jump"));
	EXPECT_TRUE(input->is_action_just_released("jump"));

	const struct {
		uint64_t physics;
		uint64_t process;
		bool in_physics;
		bool just_pressed;
	} frames[] = {
		{ 5, 7, true, false },
		{ 6, 7, true, true },
		{ 7, 7, true, false },
		{ 7, 8, false, false },
	};
	for (const auto &f : frames) {
		scope.frames(f.physics, f.process, f.in_physics);
		EXPECT_EQ(input->is_action_just_pressed("jump"), f.just_pressed) << f.physics << " " << f.process;
	}

	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set("input_devices/compatibility/legacy_just_pressed_behavior", true);
	Input *legacy = memnew(Input);
	legacy->set_use_accumulated_input(false);
	scope.frames(5, 7);
	legacy->parse_input_event(key(Key::SPACE, true));
	legacy->parse_input_event(key(Key::SPACE, false));
	EXPECT_FALSE(legacy->is_action_just_pressed("jump"));
	EXPECT_TRUE(legacy->is_action_just_released("jump"));
	memdelete(legacy);
	memdelete(settings);
}

TEST(Input, VectorFromFourActions) {
	InputScope scope;
	Input *input = scope.input;
	for (const char *name : { "left", "right", "up", "down" }) {
		scope.map->add_action(name, 0.4f);
	}
	EXPECT_EQ(input->get_vector("left", "right", "up", "down"), Vector2());

	input->action_press("right", 0.6f);
	input->action_press("down", 0.8f);
	const Vector2 v = input->get_vector("left", "right", "up", "down", 0.2f);
	EXPECT_NEAR(v.x, 0.6f, 1e-6);
	EXPECT_NEAR(v.y, 0.8f, 1e-6);

	input->action_press("right", 1.0f);
	input->action_press("down", 1.0f);
	const Vector2 normalized = input->get_vector("left", "right", "up", "down", 0.2f);
	EXPECT_NEAR(normalized.length(), 1.0f, 1e-6);

	// A negative dead zone averages the actions' own: 0.4 here, so a short vector is zero.
	input->action_press("right", 0.3f);
	input->action_release("down");
	EXPECT_EQ(input->get_vector("left", "right", "up", "down"), Vector2());
	EXPECT_FLOAT_EQ(input->get_axis("left", "right"), 0.3f);
}

TEST(Input, MissingActionsAndBadArgumentsAreReported) {
	InputScope scope;
	Input *input = scope.input;
	scope.map->add_action("jump");
	ReportCapture capture;

	EXPECT_FALSE(input->is_action_pressed("jmp"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "The InputMap action \"jmp\" doesn't exist. Did you mean \"jump\"?");
	input->action_press("jmp");
	EXPECT_EQ(input->get_action_strength("jmp"), 0.0f);

	capture.clear();
	input->parse_input_event(Ref<InputEvent>());
	input->set_mouse_mode(Input::MouseMode(5));
	input->set_custom_mouse_cursor(Ref<Resource>(), Input::CursorShape(17));
	input->joy_button(0, JoyButton::MAX, true);
	input->joy_axis(0, JoyAxis::MAX, 1.0f);
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::NONE));
	EXPECT_EQ(s(input->get_joy_guid(7)), "");
	EXPECT_EQ(capture.count(), 7u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_event.is_null()\" is true.");

	// Without a display the hooks are absent and the calls do nothing.
	input->set_mouse_mode(Input::MOUSE_MODE_CONFINED_HIDDEN);
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_ARROW);
	input->warp_mouse(Vector2(1, 1));

	// A valid event after a null one is processed normally.
	input->parse_input_event(key(Key::A, true));
	EXPECT_TRUE(input->is_key_pressed(Key::A));
}

TEST(Input, EventsBeyondThirtyTwoSlotsAreReportedAndStillDispatched) {
	InputScope scope;
	Input *input = scope.input;
	input->set_event_dispatch_function(&record_dispatch);
	scope.map->add_action("many");
	scope.map->add_action("later");
	for (int i = 0; i < 33; i++) {
		scope.map->action_add_event("many", joy_button(JoyButton(i), false));
	}
	scope.map->action_add_event("later", joy_button(JoyButton(32), false));

	ReportCapture capture;
	input->parse_input_event(joy_button(JoyButton(32), true));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Input singleton does not support more than 32 events assigned to an action.");
	EXPECT_FALSE(input->is_action_pressed("many"));
	EXPECT_TRUE(input->is_action_pressed("later"));
	EXPECT_EQ(dispatched.size(), 1u);

	// An action event naming a slot past the last one is refused the same way.
	capture.clear();
	Ref<InputEventAction> far = action_event("many", true);
	far->set_event_index(1000);
	input->parse_input_event(far);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(input->is_action_pressed("many"));

	input->parse_input_event(joy_button(JoyButton(31), true));
	EXPECT_TRUE(input->is_action_pressed("many"));
	EXPECT_EQ(dispatched.size(), 3u);
}

TEST(Input, TouchAndMouseEmulation) {
	InputScope scope;
	Input *input = scope.input;
	input->set_event_dispatch_function(&record_dispatch);
	input->set_emulate_touch_from_mouse(true);

	Ref<InputEventMouseMotion> drag_motion;
	drag_motion.instantiate();
	drag_motion->set_button_mask(MouseButtonMask::LEFT);
	input->parse_input_event(drag_motion);
	ASSERT_EQ(dispatched.size(), 2u);
	EXPECT_TRUE(Ref<InputEventScreenDrag>(dispatched[0]).is_valid());
	EXPECT_EQ(dispatched[0]->get_device(), InputEvent::DEVICE_ID_EMULATION);
	EXPECT_EQ(dispatched[1].ptr(), drag_motion.ptr());

	input->set_emulate_touch_from_mouse(false);
	input->set_emulate_mouse_from_touch(true);
	dispatched.clear();
	auto touch = [](int p_index, bool p_pressed) {
		Ref<InputEventScreenTouch> st;
		st.instantiate();
		st->set_index(p_index);
		st->set_pressed(p_pressed);
		return st;
	};
	auto emulated_buttons = []() {
		int count = 0;
		for (const Ref<InputEvent> &e : dispatched) {
			count += Ref<InputEventMouseButton>(e).is_valid() ? 1 : 0;
		}
		return count;
	};
	input->parse_input_event(touch(0, true));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));
	input->parse_input_event(touch(1, true));
	EXPECT_EQ(emulated_buttons(), 1);
	input->parse_input_event(touch(0, false));
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));
	input->parse_input_event(touch(1, false));
	EXPECT_EQ(emulated_buttons(), 2);
	input->parse_input_event(touch(1, true));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));
	input->ensure_touch_mouse_raised();
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));
}

TEST(Input, GesturesAreDispatchedOnce) {
	InputScope scope;
	Input *input = scope.input;
	input->set_event_dispatch_function(&record_dispatch);
	Ref<InputEventPanGesture> pan;
	pan.instantiate();
	input->parse_input_event(pan);
	EXPECT_EQ(dispatched.size(), 1u);
}

TEST(Input, MouseVelocityWindows) {
	InputScope scope;
	Input *input = scope.input;
	auto move = [&](float p_dx) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_relative(Vector2(p_dx, 0));
		input->parse_input_event(mm);
	};
	scope.os.now += 4000000;
	move(5);
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());
	for (int i = 0; i < 3; i++) {
		scope.os.now += 30000;
		move(3);
	}
	// 0.09 s accumulated: not yet a velocity.
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());
	scope.os.now += 30000;
	move(3);
	// The restarting sample's motion counts in the first window: (5 + 4 * 3) / 0.12 s.
	EXPECT_NEAR(input->get_last_mouse_velocity().x, 17.0f / 0.12f, 0.5f);
	scope.os.now += 4000000;
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());
}

TEST(Input, DefaultCursorShapeSendsAnInternalMotion) {
	InputScope scope;
	Input *input = scope.input;
	input->set_event_dispatch_function(&record_dispatch);
	input->set_default_cursor_shape(Input::CURSOR_ARROW);
	EXPECT_TRUE(dispatched.empty());
	input->set_default_cursor_shape(Input::CURSOR_IBEAM);
	ASSERT_EQ(dispatched.size(), 1u);
	EXPECT_EQ(dispatched[0]->get_device(), InputEvent::DEVICE_ID_INTERNAL);
}

TEST(Input, EventsFromOtherThreadsWaitForTheMainThread) {
	InputScope scope;
	Input *input = scope.input;
	Thread thread;
	thread.start([](void *p_input) { ((Input *)p_input)->parse_input_event(key(Key::M, true)); }, input, Thread::Settings());
	thread.wait_to_finish();
	EXPECT_FALSE(input->is_key_pressed(Key::M));
	input->flush_buffered_events();
	EXPECT_TRUE(input->is_key_pressed(Key::M));
}

TEST(Input, ReleasePressedEventsClearsKeysAndActions) {
	InputScope scope;
	Input *input = scope.input;
	scope.map->add_action("go");
	input->action_press("go");
	input->parse_input_event(key(Key::A, true));
	input->parse_input_event(joy_button(JoyButton::B, true));
	input->parse_input_event(mouse_button(MouseButton::RIGHT, true));
	input->release_pressed_events();
	EXPECT_FALSE(input->is_key_pressed(Key::A));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton::B));
	EXPECT_FALSE(input->is_action_pressed("go"));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::RIGHT));
}

// ---- Joypads ----

TEST(InputJoypad, MappingStringsAndTheirReports) {
	InputScope scope;
	Input *input = scope.input;
	ReportCapture capture;
	const struct {
		const char *entry;
		const char *error;
	} bad[] = {
		{ "-:b0", "Invalid output entry \"-:b0\" in mapping:\n" },
		{ "a:x0", "Unrecognized input string \"x0\" in mapping:\n" },
		{ "a:h0.12", "Invalid had input \"h0.12\" in mapping:\n" },
	};
	for (const auto &c : bad) {
		capture.clear();
		const String mapping = String("00000000000000000000000000000001,Pad,") + c.entry;
		input->parse_mapping(mapping);
		ASSERT_EQ(capture.count(), 1u) << c.entry;
		EXPECT_EQ(capture.reports[0].message, std::string(c.error) + s(mapping)) << c.entry;
	}
	capture.clear();
	input->parse_mapping("only one field");
	input->parse_mapping("00000000000000000000000000000002,Pad, a : b3 ,unknownbutton:b1");
	EXPECT_EQ(capture.count(), 0u);

	input->joy_connection_changed(0, true, "Pad", "00000000000000000000000000000002");
	EXPECT_TRUE(input->is_joy_known(0));
	input->joy_button(0, JoyButton(3), true);
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton::A));
}

TEST(InputJoypad, AxisDrivenDirectionalPadReleasesTheOppositeDirection) {
	InputScope scope;
	Input *input = scope.input;
	input->joy_connection_changed(0, true, "8BitDo M30", "03000000a30c00002400000006020000");
	EXPECT_EQ(s(input->get_joy_name(0)), "8BitDo M30");
	const struct {
		float value;
		bool down;
		bool up;
	} steps[] = { { 1.0f, true, false }, { -1.0f, false, true }, { 0.0f, false, false } };
	for (const auto &step : steps) {
		input->joy_axis(0, JoyAxis(4), step.value);
		EXPECT_EQ(input->is_joy_button_pressed(0, JoyButton::DPAD_DOWN), step.down) << step.value;
		EXPECT_EQ(input->is_joy_button_pressed(0, JoyButton::DPAD_UP), step.up) << step.value;
	}
}

TEST(InputJoypad, AxisRangesAndTriggers) {
	InputScope scope;
	Input *input = scope.input;
	input->parse_mapping("00000000000000000000000000000003,Ranges,lefttrigger:a0,leftx:a1,+rightx:-a2,b:-a3");
	input->joy_connection_changed(1, true, "Ranges", "00000000000000000000000000000003");
	const struct {
		JoyAxis raw;
		float value;
		JoyAxis axis;
		float expected;
	} cases[] = {
		{ JoyAxis(0), -1.0f, JoyAxis::TRIGGER_LEFT, 0.0f },
		{ JoyAxis(0), 1.0f, JoyAxis::TRIGGER_LEFT, 1.0f },
		{ JoyAxis(1), -0.3f, JoyAxis::LEFT_X, -0.3f },
		{ JoyAxis(2), -1.0f, JoyAxis::RIGHT_X, 0.0f },
		{ JoyAxis(2), -0.5f, JoyAxis::RIGHT_X, 0.5f },
		{ JoyAxis(2), -0.001f, JoyAxis::RIGHT_X, 0.999f },
	};
	for (const auto &c : cases) {
		input->joy_axis(1, c.raw, c.value);
		EXPECT_NEAR(input->get_joy_axis(1, c.axis), c.expected, 1e-5) << int(c.raw) << " " << c.value;
	}
	input->joy_axis(1, JoyAxis(3), -0.6f);
	EXPECT_TRUE(input->is_joy_button_pressed(1, JoyButton::B));
	input->joy_axis(1, JoyAxis(3), -0.5f);
	EXPECT_FALSE(input->is_joy_button_pressed(1, JoyButton::B));
}

TEST(InputJoypad, ConnectionsIdsAndMappingRemoval) {
	InputScope scope;
	Input *input = scope.input;
	EXPECT_EQ(input->get_unused_joy_id(), 0);

	input->joy_connection_changed(0, true, "Pad", "");
	EXPECT_EQ(s(input->get_joy_guid(0)), "506164");
	EXPECT_FALSE(input->is_joy_known(0));

	const String guid = "00000000000000000000000000000009";
	input->parse_mapping(guid + ",First,a:b1");
	input->parse_mapping(guid + ",Second,a:b2");
	input->parse_mapping("0000000000000000000000000000000a,Other,a:b3");
	input->joy_connection_changed(1, true, "x", guid);
	input->joy_connection_changed(2, true, "y", "0000000000000000000000000000000a");
	EXPECT_EQ(s(input->get_joy_name(1)), "Second");
	input->remove_joy_mapping(guid);
	EXPECT_FALSE(input->is_joy_known(1));
	// The entry behind the removed ones moved down and still serves its device.
	EXPECT_TRUE(input->is_joy_known(2));
	input->joy_button(2, JoyButton(3), true);
	EXPECT_TRUE(input->is_joy_button_pressed(2, JoyButton::A));

	input->joy_connection_changed(0, false, "", "");
	EXPECT_EQ(input->get_unused_joy_id(), 0);
	EXPECT_EQ(input->get_connected_joypads().size(), 2);
	for (int i = 0; i < 16; i++) {
		input->joy_connection_changed(i, true, "p", "");
	}
	EXPECT_EQ(input->get_unused_joy_id(), -1);
}

TEST(InputJoypad, DisconnectReleasesTheDevicesActions) {
	InputScope scope;
	Input *input = scope.input;
	scope.map->add_action("fire");
	scope.map->action_add_event("fire", joy_button(JoyButton::A, false, InputMap::ALL_DEVICES));
	input->joy_connection_changed(4, true, "p", "");
	input->joy_button(4, JoyButton::A, true);
	EXPECT_TRUE(input->is_action_pressed("fire"));
	input->joy_connection_changed(4, false, "", "");
	EXPECT_FALSE(input->is_action_pressed("fire"));
	EXPECT_FALSE(input->is_joy_button_pressed(4, JoyButton::A));
}

TEST(InputJoypad, Vibration) {
	InputScope scope;
	Input *input = scope.input;
	input->start_joy_vibration(0, 0.2f, 0.4f, 1.0f);
	input->start_joy_vibration(0, 1.5f, 0.5f, 1.0f);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(0.2f, 0.4f));
	EXPECT_EQ(input->get_joy_vibration_duration(0), 1.0f);
	input->stop_joy_vibration(3);
	EXPECT_NE(input->get_joy_vibration_timestamp(3), 0u);
	EXPECT_EQ(input->get_joy_vibration_strength(3), Vector2());
}

// Scripts reach Input's methods by position: registered in a fixed order, with no argument names.
TEST(Input, ScriptMethodsInOrderWithoutArgumentNames) {
	ClassDB::register_abstract_class<Input>();
	List<MethodInfo> methods;
	ClassDB::get_method_list("Input", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(s(method.name));
		for (const PropertyInfo &argument : method.arguments) {
			EXPECT_TRUE(String(argument.name).is_empty()) << names.back();
		}
	}
	const std::vector<std::string> expected = {
		"is_anything_pressed", "is_key_pressed", "is_physical_key_pressed", "is_key_label_pressed", "is_mouse_button_pressed",
		"is_joy_button_pressed", "is_action_pressed", "is_action_just_pressed", "is_action_just_released", "get_action_strength",
		"get_action_raw_strength", "get_axis", "get_vector", "add_joy_mapping", "remove_joy_mapping", "is_joy_known", "get_joy_axis",
		"get_joy_name", "get_joy_guid", "get_joy_info", "should_ignore_device", "get_connected_joypads", "get_joy_vibration_strength",
		"get_joy_vibration_duration", "start_joy_vibration", "stop_joy_vibration", "vibrate_handheld", "get_gravity",
		"get_accelerometer", "get_magnetometer", "get_gyroscope", "set_gravity", "set_accelerometer", "set_magnetometer",
		"set_gyroscope", "get_last_mouse_velocity", "get_last_mouse_screen_velocity", "get_mouse_button_mask", "set_mouse_mode",
		"get_mouse_mode", "warp_mouse", "action_press", "action_release", "set_default_cursor_shape", "get_current_cursor_shape",
		"set_custom_mouse_cursor", "parse_input_event", "set_use_accumulated_input", "is_using_accumulated_input",
		"flush_buffered_events", "set_emulate_mouse_from_touch", "is_emulating_mouse_from_touch", "set_emulate_touch_from_mouse",
		"is_emulating_touch_from_mouse"
	};
	EXPECT_EQ(names, expected);
	MethodBind *vector = ClassDB::get_method("Input", "get_vector");
	ASSERT_NE(vector, nullptr);
	EXPECT_EQ(vector->get_argument_count(), 5);
	EXPECT_EQ(vector->get_default_argument_count(), 1);
}

} // namespace
