#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/object/class_db.h"

#include "tests/core/input/input_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace {

using namespace input_test;

// ---- Base and modifiers ----

TEST(InputEvent, PressedCanceledAndReleasedStates) {
	const struct {
		bool pressed;
		bool canceled;
		bool is_pressed;
		bool is_released;
	} cases[] = {
		{ false, false, false, true },
		{ true, false, true, false },
		{ true, true, false, false },
		{ false, true, false, false },
	};
	for (const auto &c : cases) {
		Ref<InputEventMouseButton> mb = mouse_button(MouseButton::LEFT, c.pressed);
		mb->set_canceled(c.canceled);
		EXPECT_EQ(mb->is_pressed(), c.is_pressed) << c.pressed << c.canceled;
		EXPECT_EQ(mb->is_released(), c.is_released) << c.pressed << c.canceled;
	}
}

TEST(InputEventWithModifiers, AutoremapOwnsCommandOnThisPlatform) {
	TestOS os;
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_meta_pressed(true);
	k->set_command_or_control_autoremap(true);
	EXPECT_TRUE(k->is_meta_pressed());
	EXPECT_FALSE(k->is_ctrl_pressed());
	EXPECT_EQ(int64_t(k->get_modifiers_mask()), int64_t(KeyModifierMask::META));
	EXPECT_EQ(s(k->InputEventWithModifiers::as_text()), "Command");

	ReportCapture capture;
	k->set_meta_pressed(false);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"command_or_control_autoremap\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	EXPECT_TRUE(k->is_meta_pressed());

	k->set_command_or_control_autoremap(false);
	EXPECT_FALSE(k->is_meta_pressed());
	EXPECT_FALSE(k->is_ctrl_pressed());
}

TEST(InputEventWithModifiers, ModifierTextAndMaskFollowTheRawFlags) {
	TestOS os;
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_ctrl_pressed(true);
	k->set_alt_pressed(true);
	k->set_meta_pressed(true);
	EXPECT_EQ(s(k->InputEventWithModifiers::as_text()), "Ctrl+Option+Command");
	EXPECT_EQ(int64_t(k->get_modifiers_mask()), int64_t(KeyModifierMask::CTRL) | int64_t(KeyModifierMask::ALT) | int64_t(KeyModifierMask::META));
	EXPECT_EQ(int64_t(k->get_modifiers_mask()) & int64_t(KeyModifierMask::CMD_OR_CTRL), 0);
}

TEST(InputEventWithModifiers, StoredPropertiesHoldEitherTheFlagOrTheRawModifiers) {
	TestOS os;
	Ref<InputEventKey> k;
	k.instantiate();
	auto storage_of = [&](const char *p_name) {
		List<PropertyInfo> list;
		k->get_property_list(&list);
		for (const PropertyInfo &pi : list) {
			if (pi.name == p_name) {
				return (pi.usage & PROPERTY_USAGE_STORAGE) != 0;
			}
		}
		ADD_FAILURE() << p_name;
		return false;
	};
	EXPECT_FALSE(storage_of("command_or_control_autoremap"));
	EXPECT_TRUE(storage_of("meta_pressed"));
	EXPECT_TRUE(storage_of("ctrl_pressed"));
	k->set_command_or_control_autoremap(true);
	EXPECT_TRUE(storage_of("command_or_control_autoremap"));
	EXPECT_FALSE(storage_of("meta_pressed"));
	EXPECT_FALSE(storage_of("ctrl_pressed"));
	EXPECT_TRUE(storage_of("shift_pressed"));
}

// ---- Keys ----

