#include "tests/modules/ovscript/ovscript_analyzer_test_support.h"

#include "core/config/engine.h"

#include <cstdio>
#include <filesystem>

namespace ovscript_analyzer_test {
namespace {

class AnalyzerCallsTest : public AnalyzerTest {
protected:
	static const Parser::ExpressionNode *initializer_of(const Parser &p_parser, const char *p_member) {
		return static_cast<const Parser::AssignableNode *>(member(p_parser.get_tree(), p_member))->initializer;
	}
	// The expression of the first statement of function "f".
	static const Parser::Node *first_statement(const Parser &p_parser) {
		return static_cast<const Parser::FunctionNode *>(member(p_parser.get_tree(), "f"))->body->statements[0];
	}
};

TEST_F(AnalyzerCallsTest, CallsAndTheirFailures) {
	const std::vector<ErrorCase> cases = {
		{ "bare Object", "func f():\n\treturn Object()\n", { "2:12 Invalid constructor \"Object()\", use \"Object.new()\" instead." } },
		{ "Object.new", "func f():\n\treturn Object.new()\n", {} },
		{ "folded constructor without a match", "const K = Vector2(1, 2, 3)\n", { "1:11 No constructor of \"Vector2\" matches the signature \"Vector2(int, int, int)\".", "1:11 Assigned value for constant \"K\" isn't a constant expression." } },
		{ "constructor of an untyped value", "func f(x):\n\treturn Vector2(x)\n", {} },
		{ "constructor of the same type", "func f(x: Vector2):\n\treturn Vector2(x)\n", {} },
		{ "constructor without a match", "func f(s: String):\n\treturn Vector2(s)\n", { "2:12 No constructor of \"Vector2\" matches the signature \"Vector2(String)\"." } },
		{ "arrays are never folded", "const K = Array()\n", { "1:11 Assigned value for constant \"K\" isn't a constant expression." } },
		{ "void utility as a value", "func f():\n\tvar x = print(\"a\")\n", { "2:13 Cannot get return value of call to \"print()\" because it returns \"void\"." } },
		{ "void utility as a statement", "func f():\n\tprint(\"a\")\n", {} },
		{ "folded language function with too many arguments", "func f():\n\treturn char(1, 2)\n", { "2:12 Too many arguments for \"char()\" call. Expected at most 1 but received 2." } },
		{ "folded language function with too few arguments", "func f():\n\treturn char()\n", { "2:12 Too few arguments for \"char()\" call. Expected at least 1 but received 0." } },
		{ "folded language function refusing its argument", "const K = len(5)\n", { "1:15 Invalid argument for \"len()\" function: Value of type 'int' can't provide a length.", "1:11 Assigned value for constant \"K\" isn't a constant expression." } },
		{ "language function with a typed argument", "func f(s: AnalyzerTestNative):\n\treturn char(s)\n", { "2:17 Invalid argument for \"char()\" function: argument 1 should be \"int\" but is \"AnalyzerTestNative\"." } },
		{ "too many arguments", "func g():\n\tpass\nfunc f():\n\tg(1, 2)\n", { "4:7 Too many arguments for \"g()\" call. Expected at most 0 but received 2." } },
		{ "too few arguments", "func g(a, b = 1):\n\tpass\nfunc f():\n\tg()\n", { "4:5 Too few arguments for \"g()\" call. Expected at least 1 but received 0." } },
		{ "unrelated argument type", "func g(a: int):\n\tpass\nfunc f(n: AnalyzerTestNative):\n\tg(n)\n", { "4:7 Invalid argument for \"g()\" function: argument 1 should be \"int\" but is \"AnalyzerTestNative\"." } },
		{ "supertype argument", "func g(a: AnalyzerTestNative):\n\tpass\nfunc f(n: RefCounted):\n\tg(n)\n", {} },
		{ "vararg function", "func f():\n\tprint(1, 2, 3, 4)\n", {} },
		{ "super call inside a lambda", "func f():\n\tvar l = func(): super()\n", { "2:21 Cannot use `super()` inside a lambda.", "2:21 Function \"<anonymous>()\" not found in base RefCounted." } },
		{ "non-static function on a class", "class A:\n\tfunc g():\n\t\tpass\nfunc f():\n\tA.g()\n", { "5:5 Cannot call non-static function \"g()\" on the class \"A\" directly. Make an instance instead." } },
		{ "static function on a class", "class A:\n\tstatic func g():\n\t\tpass\nfunc f():\n\tA.g()\n", {} },
		{ "non-static function from a static one", "func g():\n\tpass\nstatic func f():\n\tg()\n", { "4:5 Cannot call non-static function \"g()\" from the static function \"f()\"." } },
		{ "non-static function from a lambda in a static one", "func g():\n\tpass\nstatic func f():\n\tvar l = func(): g()\n", { "4:21 Cannot call non-static function \"g()\" from the static function \"f()\"." } },
		{ "non-static function in a static initializer", "func g():\n\treturn 1\nstatic var s = g()\n", { "3:16 Cannot call non-static function \"g()\" from a static variable initializer." } },
		{ "const Dictionary method on an enum", "enum E { X }\nfunc f():\n\treturn E.keys()\n", {} },
		{ "non-const Dictionary method on an enum", "enum E { X }\nfunc f():\n\tE.clear()\n", { "3:5 Cannot call non-const Dictionary function \"clear()\" on enum \"E\"." } },
		{ "unknown method on an enum", "enum E { X }\nfunc f():\n\tE.nope()\n", { "3:5 Enums only have Dictionary built-in methods. Function \"nope()\" does not exist for enum \"E\"." } },
		{ "method on an enum value", "enum E { X }\nfunc f():\n\tE.X.keys()\n", { "3:5 Cannot call function on enum value.", "3:9 Cannot get property from enum value." } },
		{ "typed member variable called", "var v: int\nfunc f():\n\tv()\n", { "3:5 Member \"v\" is not a function.", "3:5 Name \"v\" called as a function but is a \"int\"." } },
		{ "untyped member variable called", "var v\nfunc f():\n\tv()\n", { "3:5 Member \"v\" is not a function.", "3:5 Function \"v()\" not found in base self." } },
		{ "Callable member called", "var c: Callable\nfunc f():\n\tc()\n", { "3:5 Member \"c\" is not a function.", "3:5 Name \"c\" is a Callable. You can call it with \"c.call()\" instead." } },
		{ "coroutine as a value", "signal s\nfunc g():\n\tawait s\nfunc f():\n\tvar x = g()\n", { "5:13 Function \"g()\" is a coroutine, so it must be called with \"await\"." } },
		{ "coroutine awaited and as a statement", "signal s\nfunc g():\n\tawait s\nfunc f():\n\tvar x = await g()\n\tg()\n", {} },
		{ "abstract native class", "func f():\n\treturn AnalyzerTestAbstract.new()\n", { "2:12 Native class \"AnalyzerTestAbstract\" cannot be constructed as it is abstract.", "2:12 Static function \"new()\" not found in base \"OVScriptNativeClass\"." } },
		{ "unknown function of self", "func f():\n\tnope()\n", { "2:5 Function \"nope()\" not found in base self." } },
		{ "unknown method of a Vector2", "func f(v: Vector2):\n\tv.nope()\n", { "2:7 Cannot find member \"nope\" in base \"Vector2\".", "2:5 Function \"nope()\" not found in base Vector2." } },
		{ "unknown static function of a class", "class A:\n\tpass\nfunc f():\n\tA.nope()\n", { "4:5 Static function \"nope()\" not found in base \"A\"." } },
		{ "unknown method of an engine object", "func f(o: AnalyzerTestNative):\n\to.nope()\n", {} },
		{ "method of an engine object", "func f(o: AnalyzerTestNative) -> int:\n\treturn o.compute(2)\n", {} },
		{ "void method as a value", "func f(o: AnalyzerTestNative):\n\tvar x = o.act()\n", { "2:13 Cannot get return value of call to \"act()\" because it returns \"void\"." } },
	};
	expect_errors(cases);
}

TEST_F(AnalyzerCallsTest, EngineSingletonsAreNotConstructed) {
	Engine engine;
	AnalyzerTestNative instance;
	engine.add_singleton(Engine::Singleton("AnalyzerTestNativeChild", &instance));
	EXPECT_EQ(errors("func f():\n\treturn AnalyzerTestNativeChild.new()\n"), Errors{ "2:12 Cannot construct native class \"AnalyzerTestNativeChild\" because it is an engine singleton." });
	EXPECT_EQ(errors("extends AnalyzerTestNativeChild\n"), Errors{ "1:9 Cannot inherit native class \"AnalyzerTestNativeChild\" because it is an engine singleton." });
	// A method of a singleton's class is called without an instance.
	Parser parser;
	ASSERT_EQ(analyze(parser, "func f():\n\treturn AnalyzerTestNativeChild.compute(1)\n"), OK);
	const Parser::ReturnNode *ret = static_cast<const Parser::ReturnNode *>(first_statement(parser));
	EXPECT_TRUE(static_cast<const Parser::CallNode *>(ret->return_value)->is_static);
	engine.remove_singleton("AnalyzerTestNativeChild");
}

TEST_F(AnalyzerCallsTest, LiteralsTakeTheTypesOfTheirDestinations) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "func g(a: Array[int], d: Dictionary[String, int], u: Array):\n\tpass\nfunc f():\n\tg([1, 2], {\"a\": 1}, [3])\n"), OK);
	const Parser::CallNode *call = static_cast<const Parser::CallNode *>(first_statement(parser));
	EXPECT_EQ(type_text(call->arguments[0]->get_datatype()), "Array[int]");
	EXPECT_EQ(type_text(call->arguments[1]->get_datatype()), "Dictionary[String, int]");
	EXPECT_EQ(type_text(call->arguments[2]->get_datatype()), "Array");
}

