#include "tests/modules/ovscript/ovscript_analyzer_test_support.h"

#include "tests/report_capture.h"

namespace ovscript_analyzer_test {
namespace {

class AnalyzerTypesTest : public AnalyzerTest {
protected:
	// The type of a member variable, once the script is analyzed.
	DataType variable_type(const char *p_source, const char *p_name = "v") {
		Parser parser;
		analyze(parser, p_source);
		return member(parser.get_tree(), p_name)->get_datatype();
	}
};

TEST_F(AnalyzerTypesTest, WrittenTypesAndTheirFailures) {
	const std::vector<ErrorCase> cases = {
		{ "local variable as a type", "func f():\n\tvar l = 1\n\tvar x: l\n", { "3:12 Local variable \"l\" cannot be used as a type." } },
		{ "local constant declared below", "func f():\n\tvar x: L\n\tconst L = 1\n", { "2:12 Local constant \"L\" is not resolved at this point." } },
		{ "local constant that holds no type", "func f():\n\tconst L = 1\n\tvar x: L\n", { "3:12 Local constant \"L\" is not a valid type." } },
		{ "Variant with a nested name", "var v: Variant.Foo\n", { "1:16 Name \"Foo\" is not a nested type of \"Variant\"." } },
		{ "Variant with two nested names", "var v: Variant.A.B\n", { "1:18 Variant only contains enum types, which do not have nested types." } },
		{ "builtin type with a nested name", "var v: Vector3.Foo\n", { "1:16 Name \"Foo\" is not a nested type of \"Vector3\"." } },
		{ "builtin enum with a nested name", "var v: Vector3.Axis.X\n", { "1:21 Built-in types only contain enum types, which do not have nested types." } },
		{ "native class with an unknown nested name", "var v: AnalyzerTestNative.Foo\n", { "1:27 Could not find type \"Foo\" in \"AnalyzerTestNative\"." } },
		{ "native enum with a nested name", "var v: AnalyzerTestNative.Mode.X\n", { "1:32 Enums cannot contain nested types." } },
		{ "constant that holds an int", "const K = 1\nvar v: K\n", { "2:6 \"K\" is a constant but does not contain a type." } },
		{ "function as a type", "func g():\n\tpass\nvar v: g\n", { "3:6 \"g\" is a function but does not contain a type." } },
		{ "unknown name", "var v: Nowhere\n", { "1:6 Could not find type \"Nowhere\" in the current scope." } },
		{ "unknown member of a class", "class A:\n\tpass\nvar v: A.B\n", { "3:10 Could not find type \"B\" under base \"A\"." } },
		{ "instance variable of a class", "class A:\n\tvar x\nvar v: A.x\n", { "3:10 Could not find type \"x\" under base \"A\"." } },
		{ "constant of a class that is no type", "class A:\n\tconst x = 1\nvar v: A.x\n", { "3:10 Member \"x\" under base \"A\" is not a valid type." } },
		{ "nested name of a builtin enum value", "enum E { X }\nvar v: E.X\n", { "2:10 Could not find nested type \"X\" under base \"main.ov.E\"." } },
		{ "array with two element types", "var v: Array[int, int]\n", { "1:6 Typed arrays require exactly one collection element type." } },
		{ "dictionary with one element type", "var v: Dictionary[int]\n", { "1:6 Typed dictionaries require exactly two collection element types." } },
		{ "int with an element type", "var v: int[int]\n", { "1:6 Only arrays and dictionaries can specify collection element types." } },
		{ "annotation argument that is no constant", "var n = 1\n@export_range(n, 10) var v: int\n", { "2:15 Argument 1 of annotation \"@export_range\" isn't a constant expression." } },
		{ "annotation argument of the wrong type", "@export_placeholder(1.5) var v: String\n", { "1:21 Invalid argument for annotation \"@export_placeholder\": argument 1 should be \"String\" but is \"float\"." } },
	};
	expect_errors(cases);
}

TEST_F(AnalyzerTypesTest, WrittenTypesResolve) {
	struct Case {
		const char *type;
		const char *text;
		int element_types;
	};
	const Case cases[] = {
		{ "Variant", "Variant", 0 },
		{ "Array", "Array", 0 },
		{ "Array[Variant]", "Array", 0 },
		{ "Array[int]", "Array[int]", 1 },
		{ "Dictionary[Variant, int]", "Dictionary[Variant, int]", 2 },
		{ "Dictionary[String, AnalyzerTestNative]", "Dictionary[String, AnalyzerTestNative]", 2 },
		{ "AnalyzerTestNative", "AnalyzerTestNative", 0 },
		{ "Vector3.Axis", "Vector3.Axis", 0 },
		// An enum reached through a subclass is named after the class that declares it.
		{ "AnalyzerTestNativeChild.Mode", "AnalyzerTestNative.Mode", 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type);
		const std::string source = std::string("var v: ") + c.type + "\n";
		const DataType type = variable_type(source.c_str());
		EXPECT_EQ(type_text(type), c.text);
		EXPECT_EQ(type.container_element_types.size(), c.element_types);
		EXPECT_EQ(type.type_source, DataType::ANNOTATED_EXPLICIT);
		EXPECT_FALSE(type.is_meta_type);
		for (const DataType &element : type.container_element_types) {
			EXPECT_FALSE(element.is_constant);
		}
	}

	// A dictionary typed only by its values keeps the default key type.
	const DataType values_only = variable_type("var v: Dictionary[Variant, int]\n");
	EXPECT_EQ(values_only.container_element_types[0].kind, DataType::VARIANT);
	EXPECT_EQ(values_only.container_element_types[0].type_source, DataType::INFERRED);
	// An enum of the engine is a value of int, named after its declaring class.
	const DataType native_enum = variable_type("var v: AnalyzerTestNativeChild.Mode\n");
	EXPECT_EQ(native_enum.kind, DataType::ENUM);
	EXPECT_EQ(native_enum.builtin_type, Variant::INT);
	EXPECT_EQ(native_enum.native_type, StringName("AnalyzerTestNative.Mode"));
	// A class of the script names itself.
	const DataType own = variable_type("class_name Own\nvar v: Own\n");
	EXPECT_EQ(own.kind, DataType::CLASS);
	// A constant holding a preloaded script is that script's class.
	add_script("res://lib.ov", "var x = 1\n");
	const DataType preloaded = variable_type("const Lib = preload(\"res://lib.ov\")\nvar v: Lib\n");
	EXPECT_EQ(preloaded.kind, DataType::CLASS);
	EXPECT_EQ(utf8_of(preloaded.script_path), "res://lib.ov");
}

TEST_F(AnalyzerTypesTest, AnnotationsWithFailedArgumentsAreNotApplied) {
	// Their handlers would read arguments that are not there: the script's error is the only report.
	ReportCapture capture;
	EXPECT_EQ(errors("var n = \"g\"\n@export_group(n)\nvar v = 1\n"), Errors{ "2:15 Argument 1 of annotation \"@export_group\" isn't a constant expression." });
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(AnalyzerTypesTest, AnnotationArgumentsAreConverted) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "@export_range(1, 10, 2) var v: float\n"), OK);
	const Parser::AnnotationNode *range = member(parser.get_tree(), "v")->annotations.front()->get();
	ASSERT_EQ(range->resolved_arguments.size(), 3);
	for (const Variant &argument : range->resolved_arguments) {
		EXPECT_EQ(argument.get_type(), Variant::FLOAT);
	}
}