TEST(InputEventKey, TextForms) {
	TestOS os;
	Ref<InputEventKey> fresh;
	fresh.instantiate();
	EXPECT_EQ(s(fresh->as_text()), "(Unset)");
	EXPECT_EQ(s(fresh->to_string()), "InputEventKey: keycode=(Unset), mods=none, physical=false, location=unspecified, pressed=false, echo=false");

	Ref<InputEventKey> ctrl_shift_a;
	ctrl_shift_a.instantiate();
	ctrl_shift_a->set_keycode(Key::A);
	ctrl_shift_a->set_ctrl_pressed(true);
	ctrl_shift_a->set_shift_pressed(true);
	EXPECT_EQ(s(ctrl_shift_a->as_text()), "Ctrl+Shift+A");
	EXPECT_EQ(uint32_t(ctrl_shift_a->get_keycode_with_modifiers()), uint32_t(Key::A) | uint32_t(KeyModifierMask::CTRL) | uint32_t(KeyModifierMask::SHIFT));
	EXPECT_EQ(s(ctrl_shift_a->as_text_physical_keycode()), "Ctrl+Shift+(Unset)");

	Ref<InputEventKey> physical;
	physical.instantiate();
	physical->set_physical_keycode(Key::A);
	physical->set_location(KeyLocation::LEFT);
	physical->set_pressed(true);
	EXPECT_EQ(s(physical->as_text()), "A (Physical)");
	EXPECT_EQ(s(physical->to_string()), "InputEventKey: keycode=65 (A), mods=none, physical=true, location=left, pressed=true, echo=false");

	Ref<InputEventKey> label;
	label.instantiate();
	label->set_key_label(Key::B);
	label->set_unicode(0xe9);
	EXPECT_EQ(s(label->as_text()), "B (Unicode)");
	EXPECT_EQ(s(label->to_string()), "InputEventKey: keycode=U+e9 (\u00e9), mods=none, physical=false, location=unspecified, pressed=false, echo=false");
}

