// The second set-up phase, which brings the servers up in their fixed order after the first phase has
// read the command line and the project, and the clean-up at exit, which takes everything down again
// level by level.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/extension/ovextension_manager.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "drivers/register_driver_types.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "main/main_start.h"
#include "main/performance.h"
#include "main/startup_values.h"
#include "modules/register_module_types.h"
#include "platform/register_platform_apis.h"
#include "scene/register_scene_types.h"
#include "scene/theme/theme_db.h"
#include "servers/audio_server.h"
#include "servers/camera_server.h"
#include "servers/display_server.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/navigation_server_2d.h"
#include "servers/navigation_server_3d.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/register_server_types.h"
#include "servers/rendering_server.h"
#include "servers/text_server.h"
#include "servers/xr_server.h"

#include <bit>

// The servers the second phase makes and the clean-up deletes.
static RenderingServer *rendering_server = nullptr;
static AudioServer *audio_server = nullptr;
static Input *input = nullptr;
static TextServerManager *text_server_manager = nullptr;
static PhysicsServer3DManager *physics_server_3d_manager = nullptr;
static PhysicsServer2DManager *physics_server_2d_manager = nullptr;
static PhysicsServer3D *physics_server_3d = nullptr;
static PhysicsServer2D *physics_server_2d = nullptr;
static XRServer *xr_server = nullptr;
static ThemeDB *theme_db = nullptr;
static CameraServer *camera_server = nullptr;

// The index of the display driver named by the command line or the project: the first entry of that
// name, else entry 0 ("default", empty and unknown names alike, without a message).
static int _display_driver_index() {
	if (display_driver.is_empty()) {
		const ProjectSettings *settings = ProjectSettings::get_singleton();
		if (settings && settings->has_setting("display/display_server/driver")) {
			display_driver = settings->get_setting_with_override("display/display_server/driver");
		}
	}
	if (display_driver.is_empty() || display_driver == "default") {
		return 0;
	}
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (display_driver == DisplayServer::get_create_function_name(i)) {
			return i;
		}
	}
	return 0;
}

// Creates the display server, falling back over the other drivers except the last ("headless").
// Loaded extensions follow each module level up, and leave it just before the modules do; a level they
// never reached (a set-up that stopped early) is not left.
static void _initialize_extensions(OVExtension::InitializationLevel p_level) {
	if (OVExtensionManager *manager = OVExtensionManager::get_singleton()) {
		manager->initialize_extensions(p_level);
	}
}

static void _deinitialize_extensions(OVExtension::InitializationLevel p_level) {
	OVExtensionManager *manager = OVExtensionManager::get_singleton();
	if (manager && manager->get_current_level() == p_level) {
		manager->deinitialize_extensions(p_level);
	}
}

static Error _create_display_server() {
	const int index = _display_driver_index();
	const Vector2i position = Vector2i((int)start_position.x, (int)start_position.y);
	const Vector2i *position_arg = start_position_given ? &position : nullptr;

	const Color splash_bg = _GLOBAL_DEF("application/boot_splash/bg_color", boot_splash_bg_color, false, false, true);
	DisplayServer::set_early_window_clear_color_override(true, splash_bg);

	if (parent_window_id != 0) {
		// Embedded in another program's window: windowed and borderless, whatever the settings said.
		window_mode = DisplayServer::WINDOW_MODE_WINDOWED;
		window_flags = 1u << DisplayServer::WINDOW_FLAG_BORDERLESS;
	}

	auto attempt = [&](int p_index, Error &r_error) {
		return DisplayServer::create(p_index, rendering_driver, (DisplayServer::WindowMode)window_mode, (DisplayServer::VSyncMode)vsync_mode, window_flags, position_arg, window_size, start_screen, DisplayServer::CONTEXT_ENGINE, parent_window_id, r_error);
	};

	Error err = OK;
	DisplayServer *ds = attempt(index, err);
	if (err != OK || !ds) {
		const String failed_name = DisplayServer::get_create_function_name(index);
		const int count = DisplayServer::get_create_function_count();
		for (int i = 0; i < count - 1; i++) {
			if (i == index) {
				continue;
			}
			WARN_PRINT(vformat("Display driver %s failed, falling back to %s.", failed_name, DisplayServer::get_create_function_name(i)));
			if (ds) {
				memdelete(ds);
			}
			ds = attempt(i, err);
			if (err == OK && ds) {
				break;
			}
		}
	}
	if (err != OK || !ds) {
		if (ds) {
			memdelete(ds);
		}
		ERR_PRINT("Unable to create DisplayServer, all display drivers failed.\nUse \"--headless\" command line argument to run the engine in headless mode if this is desired (e.g. for continuous integration).");
		return err != OK ? err : ERR_UNAVAILABLE;
	}
	if (ds->has_feature(DisplayServer::FEATURE_ORIENTATION)) {
		ds->screen_set_orientation((DisplayServer::ScreenOrientation)handheld_orientation);
	}
	return OK;
}

