#include "modules/register_module_types.h"

#include "core/object/class_db.h"
#include "modules/upnp/upnp.h"

#include <gtest/gtest.h>

namespace test_module_registry {

// The registry calls every module present at every level; each module acts only at its own. The zip,
// webxr and UPnP modules register their classes at the scene level and nowhere else; until then no
// UPnP implementation is installed. This binary holds no other test, so nothing has registered them
// before.
TEST(ModuleRegistry, ModulesActOnlyAtTheirLevel) {
	const ModuleInitializationLevel quiet_levels[] = { MODULE_INITIALIZATION_LEVEL_CORE, MODULE_INITIALIZATION_LEVEL_SERVERS, MODULE_INITIALIZATION_LEVEL_EDITOR };
	for (ModuleInitializationLevel level : quiet_levels) {
		initialize_modules(level);
		EXPECT_FALSE(ClassDB::class_exists("ZIPPacker")) << level;
		EXPECT_FALSE(ClassDB::class_exists("WebXRInterface")) << level;
		EXPECT_FALSE(ClassDB::class_exists("UPNP")) << level;
		EXPECT_EQ(UPNP::create(), nullptr) << level;
		EXPECT_EQ(UPNPDevice::create(), nullptr) << level;
		uninitialize_modules(level);
	}
	initialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
	EXPECT_TRUE(ClassDB::class_exists("ZIPPacker"));
	EXPECT_TRUE(ClassDB::class_exists("ZIPReader"));
	EXPECT_TRUE(ClassDB::class_exists("WebXRInterface"));
	Object *upnp = ClassDB::instantiate("UPNP");
	ASSERT_NE(upnp, nullptr);
	EXPECT_EQ(upnp->get_class(), "UPNPMiniUPNP");
	Ref<RefCounted> release(Object::cast_to<RefCounted>(upnp));
	EXPECT_TRUE(ClassDB::class_exists("UPNPDevice"));
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
}

} // namespace test_module_registry
