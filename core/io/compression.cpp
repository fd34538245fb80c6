#include "core/io/compression.h"

#include "core/error/error_macros.h"
#include "core/io/zip_io.h"
#include "thirdparty/fastlz/fastlz.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <climits>

// FastLZ streams stand for at least this many bytes: shorter sources are padded with zeros.
static constexpr int FASTLZ_MIN_BLOCK = 16;

// A deflate stream through the engine's allocator, with the format's window: zlib's header and
// checksum for Deflate, the gzip header for Gzip.
static int compression_deflate_init(z_stream &r_strm, Compression::Mode p_mode, int p_level) {
	r_strm = {};
	r_strm.zalloc = zipio_alloc;
	r_strm.zfree = zipio_free;
	r_strm.opaque = Z_NULL;
	const int window_bits = p_mode == Compression::MODE_DEFLATE ? 15 : 15 + 16;
	return deflateInit2(&r_strm, p_level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
}

// zlib counts its buffers in 32 bits and FastLZ in a signed int; larger calls are refused rather
// than cut short.
static bool compression_fits_library(int64_t p_size, Compression::Mode p_mode) {
	if (p_size < 0) {
		return false;
	}
	if (p_mode == Compression::MODE_FASTLZ) {
		return p_size <= INT_MAX;
	}
	if (p_mode == Compression::MODE_DEFLATE || p_mode == Compression::MODE_GZIP) {
		return p_size <= UINT_MAX;
	}
	return true;
}

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(!compression_fits_library(p_src_size, p_mode), -1);
	switch (p_mode) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		} break;
		case MODE_FASTLZ: {
			if (p_src_size < FASTLZ_MIN_BLOCK) {
				uint8_t src[FASTLZ_MIN_BLOCK];
				memset(&src[p_src_size], 0, FASTLZ_MIN_BLOCK - p_src_size);
				if (p_src_size > 0) {
					memcpy(src, p_src, p_src_size);
				}
				return fastlz_compress(src, FASTLZ_MIN_BLOCK, p_dst);
			}
			return fastlz_compress(p_src, (int)p_src_size, p_dst);
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			z_stream strm;
			int err = compression_deflate_init(strm, p_mode, p_mode == MODE_DEFLATE ? zlib_level : gzip_level);
			if (err != Z_OK) {
				return -1;
			}

			const uLong aout = deflateBound(&strm, p_src_size);
			strm.avail_in = p_src_size;
			strm.avail_out = aout;
			strm.next_in = (Bytef *)p_src;
			strm.next_out = p_dst;
			err = deflate(&strm, Z_FINISH);
			const int64_t written = aout - strm.avail_out;
			deflateEnd(&strm);
			return err == Z_STREAM_END ? written : -1;
		} break;
		case MODE_ZSTD: {
			ZSTD_CCtx *cctx = ZSTD_createCCtx();
			ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, zstd_level);
			if (zstd_long_distance_matching) {
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, zstd_window_log_size);
			}
			// compress2 honours the parameters set on the context; the one-shot call with a level
			// would reset them.
			const size_t max_dst_size = ZSTD_compressBound(p_src_size);
			const size_t ret = ZSTD_compress2(cctx, p_dst, max_dst_size, p_src, p_src_size);
			ZSTD_freeCCtx(cctx);
			return ZSTD_isError(ret) ? -1 : (int64_t)ret;
		} break;
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		} break;
		case MODE_FASTLZ: {
			const int64_t ss = p_src_size + p_src_size * 6 / 100;
			return ss < 66 ? 66 : ss;
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			z_stream strm;
			const int err = compression_deflate_init(strm, p_mode, Z_DEFAULT_COMPRESSION);
			if (err != Z_OK) {
				return -1;
			}
			const int64_t aout = deflateBound(&strm, p_src_size);
			deflateEnd(&strm);
			return aout;
		} break;
		case MODE_ZSTD: {
			return ZSTD_compressBound(p_src_size);
		} break;
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(!compression_fits_library(p_src_size, p_mode) || !compression_fits_library(p_dst_max_size, p_mode), -1);
	switch (p_mode) {
		case MODE_BROTLI: {
			size_t ret_size = p_dst_max_size;
			const BrotliDecoderResult res = BrotliDecoderDecompress(p_src_size, p_src, &ret_size, p_dst);
			ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
			return ret_size;
		} break;
		case MODE_FASTLZ: {
			int ret_size;
			if (p_dst_max_size < FASTLZ_MIN_BLOCK) {
				uint8_t dst[FASTLZ_MIN_BLOCK];
				ret_size = fastlz_decompress(p_src, (int)p_src_size, dst, FASTLZ_MIN_BLOCK);
				// A padded stream decodes to exactly its 16 bytes.
				if (ret_size != FASTLZ_MIN_BLOCK) {
					return -1;
				}
				if (p_dst_max_size > 0) {
					memcpy(p_dst, dst, p_dst_max_size);
				}
				return p_dst_max_size;
			}
			ret_size = fastlz_decompress(p_src, (int)p_src_size, p_dst, (int)p_dst_max_size);
			// Every FastLZ stream of this format stands for at least 16 bytes: 0 is a damaged one.
			return ret_size > 0 ? ret_size : -1;
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;

			z_stream strm = {};
			strm.zalloc = zipio_alloc;
			strm.zfree = zipio_free;
			strm.opaque = Z_NULL;
			strm.avail_in = 0;
			strm.next_in = Z_NULL;
			int err = inflateInit2(&strm, window_bits);
			ERR_FAIL_COND_V(err != Z_OK, -1);

			strm.avail_in = p_src_size;
			strm.avail_out = p_dst_max_size;
			strm.next_in = (Bytef *)p_src;
			strm.next_out = p_dst;

			err = inflate(&strm, Z_FINISH);
			const int64_t total = strm.total_out;
			inflateEnd(&strm);
			ERR_FAIL_COND_V(err != Z_STREAM_END, -1);
			return total;
		} break;
		case MODE_ZSTD: {
			ZSTD_DCtx *dctx = ZSTD_createDCtx();
			if (zstd_long_distance_matching) {
				ZSTD_DCtx_setParameter(dctx, ZSTD_d_windowLogMax, zstd_window_log_size);
			}
			const size_t ret = ZSTD_decompressDCtx(dctx, p_dst, p_dst_max_size, p_src, p_src_size);
			ZSTD_freeDCtx(dctx);
			// The library's error codes are huge sizes: they are failures, not counts.
			return ZSTD_isError(ret) ? -1 : (int64_t)ret;
		} break;
	}
	ERR_FAIL_V(-1);
}