// A switch the first phase declared, read with the feature overrides; off when it is not declared.
static bool _project_flag(const char *p_key) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_setting(p_key) && bool(settings->get_setting_with_override(p_key));
}

// The pen-tablet driver named on the command line or in the project, else the display server's first;
// a name it does not offer leaves its current driver, unless it has none.
static void _choose_tablet_driver() {
	DisplayServer *ds = DisplayServer::get_singleton();
	_GLOBAL_DEF("input_devices/pen_tablet/driver", "", true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "input_devices/pen_tablet/driver.windows", PROPERTY_HINT_ENUM, "auto,winink,wintab,dummy"), "", true);
	if (tablet_driver.is_empty()) {
		tablet_driver = ProjectSettings::get_singleton()->get_setting_with_override("input_devices/pen_tablet/driver");
		if (tablet_driver.is_empty()) {
			tablet_driver = ds->tablet_get_driver_name(0);
		}
	}
	for (int i = 0; i < ds->tablet_get_driver_count(); i++) {
		if (tablet_driver == ds->tablet_get_driver_name(i)) {
			ds->tablet_set_current_driver(ds->tablet_get_driver_name(i));
			break;
		}
	}
	if (ds->tablet_get_current_driver().is_empty()) {
		ds->tablet_set_current_driver(ds->tablet_get_driver_name(0));
	}
	print_verbose("Using \"" + ds->tablet_get_current_driver() + "\" pen tablet driver...");
}

static void _print_vsync_mode() {
	if (!_project_flag("debug/settings/stdout/print_fps") && !print_fps_enabled) {
		return;
	}
	switch (vsync_mode) {
		case DisplayServer::VSYNC_DISABLED:
			print_line("Requested V-Sync mode: Disabled");
			break;
		case DisplayServer::VSYNC_ENABLED:
			print_line("Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate.");
			break;
		case DisplayServer::VSYNC_ADAPTIVE:
			print_line("Requested V-Sync mode: Adaptive");
			break;
		case DisplayServer::VSYNC_MAILBOX:
			print_line("Requested V-Sync mode: Mailbox");
			break;
	}
}

