#include "modules/jpg/register_types.h"

#include "modules/jpg/image_loader_jpg.h"

namespace {

Ref<ImageLoaderJPG> image_loader_jpg;

} // namespace

void initialize_jpg_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	image_loader_jpg.instantiate();
	ImageLoader::add_image_format_loader(image_loader_jpg);
}

void uninitialize_jpg_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE || image_loader_jpg.is_null()) {
		return;
	}
	ImageLoader::remove_image_format_loader(image_loader_jpg);
	image_loader_jpg.unref();
}