TEST(InputEventKey, CreateReferenceSplitsTheModifierBits) {
	TestOS os;
	Ref<InputEventKey> a = InputEventKey::create_reference(Key::A | KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT);
	EXPECT_EQ(a->get_keycode(), Key::A);
	EXPECT_EQ(a->get_unicode(), U'A');
	EXPECT_TRUE(a->is_command_or_control_autoremap());
	EXPECT_TRUE(a->is_meta_pressed());
	EXPECT_FALSE(a->is_ctrl_pressed());
	EXPECT_TRUE(a->is_shift_pressed());

	Ref<InputEventKey> escape = InputEventKey::create_reference(Key::ESCAPE, true);
	EXPECT_EQ(escape->get_physical_keycode(), Key::ESCAPE);
	EXPECT_EQ(escape->get_keycode(), Key::NONE);
	EXPECT_EQ(escape->get_unicode(), 0u);

	ReportCapture capture;
	Ref<InputEventKey> both = InputEventKey::create_reference(Key::A | KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::CTRL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
	EXPECT_TRUE(both->is_command_or_control_autoremap());
	EXPECT_FALSE(both->is_ctrl_pressed());
}

struct MatchResult {
	bool matched;
	bool pressed;
	float strength;
};

MatchResult match(const Ref<InputEvent> &p_stored, const Ref<InputEvent> &p_incoming, bool p_exact, float p_deadzone = 0.5f) {
	MatchResult r{ false, false, -1.0f };
	float raw = -1.0f;
	r.matched = p_stored->action_match(p_incoming, p_exact, p_deadzone, &r.pressed, &r.strength, &raw);
	if (r.matched) {
		EXPECT_EQ(raw, r.strength);
	}
	return r;
}

TEST(InputEventKey, ActionMatchingComparesModifiersOnlyWhilePressed) {
	TestOS os;
	const Ref<InputEventKey> ctrl_s = key(Key::S, false, KeyModifierMask::CTRL);
	const struct {
		const char *name;
		Ref<InputEventKey> incoming;
		bool exact;
		bool matched;
		bool pressed;
	} cases[] = {
		{ "more modifiers, pressed", key(Key::S, true, KeyModifierMask::CTRL | KeyModifierMask::SHIFT), false, true, true },
		{ "more modifiers, exact", key(Key::S, true, KeyModifierMask::CTRL | KeyModifierMask::SHIFT), true, false, false },
		{ "missing modifier, pressed", key(Key::S, true), false, false, false },
		{ "missing modifier, released", key(Key::S, false), false, true, false },
		{ "other key", key(Key::D, true, KeyModifierMask::CTRL), false, false, false },
	};
	for (const auto &c : cases) {
		const MatchResult r = match(ctrl_s, c.incoming, c.exact);
		EXPECT_EQ(r.matched, c.matched) << c.name;
		if (r.matched) {
			EXPECT_EQ(r.pressed, c.pressed) << c.name;
			EXPECT_EQ(r.strength, c.pressed ? 1.0f : 0.0f) << c.name;
		}
	}

	// A stored physical key with a side matches only that side.
	Ref<InputEventKey> left_shift;
	left_shift.instantiate();
	left_shift->set_physical_keycode(Key::SHIFT);
	left_shift->set_location(KeyLocation::LEFT);
	Ref<InputEventKey> right_shift;
	right_shift.instantiate();
	right_shift->set_physical_keycode(Key::SHIFT);
	right_shift->set_location(KeyLocation::RIGHT);
	EXPECT_FALSE(match(left_shift, right_shift, false).matched);
	left_shift->set_location(KeyLocation::UNSPECIFIED);
	EXPECT_TRUE(match(left_shift, right_shift, false).matched);

	// Another kind of event never matches and leaves the outputs alone.
	bool pressed = true;
	EXPECT_FALSE(ctrl_s->action_match(mouse_button(MouseButton::LEFT), false, 0.5f, &pressed, nullptr, nullptr));
	EXPECT_TRUE(pressed);
}

TEST(InputEventKey, IsMatchIgnoresModifiersUnlessExact) {
	TestOS os;
	const Ref<InputEventKey> ctrl_s = key(Key::S, true, KeyModifierMask::CTRL);
	EXPECT_TRUE(ctrl_s->is_match(key(Key::S, true), false));
	EXPECT_FALSE(ctrl_s->is_match(key(Key::S, true), true));
	EXPECT_TRUE(ctrl_s->is_match(key(Key::S, false, KeyModifierMask::CTRL), true));
	EXPECT_FALSE(ctrl_s->is_match(mouse_button(MouseButton::LEFT), false));
}

// ---- Mouse ----

TEST(InputEventMouseButton, TextForms) {
	TestOS os;
	Ref<InputEventMouseButton> fresh;
	fresh.instantiate();
	EXPECT_EQ(fresh->get_factor(), 1.0f);
	EXPECT_EQ(s(fresh->as_text()), "Button #0");
	EXPECT_EQ(s(fresh->to_string()), "InputEventMouseButton: button_index=0, mods=none, pressed=false, canceled=false, position=((0.0, 0.0)), button_mask=0, double_click=false");

	Ref<InputEventMouseButton> right = mouse_button(MouseButton::RIGHT);
	right->set_ctrl_pressed(true);
	right->set_double_click(true);
	EXPECT_EQ(s(right->as_text()), "Ctrl+Right Mouse Button (Double Click)");

	Ref<InputEventMouseButton> left = mouse_button(MouseButton::LEFT);
	left->set_button_mask(MouseButtonMask::LEFT);
	EXPECT_EQ(s(left->to_string()), "InputEventMouseButton: button_index=1 (Left Mouse Button), mods=none, pressed=true, canceled=false, position=((0.0, 0.0)), button_mask=1, double_click=false");
}

TEST(InputEventMouseMotion, TextForms) {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_button_mask(int64_t(MouseButtonMask::LEFT) | int64_t(MouseButtonMask::RIGHT));
	mm->set_position(Vector2(1, 2));
	mm->set_pressure(0.5f);
	EXPECT_EQ(s(mm->to_string()), "InputEventMouseMotion: button_mask=3 (Left Mouse Button) (Right Mouse Button), position=((1.0, 2.0)), relative=((0.0, 0.0)), velocity=((0.0, 0.0)), pressure=0.50, tilt=((0.0, 0.0)), pen_inverted=(false)");
	EXPECT_EQ(s(mm->as_text()), "Mouse motion at position ((1.0, 2.0)) with velocity ((0.0, 0.0))");
}

TEST(InputEventMouse, XformedByMovesPositionsAndKeepsScreenValues) {
	TestOS os;
	const Transform2D xform(0.0f, Size2(2, 2), 0.0f, Vector2(10, 0));
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(Vector2(5, 5));
	mm->set_global_position(Vector2(7, 7));
	mm->set_relative(Vector2(1, 0));
	mm->set_relative_screen_position(Vector2(1, 0));
	mm->set_velocity(Vector2(3, 0));
	mm->set_screen_velocity(Vector2(3, 0));
	mm->set_meta("tag", 5);
	Ref<InputEventMouseMotion> moved = mm->xformed_by(xform, Vector2(1, 1));
	EXPECT_EQ(moved->get_position(), Vector2(22, 12));
	EXPECT_EQ(moved->get_relative(), Vector2(2, 0));
	EXPECT_EQ(moved->get_velocity(), Vector2(6, 0));
	EXPECT_EQ(moved->get_relative_screen_position(), Vector2(1, 0));
	EXPECT_EQ(moved->get_screen_velocity(), Vector2(3, 0));
	EXPECT_EQ(moved->get_global_position(), Vector2(7, 7));
	EXPECT_EQ(int(moved->get_meta("tag")), 5);
	EXPECT_EQ(mm->get_position(), Vector2(5, 5));

	Ref<InputEventMouseButton> mb = mouse_button(MouseButton::LEFT);
	mb->set_command_or_control_autoremap(true);
	mb->set_position(Vector2(5, 5));
	Ref<InputEventMouseButton> moved_button = mb->xformed_by(xform, Vector2(1, 1));
	EXPECT_EQ(moved_button->get_position(), Vector2(22, 12));
	EXPECT_FALSE(moved_button->is_command_or_control_autoremap());
	EXPECT_TRUE(moved_button->is_meta_pressed());
	EXPECT_TRUE(moved_button->is_pressed());
}

TEST(InputEventMouseMotion, AccumulateMergesOnlyTheSameStream) {
	auto motion = [](Vector2 p_relative) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_relative(p_relative);
		mm->set_position(p_relative * 10);
		return mm;
	};
	Ref<InputEventMouseMotion> first = motion(Vector2(1, 1));
	first->set_pressure(0.2f);
	Ref<InputEventMouseMotion> second = motion(Vector2(2, 3));
	second->set_pressure(0.9f);
	ASSERT_TRUE(first->accumulate(second));
	EXPECT_EQ(first->get_relative(), Vector2(3, 4));
	EXPECT_EQ(first->get_position(), Vector2(20, 30));
	EXPECT_EQ(first->get_pressure(), 0.2f);

	const std::function<void(InputEventMouseMotion *)> differences[] = {
		[](InputEventMouseMotion *p) { p->set_window_id(2); },
		[](InputEventMouseMotion *p) { p->set_button_mask(MouseButtonMask::LEFT); },
		[](InputEventMouseMotion *p) { p->set_shift_pressed(true); },
		[](InputEventMouseMotion *p) { p->set_meta_pressed(true); },
	};
	for (const auto &difference : differences) {
		Ref<InputEventMouseMotion> base = motion(Vector2(1, 1));
		Ref<InputEventMouseMotion> other = motion(Vector2(2, 2));
		difference(other.ptr());
		EXPECT_FALSE(base->accumulate(other));
		EXPECT_EQ(base->get_relative(), Vector2(1, 1));
	}
	EXPECT_FALSE(first->accumulate(mouse_button(MouseButton::LEFT)));
}

