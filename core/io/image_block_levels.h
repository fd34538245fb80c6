#pragma once

// The level walk shared by the block decoders of the codec modules: every level of a block-compressed
// image is cut into 4 × 4 blocks, read in order, and each block is decoded by the format's function into
// an uncompressed buffer of the output format laid out for the image's dimensions rounded up to
// multiples of 4. Blocks wholly inside a destination level are decoded in place; blocks that reach past
// its right or bottom edge go through a scratch block and only their inside part is copied.
//
// The source levels are read with the image's own dimensions: a level of the rounded-up layout can hold
// more blocks than the stored level (a 9 × 9 image stores a 4 × 4 second level, the 12 × 12 layout has a
// 6 × 6 one), and reading by the rounded-up layout would run past the stored bytes. Each stored level is
// placed at the top left of its destination level, which is never smaller.

#include "core/io/image.h"

struct ImageBlockLevels {
	// Reads one block and writes its 4 × 4 pixels with rows p_pitch bytes apart.
	typedef void (*DecodeBlock)(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);

	Image::Format output_format = Image::FORMAT_RGBA8;
	int output_pixel_bytes = 4;
	int block_bytes = 8;
	DecodeBlock decode = nullptr;

	// Decodes levels 0 to p_levels of p_image into a buffer laid out for p_width × p_height (the image's
	// dimensions rounded up to multiples of 4) in the output format with the image's mipmap flag. Bytes
	// no stored block covers stay zero. Returns an empty buffer, with a report, when the image's bytes are
	// fewer than its layout needs.
	Vector<uint8_t> decode_levels(const Image &p_image, int p_width, int p_height, int p_levels) const;
};
