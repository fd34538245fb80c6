#pragma once

class Image;

// Replaces a BC1–BC7 image by its decoded pixels (RGBA8, R8, RG8 or half-float RGB by format), its
// dimensions rounded up to multiples of 4. An image of another format is reported and left unchanged.
void image_decompress_bcdec(Image *p_image);
