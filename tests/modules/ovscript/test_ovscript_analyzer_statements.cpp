#include "tests/modules/ovscript/ovscript_analyzer_test_support.h"

namespace ovscript_analyzer_test {
namespace {

class AnalyzerStatementsTest : public AnalyzerTest {
protected:
	// The statements of the body of the first function of a script.
	static const Parser::SuiteNode *body_of(const Parser &p_parser, const char *p_function = "f") {
		return static_cast<const Parser::FunctionNode *>(member(p_parser.get_tree(), p_function))->body;
	}
};

TEST_F(AnalyzerStatementsTest, StatementsAndTheirFailures) {
	const std::vector<ErrorCase> cases = {
		{ "range without arguments", "func f():\n\tfor i in range():\n\t\tpass\n", { "2:14 Invalid call for \"range()\" function. Expected at least 1 argument, none given." } },
		{ "range with four arguments", "func f():\n\tfor i in range(1, 2, 3, 4):\n\t\tpass\n", { "2:14 Invalid call for \"range()\" function. Expected at most 3 arguments, 4 given." } },
		{ "range of a string", "func f():\n\tfor i in range(\"a\"):\n\t\tpass\n", { "2:20 Invalid argument for \"range()\" call. Argument 1 should be int or float but \"String\" was given." } },
		{ "range of a typed string", "func f(s: String):\n\tfor i in range(1, s):\n\t\tpass\n", { "2:23 Invalid argument for \"range()\" call. Argument 2 should be int or float but \"String\" was given." } },
		{ "iterating a Rect2", "func f(r: Rect2):\n\tfor i in r:\n\t\tpass\n", { "2:14 Unable to iterate on value of type \"Rect2\"." } },
		{ "iterating an engine object without _iter_get", "func f(o: AnalyzerTestNative):\n\tfor i in o:\n\t\tpass\n", { "2:14 Unable to iterate on object of type \"AnalyzerTestNative\"." } },
		{ "iterating an untyped object", "func f(o):\n\tfor i in o:\n\t\tpass\n", {} },
		{ "String iterator over Array[int]", "func f(a: Array[int]):\n\tfor i: String in a:\n\t\tpass\n", { "2:10 Unable to iterate on value of type \"Array[int]\" with variable of type \"String\"." } },
		{ "assert with a typed message", "func f(n: int):\n\tassert(true, n)\n", { "2:18 Expected string for assert error message." } },
		{ "assert with an untyped message", "func f(n):\n\tassert(true, n)\n", {} },
		{ "void function returning a void call", "func g() -> void:\n\tpass\nfunc f() -> void:\n\treturn g()\n", {} },
		{ "void function returning a value", "func f() -> void:\n\treturn 1\n", { "2:5 A void function cannot return a value." } },
		{ "bare return in an int function", "func f() -> int:\n\treturn\n", { "2:5 Cannot return value of type \"null\" because the function return type is \"int\"." } },
		{ "returning a String from an int function", "func f() -> int:\n\treturn \"a\"\n", { "2:12 Cannot return a value of type \"String\" as \"int\".", "2:5 Cannot return value of type \"String\" because the function return type is \"int\"." } },
		{ "non-constant pattern", "func f(x, a):\n\tmatch x:\n\t\ta[0]:\n\t\t\tpass\n", { "6:1 Expression in match pattern must be a constant expression, an identifier, or an attribute access (\"A.B\")." } },
		{ "call pattern", "func g():\n\treturn 1\nfunc f(x):\n\tmatch x:\n\t\tg():\n\t\t\tpass\n", { "5:9 Expression in match pattern must be a constant expression, an identifier, or an attribute access (\"A.B\")." } },
		{ "attribute pattern", "func f(x, a):\n\tmatch x:\n\t\ta.b:\n\t\t\tpass\n", {} },
		{ "non-constant dictionary pattern key", "func f(x, k):\n\tmatch x:\n\t\t{k: 1}:\n\t\t\tpass\n", { "3:10 Expression in dictionary pattern key must be a constant." } },
	};
	expect_errors(cases);
}

TEST_F(AnalyzerStatementsTest, CountingLoopsFoldRange) {
	struct Case {
		const char *name;
		const char *loop;
		Variant folded; // Nil: not folded.
	};
	const Case cases[] = {
		{ "three constants", "range(2, 10, 2)", Vector3i(2, 10, 2) },
		{ "two constants", "range(1, 4)", Vector2i(1, 4) },
		{ "a float is truncated", "range(2.5)", 2 },
		{ "a variable", "range(n)", Variant() },
		// A bound that does not fit 32 bits is not wrapped: the loop runs over it at run time.
		{ "a bound past 32 bits", "range(1 << 40)", Variant() },
		{ "a negative bound past 32 bits", "range(-3000000000, 0)", Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Parser parser;
		const std::string source = std::string("func f(n: int):\n\tfor i in ") + c.loop + ":\n\t\tpass\n";
		ASSERT_EQ(analyze(parser, source.c_str()), OK);
		const Parser::ForNode *loop = static_cast<const Parser::ForNode *>(body_of(parser)->statements[0]);
		EXPECT_EQ(loop->list->is_constant, c.folded.get_type() != Variant::NIL);
		if (c.folded.get_type() != Variant::NIL) {
			EXPECT_EQ(loop->list->reduced_value, c.folded);
			EXPECT_EQ(loop->list->get_datatype().builtin_type, c.folded.get_type());
		} else {
			EXPECT_EQ(loop->list->get_datatype().builtin_type, Variant::ARRAY);
		}
		EXPECT_EQ(loop->variable->get_datatype().builtin_type, Variant::INT);
		EXPECT_EQ(loop->variable->get_datatype().type_source, DataType::ANNOTATED_INFERRED);
	}
}

TEST_F(AnalyzerStatementsTest, IteratorTypes) {
	struct Case {
		const char *list_type;
		const char *iterator; // Empty: untyped.
	};
	const Case cases[] = {
		{ "Array[String]", "String" },
		{ "Dictionary[int, String]", "int" },
		{ "PackedVector2Array", "Vector2" },
		{ "Vector3i", "int" },
		{ "Vector2", "float" },
		{ "String", "String" },
		{ "Dictionary", "" },
		{ "Array", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.list_type);
		Parser parser;
		const std::string source = std::string("func f(l: ") + c.list_type + "):\n\tfor i in l:\n\t\tpass\n";
		ASSERT_EQ(analyze(parser, source.c_str()), OK);
		const Parser::ForNode *loop = static_cast<const Parser::ForNode *>(body_of(parser)->statements[0]);
		const DataType iterator = loop->variable->get_datatype();
		if (c.iterator[0] == '\0') {
			EXPECT_EQ(iterator.kind, DataType::VARIANT);
		} else {
			EXPECT_EQ(type_text(iterator), c.iterator);
			EXPECT_TRUE(iterator.is_hard_type());
		}
	}

	// A typed iterator over untyped values, or one a value is converted to, is converted.
	Parser conversions;
	ASSERT_EQ(analyze(conversions, "func f(a: Array):\n\tfor i: int in a:\n\t\tpass\n\tfor j: float in range(3):\n\t\tpass\n\tfor k: int in range(3):\n\t\tpass\n"), OK);
	const Parser::SuiteNode *body = body_of(conversions);
	EXPECT_TRUE(static_cast<const Parser::ForNode *>(body->statements[0])->use_conversion_assign);
	EXPECT_TRUE(static_cast<const Parser::ForNode *>(body->statements[1])->use_conversion_assign);
	EXPECT_FALSE(static_cast<const Parser::ForNode *>(body->statements[2])->use_conversion_assign);
}

TEST_F(AnalyzerStatementsTest, UntypedFunctionsTakeTheTypeTheirBodyReturns) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "func w(x):\n\twhile x:\n\t\treturn 1\n\treturn \"s\"\nfunc i(x):\n\tif x:\n\t\treturn 1\n\telse:\n\t\treturn \"s\"\nfunc m(x: int):\n\tmatch x:\n\t\tvar bound:\n\t\t\treturn bound\n\t\t_:\n\t\t\tpass\n"), OK);
	const Parser::ClassNode *tree = parser.get_tree();
	// The block takes the type of its last counting statement; only the true block of an "if" counts.
	const DataType w = static_cast<const Parser::FunctionNode *>(member(tree, "w"))->get_datatype();
	EXPECT_EQ(type_text(w), "String");
	EXPECT_EQ(w.type_source, DataType::INFERRED);
	EXPECT_EQ(type_text(static_cast<const Parser::FunctionNode *>(member(tree, "i"))->get_datatype()), "int");

	const Parser::MatchNode *match = static_cast<const Parser::MatchNode *>(body_of(parser, "m")->statements[0]);
	EXPECT_EQ(type_text(match->branches[0]->patterns[0]->bind->get_datatype()), "int");
	EXPECT_EQ(match->branches[1]->patterns[0]->get_datatype().kind, DataType::VARIANT);
}

TEST_F(AnalyzerStatementsTest, VoidReturnsOfCalls) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "func g() -> void:\n\tpass\nfunc f() -> void:\n\treturn g()\n"), OK);
	const Parser::ReturnNode *ret = static_cast<const Parser::ReturnNode *>(body_of(parser)->statements[0]);
	EXPECT_TRUE(ret->void_return);
	EXPECT_EQ(ret->get_datatype().builtin_type, Variant::NIL);
}

} // namespace
} // namespace ovscript_analyzer_test
