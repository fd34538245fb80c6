#pragma once

class Image;

// Replaces an ETC1, ETC2 or EAC image by its decoded RGBA8 pixels, its dimensions rounded up to
// multiples of 4. Other formats (the signed EAC and the punch-through alpha forms among them) are
// reported and left unchanged.
void _decompress_etc(Image *p_image);
