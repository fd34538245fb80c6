// Scripts compiled from source and run: typed and untyped code, evaluation order, initializers,
// match statements, lambdas and await, and the reports of failing reloads.

#include "ovscript_vm_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace ovscript_vm_test;

class OVScriptCompiled : public OVScriptVMTest {};

TEST_F(OVScriptCompiled, RecursiveFunctionsRunTypedAndUntyped) {
	const char *sources[] = {
		"func fib(n):\n\tif n < 2:\n\t\treturn n\n\treturn fib(n - 1) + fib(n - 2)\n",
		"func fib(n: int) -> int:\n\tif n < 2:\n\t\treturn n\n\treturn fib(n - 1) + fib(n - 2)\n",
	};
	for (const char *source : sources) {
		SCOPED_TRACE(source);
		Error error = FAILED;
		Ref<OVScript> script = compile_script(source, &error);
		ASSERT_EQ(error, OK);
		Variant object = instantiate(script);
		ASSERT_NE(object.get_validated_object(), nullptr);
		EXPECT_EQ(int64_t(call(object, "fib", { 15 })), 610);
	}
}

std::vector<std::string> opcodes_of_function(const char *p_source, const char *p_function) {
	Error error = FAILED;
	Ref<OVScript> script = compile_script(p_source, &error);
	EXPECT_EQ(error, OK);
	HashMap<StringName, OVScriptFunction *>::ConstIterator function = script->get_member_functions().find(StringName(p_function));
	if (!function) {
		return {};
	}
	return opcode_names(function->value);
}

TEST_F(OVScriptCompiled, TypedCodeRunsOnValidatedInstructions) {
	struct Case {
		const char *name;
		const char *source;
		std::vector<std::string> opcodes;
	};
	const Case cases[] = {
		// An untyped result may hold an object: its temporary is cleared after the statement.
		{ "untyped addition", "func f(a, b):\n\treturn a + b\n", { "OPERATOR", "RETURN", "ASSIGN_NULL", "END" } },
		{ "typed addition", "func f(a: int, b: int) -> int:\n\treturn a + b\n", { "OPERATOR_VALIDATED", "RETURN", "END" } },
		{ "typed integer division stays generic", "func f(a: int, b: int) -> int:\n\treturn a / b\n", { "OPERATOR", "RETURN", "END" } },
		{ "untyped loop", "func f(n):\n\tvar s = 0\n\tfor i in n:\n\t\ts += i\n\treturn s\n",
				{ "ASSIGN", "ASSIGN", "ITERATE_BEGIN", "JUMP", "ITERATE", "OPERATOR", "ASSIGN", "ASSIGN_NULL", "JUMP", "RETURN", "END" } },
		{ "typed loop", "func f(n: int) -> int:\n\tvar s: int = 0\n\tfor i in n:\n\t\ts += i\n\treturn s\n",
				{ "ASSIGN", "ASSIGN", "ITERATE_BEGIN_INT", "JUMP", "ITERATE_INT", "OPERATOR_VALIDATED", "ASSIGN", "JUMP", "RETURN", "END" } },
		{ "typed vector member", "func f(v: Vector2) -> float:\n\treturn v.x\n", { "GET_NAMED_VALIDATED", "RETURN", "END" } },
		{ "typed array element", "func f(a: Array[int]) -> int:\n\treturn a[0]\n", { "GET_INDEXED_VALIDATED", "RETURN", "END" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(opcodes_of_function(c.source, "f"), c.opcodes);
	}
}

} // namespace
