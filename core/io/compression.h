#pragma once

// Compression: the engine's one entry point for compressing and decompressing byte buffers, in five
// modes over zlib, zstd, FastLZ and the brotli decoder. Every call makes and frees its own library
// context, so calls run in parallel on any thread. The tuning values are written once at start-up
// from the project settings.

#include "core/templates/vector.h"
#include "core/typedefs.h"

class Compression {
public:
	enum Mode : int32_t {
		MODE_FASTLZ,
		MODE_DEFLATE,
		MODE_ZSTD,
		MODE_GZIP,
		MODE_BROTLI,
	};

	static inline int zlib_level = -1;
	static inline int gzip_level = -1;
	static inline int zstd_level = 3;
	static inline bool zstd_long_distance_matching = false;
	static inline int zstd_window_log_size = 27;
	// The growth step of decompress_dynamic.
	static inline int gzip_chunk = 16384;

	// Bytes written to p_dst, which holds at least get_max_compressed_buffer_size bytes; -1 on failure.
	static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Bytes written to p_dst, whose capacity holds the whole decompressed data; -1 for data that does
	// not decompress (damaged, of another mode, or larger than the capacity).
	static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// For data whose decompressed size is not known: grows p_dst_vect in steps of gzip_chunk. 0 on
	// success; -1 for a mode it cannot do or a failed start, -2 a stream error, -3 damaged data or an
	// empty source, -4 out of memory, -5 more than p_max_dst_size bytes (-1: no limit) or an input
	// that ends early. Every failure leaves the vector empty.
	static int decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
};
