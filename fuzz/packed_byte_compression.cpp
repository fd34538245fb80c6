// Compresses and decompresses byte arrays through their compress, decompress and decompress_dynamic
// methods, in every mode and in modes that do not exist, with sizes the input chooses (negative,
// small or far beyond any real data). Checks: decompress gives at most the asked size and nothing
// for a size below 1 or an empty source; decompress_dynamic gives at most a non-negative limit;
// the validated form gives the converting form's bytes; and compressing then decompressing the
// input restores it in the four modes that compress.
//
// Input layout: byte 0 the operation and mode, byte 1 the size kind, two size bytes; the rest is
// the data (at most 1 KiB). Sizes far beyond the data are asked only of sources up to 32 bytes: the
// output a source may fill grows with its length (a zstd block of four bytes stands for 128 KiB),
// and filling megabytes per run would only measure memset.

#include "core/io/compression.h"
#include "fuzz/packed_byte_fuzz_support.h"

#include <cstdlib>

namespace {

// The converting and validated forms of one call, which must agree.
PackedByteArray call(const PackedByteArray &p_base, const StringName &p_method, const Variant &p_first, const Variant &p_second, int p_argcount) {
	const Variant *args[2] = { &p_first, &p_second };
	Variant converted_base = p_base;
	Variant converted;
	Callable::CallError error;
	converted_base.callp(p_method, args, p_argcount, converted, error);
	Variant validated_base = p_base;
	Variant validated = PackedByteArray();
	static const Variant default_mode = 0;
	if (p_argcount < 2) {
		args[1] = &default_mode;
	}
	Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, p_method)(&validated_base, args, p_method == StringName("compress") ? 1 : 2, &validated);
	if (error.error != Callable::CallError::CALL_OK || converted.get_type() != Variant::PACKED_BYTE_ARRAY || !packed_byte_same(converted, validated)) {
		abort();
	}
	if (!packed_byte_same(converted_base, p_base)) {
		abort();
	}
	return converted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4 || size > 1024 + 4) {
		return 0;
	}
	static const StringName compress = "compress";
	static const StringName decompress = "decompress";
	static const StringName decompress_dynamic = "decompress_dynamic";

	const int operation = data[0] % 3;
	// Modes -1 to 6: the five real ones and three the service refuses.
	const int64_t mode = int64_t((data[0] / 3) % 8) - 1;
	const int64_t small = (data[2] << 8) | data[3];
	int64_t asked;
	switch (data[1] % 4) {
		case 0:
			asked = small;
			break;
		case 1:
			asked = -small;
			break;
		case 2:
			asked = size <= 32 + 4 ? int64_t(1) << (30 + data[3] % 33) : small;
			break;
		default:
			asked = small % 64;
			break;
	}
	PackedByteArray source;
	source.resize(int64_t(size) - 4);
	if (source.size() > 0) {
		memcpy(source.ptrw(), data + 4, source.size());
	}
	const bool default_mode = (data[1] & 0x80) && mode == 0;
	const int argcount = default_mode ? 1 : 2;

	if (operation == 0) {
		const PackedByteArray out = call(source, decompress, asked, mode, argcount);
		if (out.size() > (asked > 0 ? asked : 0) || (source.is_empty() && !out.is_empty())) {
			abort();
		}
		return 0;
	}
	if (operation == 1) {
		const PackedByteArray out = call(source, decompress_dynamic, asked, mode, argcount);
		if ((asked >= 0 && out.size() > asked) || (mode != Compression::MODE_DEFLATE && mode != Compression::MODE_GZIP && mode != Compression::MODE_BROTLI && !out.is_empty())) {
			abort();
		}
		return 0;
	}

	const PackedByteArray packed = call(source, compress, mode, Variant(), default_mode ? 0 : 1);
	const bool compresses = mode >= Compression::MODE_FASTLZ && mode <= Compression::MODE_GZIP;
	if (packed.is_empty() != (!compresses || source.is_empty())) {
		abort();
	}
	if (packed.is_empty()) {
		return 0;
	}
	if (!packed_byte_same(call(packed, decompress, source.size(), mode, 2), source)) {
		abort();
	}
	if ((mode == Compression::MODE_DEFLATE || mode == Compression::MODE_GZIP) && !packed_byte_same(call(packed, decompress_dynamic, -1, mode, 2), source)) {
		abort();
	}
	return 0;
}
