#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/extension/ovextension_manager.h"
#include "core/input/input_map.h"
#include "core/io/ip.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/math/a_star.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/core_string_names.h"
#include "core/string/translation_server.h"

#include "tests/allocation_probe.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> loader_classes() {
	std::vector<std::string> names;
	for (int i = 0; i < ResourceLoader::get_loader_count(); i++) {
		const Ref<ResourceFormatLoader> loader = ResourceLoader::get_loader(i);
		// The extension loader declares no class of its own, so it is told by its type.
		const bool extension_loader = Object::cast_to<OVExtensionResourceLoader>(loader.ptr()) != nullptr;
		names.push_back(extension_loader ? "OVExtensionResourceLoader" : loader->get_class().utf8().get_data());
	}
	return names;
}

std::vector<std::string> saver_classes() {
	std::vector<std::string> names;
	for (int i = 0; i < ResourceSaver::get_saver_count(); i++) {
		names.push_back(ResourceSaver::get_saver(i)->get_class().utf8().get_data());
	}
	return names;
}

// Brings the core up on an empty class registry, as start-up finds it, and takes it down at the end
// unless the test did.
class RegisterCoreTypesTest : public testing::Test {
protected:
	TestOS os;
	bool registered = false;

	void SetUp() override {
		ClassDB::cleanup();
		register_core_types();
		registered = true;
	}
	void TearDown() override {
		if (registered) {
			unregister_core_types();
		}
	}
	void unregister() {
		unregister_core_types();
		registered = false;
	}
};

TEST_F(RegisterCoreTypesTest, ClassesAreRegisteredInTheirKinds) {
	struct Case {
		const char *name;
		bool can_instantiate;
		bool is_virtual;
	};
	const Case cases[] = {
		{ "Object", true, false },
		{ "RefCounted", true, false },
		{ "Resource", true, false },
		{ "MissingResource", true, true },
		{ "Script", false, false },
		{ "InputEvent", false, false },
		{ "InputEventWithModifiers", false, false },
		{ "InputEventKey", true, false },
		{ "IP", false, false },
		{ "StreamPeer", false, false },
		{ "WorkerThreadPool", false, false },
		{ "HTTPClient", true, false },
		{ "TLSOptions", false, false },
		{ "FileAccess", false, false },
		{ "PackedDataContainerRef", false, false },
		{ "ResourceImporter", false, false },
		{ "ResourceUID", false, false },
		{ "Crypto", true, false },
		{ "Translation", true, false },
		{ "Thread", true, false },
		{ "AStarGrid2D", true, false },
		{ "EngineProfiler", true, false },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(ClassDB::is_class_exposed(c.name)) << c.name;
		EXPECT_EQ(ClassDB::can_instantiate(c.name), c.can_instantiate) << c.name;
		EXPECT_EQ(ClassDB::is_virtual(c.name), c.is_virtual) << c.name;
		EXPECT_EQ(ClassDB::get_api_type(c.name), ClassDB::API_CORE) << c.name;
	}
	// The HTTP client is made through its creation hook: the TCP client, under the interface's name.
	Object *http = ClassDB::instantiate("HTTPClient");
	ASSERT_NE(http, nullptr);
	EXPECT_EQ(http->get_class(), "HTTPClient");
	Ref<RefCounted> http_ref(Object::cast_to<RefCounted>(http));
	ReportCapture capture;
	EXPECT_EQ(ClassDB::instantiate("InputEvent"), nullptr);
	EXPECT_EQ(capture.count(), 1u);
}

// Making the Time object declares Object and Time before anything is registered; the wrappers are
// declared when made, but exposed only once the singletons are registered.
TEST_F(RegisterCoreTypesTest, ObjectAndTimeEnterTheRegistryFirst) {
	auto it = ClassDB::classes.begin();
	ASSERT_NE(it, ClassDB::classes.end());
	EXPECT_EQ(String(it->key), "Object");
	++it;
	ASSERT_NE(it, ClassDB::classes.end());
	EXPECT_EQ(String(it->key), "Time");
	EXPECT_TRUE(ClassDB::class_exists("Time"));
	EXPECT_FALSE(ClassDB::is_class_exposed("Time"));
	EXPECT_TRUE(ClassDB::class_exists("Geometry2D"));
	EXPECT_FALSE(ClassDB::is_class_exposed("Geometry2D"));
}