// The main window's mode and flags from the command line, the clear colour, the boot splash and the
// input settings.
static void _setup_window_and_input(bool p_show_boot_logo) {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (parent_window_id == 0 && ds) {
		if (!start_windowed) {
			if (start_maximized) {
				ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED, DisplayServer::MAIN_WINDOW_ID);
			} else if (start_fullscreen) {
				ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, DisplayServer::MAIN_WINDOW_ID);
			}
		}
		if (start_always_on_top) {
			ds->window_set_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, true, DisplayServer::MAIN_WINDOW_ID);
		}
	}
	const Color clear_color = _GLOBAL_DEF("rendering/environment/defaults/default_clear_color", Color(0.3, 0.3, 0.3), false, false, true);
	if (RenderingServer::get_singleton()) {
		RenderingServer::get_singleton()->set_default_clear_color(clear_color);
	}
	if (p_show_boot_logo) {
		Main::setup_boot_logo();
	}
	// Before the first frame windows now show the default clear colour.
	DisplayServer::set_early_window_clear_color_override(false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/icon", PROPERTY_HINT_FILE, "*.png,*.bmp,*.hdr,*.jpg,*.jpeg,*.svg,*.tga,*.exr,*.webp"), String(), false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/macos_native_icon", PROPERTY_HINT_FILE, "*.icns"), String());
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/windows_native_icon", PROPERTY_HINT_FILE, "*.ico"), String());

	if (Input *id = Input::get_singleton()) {
		id->set_agile_input_event_flushing(_GLOBAL_DEF("input_devices/buffering/agile_event_flushing", false));
		const bool emulate_touch = _GLOBAL_DEF("input_devices/pointing/emulate_touch_from_mouse", false, false, false, true);
		if (emulate_touch && !(ds && ds->has_feature(DisplayServer::FEATURE_TOUCHSCREEN))) {
			id->set_emulate_touch_from_mouse(true);
		}
		id->set_emulate_mouse_from_touch(_GLOBAL_DEF("input_devices/pointing/emulate_mouse_from_touch", true, false, false, true));
	}
}

// Offers the servers other than "Dummy" for the project setting, then makes the one named on the
// command line or in the project primary, else the one with the most features (the later of equals).
static Error _choose_text_server() {
	_GLOBAL_DEF("internationalization/rendering/text_driver", "", true);
	String options;
	for (int i = 0; i < text_server_manager->get_interface_count(); i++) {
		const String name = text_server_manager->get_interface(i)->get_name();
		if (name == "Dummy") {
			continue;
		}
		options += (options.is_empty() ? "" : ",") + name;
	}
	ProjectSettings::get_singleton()->set_custom_property_info(PropertyInfo(Variant::STRING, "internationalization/rendering/text_driver", PROPERTY_HINT_ENUM, options));

	if (text_driver.is_empty()) {
		text_driver = ProjectSettings::get_singleton()->get_setting_with_override("internationalization/rendering/text_driver");
	}
	int index = -1;
	for (int i = 0; i < text_server_manager->get_interface_count() && !text_driver.is_empty(); i++) {
		if (text_server_manager->get_interface(i)->get_name() == text_driver) {
			index = i;
			break;
		}
	}
	if (index < 0) {
		int best = 0;
		for (int i = 0; i < text_server_manager->get_interface_count(); i++) {
			const int features = std::popcount((uint64_t)text_server_manager->get_interface(i)->get_features());
			if (features >= best) {
				best = features;
				index = i;
			}
		}
	}
	if (index < 0) {
		return ERR_CANT_CREATE;
	}
	const Ref<TextServer> server = text_server_manager->get_interface(index);
	text_server_manager->set_primary_interface(server);
	if (server->has_feature(TextServer::FEATURE_USE_SUPPORT_DATA)) {
		server->load_support_data("res://" + server->get_support_data_filename());
	}
	return OK;
}

static void _declare_script_search_setting() {
	PackedStringArray extensions;
	extensions.push_back("ov");
	if (ClassDB::class_exists("CSharpScript")) {
		extensions.push_back("cs");
	}
	extensions.push_back("ovshader");
	_GLOBAL_DEF(PropertyInfo(Variant::PACKED_STRING_ARRAY, "editor/script/search_in_file_extensions"), extensions);
}

