// The scene tree as the main loop: the project's autoloads under the root, the root window's stretch,
// title and canvas defaults, the main scene as the current scene, and the project's icon.

#include "main/main_start.h"
#include "main/main_start_scene.h"

#include "core/config/project_settings.h"
#include "core/crypto/crypto.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/os/os.h"
#include "core/string/translation_server.h"
#include "main/startup_values.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/display_server.h"

// A setting's value with feature overrides, or p_default when the project does not have it.
static Variant _setting(const char *p_name, const Variant &p_default) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting(p_name)) {
		return p_default;
	}
	return settings->get_setting_with_override(p_name);
}

// The project's icon: the platform's own icon file where the display takes one, else the project's
// picture; an icon that does not load is passed over, so the default icon may stand in for it.
static bool _set_project_icon(DisplayServer *p_ds) {
	if (!p_ds) {
		return false;
	}
	bool has_icon = false;
	const String native_icon = _setting("application/config/macos_native_icon", "");
	if (p_ds->has_feature(DisplayServer::FEATURE_NATIVE_ICON) && !native_icon.is_empty()) {
		p_ds->set_native_icon(native_icon);
		has_icon = true;
	}
	const String icon_path = _setting("application/config/icon", "");
	if (p_ds->has_feature(DisplayServer::FEATURE_ICON) && !icon_path.is_empty() && !has_icon) {
		Ref<Image> icon;
		icon.instantiate();
		if (ImageLoader::load_image(icon_path, icon) == OK) {
			p_ds->set_icon(icon);
			has_icon = true;
		}
	}
	return has_icon;
}

int start_scene_tree(SceneTree *p_tree, const StartArguments &p_args, bool &r_has_icon) {
	r_has_icon = false;
	OS *os = OS::get_singleton();
	Window *root = p_tree->get_root();
	DisplayServer *ds = DisplayServer::get_singleton();

	const bool embed_subwindows = bool(_setting("display/window/subwindows/embed_subwindows", true));
	if (embed_subwindows || single_window || (ds && !ds->has_feature(DisplayServer::FEATURE_SUBWINDOWS))) {
		root->set_embedding_subwindows(true);
	}

	ResourceLoader::add_custom_loaders();
	ResourceSaver::add_custom_savers();

	if (!p_args.game_path.is_empty() || !p_args.script.is_empty()) {
		os->benchmark_begin_measure("Startup", "Load Autoloads");
		start_add_autoloads(p_tree);
		os->benchmark_end_measure("Startup", "Load Autoloads");
	}

	p_tree->set_auto_accept_quit(bool(_setting("application/config/auto_accept_quit", true)));
	p_tree->set_quit_on_go_back(bool(_setting("application/config/quit_on_go_back", true)));

	const String stretch_mode = _setting("display/window/stretch/mode", "disabled");
	const String stretch_aspect = _setting("display/window/stretch/aspect", "keep");
	const String stretch_scale_mode = _setting("display/window/stretch/scale_mode", "fractional");
	const Size2i stretch_size = Size2i(int(_setting("display/window/size/viewport_width", 1152)), int(_setting("display/window/size/viewport_height", 648)));
	const float stretch_scale = float(_setting("display/window/stretch/scale", 1.0));

	Window::ContentScaleMode cs_sm = Window::CONTENT_SCALE_MODE_DISABLED;
	if (stretch_mode == "canvas_items") {
		cs_sm = Window::CONTENT_SCALE_MODE_CANVAS_ITEMS;
	} else if (stretch_mode == "viewport") {
		cs_sm = Window::CONTENT_SCALE_MODE_VIEWPORT;
	}
	Window::ContentScaleAspect cs_aspect = Window::CONTENT_SCALE_ASPECT_IGNORE;
	if (stretch_aspect == "keep") {
		cs_aspect = Window::CONTENT_SCALE_ASPECT_KEEP;
	} else if (stretch_aspect == "keep_width") {
		cs_aspect = Window::CONTENT_SCALE_ASPECT_KEEP_WIDTH;
	} else if (stretch_aspect == "keep_height") {
		cs_aspect = Window::CONTENT_SCALE_ASPECT_KEEP_HEIGHT;
	} else if (stretch_aspect == "expand") {
		cs_aspect = Window::CONTENT_SCALE_ASPECT_EXPAND;
	}
	const Window::ContentScaleStretch cs_stretch = stretch_scale_mode == "integer" ? Window::CONTENT_SCALE_STRETCH_INTEGER : Window::CONTENT_SCALE_STRETCH_FRACTIONAL;
	root->set_content_scale_mode(cs_sm);
	root->set_content_scale_aspect(cs_aspect);
	root->set_content_scale_stretch(cs_stretch);
	root->set_content_scale_size(stretch_size);
	root->set_content_scale_factor(stretch_scale);

	const String appname = _setting("application/config/name", "");
	const TranslationServer *ts = TranslationServer::get_singleton();
	const String title = ts ? String(ts->translate(appname)) : appname;
	if (ds) {
		ds->window_set_title(title, DisplayServer::MAIN_WINDOW_ID);
	}

	root->set_snap_controls_to_pixels(bool(_setting("gui/common/snap_controls_to_pixels", true)));
	root->set_use_font_oversampling(bool(_setting("gui/fonts/dynamic_fonts/use_oversampling", true)));
	root->set_default_canvas_item_texture_filter(int(_setting("rendering/textures/canvas_textures/default_texture_filter", 1)));
	root->set_default_canvas_item_texture_repeat(int(_setting("rendering/textures/canvas_textures/default_texture_repeat", 0)));

	String local_game_path;
	if (!p_args.game_path.is_empty()) {
		ERR_FAIL_COND_V(localize_game_path(p_args.game_path, local_game_path) != OK, 1);
	}
	os->benchmark_begin_measure("Startup", "Load Game");
	Crypto::load_default_certificates(_setting("network/tls/certificate_bundle_override", ""));
	if (!local_game_path.is_empty() && start_add_main_scene(p_tree, local_game_path) != OK) {
		return 1;
	}
	r_has_icon = _set_project_icon(ds);
	os->benchmark_end_measure("Startup", "Load Game");
	return 0;
}
