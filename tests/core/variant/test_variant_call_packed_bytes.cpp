#include "core/variant/variant_call.h"

#include "core/io/compression.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/core/variant/container_call_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// A named namespace: the test files of this folder are compiled together.
namespace variant_call_packed_bytes_test {

Variant bytes(std::initializer_list<uint8_t> p_bytes) {
	return Variant(PackedByteArray(p_bytes));
}

Variant zeros(int p_count) {
	PackedByteArray array;
	array.resize_zeroed(p_count);
	return array;
}

// Compressible data with some variety, so that every mode has work to do.
PackedByteArray sample_data(int p_size) {
	PackedByteArray data;
	data.resize(p_size);
	uint8_t *w = data.ptrw();
	for (int i = 0; i < p_size; i++) {
		w[i] = uint8_t((i / 7) % 13 + (i % 5 == 0 ? i : 0));
	}
	return data;
}

// The text decoders in all three forms.
TEST(VariantCallPackedBytes, TextAndHex) {
	struct Case {
		Variant base;
		const char *method;
		String expected;
		size_t reports;
	};
	const Case cases[] = {
		{ bytes({ 0x48, 0x49, 0x00, 0x50 }), "get_string_from_ascii", String("HI"), 0 },
		{ bytes({ 0xE9 }), "get_string_from_ascii", String::chr(0xE9), 0 },
		{ bytes({}), "get_string_from_ascii", String(), 0 },
		{ bytes({ 0xEF, 0xBB, 0xBF, 0x41 }), "get_string_from_utf8", String("A"), 0 },
		{ bytes({ 0x41, 0x00, 0x42 }), "get_string_from_utf8", String("A"), 0 },
		{ bytes({ 0xC3, 0xA9 }), "get_string_from_utf8", String::chr(0xE9), 0 },
		{ bytes({ 0x41, 0x00, 0x42, 0x00, 0x43 }), "get_string_from_utf16", String("AB"), 0 },
		{ bytes({ 0xFE, 0xFF, 0x00, 0x41 }), "get_string_from_utf16", String("A"), 0 },
		{ bytes({ 0xFF, 0xFE, 0x41, 0x00 }), "get_string_from_utf16", String("A"), 0 },
		{ bytes({ 0x41, 0x00, 0x00, 0x00, 0x42, 0x00 }), "get_string_from_utf16", String("A"), 0 },
		{ bytes({ 0x41, 0, 0, 0, 0, 0, 0, 0, 0x42, 0, 0, 0 }), "get_string_from_utf32", String("A"), 0 },
		{ bytes({ 0x41, 0, 0 }), "get_string_from_utf32", String(), 0 },
		{ bytes({ 0x41, 0, 0, 0, 0x42, 0, 0 }), "get_string_from_wchar", String("A"), 0 },
		{ bytes({ 0x00, 0xAB, 0xFF }), "hex_encode", String("00abff"), 0 },
		{ bytes({}), "hex_encode", String(), 0 },
	};
	for (const Case &c : cases) {
		const Variant result = container_call_test::call_in_three_forms(c.base, c.method, {}).result;
		EXPECT_TRUE(container_call_test::same_value(result, c.expected)) << c.method << " gave " << container_call_test::text_of(result);
	}

	// A surrogate unit is replaced, and the wide form decodes the same way.
	for (const char *method : { "get_string_from_utf32", "get_string_from_wchar" }) {
		Variant base = bytes({ 0x41, 0, 0, 0, 0x00, 0xD8, 0, 0 });
		const String result = container_call_test::call_converting(base, method, {});
		EXPECT_EQ(result.length(), 2);
		EXPECT_EQ(result[1], char32_t(0xFFFD));
	}
}

// compress and decompress round-trip in every mode that compresses, in all three forms; the
// uncompressed size must be given, and a larger one is trimmed.
TEST(VariantCallPackedBytes, CompressionRoundTrips) {
	for (int size : { 1, 15, 16, 3000, 100000 }) {
		const Variant data = sample_data(size);
		for (int mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP }) {
			const Variant compressed = container_call_test::call_in_three_forms(data, "compress", { mode }).result;
			ASSERT_GT(PackedByteArray(compressed).size(), 0) << mode;
			EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(compressed, "decompress", { size, mode }).result, data)) << mode << " " << size;
			Variant base = compressed;
			// FastLZ pads inputs shorter than 16 bytes, and the padding decodes with them.
			if (mode != Compression::MODE_FASTLZ || size >= 16) {
				EXPECT_TRUE(container_call_test::same_value(container_call_test::call_converting(base, "decompress", { size + 1000, mode }), data)) << mode << " " << size;
			}
			if (mode == Compression::MODE_DEFLATE || mode == Compression::MODE_GZIP) {
				EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(compressed, "decompress_dynamic", { -1, mode }).result, data)) << mode << " " << size;
				if (size > 1) {
					ReportCapture capture;
					EXPECT_EQ(PackedByteArray(container_call_test::call_converting(base, "decompress", { size - 1, mode })).size(), 0);
				}
			}
		}
	}
	// FastLZ is the default mode of both.
	Variant data = sample_data(500);
	Variant compressed = container_call_test::call_converting(data, "compress", {});
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_converting(compressed, "decompress", { 500 }), data));
	ReportCapture capture;
	Variant empty = bytes({});
	EXPECT_EQ(PackedByteArray(container_call_test::call_converting(empty, "compress", { 1 })).size(), 0);
	EXPECT_EQ(PackedByteArray(container_call_test::call_converting(data, "compress", { Compression::MODE_BROTLI })).size(), 0);
	EXPECT_EQ(PackedByteArray(container_call_test::call_converting(data, "compress", { 9 })).size(), 0);
}

