#include "modules/ovscript/ovscript_parser.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "tests/modules/ovscript/ovscript_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace test_ovscript_parser_annotations {

using namespace ovscript_test;
using Errors = std::vector<std::string>;
using DataType = Parser::DataType;

/*************************************************************************/
/* The registry                                                          */
/*************************************************************************/

TEST(OVScriptParserAnnotations, RegistryListsTheLanguagesAnnotationsInOrder) {
	Parser first;
	Parser second;
	List<MethodInfo> annotations;
	second.get_annotation_list(&annotations);
	ASSERT_EQ(annotations.size(), 34);
	EXPECT_EQ(annotations.front()->get().name, "@tool");
	EXPECT_EQ(annotations.back()->get().name, "@rpc");

	auto find = [&](const char *p_name) -> const MethodInfo * {
		for (const MethodInfo &info : annotations) {
			if (info.name == p_name) {
				return &info;
			}
		}
		return nullptr;
	};
	const MethodInfo *range = find("@export_range");
	ASSERT_NE(range, nullptr);
	EXPECT_EQ(range->arguments.size(), 4);
	ASSERT_EQ(range->default_arguments.size(), 2);
	EXPECT_EQ(range->default_arguments[0], Variant(1.0));
	EXPECT_EQ(range->default_arguments[1], Variant(""));
	EXPECT_EQ(range->flags, (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));
	const MethodInfo *rpc = find("@rpc");
	ASSERT_NE(rpc, nullptr);
	EXPECT_EQ(rpc->default_arguments.size(), 4);
	EXPECT_EQ(rpc->flags, (uint32_t)METHOD_FLAG_NORMAL);
	const MethodInfo *custom = find("@export_custom");
	ASSERT_NE(custom, nullptr);
	EXPECT_EQ(custom->arguments.front()->get().class_name, "PropertyHint");
	EXPECT_EQ(custom->arguments.front()->get().usage, (uint32_t)PROPERTY_USAGE_CLASS_IS_ENUM);
	EXPECT_EQ(custom->arguments.back()->get().usage, (uint32_t)PROPERTY_USAGE_CLASS_IS_BITFIELD);

	// After the clean-up the registry is empty until a parser is made again.
	Parser::cleanup();
	List<MethodInfo> after_cleanup;
	second.get_annotation_list(&after_cleanup);
	EXPECT_TRUE(after_cleanup.is_empty());
	Parser third;
	List<MethodInfo> refilled;
	third.get_annotation_list(&refilled);
	EXPECT_EQ(refilled.size(), 34);
}

