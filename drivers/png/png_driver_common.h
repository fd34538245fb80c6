#pragma once

// The PNG reader and writer shared by the PNG image loader, the "PNG " lossless pack and the PNG saver.
// libpng's simplified API does the decoding and encoding; these functions choose the image formats on
// both sides and size the buffers.

#include "core/io/image.h"

namespace PNGDriverCommon {

// Decodes one PNG file held in memory into p_image: every file arrives as 8-bit grey, grey with alpha,
// RGB or RGBA, without mipmaps. 16-bit files are taken as sRGB unless p_force_linear is set.
Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image);

// Encodes the base level of p_image as a PNG file appended after what p_buffer already holds.
Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &p_buffer);

} // namespace PNGDriverCommon
