#include "modules/webxr/register_types.h"

#include "core/object/class_db.h"
#include "modules/webxr/webxr_interface.h"

void initialize_webxr_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ClassDB::register_abstract_class<WebXRInterface>();
}

// The class stays registered until the registry itself is cleaned up.
void uninitialize_webxr_module(ModuleInitializationLevel p_level) {
}
