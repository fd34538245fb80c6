// The command line of the first set-up phase, read once, front to back. Each option is matched
// exactly, in the order of the table below; an option that takes a value swallows the next argument,
// whatever it looks like. Arguments the table does not know are kept for the OS (a scene path, the
// standalone tools' options), and everything after "--" or "++" goes to the game untouched.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "main/main_setup.h"
#include "main/startup_values.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"
#include "servers/xr_server.h"

#include <algorithm>
#include <cstdint>

namespace {

void print_message(const char *p_message) {
	OS::get_singleton()->print("%s", p_message);
}

// An option's value read as a 32-bit number; a value that does not fit is refused rather than cut.
bool read_int32(const char *p_option, const String &p_value, int &r_value) {
	const int64_t value = p_value.to_int();
	if (value < INT32_MIN || value > INT32_MAX) {
		OS::get_singleton()->print("Invalid %s argument '%s', the number is out of range, aborting.\n", p_option, p_value.utf8().get_data());
		return false;
	}
	r_value = int(value);
	return true;
}

Vector<String> audio_driver_names() {
	Vector<String> names;
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		names.push_back(AudioDriverManager::get_driver(i)->get_name());
	}
	return names;
}

Vector<String> display_driver_names() {
	Vector<String> names;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		names.push_back(DisplayServer::get_create_function_name(i));
	}
	return names;
}

// What an option does with its value (empty for an option without one). OK goes on with the walk,
// ERR_HELP and ERR_INVALID_PARAMETER end it (the message printed).
typedef Error (*OptionAction)(const String &p_value, SetupLocals &r_locals);

struct CommandLineOption {
	const char *names[3];
	// Printed when the value is missing; null for an option that takes no value.
	const char *missing_message;
	OptionAction action;
};

#define OPTION_ACTION [](const String &p_value, SetupLocals &r_locals) -> Error

