// Converting values to and from Array, Dictionary, the packed arrays and the vectors without a value type of
// their own: sharing for a container's own type, element-wise conversion between kinds.

#include "core/variant/variant.h"
#include "tests/core/variant/variant_test_support.h"

#include <gtest/gtest.h>

namespace {

template <typename T>
Vector<T> variant_container_test_vector(std::initializer_list<T> p_elements) {
	Vector<T> result;
	for (const T &e : p_elements) {
		result.push_back(e);
	}
	return result;
}

TEST(VariantContainerConvert, ElementRulesBetweenPackedKinds) {
	EXPECT_EQ(variant_as<PackedStringArray>(Variant(variant_container_test_vector<int32_t>({ 1, 2 }))), variant_container_test_vector<String>({ "1", "2" }));
	EXPECT_EQ(variant_as<PackedInt32Array>(Variant(variant_container_test_vector<String>({ "12", "x" }))), variant_container_test_vector<int32_t>({ 12, 0 }));
	EXPECT_EQ(variant_as<PackedByteArray>(Variant(variant_container_test_vector<float>({ 300.5f, -1.0f }))), variant_container_test_vector<uint8_t>({ 44, 255 }));
	EXPECT_EQ(variant_as<PackedVector2Array>(Variant(variant_container_test_vector<Vector3>({ Vector3(1, 2, 3) }))), variant_container_test_vector<Vector2>({ Vector2(1, 2) }));
	EXPECT_EQ(variant_as<PackedVector3Array>(Variant(variant_container_test_vector<Vector2>({ Vector2(1, 2) }))), variant_container_test_vector<Vector3>({ Vector3(1, 2, 0) }));
	EXPECT_EQ(variant_as<PackedFloat32Array>(Variant(variant_container_test_vector<Vector2>({ Vector2(1, 2), Vector2(3, 4), Vector2(5, 6) }))), variant_container_test_vector<float>({ 0, 0, 0 }));
	EXPECT_EQ(variant_as<PackedColorArray>(Variant(variant_container_test_vector<Vector4>({ Vector4(1, 1, 1, 1) }))), variant_container_test_vector<Color>({ Color(0, 0, 0, 1) }));
	EXPECT_EQ(variant_as<PackedColorArray>(Variant(variant_container_test_vector<int64_t>({ 4278190335LL }))), variant_container_test_vector<Color>({ Color(1, 0, 0, 1) }));
	EXPECT_EQ(variant_as<PackedFloat64Array>(Variant(variant_container_test_vector<float>({ 0.5f }))), variant_container_test_vector<double>({ 0.5 }));
	EXPECT_EQ(variant_as<PackedInt64Array>(Variant(variant_container_test_vector<uint8_t>({ 200 }))), variant_container_test_vector<int64_t>({ 200 }));
	EXPECT_EQ(variant_as<PackedVector4Array>(Variant(variant_container_test_vector<Color>({ Color(1, 0, 0, 1) }))), variant_container_test_vector<Vector4>({ Vector4() }));
	EXPECT_EQ(variant_as<PackedStringArray>(Variant(variant_container_test_vector<double>({ 1.0 }))), variant_container_test_vector<String>({ "1.0" }));
}

TEST(VariantContainerConvert, FromArrayElementByElement) {
	Array array;
	array.push_back("7");
	array.push_back(true);
	array.push_back(Variant());
	EXPECT_EQ(variant_as<PackedInt32Array>(Variant(array)), variant_container_test_vector<int32_t>({ 7, 1, 0 }));
	EXPECT_EQ(variant_as<PackedStringArray>(Variant(array)), variant_container_test_vector<String>({ "7", "true", "<null>" }));
}

TEST(VariantContainerConvert, NoRuleGivesEmpty) {
	EXPECT_TRUE(variant_as<PackedInt32Array>(Variant(5)).is_empty());
	EXPECT_TRUE(variant_as<PackedStringArray>(Variant("text")).is_empty());
	EXPECT_TRUE(variant_as<Array>(Variant(5)).is_empty());
	EXPECT_TRUE(variant_as<Dictionary>(Variant(Array())).is_empty());
	EXPECT_TRUE(variant_as<PackedVector3Array>(Variant(Dictionary())).is_empty());
}

TEST(VariantContainerConvert, OwnTypeIsShared) {
	const PackedByteArray bytes = variant_container_test_vector<uint8_t>({ 1, 2, 3 });
	const Variant value(bytes);
	PackedByteArray out = variant_as<PackedByteArray>(value);
	EXPECT_EQ(out.ptr(), bytes.ptr());
	// Writing the result copies the shared buffer first and leaves the value alone.
	out.set(0, 9);
	EXPECT_EQ(variant_as<PackedByteArray>(value), variant_container_test_vector<uint8_t>({ 1, 2, 3 }));

	Array array;
	array.push_back(1);
	array.make_read_only();
	const Array back = variant_as<Array>(Variant(array));
	EXPECT_EQ(back.id(), array.id());
	EXPECT_TRUE(back.is_read_only());

	Dictionary dictionary;
	EXPECT_EQ(variant_as<Dictionary>(Variant(dictionary)).id(), dictionary.id());
}

TEST(VariantContainerConvert, PackedToArrayIsUntypedAndWrapped) {
	const Array from_bytes = variant_as<Array>(Variant(variant_container_test_vector<uint8_t>({ 1, 255 })));
	ASSERT_EQ(from_bytes.size(), 2);
	EXPECT_FALSE(from_bytes.is_typed());
	EXPECT_EQ(from_bytes[1].get_type(), Variant::INT);
	EXPECT_EQ(int(from_bytes[1]), 255);

	const Array from_floats = variant_as<Array>(Variant(variant_container_test_vector<float>({ 0.5f })));
	EXPECT_EQ(from_floats[0].get_type(), Variant::FLOAT);
	const Array from_colors = variant_as<Array>(Variant(variant_container_test_vector<Color>({ Color(1, 0, 0) })));
	EXPECT_EQ(from_colors[0].get_type(), Variant::COLOR);
}

TEST(VariantContainerConvert, VectorsWithoutAValueType) {
	const Vector<RID> rids = variant_as<Vector<RID>>(Variant(variant_container_test_vector<String>({ "a", "b" })));
	ASSERT_EQ(rids.size(), 2);
	EXPECT_EQ(rids[0], RID());
	EXPECT_EQ(rids[1], RID());

	Array mixed;
	mixed.push_back(Plane(Vector3(0, 1, 0), 3));
	mixed.push_back(5);
	mixed.push_back(RID::from_uint64(8));
	const Vector<Plane> planes = variant_as<Vector<Plane>>(Variant(mixed));
	ASSERT_EQ(planes.size(), 3);
	EXPECT_EQ(planes[0], Plane(Vector3(0, 1, 0), 3));
	EXPECT_EQ(planes[1], Plane());
	EXPECT_EQ(variant_as<Vector<RID>>(Variant(mixed))[2], RID::from_uint64(8));

	const Vector<Variant> variants = variant_as<Vector<Variant>>(Variant(variant_container_test_vector<int32_t>({ 4, 5 })));
	ASSERT_EQ(variants.size(), 2);
	EXPECT_EQ(variants[1], Variant(5));

	const Vector<StringName> names = variant_as<Vector<StringName>>(Variant(variant_container_test_vector<String>({ "x", "" })));
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[0], StringName("x"));
	EXPECT_EQ(names[1], StringName());
}

