#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/shortcut.h"
#include "core/object/callable_method_pointer.h"

#include "tests/core/input/input_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace {

using namespace input_test;

struct ChangeCounter : public Object {
	int count = 0;
	void on_changed() { count++; }
};

TEST(InputMap, MissingActionsAreReportedWithTheClosestName) {
	MapScope scope;
	InputMap *map = scope.map;
	ReportCapture capture;
	EXPECT_EQ(s(map->suggest_actions("jump")), "The InputMap action \"jump\" doesn't exist.");

	map->add_action("ui_accept");
	map->add_action("ui_cancel");
	const struct {
		const char *asked;
		const char *message;
	} cases[] = {
		{ "ui_acept", "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?" },
		{ "zzz", "The InputMap action \"zzz\" doesn't exist." },
		// Both names score the same; the first one added wins.
		{ "ui_", "The InputMap action \"ui_\" doesn't exist. Did you mean \"ui_accept\"?" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(s(map->suggest_actions(c.asked)), c.message);
	}

	capture.clear();
	EXPECT_EQ(map->action_get_deadzone("ui_acept"), 0.0f);
	EXPECT_FALSE(map->event_is_action(key(Key::A), "ui_acept"));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!input_map.has(p_action)\" is true. Returning: 0.0f");
	EXPECT_EQ(capture.reports[0].message, "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!E\" is true. Returning: false");
}

TEST(InputMap, AddingTwiceKeepsTheFirstAction) {
	MapScope scope;
	InputMap *map = scope.map;
	map->add_action("jump", 0.3f);
	map->action_add_event("jump", key(Key::SPACE));
	ReportCapture capture;
	map->add_action("jump", 0.9f);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "InputMap already has action \"jump\".");
	EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), 0.3f);
	EXPECT_EQ(map->action_get_events("jump")->size(), 1);

	EXPECT_TRUE(map->action_get_events("missing") == nullptr);
	capture.clear();
	const Variant script_events = map->call("action_get_events", StringName("missing"));
	EXPECT_EQ(script_events.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(script_events).size(), 0);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(InputMap, EventsAreAddedFoundAndErasedByExactMatch) {
	MapScope scope;
	InputMap *map = scope.map;
	map->add_action("save");
	map->action_add_event("save", key(Key::S, true, KeyModifierMask::CTRL));
	map->action_add_event("save", key(Key::S, false, KeyModifierMask::CTRL));
	EXPECT_EQ(map->action_get_events("save")->size(), 1);
	// Differing only in modifiers is another event.
	map->action_add_event("save", key(Key::S, true, KeyModifierMask::CTRL | KeyModifierMask::SHIFT));
	EXPECT_EQ(map->action_get_events("save")->size(), 2);
	EXPECT_TRUE(map->action_has_event("save", key(Key::S, true, KeyModifierMask::CTRL)));
	EXPECT_FALSE(map->action_has_event("save", key(Key::S, true)));

	ReportCapture capture;
	map->action_add_event("save", Ref<InputEvent>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "It's not a reference to a valid InputEvent object.");

	map->action_erase_event("save", key(Key::S, true, KeyModifierMask::CTRL));
	EXPECT_EQ(map->action_get_events("save")->size(), 1);
	map->action_erase_events("save");
	EXPECT_EQ(map->action_get_events("save")->size(), 0);
}

