#include "core/templates/a_hash_map.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

// The three shared instances, through the operations their users rely on.

TEST(AHashMapInstances, BoneIndexGrowsClearsAndResets) {
	AHashMap<String, int> bones;
	for (int i = 0; i < 12; i++) {
		bones.insert(String("bone_") + itos(i), i);
	}
	EXPECT_EQ(bones.get_capacity(), 16u);
	bones.insert("bone_12", 12); // The 13th pair doubles the table.
	EXPECT_EQ(bones.get_capacity(), 32u);
	EXPECT_EQ(bones["bone_7"], 7);

	bones.clear();
	EXPECT_EQ(bones.size(), 0u);
	EXPECT_EQ(bones.get_capacity(), 32u);
	EXPECT_FALSE(bones.has("bone_7"));
	bones.insert("root", 0);
	EXPECT_EQ(bones["root"], 0);

	bones.reset();
	EXPECT_EQ(bones.get_capacity(), 16u);
	EXPECT_EQ(bones.size(), 0u);
}

TEST(AHashMapInstances, ParameterTableTakesNewNamesWithoutLookingThemUp) {
	AHashMap<StringName, int> parameters;
	parameters.insert_new(StringName("speed"), 1);
	parameters.insert_new(StringName(), 2); // The null name hashes as the empty one.
	EXPECT_EQ(parameters[StringName("speed")], 1);
	EXPECT_EQ(parameters[StringName()], 2);
	EXPECT_EQ(parameters[StringName("")], 2);
	EXPECT_EQ(parameters.size(), 2u);
}

TEST(AHashMapInstances, LibraryCopyTakesTheCapacityEvenWithoutPairs) {
	AHashMap<StringName, StringName> libraries;
	for (int i = 0; i < 20; i++) {
		libraries.insert(StringName(String("anim_") + itos(i)), StringName(String("library_") + itos(i)));
	}
	const AHashMap<StringName, StringName> full(libraries);
	EXPECT_EQ(full.size(), 20u);
	EXPECT_EQ(*full.getptr(StringName("anim_3")), StringName("library_3"));

	libraries.clear();
	const AHashMap<StringName, StringName> empty(libraries);
	EXPECT_EQ(empty.size(), 0u);
	EXPECT_EQ(empty.get_capacity(), 32u);
}