const CommandLineOption OPTIONS[] = {
	{ { "-h", "--help", "/?" }, nullptr, OPTION_ACTION {
		 help_requested = true;
		 return ERR_HELP;
	 } },
	{ { "--version" }, nullptr, OPTION_ACTION {
		 print_line(version_string_with_hash());
		 return ERR_HELP;
	 } },
	{ { "-v", "--verbose" }, nullptr, OPTION_ACTION {
		 OS::get_singleton()->set_stdout_verbose(true);
		 return OK;
	 } },
	{ { "-q", "--quiet" }, nullptr, OPTION_ACTION {
		 r_locals.quiet_stdout = true;
		 return OK;
	 } },
	{ { "--no-header" }, nullptr, OPTION_ACTION {
		 Engine::get_singleton()->set_print_header(false);
		 return OK;
	 } },
	{ { "--audio-driver" }, "Missing audio driver argument, aborting.\n", OPTION_ACTION {
		 r_locals.audio_driver_name = p_value;
		 const Vector<String> names = audio_driver_names();
		 if (names.has(p_value)) {
			 return OK;
		 }
		 OS::get_singleton()->print("Unknown audio driver '%s', aborting.\nValid options are %s", p_value.utf8().get_data(), setup_valid_options_list(names).utf8().get_data());
		 return ERR_INVALID_PARAMETER;
	 } },
	{ { "--audio-output-latency" }, "Missing audio output latency argument, aborting.\n", OPTION_ACTION {
		 return read_int32("--audio-output-latency", p_value, audio_latency_override) ? OK : ERR_INVALID_PARAMETER;
	 } },
	{ { "--text-driver" }, "Missing text driver argument, aborting.\n", OPTION_ACTION {
		 text_driver = p_value;
		 return OK;
	 } },
	{ { "--display-driver" }, "Missing display driver argument, aborting.\n", OPTION_ACTION {
		 display_driver = p_value;
		 const Vector<String> names = display_driver_names();
		 if (names.has(p_value)) {
			 return OK;
		 }
		 OS::get_singleton()->print("Unknown display driver '%s', aborting.\nValid options are %s", p_value.utf8().get_data(), setup_valid_options_list(names).utf8().get_data());
		 return ERR_INVALID_PARAMETER;
	 } },
	{ { "--rendering-method" }, "Missing renderer name argument, aborting.\n", OPTION_ACTION {
		 rendering_method = p_value;
		 return OK;
	 } },
	{ { "--rendering-driver" }, "Missing rendering driver argument, aborting.\n", OPTION_ACTION {
		 rendering_driver = p_value;
		 return OK;
	 } },
	{ { "-f", "--fullscreen" }, nullptr, OPTION_ACTION {
		 start_fullscreen = true;
		 window_mode = DisplayServer::WINDOW_MODE_FULLSCREEN;
		 return OK;
	 } },
	{ { "-m", "--maximized" }, nullptr, OPTION_ACTION {
		 start_maximized = true;
		 window_mode = DisplayServer::WINDOW_MODE_MAXIMIZED;
		 return OK;
	 } },
	{ { "-w", "--windowed" }, nullptr, OPTION_ACTION {
		 start_windowed = true;
		 return OK;
	 } },
	{ { "--gpu-index" }, "Missing GPU index argument, aborting.\n", OPTION_ACTION {
		 int index = 0;
		 if (!read_int32("--gpu-index", p_value, index)) {
			 return ERR_INVALID_PARAMETER;
		 }
		 Engine::get_singleton()->set_gpu_index(index);
		 return OK;
	 } },
	{ { "--gpu-validation" }, nullptr, OPTION_ACTION {
		 Engine::get_singleton()->set_use_validation_layers(true);
		 return OK;
	 } },
	{ { "--generate-spirv-debug-info" }, nullptr, OPTION_ACTION {
		 Engine::get_singleton()->set_generate_spirv_debug_info(true);
		 return OK;
	 } },
	{ { "--tablet-driver" }, "Missing tablet driver argument, aborting.\n", OPTION_ACTION {
		 tablet_driver = p_value;
		 return OK;
	 } },
	{ { "--delta-smoothing" }, "Missing delta-smoothing argument, aborting.\n", OPTION_ACTION {
		 if (p_value != "enable" && p_value != "disable") {
			 print_message("Delta-smoothing argument not recognized, aborting.\n");
			 return ERR_INVALID_PARAMETER;
		 }
		 OS::get_singleton()->set_delta_smoothing(p_value == "enable");
		 r_locals.delta_smoothing_override = true;
		 return OK;
	 } },
	{ { "--single-window" }, nullptr, OPTION_ACTION {
		 single_window = true;
		 return OK;
	 } },
	{ { "-t", "--always-on-top" }, nullptr, OPTION_ACTION {
		 start_always_on_top = true;
		 return OK;
	 } },
	{ { "--resolution" }, "Missing resolution argument, aborting.\n", OPTION_ACTION {
		 if (p_value.find_char('x') == -1) {
			 OS::get_singleton()->print("Invalid resolution '%s', it should be e.g. '1280x720'.\n", p_value.utf8().get_data());
			 return ERR_INVALID_PARAMETER;
		 }
		 int width = 0;
		 int height = 0;
		 if (!read_int32("--resolution", p_value.get_slicec('x', 0), width) || !read_int32("--resolution", p_value.get_slicec('x', 1), height)) {
			 return ERR_INVALID_PARAMETER;
		 }
		 if (width <= 0 || height <= 0) {
			 OS::get_singleton()->print("Invalid resolution '%s', width and height must be above 0.\n", p_value.utf8().get_data());
			 return ERR_INVALID_PARAMETER;
		 }
		 window_size = Vector2i(width, height);
		 window_size_forced = true;
		 return OK;
	 } },
	{ { "--screen" }, "Missing screen argument, aborting.\n", OPTION_ACTION {
		 if (!read_int32("--screen", p_value, start_screen)) {
			 return ERR_INVALID_PARAMETER;
		 }
		 start_screen_given = true;
		 return OK;
	 } },
	{ { "--position" }, "Missing position argument, aborting.\n", OPTION_ACTION {
		 if (p_value.find_char(',') == -1) {
			 OS::get_singleton()->print("Invalid position '%s', it should be e.g. '80,128'.\n", p_value.utf8().get_data());
			 return ERR_INVALID_PARAMETER;
		 }
		 int x = 0;
		 int y = 0;
		 if (!read_int32("--position", p_value.get_slicec(',', 0), x) || !read_int32("--position", p_value.get_slicec(',', 1), y)) {
			 return ERR_INVALID_PARAMETER;
		 }
		 start_position = Vector2(x, y);
		 start_position_given = true;
		 return OK;
	 } },
	{ { "--headless" }, nullptr, OPTION_ACTION {
		 r_locals.audio_driver_name = "Dummy";
		 display_driver = "headless";
		 return OK;
	 } },
	{ { "--log-file" }, "Missing log file path argument, aborting.\n", OPTION_ACTION {
		 log_file_path = p_value;
		 return OK;
	 } },
	{ { "--profiling" }, nullptr, OPTION_ACTION {
		 profiling_enabled = true;
		 return OK;
	 } },
	{ { "-l", "--language" }, "Missing language argument, aborting.\n", OPTION_ACTION {
		 cmdline_locale = p_value;
		 return OK;
	 } },
	{ { "--remote-fs" }, "Missing remote filesystem address, aborting.\n", OPTION_ACTION {
		 r_locals.remote_fs_address = p_value;
		 return OK;
	 } },
	{ { "--remote-fs-password" }, "Missing remote filesystem password, aborting.\n", OPTION_ACTION {
		 r_locals.remote_fs_password = p_value;
		 return OK;
	 } },
	{ { "--render-thread" }, "Missing render thread mode argument, aborting.\n", OPTION_ACTION {
		 if (p_value == "safe") {
			 r_locals.render_thread_mode = 0;
		 } else if (p_value == "unsafe") {
			 print_message("The --render-thread unsafe option is unsupported in Orvid 4 and will be removed.\n");
			 r_locals.render_thread_mode = 0;
		 } else if (p_value == "separate") {
			 r_locals.render_thread_mode = 1;
		 } else {
			 print_message("Unknown render thread mode, aborting.\nValid options are 'unsafe', 'safe' and 'separate'.\n");
			 return ERR_INVALID_PARAMETER;
		 }
		 return OK;
	 } },
	{ { "--path" }, "Missing relative or absolute path, aborting.\n", OPTION_ACTION {
		 // The working folder becomes the project folder; project_folder stays ".".
		 if (OS::get_singleton()->set_cwd(p_value) != OK) {
			 OS::get_singleton()->print("Invalid project path specified: \"%s\", aborting.\n", p_value.utf8().get_data());
			 return ERR_INVALID_PARAMETER;
		 }
		 return OK;
	 } },
	{ { "-u", "--upwards" }, nullptr, OPTION_ACTION {
		 r_locals.search_upwards = true;
		 return OK;
	 } },
	{ { "--quit" }, nullptr, OPTION_ACTION {
		 quit_after = 1;
		 return OK;
	 } },
	{ { "--quit-after" }, "Missing number of iterations, aborting.\n", OPTION_ACTION {
		 quit_after = p_value.to_int();
		 return OK;
	 } },
	{ { "-b", "--breakpoints" }, "Missing list of breakpoints, aborting.\n", OPTION_ACTION {
		 r_locals.breakpoints = p_value.split(",");
		 return OK;
	 } },
	{ { "--max-fps" }, "Missing maximum FPS argument, aborting.\n", OPTION_ACTION {
		 return read_int32("--max-fps", p_value, max_fps_override) ? OK : ERR_INVALID_PARAMETER;
	 } },
	{ { "--frame-delay" }, "Missing frame delay argument, aborting.\n", OPTION_ACTION {
		 int delay = 0;
		 if (!read_int32("--frame-delay", p_value, delay)) {
			 return ERR_INVALID_PARAMETER;
		 }
		 // The delay reaches the engine as an unsigned count of milliseconds.
		 if (delay < 0) {
			 OS::get_singleton()->print("Invalid --frame-delay argument '%s', it must be 0 or greater, aborting.\n", p_value.utf8().get_data());
			 return ERR_INVALID_PARAMETER;
		 }
		 frame_delay_msec = delay;
		 return OK;
	 } },
	{ { "--time-scale" }, "Missing time scale argument, aborting.\n", OPTION_ACTION {
		 Engine::get_singleton()->set_time_scale(p_value.to_float());
		 return OK;
	 } },
	{ { "--main-pack" }, "Missing path to main pack file, aborting.\n", OPTION_ACTION {
		 r_locals.main_pack_path = p_value;
		 return OK;
	 } },
	{ { "-d", "--debug" }, nullptr, OPTION_ACTION {
		 r_locals.debug_uri = "local://";
		 OS::get_singleton()->set_stdout_debug(true);
		 return OK;
	 } },
	{ { "--remote-debug" }, "Missing remote debug host address, aborting.\n", OPTION_ACTION {
		 r_locals.debug_uri = p_value;
		 if (p_value.find("://") == -1) {
			 print_message("Invalid debug host address, it should be of the form <protocol>://<host/IP>:<port>.\n");
			 return ERR_INVALID_PARAMETER;
		 }
		 return OK;
	 } },
	{ { "--editor-pid" }, "Missing editor PID argument, aborting.\n", OPTION_ACTION {
		 editor_pid = p_value.to_int();
		 return OK;
	 } },
	{ { "--disable-render-loop" }, nullptr, OPTION_ACTION {
		 render_loop_disabled = true;
		 return OK;
	 } },
	{ { "--fixed-fps" }, "Missing fixed-fps argument, aborting.\n", OPTION_ACTION {
		 int fps = 0;
		 if (!read_int32("--fixed-fps", p_value, fps)) {
			 return ERR_INVALID_PARAMETER;
		 }
		 // The frame loop divides by the fixed rate.
		 if (fps < 1) {
			 OS::get_singleton()->print("Invalid --fixed-fps argument '%s', it must be 1 or greater, aborting.\n", p_value.utf8().get_data());
			 return ERR_INVALID_PARAMETER;
		 }
		 fixed_fps = fps;
		 return OK;
	 } },
	{ { "--write-movie" }, "Missing write-movie argument, aborting.\n", OPTION_ACTION {
		 Engine::get_singleton()->set_write_movie_path(p_value);
		 if (fixed_fps == -1) {
			 fixed_fps = 60;
		 }
		 OS::get_singleton()->set_writing_movie(true);
		 return OK;
	 } },
	{ { "--disable-vsync" }, nullptr, OPTION_ACTION {
		 vsync_disabled = true;
		 return OK;
	 } },
	{ { "--print-fps" }, nullptr, OPTION_ACTION {
		 print_fps_enabled = true;
		 return OK;
	 } },
	{ { "--profile-gpu" }, nullptr, OPTION_ACTION {
		 profile_gpu = true;
		 return OK;
	 } },
	{ { "--disable-crash-handler" }, nullptr, OPTION_ACTION {
		 OS::get_singleton()->disable_crash_handler();
		 return OK;
	 } },
	{ { "--skip-breakpoints" }, nullptr, OPTION_ACTION {
		 r_locals.skip_breakpoints = true;
		 return OK;
	 } },
	{ { "--xr-mode" }, "Missing --xr-mode argument, aborting.\n", OPTION_ACTION {
		 const String mode = p_value.to_lower();
		 if (mode == "default") {
			 XRServer::set_xr_mode(XRServer::XRMODE_DEFAULT);
		 } else if (mode == "off") {
			 XRServer::set_xr_mode(XRServer::XRMODE_OFF);
		 } else if (mode == "on") {
			 XRServer::set_xr_mode(XRServer::XRMODE_ON);
		 } else {
			 OS::get_singleton()->print("Unknown --xr-mode argument \"%s\", aborting.\n", mode.ascii().get_data());
			 return ERR_INVALID_PARAMETER;
		 }
		 return OK;
	 } },
	{ { "--benchmark" }, nullptr, OPTION_ACTION {
		 OS::get_singleton()->set_use_benchmark(true);
		 return OK;
	 } },
	{ { "--benchmark-file" }, "Missing <path> argument for --benchmark-file <path>.\n", OPTION_ACTION {
		 OS::get_singleton()->set_use_benchmark(true);
		 OS::get_singleton()->set_benchmark_file(p_value);
		 return OK;
	 } },
	{ { "--wid" }, "Missing <window_id> argument for --wid <window_id>.\n", OPTION_ACTION {
		 parent_window_id = p_value.to_int();
		 if (parent_window_id == 0) {
			 print_message("<window_id> argument for --wid <window_id> must be different then 0.\n");
			 return ERR_INVALID_PARAMETER;
		 }
		 Engine::get_singleton()->set_embedded_in_editor(true);
		 OS::get_singleton()->set_embedded_in_editor(true);
		 return OK;
	 } },
};

