#include "tests/modules/ovscript/ovscript_analyzer_test_support.h"

#include "core/math/color.h"

namespace ovscript_analyzer_test {
namespace {

class AnalyzerExpressionsTest : public AnalyzerTest {
protected:
	// The initializer of a member, once the script is analyzed.
	static const Parser::ExpressionNode *initializer_of(const Parser &p_parser, const char *p_member) {
		return static_cast<const Parser::AssignableNode *>(member(p_parser.get_tree(), p_member))->initializer;
	}
};

// A constant initializer, the value it folds to and the type it takes.
struct FoldCase {
	const char *expression;
	Variant value;
	const char *type;
};

TEST_F(AnalyzerExpressionsTest, ConstantsFold) {
	const FoldCase cases[] = {
		{ "1 + 2", 3, "int" },
		{ "-(2 + 3)", -5, "int" },
		{ "7 / 2", 3, "int" },
		{ "\"a%sc\" % \"b\"", "abc", "String" },
		{ "true if 1 < 2 else false", true, "bool" },
		{ "Vector2(1, 2)", Vector2(1, 2), "Vector2" },
		{ "Vector2(1, 2).y", 2.0, "float" },
		{ "Vector2.ZERO", Vector2(), "Vector2" },
		{ "Vector3.Axis.AXIS_Z", 2, "Vector3.Axis" },
		{ "[1, 2, 3][1]", 2, "Variant" },
		{ "{\"a\": 5}[\"a\"]", 5, "Variant" },
		{ "abs(-3)", 3, "Variant" },
		{ "char(65)", "A", "String" },
		{ "len(\"h\u00e9llo\")", 5, "int" },
		{ "Color8(255, 0, 0)", Color(1, 0, 0, 1), "Color" },
		{ "type_exists(\"AnalyzerTestNative\")", true, "bool" },
		{ "convert(\"12\", 2)", 12, "Variant" },
		// Integer extremes give the value tables' own results: the minimum divided by -1 wraps, a
		// shift takes its count modulo 64, a float out of range becomes the minimum.
		{ "-9223372036854775807 - 1", INT64_MIN, "int" },
		{ "(-9223372036854775807 - 1) / -1", INT64_MIN, "int" },
		{ "(-9223372036854775807 - 1) % -1", 0, "int" },
		{ "1 << 64", 1, "int" },
		{ "int(1e300)", INT64_MIN, "int" },
		// A type test of a constant asks the value's own type; null is an instance of nothing.
		{ "1 is int", true, "bool" },
		{ "null is AnalyzerTestNative", false, "bool" },
	};
	for (const FoldCase &c : cases) {
		SCOPED_TRACE(c.expression);
		Parser parser;
		const std::string source = std::string("const K = ") + c.expression + "\n";
		EXPECT_EQ(analyze(parser, source.c_str()), OK) << (ovscript_test::errors_of(parser).empty() ? std::string() : ovscript_test::errors_of(parser)[0]);
		const Parser::ExpressionNode *initializer = initializer_of(parser, "K");
		EXPECT_TRUE(initializer->is_constant);
		EXPECT_EQ(initializer->reduced_value, c.value) << utf8_of(String(initializer->reduced_value));
		EXPECT_EQ(type_text(initializer->get_datatype()), c.type);
	}
}

TEST_F(AnalyzerExpressionsTest, OperatorTypes) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "func f(x, n: AnalyzerTestNative):\n\tvar s = \"%s\" % x\n\tvar e = n == null\n\tvar a: Array[int] = []\n\tvar b: Array[int] = []\n\tvar c = a + b\n\tvar t = 1 if x else \"s\"\n\tvar u = x + 1\n"), OK);
	const Parser::SuiteNode *body = static_cast<const Parser::FunctionNode *>(member(parser.get_tree(), "f"))->body;
	auto local = [&](int p_index) {
		return static_cast<const Parser::VariableNode *>(body->statements[p_index])->initializer->get_datatype();
	};
	// Formatting gives a String whatever is formatted; comparing with null a hard bool.
	EXPECT_EQ(type_text(local(0)), "String");
	EXPECT_EQ(local(0).type_source, DataType::ANNOTATED_EXPLICIT);
	EXPECT_EQ(type_text(local(1)), "bool");
	EXPECT_TRUE(local(1).is_hard_type());
	// Concatenated typed arrays keep their element type.
	EXPECT_EQ(type_text(local(4)), "Array[int]");
	// Branches that do not fit each other make an untyped value; an untyped operand one too.
	EXPECT_EQ(local(5).kind, DataType::VARIANT);
	EXPECT_EQ(local(6).kind, DataType::VARIANT);
}

