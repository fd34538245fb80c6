// Loads the input as a BMP file through the memory loader. A file that loads is FORMAT_RGBA8 without
// mipmaps with exactly its pixels' bytes and no more pixels than its own bytes can describe; any header
// claiming more is refused before anything is allocated for it.

#include "core/io/image.h"
#include "fuzz/fuzz_image_support.h"
#include "modules/bmp/image_loader_bmp.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_image_initialize();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 20) {
		return 0;
	}
	const Ref<Image> image = _bmp_mem_loader_func(data, int(size));
	if (image.is_null()) {
		return 0;
	}
	if (image->get_format() != Image::FORMAT_RGBA8 || image->has_mipmaps()) {
		__builtin_trap();
	}
	const int64_t pixels = int64_t(image->get_width()) * image->get_height();
	if (image->get_data_size() != pixels * 4) {
		__builtin_trap();
	}
	// Every row is stored in at least 4 bytes, and every pixel takes at least one bit of a row.
	if (int64_t(image->get_height()) * 4 > int64_t(size) || pixels > int64_t(size) * 8) {
		__builtin_trap();
	}
	return 0;
}