TEST(VariantContainerConvert, ConstructorsOfVectorsWithoutAValueType) {
	const Variant from_planes(variant_container_test_vector<Plane>({ Plane(Vector3(1, 0, 0), 1) }));
	ASSERT_EQ(from_planes.get_type(), Variant::ARRAY);
	EXPECT_EQ(variant_as<Array>(from_planes)[0], Variant(Plane(Vector3(1, 0, 0), 1)));

	const Variant empty_variants { Vector<Variant>() };
	EXPECT_EQ(empty_variants.get_type(), Variant::ARRAY);
	EXPECT_TRUE(variant_as<Array>(empty_variants).is_empty());
	EXPECT_FALSE(variant_as<Array>(empty_variants).is_typed());

	const Variant from_variants(variant_container_test_vector<Variant>({ Variant("a"), Variant(1) }));
	ASSERT_EQ(from_variants.get_type(), Variant::ARRAY);
	EXPECT_EQ(variant_as<Array>(from_variants)[0], Variant("a"));

	const Variant from_names(variant_container_test_vector<StringName>({ StringName("n"), StringName() }));
	ASSERT_EQ(from_names.get_type(), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(variant_as<PackedStringArray>(from_names), variant_container_test_vector<String>({ "n", "" }));
}

} // namespace