TEST(InputEventMouseButton, ActionMatchingWithModifiers) {
	TestOS os;
	Ref<InputEventMouseButton> stored = mouse_button(MouseButton::LEFT, false);
	stored->set_ctrl_pressed(true);
	EXPECT_FALSE(match(stored, mouse_button(MouseButton::LEFT, true), false).matched);
	const MatchResult release = match(stored, mouse_button(MouseButton::LEFT, false), false);
	EXPECT_TRUE(release.matched);
	EXPECT_FALSE(release.pressed);

	Ref<InputEventMouseButton> canceled = mouse_button(MouseButton::LEFT, true);
	canceled->set_ctrl_pressed(true);
	canceled->set_canceled(true);
	const MatchResult r = match(stored, canceled, false);
	EXPECT_TRUE(r.matched);
	EXPECT_FALSE(r.pressed);
	EXPECT_EQ(r.strength, 0.0f);

	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	EXPECT_FALSE(motion->action_match(motion, false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(motion->is_action_type());
}

// ---- Joypad ----

TEST(InputEventJoypadMotion, AxisValueSetsPressedAndAxisIsBounded) {
	Ref<InputEventJoypadMotion> jm;
	jm.instantiate();
	const struct {
		float value;
		bool pressed;
	} values[] = { { 0.5f, true }, { -0.49f, false }, { -0.5f, true }, { 0.0f, false } };
	for (const auto &v : values) {
		jm->set_axis_value(v.value);
		EXPECT_EQ(jm->is_pressed(), v.pressed) << v.value;
	}

	ReportCapture capture;
	jm->set_axis(JoyAxis::MAX);
	jm->set_axis(JoyAxis::INVALID);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(s(jm->as_text()), "Joypad Motion on Axis -1 (Unknown Joypad Axis) with Value 0.00");
	jm->set_axis(JoyAxis(11));
	jm->set_axis(JoyAxis(-2));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX\" is true.");
	EXPECT_EQ(jm->get_axis(), JoyAxis::INVALID);

	Ref<InputEventJoypadMotion> left_y = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_Y, -1.0f);
	EXPECT_EQ(s(left_y->as_text()), "Joypad Motion on Axis 1 (Left Stick Y-Axis, Joystick 0 Y-Axis) with Value -1.00");
	EXPECT_EQ(s(InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, 0.5f)->to_string()), "InputEventJoypadMotion: axis=0, axis_value=0.50");
	EXPECT_TRUE(InputEventJoypadMotion::create_reference(JoyAxis::TRIGGER_LEFT, 1.0f)->is_pressed());
}

