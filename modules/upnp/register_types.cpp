#include "modules/upnp/register_types.h"

#include "core/object/class_db.h"
#include "modules/upnp/upnp_device_miniupnp.h"
#include "modules/upnp/upnp_miniupnp.h"

// Both classes are made by name through their creation hooks, which the library-backed
// implementations fill here.
void initialize_upnp_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ClassDB::register_custom_instance_class<UPNP>();
	ClassDB::register_custom_instance_class<UPNPDevice>();
	UPNPMiniUPNP::make_default();
	UPNPDeviceMiniUPNP::make_default();
}

void uninitialize_upnp_module(ModuleInitializationLevel p_level) {
}
