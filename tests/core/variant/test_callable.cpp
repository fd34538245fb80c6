#include "core/variant/callable.h"

#include "core/object/class_db.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "tests/core/object/object_test_support.h"
#include "tests/core/variant/callable_test_support.h"
#include "tests/report_capture.h"

#include <functional>

// A custom callable that keeps the base behaviour of every optional operation.
class CallableTestPlain : public CallableCustom {
public:
	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "Plain"; }
	CompareEqualFunc get_compare_equal_func() const override { return &compare_equal; }
	CompareLessFunc get_compare_less_func() const override { return &compare_less; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

TEST(Callable, FormsTextAndValidity) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	CallableTestTarget *freed = memnew(CallableTestTarget);
	const ObjectID freed_id = freed->get_instance_id();
	memdelete(freed);
	CallableTestRecorder::Log log;

	struct {
		const char *name;
		Callable callable;
		bool is_null;
		bool is_custom;
		const char *text;
		bool check_valid;
		bool valid;
	} cases[] = {
		{ "null", Callable(), true, false, "null::null", true, false },
		{ "standard on a live object", Callable(target, "poke"), false, false, "CallableTestTarget::poke", false, false },
		{ "standard on a freed object", Callable(freed_id, "poke"), false, false, "null::poke", true, false },
		{ "standard on id 0", Callable(ObjectID(), "poke"), false, false, "null::poke", true, false },
		{ "custom", callable_test_recorder(&log, 3), false, true, "Recorder3", true, true },
	};
	for (auto &test : cases) {
		SCOPED_TRACE(test.name);
		EXPECT_EQ(test.callable.is_null(), test.is_null);
		EXPECT_EQ(test.callable.is_custom(), test.is_custom);
		EXPECT_EQ(test.callable.is_standard(), !test.is_null && !test.is_custom);
		EXPECT_EQ(String(test.callable), test.text);
		if (test.check_valid) {
			EXPECT_EQ(test.callable.is_valid(), test.valid);
		}
	}
	EXPECT_EQ(Callable(target, "poke").get_object(), target);
	EXPECT_EQ(Callable(freed_id, "poke").get_object(), nullptr);
	memdelete(target);
}

