// PNG and WebP decoding and encoding through the engine's codec code against libpng's and libwebp's own
// calls on the same bytes and pixels, doing the same work (a 1024 × 1024 RGB picture; WebP lossy at
// quality 75 with the same method and sharp YUV), and a full mipmap chain of a 4096² RGBA8 image
// against halving it level by level with stb_image_resize's box filter. At exit the ratio of each pair's
// best time per call is printed (ours / theirs; near 1 means the engine adds nothing of note).

#include "core/io/image.h"
#include "drivers/png/png_driver_common.h"
#include "modules/webp/webp_common.h"

#include "bench/bench_best_time.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#if __has_include(<stb/stb_image_resize.h>)
#include <stb/stb_image_resize.h>
#define ORVID_BENCH_STB_RESIZE 1
#endif

#include <cstring>
#include <vector>

namespace {

BenchBestTimes bench_image_codec_times({
		{ "png_decode_orvid", "png_decode_libpng" },
		{ "png_encode_orvid", "png_encode_libpng" },
		{ "webp_decode_orvid", "webp_decode_libwebp" },
		{ "webp_encode_orvid", "webp_encode_libwebp" },
		{ "mipmaps_4096_orvid", "mipmaps_4096_stb_box" },
});

const int BENCH_CODEC_SIZE = 1024;

// Smooth gradients with a little noise, as photographs have; RGB.
const Ref<Image> &bench_codec_picture() {
	static const Ref<Image> picture = [] {
		const Ref<Image> image = Image::create_empty(BENCH_CODEC_SIZE, BENCH_CODEC_SIZE, false, Image::FORMAT_RGB8);
		uint8_t *p = image->ptrw();
		uint32_t x = 5;
		for (int64_t i = 0; i < int64_t(BENCH_CODEC_SIZE) * BENCH_CODEC_SIZE * 3; i++) {
			x = x * 1103515245u + 12345u;
			const int64_t pixel = i / 3;
			p[i] = uint8_t((pixel % BENCH_CODEC_SIZE) / 5 + (pixel / BENCH_CODEC_SIZE) / 7 + (i % 3) * 40 + ((x >> 16) & 15));
		}
		return image;
	}();
	return picture;
}

const Vector<uint8_t> &bench_png_file() {
	static const Vector<uint8_t> file = [] {
		Vector<uint8_t> bytes;
		PNGDriverCommon::image_to_png(bench_codec_picture(), bytes);
		return bytes;
	}();
	return file;
}

const Vector<uint8_t> &bench_webp_file() {
	static const Vector<uint8_t> file = WebPCommon::_webp_lossy_pack(bench_codec_picture(), 0.75f);
	return file;
}

void BM_ImageCodec_PNGDecode_Orvid(benchmark::State &state) {
	const Vector<uint8_t> &file = bench_png_file();
	bench_image_codec_times.run(state, "png_decode_orvid", file.size(), [&]() -> int64_t {
		Ref<Image> image;
		image.instantiate();
		PNGDriverCommon::png_to_image(file.ptr(), file.size(), false, image);
		return image->get_data_size();
	});
}
BENCHMARK(BM_ImageCodec_PNGDecode_Orvid)->Unit(benchmark::kMillisecond);

void BM_ImageCodec_PNGDecode_Libpng(benchmark::State &state) {
	const Vector<uint8_t> &file = bench_png_file();
	bench_image_codec_times.run(state, "png_decode_libpng", file.size(), [&]() -> int64_t {
		png_image png = {};
		png.version = PNG_IMAGE_VERSION;
		png_image_begin_read_from_memory(&png, file.ptr(), file.size());
		png.format = PNG_FORMAT_RGB;
		std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
		png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr);
		return int64_t(pixels.size());
	});
}
BENCHMARK(BM_ImageCodec_PNGDecode_Libpng)->Unit(benchmark::kMillisecond);

void BM_ImageCodec_PNGEncode_Orvid(benchmark::State &state) {
	const Ref<Image> &picture = bench_codec_picture();
	bench_image_codec_times.run(state, "png_encode_orvid", 0, [&]() -> int64_t {
		Vector<uint8_t> bytes;
		PNGDriverCommon::image_to_png(picture, bytes);
		return bytes.size();
	});
}
BENCHMARK(BM_ImageCodec_PNGEncode_Orvid)->Unit(benchmark::kMillisecond);

void BM_ImageCodec_PNGEncode_Libpng(benchmark::State &state) {
	const Ref<Image> &picture = bench_codec_picture();
	bench_image_codec_times.run(state, "png_encode_libpng", 0, [&]() -> int64_t {
		png_image png = {};
		png.version = PNG_IMAGE_VERSION;
		png.width = BENCH_CODEC_SIZE;
		png.height = BENCH_CODEC_SIZE;
		png.format = PNG_FORMAT_RGB;
		// One write into a buffer of the library's worst-case size, as the engine's writer does.
		png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
		std::vector<uint8_t> bytes(size);
		png_image_write_to_memory(&png, bytes.data(), &size, 0, picture->ptr(), 0, nullptr);
		return int64_t(size);
	});
}
BENCHMARK(BM_ImageCodec_PNGEncode_Libpng)->Unit(benchmark::kMillisecond);

