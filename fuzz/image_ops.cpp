// Runs the script-reachable image operations with values taken from the input: a small image (shape and
// pixels from the first bytes), then a stream of commands, each an operation code followed by its integer
// and float arguments, extreme ones included. An accepted resize has exactly the size it asked for and a
// refused one leaves the image as it was; the colour rules keep the size; the metrics stay within their
// ranges. Sizes whose pixels would take more than 8 MiB are not asked for, so that an accepted
// request stays within the fuzzer's memory and time limits; refused sizes (negative, past the limits) are.

#include "core/io/image.h"
#include "fuzz/fuzz_image_support.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_image_initialize();
	return 0;
}

namespace {

struct Reader {
	const uint8_t *data;
	size_t size;
	size_t at = 0;

	bool more() const { return at < size; }
	uint8_t byte() { return at < size ? data[at++] : 0; }
	int32_t integer() {
		// One byte picks a class of value: small, near a limit, or any 32 bits.
		const uint8_t kind = byte();
		int32_t raw = 0;
		for (int i = 0; i < 4; i++) {
			raw = int32_t(uint32_t(raw) << 8 | byte());
		}
		switch (kind % 4) {
			case 0:
				return raw % 40;
			case 1:
				return Image::MAX_WIDTH + raw % 3 - 1;
			case 2:
				return raw % 20000;
			default:
				return raw;
		}
	}
	float real() {
		uint32_t bits = 0;
		for (int i = 0; i < 4; i++) {
			bits = bits << 8 | byte();
		}
		float f;
		memcpy(&f, &bits, 4);
		return f;
	}
};

bool affordable(int p_width, int p_height, Image::Format p_format) {
	if (p_width <= 0 || p_height <= 0 || p_width > Image::MAX_WIDTH || p_height > Image::MAX_HEIGHT) {
		return true;
	}
	const int64_t pixels = int64_t(p_width) * p_height;
	return pixels > Image::MAX_PIXELS || pixels * Image::get_format_pixel_size(p_format) * 2 <= (int64_t(8) << 20);
}

void check_resize(const Ref<Image> &p_image, int p_width, int p_height, int p_mode) {
	if (!affordable(p_width, p_height, p_image->get_format())) {
		return;
	}
	// Lanczos also holds source height × destination width pixels of floats in between.
	if (p_mode == Image::INTERPOLATE_LANCZOS && p_width > 0 && int64_t(p_image->get_height()) * p_width * 4 * int64_t(sizeof(float)) > (int64_t(64) << 20)) {
		return;
	}
	const Vector<uint8_t> before = p_image->get_data();
	const Size2i size = p_image->get_size();
	const bool mipmaps = p_image->has_mipmaps();
	p_image->resize(p_width, p_height, Image::Interpolation(p_mode));
	// Refused, or already that size: nothing changes.
	if (p_image->get_size() == size) {
		if (p_image->get_data() != before) {
			__builtin_trap();
		}
		return;
	}
	if (p_image->get_size() != Size2i(p_width, p_height) || p_image->has_mipmaps() != mipmaps) {
		__builtin_trap();
	}
	if (p_image->get_data_size() != Image::get_image_data_size(p_width, p_height, p_image->get_format(), mipmaps)) {
		__builtin_trap();
	}
}

void check_metrics(const Ref<Image> &p_image, const Ref<Image> &p_other, bool p_luma) {
	const Dictionary metrics = p_image->compute_image_metrics(p_other, p_luma);
	if (metrics.is_empty() || std::isinf(double(metrics["mean"]))) {
		return;
	}
	const double mean = metrics["mean"];
	const double max = metrics["max"];
	if (!(mean >= 0.0 && mean <= 255.0 && max >= 0.0 && max <= 255.0 && mean <= max)) {
		__builtin_trap();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4 || size > 1 << 12) {
		return 0;
	}
	Reader in{ data, size };
	const int width = 1 + in.byte() % 16;
	const int height = 1 + in.byte() % 16;
	const Image::Format format = Image::Format(in.byte() % Image::FORMAT_MAX);
	const bool mipmaps = in.byte() & 1;
	Vector<uint8_t> bytes;
	bytes.resize(Image::get_image_data_size(width, height, format, mipmaps));
	uint8_t *pixels = bytes.ptrw();
	for (int64_t i = 0; i < bytes.size(); i++) {
		pixels[i] = in.byte();
	}
	const Ref<Image> image = Image::create_from_data(width, height, mipmaps, format, bytes);
	const Ref<Image> other = image->duplicate();

	for (int step = 0; step < 12 && in.more(); step++) {
		const Image::Format current = image->get_format();
		const Size2i shape = image->get_size();
		bool resizing = false;
		switch (in.byte() % 12) {
			case 0: {
				const int w = in.integer();
				const int h = in.integer();
				check_resize(image, w, h, in.integer());
				resizing = true;
			} break;
			case 1: {
				const bool square = in.byte() & 1;
				const int mode = in.integer();
				const Size2i po2(int(next_power_of_2(uint32_t(MAX(shape.x, 0)))), int(next_power_of_2(uint32_t(MAX(shape.y, 0)))));
				if (affordable(MAX(po2.x, po2.y), MAX(po2.x, po2.y), current)) {
					image->resize_to_po2(square, Image::Interpolation(mode));
				}
				resizing = true;
			} break;
			case 2:
				image->adjust_bcs(in.real(), in.real(), in.real());
				break;
			case 3:
				image->fix_alpha_edges();
				break;
			case 4:
				image->premultiply_alpha();
				break;
			case 5:
				image->srgb_to_linear();
				break;
			case 6:
				image->linear_to_srgb();
				break;
			case 7:
				image->normal_map_to_xy();
				break;
			case 8: {
				const Ref<Image> srgb = image->rgbe_to_srgb();
				if (srgb.is_valid() && srgb->get_size() != image->get_size()) {
					__builtin_trap();
				}
			} break;
			case 9:
				image->bump_map_to_normal_map(in.real());
				// Made from a modifiable image with data, the result is RGBA8 without mipmaps.
				if (current <= Image::FORMAT_RGBE9995 && !image->is_empty() && (image->get_format() != Image::FORMAT_RGBA8 || image->get_data_size() != int64_t(shape.x) * shape.y * 4)) {
					__builtin_trap();
				}
				break;
			case 10:
				check_metrics(image, other, in.byte() & 1);
				break;
			default:
				(void)image->is_invisible();
				(void)image->detect_used_channels(Image::CompressSource(in.byte() % 3));
				break;
		}
		// Only the resizes change the size.
		if (!resizing && image->get_size() != shape) {
			__builtin_trap();
		}
	}
	return 0;
}
