#include "modules/bmp/image_loader_bmp.h"

#include "core/io/file_access_memory.h"

#include <cstring>

namespace {

// One 16-bit pixel's channel: the field's value scaled to 0..255 by the divisor, rounded in single
// precision. A divisor of 0 (a bit-field mask of 0) gives 0; masks that do not lie where the layout assumes
// may give a value above the divisor, which saturates.
uint8_t scale_channel(uint32_t p_value, uint8_t p_max) {
	if (p_max == 0) {
		return 0;
	}
	return uint8_t(MIN(Math::floor(float(p_value & 0xff) * 255.0f / float(p_max) + 0.5f), 255.0f));
}

// A field of a 16-bit pixel shifted down; bit-field masks may sum to shifts of 16 or more, which leave nothing.
uint32_t field(uint16_t p_pixel, uint16_t p_mask, uint8_t p_shift) {
	return p_shift >= 16 ? 0 : uint32_t(p_pixel & p_mask) >> p_shift;
}

uint8_t alpha_of(uint16_t p_pixel, const ImageLoaderBMP::bmp_bitfield_s &p_bits) {
	if (p_bits.alpha_mask_width == 0) {
		return 255;
	}
	const uint32_t value = field(p_pixel, p_bits.alpha_mask, p_bits.alpha_offset);
	if (p_bits.alpha_mask_width == 1) {
		return (p_pixel & p_bits.alpha_mask) ? 255 : 0;
	}
	// Wider fields scale their own full value to 255.
	const uint32_t max = (1u << p_bits.alpha_mask_width) - 1;
	return uint8_t((MIN(value, max) * 255 + max / 2) / max);
}

uint8_t count_bits(uint16_t p_mask) {
	uint8_t count = 0;
	for (; p_mask; p_mask &= p_mask - 1) {
		count++;
	}
	return count;
}

} // namespace