// The refusals of decompress and decompress_dynamic, with their messages.
TEST(VariantCallPackedBytes, DecompressionRefusals) {
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		const char *message;
	};
	Variant gzip_of_11;
	{
		Variant eleven = sample_data(11);
		gzip_of_11 = container_call_test::call_converting(eleven, "compress", { Compression::MODE_GZIP });
	}
	const Case cases[] = {
		{ bytes({}), "decompress", { 0 }, "Decompression buffer size must be greater than zero." },
		{ bytes({ 1, 2 }), "decompress", { -5 }, "Decompression buffer size must be greater than zero." },
		{ bytes({}), "decompress", { 16 }, "Compressed buffer size must be greater than zero." },
		{ gzip_of_11, "decompress_dynamic", { 10, Compression::MODE_GZIP }, "Decompression failed." },
		{ gzip_of_11, "decompress_dynamic", { -1 }, "Decompression failed." },
		{ gzip_of_11, "decompress_dynamic", { -1, Compression::MODE_ZSTD }, "Decompression failed." },
		{ bytes({}), "decompress_dynamic", { -1, Compression::MODE_DEFLATE }, "Decompression failed." },
		{ gzip_of_11, "decompress_dynamic", { int64_t(1) << 50, 9 }, "Decompression failed." },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		Variant base = c.base;
		EXPECT_EQ(PackedByteArray(container_call_test::call_converting(base, c.method, c.args)).size(), 0) << c.message;
		ASSERT_GE(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.reports.back().message, c.message);
		EXPECT_EQ(capture.reports.back().error, "Method/function failed. Returning: decompressed");
	}
}

// A script's buffer size never makes the engine allocate more than the data can decode to.
TEST(VariantCallPackedBytes, DecompressionSizesAreBounded) {
	// A mode the service does not know is refused by the service, whatever size is asked for.
	for (int mode : { -1, 5, 9 }) {
		ReportCapture capture;
		Variant base = sample_data(64);
		EXPECT_EQ(PackedByteArray(container_call_test::call_converting(base, "decompress", { int64_t(1) << 50, mode })).size(), 0) << mode;
		ASSERT_GE(capture.count(), 1u) << mode;
		EXPECT_EQ(capture.reports.back().file, "core/io/compression.cpp") << mode;
	}

	Variant data = sample_data(4000);
	for (int mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP }) {
		Variant compressed = container_call_test::call_converting(data, "compress", { mode });
		// Allocating this size would fail the sanitizer's allocator outright.
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_converting(compressed, "decompress", { int64_t(1) << 50, mode }), data)) << mode;
	}
}

