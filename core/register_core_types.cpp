#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/translation_server.h"

// Start-up calls this once the core singletons exist; scripts then reach each by its name.
void register_core_singletons() {
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL(engine);
	engine->add_singleton(Engine::Singleton("TranslationServer", TranslationServer::get_singleton()));
	engine->add_singleton(Engine::Singleton("WorkerThreadPool", WorkerThreadPool::get_singleton()));
}
