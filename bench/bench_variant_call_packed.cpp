// Packed-array methods through the validated call form against the same work done directly:
// - sort of 100,000 int32, float32 and Vector3 elements and 20,000 strings against std::sort over a
//   std::vector of the same elements with the same ordering; each pass copies the unsorted source
//   first on both sides (the method makes the shared storage unique, std::sort sorts a fresh copy);
// - PackedByteArray.compress and decompress in Deflate and Zstd modes on 1 MB of mixed data against
//   zlib and zstd called directly, each side allocating its own output as the method does.
// The ratio of each pair's best pass is printed at exit; near 1 means the binding adds nothing.

#include "core/io/compression.h"
#include "core/math/vector3.h"
#include "core/variant/variant.h"

#include "bench/bench_best_time.h"

#include <benchmark/benchmark.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <vector>

static BenchBestTimes bench_packed_times({
		{ "sort_int32_method", "sort_int32_std" },
		{ "sort_float32_method", "sort_float32_std" },
		{ "sort_vector3_method", "sort_vector3_std" },
		{ "sort_string_method", "sort_string_std" },
		{ "deflate_compress_method", "deflate_compress_zlib" },
		{ "deflate_decompress_method", "deflate_decompress_zlib" },
		{ "zstd_compress_method", "zstd_compress_zstd" },
		{ "zstd_decompress_method", "zstd_decompress_zstd" },
});

static uint32_t bench_packed_next(uint32_t &r_state) {
	r_state = r_state * 1103515245u + 12345u;
	return r_state >> 8;
}

template <typename E>
static Vector<E> bench_packed_source(int p_count) {
	Vector<E> out;
	out.resize(p_count);
	E *w = out.ptrw();
	uint32_t state = 7;
	for (int i = 0; i < p_count; i++) {
		const uint32_t r = bench_packed_next(state);
		if constexpr (std::is_same_v<E, int32_t>) {
			w[i] = int32_t(r) - (1 << 23);
		} else if constexpr (std::is_same_v<E, float>) {
			w[i] = float(r) * 0.001f;
		} else if constexpr (std::is_same_v<E, Vector3>) {
			// Few distinct x values, so later components often decide.
			w[i] = Vector3(float(r % 16), float(r % 1000), float(r));
		} else {
			w[i] = String::num_int64(r % 100000) + "_node";
		}
	}
	return out;
}

// The method's element ordering: components in storage order for vectors.
struct BenchPackedVector3Less {
	bool operator()(const Vector3 &p_a, const Vector3 &p_b) const {
		if (p_a.x != p_b.x) {
			return p_a.x < p_b.x;
		}
		if (p_a.y != p_b.y) {
			return p_a.y < p_b.y;
		}
		return p_a.z < p_b.z;
	}
};

template <typename E, typename Less = std::less<E>>
static void bench_packed_sort(benchmark::State &p_state, const char *p_name, int p_count, bool p_method) {
	const Vector<E> source = bench_packed_source<E>(p_count);
	const std::string name = std::string("sort_") + p_name + (p_method ? "_method" : "_std");
	if (p_method) {
		const Variant::ValidatedBuiltInMethod sort = Variant::get_validated_builtin_method(Variant(source).get_type(), "sort");
		Variant ret;
		bench_packed_times.run(p_state, name, int64_t(p_count) * int64_t(sizeof(E)), [&] {
			Variant base = source;
			sort(&base, nullptr, 0, &ret);
			return base.get_type();
		});
		return;
	}
	bench_packed_times.run(p_state, name, int64_t(p_count) * int64_t(sizeof(E)), [&] {
		std::vector<E> copy(source.ptr(), source.ptr() + source.size());
		std::sort(copy.begin(), copy.end(), Less());
		return copy.size();
	});
}

static void BM_PackedSortInt32_Method(benchmark::State &p_state) { bench_packed_sort<int32_t>(p_state, "int32", 100000, true); }
static void BM_PackedSortInt32_Std(benchmark::State &p_state) { bench_packed_sort<int32_t>(p_state, "int32", 100000, false); }
static void BM_PackedSortFloat32_Method(benchmark::State &p_state) { bench_packed_sort<float>(p_state, "float32", 100000, true); }
static void BM_PackedSortFloat32_Std(benchmark::State &p_state) { bench_packed_sort<float>(p_state, "float32", 100000, false); }
static void BM_PackedSortVector3_Method(benchmark::State &p_state) { bench_packed_sort<Vector3, BenchPackedVector3Less>(p_state, "vector3", 100000, true); }
static void BM_PackedSortVector3_Std(benchmark::State &p_state) { bench_packed_sort<Vector3, BenchPackedVector3Less>(p_state, "vector3", 100000, false); }
static void BM_PackedSortString_Method(benchmark::State &p_state) { bench_packed_sort<String>(p_state, "string", 20000, true); }
static void BM_PackedSortString_Std(benchmark::State &p_state) { bench_packed_sort<String>(p_state, "string", 20000, false); }
BENCHMARK(BM_PackedSortInt32_Method)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedSortInt32_Std)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedSortFloat32_Method)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedSortFloat32_Std)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedSortVector3_Method)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedSortVector3_Std)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedSortString_Method)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedSortString_Std)->Unit(benchmark::kMicrosecond);

/* Compression. */