TEST(OVScriptParserAnnotations, PlacesAndArgumentCountsAreChecked) {
	struct Case {
		const char *source;
		Errors errors;
	};
	const Case cases[] = {
		{ "@export_range(1) var a\n", { "1:16 Annotation \"@export_range\" requires at least 2 arguments, but 1 were given." } },
		{ "@export_range(0, 10) var a\n", {} },
		{ "@rpc(\"a\", \"b\", \"c\", 1, 5) func f():\n\tpass\n", { "1:25 Annotation \"@rpc\" requires at most 4 arguments, but 5 were given." } },
		{ "@rpc func f():\n\tpass\n", {} },
		{ "@export_enum() var a\n", { "1:14 Annotation \"@export_enum\" requires at least 1 arguments, but 0 were given." } },
		{ "@export_enum(\"a\", \"b\", \"c\") var a\n", {} },
		{ "@export_file var a\n", {} },
		{ "@export_custom(1, \"x\") var a\n", {} },
		{ "@export_custom(1) var a\n", { "1:17 Annotation \"@export_custom\" requires at least 2 arguments, but 1 were given." } },
		{ "@icon()\n", { "1:8 Annotation \"@icon\" requires at least 1 arguments, but 0 were given." } },
		{ "@icon(\"a\", \"b\")\n", { "1:16 Annotation \"@icon\" requires at most 1 arguments, but 2 were given." } },
		{ "@icon(path)\n", { "1:7 Argument 1 of annotation \"@icon\" must be a string literal." } },
		{ "@foo var a\n", { "1:1 Unrecognized annotation: \"@foo\"." } },
		// The documentation tags send the writer to documentation comments; their arguments are read.
		{ "@deprecated(\"old\") var a\n", { "1:1 \"@deprecated\" annotation does not exist. Use \"## @deprecated: Reason here.\" instead." } },
		{ "@experimental var a\n", { "1:1 \"@experimental\" annotation does not exist. Use \"## @experimental: Reason here.\" instead." } },
		{ "@tutorial var a\n", { "1:1 \"@tutorial\" annotation does not exist. Use \"## @tutorial(Title): https://example.com\" instead." } },
		// A missing parenthesis does not refuse the annotation.
		{ "@export_range(0, 10 var a\n", { "1:18 Expected \")\" after annotation arguments." } },
		{ "@export_range(,) var a\n", { "1:14 Expected expression as the annotation argument." } },
		// An argument list on the next line is not taken.
		{ "@export_range\n(0, 10)\n", { "1:14 Annotation \"@export_range\" requires at least 2 arguments, but 0 were given.", "2:1 Unexpected \"(\" in class body." } },
		{ "extends Node\n@tool\n", { "2:1 Annotation \"@tool\" must be at the top of the script, before \"extends\" and \"class_name\"." } },
		{ "func f():\n\t@export\n\tpass\n", { "2:5 Annotation \"@export\" is not allowed in this level." } },
		{ "@export\nfunc f():\n\tpass\n", { "2:1 Annotation \"@export\" cannot be applied to a function.", "1:1 Annotation \"@export\" does not precede a valid target, so it will have no effect." } },
		{ "@warning_ignore(\"x\") var a\n@warning_ignore(\"x\") func f():\n\t@warning_ignore(\"x\")\n\tpass\n", {} },
		{ "@warning_ignore_start(x)\n", { "1:23 Argument 1 of annotation \"@warning_ignore_start\" must be a string literal." } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		EXPECT_EQ(parse_errors(c.source), c.errors);
	}

	// Two annotations that apply end up on the member in source order.
	Parser parser;
	parser.parse("@export\n@warning_ignore(\"x\")\nvar a = 1\n", "res://test.ov", false);
	const Parser::Node *a = member_node(parser.get_tree(), "a");
	ASSERT_EQ(a->annotations.size(), 2);
	EXPECT_EQ(utf8_of(a->annotations.front()->get()->name), "@export");
	EXPECT_EQ(utf8_of(a->annotations.back()->get()->name), "@warning_ignore");
}

/*************************************************************************/
/* Applying annotations                                                  */
/*************************************************************************/

DataType builtin(Variant::Type p_type) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = p_type;
	return type;
}

DataType native(const char *p_class) {
	DataType type;
	type.kind = DataType::NATIVE;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class;
	return type;
}

// A parsed script with one annotated variable "v", whose type and resolved argument values the
// test sets in place of the analyzer.
struct AnnotatedVariable {
	Parser parser;
	Parser::VariableNode *variable = nullptr;
	Parser::AnnotationNode *annotation = nullptr;

	AnnotatedVariable(const char *p_source, const DataType &p_type, std::initializer_list<Variant> p_arguments) {
		parser.parse(String::utf8(p_source), "res://test.ov", false);
		EXPECT_TRUE(parser.get_errors().is_empty()) << utf8_of(parser.get_errors().front()->get().message);
		variable = const_cast<Parser::VariableNode *>(static_cast<const Parser::VariableNode *>(member_node(parser.get_tree(), "v")));
		annotation = variable->annotations.back()->get();
		variable->set_datatype(p_type);
		for (const Variant &argument : p_arguments) {
			annotation->resolved_arguments.push_back(argument);
		}
		DataType base = native("Object");
		parser.get_tree()->base_type = base;
	}

	bool apply() { return annotation->apply(&parser, variable, parser.get_tree()); }
	Errors errors() const { return errors_of(parser); }
};