TEST(Callable, RefusedConstructionsStayNull) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	struct {
		const char *name;
		std::function<Callable()> make;
		const char *message;
	} cases[] = {
		{ "empty method on an object", [&]() { return Callable(target, StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
		{ "empty method on an id", [&]() { return Callable(target->get_instance_id(), StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
		{ "null object, the method is checked first", [&]() { return Callable((const Object *)nullptr, StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
		{ "null object", [&]() { return Callable((const Object *)nullptr, "poke"); }, "Object argument to Callable constructor must be non-null." },
	};
	for (auto &test : cases) {
		SCOPED_TRACE(test.name);
		ReportCapture capture;
		const Callable made = test.make();
		EXPECT_TRUE(made.is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "Callable");
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, test.message);
	}
	memdelete(target);
}

TEST(Callable, NullCallableHashesTheEmptyNameWithIdZero) {
	uint32_t expected = hash_murmur3_one_32(0, StringName::get_empty_hash());
	expected = hash_fmix32(hash_murmur3_one_32(0, expected));
	EXPECT_EQ(Callable().hash(), expected);
	EXPECT_TRUE(Callable() == Callable());
	EXPECT_FALSE(Callable() < Callable());

	// The id goes in as two 32-bit blocks, low half first.
	const uint64_t id = 0x0123456789ABCDEFull;
	const StringName name("poke");
	uint32_t standard = hash_murmur3_one_32(0x89ABCDEFu, name.hash());
	standard = hash_fmix32(hash_murmur3_one_32(0x01234567u, standard));
	EXPECT_EQ(Callable(ObjectID(id), name).hash(), standard);
}

TEST(Callable, CallsWithoutAReachableTargetReportInstanceIsNull) {
	CallableTestTarget *freed = memnew(CallableTestTarget);
	const ObjectID freed_id = freed->get_instance_id();
	memdelete(freed);
	CallableTestRecorder::Log log;
	CallableTestRecorder *record = nullptr;
	const Callable invalid_custom = callable_test_recorder(&log, 1, &record);
	record->valid = false;

	struct {
		const char *name;
		Callable callable;
	} cases[] = {
		{ "null", Callable() },
		{ "freed object", Callable(freed_id, "poke") },
		{ "id 0", Callable(ObjectID(), "poke") },
		{ "custom that is not valid", invalid_custom },
	};
	for (auto &test : cases) {
		SCOPED_TRACE(test.name);
		CallableTestArgs args({ 1, 2 });
		Variant ret = Variant(99);
		Callable::CallError error;
		// Every field is written, whatever it held before.
		error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		error.argument = 3;
		error.expected = 4;
		test.callable.callp(args.ptr(), args.size(), ret, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
		EXPECT_EQ(error.argument, 0);
		EXPECT_EQ(error.expected, 0);
		EXPECT_EQ(ret.get_type(), Variant::NIL);
	}
	EXPECT_TRUE(log.calls.empty());
}

TEST(Callable, StandardCallsReachTheObjectWithTheirArguments) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	target->result = Variant(5);
	target->answer = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	const Callable method(target, "poke");

	CallableTestArgs args({ 1, 2, 3 });
	Variant ret;
	Callable::CallError error;
	method.callp(args.ptr(), args.size(), ret, error);
	// The object's own answer passes through unchanged.
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(callable_test_int(ret), 5);
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0].method, "poke");
	EXPECT_EQ(callable_test_ints(target->calls[0].arguments), (std::vector<int64_t> { 1, 2, 3 }));

	// No arguments may come as a null list.
	method.callp(nullptr, 0, ret, error);
	ASSERT_EQ(target->calls.size(), 2u);
	EXPECT_TRUE(target->calls[1].arguments.empty());
	memdelete(target);
}

TEST(Callable, CustomRecordsAreSharedAndFreedWithTheLastHolder) {
	CallableTestRecorder::Log log;
	CallableTestRecorder *record = nullptr;
	Callable first = callable_test_recorder(&log, 1, &record);
	EXPECT_EQ(record->get_reference_count(), 1u);
	{
		Callable copy = first;
		EXPECT_EQ(record->get_reference_count(), 2u);
		Callable assigned;
		assigned = copy;
		EXPECT_EQ(record->get_reference_count(), 3u);
		// Assigning the same record, itself included, changes nothing.
		assigned = first;
		copy = copy;
		EXPECT_EQ(record->get_reference_count(), 3u);
		EXPECT_TRUE(copy == first);
	}
	EXPECT_EQ(record->get_reference_count(), 1u);
	EXPECT_EQ(log.destroyed, 0);

	// Overwriting with a standard callable lets the record go.
	first = Callable(ObjectID(), "poke");
	EXPECT_EQ(log.destroyed, 1);
	EXPECT_TRUE(first.is_standard());
}

TEST(Callable, AssignmentTakesTheNewValueBeforeReleasingTheOld) {
	// The only holder of the inner recorder is the wrapper being overwritten.
	CallableTestRecorder::Log log;
	Callable outer = callable_test_recorder(&log, 1).bind(5);
	const Callable *inner = outer.get_base_comparator();
	outer = *inner;
	EXPECT_EQ(String(outer), "Recorder1");
	EXPECT_EQ(log.destroyed, 0);
	Variant ret;
	Callable::CallError error;
	outer.callp(nullptr, 0, ret, error);
	EXPECT_EQ(log.calls.size(), 1u);
	outer = Callable();
	EXPECT_EQ(log.destroyed, 1);
}

TEST(Callable, ARecordCanBeWrappedOnlyOnce) {
	CallableTestRecorder::Log log;
	CallableTestRecorder *record = memnew(CallableTestRecorder(&log, 1));
	const Callable first(record);
	ReportCapture capture;
	const Callable second(record);
	EXPECT_TRUE(second.is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[0].message, "Callable custom is already referenced.");
	EXPECT_EQ(record->get_reference_count(), 1u);

	Variant ret;
	Callable::CallError error;
	first.callp(nullptr, 0, ret, error);
	EXPECT_EQ(log.calls.size(), 1u);
}

TEST(Callable, EqualityAndOrderingAcrossForms) {
	CallableTestTarget *a = memnew(CallableTestTarget);
	CallableTestTarget *b = memnew(CallableTestTarget);
	CallableTestRecorder::Log log;
	const Callable plain(memnew(CallableTestPlain));

	EXPECT_TRUE(Callable(a, "poke") == Callable(a->get_instance_id(), "poke"));
	EXPECT_EQ(Callable(a, "poke").hash(), Callable(a->get_instance_id(), "poke").hash());
	EXPECT_FALSE(Callable(a, "poke") == Callable(a, "prod"));
	EXPECT_FALSE(Callable(a, "poke") == Callable(b, "poke"));

	struct {
		const char *name;
		Callable less;
		Callable greater;
	} cases[] = {
		{ "standard callables order by id", Callable(a, "zzz"), Callable(b, "aaa") },
		{ "null before standard with a non-zero id", Callable(), Callable(a, "poke") },
		{ "standard before custom", Callable(b, "poke"), callable_test_recorder(&log, 1) },
		{ "null before custom", Callable(), callable_test_recorder(&log, 1) },
		{ "custom of one class by its own order", callable_test_recorder(&log, 1), callable_test_recorder(&log, 2) },
	};
	for (auto &test : cases) {
		SCOPED_TRACE(test.name);
		EXPECT_TRUE(test.less < test.greater);
		EXPECT_FALSE(test.greater < test.less);
	}

	// Same id, different names: a strict order by the interned records, one way only.
	const Callable poke(a, "poke");
	const Callable prod(a, "prod");
	EXPECT_NE(poke < prod, prod < poke);

	// Custom records of one class compare through its functions; of different classes never equal,
	// and ordered one way only.
	EXPECT_TRUE(callable_test_recorder(&log, 4) == callable_test_recorder(&log, 4));
	EXPECT_EQ(callable_test_recorder(&log, 4).hash(), callable_test_recorder(&log, 4).hash());
	EXPECT_FALSE(callable_test_recorder(&log, 4) == plain);
	const Callable recorder = callable_test_recorder(&log, 4);
	EXPECT_NE(recorder < plain, plain < recorder);
	EXPECT_FALSE(plain < plain);

	memdelete(a);
	memdelete(b);
}

TEST(Callable, BindingEdgeCases) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	const Callable method(target, "poke");

	// Binding an empty array makes no wrapper.
	const Callable unchanged = Callable(method).bindv(Array());
	EXPECT_FALSE(unchanged.is_custom());
	EXPECT_TRUE(unchanged == method);

	// Binding no values through the pointer form still wraps.
	const Callable wrapped = method.bindp(nullptr, 0);
	EXPECT_TRUE(wrapped.is_custom());
	EXPECT_FALSE(wrapped == method);

	for (int count : { 0, -1 }) {
		SCOPED_TRACE(count);
		ReportCapture capture;
		const Callable copy = method.unbind(count);
		EXPECT_TRUE(copy == method);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "unbind");
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_argcount <= 0\" is true. Returning: Callable(*this)");
		EXPECT_EQ(capture.reports[0].message, "Amount of unbind() arguments must be 1 or greater.");
	}
	memdelete(target);
}

TEST(Callable, QueriesThatOnlyCustomCallablesAnswer) {
	ReportCapture capture;
	EXPECT_EQ(Callable().get_custom(), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_custom()\" is true. Returning: nullptr");
	EXPECT_EQ(capture.reports[0].message, "Can't get custom on non-CallableCustom \"null::null\".");

	// A record without its own method name reports when asked for one.
	capture.clear();
	const Callable plain(memnew(CallableTestPlain));
	EXPECT_EQ(plain.get_method(), StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "get_method");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: StringName()");
	EXPECT_EQ(capture.reports[0].message, "Can't get method on CallableCustom \"Plain\".");

	// The base behaviour of the optional operations.
	bool valid = true;
	EXPECT_EQ(plain.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(plain.get_argument_count(), 0);
	EXPECT_FALSE(plain.is_valid()); // No object to find.
	EXPECT_EQ(plain.get_base_comparator(), &plain);
	Callable::CallError error;
	error.argument = 5;
	EXPECT_EQ(plain.rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(error.argument, 0);
	Vector<Variant> bound;
	bound.push_back(Variant(1));
	Callable().get_bound_arguments_ref(bound);
	EXPECT_TRUE(bound.is_empty());
	EXPECT_EQ(Callable().get_bound_arguments_count(), 0);
	EXPECT_EQ(Callable().get_unbound_arguments_count(), 0);

	valid = true;
	EXPECT_EQ(Callable().get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
}

TEST(Callable, RemoteCallsGoThroughRpcIdAndReportItsErrorOnly) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	target->result = Variant(int64_t(ERR_CANT_CONNECT));
	// The inner call's own failure is not passed on.
	target->answer = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	const Callable method(target, "poke");

	CallableTestArgs args({ 8 });
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	EXPECT_EQ(method.rpcp(4, args.ptr(), args.size(), error), ERR_CANT_CONNECT);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0].method, "rpc_id");
	ASSERT_EQ(target->calls[0].arguments.size(), 3u);
	EXPECT_EQ(callable_test_int(target->calls[0].arguments[0]), 4);
	EXPECT_EQ(*VariantInternal::get_string_name(&target->calls[0].arguments[1]), StringName("poke"));
	EXPECT_EQ(callable_test_int(target->calls[0].arguments[2]), 8);

	const ObjectID id = target->get_instance_id();
	memdelete(target);
	for (const Callable &gone : { Callable(id, "poke"), Callable() }) {
		error = Callable::CallError();
		EXPECT_EQ(gone.rpcp(4, args.ptr(), args.size(), error), ERR_UNCONFIGURED);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	}
}

TEST(Signal, ConstructionTextAndOrdering) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	{
		ReportCapture capture;
		const Signal empty((const Object *)nullptr, "fired");
		EXPECT_TRUE(empty.is_null());
		EXPECT_EQ(empty.get_name(), StringName());
		EXPECT_EQ(String(empty), "null::[signal]");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "Signal");
		EXPECT_EQ(capture.reports[0].error, "Parameter \"p_object\" is null.");
		EXPECT_EQ(capture.reports[0].message, "Object argument to Signal constructor must be non-null.");
	}

	const Signal fired(target, "fired");
	EXPECT_EQ(fired.get_object(), target);
	EXPECT_EQ(String(fired), "CallableTestTarget::[signal]fired");
	EXPECT_TRUE(fired == Signal(target->get_instance_id(), "fired"));
	EXPECT_FALSE(fired == Signal(target->get_instance_id(), "other"));

	const Signal low(ObjectID(uint64_t(1)), "zzz");
	const Signal high(ObjectID(uint64_t(2)), "aaa");
	EXPECT_TRUE(low < high);
	EXPECT_FALSE(high < low);

	const ObjectID id = target->get_instance_id();
	memdelete(target);
	EXPECT_EQ(String(Signal(id, "fired")), "null::[signal]fired");
}

