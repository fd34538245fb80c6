// What a user sees before the game runs: the version text, the banner and the command-line help.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/version.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"

#include <iterator>

namespace {

constexpr const char *HELP_HEADING_FORMAT = "\n\33[1;93m%s:\33[0m\n";
constexpr const char *LICENSE_LINE = "Free and open source software under the terms of the MIT license.";
constexpr const char *ATTRIBUTION_LINE = "(c) Orvid Engine contributors.";

void print_help_heading(const char *p_heading) {
	OS::get_singleton()->print(HELP_HEADING_FORMAT, p_heading);
}

struct HelpLine {
	const char *option;
	const char *description;
};

// The descriptions are printed as "%s" arguments, never as formats: "%%20" stays as written.
void print_help_lines(const HelpLine *p_lines, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		Main::print_help_option(p_lines[i].option, p_lines[i].description);
	}
}

void print_audio_driver_list() {
	OS *os = OS::get_singleton();
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		if (i > 0) {
			os->print(", ");
		}
		os->print("\"%s\"", AudioDriverManager::get_driver(i)->get_name());
	}
	os->print("].\n");
}

void print_display_driver_list() {
	OS *os = OS::get_singleton();
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (i > 0) {
			os->print(", ");
		}
		os->print("\"%s\" (", DisplayServer::get_create_function_name(i));
		const Vector<String> rendering_drivers = DisplayServer::get_create_function_rendering_drivers(i);
		for (int j = 0; j < rendering_drivers.size(); j++) {
			if (j > 0) {
				os->print(", ");
			}
			os->print("\"%s\"", rendering_drivers[j].utf8().get_data());
		}
		os->print(")");
	}
	os->print("].\n");
}

const HelpLine GENERAL_OPTIONS[] = {
	{ "-h, --help", "Display this help message.\n" },
	{ "--version", "Display the version string.\n" },
	{ "-v, --verbose", "Use verbose stdout mode.\n" },
	{ "--quiet", "Quiet mode, silences stdout messages. Errors are still displayed.\n" },
	{ "--no-header", "Do not print engine version and rendering method header on startup.\n" },
};

// The run options up to the two that end with a driver list.
const HelpLine RUN_OPTIONS_BEFORE_DRIVERS[] = {
	{ "--, ++", "Separator for user-provided arguments. Following arguments are not used by the engine, but can be read from `OS.get_cmdline_user_args()`.\n" },
	{ "--quit", "Quit after the first iteration.\n" },
	{ "--quit-after <int>", "Quit after the given number of iterations. Set to 0 to disable.\n" },
	{ "-l, --language <locale>", "Use a specific locale (<locale> being a two-letter code).\n" },
	{ "--path <directory>", "Path to a project (<directory> must contain a \"project.orvid\" file).\n" },
	{ "-u, --upwards", "Scan folders upwards for project.orvid file.\n" },
	{ "--main-pack <file>", "Path to a pack (.pck) file to load.\n" },
	{ "--render-thread <mode>", "Render thread mode (\"unsafe\" [deprecated], \"safe\", \"separate\").\n" },
	{ "--remote-fs <address>", "Remote filesystem (<host/IP>[:<port>] address).\n" },
	{ "--remote-fs-password <password>", "Password for remote filesystem.\n" },
};

const HelpLine RUN_OPTIONS_AFTER_DRIVERS[] = {
	{ "--audio-output-latency <ms>", "Override audio output latency in milliseconds (default is 15 ms).\n" },
	{ "", "Lower values make sound playback more reactive but increase CPU usage, and may result in audio cracking if the CPU can't keep up.\n" },
	{ "--rendering-method <renderer>", "Renderer name. Requires driver support.\n" },
	{ "--rendering-driver <driver>", "Rendering driver (depends on display driver).\n" },
	{ "--gpu-index <device_index>", "Use a specific GPU (run with --verbose to get a list of available devices).\n" },
	{ "--text-driver <driver>", "Text driver (used for font rendering, bidirectional support and shaping).\n" },
	{ "--tablet-driver <driver>", "Pen tablet input driver.\n" },
	{ "--headless", "Enable headless mode (--display-driver headless --audio-driver Dummy). Useful for servers and with --script.\n" },
	{ "--log-file <file>", "Write output/error log to the specified path instead of the default location defined by the project.\n" },
	{ "", "<file> path should be absolute or relative to the project directory.\n" },
	{ "--write-movie <file>", "Write a video to the specified path (usually with .avi or .png extension).\n" },
	{ "", "--fixed-fps is forced when enabled, but it can be used to change movie FPS.\n" },
	{ "", "--disable-vsync can speed up movie writing but makes interaction more difficult.\n" },
	{ "", "--quit-after can be used to specify the number of frames to write.\n" },
};

