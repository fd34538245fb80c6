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

void DisplayServerHeadless::process_events() {
	// Buffered input is flushed here once Input exists in this build.
}
