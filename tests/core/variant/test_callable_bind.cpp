#include "core/variant/callable_bind.h"

#include "tests/core/variant/callable_test_support.h"
#include "tests/report_capture.h"

#include <functional>

// One shape of nesting around a recorder C, called with some arguments: what reaches C, or the
// refusal, and the counts the outermost wrapper reports.
struct BindTestNestingCase {
	const char *name;
	std::function<Callable(const Callable &)> wrap;
	std::vector<int64_t> arguments;
	bool refused;
	std::vector<int64_t> received; // When not refused.
	int expected;                  // The expected count of the refusal.
	std::vector<int64_t> bound;
	int unbound;
};

TEST(CallableBind, NestedBindsAndUnbindsShapeTheArgumentList) {
	const BindTestNestingCase cases[] = {
		{ "bind of (1) around bind of (2): the outer values come first", [](const Callable &c) { return c.bind(2).bind(1); }, { 0 }, false, { 0, 1, 2 }, 0, { 1, 2 }, 0 },
		{ "bind of nothing passes the arguments", [](const Callable &c) { return c.bindp(nullptr, 0); }, { 4 }, false, { 4 }, 0, {}, 0 },
		{ "unbind of 2 with one argument refuses", [](const Callable &c) { return c.unbind(2); }, { 9 }, true, {}, 2, {}, 2 },
		{ "unbind of 1 drops the last argument", [](const Callable &c) { return c.unbind(1); }, { 8, 9 }, false, { 8 }, 0, {}, 1 },
		{ "bind of (5) around unbind of 1: the value is dropped again", [](const Callable &c) { return c.unbind(1).bind(5); }, { 3 }, false, { 3 }, 0, {}, 0 },
		{ "unbind of 1 around bind of (7): the caller's last is dropped", [](const Callable &c) { return c.bind(7).unbind(1); }, { 3, 4 }, false, { 3, 7 }, 0, { 7 }, 1 },
		{ "bind of (1, 2) around unbind of 1 keeps the first value", [](const Callable &c) { return c.unbind(1).bind(1, 2); }, { 0 }, false, { 0, 1 }, 0, { 1 }, 0 },
		{ "bind of (6) around unbind of 3 leaves two unbound", [](const Callable &c) { return c.unbind(3).bind(6); }, { 1, 2, 3 }, false, { 1 }, 0, {}, 2 },
		{ "unbind inside a bind refuses with its own count", [](const Callable &c) { return c.unbind(4).bind(1); }, { 0, 0 }, true, {}, 4, {}, 3 },
		{ "three binds around bound values of the inner chain", [](const Callable &c) { return c.bind(3).bind(2).bind(1); }, {}, false, { 1, 2, 3 }, 0, { 1, 2, 3 }, 0 },
	};

	for (const BindTestNestingCase &test : cases) {
		SCOPED_TRACE(test.name);
		CallableTestRecorder::Log log;
		const Callable c = callable_test_recorder(&log, 1);
		const Callable wrapped = test.wrap(c);

		CallableTestArgs args(test.arguments);
		Variant ret = Variant(-5);
		Callable::CallError error;
		error.argument = 77;
		wrapped.callp(args.ptr(), args.size(), ret, error);

		if (test.refused) {
			EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
			EXPECT_EQ(error.expected, test.expected);
			EXPECT_EQ(error.argument, 77);         // Left as it was.
			EXPECT_EQ(callable_test_int(ret), -5); // Left as it was.
			EXPECT_TRUE(log.calls.empty());
		} else {
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
			ASSERT_EQ(log.calls.size(), 1u);
			EXPECT_EQ(callable_test_ints(log.calls[0]), test.received);
		}

		Vector<Variant> bound;
		wrapped.get_bound_arguments_ref(bound);
		EXPECT_EQ(callable_test_ints(bound), test.bound);
		EXPECT_EQ(wrapped.get_bound_arguments_count(), int(test.bound.size()));
		EXPECT_EQ(wrapped.get_unbound_arguments_count(), test.unbound);
	}
}

