#pragma once

// The unpacker of the engine's Basis Universal packs (a little-endian 32-bit kind, 0 to 5, then a
// ".basis" file). It reads the kind, picks the block format the renderer would take it in from the
// texture-compression families the rendering server supports, and refuses the pack: this build carries
// no Basis Universal transcoder, so the payload is never decoded and no image is made from it.

#include "core/io/image.h"

// The texture-compression families a renderer can report, as bits.
enum BasisFeature {
	BASIS_FEATURE_BPTC = 1 << 0,
	BASIS_FEATURE_ASTC = 1 << 1,
	BASIS_FEATURE_RGTC = 1 << 2,
	BASIS_FEATURE_S3TC = 1 << 3,
	BASIS_FEATURE_ETC2 = 1 << 4,
};

// The image format a pack of p_kind (at most 5) is delivered in, given the supported families.
Image::Format basis_universal_target_format(uint32_t p_kind, uint32_t p_features);

Ref<Image> basis_universal_unpacker_ptr(const uint8_t *p_data, int p_size);
Ref<Image> basis_universal_unpacker(const Vector<uint8_t> &p_buffer);
