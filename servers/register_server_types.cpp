#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"
#include "servers/rendering_server.h"
#include "servers/text_server.h"

void register_server_types() {
	ClassDB::register_abstract_class<DisplayServer>();
	ClassDB::register_abstract_class<RenderingServer>();
	ClassDB::register_abstract_class<AudioServer>();
	ClassDB::register_abstract_class<TextServer>();
	ClassDB::register_class<TextServerDummy>();
	ClassDB::register_class<TextServerManager>();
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
}
