#pragma once

// OptimizedTranslation: a read-only, compact translation kept in three flat arrays that arrive as
// stored properties: a first-level hash table, the buckets laid end to end, and the texts as UTF-8
// bytes, some of them compressed. A lookup hashes the UTF-8 form of the source twice, scans one bucket
// and decodes one text; no per-message objects exist. Contexts and plural forms are not kept.
//
// Bucket layout, from the word a slot of the hash table points to: the entry count, the seed of the
// bucket's second hash, then per entry its key hash, text offset, stored length and plain length.
// The arrays are outside data: every index, count, offset and length is checked against the arrays
// before it is used, and an entry that does not fit is a miss.

#include "core/string/translation.h"

class OptimizedTranslation : public Translation {
	OVCLASS(OptimizedTranslation, Translation);

	Vector<int32_t> hash_table;
	Vector<int32_t> bucket_table;
	Vector<uint8_t> strings;

	// The bucket that a slot's entry points to, checked to lie inside bucket_table; false when the
	// entry is -1 or the bucket does not fit. r_count is its entry count, 0 when not positive.
	bool _get_bucket(int32_t p_bucket, int64_t &r_count) const;
	// The text of entry p_entry of the bucket at p_bucket; false when its bytes are not all inside
	// strings or do not decompress.
	bool _get_entry_text(int32_t p_bucket, int64_t p_entry, String &r_text) const;

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	// The table hash: FNV-1's multiply-then-xor steps over the bytes, each byte sign-extended, starting
	// from the seed (the FNV prime when the seed is 0). The sign extension is part of the stored format.
	static uint32_t hash(uint32_t p_seed, const uint8_t *p_bytes, int64_t p_length);

	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	virtual Vector<String> get_translated_message_list() const override;

	// Tables are never built at run time: every optimized translation in use arrives already built,
	// so this has no effect.
	void generate(const Ref<Translation> &p_from);

	OptimizedTranslation() {}
};
