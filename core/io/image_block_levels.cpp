#include "core/io/image_block_levels.h"

#include "core/error/error_macros.h"

#include <cstring>

Vector<uint8_t> ImageBlockLevels::decode_levels(const Image &p_image, int p_width, int p_height, int p_levels) const {
	const Image::Format source_format = p_image.get_format();
	Vector<uint8_t> output;
	const int64_t output_size = Image::get_image_data_size(p_width, p_height, output_format, p_image.has_mipmaps());
	ERR_FAIL_COND_V(output.resize_zeroed(output_size) != OK, Vector<uint8_t>());
	const uint8_t *source = p_image.ptr();
	const int64_t source_size = p_image.get_data_size();
	uint8_t *destination = output.ptrw();
	for (int level = 0; level <= p_levels; level++) {
		int width = 0;
		int height = 0;
		int64_t source_offset = Image::get_image_mipmap_offset_and_dimensions(p_image.get_width(), p_image.get_height(), source_format, level, width, height);
		int level_width = 0;
		int level_height = 0;
		const int64_t level_offset = Image::get_image_mipmap_offset_and_dimensions(p_width, p_height, output_format, level, level_width, level_height);
		const int64_t blocks_x = (int64_t(width) + 3) / 4;
		const int64_t blocks_y = (int64_t(height) + 3) / 4;
		ERR_FAIL_COND_V_MSG(source_offset + blocks_x * blocks_y * block_bytes > source_size, Vector<uint8_t>(),
		        vformat("Compressed image data holds %d bytes, fewer than its level %d needs.", source_size, level));
		ERR_FAIL_COND_V(level_offset + int64_t(level_width) * level_height * output_pixel_bytes > output_size, Vector<uint8_t>());
		const int64_t pitch = int64_t(level_width) * output_pixel_bytes;
		uint8_t *level_pixels = destination + level_offset;
		for (int64_t by = 0; by < blocks_y; by++) {
			for (int64_t bx = 0; bx < blocks_x; bx++) {
				const uint8_t *block = source + source_offset;
				source_offset += block_bytes;
				const int inside_x = int(CLAMP(int64_t(level_width) - bx * 4, int64_t(0), int64_t(4)));
				const int inside_y = int(CLAMP(int64_t(level_height) - by * 4, int64_t(0), int64_t(4)));
				if (inside_x == 0 || inside_y == 0) {
					continue;
				}
				uint8_t *corner = level_pixels + by * 4 * pitch + bx * 4 * output_pixel_bytes;
				if (inside_x == 4 && inside_y == 4) {
					decode(block, corner, pitch);
					continue;
				}
				uint8_t scratch[4 * 4 * 16];
				const int64_t scratch_pitch = 4 * output_pixel_bytes;
				decode(block, scratch, scratch_pitch);
				for (int y = 0; y < inside_y; y++) {
					memcpy(corner + y * pitch, scratch + y * scratch_pitch, size_t(inside_x) * output_pixel_bytes);
				}
			}
		}
	}
	return output;
}
