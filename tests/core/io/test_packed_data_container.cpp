#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_packed_data_container {

Ref<PackedDataContainer> packed(const Variant &p_value) {
	ClassDB::register_class<PackedDataContainer>();
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	EXPECT_EQ(pdc->pack(p_value), OK);
	return pdc;
}

std::vector<uint8_t> bytes_of(const Ref<PackedDataContainer> &p_pdc) {
	const Vector<uint8_t> data = p_pdc->get("__data__");
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

uint32_t u32_at(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	return decode_uint32(p_bytes.data() + p_at);
}

Variant iterate(Object *p_container, std::vector<Variant> &r_items) {
	Array iter;
	iter.push_back(Variant());
	Variant more = p_container->call("_iter_init", iter);
	while (more.booleanize()) {
		r_items.push_back(p_container->call("_iter_get", iter[0]));
		more = p_container->call("_iter_next", iter);
	}
	return more;
}

TEST(PackedDataContainer, PacksOnlyContainersAndLaysThemOut) {
	const Ref<PackedDataContainer> empty = packed(Array());
	EXPECT_EQ(bytes_of(empty), (std::vector<uint8_t> { 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }));
	EXPECT_EQ(empty->size(), 0);
	Array iter;
	iter.push_back(Variant());
	EXPECT_FALSE(empty->call("_iter_init", iter).booleanize());

	ReportCapture capture;
	for (const Variant &refused : { Variant(1), Variant("s"), Variant() }) {
		EXPECT_EQ(empty->pack(refused), ERR_INVALID_DATA);
	}
	EXPECT_EQ(capture.reports[0].message, "PackedDataContainer can pack only Array and Dictionary type.");
	EXPECT_EQ(bytes_of(empty).size(), 8u) << "a refused value keeps the data";

	// Equal strings are stored once; equal string names are not.
	Array strings;
	strings.push_back("same");
	strings.push_back("same");
	strings.push_back(StringName("name"));
	strings.push_back(StringName("name"));
	const std::vector<uint8_t> bytes = bytes_of(packed(strings));
	EXPECT_EQ(u32_at(bytes, 8), u32_at(bytes, 12));
	EXPECT_NE(u32_at(bytes, 16), u32_at(bytes, 20));
}

TEST(PackedDataContainer, ReadsByIndexKeyAndIteration) {
	Dictionary inner;
	inner["k"] = 3;
	Array nested;
	nested.push_back(10);
	nested.push_back(inner);
	Dictionary root;
	root["b"] = nested;
	root[2] = "two";
	root["rid"] = ::RID();
	root["object"] = Ref<PackedDataContainer>(memnew(PackedDataContainer));
	const Ref<PackedDataContainer> pdc = packed(root);
	EXPECT_EQ(pdc->size(), 4);

	bool valid = false;
	EXPECT_EQ(String(pdc->getvar(2, &valid)), String("two"));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(pdc->getvar("rid", &valid).is_null()) << "RIDs and objects are kept as null";
	EXPECT_TRUE(pdc->getvar("object").is_null());

	const Ref<PackedDataContainerRef> list = pdc->getvar("b");
	ASSERT_TRUE(list.is_valid());
	EXPECT_EQ(list->size(), 2);
	const Ref<PackedDataContainerRef> second = list->getvar(1.9, &valid);
	ASSERT_TRUE(second.is_valid()) << "a float index truncates";
	EXPECT_EQ(int(second->getvar("k")), 3);
	for (const Variant &bad : { Variant(-1), Variant(2), Variant("k") }) {
		list->getvar(bad, &valid);
		EXPECT_FALSE(valid);
	}
	std::vector<Variant> elements;
	iterate(list.ptr(), elements);
	ASSERT_EQ(elements.size(), 2u);
	EXPECT_EQ(int(elements[0]), 10);

	// A missing key falls back to the root's own property of that name.
	EXPECT_EQ(pdc->getvar("__data__", &valid).get_type(), Variant::PACKED_BYTE_ARRAY);
	EXPECT_TRUE(valid);

	// Iteration yields the keys in hash order.
	std::vector<Variant> keys;
	iterate(pdc.ptr(), keys);
	ASSERT_EQ(keys.size(), 4u);
	for (size_t i = 1; i < keys.size(); i++) {
		EXPECT_LE(keys[i - 1].hash(), keys[i].hash());
	}

	// The buffer is the whole state: a second container given it reads the same.
	Ref<PackedDataContainer> copy;
	copy.instantiate();
	copy->set("__data__", pdc->get("__data__"));
	EXPECT_EQ(String(copy->getvar(2)), String("two"));
}

TEST(PackedDataContainer, KeysWithEqualHashesAreAllFound) {
	// Build a dictionary whose entries share one hash by writing the table by hand: two keys, same hash.
	const Ref<PackedDataContainer> pdc = packed(Dictionary());
	std::vector<uint8_t> bytes = { 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0 };
	const uint32_t hash = Variant("b").hash();
	const auto put = [&bytes](uint32_t v) {
		for (int i = 0; i < 4; i++) {
			bytes.push_back(uint8_t(v >> (8 * i)));
		}
	};
	const auto encoded = [](const Variant &v) {
		int len = 0;
		encode_variant(v, nullptr, len);
		std::vector<uint8_t> out;
		out.resize(size_t(len));
		encode_variant(v, out.data(), len);
		return out;
	};
	const std::vector<uint8_t> a = encoded("a"), b = encoded("b"), one = encoded(1), two = encoded(2);
	const uint32_t base = 8 + 24;
	put(hash), put(base), put(base + uint32_t(a.size()));
	put(hash), put(base + uint32_t(a.size() + one.size())), put(base + uint32_t(a.size() + one.size() + b.size()));
	for (const auto *part : { &a, &one, &b, &two }) {
		bytes.insert(bytes.end(), part->begin(), part->end());
	}
	Vector<uint8_t> data;
	data.resize(int64_t(bytes.size()));
	memcpy(data.ptrw(), bytes.data(), bytes.size());
	pdc->set("__data__", data);
	EXPECT_EQ(int(pdc->getvar("b")), 2) << "found after a key of the same hash";
}

TEST(PackedDataContainer, SelfContainingAndCorruptData) {
	ReportCapture capture;
	Array self;
	self.push_back(self);
	Ref<PackedDataContainer> pdc = packed(Array());
	EXPECT_EQ(pdc->pack(self), ERR_INVALID_DATA);
	EXPECT_EQ(pdc->size(), 0) << "the previous data stays";
	self.clear();

	// Counts and offsets past the end of a buffer from outside read as failed lookups.
	const std::vector<std::vector<uint8_t>> corrupt = {
		{ 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F },
		{ 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF },
		{ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3 },
		{ 0xFE, 0xFF, 0xFF },
		{ 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 12, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F },
	};
	for (const std::vector<uint8_t> &bytes : corrupt) {
		Vector<uint8_t> data;
		data.resize(int64_t(bytes.size()));
		memcpy(data.ptrw(), bytes.data(), bytes.size());
		pdc->set("__data__", data);
		bool valid = true;
		pdc->getvar(0, &valid);
		pdc->getvar("x", &valid);
		pdc->size();
		std::vector<Variant> items;
		iterate(pdc.ptr(), items);
		for (const Variant &item : items) {
			EXPECT_TRUE(item.is_null());
		}
	}
}

} // namespace test_packed_data_container
