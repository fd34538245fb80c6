#pragma once

// Retired method hashes of older extension builds, for a fixed set of engine methods: asked for a
// (class, method, old hash) that the class registry no longer serves, the table gives the hash to ask
// the registry again with. Filled while the extension manager exists; read without a lock in between.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

class OVExtensionSpecialCompatHashes {
	struct CompatHashEntry {
		StringName method;
		uint32_t old_hash = 0;
		uint32_t current_hash = 0;
	};

	static HashMap<StringName, LocalVector<CompatHashEntry>> mappings;

public:
	static bool lookup_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash);
	static void initialize();
	static void finalize();
};