// Readers and writers at every valid offset and both sides of the bounds, unaligned and
// little-endian, in all three forms.
TEST(VariantCallPackedBytes, NumbersAtOffsets) {
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant result;
		Variant after;
	};
	const Variant ones = bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
	const Variant counting = bytes({ 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09 });
	const Case cases[] = {
		{ ones, "decode_u8", { 7 }, 255, {} },
		{ ones, "decode_s8", { 0 }, -1, {} },
		{ ones, "decode_u16", { 6 }, 65535, {} },
		{ ones, "decode_s16", { 0 }, -1, {} },
		{ ones, "decode_u32", { 4 }, int64_t(4294967295), {} },
		{ ones, "decode_s32", { 0 }, -1, {} },
		{ ones, "decode_u64", { 0 }, -1, {} },
		{ ones, "decode_s64", { 0 }, -1, {} },
		{ counting, "decode_u16", { 1 }, 0x0302, {} },
		{ counting, "decode_u32", { 3 }, 0x07060504, {} },
		{ counting, "decode_u64", { 1 }, int64_t(0x0908070605040302), {} },
		{ bytes({ 0, 0, 0x80, 0x3F }), "decode_float", { 0 }, 1.0, {} },
		{ bytes({ 9, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }), "decode_double", { 1 }, 1.0, {} },
		{ zeros(3), "encode_s16", { 1, -2 }, {}, bytes({ 0, 0xFE, 0xFF }) },
		{ zeros(2), "encode_u16", { 0, 70000 }, {}, bytes({ 0x70, 0x11 }) },
		{ zeros(1), "encode_u8", { 0, 300 }, {}, bytes({ 0x2C }) },
		{ zeros(1), "encode_s8", { 0, -1 }, {}, bytes({ 0xFF }) },
		{ zeros(5), "encode_u32", { 1, int64_t(0x1122334455) }, {}, bytes({ 0, 0x55, 0x44, 0x33, 0x22 }) },
		{ zeros(5), "encode_s32", { 1, -1 }, {}, bytes({ 0, 0xFF, 0xFF, 0xFF, 0xFF }) },
		{ zeros(9), "encode_u64", { 1, int64_t(0x0102030405060708) }, {}, bytes({ 0, 8, 7, 6, 5, 4, 3, 2, 1 }) },
		{ zeros(8), "encode_s64", { 0, -2 }, {}, bytes({ 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }) },
		{ zeros(4), "encode_float", { 0, 1.0 }, {}, bytes({ 0, 0, 0x80, 0x3F }) },
		// 0.1 rounds to the nearest single, 0x3DCCCCCD, which reads back as 0.10000000149011612.
		{ zeros(5), "encode_float", { 1, 0.1 }, {}, bytes({ 0, 0xCD, 0xCC, 0xCC, 0x3D }) },
		{ bytes({ 0xCD, 0xCC, 0xCC, 0x3D }), "decode_float", { 0 }, 0.10000000149011612, {} },
		{ zeros(8), "encode_double", { 0, 1.0 }, {}, bytes({ 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }) },
	};
	for (const Case &c : cases) {
		const container_call_test::Outcome outcome = container_call_test::call_in_three_forms(c.base, c.method, c.args);
		if (c.result.get_type() != Variant::NIL) {
			EXPECT_TRUE(container_call_test::same_value(outcome.result, c.result)) << c.method << " gave " << container_call_test::text_of(outcome.result.stringify());
		}
		EXPECT_TRUE(container_call_test::same_value(outcome.base, c.after.get_type() == Variant::NIL ? c.base : c.after)) << c.method << " left " << container_call_test::text_of(outcome.base.stringify());
	}

	// One past the last valid offset, a negative one, and any offset of an empty array are refused
	// with the width's condition text; nothing is written and nothing grows.
	struct Bound {
		const char *name;
		int width;
		const char *decode_condition;
		const char *encode_condition;
		bool is_float;
	};
	const Bound bounds[] = {
		{ "u8", 1, "p_offset < 0 || p_offset > int64_t(size) - 1", "p_offset < 0 || p_offset > int64_t(size) - 1", false },
		{ "s8", 1, "p_offset < 0 || p_offset > int64_t(size) - 1", "p_offset < 0 || p_offset > int64_t(size) - 1", false },
		{ "u16", 2, "p_offset < 0 || p_offset > (int64_t(size) - 2)", "p_offset < 0 || p_offset > int64_t(size) - 2", false },
		{ "s16", 2, "p_offset < 0 || p_offset > (int64_t(size) - 2)", "p_offset < 0 || p_offset > int64_t(size) - 2", false },
		{ "half", 2, "p_offset < 0 || p_offset > (int64_t(size) - 2)", "p_offset < 0 || p_offset > int64_t(size) - 2", true },
		{ "u32", 4, "p_offset < 0 || p_offset > (int64_t(size) - 4)", "p_offset < 0 || p_offset > int64_t(size) - 4", false },
		{ "s32", 4, "p_offset < 0 || p_offset > (int64_t(size) - 4)", "p_offset < 0 || p_offset > int64_t(size) - 4", false },
		{ "float", 4, "p_offset < 0 || p_offset > (int64_t(size) - 4)", "p_offset < 0 || p_offset > int64_t(size) - 4", true },
		{ "u64", 8, "p_offset < 0 || p_offset > (int64_t(size) - 8)", "p_offset < 0 || p_offset > int64_t(size) - 8", false },
		{ "s64", 8, "p_offset < 0 || p_offset > (int64_t(size) - 8)", "p_offset < 0 || p_offset > int64_t(size) - 8", false },
		{ "double", 8, "p_offset < 0 || p_offset > (int64_t(size) - 8)", "p_offset < 0 || p_offset > int64_t(size) - 8", true },
	};
	for (const Bound &b : bounds) {
		const std::string decode = std::string("decode_") + b.name;
		const std::string encode = std::string("encode_") + b.name;
		const Variant zero = b.is_float ? Variant(0.0) : Variant(0);
		const Variant value = b.is_float ? Variant(1.0) : Variant(1);
		for (int size : { 0, b.width, b.width + 3 }) {
			const Variant base = zeros(size);
			for (int offset : { -1, size - b.width + 1, 1 << 30 }) {
				ReportCapture capture;
				EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(base, decode.c_str(), { offset }).result, zero)) << decode;
				EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(base, encode.c_str(), { offset, value }).base, base)) << encode;
				ASSERT_EQ(capture.count(), 6u) << decode << " at " << offset << " of " << size;
				EXPECT_EQ(capture.reports[0].error, std::string("Condition \"") + b.decode_condition + "\" is true. Returning: 0");
				EXPECT_EQ(capture.reports[0].function, "func_PackedByteArray_" + decode);
				EXPECT_EQ(capture.reports[3].error, std::string("Condition \"") + b.encode_condition + "\" is true.");
			}
		}
	}
}