int Compression::decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	uint8_t *dst = nullptr;
	int64_t out_mark = 0;

	ERR_FAIL_NULL_V(p_dst_vect, -1);
	ERR_FAIL_COND_V(p_src_size <= 0, Z_DATA_ERROR);

	if (p_mode == MODE_BROTLI) {
		BrotliDecoderResult ret;
		BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
		ERR_FAIL_NULL_V(state, Z_DATA_ERROR);

		p_dst_vect->clear();

		size_t available_in = p_src_size;
		const uint8_t *next_in = p_src;
		size_t total_out = 0;
		int result = Z_OK;
		do {
			if (p_dst_vect->resize(p_dst_vect->size() + gzip_chunk) != OK) {
				result = Z_MEM_ERROR;
				break;
			}
			dst = p_dst_vect->ptrw();
			size_t available_out = gzip_chunk;
			uint8_t *next_out = dst + out_mark;

			ret = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, &total_out);
			if (ret == BROTLI_DECODER_RESULT_ERROR) {
				ERR_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
				result = Z_DATA_ERROR;
				break;
			}
			out_mark += gzip_chunk - available_out;

			if (p_max_dst_size > -1 && (int64_t)total_out > p_max_dst_size) {
				result = Z_BUF_ERROR;
				break;
			}
			// A stream whose input ended before its end would wait for more input forever.
			if (ret == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
				result = Z_DATA_ERROR;
				break;
			}
		} while (ret != BROTLI_DECODER_RESULT_SUCCESS);

		BrotliDecoderDestroyInstance(state);
		if (result != Z_OK) {
			p_dst_vect->clear();
			return result;
		}
		p_dst_vect->resize(total_out);
		return Z_OK;
	}

	ERR_FAIL_COND_V(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, Z_ERRNO);
	ERR_FAIL_COND_V(p_src_size > UINT_MAX, Z_ERRNO);

	int ret;
	z_stream strm = {};
	const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;

	strm.zalloc = Z_NULL;
	strm.zfree = Z_NULL;
	strm.opaque = Z_NULL;
	strm.avail_in = 0;
	strm.next_in = Z_NULL;

	ret = inflateInit2(&strm, window_bits);
	ERR_FAIL_COND_V(ret != Z_OK, ret);

	strm.avail_in = p_src_size;
	strm.next_in = (Bytef *)p_src;

	p_dst_vect->clear();
	do {
		if (p_dst_vect->resize(p_dst_vect->size() + gzip_chunk) != OK) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			return Z_MEM_ERROR;
		}
		dst = p_dst_vect->ptrw();

		strm.avail_out = gzip_chunk;
		strm.next_out = dst + out_mark;

		// Inflate until the chunk is full or the input is used up.
		do {
			ret = inflate(&strm, Z_SYNC_FLUSH);
			switch (ret) {
				case Z_NEED_DICT:
					ret = Z_DATA_ERROR;
					[[fallthrough]];
				case Z_DATA_ERROR:
				case Z_MEM_ERROR:
				case Z_STREAM_ERROR:
				case Z_BUF_ERROR:
					if (strm.msg) {
						WARN_PRINT(strm.msg);
					}
					inflateEnd(&strm);
					p_dst_vect->clear();
					return ret;
			}
			// Bytes after the end of the stream are not inflated: the call would answer the end
			// again and again.
		} while (ret != Z_STREAM_END && strm.avail_out > 0 && strm.avail_in > 0);

		out_mark += gzip_chunk - strm.avail_out;

		if (p_max_dst_size > -1 && strm.total_out > (uint64_t)p_max_dst_size) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			return Z_BUF_ERROR;
		}
	} while (ret != Z_STREAM_END);

	p_dst_vect->resize(strm.total_out);
	inflateEnd(&strm);
	return Z_OK;
}
