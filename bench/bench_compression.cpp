// Each compression mode through Compression against its library called directly on the same 1 MB
// of mixed data (text-like runs and noise): zlib's deflate and inflate for Deflate and Gzip, zstd's
// compress2 and decompressDCtx, brotli's one-call decoder, and the FastLZ module's own functions. At exit the ratio of each
// pair's best time per call is printed; near 1 means the entry point adds nothing of note.

#include "core/io/compression.h"
#include "thirdparty/fastlz/fastlz.h"

#include "bench/bench_best_time.h"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

static const std::vector<uint8_t> &bench_compression_source() {
	static const std::vector<uint8_t> data = [] {
		std::vector<uint8_t> out(1 << 20);
		uint32_t x = 3;
		for (size_t i = 0; i < out.size(); i++) {
			x = x * 1103515245u + 12345u;
			out[i] = (i / 256) % 3 ? (uint8_t)("the quick brown fox jumps over "[i % 31]) : (uint8_t)(x >> 16);
		}
		return out;
	}();
	return data;
}

static BenchBestTimes bench_compression_times({
		{ "fastlz_compress_orvid", "fastlz_compress_library" },
		{ "fastlz_decompress_orvid", "fastlz_decompress_library" },
		{ "deflate_compress_orvid", "deflate_compress_library" },
		{ "deflate_decompress_orvid", "deflate_decompress_library" },
		{ "gzip_compress_orvid", "gzip_compress_library" },
		{ "gzip_decompress_orvid", "gzip_decompress_library" },
		{ "zstd_compress_orvid", "zstd_compress_library" },
		{ "zstd_decompress_orvid", "zstd_decompress_library" },
		{ "brotli_decompress_orvid", "brotli_decompress_library" },
});

// The source compressed once in a mode, for the decompression benchmarks.
static const std::vector<uint8_t> &bench_compressed(Compression::Mode p_mode) {
	static std::map<int, std::vector<uint8_t>> cache;
	std::vector<uint8_t> &out = cache[p_mode];
	if (out.empty() && p_mode == Compression::MODE_BROTLI) {
		const std::vector<uint8_t> &src = bench_compression_source();
		size_t size = BrotliEncoderMaxCompressedSize(src.size());
		out.resize(size);
		BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, src.size(), src.data(), &size, out.data());
		out.resize(size);
	} else if (out.empty()) {
		const std::vector<uint8_t> &src = bench_compression_source();
		out.resize(Compression::get_max_compressed_buffer_size(src.size(), p_mode));
		out.resize(Compression::compress(out.data(), src.data(), src.size(), p_mode));
	}
	return out;
}

static void bench_mode(benchmark::State &state, Compression::Mode p_mode, const char *p_name, bool p_decompress, bool p_library) {
	const std::vector<uint8_t> &src = bench_compression_source();
	std::vector<uint8_t> out(src.size() * 2 + 1024);
	const std::vector<uint8_t> &packed = bench_compressed(p_mode);
	const std::string name = std::string(p_name) + (p_decompress ? "_decompress_" : "_compress_") + (p_library ? "library" : "orvid");
	const int window_bits = p_mode == Compression::MODE_GZIP ? 31 : 15;

	bench_compression_times.run(state, name, (int64_t)src.size(), [&]() -> int64_t {
		if (!p_library) {
			return p_decompress ? Compression::decompress(out.data(), src.size(), packed.data(), packed.size(), p_mode) : Compression::compress(out.data(), src.data(), src.size(), p_mode);
		}
		switch (p_mode) {
			case Compression::MODE_FASTLZ:
				return p_decompress ? fastlz_decompress(packed.data(), packed.size(), out.data(), src.size()) : fastlz_compress(src.data(), src.size(), out.data());
			case Compression::MODE_BROTLI: {
				size_t size = src.size();
				BrotliDecoderDecompress(packed.size(), packed.data(), &size, out.data());
				return size;
			}
			case Compression::MODE_ZSTD: {
				if (p_decompress) {
					ZSTD_DCtx *dctx = ZSTD_createDCtx();
					const size_t r = ZSTD_decompressDCtx(dctx, out.data(), src.size(), packed.data(), packed.size());
					ZSTD_freeDCtx(dctx);
					return r;
				}
				ZSTD_CCtx *cctx = ZSTD_createCCtx();
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 3);
				const size_t r = ZSTD_compress2(cctx, out.data(), out.size(), src.data(), src.size());
				ZSTD_freeCCtx(cctx);
				return r;
			}
			default: {
				z_stream strm = {};
				if (p_decompress) {
					inflateInit2(&strm, window_bits);
					strm.next_in = (Bytef *)packed.data();
					strm.avail_in = packed.size();
					strm.next_out = out.data();
					strm.avail_out = src.size();
					inflate(&strm, Z_FINISH);
					const int64_t r = strm.total_out;
					inflateEnd(&strm);
					return r;
				}
				deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
				strm.next_in = (Bytef *)src.data();
				strm.avail_in = src.size();
				strm.next_out = out.data();
				strm.avail_out = out.size();
				deflate(&strm, Z_FINISH);
				const int64_t r = strm.total_out;
				deflateEnd(&strm);
				return r;
			}
		}
	});
}

#define BENCH_COMPRESSION_MODE(m_name, m_mode)                                                                      \
	static void BM_Compress_##m_name##_Orvid(benchmark::State &state) { bench_mode(state, m_mode, #m_name, false, false); } \
	BENCHMARK(BM_Compress_##m_name##_Orvid)->Unit(benchmark::kMicrosecond);                                           \
	static void BM_Compress_##m_name##_Library(benchmark::State &state) { bench_mode(state, m_mode, #m_name, false, true); } \
	BENCHMARK(BM_Compress_##m_name##_Library)->Unit(benchmark::kMicrosecond);                                         \
	static void BM_Decompress_##m_name##_Orvid(benchmark::State &state) { bench_mode(state, m_mode, #m_name, true, false); } \
	BENCHMARK(BM_Decompress_##m_name##_Orvid)->Unit(benchmark::kMicrosecond);                                         \
	static void BM_Decompress_##m_name##_Library(benchmark::State &state) { bench_mode(state, m_mode, #m_name, true, true); } \
	BENCHMARK(BM_Decompress_##m_name##_Library)->Unit(benchmark::kMicrosecond);

BENCH_COMPRESSION_MODE(fastlz, Compression::MODE_FASTLZ)
BENCH_COMPRESSION_MODE(deflate, Compression::MODE_DEFLATE)
BENCH_COMPRESSION_MODE(gzip, Compression::MODE_GZIP)
BENCH_COMPRESSION_MODE(zstd, Compression::MODE_ZSTD)

// Brotli is read only.
static void BM_Decompress_brotli_Orvid(benchmark::State &state) {
	bench_mode(state, Compression::MODE_BROTLI, "brotli", true, false);
}
BENCHMARK(BM_Decompress_brotli_Orvid)->Unit(benchmark::kMicrosecond);
static void BM_Decompress_brotli_Library(benchmark::State &state) {
	bench_mode(state, Compression::MODE_BROTLI, "brotli", true, true);
}
BENCHMARK(BM_Decompress_brotli_Library)->Unit(benchmark::kMicrosecond);
