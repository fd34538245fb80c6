#pragma once

// The numbers of the binary resource format that its reader, writer and in-place rewrites share: value
// tags, object reference kinds, header flags and versions. They are stored in files; never renumber.

#include <cstdint>

namespace ResourceFormatBinaryTags {

enum ValueTag : uint32_t {
	VARIANT_NIL = 1,
	VARIANT_BOOL = 2,
	VARIANT_INT = 3,
	VARIANT_FLOAT = 4,
	VARIANT_STRING = 5,
	VARIANT_VECTOR2 = 10,
	VARIANT_RECT2 = 11,
	VARIANT_VECTOR3 = 12,
	VARIANT_PLANE = 13,
	VARIANT_QUATERNION = 14,
	VARIANT_AABB = 15,
	VARIANT_BASIS = 16,
	VARIANT_TRANSFORM3D = 17,
	VARIANT_TRANSFORM2D = 18,
	VARIANT_COLOR = 20,
	VARIANT_NODE_PATH = 22,
	VARIANT_RID = 23,
	VARIANT_OBJECT = 24,
	VARIANT_DICTIONARY = 26,
	VARIANT_ARRAY = 30,
	VARIANT_PACKED_BYTE_ARRAY = 31,
	VARIANT_PACKED_INT32_ARRAY = 32,
	VARIANT_PACKED_FLOAT32_ARRAY = 33,
	VARIANT_PACKED_STRING_ARRAY = 34,
	VARIANT_PACKED_VECTOR3_ARRAY = 35,
	VARIANT_PACKED_COLOR_ARRAY = 36,
	VARIANT_PACKED_VECTOR2_ARRAY = 37,
	VARIANT_INT64 = 40,
	VARIANT_DOUBLE = 41,
	VARIANT_CALLABLE = 42,
	VARIANT_SIGNAL = 43,
	VARIANT_STRING_NAME = 44,
	VARIANT_VECTOR2I = 45,
	VARIANT_RECT2I = 46,
	VARIANT_VECTOR3I = 47,
	VARIANT_PACKED_INT64_ARRAY = 48,
	VARIANT_PACKED_FLOAT64_ARRAY = 49,
	VARIANT_VECTOR4 = 50,
	VARIANT_VECTOR4I = 51,
	VARIANT_PROJECTION = 52,
	VARIANT_PACKED_VECTOR4_ARRAY = 53,
};

enum ObjectKind : uint32_t {
	OBJECT_EMPTY = 0,
	OBJECT_EXTERNAL_RESOURCE = 1,
	OBJECT_INTERNAL_RESOURCE = 2,
	OBJECT_EXTERNAL_RESOURCE_INDEX = 3,
};

enum FormatFlags : uint32_t {
	FORMAT_FLAG_NAMED_SCENE_IDS = 1,
	FORMAT_FLAG_UIDS = 2,
	FORMAT_FLAG_REAL_T_IS_DOUBLE = 4,
	FORMAT_FLAG_HAS_SCRIPT_CLASS = 8,
};

constexpr uint32_t FORMAT_VERSION = 6;
// Files of format versions below this store one subname less in a node path than it holds.
constexpr uint32_t FORMAT_VERSION_NO_NODEPATH_PROPERTY = 3;
constexpr uint32_t ENGINE_VERSION_MAJOR = 4;
constexpr uint32_t ENGINE_VERSION_MINOR = 4;
constexpr const char *ENGINE_VERSION_TEXT = "4.4";
constexpr int RESERVED_FIELDS = 11;
constexpr uint32_t NAME_INLINE_BIT = 0x80000000;
constexpr uint32_t CONTAINER_COUNT_MASK = 0x7FFFFFFF;
constexpr uint16_t NODE_PATH_ABSOLUTE_BIT = 0x8000;
// Compressed files: the magic of the block-compressed stream and its block size.
constexpr const char *COMPRESSED_MAGIC = "RSCC";
constexpr const char *PLAIN_MAGIC = "RSRC";
constexpr uint32_t COMPRESSED_BLOCK_SIZE = 4096;

} // namespace ResourceFormatBinaryTags
