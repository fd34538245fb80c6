#pragma once

// The ".bmp" image format loader, a parser of its own: uncompressed Windows bitmaps of 1, 2, 4, 8, 16, 24
// and 32 bits per pixel, palettes and 16-bit bit fields, rows stored bottom-up and padded to 4 bytes,
// always loaded as FORMAT_RGBA8. Run-length files are refused. Constructing the loader fills the BMP
// memory loader slot of Image; the slot stays filled after the module goes.
//
// Every size taken from the header is computed in 64 bits and checked against the bytes present in the
// file before anything is allocated.

#include "core/io/image_loader.h"

class ImageLoaderBMP : public ImageFormatLoader {
public:
	static constexpr uint16_t BITMAP_SIGNATURE = 0x4d42;
	static constexpr uint32_t BITMAP_FILE_HEADER_SIZE = 14;
	static constexpr uint32_t BITMAP_INFO_HEADER_MIN_SIZE = 40;

	enum bmp_compression_s : uint32_t {
		BI_RGB = 0,
		BI_RLE8 = 1,
		BI_RLE4 = 2,
		BI_BITFIELDS = 3,
		BI_CMYKRLE8 = 12,
		BI_CMYKRLE4 = 13,
	};

	struct bmp_bitfield_s {
		uint16_t alpha_mask = 0x8000;
		uint16_t red_mask = 0x7c00;
		uint16_t green_mask = 0x03e0;
		uint16_t blue_mask = 0x001f;
		uint8_t alpha_mask_width = 1;
		uint8_t red_mask_width = 5;
		uint8_t green_mask_width = 5;
		uint8_t blue_mask_width = 5;
		uint8_t alpha_offset = 15;
		uint8_t red_offset = 10;
		uint8_t green_offset = 5;
		// 32, not 31: plain 16-bit files bring full 5-bit channels to 247, as stored images expect.
		uint8_t red_max = 32;
		uint8_t green_max = 32;
		uint8_t blue_max = 32;
	};

	struct bmp_header_s {
		struct bmp_file_header_s {
			uint16_t bmp_signature = 0;
			uint32_t bmp_file_size = 0;
			uint32_t bmp_file_padding = 0;
			uint32_t bmp_file_offset = 0;
		} bmp_file_header;

		struct bmp_info_header_s {
			uint32_t bmp_header_size = 0;
			uint32_t bmp_width = 0;
			uint32_t bmp_height = 0;
			uint16_t bmp_planes = 0;
			uint16_t bmp_bit_count = 0;
			uint32_t bmp_compression = 0;
			uint32_t bmp_size_image = 0;
			uint32_t bmp_pixels_per_meter_x = 0;
			uint32_t bmp_pixels_per_meter_y = 0;
			uint32_t bmp_colors_used = 0;
			uint32_t bmp_important_colors = 0;
		} bmp_info_header;

		bmp_bitfield_s bmp_bitfield;
	};

	// p_buffer holds p_buffer_size pixel bytes; p_color_buffer holds 4 × p_color_table_size bytes.
	static Error convert_to_image(Ref<Image> p_image, const uint8_t *p_buffer, uint64_t p_buffer_size, const uint8_t *p_color_buffer, uint32_t p_color_table_size, const bmp_header_s &p_header);

	Error load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	ImageLoaderBMP();
};

Ref<Image> _bmp_mem_loader_func(const uint8_t *p_bmp, int p_size);
