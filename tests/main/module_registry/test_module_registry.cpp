#include "modules/register_module_types.h"

#include "core/io/image.h"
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
		EXPECT_EQ(Image::_image_decompress_bc, nullptr) << level;
		EXPECT_EQ(Image::_image_decompress_astc, nullptr) << level;
		EXPECT_EQ(Image::basis_universal_unpacker, nullptr) << level;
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
	// The block decoders fill their slots at the scene level and leave them filled; only the Basis
	// Universal module empties its slots again.
	for (void (*slot)(Image *) : { Image::_image_decompress_bc, Image::_image_decompress_bptc, Image::_image_decompress_etc1, Image::_image_decompress_etc2, Image::_image_decompress_astc }) {
		EXPECT_NE(slot, nullptr);
	}
	EXPECT_NE(Image::basis_universal_unpacker, nullptr);
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
	EXPECT_NE(Image::_image_decompress_bc, nullptr);
	EXPECT_NE(Image::_image_decompress_astc, nullptr);
	EXPECT_EQ(Image::basis_universal_unpacker, nullptr);
	EXPECT_EQ(Image::basis_universal_unpacker_ptr, nullptr);
}

} // namespace test_module_registry