TEST(InputEventJoypadMotion, ActionMatchingAgainstTheDeadzone) {
	const Ref<InputEventJoypadMotion> right = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, 1.0f);
	const Ref<InputEventJoypadMotion> left = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, -1.0f);
	const struct {
		const char *name;
		Ref<InputEventJoypadMotion> stored;
		float incoming;
		bool exact;
		float deadzone;
		bool matched;
		bool pressed;
		float strength;
		float raw;
	} cases[] = {
		{ "beyond the dead zone", right, 0.75f, false, 0.5f, true, true, 0.5f, 0.75f },
		{ "inside the dead zone", right, 0.25f, false, 0.5f, true, false, 0.0f, 0.25f },
		{ "other half", right, -0.75f, false, 0.5f, true, false, 0.0f, 0.0f },
		{ "other half, exact", right, -0.75f, true, 0.5f, false, false, 0.0f, 0.0f },
		{ "full dead zone reached", right, 1.0f, false, 1.0f, true, true, 1.0f, 1.0f },
		{ "full dead zone missed", right, 0.99f, false, 1.0f, true, false, 0.0f, 0.99f },
		{ "rest with no dead zone", right, 0.0f, false, 0.0f, true, false, 0.0f, 0.0f },
		{ "rest against the negative half", left, 0.0f, false, 0.5f, true, false, 0.0f, 0.0f },
		{ "rest against the negative half, exact", left, 0.0f, true, 0.5f, false, false, 0.0f, 0.0f },
	};
	for (const auto &c : cases) {
		bool pressed = false;
		float strength = -1.0f;
		float raw = -1.0f;
		const bool matched = c.stored->action_match(InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, c.incoming), c.exact, c.deadzone, &pressed, &strength, &raw);
		EXPECT_EQ(matched, c.matched) << c.name;
		if (matched) {
			EXPECT_EQ(pressed, c.pressed) << c.name;
			EXPECT_FLOAT_EQ(strength, c.strength) << c.name;
			EXPECT_FLOAT_EQ(raw, c.raw) << c.name;
		}
	}
	EXPECT_FALSE(right->action_match(InputEventJoypadMotion::create_reference(JoyAxis::LEFT_Y, 1.0f), false, 0.5f, nullptr, nullptr, nullptr));
}

