#pragma once

// The ".jpg"/".jpeg" image format loader and the JPEG savers, both through libjpeg-turbo. Constructing
// the loader fills the JPEG memory loader slot and the two JPEG saver slots of Image; the slots stay
// filled after the module goes. One-component files load as FORMAT_L8, three-component ones as
// FORMAT_RGB8; every image is saved as a three-channel file with both chroma channels halved in each
// direction.

#include "core/io/image_loader.h"

// Where an encoded JPEG stream goes: a file or a growing byte vector.
class ImageLoaderJPGOutputStream {
public:
	virtual ~ImageLoaderJPGOutputStream() {}
	virtual bool put_buf(const void *p_buf, int p_len) = 0;
};

class ImageLoaderJPGOSFile : public ImageLoaderJPGOutputStream {
	Ref<FileAccess> f;

public:
	// Unlike a silent store, a failed write is handed back so the save can report it.
	bool put_buf(const void *p_buf, int p_len) override;
	ImageLoaderJPGOSFile(Ref<FileAccess> p_f) :
			f(p_f) {}
};

class ImageLoaderJPGOSBuffer : public ImageLoaderJPGOutputStream {
	Vector<uint8_t> *buffer = nullptr;

public:
	bool put_buf(const void *p_buf, int p_len) override;
	ImageLoaderJPGOSBuffer(Vector<uint8_t> *p_buffer) :
			buffer(p_buffer) {}
};

// Decodes a whole JPEG file held in memory into p_image. A header the decoder refuses gives
// ERR_CANT_OPEN; a component count other than 1 or 3, or scan data that fail (a file cut short
// included), give ERR_FILE_CORRUPT. Nothing is reported here and the image is unchanged on failure.
Error jpeg_load_image_from_buffer(Image *p_image, const uint8_t *p_buffer, int p_buffer_len);

Ref<Image> _jpegd_mem_loader_func(const uint8_t *p_png, int p_size);
Error _jpgd_save_to_output_stream(ImageLoaderJPGOutputStream *p_output_stream, const Ref<Image> &p_img, float p_quality);
Error _jpgd_save_func(const String &p_path, const Ref<Image> &p_img, float p_quality);
Vector<uint8_t> _jpgd_buffer_save_func(const Ref<Image> &p_img, float p_quality);

class ImageLoaderJPG : public ImageFormatLoader {
public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	ImageLoaderJPG();
};
