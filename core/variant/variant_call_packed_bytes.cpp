// The methods only PackedByteArray has. Numbers at byte offsets are little-endian and need no
// alignment; a value that does not fit entirely inside the array is refused, and no method grows the
// array to make room. Whole values use the binary value encoding, objects only where the caller
// allows them. Compression goes through the compression service, with the output it may
// allocate bounded by what the input can decode to (see packed_byte_decompress_capacity).

#include "core/variant/variant_call_packed_bytes.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/variant/variant_call_binder.h"

#include <bit>
#include <cstring>

/* Text and hex. */

// Bytes up to the first zero, each the code point of its value.
static String func_PackedByteArray_get_string_from_ascii(const PackedByteArray *p_instance) {
	String s;
	const int64_t size = p_instance->size();
	if (size > 0) {
		const char *bytes = (const char *)p_instance->ptr();
		const void *zero = memchr(bytes, 0, size);
		const int64_t length = zero ? (const char *)zero - bytes : size;
		s.parse_latin1(StrRange<char>(bytes, length));
	}
	return s;
}

static String func_PackedByteArray_get_string_from_utf8(const PackedByteArray *p_instance) {
	String s;
	if (p_instance->size() > 0) {
		s.parse_utf8((const char *)p_instance->ptr(), p_instance->size());
	}
	return s;
}

// A trailing odd byte is not part of any unit.
static String func_PackedByteArray_get_string_from_utf16(const PackedByteArray *p_instance) {
	String s;
	if (p_instance->size() > 0) {
		s.parse_utf16((const char16_t *)p_instance->ptr(), p_instance->size() / 2, true);
	}
	return s;
}

// Units up to the first zero unit; trailing bytes short of a unit are ignored.
static String func_PackedByteArray_get_string_from_utf32(const PackedByteArray *p_instance) {
	String s;
	const int64_t units = p_instance->size() / 4;
	if (units > 0) {
		const char32_t *text = (const char32_t *)p_instance->ptr();
		int64_t length = 0;
		while (length < units && text[length] != 0) {
			length++;
		}
		s.parse_utf32(StrRange<char32_t>(text, length));
	}
	return s;
}

// The wide character of this platform is 32 bits.
static String func_PackedByteArray_get_string_from_wchar(const PackedByteArray *p_instance) {
	return func_PackedByteArray_get_string_from_utf32(p_instance);
}

static String func_PackedByteArray_hex_encode(const PackedByteArray *p_instance) {
	const int64_t size = p_instance->size();
	// The encoder counts bytes in an int; a longer array would be cut short, so it is refused.
	ERR_FAIL_COND_V(size > INT32_MAX, String());
	return size > 0 ? String::hex_encode_buffer(p_instance->ptr(), int(size)) : String();
}

/* Compression. */

// No call decodes more than this: the compression service counts in 32 bits, and a script's size
// argument must not make the engine allocate more than the data can fill.
static constexpr int64_t PACKED_BYTE_MAX_DECOMPRESSED = INT32_MAX;

// The most bytes p_src_size bytes of a stream of the mode can decode to, capped at the limit above:
// FastLZ codes at most 255 bytes of a match per stream byte, deflate 258 bytes per two bits, and a
// zstd block of four bytes (header and one repeated byte) 128 KiB. Brotli has no useful ratio and
// is decoded in growing chunks instead. A mode the service does not know decodes nothing, so nothing
// is allocated before the service refuses it.
static int64_t packed_byte_decompress_capacity(int64_t p_src_size, Compression::Mode p_mode) {
	int64_t ratio = 0;
	int64_t slack = 0;
	switch (p_mode) {
		case Compression::MODE_FASTLZ:
			ratio = 256;
			slack = 264;
			break;
		case Compression::MODE_DEFLATE:
		case Compression::MODE_GZIP:
			ratio = 1032;
			break;
		case Compression::MODE_ZSTD:
			ratio = 32768;
			slack = 131072;
			break;
		case Compression::MODE_BROTLI:
			return PACKED_BYTE_MAX_DECOMPRESSED;
		default:
			return 0;
	}
	if (p_src_size >= (PACKED_BYTE_MAX_DECOMPRESSED - slack) / ratio) {
		return PACKED_BYTE_MAX_DECOMPRESSED;
	}
	return p_src_size * ratio + slack;
}

