// JPEG decoding of the same bytes through the JPEG module's buffer loader and through libjpeg-turbo's
// tjDecompress2 called directly: a 1024 × 1024 colour picture saved at quality 90 with 4:2:0 chroma, as
// the saver writes it. At exit the ratio of the best times per decode is printed; near 1 means the loader
// adds nothing of note around the library.

#include "core/io/image.h"
#include "modules/jpg/image_loader_jpg.h"

#include "bench/bench_best_time.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <vector>

static BenchBestTimes bench_jpg_times(std::vector<std::pair<std::string, std::string>>{ { "jpg_decode_orvid", "jpg_decode_library" } });

static const std::vector<uint8_t> &bench_jpg_file() {
	static const std::vector<uint8_t> file = [] {
		const int size = 1024;
		std::vector<uint8_t> rgb(size_t(size) * size * 3);
		uint32_t x = 5;
		for (size_t i = 0; i < rgb.size(); i++) {
			x = x * 1103515245u + 12345u;
			// Smooth gradients with a little noise, as photographs have.
			const size_t pixel = i / 3;
			rgb[i] = uint8_t((pixel % size) / 5 + (pixel / size) / 7 + (i % 3) * 40 + ((x >> 16) & 15));
		}
		tjhandle handle = tjInitCompress();
		unsigned char *jpeg = nullptr;
		unsigned long jpeg_size = 0;
		tjCompress2(handle, rgb.data(), size, 0, size, TJPF_RGB, &jpeg, &jpeg_size, TJSAMP_420, 90, 0);
		std::vector<uint8_t> out(jpeg, jpeg + jpeg_size);
		tjFree(jpeg);
		tjDestroy(handle);
		return out;
	}();
	return file;
}

static void BM_JPGDecode_Orvid(benchmark::State &state) {
	const std::vector<uint8_t> &file = bench_jpg_file();
	bench_jpg_times.run(state, "jpg_decode_orvid", int64_t(file.size()), [&]() -> int64_t {
		const Ref<Image> image = _jpegd_mem_loader_func(file.data(), int(file.size()));
		return image.is_valid() ? image->get_data_size() : 0;
	});
}
BENCHMARK(BM_JPGDecode_Orvid)->Unit(benchmark::kMillisecond);

static void BM_JPGDecode_Library(benchmark::State &state) {
	const std::vector<uint8_t> &file = bench_jpg_file();
	bench_jpg_times.run(state, "jpg_decode_library", int64_t(file.size()), [&]() -> int64_t {
		// The same work the loader does: a handle, the header, a buffer of the final size, the decode.
		tjhandle handle = tjInitDecompress();
		int width = 0, height = 0, subsampling = 0, colorspace = 0;
		tjDecompressHeader3(handle, file.data(), file.size(), &width, &height, &subsampling, &colorspace);
		std::vector<uint8_t> pixels(size_t(width) * height * 3);
		tjDecompress2(handle, file.data(), file.size(), pixels.data(), width, width * 3, height, TJPF_RGB, TJFLAG_LIMITSCANS);
		tjDestroy(handle);
		return int64_t(pixels.size());
	});
}
BENCHMARK(BM_JPGDecode_Library)->Unit(benchmark::kMillisecond);