TEST_F(AnalyzerCallsTest, DeclarationsAndTypedValues) {
	const std::vector<ErrorCase> cases = {
		{ "inferred null variable", "var x := null\n", { "1:10 Cannot infer the type of \"x\" variable because the value is \"null\"." } },
		{ "inferred null constant", "const K := null\n", {} },
		{ "inferred from an untyped value", "func f(a):\n\tvar x := a\n", { "2:14 Cannot infer the type of \"x\" variable because the value doesn't have a set type." } },
		{ "int variable initialized with a String", "var x: int = \"a\"\n", { "1:14 Cannot assign a value of type \"String\" as \"int\".", "1:14 Cannot assign a value of type String to variable \"x\" with specified type int." } },
		{ "constant array with a variable", "var v = 1\nconst A = [1, v]\n", { "2:11 Assigned value for constant \"A\" isn't a constant expression." } },
		{ "typed array literal with a wrong element", "var a: Array[int] = [1, \"s\"]\n", { "1:25 Cannot include a value of type \"String\" as \"int\".", "1:25 Cannot have an element of type \"String\" in an array of type \"Array[int]\"." } },
		{ "typed dictionary literal with a wrong key", "var d: Dictionary[String, int] = {1: 1}\n", { "1:35 Cannot include a value of type \"int\" as \"String\".", "1:35 Cannot have a key of type \"int\" in a dictionary of type \"Dictionary[String, int]\"." } },
	};
	expect_errors(cases);

	Parser parser;
	ASSERT_EQ(analyze(parser, "var n = null\nconst K := null\nvar f: float = 1\nconst A = [1, [2], {\"k\": 3}]\nconst T: Array[int] = [1, 2]\nvar u: Array[int] = [1, 2]\n"), OK);
	const Parser::ClassNode *tree = parser.get_tree();
	EXPECT_EQ(member(tree, "n")->get_datatype().kind, DataType::VARIANT);
	EXPECT_EQ(member(tree, "n")->get_datatype().type_source, DataType::INFERRED);
	const DataType k = member(tree, "K")->get_datatype();
	EXPECT_EQ(k.builtin_type, Variant::NIL);
	EXPECT_EQ(k.type_source, DataType::ANNOTATED_INFERRED);
	EXPECT_TRUE(k.is_constant);

	// A constant converted to the declared type.
	const Parser::ExpressionNode *f = initializer_of(parser, "f");
	EXPECT_EQ(f->reduced_value.get_type(), Variant::FLOAT);
	EXPECT_EQ(type_text(f->get_datatype()), "float");

	// Constant containers are read-only at every level, typed after their literal.
	const Array a = initializer_of(parser, "A")->reduced_value;
	EXPECT_TRUE(a.is_read_only());
	EXPECT_TRUE(Array(a[1]).is_read_only());
	EXPECT_TRUE(Dictionary(a[2]).is_read_only());
	const Array t = initializer_of(parser, "T")->reduced_value;
	EXPECT_TRUE(t.is_read_only());
	EXPECT_EQ(t.get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(type_text(initializer_of(parser, "u")->get_datatype()), "Array[int]");
}

TEST_F(AnalyzerCallsTest, NamesAndValues) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "var x = \"s\"\nclass A:\n\tconst K = 3\nconst B = A.K\nfunc f():\n\tvar x = 1\n\treturn x\nfunc g():\n\treturn len\nfunc h():\n\treturn A\n"), OK);
	const Parser::ClassNode *tree = parser.get_tree();
	// A local hides the member of its name.
	EXPECT_EQ(type_text(static_cast<const Parser::FunctionNode *>(member(tree, "f"))->get_datatype()), "int");
	EXPECT_EQ(int64_t(initializer_of(parser, "B")->reduced_value), 3);

	// A utility function named as a value is a constant Callable.
	const Parser::ReturnNode *len = static_cast<const Parser::ReturnNode *>(static_cast<const Parser::FunctionNode *>(member(tree, "g"))->body->statements[0]);
	EXPECT_TRUE(len->return_value->is_constant);
	EXPECT_EQ(len->return_value->reduced_value.get_type(), Variant::CALLABLE);
	EXPECT_EQ(utf8_of(String(len->return_value->reduced_value)), "@OVScript::len (Callable)");
	EXPECT_EQ(len->return_value->get_datatype().method_info->name, "len");

	// A class named as a value is its script object.
	const Parser::ReturnNode *a = static_cast<const Parser::ReturnNode *>(static_cast<const Parser::FunctionNode *>(member(tree, "h"))->body->statements[0]);
	EXPECT_TRUE(a->return_value->is_constant);
	const Ref<OVScript> script = a->return_value->reduced_value;
	ASSERT_TRUE(script.is_valid());
	EXPECT_EQ(utf8_of(script->qualified_name), utf8_of(static_cast<const Parser::ClassNode *>(member(tree, "A"))->fqcn));
}

