#include "drivers/png/png_driver_common.h"

#include <png.h>

#include <cstring>

namespace PNGDriverCommon {

namespace {

// Reports the library's error text as a warning; a record with only a warning passes silently.
bool check_error(const png_image &p_image) {
	if (p_image.warning_or_error & PNG_IMAGE_ERROR) {
		_err_print_error("check_error", __FILE__, __LINE__, p_image.message, false, ERR_HANDLER_WARNING);
		return true;
	}
	return false;
}

} // namespace

Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image) {
	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;

	const bool begun = png_image_begin_read_from_memory(&png_img, p_source, p_size);
	check_error(png_img);
	ERR_FAIL_COND_V(!begun, ERR_FILE_CORRUPT);

	// The library then delivers 8-bit components in R, G, B, A order with any palette expanded.
	png_img.format &= ~(PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_BGR | PNG_FORMAT_FLAG_AFIRST);

	Image::Format dest_format;
	int pixel_size;
	switch (png_img.format) {
		case PNG_FORMAT_GRAY:
			dest_format = Image::FORMAT_L8;
			pixel_size = 1;
			break;
		case PNG_FORMAT_GA:
			dest_format = Image::FORMAT_LA8;
			pixel_size = 2;
			break;
		case PNG_FORMAT_RGB:
			dest_format = Image::FORMAT_RGB8;
			pixel_size = 3;
			break;
		case PNG_FORMAT_RGBA:
			dest_format = Image::FORMAT_RGBA8;
			pixel_size = 4;
			break;
		default:
			png_image_free(&png_img);
			ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Unsupported png format.");
	}

	if (!p_force_linear) {
		png_img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
	}

	// The size limit is checked before the pixels are allocated: a small file may claim a huge image,
	// and the 32-bit products below would otherwise wrap.
	if (png_img.width == 0 || png_img.height == 0 || png_img.width > uint32_t(Image::MAX_WIDTH) || png_img.height > uint32_t(Image::MAX_HEIGHT) || uint64_t(png_img.width) * png_img.height > uint64_t(Image::MAX_PIXELS)) {
		png_image_free(&png_img);
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", Image::MAX_WIDTH, Image::MAX_HEIGHT, Image::MAX_PIXELS));
	}

	const uint32_t stride = uint32_t(pixel_size) * png_img.width;
	Vector<uint8_t> buffer;
	const Error err = buffer.resize(int64_t(stride) * png_img.height);
	if (err != OK) {
		png_image_free(&png_img);
		return err;
	}

	const bool finished = png_image_finish_read(&png_img, nullptr, buffer.ptrw(), stride, nullptr);
	check_error(png_img);
	ERR_FAIL_COND_V(!finished, ERR_FILE_CORRUPT);

	p_image->set_data(png_img.width, png_img.height, false, dest_format, buffer);
	return OK;
}

Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &p_buffer) {
	Ref<Image> source = p_image->duplicate();
	if (source->is_compressed()) {
		source->decompress();
		ERR_FAIL_COND_V(source->is_compressed(), FAILED);
	}

	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;
	png_img.width = source->get_width();
	png_img.height = source->get_height();

	switch (source->get_format()) {
		case Image::FORMAT_L8:
			png_img.format = PNG_FORMAT_GRAY;
			break;
		case Image::FORMAT_LA8:
			png_img.format = PNG_FORMAT_GA;
			break;
		case Image::FORMAT_RGB8:
			png_img.format = PNG_FORMAT_RGB;
			break;
		case Image::FORMAT_RGBA8:
			png_img.format = PNG_FORMAT_RGBA;
			break;
		default:
			if (source->detect_alpha() != Image::ALPHA_NONE) {
				source->convert(Image::FORMAT_RGBA8);
				png_img.format = PNG_FORMAT_RGBA;
			} else {
				source->convert(Image::FORMAT_RGB8);
				png_img.format = PNG_FORMAT_RGB;
			}
	}

	// libpng's worst-case size for a record without a colour map, in its own 32-bit arithmetic.
	const uint32_t channels = PNG_IMAGE_PIXEL_CHANNELS(png_img.format);
	const uint32_t d = channels * png_img.width * png_img.height + png_img.height;
	const uint32_t z = d + (d + 7) / 8 + (d + 63) / 64 + 11;
	png_alloc_size_t png_size_estimate = z + 12 * (z / 8192) + 117;

	const int64_t offset = p_buffer.size();
	Error err = p_buffer.resize(offset + png_size_estimate);
	ERR_FAIL_COND_V(err != OK, err);

	png_alloc_size_t compressed_size = png_size_estimate;
	bool success = png_image_write_to_memory(&png_img, p_buffer.ptrw() + offset, &compressed_size, 0, source->ptr(), 0, nullptr);
	check_error(png_img);
	if (!success) {
		// The estimate was too small: write again with the size the library asked for.
		ERR_FAIL_COND_V(compressed_size <= png_size_estimate, FAILED);
		err = p_buffer.resize(offset + compressed_size);
		ERR_FAIL_COND_V(err != OK, err);
		success = png_image_write_to_memory(&png_img, p_buffer.ptrw() + offset, &compressed_size, 0, source->ptr(), 0, nullptr);
		check_error(png_img);
		ERR_FAIL_COND_V(!success, FAILED);
	}

	err = p_buffer.resize(offset + compressed_size);
	ERR_FAIL_COND_V(err != OK, err);
	return OK;
}

} // namespace PNGDriverCommon