// The first block ends with the HTTP client, the crypto classes and then the TLS and DTLS interfaces;
// each enters the registry when it is registered, so the registry's order is the registration order.
TEST_F(RegisterCoreTypesTest, FirstBlockEndsWithTheNetworkAndCryptoClassesInOrder) {
	const char *expected[] = { "UDPServer", "WorkerThreadPool", "HTTPClient", "HashingContext", "AESContext", "X509Certificate", "CryptoKey", "TLSOptions", "HMACContext", "Crypto", "StreamPeerTLS", "PacketPeerDTLS", "DTLSServer" };
	std::vector<std::string> order;
	for (const KeyValue<StringName, ClassDB::ClassInfo> &entry : ClassDB::classes) {
		order.push_back(String(entry.key).utf8().get_data());
	}
	auto at = order.end();
	for (const char *name : expected) {
		auto found = std::find(order.begin(), order.end(), name);
		ASSERT_NE(found, order.end()) << name;
		if (at != order.end()) {
			EXPECT_EQ(found, at + 1) << name << " should follow " << *at;
		}
		at = found;
	}
}

TEST_F(RegisterCoreTypesTest, ResourceExtensionsAndNativeStructures) {
	List<String> extensions;
	ClassDB::get_resource_base_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "res");
	EXPECT_EQ(extensions.back()->get(), "translation");
	EXPECT_EQ(String(ClassDB::resource_base_extensions[StringName("translation")]), "Translation");
	EXPECT_EQ(ClassDB::get_native_struct_size("ObjectID"), 8u);
	EXPECT_EQ(ClassDB::get_native_struct_size("AudioFrame"), 8u);
	EXPECT_EQ(ClassDB::get_native_struct_size("ScriptLanguageExtensionProfilingInfo"), 40u);
}

TEST_F(RegisterCoreTypesTest, FormatsAreInstalledInOrderAndRemovedAgain) {
	const std::vector<std::string> loaders = { "TranslationLoaderPO", "ResourceFormatLoaderBinary", "ResourceFormatImporter", "ResourceFormatLoaderImage", "ResourceFormatLoaderCrypto", "ResourceFormatLoaderJSON", "OVExtensionResourceLoader" };
	const std::vector<std::string> savers = { "ResourceFormatSaverBinary", "ResourceFormatImporterSaver", "ResourceFormatSaverCrypto", "ResourceFormatSaverJSON" };
	EXPECT_EQ(loader_classes(), loaders);
	EXPECT_EQ(saver_classes(), savers);
	unregister();
	EXPECT_TRUE(loader_classes().empty());
	EXPECT_TRUE(saver_classes().empty());
}

TEST_F(RegisterCoreTypesTest, CoreNamesAndConstantsLiveBetweenTheTwoCalls) {
	ASSERT_NE(CoreStringNames::singleton, nullptr);
	EXPECT_EQ(CoreStringNames::singleton->changed, StringName("changed"));
	EXPECT_EQ(CoreStringNames::singleton->property_list_changed, StringName("property_list_changed"));
	EXPECT_EQ(CoreStringNames::singleton->_custom_features, StringName("_custom_features"));
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 509);
	unregister();
	EXPECT_EQ(CoreStringNames::singleton, nullptr);
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
	EXPECT_TRUE(ClassDB::classes.is_empty());
	EXPECT_FALSE(ClassDB::class_exists("Object"));
	EXPECT_EQ(ClassDB::get_native_struct_size("ObjectID"), 0u);
}

// Objects and resources still alive at teardown are reported; they can still be freed afterwards.
TEST_F(RegisterCoreTypesTest, TeardownReportsWhatLeaked) {
	Object *leaked = memnew(Object);
	Ref<Resource> held;
	held.instantiate();
	held->set_path("res://leaked.ores");
	ReportCapture capture;
	unregister();
	std::vector<std::string> messages;
	for (const ReportCapture::Report &report : capture.reports) {
		messages.push_back(report.error);
	}
	EXPECT_NE(std::find(messages.begin(), messages.end(), "ObjectDB instances leaked at exit (run with --verbose for details)."), messages.end());
	EXPECT_NE(std::find(messages.begin(), messages.end(), "1 resources still in use at exit (run with --verbose for details)."), messages.end());
	memdelete(leaked);
	held.unref();
}

// The core can be brought up again in the same process: every class declares itself anew.
TEST_F(RegisterCoreTypesTest, RegistersAgainAfterTeardown) {
	unregister();
	register_core_types();
	registered = true;
	EXPECT_TRUE(ClassDB::can_instantiate("AStar3D"));
	Object *made = ClassDB::instantiate("AStar3D");
	ASSERT_NE(made, nullptr);
	EXPECT_TRUE(made->is_class("RefCounted"));
	memdelete(made);
	EXPECT_TRUE(ClassDB::has_method("AStar3D", "get_point_capacity"));
}

