#include "modules/etcpak/image_decompress_etcpak.h"

#include "core/io/image.h"
#include "core/io/image_block_levels.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "modules/etcpak/etc_block_decoder.h"

namespace {

bool decoder_for_format(Image::Format p_format, ImageBlockLevels::DecodeBlock &r_decode, int &r_block_bytes) {
	switch (p_format) {
		case Image::FORMAT_ETC:
		case Image::FORMAT_ETC2_RGB8:
			r_decode = etc_block::decode_rgb;
			r_block_bytes = 8;
			return true;
		case Image::FORMAT_ETC2_R11:
			r_decode = etc_block::decode_r11;
			r_block_bytes = 8;
			return true;
		case Image::FORMAT_ETC2_RG11:
			r_decode = etc_block::decode_rg11;
			r_block_bytes = 16;
			return true;
		case Image::FORMAT_ETC2_RGBA8:
		case Image::FORMAT_ETC2_RA_AS_RG:
			r_decode = etc_block::decode_rgba;
			r_block_bytes = 16;
			return true;
		default:
			return false;
	}
}

} // namespace

void _decompress_etc(Image *p_image) {
	const uint64_t start = OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() : 0;
	const Image::Format source_format = p_image->get_format();
	const int width = (p_image->get_width() + 3) & ~3;
	const int height = (p_image->get_height() + 3) & ~3;
	if (width != p_image->get_width() || height != p_image->get_height()) {
		print_verbose(vformat("Compressed image (%s) has dimensions are not multiples of 4 (%dx%d), aligning to (%dx%d)", p_image->get_path(), p_image->get_width(), p_image->get_height(), width, height));
	}
	ImageBlockLevels levels;
	if (!decoder_for_format(source_format, levels.decode, levels.block_bytes)) {
		ERR_FAIL_MSG(vformat("etcpak: Can't decompress image %s with an unknown format: %s.", p_image->get_path(), Image::get_format_name(source_format)));
	}
	const int mipmap_count = p_image->get_mipmap_count();
	const Vector<uint8_t> pixels = levels.decode_levels(*p_image, width, height, mipmap_count);
	ERR_FAIL_COND(pixels.is_empty());
	p_image->set_data(width, height, p_image->has_mipmaps(), Image::FORMAT_RGBA8, pixels);
	if (source_format == Image::FORMAT_ETC2_RA_AS_RG) {
		p_image->convert_ra_rgba8_to_rg();
	}
	if (OS::get_singleton()) {
		print_verbose(vformat("etcpak: Decompression of %dx%d %s image %s with %d mipmaps took %d ms.", p_image->get_width(), p_image->get_height(), Image::get_format_name(source_format), p_image->get_path(), mipmap_count, OS::get_singleton()->get_ticks_msec() - start));
	}
}
