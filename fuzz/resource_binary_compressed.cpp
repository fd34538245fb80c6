// Loads the input as the stream of a compressed binary resource file: the target compresses it behind
// the "RSCC" magic in the block-compressed layout (mode, block size, plain size, the size of each block,
// the blocks, the magic again), so that the fuzzer explores what lies inside the compression rather
// than the compressed bytes.

#include "core/io/compression.h"
#include "fuzz/fuzz_resource_binary.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_resource_binary_setup();
	// The quickest level: what is compressed matters here, not how small it gets.
	Compression::zstd_level = 1;
	return 0;
}

static void fuzz_resource_binary_put32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (i * 8)));
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > FUZZ_RESOURCE_BINARY_MAX_INPUT) {
		return 0;
	}
	static constexpr uint32_t BLOCK_SIZE = 4096;
	const uint32_t block_count = uint32_t(size / BLOCK_SIZE + 1);
	std::vector<uint8_t> blocks;
	std::vector<uint32_t> block_sizes;
	std::vector<uint8_t> compressed;
	for (uint32_t i = 0; i < block_count; i++) {
		const uint32_t length = i == block_count - 1 ? uint32_t(size % BLOCK_SIZE) : BLOCK_SIZE;
		compressed.resize(Compression::get_max_compressed_buffer_size(length, Compression::MODE_ZSTD));
		const int64_t written = Compression::compress(compressed.data(), data + size_t(i) * BLOCK_SIZE, length, Compression::MODE_ZSTD);
		if (written < 0) {
			return 0;
		}
		blocks.insert(blocks.end(), compressed.begin(), compressed.begin() + written);
		block_sizes.push_back(uint32_t(written));
	}
	std::vector<uint8_t> file = { 'R', 'S', 'C', 'C' };
	fuzz_resource_binary_put32(file, Compression::MODE_ZSTD);
	fuzz_resource_binary_put32(file, BLOCK_SIZE);
	fuzz_resource_binary_put32(file, uint32_t(size));
	for (uint32_t block_size : block_sizes) {
		fuzz_resource_binary_put32(file, block_size);
	}
	file.insert(file.end(), blocks.begin(), blocks.end());
	file.insert(file.end(), { 'R', 'S', 'C', 'C' });
	// The queries read the stream as the plain target reads it; here the time goes to the load.
	fuzz_resource_binary_run(file, false);
	return 0;
}
