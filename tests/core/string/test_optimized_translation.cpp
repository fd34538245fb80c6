#include "core/string/optimized_translation.h"

#include "tests/core/string/translation_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace test_optimized_translation {

using translation_test_support::utf8_of;

uint32_t table_hash(uint32_t p_seed, const std::string &p_bytes) {
	return OptimizedTranslation::hash(p_seed, (const uint8_t *)p_bytes.data(), (int64_t)p_bytes.size());
}

// One message as it is stored: its source, the stored bytes of its translation and the length of the
// translation once decompressed (equal to the stored length for a plain text).
struct StoredMessage {
	std::string source;
	std::vector<uint8_t> stored;
	uint32_t plain_length;
};

StoredMessage plain_message(const std::string &p_source, const std::string &p_translation) {
	return { p_source, std::vector<uint8_t>(p_translation.begin(), p_translation.end()), (uint32_t)p_translation.size() };
}

struct Table {
	Vector<int32_t> hash_table;
	Vector<int32_t> bucket_table;
	Vector<uint8_t> strings;
};

// Lays the three arrays out word by word: every slot's bucket holds its messages in the given order,
// with the bucket seed p_seed.
Table lay_out(int p_slots, uint32_t p_seed, const std::vector<StoredMessage> &p_messages) {
	std::map<uint32_t, std::vector<const StoredMessage *>> by_slot;
	for (const StoredMessage &message : p_messages) {
		by_slot[table_hash(0, message.source) % (uint32_t)p_slots].push_back(&message);
	}
	Table table;
	for (int i = 0; i < p_slots; i++) {
		table.hash_table.push_back(-1);
	}
	for (const auto &slot : by_slot) {
		table.hash_table.set(slot.first, (int32_t)table.bucket_table.size());
		table.bucket_table.push_back((int32_t)slot.second.size());
		table.bucket_table.push_back((int32_t)p_seed);
		for (const StoredMessage *message : slot.second) {
			table.bucket_table.push_back((int32_t)table_hash(p_seed, message->source));
			table.bucket_table.push_back((int32_t)table.strings.size());
			table.bucket_table.push_back((int32_t)message->stored.size());
			table.bucket_table.push_back((int32_t)message->plain_length);
			for (uint8_t byte : message->stored) {
				table.strings.push_back(byte);
			}
		}
	}
	return table;
}

// Sets the stored properties the way a resource loader does.
Ref<OptimizedTranslation> load(const Table &p_table) {
	Ref<OptimizedTranslation> translation;
	translation.instantiate();
	bool valid = false;
	translation->set("hash_table", p_table.hash_table, &valid);
	EXPECT_TRUE(valid);
	translation->set("bucket_table", p_table.bucket_table, &valid);
	EXPECT_TRUE(valid);
	translation->set("strings", p_table.strings, &valid);
	EXPECT_TRUE(valid);
	return translation;
}

std::string lookup(const Ref<OptimizedTranslation> &p_translation, const char *p_source) {
	return utf8_of(p_translation->get_message(StringName(String::utf8(p_source))));
}

// Smaz streams written from the codebook: 72 "The", 0 " ", 7 "and", 1 "the", 67 "http://", 253 ".com";
// 254 copies one byte.
const std::vector<StoredMessage> MESSAGES = {
	plain_message("Hello", "Hallo"),
	plain_message("Greetings", "Grüße"),
	plain_message("é", "e acute"),
	{ "Both", { 72, 0, 7, 0, 1 }, 11 },
	{ "Site", { 67, 254, 'x', 253 }, 12 },
	plain_message("Empty", ""),
};

class OptimizedTranslationTest : public translation_test_support::TranslationServerFixture {};

TEST(OptimizedTranslationHash, MatchesTheStoredFormat) {
	EXPECT_EQ(table_hash(0, "abc"), 1262254061u);
	// Bytes above 127 count sign-extended: with unsigned bytes this would be 2145851703.
	EXPECT_EQ(table_hash(0, "é"), 736531767u);
	EXPECT_EQ(table_hash(0, ""), 16777619u);
	EXPECT_EQ(table_hash(16777619, "abc"), table_hash(0, "abc")) << "seed 0 stands for the prime";
	EXPECT_NE(table_hash(7, "abc"), table_hash(0, "abc"));
}

