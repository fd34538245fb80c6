#include "platform/macos/display_server_macos.h"

#include "servers/display_server.h"

static DisplayServer *_create_macos(const String &p_rendering_driver, DisplayServer::WindowMode p_mode, DisplayServer::VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, DisplayServer::Context p_context, int64_t p_parent_window, Error &r_error) {
	r_error = ERR_UNAVAILABLE;
	return nullptr;
}

static Vector<String> _macos_rendering_drivers() {
	Vector<String> drivers;
	drivers.push_back("opengl3");
	drivers.push_back("opengl3_angle");
	return drivers;
}

void DisplayServerMacOS::register_macos_driver() {
	// One entry for the process, however many OS objects a test makes.
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	DisplayServer::register_create_function("macos", _create_macos, _macos_rendering_drivers);
}
