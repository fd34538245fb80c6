#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A class with one bound method of two arguments.
class ObjectCallsTestTarget : public Object {
	OVCLASS(ObjectCallsTestTarget, Object);

public:
	int ping(int p_a, int p_b) { return p_a + p_b; }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("ping", "a", "b"), &ObjectCallsTestTarget::ping); }
};

// A method that changes an array it shares with its caller before it reads its argument.
class ObjectCallsArrayChanger : public Object {
	OVCLASS(ObjectCallsArrayChanger, Object);

public:
	enum Change {
		CLEAR,
		GROW,
		OVERWRITE,
	};
	Array shared;
	Change change = CLEAR;

	String take(const Variant &p_value) {
		switch (change) {
			case CLEAR:
				shared.clear();
				break;
			case GROW:
				for (int i = 0; i < 1000; i++) {
					shared.push_back(i);
				}
				break;
			case OVERWRITE:
				shared[0] = 42;
				break;
		}
		return p_value;
	}

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("take", "value"), &ObjectCallsArrayChanger::take); }
};

// An object of that class whose script declares "scripted" (two arguments) and "fail".
struct ObjectCallsTest : public testing::Test {
	Ref<ObjectTestScript> scr;
	Object *obj = nullptr;

	void SetUp() override {
		scr.instantiate();
		scr->methods[StringName("scripted")] = 2;
		scr->methods[StringName("fail")] = 1;
		obj = memnew(ObjectCallsTestTarget);
		obj->set_script(scr);
	}
	void TearDown() override {
		if (obj) {
			memdelete(obj);
		}
	}
};

TEST_F(ObjectCallsTest, MethodQueriesAskScriptThenRegistry) {
	struct Case {
		const char *method;
		bool present;
		int count;
	};
	const Case cases[] = {
		{ "free", true, 0 },
		{ "scripted", true, 2 },
		{ "ping", true, 2 },
		{ "set_meta", true, 2 },
		{ "missing", false, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(obj->has_method(c.method), c.present) << c.method;
		bool valid = !c.present;
		EXPECT_EQ(obj->get_method_argument_count(c.method, &valid), c.count) << c.method;
		EXPECT_EQ(valid, c.present) << c.method;
	}

	// The registry's methods come first, then the script's.
	List<MethodInfo> methods;
	obj->get_method_list(&methods);
	ASSERT_GT(methods.size(), 3);
	EXPECT_EQ(methods.front()->get().name, "ping");
	std::vector<std::string> last_two = { methods.back()->prev()->get().name.utf8().get_data(), methods.back()->get().name.utf8().get_data() };
	EXPECT_EQ(last_two, (std::vector<std::string> { "scripted", "fail" }));
}

TEST_F(ObjectCallsTest, AScriptAnswersForItsOwnAndItsBasesMethods) {
	Ref<ObjectTestScript> base;
	base.instantiate();
	base->methods[StringName("from_base")] = 3;
	base->static_methods.insert("make");
	scr->base = base;

	bool valid = false;
	EXPECT_EQ(scr->get_method_argument_count("scripted", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(scr->get_method_argument_count("from_base", &valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(scr->get_method_argument_count("nowhere", &valid), 0);
	EXPECT_FALSE(valid);

	// Script declares its own has_method (the methods it declares); the object's answers its static ones.
	EXPECT_TRUE(base->Object::has_method("make"));
	EXPECT_FALSE(scr->Object::has_method("make"));
	scr->base = Ref<Script>();
}

TEST_F(ObjectCallsTest, CallvPassesEveryElement) {
	Array args;
	args.push_back(4);
	args.push_back(5);
	EXPECT_EQ(int(obj->callv("scripted", args)), 2);
	EXPECT_EQ(scr->calls.back(), "scripted:4,5");

	// A read-only array hands its elements out through one scratch value; each argument must
	// still arrive as itself.
	args.make_read_only();
	obj->callv("scripted", args);
	EXPECT_EQ(scr->calls.back(), "scripted:4,5");

	ReportCapture capture;
	EXPECT_EQ(obj->callv("fail", args).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message.rfind("Error calling method from 'callv': ", 0), 0u) << capture.reports[0].message;
}

TEST_F(ObjectCallsTest, FreeDeletesOnlyThroughTheNonConstCall) {
	Object *doomed = memnew(Object);
	const ObjectID id = doomed->get_instance_id();

	Callable::CallError ce;
	doomed->call_const("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(ObjectDB::get_instance(id), doomed);

	doomed->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ObjectCallsTest, ConstCallsRefuseMethodsThatAreNotConst) {
	Callable::CallError ce;
	const Variant a = 1;
	const Variant b = 2;
	const Variant *args[] = { &a, &b };
	EXPECT_EQ(int(obj->callp("ping", args, 2, ce)), 3);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(obj->call_const("ping", args, 2, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);

	// Object's own bound methods answer the same way.
	const Variant name = "key";
	const Variant *meta_args[] = { &name, &a };
	obj->call_const("set_meta", meta_args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_FALSE(obj->has_meta("key"));
	EXPECT_FALSE(bool(obj->call_const("has_method", meta_args, 1, ce)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

TEST_F(ObjectCallsTest, DeferredSetsRunAtTheFlush) {
	MessageQueue queue;
	obj->set_deferred("metadata/later", 8);
	EXPECT_FALSE(obj->has_meta("later"));
	queue.flush();
	EXPECT_EQ(int(obj->get_meta("later", 0)), 8);
}

TEST_F(ObjectCallsTest, TextFormShowsTheClassAndSignedId) {
	EXPECT_EQ(obj->to_string(), "<ObjectCallsTestTarget#" + itos(int64_t(uint64_t(obj->get_instance_id()))) + ">");

	Ref<RefCounted> counted;
	counted.instantiate();
	const String text = counted->to_string();
	EXPECT_TRUE(text.begins_with("<RefCounted#-")) << text.utf8().get_data();
}

// The arguments of callv are the array's elements as they were at the call, whatever the called
// method does to the array meanwhile.
TEST(ObjectCalls, CallvArgumentsOutliveChangesToTheArray) {
	static const bool registered = (ClassDB::register_class<ObjectCallsArrayChanger>(), true);
	(void)registered;
	const String text = "a text long enough to be stored apart from its value";
	for (ObjectCallsArrayChanger::Change change : { ObjectCallsArrayChanger::CLEAR, ObjectCallsArrayChanger::GROW, ObjectCallsArrayChanger::OVERWRITE }) {
		ObjectCallsArrayChanger *target = memnew(ObjectCallsArrayChanger);
		Array args;
		args.push_back(text);
		target->shared = args; // The same array, as a script holding it twice would have.
		target->change = change;
		EXPECT_EQ(String(target->callv("take", args)), text) << "change " << int(change);
		memdelete(target);
	}
}

} // namespace
