#include "modules/bmp/register_types.h"

#include "modules/bmp/image_loader_bmp.h"

namespace {

Ref<ImageLoaderBMP> image_loader_bmp;

} // namespace

void initialize_bmp_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	image_loader_bmp.instantiate();
	ImageLoader::add_image_format_loader(image_loader_bmp);
}

void uninitialize_bmp_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE || image_loader_bmp.is_null()) {
		return;
	}
	ImageLoader::remove_image_format_loader(image_loader_bmp);
	image_loader_bmp.unref();
}
