#include "modules/ovscript/ovscript_parser.h"

#include "modules/ovscript/ovscript_cache.h"
#include "tests/modules/ovscript/ovscript_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ovscript_parser {

using namespace ovscript_test;

using Errors = std::vector<std::string>;

// A parse that must not cause a single engine report: broken scripts are the script's fault. Every
// node's extents must be closed and the multiline stack empty afterwards.
struct CheckedParse {
	Parser parser;
	Error error = OK;

	explicit CheckedParse(const char *p_source, bool p_whole_body = true) {
		ReportCapture capture;
		error = parser.parse(String::utf8(p_source), "res://scripts/test.ov", false, p_whole_body);
		EXPECT_EQ(capture.count(), 0u) << (capture.count() ? capture.reports[0].message + " " + capture.reports[0].error : "");
		if (p_whole_body) {
			EXPECT_EQ(OVScriptParserTestAccess::open_extents(parser), 0);
		}
		EXPECT_EQ(OVScriptParserTestAccess::multiline_depth(parser), 0);
	}

	Errors errors() const { return errors_of(parser); }
	const Parser::ClassNode *tree() const { return parser.get_tree(); }
};

struct ScriptCase {
	const char *name;
	const char *source;
	Errors errors;
};

void check_scripts(const std::vector<ScriptCase> &p_cases) {
	for (const ScriptCase &c : p_cases) {
		SCOPED_TRACE(c.name);
		CheckedParse parse(c.source);
		EXPECT_EQ(parse.errors(), c.errors);
		EXPECT_EQ(parse.error, c.errors.empty() ? OK : ERR_PARSE_ERROR);
	}
}

/*************************************************************************/
/* Whole error lists of small broken scripts                             */
/*************************************************************************/

TEST(OVScriptParser, BrokenScriptsReportEveryErrorWithItsPlace) {
	check_scripts({
			{ "empty", "", {} },
			{ "only comments", "# a\n\n  # b\n", {} },
			{ "an error token first is placed at 0:0", "\xC2\xA0var a\n", { "0:0 Invalid white space character U+00A0." } },
			{ "several faults in one run",
					"extends Node\n"
					"extends Node\n"
					"var = 5\n"
					"func f(a, b = 1, c):\n"
					"\tvar a = 2\n"
					"\tbreak\n"
					"const K\n",
					{
							"2:1 \"extends\" can only be used once.",
							"3:1 Expected variable name after \"var\".",
							"4:18 Cannot have mandatory parameters after optional parameters.",
							"5:9 There is already a parameter named \"a\" declared in this scope.",
							"6:5 Cannot use \"break\" outside of a loop.",
							"7:7 Expected initializer after constant name.",
					} },
			{ "unexpected tokens in a class body", "x = 1\n42\n\"comment\"\n", { "1:1 Unexpected identifier \"x\" in class body.", "2:1 Unexpected \"Literal\" in class body." } },
			{ "static without func or var", "static signal s\n", { "1:1 Expected \"func\" or \"var\" after \"static\"." } },
			// The line at width 1 becomes a level of its own (after the error, placed at the token
			// consumed last); closing it ends the class body early.
			{ "a line between levels", "func f():\n  pass\n x\n", { "2:7 Unindent doesn't match the previous indentation level.", "3:2 Unexpected identifier \"x\" in class body.", "3:3 Expected end of file." } },
			{ "a statement not ended", "func f():\n\tvar a = 1 2\n", { "2:13 Expected end of statement after variable declaration, found \"Literal\" instead." } },
			{ "statement faults", "func f():\n\t)\n\tif:\n\t\tpass\n\tfor :\n\t\tpass\n",
					{
							"2:1 Closing \")\" doesn't have an opening counterpart.",
							"2:6 Expected statement, found \"Newline\" instead.",
							"3:5 Expected conditional expression after \"if\".",
							"5:5 Expected loop variable name after \"for\".",
							"5:9 Expected type specifier after \":\".",
							"5:9 Expected \"in\" or \":\" after \"for\" variable name.",
							"5:9 Expected iterable after \"in\".",
							"5:9 Expected \":\" after \"for\" condition.",
					} },
			{ "a conflict marker", "<<<<<<< HEAD\nvar a\n", { "1:1 Unexpected \"VCS conflict marker\" in class body." } },
			// An integer literal too large for 64 bits is a fault of the script, not a clamped value.
			{ "an integer literal that overflows", "var x = 9223372036854775808\n", { "1:9 Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large." } },
			// Tokens passed over while recovering, or as line breaks inside brackets, keep their errors.
			{ "errors in skipped tokens", "func f():\n\tvar a = 1 2 \xC2\xA0 3\nvar b = [\n\xC2\xA0 1]\n",
					{
							"2:13 Expected end of statement after variable declaration, found \"Literal\" instead.",
							"2:15 Invalid white space character U+00A0.",
							"3:9 Invalid white space character U+00A0.",
					} },
			// A statement whose expression runs into the end of the file does not step past it.
			{ "a statement cut by the end of file", "func m() ((",
					{
							"1:8 Expected \":\" after function declaration.",
							"1:11 Expected grouping expression.",
							"1:11 Expected grouping expression.",
							"1:11 Expected statement, found \"End of file\" instead.",
					} },
	});
}

TEST(OVScriptParser, TooManyStatementErrorsEndsTheBlockOnce) {
	std::string source = "func f():\n";
	for (int i = 0; i < 150; i++) {
		source += "\t)\n";
	}
	CheckedParse parse(source.c_str());
	int too_many = 0;
	int unexpected = 0;
	for (const std::string &error : parse.errors()) {
		too_many += error.find("Too many statement errors.") != std::string::npos;
		unexpected += error.find("Expected statement, found") != std::string::npos;
	}
	EXPECT_EQ(too_many, 1);
	// The count reaches 101 before the 102nd failure ends the block.
	EXPECT_EQ(unexpected, 102);
	// A tokenizer error is placed at the token consumed before it, here the indentation.
	EXPECT_EQ(parse.errors()[0], "2:1 Closing \")\" doesn't have an opening counterpart.");
}

