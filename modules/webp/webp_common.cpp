#include "modules/webp/webp_common.h"

#include "core/config/project_settings.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <cstring>

namespace WebPCommon {

namespace {

// Declared by the rendering server; without settings (or before they are declared) the defaults hold.
Variant read_setting(const char *p_name, const Variant &p_default) {
	if (const ProjectSettings *settings = ProjectSettings::get_singleton()) {
		const Variant value = settings->get_setting_with_override(p_name);
		if (value.get_type() != Variant::NIL) {
			return value;
		}
	}
	return p_default;
}

// The decoded size follows from the bitstream header; it is checked against the image limit before
// the pixels are allocated.
bool fits_image_limits(const WebPBitstreamFeatures &p_features) {
	return p_features.width > 0 && p_features.height > 0 && p_features.width <= Image::MAX_WIDTH && p_features.height <= Image::MAX_HEIGHT && int64_t(p_features.width) * p_features.height <= Image::MAX_PIXELS;
}

// Decodes into a new buffer of the features' size: RGBA8 with alpha, RGB8 without.
bool decode_pixels(const uint8_t *p_buffer, size_t p_size, const WebPBitstreamFeatures &p_features, Vector<uint8_t> &r_pixels, Image::Format &r_format) {
	const int channels = p_features.has_alpha ? 4 : 3;
	const int stride = p_features.width * channels;
	const int64_t size = int64_t(stride) * p_features.height;
	if (r_pixels.resize(size) != OK) {
		return false;
	}
	uint8_t *out = p_features.has_alpha
			? WebPDecodeRGBAInto(p_buffer, p_size, r_pixels.ptrw(), size, stride)
			: WebPDecodeRGBInto(p_buffer, p_size, r_pixels.ptrw(), size, stride);
	r_format = p_features.has_alpha ? Image::FORMAT_RGBA8 : Image::FORMAT_RGB8;
	return out != nullptr;
}

} // namespace

Vector<uint8_t> _webp_lossy_pack(const Ref<Image> &p_image, float p_quality) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	return _webp_packer(p_image, CLAMP(p_quality * 100.0f, 0.0f, 100.0f), false);
}

Vector<uint8_t> _webp_lossless_pack(const Ref<Image> &p_image) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	const float factor = read_setting("rendering/textures/webp_compression/lossless_compression_factor", 25.0f);
	return _webp_packer(p_image, CLAMP(factor, 0.0f, 100.0f), true);
}

Vector<uint8_t> _webp_packer(const Ref<Image> &p_image, float p_quality, bool p_lossless) {
	const int compression_method = CLAMP(int(read_setting("rendering/textures/webp_compression/compression_method", 2)), 0, 6);

	Ref<Image> image = p_image->duplicate();
	if (image->is_compressed()) {
		const Error error = image->decompress();
		ERR_FAIL_COND_V_MSG(error != OK, Vector<uint8_t>(), "Couldn't decompress image.");
	}
	image->convert(image->detect_alpha() != Image::ALPHA_NONE ? Image::FORMAT_RGBA8 : Image::FORMAT_RGB8);
	const int width = image->get_width();
	const int height = image->get_height();

	WebPConfig config;
	WebPPicture pic;
	if (!WebPConfigInit(&config) || !WebPPictureInit(&pic)) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	WebPMemoryWriter wrt;
	if (p_lossless) {
		config.lossless = 1;
		// Fully transparent pixels keep their colour.
		config.exact = 1;
	}
	config.method = compression_method;
	config.quality = p_quality;
	config.use_sharp_yuv = 1;
	pic.use_argb = 1;
	pic.width = width;
	pic.height = height;
	pic.writer = WebPMemoryWrite;
	pic.custom_ptr = &wrt;
	WebPMemoryWriterInit(&wrt);

	// The mipmaps follow level 0 in the buffer; only level 0 is read.
	const bool imported = image->get_format() == Image::FORMAT_RGB8
			? WebPPictureImportRGB(&pic, image->ptr(), width * 3)
			: WebPPictureImportRGBA(&pic, image->ptr(), width * 4);
	if (!imported) {
		WebPPictureFree(&pic);
		WebPMemoryWriterClear(&wrt);
		ERR_FAIL_V_MSG(Vector<uint8_t>(), "WebP packing failed.");
	}
	const int encoded = WebPEncode(&config, &pic);
	WebPPictureFree(&pic);
	if (!encoded) {
		WebPMemoryWriterClear(&wrt);
		ERR_FAIL_V_MSG(Vector<uint8_t>(), "WebP packing failed.");
	}

	Vector<uint8_t> dst;
	if (dst.resize(wrt.size) != OK) {
		WebPMemoryWriterClear(&wrt);
		ERR_FAIL_V(Vector<uint8_t>());
	}
	memcpy(dst.ptrw(), wrt.mem, wrt.size);
	WebPMemoryWriterClear(&wrt);
	return dst;
}

Ref<Image> _webp_unpack(const Vector<uint8_t> &p_buffer) {
	const int64_t size = p_buffer.size();
	ERR_FAIL_COND_V(size <= 0, Ref<Image>());
	const uint8_t *r = p_buffer.ptr();
	ERR_FAIL_COND_V(size < 12 || memcmp(r, "RIFF", 4) != 0 || memcmp(r + 8, "WEBP", 4) != 0, Ref<Image>());

	WebPBitstreamFeatures features;
	if (WebPGetFeatures(r, size, &features) != VP8_STATUS_OK) {
		ERR_FAIL_V_MSG(Ref<Image>(), "Error unpacking WebP image.");
	}
	ERR_FAIL_COND_V(!fits_image_limits(features), Ref<Image>());
	Vector<uint8_t> pixels;
	Image::Format format;
	ERR_FAIL_COND_V_MSG(!decode_pixels(r, size, features, pixels, format), Ref<Image>(), "Failed decoding WebP image.");
	return memnew(Image(features.width, features.height, false, format, pixels));
}

Error webp_load_image_from_buffer(Image *p_image, const uint8_t *p_buffer, int p_buffer_len) {
	ERR_FAIL_NULL_V(p_image, ERR_INVALID_PARAMETER);
	WebPBitstreamFeatures features;
	if (p_buffer_len <= 0 || WebPGetFeatures(p_buffer, p_buffer_len, &features) != VP8_STATUS_OK) {
		ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
	ERR_FAIL_COND_V(!fits_image_limits(features), ERR_FILE_CORRUPT);
	Vector<uint8_t> pixels;
	Image::Format format;
	ERR_FAIL_COND_V_MSG(!decode_pixels(p_buffer, p_buffer_len, features, pixels, format), ERR_FILE_CORRUPT, "Failed decoding WebP image.");
	p_image->set_data(features.width, features.height, false, format, pixels);
	return OK;
}

} // namespace WebPCommon