const HelpLine DISPLAY_OPTIONS[] = {
	{ "-f, --fullscreen", "Request fullscreen mode.\n" },
	{ "-m, --maximized", "Request a maximized window.\n" },
	{ "-w, --windowed", "Request windowed mode.\n" },
	{ "-t, --always-on-top", "Request an always-on-top window.\n" },
	{ "--resolution <W>x<H>", "Request window resolution.\n" },
	{ "--position <X>,<Y>", "Request window position.\n" },
	{ "--screen <N>", "Request window screen.\n" },
	{ "--single-window", "Use a single window (no separate subwindows).\n" },
	{ "--xr-mode <mode>", "Select XR (Extended Reality) mode [\"default\", \"off\", \"on\"].\n" },
	{ "--wid <window_id>", "Request parented to window.\n" },
};

const HelpLine DEBUG_OPTIONS[] = {
	{ "-d, --debug", "Debug (local stdout debugger).\n" },
	{ "-b, --breakpoints", "Breakpoint list as source::line comma-separated pairs, no spaces (use %%20 instead).\n" },
	{ "--profiling", "Enable profiling in the script debugger.\n" },
	{ "--gpu-profile", "Show a GPU profile of the tasks that took the most time during frame rendering.\n" },
	{ "--gpu-validation", "Enable graphics API validation layers for debugging.\n" },
	{ "--generate-spirv-debug-info", "Generate SPIR-V debug information. This allows source-level shader debugging with RenderDoc.\n" },
	{ "--remote-debug <uri>", "Remote debug (<protocol>://<host/IP>[:<port>], e.g. tcp://127.0.0.1:6007).\n" },
	{ "--single-threaded-scene", "Force scene tree to run in single-threaded mode. Sub-thread groups are disabled and run on the main thread.\n" },
	{ "--max-fps <fps>", "Set a maximum number of frames per second rendered (can be used to limit power usage). A value of 0 results in unlimited framerate.\n" },
	{ "--frame-delay <ms>", "Simulate high CPU load (delay each frame by <ms> milliseconds). Do not use as a FPS limiter; use --max-fps instead.\n" },
	{ "--time-scale <scale>", "Force time scale (higher values are faster, 1.0 is normal speed).\n" },
	{ "--disable-vsync", "Forces disabling of vertical synchronization, even if enabled in the project settings. Does not override driver-level V-Sync enforcement.\n" },
	{ "--disable-render-loop", "Disable render loop so rendering only occurs when called explicitly from script.\n" },
	{ "--disable-crash-handler", "Disable crash handler when supported by the platform code.\n" },
	{ "--fixed-fps <fps>", "Force a fixed number of frames per second. This setting disables real-time synchronization.\n" },
	{ "--delta-smoothing <enable>", "Enable or disable frame delta smoothing [\"enable\", \"disable\"].\n" },
	{ "--print-fps", "Print the frames per second to the stdout.\n" },
};

const HelpLine STANDALONE_TOOLS[] = {
	{ "-s, --script <script>", "Run a script.\n" },
	{ "--main-loop <main_loop_name>", "Run a MainLoop specified by its global class name.\n" },
	{ "--check-only", "Only parse for errors and quit (use with --script).\n" },
};

} // namespace

String version_string_with_hash() {
	String text = itos(EngineVersion::MAJOR) + "." + itos(EngineVersion::MINOR);
	if (EngineVersion::PATCH != 0) {
		text += "." + itos(EngineVersion::PATCH);
	}
	text += "." + String(EngineVersion::STATUS) + "." + String(EngineVersion::BUILD);
	const String hash = EngineVersion::HASH;
	if (!hash.is_empty()) {
		text += "." + hash.left(9);
	}
	return text;
}

