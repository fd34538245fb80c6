// Suspended calls, lambda callables, super calls, the call-depth limit, validated engine calls on
// freed objects and the script instance, on script classes assembled by hand.

#include "ovscript_vm_test_support.h"

#include "core/core_globals.h"
#include "core/object/method_bind.h"
#include "modules/ovscript/ovscript_lambda_callable.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace {

using namespace ovscript_vm_test;

class OVScriptRuntime : public OVScriptVMTest {};

// Records the arguments of every call it receives.
class RecordingCallable : public CallableCustom {
public:
	std::vector<std::vector<Variant>> *calls;

	static bool compare(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	uint32_t hash() const override { return uint32_t(uintptr_t(this)); }
	String get_as_text() const override { return "recorder"; }
	CompareEqualFunc get_compare_equal_func() const override { return compare; }
	CompareLessFunc get_compare_less_func() const override { return compare; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::vector<Variant> arguments;
		for (int i = 0; i < p_argcount; i++) {
			arguments.push_back(*p_arguments[i]);
		}
		calls->push_back(arguments);
		r_call_error.error = Callable::CallError::CALL_OK;
	}
	explicit RecordingCallable(std::vector<std::vector<Variant>> *p_calls) :
			calls(p_calls) {}
};

// waiter(s): r = await s; return r. Owned by p_script.
OVScriptFunction *make_waiter(const Ref<OVScript> &p_script, int p_awaits = 1) {
	FunctionBuilder f("waiter", OVScriptDataType(), p_script.ptr());
	const Address awaited = f.param("s");
	const Address result = f.local("r");
	for (int i = 0; i < p_awaits; i++) {
		f.gen.write_await(result, awaited);
	}
	f.gen.write_return(result);
	f.finish();
	OVScriptTestAccess::add_function(p_script, f.release());
	return p_script->get_member_functions()["waiter"];
}

Object *make_emitter() {
	Object *emitter = memnew(Object);
	emitter->add_user_signal(MethodInfo("ping"));
	return emitter;
}

TEST_F(OVScriptRuntime, AwaitResumesWithTheSignalArguments) {
	Ref<OVScript> script = OVScriptTestAccess::make_script();
	OVScriptFunction *waiter = make_waiter(script);
	Object *emitter = make_emitter();
	const Variant signal = Signal(emitter, "ping");

	struct Case {
		const char *name;
		std::vector<Variant> arguments;
		const char *expected;
	};
	const Case cases[] = {
		{ "no argument", {}, "<null>" },
		{ "one argument", { 5 }, "5" },
		{ "two arguments", { 1, "b" }, "[1, \"b\"]" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Variant *args[1] = { &signal };
		Callable::CallError error;
		const Ref<OVScriptFunctionState> state = waiter->call(nullptr, args, 1, error);
		ASSERT_TRUE(state.is_valid());
		EXPECT_TRUE(state->is_valid());
		std::vector<std::vector<Variant>> completed;
		state->connect("completed", Callable(memnew(RecordingCallable(&completed))));
		std::vector<const Variant *> pointers;
		for (const Variant &argument : c.arguments) {
			pointers.push_back(&argument);
		}
		emitter->emit_signalp("ping", pointers.data(), int(pointers.size()));
		ASSERT_EQ(completed.size(), 1u);
		EXPECT_EQ(text_of(completed[0][0]), c.expected);
		EXPECT_FALSE(state->is_valid());
	}
	memdelete(emitter);
}

TEST_F(OVScriptRuntime, AwaitOnAPlainValueContinuesAtOnce) {
	Ref<OVScript> script = OVScriptTestAccess::make_script();
	OVScriptFunction *waiter = make_waiter(script);
	const Variant value = 42;
	const Variant *args[1] = { &value };
	Callable::CallError error;
	EXPECT_EQ(int64_t(waiter->call(nullptr, args, 1, error)), 42);
}

TEST_F(OVScriptRuntime, ChainOfAwaitsCompletesOnceFromTheFirstState) {
	Ref<OVScript> script = OVScriptTestAccess::make_script();
	OVScriptFunction *waiter = make_waiter(script, 2);
	Object *emitter = make_emitter();
	const Variant signal = Signal(emitter, "ping");
	const Variant *args[1] = { &signal };
	Callable::CallError error;
	const Ref<OVScriptFunctionState> first = waiter->call(nullptr, args, 1, error);
	ASSERT_TRUE(first.is_valid());
	std::vector<std::vector<Variant>> completed;
	first->connect("completed", Callable(memnew(RecordingCallable(&completed))));

	emitter->emit_signal("ping", 1);
	EXPECT_TRUE(completed.empty()) << "the intermediate state does not complete";
	emitter->emit_signal("ping", 2);
	ASSERT_EQ(completed.size(), 1u);
	EXPECT_EQ(int64_t(completed[0][0]), 2);
	memdelete(emitter);
}

TEST_F(OVScriptRuntime, ResumeRunsOnceAndThenReports) {
	Ref<OVScript> script = OVScriptTestAccess::make_script();
	OVScriptFunction *waiter = make_waiter(script);
	Object *emitter = make_emitter();
	const Variant signal = Signal(emitter, "ping");
	const Variant *args[1] = { &signal };
	Callable::CallError error;
	Ref<OVScriptFunctionState> state = waiter->call(nullptr, args, 1, error);
	ASSERT_TRUE(state.is_valid());
	EXPECT_EQ(int64_t(state->resume(7)), 7);
	ScriptErrorRecorder recorder;
	EXPECT_EQ(state->resume(8).get_type(), Variant::NIL);
	EXPECT_EQ(recorder.reports.size(), 1u) << "the second resume reports the missing function";
	// The one-shot connection is still there: the signal finds the state already resumed.
	emitter->emit_signal("ping", 9);
	EXPECT_EQ(recorder.reports.size(), 2u);
	emitter->emit_signal("ping", 10);
	EXPECT_EQ(recorder.reports.size(), 2u) << "the connection is gone after its one call";
	memdelete(emitter);
}

TEST_F(OVScriptRuntime, FreeingTheInstanceCancelsItsSuspendedCalls) {
	Ref<OVScript> script = OVScriptTestAccess::make_script("Object");
	make_waiter(script);
	Object *owner = memnew(Object);
	owner->set_script(script);
	ASSERT_NE(owner->get_script_instance(), nullptr);
	Object *emitter = make_emitter();
	const Variant signal = Signal(emitter, "ping");
	const Variant *args[1] = { &signal };
	Callable::CallError error;
	Ref<OVScriptFunctionState> state = owner->callp("waiter", args, 1, error);
	ASSERT_TRUE(state.is_valid());
	EXPECT_TRUE(state->is_valid(true));
	memdelete(owner);
	EXPECT_FALSE(state->is_valid(true));
	std::vector<std::vector<Variant>> completed;
	state->connect("completed", Callable(memnew(RecordingCallable(&completed))));
	emitter->emit_signal("ping", 1);
	EXPECT_TRUE(completed.empty());
	memdelete(emitter);
}

// lambda(c0, c1, a, b = 0, c = 0) returns c0 * 100 + c1 * 10 + a, made with the captures 1 and 2.
Callable make_lambda(const Ref<OVScript> &p_script, FunctionBuilder &r_outer) {
	FunctionBuilder inner("inner", OVScriptDataType(), p_script.ptr());
	const Address c0 = inner.param("c0");
	const Address c1 = inner.param("c1");
	const Address a = inner.param("a", typed(Variant::INT));
	const Address b = inner.param("b", OVScriptDataType(), true);
	const Address c = inner.param("c", OVScriptDataType(), true);
	inner.gen.start_parameters();
	inner.gen.write_assign_default_parameter(b, inner.constant(0), false);
	inner.gen.write_assign_default_parameter(c, inner.constant(0), false);
	inner.gen.end_parameters();
	const Address sum = inner.temp();
	const Address scaled = inner.temp();
	inner.gen.write_binary_operator(scaled, Variant::OP_MULTIPLY, c0, inner.constant(100));
	inner.gen.write_binary_operator(sum, Variant::OP_ADD, scaled, a);
	inner.gen.write_binary_operator(scaled, Variant::OP_MULTIPLY, c1, inner.constant(10));
	inner.gen.write_binary_operator(sum, Variant::OP_ADD, sum, scaled);
	inner.gen.write_return(sum);
	OVScriptFunction *lambda = inner.finish();
	inner.release();

	const Address result = r_outer.temp();
	Vector<Address> captures;
	captures.push_back(r_outer.constant(1));
	captures.push_back(r_outer.constant(2));
	r_outer.gen.write_lambda(result, lambda, captures, false);
	r_outer.gen.write_return(result);
	r_outer.finish();
	return r_outer.call({});
}

TEST_F(OVScriptRuntime, LambdaPassesCapturesFirstAndRenumbersCallErrors) {
	Ref<OVScript> script = OVScriptTestAccess::make_script();
	FunctionBuilder outer("outer", OVScriptDataType(), script.ptr());
	const Callable lambda = make_lambda(script, outer);
	ASSERT_TRUE(lambda.is_valid());
	EXPECT_EQ(lambda.get_argument_count(), 3);
	EXPECT_EQ(String(lambda.get_method()), "inner");
	EXPECT_EQ(lambda.operator String(), "inner(lambda)");
	EXPECT_EQ(int64_t(lambda.call(5)), 125);

	const Variant arguments[4] = { 1, 2, 3, 4 };
	const Variant *pointers[4] = { &arguments[0], &arguments[1], &arguments[2], &arguments[3] };
	Variant result;
	Callable::CallError error;
	lambda.callp(pointers, 4, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 3);
	const Variant wrong = Array();
	const Variant *wrong_pointers[1] = { &wrong };
	lambda.callp(wrong_pointers, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(error.argument, 0);

	// Two executions of the lambda expression make two callables that are not equal.
	const Callable again = outer.call({});
	EXPECT_FALSE(lambda == again);
}

TEST_F(OVScriptRuntime, ClearingTheScriptCutsItsLambdas) {
	Ref<OVScript> script = OVScriptTestAccess::make_script();
	FunctionBuilder outer("outer", OVScriptDataType(), script.ptr());
	const Callable lambda = make_lambda(script, outer);
	script->clear();
	EXPECT_EQ(lambda.operator String(), "<invalid lambda>");
	EXPECT_FALSE(lambda.is_valid());
	Variant result;
	Callable::CallError error;
	const Variant argument = 1;
	const Variant *pointers[1] = { &argument };
	lambda.callp(pointers, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(OVScriptRuntime, SuperCallsTheBaseOfTheFunctionsOwnClass) {
	// base.f() returns 1; derived.f() returns super.f() + 10; the instance is of a class derived from
	// derived, which adds nothing.
	Ref<OVScript> base = OVScriptTestAccess::make_script("Object");
	{
		FunctionBuilder f("f", OVScriptDataType(), base.ptr());
		f.gen.write_return(f.constant(1));
		f.finish();
		OVScriptTestAccess::add_function(base, f.release());
	}
	Ref<OVScript> derived = OVScriptTestAccess::make_script("Object");
	OVScriptTestAccess::set_base(derived, base);
	{
		FunctionBuilder f("f", OVScriptDataType(), derived.ptr());
		const Address from_base = f.temp();
		f.gen.write_super_call(from_base, "f", Vector<Address>());
		const Address sum = f.temp();
		f.gen.write_binary_operator(sum, Variant::OP_ADD, from_base, f.constant(10));
		f.gen.write_return(sum);
		f.finish();
		OVScriptTestAccess::add_function(derived, f.release());
	}
	Ref<OVScript> leaf = OVScriptTestAccess::make_script("Object");
	OVScriptTestAccess::set_base(leaf, derived);

	Object *owner = memnew(Object);
	owner->set_script(leaf);
	Callable::CallError error;
	EXPECT_EQ(int64_t(owner->callp("f", nullptr, 0, error)), 11);
	memdelete(owner);
}

// rec(n): return 0 if n == 0 else rec(n - 1) + 1, as a method of the instance.
Ref<OVScript> make_recursive_script() {
	Ref<OVScript> script = OVScriptTestAccess::make_script("Object");
	FunctionBuilder f("rec", OVScriptDataType(), script.ptr());
	const Address n = f.param("n", typed(Variant::INT));
	const Address done = f.temp(typed(Variant::BOOL));
	f.gen.write_binary_operator(done, Variant::OP_EQUAL, n, f.constant(0));
	f.gen.write_if(done);
	f.gen.write_return(f.constant(0));
	f.gen.write_endif();
	const Address smaller = f.temp(typed(Variant::INT));
	f.gen.write_binary_operator(smaller, Variant::OP_SUBTRACT, n, f.constant(1));
	const Address inner = f.temp();
	Vector<Address> args;
	args.push_back(smaller);
	f.gen.write_call_self(inner, "rec", args);
	const Address sum = f.temp();
	f.gen.write_binary_operator(sum, Variant::OP_ADD, inner, f.constant(1));
	f.gen.write_return(sum);
	f.finish();
	OVScriptTestAccess::add_function(script, f.release());
	return script;
}

struct RecursionRun {
	Object *owner = nullptr;
	int depth = 0;
	Variant result;
	int stack_overflow_reports = 0;
};

void *run_recursion(void *p_run) {
	RecursionRun *run = static_cast<RecursionRun *>(p_run);
	ScriptErrorRecorder recorder;
	const Variant depth = run->depth;
	const Variant *args[1] = { &depth };
	Callable::CallError error;
	run->result = run->owner->callp("rec", args, 1, error);
	for (const ScriptErrorRecorder::Report &report : recorder.script_errors()) {
		if (report.message.find("Stack overflow") != std::string::npos) {
			run->stack_overflow_reports++;
		}
	}
	return nullptr;
}

TEST_F(OVScriptRuntime, DeepRecursionStopsAtTheDepthLimitWithOneReport) {
	Ref<OVScript> script = make_recursive_script();
	Object *owner = memnew(Object);
	owner->set_script(script);
	// Each caller of the refused call reports its failing addition: the output is kept quiet.
	const bool printed = CoreGlobals::print_error_enabled;
	CoreGlobals::print_error_enabled = false;
	RecursionRun run;
	run.owner = owner;
	run.depth = 3000;
	// A thread with a stack large enough for the limit to come before the machine stack runs out.
	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setstacksize(&attributes, size_t(512) * 1024 * 1024);
	pthread_t thread;
	ASSERT_EQ(pthread_create(&thread, &attributes, &run_recursion, &run), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attributes);
	EXPECT_EQ(run.stack_overflow_reports, 1);
	// The innermost allowed call got Nil back and its callers went on; Nil + 1 is an error that each
	// of them reports, so the result is no number.
	EXPECT_NE(run.result.get_type(), Variant::INT);

	RecursionRun shallow;
	shallow.owner = owner;
	shallow.depth = 100;
	run_recursion(&shallow);
	EXPECT_EQ(int64_t(shallow.result), 100);
	EXPECT_EQ(shallow.stack_overflow_reports, 0);
	CoreGlobals::print_error_enabled = printed;
	memdelete(owner);
}

TEST_F(OVScriptRuntime, ValidatedEngineCallOnAFreedObjectEndsTheFunction) {
	MethodBind *method = ClassDB::get_method("Object", "get_instance_id");
	ASSERT_NE(method, nullptr);
	FunctionBuilder f("f");
	const Address object = f.param("o", OVScriptDataType());
	const Address result = f.temp();
	f.gen.write_call_method_bind_validated(result, object, method, Vector<Address>());
	f.gen.write_return(result);
	f.finish();

	Object *live = memnew(Object);
	EXPECT_EQ(uint64_t(f.call({ live }).operator int64_t()), uint64_t(live->get_instance_id()));
	const Variant stale = live;
	memdelete(live);
	ScriptErrorRecorder recorder;
	EXPECT_EQ(f.call({ stale }).get_type(), Variant::NIL);
	EXPECT_EQ(f.call({ Variant() }).get_type(), Variant::NIL);
	EXPECT_EQ(recorder.script_errors().size(), 2u);
}

TEST_F(OVScriptRuntime, InstanceMembersConvertOrRefuseTypedValues) {
	Ref<OVScript> script = OVScriptTestAccess::make_script("Object");
	OVScriptTestAccess::add_member(script, "count", typed(Variant::INT));
	OVScriptTestAccess::add_member(script, "anything");
	Object *owner = memnew(Object);
	owner->set_script(script);
	ScriptInstance *instance = owner->get_script_instance();
	ASSERT_NE(instance, nullptr);

	EXPECT_TRUE(instance->set("count", 2.5));
	Variant value;
	EXPECT_TRUE(instance->get("count", value));
	EXPECT_EQ(value.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(value), 2);
	EXPECT_FALSE(instance->set("count", Array()));
	EXPECT_TRUE(instance->get("count", value));
	EXPECT_EQ(int64_t(value), 2) << "a refused value leaves the member as it was";
	EXPECT_TRUE(instance->set("anything", "text"));
	EXPECT_FALSE(instance->set("missing", 1));
	EXPECT_FALSE(instance->get("missing", value));

	Callable::CallError error;
	instance->callp("nothing_here", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	memdelete(owner);
}

TEST_F(OVScriptRuntime, NotificationsRunEveryLevelInTheAskedOrder) {
	// Each class's "_notification" appends its tag to the array it is given.
	const auto add_notifier = [](const Ref<OVScript> &p_script, const char *p_tag) {
		FunctionBuilder f("_notification", OVScriptDataType(), p_script.ptr());
		f.param("what");
		Vector<Address> args;
		args.push_back(f.constant(p_tag));
		f.gen.write_call(Address(), Address(Address::MEMBER, 0), "push_back", args);
		f.finish();
		OVScriptTestAccess::add_function(p_script, f.release());
	};
	Ref<OVScript> base = OVScriptTestAccess::make_script("Object");
	OVScriptTestAccess::add_member(base, "log");
	add_notifier(base, "B");
	Ref<OVScript> derived = OVScriptTestAccess::make_script("Object");
	OVScriptTestAccess::set_base(derived, base);
	add_notifier(derived, "D");

	Object *owner = memnew(Object);
	owner->set_script(derived);
	ScriptInstance *instance = owner->get_script_instance();
	ASSERT_NE(instance, nullptr);
	Array log;
	instance->set("log", log);
	instance->notification(1, false);
	instance->notification(1, true);
	EXPECT_EQ(text_of(log), "[\"B\", \"D\", \"D\", \"B\"]");
	memdelete(owner);
}

} // namespace
