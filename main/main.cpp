// The first set-up phase and the server start-up functions. The phase creates the core objects, reads
// the command line, loads the project, declares the run's base settings, starts the worker pool, the
// engine debugger and the file logger, settles the renderer and the window, and hands over to the
// second phase. Any failure leaves through one clean-up that undoes all of it in a fixed order, so a
// failed set-up leaves nothing of the engine behind.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_globals.h"
#include "core/debugger/engine_debugger.h"
#include "core/input/input_map.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "core/io/logger.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "drivers/register_driver_types.h"
#include "core/string/translation_server.h"
#include "main/main_setup.h"
#include "main/performance.h"
#include "main/startup_values.h"
#include "servers/display_server.h"

#include <cstring>

namespace {

// Handed to the debugger so that a debugging editor may take the keyboard focus.
void focus_hand_over_callback() {
	if (editor_pid != 0 && DisplayServer::get_singleton()) {
		DisplayServer::get_singleton()->enable_for_stealing_focus(editor_pid);
	}
}

void declare_run_settings() {
	_GLOBAL_DEF("application/run/flush_stdout_on_print", false, true);
	_GLOBAL_DEF("application/run/flush_stdout_on_print.debug", true, true);
}

Variant declare_range(Variant::Type p_type, const String &p_key, const Variant &p_default, const String &p_range, bool p_basic = false) {
	return _GLOBAL_DEF(PropertyInfo(p_type, p_key, PROPERTY_HINT_RANGE, p_range), p_default, false, false, p_basic);
}

void apply_physics_and_frame_settings(const SetupLocals &p_locals) {
	Engine *e = Engine::get_singleton();
	e->set_physics_ticks_per_second(declare_range(Variant::INT, "physics/common/physics_ticks_per_second", 60, "1,1000,1", true));
	e->set_max_physics_steps_per_frame(declare_range(Variant::INT, "physics/common/max_physics_steps_per_frame", 8, "1,100,1", true));
	e->set_physics_jitter_fix(declare_range(Variant::FLOAT, "physics/common/physics_jitter_fix", 0.5, "0,2,0.001,or_greater"));
	e->set_max_fps(declare_range(Variant::INT, "application/run/max_fps", 0, "0,1000,1"));
	if (max_fps_override >= 0) {
		e->set_max_fps(max_fps_override);
	}
}

void apply_os_run_settings(const SetupLocals &p_locals) {
	OS *os = OS::get_singleton();
	os->ensure_user_data_dir();
	os->set_low_processor_usage_mode(_GLOBAL_DEF("application/run/low_processor_mode", false));
	os->set_low_processor_usage_mode_sleep_usec(declare_range(Variant::INT, "application/run/low_processor_mode_sleep_usec", 6900, "0,33200,1,or_greater"));
	const bool delta_smoothing = _GLOBAL_DEF("application/run/delta_smoothing", true);
	if (!p_locals.delta_smoothing_override) {
		os->set_delta_smoothing(delta_smoothing);
	}
	_GLOBAL_DEF("debug/settings/stdout/print_fps", false);
	_GLOBAL_DEF("debug/settings/stdout/print_gpu_profile", false);
	const bool verbose = _GLOBAL_DEF("debug/settings/stdout/verbose_stdout", false);
	_GLOBAL_DEF("debug/settings/physics_interpolation/enable_warnings", true);
	if (!os->is_stdout_verbose()) {
		os->set_stdout_verbose(verbose);
	}
}

void declare_debugger_limits() {
	declare_range(Variant::INT, "network/limits/debugger/max_chars_per_second", 32768, "256,4096,1,or_greater");
	declare_range(Variant::INT, "network/limits/debugger/max_queued_messages", 2048, "128,8192,1,or_greater");
	declare_range(Variant::INT, "network/limits/debugger/max_errors_per_second", 400, "1,200,1,or_greater");
	declare_range(Variant::INT, "network/limits/debugger/max_warnings_per_second", 400, "1,200,1,or_greater");
}

void start_file_logging() {
	_GLOBAL_DEF("debug/file_logging/enable_file_logging", false);
	_GLOBAL_DEF("debug/file_logging/enable_file_logging.pc", true);
	_GLOBAL_DEF("debug/file_logging/log_path", "user://logs/orvid.log");
	declare_range(Variant::INT, "debug/file_logging/max_log_files", 5, "0,20,1,or_greater");

	const FileAccess::AccessType access = log_file_path.is_empty() ? FileAccess::ACCESS_USERDATA : FileAccess::ACCESS_FILESYSTEM;
	if (!FileAccess::get_create_func(access)) {
		return;
	}
	if (!log_file_path.is_empty()) {
		// A log file named on the command line is the one log, whatever the project says.
		OS::get_singleton()->add_logger(memnew(RotatedFileLogger(log_file_path, 1)));
	} else if (setup_setting("debug/file_logging/enable_file_logging")) {
		const String path = setup_setting("debug/file_logging/log_path");
		const int max_files = setup_setting("debug/file_logging/max_log_files");
		OS::get_singleton()->add_logger(memnew(RotatedFileLogger(path, max_files)));
	}
}

void apply_output_switches(const SetupLocals &p_locals) {
	if (setup_setting("application/run/disable_stderr")) {
		CoreGlobals::print_error_enabled = false;
	}
	if (!setup_setting("application/run/print_header")) {
		Engine::get_singleton()->set_print_header(false);
	}
	if (setup_setting("application/run/disable_stdout") || p_locals.quiet_stdout) {
		CoreGlobals::print_line_enabled = false;
	}
	Logger::set_flush_stdout_on_print(setup_setting("application/run/flush_stdout_on_print"));
}

// Shows a message that ends set-up: on standard output and in an alert box. A headless run has no
// one to close the box, so it gets the printed message alone.
void report_setup_failure(const String &p_message) {
	OS::get_singleton()->print("%s", p_message.utf8().get_data());
	if (display_driver != "headless") {
		OS::get_singleton()->alert(p_message, "ALERT!");
	}
}

Error connect_remote_filesystem(SetupLocals &r_locals) {
	if (r_locals.remote_fs_address.is_empty()) {
		return OK;
	}
	String address = r_locals.remote_fs_address;
	int port = 6010;
	if (address.find_char(':') != -1) {
		port = address.get_slicec(':', 1).to_int();
		address = address.get_slicec(':', 0);
	}
	if (OS::get_singleton()->setup_remote_filesystem(address, port, r_locals.remote_fs_password, r_locals.project_folder) != OK) {
		OS::get_singleton()->printerr("Could not connect to remotefs: %s:%i.\n", address.utf8().get_data(), port);
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

// Undoes everything the phase did, in a fixed order, and answers p_error.
Error setup_failed(Error p_error, SetupLocals &r_locals, const char *p_execpath) {
	text_driver = String();
	display_driver = String();
	r_locals.audio_driver_name = String();
	tablet_driver = String();
	if (engine) {
		engine->set_write_movie_path(String());
	}
	r_locals.project_folder = String();
	r_locals.args.clear();
	r_locals.cmdline_args.clear();

	if (help_requested) {
		Main::print_help(p_execpath);
	}

	EngineDebugger::deinitialize();

	delete_startup_object(performance);
	delete_startup_object(input_map);
	delete_startup_object(translation_server);
	delete_startup_object(globals);
	delete_startup_object(packed_data);
	unregister_core_driver_types();
	unregister_core_extensions();
	delete_startup_object(engine);
	unregister_core_types();

	OS::get_singleton()->set_cmdline(p_execpath, List<String>(), List<String>());
	delete_startup_object(message_queue);
	OS::get_singleton()->benchmark_end_measure("Startup", "Main::Setup");
	OS::get_singleton()->finalize_core();
	cmdline_locale = String();
	return p_error;
}

} // namespace

Variant setup_setting(const char *p_key) {
	return ProjectSettings::get_singleton()->get_setting_with_override(StringName(p_key));
}

int Main::test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run) {
	for (int i = 0; i < p_argc; i++) {
		// Whatever follows a separator belongs to the game.
		if (strlen(p_argv[i]) == 2 && (strcmp(p_argv[i], "--") == 0 || strcmp(p_argv[i], "++") == 0)) {
			break;
		}
		if (strcmp(p_argv[i], "--test") == 0) {
			r_tests_need_run = true;
			_err_print_error(__FUNCTION__, __FILE__, __LINE__,
			        "`--test` was specified on the command line, but this Orvid binary was compiled without support for unit tests. Aborting.\n"
			        "The unit tests are separate programs: configure the build with ORVID_TESTS=ON and run them with ctest.\n");
			return 1;
		}
	}
	r_tests_need_run = false;
	return 0;
}

Error Main::setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase) {
	Thread::make_main_thread();
	OS *os = OS::get_singleton();
	os->initialize();
	os->benchmark_begin_measure("Startup", "Main::Setup");

	engine = memnew(Engine);
	register_core_types();
	register_core_driver_types();
	input_map = memnew(InputMap);
	globals = memnew(ProjectSettings);
	register_core_settings();
	translation_server = memnew(TranslationServer);
	performance = memnew(Performance);
	ClassDB::register_class<Performance>();
	engine->add_singleton(Engine::Singleton("Performance", performance));

	declare_run_settings();

	SetupLocals locals;
	for (int i = 0; i < p_argc; i++) {
		locals.args.push_back(String::utf8(p_argv[i]));
	}
	for (const String &arg : os->get_cmdline_platform_args()) {
		locals.args.push_back(arg);
	}

	packed_data = PackedData::get_singleton();
	if (!packed_data) {
		packed_data = memnew(PackedData);
	}
	packed_data->add_pack_source(ZipArchive::get_singleton());

	Error err = setup_parse_command_line(locals);
	if (err != OK) {
		return setup_failed(err, locals, p_execpath);
	}
	if (connect_remote_filesystem(locals) != OK) {
		return setup_failed(ERR_INVALID_PARAMETER, locals, p_execpath);
	}
	if (globals->setup(locals.project_folder, locals.main_pack_path, locals.search_upwards, false) != OK) {
		report_setup_failure("Error: Couldn't load project data at path \"" + locals.project_folder + "\". Is the .pck file missing?\nIf you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension).\n");
		return setup_failed(ERR_INVALID_PARAMETER, locals, p_execpath);
	}

	WorkerThreadPool::get_singleton()->init(setup_setting("threading/worker_pool/max_threads"), setup_setting("threading/worker_pool/low_priority_thread_ratio"));
	os->set_cmdline(p_execpath, locals.cmdline_args, locals.cmdline_user_args);

	apply_physics_and_frame_settings(locals);
	apply_os_run_settings(locals);

	register_early_core_singletons();
	register_core_extensions();
	ResourceUID::get_singleton()->load_from_cache(true);

	if (globals->has_custom_feature("dedicated_server")) {
		locals.audio_driver_name = "Dummy";
		display_driver = "headless";
	}

	declare_debugger_limits();
	EngineDebugger::initialize(locals.debug_uri, locals.skip_breakpoints, locals.breakpoints, &focus_hand_over_callback);

	start_file_logging();

	if (locals.cmdline_args.is_empty() && String(setup_setting("application/run/main_scene")).is_empty()) {
		report_setup_failure("Error: Can't run project: no main scene defined in the project.\n");
		return setup_failed(ERR_INVALID_PARAMETER, locals, p_execpath);
	}

	input_map->load_from_project_settings();
	apply_output_switches(locals);

	if (setup_choose_renderer() != OK) {
		return setup_failed(ERR_INVALID_PARAMETER, locals, p_execpath);
	}
	setup_apply_window_and_audio_settings(locals);

	// A negative delay from the project file would become a delay of weeks per frame.
	engine->set_frame_delay(uint32_t(MAX(frame_delay_msec, 0)));
	message_queue = memnew(MessageQueue);

	Thread::release_main_thread();
	os->benchmark_end_measure("Startup", "Main::Setup");

	if (p_second_phase) {
		err = setup2(true);
		if (err != OK) {
			return setup_failed(err, locals, p_execpath);
		}
	}
	return OK;
}
