#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/rendering_server.h"
#include "servers/text_server.h"

void register_server_types() {
	ClassDB::register_abstract_class<DisplayServer>();
	ClassDB::register_abstract_class<RenderingServer>();
	ClassDB::register_abstract_class<AudioServer>();
	ClassDB::register_abstract_class<TextServer>();
	ClassDB::register_class<TextServerDummy>();
	ClassDB::register_class<TextServerManager>();

	ClassDB::register_abstract_class<PhysicsServer2D>();
	ClassDB::register_abstract_class<PhysicsDirectBodyState2D>();
	ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
	ClassDB::register_class<PhysicsServer2DManager>();
	ClassDB::register_abstract_class<PhysicsServer3D>();
	ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
	ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
	ClassDB::register_class<PhysicsServer3DManager>();

	// The engine choices list "Dummy" from the start; modules add theirs at the servers level.
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer2DManager::setting_property_name, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	if (PhysicsServer2DManager *manager = PhysicsServer2DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&PhysicsServer2DDummy::create_func));
	}
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer3DManager::setting_property_name, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	if (PhysicsServer3DManager *manager = PhysicsServer3DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&PhysicsServer3DDummy::create_func));
	}
}

void unregister_server_types() {
}

void register_server_singletons() {
	Engine *engine = Engine::get_singleton();
	if (!engine) {
		return;
	}
	// Scripts reach the servers by these names; each is registered only while it exists.
	if (DisplayServer::get_singleton()) {
		engine->add_singleton(Engine::Singleton("DisplayServer", DisplayServer::get_singleton(), "DisplayServer"));
	}
	if (RenderingServer::get_singleton()) {
		engine->add_singleton(Engine::Singleton("RenderingServer", RenderingServer::get_singleton(), "RenderingServer"));
	}
	if (AudioServer::get_singleton()) {
		engine->add_singleton(Engine::Singleton("AudioServer", AudioServer::get_singleton(), "AudioServer"));
	}
	if (PhysicsServer2D::get_singleton()) {
		engine->add_singleton(Engine::Singleton("PhysicsServer2D", PhysicsServer2D::get_singleton(), "PhysicsServer2D"));
	}
	if (PhysicsServer2DManager::get_singleton()) {
		engine->add_singleton(Engine::Singleton("PhysicsServer2DManager", PhysicsServer2DManager::get_singleton(), "PhysicsServer2DManager"));
	}
	if (PhysicsServer3D::get_singleton()) {
		engine->add_singleton(Engine::Singleton("PhysicsServer3D", PhysicsServer3D::get_singleton(), "PhysicsServer3D"));
	}
	if (PhysicsServer3DManager::get_singleton()) {
		engine->add_singleton(Engine::Singleton("PhysicsServer3DManager", PhysicsServer3DManager::get_singleton(), "PhysicsServer3DManager"));
	}
}
