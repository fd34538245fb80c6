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

// A script, the function "run" of a new instance, and the text of what it returns.
struct RunCase {
	const char *name;
	const char *source;
	const char *expected;
};

void expect_runs(const std::vector<RunCase> &p_cases) {
	for (const RunCase &c : p_cases) {
		SCOPED_TRACE(c.name);
		Error error = FAILED;
		Ref<OVScript> script = compile_script(c.source, &error);
		ASSERT_EQ(error, OK);
		const Variant object = instantiate(script);
		ASSERT_NE(object.get_validated_object(), nullptr);
		EXPECT_EQ(text_of(call(object, "run")), c.expected);
	}
}

TEST_F(OVScriptCompiled, ExpressionsAndStatementsRun) {
	expect_runs({
			{ "arithmetic and precedence", "func run():\n\treturn 2 + 3 * 4 - 10 / 4\n", "12" },
			{ "typed float math", "func run() -> float:\n\tvar x: float = 1.5\n\tx *= 4\n\treturn x\n", "6.0" },
			{ "while with break and continue", "func run():\n\tvar i = 0\n\tvar out = []\n\twhile true:\n\t\ti += 1\n\t\tif i == 2:\n\t\t\tcontinue\n\t\tif i > 4:\n\t\t\tbreak\n\t\tout.append(i)\n\treturn out\n", "[1, 3, 4]" },
			{ "for over a range call", "func run():\n\tvar out = []\n\tfor i in range(10, 0, -3):\n\t\tout.append(i)\n\treturn out\n", "[10, 7, 4, 1]" },
			{ "short-circuit and", "var calls = 0\nfunc side():\n\tcalls += 1\n\treturn true\nfunc run():\n\tvar a = false and side()\n\tvar b = true or side()\n\treturn [a, b, calls]\n", "[false, true, 0]" },
			{ "ternary", "func run():\n\tvar x = 5\n\treturn \"big\" if x > 3 else \"small\"\n", "big" },
			{ "dictionary literals of both key styles", "func run():\n\treturn [{a = 1}, {\"b\": 2}]\n", "[{ &\"a\": 1 }, { \"b\": 2 }]" },
			{ "string building", "func run():\n\tvar s = \"\"\n\tfor c in \"abc\":\n\t\ts += c.to_upper()\n\treturn s\n", "ABC" },
			{ "type test and cast", "func run():\n\tvar v = 3\n\treturn [v is int, v is String, float(v)]\n", "[true, false, 3.0]" },
			{ "default arguments", "func add(a, b = 10, c = 100):\n\treturn a + b + c\nfunc run():\n\treturn [add(1), add(1, 2), add(1, 2, 3)]\n", "[111, 103, 6]" },
			{ "returned members, constants and self stay where they are",
					"var m = [1]\nvar n: int = 5\nconst C = [2]\nfunc get_m():\n\treturn m\nfunc get_typed_m() -> Array:\n\treturn m\nfunc get_n() -> int:\n\treturn n\nfunc get_c():\n\treturn C\nfunc get_self():\n\treturn self\n"
					"func run():\n\treturn [get_m(), get_m(), get_typed_m(), get_typed_m(), m, get_n(), get_n(), n, get_c(), get_c(), get_self() == self, get_self() == self]\n",
					"[[1], [1], [1], [1], [1], 5, 5, 5, [2], [2], true, true]" },
			{ "assignments between inline and owning values",
					"func run():\n\tvar a = 1\n\tvar b = \"s\"\n\tvar out = []\n\ta = b\n\tb = Vector2(1, 2)\n\tout.append([a, b])\n\ta = a\n\tb = [b]\n\ta = 2.5\n\tout.append([a, b])\n\ta = null\n\tb = null\n\tout.append([a, b])\n\treturn out\n",
					"[[\"s\", (1.0, 2.0)], [2.5, [(1.0, 2.0)]], [<null>, <null>]]" },
			{ "returned locals and parameters", "func pass_on(a):\n\tvar b = a\n\treturn b\nfunc twice(a: Array) -> Array:\n\treturn a\nfunc run():\n\tvar x = [3]\n\treturn [pass_on(x), pass_on(x), twice(x), x, pass_on(\"s\")]\n", "[[3], [3], [3], [3], \"s\"]" },
			{ "typed dictionary literals assigned, returned and tested", "var m: Dictionary[String, int] = {}\nfunc g() -> Dictionary[String, int]:\n\treturn {}\nfunc run():\n\tvar d: Dictionary[String, int] = {\"a\": 1}\n\tm[\"b\"] = 2\n\treturn [d, m, g().is_typed(), d is Dictionary[String, int]]\n", "[{ \"a\": 1 }, { \"b\": 2 }, true, true]" },
	});
}

