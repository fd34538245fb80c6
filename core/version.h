#pragma once

// The version of this engine, compiled in. The hex form packs major, minor and patch into one byte
// each. The source revision and the build time are the build's to define; without them the revision
// is empty and the time 0.

#include <cstdint>

#ifndef ORVID_VERSION_HASH
#define ORVID_VERSION_HASH ""
#endif

#ifndef ORVID_VERSION_TIMESTAMP
#define ORVID_VERSION_TIMESTAMP 0
#endif

struct EngineVersion {
	static constexpr int MAJOR = 4;
	static constexpr int MINOR = 4;
	static constexpr int PATCH = 0;
	static constexpr int HEX = (MAJOR << 16) | (MINOR << 8) | PATCH;
	static constexpr const char *STATUS = "stable";
	static constexpr const char *BUILD = "custom_build";
	static constexpr const char *HASH = ORVID_VERSION_HASH;
	static constexpr int64_t TIMESTAMP = ORVID_VERSION_TIMESTAMP;
	// The product name and home page shown in the start-up banner.
	static constexpr const char *NAME = "Orvid Engine";
	static constexpr const char *WEBSITE = "https://orvid.dev";
};
