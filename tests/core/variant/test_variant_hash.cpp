// Hashes, structural and identity equality, the ordering operators and the text-key comparator of values. The
// expected hashes of byte buffers were computed with an independent MurmurHash3 (x86, 32-bit) implementation
// over the engine's seed.

#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

PackedByteArray variant_hash_test_bytes(std::initializer_list<uint8_t> p_bytes) {
	PackedByteArray bytes;
	for (const uint8_t b : p_bytes) {
		bytes.push_back(b);
	}
	return bytes;
}

TEST(VariantHash, KnownHashes) {
	struct Case {
		const char *name;
		Variant value;
		uint32_t hash;
	};
	PackedInt32Array int32s;
	int32s.push_back(1);
	int32s.push_back(-1);
	PackedInt64Array int64s;
	int64s.push_back(1);
	int64s.push_back(-1);
	PackedFloat32Array floats;
	floats.push_back(1.0f);
	floats.push_back(-0.0f);
	const Case cases[] = {
		{ "Nil", Variant(), 0 },
		{ "true", Variant(true), 1 },
		{ "int", Variant(5), 1788267159u },
		{ "int -1", Variant(-1), 532412650u },
		{ "float", Variant(1.5), 3990958085u },
		{ "Vector2", Variant(Vector2(1, 2)), 4195279070u },
		{ "one byte: tail only", Variant(variant_hash_test_bytes({ 1 })), 2937035090u },
		{ "two bytes", Variant(variant_hash_test_bytes({ 1, 2 })), 1731339993u },
		{ "three bytes", Variant(variant_hash_test_bytes({ 1, 2, 3 })), 3028899408u },
		{ "one block", Variant(variant_hash_test_bytes({ 1, 2, 3, 4 })), 1772116995u },
		{ "block and tail", Variant(variant_hash_test_bytes({ 1, 2, 3, 4, 5 })), 2779245181u },
		{ "text bytes", Variant(variant_hash_test_bytes({ 'h', 'e', 'l', 'l', 'o' })), 3218609414u },
		{ "PackedInt32Array", Variant(int32s), 3854505350u },
		{ "PackedInt64Array", Variant(int64s), 4059209611u },
		{ "PackedFloat32Array with a negative zero", Variant(floats), 1582307478u },
		{ "empty PackedByteArray", Variant(PackedByteArray()), 546098158u },
		{ "empty PackedInt32Array", Variant(PackedInt32Array()), 546098158u },
		{ "empty PackedInt64Array", Variant(PackedInt64Array()), 546098158u },
		{ "empty PackedFloat64Array", Variant(PackedFloat64Array()), 546098158u },
		{ "empty PackedFloat32Array", Variant(PackedFloat32Array()), 873697370u },
		{ "empty PackedStringArray", Variant(PackedStringArray()), 133200997u },
		{ "empty PackedVector2Array", Variant(PackedVector2Array()), 133200997u },
		{ "empty PackedVector3Array", Variant(PackedVector3Array()), 133200997u },
		{ "empty PackedColorArray", Variant(PackedColorArray()), 133200997u },
		{ "empty PackedVector4Array", Variant(PackedVector4Array()), 133200997u },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.value.hash(), c.hash);
	}
}

TEST(VariantHash, NamesHashLikeTheirText) {
	EXPECT_EQ(Variant(StringName("key")).hash(), Variant(String("key")).hash());
	EXPECT_EQ(Variant(StringName()).hash(), Variant(String()).hash());
	EXPECT_EQ(Variant(NodePath()).hash(), 0u);
	EXPECT_EQ(Variant(NodePath("a/b")).hash(), NodePath("a/b").hash());
}

