#include "servers/display_server_headless.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"

DisplayServer *DisplayServerHeadless::create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	r_error = OK;
	return memnew(DisplayServerHeadless());
}

Vector<String> DisplayServerHeadless::get_rendering_drivers_func() {
	Vector<String> drivers;
	drivers.push_back("dummy");
	return drivers;
}

#include "core/input/input.h"

void DisplayServerHeadless::_dispatch_input_events(const Ref<InputEvent> &p_event) {
	DisplayServerHeadless *ds = (DisplayServerHeadless *)DisplayServer::get_singleton();
	// An event with nowhere to go is dropped without a report.
	if (!ds || !ds->input_event_callback.is_valid()) {
		return;
	}
	const Variant event = p_event;
	const Variant *args[1] = { &event };
	Variant ret;
	Callable::CallError ce;
	ds->input_event_callback.callp(args, 1, ret, ce);
}

void DisplayServerHeadless::process_events() {
	if (Input::get_singleton()) {
		Input::get_singleton()->flush_buffered_events();
	}
}

DisplayServerHeadless::DisplayServerHeadless() {
	if (Input::get_singleton()) {
		Input::get_singleton()->set_event_dispatch_function(_dispatch_input_events);
	}
}
