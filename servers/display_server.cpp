#include "servers/display_server.h"

#include "servers/display_server_headless.h"

#include "core/input/input.h"
#include "core/object/class_db.h"

#include <cmath>

DisplayServer::DriverCreateEntry DisplayServer::server_create_functions[DisplayServer::MAX_SERVERS] = {
	{ "headless", &DisplayServerHeadless::create_func, &DisplayServerHeadless::get_rendering_drivers_func },
};
int DisplayServer::server_create_count = 1;

void DisplayServer::register_create_function(const char *p_name, CreateFunction p_function, GetRenderingDriversFunction p_get_drivers) {
	ERR_FAIL_COND(server_create_count == MAX_SERVERS);
	// The last entry, "headless", moves up one place so it stays last.
	server_create_functions[server_create_count] = server_create_functions[server_create_count - 1];
	server_create_functions[server_create_count - 1] = { p_name, p_function, p_get_drivers };
	server_create_count++;
}

int DisplayServer::get_create_function_count() {
	return server_create_count;
}

const char *DisplayServer::get_create_function_name(int p_index) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
	return server_create_functions[p_index].name;
}

Vector<String> DisplayServer::get_create_function_rendering_drivers(int p_index) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, Vector<String>());
	return server_create_functions[p_index].rendering_drivers_function();
}

DisplayServer *DisplayServer::create(int p_index, const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
	return server_create_functions[p_index].create_function(p_rendering_driver, p_mode, p_vsync_mode, p_flags, p_position, p_resolution, p_screen, p_context, p_parent_window, r_error);
}

float DisplayServer::screen_get_max_scale() const {
	float scale = 1.0f;
	const int count = get_screen_count();
	for (int i = 0; i < count; i++) {
		const float s = screen_get_scale(i);
		if (!std::isnan(s) && s > scale) {
			scale = s;
		}
	}
	return scale;
}

void DisplayServer::screen_set_orientation(ScreenOrientation p_orientation, int p_screen) {
	WARN_PRINT("Orientation not supported by this display server.");
}

void DisplayServer::screen_set_keep_on(bool p_enable) {
	WARN_PRINT("Keeping screen on not supported by this display server.");
}

void DisplayServer::register_additional_output(Object *p_output) {
	ERR_FAIL_NULL(p_output);
	const ObjectID id = p_output->get_instance_id();
	for (const ObjectID &existing : additional_output_ids) {
		if (existing == id) {
			return;
		}
	}
	additional_output_ids.push_back(id);
}

void DisplayServer::unregister_additional_output(Object *p_output) {
	ERR_FAIL_NULL(p_output);
	const ObjectID id = p_output->get_instance_id();
	for (uint32_t i = 0; i < additional_output_ids.size(); i++) {
		if (additional_output_ids[i] == id) {
			additional_output_ids.remove_at(i);
			return;
		}
	}
}

// Input reaches the display through these slots; each forwards to whichever display server exists.
namespace display_server_input_hooks {

void set_mouse_mode(Input::MouseMode p_mode) {
	if (DisplayServer *ds = DisplayServer::get_singleton()) {
		ds->mouse_set_mode(DisplayServer::MouseMode(p_mode));
	}
}

Input::MouseMode get_mouse_mode() {
	const DisplayServer *ds = DisplayServer::get_singleton();
	return ds ? Input::MouseMode(ds->mouse_get_mode()) : Input::MOUSE_MODE_VISIBLE;
}

Input::CursorShape get_current_cursor_shape() {
	const DisplayServer *ds = DisplayServer::get_singleton();
	return ds ? Input::CursorShape(ds->cursor_get_shape()) : Input::CURSOR_ARROW;
}

} // namespace display_server_input_hooks

DisplayServer::DisplayServer() {
	singleton = this;
	Input::set_mouse_mode_func = &display_server_input_hooks::set_mouse_mode;
	Input::get_mouse_mode_func = &display_server_input_hooks::get_mouse_mode;
	Input::get_current_cursor_shape_func = &display_server_input_hooks::get_current_cursor_shape;
}

DisplayServer::~DisplayServer() {
	// Input outlives the display: nothing may call into a display server that is gone.
	Input::clear_display_hooks();
	if (Input *input = Input::get_singleton()) {
		input->set_event_dispatch_function(nullptr);
	}
	singleton = nullptr;
}
