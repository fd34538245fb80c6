#include "modules/ovscript/ovscript_parser.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/modules/ovscript/ovscript_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_ovscript_parser_data_type {

using namespace ovscript_test;
using DataType = Parser::DataType;

DataType make(DataType::Kind p_kind, Variant::Type p_builtin = Variant::NIL, DataType::TypeSource p_source = DataType::ANNOTATED_EXPLICIT) {
	DataType type;
	type.kind = p_kind;
	type.builtin_type = p_builtin;
	type.type_source = p_source;
	return type;
}

DataType with_elements(DataType p_type, std::initializer_list<DataType> p_elements) {
	for (const DataType &element : p_elements) {
		p_type.container_element_types.push_back(element);
	}
	return p_type;
}

TEST(OVScriptParserDataType, TextFormsName) {
	const DataType unresolved;
	EXPECT_EQ(utf8_of(unresolved.to_string()), "<unresolved type>");
	EXPECT_FALSE(unresolved.is_hard_type());
	EXPECT_TRUE(unresolved.is_variant());
	EXPECT_FALSE(unresolved.is_set());

	DataType enum_type = make(DataType::ENUM, Variant::INT);
	enum_type.native_type = "Outer.Mode";

	struct Case {
		DataType type;
		const char *text;
	};
	const Case cases[] = {
		{ make(DataType::BUILTIN, Variant::ARRAY), "Array" },
		{ with_elements(make(DataType::BUILTIN, Variant::ARRAY), { make(DataType::BUILTIN, Variant::INT) }), "Array[int]" },
		{ with_elements(make(DataType::BUILTIN, Variant::DICTIONARY), { make(DataType::BUILTIN, Variant::STRING) }), "Dictionary[String, Variant]" },
		{ make(DataType::BUILTIN, Variant::NIL), "null" },
		{ make(DataType::VARIANT), "Variant" },
		{ enum_type, "Outer.Mode" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8_of(c.type.to_string()), c.text);
	}

	ReportCapture capture;
	DataType broken;
	broken.kind = (DataType::Kind)42;
	EXPECT_EQ(utf8_of(broken.to_string()), "<unresolved type>");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Kind set outside the enum range.");
}