// Making an object by its class name costs the allocations of the object itself and nothing for the
// lookup: the registry hands out the creator it holds without building names or lists on the way.
TEST_F(RegisterCoreTypesTest, InstantiatingByNameAllocatesNoMoreThanNew) {
	if (!AllocationProbe::available()) {
		GTEST_SKIP() << "allocation hooks need AddressSanitizer";
	}
	struct Case {
		const char *name;
		Object *(*make)();
	};
	const Case cases[] = {
		{ "Object", [] { return memnew(Object); } },
		{ "AStar3D", []() -> Object * { return memnew(AStar3D); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const StringName name(c.name);
		// A first object of each kind, so one-time class set-up is not counted on either side.
		memdelete(c.make());
		memdelete(ClassDB::instantiate(name));

		AllocationProbe probe;
		Object *direct = c.make();
		const size_t by_new = probe.allocations();
		memdelete(direct);
		probe.reset();
		Object *by_name = ClassDB::instantiate(name);
		const size_t by_registry = probe.allocations();
		ASSERT_NE(by_name, nullptr);
		EXPECT_TRUE(by_name->is_class(c.name));
		memdelete(by_name);
		EXPECT_GE(by_new, 1u);
		EXPECT_EQ(by_registry, by_new);
	}
}

TEST_F(RegisterCoreTypesTest, SettingsCarryTheirDefaultsAndHints) {
	ProjectSettings *settings = memnew(ProjectSettings);
	register_core_settings();
	struct Case {
		const char *key;
		Variant value;
		PropertyHint hint;
		const char *hint_string;
		bool restart;
	};
	const Case cases[] = {
		{ "network/limits/tcp/connect_timeout_seconds", 30, PROPERTY_HINT_RANGE, "1,1800,1", false },
		{ "network/limits/packet_peer_stream/max_buffer_po2", 16, PROPERTY_HINT_RANGE, "8,64,1,or_greater", true },
		{ "network/tls/certificate_bundle_override", String(), PROPERTY_HINT_FILE, "*.crt", false },
		{ "threading/worker_pool/max_threads", -1, PROPERTY_HINT_NONE, "", false },
		{ "threading/worker_pool/low_priority_thread_ratio", 0.3, PROPERTY_HINT_NONE, "", false },
	};
	List<PropertyInfo> properties;
	settings->get_property_list(&properties);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		const Variant value = settings->get_setting(c.key);
		EXPECT_EQ(value.get_type(), c.value.get_type());
		EXPECT_EQ(value, c.value);
		EXPECT_EQ(settings->property_get_revert(c.key), c.value);
		bool listed = false;
		for (const PropertyInfo &info : properties) {
			if (info.name == c.key) {
				listed = true;
				EXPECT_EQ(info.hint, c.hint);
				EXPECT_EQ(info.hint_string, c.hint_string);
				EXPECT_EQ((info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED) != 0, c.restart);
			}
		}
		EXPECT_TRUE(listed);
	}
	memdelete(settings);
}

// The eighteen core singletons in their order; "Engine" and "OS" are the script-facing wrappers and
// only "IP" carries a class name.
TEST_F(RegisterCoreTypesTest, SingletonsArePublishedInOrder) {
	Engine engine;
	ProjectSettings *settings = memnew(ProjectSettings);
	TranslationServer *translation_server = memnew(TranslationServer);
	InputMap *input_map = memnew(InputMap);

	register_early_core_singletons();
	register_core_singletons();
	const char *expected[] = { "Engine", "ProjectSettings", "OS", "Time", "IP", "Geometry2D", "Geometry3D", "ResourceLoader", "ResourceSaver", "ClassDB", "Marshalls", "TranslationServer", "Input", "InputMap", "EngineDebugger", "OVExtensionManager", "ResourceUID", "WorkerThreadPool" };
	List<Engine::Singleton> listed;
	engine.get_singletons(&listed);
	ASSERT_EQ(listed.size(), int(std::size(expected)));
	int i = 0;
	for (const Engine::Singleton &singleton : listed) {
		EXPECT_EQ(String(singleton.name), String(expected[i]));
		EXPECT_EQ(String(singleton.class_name), singleton.name == StringName("IP") ? "IP" : "");
		i++;
	}
	EXPECT_NE(engine.get_singleton_object("Engine"), (Object *)&engine);
	EXPECT_TRUE(engine.get_singleton_object("Engine")->is_class("Engine"));
	EXPECT_EQ(engine.get_singleton_object("ProjectSettings"), settings);
	EXPECT_EQ(engine.get_singleton_object("TranslationServer"), translation_server);
	EXPECT_EQ(engine.get_singleton_object("WorkerThreadPool"), WorkerThreadPool::get_singleton());
	EXPECT_TRUE(ClassDB::is_class_exposed("Time"));
	EXPECT_TRUE(ClassDB::is_class_exposed("Geometry2D"));
	EXPECT_FALSE(ClassDB::can_instantiate("Input"));
	EXPECT_TRUE(ClassDB::can_instantiate("Expression"));

	memdelete(input_map);
	memdelete(translation_server);
	memdelete(settings);
}

} // namespace
