#pragma once

// HashingContext: incremental hashing for scripts. start picks the digest, update feeds byte arrays,
// finish gives the digest and makes the object ready for the next message.

#include "core/object/ref_counted.h"

class HashingContext : public RefCounted {
	OVCLASS(HashingContext, RefCounted);

public:
	enum HashType {
		HASH_MD5,
		HASH_SHA1,
		HASH_SHA256,
	};

private:
	// One of CryptoCore's digest contexts, by type; null while idle.
	void *ctx = nullptr;
	HashType type = HASH_MD5;

	void _create_ctx(HashType p_type);
	void _delete_ctx();

protected:
	static void _bind_methods();

public:
	Error start(HashType p_type);
	Error update(const PackedByteArray &p_chunk);
	PackedByteArray finish();

	HashingContext() {}
	~HashingContext();
};

VARIANT_ENUM_CAST(HashingContext::HashType);
