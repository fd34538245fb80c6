#pragma once

// The ".webp" image format loader. Constructing one fills the WebP memory loader slot and the lossy
// packer, lossless packer and unpacker slots of Image; the slots stay filled after the module goes.

#include "core/io/image_loader.h"

Ref<Image> _webp_mem_loader_func(const uint8_t *p_webp, int p_size);

class ImageLoaderWebP : public ImageFormatLoader {
public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	ImageLoaderWebP();
};
