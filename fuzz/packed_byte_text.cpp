// Decodes the input as text through the byte array's get_string_from_* methods and hex_encode, in
// all three call forms. Checks: the forms agree; the wide-character decoder equals the UTF-32 one;
// the ASCII decoder gives one code point below 256 per byte up to the first zero; no decoder gives
// more code points than the input has units; hex_encode gives two lower-case digits per byte that
// read back as the input; the input array is never changed.

#include "fuzz/packed_byte_fuzz_support.h"

#include <cstdlib>

namespace {

const char *const DECODERS[] = {
	"get_string_from_ascii",
	"get_string_from_utf8",
	"get_string_from_utf16",
	"get_string_from_utf32",
	"get_string_from_wchar",
	"hex_encode",
};

String decode(const PackedByteArray &p_bytes, int p_which) {
	static StringName names[6];
	static Variant::ValidatedBuiltInMethod validated[6];
	static Variant::PTRBuiltInMethod pointer[6];
	if (names[p_which] == StringName()) {
		names[p_which] = DECODERS[p_which];
		validated[p_which] = Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, names[p_which]);
		pointer[p_which] = Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, names[p_which]);
	}
	Variant base = p_bytes;
	Variant converted;
	Callable::CallError error;
	base.callp(names[p_which], nullptr, 0, converted, error);
	Variant by_validated = String();
	validated[p_which](&base, nullptr, 0, &by_validated);
	PackedByteArray pointer_base = p_bytes;
	String by_pointer;
	pointer[p_which](&pointer_base, nullptr, &by_pointer, 0);
	if (error.error != Callable::CallError::CALL_OK || converted.get_type() != Variant::STRING || String(converted) != String(by_validated) || String(converted) != by_pointer) {
		abort();
	}
	if (PackedByteArray(base) != p_bytes || pointer_base != p_bytes) {
		abort();
	}
	return converted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1024) {
		return 0;
	}
	PackedByteArray bytes;
	bytes.resize(size);
	if (size > 0) {
		memcpy(bytes.ptrw(), data, size);
	}
	const int64_t n = int64_t(size);

	const String ascii = decode(bytes, 0);
	const void *zero = size > 0 ? memchr(data, 0, size) : nullptr;
	const int64_t ascii_length = zero ? (const uint8_t *)zero - data : n;
	if (ascii.length() != ascii_length) {
		abort();
	}
	for (int64_t i = 0; i < ascii_length; i++) {
		if (ascii[i] != char32_t(data[i])) {
			abort();
		}
	}

	if (decode(bytes, 1).length() > n || decode(bytes, 2).length() > n / 2) {
		abort();
	}
	const String utf32 = decode(bytes, 3);
	if (utf32.length() > n / 4 || utf32 != decode(bytes, 4)) {
		abort();
	}

	const String hex = decode(bytes, 5);
	if (hex.length() != 2 * n) {
		abort();
	}
	static const char DIGITS[] = "0123456789abcdef";
	for (int64_t i = 0; i < n; i++) {
		if (hex[2 * i] != char32_t(DIGITS[data[i] >> 4]) || hex[2 * i + 1] != char32_t(DIGITS[data[i] & 0xF])) {
			abort();
		}
	}
	return 0;
}