// Pairs that compare equal as keys, and must therefore hash alike, through a zero of either sign or through
// NaNs of different payloads.
TEST(VariantHash, EqualKeysHashAlike) {
	const double nan_a = std::nan("1");
	const double nan_b = -std::nan("2");
	const float fnan_a = std::nanf("1");
	const float fnan_b = -std::nanf("3");
	struct Case {
		const char *name;
		Variant a;
		Variant b;
	};
	PackedFloat64Array doubles_a, doubles_b;
	doubles_a.push_back(0.0);
	doubles_a.push_back(nan_a);
	doubles_b.push_back(-0.0);
	doubles_b.push_back(nan_b);
	PackedVector3Array vectors_a, vectors_b;
	vectors_a.push_back(Vector3(0.0f, fnan_a, 1));
	vectors_b.push_back(Vector3(-0.0f, fnan_b, 1));
	const Case cases[] = {
		{ "float zeros", Variant(0.0), Variant(-0.0) },
		{ "float NaNs", Variant(nan_a), Variant(nan_b) },
		{ "Vector2 zeros and NaNs", Variant(Vector2(0.0f, fnan_a)), Variant(Vector2(-0.0f, fnan_b)) },
		{ "Color", Variant(Color(fnan_a, -0.0f, 1, 1)), Variant(Color(fnan_b, 0.0f, 1, 1)) },
		{ "Transform3D", Variant(Transform3D(Basis(), Vector3(-0.0f, fnan_a, 0))), Variant(Transform3D(Basis(), Vector3(0.0f, fnan_b, -0.0f))) },
		{ "Projection", Variant(Projection(Vector4(fnan_a, 0, 0, 0), Vector4(), Vector4(), Vector4())), Variant(Projection(Vector4(fnan_b, -0.0f, 0, 0), Vector4(), Vector4(), Vector4())) },
		{ "PackedFloat64Array", Variant(doubles_a), Variant(doubles_b) },
		{ "PackedVector3Array", Variant(vectors_a), Variant(vectors_b) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_TRUE(c.a == c.b);
		EXPECT_TRUE(c.a.hash_compare(c.b));
		EXPECT_EQ(c.a.hash(), c.b.hash());
	}
}

TEST(VariantHash, NotEqualIsEvaluatedNotNegated) {
	const Variant nan_a(std::nan(""));
	const Variant nan_b(std::nan(""));
	EXPECT_TRUE(nan_a == nan_b);
	EXPECT_TRUE(nan_a != nan_b);
	EXPECT_FALSE(nan_a.hash_compare(nan_b, 0, false));

	// Components compare NaN-tolerantly whatever the flag, but != applies IEEE rules.
	const Variant v_a(Vector2(std::nanf(""), 1));
	const Variant v_b(Vector2(std::nanf(""), 1));
	EXPECT_TRUE(v_a.hash_compare(v_b, 0, true));
	EXPECT_TRUE(v_a.hash_compare(v_b, 0, false));
	EXPECT_TRUE(v_a != v_b);

	EXPECT_FALSE(Variant(1) != Variant(1));
	EXPECT_TRUE(Variant(1) != Variant(2));
	EXPECT_TRUE(Variant(1) != Variant(1.0));
	EXPECT_FALSE(Variant() != Variant());
}

TEST(VariantHash, EqualityAcrossTypes) {
	struct Case {
		const char *name;
		Variant a;
		Variant b;
		bool equal;
	};
	const Case cases[] = {
		{ "int and float of one value", Variant(1), Variant(1.0), false },
		{ "String and StringName of one text", Variant("a"), Variant(StringName("a")), false },
		{ "two Nils", Variant(), Variant(), true },
		{ "bools", Variant(true), Variant(true), true },
		{ "different bools", Variant(true), Variant(false), false },
		{ "paths", Variant(NodePath("a/b")), Variant(NodePath("a/b")), true },
		{ "different paths", Variant(NodePath("a/b")), Variant(NodePath("a/c")), false },
		{ "RIDs", Variant(RID::from_uint64(4)), Variant(RID::from_uint64(4)), true },
		{ "Vector2i", Variant(Vector2i(1, 2)), Variant(Vector2i(1, 2)), true },
		{ "Vector2i differs", Variant(Vector2i(1, 2)), Variant(Vector2i(2, 1)), false },
		{ "byte arrays", Variant(variant_hash_test_bytes({ 1, 2 })), Variant(variant_hash_test_bytes({ 1, 2 })), true },
		{ "byte arrays differ", Variant(variant_hash_test_bytes({ 1, 2 })), Variant(variant_hash_test_bytes({ 1, 3 })), false },
		{ "empty float arrays", Variant(PackedFloat32Array()), Variant(PackedFloat32Array()), true },
		{ "null objects", Variant((Object *)nullptr), Variant((Object *)nullptr), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.a == c.b, c.equal);
		EXPECT_EQ(c.a != c.b, !c.equal);
		if (c.equal) {
			EXPECT_EQ(c.a.hash(), c.b.hash());
		}
	}

	const Variant signal(Signal(ObjectID(uint64_t(3)), "s"));
	EXPECT_TRUE(signal == Variant(Signal(ObjectID(uint64_t(3)), "s")));
	EXPECT_FALSE(signal == Variant(Signal(ObjectID(uint64_t(4)), "s")));
	EXPECT_FALSE(signal == Variant(Signal(ObjectID(uint64_t(3)), "t")));
	EXPECT_EQ(signal.hash(), Variant(Signal(ObjectID(uint64_t(3)), "s")).hash());
}

TEST(VariantHash, Ordering) {
	// Different types order by type number.
	EXPECT_TRUE(Variant(5) < Variant(1.0));
	EXPECT_FALSE(Variant(1.0) < Variant(5));
	EXPECT_TRUE(Variant() < Variant(false));

	EXPECT_TRUE(Variant(false) < Variant(true));
	EXPECT_TRUE(Variant(-3) < Variant(2));
	EXPECT_TRUE(Variant(1.5) < Variant(2.5));
	EXPECT_TRUE(Variant("abc") < Variant("abd"));
	EXPECT_TRUE(Variant(Vector2(1, 5)) < Variant(Vector2(2, 0)));
	EXPECT_TRUE(Variant(Vector3i(1, 2, 3)) < Variant(Vector3i(1, 2, 4)));
	EXPECT_FALSE(Variant(Vector3i(1, 2, 4)) < Variant(Vector3i(1, 2, 4)));
	EXPECT_TRUE(Variant(RID::from_uint64(1)) < Variant(RID::from_uint64(2)));

	// Types without an order of their own are never less.
	EXPECT_FALSE(Variant(Color(0, 0, 0)) < Variant(Color(1, 1, 1)));
	EXPECT_FALSE(Variant() < Variant());
}

TEST(VariantHash, IdentityCompare) {
	Array a;
	a.push_back(1);
	const Array same = a;
	const Array copy = a.duplicate();
	EXPECT_TRUE(Variant(a).identity_compare(Variant(same)));
	EXPECT_TRUE(Variant(a) == Variant(copy));
	EXPECT_FALSE(Variant(a).identity_compare(Variant(copy)));

	Dictionary d;
	d[1] = 2;
	EXPECT_TRUE(Variant(d).identity_compare(Variant(Dictionary(d))));
	EXPECT_FALSE(Variant(d).identity_compare(Variant(d.duplicate())));

	// Packed arrays: the same holder, not the same elements.
	const Variant bytes(variant_hash_test_bytes({ 1, 2 }));
	const Variant shared = bytes;
	EXPECT_TRUE(bytes.identity_compare(shared));
	EXPECT_FALSE(bytes.identity_compare(Variant(variant_hash_test_bytes({ 1, 2 }))));

	// Other types compare structurally.
	EXPECT_TRUE(Variant("x").identity_compare(Variant("x")));
	EXPECT_FALSE(Variant(1).identity_compare(Variant(1.0)));
}

TEST(VariantHash, StringLikeComparatorFindsNamesByText) {
	HashMap<Variant, int, VariantHasher, StringLikeVariantComparator> string_like;
	string_like.insert(StringName("speed"), 1);
	string_like.insert(5, 2);
	EXPECT_TRUE(string_like.has(String("speed")));
	EXPECT_TRUE(string_like.has(StringName("speed")));
	EXPECT_FALSE(string_like.has(String("Speed")));
	EXPECT_TRUE(string_like.has(5));

	HashMap<Variant, int, VariantHasher, VariantComparator> strict;
	strict.insert(StringName("speed"), 1);
	EXPECT_FALSE(strict.has(String("speed")));
	EXPECT_TRUE(strict.has(StringName("speed")));

	EXPECT_TRUE(StringLikeVariantComparator::compare(String("a"), StringName("a")));
	EXPECT_TRUE(StringLikeVariantComparator::compare(StringName("a"), String("a")));
	EXPECT_FALSE(StringLikeVariantComparator::compare(StringName("a"), String("b")));
	EXPECT_FALSE(StringLikeVariantComparator::compare(Variant(1), Variant(1.0)));
}

TEST(VariantHash, ContainersCompareAndHashByContent) {
	Array a;
	a.push_back(1);
	a.push_back("two");
	Array b;
	b.push_back(1);
	b.push_back("two");
	EXPECT_TRUE(Variant(a) == Variant(b));
	EXPECT_EQ(Variant(a).hash(), Variant(b).hash());
	b.push_back(3);
	EXPECT_FALSE(Variant(a) == Variant(b));
}

} // namespace
