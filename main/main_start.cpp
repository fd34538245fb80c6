// The main-loop start: what the game runs (a script from the command line, a main-loop class named by
// the project, or the default scene tree), created and handed to the OS, the default icon set where
// the project gave none, and the project's boot splash time kept.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "main/builtin_images.gen.h"
#include "main/main_start.h"
#include "main/main_timer_sync.h"
#include "scene/main/scene_tree.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/display_server.h"

StartArguments parse_start_arguments(const List<String> &p_args) {
	StartArguments ret;
	for (const List<String>::Element *E = p_args.front(); E; E = E->next()) {
		const String &arg = E->get();
		const bool has_next = E->next() != nullptr;
		if (arg == "--check-only") {
			ret.check_only = true;
		} else if (!arg.is_empty() && arg[0] != '-' && ret.positional_arg.is_empty()) {
			ret.positional_arg = arg;
			if (arg.ends_with(".scn") || arg.ends_with(".oscn") || arg.ends_with(".oescn") || arg.ends_with(".res") || arg.ends_with(".ores")) {
				ret.game_path = arg;
			}
		} else if (has_next) {
			if (arg == "-s" || arg == "--script") {
				E = E->next();
				ret.script = E->get();
			} else if (arg == "--main-loop") {
				E = E->next();
				ret.main_loop_type = E->get();
			}
		} else if (arg.begins_with("--export-")) {
			ret.missing_export_preset = true;
		}
	}
	return ret;
}

Error localize_game_path(const String &p_path, String &r_local_path) {
	String local_game_path = p_path.replace("\\", "/");
	if (!local_game_path.begins_with("res://")) {
		const bool absolute = (local_game_path.size() > 1) && (local_game_path[0] == '/' || local_game_path[1] == ':');
		const ProjectSettings *settings = ProjectSettings::get_singleton();
		if (!absolute) {
			if (settings && settings->is_using_datapack()) {
				local_game_path = "res://" + local_game_path;
			} else {
				const int sep = local_game_path.rfind_char('/');
				if (sep == -1) {
					Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
					ERR_FAIL_COND_V(da.is_null(), FAILED);
					local_game_path = da->get_current_dir().path_join(local_game_path);
				} else {
					Ref<DirAccess> da = DirAccess::open(local_game_path.substr(0, sep));
					if (da.is_valid()) {
						local_game_path = da->get_current_dir().path_join(local_game_path.substr(sep + 1));
					}
				}
			}
		}
	}
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	r_local_path = settings ? settings->localize_path(local_game_path) : local_game_path;
	return OK;
}

int Main::start() {
	OS *os = OS::get_singleton();
	os->benchmark_begin_measure("Startup", "Main::Start");

	ERR_FAIL_COND_V(!_start_success, 1);

	main_timer_sync.init(os->get_ticks_usec());

	StartArguments args = parse_start_arguments(os->get_cmdline_args());
	ERR_FAIL_COND_V_MSG(args.missing_export_preset, 1, "Missing export preset name, aborting.");

	const uint64_t minimum_display_time = (uint64_t)(int64_t)_GLOBAL_DEF(PropertyInfo(Variant::INT, "application/boot_splash/minimum_display_time", PROPERTY_HINT_RANGE, "0,100,1,or_greater,suffix:ms"), 0);

	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (args.script.is_empty() && args.game_path.is_empty() && settings && settings->has_setting("application/run/main_scene")) {
		args.game_path = ResourceUID::ensure_path(settings->get_setting_with_override("application/run/main_scene"));
	}
	if (args.main_loop_type.is_empty() && settings && settings->has_setting("application/run/main_loop_type")) {
		args.main_loop_type = settings->get_setting_with_override("application/run/main_loop_type");
	}

	MainLoop *main_loop = nullptr;
	if (!args.script.is_empty()) {
		Ref<Script> script_res = ResourceLoader::load(args.script);
		ERR_FAIL_COND_V_MSG(script_res.is_null(), 1, "Can't load script: " + args.script);
		if (args.check_only) {
			return script_res->is_valid() ? 0 : 1;
		}
		if (!script_res->can_instantiate()) {
			return 1;
		}
		Object *obj = ClassDB::instantiate(script_res->get_instance_base_type());
		MainLoop *script_loop = Object::cast_to<MainLoop>(obj);
		if (!script_loop) {
			if (obj) {
				memdelete(obj);
			}
			const String text = vformat("Can't load the script \"%s\" as it doesn't inherit from SceneTree or MainLoop.", args.script);
			os->alert(text);
			ERR_FAIL_V_MSG(1, text);
		}
		script_loop->set_script(script_res);
		main_loop = script_loop;
	} else {
		// Main-loop types named by a global script class join once scripts can declare global classes.
		String main_loop_type = args.main_loop_type;
		if (main_loop_type.is_empty()) {
			main_loop_type = "SceneTree";
		}
		if (!ClassDB::class_exists(main_loop_type)) {
			os->alert("Error: MainLoop type doesn't exist: " + main_loop_type);
			return 1;
		}
		Object *ml = ClassDB::instantiate(main_loop_type);
		ERR_FAIL_NULL_V_MSG(ml, 1, "Can't instance MainLoop type.");
		main_loop = Object::cast_to<MainLoop>(ml);
		if (!main_loop) {
			memdelete(ml);
			ERR_FAIL_V_MSG(1, "Invalid MainLoop type.");
		}
	}

	os->set_main_loop(main_loop);

	bool has_icon = false;
	if (SceneTree *tree = Object::cast_to<SceneTree>(main_loop)) {
		if (start_scene_tree(tree, args, has_icon) != 0) {
			return 1;
		}
	}

	// A window without the project's icon or the application bundle's gets the built-in one.
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds && ds->has_feature(DisplayServer::FEATURE_ICON) && !has_icon && os->get_bundle_icon_path().is_empty()) {
		ds->set_icon(memnew(Image(app_icon_png, sizeof(app_icon_png))));
	}

	if (movie_writer) {
		const Size2i size = ds ? ds->window_get_size(DisplayServer::MAIN_WINDOW_ID) : Size2i();
		movie_writer->begin(size, uint32_t(fixed_fps), Engine::get_singleton()->get_write_movie_path());
	}

	// Keep the boot splash up for at least its minimum time since the program started.
	if (minimum_display_time != 0 && os->get_ticks_usec() < minimum_display_time * 1000) {
		os->delay_usec((uint32_t)MIN(minimum_display_time * 1000 - os->get_ticks_usec(), (uint64_t)UINT32_MAX));
	}

	os->benchmark_end_measure("Startup", "Main::Start");
	os->benchmark_dump();
	return 0;
}