TEST(Callable, CallvPassesTheArrayElements) {
	CallableTestRecorder::Log log;
	const Callable c = callable_test_recorder(&log, 1);
	Array arguments;
	arguments.push_back(3);
	arguments.push_back(4);
	c.callv(arguments);
	c.callv(Array());
	ASSERT_EQ(log.calls.size(), 2u);
	EXPECT_EQ(callable_test_ints(log.calls[0]), (std::vector<int64_t> { 3, 4 }));
	EXPECT_TRUE(log.calls[1].empty());

	// Bound values come back as an array in the order the target receives them.
	Callable target = c;
	const Array bound = target.bindv(arguments).bind(2).get_bound_arguments();
	ASSERT_EQ(bound.size(), 3);
	EXPECT_EQ(callable_test_int(bound[0]), 2);
	EXPECT_EQ(callable_test_int(bound[1]), 3);
	EXPECT_EQ(callable_test_int(bound[2]), 4);
}

// A read-only array hands out its elements through one scratch value; each argument must still be
// its own element, on the stack list and past it, and the array must stay as it was.
TEST(Callable, CallvAndBindvTakeEachElementOfAReadOnlyArray) {
	for (const int count : { 3, 70 }) {
		SCOPED_TRACE(count);
		std::vector<int64_t> expected;
		Array arguments;
		for (int i = 0; i < count; i++) {
			expected.push_back(i * 10 + 1);
			arguments.push_back(i * 10 + 1);
		}
		arguments.make_read_only();

		CallableTestRecorder::Log log;
		Callable c = callable_test_recorder(&log, 1);
		c.callv(arguments);
		const Callable bound = c.bindv(arguments);
		bound.call();
		ASSERT_EQ(log.calls.size(), 2u);
		EXPECT_EQ(callable_test_ints(log.calls[0]), expected);
		EXPECT_EQ(callable_test_ints(log.calls[1]), expected);

		Vector<Variant> stored;
		bound.get_bound_arguments_ref(stored);
		EXPECT_EQ(callable_test_ints(stored), expected);

		EXPECT_TRUE(arguments.is_read_only());
		ASSERT_EQ(arguments.size(), count);
		for (int i = 0; i < count; i++) {
			EXPECT_EQ(callable_test_int(arguments[i]), expected[i]);
		}
	}
}

