#include "tests/modules/ovscript/ovscript_analyzer_test_support.h"

namespace ovscript_analyzer_test {
namespace {

class AnalyzerMembersTest : public AnalyzerTest {};

TEST_F(AnalyzerMembersTest, MembersAndTheirFailures) {
	const std::vector<ErrorCase> cases = {
		{ "constants naming each other", "const A = B\nconst B = A\n", { "2:11 Could not resolve member \"A\": Cyclic reference." } },
		{ "enum value of a float", "enum { X = 1.5 }\n", { "1:12 Enum values must be integers." } },
		{ "enum value of a string constant", "const S = \"s\"\nenum E { X = S }\n", { "2:14 Enum values must be integers." } },
		{ "enum value reading a variable", "var v = 1\nenum E { X = v }\n", { "2:14 Enum values must be constant." } },
		{ "enum value using a later sibling", "enum E { X = Y, Y }\n", { "1:14 Cannot use another enum element before it was declared.", "1:14 Enum values must be constant." } },
		{ "constructor returning void", "func _init() -> void:\n\tpass\n", {} },
		{ "constructor returning a value", "func _init() -> int:\n\tpass\n", { "1:14 Constructor cannot have an explicit return type." } },
		{ "static constructor returning a value", "static func _static_init() -> int:\n\tpass\n", { "1:28 Static constructor cannot have an explicit return type." } },
		{ "typed function without a return on every path", "func f(a) -> int:\n\tif a:\n\t\treturn 1\n", { "1:1 Not all code paths return a value." } },
		{ "typed getter without a return on every path", "var v: int:\n\tget:\n\t\tif v:\n\t\t\treturn 1\n", { "2:5 Not all code paths return a value." } },
		{ "named getter and setter", "var v: int: get = g, set = s\nfunc g() -> int:\n\treturn 1\nfunc s(x: int):\n\tpass\n", {} },
		{ "missing getter", "var v: get = g\n", { "1:1 Getter \"g\" not found." } },
		{ "missing setter", "var v: set = s\n", { "1:1 Setter \"s\" not found." } },
		{ "getter with a parameter", "var v: get = g, set = s\nfunc g(x):\n\treturn x\nfunc s(x):\n\tpass\n", { "1:1 Function \"g\" cannot be used as getter because of its signature." } },
		{ "getter of the wrong type", "var v: int: get = g\nfunc g() -> String:\n\treturn \"\"\n", { "1:1 Function with return type \"String\" cannot be used as getter for a property of type \"int\"." } },
		{ "setter with two parameters", "var v: set = s\nfunc s(a, b):\n\tpass\n", { "1:1 Function \"s\" cannot be used as setter because of its signature." } },
		{ "setter of the wrong type", "var v: int: set = s\nfunc s(x: String):\n\tpass\n", { "1:1 Function with argument type \"String\" cannot be used as setter for a property of type \"int\"." } },
		{ "untyped property with clashing accessors", "var v: get = g, set = s\nfunc g() -> int:\n\treturn 1\nfunc s(x: String):\n\tpass\n", { "1:1 Getter with type \"int\" cannot be used along with setter of type \"String\"." } },
	};
	expect_errors(cases);
}

TEST_F(AnalyzerMembersTest, EnumValuesAndDictionaries) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "const K = Y\nenum { X = 3, Y }\nenum Named { A, B = 5, C }\n"), OK);
	const Parser::ClassNode *tree = parser.get_tree();
	// The second value follows the first, also when it is asked for first.
	const Parser::ConstantNode *k = static_cast<const Parser::ConstantNode *>(member(tree, "K"));
	EXPECT_TRUE(k->initializer->is_constant);
	EXPECT_EQ(int64_t(k->initializer->reduced_value), 4);
	EXPECT_EQ(tree->get_member("Y").enum_value.value, 4);
	EXPECT_TRUE(tree->get_member("Y").enum_value.resolved);

	const Parser::EnumNode *named = static_cast<const Parser::EnumNode *>(member(tree, "Named"));
	const Dictionary values = named->dictionary;
	EXPECT_TRUE(values.is_read_only());
	ASSERT_EQ(values.size(), 3);
	EXPECT_EQ(String(values.get_key_at_index(0)), "A");
	EXPECT_EQ(int64_t(values["B"]), 5);
	EXPECT_EQ(int64_t(values["C"]), 6);
	const DataType enum_type = named->get_datatype();
	EXPECT_EQ(enum_type.kind, DataType::ENUM);
	EXPECT_TRUE(enum_type.is_meta_type);
	EXPECT_EQ(enum_type.builtin_type, Variant::DICTIONARY);
	EXPECT_EQ(enum_type.native_type, StringName("res://main.ov.Named"));
	EXPECT_EQ(*enum_type.enum_values->getptr("C"), 6);

	// An error leaves the value unresolved, with what it had.
	Parser failed;
	analyze(failed, "enum { X = 1.5 }\n");
	EXPECT_FALSE(failed.get_tree()->get_member("X").enum_value.resolved);
	EXPECT_EQ(failed.get_tree()->get_member("X").enum_value.value, 0);
}

