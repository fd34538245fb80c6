#include "core/variant/type_info.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum TypeInfoTestJustification {
	TYPE_INFO_TEST_JUSTIFY_NONE = 0,
};

} // namespace

VARIANT_BITFIELD_CAST(TypeInfoTestJustification)

namespace {

struct TypeInfoCase {
	const char *what;
	PropertyInfo info;
	Variant::Type type;
	PropertyHint hint;
	const char *hint_string;
	const char *class_name;
	uint32_t usage;
};

TEST(TypeInfo, DescriptionsOfNativeTypes) {
	const std::vector<TypeInfoCase> cases = {
		{ "bool", GetTypeInfo<bool>::type_property_info(), Variant::BOOL, PROPERTY_HINT_NONE, "", "", 6 },
		{ "int8_t", GetTypeInfo<int8_t>::type_property_info(), Variant::INT, PROPERTY_HINT_NONE, "", "", 6 },
		{ "uint64_t", GetTypeInfo<uint64_t>::type_property_info(), Variant::INT, PROPERTY_HINT_NONE, "", "", 6 },
		{ "float", GetTypeInfo<float>::type_property_info(), Variant::FLOAT, PROPERTY_HINT_NONE, "", "", 6 },
		{ "String", TypeInfoOf<const String &>::type_property_info(), Variant::STRING, PROPERTY_HINT_NONE, "", "", 6 },
		{ "Rect2", GetTypeInfo<Rect2>::type_property_info(), Variant::RECT2, PROPERTY_HINT_NONE, "", "", 6 },
		{ "Color", GetTypeInfo<Color>::type_property_info(), Variant::COLOR, PROPERTY_HINT_NONE, "", "", 6 },
		{ "Signal", GetTypeInfo<Signal>::type_property_info(), Variant::SIGNAL, PROPERTY_HINT_NONE, "", "", 6 },
		{ "PackedVector4Array", GetTypeInfo<PackedVector4Array>::type_property_info(), Variant::PACKED_VECTOR4_ARRAY, PROPERTY_HINT_NONE, "", "", 6 },
		{ "Variant", GetTypeInfo<Variant>::type_property_info(), Variant::NIL, PROPERTY_HINT_NONE, "", "", 0x20006 },
		{ "Object *", GetTypeInfo<Object *>::type_property_info(), Variant::OBJECT, PROPERTY_HINT_NONE, "", "Object", 6 },
		{ "const RefCounted *", GetTypeInfo<const RefCounted *>::type_property_info(), Variant::OBJECT, PROPERTY_HINT_NONE, "", "RefCounted", 6 },
		{ "Ref<RefCounted>", GetTypeInfo<Ref<RefCounted>>::type_property_info(), Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "RefCounted", "RefCounted", 6 },
		{ "ObjectID", GetTypeInfo<ObjectID>::type_property_info(), Variant::INT, PROPERTY_HINT_INT_IS_OBJECTID, "", "", 6 },
		{ "const int32_t *", GetTypeInfo<const int32_t *>::type_property_info(), Variant::INT, PROPERTY_HINT_INT_IS_POINTER, "int32_t", "", 6 },
		{ "const double *", GetTypeInfo<const double *>::type_property_info(), Variant::INT, PROPERTY_HINT_INT_IS_POINTER, "double", "", 6 },
		{ "Error", GetTypeInfo<Error>::type_property_info(), Variant::INT, PROPERTY_HINT_NONE, "", "Error", 0x10006 },
		{ "bit field", GetTypeInfo<BitField<TypeInfoTestJustification>>::type_property_info(), Variant::INT, PROPERTY_HINT_NONE, "", "TypeInfoTestJustification", 518 },
		{ "APIType", GetTypeInfo<ClassDB::APIType>::type_property_info(), Variant::INT, PROPERTY_HINT_NONE, "", "ClassDB.APIType", 65542 },
	};
	for (const TypeInfoCase &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.info.type, c.type);
		EXPECT_EQ(c.info.name, String());
		EXPECT_EQ(c.info.hint, c.hint);
		EXPECT_EQ(c.info.hint_string, String(c.hint_string));
		EXPECT_EQ(String(c.info.class_name), String(c.class_name));
		EXPECT_EQ(c.info.usage, c.usage);
	}
	EXPECT_EQ(variant_type_of<const Transform2D &>, Variant::TRANSFORM2D);
	EXPECT_EQ(variant_type_of<Ref<RefCounted>>, Variant::OBJECT);
}

TEST(TypeInfo, EnumerationNamesBecomeDottedClassNames) {
	const std::vector<std::pair<const char *, const char *>> cases = {
		{ "TextServer::AutowrapMode", "TextServer.AutowrapMode" },
		{ "Error", "Error" },
		{ "Key", "Key" },
		{ "A::B::C", "B.C" },
		{ "::Outer::Inner", "Outer.Inner" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(enum_name_to_dotted_class_name(c.first)), String(c.second)) << c.first;
	}
}

TEST(TypeInfo, ResourceHintNamesTheClassWhateverTheClassArgument) {
	const PropertyInfo info(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT, "Ignored");
	EXPECT_EQ(String(info.class_name), String("Texture2D"));
}

TEST(TypeInfo, ArgumentStepsPickTheWantedParameter) {
	EXPECT_EQ((argument_info_of<int, const String &, Object *>(1).type), Variant::STRING);
	EXPECT_EQ(String(argument_info_of<int, const String &, Object *>(2).class_name), String("Object"));
	// Past the list: the empty description.
	const PropertyInfo none = argument_info_of<int>(3);
	EXPECT_EQ(none.type, Variant::NIL);
	EXPECT_EQ(none.usage, 6u);
	EXPECT_EQ(argument_info_of<>(0).usage, 6u);
}

TEST(TypeInfo, MethodInfoFromANameAndArguments) {
	const MethodInfo info("changed", PropertyInfo(Variant::INT, "value"));
	EXPECT_EQ(info.flags, 1u);
	EXPECT_EQ(info.id, 0);
	EXPECT_EQ(info.return_val.type, Variant::NIL);
	EXPECT_EQ(info.return_val.usage, 6u);
	ASSERT_EQ(info.arguments.size(), 1);
	EXPECT_EQ(info.arguments.front()->get().name, String("value"));
}

} // namespace
