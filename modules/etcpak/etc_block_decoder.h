#pragma once

// Decoders of single 4 × 4 blocks of ETC1, ETC2 and EAC, each writing 16 RGBA8 pixels into a grid whose
// rows are p_pitch bytes apart. Blocks are big-endian 64-bit words; ETC1 data decodes the same through
// the ETC2 colour decoder, as ETC2 gives meaning only to the endpoint overflows ETC1 leaves undefined.

#include <cstdint>

namespace etc_block {

// ETC1 / ETC2 colour (8 bytes) → RGB, alpha 255.
void decode_rgb(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);
// EAC alpha (8 bytes) then ETC2 colour (8 bytes) → RGBA.
void decode_rgba(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);
// Unsigned EAC R11 (8 bytes) → red, green and blue 0, alpha 255.
void decode_r11(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);
// Two unsigned EAC R11 blocks (16 bytes) → red and green, blue 0, alpha 255.
void decode_rg11(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);

} // namespace etc_block
