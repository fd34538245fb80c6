#include "modules/jpg/image_loader_jpg.h"

#include <turbojpeg.h>

#include <cstring>

namespace {

// Owns a TurboJPEG handle for one call.
struct TJHandle {
	tjhandle handle;
	explicit TJHandle(tjhandle p_handle) :
			handle(p_handle) {}
	~TJHandle() {
		if (handle) {
			tjDestroy(handle);
		}
	}
};

} // namespace

Error jpeg_load_image_from_buffer(Image *p_image, const uint8_t *p_buffer, int p_buffer_len) {
	if (p_buffer_len <= 0) {
		return ERR_CANT_OPEN;
	}
	const TJHandle decoder(tjInitDecompress());
	if (!decoder.handle) {
		return ERR_CANT_OPEN;
	}
	int width = 0;
	int height = 0;
	int subsampling = 0;
	int colorspace = 0;
	if (tjDecompressHeader3(decoder.handle, p_buffer, (unsigned long)p_buffer_len, &width, &height, &subsampling, &colorspace) != 0) {
		return ERR_CANT_OPEN;
	}
	// A file of tables alone (or cut before its frame) has a header but no picture.
	if (width <= 0 || height <= 0) {
		return ERR_CANT_OPEN;
	}
	int components;
	switch (colorspace) {
		case TJCS_GRAY:
			components = 1;
			break;
		case TJCS_RGB:
		case TJCS_YCbCr:
			components = 3;
			break;
		default: // CMYK and YCCK have four components.
			return ERR_FILE_CORRUPT;
	}
	// A header of a few bytes may claim up to 65535 × 65535 pixels: the limit is checked before the
	// pixel buffer is made.
	if (width > Image::MAX_WIDTH || height > Image::MAX_HEIGHT || int64_t(width) * height > Image::MAX_PIXELS) {
		return ERR_FILE_CORRUPT;
	}

	Vector<uint8_t> data;
	const Error err = data.resize(int64_t(width) * height * components);
	if (err != OK) {
		return err;
	}
	// A warning (data cut short, a bad marker) leaves grey filler in the pixels, so it fails the load like
	// an error. Progressive files are held to the library's scan limit, so a small file cannot keep the
	// decoder busy with thousands of empty scans.
	const int pixel_format = components == 1 ? TJPF_GRAY : TJPF_RGB;
	if (tjDecompress2(decoder.handle, p_buffer, (unsigned long)p_buffer_len, data.ptrw(), width, width * components, height, pixel_format, TJFLAG_LIMITSCANS) != 0) {
		return ERR_FILE_CORRUPT;
	}
	p_image->set_data(width, height, false, components == 1 ? Image::FORMAT_L8 : Image::FORMAT_RGB8, data);
	return OK;
}

Ref<Image> _jpegd_mem_loader_func(const uint8_t *p_png, int p_size) {
	Ref<Image> img;
	img.instantiate();
	const Error err = jpeg_load_image_from_buffer(img.ptr(), p_png, p_size);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Error ImageLoaderJPG::load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	Vector<uint8_t> src_image;
	int got = 0;
	const Error err = read_whole_file(f, src_image, got);
	if (err != OK) {
		return err;
	}
	return jpeg_load_image_from_buffer(p_image.ptr(), src_image.ptr(), got);
}

void ImageLoaderJPG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("jpg");
	p_extensions->push_back("jpeg");
}

bool ImageLoaderJPGOSFile::put_buf(const void *p_buf, int p_len) {
	return f->store_buffer((const uint8_t *)p_buf, p_len);
}

bool ImageLoaderJPGOSBuffer::put_buf(const void *p_buf, int p_len) {
	const int64_t base = buffer->size();
	if (buffer->resize(base + p_len) != OK) {
		return false;
	}
	memcpy(buffer->ptrw() + base, p_buf, p_len);
	return true;
}

Error _jpgd_save_to_output_stream(ImageLoaderJPGOutputStream *p_output_stream, const Ref<Image> &p_img, float p_quality) {
	ERR_FAIL_COND_V(p_img.is_null() || p_img->is_empty(), ERR_INVALID_PARAMETER);
	Ref<Image> image = p_img->duplicate();
	if (image->is_compressed()) {
		const Error error = image->decompress();
		ERR_FAIL_COND_V_MSG(error != OK, error, "Couldn't decompress image.");
	}
	if (image->get_format() != Image::FORMAT_RGB8) {
		image = image->duplicate();
		image->convert(Image::FORMAT_RGB8);
	}

	// Truncated, not rounded: 0.999 encodes at 99.
	const int quality = int(CLAMP(p_quality * 100, 1.0f, 100.0f));
	const TJHandle encoder(tjInitCompress());
	ERR_FAIL_NULL_V(encoder.handle, FAILED);
	unsigned char *jpeg = nullptr;
	unsigned long jpeg_size = 0;
	const int result = tjCompress2(encoder.handle, image->ptr(), image->get_width(), image->get_width() * 3, image->get_height(), TJPF_RGB, &jpeg, &jpeg_size, TJSAMP_420, quality, 0);
	if (result != 0) {
		tjFree(jpeg);
		return FAILED;
	}
	// The stream's chunks take an int length; the whole stream is handed on in as few as that allows.
	bool stored = true;
	for (unsigned long offset = 0; stored && offset < jpeg_size;) {
		const int chunk = int(MIN(jpeg_size - offset, (unsigned long)INT32_MAX));
		stored = p_output_stream->put_buf(jpeg + offset, chunk);
		offset += chunk;
	}
	tjFree(jpeg);
	return stored ? OK : FAILED;
}

Error _jpgd_save_func(const String &p_path, const Ref<Image> &p_img, float p_quality) {
	Error err;
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save JPG at path: '%s'.", p_path));
	ImageLoaderJPGOSFile stream(file);
	err = _jpgd_save_to_output_stream(&stream, p_img, p_quality);
	ERR_FAIL_COND_V_MSG(err == FAILED, err, vformat("Can't write JPG at path: '%s'.", p_path));
	return err;
}

Vector<uint8_t> _jpgd_buffer_save_func(const Ref<Image> &p_img, float p_quality) {
	Vector<uint8_t> output;
	ImageLoaderJPGOSBuffer stream(&output);
	if (_jpgd_save_to_output_stream(&stream, p_img, p_quality) != OK) {
		return Vector<uint8_t>();
	}
	return output;
}

ImageLoaderJPG::ImageLoaderJPG() {
	Image::_jpg_mem_loader_func = _jpegd_mem_loader_func;
	Image::save_jpg_func = _jpgd_save_func;
	Image::save_jpg_buffer_func = _jpgd_buffer_save_func;
}
