#include "drivers/png/image_loader_png.h"

#include "drivers/png/png_driver_common.h"

#include <cstring>

Error ImageLoaderPNG::load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	// Only what lies after the current position belongs to the PNG stream (an image resource file
	// holds a header in front of it).
	const uint64_t length = f->get_length();
	const uint64_t position = f->get_position();
	const uint64_t size = length > position ? length - position : 0;
	Vector<uint8_t> file_buffer;
	const Error err = file_buffer.resize(size);
	if (err) {
		return err;
	}
	// A short read hands on only the bytes that arrived; the decoder then fails on the truncated stream.
	const int64_t read = size > 0 ? f->get_buffer(file_buffer.ptrw(), size) : 0;
	const uint64_t got = read > 0 ? MIN(uint64_t(read), size) : 0;
	return PNGDriverCommon::png_to_image(file_buffer.ptr(), got, p_flags.has_flag(FLAG_FORCE_LINEAR), p_image);
}

void ImageLoaderPNG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("png");
}

Ref<Image> ImageLoaderPNG::load_mem_png(const uint8_t *p_png, int p_size) {
	Ref<Image> img;
	img.instantiate();
	// A negative size would become a huge unsigned one.
	ERR_FAIL_COND_V(p_size < 0, Ref<Image>());
	const Error err = PNGDriverCommon::png_to_image(p_png, p_size, false, img);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Ref<Image> ImageLoaderPNG::unpack_mem_png(const uint8_t *p_data, int p_size) {
	ERR_FAIL_COND_V(p_size < 4, Ref<Image>());
	ERR_FAIL_COND_V(p_data[0] != 'P' || p_data[1] != 'N' || p_data[2] != 'G' || p_data[3] != ' ', Ref<Image>());
	return load_mem_png(&p_data[4], p_size - 4);
}

Ref<Image> ImageLoaderPNG::lossless_unpack_png(const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_V(p_data.size() > INT32_MAX, Ref<Image>());
	return unpack_mem_png(p_data.ptr(), int(p_data.size()));
}

Vector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Ref<Image> &p_image) {
	Vector<uint8_t> out_buffer;
	if (out_buffer.resize(4) != OK) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	memcpy(out_buffer.ptrw(), "PNG ", 4);
	if (PNGDriverCommon::image_to_png(p_image, out_buffer) != OK) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	return out_buffer;
}

ImageLoaderPNG::ImageLoaderPNG() {
	Image::_png_mem_loader_func = load_mem_png;
	Image::_png_mem_unpacker_func = unpack_mem_png;
	Image::png_unpacker = lossless_unpack_png;
	Image::png_packer = lossless_pack_png;
}