TEST_F(AnalyzerCallsTest, PreloadLoadsAtAnalysisTime) {
	add_script("res://dir/lib.ov", "var x = 1\n");
	Parser parser;
	ASSERT_EQ(analyze(parser, "const S = preload(\"lib.ov\")\nconst P = preload(\"../dir/./lib.ov\")\n", "res://dir/main.ov"), OK);
	const Parser::PreloadNode *preload = static_cast<const Parser::PreloadNode *>(initializer_of(parser, "S"));
	EXPECT_EQ(utf8_of(preload->resolved_path), "res://dir/lib.ov");
	EXPECT_EQ(utf8_of(static_cast<const Parser::PreloadNode *>(initializer_of(parser, "P"))->resolved_path), "res://dir/lib.ov");
	EXPECT_TRUE(preload->is_constant);
	EXPECT_EQ(preload->get_datatype().kind, DataType::CLASS);
	EXPECT_TRUE(preload->get_datatype().is_meta_type);

	// A file nobody can load and a missing file are told apart.
	const std::filesystem::path unknown = std::filesystem::temp_directory_path() / "ovscript_analyzer_preload.unknownext";
	FILE *file = fopen(unknown.c_str(), "w");
	ASSERT_NE(file, nullptr);
	fclose(file);
	const std::string source = "const P = preload(\"" + unknown.string() + "\")\n";
	EXPECT_EQ(errors(source.c_str()), Errors{ "1:19 Preload file \"" + unknown.string() + "\" has no resource loaders (unrecognized file extension)." });
	std::filesystem::remove(unknown);
}

} // namespace
} // namespace ovscript_analyzer_test