TEST(Callable, CreateFromAValue) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	const Variant object_value(target);
	const ObjectID id = target->get_instance_id();

	const Callable from_object = Callable::create(object_value, "poke");
	EXPECT_TRUE(from_object.is_standard());
	EXPECT_EQ(from_object.get_object_id(), id);

	// Without an object: a standard callable on id 0, not null but never valid, and no report.
	ReportCapture capture;
	const Callable from_nil = Callable::create(Variant(), "poke");
	EXPECT_TRUE(from_nil.is_standard());
	EXPECT_FALSE(from_nil.is_null());
	EXPECT_FALSE(from_nil.is_valid());
	EXPECT_EQ(from_nil.get_object_id(), ObjectID());
	EXPECT_EQ(capture.count(), 0u);

	const Callable unnamed = Callable::create(object_value, StringName());
	EXPECT_TRUE(unnamed.is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "create");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_method == StringName()\" is true. Returning: Callable()");
	EXPECT_EQ(capture.reports[0].message, "Method argument to Callable::create method must be a non-empty string.");

	// The stored id stays after the object is freed.
	memdelete(target);
	EXPECT_EQ(Callable::create(object_value, "poke").get_object_id(), id);
}

TEST(CallableComparator, TheTruthOfTheResultDecides) {
	CallableTestRecorder::Log log;
	CallableTestRecorder *record = nullptr;
	const Callable c = callable_test_recorder(&log, 1, &record);
	const CallableComparator comparator { c };
	const Variant left(1);
	const Variant right(2);

	struct {
		const char *name;
		Variant result;
		bool less;
	} cases[] = {
		{ "integer 1", Variant(1), true },
		{ "integer 0", Variant(0), false },
		{ "nil", Variant(), false },
		{ "true", Variant(true), true },
	};
	for (auto &test : cases) {
		SCOPED_TRACE(test.name);
		record->result = test.result;
		EXPECT_EQ(comparator(left, right), test.less);
	}
	ASSERT_FALSE(log.calls.empty());
	EXPECT_EQ(callable_test_ints(log.calls.back()), (std::vector<int64_t> { 1, 2 }));

	// A failed call reports and answers "not less".
	record->valid = false;
	record->result = Variant(1);
	ReportCapture capture;
	EXPECT_FALSE(comparator(left, right));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: false");
	EXPECT_EQ(capture.reports[0].message.rfind("Error calling compare method: ", 0), 0u);
}

