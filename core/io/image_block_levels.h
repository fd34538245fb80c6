#pragma once

// The level walk shared by the block decoders of the codec modules: every level of a block-compressed
// image is cut into 4 × 4 blocks, read in order, and each block is decoded by the format's function into
// an uncompressed buffer of the output format with the image's mipmap layout. Blocks wholly inside a
// level are decoded in place; blocks that reach past a level's right or bottom edge (levels smaller
// than, or not a multiple of, 4) go through a scratch block and only their inside part is copied.

#include "core/io/image.h"

struct ImageBlockLevels {
	// Reads one block and writes its 4 × 4 pixels with rows p_pitch bytes apart.
	typedef void (*DecodeBlock)(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);

	Image::Format output_format = Image::FORMAT_RGBA8;
	int output_pixel_bytes = 4;
	int block_bytes = 8;
	DecodeBlock decode = nullptr;

	// Decodes levels 0 to p_levels of p_image, whose source layout is read with the (4-aligned) width and
	// height given, into a buffer laid out for those dimensions in the output format with the image's
	// mipmap flag. Levels past p_levels stay zero. Returns an empty buffer, with a report, when the
	// image's bytes are fewer than the layout needs.
	Vector<uint8_t> decode_levels(const Image &p_image, int p_width, int p_height, int p_levels) const;
};