Error ImageLoaderBMP::convert_to_image(Ref<Image> p_image, const uint8_t *p_buffer, uint64_t p_buffer_size, const uint8_t *p_color_buffer, uint32_t p_color_table_size, const bmp_header_s &p_header) {
	if (p_buffer == nullptr || p_buffer_size == 0) {
		return FAILED;
	}
	const uint64_t width = p_header.bmp_info_header.bmp_width;
	const uint64_t height = p_header.bmp_info_header.bmp_height;
	const uint32_t bits_per_pixel = p_header.bmp_info_header.bmp_bit_count;
	const bool indexed = bits_per_pixel <= 8;

	ERR_FAIL_COND_V_MSG(width * height == 0, ERR_BUG, "Couldn't parse the BMP image data.");
	// The file's rows, each padded to 4 bytes, must all lie in the pixel bytes present: checked before
	// the output is made, with no product that can wrap.
	const uint64_t line_width = ((width * bits_per_pixel + 7) / 8 + 3) & ~uint64_t(3);
	ERR_FAIL_COND_V(height > p_buffer_size / line_width, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V_MSG(width > uint64_t(Image::MAX_WIDTH) || height > uint64_t(Image::MAX_HEIGHT) || width * height > uint64_t(Image::MAX_PIXELS), ERR_FILE_CORRUPT,
			vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", Image::MAX_WIDTH, Image::MAX_HEIGHT, Image::MAX_PIXELS));

	Vector<uint8_t> data;
	Error err = data.resize(width * height * (indexed ? 1 : 4));
	if (err != OK) {
		return err;
	}
	uint8_t *write_buffer = data.ptrw();
	const bmp_bitfield_s &bits = p_header.bmp_info_header.bmp_compression == BI_BITFIELDS ? p_header.bmp_bitfield : bmp_bitfield_s();

	// The file stores the bottom row first; the image starts at the top.
	for (uint64_t i = 0; i < height; i++) {
		const uint8_t *line = p_buffer + (height - 1 - i) * line_width;
		switch (bits_per_pixel) {
			case 1:
				for (uint64_t x = 0; x < width; x++) {
					*write_buffer++ = (line[x / 8] >> (7 - (x % 8))) & 1;
				}
				break;
			case 2:
				for (uint64_t x = 0; x < width; x++) {
					*write_buffer++ = (line[x / 4] >> (6 - 2 * (x % 4))) & 3;
				}
				break;
			case 4:
				for (uint64_t x = 0; x < width; x++) {
					*write_buffer++ = (x % 2 == 0) ? (line[x / 2] >> 4) : (line[x / 2] & 0x0f);
				}
				break;
			case 8:
				memcpy(write_buffer, line, width);
				write_buffer += width;
				break;
			case 16:
				for (uint64_t x = 0; x < width; x++) {
					const uint16_t v = uint16_t(line[2 * x] | (line[2 * x + 1] << 8));
					*write_buffer++ = scale_channel(field(v, bits.red_mask, bits.red_offset), bits.red_max);
					*write_buffer++ = scale_channel(field(v, bits.green_mask, bits.green_offset), bits.green_max);
					*write_buffer++ = scale_channel(v & bits.blue_mask, bits.blue_max);
					*write_buffer++ = alpha_of(v, bits);
				}
				break;
			case 24:
				for (uint64_t x = 0; x < width; x++) {
					const uint8_t *p = line + 3 * x;
					*write_buffer++ = p[2];
					*write_buffer++ = p[1];
					*write_buffer++ = p[0];
					*write_buffer++ = 255;
				}
				break;
			case 32:
				for (uint64_t x = 0; x < width; x++) {
					const uint8_t *p = line + 4 * x;
					*write_buffer++ = p[2];
					*write_buffer++ = p[1];
					*write_buffer++ = p[0];
					*write_buffer++ = p[3];
				}
				break;
		}
	}

	if (p_color_buffer != nullptr && p_color_table_size > 0) {
		// Palette entries are blue, green, red and a reserved byte that is not alpha.
		uint8_t palette[256 * 4];
		for (uint32_t k = 0; k < p_color_table_size; k++) {
			palette[4 * k + 0] = p_color_buffer[4 * k + 2];
			palette[4 * k + 1] = p_color_buffer[4 * k + 1];
			palette[4 * k + 2] = p_color_buffer[4 * k + 0];
			palette[4 * k + 3] = 255;
		}
		Vector<uint8_t> rgba;
		err = rgba.resize(width * height * 4);
		if (err != OK) {
			return err;
		}
		const uint8_t *indices = data.ptr();
		uint8_t *out = rgba.ptrw();
		for (uint64_t i = 0; i < width * height; i++) {
			memcpy(out + 4 * i, palette + 4 * indices[i], 4);
		}
		data = rgba;
	}
	p_image->set_data(int(width), int(height), false, Image::FORMAT_RGBA8, data);
	return OK;
}

Error ImageLoaderBMP::load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	// Offsets in the header count from the start of the bitmap, which is where the file stands (an
	// image resource file holds a header in front of it).
	const uint64_t base = f->get_position();
	const uint64_t length = f->get_length();
	const uint64_t available = length > base ? length - base : 0;
	if (available <= BITMAP_FILE_HEADER_SIZE + BITMAP_INFO_HEADER_MIN_SIZE) {
		return ERR_INVALID_DATA;
	}
	bmp_header_s header;
	header.bmp_file_header.bmp_signature = f->get_16();
	if (header.bmp_file_header.bmp_signature != BITMAP_SIGNATURE) {
		return ERR_INVALID_DATA;
	}
	header.bmp_file_header.bmp_file_size = f->get_32();
	header.bmp_file_header.bmp_file_padding = f->get_32();
	header.bmp_file_header.bmp_file_offset = f->get_32();

	bmp_header_s::bmp_info_header_s &info = header.bmp_info_header;
	info.bmp_header_size = f->get_32();
	ERR_FAIL_COND_V_MSG(info.bmp_header_size < BITMAP_INFO_HEADER_MIN_SIZE, ERR_FILE_CORRUPT, vformat("Couldn't parse the BMP info header. The file is likely corrupt: %s", f->get_path()));
	info.bmp_width = f->get_32();
	info.bmp_height = f->get_32();
	info.bmp_planes = f->get_16();
	ERR_FAIL_COND_V_MSG(info.bmp_planes != 1, ERR_FILE_CORRUPT, vformat("Couldn't parse the BMP planes. The file is likely corrupt: %s", f->get_path()));
	info.bmp_bit_count = f->get_16();
	info.bmp_compression = f->get_32();
	info.bmp_size_image = f->get_32();
	info.bmp_pixels_per_meter_x = f->get_32();
	info.bmp_pixels_per_meter_y = f->get_32();
	info.bmp_colors_used = f->get_32();
	info.bmp_important_colors = f->get_32();

	switch (info.bmp_compression) {
		case BI_RLE8:
		case BI_RLE4:
		case BI_CMYKRLE8:
		case BI_CMYKRLE4:
			ERR_FAIL_V_MSG(ERR_UNAVAILABLE, vformat("RLE compressed BMP files are not yet supported: %s", f->get_path()));
		case BI_BITFIELDS: {
			bmp_bitfield_s &bits = header.bmp_bitfield;
			// Only the low 16 bits of each mask count. With a 40-byte info header the fourth mask is simply
			// the next four bytes of the file, as stored images expect.
			bits.red_mask = uint16_t(f->get_32());
			bits.green_mask = uint16_t(f->get_32());
			bits.blue_mask = uint16_t(f->get_32());
			bits.alpha_mask = uint16_t(f->get_32());
			bits.red_mask_width = count_bits(bits.red_mask);
			bits.green_mask_width = count_bits(bits.green_mask);
			bits.blue_mask_width = count_bits(bits.blue_mask);
			bits.alpha_mask_width = count_bits(bits.alpha_mask);
			// The fields are taken to lie from the top in the order alpha, red, green, blue.
			bits.alpha_offset = bits.red_mask_width + bits.green_mask_width + bits.blue_mask_width;
			bits.red_offset = bits.green_mask_width + bits.blue_mask_width;
			bits.green_offset = bits.blue_mask_width;
			bits.red_max = uint8_t(~(0xff << bits.red_mask_width));
			bits.green_max = uint8_t(~(0xff << bits.green_mask_width));
			bits.blue_max = uint8_t(~(0xff << bits.blue_mask_width));
		} break;
		default:
			break;
	}
	switch (info.bmp_bit_count) {
		case 1:
		case 2:
		case 4:
		case 8:
		case 16:
		case 24:
		case 32:
			break;
		default:
			ERR_FAIL_V_MSG(ERR_UNAVAILABLE, vformat("Unsupported BMP bit depth %d: %s", info.bmp_bit_count, f->get_path()));
	}

	// At most 256 entries of 4 bytes; bytes the file lacks stay 0.
	uint8_t color_table[256 * 4] = {};
	const uint32_t color_table_size = info.bmp_bit_count <= 8 ? (1u << info.bmp_bit_count) : 0;
	if (color_table_size > 0) {
		f->seek(base + BITMAP_FILE_HEADER_SIZE + info.bmp_header_size);
		f->get_buffer(color_table, color_table_size * 4);
	}

	// The pixel area is what the header's file size leaves after the offset, no more than the file holds.
	const uint32_t offset = header.bmp_file_header.bmp_file_offset;
	ERR_FAIL_COND_V(header.bmp_file_header.bmp_file_size < offset, ERR_FILE_CORRUPT);
	const uint64_t claimed = header.bmp_file_header.bmp_file_size - offset;
	const uint64_t present = available > offset ? available - offset : 0;
	const uint64_t pixel_area = MIN(claimed, present);
	if (pixel_area == 0) {
		return FAILED;
	}
	Vector<uint8_t> bmp_buffer;
	const Error err = bmp_buffer.resize(pixel_area);
	if (err != OK) {
		return err;
	}
	f->seek(base + offset);
	const int64_t read = f->get_buffer(bmp_buffer.ptrw(), pixel_area);
	const uint64_t got = read > 0 ? MIN(uint64_t(read), pixel_area) : 0;
	return convert_to_image(p_image, bmp_buffer.ptr(), got, color_table_size ? color_table : nullptr, color_table_size, header);
}

void ImageLoaderBMP::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("bmp");
}

Ref<Image> _bmp_mem_loader_func(const uint8_t *p_bmp, int p_size) {
	Ref<FileAccessMemory> memfile;
	memfile.instantiate();
	const Error open_memfile_error = p_size < 0 ? ERR_INVALID_PARAMETER : memfile->open_custom(p_bmp, p_size);
	ERR_FAIL_COND_V_MSG(open_memfile_error, Ref<Image>(), "Could not create memfile for BMP image buffer.");

	Ref<Image> img;
	img.instantiate();
	Ref<ImageLoaderBMP> loader;
	loader.instantiate();
	const Error load_error = loader->load_image(img, memfile, ImageFormatLoader::FLAG_NONE, 1.0f);
	ERR_FAIL_COND_V_MSG(load_error, Ref<Image>(), "Failed to load BMP image.");
	return img;
}

ImageLoaderBMP::ImageLoaderBMP() {
	Image::_bmp_mem_loader_func = _bmp_mem_loader_func;
}
