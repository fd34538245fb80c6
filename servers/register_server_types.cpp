#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/audio_server.h"
#include "servers/camera_server.h"
#include "servers/debugger/servers_debugger.h"
#include "servers/display_server.h"
#include "servers/movie_writer/movie_writer_mjpeg.h"
#include "servers/movie_writer/movie_writer_pngwav.h"
#include "servers/navigation_server_2d.h"
#include "servers/navigation_server_3d.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/rendering_server.h"
#include "servers/text_server.h"
#include "servers/xr/xr_positional_tracker.h"
#include "servers/xr_server.h"

// The built-in movie writers, from the server registration to the unregistration.
static MovieWriterMJPEG *writer_mjpeg = nullptr;
static MovieWriterPNGWAV *writer_pngwav = nullptr;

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

	ClassDB::register_abstract_class<NavigationServer2D>();
	ClassDB::register_abstract_class<NavigationServer3D>();
	ClassDB::register_abstract_class<XRInterface>();
	ClassDB::register_class<XRControllerTracker>();
	ClassDB::register_class<XRPose>();
	ClassDB::register_class<XRPositionalTracker>();
	ClassDB::register_abstract_class<XRServer>();
	ClassDB::register_abstract_class<XRTracker>();
	ClassDB::register_abstract_class<CameraServer>();

	// Registering the class declares the movie settings, which the writers read when made.
	ClassDB::register_class<MovieWriter>();
	writer_mjpeg = memnew(MovieWriterMJPEG);
	MovieWriter::add_writer(writer_mjpeg);
	writer_pngwav = memnew(MovieWriterPNGWAV);
	MovieWriter::add_writer(writer_pngwav);

	// The engine choices list "Dummy" from the start; modules add theirs at the servers level.
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer2DManager::setting_property_name, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	if (PhysicsServer2DManager *manager = PhysicsServer2DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&PhysicsServer2DDummy::create_func));
	}
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer3DManager::setting_property_name, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	if (PhysicsServer3DManager *manager = PhysicsServer3DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&PhysicsServer3DDummy::create_func));
	}

	ServersDebugger::initialize();
}

// Out of the registry first, so that no search finds a deleted writer.
template <typename T>
static void _delete_writer(T *&r_writer) {
	if (r_writer) {
		MovieWriter::remove_writer(r_writer);
		memdelete(r_writer);
		r_writer = nullptr;
	}
}

void unregister_server_types() {
	ServersDebugger::deinitialize();
	_delete_writer(writer_mjpeg);
	_delete_writer(writer_pngwav);
}

// Scripts reach a server by its class name; each is published only while it exists.
static void _add_server_singleton(Engine *p_engine, const char *p_name, Object *p_server) {
	if (p_server) {
		p_engine->add_singleton(Engine::Singleton(p_name, p_server, p_name));
	}
}

void register_server_singletons() {
	Engine *engine = Engine::get_singleton();
	if (!engine) {
		return;
	}
	_add_server_singleton(engine, "DisplayServer", DisplayServer::get_singleton());
	_add_server_singleton(engine, "RenderingServer", RenderingServer::get_singleton());
	_add_server_singleton(engine, "AudioServer", AudioServer::get_singleton());
	_add_server_singleton(engine, "NavigationServer2D", NavigationServer2D::get_singleton());
	_add_server_singleton(engine, "NavigationServer3D", NavigationServer3D::get_singleton());
	_add_server_singleton(engine, "XRServer", XRServer::get_singleton());
	_add_server_singleton(engine, "CameraServer", CameraServer::get_singleton());
	_add_server_singleton(engine, "PhysicsServer2D", PhysicsServer2D::get_singleton());
	_add_server_singleton(engine, "PhysicsServer2DManager", PhysicsServer2DManager::get_singleton());
	_add_server_singleton(engine, "PhysicsServer3D", PhysicsServer3D::get_singleton());
	_add_server_singleton(engine, "PhysicsServer3DManager", PhysicsServer3DManager::get_singleton());
}
