#include "core/config/project_settings.h"

#include "core/input/input_map.h"
#include "core/io/compression.h"
#include "core/object/class_db.h"

// The settings the store declares itself when it is made, in their fixed order (the built-in order
// of the keys), and the store's script interface. Components declare their own settings at their own
// start-up.

const String ProjectSettings::PROJECT_DATA_DIR_NAME_SUFFIX = "orvid";

namespace {

enum BuiltinFlags {
	BUILTIN_NONE = 0,
	BUILTIN_BASIC = 1 << 0,
	BUILTIN_RESTART = 1 << 1,
	BUILTIN_INTERNAL = 1 << 2,
};

// One row of the table: a declaration, with its editor information when it has a hint column.
struct BuiltinSetting {
	const char *name;
	Variant default_value;
	int flags = BUILTIN_NONE;
	bool has_info = false;
	PropertyHint hint = PROPERTY_HINT_NONE;
	const char *hint_string = "";
	// The type recorded with the information; the default's own type unless given.
	Variant::Type info_type = Variant::NIL;
};

BuiltinSetting plain(const char *p_name, const Variant &p_default, int p_flags = BUILTIN_NONE) {
	return BuiltinSetting{ p_name, p_default, p_flags };
}

BuiltinSetting hinted(const char *p_name, const Variant &p_default, PropertyHint p_hint, const char *p_hint_string, int p_flags = BUILTIN_NONE, Variant::Type p_info_type = Variant::NIL) {
	return BuiltinSetting{ p_name, p_default, p_flags, true, p_hint, p_hint_string, p_info_type };
}

} // namespace

// The built-in actions become default settings under "input/"; an action named with a ".macos"
// ending thereby becomes the feature override of the plain action's key. Nothing without an InputMap.
static void _add_builtin_input_map() {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return;
	}
	const HashMap<String, List<Ref<InputEvent>>> builtins = map->get_builtins();
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		Array events;
		for (const Ref<InputEvent> &event : E.value) {
			events.push_back(event);
		}
		Dictionary action;
		action["deadzone"] = Variant(InputMap::DEFAULT_TOGGLE_DEADZONE);
		action["events"] = events;
		_GLOBAL_DEF("input/" + E.key, action);
	}
}

static void _declare_builtin(const BuiltinSetting &p_setting) {
	const bool restart = p_setting.flags & BUILTIN_RESTART;
	const bool basic = p_setting.flags & BUILTIN_BASIC;
	const bool internal = p_setting.flags & BUILTIN_INTERNAL;
	if (p_setting.has_info) {
		const Variant::Type type = p_setting.info_type != Variant::NIL ? p_setting.info_type : p_setting.default_value.get_type();
		_GLOBAL_DEF(PropertyInfo(type, p_setting.name, p_setting.hint, p_setting.hint_string), p_setting.default_value, restart, false, basic, internal);
	} else {
		_GLOBAL_DEF(p_setting.name, p_setting.default_value, restart, false, basic, internal);
	}
}

