// The scene tree's construction from the project settings, its destruction, the assignment of
// multiplayer interfaces to the whole tree or to subtrees, and the physics interpolation switch.

#include "scene/main/scene_tree.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/math/math_funcs.h"
#include "core/object/callable_method_pointer.h"
#include "core/os/thread.h"
#include "scene/animation/tween.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/window.h"
#include "servers/rendering_server.h"

namespace {

// A setting another component declares; nil while it has not.
Variant read_setting(const char *p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting(p_name)) {
		return Variant();
	}
	return settings->get_setting_with_override(p_name);
}

// The names of two paths agree over the whole of the shorter one, the key.
bool path_is_under(const NodePath &p_key, const NodePath &p_path) {
	const int key_count = p_key.get_name_count();
	if (key_count > p_path.get_name_count()) {
		return false;
	}
	for (int i = 0; i < key_count; i++) {
		if (p_key.get_name(i) != p_path.get_name(i)) {
			return false;
		}
	}
	return true;
}

} // namespace

SceneTree::SceneTree() {
	if (singleton == nullptr) {
		singleton = this;
	}

	debug_collisions_color = _GLOBAL_DEF("debug/shapes/collision/shape_color", Color(0.0, 0.6, 0.7, 0.42));
	_GLOBAL_DEF("debug/shapes/collision/contact_color", Color(1.0, 0.2, 0.1, 0.8));
	_GLOBAL_DEF("debug/shapes/paths/geometry_color", Color(0.1, 1.0, 0.7, 0.4));
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "debug/shapes/paths/geometry_width", PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater"), 2.0);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "debug/shapes/collision/max_contacts_displayed", PROPERTY_HINT_RANGE, "0,20000,1"), 10000);
	_GLOBAL_DEF("debug/shapes/collision/draw_2d_outlines", true);

	Math::randomize();

	root = memnew(Window);
	root->set_min_size(Vector2i(64, 64));
	root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	root->set_auto_translate_mode(bool(read_setting("internationalization/rendering/root_node_auto_translate")) ? Node::AUTO_TRANSLATE_MODE_ALWAYS : Node::AUTO_TRANSLATE_MODE_DISABLED);
	root->set_name("root");
	root->set_title(read_setting("application/config/name"));
	root->set_as_audio_listener_3d(true);

	const bool interpolation = _GLOBAL_DEF("physics/common/physics_interpolation", false);
	set_physics_interpolation_enabled(interpolation);
	if (interpolation && Engine::get_singleton()) {
		Engine::get_singleton()->set_physics_jitter_fix(0);
	}

	set_multiplayer(MultiplayerAPI::create_default_interface());

	root->set_as_audio_listener_2d(true);
	current_scene = nullptr;

	_declare_settings_and_configure_root();

	root->connect("close_requested", callable_mp(this, &SceneTree::_main_window_close));
	root->connect("go_back_requested", callable_mp(this, &SceneTree::_main_window_go_back));
	root->connect("focus_entered", callable_mp(this, &SceneTree::_main_window_focus_in));

	process_groups.push_back(&main_process_group);
}