#undef OPTION_ACTION

const CommandLineOption *find_option(const String &p_arg) {
	for (const CommandLineOption &option : OPTIONS) {
		for (const char *name : option.names) {
			if (name && p_arg == name) {
				return &option;
			}
		}
	}
	return nullptr;
}

// A bare "…project.orvid" names the project: its folder becomes the working folder, or the project
// folder when it cannot be entered.
void take_project_file(const String &p_arg, SetupLocals &r_locals) {
	const int slash = std::max(p_arg.rfind_char('/'), p_arg.rfind_char('\\'));
	const String folder = slash == -1 ? String(".") : p_arg.substr(0, slash);
	if (OS::get_singleton()->set_cwd(folder) != OK) {
		r_locals.project_folder = folder;
	}
}

} // namespace

String setup_valid_options_list(const Vector<String> &p_names) {
	String list;
	for (int i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			list += i == p_names.size() - 1 ? " and " : ", ";
		}
		list += "'" + p_names[i] + "'";
	}
	return list + ".\n";
}

Error setup_parse_command_line(SetupLocals &r_locals) {
	bool user_args = false;
	for (List<String>::Element *E = r_locals.args.front(); E; E = E->next()) {
		if (E->get().begins_with("-psn_")) {
			continue;
		}
		if (user_args) {
			// The game's own arguments reach it as they were given.
			r_locals.cmdline_user_args.push_back(E->get());
			continue;
		}
		const String arg = E->get().strip_edges().replace("%20", " ");
		if (arg == "--" || arg == "++") {
			user_args = true;
			continue;
		}
		const CommandLineOption *option = find_option(arg);
		if (!option) {
			if (arg.ends_with("project.orvid")) {
				take_project_file(arg, r_locals);
			} else {
				r_locals.cmdline_args.push_back(arg);
			}
			continue;
		}
		String value;
		if (option->missing_message) {
			if (!E->next()) {
				print_message(option->missing_message);
				return ERR_INVALID_PARAMETER;
			}
			E = E->next();
			value = E->get().strip_edges().replace("%20", " ");
		}
		const Error err = option->action(value, r_locals);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}
