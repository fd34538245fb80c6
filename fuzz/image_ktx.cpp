// Loads the input as a KTX 1 or KTX 2 file through the memory loader. A file that loads holds exactly the
// bytes its format, size and mipmap flag give, and no more pixels than the image limits allow.

#include "core/io/image.h"
#include "fuzz/fuzz_image_support.h"
#include "modules/ktx/texture_loader_ktx.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_image_initialize();
	return 0;
}

static uint32_t fuzz_read32(const uint8_t *p_at, bool p_swap) {
	uint32_t value;
	memcpy(&value, p_at, 4);
	return p_swap ? __builtin_bswap32(value) : value;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16) {
		return 0;
	}
	// Supercompressed levels may unpack to the image limits, more than a fuzzing run can allocate: inputs
	// whose header claims over a million texels are skipped.
	if (size >= 64 && data[5] == '1') {
		const bool swap = fuzz_read32(data + 12, false) == 0x01020304;
		if (uint64_t(fuzz_read32(data + 36, swap)) * MAX(fuzz_read32(data + 40, swap), 1u) > (1 << 20)) {
			return 0;
		}
	}
	if (size >= 80 && data[5] == '2') {
		const uint64_t layers = uint64_t(MAX(fuzz_read32(data + 32, false), 1u)) * MAX(fuzz_read32(data + 28, false), 1u) * MAX(fuzz_read32(data + 36, false), 1u);
		if (uint64_t(fuzz_read32(data + 20, false)) * MAX(fuzz_read32(data + 24, false), 1u) * layers > (1 << 20)) {
			return 0;
		}
	}
	const Ref<Image> image = _ktx_mem_loader_func(data, int(size));
	if (image.is_null()) {
		return 0;
	}
	if (image->is_empty() || int64_t(image->get_width()) * image->get_height() > Image::MAX_PIXELS) {
		__builtin_trap();
	}
	if (image->get_data_size() != Image::get_image_data_size(image->get_width(), image->get_height(), image->get_format(), image->has_mipmaps())) {
		__builtin_trap();
	}
	return 0;
}
