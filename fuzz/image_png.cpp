// Decodes the input as a PNG file and as a "PNG " pack. A file that decodes is one of the four 8-bit
// formats without mipmaps, with exactly its pixels' bytes, and packs and unpacks back to the same bytes.

#include "core/io/image.h"
#include "drivers/png/image_loader_png.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	Variant::register_types();
	atexit([]() {
		ObjectDB::cleanup();
		ClassDB::cleanup();
		Variant::unregister_types();
		StringName::cleanup();
	});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16) {
		return 0;
	}
	// A few compressed bytes may claim a huge image; the decoder accepts up to the image limits, more
	// than a fuzzing run can allocate, so inputs whose header claims over a million pixels are skipped.
	if (size >= 24) {
		const uint64_t w = (uint32_t(data[16]) << 24) | (uint32_t(data[17]) << 16) | (uint32_t(data[18]) << 8) | data[19];
		const uint64_t h = (uint32_t(data[20]) << 24) | (uint32_t(data[21]) << 16) | (uint32_t(data[22]) << 8) | data[23];
		if (w * h > (1 << 20)) {
			return 0;
		}
	}
	const Ref<Image> image = ImageLoaderPNG::load_mem_png(data, int(size));
	Vector<uint8_t> pack;
	pack.resize(size + 4);
	memcpy(pack.ptrw(), "PNG ", 4);
	if (size) {
		memcpy(pack.ptrw() + 4, data, size);
	}
	const Ref<Image> unpacked = ImageLoaderPNG::lossless_unpack_png(pack);
	if (image.is_null() != unpacked.is_null()) {
		__builtin_trap();
	}
	if (image.is_null()) {
		return 0;
	}
	if (image->get_format() > Image::FORMAT_RGBA8 || image->get_format() == Image::FORMAT_R8 || image->get_format() == Image::FORMAT_RG8 || image->has_mipmaps()) {
		__builtin_trap();
	}
	if (image->get_data_size() != Image::get_image_data_size(image->get_width(), image->get_height(), image->get_format())) {
		__builtin_trap();
	}
	// Re-encoding is capped, so that a large decoded image does not slow the run down.
	if (image->get_data_size() <= 1 << 16) {
		const Ref<Image> again = ImageLoaderPNG::lossless_unpack_png(ImageLoaderPNG::lossless_pack_png(image));
		if (again.is_null() || again->get_data() != image->get_data() || again->get_format() != image->get_format()) {
			__builtin_trap();
		}
	}
	return 0;
}