void BM_ImageCodec_WebPDecode_Orvid(benchmark::State &state) {
	const Vector<uint8_t> &file = bench_webp_file();
	bench_image_codec_times.run(state, "webp_decode_orvid", file.size(), [&]() -> int64_t {
		Ref<Image> image;
		image.instantiate();
		WebPCommon::webp_load_image_from_buffer(image.ptr(), file.ptr(), file.size());
		return image->get_data_size();
	});
}
BENCHMARK(BM_ImageCodec_WebPDecode_Orvid)->Unit(benchmark::kMillisecond);

void BM_ImageCodec_WebPDecode_Libwebp(benchmark::State &state) {
	const Vector<uint8_t> &file = bench_webp_file();
	bench_image_codec_times.run(state, "webp_decode_libwebp", file.size(), [&]() -> int64_t {
		WebPBitstreamFeatures features;
		WebPGetFeatures(file.ptr(), file.size(), &features);
		std::vector<uint8_t> pixels(size_t(features.width) * features.height * 3);
		WebPDecodeRGBInto(file.ptr(), file.size(), pixels.data(), pixels.size(), features.width * 3);
		return int64_t(pixels.size());
	});
}
BENCHMARK(BM_ImageCodec_WebPDecode_Libwebp)->Unit(benchmark::kMillisecond);

void BM_ImageCodec_WebPEncode_Orvid(benchmark::State &state) {
	const Ref<Image> &picture = bench_codec_picture();
	bench_image_codec_times.run(state, "webp_encode_orvid", 0, [&]() -> int64_t {
		return WebPCommon::_webp_lossy_pack(picture, 0.75f).size();
	});
}
BENCHMARK(BM_ImageCodec_WebPEncode_Orvid)->Unit(benchmark::kMillisecond);

void BM_ImageCodec_WebPEncode_Libwebp(benchmark::State &state) {
	const Ref<Image> &picture = bench_codec_picture();
	bench_image_codec_times.run(state, "webp_encode_libwebp", 0, [&]() -> int64_t {
		WebPConfig config;
		WebPPicture pic;
		WebPConfigInit(&config);
		WebPPictureInit(&pic);
		config.method = 2;
		config.quality = 75.0f;
		config.use_sharp_yuv = 1;
		pic.use_argb = 1;
		pic.width = BENCH_CODEC_SIZE;
		pic.height = BENCH_CODEC_SIZE;
		WebPMemoryWriter writer;
		WebPMemoryWriterInit(&writer);
		pic.writer = WebPMemoryWrite;
		pic.custom_ptr = &writer;
		WebPPictureImportRGB(&pic, picture->ptr(), BENCH_CODEC_SIZE * 3);
		WebPEncode(&config, &pic);
		WebPPictureFree(&pic);
		const int64_t size = int64_t(writer.size);
		WebPMemoryWriterClear(&writer);
		return size;
	});
}
BENCHMARK(BM_ImageCodec_WebPEncode_Libwebp)->Unit(benchmark::kMillisecond);

Ref<Image> bench_mipmap_source() {
	const Ref<Image> image = Image::create_empty(4096, 4096, false, Image::FORMAT_RGBA8);
	uint8_t *p = image->ptrw();
	uint32_t x = 7;
	for (int64_t i = 0; i < int64_t(4096) * 4096 * 4; i++) {
		x = x * 1103515245u + 12345u;
		p[i] = uint8_t(x >> 24);
	}
	return image;
}

void BM_ImageCodec_Mipmaps4096_Orvid(benchmark::State &state) {
	const Ref<Image> source = bench_mipmap_source();
	bench_image_codec_times.run(state, "mipmaps_4096_orvid", 0, [&]() -> int64_t {
		const Ref<Image> image = source->duplicate();
		image->generate_mipmaps();
		return image->get_mipmap_count();
	});
}
BENCHMARK(BM_ImageCodec_Mipmaps4096_Orvid)->Unit(benchmark::kMillisecond);

#ifdef ORVID_BENCH_STB_RESIZE
void BM_ImageCodec_Mipmaps4096_StbBox(benchmark::State &state) {
	const Ref<Image> source = bench_mipmap_source();
	bench_image_codec_times.run(state, "mipmaps_4096_stb_box", 0, [&]() -> int64_t {
		// The same chain in one buffer of the same size, each level halved from the one before.
		std::vector<uint8_t> chain(Image::get_image_data_size(4096, 4096, Image::FORMAT_RGBA8, true));
		memcpy(chain.data(), source->ptr(), size_t(4096) * 4096 * 4);
		size_t offset = 0;
		int size = 4096, levels = 0;
		while (size > 1) {
			const size_t next = offset + size_t(size) * size * 4;
			stbir_resize_uint8_generic(chain.data() + offset, size, size, 0, chain.data() + next, size / 2, size / 2, 0, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
			offset = next;
			size /= 2;
			levels++;
		}
		return levels;
	});
}
BENCHMARK(BM_ImageCodec_Mipmaps4096_StbBox)->Unit(benchmark::kMillisecond);
#endif

} // namespace
