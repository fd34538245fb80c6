// Builds an image from the input: a header of width, height, format and mipmap flag taken from the first
// bytes (any values, extreme ones included), then the rest as pixel data. A refused shape leaves an empty
// image; an accepted one has exactly the size its shape asks for, and survives conversion to every
// format, pixel access at its corners and the stored dictionary form.

#include "core/io/image.h"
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
	if (size < 10 || size > 1 << 14) {
		return 0;
	}
	int32_t width, height;
	memcpy(&width, data, 4);
	memcpy(&height, data + 4, 4);
	const int format = int8_t(data[8]);
	const bool mipmaps = data[9] & 1;
	Vector<uint8_t> bytes;
	bytes.resize(size - 10);
	if (size > 10) {
		memcpy(bytes.ptrw(), data + 10, size - 10);
	}
	const Ref<Image> image = Image::create_from_data(width, height, mipmaps, Image::Format(format), bytes);
	if (image->is_empty()) {
		return 0;
	}
	if (image->get_data_size() != Image::get_image_data_size(width, height, Image::Format(format), mipmaps)) {
		__builtin_trap();
	}
	Ref<Image> restored;
	restored.instantiate();
	restored->_set_data(image->_get_data());
	if (restored->get_data() != image->get_data() || restored->get_format() != image->get_format()) {
		__builtin_trap();
	}
	// A read at the far corner touches the last byte of the first level.
	(void)image->get_pixel(width - 1, height - 1);
	image->set_pixel(0, 0, Color(data[9] / 255.0, 2, -1, 0.5));
	const int levels = image->get_mipmap_count();
	for (int target = 0; target < Image::FORMAT_MAX; target++) {
		const Ref<Image> copy = image->duplicate();
		copy->convert(Image::Format(target));
		if (copy->get_mipmap_count() != levels || copy->get_width() != width) {
			__builtin_trap();
		}
		if (copy->get_data_size() != Image::get_image_data_size(width, height, copy->get_format(), mipmaps)) {
			__builtin_trap();
		}
	}
	return 0;
}
