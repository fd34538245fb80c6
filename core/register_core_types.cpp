// The core's bring-up and teardown. register_core_types() sets up the object database and the name
// table, fills the global constant table and the value tables, makes the core names, installs the core
// resource formats, registers the core classes in their fixed order and kinds, and creates the core
// service objects, the script-facing wrappers and the worker pool; unregister_core_types() takes all
// of it down in its own order. The settings, singletons and extension entry points come later in
// start-up and clean-up.

#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_bind.h"
#include "core/core_constants.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/debugger/engine_profiler.h"
#include "core/error/error_macros.h"
#include "core/extension/ovextension_manager.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/http_client.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/ip.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/stream_peer.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/stream_peer_buffer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/tcp_server.h"
#include "core/io/udp_server.h"
#include "core/io/translation_loader_po.h"
#include "core/io/xml_parser.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/script_language.h"
#include "core/object/script_language_extension.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/core_string_names.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"

namespace {

Ref<TranslationLoaderPO> resource_format_po;
Ref<ResourceFormatSaverBinary> resource_saver_binary;
Ref<ResourceFormatLoaderBinary> resource_loader_binary;
Ref<ResourceFormatImporter> resource_format_importer;
Ref<ResourceFormatImporterSaver> resource_format_importer_saver;
Ref<ResourceFormatLoaderImage> resource_format_image;
Ref<ResourceFormatSaverCrypto> resource_format_saver_crypto;
Ref<ResourceFormatLoaderCrypto> resource_format_loader_crypto;
Ref<ResourceFormatLoaderJSON> resource_loader_json;
Ref<ResourceFormatSaverJSON> resource_saver_json;
Ref<OVExtensionResourceLoader> resource_loader_ovextension;

Time *time_singleton = nullptr;
ResourceUID *resource_uid = nullptr;
OVExtensionManager *ovextension_manager = nullptr;
IP *ip = nullptr;
WorkerThreadPool *worker_thread_pool = nullptr;

core_bind::Geometry2D *geometry_2d_wrapper = nullptr;
core_bind::Geometry3D *geometry_3d_wrapper = nullptr;
core_bind::ResourceLoader *resource_loader_wrapper = nullptr;
core_bind::ResourceSaver *resource_saver_wrapper = nullptr;
core_bind::OS *os_wrapper = nullptr;
core_bind::Engine *engine_wrapper = nullptr;
core_bind::special::ClassDB *class_db_wrapper = nullptr;
core_bind::Marshalls *marshalls_wrapper = nullptr;
core_bind::EngineDebugger *engine_debugger_wrapper = nullptr;

// Whether registration set up the name table and the value tables itself. A process that set them up
// before (the test and fuzz harnesses, which bring the core up and down many times) keeps them: the
// names that its statics hold would not survive the table being emptied.
bool core_base_owned = false;

void benchmark_begin(const char *p_what) {
	if (OS *os = OS::get_singleton()) {
		os->benchmark_begin_measure("Core", p_what);
	}
}

void benchmark_end(const char *p_what) {
	if (OS *os = OS::get_singleton()) {
		os->benchmark_end_measure("Core", p_what);
	}
}

template <typename T>
void make_loader(Ref<T> &r_handle) {
	r_handle.instantiate();
	ResourceLoader::add_resource_format_loader(r_handle);
}

template <typename T>
void make_saver(Ref<T> &r_handle) {
	r_handle.instantiate();
	ResourceSaver::add_resource_format_saver(r_handle);
}

template <typename T>
void remove_loader(Ref<T> &r_handle) {
	ResourceLoader::remove_resource_format_loader(r_handle);
	r_handle.unref();
}

template <typename T>
void remove_saver(Ref<T> &r_handle) {
	ResourceSaver::remove_resource_format_saver(r_handle);
	r_handle.unref();
}

template <typename T>
void delete_object(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

void register_first_class_block() {
	ClassDB::register_class<Object>();
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptExtension>(true);
	ClassDB::register_class<ScriptLanguageExtension>(true);
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<WeakRef>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<MissingResource>(true);
	ClassDB::register_class<Image>();
	ClassDB::register_class<Shortcut>();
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
	ClassDB::register_abstract_class<IP>();
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_class<StreamPeerExtension>();
	ClassDB::register_class<StreamPeerBuffer>();
	ClassDB::register_class<StreamPeerGZIP>();
	ClassDB::register_class<StreamPeerTCP>();
	ClassDB::register_class<TCPServer>();
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerExtension>();
	ClassDB::register_class<PacketPeerStream>();
	ClassDB::register_class<PacketPeerUDP>();
	ClassDB::register_class<UDPServer>();
	ClassDB::register_abstract_class<WorkerThreadPool>();
	ClassDB::register_custom_instance_class<HTTPClient>();
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	ClassDB::register_custom_instance_class<X509Certificate>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	ClassDB::register_abstract_class<TLSOptions>();
	ClassDB::register_custom_instance_class<HMACContext>();
	ClassDB::register_custom_instance_class<Crypto>();
	ClassDB::register_custom_instance_class<StreamPeerTLS>();
	ClassDB::register_custom_instance_class<PacketPeerDTLS>();
	ClassDB::register_custom_instance_class<DTLSServer>();
}

void register_second_class_block() {
	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<Translation>();
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<UndoRedo>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceFormatSaver>();
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<core_bind::Thread>();
	ClassDB::register_class<core_bind::Mutex>();
	ClassDB::register_class<core_bind::Semaphore>();
	ClassDB::register_class<XMLParser>();
	ClassDB::register_class<JSON>();
	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<PCKPacker>();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_abstract_class<PackedDataContainerRef>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	ClassDB::register_class<AStarGrid2D>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<RandomNumberGenerator>();
	ClassDB::register_abstract_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	ClassDB::register_abstract_class<ResourceImporter>();
	ClassDB::register_class<OVExtension>();
	ClassDB::register_abstract_class<OVExtensionManager>();
	ClassDB::register_abstract_class<ResourceUID>();
	ClassDB::register_class<EngineProfiler>();
}

} // namespace

void register_core_types() {
	core_base_owned = !StringName::configured;
	ObjectDB::setup();
	if (core_base_owned) {
		StringName::setup();
	}
	// The measure is named, so it begins once names can be made.
	benchmark_begin("Register Types");

	time_singleton = memnew(Time);
	ResourceLoader::initialize();
	register_global_constants();
	if (core_base_owned) {
		Variant::register_types();
	}
	CoreStringNames::singleton = memnew(CoreStringNames);

	make_loader(resource_format_po);
	make_saver(resource_saver_binary);
	make_loader(resource_loader_binary);
	make_loader(resource_format_importer);
	make_saver(resource_format_importer_saver);
	make_loader(resource_format_image);

	register_first_class_block();

	make_saver(resource_format_saver_crypto);
	make_loader(resource_format_loader_crypto);
	make_loader(resource_loader_json);
	make_saver(resource_saver_json);

	register_second_class_block();

	resource_uid = memnew(ResourceUID);
	ovextension_manager = memnew(OVExtensionManager);
	make_loader(resource_loader_ovextension);

	// Null when no platform implementation is installed; the report says so.
	ip = IP::create();

	geometry_2d_wrapper = memnew(core_bind::Geometry2D);
	geometry_3d_wrapper = memnew(core_bind::Geometry3D);
	resource_loader_wrapper = memnew(core_bind::ResourceLoader);
	resource_saver_wrapper = memnew(core_bind::ResourceSaver);
	os_wrapper = memnew(core_bind::OS);
	engine_wrapper = memnew(core_bind::Engine);
	class_db_wrapper = memnew(core_bind::special::ClassDB);
	marshalls_wrapper = memnew(core_bind::Marshalls);
	engine_debugger_wrapper = memnew(core_bind::EngineDebugger);

	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
	ClassDB::register_native_struct("AudioFrame", "float left;float right", 2 * sizeof(float));
	// Declared with four fields and 40 bytes: the record keeps a reserved fifth field.
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", 40);

	// Its threads start later, with the project's worker-pool settings.
	worker_thread_pool = memnew(WorkerThreadPool);

	benchmark_end("Register Types");
}

void unregister_core_types() {
	benchmark_begin("Unregister Types");

	// Deleting the pool waits for its threads, so nothing below runs beside one.
	delete_object(worker_thread_pool);

	delete_object(engine_debugger_wrapper);
	delete_object(marshalls_wrapper);
	delete_object(class_db_wrapper);
	delete_object(engine_wrapper);
	delete_object(os_wrapper);
	delete_object(resource_saver_wrapper);
	delete_object(resource_loader_wrapper);
	delete_object(geometry_3d_wrapper);
	delete_object(geometry_2d_wrapper);

	delete_object(ovextension_manager);
	delete_object(resource_uid);
	delete_object(ip);

	remove_loader(resource_format_image);
	remove_saver(resource_saver_binary);
	remove_loader(resource_loader_binary);
	remove_loader(resource_format_importer);
	remove_saver(resource_format_importer_saver);
	remove_loader(resource_format_po);
	remove_saver(resource_format_saver_crypto);
	remove_loader(resource_format_loader_crypto);
	remove_saver(resource_saver_json);
	remove_loader(resource_loader_json);
	remove_loader(resource_loader_ovextension);
	ImageLoader::cleanup();

	ResourceLoader::finalize();
	ClassDB::cleanup_defaults();
	delete_object(time_singleton);
	ObjectDB::cleanup();
	if (core_base_owned) {
		Variant::unregister_types();
	}
	unregister_global_constants();
	ResourceCache::clear();
	ClassDB::cleanup();

	// Released before the name table is emptied, so that its clean-up lists none of them.
	delete_object(CoreStringNames::singleton);

	benchmark_end("Unregister Types");
	if (core_base_owned) {
		StringName::cleanup();
		core_base_owned = false;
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
	ERR_FAIL_NULL(engine);
	ClassDB::register_class<core_bind::Engine>();
	engine->add_singleton(::Engine::Singleton("Engine", core_bind::Engine::get_singleton()));
	ClassDB::register_class<ProjectSettings>();
	engine->add_singleton(::Engine::Singleton("ProjectSettings", ProjectSettings::get_singleton()));
	ClassDB::register_class<core_bind::OS>();
	engine->add_singleton(::Engine::Singleton("OS", core_bind::OS::get_singleton()));
	ClassDB::register_class<Time>();
	engine->add_singleton(::Engine::Singleton("Time", Time::get_singleton()));
}

void register_core_singletons() {
	::Engine *engine = ::Engine::get_singleton();
	ERR_FAIL_NULL(engine);
	benchmark_begin("Register Singletons");

	ClassDB::register_abstract_class<IP>();
	ClassDB::register_class<core_bind::Geometry2D>();
	ClassDB::register_class<core_bind::Geometry3D>();
	ClassDB::register_class<core_bind::ResourceLoader>();
	ClassDB::register_class<core_bind::ResourceSaver>();
	ClassDB::register_class<core_bind::special::ClassDB>();
	ClassDB::register_class<core_bind::Marshalls>();
	ClassDB::register_class<TranslationServer>();
	ClassDB::register_abstract_class<Input>();
	ClassDB::register_class<InputMap>();
	ClassDB::register_class<Expression>();
	ClassDB::register_class<core_bind::EngineDebugger>();

	engine->add_singleton(::Engine::Singleton("IP", IP::get_singleton(), "IP"));
	engine->add_singleton(::Engine::Singleton("Geometry2D", core_bind::Geometry2D::get_singleton()));
	engine->add_singleton(::Engine::Singleton("Geometry3D", core_bind::Geometry3D::get_singleton()));
	engine->add_singleton(::Engine::Singleton("ResourceLoader", core_bind::ResourceLoader::get_singleton()));
	engine->add_singleton(::Engine::Singleton("ResourceSaver", core_bind::ResourceSaver::get_singleton()));
	engine->add_singleton(::Engine::Singleton("ClassDB", class_db_wrapper));
	engine->add_singleton(::Engine::Singleton("Marshalls", core_bind::Marshalls::get_singleton()));
	engine->add_singleton(::Engine::Singleton("TranslationServer", TranslationServer::get_singleton()));
	engine->add_singleton(::Engine::Singleton("Input", Input::get_singleton()));
	engine->add_singleton(::Engine::Singleton("InputMap", InputMap::get_singleton()));
	engine->add_singleton(::Engine::Singleton("EngineDebugger", core_bind::EngineDebugger::get_singleton()));
	engine->add_singleton(::Engine::Singleton("OVExtensionManager", OVExtensionManager::get_singleton()));
	engine->add_singleton(::Engine::Singleton("ResourceUID", ResourceUID::get_singleton()));
	engine->add_singleton(::Engine::Singleton("WorkerThreadPool", worker_thread_pool));

	benchmark_end("Register Singletons");
}

void register_core_extensions() {
	benchmark_begin("Register Extensions");
	OVExtension::initialize_ovextensions();
	ovextension_manager->load_extensions();
	ovextension_manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	benchmark_end("Register Extensions");
}

void unregister_core_extensions() {
	benchmark_begin("Unregister Extensions");
	// A set-up that failed before the extensions' core level ran has no level to undo.
	if (ovextension_manager && ovextension_manager->get_current_level() == OVExtension::INITIALIZATION_LEVEL_CORE) {
		ovextension_manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	}
	OVExtension::finalize_ovextensions();
	benchmark_end("Unregister Extensions");
}