static PackedByteArray func_PackedByteArray_compress(const PackedByteArray *p_instance, int p_mode) {
	PackedByteArray compressed;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return compressed;
	}
	const Compression::Mode mode = Compression::Mode(p_mode);
	// A refused mode has been reported by the size query.
	const int64_t capacity = Compression::get_max_compressed_buffer_size(size, mode);
	if (capacity <= 0 || compressed.resize(capacity) != OK) {
		return compressed;
	}
	const int64_t written = Compression::compress(compressed.ptrw(), p_instance->ptr(), size, mode);
	compressed.resize(written > 0 ? written : 0);
	return compressed;
}

static PackedByteArray func_PackedByteArray_decompress(const PackedByteArray *p_instance, int64_t p_buffer_size, int p_mode) {
	PackedByteArray decompressed;
	if (p_buffer_size <= 0) {
		ERR_FAIL_V_MSG(decompressed, "Decompression buffer size must be greater than zero.");
	}
	const int64_t size = p_instance->size();
	if (size == 0) {
		ERR_FAIL_V_MSG(decompressed, "Compressed buffer size must be greater than zero.");
	}
	const Compression::Mode mode = Compression::Mode(p_mode);
	// Data larger than the capacity fails as it would with the caller's size, since the capacity
	// only drops below that size where no stream of this length can reach it.
	const int64_t capacity = MIN(p_buffer_size, packed_byte_decompress_capacity(size, mode));
	if (mode == Compression::MODE_BROTLI) {
		if (Compression::decompress_dynamic(&decompressed, capacity, p_instance->ptr(), size, mode) != OK) {
			decompressed.clear();
		}
		return decompressed;
	}
	if (decompressed.resize(capacity) != OK) {
		return decompressed;
	}
	const int64_t written = Compression::decompress(decompressed.ptrw(), capacity, p_instance->ptr(), size, mode);
	decompressed.resize(written > 0 ? written : 0);
	return decompressed;
}

// A negative limit stands for the largest output any call decodes.
static PackedByteArray func_PackedByteArray_decompress_dynamic(const PackedByteArray *p_instance, int64_t p_max_output_size, int p_mode) {
	PackedByteArray decompressed;
	const int64_t limit = p_max_output_size < 0 ? PACKED_BYTE_MAX_DECOMPRESSED : MIN(p_max_output_size, PACKED_BYTE_MAX_DECOMPRESSED);
	const int result = Compression::decompress_dynamic(&decompressed, limit, p_instance->ptr(), p_instance->size(), Compression::Mode(p_mode));
	if (result != OK) {
		decompressed.clear();
		ERR_FAIL_V_MSG(decompressed, "Decompression failed.");
	}
	return decompressed;
}

/* Numbers at byte offsets. */

template <typename U>
static _FORCE_INLINE_ U packed_byte_load(const uint8_t *p_bytes) {
	U value = 0;
	for (size_t i = 0; i < sizeof(U); i++) {
		value |= U(p_bytes[i]) << (8 * i);
	}
	return value;
}

template <typename U>
static _FORCE_INLINE_ void packed_byte_store(uint8_t *p_bytes, U p_value) {
	for (size_t i = 0; i < sizeof(U); i++) {
		p_bytes[i] = uint8_t(p_value >> (8 * i));
	}
}

// Every half is a single exactly; subnormal halves are normalised.
static float packed_byte_half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	const uint32_t exponent = (p_half >> 10) & 0x1F;
	uint32_t mantissa = p_half & 0x3FF;
	uint32_t bits;
	if (exponent == 31) {
		bits = sign | 0x7F800000 | (mantissa << 13);
	} else if (exponent != 0) {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	} else if (mantissa == 0) {
		bits = sign;
	} else {
		uint32_t shifts = 0;
		while (!(mantissa & 0x400)) {
			mantissa <<= 1;
			shifts++;
		}
		bits = sign | ((113 - shifts) << 23) | ((mantissa & 0x3FF) << 13);
	}
	return std::bit_cast<float>(bits);
}