TEST(InputMap, EventIndicesCountEventsSkippedByTheDeviceFilter) {
	MapScope scope;
	InputMap *map = scope.map;
	map->add_action("fire");
	Ref<InputEventJoypadButton> a = joy_button(JoyButton::A, false, 0);
	Ref<InputEventJoypadButton> b = joy_button(JoyButton::B, false, InputMap::ALL_DEVICES);
	map->action_add_event("fire", a);
	map->action_add_event("fire", b);

	EXPECT_EQ(map->event_get_index(joy_button(JoyButton::B, true, 1), "fire"), 1);
	EXPECT_EQ(map->event_get_index(joy_button(JoyButton::A, true, 1), "fire"), -1);
	EXPECT_EQ(map->event_get_index(joy_button(JoyButton::A, true, 0), "fire"), 0);
	EXPECT_EQ(map->event_get_index(joy_button(JoyButton::X, true, 0), "fire"), -1);
	// Stored for all devices, found for any; stored for device 0, not found for all devices.
	EXPECT_TRUE(map->action_has_event("fire", joy_button(JoyButton::B, false, 3)));
	EXPECT_FALSE(map->action_has_event("fire", joy_button(JoyButton::A, false, InputMap::ALL_DEVICES)));
}

TEST(InputMap, ActionEventsReportTheirOwnStatus) {
	MapScope scope;
	InputMap *map = scope.map;
	map->add_action("jump");
	map->add_action("duck");
	map->action_add_event("jump", key(Key::SPACE));
	map->action_add_event("jump", key(Key::W));

	bool pressed = false;
	float strength = -1.0f;
	float raw = -1.0f;
	int index = -2;
	EXPECT_TRUE(map->event_get_action_status(action_event("jump", true, 0.7f), "jump", false, &pressed, &strength, &raw, &index));
	EXPECT_TRUE(pressed);
	EXPECT_FLOAT_EQ(strength, 0.7f);
	EXPECT_FLOAT_EQ(raw, 0.7f);
	EXPECT_EQ(index, 2);

	EXPECT_TRUE(map->event_get_action_status(action_event("jump", false, 0.7f), "jump", false, &pressed, &strength));
	EXPECT_EQ(strength, 0.0f);

	strength = -1.0f;
	EXPECT_FALSE(map->event_get_action_status(action_event("jump", true, 0.7f), "duck", false, &pressed, &strength));
	EXPECT_FLOAT_EQ(strength, 0.7f);
}

TEST(InputMap, IdsNeverRepeatAcrossReloads) {
	TestOS os;
	ProjectSettings *settings = memnew(ProjectSettings);
	{
		MapScope scope;
		InputMap *map = scope.map;
		settings->set("input/numbered", 5);
		Dictionary no_events;
		no_events["deadzone"] = 0.3;
		settings->set("input/quiet", no_events);
		Dictionary mixed;
		Array events;
		events.push_back(1);
		events.push_back(key(Key::K));
		events.push_back(key(Key::K));
		mixed["events"] = events;
		settings->set("input/mixed", mixed);

		map->load_from_project_settings();
		map->add_action("runtime");
		const int first_id = map->get_action_map()["numbered"].id;
		EXPECT_FLOAT_EQ(map->action_get_deadzone("numbered"), 0.2f);
		EXPECT_FLOAT_EQ(map->action_get_deadzone("quiet"), 0.3f);
		EXPECT_EQ(map->action_get_events("quiet")->size(), 0);
		EXPECT_EQ(map->action_get_events("mixed")->size(), 1);

		map->load_from_project_settings();
		EXPECT_FALSE(map->has_action("runtime"));
		EXPECT_GT(map->get_action_map()["numbered"].id, first_id);
	}
	memdelete(settings);
}