TEST(InputEventJoypadButton, TextFormsAndMatching) {
	const struct {
		int index;
		float pressure;
		const char *text;
	} cases[] = {
		{ 0, 0.5f, "Joypad Button 0 (Bottom Action, Sony Cross, Xbox A, Nintendo B), Pressure: 0.5" },
		{ 20, 0.0f, "Joypad Button 20 (PS4/5 Touchpad)" },
		{ 21, 1.0f, "Joypad Button 21, Pressure: 1.0" },
		{ -1, 0.0f, "Joypad Button -1" },
	};
	for (const auto &c : cases) {
		Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(JoyButton(c.index));
		jb->set_pressure(c.pressure);
		EXPECT_EQ(s(jb->as_text()), c.text);
	}
	const Ref<InputEventJoypadButton> start = InputEventJoypadButton::create_reference(JoyButton::START);
	EXPECT_FALSE(start->is_pressed());
	EXPECT_EQ(s(start->to_string()), "InputEventJoypadButton: button_index=6, pressed=false, pressure=0.00");
	Ref<InputEventJoypadButton> pressed = joy_button(JoyButton::START, true);
	pressed->set_pressure(0.1f);
	EXPECT_EQ(match(start, pressed, true).strength, 1.0f);
	EXPECT_EQ(match(start, joy_button(JoyButton::START, false), true).strength, 0.0f);
	EXPECT_FALSE(match(start, joy_button(JoyButton::A, true), false).matched);
	EXPECT_EQ(start->xformed_by(Transform2D()).ptr(), start.ptr());
}

// ---- Touch and gestures ----

TEST(InputEventScreenTouch, TextFormsAndTransform) {
	Ref<InputEventScreenTouch> st;
	st.instantiate();
	st->set_index(2);
	st->set_position(Vector2(10, 20));
	st->set_pressed(true);
	EXPECT_EQ(s(st->as_text()), "Screen touched at ((10.0, 20.0)) with 2 touch points");
	st->set_canceled(true);
	EXPECT_EQ(s(st->as_text()), "Screen canceled at ((10.0, 20.0)) with 2 touch points");
	EXPECT_EQ(s(st->to_string()), "InputEventScreenTouch: index=2, pressed=true, canceled=true, position=((10.0, 20.0)), double_tap=false");

	const Transform2D xform(0.0f, Size2(2, 2), 0.0f, Vector2(5, 0));
	Ref<InputEventScreenTouch> moved = st->xformed_by(xform, Vector2(1, 1));
	EXPECT_EQ(moved->get_position(), Vector2(27, 42));
	EXPECT_EQ(moved->get_index(), 2);
	EXPECT_TRUE(moved->is_canceled());
	EXPECT_EQ(st->get_position(), Vector2(10, 20));
}

TEST(InputEventScreenDrag, TransformAndAccumulate) {
	Ref<InputEventScreenDrag> sd;
	sd.instantiate();
	sd->set_relative(Vector2(1, 0));
	sd->set_velocity(Vector2(1, 0));
	sd->set_relative_screen_position(Vector2(1, 0));
	sd->set_pressure(0.3f);
	Ref<InputEventScreenDrag> rotated = sd->xformed_by(Transform2D(Math_PI / 2, Vector2()));
	EXPECT_NEAR(rotated->get_relative().x, 0.0f, 1e-6);
	EXPECT_NEAR(rotated->get_relative().y, 1.0f, 1e-6);
	EXPECT_EQ(rotated->get_relative_screen_position(), Vector2(1, 0));
	EXPECT_EQ(rotated->get_pressure(), 0.3f);

	Ref<InputEventScreenDrag> a;
	a.instantiate();
	a->set_relative(Vector2(1, 2));
	Ref<InputEventScreenDrag> b;
	b.instantiate();
	b->set_relative(Vector2(3, 4));
	b->set_position(Vector2(9, 9));
	b->set_velocity(Vector2(7, 7));
	ASSERT_TRUE(a->accumulate(b));
	EXPECT_EQ(a->get_relative(), Vector2(4, 6));
	EXPECT_EQ(a->get_position(), Vector2(9, 9));
	EXPECT_EQ(a->get_velocity(), Vector2(7, 7));

	b->set_index(1);
	EXPECT_FALSE(a->accumulate(b));
	EXPECT_FALSE(a->accumulate(Ref<InputEvent>()));
	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	EXPECT_FALSE(a->accumulate(touch));
}