// An encode writes a private copy: values sharing the old storage keep their bytes.
TEST(VariantCallPackedBytes, EncodingCopiesSharedStorage) {
	Variant base = zeros(4);
	const PackedByteArray earlier = base;
	container_call_test::call_converting(base, "encode_u32", { 0, int64_t(0xAABBCCDD) });
	EXPECT_EQ(earlier[0], 0);
	EXPECT_EQ(PackedByteArray(base)[0], 0xDD);
}

// The half conversions: the stored format truncates, flushes tiny magnitudes to +0 and saturates to
// infinity; decoding is exact for every half, subnormals included.
TEST(VariantCallPackedBytes, HalfPrecision) {
	struct Case {
		double value;
		uint16_t half;
	};
	const double inf = std::numeric_limits<double>::infinity();
	const Case encodes[] = {
		{ 1.0, 0x3C00 },
		{ -2.0, 0xC000 },
		{ -0.0, 0x0000 },
		{ 65536.0, 0x7C00 },
		{ 70000.0, 0x7C00 },
		{ -1e30, 0xFC00 },
		{ inf, 0x7C00 },
		{ std::numeric_limits<double>::quiet_NaN(), 0x7FFF },
		{ 1.0e-5, 0x0000 },
		{ -0.00001, 0x0000 },
		{ 1.0007, 0x3C00 },
		{ 65535.0, 0x7BFF },
		{ 65504.0, 0x7BFF },
		{ 0.000061035156250, 0x0400 },
		{ 6.1e-05, 0x0000 },
		{ 0.1, 0x2E66 },
		{ -3.14159, 0xC248 },
	};
	for (const Case &c : encodes) {
		const container_call_test::Outcome outcome = container_call_test::call_in_three_forms(zeros(3), "encode_half", { 1, c.value });
		EXPECT_TRUE(container_call_test::same_value(outcome.base, bytes({ 0, uint8_t(c.half & 0xFF), uint8_t(c.half >> 8) }))) << c.value << " gave " << container_call_test::text_of(outcome.base.stringify());
	}

	// Every half pattern decodes to its exact value; finite ones survive the encoder unchanged.
	for (uint32_t h = 0; h < 0x10000; h++) {
		Variant base = bytes({ uint8_t(h & 0xFF), uint8_t(h >> 8) });
		const double decoded = container_call_test::call_converting(base, "decode_half", { 0 });
		const uint32_t exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
		const double sign = (h & 0x8000) ? -1.0 : 1.0;
		if (exponent == 31) {
			EXPECT_TRUE(mantissa ? std::isnan(decoded) : decoded == sign * inf) << h;
			continue;
		}
		const double expected = exponent == 0 ? sign * std::ldexp(double(mantissa), -24) : sign * std::ldexp(double(mantissa | 0x400), int(exponent) - 25);
		ASSERT_EQ(decoded, expected) << h;
		ASSERT_EQ(std::signbit(decoded), bool(h & 0x8000)) << h;
		if (exponent != 0) {
			container_call_test::call_converting(base, "encode_half", { 0, decoded });
			ASSERT_EQ(PackedByteArray(base)[0] | (PackedByteArray(base)[1] << 8), int(h)) << h;
		}
	}
	// The smallest subnormal through all three forms.
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(bytes({ 1, 0 }), "decode_half", { 0 }).result, 5.960464477539063e-08));
}