// The stored half format: the mantissa is truncated, magnitudes from 65536 up become infinities and
// those below the smallest normal half become +0 (no half subnormals, no negative zero). Files and
// peers hold halves written this way, so the conversion must not round.
static uint16_t packed_byte_float_to_half(double p_value) {
	const uint32_t bits = std::bit_cast<uint32_t>(float(p_value));
	const uint32_t sign = (bits >> 16) & 0x8000;
	const uint32_t exponent = bits & 0x7F800000;
	const uint32_t mantissa = bits & 0x007FFFFF;
	if (exponent >= 0x47800000) {
		return uint16_t(sign | 0x7C00 | (exponent == 0x7F800000 && mantissa != 0 ? 0x3FF : 0));
	}
	if (exponent <= 0x38000000) {
		return 0;
	}
	return uint16_t(sign | (((exponent >> 23) - 112) << 10) | (mantissa >> 13));
}

// The one-byte checks read without parentheses, the wider ones with them; their reports keep the
// texts scripts have always seen.
static uint8_t func_PackedByteArray_decode_u8(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > int64_t(size) - 1, 0);
	return p_instance->ptr()[p_offset];
}

static int8_t func_PackedByteArray_decode_s8(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > int64_t(size) - 1, 0);
	return int8_t(p_instance->ptr()[p_offset]);
}

#define PACKED_BYTE_DECODER(m_name, m_result, m_width, m_read)                                                \
	static m_result func_PackedByteArray_decode_##m_name(const PackedByteArray *p_instance, int64_t p_offset) { \
		const uint64_t size = p_instance->size();                                                               \
		ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - m_width), 0);                              \
		const uint8_t *bytes = p_instance->ptr() + p_offset;                                                    \
		return m_read;                                                                                          \
	}

PACKED_BYTE_DECODER(u16, uint16_t, 2, packed_byte_load<uint16_t>(bytes))
PACKED_BYTE_DECODER(s16, int16_t, 2, int16_t(packed_byte_load<uint16_t>(bytes)))
PACKED_BYTE_DECODER(u32, uint32_t, 4, packed_byte_load<uint32_t>(bytes))
PACKED_BYTE_DECODER(s32, int32_t, 4, int32_t(packed_byte_load<uint32_t>(bytes)))
PACKED_BYTE_DECODER(u64, uint64_t, 8, packed_byte_load<uint64_t>(bytes))
PACKED_BYTE_DECODER(s64, int64_t, 8, int64_t(packed_byte_load<uint64_t>(bytes)))
PACKED_BYTE_DECODER(half, float, 2, packed_byte_half_to_float(packed_byte_load<uint16_t>(bytes)))
PACKED_BYTE_DECODER(float, float, 4, std::bit_cast<float>(packed_byte_load<uint32_t>(bytes)))
PACKED_BYTE_DECODER(double, double, 8, std::bit_cast<double>(packed_byte_load<uint64_t>(bytes)))

#undef PACKED_BYTE_DECODER

// Signed and unsigned writers of a width store the same bytes: the low bits of the value.
#define PACKED_BYTE_ENCODER(m_name, m_value, m_width, m_store)                                                       \
	static void func_PackedByteArray_encode_##m_name(PackedByteArray *p_instance, int64_t p_offset, m_value p_value) { \
		const uint64_t size = p_instance->size();                                                                      \
		ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - m_width);                                             \
		m_store;                                                                                                       \
	}

#define PACKED_BYTE_STORE(m_type, m_value) packed_byte_store<m_type>(p_instance->ptrw() + p_offset, m_value)