TEST_F(OVScriptCompiled, CallsOnSelfReachTheMostDerivedFunction) {
	const char *classes = "class Base:\n"
						  "\tvar calls = 0\n"
						  "\tfunc name():\n\t\treturn \"base\"\n"
						  "\tfunc describe():\n\t\tcalls += 1\n\t\treturn \"I am \" + name()\n"
						  "\tfunc shared():\n\t\treturn \"shared \" + name()\n"
						  "class Derived extends Base:\n"
						  "\tfunc name():\n\t\treturn \"derived\"\n"
						  "\tfunc describe():\n\t\treturn super() + \"!\"\n";
	const std::string overrides = std::string(classes) + "func run():\n\tvar d = Derived.new()\n\treturn [Base.new().describe(), d.describe(), d.shared(), d.calls]\n";
	const std::string native = std::string(classes) + "func run():\n\treturn [get_class(), is_class(\"RefCounted\"), Derived.new().get_class()]\n";
	const std::string recursion = "func count(n):\n\treturn 0 if n == 0 else 1 + count(n - 1)\nfunc run():\n\treturn count(150)\n";
	expect_runs({
			{ "overrides and super through self", overrides.c_str(), "[\"I am base\", \"I am derived!\", \"shared derived\", 1]" },
			{ "engine methods called on self", native.c_str(), "[\"RefCounted\", true, \"RefCounted\"]" },
			{ "deep self recursion", recursion.c_str(), "150" },
	});
}

// Each call instruction remembers the function it reached last: the answer must follow the class of
// every callee, and a recompilation of the callee's class under a call site that stays.
TEST_F(OVScriptCompiled, CallSitesFollowTheCalleesClassAndItsRecompilation) {
	const char *classes = "class A:\n\tfunc name():\n\t\treturn \"a\"\n"
						  "class B extends A:\n\tfunc name():\n\t\treturn \"b\"\n"
						  "class C extends A:\n\tpass\n";
	const std::string alternating = std::string(classes) + "func run():\n\tvar out = []\n\tfor o in [A.new(), B.new(), C.new(), B.new(), A.new()]:\n\t\tout.append(o.name())\n\treturn out\n";
	const std::string typed = std::string(classes) + "func run():\n\tvar out = []\n\tvar objects: Array[A] = [B.new(), A.new(), C.new()]\n\tfor o in objects:\n\t\tvar t: A = o\n\t\tout.append(t.name())\n\treturn out\n";
	expect_runs({
			{ "one call site over several classes", alternating.c_str(), "[\"a\", \"b\", \"a\", \"b\", \"a\"]" },
			{ "typed call site over several classes", typed.c_str(), "[\"b\", \"a\", \"a\"]" },
	});

	Error error = FAILED;
	Ref<OVScript> callee = compile_script("func value():\n\treturn 1\n", &error);
	ASSERT_EQ(error, OK);
	Ref<OVScript> caller = compile_script("func run(o):\n\treturn o.value()\nfunc run_self():\n\treturn value()\nfunc value():\n\treturn 10\n", &error);
	ASSERT_EQ(error, OK);
	const Variant target = instantiate(callee);
	const Variant runner = instantiate(caller);
	EXPECT_EQ(int64_t(call(runner, "run", { target })), 1);
	EXPECT_EQ(int64_t(call(runner, "run_self")), 10);

	callee->set_source_code("func value():\n\treturn 2\n");
	ASSERT_EQ(callee->reload(true), OK);
	EXPECT_EQ(int64_t(call(runner, "run", { target })), 2);

	// Once the class no longer has the function, the call fails as any call of a missing method does.
	ScriptErrorRecorder recorder;
	callee->set_source_code("func other():\n\treturn 3\n");
	ASSERT_EQ(callee->reload(true), OK);
	EXPECT_EQ(call(runner, "run", { target }).get_type(), Variant::NIL);
	ASSERT_EQ(recorder.script_errors().size(), 1u);
	EXPECT_NE(recorder.script_errors()[0].message.find("value"), std::string::npos) << recorder.script_errors()[0].message;
}