// A test script that may declare a global name.
class CallableTestScript : public ObjectTestScript {
	OVCLASS(CallableTestScript, ObjectTestScript);

public:
	StringName global_name;
	StringName get_global_name() const override { return global_name; }
};

TEST(Callable, TextNamesTheScriptAndValidityAsksIt) {
	Ref<CallableTestScript> script;
	script.instantiate();
	script->methods.insert("poke", 2);
	Object *target = memnew(Object);
	target->set_script_instance(script->instance_create(target));
	const Callable poke(target, "poke");
	const Signal fired(target, "fired");

	struct {
		const char *name;
		const char *path;
		const char *global_name;
		const char *callable_text;
		const char *signal_text;
	} cases[] = {
		{ "a resource file", "res://scripts/mover.ov", "", "Object(mover.ov)::poke", "Object(mover.ov)::[signal]fired" },
		{ "a global name, which signals do not show", "res://scripts/mover.ov", "Mover", "Object(Mover)::poke", "Object(mover.ov)::[signal]fired" },
		{ "no resource file", "", "", "Object::poke", "Object::[signal]fired" },
	};
	for (auto &test : cases) {
		SCOPED_TRACE(test.name);
		script->set_path(test.path);
		script->global_name = test.global_name;
		EXPECT_EQ(String(poke), test.callable_text);
		EXPECT_EQ(String(fired), test.signal_text);
	}

	// The method is the script's, so the callable is valid and counts its arguments.
	EXPECT_TRUE(poke.is_valid());
	EXPECT_FALSE(Callable(target, "prod").is_valid());
	bool valid = false;
	EXPECT_EQ(poke.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(poke.bind(7).get_argument_count(&valid), 1);
	EXPECT_TRUE(valid);

	// A bound call reaches the script with the caller's arguments first.
	EXPECT_TRUE(poke.bind(7).is_valid());
	poke.bind(7).call(1);
	ASSERT_EQ(script->calls.size(), 1u);
	EXPECT_EQ(script->calls[0], "poke:1,7");

	memdelete(target);
	EXPECT_FALSE(poke.is_valid());
	valid = true;
	EXPECT_EQ(poke.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
}

TEST(Signal, OperationsOnAFreedObject) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	Signal gone(target, "fired");
	memdelete(target);
	CallableTestRecorder::Log log;
	const Callable c = callable_test_recorder(&log, 1);

	ReportCapture capture;
	// Emitting and listing report nothing.
	EXPECT_EQ(gone.emit(nullptr, 0), ERR_INVALID_DATA);
	EXPECT_EQ(gone.get_connections().size(), 0);
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(gone.connect(c), ERR_UNCONFIGURED);
	gone.disconnect(c);
	EXPECT_FALSE(gone.is_connected(c));
	EXPECT_FALSE(gone.has_connections());
	ASSERT_EQ(capture.count(), 4u);
	const char *functions[] = { "connect", "disconnect", "is_connected", "has_connections" };
	for (size_t i = 0; i < 4; i++) {
		EXPECT_EQ(capture.reports[i].function, functions[i]);
		EXPECT_EQ(capture.reports[i].error, "Parameter \"obj\" is null.");
	}
}
