#pragma once

// Decoders of single 4 × 4 blocks of the S3TC, RGTC and BPTC families. Each reads one block (8 bytes for
// BC1 and BC4, 16 for the others) and writes its 16 pixels into a destination grid whose rows are
// p_pitch bytes apart: RGBA8 for BC1, BC2, BC3 and BC7, one byte per pixel for BC4, two for BC5 and three
// half floats (6 bytes) for BC6H. Every bit pattern decodes to something: reserved BC6H and BC7 modes
// give black (transparent black for BC7), as the formats define, so any block bytes are safe input.

#include <cstdint>

namespace bc_block {

void decode_bc1(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);
void decode_bc2(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);
void decode_bc3(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);
void decode_bc4(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);
void decode_bc5(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);
void decode_bc6h(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch, bool p_signed);
void decode_bc7(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pitch);

} // namespace bc_block