void SceneTree::_declare_settings_and_configure_root() {
	root->set_msaa_2d(read_setting("rendering/anti_aliasing/quality/msaa_2d"));
	root->set_msaa_3d(read_setting("rendering/anti_aliasing/quality/msaa_3d"));
	root->set_transparent_background(_GLOBAL_DEF("rendering/viewport/transparent_background", false));
	root->set_use_hdr_2d(read_setting("rendering/viewport/hdr_2d"));
	root->set_screen_space_aa(_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/anti_aliasing/quality/screen_space_aa", PROPERTY_HINT_ENUM, "Disabled (Fastest),FXAA (Fast)"), 0, false, false, true));
	root->set_use_taa(_GLOBAL_DEF("rendering/anti_aliasing/quality/use_taa", false, false, false, true));
	root->set_use_debanding(_GLOBAL_DEF("rendering/anti_aliasing/quality/use_debanding", false));
	root->set_use_occlusion_culling(_GLOBAL_DEF("rendering/occlusion_culling/use_occlusion_culling", false));
	root->set_mesh_lod_threshold(_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/mesh_lod/lod_change/threshold_pixels", PROPERTY_HINT_RANGE, "0,1024,0.1"), 1.0));
	root->set_snap_2d_transforms_to_pixel(_GLOBAL_DEF("rendering/2d/snap/snap_2d_transforms_to_pixel", false, false, false, true));
	root->set_snap_2d_vertices_to_pixel(_GLOBAL_DEF("rendering/2d/snap/snap_2d_vertices_to_pixel", false));
	const int vrs_mode = _GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/vrs/mode", PROPERTY_HINT_ENUM, "Disabled,Texture,XR"), 0);
	root->set_vrs_mode(vrs_mode);
	const String vrs_texture_path = String(_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/vrs/texture", PROPERTY_HINT_FILE, "*.bmp,*.png,*.tga,*.webp"), String())).strip_edges();
	if (vrs_mode == 1 && !vrs_texture_path.is_empty()) {
		Ref<Image> vrs_image;
		vrs_image.instantiate();
		// The loaded image becomes the root's shading-rate texture once viewports draw.
		if (ImageLoader::load_image(vrs_texture_path, vrs_image) != OK) {
			_ERR_REPORT("SceneTree", __FILE__, __LINE__, "Non-existing or invalid VRS texture at '" + vrs_texture_path + "'.");
		}
	}

	const int shadow_atlas_size = _GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/positional_shadow/atlas_size", PROPERTY_HINT_RANGE, "256,16384"), 4096);
	_GLOBAL_DEF("rendering/lights_and_shadows/positional_shadow/atlas_size.mobile", 2048);
	const bool shadow_atlas_16_bits = read_setting("rendering/lights_and_shadows/positional_shadow/atlas_16_bits");
	const char *subdiv_hint = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";
	const int subdiv_defaults[4] = { 2, 2, 3, 4 };
	int subdivs[4];
	for (int i = 0; i < 4; i++) {
		const String key = "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_" + itos(i) + "_subdiv";
		subdivs[i] = _GLOBAL_DEF(PropertyInfo(Variant::INT, key, PROPERTY_HINT_ENUM, subdiv_hint), subdiv_defaults[i]);
	}
	root->set_positional_shadow_atlas_size(shadow_atlas_size);
	root->set_positional_shadow_atlas_16_bits(shadow_atlas_16_bits);
	for (int i = 0; i < 4; i++) {
		root->set_positional_shadow_atlas_quadrant_subdiv(i, subdivs[i]);
	}

	root->set_sdf_oversize(_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/2d/sdf/oversize", PROPERTY_HINT_ENUM, "100%,120%,150%,200%"), 1));
	root->set_sdf_scale(_GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/2d/sdf/scale", PROPERTY_HINT_ENUM, "100%,50%,25%"), 1));

	List<String> environment_extensions;
	ResourceLoader::get_recognized_extensions_for_type("Environment", &environment_extensions);
	String environment_hint;
	for (const String &extension : environment_extensions) {
		if (!environment_hint.is_empty()) {
			environment_hint += ",";
		}
		environment_hint += "*." + extension;
	}
	const String environment_path = String(_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/environment/defaults/default_environment", PROPERTY_HINT_FILE, environment_hint), String())).strip_edges();
	if (!environment_path.is_empty()) {
		Ref<Resource> environment = ResourceLoader::load(environment_path);
		// The root's 3D world takes it as its fallback once worlds exist.
		if (environment.is_null() || !environment->is_class("Environment")) {
			_ERR_REPORT("SceneTree", __FILE__, __LINE__, "Default Environment as specified in the project setting \"rendering/environment/defaults/default_environment\" could not be loaded.");
		}
	}

	root->set_physics_object_picking(_GLOBAL_DEF("physics/common/enable_object_picking", true));
}

SceneTree::~SceneTree() {
	if (previous_scene) {
		memdelete(previous_scene);
		previous_scene = nullptr;
	}
	if (pending_scene) {
		memdelete(pending_scene);
		pending_scene = nullptr;
	}
	if (root) {
		root->_set_tree(nullptr);
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
	}
	for (ProcessGroup *pg : process_groups) {
		if (pg != &main_process_group) {
			group_allocator.free(pg);
		}
	}
	process_groups.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* Multiplayer. */

void SceneTree::set_multiplayer(Ref<MultiplayerAPI> p_multiplayer, const NodePath &p_root_path) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	if (p_root_path.is_empty()) {
		ERR_FAIL_COND(p_multiplayer.is_null());
		const NodePath tree_path = NodePath("/" + (root ? String(root->get_name()) : String()));
		if (multiplayer.is_valid()) {
			multiplayer->object_configuration_remove(nullptr, tree_path);
		}
		multiplayer = p_multiplayer;
		multiplayer->object_configuration_add(nullptr, tree_path);
		return;
	}

	if (Ref<MultiplayerAPI> *existing = multiplayer_by_path.getptr(p_root_path)) {
		(*existing)->object_configuration_remove(nullptr, p_root_path);
	} else if (p_multiplayer.is_valid()) {
		bool valid = false;
		NodePath parent_path;
		for (const KeyValue<NodePath, Ref<MultiplayerAPI>> &E : multiplayer_by_path) {
			if (path_is_under(E.key, p_root_path)) {
				valid = true;
				parent_path = E.key;
				break;
			}
		}
		ERR_FAIL_COND_MSG(valid, "Multiplayer is already configured for a parent of this path: '" + String(p_root_path) + "' in '" + String(parent_path) + "'.");
	}
	if (p_multiplayer.is_valid()) {
		multiplayer_by_path[p_root_path] = p_multiplayer;
		p_multiplayer->object_configuration_add(nullptr, p_root_path);
	} else {
		multiplayer_by_path.erase(p_root_path);
	}
}

Ref<MultiplayerAPI> SceneTree::get_multiplayer(const NodePath &p_for_path) const {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), Ref<MultiplayerAPI>(), "Multiplayer can only be manipulated from the main thread.");
	if (p_for_path.is_empty()) {
		return multiplayer;
	}
	for (const KeyValue<NodePath, Ref<MultiplayerAPI>> &E : multiplayer_by_path) {
		if (path_is_under(E.key, p_for_path)) {
			return E.value;
		}
	}
	return multiplayer;
}

void SceneTree::set_multiplayer_poll_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	multiplayer_poll = p_enabled;
}

/* Physics interpolation. */

void SceneTree::set_physics_interpolation_enabled(bool p_enabled) {
	if (p_enabled == physics_interpolation) {
		return;
	}
	physics_interpolation = p_enabled;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->set_physics_interpolation_enabled(p_enabled);
	}
	// No node may interpolate from a transform recorded under the other mode.
	if (root) {
		root->reset_physics_interpolation();
	}
}

void SceneTree::iteration_prepare() {
	if (physics_interpolation) {
		flush_transform_notifications();
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			rs->tick();
		}
	}
}

void SceneTree::iteration_end() {
	if (physics_interpolation) {
		flush_transform_notifications();
	}
}
