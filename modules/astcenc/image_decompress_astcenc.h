#pragma once

class Image;

// Replaces an ASTC 4×4 or 8×8 image by its decoded pixels through the astcenc library: RGBA8 for the
// low-dynamic-range formats, half-float RGBA for the HDR ones. Other formats are reported and left
// unchanged.
void _decompress_astc(Image *p_image);