TEST_F(OptimizedTranslationTest, LookupsFromHandBuiltTables) {
	// Seed 0 makes the key hashes the first-level hashes; 12345 makes them differ.
	for (uint32_t seed : { 0u, 12345u }) {
		for (int slots : { 1, 3, 7 }) {
			const Ref<OptimizedTranslation> translation = load(lay_out(slots, seed, MESSAGES));
			const std::string where = "seed " + std::to_string(seed) + ", " + std::to_string(slots) + " slots";
			EXPECT_EQ(lookup(translation, "Hello"), "Hallo") << where;
			EXPECT_EQ(lookup(translation, "Greetings"), "Grüße") << where;
			EXPECT_EQ(lookup(translation, "é"), "e acute") << where;
			EXPECT_EQ(lookup(translation, "Both"), "The and the") << where;
			EXPECT_EQ(lookup(translation, "Site"), "http://x.com") << where;
			EXPECT_EQ(lookup(translation, "Empty"), "") << where;
			EXPECT_EQ(lookup(translation, "Missing"), "") << where;
			EXPECT_EQ(lookup(translation, "hello"), "") << where;
		}
	}
}

TEST_F(OptimizedTranslationTest, ContextsAndCountsGiveTheSingularTranslation) {
	const Ref<OptimizedTranslation> translation = load(lay_out(3, 99, MESSAGES));
	EXPECT_EQ(translation->get_message("Hello", "greeting"), translation->get_message("Hello"));
	for (int n : { 1, 5, 0 }) {
		EXPECT_EQ(utf8_of(translation->get_plural_message("Hello", "Hellos", n)), "Hallo") << n;
	}
}

TEST_F(OptimizedTranslationTest, DecompressedTextEndsAtItsFirstZeroByte) {
	// 254 0 copies a zero byte: the stored plain length counts it, the text stops there.
	const Ref<OptimizedTranslation> translation = load(lay_out(1, 0, { { "z", { 72, 254, 0, 1 }, 7 } }));
	EXPECT_EQ(lookup(translation, "z"), "The");
}

TEST_F(OptimizedTranslationTest, EmptyTablesAndEmptySlotsMiss) {
	Ref<OptimizedTranslation> empty;
	empty.instantiate();
	EXPECT_EQ(lookup(empty, "Hello"), "");

	// Every slot empty and no buckets at all: a slot of -1 never reads bucket_table.
	Table no_buckets;
	for (int i = 0; i < 4; i++) {
		no_buckets.hash_table.push_back(-1);
	}
	EXPECT_EQ(lookup(load(no_buckets), "Hello"), "");
}

TEST_F(OptimizedTranslationTest, TranslatedListFollowsTheSlots) {
	Table table = lay_out(1, 0, { plain_message("a", "first"), plain_message("b", "second") });
	EXPECT_EQ(table.hash_table.size(), 1);
	// A second slot pointing at the same bucket lists it again; an empty slot lists nothing.
	table.hash_table.push_back(-1);
	table.hash_table.push_back(0);
	const Vector<String> texts = load(table)->get_translated_message_list();
	ASSERT_EQ(texts.size(), 4);
	EXPECT_EQ(texts[0], "first");
	EXPECT_EQ(texts[1], "second");
	EXPECT_EQ(texts[2], "first");
	EXPECT_EQ(texts[3], "second");
}

// The inherited message table is a separate one that lookups never consult.
TEST_F(OptimizedTranslationTest, InheritedMessageTableIsSeparate) {
	const Ref<OptimizedTranslation> translation = load(lay_out(3, 0, MESSAGES));
	EXPECT_EQ(translation->get_message_count(), 0);
	translation->add_message("Added", "Hinzugefügt");
	EXPECT_EQ(translation->get_message_count(), 1);
	EXPECT_EQ(lookup(translation, "Added"), "");
	EXPECT_EQ(translation->get_save_class(), "Translation");
	EXPECT_EQ(translation->get_base_extension(), "translation");
}