TEST_F(AnalyzerMembersTest, SignaturesAndTheirTypes) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "signal moved(to: Vector2, how)\nfunc _init() -> void:\n\tpass\nfunc f(a: float = 2, b := \"x\") -> int:\n\treturn 1\nstatic func g():\n\tvar l = func(): return 1\n\treturn l\nfunc h():\n\tvar l = func(): return 1\n\treturn l\n"), OK);
	const Parser::ClassNode *tree = parser.get_tree();

	const Parser::SignalNode *moved = static_cast<const Parser::SignalNode *>(member(tree, "moved"));
	EXPECT_EQ(moved->get_datatype().builtin_type, Variant::SIGNAL);
	ASSERT_EQ(moved->method_info.arguments.size(), 2);
	EXPECT_EQ(moved->method_info.arguments.front()->get().type, Variant::VECTOR2);
	EXPECT_TRUE(moved->method_info.arguments.back()->get().usage & PROPERTY_USAGE_NIL_IS_VARIANT);

	// The constructor's type is the class as an instance.
	const Parser::FunctionNode *init = static_cast<const Parser::FunctionNode *>(member(tree, "_init"));
	EXPECT_EQ(init->get_datatype().kind, DataType::CLASS);
	EXPECT_FALSE(init->get_datatype().is_meta_type);

	// Defaults are converted to the parameter's type and kept by position.
	const Parser::FunctionNode *f = static_cast<const Parser::FunctionNode *>(member(tree, "f"));
	ASSERT_EQ(f->default_arg_values.size(), 2);
	EXPECT_EQ(f->default_arg_values[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(f->default_arg_values[0]), 2.0);
	EXPECT_EQ(f->parameters[1]->get_datatype().builtin_type, Variant::STRING);
	EXPECT_EQ(f->info.arguments.size(), 2);
	EXPECT_EQ(f->info.return_val.type, Variant::INT);

	// A lambda is static exactly when it is written in a static context.
	auto lambda_in = [&](const char *p_function) {
		const Parser::FunctionNode *function = static_cast<const Parser::FunctionNode *>(member(tree, p_function));
		const Parser::VariableNode *local = static_cast<const Parser::VariableNode *>(function->body->statements[0]);
		return static_cast<const Parser::LambdaNode *>(local->initializer);
	};
	EXPECT_TRUE(lambda_in("g")->function->is_static);
	EXPECT_FALSE(lambda_in("h")->function->is_static);
	// The untyped function takes the type its body returns.
	EXPECT_EQ(static_cast<const Parser::FunctionNode *>(member(tree, "g"))->get_datatype().builtin_type, Variant::CALLABLE);
}

TEST_F(AnalyzerMembersTest, LambdaCapturesComeBeforeTheParameters) {
	Parser parser;
	ASSERT_EQ(analyze(parser, "var m = 1\nfunc f(a, b):\n\tvar l = func(c): return a + b + c + a + m\n\tvar outer = func():\n\t\tvar inner = func(): return b\n\t\treturn inner\n"), OK);
	const Parser::FunctionNode *f = static_cast<const Parser::FunctionNode *>(member(parser.get_tree(), "f"));
	const Parser::LambdaNode *lambda = static_cast<const Parser::LambdaNode *>(static_cast<const Parser::VariableNode *>(f->body->statements[0])->initializer);
	ASSERT_EQ(lambda->function->parameters.size(), 3);
	EXPECT_EQ(utf8_of(lambda->function->parameters[0]->identifier->name), "a");
	EXPECT_EQ(utf8_of(lambda->function->parameters[1]->identifier->name), "b");
	EXPECT_EQ(utf8_of(lambda->function->parameters[2]->identifier->name), "c");
	EXPECT_EQ(lambda->function->parameters_indices["c"], 2);
	EXPECT_EQ(lambda->function->parameters_indices["a"], 0);
	// The member is reached through the instance.
	EXPECT_TRUE(lambda->use_self);

	// A name used in a lambda nested in another is captured by both.
	const Parser::LambdaNode *outer = static_cast<const Parser::LambdaNode *>(static_cast<const Parser::VariableNode *>(f->body->statements[1])->initializer);
	ASSERT_EQ(outer->captures.size(), 1);
	EXPECT_EQ(utf8_of(outer->captures[0]->name), "b");
	EXPECT_FALSE(outer->use_self);
	const Parser::LambdaNode *inner = static_cast<const Parser::LambdaNode *>(static_cast<const Parser::VariableNode *>(outer->function->body->statements[0])->initializer);
	EXPECT_EQ(inner->captures.size(), 1);
}

} // namespace
} // namespace ovscript_analyzer_test
