#include "modules/astcenc/image_decompress_astcenc.h"

#include "core/io/image.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

#include <astcenc.h>

namespace {

struct AstcShape {
	astcenc_profile profile;
	unsigned int block;
	Image::Format output;
	astcenc_type pixel_type;
};

bool shape_for_format(Image::Format p_format, AstcShape &r_shape) {
	switch (p_format) {
		case Image::FORMAT_ASTC_4x4:
			r_shape = { ASTCENC_PRF_LDR, 4, Image::FORMAT_RGBA8, ASTCENC_TYPE_U8 };
			return true;
		case Image::FORMAT_ASTC_4x4_HDR:
			r_shape = { ASTCENC_PRF_HDR, 4, Image::FORMAT_RGBAH, ASTCENC_TYPE_F16 };
			return true;
		case Image::FORMAT_ASTC_8x8:
			r_shape = { ASTCENC_PRF_LDR, 8, Image::FORMAT_RGBA8, ASTCENC_TYPE_U8 };
			return true;
		case Image::FORMAT_ASTC_8x8_HDR:
			r_shape = { ASTCENC_PRF_HDR, 8, Image::FORMAT_RGBAH, ASTCENC_TYPE_F16 };
			return true;
		default:
			return false;
	}
}

// Frees the library context on every way out of the call.
struct ContextOwner {
	astcenc_context *context = nullptr;
	~ContextOwner() {
		if (context) {
			astcenc_context_free(context);
		}
	}
};

} // namespace

void _decompress_astc(Image *p_image) {
	const uint64_t start = OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() : 0;
	const Image::Format source_format = p_image->get_format();
	AstcShape shape;
	if (!shape_for_format(source_format, shape)) {
		ERR_FAIL_MSG(vformat("astcenc: Cannot decompress Image with a non-ASTC format: %s.", Image::get_format_name(source_format)));
	}
	astcenc_config config;
	astcenc_error status = astcenc_config_init(shape.profile, shape.block, shape.block, 1, ASTCENC_PRE_MEDIUM, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
	ERR_FAIL_COND_MSG(status != ASTCENC_SUCCESS, vformat("astcenc: Configuration initialization failed: %s.", astcenc_get_error_string(status)));
	ContextOwner owner;
	status = astcenc_context_alloc(&config, 1, &owner.context);
	ERR_FAIL_COND_MSG(status != ASTCENC_SUCCESS, vformat("astcenc: Context allocation failed: %s.", astcenc_get_error_string(status)));

	const int width = p_image->get_width();
	const int height = p_image->get_height();
	const bool mipmaps = p_image->has_mipmaps();
	Vector<uint8_t> output;
	// The buffer starts zeroed, so the levels after one that fails to decode are black, not stale memory.
	ERR_FAIL_COND(output.resize_zeroed(Image::get_image_data_size(width, height, shape.output, mipmaps)) != OK);
	const int levels = mipmaps ? Image::get_image_required_mipmaps(width, height, shape.output) : 0;
	const uint8_t *source = p_image->ptr();
	const int64_t source_size = p_image->get_data_size();
	uint8_t *destination = output.ptrw();
	for (int i = 0; i <= levels; i++) {
		const int64_t source_offset = Image::get_image_mipmap_offset(width, height, source_format, i);
		const int64_t source_end = i == levels ? source_size : Image::get_image_mipmap_offset(width, height, source_format, i + 1);
		int level_width = 0;
		int level_height = 0;
		const int64_t destination_offset = Image::get_image_mipmap_offset_and_dimensions(width, height, shape.output, i, level_width, level_height);
		ERR_FAIL_COND(destination_offset % 8 != 0);
		const bool level_outside_data = source_end > source_size || source_offset > source_end;
		ERR_FAIL_COND(level_outside_data);
		void *slice = destination + destination_offset;
		astcenc_image level_image = { (unsigned int)level_width, (unsigned int)level_height, 1, shape.pixel_type, &slice };
		const astcenc_swizzle swizzle = { ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A };
		status = astcenc_decompress_image(owner.context, source + source_offset, size_t(source_end - source_offset), &level_image, &swizzle, 0);
		if (status != ASTCENC_SUCCESS) {
			ERR_PRINT(vformat("astcenc: ASTC decompression failed: %s.", astcenc_get_error_string(status)));
			break;
		}
		astcenc_decompress_reset(owner.context);
	}
	p_image->set_data(width, height, mipmaps, shape.output, output);
	print_verbose(vformat("astcenc: Decompression took %d ms.", OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() - start : 0));
}
