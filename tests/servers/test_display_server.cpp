#include "servers/display_server_headless.h"

#include "core/config/engine.h"
#include "core/input/input.h"
#include "core/input/input_map.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_display_server {

DisplayServer *create_nothing(const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int, DisplayServer::Context, int64_t, Error &r_error) {
	r_error = ERR_UNAVAILABLE;
	return nullptr;
}

Vector<String> no_drivers() {
	return Vector<String>();
}

std::vector<std::string> driver_names() {
	std::vector<std::string> names;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		names.push_back(DisplayServer::get_create_function_name(i));
	}
	return names;
}

// The registry is process-wide and never shrinks, so one test walks it from its first state to full.
TEST(DisplayServerRegistry, PlatformsRegisterInFrontOfHeadlessUntilFull) {
	ASSERT_EQ(driver_names(), std::vector<std::string>({ "headless" }));
	Vector<String> headless_drivers = DisplayServer::get_create_function_rendering_drivers(0);
	ASSERT_EQ(headless_drivers.size(), 1);
	EXPECT_EQ(headless_drivers[0], "dummy");

	DisplayServer::register_create_function("first", create_nothing, no_drivers);
	DisplayServer::register_create_function("second", create_nothing, no_drivers);
	EXPECT_EQ(driver_names(), std::vector<std::string>({ "first", "second", "headless" }));

	ReportCapture reports;
	EXPECT_EQ(DisplayServer::get_create_function_name(-1), nullptr);
	EXPECT_EQ(DisplayServer::get_create_function_name(3), nullptr);
	EXPECT_TRUE(DisplayServer::get_create_function_rendering_drivers(3).is_empty());
	Error err = ERR_BUG;
	EXPECT_EQ(DisplayServer::create(7, "", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, DisplayServer::CONTEXT_ENGINE, 0, err), nullptr);
	EXPECT_EQ(err, ERR_BUG);
	EXPECT_EQ(reports.count(), 4u);

	// 61 more fill the 64 places; the next one is refused and headless stays last.
	for (int i = 0; i < 61; i++) {
		DisplayServer::register_create_function("filler", create_nothing, no_drivers);
	}
	EXPECT_EQ(DisplayServer::get_create_function_count(), DisplayServer::MAX_SERVERS);
	reports.clear();
	DisplayServer::register_create_function("one too many", create_nothing, no_drivers);
	EXPECT_EQ(reports.count(), 1u);
	EXPECT_EQ(DisplayServer::get_create_function_count(), DisplayServer::MAX_SERVERS);
	EXPECT_EQ(std::string(DisplayServer::get_create_function_name(DisplayServer::MAX_SERVERS - 1)), "headless");

	// The headless entry creates its server whatever it is asked for.
	err = ERR_BUG;
	const Vector2i position(5, 5);
	DisplayServer *ds = DisplayServer::create(DisplayServer::MAX_SERVERS - 1, "vulkan", DisplayServer::WINDOW_MODE_FULLSCREEN, DisplayServer::VSYNC_DISABLED, 0xFFFF, &position, Vector2i(-1, -1), 9, DisplayServer::CONTEXT_ENGINE, 77, err);
	ASSERT_NE(ds, nullptr);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(DisplayServer::get_singleton(), ds);
	EXPECT_EQ(ds->get_name(), "headless");
	memdelete(ds);
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
}

TEST(DisplayServerHeadless, AnswersNeutrallyAndKeepsOneInputCallback) {
	DisplayServerHeadless ds;
	for (int f = 0; f <= DisplayServer::FEATURE_EMOJI_AND_SYMBOL_PICKER; f++) {
		EXPECT_FALSE(ds.has_feature((DisplayServer::Feature)f)) << f;
	}
	ds.window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
	EXPECT_EQ(ds.window_get_mode(), DisplayServer::WINDOW_MODE_MINIMIZED);
	EXPECT_EQ(ds.window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED);
	EXPECT_TRUE(ds.window_is_focused());
	EXPECT_FALSE(ds.window_can_draw());
	EXPECT_FALSE(ds.can_any_window_draw());
	EXPECT_EQ(ds.get_screen_count(), 0);
	EXPECT_EQ(ds.screen_get_dpi(), 96);
	EXPECT_FLOAT_EQ(ds.screen_get_max_scale(), 1.0f);
	EXPECT_FLOAT_EQ(ds.screen_get_refresh_rate(), -1.0f);
	EXPECT_TRUE(ds.get_window_list().is_empty());
	EXPECT_EQ(ds.window_get_current_screen(), -1);

	Object a;
	Object b;
	ds.window_set_input_event_callback(Callable(&a, "first"), 0);
	ds.window_set_input_event_callback(Callable(&b, "second"), 5);
	EXPECT_EQ(ds.get_input_event_callback(), Callable(&b, "second"));

	// Additional outputs: one entry per object, gone after one unregistration.
	EXPECT_FALSE(ds.has_additional_outputs());
	ds.register_additional_output(&a);
	ds.register_additional_output(&a);
	EXPECT_TRUE(ds.has_additional_outputs());
	ds.unregister_additional_output(&a);
	EXPECT_FALSE(ds.has_additional_outputs());
}

// A display that keeps the mouse mode it is given.
class MouseModeDisplay : public DisplayServerHeadless {
public:
	MouseMode mode = MOUSE_MODE_VISIBLE;
	void mouse_set_mode(MouseMode p_mode) override { mode = p_mode; }
	MouseMode mouse_get_mode() const override { return mode; }
};

int dispatched_events = 0;
void count_dispatch(const Ref<InputEvent> &) {
	dispatched_events++;
}

TEST(DisplayServerHeadless, InputReachesTheDisplayOnlyWhileItExists) {
	TestOS os;
	Engine engine;
	InputMap *map = memnew(InputMap);
	Input *input = memnew(Input);
	input->set_use_accumulated_input(false);
	{
		MouseModeDisplay ds;
		input->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
		EXPECT_EQ(ds.mode, DisplayServer::MOUSE_MODE_CAPTURED);
		EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_CAPTURED);
		input->set_event_dispatch_function(&count_dispatch);
	}
	// Gone with the display: the slots are empty, the mode answers its default and events go nowhere.
	EXPECT_EQ(Input::set_mouse_mode_func, nullptr);
	EXPECT_EQ(Input::get_mouse_mode_func, nullptr);
	EXPECT_EQ(Input::get_current_cursor_shape_func, nullptr);
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	input->set_mouse_mode(Input::MOUSE_MODE_HIDDEN);
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(Key::A);
	key->set_pressed(true);
	dispatched_events = 0;
	input->parse_input_event(key);
	EXPECT_EQ(dispatched_events, 0);
	EXPECT_TRUE(input->is_key_pressed(Key::A));
	memdelete(input);
	memdelete(map);
}

} // namespace test_display_server
