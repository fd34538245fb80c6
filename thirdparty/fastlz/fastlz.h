#pragma once

// FastLZ, a byte-oriented LZ77 format, in its two levels. A stream is a sequence of instructions:
// a literal run (a control byte 000nnnnn and n + 1 bytes copied as they are) or a match (a control
// byte whose top three bits hold the length code and low five bits the top of the distance, then
// the rest of the length and the distance's low byte). Level 1 reaches back 8,192 bytes and matches
// at most 264 bytes per instruction; level 2 reaches back 73,727 bytes through an extra 16-bit
// distance and codes any length. The top three bits of the first byte tell the level (0 or 1); the
// first instruction is always a literal run.
//
// The compressor needs an input of at least 16 bytes to be read by other decoders; this one reads
// any size it wrote. The decoder trusts nothing about its input: every read and copy is checked, and
// a stream it cannot decode in full gives 0.

#include <cstdint>

// The output needs at least 66 bytes and 5% more than the input. Level 1 below 64 KiB, level 2 above.
int fastlz_compress(const void *p_input, int p_length, void *r_output);
// p_level is 1 or 2; any other level compresses nothing and gives 0.
int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *r_output);
// The number of bytes decoded into the output, at most p_maxout; 0 for a stream that is damaged,
// of an unknown level, or that would not fit.
int fastlz_decompress(const void *p_input, int p_length, void *r_output, int p_maxout);