TEST(CallableBind, WrappersShowTheIdentityOfWhatTheyWrap) {
	CallableTestRecorder::Log log;
	CallableTestRecorder *record = nullptr;
	const Callable c = callable_test_recorder(&log, 42, &record);
	record->object = ObjectID(uint64_t(12345));
	const Callable wrapped = c.bind(1).unbind(2).bind(3, 4);

	EXPECT_EQ(wrapped.hash(), c.hash());
	EXPECT_EQ(String(wrapped), "Recorder42");
	EXPECT_EQ(wrapped.get_method(), StringName("recorded"));
	EXPECT_EQ(wrapped.get_object_id(), ObjectID(uint64_t(12345)));
	EXPECT_TRUE(*wrapped.get_base_comparator() == c);

	EXPECT_TRUE(wrapped.is_valid());
	record->valid = false;
	EXPECT_FALSE(wrapped.is_valid());

	// A wrapper around a target that is not valid refuses the call before reaching it.
	Variant ret = Variant(1);
	Callable::CallError error;
	wrapped.callp(nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	EXPECT_TRUE(log.calls.empty());
}

TEST(CallableBind, AnInnerLevelRefusesWhenItsTargetIsNotValid) {
	// Called on the record directly, the outer level does not look at validity; the next level is
	// reached through its callable, which does.
	CallableTestRecorder::Log log;
	CallableTestRecorder *record = nullptr;
	const Callable c = callable_test_recorder(&log, 1, &record);
	record->valid = false;
	const Callable wrapped = c.bind(1).bind(2);

	Variant ret;
	Callable::CallError error;
	wrapped.get_custom()->call(nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_TRUE(log.calls.empty());
}

TEST(CallableBind, ArgumentCountCountsWhatTheCallerStillGives) {
	CallableTestRecorder::Log log;
	CallableTestRecorder *record = nullptr;
	const Callable c = callable_test_recorder(&log, 1, &record);
	record->argument_count = 1;

	struct {
		const char *name;
		Callable callable;
		int count;
	} cases[] = {
		{ "three values bound to a one-argument target: not clamped", c.bind(1, 2, 3), -2 },
		{ "two unbound", c.unbind(2), 3 },
		{ "bind around unbind", c.unbind(2).bind(9), 2 },
	};
	for (auto &test : cases) {
		SCOPED_TRACE(test.name);
		bool valid = false;
		EXPECT_EQ(test.callable.get_argument_count(&valid), test.count);
		EXPECT_TRUE(valid);
	}

	record->argument_count = -1;
	bool valid = true;
	EXPECT_EQ(c.bind(1, 2, 3).get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
}

TEST(CallableBind, EqualityIgnoresBoundValuesButNotTheirCountOrTheWrapperKind) {
	CallableTestRecorder::Log log;
	const Callable c = callable_test_recorder(&log, 1);
	const Callable other = callable_test_recorder(&log, 2);

	struct {
		const char *name;
		Callable a;
		Callable b;
		bool equal;
	} cases[] = {
		{ "binds of different values, same count", c.bind(1), c.bind(2), true },
		{ "binds of different counts", c.bind(1), c.bind(1, 2), false },
		{ "bind and unbind", c.bind(1), c.unbind(1), false },
		{ "unbinds of one count", c.unbind(2), c.unbind(2), true },
		{ "unbinds of different counts", c.unbind(1), c.unbind(2), false },
		{ "binds of different targets", c.bind(1), other.bind(1), false },
		{ "nested binds, values differ", c.bind(1).bind(2), c.bind(3).bind(4), true },
		{ "nested binds, inner counts differ", c.bind(1).bind(2), c.bind(3, 4).bind(5), false },
		{ "a bind is not what it wraps", c.bind(1), c, false },
		{ "binds of nothing around standard callables", Callable(ObjectID(uint64_t(5)), "m").bindp(nullptr, 0), Callable(ObjectID(uint64_t(5)), "m").bindp(nullptr, 0), true },
	};
	for (auto &test : cases) {
		SCOPED_TRACE(test.name);
		EXPECT_EQ(test.a == test.b, test.equal);
		EXPECT_EQ(test.b == test.a, test.equal);
		EXPECT_EQ(test.a != test.b, !test.equal);
		if (test.equal) {
			EXPECT_EQ(test.a.hash(), test.b.hash());
			EXPECT_FALSE(test.a < test.b);
			EXPECT_FALSE(test.b < test.a);
		}
	}
}

TEST(CallableBind, OrderingDecidesByTheWrappedCallableThenByCount) {
	CallableTestRecorder::Log log;
	const Callable low = callable_test_recorder(&log, 1);
	const Callable high = callable_test_recorder(&log, 2);

	struct {
		const char *name;
		Callable less;
		Callable greater;
	} cases[] = {
		{ "target first, whatever the count", low.bind(1, 2, 3), high.bind(1) },
		{ "then fewer values", low.bind(1), low.bind(1, 2) },
		{ "unbinds: fewer dropped first", low.unbind(1), low.unbind(3) },
		{ "nested: the inner difference outweighs the outer", low.bind(1).bind(1, 2, 3), low.bind(1, 2).bind(1) },
		{ "nested: equal inside, the outer count decides", low.bind(1).bind(1), low.bind(2).bind(1, 2) },
		{ "nested: the innermost target decides", low.bind(1, 2).bind(1, 2), high.bind(1).bind(1) },
	};
	for (auto &test : cases) {
		SCOPED_TRACE(test.name);
		EXPECT_TRUE(test.less < test.greater);
		EXPECT_FALSE(test.greater < test.less);
	}
}

TEST(CallableBind, BindsAroundAStandardCallableReachTheObject) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	const Callable method(target, "poke");
	const Callable bound = method.bind(7);
	EXPECT_EQ(String(bound), "CallableTestTarget::poke");

	// Remote calls go the same way, ending in the target's "rpc_id".
	CallableTestArgs args({ 2 });
	Callable::CallError error;
	target->result = Variant(int64_t(OK));
	EXPECT_EQ(bound.rpcp(3, args.ptr(), args.size(), error), OK);
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0].method, "rpc_id");
	ASSERT_EQ(target->calls[0].arguments.size(), 4u);
	EXPECT_EQ(callable_test_int(target->calls[0].arguments[0]), 3);
	EXPECT_EQ(target->calls[0].arguments[1].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(callable_test_int(target->calls[0].arguments[2]), 2);
	EXPECT_EQ(callable_test_int(target->calls[0].arguments[3]), 7);

	// An unbind refuses a remote call that is short of arguments.
	error = Callable::CallError();
	EXPECT_EQ(method.unbind(2).rpcp(3, args.ptr(), args.size(), error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	EXPECT_EQ(target->calls.size(), 1u);

	// Once the object is gone, the wrapper is no more valid than the callable it wraps.
	memdelete(target);
	EXPECT_FALSE(bound.is_valid());
	EXPECT_EQ(String(bound), "null::poke");
	Variant ret = Variant(1);
	error = Callable::CallError();
	bound.callp(nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
}

TEST(CallableBind, LongChainsAreCalledComparedAndFreedWithoutDeepRecursion) {
	// Deep enough that one stack frame (and one growing argument array) per level would overflow.
	constexpr int LEVELS = 200000;
	CallableTestRecorder::Log log;
	const Callable c = callable_test_recorder(&log, 1);

	Callable a = c;
	Callable b = c;
	for (int i = 0; i < LEVELS; i++) {
		a = a.bind(i);
		b = b.bind(-i);
	}
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a < b);
	EXPECT_EQ(a.hash(), c.hash());
	EXPECT_EQ(String(a), "Recorder1");
	EXPECT_EQ(a.get_bound_arguments_count(), LEVELS);

	Variant ret;
	Callable::CallError error;
	a.callp(nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(log.calls.size(), 1u);
	ASSERT_EQ(log.calls[0].size(), size_t(LEVELS));
	// The outermost bind's value comes first.
	EXPECT_EQ(callable_test_int(log.calls[0].front()), LEVELS - 1);
	EXPECT_EQ(callable_test_int(log.calls[0].back()), 0);

	Callable dropped = c;
	for (int i = 0; i < LEVELS; i++) {
		dropped = dropped.unbind(1);
	}
	EXPECT_EQ(dropped.get_unbound_arguments_count(), LEVELS);
	b = Callable();
	a = Callable();
	dropped = Callable();
	EXPECT_EQ(log.destroyed, 0); // c still holds the recorder.
}

TEST(CallableBind, FreeingAWrapperKeepsLevelsOthersStillHold) {
	CallableTestRecorder::Log log;
	Callable c = callable_test_recorder(&log, 1);
	Callable middle = c.bind(1);
	Callable outer = middle.bind(2);
	c = Callable();
	outer = Callable();
	// The middle level was held elsewhere, so it and the recorder survive.
	EXPECT_EQ(log.destroyed, 0);
	CallableTestArgs args({ 0 });
	Variant ret;
	Callable::CallError error;
	middle.callp(args.ptr(), args.size(), ret, error);
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(callable_test_ints(log.calls[0]), (std::vector<int64_t> { 0, 1 }));
	middle = Callable();
	EXPECT_EQ(log.destroyed, 1);
}
