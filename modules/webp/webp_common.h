#pragma once

// WebP packing and unpacking through libwebp. A WebP pack is a complete WebP file exactly as the encoder
// wrote it ("RIFF", a length, "WEBP", then the chunks), with no header of the engine's own. The encoder's
// method and the lossless effort are read from the project settings on every pack.

#include "core/io/image.h"

namespace WebPCommon {

// Quality 0..1, scaled to the encoder's 0..100.
Vector<uint8_t> _webp_lossy_pack(const Ref<Image> &p_image, float p_quality);
Vector<uint8_t> _webp_lossless_pack(const Ref<Image> &p_image);
// Quality 0..100 (lossy) or effort 0..100 (lossless). Encodes the base level of a duplicate, as RGBA8
// when it has any alpha and RGB8 otherwise.
Vector<uint8_t> _webp_packer(const Ref<Image> &p_image, float p_quality, bool p_lossless);
Ref<Image> _webp_unpack(const Vector<uint8_t> &p_buffer);
Error webp_load_image_from_buffer(Image *p_image, const uint8_t *p_buffer, int p_buffer_len);

} // namespace WebPCommon
