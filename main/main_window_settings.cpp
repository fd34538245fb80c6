// The project's window, display-server, audio, frame-pacing, iOS and XR settings, turned into the
// start-up values the second phase hands to the display server and the audio driver. Values from
// the command line win where they were given.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "main/main_setup.h"
#include "main/startup_values.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"

namespace {

void take_window_size() {
	if (window_size_forced) {
		return;
	}
	window_size = Vector2i(setup_setting("display/window/size/viewport_width"), setup_setting("display/window/size/viewport_height"));
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings->has_setting("display/window/size/window_width_override") && settings->has_setting("display/window/size/window_height_override")) {
		const int width_override = setup_setting("display/window/size/window_width_override");
		const int height_override = setup_setting("display/window/size/window_height_override");
		if (width_override > 0) {
			window_size.x = width_override;
		}
		if (height_override > 0) {
			window_size.y = height_override;
		}
	}
}

void take_window_flags() {
	struct FlagSetting {
		const char *key;
		bool set_when;
		DisplayServer::WindowFlags flag;
	};
	static const FlagSetting FLAGS[] = {
		{ "display/window/size/resizable", false, DisplayServer::WINDOW_FLAG_RESIZE_DISABLED },
		{ "display/window/size/borderless", true, DisplayServer::WINDOW_FLAG_BORDERLESS },
		{ "display/window/size/always_on_top", true, DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP },
		{ "display/window/size/transparent", true, DisplayServer::WINDOW_FLAG_TRANSPARENT },
		{ "display/window/size/extend_to_title", true, DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE },
		{ "display/window/size/no_focus", true, DisplayServer::WINDOW_FLAG_NO_FOCUS },
		{ "display/window/size/sharp_corners", true, DisplayServer::WINDOW_FLAG_SHARP_CORNERS },
	};
	for (const FlagSetting &flag : FLAGS) {
		if (bool(setup_setting(flag.key)) == flag.set_when) {
			window_flags |= 1u << flag.flag;
		}
	}
}

// The fullscreen and maximized requests of the command line stay in their flags; the second phase
// applies them after the window exists.
void take_window_mode_and_position() {
	window_mode = setup_setting("display/window/size/mode");

	const int position_type = setup_setting("display/window/size/initial_position_type");
	if (position_type == 0) {
		if (!start_position_given) {
			start_position = Vector2(Vector2i(setup_setting("display/window/size/initial_position")));
			start_position_given = true;
		}
		return;
	}
	if (position_type < 1 || position_type > 4 || start_screen_given) {
		return;
	}
	switch (position_type) {
		case 1:
			start_screen = DisplayServer::SCREEN_PRIMARY;
			break;
		case 2:
			start_screen = setup_setting("display/window/size/initial_screen");
			break;
		case 3:
			start_screen = DisplayServer::SCREEN_WITH_MOUSE_FOCUS;
			break;
		case 4:
			start_screen = DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS;
			break;
	}
	start_screen_given = true;
}

void declare_display_server_settings() {
	_GLOBAL_DEF("display/display_server/driver", "default");
	const struct {
		const char *key;
		const char *options;
	} platforms[] = {
		{ "display/display_server/driver.windows", "default,windows,headless" },
		{ "display/display_server/driver.linuxbsd", "default,x11,wayland,headless" },
		{ "display/display_server/driver.android", "default,android,headless" },
		{ "display/display_server/driver.ios", "default,iOS,headless" },
		{ "display/display_server/driver.macos", "default,macos,headless" },
	};
	for (const auto &platform : platforms) {
		_GLOBAL_DEF(PropertyInfo(Variant::STRING, platform.key, PROPERTY_HINT_ENUM_SUGGESTION, platform.options), "default");
	}
}

void choose_audio_driver(SetupLocals &r_locals) {
	const String first_driver = AudioDriverManager::get_driver_count() > 0 ? String(AudioDriverManager::get_driver(0)->get_name()) : String();
	_GLOBAL_DEF("audio/driver/driver", first_driver, true);
	if (r_locals.audio_driver_name.is_empty()) {
		r_locals.audio_driver_name = setup_setting("audio/driver/driver");
	}
	bool found = false;
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		if (r_locals.audio_driver_name == AudioDriverManager::get_driver(i)->get_name()) {
			audio_driver_index = i;
			found = true;
			break;
		}
	}
	if (!found && audio_driver_index < 0) {
		// A driver of another platform named in the project: the first one here, silently.
		audio_driver_index = 0;
	}
	if (!Engine::get_singleton()->get_write_movie_path().is_empty()) {
		// A movie is mixed in step with its frames by the dummy driver, which the manager keeps last.
		audio_driver_index = AudioDriverManager::get_driver_count() - 1;
		AudioDriverDummy::get_dummy_singleton()->set_use_threads(false);
	}
}