// The reinterpretations keep the bytes (NaN payloads included) and refuse sizes that do not divide.
TEST(VariantCallPackedBytes, Reinterpretations) {
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(bytes({ 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }), "to_int32_array", {}).result, Variant(PackedInt32Array({ 1, -1 }))));
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(bytes({ 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }), "to_int64_array", {}).result, Variant(PackedInt64Array({ int64_t(0xFFFFFFFF00000001) }))));
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(bytes({ 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }), "to_float64_array", {}).result, Variant(PackedFloat64Array({ 1.0 }))));
	const Variant signalling = bytes({ 0x01, 0x00, 0x80, 0x7F });
	const PackedFloat32Array floats = container_call_test::call_in_three_forms(signalling, "to_float32_array", {}).result;
	ASSERT_EQ(floats.size(), 1);
	uint32_t pattern;
	memcpy(&pattern, floats.ptr(), 4);
	EXPECT_EQ(pattern, 0x7F800001u);

	struct Refusal {
		const char *method;
		int size;
		const char *message;
	};
	const Refusal refusals[] = {
		{ "to_int32_array", 6, "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array." },
		{ "to_int64_array", 4, "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array." },
		{ "to_float32_array", 5, "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array." },
		{ "to_float64_array", 9, "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array." },
	};
	for (const Refusal &r : refusals) {
		ReportCapture capture;
		Variant base = zeros(r.size);
		Variant result = container_call_test::call_converting(base, r.method, {});
		EXPECT_EQ(int64_t(container_call_test::call_converting(result, "size", {})), 0) << r.method;
		ASSERT_EQ(capture.count(), 1u) << r.method;
		EXPECT_EQ(capture.reports[0].message, r.message);
		Variant empty = zeros(0);
		container_call_test::call_converting(empty, r.method, {});
		EXPECT_EQ(capture.count(), 1u) << r.method << " reported an empty array";
	}
}