// Stored tables are outside data: a bucket, count, offset or length that does not fit the arrays makes
// the entry a miss, and nothing is read outside them.
TEST_F(OptimizedTranslationTest, DamagedTablesAreRefused) {
	const Table good = lay_out(1, 0, { { "Both", { 72, 0, 7, 0, 1 }, 11 } });
	ASSERT_EQ(lookup(load(good), "Both"), "The and the");

	struct Damage {
		const char *name;
		int array; // 0: hash_table, 1: bucket_table.
		int index;
		int32_t value;
	};
	const Damage damages[] = {
		{ "bucket past the end", 0, 0, 6 },
		{ "bucket whose entries pass the end", 0, 0, 4 },
		{ "negative bucket other than -1", 0, 0, -5 },
		{ "smallest bucket index", 0, 0, INT32_MIN },
		{ "count past the end", 1, 0, 2 },
		{ "count whose words overflow 32 bits", 1, 0, INT32_MAX },
		{ "offset past the strings", 1, 3, 100 },
		{ "offset that wraps with the length", 1, 3, (int32_t)0xFFFFFFF0u },
		{ "stored length past the strings", 1, 4, 6 },
		{ "stored length that wraps", 1, 4, -1 },
		{ "plain length no stream can reach", 1, 5, INT32_MAX },
		{ "plain length that reads as negative", 1, 5, -2 },
	};
	for (const Damage &d : damages) {
		Table table = good;
		(d.array == 0 ? table.hash_table : table.bucket_table).set(d.index, d.value);
		const Ref<OptimizedTranslation> translation = load(table);
		EXPECT_EQ(lookup(translation, "Both"), "") << d.name;
		EXPECT_TRUE(translation->get_translated_message_list().is_empty()) << d.name;
	}

	// A stream that ends inside a copied run.
	const Ref<OptimizedTranslation> truncated = load(lay_out(1, 0, { { "cut", { 255, 5, 'a' }, 6 } }));
	EXPECT_EQ(lookup(truncated, "cut"), "");
	EXPECT_TRUE(truncated->get_translated_message_list().is_empty());

	// A count of zero or below is an empty bucket.
	for (int32_t count : { 0, -1 }) {
		Table table = good;
		table.bucket_table.set(0, count);
		EXPECT_EQ(lookup(load(table), "Both"), "") << count;
	}
}

TEST_F(OptimizedTranslationTest, StoredProperties) {
	const Table table = lay_out(3, 5, MESSAGES);
	const Ref<OptimizedTranslation> translation = load(table);

	bool valid = false;
	Variant value = translation->get("hash_table", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(value.get_type(), Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(value.operator PackedInt32Array(), table.hash_table);
	EXPECT_EQ(translation->get("bucket_table").operator PackedInt32Array(), table.bucket_table);
	value = translation->get("strings");
	EXPECT_EQ(value.get_type(), Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(value.operator PackedByteArray(), table.strings);

	// "load_from" is taken but builds nothing, and it cannot be read.
	ReportCapture capture;
	Ref<Translation> source;
	source.instantiate();
	source->add_message("Hello", "Servus");
	translation->set("load_from", source, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(lookup(translation, "Hello"), "Hallo");
	translation->get("load_from", &valid);
	EXPECT_FALSE(valid);

	// The base class's properties keep working beside these.
	translation->set("locale", "de-AT", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ustring_test_support::utf8_of(translation->get_locale()), "de_AT");

	// The four come after the registered properties, in this order.
	List<PropertyInfo> properties;
	translation->get_property_list(&properties);
	std::vector<std::string> names;
	for (const PropertyInfo &property : properties) {
		names.push_back(ustring_test_support::utf8_of(property.name));
	}
	const auto position = [&](const char *p_name) { return std::find(names.begin(), names.end(), p_name) - names.begin(); };
	ASSERT_LT(position("load_from"), (long)names.size());
	EXPECT_LT(position("locale"), position("hash_table"));
	EXPECT_EQ(position("bucket_table"), position("hash_table") + 1);
	EXPECT_EQ(position("strings"), position("hash_table") + 2);
	EXPECT_EQ(position("load_from"), position("hash_table") + 3);
	for (const PropertyInfo &property : properties) {
		const std::string name = ustring_test_support::utf8_of(property.name);
		if (name == "hash_table" || name == "bucket_table") {
			EXPECT_EQ(property.type, Variant::PACKED_INT32_ARRAY);
			EXPECT_EQ(property.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		} else if (name == "strings") {
			EXPECT_EQ(property.type, Variant::PACKED_BYTE_ARRAY);
			EXPECT_EQ(property.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		} else if (name == "load_from") {
			EXPECT_EQ(property.type, Variant::OBJECT);
			EXPECT_EQ(property.hint, PROPERTY_HINT_RESOURCE_TYPE);
			EXPECT_EQ(property.hint_string, "Translation");
			EXPECT_EQ(property.usage, (uint32_t)PROPERTY_USAGE_EDITOR);
		}
	}
}

TEST_F(OptimizedTranslationTest, ScriptVisibleMethods) {
	Ref<OptimizedTranslation> translation;
	translation.instantiate();
	translation_test_support::expect_bound_methods("OptimizedTranslation", {
	                                                                               { "generate", 1, 0, false, Variant::NIL },
	                                                                       });
	// Its stored properties come from its own property list, not from the registry.
	translation_test_support::expect_registered_properties("OptimizedTranslation", {});
}

} // namespace test_optimized_translation
