#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/translation_server.h"

#include "tests/test_os.h"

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
	// The script-facing wrappers come first; without the core types registered they have no objects.
	ASSERT_EQ(listed.size(), 10);
	EXPECT_EQ(listed.front()->get().name, StringName("Geometry2D"));
	EXPECT_EQ(listed.back()->prev()->prev()->prev()->get().name, StringName("TranslationServer"));
	EXPECT_EQ(listed.back()->get().name, StringName("OVExtensionManager"));

	memdelete(pool);
	memdelete(translation_server);
}

TEST(RegisterCoreTypes, FileAndCryptoClassesAreRegistered) {
	// The UID registry that registration makes seeds its generator from the system.
	TestOS os;
	register_core_types();
	// Files and folders come only from their opening functions.
	EXPECT_TRUE(ClassDB::class_exists("FileAccess"));
	EXPECT_FALSE(ClassDB::can_instantiate("FileAccess"));
	EXPECT_FALSE(ClassDB::can_instantiate("DirAccess"));
	for (const char *name : { "PCKPacker", "HashingContext", "AESContext", "TriangleMesh", "Expression", "JSON", "ConfigFile", "PackedDataContainer", "XMLParser" }) {
		EXPECT_TRUE(ClassDB::can_instantiate(name)) << name;
	}
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "WRITE_READ"), 7);
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "UNIX_SET_USER_ID"), 2048);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("FileAccess", "UnixPermissionFlags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("FileAccess", "ModeFlags"));
	EXPECT_TRUE(ClassDB::has_method("FileAccess", "open_encrypted_with_pass"));
	EXPECT_TRUE(ClassDB::has_method("DirAccess", "get_files_at"));

	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("CryptoKey", &extensions);
	bool pub_listed = false;
	for (const String &extension : extensions) {
		pub_listed = pub_listed || extension == "pub";
	}
	EXPECT_TRUE(pub_listed);
	unregister_core_types();
	extensions.clear();
	ResourceLoader::get_recognized_extensions_for_type("CryptoKey", &extensions);
	EXPECT_TRUE(extensions.is_empty());
}

// The resource classes are registered and imported assets have their loader; unregistering removes it.
TEST(RegisterCoreTypes, ResourceClassesAndTheImportLoaderAreRegistered) {
	TestOS os;
	const int loaders_before = ResourceLoader::get_loader_count();
	register_core_types();
	EXPECT_TRUE(ClassDB::can_instantiate("Resource"));
	EXPECT_TRUE(ClassDB::can_instantiate("MissingResource"));
	EXPECT_FALSE(ClassDB::can_instantiate("ResourceImporter"));
	int importers = 0;
	int binary_position = -1;
	for (int i = loaders_before; i < ResourceLoader::get_loader_count(); i++) {
		importers += ResourceLoader::get_loader(i)->is_class("ResourceFormatImporter");
		if (ResourceLoader::get_loader(i)->is_class("ResourceFormatLoaderBinary")) {
			binary_position = i;
		}
		if (ResourceLoader::get_loader(i)->is_class("ResourceFormatImporter")) {
			EXPECT_GE(binary_position, 0) << "the binary loader comes before the importer";
		}
	}
	EXPECT_EQ(importers, 1);
	int binary_savers = 0;
	int importer_savers = 0;
	for (int i = 0; i < ResourceSaver::get_saver_count(); i++) {
		binary_savers += ResourceSaver::get_saver(i)->is_class("ResourceFormatSaverBinary");
		if (ResourceSaver::get_saver(i)->is_class("ResourceFormatImporterSaver")) {
			importer_savers++;
			ASSERT_GT(i, 0);
			EXPECT_TRUE(ResourceSaver::get_saver(i - 1)->is_class("ResourceFormatSaverBinary")) << "the importer saver follows the binary saver";
		}
	}
	EXPECT_EQ(binary_savers, 1);
	EXPECT_EQ(importer_savers, 1);
	unregister_core_types();
	EXPECT_EQ(ResourceLoader::get_loader_count(), loaders_before);
	EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
}