/*************************************************************************/
/* Nesting limit                                                         */
/*************************************************************************/

TEST(OVScriptParser, DeepNestingIsOneErrorNotAStackOverflow) {
	const std::string too_deep = "Nesting is too deep: the limit is 256 levels of expressions, blocks and brackets.";
	const int depth = 2000;
	auto repeat = [](const char *p_text, int p_count) {
		std::string text;
		for (int i = 0; i < p_count; i++) {
			text += p_text;
		}
		return text;
	};
	std::string deep_blocks = "func f():\n";
	for (int i = 1; i <= 400; i++) {
		deep_blocks += std::string(i, '\t') + "if a:\n";
	}
	deep_blocks += std::string(401, '\t') + "pass\n";

	struct Case {
		const char *name;
		std::string source;
	};
	const Case cases[] = {
		{ "parentheses", "var x = " + repeat("(", depth) + "1" + repeat(")", depth) + "\n" },
		{ "arrays", "var x = " + repeat("[", depth) + repeat("]", depth) + "\n" },
		{ "dictionaries", "var x = " + repeat("{a: ", depth) + "1" + repeat("}", depth) + "\n" },
		{ "signs", "var x = " + repeat("-", depth) + "a\n" },
		{ "not", "var x = " + repeat("not ", depth) + "a\n" },
		{ "ternaries", "var x = " + repeat("a if b else ", depth) + "c\n" },
		{ "calls", "var x = " + repeat("f(", depth) + repeat(")", depth) + "\n" },
		{ "lambdas", "func f():\n\tvar x = " + repeat("func(): return ", depth) + "1\n" },
		{ "blocks", deep_blocks },
		{ "patterns", "func f():\n\tmatch x:\n\t\t" + repeat("[", depth) + repeat("]", depth) + ":\n\t\t\tpass\n" },
		{ "types", "var x: " + repeat("Array[", depth) + "int" + repeat("]", depth) + "\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A member after the deep one is still parsed and its faults reported.
		const std::string source = c.source + "var y = )\n";
		Parser parser;
		parser.parse(String::utf8(source.c_str()), "res://deep.ov", false);
		const Errors errors = errors_of(parser);
		int limit_errors = 0;
		for (const std::string &error : errors) {
			limit_errors += error.find(too_deep) != std::string::npos;
		}
		EXPECT_EQ(limit_errors, 1);
		ASSERT_GE(errors.size(), 2u);
		EXPECT_NE(errors.back().find("Expected expression for variable initial value after \"=\"."), std::string::npos) << errors.back();
	}

	// A fault of the text inside the overflowed part is still reported; the grammar's are not.
	{
		Parser parser;
		parser.parse(String::utf8(("var x = " + repeat("(", 300) + "\xC2\xA0" + "1" + repeat(")", 300) + "\n").c_str()), "res://deep.ov", false);
		const Errors errors = errors_of(parser);
		ASSERT_EQ(errors.size(), 2u);
		EXPECT_NE(errors[0].find(too_deep), std::string::npos) << errors[0];
		EXPECT_NE(errors[1].find("Invalid white space character U+00A0."), std::string::npos) << errors[1];
	}

	// Just under the limit, nesting is fine; an "elif" chain of any length is not nesting.
	CheckedParse shallow(("var x = " + repeat("(", 200) + "1" + repeat(")", 200) + "\n").c_str());
	EXPECT_TRUE(shallow.errors().empty());
	std::string chain = "func f():\n\tif a:\n\t\tpass\n";
	for (int i = 0; i < 1000; i++) {
		chain += "\telif a:\n\t\tpass\n";
	}
	CheckedParse long_chain(chain.c_str());
	EXPECT_TRUE(long_chain.errors().empty());
}

/*************************************************************************/
/* Program header and class body                                         */
/*************************************************************************/

TEST(OVScriptParser, HeaderTakesClassNameExtendsAndScriptAnnotations) {
	{
		CheckedParse parse("@tool\nclass_name Name\nextends Base\n");
		// The class starts at its "class_name" line.
		EXPECT_EQ(parse.tree()->start_line, 2);
		ASSERT_TRUE(parse.errors().empty());
		EXPECT_TRUE(parse.parser.is_tool());
		EXPECT_EQ(utf8_of(parse.tree()->identifier->name), "Name");
		EXPECT_EQ(utf8_of(parse.tree()->fqcn), "Name");
		ASSERT_EQ(parse.tree()->extends.size(), 1);
		EXPECT_EQ(utf8_of(parse.tree()->extends[0]->name), "Base");
	}
	{
		CheckedParse parse("class_name A extends \"res://base.ov\".Inner.Deep\n");
		ASSERT_TRUE(parse.errors().empty());
		EXPECT_EQ(utf8_of(parse.tree()->extends_path), "res://base.ov");
		ASSERT_EQ(parse.tree()->extends.size(), 2);
		EXPECT_EQ(utf8_of(parse.tree()->extends[1]->name), "Deep");
	}
	{
		// Without a class name the class is named by its canonical path.
		CheckedParse parse("extends 5\n");
		EXPECT_EQ(parse.errors(), (Errors{ "1:9 Only strings or identifiers can be used after \"extends\", found \"int\" instead." }));
		EXPECT_EQ(utf8_of(parse.tree()->extends_path), "5");
		EXPECT_EQ(utf8_of(parse.tree()->fqcn), "res://scripts/test.ov");
	}
	check_scripts({
			{ "class_name twice", "class_name A\nclass_name B\n", { "2:1 \"class_name\" can only be used once." } },
			{ "class_name without name", "class_name\n", { "1:1 Expected identifier for the global class name after \"class_name\"." } },
			{ "extends without name", "extends\n", { "1:1 Expected superclass name after \"extends\"." } },
			{ "extends with a dot and nothing", "extends A.\n", { "1:10 Expected superclass name after \".\"." } },
			{ "a comment string must end its line", "\"doc\" var\n", { "1:1 Expected newline after comment string.", "1:7 Expected variable name after \"var\"." } },
			// A member annotation ends the header: "class_name" after it belongs to the body.
			{ "member annotation ends the header", "@export\nclass_name A\nvar x\n", { "2:1 Unexpected \"class_name\" in class body." } },
			{ "tool after extends", "extends Node\n@tool\n", { "2:1 Annotation \"@tool\" must be at the top of the script, before \"extends\" and \"class_name\"." } },
			{ "annotation at the end", "var x\n@onready\n", { "2:1 Annotation \"@onready\" does not precede a valid target, so it will have no effect." } },
			{ "a standalone annotation must end its line", "@warning_ignore_start(\"x\") var a\n", { "1:26 Expected newline after a standalone annotation." } },
	});

	// Only the header is read when the body is not asked for: no "Expected end of file." and no
	// report of annotations left waiting.
	CheckedParse header_only("class_name A\n@export\nfunc )\n", false);
	EXPECT_TRUE(header_only.errors().empty());
	EXPECT_EQ(utf8_of(header_only.tree()->identifier->name), "A");
}

TEST(OVScriptParser, ClassAnnotationsWaitForTheirTarget) {
	// A class annotation at the top stays pending through the header and goes to the first member
	// that takes it: here the inner class.
	CheckedParse parse("@warning_ignore(\"x\")\nclass Inner:\n\tpass\n");
	ASSERT_TRUE(parse.errors().empty());
	const auto *inner = static_cast<const Parser::ClassNode *>(member_node(parse.tree(), "Inner"));
	ASSERT_NE(inner, nullptr);
	ASSERT_EQ(inner->annotations.size(), 1);
	EXPECT_EQ(utf8_of(inner->annotations.front()->get()->name), "@warning_ignore");
	EXPECT_TRUE(parse.tree()->annotations.is_empty());

	// Followed by "extends", it goes to the script's class.
	CheckedParse to_root("@warning_ignore(\"x\")\nextends Node\n@static_unload\n");
	EXPECT_EQ(to_root.errors(), (Errors{ "3:1 Annotation \"@static_unload\" must be at the top of the script, before \"extends\" and \"class_name\"." }));
	EXPECT_EQ(to_root.tree()->annotations.size(), 1);

	// "@export_group" as the first line becomes a group member with an empty name yet.
	CheckedParse group("@export_group(\"Stats\")\nvar hp\n");
	ASSERT_TRUE(group.errors().empty());
	ASSERT_TRUE(group.tree()->has_member("@group_0_"));
	EXPECT_EQ(group.tree()->get_member("@group_0_").type, Parser::ClassNode::Member::GROUP);
	EXPECT_EQ(group.tree()->members.size(), 2);

	// "@warning_ignore_start" in the header is applied at once and the header goes on.
	CheckedParse region("@warning_ignore_start(\"x\")\nclass_name A\n");
	EXPECT_TRUE(region.errors().empty());
	EXPECT_NE(region.tree()->identifier, nullptr);
}

TEST(OVScriptParser, MembersAreAddedByNameOnce) {
	CheckedParse parse(
			"func speed():\n\tpass\n"
			"var speed = 1\n"
			"static var counter := 0\n"
			"static func make():\n\tpass\n"
			"signal done\n"
			"enum {A, B}\n"
			"enum Named {X = 1, Y}\n"
			"const K: int = 2\n"
			"class Inner extends Node:\n\tvar z\n\tclass Deeper: var w\n");
	EXPECT_EQ(parse.errors(), (Errors{ "3:5 Variable \"speed\" has the same name as a previously declared function." }));
	const Parser::ClassNode *root = parse.tree();
	EXPECT_EQ(root->get_member("speed").type, Parser::ClassNode::Member::FUNCTION);
	EXPECT_TRUE(root->has_static_data);
	EXPECT_TRUE(static_cast<const Parser::FunctionNode *>(member_node(root, "make"))->is_static);
	EXPECT_TRUE(root->has_member("A"));
	EXPECT_EQ(root->get_member("A").type, Parser::ClassNode::Member::ENUM_VALUE);
	EXPECT_EQ(root->get_member("B").enum_value.index, 1);
	EXPECT_FALSE(root->has_member("X"));
	const auto *named = static_cast<const Parser::EnumNode *>(member_node(root, "Named"));
	ASSERT_EQ(named->values.size(), 2);
	EXPECT_NE(named->values[0].custom_value, nullptr);
	EXPECT_EQ(named->values[1].custom_value, nullptr);
	EXPECT_EQ(named->values[1].index, 1);
	const auto *constant = static_cast<const Parser::ConstantNode *>(member_node(root, "K"));
	EXPECT_EQ(type_of(constant->datatype_specifier), "int");

	const auto *inner = static_cast<const Parser::ClassNode *>(member_node(root, "Inner"));
	EXPECT_EQ(utf8_of(inner->fqcn), "res://scripts/test.ov::Inner");
	EXPECT_EQ(inner->outer, root);
	EXPECT_TRUE(inner->extends_used);
	const auto *deeper = static_cast<const Parser::ClassNode *>(member_node(inner, "Deeper"));
	ASSERT_NE(deeper, nullptr);
	EXPECT_EQ(utf8_of(deeper->fqcn), "res://scripts/test.ov::Inner::Deeper");
	EXPECT_TRUE(deeper->has_member("w"));

	// Inner classes are found by qualified name, and only in their own tree.
	EXPECT_EQ(parse.parser.find_class("::Inner::Deeper"), deeper);
	EXPECT_EQ(parse.parser.find_class("res://scripts/test.ov::Inner"), inner);
	EXPECT_EQ(parse.parser.find_class("Inner::Deeper"), deeper);
	EXPECT_EQ(parse.parser.find_class("Inner::z"), nullptr);
	EXPECT_EQ(parse.parser.find_class("K::Deeper"), nullptr);
	EXPECT_TRUE(parse.parser.has_class(deeper));
	CheckedParse other("class Inner:\n\tpass\n");
	EXPECT_FALSE(parse.parser.has_class(static_cast<const Parser::ClassNode *>(member_node(other.tree(), "Inner"))));

	check_scripts({
			{ "enum names repeat", "enum {A, B, A}\n", { "1:13 Name \"A\" was already in this enum (at line 1)." } },
			{ "enum value clashes with a member", "const X = 1\nenum {X}\n", { "2:7 Name \"X\" is already used as a class constant." } },
			{ "enum without brace", "enum E\nvar a\n", { "1:6 Expected \"{\" after enum name.", "1:6 Expected identifier for enum key.", "1:6 Expected closing \"}\" for enum.", "1:6 Expected end of statement after enum, found \"var\" instead." } },
			{ "annotation on an enum", "@export\nenum E {A}\n", { "2:1 Annotation \"@export\" cannot be applied to a enum.", "1:1 Annotation \"@export\" does not precede a valid target, so it will have no effect." } },
			{ "class without colon and name", "class:\n\tpass\n", { "1:1 Expected identifier for the class name after \"class\"." } },
			{ "class extends twice", "class A extends B:\n\textends C\n", { "2:5 Cannot use \"extends\" more than once in the same class." } },
			{ "class without indent", "class A:\nvar b\n", { "1:9 Expected indented block after class declaration." } },
	});
}

TEST(OVScriptParser, VariablesPropertiesAndTypes) {
	CheckedParse parse(
			"var a := 5\n"
			"var b: Array[int] = []\n"
			"var c: Dictionary[String, A.B]\n"
			"var hp: int = 5:\n\tget:\n\t\treturn hp\n\tset(value):\n\t\thp = value\n"
			"var mp: get = get_mp, set = set_mp\n"
			"var sp:\n\tset = set_sp\n");
	ASSERT_TRUE(parse.errors().empty());
	const Parser::ClassNode *root = parse.tree();
	const auto *a = static_cast<const Parser::VariableNode *>(member_node(root, "a"));
	EXPECT_TRUE(a->infer_datatype);
	EXPECT_EQ(a->assignments, 1);
	EXPECT_EQ(utf8_of(a->export_info.name), "a");
	EXPECT_EQ(type_of(static_cast<const Parser::VariableNode *>(member_node(root, "b"))->datatype_specifier), "Array[int]");
	EXPECT_EQ(type_of(static_cast<const Parser::VariableNode *>(member_node(root, "c"))->datatype_specifier), "Dictionary[String, A.B]");

	const auto *hp = static_cast<const Parser::VariableNode *>(member_node(root, "hp"));
	EXPECT_EQ(hp->property, Parser::VariableNode::PROP_INLINE);
	EXPECT_EQ(utf8_of(hp->getter->identifier->name), "@hp_getter");
	EXPECT_EQ(utf8_of(hp->setter->identifier->name), "@hp_setter");
	EXPECT_EQ(utf8_of(hp->setter_parameter->name), "value");
	ASSERT_EQ(hp->setter->body->locals.size(), 1);
	EXPECT_EQ(hp->setter->body->locals[0].type, Parser::SuiteNode::Local::PARAMETER);

	const auto *mp = static_cast<const Parser::VariableNode *>(member_node(root, "mp"));
	EXPECT_EQ(mp->property, Parser::VariableNode::PROP_SETGET);
	EXPECT_EQ(utf8_of(mp->getter_pointer->name), "get_mp");
	EXPECT_EQ(utf8_of(mp->setter_pointer->name), "set_mp");
	EXPECT_EQ(utf8_of(static_cast<const Parser::VariableNode *>(member_node(root, "sp"))->setter_pointer->name), "set_sp");

	check_scripts({
			{ "accessors span lines", "var hp: get = get_hp,\nset = set_hp\n", { "1:22 Inline setter/getter setting cannot span across multiple lines (use \"\\\\\"\" if needed)." } },
			{ "inline accessor on the line", "var hp: get: return 1\n", { "1:9 Property with inline code must go to an indented block." } },
			// Only the second word is passed over; what follows it is then out of place.
			{ "two setters", "var hp:\n\tset = a, set = b\n", { "2:14 Properties can only have one setter.", "2:14 Expected end of statement after property declaration, found \"=\" instead.", "2:14 Expected end of indented block for property.", "2:21 Expected end of file." } },
			// Without a parameter no body is read, so the block is left to the class body.
			{ "setter without parameter", "var hp:\n\tset():\n\t\tpass\n",
					{
							"2:8 Expected parameter name after \"(\".",
							"2:10 Expected end of indented block for property.",
							"3:1 Unexpected \"Indent\" in class body.",
							"3:13 Expected end of file.",
					} },
			// The first accessor decides the style of both.
			{ "styles do not mix", "var hp:\n\tget = g,\n\tset(v):\n\t\tpass\n", 
					{
							"3:5 Expected \"=\" after \"set\"",
							"3:5 Expected setter function name after \"=\".",
							"3:5 Expected end of statement after property declaration, found \"(\" instead.",
							"3:5 Expected end of indented block for property.",
							"4:1 Unexpected \"Indent\" in class body.",
							"4:13 Expected end of file.",
					} },
			{ "nested typed collections", "var a: Array[Array[int]]\n", { "1:23 Nested typed collections are not supported." } },
			{ "empty collection type", "var a: Array[]\n", { "1:13 Expected type for collection after \"[\"." } },
			{ "missing value type", "var a: Dictionary[int, ]\n", { "1:22 Expected type for collection after \",\"." } },
			{ "void for a variable", "var a: void\n", { "1:8 \"void\" is only allowed for a function return type." } },
			{ "inner type without name", "var a: A.\n", { "1:9 Expected inner type name after \".\"." } },
			{ "a local without type after the colon", "func f():\n\tvar x:\n", { "2:10 Expected type after \":\"" } },
			{ "constant without value", "const K =\n", { "1:9 Expected initializer expression for constant." } },
	});
}

TEST(OVScriptParser, FunctionsSignalsAndParameters) {
	CheckedParse parse(
			"func f(a, b: int = 1, c := 2,) -> void:\n\tpass\n"
			"static func _static_init():\n\tpass\n"
			"signal hit(amount: int, source,)\n"
			"signal done\n");
	ASSERT_TRUE(parse.errors().empty());
	const Parser::ClassNode *root = parse.tree();
	const auto *f = static_cast<const Parser::FunctionNode *>(member_node(root, "f"));
	ASSERT_EQ(f->parameters.size(), 3);
	EXPECT_EQ(type_of(f->return_type), "void");
	EXPECT_TRUE(f->parameters[2]->infer_datatype);
	EXPECT_EQ(f->parameters_indices["c"], 2);
	EXPECT_EQ(f->body->locals.size(), 3);
	EXPECT_TRUE(root->has_static_data);
	EXPECT_EQ(static_cast<const Parser::SignalNode *>(member_node(root, "hit"))->parameters.size(), 2);
	EXPECT_TRUE(static_cast<const Parser::SignalNode *>(member_node(root, "done"))->parameters.is_empty());

	check_scripts({
			{ "mandatory after optional", "func f(a, b = 1, c):\n\tpass\n", { "1:18 Cannot have mandatory parameters after optional parameters." } },
			{ "parameter twice", "func f(a, a):\n\tpass\n", { "1:11 Parameter with name \"a\" was already declared for this function." } },
			{ "default without value", "func f(x = ):\n\tpass\n", {} },
			{ "static constructor not static", "func _static_init(x):\n\tpass\n", { "1:20 Static constructor must be declared static.", "1:20 Static constructor cannot have parameters." } },
			{ "arrow without type", "func f() ->:\n\tpass\n", { "1:10 Expected return type or \"void\" after \"->\"." } },
			{ "function without name", "func (a):\n\tpass\n", { "1:1 Expected function name after \"func\".", "2:1 Unexpected \"Indent\" in class body.", "2:9 Expected end of file." } },
			{ "signal default value", "signal hit(amount: int = 1)\n", { "1:26 Signal parameters cannot have a default value." } },
			{ "signal parameter without name", "signal s(1)\n", { "1:9 Expected parameter name.", "1:9 Expected signal parameter name.", "1:9 Expected closing \")\" after signal parameters.", "1:9 Expected end of statement after signal declaration, found \"Literal\" instead." } },
			{ "signal without name", "signal\n", { "1:1 Expected signal name after \"signal\"." } },
	});
}

/*************************************************************************/
/* Statements                                                            */
/*************************************************************************/

TEST(OVScriptParser, LocalsAreDeclaredOncePerVisibleScope) {
	check_scripts({
			{ "variable over a parameter", "func f(x):\n\tvar x = 1\n", { "2:9 There is already a parameter named \"x\" declared in this scope." } },
			{ "constant over a parameter", "func f(x):\n\tconst x = 1\n", { "2:11 There is already a variable named \"x\" declared in this scope." } },
			{ "constant over a constant", "func f():\n\tconst x = 1\n\tconst x = 2\n", { "3:11 There is already a constant named \"x\" declared in this scope." } },
			{ "loop variable over a local", "func f():\n\tvar i\n\tfor i in range(3):\n\t\tpass\n", { "3:9 There is already a variable named \"i\" declared in this scope." } },
			{ "local over a loop variable", "func f():\n\tfor i in x:\n\t\tvar i\n", { "3:13 There is already a for loop iterator named \"i\" declared in this scope." } },
			{ "siblings may share names", "func f():\n\tif a:\n\t\tvar x\n\telse:\n\t\tvar x\n", {} },
			{ "functions do not see each other", "func f():\n\tvar x\nfunc g():\n\tvar x\n", {} },
			{ "bind over a local", "func f():\n\tvar a\n\tmatch x:\n\t\tvar a:\n\t\t\tpass\n", { "4:13 There's already a variable named \"a\" in this scope.", "4:13 No pattern found for \"match\" branch." } },
			// Blocks of many locals look their names up by index rather than by a scan.
			{ "variable over one of many parameters", "func f(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9):\n\tvar p1 = 1\n\tvar p9 = 1\n",
					{ "2:9 There is already a parameter named \"p1\" declared in this scope.", "3:9 There is already a parameter named \"p9\" declared in this scope." } },
			{ "inner variable over one of many outer locals",
					"func f():\n\tvar a\n\tvar b\n\tvar c\n\tvar d\n\tvar e\n\tvar g\n\tvar h\n\tvar i\n\tvar j\n\tvar k\n\tif a:\n\t\tvar b\n\t\tvar k\n\t\tvar l\n",
					{ "13:13 There is already a variable named \"b\" declared in this scope.", "14:13 There is already a variable named \"k\" declared in this scope." } },
	});
}

TEST(OVScriptParser, StatementFormsAndFlowFlags) {
	CheckedParse parse(
			"func f():\n"
			"\tif a: b(); c()\n"
			"\tif c:\n\t\treturn 1\n\telif d:\n\t\treturn 2\n\telse:\n\t\treturn 3\n"
			"func g():\n"
			"\tif c:\n\t\treturn 1\n\telif d:\n\t\treturn 2\n"
			"func h():\n"
			"\twhile true:\n\t\tif a:\n\t\t\tbreak\n\t\tcontinue\n"
			"\tassert(x)\n\tassert(x, \"msg\")\n\tassert(x, \"msg\",)\n\tassert(x,)\n\tbreakpoint\n");
	ASSERT_TRUE(parse.errors().empty());
	const auto *f = static_cast<const Parser::FunctionNode *>(member_node(parse.tree(), "f"));
	const auto *one_line = static_cast<const Parser::IfNode *>(f->body->statements[0]);
	EXPECT_EQ(one_line->true_block->statements.size(), 2);
	// A return on every path of an if, elif and else chain marks the enclosing block.
	EXPECT_TRUE(f->body->has_return);
	const auto *chain = static_cast<const Parser::IfNode *>(f->body->statements[1]);
	ASSERT_NE(chain->false_block, nullptr);
	ASSERT_EQ(chain->false_block->statements.size(), 1);
	EXPECT_EQ(chain->false_block->statements[0]->type, Parser::Node::IF);
	EXPECT_TRUE(chain->false_block->has_return);
	EXPECT_FALSE(static_cast<const Parser::FunctionNode *>(member_node(parse.tree(), "g"))->body->has_return);
	const auto *h = static_cast<const Parser::FunctionNode *>(member_node(parse.tree(), "h"));
	const auto *loop = static_cast<const Parser::WhileNode *>(h->body->statements[0]);
	EXPECT_TRUE(loop->loop->is_in_loop);
	EXPECT_TRUE(loop->loop->has_continue);
	EXPECT_TRUE(static_cast<const Parser::IfNode *>(loop->loop->statements[0])->true_block->is_in_loop);
	EXPECT_NE(static_cast<const Parser::AssertNode *>(h->body->statements[3])->message, nullptr);
	EXPECT_EQ(static_cast<const Parser::AssertNode *>(h->body->statements[4])->message, nullptr);

	check_scripts({
			{ "constructor returns a value", "func _init():\n\treturn 5\nfunc _ready():\n\treturn\n", { "2:5 Constructor cannot return a value." } },
			{ "break after the loop", "func f():\n\tfor i in x:\n\t\tbreak\n\tbreak\n", { "4:5 Cannot use \"break\" outside of a loop." } },
			{ "continue outside", "func f():\n\tcontinue\n", { "2:5 Cannot use \"continue\" outside of a loop." } },
			{ "empty assert", "func f():\n\tassert()\n", { "2:11 Expected expression to assert." } },
			{ "for with a type but no in", "func f():\n\tfor i: int x:\n\t\tpass\n", { "2:12 Expected \"in\" after \"for\" variable type specifier." } },
			{ "while without condition", "func f():\n\twhile:\n\t\tpass\n", { "2:5 Expected conditional expression after \"while\"." } },
			{ "if block without indent", "func f():\n\tif a:\n\tpass\n", { "2:10 Expected indented block after \"if\" block." } },
			{ "semicolons separate statements of a one-line block", "func f():\n\tif a: pass; b;\n", {} },
			{ "annotations of statements", "func f():\n\t@warning_ignore(\"x\")\n\tvar a\n\t@export_group(\"g\")\n\t@onready\n\tpass\n", {
																															  "4:23 Unexpected standalone annotation.",
																															  "5:5 Annotation \"@onready\" is not allowed in this level.",
																													  } },
			{ "a member annotation before a statement", "func f():\n\t@warning_ignore(\"x\")\n\treturn\n", {} },
	});
}

TEST(OVScriptParser, MatchBranchesAndPatterns) {
	CheckedParse parse(
			"func f():\n"
			"\tmatch x:\n"
			"\t\t1, 2, 3:\n\t\t\treturn 0\n"
			"\t\tColor.RED:\n\t\t\treturn 0\n"
			"\t\t[1, ..]:\n\t\t\treturn 0\n"
			"\t\t{\"a\": var a, ..}:\n\t\t\treturn a\n"
			"\t\t{.., \"b\"}:\n\t\t\treturn 0\n"
			"\t\t@warning_ignore(\"x\")\n"
			"\t\tvar v when v > 3:\n\t\t\treturn v\n"
			"\t\tpass\n"
			"\t\t_:\n\t\t\treturn 1\n");
	ASSERT_TRUE(parse.errors().empty()) << parse.errors()[0];
	const auto *f = static_cast<const Parser::FunctionNode *>(member_node(parse.tree(), "f"));
	const auto *match = static_cast<const Parser::MatchNode *>(f->body->statements[0]);
	ASSERT_EQ(match->branches.size(), 7);
	EXPECT_EQ(match->branches[0]->patterns.size(), 3);
	EXPECT_EQ(match->branches[0]->patterns[0]->pattern_type, Parser::PatternNode::PT_LITERAL);
	EXPECT_EQ(match->branches[1]->patterns[0]->pattern_type, Parser::PatternNode::PT_EXPRESSION);
	EXPECT_TRUE(match->branches[2]->patterns[0]->rest_used);
	const Parser::PatternNode *dictionary = match->branches[3]->patterns[0];
	EXPECT_EQ(dictionary->pattern_type, Parser::PatternNode::PT_DICTIONARY);
	EXPECT_TRUE(dictionary->binds.has("a"));
	EXPECT_EQ(match->branches[3]->block->locals.size(), 1);
	EXPECT_EQ(match->branches[4]->patterns[0]->dictionary.size(), 2);
	const Parser::MatchBranchNode *guarded = match->branches[5];
	EXPECT_FALSE(guarded->has_wildcard);
	ASSERT_NE(guarded->guard_body, nullptr);
	EXPECT_EQ(guarded->guard_body->locals.size(), 1);
	EXPECT_EQ(guarded->annotations.size(), 1);
	EXPECT_TRUE(match->branches[6]->has_wildcard);
	// Every branch returns and one catches all: the block returns.
	EXPECT_TRUE(f->body->has_return);

	check_scripts({
			// Once a pattern of the branch binds, every further pattern reports it.
			{ "binds with several patterns", "func f():\n\tmatch x:\n\t\tvar a, 2:\n\t\t\tpass\n\t\t1, var b, 3:\n\t\t\tpass\n",
					{
							"3:16 Cannot use a variable bind with multiple patterns.",
							"5:16 Cannot use a variable bind with multiple patterns.",
							"5:19 Cannot use a variable bind with multiple patterns.",
					} },
			{ "rest in the middle of an array", "func f():\n\tmatch x:\n\t\t[1, .., 3]:\n\t\t\tpass\n", { "3:17 The \"..\" pattern must be the last element in the pattern array." } },
			{ "rest at the top", "func f():\n\tmatch x:\n\t\t..:\n\t\t\tpass\n", { "3:9 Rest pattern can only be used inside array and dictionary patterns." } },
			{ "entry after rest", "func f():\n\tmatch x:\n\t\t{.., \"b\": 1}:\n\t\t\tpass\n", { "3:19 The \"..\" pattern must be the last element in the pattern dictionary." } },
			{ "rest as a value", "func f():\n\tmatch x:\n\t\t{\"a\": ..}:\n\t\t\tpass\n", { "3:15 The \"..\" pattern cannot be used as a value." } },
			{ "bind twice", "func f():\n\tmatch x:\n\t\t[var a, var a]:\n\t\t\tpass\n", { "3:21 Bind variable name \"a\" was already used in this pattern." } },
			{ "guard without colon", "func f():\n\tmatch x:\n\t\tvar v when v\n\t\t\tpass\n",
					{
							"3:20 Expected \":\" after \"match\" pattern guard.",
							"3:21 Expected expression for match pattern.",
							"3:21 No pattern found for \"match\" branch.",
							"3:21 Expected \":\" or \"when\" after \"match\" patterns.",
							"6:1 Expected end of file.",
					} },
			{ "pattern without colon", "func f():\n\tmatch x:\n\t\t1\n", { "3:9 Expected \":\" or \"when\" after \"match\" patterns." } },
			{ "only warning annotations before a branch", "func f():\n\tmatch x:\n\t\t@onready\n\t\t_:\n\t\t\tpass\n", { "3:9 Annotation \"@onready\" is not allowed in this level." } },
			{ "an annotation left at the end", "func f():\n\tmatch x:\n\t\t_:\n\t\t\tpass\n\t\t@warning_ignore(\"x\")\n", { "5:9 Annotation \"@warning_ignore\" does not precede a valid target, so it will have no effect." } },
	});
}

/*************************************************************************/
/* Completion mode and other scripts                                     */
/*************************************************************************/

TEST(OVScriptParser, CompletionModeFindsTheCursorMarker) {
	struct Case {
		const char *source;
		Parser::CompletionType kind;
		int cursor_line;
	};
	const Case cases[] = {
		{ "extends \xEF\xBF\xBF\n", Parser::COMPLETION_INHERIT_TYPE, 1 },
		{ "func f():\n\tvar x = $\xEF\xBF\xBF\n", Parser::COMPLETION_GET_NODE, 2 },
		{ "func f():\n\tprint(a, \xEF\xBF\xBF)\n", Parser::COMPLETION_CALL_ARGUMENTS, 2 },
		{ "var x: i\xEF\xBF\xBF\n", Parser::COMPLETION_TYPE_NAME, 1 },
		{ "var x: get = \xEF\xBF\xBF\n", Parser::COMPLETION_PROPERTY_METHOD, 1 },
		{ "func f():\n\tx.\xEF\xBF\xBF\n", Parser::COMPLETION_ATTRIBUTE, 2 },
		{ "func f():\n\tVector2.\xEF\xBF\xBF\n", Parser::COMPLETION_BUILT_IN_TYPE_CONSTANT_OR_STATIC_METHOD, 2 },
		{ "@\xEF\xBF\xBF\n", Parser::COMPLETION_ANNOTATION, 1 },
		{ "func f():\n\tload(\"\xEF\xBF\xBF\")\n", Parser::COMPLETION_RESOURCE_PATH, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		Parser parser;
		parser.parse(String::utf8(c.source), "res://test.ov", true);
		EXPECT_EQ(parser.get_completion_context().kind, c.kind);
		EXPECT_EQ(parser.get_completion_context().cursor_line, c.cursor_line);
	}

	// Without completion mode nothing is recorded.
	Parser plain;
	plain.parse(String::utf8("extends \xEF\xBF\xBF\n"), "res://test.ov", false);
	EXPECT_EQ(plain.get_completion_context().kind, Parser::COMPLETION_NONE);

	// The call whose argument list holds the cursor, with the argument: fixed when the stream first
	// passes the cursor, so the call that closed before it does not count.
	Parser call;
	call.parse(String::utf8("func f():\n\tg(1, h(2), x\xEF\xBF\xBF)\n"), "res://test.ov", true);
	ASSERT_NE(call.get_completion_call().call, nullptr);
	EXPECT_EQ(utf8_of(static_cast<const Parser::CallNode *>(call.get_completion_call().call)->function_name), "g");
	EXPECT_EQ(call.get_completion_context().argument_index, 2);
}

class StandInCache : public OVScriptCache::Backend {
public:
	HashMap<String, Ref<OVScriptParserRef>> states;
	std::vector<std::string> requests;

	Ref<OVScriptParserRef> get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) override {
		requests.push_back(utf8_of(p_path) + " for " + utf8_of(p_owner));
		const Ref<OVScriptParserRef> *state = states.getptr(p_path);
		if (state == nullptr) {
			r_error = ERR_FILE_NOT_FOUND;
			return Ref<OVScriptParserRef>();
		}
		r_error = OK;
		return *state;
	}
	Ref<Script> get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) override {
		r_error = ERR_FILE_NOT_FOUND;
		return Ref<Script>();
	}
	Ref<Script> find_class(const Ref<Script> &p_script, const String &p_qualified_name) override { return Ref<Script>(); }
};

