#include "modules/bcdec/register_types.h"

#include "core/io/image.h"
#include "modules/bcdec/image_decompress_bcdec.h"

void initialize_bcdec_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	Image::_image_decompress_bc = image_decompress_bcdec;
	Image::_image_decompress_bptc = image_decompress_bcdec;
}

// The slots stay filled: images decoded after the module is gone still find their decoder.
void uninitialize_bcdec_module(ModuleInitializationLevel p_level) {
}
