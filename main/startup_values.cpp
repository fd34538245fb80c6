#include "main/startup_values.h"

void reset_startup_values() {
	help_requested = false;
	cmdline_locale = String();
	log_file_path = String();
	quit_after = 0;
	editor_pid = 0;
	parent_window_id = 0;
	profiling_enabled = false;
	render_loop_disabled = false;
	print_fps_enabled = false;
	profile_gpu = false;
	max_fps_override = -1;
	fixed_fps = -1;
	movie_writer = nullptr;

	display_driver = String();
	text_driver = String();
	tablet_driver = String();
	rendering_method = String();
	rendering_driver = String();
	audio_driver_index = -1;
	audio_latency_override = 0;
	frame_delay_msec = 0;

	window_size = Vector2i(1152, 648);
	window_size_forced = false;
	window_mode = 0;
	window_flags = 0;
	start_position = Vector2();
	start_position_given = false;
	start_screen = -2;
	start_screen_given = false;
	start_fullscreen = false;
	start_maximized = false;
	start_windowed = false;
	start_always_on_top = false;
	single_window = false;
	vsync_mode = 1;
	vsync_disabled = false;
	handheld_orientation = 0;
	boot_splash_bg_color = Color(0.14, 0.14, 0.14);
}