TEST(InputEventGesture, TransformKeepsFactorDeltaAndModifiers) {
	TestOS os;
	const Transform2D xform(0.0f, Size2(2, 2), 0.0f, Vector2(5, 0));
	Ref<InputEventPanGesture> pan;
	pan.instantiate();
	EXPECT_EQ(pan->get_delta(), Vector2());
	pan->set_delta(Vector2(1, 1));
	pan->set_position(Vector2(1, 1));
	pan->set_command_or_control_autoremap(true);
	Ref<InputEventPanGesture> moved = pan->xformed_by(xform);
	EXPECT_EQ(moved->get_position(), Vector2(7, 2));
	EXPECT_EQ(moved->get_delta(), Vector2(1, 1));
	EXPECT_FALSE(moved->is_command_or_control_autoremap());
	EXPECT_TRUE(moved->is_meta_pressed());
	EXPECT_EQ(s(pan->to_string()), "InputEventPanGesture: delta=((1.0, 1.0)), position=((1.0, 1.0))");

	Ref<InputEventMagnifyGesture> magnify;
	magnify.instantiate();
	EXPECT_EQ(magnify->get_factor(), 1.0f);
	magnify->set_factor(1.5f);
	EXPECT_EQ(Ref<InputEventMagnifyGesture>(magnify->xformed_by(xform))->get_factor(), 1.5f);
	EXPECT_EQ(s(magnify->as_text()), "Magnify Gesture at ((0.0, 0.0)) with factor 1.5");
	EXPECT_FALSE(magnify->is_action_type());
}

// ---- Actions, MIDI and shortcuts ----

TEST(InputEventAction, StrengthIsClampedAndTheEventAnswersForItself) {
	MapScope scope;
	scope.map->add_action("ui_accept");
	scope.map->add_action("ui_cancel");
	scope.map->action_add_event("ui_accept", key(Key::ENTER, false));

	Ref<InputEventAction> a;
	a.instantiate();
	EXPECT_EQ(a->get_strength(), 1.0f);
	EXPECT_EQ(a->get_event_index(), -1);
	const struct {
		float in;
		float out;
	} strengths[] = { { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.25f, 0.25f } };
	for (const auto &c : strengths) {
		a->set_strength(c.in);
		EXPECT_EQ(a->get_strength(), c.out);
	}

	Ref<InputEventAction> accept = action_event("ui_accept", true, 0.5f);
	EXPECT_TRUE(accept->is_action_pressed("ui_accept"));
	EXPECT_EQ(accept->get_action_strength("ui_accept"), 0.5f);
	EXPECT_FALSE(accept->is_action_pressed("ui_cancel"));
	EXPECT_EQ(accept->get_action_strength("ui_cancel"), 0.0f);
	accept->set_pressed(false);
	EXPECT_EQ(accept->get_action_strength("ui_accept"), 0.0f);
	EXPECT_TRUE(accept->is_action_released("ui_accept"));

	// Stored inside an action it matches by name, at full strength when pressed.
	const MatchResult r = match(action_event("jump", false), action_event("jump", true, 0.3f), false);
	EXPECT_TRUE(r.matched);
	EXPECT_EQ(r.strength, 1.0f);

	EXPECT_TRUE(action_event("ui_accept", true)->is_match(key(Key::ENTER, true)));
	EXPECT_FALSE(action_event("ui_cancel", true)->is_match(key(Key::ENTER, true)));
	EXPECT_EQ(s(action_event("ui_accept", true)->as_text()), "Enter");
	EXPECT_EQ(s(action_event("ui_cancel", true)->as_text()), "");
	EXPECT_EQ(s(action_event("missing", true)->to_string()), "InputEventAction: action=\"missing\", pressed=true");
}

