#include "modules/etcpak/register_types.h"

#include "core/io/image.h"
#include "modules/etcpak/image_decompress_etcpak.h"

void initialize_etcpak_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	Image::_image_decompress_etc1 = _decompress_etc;
	Image::_image_decompress_etc2 = _decompress_etc;
}

// The slots stay filled: images decoded after the module is gone still find their decoder.
void uninitialize_etcpak_module(ModuleInitializationLevel p_level) {
}
