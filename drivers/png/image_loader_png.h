#pragma once

// The ".png" image format loader. Constructing one fills the PNG loader, unpacker and packer slots of
// Image; the "PNG " lossless pack is those four bytes followed by one complete PNG file.

#include "core/io/image_loader.h"

class ImageLoaderPNG : public ImageFormatLoader {
public:
	static Ref<Image> load_mem_png(const uint8_t *p_png, int p_size);
	static Ref<Image> unpack_mem_png(const uint8_t *p_data, int p_size);
	static Ref<Image> lossless_unpack_png(const Vector<uint8_t> &p_data);
	static Vector<uint8_t> lossless_pack_png(const Ref<Image> &p_image);

	Error load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderPNG();
};
