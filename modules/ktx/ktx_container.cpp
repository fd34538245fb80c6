#include "modules/ktx/ktx_container.h"

#include "core/io/image.h"

#include <zlib.h>
#include <zstd.h>

#include <cstring>

namespace {

const uint8_t KTX1_IDENTIFIER[12] = { 0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n' };
const uint8_t KTX2_IDENTIFIER[12] = { 0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB, '\r', '\n', 0x1A, '\n' };
constexpr uint32_t KTX1_HEADER_SIZE = 64;
constexpr uint32_t KTX2_HEADER_SIZE = 80;
constexpr uint32_t KTX2_LEVEL_INDEX_ENTRY_SIZE = 24;
constexpr uint32_t KTX1_ENDIAN_NATIVE = 0x04030201;
constexpr uint32_t KTX1_ENDIAN_SWAPPED = 0x01020304;
// A full chain of a 2^24 edge has 25 levels.
constexpr uint32_t MAX_LEVELS = 32;
// The widest texel of any format (four 32-bit floats).
constexpr uint64_t MAX_BYTES_PER_TEXEL = 16;

uint32_t read32(const uint8_t *p_at, bool p_swap = false) {
	uint32_t value;
	memcpy(&value, p_at, 4);
	return p_swap ? __builtin_bswap32(value) : value;
}

uint64_t read64(const uint8_t *p_at) {
	uint64_t value;
	memcpy(&value, p_at, 8);
	return value;
}

// Whether [p_offset, p_offset + p_length) lies inside p_size bytes, with no sum that can wrap.
bool fits(uint64_t p_offset, uint64_t p_length, uint64_t p_size) {
	return p_offset <= p_size && p_length <= p_size - p_offset;
}

// The edges are held to the image limits before any level is unpacked, so a few bytes cannot claim a
// level of terabytes.
bool edges_fit(uint32_t p_width, uint32_t p_height) {
	const uint64_t h = MAX(p_height, 1u);
	return p_width > 0 && p_width <= uint32_t(Image::MAX_WIDTH) && h <= uint64_t(Image::MAX_HEIGHT) && uint64_t(p_width) * h <= uint64_t(Image::MAX_PIXELS);
}

} // namespace

Error KTXContainer::parse(const uint8_t *p_bytes, uint64_t p_size) {
	levels.clear();
	data.clear();
	if (p_size >= 12 && memcmp(p_bytes, KTX1_IDENTIFIER, 12) == 0) {
		version = KTX1;
		return _parse_ktx1(p_bytes, p_size);
	}
	if (p_size >= 12 && memcmp(p_bytes, KTX2_IDENTIFIER, 12) == 0) {
		version = KTX2;
		return _parse_ktx2(p_bytes, p_size);
	}
	return ERR_FILE_UNRECOGNIZED;
}

Error KTXContainer::_parse_ktx1(const uint8_t *p_bytes, uint64_t p_size) {
	if (p_size < KTX1_HEADER_SIZE) {
		return ERR_FILE_CORRUPT;
	}
	const uint32_t endianness = read32(p_bytes + 12);
	if (endianness != KTX1_ENDIAN_NATIVE && endianness != KTX1_ENDIAN_SWAPPED) {
		return ERR_FILE_CORRUPT;
	}
	const bool swap = endianness == KTX1_ENDIAN_SWAPPED;
	const uint32_t type_size = read32(p_bytes + 20, swap);
	gl_internal_format = read32(p_bytes + 28, swap);
	width = read32(p_bytes + 36, swap);
	height = read32(p_bytes + 40, swap);
	depth = read32(p_bytes + 44, swap);
	layers = read32(p_bytes + 48, swap);
	faces = read32(p_bytes + 52, swap);
	const uint32_t level_count = MAX(read32(p_bytes + 56, swap), 1u);
	const uint32_t key_value_bytes = read32(p_bytes + 60, swap);
	if (!edges_fit(width, height) || (faces != 1 && faces != 6) || level_count > MAX_LEVELS) {
		return ERR_FILE_CORRUPT;
	}

	if (data.resize(p_size) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	memcpy(data.ptrw(), p_bytes, p_size);
	uint8_t *out = data.ptrw();

	uint64_t position = uint64_t(KTX1_HEADER_SIZE) + key_value_bytes;
	// Faces of a cube map that is not an array come one by one, each padded to 4 bytes; otherwise one
	// block holds every layer and face of the level.
	const uint32_t blocks = (faces == 6 && layers == 0) ? 6 : 1;
	for (uint32_t i = 0; i < level_count; i++) {
		if (!fits(position, 4, p_size)) {
			return ERR_FILE_CORRUPT;
		}
		const uint32_t image_size = read32(p_bytes + position, swap);
		position += 4;
		const uint64_t padded = (uint64_t(image_size) + 3) & ~uint64_t(3);
		Level level;
		level.offset = position;
		level.size = image_size;
		for (uint32_t b = 0; b < blocks; b++) {
			if (!fits(position, image_size, p_size)) {
				return ERR_FILE_CORRUPT;
			}
			// Big-endian files store their 16- and 32-bit components swapped.
			if (swap && (type_size == 2 || type_size == 4)) {
				uint8_t *at = out + position;
				for (uint64_t k = 0; k + type_size <= image_size; k += type_size) {
					if (type_size == 2) {
						SWAP(at[k], at[k + 1]);
					} else {
						SWAP(at[k], at[k + 3]);
						SWAP(at[k + 1], at[k + 2]);
					}
				}
			}
			position += MIN(padded, p_size - position);
		}
		levels.push_back(level);
	}
	return OK;
}

Error KTXContainer::_parse_ktx2(const uint8_t *p_bytes, uint64_t p_size) {
	if (p_size < KTX2_HEADER_SIZE) {
		return ERR_FILE_CORRUPT;
	}
	vk_format = read32(p_bytes + 12);
	width = read32(p_bytes + 20);
	height = read32(p_bytes + 24);
	depth = read32(p_bytes + 28);
	layers = read32(p_bytes + 32);
	faces = read32(p_bytes + 36);
	const uint32_t level_count = MAX(read32(p_bytes + 40), 1u);
	supercompression = read32(p_bytes + 44);
	const uint32_t dfd_offset = read32(p_bytes + 48);
	const uint32_t dfd_length = read32(p_bytes + 52);
	if (!edges_fit(width, height) || (faces != 1 && faces != 6) || level_count > MAX_LEVELS || supercompression > SUPERCOMPRESSION_ZLIB) {
		return ERR_FILE_CORRUPT;
	}
	if (!fits(KTX2_HEADER_SIZE, uint64_t(level_count) * KTX2_LEVEL_INDEX_ENTRY_SIZE, p_size)) {
		return ERR_FILE_CORRUPT;
	}
	// The descriptor's total size, then its basic block: vendor and type, version and size, then the
	// colour model.
	color_model = 0;
	if (dfd_length >= 4 + 24 && fits(dfd_offset, dfd_length, p_size)) {
		color_model = p_bytes[dfd_offset + 4 + 8];
	}

	// One layer and face of a level is its length over the layers, faces and slices it holds.
	const uint64_t images_per_level = uint64_t(MAX(layers, 1u)) * faces * MAX(depth, 1u);
	const bool unpack = supercompression == SUPERCOMPRESSION_ZSTD || supercompression == SUPERCOMPRESSION_ZLIB;
	const unsigned __int128 most_bytes = (unsigned __int128)width * MAX(height, 1u) * images_per_level * MAX_BYTES_PER_TEXEL;

	LocalVector<Level> packed;
	uint64_t unpacked_total = 0;
	for (uint32_t i = 0; i < level_count; i++) {
		const uint8_t *entry = p_bytes + KTX2_HEADER_SIZE + uint64_t(i) * KTX2_LEVEL_INDEX_ENTRY_SIZE;
		Level level;
		level.offset = read64(entry);
		level.size = read64(entry + 8);
		const uint64_t uncompressed = read64(entry + 16);
		if (!fits(level.offset, level.size, p_size)) {
			return ERR_FILE_CORRUPT;
		}
		packed.push_back(level);
		if (unpack) {
			if (uncompressed > most_bytes || uncompressed > uint64_t(INT64_MAX) - unpacked_total) {
				return ERR_FILE_CORRUPT;
			}
			unpacked_total += uncompressed;
		}
	}

	if (!unpack) {
		if (data.resize(p_size) != OK) {
			return ERR_OUT_OF_MEMORY;
		}
		memcpy(data.ptrw(), p_bytes, p_size);
		for (Level level : packed) {
			level.size /= images_per_level;
			levels.push_back(level);
		}
		return OK;
	}

	if (data.resize(unpacked_total) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	uint64_t offset = 0;
	for (uint32_t i = 0; i < level_count; i++) {
		const uint64_t uncompressed = read64(p_bytes + KTX2_HEADER_SIZE + uint64_t(i) * KTX2_LEVEL_INDEX_ENTRY_SIZE + 16);
		const uint8_t *source = p_bytes + packed[i].offset;
		uint8_t *target = data.ptrw() + offset;
		bool unpacked;
		if (supercompression == SUPERCOMPRESSION_ZSTD) {
			const size_t got = ZSTD_decompress(target, uncompressed, source, packed[i].size);
			unpacked = !ZSTD_isError(got) && got == uncompressed;
		} else {
			uLongf got = uncompressed;
			unpacked = packed[i].size <= ULONG_MAX && ::uncompress(target, &got, source, uLong(packed[i].size)) == Z_OK && got == uncompressed;
		}
		if (!unpacked) {
			levels.clear();
			data.clear();
			return ERR_FILE_CORRUPT;
		}
		levels.push_back({ offset, uncompressed / images_per_level });
		offset += uncompressed;
	}
	return OK;
}