DataType make(DataType::Kind p_kind, Variant::Type p_builtin = Variant::NIL) {
	DataType type;
	type.kind = p_kind;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = p_builtin;
	return type;
}

DataType native(const char *p_class) {
	DataType type = make(DataType::NATIVE, Variant::OBJECT);
	type.native_type = p_class;
	return type;
}

// The type of an instance of a class named by a meta type.
DataType instance_of(DataType p_meta) {
	p_meta.is_meta_type = false;
	p_meta.is_constant = false;
	return p_meta;
}

DataType with_element(DataType p_type, const DataType &p_element) {
	p_type.container_element_types.push_back(p_element);
	return p_type;
}

TEST_F(AnalyzerTypesTest, TypeCompatibility) {
	Parser parser;
	OVScriptAnalyzer analyzer(&parser);
	const DataType int_type = make(DataType::BUILTIN, Variant::INT);
	const DataType float_type = make(DataType::BUILTIN, Variant::FLOAT);
	const DataType string_type = make(DataType::BUILTIN, Variant::STRING);
	const DataType nil_type = make(DataType::BUILTIN, Variant::NIL);
	const DataType array_type = make(DataType::BUILTIN, Variant::ARRAY);
	const DataType enum_value = OVScriptAnalyzer::make_enum_type("Mode", "A", false);
	const DataType enum_meta = OVScriptAnalyzer::make_enum_type("Mode", "A", true);
	const DataType other_enum = OVScriptAnalyzer::make_enum_type("Mode", "B", false);
	DataType inferred_int = int_type;
	inferred_int.type_source = DataType::INFERRED;
	DataType native_meta = native("RefCounted");
	native_meta.is_meta_type = true;

	struct Case {
		const char *name;
		DataType target;
		DataType source;
		bool implicit;
		bool compatible;
	};
	const Case cases[] = {
		{ "variant target", make(DataType::VARIANT), string_type, false, true },
		{ "variant source into a typed array", with_element(array_type, int_type), make(DataType::VARIANT), false, true },
		{ "different builtin types", float_type, int_type, false, false },
		{ "strict conversion allowed", float_type, int_type, true, true },
		{ "no strict conversion", int_type, string_type, true, Variant::can_convert_strict(Variant::STRING, Variant::INT) },
		{ "int takes an enum value", int_type, enum_value, false, true },
		{ "int refuses the enum itself", int_type, enum_meta, false, false },
		{ "enum takes an int", enum_value, int_type, false, true },
		{ "same enum", enum_value, enum_value, false, true },
		{ "same name, other class", enum_value, other_enum, false, false },
		{ "untyped array into a typed one", with_element(array_type, int_type), array_type, false, true },
		{ "typed array into an untyped one", array_type, with_element(array_type, int_type), false, true },
		{ "different element types", with_element(array_type, int_type), with_element(array_type, string_type), false, false },
		{ "inferred element type", with_element(array_type, string_type), with_element(array_type, inferred_int), false, true },
		{ "null into an object", native("RefCounted"), nil_type, false, true },
		{ "int into an object", native("RefCounted"), int_type, false, false },
		{ "derived native class", native("RefCounted"), native("AnalyzerTestNative"), false, true },
		{ "base native class", native("AnalyzerTestNative"), native("RefCounted"), false, false },
		{ "class as a value into an instance", native("RefCounted"), native_meta, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(analyzer.check_type_compatibility(c.target, c.source, c.implicit), c.compatible);
	}

	// Dictionaries compare keys, then values, each where both sides carry it.
	const DataType dictionary = make(DataType::BUILTIN, Variant::DICTIONARY);
	const DataType int_string = with_element(with_element(dictionary, int_type), string_type);
	const DataType int_int = with_element(with_element(dictionary, int_type), int_type);
	const DataType int_keys = with_element(dictionary, int_type);
	EXPECT_FALSE(analyzer.check_type_compatibility(int_string, int_int));
	EXPECT_TRUE(analyzer.check_type_compatibility(int_string, int_keys));
	EXPECT_FALSE(analyzer.check_type_compatibility(with_element(dictionary, string_type), int_keys));

	// An unset side is a fault of the caller: reported, and answered "compatible".
	ReportCapture capture;
	EXPECT_TRUE(analyzer.check_type_compatibility(DataType(), int_type));
	EXPECT_TRUE(analyzer.check_type_compatibility(int_type, DataType()));
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(AnalyzerTypesTest, ScriptClassesFitTheirChain) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "extends AnalyzerTestNative\nclass A:\n\tpass\nclass B extends A:\n\tpass\n"), OK);
	OVScriptAnalyzer analyzer(&parser);
	const Parser::ClassNode *tree = parser.get_tree();
	const DataType a = instance_of(member(tree, "A")->get_datatype());
	const DataType b = instance_of(member(tree, "B")->get_datatype());
	const DataType self = instance_of(tree->get_datatype());
	EXPECT_TRUE(analyzer.check_type_compatibility(a, b));
	EXPECT_FALSE(analyzer.check_type_compatibility(b, a));
	EXPECT_TRUE(analyzer.check_type_compatibility(native("AnalyzerTestNative"), self));
	EXPECT_TRUE(analyzer.check_type_compatibility(native("RefCounted"), b));
	EXPECT_FALSE(analyzer.check_type_compatibility(native("AnalyzerTestNative"), b));
	EXPECT_FALSE(analyzer.check_type_compatibility(a, native("RefCounted")));

	// The same class seen through another parse of the file fits by its qualified name.
	Parser again;
	ASSERT_EQ(analyze(again, "extends AnalyzerTestNative\nclass A:\n\tpass\nclass B extends A:\n\tpass\n"), OK);
	EXPECT_TRUE(analyzer.check_type_compatibility(a, instance_of(member(again.get_tree(), "B")->get_datatype())));
}

} // namespace
} // namespace ovscript_analyzer_test
