#pragma once

// The steps of the first set-up phase that live in files of their own, and the values they share
// with it. Only the start-up code includes this.

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

// The values that live only for the first set-up phase.
struct SetupLocals {
	List<String> args; // Every argument, as given.
	List<String> cmdline_args; // The arguments the parse does not recognise.
	List<String> cmdline_user_args; // Everything after a "--" or "++".
	String project_folder = ".";
	String main_pack_path;
	bool search_upwards = false;
	String remote_fs_address;
	String remote_fs_password;
	String debug_uri;
	Vector<String> breakpoints;
	bool skip_breakpoints = false;
	bool quiet_stdout = false;
	bool delta_smoothing_override = false;
	String audio_driver_name;
	int render_thread_mode = -1; // -1 not given, 0 on the main thread, 1 on a thread of its own.
};

// Reads the command line into the start-up values and r_locals. OK, ERR_HELP after a help or
// version request, ERR_INVALID_PARAMETER after a missing or bad value (its message printed).
Error setup_parse_command_line(SetupLocals &r_locals);

// Declares the rendering settings and settles the rendering method and driver; ERR_INVALID_PARAMETER
// (its message printed) for a command-line choice this build cannot honour.
Error setup_choose_renderer();

// Turns the window, display-server, audio, frame-pacing and XR settings into start-up values.
void setup_apply_window_and_audio_settings(SetupLocals &r_locals);

// A project setting's value with the feature overrides applied.
Variant setup_setting(const char *p_key);

// The names as "'a', 'b' and 'c'" followed by ".\n", as the start-up messages list valid choices.
String setup_valid_options_list(const Vector<String> &p_names);
