// Registration of the script language: its classes, the language object, the script cache and the
// language's global functions. Everything is made at the servers level and released there.

#include "modules/ovscript/register_types.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache_store.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_resource_format.h"
#include "modules/ovscript/ovscript_utility_functions.h"

namespace {

OVScriptLanguage *script_language = nullptr;
Ref<ResourceFormatLoaderOVScript> script_loader;
Ref<ResourceFormatSaverOVScript> script_saver;
OVScriptCacheStore *script_cache = nullptr;

} // namespace

void initialize_ovscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ClassDB::register_class<OVScript>();
	ClassDB::register_class<OVScriptNativeClass>();
	ClassDB::register_class<OVScriptFunctionState>();
	script_language = memnew(OVScriptLanguage);
	ScriptServer::register_language(script_language);
	script_loader.instantiate();
	ResourceLoader::add_resource_format_loader(script_loader);
	script_saver.instantiate();
	ResourceSaver::add_resource_format_saver(script_saver);
	script_cache = memnew(OVScriptCacheStore);
	OVScriptCache::set_backend(script_cache);
	OVScriptCache::set_script_store(script_cache);
	OVScriptUtilityFunctions::register_functions();
}

void uninitialize_ovscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	if (script_language != nullptr) {
		ScriptServer::unregister_language(script_language);
	}
	if (script_cache != nullptr) {
		OVScriptCache::set_script_store(nullptr);
		OVScriptCache::set_backend(nullptr);
		memdelete(script_cache);
		script_cache = nullptr;
	}
	if (script_language != nullptr) {
		memdelete(script_language);
		script_language = nullptr;
	}
	ResourceLoader::remove_resource_format_loader(script_loader);
	script_loader.unref();
	ResourceSaver::remove_resource_format_saver(script_saver);
	script_saver.unref();
	OVScriptParser::cleanup();
	OVScriptAnalyzer::cleanup();
	OVScriptUtilityFunctions::unregister_functions();
}