// Whole values written at an offset and read back in all three forms; the encoding needs room
// that is already there, and nothing around it changes.
TEST(VariantCallPackedBytes, ValuesAtOffsets) {
	// A value laid out by hand: the int 7 (type 2, 32-bit payload) after one byte.
	const Variant seven = bytes({ 0xAA, 0x02, 0, 0, 0, 0x07, 0, 0, 0, 0xBB });
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(seven, "decode_var", { 1 }).result, 7));
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(seven, "decode_var_size", { 1 }).result, 8));
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(seven, "has_encoded_var", { 1 }).result, true));

	Array mixed;
	mixed.push_back(1);
	mixed.push_back("a");
	const Variant values[] = { 7, int64_t(1) << 40, 2.5, String::utf8("h\xC3\xA9llo"), mixed, Vector2(1, -2), Variant() };
	const int offset = 3;
	for (const Variant &value : values) {
		PackedByteArray roomy;
		roomy.resize(offset + 64);
		roomy.fill(0xEE);
		const container_call_test::Outcome written = container_call_test::call_in_three_forms(roomy, "encode_var", { offset, value });
		const int64_t length = written.result;
		ASSERT_GT(length, 0) << container_call_test::text_of(value);
		EXPECT_EQ(length % 4, 0);
		const PackedByteArray after = written.base;
		ASSERT_EQ(after.size(), roomy.size());
		for (int64_t i = 0; i < after.size(); i++) {
			if (i < offset || i >= offset + length) {
				EXPECT_EQ(after[i], 0xEE) << "byte " << i << " outside the value";
			}
		}
		ReportCapture capture;
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(written.base, "decode_var", { offset }).result, value)) << container_call_test::text_of(value);
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(written.base, "decode_var_size", { offset }).result, length));
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(written.base, "has_encoded_var", { offset }).result, true));

		// Exactly enough room takes the value; one byte less is refused silently and changes nothing.
		PackedByteArray exact;
		exact.resize_zeroed(offset + length);
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(exact, "encode_var", { offset, value }).result, length));
		PackedByteArray short_by_one;
		short_by_one.resize_zeroed(offset + length - 1);
		const container_call_test::Outcome refused = container_call_test::call_in_three_forms(short_by_one, "encode_var", { offset, value });
		EXPECT_TRUE(container_call_test::same_value(refused.result, -1));
		EXPECT_TRUE(container_call_test::same_value(refused.base, short_by_one));
		EXPECT_EQ(capture.count(), 0u);
	}
}