Error Main::setup2(bool p_show_boot_logo) {
	OS *os = OS::get_singleton();
	os->benchmark_begin_measure("Startup", "Main::Setup2");
	Thread::make_main_thread();
	set_current_thread_safe_for_nodes(true);
	print_header(false);

	os->benchmark_begin_measure("Startup", "Servers");
	text_server_manager = memnew(TextServerManager);
	Ref<TextServerDummy> text_server_dummy;
	text_server_dummy.instantiate();
	text_server_manager->add_interface(text_server_dummy);
	physics_server_3d_manager = memnew(PhysicsServer3DManager);
	physics_server_2d_manager = memnew(PhysicsServer2DManager);
	register_server_types();

	os->benchmark_begin_measure("Servers", "Modules and Extensions");
	initialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
	_initialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	os->benchmark_end_measure("Servers", "Modules and Extensions");

	os->benchmark_begin_measure("Servers", "Input");
	input = memnew(Input);
	os->initialize_joypads();
	os->benchmark_end_measure("Servers", "Input");

	os->benchmark_begin_measure("Servers", "Display");
	const Error display_err = _create_display_server();
	if (display_err != OK) {
		// Undo what this phase started, in reverse, before the first phase frees what it made.
		_deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
		uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
		unregister_server_types();
		delete_startup_object(input);
		delete_startup_object(text_server_manager);
		delete_startup_object(physics_server_3d_manager);
		delete_startup_object(physics_server_2d_manager);
		return display_err;
	}
	os->benchmark_end_measure("Servers", "Display");
	_print_vsync_mode();
	if (os->is_separate_thread_rendering_enabled()) {
		WARN_PRINT("The separate rendering thread feature is experimental. Feel free to try it since it will eventually become a stable feature.\n"
		           "However, bear in mind that at the moment it can lead to project crashes or instability.\n"
		           "So, unless you want to test the engine, set the \"rendering/driver/threads/thread_model\" project setting to 'Safe'.");
	}

	os->benchmark_begin_measure("Servers", "Tablet Driver");
	_choose_tablet_driver();
	os->benchmark_end_measure("Servers", "Tablet Driver");

	os->benchmark_begin_measure("Servers", "Rendering");
	rendering_server = memnew(RenderingServer);
	rendering_server->init();
	rendering_server->set_render_loop_enabled(!render_loop_disabled);
	if (profile_gpu || _project_flag("debug/settings/stdout/print_gpu_profile")) {
		rendering_server->set_print_gpu_profile(true);
	}
	Engine *engine = Engine::get_singleton();
	if (engine && !engine->get_write_movie_path().is_empty()) {
		movie_writer = MovieWriter::find_writer_for_file(engine->get_write_movie_path());
		if (!movie_writer) {
			ERR_PRINT("Can't find movie writer for file type, aborting: " + engine->get_write_movie_path());
			engine->set_write_movie_path(String());
		}
	}
	os->benchmark_end_measure("Servers", "Rendering");

	if (os->get_environment("USER") == "root" && !os->has_environment("ORVID_SILENCE_ROOT_WARNING")) {
		WARN_PRINT("Started the engine as `root`/superuser. This is a security risk, and subsystems like audio may not work correctly.\nSet the environment variable `ORVID_SILENCE_ROOT_WARNING` to 1 to silence this warning.");
	}

	os->benchmark_begin_measure("Servers", "Audio");
	AudioDriverManager::initialize(audio_driver_index);
	audio_server = memnew(AudioServer);
	audio_server->init();
	os->benchmark_end_measure("Servers", "Audio");

	os->benchmark_begin_measure("Servers", "XR");
	xr_server = memnew(XRServer);
	os->benchmark_end_measure("Servers", "XR");
	os->benchmark_end_measure("Startup", "Servers");

	if (Engine::get_singleton()) {
		Engine::get_singleton()->print_header("");
	}
	register_core_singletons();

	os->benchmark_begin_measure("Startup", "Setup Window and Boot");
	_setup_window_and_input(p_show_boot_logo);
	os->benchmark_end_measure("Startup", "Setup Window and Boot");

	os->benchmark_begin_measure("Startup", "Translations and Remaps");
	if (TranslationServer *ts = TranslationServer::get_singleton()) {
		ts->setup();
		if (!cmdline_locale.is_empty()) {
			ts->set_locale(cmdline_locale);
		}
		ts->load_translations();
	}
	ResourceLoader::load_translation_remaps();
	ResourceLoader::load_path_remaps();
	os->benchmark_end_measure("Startup", "Translations and Remaps");

	os->benchmark_begin_measure("Startup", "Text Server");
	ERR_FAIL_COND_V_MSG(_choose_text_server() != OK, ERR_CANT_CREATE, "TextServer: Unable to create TextServer interface.");
	os->benchmark_end_measure("Startup", "Text Server");

	os->benchmark_begin_measure("Startup", "Scene");
	initialize_theme_db();
	NavigationServer3DManager::initialize_server();
	NavigationServer2DManager::initialize_server();
	register_scene_types();
	register_driver_types();
	os->benchmark_begin_measure("Scene", "Modules and Extensions");
	initialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
	_initialize_extensions(OVExtension::INITIALIZATION_LEVEL_SCENE);
	os->benchmark_end_measure("Scene", "Modules and Extensions");
	_declare_script_search_setting();
	os->benchmark_end_measure("Startup", "Scene");

	os->benchmark_begin_measure("Startup", "Platforms");
	register_platform_apis();
	os->benchmark_end_measure("Startup", "Platforms");

	os->benchmark_begin_measure("Startup", "Finalize Setup");
	camera_server = CameraServer::create();
	initialize_physics();
	register_server_singletons();
	// The languages read the class list and the singletons as they are now.
	ScriptServer::init_languages();
	if (profiling_enabled && EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->profiler_enable("scripts", true);
	}
	theme_db->initialize_theme();
	audio_server->load_default_bus_layout();
	os->benchmark_end_measure("Startup", "Finalize Setup");

	_start_success = true;
	ClassDB::set_current_api(ClassDB::API_NONE);
	if (is_print_verbose_enabled()) {
		print_line(vformat("CORE API HASH: %s", String::num_uint64(ClassDB::get_api_hash(ClassDB::API_CORE))));
		print_line(vformat("EDITOR API HASH: %s", String::num_uint64(ClassDB::get_api_hash(ClassDB::API_EDITOR))));
	}
	os->benchmark_end_measure("Startup", "Main::Setup2");
	return OK;
}