TEST_F(OVScriptCompiled, ScriptsMadeInCodeAreReleasedWithTheirLastReference) {
	const char *sources[] = {
		"func run():\n\treturn 1\n",
		"class Base:\n\tfunc f():\n\t\treturn 1\nclass Derived extends Base:\n\tpass\nfunc run():\n\treturn Derived.new().f()\n",
		"func run():\n\treturn func(): return 2\n",
	};
	for (const char *source : sources) {
		SCOPED_TRACE(source);
		ObjectID id;
		{
			Error error = FAILED;
			Ref<OVScript> script = compile_script(source, &error);
			ASSERT_EQ(error, OK);
			id = script->get_instance_id();
			call(instantiate(script), "run");
			EXPECT_EQ(script->get_reference_count(), 1);
		}
		EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	}
}

TEST_F(OVScriptCompiled, SpentInstructionBudgetEndsEveryFrame) {
	if (!OVScriptFunction::counts_instructions()) {
		GTEST_SKIP() << "only the fuzz build counts instructions";
	}
	ScriptErrorRecorder recorder;
	Error error = FAILED;
	Ref<OVScript> script = compile_script("var after = 0\nfunc spin(forever):\n\twhile forever:\n\t\tpass\nfunc run(forever):\n\tspin(forever)\n\tafter = 1\n\treturn after\n", &error);
	ASSERT_EQ(error, OK);
	const Variant object = instantiate(script);
	OVScriptFunction::set_instruction_budget(1000);
	const Variant result = call(object, "run", { true });
	OVScriptFunction::set_instruction_budget(-1);
	EXPECT_EQ(result.get_type(), Variant::NIL) << "the caller stops too once the budget is gone";
	const std::vector<ScriptErrorRecorder::Report> reports = recorder.script_errors();
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].message.rfind("The instruction budget is spent.", 0), 0u);
	EXPECT_EQ(reports[0].function, "spin");
	EXPECT_EQ(int64_t(call(object, "run", { false })), 1) << "the budget is reset";
}

TEST_F(OVScriptCompiled, EvaluationOrderFollowsTheSource) {
	expect_runs({
			{ "arguments before the base", "var log = []\nfunc a():\n\tlog.append(\"a\")\n\treturn self\nfunc b():\n\tlog.append(\"b\")\n\treturn 1\nfunc f(x):\n\treturn x\nfunc run():\n\ta().f(b())\n\treturn log\n", "[\"b\", \"a\"]" },
			{ "assigned value before the index", "var log = []\nfunc i():\n\tlog.append(\"i\")\n\treturn 0\nfunc v():\n\tlog.append(\"v\")\n\treturn 5\nfunc run():\n\tvar arr = [0]\n\tarr[i()] = v()\n\treturn [log, arr]\n", "[[\"v\", \"i\"], [5]]" },
			{ "write-back of a value-type element", "func run():\n\tvar arr = [Vector2(1, 2)]\n\tarr[0].x = 9\n\treturn arr\n", "[(9.0, 2.0)]" },
	});
}

TEST_F(OVScriptCompiled, InitializersRunTypedDefaultsFirst) {
	expect_runs({
			{ "a member read before its own initializer sees its typed default", "var a = b + 1\nvar b: int = 5\nfunc run():\n\treturn [a, b]\n", "[1, 5]" },
			{ "typed members without initializer", "var n: int\nvar s: String\nvar arr: Array[int]\nvar o: Object\nfunc run():\n\treturn [n, s, arr, o]\n", "[0, \"\", [], <null>]" },
			{ "constructor after the initializers", "var x = 1\nfunc _init():\n\tx += 10\nfunc run():\n\treturn x\n", "11" },
	});
}

TEST_F(OVScriptCompiled, StaticVariablesInitializeBeforeStaticInit) {
	expect_runs({
			{ "static defaults, initializers, then _static_init", "static var n: int\nstatic var log = []\nstatic func _static_init():\n\tlog.append(n)\n\tn = 7\nfunc run():\n\treturn [n, log]\n", "[7, [0]]" },
	});
}