TEST_F(AnalyzerExpressionsTest, UncheckedValuesUntypeTheirDeclaration) {
	// An int that only may be a String (a soft type the target refuses) makes its variable untyped.
	Parser parser;
	ASSERT_EQ(analyze(parser, "var a = 1\nfunc f():\n\tvar b: AnalyzerTestNative = a\n"), OK);
	EXPECT_EQ(member(parser.get_tree(), "a")->get_datatype().kind, DataType::VARIANT);
	const Parser::SuiteNode *body = static_cast<const Parser::FunctionNode *>(member(parser.get_tree(), "f"))->body;
	EXPECT_TRUE(static_cast<const Parser::VariableNode *>(body->statements[0])->use_conversion_assign);
}

TEST_F(AnalyzerExpressionsTest, ExpressionsAndTheirFailures) {
	const std::vector<ErrorCase> cases = {
		{ "string plus int", "const K = \"a\" + 1\n", { "1:11 Invalid operands to operator +, String and int." } },
		{ "formatting failure", "const K = \"%d\" % \"x\"\n", { "1:11 a number is required in operator %." } },
		{ "node minus int", "func f(n: AnalyzerTestNative):\n\treturn n - 1\n", { "2:12 Invalid operands \"AnalyzerTestNative\" and \"int\" for \"-\" operator." } },
		{ "untyped plus int", "func f(n):\n\treturn n + 1\n", {} },
		{ "negated string", "func f(s: String):\n\treturn -s\n", { "2:12 Invalid operand of type \"String\" for unary operator \"unary-\"." } },
		{ "duplicate key", "const D = {\"a\": 1, &\"a\": 2}\n", { "1:20 Key \"a\" was already used in this dictionary (at line 1)." } },
		{ "int and float keys differ", "const D = {1: 1, 1.0: 2}\n", {} },
		{ "assigning a constant", "const K = 1\nfunc f():\n\tK = 2\n", { "3:5 Cannot assign a new value to a constant." } },
		{ "assigning a static variable through its class", "class A:\n\tstatic var s = 1\nfunc f():\n\tA.s = 2\n", {} },
		{ "assigning a read-only property", "extends AnalyzerTestNative\nfunc f():\n\tid = 2\n", { "3:5 Cannot assign a new value to a read-only property." } },
		{ "assigning an incompatible value", "func f(v: int, s: String):\n\tv = s\n", { "2:9 Value of type \"String\" cannot be assigned to a variable of type \"int\"." } },
		{ "compound assignment with invalid operands", "func f(v: int, s: AnalyzerTestNative):\n\tv += s\n", { "2:5 Invalid operands \"int\" and \"AnalyzerTestNative\" for assignment operator." } },
		{ "invalid cast", "func f(v: int):\n\treturn v as AnalyzerTestNative\n", { "2:14 Invalid cast. Cannot convert from \"int\" to \"AnalyzerTestNative\"." } },
		{ "cast of an untyped value", "func f(v):\n\treturn v as AnalyzerTestNative\n", {} },
		{ "cast down a hierarchy", "func f(v: RefCounted):\n\treturn v as AnalyzerTestNative\n", {} },
		{ "impossible type test", "func f(v: int):\n\treturn v is String\n", { "2:12 Expression is of type \"int\" so it can't be of type \"String\"." } },
		{ "node path outside a node", "func f():\n\treturn $Child\n", { "2:12 Cannot use shorthand \"get_node()\" notation (\"$\") on a class that isn't a node." } },
		{ "preload of a variable", "func f(p):\n\treturn preload(p)\n", { "2:20 Preloaded path must be a constant string." } },
		{ "preload of an int", "const P = preload(1)\n", { "1:19 Preloaded path must be a constant string." } },
		{ "preload of a missing file", "const P = preload(\"/nonexistent/file.ores\")\n", { "1:19 Preload file \"/nonexistent/file.ores\" does not exist." } },
		{ "builtin type on its own", "func f():\n\treturn int\n", { "2:12 Builtin type cannot be used as a name on its own.", "2:12 Identifier \"int\" not declared in the current scope." } },
		{ "Variant on its own", "func f():\n\treturn Variant\n", { "2:12 Identifier \"Variant\" not declared in the current scope." } },
		{ "member in a static function", "var v = 1\nstatic func f():\n\treturn v\n", { "3:12 Cannot access non-static variable \"v\" from the static function \"f()\"." } },
		{ "member in a lambda of a static function", "var v = 1\nstatic func f():\n\tvar l = func(): return v\n", { "3:28 Cannot access non-static variable \"v\" from the static function \"f()\"." } },
		{ "member in a static initializer", "var v = 1\nstatic var s = v\n", { "2:16 Cannot access non-static variable \"v\" from a static variable initializer." } },
		{ "non-static function as a value in a static function", "func g():\n\tpass\nstatic func f():\n\treturn g\n", { "4:12 Cannot access non-static function \"g\" from the static function \"f()\"." } },
		{ "static function as a value in a static function", "static func g():\n\tpass\nstatic func f():\n\treturn g\n", {} },
		{ "unknown member of a Vector2", "func f(v: Vector2):\n\treturn v.w\n", { "2:14 Cannot find member \"w\" in base \"Vector2\".", "2:14 Cannot find member \"w\" in base \"Vector2\"." } },
		{ "unknown member of an untyped value", "func f(v):\n\treturn v.w\n", {} },
		{ "unknown member of an engine object", "func f(v: AnalyzerTestNative):\n\treturn v.w\n", {} },
		{ "unknown member of a class name", "class A:\n\tpass\nfunc f():\n\treturn A.w\n", { "4:14 Cannot find member \"w\" in base \"A\"." } },
		{ "member of an enum value", "enum E { X }\nfunc f():\n\treturn E.X.y\n", { "3:16 Cannot get property from enum value." } },
		{ "missing key of a constant dictionary", "const D = {\"a\": 1}\nconst K = D[\"b\"]\n", { "2:13 Cannot get index \"b\" from \"{ \"a\": 1 }\".", "2:11 Assigned value for constant \"K\" isn't a constant expression." } },
		{ "String index of a String", "func f(s: String):\n\treturn s[\"a\"]\n", { "2:14 Invalid index type \"String\" for a base of type \"String\"." } },
		{ "indexing an int", "func f(i: int):\n\treturn i[0]\n", { "2:12 Cannot use subscript operator on a base of type \"int\"." } },
		{ "int index of an engine object", "func f(o: AnalyzerTestNative):\n\treturn o[0]\n", { "2:14 Only \"String\" or \"StringName\" can be used as index for type \"AnalyzerTestNative\", but received \"int\"." } },
		{ "float index of an int-keyed dictionary", "func f(d: Dictionary[int, String]):\n\treturn d[1.5]\n", { "2:14 Invalid index type \"float\" for a base of type \"Dictionary[int, String]\"." } },
		{ "outer constant from an inner class", "const K = 1\nclass A:\n\tfunc f():\n\t\treturn K\n", {} },
		{ "outer constant through a class as base", "const K = 1\nclass A:\n\tpass\nfunc f():\n\treturn A.K\n", { "5:14 Cannot find member \"K\" in base \"A\"." } },
		{ "attribute of an int-keyed dictionary", "func f(d: Dictionary[int, String]):\n\treturn d.key\n", { "2:14 Cannot find member \"key\" in base \"Dictionary[int, String]\"." } },
	};
	expect_errors(cases);
}

TEST_F(AnalyzerExpressionsTest, DeepChainsAreRefusedNotRecursedInto) {
	// The parser reads operator and attribute chains in a loop, whatever their length; reducing them
	// recurses, up to a limit. Twenty thousand links would overflow the stack of any walk that
	// recursed over them unchecked.
	struct Case {
		const char *name;
		std::string link;
	};
	const Case cases[] = {
		{ "attribute chain", ".x" },
		{ "operator chain", " + v" },
		{ "power chain", " ** v" },
		{ "subscript chain", "[0]" },
		{ "cast chain", " as int" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string source = "func f(v):\n\treturn v";
		for (int i = 0; i < 20000; i++) {
			source += c.link;
		}
		source += "\n";
		const Errors result = errors(source.c_str());
		ASSERT_EQ(result.size(), 1u);
		EXPECT_NE(result[0].find("Expression is nested too deeply: the limit is 1024 levels."), std::string::npos);
	}
}

} // namespace
} // namespace ovscript_analyzer_test