TEST(OVScriptParser, DependedParsersComeFromTheCacheOncePerPath) {
	StandInCache cache;
	Ref<OVScriptParserRef> base;
	base.instantiate("res://base.ov");
	cache.states["res://base.ov"] = base;
	OVScriptCache::set_backend(&cache);

	Parser parser;
	parser.parse("extends Node\n", "res://scripts/./user.ov", false);
	EXPECT_EQ(parser.get_depended_parser_for("res://base.ov"), base);
	EXPECT_EQ(parser.get_depended_parser_for("res://base.ov"), base);
	EXPECT_TRUE(parser.get_depended_parser_for("res://missing.ov").is_null());
	EXPECT_TRUE(parser.get_depended_parser_for("res://missing.ov").is_null());
	// Known paths are asked once, missing ones every time; the owner is the simplified path.
	EXPECT_EQ(cache.requests, (std::vector<std::string>{ "res://base.ov for res://scripts/user.ov", "res://missing.ov for res://scripts/user.ov", "res://missing.ov for res://scripts/user.ov" }));
	EXPECT_EQ(parser.get_depended_parsers()->size(), 1);

	// A new parse starts from an empty cache of dependencies.
	parser.parse("extends Node\n", "res://scripts/user.ov", false);
	EXPECT_TRUE(parser.get_depended_parsers()->is_empty());
	OVScriptCache::set_backend(nullptr);
}