PACKED_BYTE_ENCODER(u8, int64_t, 1, PACKED_BYTE_STORE(uint8_t, uint8_t(p_value)))
PACKED_BYTE_ENCODER(s8, int64_t, 1, PACKED_BYTE_STORE(uint8_t, uint8_t(p_value)))
PACKED_BYTE_ENCODER(u16, int64_t, 2, PACKED_BYTE_STORE(uint16_t, uint16_t(p_value)))
PACKED_BYTE_ENCODER(s16, int64_t, 2, PACKED_BYTE_STORE(uint16_t, uint16_t(p_value)))
PACKED_BYTE_ENCODER(u32, int64_t, 4, PACKED_BYTE_STORE(uint32_t, uint32_t(p_value)))
PACKED_BYTE_ENCODER(s32, int64_t, 4, PACKED_BYTE_STORE(uint32_t, uint32_t(p_value)))
PACKED_BYTE_ENCODER(u64, int64_t, 8, PACKED_BYTE_STORE(uint64_t, uint64_t(p_value)))
PACKED_BYTE_ENCODER(s64, int64_t, 8, PACKED_BYTE_STORE(uint64_t, uint64_t(p_value)))
PACKED_BYTE_ENCODER(half, double, 2, PACKED_BYTE_STORE(uint16_t, packed_byte_float_to_half(p_value)))
PACKED_BYTE_ENCODER(float, double, 4, PACKED_BYTE_STORE(uint32_t, std::bit_cast<uint32_t>(float(p_value))))
PACKED_BYTE_ENCODER(double, double, 8, PACKED_BYTE_STORE(uint64_t, std::bit_cast<uint64_t>(p_value)))

#undef PACKED_BYTE_STORE
#undef PACKED_BYTE_ENCODER

/* Whole values at byte offsets. */

// Decodes the value that starts at the offset from the bytes up to the end of the array. An offset
// at or past the end leaves no bytes, which the decoder refuses before reading any. The decoder
// counts in an int, so at most INT32_MAX bytes are offered; a value never needs more.
static Error packed_byte_decode_value(const PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects, Variant &r_value, int &r_length) {
	const int64_t size = p_instance->size();
	const int64_t start = MIN(p_offset, size);
	const int available = int(MIN(size - start, int64_t(INT32_MAX)));
	return decode_variant(r_value, p_instance->ptr() + start, available, &r_length, p_allow_objects, 0);
}

static bool func_PackedByteArray_has_encoded_var(const PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, false);
	Variant value;
	int length = 0;
	return packed_byte_decode_value(p_instance, p_offset, p_allow_objects, value, length) == OK;
}

static Variant func_PackedByteArray_decode_var(const PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, Variant());
	Variant value;
	int length = 0;
	if (packed_byte_decode_value(p_instance, p_offset, p_allow_objects, value, length) != OK) {
		return Variant();
	}
	return value;
}

static int64_t func_PackedByteArray_decode_var_size(const PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, 0);
	Variant value;
	int length = 0;
	if (packed_byte_decode_value(p_instance, p_offset, p_allow_objects, value, length) != OK) {
		return 0;
	}
	return length;
}

// Measures first and writes only when the whole encoding fits: the array never grows, so the caller
// makes room. The storage is made unique before measuring, even when nothing is then written.
static int64_t func_PackedByteArray_encode_var(PackedByteArray *p_instance, int64_t p_offset, const Variant &p_value, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, -1);
	const int64_t size = p_instance->size();
	uint8_t *bytes = p_instance->ptrw();
	int length = 0;
	if (encode_variant(p_value, nullptr, length, p_allow_objects, 0) != OK) {
		return -1;
	}
	if (p_offset > size - length) {
		return -1;
	}
	if (encode_variant(p_value, bytes + p_offset, length, p_allow_objects, 0) != OK) {
		return -1;
	}
	return length;
}

/* Reinterpretation as other packed arrays. */

// The bytes copied unchanged, so float bit patterns (NaN payloads included) survive.
#define PACKED_BYTE_REINTERPRET(m_name, m_element, m_message)                                      \
	static Vector<m_element> func_PackedByteArray_decode_##m_name(const PackedByteArray *p_instance) { \
		Vector<m_element> dest;                                                                    \
		const uint64_t size = p_instance->size();                                                  \
		if (size == 0) {                                                                           \
			return dest;                                                                           \
		}                                                                                          \
		ERR_FAIL_COND_V_MSG(size % sizeof(m_element), dest, m_message);                            \
		dest.resize(size / sizeof(m_element));                                                     \
		ERR_FAIL_COND_V(dest.is_empty(), dest);                                                    \
		memcpy((void *)dest.ptrw(), p_instance->ptr(), size);                                      \
		return dest;                                                                               \
	}

