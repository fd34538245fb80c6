#include "modules/webp/register_types.h"

#include "modules/webp/image_loader_webp.h"
#include "modules/webp/resource_saver_webp.h"

namespace {

Ref<ImageLoaderWebP> image_loader_webp;
Ref<ResourceSaverWebP> resource_saver_webp;

} // namespace

void initialize_webp_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	image_loader_webp.instantiate();
	ImageLoader::add_image_format_loader(image_loader_webp);
	resource_saver_webp.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_webp);
}

void uninitialize_webp_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	if (image_loader_webp.is_valid()) {
		ImageLoader::remove_image_format_loader(image_loader_webp);
		image_loader_webp.unref();
	}
	if (resource_saver_webp.is_valid()) {
		ResourceSaver::remove_resource_format_saver(resource_saver_webp);
		resource_saver_webp.unref();
	}
}
