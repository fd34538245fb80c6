#include "core/object/object.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// A source with two class signals.
class SignalsTestSource : public Object {
	OVCLASS(SignalsTestSource, Object);

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("fired", PropertyInfo(Variant::INT, "value")));
		ADD_SIGNAL(MethodInfo("other"));
	}
};

class SignalsTestCountedSource : public RefCounted {
	OVCLASS(SignalsTestCountedSource, RefCounted);

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("fired"));
	}
};

struct SignalsTest : public testing::Test {
	std::vector<std::string> log;
	SignalsTestSource *source = nullptr;

	Callable handler(int p_key, std::function<void(const Variant **, int)> p_action = nullptr, Object *p_object = nullptr) {
		return object_test_handler(&log, p_key, p_action, p_object);
	}

	// A plain object with a script that declares the given methods, for method-name callables.
	static Object *scripted_target(Ref<ObjectTestScript> &r_script, std::initializer_list<const char *> p_methods) {
		r_script.instantiate();
		for (const char *method : p_methods) {
			r_script->methods[StringName(method)] = 1;
		}
		Object *target = memnew(Object);
		target->set_script(r_script);
		return target;
	}

	void SetUp() override { source = memnew(SignalsTestSource); }
	void TearDown() override {
		if (source) {
			memdelete(source);
		}
	}
};

// A receiver reached through method pointers and through its bound methods by name. Its callp
// notes every dynamic call before serving it, so tests can tell that emissions go through it.
class SignalsTestReceiver : public Object {
	OVCLASS(SignalsTestReceiver, Object);

public:
	std::vector<std::string> *log = nullptr;

	void on_fired(int64_t p_value) { log->push_back("fired:" + std::to_string(p_value)); }
	void on_pair(int64_t p_a, int64_t p_b) { log->push_back("pair:" + std::to_string(p_a) + "," + std::to_string(p_b)); }

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		log->push_back("callp:" + std::string(String(p_method).utf8().get_data()));
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("on_fired", "value"), &SignalsTestReceiver::on_fired);
		ClassDB::bind_method(D_METHOD("on_pair", "a", "b"), &SignalsTestReceiver::on_pair);
	}
};

std::vector<std::string> *signals_test_static_log = nullptr;

void signals_test_static_fired(int64_t p_value) {
	signals_test_static_log->push_back("static:" + std::to_string(p_value));
}

void signals_test_static_pair(int64_t p_a, int64_t p_b) {
	signals_test_static_log->push_back("static pair");
}

// The kinds of target an emission reaches by its own route: a member through a method pointer, a
// bound method by name, and a function without an object.
struct SignalsTestTargetKind {
	const char *name;
	Callable (*fired)(SignalsTestReceiver *p_receiver);
	Callable (*pair)(SignalsTestReceiver *p_receiver);
	// What the log shows for one emission of "fired" with 7 to the fired callable.
	std::vector<std::string> served;
};

const SignalsTestTargetKind signals_test_target_kinds[] = {
	{ "method pointer",
			[](SignalsTestReceiver *p_receiver) { return callable_mp(p_receiver, &SignalsTestReceiver::on_fired); },
			[](SignalsTestReceiver *p_receiver) { return callable_mp(p_receiver, &SignalsTestReceiver::on_pair); },
			{ "fired:7" } },
	{ "by name",
			[](SignalsTestReceiver *p_receiver) { return Callable(p_receiver, "on_fired"); },
			[](SignalsTestReceiver *p_receiver) { return Callable(p_receiver, "on_pair"); },
			{ "callp:on_fired", "fired:7" } },
	{ "static function",
			[](SignalsTestReceiver *) { return callable_mp_static(&signals_test_static_fired); },
			[](SignalsTestReceiver *) { return callable_mp_static(&signals_test_static_pair); },
			{ "static:7" } },
};

/* Connecting. */

