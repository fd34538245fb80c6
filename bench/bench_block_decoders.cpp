// The block decoders on a 1024 × 1024 image: BC1 block by block against libsquish's image decoder on
// the same blocks, BC1 and ASTC 4×4 through Image::decompress against the library called directly
// (libsquish, astcenc), and BC7 and ETC2 alone (no packaged peer decodes them). Pixels per second are
// reported as items; at exit the ratio of each pair's best time per pass is printed.

#include "core/io/image.h"
#include "modules/astcenc/register_types.h"
#include "modules/bcdec/bc_block_decoder.h"
#include "modules/bcdec/register_types.h"
#include "modules/etcpak/etc_block_decoder.h"

#include "bench/bench_best_time.h"

#include <astcenc.h>
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstring>
#include <vector>

namespace {

const int SIDE = 1024;
const int BLOCKS = (SIDE / 4) * (SIDE / 4);

BenchBestTimes block_decoder_times({
        { "bc1_blocks_orvid", "bc1_blocks_squish" },
        { "bc1_image_orvid", "bc1_blocks_squish" },
        { "astc_image_orvid", "astc_library" },
});

std::vector<uint8_t> random_blocks(int p_block_bytes, uint32_t p_seed) {
	std::vector<uint8_t> out(size_t(BLOCKS) * p_block_bytes);
	uint32_t x = p_seed;
	for (uint8_t &b : out) {
		x = x * 1103515245u + 12345u;
		b = uint8_t(x >> 16);
	}
	return out;
}

// ASTC 4×4 blocks made by the library from a smooth gradient, so the decoder sees real blocks rather
// than the error blocks that random bytes mostly are.
const std::vector<uint8_t> &astc_blocks() {
	static const std::vector<uint8_t> blocks = [] {
		std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * 4);
		for (int y = 0; y < SIDE; y++) {
			for (int x = 0; x < SIDE; x++) {
				uint8_t *p = &pixels[(size_t(y) * SIDE + x) * 4];
				p[0] = uint8_t(x);
				p[1] = uint8_t(y);
				p[2] = uint8_t((x * y) >> 6);
				p[3] = 255;
			}
		}
		astcenc_config config;
		astcenc_config_init(ASTCENC_PRF_LDR, 4, 4, 1, ASTCENC_PRE_FASTEST, 0, &config);
		astcenc_context *context = nullptr;
		astcenc_context_alloc(&config, 1, &context);
		void *slice = pixels.data();
		astcenc_image image = { SIDE, SIDE, 1, ASTCENC_TYPE_U8, &slice };
		const astcenc_swizzle swizzle = { ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A };
		std::vector<uint8_t> out(size_t(BLOCKS) * 16);
		astcenc_compress_image(context, &image, &swizzle, out.data(), out.size(), 0);
		astcenc_context_free(context);
		return out;
	}();
	return blocks;
}

Vector<uint8_t> to_vector(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> v;
	v.resize(p_bytes.size());
	memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	return v;
}

template <typename Decode>
int64_t decode_all(const std::vector<uint8_t> &p_blocks, int p_block_bytes, std::vector<uint8_t> &r_pixels, Decode p_decode) {
	const int64_t pitch = SIDE * 4;
	for (int by = 0; by < SIDE / 4; by++) {
		for (int bx = 0; bx < SIDE / 4; bx++) {
			p_decode(&p_blocks[(size_t(by) * (SIDE / 4) + bx) * p_block_bytes], &r_pixels[size_t(by) * 4 * pitch + bx * 16], pitch);
		}
	}
	return r_pixels[12345];
}

void BM_BC1_Blocks_Orvid(benchmark::State &state) {
	const std::vector<uint8_t> blocks = random_blocks(8, 1);
	std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * 4);
	block_decoder_times.run(state, "bc1_blocks_orvid", int64_t(blocks.size()), [&] { return decode_all(blocks, 8, pixels, bc_block::decode_bc1); });
	state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}

void BM_BC1_Blocks_Squish(benchmark::State &state) {
	const std::vector<uint8_t> blocks = random_blocks(8, 1);
	std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * 4);
	block_decoder_times.run(state, "bc1_blocks_squish", int64_t(blocks.size()), [&] {
		squish::DecompressImage(pixels.data(), SIDE, SIDE, blocks.data(), squish::kDxt1);
		return int64_t(pixels[12345]);
	});
	state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}

void BM_BC1_Image_Orvid(benchmark::State &state) {
	initialize_bcdec_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	const std::vector<uint8_t> blocks = random_blocks(8, 1);
	const Vector<uint8_t> data = to_vector(blocks);
	block_decoder_times.run(state, "bc1_image_orvid", int64_t(blocks.size()), [&] {
		const Ref<Image> image = Image::create_from_data(SIDE, SIDE, false, Image::FORMAT_DXT1, data);
		image->decompress();
		return int64_t(image->get_data_size());
	});
	state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}

void BM_BC7_Blocks_Orvid(benchmark::State &state) {
	const std::vector<uint8_t> blocks = random_blocks(16, 7);
	std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * 4);
	block_decoder_times.run(state, "bc7_blocks_orvid", int64_t(blocks.size()), [&] { return decode_all(blocks, 16, pixels, bc_block::decode_bc7); });
	state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}

void BM_ETC2_Blocks_Orvid(benchmark::State &state) {
	const std::vector<uint8_t> blocks = random_blocks(8, 2);
	std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * 4);
	block_decoder_times.run(state, "etc2_blocks_orvid", int64_t(blocks.size()), [&] { return decode_all(blocks, 8, pixels, etc_block::decode_rgb); });
	state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}

void BM_ASTC_Image_Orvid(benchmark::State &state) {
	initialize_astcenc_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	const Vector<uint8_t> data = to_vector(astc_blocks());
	block_decoder_times.run(state, "astc_image_orvid", int64_t(data.size()), [&] {
		const Ref<Image> image = Image::create_from_data(SIDE, SIDE, false, Image::FORMAT_ASTC_4x4, data);
		image->decompress();
		return int64_t(image->get_data_size());
	});
	state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}

void BM_ASTC_Library(benchmark::State &state) {
	const std::vector<uint8_t> &blocks = astc_blocks();
	block_decoder_times.run(state, "astc_library", int64_t(blocks.size()), [&] {
		astcenc_config config;
		astcenc_config_init(ASTCENC_PRF_LDR, 4, 4, 1, ASTCENC_PRE_MEDIUM, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
		astcenc_context *context = nullptr;
		astcenc_context_alloc(&config, 1, &context);
		std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * 4);
		void *slice = pixels.data();
		astcenc_image image = { SIDE, SIDE, 1, ASTCENC_TYPE_U8, &slice };
		const astcenc_swizzle swizzle = { ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A };
		astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0);
		astcenc_context_free(context);
		return int64_t(pixels[12345]);
	});
	state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}

} // namespace

BENCHMARK(BM_BC1_Blocks_Orvid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BC1_Blocks_Squish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BC1_Image_Orvid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BC7_Blocks_Orvid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ETC2_Blocks_Orvid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASTC_Image_Orvid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASTC_Library)->Unit(benchmark::kMillisecond);
