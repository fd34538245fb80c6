#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/translation_server.h"

#include <gtest/gtest.h>

TEST(RegisterCoreTypes, CoreSingletonsAreReachableByName) {
	Engine engine;
	TranslationServer *translation_server = memnew(TranslationServer);
	WorkerThreadPool *pool = memnew(WorkerThreadPool);

	register_core_singletons();
	EXPECT_EQ(engine.get_singleton_object("TranslationServer"), translation_server);
	EXPECT_EQ(engine.get_singleton_object("WorkerThreadPool"), pool);
	EXPECT_FALSE(engine.is_singleton_user_created("TranslationServer"));
	List<Engine::Singleton> listed;
	engine.get_singletons(&listed);
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(listed.front()->get().name, StringName("TranslationServer"));

	memdelete(pool);
	memdelete(translation_server);
}
