#pragma once

// The start-up code of the executable. The entry point calls, in this order: test_entrypoint (which
// refuses the unit-test runner this build lacks), setup (the first phase: command line, project,
// core settings and singletons, renderer and window choices), which runs setup2 (the servers) itself
// when asked; then start (what the game runs), iteration once per frame, and cleanup at exit.
//
// The values the phases hand to each other (driver names, window description, frame limits) live in
// main/startup_values.h. Everything here runs on the main thread.

#include "core/error/error_list.h"
#include "core/string/ustring.h"

class Main {
	friend struct MainTestAccess;

	// The frame loop's state (main/main_iteration.cpp).
	static inline int iterating = 0;
	static inline uint64_t last_ticks = 0;
	static inline uint32_t frame = 0; // Microseconds towards the next once-a-second update.
	static inline uint32_t frames = 0; // Frames since the last once-a-second update.
	static inline bool force_redraw_requested = false;
	static inline int hide_print_fps_attempts = 3;

public:
	// The mark printed before an option's description in the help.
	enum CLIOptionAvailability {
		CLI_OPTION_AVAILABILITY_EDITOR,
		CLI_OPTION_AVAILABILITY_TEMPLATE_DEBUG,
		CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE,
		CLI_OPTION_AVAILABILITY_HIDDEN,
	};

	// Scans the whole argument vector (program name included) for "--test" before any separator;
	// sets r_tests_need_run and answers 1 when found, 0 otherwise.
	static int test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run);

	// The first set-up phase. p_argv holds the arguments after the program name; p_second_phase asks
	// for setup2 to run before returning. ERR_HELP after a help or version request.
	static Error setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase = true);
	// The second set-up phase: the servers, the scene level and the drivers.
	static Error setup2(bool p_show_boot_logo = true);
	static void setup_boot_logo();

	// The one-line banner; p_rich selects the coloured form.
	static void print_header(bool p_rich);
	// The option column of a help line: padded to 32 characters, then coloured.
	static String format_help_option(const char *p_option);
	static void print_help_option(const char *p_option, const char *p_description, CLIOptionAvailability p_availability = CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE);
	static void print_help(const char *p_binary);

	// 0 lets the platform loop run, 1 ends the program.
	static int start();
	// One frame; true when the program should quit.
	static bool iteration();
	static void force_redraw();
	static bool is_iterating();
	static void cleanup(bool p_force = false);
};

// The full version text: the version and build, then "." and the first 9 characters of the source
// revision when the build knows it.
String version_string_with_hash();

// Server start-up and shut-down on behalf of setup2 and cleanup.
void initialize_physics();
void finalize_physics();
void finalize_display();
void initialize_theme_db();
