#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_bind.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/error/error_macros.h"
#include "core/extension/ovextension_manager.h"
#include "core/io/dir_access.h"
#include "core/io/config_file.h"
#include "core/io/file_access.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/packed_data_container.h"
#include "core/io/missing_resource.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/translation_loader_po.h"
#include "core/io/xml_parser.h"
#include "core/math/expression.h"
#include "core/math/triangle_mesh.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/translation_server.h"

namespace {

Ref<ResourceFormatSaverBinary> resource_saver_binary;
Ref<ResourceFormatLoaderBinary> resource_loader_binary;
Ref<ResourceFormatImporter> resource_format_importer;
Ref<ResourceFormatImporterSaver> resource_format_importer_saver;
Ref<ResourceFormatLoaderJSON> resource_loader_json;
Ref<ResourceFormatSaverJSON> resource_saver_json;
Ref<TranslationLoaderPO> resource_format_po;

Time *time_singleton = nullptr;
ResourceUID *resource_uid = nullptr;
WorkerThreadPool *worker_thread_pool = nullptr;
OVExtensionManager *ovextension_manager = nullptr;
Ref<OVExtensionResourceLoader> resource_loader_ovextension;

core_bind::Geometry2D *geometry_2d_wrapper = nullptr;
core_bind::Geometry3D *geometry_3d_wrapper = nullptr;
core_bind::ResourceLoader *resource_loader_wrapper = nullptr;
core_bind::ResourceSaver *resource_saver_wrapper = nullptr;
core_bind::OS *os_wrapper = nullptr;
core_bind::Engine *engine_wrapper = nullptr;
core_bind::special::ClassDB *class_db_wrapper = nullptr;
core_bind::Marshalls *marshalls_wrapper = nullptr;
core_bind::EngineDebugger *engine_debugger_wrapper = nullptr;

} // namespace

void register_core_types() {
	time_singleton = memnew(Time);
	ClassDB::register_class<Resource>();
	ClassDB::register_class<MissingResource>();
	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceFormatSaver>();
	ClassDB::register_abstract_class<ResourceImporter>();
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<OVExtension>();
	ClassDB::register_abstract_class<OVExtensionManager>();
	ovextension_manager = memnew(OVExtensionManager);
	ResourceLoader::initialize();
	resource_loader_ovextension.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_ovextension);
	// Translation catalogues come first among the core's formats.
	resource_format_po.instantiate();
	ResourceLoader::add_resource_format_loader(resource_format_po);
	// The binary format comes first among the core's formats, ahead of imported assets.
	resource_saver_binary.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_binary);
	resource_format_importer_saver.instantiate();
	ResourceSaver::add_resource_format_saver(resource_format_importer_saver);
	resource_loader_binary.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_binary);

	// Files and folders come only from their static opening functions.
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<PCKPacker>();
	ClassDB::register_class<EncodedObjectAsID>();

	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	Crypto::register_crypto_types();

	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_abstract_class<PackedDataContainerRef>();
	ClassDB::register_class<XMLParser>();
	ClassDB::register_class<JSON>();
	resource_loader_json.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_json);
	resource_saver_json.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_json);

	// The input event family, parents first; the five abstract bases have no creation function.
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventMIDI>();
	ClassDB::register_class<Shortcut>();
	ClassDB::register_class<InputMap>();
	// One Input exists, made by start-up; scripts reach it as a singleton.
	ClassDB::register_abstract_class<Input>();

	ClassDB::register_class<core_bind::Thread>();
	ClassDB::register_class<core_bind::Mutex>();
	ClassDB::register_class<core_bind::Semaphore>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_class<EngineProfiler>();
	ClassDB::register_class<Expression>();

	resource_format_importer.instantiate();
	ResourceLoader::add_resource_format_loader(resource_format_importer);

	resource_uid = memnew(ResourceUID);

	// The script-facing wrappers; scripts reach them once they are published as singletons.
	geometry_2d_wrapper = memnew(core_bind::Geometry2D);
	geometry_3d_wrapper = memnew(core_bind::Geometry3D);
	resource_loader_wrapper = memnew(core_bind::ResourceLoader);
	resource_saver_wrapper = memnew(core_bind::ResourceSaver);
	os_wrapper = memnew(core_bind::OS);
	engine_wrapper = memnew(core_bind::Engine);
	class_db_wrapper = memnew(core_bind::special::ClassDB);
	marshalls_wrapper = memnew(core_bind::Marshalls);
	engine_debugger_wrapper = memnew(core_bind::EngineDebugger);

	// Its threads start later, with the project's worker-pool settings.
	worker_thread_pool = memnew(WorkerThreadPool);
}

