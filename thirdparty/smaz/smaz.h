#pragma once

// Decoder of smaz, a compressor for short texts: each input byte either names one of 254 common
// fragments of English and markup or starts a run of bytes copied as they are. Translation tables
// keep some of their texts in this form. Only decoding is needed; nothing compresses at run time.
//
// The decoder trusts nothing about its input: a stream that ends inside a copied run and a result
// that would not fit the output are both reported, and nothing is read or written out of bounds.

#include <cstdint>

enum SmazResult {
	SMAZ_OK,
	// The input ends inside an escape: a 254 without its byte, a 255 without its count or with
	// fewer bytes than the count announces.
	SMAZ_ERR_INPUT_TRUNCATED,
	// The next fragment or run would pass the output's capacity.
	SMAZ_ERR_OUTPUT_FULL,
	// A negative size, a null buffer with a non-zero size, or no place for the written count.
	SMAZ_ERR_INVALID_ARGUMENT,
};

// Decodes p_in_size bytes of p_in into p_out, writing at most p_out_capacity bytes and no terminator.
// *r_written receives the number of bytes written, also on failure: the output then holds every
// whole fragment and run decoded before the one that failed, and nothing of that one.
SmazResult smaz_decompress(const uint8_t *p_in, int64_t p_in_size, uint8_t *p_out, int64_t p_out_capacity, int64_t *r_written);
