#pragma once

// Shared by the fuzz targets: an OS that stands in for the platform, and a reader of the input
// bytes that gives zeros once the input runs out, so every input is complete.

#include "core/core_globals.h"
#include "tests/test_os.h"

#include <cstdint>
#include <cstring>

// The engine needs an OS for its reports; the fuzz targets expect faulty input, so error printing is
// switched off while this OS is set up and the fuzzer's time goes to new inputs.
class FuzzQuietOS : public TestOS {
public:
	FuzzQuietOS() { CoreGlobals::print_error_enabled = false; }
};

struct FuzzByteReader {
	const uint8_t *data;
	size_t size;
	size_t pos = 0;

	uint8_t byte() { return pos < size ? data[pos++] : 0; }

	template <typename T>
	T raw() {
		uint8_t bytes[sizeof(T)] = {};
		for (size_t i = 0; i < sizeof(T); i++) {
			bytes[i] = byte();
		}
		T value;
		memcpy(&value, bytes, sizeof(T));
		return value;
	}
};