void unregister_core_types() {
	if (ovextension_manager) {
		memdelete(ovextension_manager);
		ovextension_manager = nullptr;
	}
	if (worker_thread_pool) {
		memdelete(worker_thread_pool);
		worker_thread_pool = nullptr;
	}
	// The wrappers go in the reverse of their creation order.
	for (Object **wrapper : { (Object **)&engine_debugger_wrapper, (Object **)&marshalls_wrapper, (Object **)&class_db_wrapper, (Object **)&engine_wrapper, (Object **)&os_wrapper, (Object **)&resource_saver_wrapper, (Object **)&resource_loader_wrapper, (Object **)&geometry_3d_wrapper, (Object **)&geometry_2d_wrapper }) {
		if (*wrapper) {
			memdelete(*wrapper);
			*wrapper = nullptr;
		}
	}
	if (resource_uid) {
		memdelete(resource_uid);
		resource_uid = nullptr;
	}
	ResourceSaver::remove_resource_format_saver(resource_saver_json);
	resource_saver_json.unref();
	ResourceLoader::remove_resource_format_loader(resource_loader_json);
	resource_loader_json.unref();
	Crypto::unregister_crypto_types();
	if (resource_format_importer.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_format_importer);
		resource_format_importer.unref();
	}
	if (resource_loader_binary.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_loader_binary);
		resource_loader_binary.unref();
	}
	if (resource_format_importer_saver.is_valid()) {
		ResourceSaver::remove_resource_format_saver(resource_format_importer_saver);
		resource_format_importer_saver.unref();
	}
	if (resource_saver_binary.is_valid()) {
		ResourceSaver::remove_resource_format_saver(resource_saver_binary);
		resource_saver_binary.unref();
	}
	if (resource_format_po.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_format_po);
		resource_format_po.unref();
	}
	if (resource_loader_ovextension.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_loader_ovextension);
		resource_loader_ovextension.unref();
	}
	ResourceLoader::finalize();
	if (time_singleton) {
		memdelete(time_singleton);
		time_singleton = nullptr;
	}
}

void register_core_settings() {
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE, "8,64,1,or_greater"), 16, true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"), "");
	_GLOBAL_DEF("threading/worker_pool/max_threads", -1);
	_GLOBAL_DEF("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

void register_early_core_singletons() {
	::Engine *engine = ::Engine::get_singleton();
	ClassDB::register_class<core_bind::Engine>();
	engine->add_singleton(::Engine::Singleton("Engine", core_bind::Engine::get_singleton()));
	ClassDB::register_class<ProjectSettings>();
	engine->add_singleton(::Engine::Singleton("ProjectSettings", ProjectSettings::get_singleton()));
	ClassDB::register_class<core_bind::OS>();
	engine->add_singleton(::Engine::Singleton("OS", core_bind::OS::get_singleton()));
	ClassDB::register_class<Time>();
	engine->add_singleton(::Engine::Singleton("Time", Time::get_singleton()));
}

void register_core_extensions() {
	OS::get_singleton()->benchmark_begin_measure("Core", "Register Extensions");
	OVExtension::initialize_ovextensions();
	OVExtensionManager::get_singleton()->load_extensions();
	OVExtensionManager::get_singleton()->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	OS::get_singleton()->benchmark_end_measure("Core", "Register Extensions");
}

void unregister_core_extensions() {
	OS::get_singleton()->benchmark_begin_measure("Core", "Unregister Extensions");
	// A set-up that failed before the extensions' core level ran has no level to undo.
	OVExtensionManager *manager = OVExtensionManager::get_singleton();
	if (manager && manager->get_current_level() == OVExtension::INITIALIZATION_LEVEL_CORE) {
		manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	}
	OVExtension::finalize_ovextensions();
	OS::get_singleton()->benchmark_end_measure("Core", "Unregister Extensions");
}

// Start-up calls this once the core singletons exist; scripts then reach each by its name.
void register_core_singletons() {
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL(engine);
	ClassDB::register_class<core_bind::Geometry2D>();
	ClassDB::register_class<core_bind::Geometry3D>();
	ClassDB::register_class<core_bind::ResourceLoader>();
	ClassDB::register_class<core_bind::ResourceSaver>();
	ClassDB::register_class<core_bind::special::ClassDB>();
	ClassDB::register_class<core_bind::Marshalls>();
	engine->add_singleton(Engine::Singleton("Geometry2D", geometry_2d_wrapper));
	engine->add_singleton(Engine::Singleton("Geometry3D", geometry_3d_wrapper));
	engine->add_singleton(Engine::Singleton("ResourceLoader", resource_loader_wrapper));
	engine->add_singleton(Engine::Singleton("ResourceSaver", resource_saver_wrapper));
	engine->add_singleton(Engine::Singleton("ClassDB", class_db_wrapper));
	engine->add_singleton(Engine::Singleton("Marshalls", marshalls_wrapper));
	engine->add_singleton(Engine::Singleton("TranslationServer", TranslationServer::get_singleton()));
	ClassDB::register_class<core_bind::EngineDebugger>();
	engine->add_singleton(Engine::Singleton("EngineDebugger", engine_debugger_wrapper));
	engine->add_singleton(Engine::Singleton("WorkerThreadPool", WorkerThreadPool::get_singleton()));
	engine->add_singleton(Engine::Singleton("OVExtensionManager", OVExtensionManager::get_singleton()));
	if (InputMap::get_singleton()) {
		engine->add_singleton(Engine::Singleton("InputMap", InputMap::get_singleton()));
	}
	if (Input::get_singleton()) {
		engine->add_singleton(Engine::Singleton("Input", Input::get_singleton()));
	}
}
