#include "core/string/optimized_translation.h"

#include "core/object/class_db.h"

#include "thirdparty/smaz/smaz.h"

// Lookups in the compact table and its three stored properties.

// Words per bucket header (count and seed) and per entry (key hash, offset, stored and plain length).
static constexpr int64_t OPTIMIZED_TRANSLATION_BUCKET_HEADER = 2;
static constexpr int64_t OPTIMIZED_TRANSLATION_ENTRY_WORDS = 4;
// No code of the short-text compressor yields more than seven bytes, so a plain length above eight
// bytes per stored byte cannot be true and would only make a large allocation.
static constexpr int64_t OPTIMIZED_TRANSLATION_MAX_EXPANSION = 8;

uint32_t OptimizedTranslation::hash(uint32_t p_seed, const uint8_t *p_bytes, int64_t p_length) {
	constexpr uint32_t fnv_prime = 16777619;
	uint32_t h = p_seed == 0 ? fnv_prime : p_seed;
	for (int64_t i = 0; i < p_length; i++) {
		h = (h * fnv_prime) ^ (uint32_t)(int32_t)(int8_t)p_bytes[i];
	}
	return h;
}

bool OptimizedTranslation::_get_bucket(int32_t p_bucket, int64_t &r_count) const {
	r_count = 0;
	if (p_bucket < 0 || p_bucket > bucket_table.size() - OPTIMIZED_TRANSLATION_BUCKET_HEADER) {
		return false;
	}
	const int64_t count = bucket_table[p_bucket];
	if (count <= 0) {
		return true;
	}
	// In 64 bits: a count of up to 2^31 entries cannot overflow the bound.
	if (count * OPTIMIZED_TRANSLATION_ENTRY_WORDS > bucket_table.size() - p_bucket - OPTIMIZED_TRANSLATION_BUCKET_HEADER) {
		return false;
	}
	r_count = count;
	return true;
}

bool OptimizedTranslation::_get_entry_text(int32_t p_bucket, int64_t p_entry, String &r_text) const {
	const int64_t word = p_bucket + OPTIMIZED_TRANSLATION_BUCKET_HEADER + p_entry * OPTIMIZED_TRANSLATION_ENTRY_WORDS;
	const uint32_t offset = (uint32_t)bucket_table[word + 1];
	const uint32_t stored_length = (uint32_t)bucket_table[word + 2];
	const uint32_t plain_length = (uint32_t)bucket_table[word + 3];
	if ((int64_t)offset + stored_length > strings.size()) {
		return false;
	}
	const uint8_t *stored = strings.ptr() + offset;

	if (stored_length == plain_length) {
		r_text = String::utf8((const char *)stored, stored_length);
		return true;
	}

	if ((int64_t)plain_length > (int64_t)stored_length * OPTIMIZED_TRANSLATION_MAX_EXPANSION) {
		return false;
	}
	// The zero byte after the plain length ends the text even when the decoder fills every byte.
	Vector<uint8_t> plain;
	if (plain.resize((int64_t)plain_length + 1) != OK) {
		return false;
	}
	uint8_t *w = plain.ptrw();
	memset(w, 0, (size_t)plain_length + 1);
	int64_t written = 0;
	const SmazResult result = smaz_decompress(stored, stored_length, w, plain_length, &written);
	// A full output is the plain length reached, as intended; anything else is damaged data.
	if (result != SMAZ_OK && result != SMAZ_ERR_OUTPUT_FULL) {
		return false;
	}
	r_text = String::utf8((const char *)w);
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	const int64_t table_size = hash_table.size();
	if (table_size == 0) {
		return StringName();
	}

	const CharString source = String(p_src_text).utf8();
	const uint8_t *bytes = (const uint8_t *)source.get_data();
	const int64_t length = source.length();

	const uint32_t h = hash(0, bytes, length);
	const int32_t bucket = hash_table[(int64_t)(h % (uint64_t)table_size)];
	int64_t count = 0;
	if (bucket == -1 || !_get_bucket(bucket, count)) {
		return StringName();
	}

	// Only the hashes are compared: a text whose two hashes both match an entry gets its translation.
	const uint32_t key = hash((uint32_t)bucket_table[bucket + 1], bytes, length);
	for (int64_t i = 0; i < count; i++) {
		if ((uint32_t)bucket_table[bucket + OPTIMIZED_TRANSLATION_BUCKET_HEADER + i * OPTIMIZED_TRANSLATION_ENTRY_WORDS] != key) {
			continue;
		}
		String text;
		if (!_get_entry_text(bucket, i, text)) {
			return StringName();
		}
		return StringName(text);
	}
	return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	// Plural forms are not kept in this format: every count gets the singular translation.
	return get_message(p_src_text, p_context);
}

Vector<String> OptimizedTranslation::get_translated_message_list() const {
	Vector<String> messages;
	for (const int32_t bucket : hash_table) {
		int64_t count = 0;
		if (bucket == -1 || !_get_bucket(bucket, count)) {
			continue;
		}
		for (int64_t i = 0; i < count; i++) {
			String text;
			if (_get_entry_text(bucket, i, text)) {
				messages.push_back(text);
			}
		}
	}
	return messages;
}

void OptimizedTranslation::generate(const Ref<Translation> &p_from) {
}

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	if (p_name == "hash_table") {
		hash_table = p_value;
	} else if (p_name == "bucket_table") {
		bucket_table = p_value;
	} else if (p_name == "strings") {
		strings = p_value;
	} else if (p_name == "load_from") {
		generate(p_value);
	} else {
		return false;
	}
	return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	if (p_name == "hash_table") {
		r_ret = hash_table;
	} else if (p_name == "bucket_table") {
		r_ret = bucket_table;
	} else if (p_name == "strings") {
		r_ret = strings;
	} else {
		return false;
	}
	return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table"));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table"));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings"));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("generate", "from"), &OptimizedTranslation::generate);
}
