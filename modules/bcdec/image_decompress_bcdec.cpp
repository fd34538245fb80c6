#include "modules/bcdec/image_decompress_bcdec.h"

#include "core/io/image.h"
#include "core/io/image_block_levels.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "modules/bcdec/bc_block_decoder.h"

namespace {

void decode_bc6h_signed(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	bc_block::decode_bc6h(p_src, p_dst, p_pitch, true);
}

void decode_bc6h_unsigned(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch) {
	bc_block::decode_bc6h(p_src, p_dst, p_pitch, false);
}

bool levels_for_format(Image::Format p_format, ImageBlockLevels &r_levels) {
	switch (p_format) {
		case Image::FORMAT_DXT1:
			r_levels = { Image::FORMAT_RGBA8, 4, 8, bc_block::decode_bc1 };
			return true;
		case Image::FORMAT_DXT3:
			r_levels = { Image::FORMAT_RGBA8, 4, 16, bc_block::decode_bc2 };
			return true;
		case Image::FORMAT_DXT5:
		case Image::FORMAT_DXT5_RA_AS_RG:
			r_levels = { Image::FORMAT_RGBA8, 4, 16, bc_block::decode_bc3 };
			return true;
		case Image::FORMAT_RGTC_R:
			r_levels = { Image::FORMAT_R8, 1, 8, bc_block::decode_bc4 };
			return true;
		case Image::FORMAT_RGTC_RG:
			r_levels = { Image::FORMAT_RG8, 2, 16, bc_block::decode_bc5 };
			return true;
		case Image::FORMAT_BPTC_RGBA:
			r_levels = { Image::FORMAT_RGBA8, 4, 16, bc_block::decode_bc7 };
			return true;
		case Image::FORMAT_BPTC_RGBF:
			r_levels = { Image::FORMAT_RGBH, 6, 16, decode_bc6h_signed };
			return true;
		case Image::FORMAT_BPTC_RGBFU:
			r_levels = { Image::FORMAT_RGBH, 6, 16, decode_bc6h_unsigned };
			return true;
		default:
			return false;
	}
}

} // namespace

void image_decompress_bcdec(Image *p_image) {
	const uint64_t start = OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() : 0;
	const Image::Format source_format = p_image->get_format();
	const int width = (p_image->get_width() + 3) & ~3;
	const int height = (p_image->get_height() + 3) & ~3;
	if (width != p_image->get_width() || height != p_image->get_height()) {
		print_verbose(vformat("Compressed image's dimensions are not multiples of 4 (%dx%d), aligning to (%dx%d)", p_image->get_width(), p_image->get_height(), width, height));
	}
	ImageBlockLevels levels;
	if (!levels_for_format(source_format, levels)) {
		ERR_FAIL_MSG("bcdec: Can't decompress unknown format: " + Image::get_format_name(source_format) + ".");
	}
	const int mipmap_count = p_image->get_mipmap_count();
	const Vector<uint8_t> pixels = levels.decode_levels(*p_image, width, height, mipmap_count);
	ERR_FAIL_COND(pixels.is_empty());
	p_image->set_data(width, height, p_image->has_mipmaps(), levels.output_format, pixels);
	if (source_format == Image::FORMAT_DXT5_RA_AS_RG) {
		p_image->convert_ra_rgba8_to_rg();
	}
	if (OS::get_singleton()) {
		print_verbose(vformat("bcdec: Decompression of a %dx%d %s image with %d mipmaps took %d ms.", p_image->get_width(), p_image->get_height(), Image::get_format_name(source_format), mipmap_count, OS::get_singleton()->get_ticks_msec() - start));
	}
}