// Text-like runs mixed with noise, as a saved scene or a network message might hold.
static const PackedByteArray &bench_packed_data() {
	static const PackedByteArray data = [] {
		PackedByteArray out;
		out.resize(1 << 20);
		uint8_t *w = out.ptrw();
		uint32_t x = 3;
		for (int i = 0; i < out.size(); i++) {
			x = x * 1103515245u + 12345u;
			w[i] = (i / 256) % 3 ? uint8_t("the quick brown fox jumps over "[i % 31]) : uint8_t(x >> 16);
		}
		return out;
	}();
	return data;
}

static PackedByteArray bench_packed_zlib_compress(const PackedByteArray &p_src) {
	z_stream strm = {};
	deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
	PackedByteArray out;
	out.resize(deflateBound(&strm, p_src.size()));
	strm.next_in = (Bytef *)p_src.ptr();
	strm.avail_in = p_src.size();
	strm.next_out = out.ptrw();
	strm.avail_out = out.size();
	deflate(&strm, Z_FINISH);
	out.resize(strm.total_out);
	deflateEnd(&strm);
	return out;
}

static PackedByteArray bench_packed_zlib_decompress(const PackedByteArray &p_src, int64_t p_size) {
	z_stream strm = {};
	inflateInit2(&strm, 15);
	PackedByteArray out;
	out.resize(p_size);
	strm.next_in = (Bytef *)p_src.ptr();
	strm.avail_in = p_src.size();
	strm.next_out = out.ptrw();
	strm.avail_out = p_size;
	inflate(&strm, Z_FINISH);
	out.resize(strm.total_out);
	inflateEnd(&strm);
	return out;
}

static PackedByteArray bench_packed_zstd_compress(const PackedByteArray &p_src) {
	PackedByteArray out;
	out.resize(ZSTD_compressBound(p_src.size()));
	ZSTD_CCtx *cctx = ZSTD_createCCtx();
	ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, Compression::zstd_level);
	out.resize(ZSTD_compress2(cctx, out.ptrw(), out.size(), p_src.ptr(), p_src.size()));
	ZSTD_freeCCtx(cctx);
	return out;
}

static PackedByteArray bench_packed_zstd_decompress(const PackedByteArray &p_src, int64_t p_size) {
	PackedByteArray out;
	out.resize(p_size);
	ZSTD_DCtx *dctx = ZSTD_createDCtx();
	out.resize(ZSTD_decompressDCtx(dctx, out.ptrw(), p_size, p_src.ptr(), p_src.size()));
	ZSTD_freeDCtx(dctx);
	return out;
}

static void bench_packed_compression(benchmark::State &p_state, Compression::Mode p_mode, bool p_decompress, bool p_method) {
	const PackedByteArray &data = bench_packed_data();
	const bool zstd = p_mode == Compression::MODE_ZSTD;
	const PackedByteArray compressed = zstd ? bench_packed_zstd_compress(data) : bench_packed_zlib_compress(data);
	const std::string name = std::string(zstd ? "zstd" : "deflate") + (p_decompress ? "_decompress_" : "_compress_") + (p_method ? "method" : (zstd ? "zstd" : "zlib"));
	if (p_method) {
		const Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, p_decompress ? "decompress" : "compress");
		Variant base = p_decompress ? compressed : data;
		const Variant size = int64_t(data.size());
		const Variant mode = int64_t(p_mode);
		const Variant *args[2] = { p_decompress ? &size : &mode, &mode };
		Variant ret = PackedByteArray();
		bench_packed_times.run(p_state, name, data.size(), [&] {
			method(&base, args, p_decompress ? 2 : 1, &ret);
			return ret.get_type();
		});
		ERR_FAIL_COND(p_decompress && PackedByteArray(ret) != data);
		return;
	}
	PackedByteArray ret;
	bench_packed_times.run(p_state, name, data.size(), [&] {
		if (zstd) {
			ret = p_decompress ? bench_packed_zstd_decompress(compressed, data.size()) : bench_packed_zstd_compress(data);
		} else {
			ret = p_decompress ? bench_packed_zlib_decompress(compressed, data.size()) : bench_packed_zlib_compress(data);
		}
		return ret.size();
	});
}

static void BM_PackedDeflateCompress_Method(benchmark::State &p_state) { bench_packed_compression(p_state, Compression::MODE_DEFLATE, false, true); }
static void BM_PackedDeflateCompress_Zlib(benchmark::State &p_state) { bench_packed_compression(p_state, Compression::MODE_DEFLATE, false, false); }
static void BM_PackedDeflateDecompress_Method(benchmark::State &p_state) { bench_packed_compression(p_state, Compression::MODE_DEFLATE, true, true); }
static void BM_PackedDeflateDecompress_Zlib(benchmark::State &p_state) { bench_packed_compression(p_state, Compression::MODE_DEFLATE, true, false); }
static void BM_PackedZstdCompress_Method(benchmark::State &p_state) { bench_packed_compression(p_state, Compression::MODE_ZSTD, false, true); }
static void BM_PackedZstdCompress_Zstd(benchmark::State &p_state) { bench_packed_compression(p_state, Compression::MODE_ZSTD, false, false); }
static void BM_PackedZstdDecompress_Method(benchmark::State &p_state) { bench_packed_compression(p_state, Compression::MODE_ZSTD, true, true); }
static void BM_PackedZstdDecompress_Zstd(benchmark::State &p_state) { bench_packed_compression(p_state, Compression::MODE_ZSTD, true, false); }
BENCHMARK(BM_PackedDeflateCompress_Method)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedDeflateCompress_Zlib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedDeflateDecompress_Method)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedDeflateDecompress_Zlib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedZstdCompress_Method)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedZstdCompress_Zstd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedZstdDecompress_Method)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedZstdDecompress_Zstd)->Unit(benchmark::kMicrosecond);
