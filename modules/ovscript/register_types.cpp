// Registration of the script language: its classes, the language object and the services it gives
// the engine. Everything is made at the servers level and released there in the reverse order.

#include "modules/ovscript/register_types.h"

#include "core/object/class_db.h"
#include "modules/ovscript/ovscript.h"

namespace {

OVScriptLanguage *script_language = nullptr;

} // namespace

void initialize_ovscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ClassDB::register_class<OVScript>();
	ClassDB::register_class<OVScriptNativeClass>();
	ClassDB::register_class<OVScriptFunctionState>();
	script_language = memnew(OVScriptLanguage);
}

void uninitialize_ovscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	if (script_language != nullptr) {
		memdelete(script_language);
		script_language = nullptr;
	}
}
