#pragma once

// Shared by the fuzz targets: an OS that stands in for the platform, and a reader of the input
// bytes that gives zeros once the input runs out, so every input is complete.

#include "fuzz/fuzz_quiet.h"
#include "tests/test_os.h"

#include <cstdint>
#include <cstring>

// For targets whose code asks the OS; its set-up switches the engine's output off like every target.
class FuzzQuietOS : public TestOS {
public:
	FuzzQuietOS() { fuzz_quiet_engine(); }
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