void Main::cleanup(bool p_force) {
	OS *os = OS::get_singleton();
	os->benchmark_begin_measure("Shutdown", "Main::Cleanup");
	if (!p_force) {
		ERR_FAIL_COND(!_start_success);
	}

	if (text_server_manager) {
		for (int i = 0; i < text_server_manager->get_interface_count(); i++) {
			text_server_manager->get_interface(i)->cleanup();
		}
	}
	// The recording ends while everything it reads still exists; the writer goes with the servers.
	if (movie_writer) {
		movie_writer->end();
		movie_writer = nullptr;
	}

	// The running content first: loaders, the main loop and what it left queued.
	ResourceLoader::clear_thread_load_tasks();
	ResourceLoader::remove_custom_loaders();
	ResourceSaver::remove_custom_savers();
	if (CallQueue *queue = MessageQueue::get_main_singleton()) {
		queue->flush();
	}
	os->delete_main_loop();
	// Calls the main loop's deletion deferred still find the servers.
	if (CallQueue *queue = MessageQueue::get_main_singleton()) {
		queue->flush();
	}

	os->set_cmdline("", List<String>(), List<String>());
	ResourceLoader::clear_translation_remaps();
	ResourceLoader::clear_path_remaps();

	if (WorkerThreadPool::get_singleton()) {
		WorkerThreadPool::get_singleton()->exit_languages_threads();
	}
	ScriptServer::finish_languages();
	if (rendering_server) {
		rendering_server->sync();
	}
	if (xr_server) {
		// The server itself stays until the server level is down.
		xr_server->set_primary_interface(Ref<XRInterface>());
	}

	// The scene level, then the servers level, each in the reverse of its start.
	_deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_SCENE);
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
	unregister_driver_types();
	unregister_platform_apis();
	unregister_scene_types();
	delete_startup_object(theme_db);

	NavigationServer2DManager::finalize_server();
	NavigationServer3DManager::finalize_server();

	finalize_physics();

	_deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
	unregister_server_types();
	unregister_core_driver_types();

	EngineDebugger::deinitialize();

	delete_startup_object(xr_server);
	if (audio_server) {
		audio_server->finish();
		memdelete(audio_server);
		audio_server = nullptr;
	}
	delete_startup_object(camera_server);

	os->finalize();
	finalize_display();

	delete_startup_object(input);
	// What the first phase made.
	delete_startup_object(packed_data);
	delete_startup_object(performance);
	delete_startup_object(input_map);
	delete_startup_object(translation_server);
	delete_startup_object(text_server_manager);
	delete_startup_object(physics_server_3d_manager);
	delete_startup_object(physics_server_2d_manager);
	delete_startup_object(globals);

	if (os->is_restart_on_exit_set()) {
		const List<String> args = os->get_restart_on_exit_arguments();
		os->create_instance(args);
		os->set_restart_on_exit(false, List<String>());
	}

	// Calls deferred while the servers went down still run, then the queue goes.
	if (CallQueue *queue = MessageQueue::get_main_singleton()) {
		queue->flush();
	}
	delete_startup_object(message_queue);

	// The core level last; only a process whose first phase ran owns it.
	const bool core_owned = engine != nullptr;
	if (core_owned) {
		unregister_core_extensions();
		memdelete(engine);
		engine = nullptr;
	}
	_start_success = false;
	if (core_owned) {
		unregister_core_types();
	}
	os->benchmark_end_measure("Shutdown", "Main::Cleanup");
	os->benchmark_dump();
	os->finalize_core();
}