TEST(InputMap, BuiltinsLoadFromTheSettingsWithTheirMacosOverrides) {
	TestOS os;
	MapScope scope;
	InputMap *map = scope.map;
	ProjectSettings *settings = memnew(ProjectSettings);

	const HashMap<String, List<Ref<InputEvent>>> &builtins = map->get_builtins();
	EXPECT_EQ(builtins.size(), 78);
	EXPECT_EQ(&map->get_builtins(), &builtins);
	EXPECT_EQ(s(builtins.begin()->key), "ui_accept");
	EXPECT_EQ(s(builtins.last()->key), "ui_swap_input_direction");

	map->load_from_project_settings();
	EXPECT_TRUE(map->event_is_action(key(Key::KEY_DELETE, true, KeyModifierMask::ALT), "ui_text_delete_word"));
	EXPECT_FALSE(map->event_is_action(key(Key::KEY_DELETE, true, KeyModifierMask::META), "ui_text_delete_word"));
	EXPECT_TRUE(map->event_is_action(key(Key::BACKSPACE, true, KeyModifierMask::META), "ui_text_backspace_all_to_left"));
	EXPECT_TRUE(map->has_action("ui_text_delete_word.macos"));
	for (const KeyValue<StringName, InputMap::Action> &E : map->get_action_map()) {
		EXPECT_FLOAT_EQ(E.value.deadzone, 0.5f) << s(E.key);
	}

	// The joypad events of the built-in actions answer to device 0 only.
	EXPECT_TRUE(map->event_is_action(joy_button(JoyButton::DPAD_LEFT, true, 0), "ui_left"));
	EXPECT_FALSE(map->event_is_action(joy_button(JoyButton::DPAD_LEFT, true, 1), "ui_left"));
	const struct {
		float value;
		bool pressed;
	} sticks[] = { { -0.5f, true }, { -1.0f, true }, { -0.3f, false }, { 0.4f, false } };
	for (const auto &c : sticks) {
		bool pressed = !c.pressed;
		EXPECT_TRUE(map->event_get_action_status(joy_motion(JoyAxis::LEFT_X, c.value), "ui_left", false, &pressed)) << c.value;
		EXPECT_EQ(pressed, c.pressed) << c.value;
	}
	memdelete(settings);
}

TEST(InputMap, SecondMapLeavesTheSingletonInPlace) {
	MapScope scope;
	ReportCapture capture;
	InputMap *extra = memnew(InputMap);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Singleton in InputMap already exist.");
	memdelete(extra);
	EXPECT_EQ(InputMap::get_singleton(), scope.map);
}

// ---- Shortcut ----

TEST(Shortcut, EventsTextAndMatching) {
	MapScope scope;
	ChangeCounter counter;
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	EXPECT_FALSE(shortcut->has_valid_event());
	EXPECT_EQ(s(shortcut->get_as_text()), "None");
	EXPECT_FALSE(shortcut->matches_event(key(Key::S, true, KeyModifierMask::CTRL)));

	shortcut->connect("changed", callable_mp(&counter, &ChangeCounter::on_changed));
	const int &changes = counter.count;
	Array events;
	events.push_back(3);
	events.push_back(key(Key::S, false, KeyModifierMask::CTRL));
	events.push_back(key(Key::S, false, KeyModifierMask::CTRL | KeyModifierMask::SHIFT));
	shortcut->set_events(events);
	EXPECT_EQ(changes, 1);
	EXPECT_TRUE(shortcut->has_valid_event());
	EXPECT_EQ(s(shortcut->get_as_text()), "Ctrl+S");
	EXPECT_TRUE(shortcut->matches_event(key(Key::S, true, KeyModifierMask::CTRL)));
	EXPECT_TRUE(shortcut->matches_event(key(Key::S, false, KeyModifierMask::CTRL)));
	EXPECT_FALSE(shortcut->matches_event(key(Key::S, true, KeyModifierMask::ALT)));

	// The array is shared: changing it changes the shortcut without a change signal.
	events.clear();
	EXPECT_FALSE(shortcut->has_valid_event());
	EXPECT_EQ(changes, 1);

	Ref<InputEventShortcut> carrier;
	carrier.instantiate();
	carrier->set_shortcut(shortcut);
	EXPECT_TRUE(shortcut->matches_event(carrier));

	ReportCapture capture;
	Array nested;
	nested.push_back(key(Key::A));
	nested.push_back(carrier);
	shortcut->set_events(nested);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"ies.is_valid()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Cannot set a shortcut event to an instance of InputEventShortcut.");
	EXPECT_EQ(shortcut->get_events().size(), 0);
	EXPECT_EQ(changes, 1);
}

} // namespace
