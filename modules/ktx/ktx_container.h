#pragma once

// A reader of KTX 1 and KTX 2 texture containers held in memory. It checks the identifier, the header and
// that every level lies inside the bytes, undoes KTX 2 Zstandard and zlib supercompression level by level
// and KTX 1 big-endian storage, and hands back each level's bytes for layer 0 and face 0. It knows nothing
// of image formats: the format fields are handed on as stored.
//
// Every length and offset is taken from the file and checked against the bytes present (in 64 bits)
// before it is used; an unpacked level must have exactly the length its index gives.

#include "core/error/error_list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <cstdint>

class KTXContainer {
public:
	enum Version {
		KTX1,
		KTX2,
	};

	enum Supercompression : uint32_t {
		SUPERCOMPRESSION_NONE = 0,
		SUPERCOMPRESSION_BASIS_LZ = 1,
		SUPERCOMPRESSION_ZSTD = 2,
		SUPERCOMPRESSION_ZLIB = 3,
	};

	// The colour model a KTX 2 data format descriptor gives for UASTC payloads.
	static constexpr uint8_t KHR_DF_MODEL_UASTC = 166;

	struct Level {
		uint64_t offset = 0; // into get_data()
		uint64_t size = 0; // one layer, one face
	};

	Version version = KTX1;
	// KTX 1: the OpenGL internal format; KTX 2: the Vulkan format (0 for payloads that need transcoding).
	uint32_t gl_internal_format = 0;
	uint32_t vk_format = 0;
	uint32_t supercompression = SUPERCOMPRESSION_NONE;
	uint8_t color_model = 0; // KTX 2, from the data format descriptor; 0 when it has none
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t depth = 0;
	uint32_t layers = 0; // 0: not an array
	uint32_t faces = 1;

	// 1, 2 or 3: a height of 0 is one dimension, a depth above 0 three.
	int get_dimensions() const { return height == 0 ? 1 : (depth == 0 ? 2 : 3); }
	bool is_array() const { return layers > 0; }
	bool is_cubemap() const { return faces != 1; }
	bool needs_transcoding() const { return version == KTX2 && (supercompression == SUPERCOMPRESSION_BASIS_LZ || color_model == KHR_DF_MODEL_UASTC); }
	uint32_t get_level_count() const { return levels.size(); }
	const Level &get_level(uint32_t p_level) const { return levels[p_level]; }
	const uint8_t *get_data() const { return data.ptr(); }

	// Reads a whole container. A file that is not KTX, or whose header, index or levels do not fit the
	// bytes, gives ERR_FILE_CORRUPT (ERR_FILE_UNRECOGNIZED without the identifier); supercompression
	// that does not unpack gives ERR_FILE_CORRUPT; the Basis schemes are kept packed for a transcoder.
	Error parse(const uint8_t *p_bytes, uint64_t p_size);

private:
	LocalVector<Level> levels;
	Vector<uint8_t> data;

	Error _parse_ktx1(const uint8_t *p_bytes, uint64_t p_size);
	Error _parse_ktx2(const uint8_t *p_bytes, uint64_t p_size);
};