TEST(OVScriptParser, BuiltinTypeNames) {
	EXPECT_EQ(Parser::get_builtin_type("int"), Variant::INT);
	EXPECT_EQ(Parser::get_builtin_type("PackedVector4Array"), Variant::PACKED_VECTOR4_ARRAY);
	EXPECT_EQ(Parser::get_builtin_type("Object"), Variant::VARIANT_MAX);
	EXPECT_EQ(Parser::get_builtin_type("Nil"), Variant::VARIANT_MAX);
	EXPECT_EQ(Parser::get_builtin_type("Variant"), Variant::VARIANT_MAX);
}

TEST(OVScriptParser, NodesSpanTheirTokens) {
	CheckedParse parse("var x = a + bb * c\nfunc f(p):\n\tif p:\n\t\treturn g(p,\n\t\t\t1)\n");
	ASSERT_TRUE(parse.errors().empty());
	struct Span {
		int start_line, start_column, end_line, end_column, leftmost, rightmost;
	};
	auto span_of = [](const Parser::Node *p_node) {
		return Span{ p_node->start_line, p_node->start_column, p_node->end_line, p_node->end_column, p_node->leftmost_column, p_node->rightmost_column };
	};
	auto expect_span = [](const Span &p_actual, const Span &p_expected) {
		EXPECT_EQ(p_actual.start_line, p_expected.start_line);
		EXPECT_EQ(p_actual.start_column, p_expected.start_column);
		EXPECT_EQ(p_actual.end_line, p_expected.end_line);
		EXPECT_EQ(p_actual.end_column, p_expected.end_column);
		EXPECT_EQ(p_actual.leftmost, p_expected.leftmost);
		EXPECT_EQ(p_actual.rightmost, p_expected.rightmost);
	};

	const auto *x = static_cast<const Parser::VariableNode *>(member_node(parse.tree(), "x"));
	expect_span(span_of(x), { 1, 1, 1, 19, 1, 19 });
	const auto *sum = static_cast<const Parser::BinaryOpNode *>(x->initializer);
	// An infix node starts at its left operand.
	expect_span(span_of(sum), { 1, 9, 1, 19, 9, 19 });
	expect_span(span_of(sum->right_operand), { 1, 13, 1, 19, 13, 19 });

	// A node over several lines covers the smallest and largest columns of its tokens (a token's
	// rightmost column is the one just past it); the body ends with the line break of its last
	// statement.
	const auto *f = static_cast<const Parser::FunctionNode *>(member_node(parse.tree(), "f"));
	expect_span(span_of(f), { 2, 1, 5, 16, 1, 20 });
	const auto *if_node = static_cast<const Parser::IfNode *>(f->body->statements[0]);
	expect_span(span_of(if_node->true_block), { 4, 9, 5, 16, 9, 20 });
	const auto *ret = static_cast<const Parser::ReturnNode *>(if_node->true_block->statements[0]);
	expect_span(span_of(ret->return_value), { 4, 16, 5, 15, 13, 20 });
}

TEST(OVScriptParser, NodesAreFreedWithTheParserAndAReparseStartsClean) {
	// Nodes dropped on error paths stay owned by the parser; the sanitizer build checks that
	// destroying it frees them all.
	Parser parser;
	parser.parse("var x = a as\nvar y = (1 + \nfunc f(:\n\t$A % 2\n", "res://test.ov", false);
	EXPECT_GT(OVScriptParserTestAccess::node_count(parser), 10);
	EXPECT_FALSE(parser.get_errors().is_empty());
	parser.parse("var z\n", "res://test.ov", false);
	EXPECT_TRUE(parser.get_errors().is_empty());
	EXPECT_TRUE(parser.get_tree()->has_member("z"));
	EXPECT_FALSE(parser.get_tree()->has_member("x"));
	parser.clear();
	EXPECT_EQ(OVScriptParserTestAccess::node_count(parser), 0);
	EXPECT_EQ(parser.get_tree(), nullptr);
}

} // namespace test_ovscript_parser
