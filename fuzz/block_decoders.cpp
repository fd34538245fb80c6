// Feeds arbitrary blocks to the block decoders through Image::decompress: a header of format choice,
// width, height and mipmap flag, then the block bytes, repeated to fill the image. Every decoded image
// has exactly the size and format its source asks for, and every block decoded alone writes inside its
// 4 × 4 pixels (an exact-size buffer, so a write past it is caught).

#include "core/io/image.h"
#include "fuzz/fuzz_support.h"
#include "modules/astcenc/register_types.h"
#include "modules/bcdec/bc_block_decoder.h"
#include "modules/bcdec/register_types.h"
#include "modules/etcpak/etc_block_decoder.h"
#include "modules/etcpak/register_types.h"

#include <vector>

namespace {

struct Decoded {
	Image::Format source;
	Image::Format output;
	bool aligned; // dimensions rounded up to whole 4 × 4 blocks
};

const Decoded FORMATS[] = {
	{ Image::FORMAT_DXT1, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_DXT3, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_DXT5, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_RGTC_R, Image::FORMAT_R8, true },
	{ Image::FORMAT_RGTC_RG, Image::FORMAT_RG8, true },
	{ Image::FORMAT_BPTC_RGBA, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_BPTC_RGBF, Image::FORMAT_RGBH, true },
	{ Image::FORMAT_BPTC_RGBFU, Image::FORMAT_RGBH, true },
	{ Image::FORMAT_DXT5_RA_AS_RG, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_ETC, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_ETC2_R11, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_ETC2_RG11, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_ETC2_RGB8, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_ETC2_RGBA8, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_ETC2_RA_AS_RG, Image::FORMAT_RGBA8, true },
	{ Image::FORMAT_ASTC_4x4, Image::FORMAT_RGBA8, false },
	{ Image::FORMAT_ASTC_4x4_HDR, Image::FORMAT_RGBAH, false },
	{ Image::FORMAT_ASTC_8x8, Image::FORMAT_RGBA8, false },
	{ Image::FORMAT_ASTC_8x8_HDR, Image::FORMAT_RGBAH, false },
};

void check_single_blocks(const uint8_t *p_block) {
	typedef void (*Decode)(const uint8_t *, uint8_t *, int64_t);
	const struct {
		Decode decode;
		int pixel_bytes;
	} decoders[] = {
		{ bc_block::decode_bc1, 4 },
		{ bc_block::decode_bc2, 4 },
		{ bc_block::decode_bc3, 4 },
		{ bc_block::decode_bc4, 1 },
		{ bc_block::decode_bc5, 2 },
		{ bc_block::decode_bc7, 4 },
		{ etc_block::decode_rgb, 4 },
		{ etc_block::decode_rgba, 4 },
		{ etc_block::decode_r11, 4 },
		{ etc_block::decode_rg11, 4 },
	};
	for (const auto &d : decoders) {
		std::vector<uint8_t> pixels(16 * d.pixel_bytes);
		d.decode(p_block, pixels.data(), 4 * d.pixel_bytes);
	}
	for (const bool is_signed : { false, true }) {
		std::vector<uint8_t> pixels(16 * 6);
		bc_block::decode_bc6h(p_block, pixels.data(), 4 * 6, is_signed);
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	Variant::register_types();
	initialize_astcenc_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	initialize_bcdec_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	initialize_etcpak_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	atexit([]() {
		ObjectDB::cleanup();
		ClassDB::cleanup();
		Variant::unregister_types();
		StringName::cleanup();
	});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4 + 16 || size > 1 << 14) {
		return 0;
	}
	const Decoded &shape = FORMATS[data[0] % (sizeof(FORMATS) / sizeof(FORMATS[0]))];
	const int width = 1 + data[1] % 64;
	const int height = 1 + data[2] % 64;
	const bool mipmaps = data[3] & 1;
	const uint8_t *blocks = data + 4;
	const size_t block_bytes = size - 4;
	check_single_blocks(blocks);

	Vector<uint8_t> bytes;
	bytes.resize(Image::get_image_data_size(width, height, shape.source, mipmaps));
	for (int64_t i = 0; i < bytes.size(); i++) {
		bytes.ptrw()[i] = blocks[size_t(i) % block_bytes];
	}
	const Ref<Image> image = Image::create_from_data(width, height, mipmaps, shape.source, bytes);
	if (image->is_empty() || image->decompress() != OK) {
		__builtin_trap();
	}
	if (!shape.aligned && image->get_format() == shape.source) {
		// ASTC refuses a layout with a level that does not start on an 8-byte boundary; nothing else.
		bool misaligned = false;
		const int levels = mipmaps ? Image::get_image_required_mipmaps(width, height, shape.output) : 0;
		for (int level = 0; level <= levels; level++) {
			misaligned |= Image::get_image_mipmap_offset(width, height, shape.output, level) % 8 != 0;
		}
		if (!misaligned || image->get_data() != bytes) {
			__builtin_trap();
		}
		return 0;
	}
	const int out_width = shape.aligned ? (width + 3) & ~3 : width;
	const int out_height = shape.aligned ? (height + 3) & ~3 : height;
	if (image->get_format() != shape.output || image->get_width() != out_width || image->get_height() != out_height || image->has_mipmaps() != mipmaps) {
		__builtin_trap();
	}
	if (image->get_data_size() != Image::get_image_data_size(out_width, out_height, shape.output, mipmaps)) {
		__builtin_trap();
	}
	return 0;
}