// A negative offset is reported by the method; an offset too near the end, at it or past it is
// only a failed decode, with nothing read outside the array. No offset makes encode_var grow it.
TEST(VariantCallPackedBytes, ValueOffsetRefusals) {
	struct Negative {
		const char *method;
		std::vector<Variant> args;
		Variant result;
		const char *returning;
	};
	const Variant seven = bytes({ 0x02, 0, 0, 0, 0x07, 0, 0, 0 });
	const Negative negatives[] = {
		{ "has_encoded_var", { -1 }, false, "false" },
		{ "decode_var", { -1 }, Variant(), "Variant()" },
		{ "decode_var_size", { -1 }, 0, "0" },
		{ "encode_var", { -1, 5 }, -1, "-1" },
		{ "encode_var", { std::numeric_limits<int64_t>::min(), 5 }, -1, "-1" },
	};
	for (const Negative &n : negatives) {
		ReportCapture capture;
		const container_call_test::Outcome outcome = container_call_test::call_in_three_forms(seven, n.method, n.args);
		EXPECT_TRUE(container_call_test::same_value(outcome.result, n.result)) << n.method;
		EXPECT_TRUE(container_call_test::same_value(outcome.base, seven)) << n.method;
		ASSERT_EQ(capture.count(), 3u) << n.method;
		EXPECT_EQ(capture.reports[0].error, std::string("Condition \"p_offset < 0\" is true. Returning: ") + n.returning);
		EXPECT_EQ(capture.reports[0].function, std::string("func_PackedByteArray_") + n.method);
	}

	for (int64_t offset : { int64_t(5), int64_t(8), int64_t(108), std::numeric_limits<int64_t>::max() }) {
		ReportCapture capture;
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(seven, "has_encoded_var", { offset }).result, false)) << offset;
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(seven, "decode_var", { offset }).result, Variant())) << offset;
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(seven, "decode_var_size", { offset }).result, 0)) << offset;
		const container_call_test::Outcome encoded = container_call_test::call_in_three_forms(seven, "encode_var", { offset, 1 });
		EXPECT_TRUE(container_call_test::same_value(encoded.result, -1)) << offset;
		EXPECT_TRUE(container_call_test::same_value(encoded.base, seven)) << offset;
		for (const ReportCapture::Report &report : capture.reports) {
			EXPECT_EQ(report.function.rfind("func_PackedByteArray_", 0), std::string::npos) << "the method itself reported " << report.error;
		}
	}
}

// An object a reader may make from its class name, with one stored property.
class PackedBytesTestThing : public RefCounted {
	OVCLASS(PackedBytesTestThing, RefCounted);

	int64_t count = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_count", "count"), &PackedBytesTestThing::set_count);
		ClassDB::bind_method(D_METHOD("get_count"), &PackedBytesTestThing::get_count);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
	}

public:
	void set_count(int64_t p_count) { count = p_count; }
	int64_t get_count() const { return count; }
};

// Whole objects are read and written only where the caller allows them.
TEST(VariantCallPackedBytes, ObjectsOnlyWhenAllowed) {
	static const bool registered = (ClassDB::register_class<PackedBytesTestThing>(), true);
	(void)registered;
	// A whole object with no class: the form a reader must be allowed to accept.
	const Variant full_null = bytes({ 0x18, 0, 0, 0, 0, 0, 0, 0 });
	{
		ReportCapture capture;
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(full_null, "has_encoded_var", { 0 }).result, false));
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(full_null, "decode_var", { 0, false }).result, Variant()));
		EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(full_null, "decode_var_size", { 0 }).result, 0));
		EXPECT_GT(capture.count(), 0u) << "the decoder says why";
	}
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(full_null, "has_encoded_var", { 0, true }).result, true));
	EXPECT_EQ(container_call_test::call_in_three_forms(full_null, "decode_var", { 0, true }).result.get_type(), Variant::OBJECT);
	EXPECT_TRUE(container_call_test::same_value(container_call_test::call_in_three_forms(full_null, "decode_var_size", { 0, true }).result, 8));

	// Without permission an object is written as its id, with it in full; only the full form needs it
	// to be read back, and then gives a new object of the same class.
	Ref<PackedBytesTestThing> thing;
	thing.instantiate();
	thing->set_count(41);
	Variant base = zeros(256);
	EXPECT_EQ(int64_t(container_call_test::call_converting(base, "encode_var", { 0, thing })), 12);
	EXPECT_TRUE(container_call_test::call_converting(base, "has_encoded_var", { 0 }));
	const int64_t full_length = container_call_test::call_converting(base, "encode_var", { 0, thing, true });
	EXPECT_GT(full_length, 12);
	{
		ReportCapture capture;
		EXPECT_EQ(container_call_test::call_converting(base, "decode_var", { 0 }).get_type(), Variant::NIL);
	}
	const Ref<PackedBytesTestThing> copy = container_call_test::call_converting(base, "decode_var", { 0, true });
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), thing.ptr());
	EXPECT_EQ(copy->get_count(), 41);
	EXPECT_EQ(int64_t(container_call_test::call_converting(base, "decode_var_size", { 0, true })), full_length);
}

} // namespace variant_call_packed_bytes_test