void ProjectSettings::_declare_builtin_settings() {
	const BuiltinSetting application_to_audio[] = {
		plain("application/config/name", String(), BUILTIN_BASIC),
		hinted("application/config/name_localized", Dictionary(), PROPERTY_HINT_LOCALIZABLE_STRING, "", BUILTIN_BASIC),
		hinted("application/config/description", String(), PROPERTY_HINT_MULTILINE_TEXT, "", BUILTIN_BASIC),
		plain("application/config/version", String(), BUILTIN_BASIC),
		// Recorded as a text although its value is a list of texts.
		hinted("application/config/tags", PackedStringArray(), PROPERTY_HINT_NONE, "", BUILTIN_INTERNAL, Variant::STRING),
		hinted("application/run/main_scene", String(), PROPERTY_HINT_FILE, "*.oscn,*.scn,*.res", BUILTIN_BASIC),
		plain("application/run/disable_stdout", false),
		plain("application/run/disable_stderr", false),
		plain("application/run/print_header", true),
		plain("application/run/enable_alt_space_menu", false),
		plain("application/config/use_hidden_project_data_directory", true, BUILTIN_RESTART),
		plain("application/config/use_custom_user_dir", false),
		plain("application/config/custom_user_dir_name", String()),
		plain("application/config/project_settings_override", String()),
		plain("application/run/main_loop_type", String("SceneTree")),
		plain("application/config/auto_accept_quit", true),
		plain("application/config/quit_on_go_back", true),
		hinted("display/window/size/viewport_width", 1152, PROPERTY_HINT_RANGE, "1,7680,1,or_greater", BUILTIN_BASIC),
		hinted("display/window/size/viewport_height", 648, PROPERTY_HINT_RANGE, "1,4320,1,or_greater", BUILTIN_BASIC),
		hinted("display/window/size/mode", 0, PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen", BUILTIN_BASIC),
		hinted("display/window/size/initial_position_type", 1, PROPERTY_HINT_ENUM, "Absolute,Center of Primary Screen,Center of Other Screen,Center of Screen With Mouse Pointer,Center of Screen With Keyboard Focus", BUILTIN_BASIC),
		hinted("display/window/size/initial_position", Vector2i(), PROPERTY_HINT_NONE, "", BUILTIN_BASIC),
		hinted("display/window/size/initial_screen", 0, PROPERTY_HINT_RANGE, "0,64,1,or_greater", BUILTIN_BASIC),
		plain("display/window/size/resizable", true, BUILTIN_BASIC),
		plain("display/window/size/borderless", false, BUILTIN_BASIC),
		plain("display/window/size/always_on_top", false),
		plain("display/window/size/transparent", false),
		plain("display/window/size/extend_to_title", false),
		plain("display/window/size/no_focus", false),
		plain("display/window/size/sharp_corners", false),
		hinted("display/window/size/window_width_override", 0, PROPERTY_HINT_RANGE, "0,7680,1,or_greater"),
		hinted("display/window/size/window_height_override", 0, PROPERTY_HINT_RANGE, "0,4320,1,or_greater"),
		plain("display/window/energy_saving/keep_screen_on", true),
		plain("animation/warnings/check_invalid_track_paths", true),
		plain("animation/warnings/check_angle_interpolation_type_conflicting", true),
		hinted("audio/buses/default_bus_layout", String("res://default_bus_layout.ores"), PROPERTY_HINT_FILE, "*.ores", BUILTIN_BASIC),
		hinted("audio/general/default_playback_type", 0, PROPERTY_HINT_ENUM, "Stream,Sample"),
		hinted("audio/general/default_playback_type.web", 1, PROPERTY_HINT_ENUM, "Stream,Sample"),
		plain("audio/general/text_to_speech", false, BUILTIN_RESTART),
		hinted("audio/general/2d_panning_strength", 0.5, PROPERTY_HINT_RANGE, "0,2,0.01", BUILTIN_RESTART),
		hinted("audio/general/3d_panning_strength", 0.5, PROPERTY_HINT_RANGE, "0,2,0.01", BUILTIN_RESTART),
		hinted("audio/general/ios/session_category", 0, PROPERTY_HINT_ENUM, "Ambient,Multi Route,Play and Record,Playback,Record,Solo Ambient"),
		plain("audio/general/ios/mix_with_others", false),
	};
	for (const BuiltinSetting &setting : application_to_audio) {
		_declare_builtin(setting);
	}
	_add_builtin_input_map();

	// Keys that their owners declare later get their editor information here already.
	custom_property_info["display/window/handheld/orientation"] = PropertyInfo(Variant::INT, "display/window/handheld/orientation", PROPERTY_HINT_ENUM, "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor");
	_declare_builtin(plain("display/window/subwindows/embed_subwindows", true));
	custom_property_info["display/window/vsync/vsync_mode"] = PropertyInfo(Variant::INT, "display/window/vsync/vsync_mode", PROPERTY_HINT_ENUM, "Disabled,Enabled,Adaptive,Mailbox");
	_declare_builtin(plain("display/window/frame_pacing/android/enable_frame_pacing", true));
	_declare_builtin(hinted("display/window/frame_pacing/android/swappy_mode", 2, PROPERTY_HINT_ENUM, "pipeline_forced_on,auto_fps_pipeline_forced_on,auto_fps_auto_pipeline"));
	custom_property_info["rendering/driver/threads/thread_model"] = PropertyInfo(Variant::INT, "rendering/driver/threads/thread_model", PROPERTY_HINT_ENUM, "Unsafe (deprecated),Safe,Separate");

	const BuiltinSetting physics_to_internationalization[] = {
		plain("physics/2d/run_on_separate_thread", false),
		plain("physics/3d/run_on_separate_thread", false),
		hinted("display/window/stretch/mode", String("disabled"), PROPERTY_HINT_ENUM, "disabled,canvas_items,viewport", BUILTIN_BASIC),
		hinted("display/window/stretch/aspect", String("keep"), PROPERTY_HINT_ENUM, "ignore,keep,keep_width,keep_height,expand", BUILTIN_BASIC),
		hinted("display/window/stretch/scale", 1.0, PROPERTY_HINT_RANGE, "0.5,8.0,0.01", BUILTIN_BASIC),
		hinted("display/window/stretch/scale_mode", String("fractional"), PROPERTY_HINT_ENUM, "fractional,integer", BUILTIN_BASIC),
		hinted("debug/settings/profiler/max_functions", 16384, PROPERTY_HINT_RANGE, "128,65535,1"),
		hinted("debug/settings/profiler/max_timestamp_query_elements", 256, PROPERTY_HINT_RANGE, "256,65535,1", BUILTIN_RESTART),
		// The compression component's values when the store is made are the defaults.
		hinted("compression/formats/zstd/long_distance_matching", Compression::zstd_long_distance_matching, PROPERTY_HINT_NONE, ""),
		hinted("compression/formats/zstd/compression_level", Compression::zstd_level, PROPERTY_HINT_RANGE, "1,22,1"),
		hinted("compression/formats/zstd/window_log_size", Compression::zstd_window_log_size, PROPERTY_HINT_RANGE, "10,30,1"),
		hinted("compression/formats/zlib/compression_level", Compression::zlib_level, PROPERTY_HINT_RANGE, "-1,9,1"),
		hinted("compression/formats/gzip/compression_level", Compression::gzip_level, PROPERTY_HINT_RANGE, "-1,9,1"),
		plain("debug/settings/crash_handler/message", String("Please include this when reporting the bug to the project developer.")),
		plain("debug/settings/crash_handler/message.editor", String("Please include this when reporting the bug on: https://orvid.dev/issues")),
		hinted("rendering/occlusion_culling/bvh_build_quality", 2, PROPERTY_HINT_ENUM, "Low,Medium,High", BUILTIN_RESTART),
		plain("rendering/occlusion_culling/jitter_projection", true, BUILTIN_RESTART),
		plain("internationalization/rendering/force_right_to_left_layout_direction", false, BUILTIN_RESTART),
		hinted("internationalization/rendering/root_node_layout_direction", 0, PROPERTY_HINT_ENUM, "Based on Application Locale,Left-to-Right,Right-to-Left,Based on System Locale", BUILTIN_BASIC),
		plain("internationalization/rendering/root_node_auto_translate", true, BUILTIN_BASIC),
		hinted("gui/timers/incremental_search_max_interval_msec", 2000, PROPERTY_HINT_RANGE, "0,10000,1,or_greater"),
		hinted("gui/timers/tooltip_delay_sec", 0.5, PROPERTY_HINT_RANGE, "0,5,0.01,or_greater"),
		plain("gui/common/snap_controls_to_pixels", true, BUILTIN_BASIC),
		plain("gui/fonts/dynamic_fonts/use_oversampling", true, BUILTIN_BASIC),
		hinted("rendering/rendering_device/vsync/frame_queue_size", 2, PROPERTY_HINT_RANGE, "2,3,1", BUILTIN_RESTART),
		hinted("rendering/rendering_device/vsync/swapchain_image_count", 3, PROPERTY_HINT_RANGE, "2,4,1", BUILTIN_RESTART),
		hinted("rendering/rendering_device/staging_buffer/block_size_kb", 256, PROPERTY_HINT_RANGE, "4,2048,1,or_greater"),
		hinted("rendering/rendering_device/staging_buffer/max_size_mb", 128, PROPERTY_HINT_RANGE, "1,1024,1,or_greater"),
		hinted("rendering/rendering_device/staging_buffer/texture_upload_region_size_px", 64, PROPERTY_HINT_RANGE, "1,256,1,or_greater"),
		hinted("rendering/rendering_device/staging_buffer/texture_download_region_size_px", 64, PROPERTY_HINT_RANGE, "1,256,1,or_greater"),
		hinted("rendering/rendering_device/pipeline_cache/enable", true, PROPERTY_HINT_NONE, "", BUILTIN_RESTART),
		hinted("rendering/rendering_device/pipeline_cache/save_chunk_size_mb", 3.0, PROPERTY_HINT_RANGE, "0.000001,64.0,0.001,or_greater"),
		hinted("rendering/rendering_device/vulkan/max_descriptors_per_pool", 64, PROPERTY_HINT_RANGE, "1,256,1,or_greater"),
	};
	for (const BuiltinSetting &setting : physics_to_internationalization) {
		_declare_builtin(setting);
	}

	// Declared without a hint; the range is recorded right after each.
	_declare_builtin(plain("rendering/rendering_device/d3d12/max_resource_descriptors_per_frame", 16384, BUILTIN_RESTART));
	custom_property_info["rendering/rendering_device/d3d12/max_resource_descriptors_per_frame"] = PropertyInfo(Variant::INT, "rendering/rendering_device/d3d12/max_resource_descriptors_per_frame", PROPERTY_HINT_RANGE, "512,262144");
	_declare_builtin(plain("rendering/rendering_device/d3d12/max_sampler_descriptors_per_frame", 1024, BUILTIN_RESTART));
	custom_property_info["rendering/rendering_device/d3d12/max_sampler_descriptors_per_frame"] = PropertyInfo(Variant::INT, "rendering/rendering_device/d3d12/max_sampler_descriptors_per_frame", PROPERTY_HINT_RANGE, "256,2048");
	_declare_builtin(plain("rendering/rendering_device/d3d12/max_misc_descriptors_per_frame", 512, BUILTIN_RESTART));
	custom_property_info["rendering/rendering_device/d3d12/max_misc_descriptors_per_frame"] = PropertyInfo(Variant::INT, "rendering/rendering_device/d3d12/max_misc_descriptors_per_frame", PROPERTY_HINT_RANGE, "32,4096");

	const BuiltinSetting rendering_to_end[] = {
		hinted("rendering/rendering_device/d3d12/agility_sdk_version", 613, PROPERTY_HINT_RANGE, "0,10000,1,or_greater,hide_slider", BUILTIN_RESTART),
		hinted("rendering/textures/canvas_textures/default_texture_filter", 1, PROPERTY_HINT_ENUM, "Nearest,Linear,Linear Mipmap,Nearest Mipmap", BUILTIN_BASIC),
		hinted("rendering/textures/canvas_textures/default_texture_repeat", 0, PROPERTY_HINT_ENUM, "Disable,Enable,Mirror", BUILTIN_BASIC),
		plain("collada/use_ambient", false),
		plain("input_devices/pointing/android/enable_long_press_as_right_click", false, BUILTIN_BASIC),
		plain("input_devices/pointing/android/enable_pan_and_scale_gestures", false, BUILTIN_BASIC),
		hinted("input_devices/pointing/android/rotary_input_scroll_axis", 1, PROPERTY_HINT_ENUM, "Horizontal,Vertical", BUILTIN_BASIC),
		plain("application/config/features", PackedStringArray(), BUILTIN_INTERNAL),
		plain("internationalization/locale/translation_remaps", PackedStringArray(), BUILTIN_INTERNAL),
		plain("internationalization/locale/translations", PackedStringArray(), BUILTIN_INTERNAL),
		plain("internationalization/locale/translations_pot_files", PackedStringArray(), BUILTIN_INTERNAL),
		plain("internationalization/locale/translation_add_builtin_strings_to_pot", false, BUILTIN_INTERNAL),
	};
	for (const BuiltinSetting &setting : rendering_to_end) {
		_declare_builtin(setting);
	}
}

void ProjectSettings::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_setting", "name"), &ProjectSettings::has_setting);
	ClassDB::bind_method(D_METHOD("set_setting", "name", "value"), &ProjectSettings::set_setting);
	ClassDB::bind_method(D_METHOD("get_setting", "name", "default_value"), &ProjectSettings::get_setting, Variant());
	ClassDB::bind_method(D_METHOD("get_setting_with_override", "name"), &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method(D_METHOD("get_global_class_list"), &ProjectSettings::get_global_class_list);
	ClassDB::bind_method(D_METHOD("set_order", "name", "position"), &ProjectSettings::set_order);
	ClassDB::bind_method(D_METHOD("get_order", "name"), &ProjectSettings::get_order);
	ClassDB::bind_method(D_METHOD("set_initial_value", "name", "value"), &ProjectSettings::set_initial_value);
	ClassDB::bind_method(D_METHOD("set_as_basic", "name", "basic"), &ProjectSettings::set_as_basic);
	ClassDB::bind_method(D_METHOD("set_as_internal", "name", "internal"), &ProjectSettings::set_as_internal);
	ClassDB::bind_method(D_METHOD("add_property_info", "hint"), &ProjectSettings::_add_property_info_bind);
	ClassDB::bind_method(D_METHOD("set_restart_if_changed", "name", "restart"), &ProjectSettings::set_restart_if_changed);
	ClassDB::bind_method(D_METHOD("clear", "name"), &ProjectSettings::clear);
	ClassDB::bind_method(D_METHOD("localize_path", "path"), &ProjectSettings::localize_path);
	ClassDB::bind_method(D_METHOD("globalize_path", "path"), &ProjectSettings::globalize_path);
	ClassDB::bind_method(D_METHOD("save"), &ProjectSettings::save);
	ClassDB::bind_method(D_METHOD("load_resource_pack", "pack", "replace_files", "offset"), &ProjectSettings::load_resource_pack, true, 0);
	ClassDB::bind_method(D_METHOD("save_custom", "file"), &ProjectSettings::_save_custom_bnd);

	ADD_SIGNAL(MethodInfo("settings_changed"));
}