void Main::print_header(bool p_rich) {
	Engine *running_engine = Engine::get_singleton();
	ERR_FAIL_NULL(running_engine);
	const String version = version_string_with_hash();
	String built;
	if (EngineVersion::TIMESTAMP != 0) {
		const Time *time = Time::get_singleton();
		built = " (" + (time ? time->get_datetime_string_from_unix_time(EngineVersion::TIMESTAMP, true) : itos(EngineVersion::TIMESTAMP)) + " UTC)";
	}
	if (p_rich) {
		running_engine->print_header_rich("\33[38;5;39m" + String(EngineVersion::NAME) + "\33[0m v" + version + built + " - \33[4m" + String(EngineVersion::WEBSITE));
	} else {
		running_engine->print_header(String(EngineVersion::NAME) + " v" + version + built + " - " + String(EngineVersion::WEBSITE));
	}
}

String Main::format_help_option(const char *p_option) {
	// The width is counted before the colours are added, so the columns line up on a terminal.
	return String(p_option)
			.rpad(32)
			.replace("[", "\33[96m[")
			.replace("]", "]\33[0m")
			.replace("<", "\33[95m<")
			.replace(">", ">\33[0m");
}

void Main::print_help_option(const char *p_option, const char *p_description, CLIOptionAvailability p_availability) {
	const CharString column = format_help_option(p_option).utf8();
	if (p_option[0] == '\0') {
		// A continuation line of the description above, in grey.
		OS::get_singleton()->print("  \33[92m%s   \33[0m  \33[90m%s", column.get_data(), p_description);
		return;
	}
	const char *mark = "";
	switch (p_availability) {
		case CLI_OPTION_AVAILABILITY_EDITOR:
			mark = "\33[1;91mE";
			break;
		case CLI_OPTION_AVAILABILITY_TEMPLATE_DEBUG:
			mark = "\33[1;94mD";
			break;
		case CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE:
			mark = "\33[1;92mR";
			break;
		case CLI_OPTION_AVAILABILITY_HIDDEN:
			mark = " ";
			break;
	}
	OS::get_singleton()->print("  \33[92m%s  %s\33[0m  %s", column.get_data(), mark, p_description);
}

void Main::print_help(const char *p_binary) {
	OS *os = OS::get_singleton();
	print_header(true);
	os->print("\33[90m%s\33[0m\n", LICENSE_LINE);
	os->print("\33[90m%s\33[0m\n", ATTRIBUTION_LINE);

	print_help_heading("Usage");
	os->print("  %s \33[96m[options] [path to scene or \"project.orvid\" file]\33[0m\n", p_binary);

	print_help_heading("Option legend (this build = release export template)");
	os->print("  \33[1;92mR\33[0m  Available in editor builds, debug export templates and release export templates.\n");

	print_help_heading("General options");
	print_help_lines(GENERAL_OPTIONS, std::size(GENERAL_OPTIONS));

	print_help_heading("Run options");
	print_help_lines(RUN_OPTIONS_BEFORE_DRIVERS, std::size(RUN_OPTIONS_BEFORE_DRIVERS));
	print_help_option("--audio-driver <driver>", "Audio driver [");
	print_audio_driver_list();
	print_help_option("--display-driver <driver>", "Display driver (and rendering driver) [");
	print_display_driver_list();
	print_help_lines(RUN_OPTIONS_AFTER_DRIVERS, std::size(RUN_OPTIONS_AFTER_DRIVERS));

	print_help_heading("Display options");
	print_help_lines(DISPLAY_OPTIONS, std::size(DISPLAY_OPTIONS));

	print_help_heading("Debug options");
	print_help_lines(DEBUG_OPTIONS, std::size(DEBUG_OPTIONS));

	print_help_heading("Standalone tools");
	print_help_lines(STANDALONE_TOOLS, std::size(STANDALONE_TOOLS));

	os->print("\n");
}
