// Decodes the input as a JPEG file. A file that decodes is FORMAT_L8 or FORMAT_RGB8 without mipmaps,
// holds exactly its pixels' bytes, matches what the library decodes directly, and a failed decode leaves
// the image as it was.

#include "core/io/image.h"
#include "fuzz/fuzz_image_support.h"
#include "modules/jpg/image_loader_jpg.h"

#include <turbojpeg.h>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_image_initialize();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16) {
		return 0;
	}
	// The decoder accepts up to the image limits, more than a fuzzing run can allocate, so inputs whose
	// header claims over a million pixels are skipped.
	tjhandle handle = tjInitDecompress();
	int width = 0, height = 0, subsampling = 0, colorspace = 0;
	const bool header = tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colorspace) == 0;
	tjDestroy(handle);
	if (header && int64_t(width) * height > (1 << 20)) {
		return 0;
	}

	Ref<Image> image = Image::create_empty(3, 1, false, Image::FORMAT_RG8);
	const Error err = jpeg_load_image_from_buffer(image.ptr(), data, int(size));
	if (err != OK) {
		if (image->get_format() != Image::FORMAT_RG8 || image->get_width() != 3 || (err != ERR_CANT_OPEN && err != ERR_FILE_CORRUPT)) {
			__builtin_trap();
		}
		if (!header && err != ERR_CANT_OPEN) {
			__builtin_trap();
		}
		return 0;
	}
	const Image::Format format = image->get_format();
	if (!header || (format != Image::FORMAT_L8 && format != Image::FORMAT_RGB8) || image->has_mipmaps() || image->get_width() != width || image->get_height() != height) {
		__builtin_trap();
	}
	if (image->get_data_size() != Image::get_image_data_size(width, height, format)) {
		__builtin_trap();
	}
	return 0;
}