void declare_ios_and_xr_settings() {
	_GLOBAL_DEF("display/window/ios/allow_high_refresh_rate", true);
	_GLOBAL_DEF("display/window/ios/hide_home_indicator", true);
	_GLOBAL_DEF("display/window/ios/hide_status_bar", true);
	_GLOBAL_DEF("display/window/ios/suppress_ui_gesture", true);

	// Six of these defaults are texts although their hint says int; projects store them that way.
	const auto xr_basic = [](const String &p_key, const Variant &p_default, bool p_restart) {
		_GLOBAL_DEF(p_key, p_default, p_restart, false, true);
	};
	const auto xr_hinted = [](Variant::Type p_type, const String &p_key, PropertyHint p_hint, const String &p_hint_string, const Variant &p_default) {
		_GLOBAL_DEF(PropertyInfo(p_type, p_key, p_hint, p_hint_string), p_default, false, false, true);
	};
	xr_basic("xr/openxr/enabled", false, true);
	xr_hinted(Variant::STRING, "xr/openxr/default_action_map", PROPERTY_HINT_FILE, "*.ores", "res://openxr_action_map.ores");
	xr_hinted(Variant::INT, "xr/openxr/form_factor", PROPERTY_HINT_ENUM, "Head Mounted,Handheld", "0");
	xr_hinted(Variant::INT, "xr/openxr/view_configuration", PROPERTY_HINT_ENUM, "Mono,Stereo", "1");
	xr_hinted(Variant::INT, "xr/openxr/reference_space", PROPERTY_HINT_ENUM, "Local,Stage,Local Floor", "1");
	xr_hinted(Variant::INT, "xr/openxr/environment_blend_mode", PROPERTY_HINT_ENUM, "Opaque,Additive,Alpha", "0");
	xr_hinted(Variant::INT, "xr/openxr/foveation_level", PROPERTY_HINT_ENUM, "Off,Low,Medium,High", "0");
	xr_basic("xr/openxr/foveation_dynamic", false, false);
	xr_basic("xr/openxr/submit_depth_buffer", false, false);
	xr_basic("xr/openxr/startup_alert", true, false);
	xr_hinted(Variant::INT, "xr/openxr/extensions/debug_utils", PROPERTY_HINT_ENUM, "Disabled,Error,Warning,Info,Verbose", "0");
	xr_hinted(Variant::INT, "xr/openxr/extensions/debug_message_types", PROPERTY_HINT_FLAGS, "General,Validation,Performance,Conformance", "15");
	xr_basic("xr/openxr/extensions/hand_tracking", false, false);
	xr_basic("xr/openxr/extensions/hand_tracking_unobstructed_data_source", false, false);
	xr_basic("xr/openxr/extensions/hand_tracking_controller_data_source", false, false);
	xr_basic("xr/openxr/extensions/hand_interaction_profile", false, true);
	xr_basic("xr/openxr/extensions/eye_gaze_interaction", false, true);
	xr_basic("xr/openxr/binding_modifiers/analog_threshold", false, false);
	xr_basic("xr/openxr/binding_modifiers/dpad_binding", false, true);
}

} // namespace

void setup_apply_window_and_audio_settings(SetupLocals &r_locals) {
	OS *os = OS::get_singleton();
	Engine *running_engine = Engine::get_singleton();

	take_window_size();
	take_window_flags();
	take_window_mode_and_position();

	_GLOBAL_DEF("internationalization/locale/include_text_server_data", false, false, false, true);
	os->set_hidpi_allowed(_GLOBAL_DEF("display/window/dpi/allow_hidpi", true));
	os->set_layered_allowed(_GLOBAL_DEF("display/window/per_pixel_transparency/allowed", false, true));

	// A "--render-thread" choice wins, and then the setting is not declared at all.
	if (r_locals.render_thread_mode == -1) {
		r_locals.render_thread_mode = int(_GLOBAL_DEF("rendering/driver/threads/thread_model", 1)) == 2 ? 1 : 0;
	}
	os->set_separate_thread_rendering_enabled(r_locals.render_thread_mode != 0);

	declare_display_server_settings();
	choose_audio_driver(r_locals);

	handheld_orientation = _GLOBAL_DEF("display/window/handheld/orientation", 0, false, false, true);
	vsync_mode = _GLOBAL_DEF("display/window/vsync/vsync_mode", 1, false, false, true);
	if (vsync_disabled) {
		vsync_mode = DisplayServer::VSYNC_DISABLED;
	}

	_GLOBAL_DEF(PropertyInfo(Variant::INT, "audio/driver/output_latency", PROPERTY_HINT_RANGE, "1,100,1"), 15, true);
	_GLOBAL_DEF("audio/driver/output_latency.web", 50, true);
	running_engine->set_audio_output_latency(setup_setting("audio/driver/output_latency"));

	os->set_environment("MVK_CONFIG_LOG_LEVEL", os->is_stdout_verbose() ? "3" : "1");

	if (frame_delay_msec == 0) {
		frame_delay_msec = _GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/frame_delay_msec", PROPERTY_HINT_RANGE, "0,100,1,or_greater"), 0);
	}
	if (audio_latency_override > 0) {
		running_engine->set_audio_output_latency(audio_latency_override);
	}

	declare_ios_and_xr_settings();
}
