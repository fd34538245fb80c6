// Decodes the input as Base64 into destinations of every size the input chooses: decoding fails
// instead of writing beyond the destination, and what decodes encodes back to text that decodes to
// the same bytes.

#include "core/crypto/crypto_core.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 20) {
		return 0;
	}
	const int capacity = data[0] * 4;
	data++;
	size--;

	std::vector<uint8_t> out(capacity + 32, 0x5A);
	size_t len = 0;
	if (CryptoCore::b64_decode(out.data(), capacity, &len, data, (int)size) != OK) {
		return 0;
	}
	if ((int)len > capacity) {
		__builtin_trap();
	}
	for (int i = 0; i < 32; i++) {
		if (out[capacity + i] != 0x5A) {
			__builtin_trap();
		}
	}

	const String text = CryptoCore::b64_encode_str(out.data(), (int)len);
	const CharString cs = text.ascii();
	std::vector<uint8_t> again(len + 1);
	size_t again_len = 0;
	if (CryptoCore::b64_decode(again.data(), (int)again.size(), &again_len, (const uint8_t *)cs.get_data(), cs.length()) != OK || again_len != len || memcmp(again.data(), out.data(), len) != 0) {
		__builtin_trap();
	}
	return 0;
}
