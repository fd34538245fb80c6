#include "scene/register_scene_types.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "scene/animation/tween.h"
#include "scene/debugger/scene_debugger.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/missing_node.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/timer.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/theme/theme_db.h"

static Ref<ResourceFormatLoaderText> resource_loader_text;
static Ref<ResourceFormatSaverText> resource_saver_text;

void register_scene_types() {
	Node::init_node_hrcr();

	ClassDB::register_class<Node>();
	ClassDB::register_class<InstancePlaceholder>();
	ClassDB::register_class<MissingNode>();
	ClassDB::register_class<ResourcePreloader>();
	ClassDB::register_class<Timer>();
	ClassDB::register_abstract_class<Viewport>();
	ClassDB::register_class<Window>();

	ClassDB::register_class<SceneTree>();
	ClassDB::register_class<SceneTreeTimer>();
	ClassDB::register_class<Tween>();

	ClassDB::register_abstract_class<MultiplayerAPI>();
	ClassDB::register_class<MultiplayerAPIExtension>();

	// Start-up made the one database before this registration; scripts reach it by name.
	ClassDB::register_abstract_class<ThemeDB>();
	if (ThemeDB::get_singleton() && Engine::get_singleton()) {
		Engine::get_singleton()->add_singleton(Engine::Singleton("ThemeDB", ThemeDB::get_singleton(), "ThemeDB"));
	}

	ClassDB::register_class<SceneState>();
	ClassDB::register_class<PackedScene>();
	ClassDB::add_resource_base_extension("scn", "PackedScene");

	// Text scenes and resources are asked before every format registered earlier.
	if (resource_loader_text.is_null()) {
		resource_loader_text.instantiate();
		ResourceLoader::add_resource_format_loader(resource_loader_text, true);
		resource_saver_text.instantiate();
		ResourceSaver::add_resource_format_saver(resource_saver_text, true);
	}

	SceneDebugger::initialize();
}

void unregister_scene_types() {
	SceneDebugger::deinitialize();

	if (resource_loader_text.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_loader_text);
		resource_loader_text.unref();
		ResourceSaver::remove_resource_format_saver(resource_saver_text);
		resource_saver_text.unref();
	}
}