TEST(InputEventMIDI, TextForms) {
	const struct {
		MIDIMessage message;
		const char *text;
	} cases[] = {
		{ MIDIMessage::NOTE_ON, "InputEventMIDI: Note On: channel=3, pitch=60, velocity=100" },
		{ MIDIMessage::NOTE_OFF, "InputEventMIDI: Note Off: channel=3, pitch=60, velocity=100" },
		{ MIDIMessage::PITCH_BEND, "InputEventMIDI: Pitch Bend: channel=3, pitch=60" },
		{ MIDIMessage::CHANNEL_PRESSURE, "InputEventMIDI: Channel Pressure: channel=3, pressure=7" },
		{ MIDIMessage::CONTROL_CHANGE, "InputEventMIDI: Control Change: channel=3, controller_number=1, controller_value=2" },
		{ MIDIMessage::PROGRAM_CHANGE, "InputEventMIDI: channel=3, message=12, pitch=60, velocity=100, pressure=7, controller_number=1, controller_value=2, instrument=5" },
	};
	for (const auto &c : cases) {
		Ref<InputEventMIDI> midi;
		midi.instantiate();
		midi->set_channel(3);
		midi->set_message(c.message);
		midi->set_pitch(60);
		midi->set_velocity(100);
		midi->set_pressure(7);
		midi->set_instrument(5);
		midi->set_controller_number(1);
		midi->set_controller_value(2);
		EXPECT_EQ(s(midi->to_string()), c.text);
	}
	Ref<InputEventMIDI> note;
	note.instantiate();
	note->set_channel(3);
	note->set_message(MIDIMessage::NOTE_ON);
	EXPECT_EQ(s(note->as_text()), "MIDI Input on Channel=3 Message=9");
	EXPECT_FALSE(note->is_action_type());
}

TEST(InputEventShortcut, PressedAndNoneWithoutAShortcut) {
	Ref<InputEventShortcut> ies;
	ies.instantiate();
	EXPECT_TRUE(ies->is_pressed());
	ReportCapture capture;
	EXPECT_EQ(s(ies->as_text()), "None");
	EXPECT_EQ(s(ies->to_string()), "None");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"shortcut.is_null()\" is true. Returning: \"None\"");
}

// ---- Class glue and binders ----

TEST(InputEventClasses, ClassChainAndPropertyCategories) {
	TestOS os;
	Ref<InputEventKey> k;
	k.instantiate();
	for (const char *name : { "InputEventKey", "InputEventWithModifiers", "InputEventFromWindow", "InputEvent", "Resource", "Object" }) {
		EXPECT_TRUE(k->is_class(name)) << name;
	}
	EXPECT_FALSE(k->is_class("InputEventMouse"));
	EXPECT_FALSE(k->is_class(""));

	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	List<PropertyInfo> list;
	mb->get_property_list(&list);
	std::vector<std::string> categories;
	for (const PropertyInfo &pi : list) {
		if (pi.usage & PROPERTY_USAGE_CATEGORY) {
			categories.push_back(s(pi.name));
		}
	}
	const std::vector<std::string> expected = { "RefCounted", "Resource", "InputEvent", "InputEventFromWindow", "InputEventWithModifiers", "InputEventMouse", "InputEventMouseButton" };
	// The chain may begin with classes above the event family; the family's blocks close it in order.
	ASSERT_GE(categories.size(), expected.size());
	EXPECT_EQ(std::vector<std::string>(categories.end() - expected.size(), categories.end()), expected);
}

TEST(InputEventClasses, BindersNarrowEnumerationsAndKeepBitFields) {
	TestOS os;
	Ref<InputEventKey> k;
	k.instantiate();
	Callable::CallError error;
	const Variant wide = int64_t(65) + (int64_t(1) << 32);
	const Variant *args[] = { &wide };
	k->callp("set_keycode", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(k->get_keycode(), Key::A);

	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	const Variant mask = int64_t(1) << 40;
	const Variant *mask_args[] = { &mask };
	mm->callp("set_button_mask", mask_args, 1, error);
	EXPECT_EQ(int64_t(mm->get_button_mask()), int64_t(1) << 40);

	// A shortcut argument of another class arrives as null.
	Ref<InputEventShortcut> ies;
	ies.instantiate();
	const Variant not_a_shortcut = k;
	const Variant *shortcut_args[] = { &not_a_shortcut };
	ies->callp("set_shortcut", shortcut_args, 1, error);
	EXPECT_TRUE(ies->get_shortcut().is_null());

	// Too few arguments never reach the method.
	k->callp("set_keycode", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(k->get_keycode(), Key::A);

	// Virtual methods reach the override of the object's class.
	const Variant text = k->call("as_text");
	EXPECT_EQ(s(text), "A");
}

} // namespace