TEST(OVScriptParserDataType, PropertyDescriptions) {
	DataType enum_type = make(DataType::ENUM, Variant::INT);
	enum_type.native_type = "Outer::Inner.Mode";
	DataType enum_meta = enum_type;
	enum_meta.is_meta_type = true;

	struct Case {
		const char *name;
		DataType type;
		Variant::Type property_type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
		const char *class_name;
	};
	const Case cases[] = {
		{ "not hard", DataType(), Variant::NIL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT, "" },
		{ "typed array", with_elements(make(DataType::BUILTIN, Variant::ARRAY), { make(DataType::BUILTIN, Variant::INT) }), Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "int", PROPERTY_USAGE_NONE, "" },
		{ "array of Variant", with_elements(make(DataType::BUILTIN, Variant::ARRAY), { make(DataType::VARIANT) }), Variant::ARRAY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE, "" },
		{ "dictionary of Variant", with_elements(make(DataType::BUILTIN, Variant::DICTIONARY), { make(DataType::VARIANT), make(DataType::VARIANT) }), Variant::DICTIONARY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE, "" },
		{ "dictionary of String keys", with_elements(make(DataType::BUILTIN, Variant::DICTIONARY), { make(DataType::BUILTIN, Variant::STRING), make(DataType::VARIANT) }), Variant::DICTIONARY, PROPERTY_HINT_DICTIONARY_TYPE, "String;Variant", PROPERTY_USAGE_NONE, "" },
		{ "enum", enum_type, Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "Outer.Inner.Mode" },
		{ "enum as a value", enum_meta, Variant::DICTIONARY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE, "" },
		{ "variant", make(DataType::VARIANT), Variant::NIL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const PropertyInfo info = c.type.to_property_info("x");
		EXPECT_EQ(utf8_of(info.name), "x");
		EXPECT_EQ(info.type, c.property_type);
		EXPECT_EQ(info.hint, c.hint);
		EXPECT_EQ(utf8_of(info.hint_string), c.hint_string);
		EXPECT_EQ(info.usage, c.usage);
		EXPECT_EQ(utf8_of(info.class_name), c.class_name);
	}
}

TEST(OVScriptParserDataType, ReferencesElementsAndEquality) {
	if (!ClassDB::class_exists("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	auto object_of = [](const char *p_class) {
		DataType type = make(DataType::NATIVE, Variant::OBJECT);
		type.native_type = p_class;
		return type;
	};
	EXPECT_TRUE(make(DataType::BUILTIN, Variant::INT).can_reference(make(DataType::BUILTIN, Variant::INT)));
	EXPECT_FALSE(make(DataType::BUILTIN, Variant::INT).can_reference(make(DataType::BUILTIN, Variant::FLOAT)));
	EXPECT_TRUE(make(DataType::NATIVE, Variant::OBJECT).can_reference(object_of("RefCounted")));
	EXPECT_TRUE(object_of("Object").can_reference(object_of("RefCounted")));
	EXPECT_FALSE(object_of("RefCounted").can_reference(object_of("Object")));
	DataType meta = object_of("RefCounted");
	meta.is_meta_type = true;
	EXPECT_FALSE(object_of("Object").can_reference(meta));

	EXPECT_EQ(make(DataType::BUILTIN, Variant::PACKED_BYTE_ARRAY).get_typed_container_type().builtin_type, Variant::INT);
	EXPECT_EQ(make(DataType::BUILTIN, Variant::PACKED_VECTOR4_ARRAY).get_typed_container_type().builtin_type, Variant::VECTOR4);
	EXPECT_EQ(make(DataType::BUILTIN, Variant::ARRAY).get_typed_container_type().builtin_type, Variant::NIL);
	EXPECT_TRUE(make(DataType::BUILTIN, Variant::PACKED_COLOR_ARRAY).is_typed_container_type());
	EXPECT_FALSE(make(DataType::BUILTIN, Variant::ARRAY).is_typed_container_type());
	{
		ReportCapture capture;
		EXPECT_EQ(make(DataType::BUILTIN, Variant::ARRAY).get_container_element_type(0).kind, DataType::UNRESOLVED);
		EXPECT_EQ(capture.count(), 1u);
	}

	// Dynamic types equal anything; static ones compare by what their kind names.
	EXPECT_TRUE(make(DataType::BUILTIN, Variant::INT, DataType::INFERRED) == make(DataType::BUILTIN, Variant::STRING));
	EXPECT_FALSE(make(DataType::BUILTIN, Variant::INT) == make(DataType::BUILTIN, Variant::STRING));
	EXPECT_TRUE(make(DataType::VARIANT) == make(DataType::VARIANT));
	EXPECT_FALSE(make(DataType::UNRESOLVED) == make(DataType::UNRESOLVED));
	Parser parser;
	parser.parse("class A:\n\tpass\n", "res://test.ov", false);
	Parser::ClassNode *a = const_cast<Parser::ClassNode *>(static_cast<const Parser::ClassNode *>(member_node(parser.get_tree(), "A")));
	Parser other;
	other.parse("class A:\n\tpass\n", "res://test.ov", false);
	DataType class_a = make(DataType::CLASS, Variant::OBJECT);
	class_a.class_type = a;
	DataType same_name = class_a;
	same_name.class_type = const_cast<Parser::ClassNode *>(static_cast<const Parser::ClassNode *>(member_node(other.get_tree(), "A")));
	EXPECT_TRUE(class_a == same_name);

	// Class names for the export annotations: a named top-level class by its name, an inner one by
	// its nearest such base.
	Parser top;
	top.parse("class_name Top\n", "res://top.ov", false);
	a->base_type = make(DataType::CLASS, Variant::OBJECT);
	a->base_type.class_type = top.get_tree();
	EXPECT_EQ(Parser::_find_narrowest_native_or_global_class(class_a), StringName("Top"));
	DataType no_node = make(DataType::CLASS, Variant::OBJECT);
	no_node.native_type = "RefCounted";
	EXPECT_EQ(Parser::_find_narrowest_native_or_global_class(no_node), StringName("RefCounted"));
	DataType native_meta = object_of("RefCounted");
	native_meta.is_meta_type = true;
	EXPECT_EQ(Parser::_find_narrowest_native_or_global_class(native_meta), StringName("Object"));
	ReportCapture capture;
	EXPECT_EQ(Parser::_find_narrowest_native_or_global_class(make(DataType::BUILTIN, Variant::INT)), StringName());
	EXPECT_EQ(capture.count(), 1u);
}

TEST(OVScriptParserDataType, AnnotationTypeMessages) {
	const DataType given = make(DataType::BUILTIN, Variant::INT);
	EXPECT_EQ(utf8_of(Parser::_get_annotation_error_string("@export_file", { Variant::STRING }, given)),
			"\"@export_file\" annotation requires a variable of type \"String\", \"Array[String]\", or \"PackedStringArray\", but type \"int\" was given instead.");
	EXPECT_EQ(utf8_of(Parser::_get_annotation_error_string("@x", { Variant::BOOL }, given)),
			"\"@x\" annotation requires a variable of type \"bool\" or \"Array[bool]\", but type \"int\" was given instead.");
}

} // namespace test_ovscript_parser_data_type