// The engine the setting names, else the default engine, else the inert one with a warning; then
// initialised. Each manager has made its server before it is asked for the next.
template <typename TServer, typename TManager, typename TDummy>
static TServer *_make_physics_server(TManager *p_manager, const char *p_fallback_message) {
	TServer *server = nullptr;
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (p_manager && settings) {
		const String name = settings->get_setting_with_override(TManager::setting_property_name);
		server = p_manager->new_server(name);
		if (!server) {
			server = p_manager->new_default_server();
		}
	}
	if (!server) {
		WARN_PRINT(vformat(p_fallback_message, TManager::setting_property_name));
		server = memnew(TDummy);
	}
	server->init();
	return server;
}

void initialize_theme_db() {
	theme_db = memnew(ThemeDB);
}

void initialize_physics() {
	physics_server_3d = _make_physics_server<PhysicsServer3D, PhysicsServer3DManager, PhysicsServer3DDummy>(physics_server_3d_manager,
			"Falling back to dummy PhysicsServer3D; 3D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.");
	physics_server_2d = _make_physics_server<PhysicsServer2D, PhysicsServer2DManager, PhysicsServer2DDummy>(physics_server_2d_manager,
			"Falling back to dummy PhysicsServer2D; 2D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.");
}

void finalize_physics() {
	if (physics_server_3d) {
		physics_server_3d->finish();
		delete_startup_object(physics_server_3d);
	}
	if (physics_server_2d) {
		physics_server_2d->finish();
		delete_startup_object(physics_server_2d);
	}
}

void finalize_display() {
	if (rendering_server) {
		rendering_server->finish();
		memdelete(rendering_server);
		rendering_server = nullptr;
	}
	if (DisplayServer::get_singleton()) {
		memdelete(DisplayServer::get_singleton());
	}
}