TEST_F(SignalsTest, EmittingWithoutConnectionsIsSilent) {
	ReportCapture capture;
	EXPECT_EQ(source->emit_signal("fired", 1), ERR_UNAVAILABLE);
	EXPECT_EQ(source->emit_signal("not_a_signal"), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(SignalsTest, HandlersAreCalledInConnectionOrderWithTheArguments) {
	ASSERT_EQ(source->connect("fired", handler(2)), OK);
	ASSERT_EQ(source->connect("fired", handler(1)), OK);
	ASSERT_EQ(source->connect("other", handler(3)), OK);

	EXPECT_EQ(source->emit_signal("fired", 7), OK);
	EXPECT_EQ(log, (std::vector<std::string> { "h2:7", "h1:7" }));
}

TEST_F(SignalsTest, ConnectingTheSameCallableTwice) {
	ReportCapture capture;
	EXPECT_EQ(source->connect("fired", handler(1)), OK);
	EXPECT_EQ(source->connect("fired", handler(1)), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[0].message, "Signal 'fired' is already connected to given callable 'Handler1' in that object.");

	source->emit_signal("fired", 0);
	EXPECT_EQ(log.size(), 1u);
}

TEST_F(SignalsTest, ReferenceCountedConnectionsNeedOneDisconnectPerConnect) {
	EXPECT_EQ(source->connect("fired", handler(1), Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_EQ(source->connect("fired", handler(1), Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_EQ(source->connect("fired", handler(1), Object::CONNECT_REFERENCE_COUNTED), OK);

	source->disconnect("fired", handler(1));
	source->disconnect("fired", handler(1));
	EXPECT_TRUE(source->is_connected("fired", handler(1)));
	source->emit_signal("fired", 0);
	EXPECT_EQ(log.size(), 1u);

	source->disconnect("fired", handler(1));
	EXPECT_FALSE(source->is_connected("fired", handler(1)));
}

TEST_F(SignalsTest, BoundArgumentsTakeNoPartInTheConnection) {
	Ref<ObjectTestScript> scr;
	Object *target = scripted_target(scr, { "on_fired" });
	const Callable method(target, "on_fired");

	ReportCapture capture;
	EXPECT_EQ(source->connect("fired", method.bind(1)), OK);
	EXPECT_EQ(source->connect("fired", method.bind(2)), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(source->is_connected("fired", method));
	EXPECT_TRUE(source->is_connected("fired", method.bind(3)));

	// The stored callable is the first one, with its bound argument.
	source->emit_signal("fired", 9);
	EXPECT_EQ(scr->calls, (std::vector<std::string> { "on_fired:9,1" }));

	source->disconnect("fired", method);
	EXPECT_FALSE(source->is_connected("fired", method.bind(1)));
	memdelete(target);
}

TEST_F(SignalsTest, RefusedConnections) {
	Object *gone = memnew(Object);
	const Callable to_gone(gone, "anything");
	memdelete(gone);

	ObjectTestHandler *invalid = memnew(ObjectTestHandler);
	invalid->key = 5;
	invalid->log = &log;
	invalid->object = to_gone.get_object_id();

	struct Case {
		Callable callable;
		const char *signal;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ Callable(), "fired", "Condition \"p_callable.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "Cannot connect to 'fired': the provided callable is null." },
		{ to_gone, "fired", "Parameter \"p_callable.get_object()\" is null.", "" },
		{ Callable(invalid), "fired", "Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER", "Cannot connect to 'fired': the provided callable is not valid: 'Handler5'." },
		{ handler(1), "nope", "Condition \"!signal_is_valid\" is true. Returning: ERR_INVALID_PARAMETER", "In Object of type 'SignalsTestSource': Attempt to connect nonexistent signal 'nope' to callable 'Handler1'." },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(source->connect(c.signal, c.callable), ERR_INVALID_PARAMETER) << c.error;
		ASSERT_EQ(capture.count(), 1u) << c.error;
		EXPECT_EQ(capture.reports[0].error, c.error);
		if (c.message[0]) {
			EXPECT_EQ(capture.reports[0].message, c.message);
		}
	}
	// A refused connection leaves no record behind.
	EXPECT_FALSE(source->has_connections("fired"));
}

TEST_F(SignalsTest, RefusedDisconnections) {
	source->connect("fired", handler(1));
	ReportCapture capture;

	source->disconnect("fired", Callable());
	source->disconnect("fired", handler(2));
	source->disconnect("other", handler(1));
	source->disconnect("nope", handler(1));
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].message, "Cannot disconnect from 'fired': the provided callable is null.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false");
	EXPECT_EQ(capture.reports[2].error, "Condition \"signal_is_valid\" is true. Returning: false");
	const std::string source_text = source->to_string().utf8().get_data();
	EXPECT_EQ(capture.reports[2].message, "Attempt to disconnect a nonexistent connection from '" + source_text + "'. Signal: 'other', callable: 'Handler1'.");
	EXPECT_EQ(capture.reports[3].error, "Parameter \"s\" is null.");
	EXPECT_EQ(capture.reports[3].message, "Disconnecting nonexistent signal 'nope' in '" + source_text + "'.");

	EXPECT_TRUE(source->is_connected("fired", handler(1)));
}

TEST_F(SignalsTest, QueriesOfClassAndUnknownSignals) {
	ReportCapture capture;
	// A class signal without a connection answers false silently; an unknown one is reported.
	EXPECT_FALSE(source->is_connected("fired", handler(1)));
	EXPECT_FALSE(source->has_connections("fired"));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_FALSE(source->is_connected("nope", handler(1)));
	EXPECT_FALSE(source->has_connections("nope"));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Nonexistent signal: 'nope'.");
	EXPECT_EQ(capture.reports[1].message, "Nonexistent signal: 'nope'.");

	EXPECT_TRUE(source->has_signal("fired"));
	EXPECT_FALSE(source->has_signal("nope"));
}

/* Emission. */

TEST_F(SignalsTest, OneShotConnectionsAreRemovedBeforeAnyCall) {
	const Callable once = handler(1, [&](const Variant **, int) {
		EXPECT_FALSE(source->is_connected("fired", handler(1)));
		// Emitting again from inside does not reach it a second time.
		source->emit_signal("fired", 2);
	});
	source->connect("fired", handler(0, [&](const Variant **, int) {
		EXPECT_FALSE(source->is_connected("fired", handler(1)));
	}));
	source->connect("fired", once, Object::CONNECT_ONE_SHOT);

	source->emit_signal("fired", 1);
	EXPECT_EQ(log, (std::vector<std::string> { "h0:1", "h1:1", "h0:2" }));

	log.clear();
	source->emit_signal("fired", 3);
	EXPECT_EQ(log, (std::vector<std::string> { "h0:3" }));
}

TEST_F(SignalsTest, BlockedSignalsCallNothingAndKeepOneShots) {
	source->connect("fired", handler(1), Object::CONNECT_ONE_SHOT);
	source->set_block_signals(true);
	EXPECT_TRUE(source->is_blocking_signals());
	EXPECT_EQ(source->emit_signal("fired", 1), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_TRUE(log.empty());
	EXPECT_TRUE(source->is_connected("fired", handler(1)));

	source->set_block_signals(false);
	EXPECT_EQ(source->emit_signal("fired", 2), OK);
	EXPECT_EQ(log, (std::vector<std::string> { "h1:2" }));
}

TEST_F(SignalsTest, DeferredConnectionsRunAtTheNextFlush) {
	MessageQueue queue;
	source->connect("fired", handler(1), Object::CONNECT_DEFERRED);
	source->connect("fired", handler(2));

	source->emit_signal("fired", 5);
	source->emit_signal("fired", 6);
	EXPECT_EQ(log, (std::vector<std::string> { "h2:5", "h2:6" }));

	queue.flush();
	EXPECT_EQ(log, (std::vector<std::string> { "h2:5", "h2:6", "h1:5", "h1:6" }));
}

TEST_F(SignalsTest, DeferredOneShotRunsOnce) {
	MessageQueue queue;
	source->connect("fired", handler(1), Object::CONNECT_DEFERRED | Object::CONNECT_ONE_SHOT);
	source->emit_signal("fired", 1);
	source->emit_signal("fired", 2);
	EXPECT_FALSE(source->is_connected("fired", handler(1)));
	queue.flush();
	EXPECT_EQ(log, (std::vector<std::string> { "h1:1" }));
}

TEST_F(SignalsTest, HandlersMayConnectAndDisconnectDuringAnEmission) {
	source->connect("fired", handler(1, [&](const Variant **, int) {
		source->disconnect("fired", handler(2));
		source->connect("fired", handler(3));
	}));
	source->connect("fired", handler(2));

	// The emission serves the connections it started with.
	source->emit_signal("fired", 1);
	EXPECT_EQ(log, (std::vector<std::string> { "h1:1", "h2:1" }));

	log.clear();
	source->emit_signal("fired", 2);
	EXPECT_EQ(log, (std::vector<std::string> { "h1:2", "h3:2" }));
}

TEST_F(SignalsTest, AHandlerFreeingALaterTargetSkipsIt) {
	Object *target = memnew(Object);
	source->connect("fired", handler(1, [&](const Variant **, int) {
		memdelete(target);
		target = nullptr;
	}));
	source->connect("fired", handler(2, nullptr, target));

	ReportCapture capture;
	EXPECT_EQ(source->emit_signal("fired", 1), OK);
	EXPECT_EQ(log, (std::vector<std::string> { "h1:1" }));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_FALSE(source->is_connected("fired", handler(2)));
}

TEST_F(SignalsTest, ManyConnectionsAreAllServed) {
	// More than the emission copies on the stack.
	std::vector<std::string> expected;
	for (int i = 0; i < 40; i++) {
		source->connect("fired", handler(i));
		expected.push_back("h" + std::to_string(i) + ":1");
	}
	source->emit_signal("fired", 1);
	EXPECT_EQ(log, expected);
}

TEST_F(SignalsTest, FailedCallsAreReportedAndTheOthersStillServed) {
	Ref<ObjectTestScript> scr;
	Object *target = scripted_target(scr, { "fail", "ok" });
	source->connect("fired", Callable(target, "fail"));
	source->connect("fired", Callable(target, "missing"));
	source->connect("fired", Callable(target, "ok"));

	// A method the target lacks makes its callable invalid: it is skipped without a report. A call
	// that fails is reported, and the rest are still served.
	ReportCapture capture;
	EXPECT_EQ(source->emit_signal("fired", 4), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(scr->calls, (std::vector<std::string> { "fail:4", "ok:4" }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "emit_signalp");
	EXPECT_EQ(capture.reports[0].error.rfind("Error calling from signal 'fired' to callable: ", 0), 0u) << capture.reports[0].error;
	memdelete(target);
}

TEST_F(SignalsTest, AReferenceCountedSourceOutlivesItsEmission) {
	Ref<SignalsTestCountedSource> counted;
	counted.instantiate();
	const ObjectID id = counted->get_instance_id();
	bool alive_after_drop = false;
	counted->connect("fired", handler(1, [&](const Variant **, int) {
		counted.unref();
		alive_after_drop = ObjectDB::get_instance(id) != nullptr;
	}));
	counted->connect("fired", handler(2));

	SignalsTestCountedSource *raw = counted.ptr();
	raw->emit_signal("fired");
	EXPECT_TRUE(alive_after_drop);
	EXPECT_EQ(log, (std::vector<std::string> { "h1", "h2" }));
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(SignalsTest, AnUnheldReferenceCountedSourceSurvivesEmitting) {
	SignalsTestCountedSource *fresh = memnew(SignalsTestCountedSource);
	const ObjectID id = fresh->get_instance_id();
	fresh->connect("fired", handler(1));
	fresh->emit_signal("fired");
	EXPECT_EQ(ObjectDB::get_instance(id), fresh);
	// The creation reference is still there for the first holder to take.
	Ref<SignalsTestCountedSource> holder(fresh);
	EXPECT_EQ(holder->get_reference_count(), 1);
}

TEST_F(SignalsTest, ASourceFreedByItsHandlerIsReportedAndTheRestServed) {
	SignalsTestSource *doomed = memnew(SignalsTestSource);
	doomed->connect("fired", handler(1, [&](const Variant **, int) { memdelete(doomed); }));
	doomed->connect("fired", handler(2));

	ReportCapture capture;
	doomed->emit_signal("fired", 1);
	EXPECT_EQ(log, (std::vector<std::string> { "h1:1", "h2:1" }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "~Object");
}

TEST_F(SignalsTest, EachKindOfTargetIsCalledDirectlyOrDeferred) {
	MessageQueue queue;
	signals_test_static_log = &log;
	for (const SignalsTestTargetKind &kind : signals_test_target_kinds) {
		for (const uint32_t flags : { 0u, uint32_t(Object::CONNECT_DEFERRED) }) {
			SCOPED_TRACE(std::string(kind.name) + (flags ? " deferred" : " direct"));
			log.clear();
			SignalsTestReceiver *receiver = memnew(SignalsTestReceiver);
			receiver->log = &log;
			ASSERT_EQ(source->connect("fired", kind.fired(receiver), flags), OK);

			ReportCapture capture;
			EXPECT_EQ(source->emit_signal("fired", 7), OK);
			if (flags) {
				EXPECT_TRUE(log.empty());
				queue.flush();
			}
			EXPECT_EQ(log, kind.served);
			EXPECT_EQ(capture.count(), 0u);

			source->disconnect("fired", kind.fired(receiver));
			memdelete(receiver);
		}
	}
	signals_test_static_log = nullptr;
}

TEST_F(SignalsTest, ATargetFreedEarlierInTheEmissionIsSkippedWithoutAReport) {
	MessageQueue queue;
	for (const SignalsTestTargetKind &kind : signals_test_target_kinds) {
		if (std::string(kind.name) == "static function") {
			continue; // Nothing to free.
		}
		for (const uint32_t flags : { 0u, uint32_t(Object::CONNECT_DEFERRED) }) {
			SCOPED_TRACE(std::string(kind.name) + (flags ? " deferred" : " direct"));
			log.clear();
			SignalsTestReceiver *receiver = memnew(SignalsTestReceiver);
			receiver->log = &log;
			source->connect("fired", handler(1, [&](const Variant **, int) {
				memdelete(receiver);
				receiver = nullptr;
			}));
			source->connect("fired", kind.fired(receiver), flags);

			ReportCapture capture;
			EXPECT_EQ(source->emit_signal("fired", 7), OK);
			queue.flush();
			EXPECT_EQ(log, (std::vector<std::string> { "h1:7" }));
			EXPECT_EQ(capture.count(), 0u);
			EXPECT_EQ(receiver, nullptr);
			source->disconnect("fired", handler(1));
		}
	}
}

TEST_F(SignalsTest, ArgumentCountsThatDifferAreReportedForEachKindOfTarget) {
	signals_test_static_log = &log;
	SignalsTestReceiver *receiver = memnew(SignalsTestReceiver);
	receiver->log = &log;
	for (const SignalsTestTargetKind &kind : signals_test_target_kinds) {
		ASSERT_EQ(source->connect("fired", kind.pair(receiver)), OK) << kind.name;
	}
	source->connect("fired", handler(1));

	ReportCapture capture;
	EXPECT_EQ(source->emit_signal("fired", 7), ERR_METHOD_NOT_FOUND);
	// The mismatched targets ran nothing; the one after them was still served.
	EXPECT_EQ(log, (std::vector<std::string> { "callp:on_pair", "h1:7" }));
	ASSERT_EQ(capture.count(), std::size(signals_test_target_kinds));
	for (const ReportCapture::Report &report : capture.reports) {
		EXPECT_EQ(report.function, "emit_signalp");
		EXPECT_EQ(report.error.rfind("Error calling from signal 'fired' to callable: ", 0), 0u) << report.error;
		EXPECT_NE(report.error.find(": Method expected 2 arguments, but called with 1."), std::string::npos) << report.error;
	}
	memdelete(receiver);
	signals_test_static_log = nullptr;
}

/* Both ends. */

TEST_F(SignalsTest, FreeingTheTargetUnlinksItFromTheSource) {
	Object *target = memnew(Object);
	source->connect("fired", handler(1, nullptr, target));
	source->connect("other", handler(2, nullptr, target));
	List<Object::Connection> incoming;
	target->get_signals_connected_to_this(&incoming);
	EXPECT_EQ(incoming.size(), 2);

	memdelete(target);

	ReportCapture capture;
	EXPECT_FALSE(source->is_connected("fired", handler(1)));
	EXPECT_FALSE(source->has_connections("other"));
	EXPECT_EQ(source->emit_signal("fired", 1), ERR_UNAVAILABLE);
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(SignalsTest, FreeingTheSourceUnlinksItFromTheTarget) {
	Object *target = memnew(Object);
	SignalsTestSource *other_source = memnew(SignalsTestSource);
	source->connect("fired", handler(1, nullptr, target));
	other_source->connect("fired", handler(2, nullptr, target));

	memdelete(other_source);
	List<Object::Connection> incoming;
	target->get_signals_connected_to_this(&incoming);
	ASSERT_EQ(incoming.size(), 1);
	EXPECT_EQ(incoming.front()->get().signal.get_object(), source);

	memdelete(source);
	source = nullptr;
	incoming.clear();
	target->get_signals_connected_to_this(&incoming);
	EXPECT_EQ(incoming.size(), 0);
	memdelete(target);
}

TEST_F(SignalsTest, ForcedDisconnectFromTheTargetsEndRemovesCountedConnections) {
	Object *target = memnew(Object);
	source->connect("fired", handler(1, nullptr, target), Object::CONNECT_REFERENCE_COUNTED);
	source->connect("fired", handler(1, nullptr, target), Object::CONNECT_REFERENCE_COUNTED);

	// The target's death disconnects by force, whatever the count.
	memdelete(target);
	EXPECT_FALSE(source->is_connected("fired", handler(1)));
}

/* User signals and introspection. */

TEST_F(SignalsTest, UserSignals) {
	MethodInfo declared("custom", PropertyInfo(Variant::STRING, "text"));
	source->add_user_signal(declared);
	EXPECT_TRUE(source->has_signal("custom"));

	Object *target = memnew(Object);
	EXPECT_EQ(source->connect("custom", handler(1, nullptr, target)), OK);
	source->emit_signal("custom", "hello");
	EXPECT_EQ(log, (std::vector<std::string> { "h1:hello" }));

	// A user signal's record stays when its last connection goes.
	source->disconnect("custom", handler(1));
	EXPECT_TRUE(source->has_signal("custom"));
	ReportCapture capture;
	EXPECT_FALSE(source->has_connections("custom"));
	EXPECT_EQ(capture.count(), 0u);

	source->add_user_signal(MethodInfo(""));
	source->add_user_signal(MethodInfo("fired"));
	source->add_user_signal(MethodInfo("custom"));
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message, "Signal name cannot be empty.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"ClassDB::has_signal(get_class_name(), p_signal.name)\" is true.");
	EXPECT_EQ(capture.reports[1].message, "User signal's name conflicts with a built-in signal of 'SignalsTestSource'.");
	EXPECT_EQ(capture.reports[2].message, "Trying to add already existing signal 'custom'.");

	List<MethodInfo> signals;
	source->get_signal_list(&signals);
	ASSERT_GE(signals.size(), 3);
	EXPECT_EQ(signals.back()->get().name, "custom");
	ASSERT_EQ(signals.back()->get().arguments.size(), 1);
	EXPECT_EQ(signals.back()->get().arguments.front()->get().name, "text");

	memdelete(target);
}

TEST_F(SignalsTest, ScriptFacingUserSignals) {
	Callable::CallError ce;
	Object *target = memnew(Object);

	// Arguments come from dictionaries; anything else reads as an empty one.
	Array arguments;
	Dictionary amount;
	amount["name"] = "amount";
	amount["type"] = Variant::INT;
	arguments.push_back(amount);
	arguments.push_back(7);
	object_test_call(source, "add_user_signal", { "paid", arguments }, ce);
	EXPECT_TRUE(bool(object_test_call(source, "has_user_signal", { "paid" }, ce)));
	List<MethodInfo> signals;
	source->get_signal_list(&signals);
	const MethodInfo &paid = signals.back()->get();
	EXPECT_EQ(paid.name, "paid");
	ASSERT_EQ(paid.arguments.size(), 2);
	EXPECT_EQ(paid.arguments.front()->get().name, "amount");
	EXPECT_EQ(paid.arguments.front()->get().type, Variant::INT);
	EXPECT_EQ(paid.arguments.back()->get().type, Variant::NIL);
	EXPECT_EQ(paid.arguments.back()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	source->connect("paid", handler(1, nullptr, target), Object::CONNECT_PERSIST);
	const Array listed = object_test_call(source, "get_signal_connection_list", { "paid" }, ce);
	ASSERT_EQ(listed.size(), 1);
	EXPECT_EQ(listed.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(int(Dictionary(listed[0])["flags"]), int(Object::CONNECT_PERSIST));
	const Array incoming = object_test_call(target, "get_incoming_connections", {}, ce);
	ASSERT_EQ(incoming.size(), 1);
	EXPECT_EQ(Signal(Dictionary(incoming[0])["signal"]), Signal(source, "paid"));

	// A class signal with connections: adding it as a user signal is refused, yet its record becomes
	// removable, and removing it unlinks both ends without calling anything.
	source->connect("fired", handler(2, nullptr, target));
	{
		ReportCapture capture;
		object_test_call(source, "add_user_signal", { "fired" }, ce);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "User signal's name conflicts with a built-in signal of 'SignalsTestSource'.");
	}
	object_test_call(source, "remove_user_signal", { "fired" }, ce);
	EXPECT_FALSE(source->is_connected("fired", handler(2)));
	object_test_call(source, "remove_user_signal", { "paid" }, ce);
	EXPECT_FALSE(bool(object_test_call(source, "has_user_signal", { "paid" }, ce)));
	List<Object::Connection> left;
	target->get_signals_connected_to_this(&left);
	EXPECT_EQ(left.size(), 0);
	EXPECT_TRUE(log.empty());

	{
		ReportCapture capture;
		source->add_user_signal(MethodInfo("from_native"));
		object_test_call(source, "remove_user_signal", { "from_native" }, ce);
		object_test_call(source, "remove_user_signal", { "never" }, ce);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!s->removable\" is true.");
		EXPECT_EQ(capture.reports[0].message, "Signal is not removable (not added with add_user_signal).");
		EXPECT_EQ(capture.reports[1].error, "Parameter \"s\" is null.");
		EXPECT_EQ(capture.reports[1].message, "Provided signal does not exist.");
		EXPECT_TRUE(source->has_signal("from_native"));
	}

	memdelete(target);
}

TEST_F(SignalsTest, ScriptSignalsCanBeConnectedAndListedFirst) {
	Ref<ObjectTestScript> scr;
	scr.instantiate();
	scr->signals.insert("from_script");
	source->set_script(scr);

	EXPECT_TRUE(source->has_signal("from_script"));
	EXPECT_EQ(source->connect("from_script", handler(1)), OK);
	source->emit_signal("from_script", 3);
	EXPECT_EQ(log, (std::vector<std::string> { "h1:3" }));

	// A script signal's record stays when its last connection goes, as a user signal's does.
	source->disconnect("from_script", handler(1));
	ReportCapture capture;
	EXPECT_FALSE(source->has_connections("from_script"));
	EXPECT_EQ(capture.count(), 0u);

	List<MethodInfo> signals;
	source->get_signal_list(&signals);
	ASSERT_GE(signals.size(), 1);
	EXPECT_EQ(signals.front()->get().name, "from_script");
}

TEST_F(SignalsTest, ConnectionListsAndTheirDictionaryForm) {
	Object *target = memnew(Object);
	source->connect("fired", handler(1, nullptr, target), Object::CONNECT_PERSIST);
	source->connect("other", handler(2, nullptr, target));
	source->connect("fired", handler(3));

	List<Object::Connection> fired;
	source->get_signal_connection_list("fired", &fired);
	ASSERT_EQ(fired.size(), 2);
	EXPECT_EQ(fired.front()->get().flags, uint32_t(Object::CONNECT_PERSIST));
	EXPECT_EQ(fired.front()->get().signal.get_name(), StringName("fired"));

	List<Object::Connection> all;
	source->get_all_signal_connections(&all);
	EXPECT_EQ(all.size(), 3);

	// The dictionary form, and back.
	const Dictionary d = Variant(fired.front()->get());
	ASSERT_EQ(d.size(), 3);
	EXPECT_EQ(String(d.get_key_at_index(0)), "signal");
	EXPECT_EQ(String(d.get_key_at_index(1)), "callable");
	EXPECT_EQ(String(d.get_key_at_index(2)), "flags");
	const Object::Connection back(d);
	EXPECT_EQ(back.signal, fired.front()->get().signal);
	EXPECT_EQ(back.callable, fired.front()->get().callable);
	EXPECT_EQ(back.flags, uint32_t(Object::CONNECT_PERSIST));

	List<Object::Connection> incoming;
	target->get_signals_connected_to_this(&incoming);
	EXPECT_EQ(incoming.size(), 2);

	memdelete(target);
}

} // namespace