TEST(OVScriptParserAnnotations, ExportAnnotationsDescribeTheProperty) {
	if (!ClassDB::class_exists("Resource")) {
		ClassDB::register_class<Resource>();
	}
	DataType int_array = builtin(Variant::ARRAY);
	int_array.container_element_types.push_back(builtin(Variant::INT));
	DataType resource_array = builtin(Variant::ARRAY);
	resource_array.container_element_types.push_back(native("Resource"));
	DataType typed_dictionary = builtin(Variant::DICTIONARY);
	typed_dictionary.container_element_types.push_back(builtin(Variant::STRING));
	typed_dictionary.container_element_types.push_back(builtin(Variant::INT));
	DataType color_enum;
	color_enum.kind = DataType::ENUM;
	color_enum.type_source = DataType::ANNOTATED_EXPLICIT;
	color_enum.builtin_type = Variant::INT;
	color_enum.native_type = "Main::Color";
	color_enum.enum_values->insert("Red", 0);
	color_enum.enum_values->insert("dark_blue", 5);

	const String range_hint = String(Variant(0.0)) + "," + String(Variant(10.0));

	struct Case {
		const char *source;
		DataType type;
		std::vector<Variant> arguments;
		Variant::Type property_type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
		const char *class_name;
	};
	const Case cases[] = {
		{ "@export_file var v: String", builtin(Variant::STRING), {}, Variant::STRING, PROPERTY_HINT_FILE, "", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export_file(\"*.png\", \"*.jpg\") var v: String", builtin(Variant::STRING), { "*.png", "*.jpg" }, Variant::STRING, PROPERTY_HINT_FILE, "*.png,*.jpg", PROPERTY_USAGE_DEFAULT, "" },
		// The empty and comma tests do not apply to a placeholder.
		{ "@export_placeholder(\"a, b\") var v: String", builtin(Variant::STRING), { "a, b" }, Variant::STRING, PROPERTY_HINT_PLACEHOLDER_TEXT, "a, b", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export_flags(\"A\", \"B:4\") var v: int", builtin(Variant::INT), { "A", "B:4" }, Variant::INT, PROPERTY_HINT_FLAGS, "A,B:4", PROPERTY_USAGE_DEFAULT, "" },
		// Flags of a float variable are stored as an int.
		{ "@export_flags(\"A\") var v: float", builtin(Variant::FLOAT), { "A" }, Variant::INT, PROPERTY_HINT_FLAGS, "A", PROPERTY_USAGE_DEFAULT, "" },
		// The bounds are floats; "<range>" stands for their texts joined with ",".
		{ "@export_range(0, 10) var v: int", builtin(Variant::INT), { 0.0, 10.0 }, Variant::INT, PROPERTY_HINT_RANGE, "<range>", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export_range(0, 10) var v: float", builtin(Variant::FLOAT), { 0.0, 10.0 }, Variant::FLOAT, PROPERTY_HINT_RANGE, "<range>", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export var v: Array[int]", int_array, {}, Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "2:", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export var v: Array[Resource]", resource_array, {}, Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "24/17:Resource", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export_file(\"*.txt\") var v: PackedStringArray", builtin(Variant::PACKED_STRING_ARRAY), { "*.txt" }, Variant::PACKED_STRING_ARRAY, PROPERTY_HINT_TYPE_STRING, "4/13:*.txt", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export var v: Dictionary[String, int]", typed_dictionary, {}, Variant::DICTIONARY, PROPERTY_HINT_TYPE_STRING, "4:;2:", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export var v: Dictionary", builtin(Variant::DICTIONARY), {}, Variant::DICTIONARY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export var v: Resource", native("Resource"), {}, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export var v: Color", color_enum, {}, Variant::INT, PROPERTY_HINT_ENUM, "Red:0,Dark Blue:5", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Main.Color" },
		{ "@export_custom(1, \"0,10\") var v: float", builtin(Variant::FLOAT), { PROPERTY_HINT_RANGE, "0,10" }, Variant::FLOAT, PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_DEFAULT, "" },
		{ "@export_custom(1, \"x\", 2) var v: int", builtin(Variant::INT), { PROPERTY_HINT_RANGE, "x", 2 }, Variant::INT, PROPERTY_HINT_RANGE, "x", PROPERTY_USAGE_STORAGE, "" },
		{ "@export_storage var v: int", builtin(Variant::INT), {}, Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		AnnotatedVariable fixture(c.source, c.type, {});
		for (const Variant &argument : c.arguments) {
			fixture.annotation->resolved_arguments.push_back(argument);
		}
		EXPECT_TRUE(fixture.apply());
		EXPECT_TRUE(fixture.errors().empty()) << (fixture.errors().empty() ? "" : fixture.errors()[0]);
		const PropertyInfo &info = fixture.variable->export_info;
		EXPECT_TRUE(fixture.variable->exported);
		EXPECT_EQ(info.type, c.property_type);
		EXPECT_EQ(info.hint, c.hint);
		if (std::string(c.hint_string) == "<range>") {
			EXPECT_EQ(info.hint_string, range_hint);
		} else {
			EXPECT_EQ(utf8_of(info.hint_string), c.hint_string);
		}
		EXPECT_EQ(info.usage, c.usage);
		EXPECT_EQ(utf8_of(info.class_name), c.class_name);
	}
}

TEST(OVScriptParserAnnotations, ExportAnnotationsRefuseWhatTheyCannotDescribe) {
	struct Case {
		const char *source;
		DataType type;
		std::vector<Variant> arguments;
		const char *error;
	};
	DataType untyped;
	untyped.kind = DataType::VARIANT;
	const Case cases[] = {
		{ "@export_file(\"*.png,*.jpg\") var v: String", builtin(Variant::STRING), { "*.png,*.jpg" }, "1:14 Argument 1 of annotation \"@export_file\" contains a comma. Use separate arguments instead." },
		{ "@export_file(\"\") var v: String", builtin(Variant::STRING), { "" }, "1:14 Argument 1 of annotation \"@export_file\" is empty." },
		{ "@export_flags(\"A\", \"B:0\") var v: int", builtin(Variant::INT), { "A", "B:0" }, "1:20 Invalid argument 2 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - 1." },
		{ "@export_flags(\"B:4294967296\") var v: int", builtin(Variant::INT), { "B:4294967296" }, "1:15 Invalid argument 1 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - 1." },
		{ "@export_flags(\"B:\") var v: int", builtin(Variant::INT), { "B:" }, "1:15 Invalid argument 1 of annotation \"@export_flags\": Expected flag value." },
		{ "@export_flags(\":4\") var v: int", builtin(Variant::INT), { ":4" }, "1:15 Invalid argument 1 of annotation \"@export_flags\": Expected flag name." },
		{ "@export_flags(\"B:x\") var v: int", builtin(Variant::INT), { "B:x" }, "1:15 Invalid argument 1 of annotation \"@export_flags\": The flag value must be a valid integer." },
		{ "@export_range(0, 1) var v: String", builtin(Variant::STRING), { 0.0, 1.0 }, "1:1 \"@export_range\" annotation requires a variable of type \"float\", \"Array[float]\", \"PackedFloat32Array\", or \"PackedFloat64Array\", but type \"String\" was given instead." },
		{ "@export_multiline var v: int", builtin(Variant::INT), {}, "1:1 \"@export_multiline\" annotation requires a variable of type \"String\", \"Array[String]\", \"PackedStringArray\", \"Dictionary\", or \"Array[Dictionary]\", but type \"int\" was given instead." },
		{ "@export_enum(\"A\") var v: float", builtin(Variant::FLOAT), { "A" }, "1:1 \"@export_enum\" annotation requires a variable of type \"int\", \"Array[int]\", \"PackedByteArray\", \"PackedInt32Array\", \"PackedInt64Array\", \"String\", \"Array[String]\", or \"PackedStringArray\", but type \"float\" was given instead." },
		{ "@export var v", untyped, {}, "1:1 Cannot use simple \"@export\" annotation with variable without type or initializer, since type can't be inferred." },
		{ "@export var v = f()", untyped, {}, "1:1 Cannot use simple \"@export\" annotation because the type of the initialized value can't be inferred." },
		{ "@export var v: Object", native("Object"), {}, "1:1 Export type can only be built-in, a resource, a node, or an enum." },
		{ "@export_node_path(\"Nothing\") var v: NodePath", builtin(Variant::NODE_PATH), { "Nothing" }, "1:19 Invalid argument 1 of annotation \"@export_node_path\": The class \"Nothing\" was not found in the global scope." },
		{ "@export_node_path(\"Object\") var v: NodePath", builtin(Variant::NODE_PATH), { "Object" }, "1:19 Invalid argument 1 of annotation \"@export_node_path\": The class \"Object\" does not inherit \"Node\"." },
		{ "@export static var v: int", builtin(Variant::INT), {}, "1:1 Annotation \"@export\" cannot be applied to a static variable." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		AnnotatedVariable fixture(c.source, c.type, {});
		for (const Variant &argument : c.arguments) {
			fixture.annotation->resolved_arguments.push_back(argument);
		}
		EXPECT_FALSE(fixture.apply());
		EXPECT_EQ(fixture.errors(), Errors{ c.error });
	}

	// Flags from the 33rd on must carry their value.
	std::string flags_source = "@export_flags(";
	std::vector<Variant> flags;
	for (int i = 0; i < 33; i++) {
		flags_source += std::string(i > 0 ? ", " : "") + "\"F" + std::to_string(i) + "\"";
		flags.push_back(String("F") + itos(i));
	}
	flags_source += ") var v: int";
	AnnotatedVariable many(flags_source.c_str(), builtin(Variant::INT), {});
	for (const Variant &flag : flags) {
		many.annotation->resolved_arguments.push_back(flag);
	}
	EXPECT_FALSE(many.apply());
	ASSERT_EQ(many.errors().size(), 1u);
	EXPECT_NE(many.errors()[0].find("Invalid argument 33 of annotation \"@export_flags\": Starting from argument 33, the flag value must be specified explicitly."), std::string::npos);

	// One export per variable: the second one refuses, also "@export_storage" after "@export".
	AnnotatedVariable twice("@export\n@export_storage\nvar v: int", builtin(Variant::INT), {});
	Parser::AnnotationNode *first = twice.variable->annotations.front()->get();
	EXPECT_TRUE(first->apply(&twice.parser, twice.variable, twice.parser.get_tree()));
	EXPECT_FALSE(twice.apply());
	EXPECT_EQ(twice.errors(), Errors{ "2:1 Annotation \"@export_storage\" cannot be used with another \"@export\" annotation." });

	// A tool button exports nothing.
	AnnotatedVariable button("@export_tool_button(\"Go\") var v: Callable", builtin(Variant::CALLABLE), { "Go" });
	EXPECT_TRUE(button.apply());
	EXPECT_FALSE(button.variable->exported);
}

TEST(OVScriptParserAnnotations, GroupsScriptAndMemberAnnotations) {
	{
		Parser parser;
		parser.parse("@export_group(\"Stats\", \"stat_\")\nvar a\n@export_category(\"Main\")\n", "res://test.ov", false);
		ASSERT_TRUE(parser.get_errors().is_empty());
		const Parser::ClassNode *root = parser.get_tree();
		Parser::AnnotationNode *group = root->get_member("@group_0_").annotation;
		group->resolved_arguments.push_back("Stats");
		group->resolved_arguments.push_back("stat_");
		EXPECT_TRUE(group->apply(&parser, nullptr, const_cast<Parser::ClassNode *>(root)));
		EXPECT_EQ(utf8_of(group->export_info.name), "Stats");
		EXPECT_EQ(group->export_info.usage, (uint32_t)PROPERTY_USAGE_GROUP);
		EXPECT_EQ(utf8_of(group->export_info.hint_string), "stat_");
		Parser::AnnotationNode *category = root->get_member("@group_2_").annotation;
		category->resolved_arguments.push_back("Main");
		EXPECT_TRUE(category->apply(&parser, nullptr, const_cast<Parser::ClassNode *>(root)));
		EXPECT_EQ(category->export_info.usage, (uint32_t)PROPERTY_USAGE_CATEGORY);
		EXPECT_TRUE(category->export_info.hint_string.is_empty());
	}
	{
		// "@icon" is applied while the header is parsed; a relative path starts from the script's
		// folder.
		struct Case {
			const char *path;
			const char *simplified;
		};
		const Case cases[] = {
			{ "res://icons/a.svg", "res://icons/a.svg" },
			{ "icons/../a.svg", "res://scripts/a.svg" },
			{ "", "" },
		};
		for (const Case &c : cases) {
			Parser parser;
			parser.parse(String("@icon(\"") + c.path + "\")\n", "res://scripts/s.ov", false);
			ASSERT_TRUE(parser.get_errors().is_empty());
			EXPECT_EQ(utf8_of(parser.get_tree()->icon_path), c.path);
			EXPECT_EQ(utf8_of(parser.get_tree()->simplified_icon_path), c.simplified);
		}
	}
	{
		// "@static_unload" once per script; applying one node twice runs its handler once.
		Parser parser;
		parser.parse("@static_unload\n@static_unload\n", "res://test.ov", false);
		Parser::ClassNode *root = const_cast<Parser::ClassNode *>(parser.get_tree());
		ASSERT_EQ(root->annotations.size(), 2);
		Parser::AnnotationNode *first = root->annotations.front()->get();
		EXPECT_TRUE(first->apply(&parser, root, nullptr));
		EXPECT_TRUE(first->apply(&parser, root, nullptr));
		EXPECT_TRUE(parser.get_errors().is_empty());
		EXPECT_TRUE(root->annotated_static_unload);
		EXPECT_FALSE(root->annotations.back()->get()->apply(&parser, root, nullptr));
		EXPECT_EQ(errors_of(parser), Errors{ "2:1 \"@static_unload\" annotation can only be used once per script." });
	}
	{
		// "@onready" needs a class built on Node.
		AnnotatedVariable fixture("@onready var v = 1", builtin(Variant::INT), {});
		DataType resource_class = native("Resource");
		fixture.parser.get_tree()->set_datatype(resource_class);
		EXPECT_FALSE(fixture.apply());
		EXPECT_EQ(fixture.errors(), Errors{ "1:1 \"@onready\" can only be used in classes that inherit \"Node\"." });
	}
	{
		// A handler given the wrong kind of target is the engine's fault, reported, not a parse error.
		AnnotatedVariable fixture("@export var v: int", builtin(Variant::INT), {});
		ReportCapture capture;
		EXPECT_FALSE(fixture.annotation->apply(&fixture.parser, fixture.parser.get_tree(), fixture.parser.get_tree()));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "\"@export\" annotation can only be applied to variables.");
		EXPECT_TRUE(fixture.errors().empty());
	}
}

TEST(OVScriptParserAnnotations, RpcBuildsTheRemoteCallConfiguration) {
	struct Case {
		std::vector<Variant> arguments;
		const char *config;
		Errors errors;
	};
	const Case cases[] = {
		{ {}, "{ \"rpc_mode\": 2 }", {} },
		{ { "any_peer", "call_local", "reliable", 2 }, "{ \"rpc_mode\": 1, \"call_local\": true, \"transfer_mode\": 2, \"channel\": 2 }", {} },
		{ { "reliable", "any_peer" }, "{ \"rpc_mode\": 1, \"transfer_mode\": 2 }", {} },
		{ { "unreliable_ordered", "call_remote" }, "{ \"rpc_mode\": 2, \"transfer_mode\": 1, \"call_local\": false }", {} },
		{ { "any_peer", "authority" }, "{ \"rpc_mode\": 2 }", { "1:1 Invalid RPC config. The permission (\"any_peer\"/\"authority\") must be specified no more than once." } },
		{ { "call_local", "call_remote", "reliable" }, "{ \"rpc_mode\": 2, \"call_local\": false, \"transfer_mode\": 2 }", { "1:1 Invalid RPC config. The locality (\"call_local\"/\"call_remote\") must be specified no more than once." } },
		{ { "reliable", "unreliable" }, "{ \"rpc_mode\": 2, \"transfer_mode\": 0 }", { "1:1 Invalid RPC config. The transfer mode (\"reliable\"/\"unreliable\"/\"unreliable_ordered\") must be specified no more than once." } },
		{ { "sometimes", "any_peer" }, "{ \"rpc_mode\": 1 }", { "1:1 Invalid RPC argument. Must be one of: \"call_local\"/\"call_remote\" (local calls), \"any_peer\"/\"authority\" (permission), \"reliable\"/\"unreliable\"/\"unreliable_ordered\" (transfer mode)." } },
	};
	for (const Case &c : cases) {
		Parser parser;
		parser.parse("@rpc\nfunc f():\n\tpass\n", "res://test.ov", false);
		Parser::FunctionNode *function = const_cast<Parser::FunctionNode *>(static_cast<const Parser::FunctionNode *>(member_node(parser.get_tree(), "f")));
		Parser::AnnotationNode *rpc = function->annotations.front()->get();
		for (const Variant &argument : c.arguments) {
			rpc->resolved_arguments.push_back(argument);
		}
		EXPECT_TRUE(rpc->apply(&parser, function, const_cast<Parser::ClassNode *>(parser.get_tree())));
		EXPECT_EQ(utf8_of(function->rpc_config), c.config);
		EXPECT_EQ(errors_of(parser), c.errors);
	}

	// A second "@rpc" on one function.
	Parser parser;
	parser.parse("@rpc\n@rpc\nfunc f():\n\tpass\n", "res://test.ov", false);
	Parser::FunctionNode *function = const_cast<Parser::FunctionNode *>(static_cast<const Parser::FunctionNode *>(member_node(parser.get_tree(), "f")));
	Parser::ClassNode *root = const_cast<Parser::ClassNode *>(parser.get_tree());
	EXPECT_TRUE(function->annotations.front()->get()->apply(&parser, function, root));
	EXPECT_FALSE(function->annotations.back()->get()->apply(&parser, function, root));
	EXPECT_EQ(errors_of(parser), Errors{ "2:1 RPC annotations can only be used once per function." });
}

} // namespace test_ovscript_parser_annotations
