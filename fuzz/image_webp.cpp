// Decodes the input as a WebP file and as a WebP pack. A file that decodes is FORMAT_RGB8 or FORMAT_RGBA8
// without mipmaps, holds exactly its pixels' bytes, agrees between the two paths, and packs losslessly
// and unpacks back to the same bytes.

#include "core/io/image.h"
#include "fuzz/fuzz_image_support.h"
#include "modules/webp/webp_common.h"

#include <webp/decode.h>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_image_initialize();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16) {
		return 0;
	}
	// Up to 16383 × 16383 pixels are valid, more than a fuzzing run can allocate: inputs whose header
	// claims over a million pixels are skipped.
	WebPBitstreamFeatures features;
	if (WebPGetFeatures(data, size, &features) == VP8_STATUS_OK && int64_t(features.width) * features.height > (1 << 20)) {
		return 0;
	}
	Ref<Image> image = Image::create_empty(3, 1, false, Image::FORMAT_RG8);
	const Error err = WebPCommon::webp_load_image_from_buffer(image.ptr(), data, int(size));
	Vector<uint8_t> pack;
	pack.resize(size);
	if (size) {
		memcpy(pack.ptrw(), data, size);
	}
	const Ref<Image> unpacked = WebPCommon::_webp_unpack(pack);
	const bool tagged = size >= 12 && memcmp(data, "RIFF", 4) == 0 && memcmp(data + 8, "WEBP", 4) == 0;
	if (err != OK) {
		if (image->get_format() != Image::FORMAT_RG8 || image->get_width() != 3 || unpacked.is_valid()) {
			__builtin_trap();
		}
		return 0;
	}
	if (tagged != unpacked.is_valid()) {
		__builtin_trap();
	}
	const Image::Format format = image->get_format();
	if ((format != Image::FORMAT_RGB8 && format != Image::FORMAT_RGBA8) || image->has_mipmaps()) {
		__builtin_trap();
	}
	if (image->get_data_size() != Image::get_image_data_size(image->get_width(), image->get_height(), format)) {
		__builtin_trap();
	}
	if (unpacked.is_valid() && (unpacked->get_data() != image->get_data() || unpacked->get_format() != format)) {
		__builtin_trap();
	}
	// Re-encoding is capped, so that a large decoded image does not slow the run down.
	if (image->get_data_size() <= 1 << 12) {
		const Ref<Image> again = WebPCommon::_webp_unpack(WebPCommon::_webp_lossless_pack(image));
		if (again.is_null() || again->get_width() != image->get_width() || again->get_height() != image->get_height()) {
			__builtin_trap();
		}
		// Alpha that is all opaque packs as RGB8; otherwise every byte comes back.
		if (again->get_format() == format && again->get_data() != image->get_data()) {
			__builtin_trap();
		}
	}
	return 0;
}
