#include "core/object/object.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> property_info_test_keys(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (int i = 0; i < p_dict.size(); i++) {
		keys.push_back(String(p_dict.get_key_at_index(i)).utf8().get_data());
	}
	return keys;
}

bool property_info_test_same(const PropertyInfo &p_a, const PropertyInfo &p_b) {
	return p_a.type == p_b.type && p_a.name == p_b.name && p_a.class_name == p_b.class_name && p_a.hint == p_b.hint && p_a.hint_string == p_b.hint_string && p_a.usage == p_b.usage;
}

} // namespace

TEST(PropertyInfo, DictionaryFormHasItsKeysInOrder) {
	const Dictionary d = PropertyInfo();
	EXPECT_EQ(property_info_test_keys(d), (std::vector<std::string> { "name", "class_name", "type", "hint", "hint_string", "usage" }));
	EXPECT_EQ(int(d["usage"]), PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(d["name"].get_type(), Variant::STRING);
	EXPECT_EQ(d["class_name"].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(d["type"].get_type(), Variant::INT);
	EXPECT_EQ(d["usage"].get_type(), Variant::INT);
}

TEST(PropertyInfo, RoundTripsThroughItsDictionaryForm) {
	PropertyInfo original(Variant::VECTOR2, "position", PROPERTY_HINT_RANGE, "0,10,1", PROPERTY_USAGE_STORAGE, "Node2D");
	original.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
	EXPECT_TRUE(property_info_test_same(PropertyInfo::from_dict(original), original));
}

TEST(PropertyInfo, FromDictionaryKeepsDefaultsForMissingKeys) {
	EXPECT_TRUE(property_info_test_same(PropertyInfo::from_dict(Dictionary()), PropertyInfo()));

	Dictionary only_usage;
	only_usage["usage"] = PROPERTY_USAGE_STORAGE;
	const PropertyInfo from_usage = PropertyInfo::from_dict(only_usage);
	EXPECT_EQ(from_usage.type, Variant::NIL);
	EXPECT_EQ(from_usage.usage, uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_TRUE(from_usage.name.is_empty());
}

TEST(PropertyInfo, OnlyTheConstructorTakesTheClassNameFromAResourceHint) {
	const PropertyInfo constructed(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D");
	EXPECT_EQ(constructed.class_name, StringName("Texture2D"));

	Dictionary d;
	d["type"] = Variant::OBJECT;
	d["hint"] = PROPERTY_HINT_RESOURCE_TYPE;
	d["hint_string"] = "Texture2D";
	const PropertyInfo read = PropertyInfo::from_dict(d);
	EXPECT_EQ(read.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(read.hint_string, "Texture2D");
	EXPECT_TRUE(read.class_name.is_empty());
}

TEST(PropertyInfo, ValuesOfOtherKindsConvertByTheOrdinaryRules) {
	Dictionary d;
	d["type"] = "not a number";
	d["name"] = 12;
	d["usage"] = 2.9;
	const PropertyInfo read = PropertyInfo::from_dict(d);
	EXPECT_EQ(read.type, Variant::NIL);
	EXPECT_EQ(read.name, "12");
	EXPECT_EQ(read.usage, 2u);
}

TEST(PropertyInfo, ConvertPropertyListGivesAnArrayTypedAsDictionary) {
	List<PropertyInfo> empty;
	const Array none = convert_property_list(&empty);
	EXPECT_EQ(none.size(), 0);
	EXPECT_TRUE(none.is_typed());
	EXPECT_EQ(none.get_typed_builtin(), uint32_t(Variant::DICTIONARY));

	List<PropertyInfo> two;
	two.push_back(PropertyInfo(Variant::INT, "a"));
	two.push_back(PropertyInfo(Variant::STRING, "b"));
	const Array both = convert_property_list(&two);
	ASSERT_EQ(both.size(), 2);
	EXPECT_EQ(String(Dictionary(both[0])["name"]), "a");
	EXPECT_EQ(String(Dictionary(both[1])["name"]), "b");
}

TEST(MethodInfo, DictionaryFormHasItsKeysInOrder) {
	MethodInfo mi("step");
	const Dictionary d = mi;
	EXPECT_EQ(property_info_test_keys(d), (std::vector<std::string> { "name", "args", "default_args", "flags", "id", "return" }));

	const Array args = d["args"];
	EXPECT_TRUE(args.is_typed());
	EXPECT_EQ(args.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	const Array defaults = d["default_args"];
	EXPECT_FALSE(defaults.is_typed());
}

TEST(MethodInfo, RoundTripRestoresEverythingButIdAndMetadata) {
	MethodInfo original(PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"), "find", PropertyInfo(Variant::STRING, "name"), PropertyInfo(Variant::BOOL, "recursive"));
	original.default_arguments.push_back(true);
	original.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
	original.id = 42;
	original.return_val_metadata = 3;
	original.arguments_metadata.push_back(1);

	const MethodInfo read = MethodInfo::from_dict(original);
	EXPECT_EQ(read.name, "find");
	EXPECT_TRUE(property_info_test_same(read.return_val, original.return_val));
	EXPECT_EQ(read.flags, original.flags);
	ASSERT_EQ(read.arguments.size(), 2);
	EXPECT_TRUE(property_info_test_same(read.arguments.front()->get(), original.arguments.front()->get()));
	EXPECT_TRUE(property_info_test_same(read.arguments.back()->get(), original.arguments.back()->get()));
	ASSERT_EQ(read.default_arguments.size(), 1);
	EXPECT_EQ(read.default_arguments[0].get_type(), Variant::BOOL);
	EXPECT_TRUE(bool(read.default_arguments[0]));

	// The id is given by whoever registers the method; the metadata never travels.
	EXPECT_EQ(read.id, 0);
	EXPECT_EQ(read.return_val_metadata, 0);
	EXPECT_TRUE(read.arguments_metadata.is_empty());
	EXPECT_EQ(read.get_compatibility_hash(), original.get_compatibility_hash());
}

TEST(MethodInfo, FromDictionaryOfOddInput) {
	const MethodInfo empty = MethodInfo::from_dict(Dictionary());
	EXPECT_TRUE(empty.name.is_empty());
	EXPECT_EQ(empty.flags, uint32_t(METHOD_FLAGS_DEFAULT));
	EXPECT_EQ(empty.return_val.type, Variant::NIL);
	EXPECT_EQ(empty.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	// An argument that is not a dictionary reads as an empty one: Nil with the default usage.
	Dictionary d;
	Array args;
	args.push_back(7);
	d["args"] = args;
	d["id"] = 9;
	const MethodInfo read = MethodInfo::from_dict(d);
	ASSERT_EQ(read.arguments.size(), 1);
	EXPECT_EQ(read.arguments.front()->get().type, Variant::NIL);
	EXPECT_EQ(read.arguments.front()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(read.id, 0);
}

TEST(MethodInfo, CompatibilityHashesOfKnownSignatures) {
	struct Case {
		const char *what;
		MethodInfo method;
		uint32_t hash;
	};

	MethodInfo returns_string(Variant::STRING, "name");
	MethodInfo const_only("tick");
	const_only.flags = METHOD_FLAG_CONST;
	MethodInfo returns_any("get_value");
	returns_any.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;

	const Case cases[] = {
		{ "nothing at all", MethodInfo("noop"), 0xBFDD6D64 },
		{ "a String result", returns_string, 0xA95946AB },
		{ "only the const flag", const_only, 0xF17EE1D5 },
		// Any value is a result too, of type Nil.
		{ "any value as result", returns_any, 0x5709D661 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.method.get_compatibility_hash(), c.hash) << c.what;
	}
}

TEST(MethodInfo, CompatibilityHashIgnoresNamesAndTheStaticFlag) {
	MethodInfo base(Variant::INT, "add", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::OBJECT, "b", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"));
	base.default_arguments.push_back(Variant());
	const uint32_t hash = base.get_compatibility_hash();

	MethodInfo renamed = base;
	renamed.name = "sum";
	renamed.arguments.front()->get().name = "first";
	renamed.arguments.front()->get().hint_string = "0,10";
	renamed.flags |= METHOD_FLAG_STATIC | METHOD_FLAG_EDITOR;
	renamed.id = 77;
	EXPECT_EQ(renamed.get_compatibility_hash(), hash);

	MethodInfo made_const = base;
	made_const.flags |= METHOD_FLAG_CONST;
	EXPECT_NE(made_const.get_compatibility_hash(), hash);

	MethodInfo made_vararg = base;
	made_vararg.flags |= METHOD_FLAG_VARARG;
	EXPECT_NE(made_vararg.get_compatibility_hash(), hash);

	MethodInfo class_return = base;
	class_return.return_val = PropertyInfo(Variant::INT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node");
	EXPECT_NE(class_return.get_compatibility_hash(), hash);

	MethodInfo other_argument_class = base;
	other_argument_class.arguments.back()->get().class_name = "Resource";
	EXPECT_NE(other_argument_class.get_compatibility_hash(), hash);

	MethodInfo other_default = base;
	other_default.default_arguments.write[0] = 1;
	EXPECT_NE(other_default.get_compatibility_hash(), hash);
}