PACKED_BYTE_REINTERPRET(s32_array, int32_t, "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array.")
PACKED_BYTE_REINTERPRET(s64_array, int64_t, "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array.")
PACKED_BYTE_REINTERPRET(float_array, float, "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array.")
PACKED_BYTE_REINTERPRET(double_array, double, "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array.")

#undef PACKED_BYTE_REINTERPRET

void register_packed_byte_array_methods() {
	bind_builtin_method<&func_PackedByteArray_get_string_from_ascii>("get_string_from_ascii");
	bind_builtin_method<&func_PackedByteArray_get_string_from_utf8>("get_string_from_utf8");
	bind_builtin_method<&func_PackedByteArray_get_string_from_utf16>("get_string_from_utf16");
	bind_builtin_method<&func_PackedByteArray_get_string_from_utf32>("get_string_from_utf32");
	bind_builtin_method<&func_PackedByteArray_get_string_from_wchar>("get_string_from_wchar");
	bind_builtin_method<&func_PackedByteArray_hex_encode>("hex_encode");
	bind_builtin_method<&func_PackedByteArray_compress>("compress", { 0 });
	bind_builtin_method<&func_PackedByteArray_decompress>("decompress", { 0 });
	bind_builtin_method<&func_PackedByteArray_decompress_dynamic>("decompress_dynamic", { 0 });

	bind_builtin_method<&func_PackedByteArray_decode_u8>("decode_u8");
	bind_builtin_method<&func_PackedByteArray_decode_s8>("decode_s8");
	bind_builtin_method<&func_PackedByteArray_decode_u16>("decode_u16");
	bind_builtin_method<&func_PackedByteArray_decode_s16>("decode_s16");
	bind_builtin_method<&func_PackedByteArray_decode_u32>("decode_u32");
	bind_builtin_method<&func_PackedByteArray_decode_s32>("decode_s32");
	bind_builtin_method<&func_PackedByteArray_decode_u64>("decode_u64");
	bind_builtin_method<&func_PackedByteArray_decode_s64>("decode_s64");
	bind_builtin_method<&func_PackedByteArray_decode_half>("decode_half");
	bind_builtin_method<&func_PackedByteArray_decode_float>("decode_float");
	bind_builtin_method<&func_PackedByteArray_decode_double>("decode_double");
	bind_builtin_method<&func_PackedByteArray_has_encoded_var>("has_encoded_var", { false });
	bind_builtin_method<&func_PackedByteArray_decode_var>("decode_var", { false });
	bind_builtin_method<&func_PackedByteArray_decode_var_size>("decode_var_size", { false });

	bind_builtin_method<&func_PackedByteArray_decode_s32_array>("to_int32_array");
	bind_builtin_method<&func_PackedByteArray_decode_s64_array>("to_int64_array");
	bind_builtin_method<&func_PackedByteArray_decode_float_array>("to_float32_array");
	bind_builtin_method<&func_PackedByteArray_decode_double_array>("to_float64_array");

	bind_builtin_method<&func_PackedByteArray_encode_u8>("encode_u8");
	bind_builtin_method<&func_PackedByteArray_encode_s8>("encode_s8");
	bind_builtin_method<&func_PackedByteArray_encode_u16>("encode_u16");
	bind_builtin_method<&func_PackedByteArray_encode_s16>("encode_s16");
	bind_builtin_method<&func_PackedByteArray_encode_u32>("encode_u32");
	bind_builtin_method<&func_PackedByteArray_encode_s32>("encode_s32");
	bind_builtin_method<&func_PackedByteArray_encode_u64>("encode_u64");
	bind_builtin_method<&func_PackedByteArray_encode_s64>("encode_s64");
	bind_builtin_method<&func_PackedByteArray_encode_half>("encode_half");
	bind_builtin_method<&func_PackedByteArray_encode_float>("encode_float");
	bind_builtin_method<&func_PackedByteArray_encode_double>("encode_double");
	bind_builtin_method<&func_PackedByteArray_encode_var>("encode_var", { false });
}
