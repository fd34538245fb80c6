#include "scene/register_scene_types.h"

#include "core/object/class_db.h"
#include "scene/animation/tween.h"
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

	ClassDB::register_class<PackedScene>();
	ClassDB::register_class<SceneState>();
}

void unregister_scene_types() {
}