TEST_F(OVScriptCompiled, MatchPatterns) {
	const char *source = "func kind(v):\n"
						 "\tmatch v:\n"
						 "\t\t1, 2:\n"
						 "\t\t\treturn \"small\"\n"
						 "\t\t\"text\":\n"
						 "\t\t\treturn \"text\"\n"
						 "\t\t[1, var second, ..]:\n"
						 "\t\t\treturn \"array \" + str(second)\n"
						 "\t\t{\"k\": var value}:\n"
						 "\t\t\treturn \"dict \" + str(value)\n"
						 "\t\tvar other when other is int and other > 100:\n"
						 "\t\t\treturn \"large\"\n"
						 "\t\t_:\n"
						 "\t\t\treturn \"other\"\n"
						 "func run():\n"
						 "\treturn [kind(2), kind(&\"text\"), kind([1, 7, 8]), kind([1]), kind({\"k\": 3}), kind({\"j\": 3}), kind(500), kind(50)]\n";
	expect_runs({ { "branches in order", source, "[\"small\", \"text\", \"array 7\", \"other\", \"dict 3\", \"other\", \"large\", \"other\"]" } });
}

TEST_F(OVScriptCompiled, LambdasCaptureAndBindSelf) {
	expect_runs({
			{ "captured values come first", "func run():\n\tvar base = 10\n\tvar add = func(x): return base + x\n\treturn add.call(5)\n", "15" },
			{ "a self lambda reads members", "var m = 3\nfunc run():\n\tvar get_m = func(): return m\n\tm = 4\n\treturn get_m.call()\n", "4" },
	});
}

TEST_F(OVScriptCompiled, FailingReloadsReportEachStepOnce) {
	struct Case {
		const char *name;
		const char *source;
		const char *path;
		Error error;
		std::vector<std::string> reports;
		const char *file;
	};
	const Case cases[] = {
		{ "parse error: the first one only", "func f(:\n\tpass\nfunc g(:\n", "res://bad.ov", ERR_PARSE_ERROR, { "Parse Error: " }, "res://bad.ov" },
		{ "analysis: one per error", "func f():\n\treturn undefined_a\nfunc g():\n\treturn undefined_b\n", "res://bad.ov", ERR_PARSE_ERROR, { "Parse Error: ", "Parse Error: " }, "res://bad.ov" },
		{ "built-in script", "func f(:\n", nullptr, ERR_PARSE_ERROR, { "Parse Error: " }, "built-in" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ScriptErrorRecorder recorder;
		Ref<OVScript> script;
		script.instantiate();
		if (c.path != nullptr) {
			script->set_path(c.path);
		}
		script->set_source_code(c.source);
		// A script without a path reports under its internal name unless it has none: an empty path
		// stands for a script built into another resource.
		if (c.path == nullptr) {
			OVScriptTestAccess::clear_path(script);
		}
		EXPECT_EQ(script->reload(), c.error);
		const std::vector<ScriptErrorRecorder::Report> errors = recorder.script_errors();
		ASSERT_EQ(errors.size(), c.reports.size());
		for (size_t i = 0; i < errors.size(); i++) {
			EXPECT_EQ(errors[i].message.rfind(c.reports[i], 0), 0u) << errors[i].message;
			EXPECT_EQ(errors[i].function, "OVScript::reload");
			EXPECT_EQ(errors[i].file, c.file);
		}
		EXPECT_FALSE(script->is_valid());
	}
}

TEST_F(OVScriptCompiled, AwaitSuspendsAndResumesCompiledCode) {
	Error error = FAILED;
	Ref<OVScript> script = compile_script("signal ping(value)\nvar got = []\nfunc wait():\n\tvar v = await ping\n\tgot.append(v)\n\treturn v * 2\nfunc run():\n\treturn got\n", &error);
	ASSERT_EQ(error, OK);
	const Variant object = instantiate(script);
	const Ref<OVScriptFunctionState> state = call(object, "wait");
	ASSERT_TRUE(state.is_valid());
	EXPECT_EQ(text_of(call(object, "run")), "[]");
	Object *owner = object.get_validated_object();
	owner->emit_signal("ping", 21);
	EXPECT_EQ(text_of(call(object, "run")), "[21]");
	EXPECT_FALSE(state->is_valid());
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
