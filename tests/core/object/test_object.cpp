#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/string/print_string.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Reads and sets the object database's private state, so tests can reach the validator's wrap point
// without 2^39 registrations.
struct ObjectDBTestAccess {
	static uint64_t validator_counter() { return ObjectDB::validator_counter; }
	static void set_validator_counter(uint64_t p_value) { ObjectDB::validator_counter = p_value; }
	static uint32_t slot_max() { return ObjectDB::slot_max; }
};

namespace {

constexpr uint64_t OBJECT_TEST_SLOT_MASK = (uint64_t(1) << 24) - 1;

uint32_t object_test_slot(const Object *p_object) {
	return uint64_t(p_object->get_instance_id()) & OBJECT_TEST_SLOT_MASK;
}

uint64_t object_test_validator(const Object *p_object) {
	return (uint64_t(p_object->get_instance_id()) >> 24) & ((uint64_t(1) << 39) - 1);
}

// Records every notification that reaches each level of a two-level class chain.
class ObjectTestBase : public Object {
	OVCLASS(ObjectTestBase, Object);

public:
	std::vector<std::string> log;
	bool cancel_on_predelete = false;

protected:
	void _notification(int p_what) {
		log.push_back("base:" + std::to_string(p_what));
		if (p_what == NOTIFICATION_PREDELETE && cancel_on_predelete) {
			cancel_free();
		}
	}
};

class ObjectTestDerived : public ObjectTestBase {
	OVCLASS(ObjectTestDerived, ObjectTestBase);

protected:
	void _notification(int p_what) {
		log.push_back("derived:" + std::to_string(p_what));
	}
};

// A class without a handler of its own: it only forwards.
class ObjectTestSilent : public ObjectTestDerived {
	OVCLASS(ObjectTestSilent, ObjectTestDerived);
};

// Runs the test's code when it is told that it is about to be deleted.
class ObjectTestDeleter : public Object {
	OVCLASS(ObjectTestDeleter, Object);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE && on_predelete) {
			on_predelete(this);
		}
	}

public:
	std::function<void(ObjectTestDeleter *)> on_predelete;
};

// Instance-binding callbacks that count what they are asked to do.
struct ObjectTestBindingProbe {
	static inline int created = 0;
	static inline std::vector<void *> freed;
	static void *create(void *p_token, void *p_instance) {
		created++;
		return p_token; // Each test token doubles as its binding.
	}
	static void free(void *p_token, void *p_instance, void *p_binding) { freed.push_back(p_binding); }
	static OVExtensionBool reference(void *p_token, void *p_binding, OVExtensionBool p_reference) { return true; }
	static void reset() {
		created = 0;
		freed.clear();
	}
};

const OVExtensionInstanceBindingCallbacks object_test_binding_callbacks = { &ObjectTestBindingProbe::create, &ObjectTestBindingProbe::free, &ObjectTestBindingProbe::reference };

} // namespace

TEST(ObjectDB, IdsCarrySlotValidatorAndReferenceMark) {
	Object *plain = memnew(Object);
	RefCounted *counted = memnew(RefCounted);

	const ObjectID plain_id = plain->get_instance_id();
	const ObjectID counted_id = counted->get_instance_id();
	EXPECT_FALSE(plain_id.is_ref_counted());
	EXPECT_TRUE(counted_id.is_ref_counted());
	EXPECT_LT(int64_t(counted_id), 0); // Scripts see the reference-counted mark as a sign.
	EXPECT_GT(int64_t(plain_id), 0);
	EXPECT_NE(object_test_validator(plain), 0u);
	EXPECT_EQ(object_test_validator(counted), object_test_validator(plain) + 1);

	EXPECT_EQ(ObjectDB::get_instance(plain_id), plain);
	EXPECT_EQ(ObjectDB::get_instance(counted_id), counted);
	memdelete(plain);
	memdelete(counted);
}

TEST(ObjectDB, FreedSlotsAreReusedLastInFirstOutWithNewValidators) {
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	Object *c = memnew(Object);
	const ObjectID b_id = b->get_instance_id();
	const ObjectID c_id = c->get_instance_id();
	const uint32_t b_slot = object_test_slot(b);
	const uint32_t c_slot = object_test_slot(c);

	memdelete(b);
	EXPECT_EQ(ObjectDB::get_instance(b_id), nullptr);

	Object *d = memnew(Object);
	EXPECT_EQ(object_test_slot(d), b_slot);
	EXPECT_NE(d->get_instance_id(), b_id);
	EXPECT_EQ(ObjectDB::get_instance(b_id), nullptr); // The stale validator no longer matches.
	EXPECT_EQ(ObjectDB::get_instance(d->get_instance_id()), d);

	// Two removals: the slot freed last is handed out first.
	memdelete(c);
	memdelete(d);
	Object *e = memnew(Object);
	Object *f = memnew(Object);
	EXPECT_EQ(object_test_slot(e), b_slot);
	EXPECT_EQ(object_test_slot(f), c_slot);
	EXPECT_EQ(ObjectDB::get_instance(c_id), nullptr);

	memdelete(a);
	memdelete(e);
	memdelete(f);
}

TEST(ObjectDB, ValidatorWrapsFromItsMaximumToOne) {
	const uint64_t max_validator = (uint64_t(1) << 39) - 1;
	const uint64_t saved = ObjectDBTestAccess::validator_counter();
	ObjectDBTestAccess::set_validator_counter(max_validator - 1);

	Object *last = memnew(Object);
	Object *wrapped = memnew(Object);
	EXPECT_EQ(object_test_validator(last), max_validator);
	EXPECT_EQ(object_test_validator(wrapped), 1u);
	EXPECT_EQ(ObjectDB::get_instance(last->get_instance_id()), last);
	EXPECT_EQ(ObjectDB::get_instance(wrapped->get_instance_id()), wrapped);
	memdelete(last);
	memdelete(wrapped);

	ObjectDBTestAccess::set_validator_counter(saved);
}

TEST(ObjectDB, LookupsOfNullAndOutOfRangeIds) {
	Object *keep = memnew(Object); // Makes sure the table exists.
	ReportCapture capture;
	EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
	EXPECT_EQ(capture.count(), 0u);

	const uint64_t beyond = uint64_t(ObjectDBTestAccess::slot_max()) | (uint64_t(5) << 24);
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(beyond)), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
	EXPECT_EQ(capture.reports[0].function, "get_instance");
	EXPECT_EQ(capture.reports[0].file, "core/object/object.h");
	memdelete(keep);
}

TEST(Object, NotificationsWalkTheClassChainBothWays) {
	ObjectTestSilent *object = memnew(ObjectTestSilent);
	// Post-initialization notified base first, most derived last.
	EXPECT_EQ(object->log, (std::vector<std::string>{ "base:0", "derived:0" }));

	object->log.clear();
	object->notification(42);
	object->notification(43, true);
	EXPECT_EQ(object->log, (std::vector<std::string>{ "base:42", "derived:42", "derived:43", "base:43" }));
	memdelete(object);
}

TEST(Object, CancelFreeKeepsTheObjectAliveWithoutCleanup) {
	ObjectTestDerived *object = memnew(ObjectTestDerived);
	const ObjectID id = object->get_instance_id();
	object->cancel_on_predelete = true;
	object->log.clear();

	object_delete(object);
	EXPECT_EQ(ObjectDB::get_instance(id), object);
	EXPECT_EQ(object->log, (std::vector<std::string>{ "derived:1", "base:1" }));

	object->cancel_on_predelete = false;
	object->log.clear();
	object_delete(object);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

// A deletion that has begun can't be started again from the code it calls: it would run the deletion
// sequence twice over one object.
TEST(Object, DeletingAnObjectThatIsBeingDeletedIsRefused) {
	struct Case {
		const char *name;
		bool two_objects; // The first deletes the second, which deletes the first again.
		std::function<void(ObjectTestDeleter *, ObjectTestDeleter *)> on_predelete;
	};
	const Case cases[] = {
		{ "itself through free", false, [](ObjectTestDeleter *p_self, ObjectTestDeleter *) {
			 Callable::CallError ce;
			 p_self->callp("free", nullptr, 0, ce);
		 } },
		{ "itself natively", false, [](ObjectTestDeleter *p_self, ObjectTestDeleter *) { memdelete(p_self); } },
		{ "each other", true, [](ObjectTestDeleter *, ObjectTestDeleter *p_other) { memdelete(p_other); } },
	};
	for (const Case &c : cases) {
		ObjectTestDeleter *first = memnew(ObjectTestDeleter);
		ObjectTestDeleter *second = c.two_objects ? memnew(ObjectTestDeleter) : nullptr;
		const ObjectID first_id = first->get_instance_id();
		const ObjectID second_id = second ? second->get_instance_id() : ObjectID();
		int predeletes = 0;
		first->on_predelete = [&](ObjectTestDeleter *p_self) {
			predeletes++;
			c.on_predelete(p_self, second);
		};
		if (second) {
			second->on_predelete = [&](ObjectTestDeleter *p_self) {
				predeletes++;
				c.on_predelete(p_self, first);
			};
		}

		ReportCapture capture;
		memdelete(first);
		EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr) << c.name;
		if (second) {
			EXPECT_EQ(ObjectDB::get_instance(second_id), nullptr) << c.name;
		}
		EXPECT_EQ(predeletes, c.two_objects ? 2 : 1) << c.name;
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].message, "Object is already being deleted.") << c.name;
		EXPECT_EQ(capture.reports[0].function, "_predelete") << c.name;
	}
}

TEST(Object, ClassGlueRegistersParentsFirstAndAnswersClassTests) {
	ObjectTestSilent *object = memnew(ObjectTestSilent);
	EXPECT_EQ(object->get_class(), String("ObjectTestSilent"));
	EXPECT_EQ(String(object->get_class_name()), String("ObjectTestSilent"));
	EXPECT_TRUE(object->is_class("Object"));
	EXPECT_TRUE(object->is_class("ObjectTestBase"));
	EXPECT_FALSE(object->is_class("RefCounted"));
	EXPECT_TRUE(object->has_class_ptr(ObjectTestDerived::get_class_ptr_static()));
	EXPECT_FALSE(object->has_class_ptr(RefCounted::get_class_ptr_static()));

	EXPECT_TRUE(ClassDB::is_parent_class("ObjectTestSilent", "ObjectTestBase"));
	EXPECT_TRUE(ClassDB::is_parent_class("ObjectTestSilent", "Object"));
	EXPECT_FALSE(ClassDB::is_parent_class("ObjectTestBase", "ObjectTestSilent"));
	EXPECT_EQ(String(ClassDB::get_parent_class("ObjectTestDerived")), String("ObjectTestBase"));
	memdelete(object);

	Object *plain = memnew(Object);
	EXPECT_EQ(plain->get_class(), String("Object"));
	EXPECT_TRUE(plain->is_class("Object"));
	EXPECT_FALSE(plain->is_class("ObjectTestBase"));
	EXPECT_EQ(plain->to_string(), "<Object#" + itos(int64_t(uint64_t(plain->get_instance_id()))) + ">");
	memdelete(plain);
}

TEST(Object, InstanceBindingsAreCreatedOnceAndFreedInOrder) {
	ObjectTestBindingProbe::reset();
	Object *object = memnew(Object);
	int token_a = 0, token_b = 0, token_c = 0;

	EXPECT_EQ(object->get_instance_binding(&token_a, nullptr), nullptr);
	EXPECT_EQ(ObjectTestBindingProbe::created, 0);

	EXPECT_EQ(object->get_instance_binding(&token_a, &object_test_binding_callbacks), &token_a);
	EXPECT_EQ(object->get_instance_binding(&token_a, &object_test_binding_callbacks), &token_a);
	EXPECT_EQ(ObjectTestBindingProbe::created, 1);
	object->get_instance_binding(&token_b, &object_test_binding_callbacks);
	object->get_instance_binding(&token_c, &object_test_binding_callbacks);
	EXPECT_EQ(ObjectTestBindingProbe::created, 3);

	object->free_instance_binding(&token_b);
	EXPECT_EQ(ObjectTestBindingProbe::freed, std::vector<void *>{ &token_b });
	EXPECT_EQ(object->get_instance_binding(&token_b, nullptr), nullptr);
	EXPECT_EQ(object->get_instance_binding(&token_c, nullptr), &token_c);

	memdelete(object);
	EXPECT_EQ(ObjectTestBindingProbe::freed, (std::vector<void *>{ &token_b, &token_a, &token_c }));
}

TEST(Object, SecondFirstBindingIsRefused) {
	ObjectTestBindingProbe::reset();
	Object *object = memnew(Object);
	int token_a = 0, token_b = 0;
	object->set_instance_binding(&token_a, &token_a, &object_test_binding_callbacks);
	{
		ReportCapture capture;
		object->set_instance_binding(&token_b, &token_b, &object_test_binding_callbacks);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.");
	}
	EXPECT_EQ(object->get_instance_binding(&token_a, nullptr), &token_a);
	EXPECT_EQ(object->get_instance_binding(&token_b, nullptr), nullptr);
	memdelete(object);
}

namespace {

// A class with one method that tries to free the object it runs on, reached through the class
// registry like any bound method.
class ObjectFreeProbe : public Object {
	OVCLASS(ObjectFreeProbe, Object);
};

class ObjectFreeSelfBinder : public MethodBind {
public:
	mutable Callable::CallError inner_error;

	Variant::Type _gen_argument_type(int p_arg) const override { return Variant::NIL; }
	PropertyInfo _gen_argument_type_info(int p_arg) const override { return PropertyInfo(); }
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		p_object->callp(StringName("free"), nullptr, 0, inner_error);
		return Variant();
	}
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {}
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {}
};

} // namespace

TEST(Object, FreeIsRefusedWhileOneOfTheObjectsMethodsRuns) {
	ObjectFreeProbe *object = memnew(ObjectFreeProbe);
	const ObjectID id = object->get_instance_id();
	ObjectFreeSelfBinder binder;
	ClassDB::classes.getptr(StringName("ObjectFreeProbe"))->method_map[StringName("free_self")] = &binder;

	{
		ReportCapture capture;
		Callable::CallError error;
		object->callp(StringName("free_self"), nullptr, 0, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(binder.inner_error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Can't free an object while one of its methods is running. Use call_deferred(\"free\") instead.");
	}
	EXPECT_EQ(ObjectDB::get_instance(id), object); // Still alive and usable.

	// Once nothing runs on it, "free" deletes it at once.
	Callable::CallError error;
	object->callp(StringName("free"), nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	ClassDB::classes.getptr(StringName("ObjectFreeProbe"))->method_map.erase(StringName("free_self"));
}

TEST(Object, FreeIsRefusedForReferenceCountedObjects) {
	Ref<RefCounted> holder;
	holder.instantiate();
	const ObjectID id = holder->get_instance_id();

	ReportCapture capture;
	Callable::CallError error;
	holder->callp(StringName("free"), nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Can't free a RefCounted object: it is freed when its last reference is released.");
	EXPECT_EQ(ObjectDB::get_instance(id), holder.ptr());

	// call_const never frees.
	holder->call_const(StringName("free"), nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
}

TEST(Object, CallOfAnUnknownMethodIsReported) {
	Object *object = memnew(Object);
	Callable::CallError error;
	EXPECT_EQ(object->callp(StringName("no_such_method"), nullptr, 0, error).get_type(), Variant::NIL);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	memdelete(object);
}

namespace {

struct ObjectTestPrintCapture {
	std::string text;
	PrintHandlerList handler;
	static void _print(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		((ObjectTestPrintCapture *)p_self)->text += std::string(p_string.utf8().get_data()) + "\n";
	}
	ObjectTestPrintCapture() {
		handler.printfunc = &_print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~ObjectTestPrintCapture() { remove_print_handler(&handler); }
};

// Looks the object up from every report and print it hears, as a handler that names objects would.
struct ObjectTestLookingHandlers {
	ObjectID id;
	int lookups = 0;
	int found = 0;
	ErrorHandlerList errors;
	PrintHandlerList prints;

	void look_up() {
		lookups++;
		found += ObjectDB::get_instance(id) != nullptr ? 1 : 0;
	}
	explicit ObjectTestLookingHandlers(ObjectID p_id) :
			id(p_id) {
		errors.errfunc = [](void *p_self, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) { ((ObjectTestLookingHandlers *)p_self)->look_up(); };
		errors.userdata = this;
		prints.printfunc = [](void *p_self, const String &, bool, bool) { ((ObjectTestLookingHandlers *)p_self)->look_up(); };
		prints.userdata = this;
		add_error_handler(&errors);
		add_print_handler(&prints);
	}
	~ObjectTestLookingHandlers() {
		remove_error_handler(&errors);
		remove_print_handler(&prints);
	}
};

// Runs the exit report in a child process (the report is the last call into the database) and
// writes what it produced to standard error, for the death-test matcher. The handlers look up ids
// while the report runs: were it made with the database locked, the lookup would wait forever, and
// the alarm ends the child.
void object_test_leak_report(bool p_verbose) {
	alarm(10);
	TestOS os;
	os.set_stdout_verbose(p_verbose);
	ReportCapture capture;
	ObjectTestPrintCapture prints;
	Object *plain = memnew(Object);
	RefCounted *counted = memnew(RefCounted);
	{
		ObjectTestLookingHandlers looking(plain->get_instance_id());
		ObjectDB::cleanup();
		fprintf(stderr, "lookups=%d found=%d\n", looking.lookups, looking.found);
	}
	std::string out;
	for (const ReportCapture::Report &report : capture.reports) {
		out += "report: " + report.function + ": " + report.error + "\n";
	}
	out += prints.text;
	out += "plain=" + std::to_string(uint64_t(plain->get_instance_id())) + " counted=" + std::to_string(uint64_t(counted->get_instance_id())) + "\n";
	fprintf(stderr, "%s", out.c_str());
	fflush(stderr);
	_exit(0);
}

} // namespace

TEST(ObjectDBDeathTest, LeakReportListsEveryLeakedInstanceWhenVerbose) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(object_test_leak_report(true), testing::ExitedWithCode(0),
			"lookups=4 found=4\n"
			"report: cleanup: ObjectDB instances leaked at exit \\(run with --verbose for details\\)\\.\n"
			// The first object of a process gets slot 0 and validator 1; the second, reference-counted,
			// slot 1 and validator 2 with bit 63 set.
			"Leaked instance: Object:16777216\n"
			"Leaked instance: RefCounted:9223372036888330241\n"
			"Hint: Leaked instances typically happen when nodes are removed from the scene tree \\(with `remove_child\\(\\)`\\) but not freed \\(with `free\\(\\)` or `queue_free\\(\\)`\\)\\.\n");
}

TEST(ObjectDBDeathTest, LeakReportIsOneLineWithoutVerbose) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(object_test_leak_report(false), testing::ExitedWithCode(0),
			"lookups=1 found=1\n"
			"report: cleanup: ObjectDB instances leaked at exit \\(run with --verbose for details\\)\\.\nplain=");
}

TEST(Object, DetachingLeavesTheDatabaseOnceOnly) {
	Object *object = memnew(Object);
	const ObjectID id = object->get_instance_id();
	const int count = ObjectDB::get_object_count();
	object->detach_from_objectdb();
	EXPECT_EQ(object->get_instance_id(), ObjectID());
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(ObjectDB::get_object_count(), count - 1);

	ReportCapture capture;
	memdelete(object); // The destructor must not remove it a second time.
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(ObjectDB::get_object_count(), count - 1);
}

TEST(Object, ExtensionsSeeTheNearestExposedClass) {
	ObjectTestSilent *object = memnew(ObjectTestSilent);
	ClassDB::ClassInfo *base = ClassDB::classes.getptr(StringName("ObjectTestBase"));
	ASSERT_NE(base, nullptr);
	const bool was_exposed = base->exposed;

	base->exposed = false;
	EXPECT_EQ(String(object->get_class_name_for_extension(nullptr)), String("Object"));
	base->exposed = true;
	EXPECT_EQ(String(object->get_class_name_for_extension(nullptr)), String("ObjectTestBase"));

	base->exposed = was_exposed;
	memdelete(object);
}

// Registrations, removals and lookups on many threads at once, while the table keeps growing: every
// lookup of a live object finds it, and every lookup of a removed one finds nothing.
TEST(ObjectDB, ConcurrentRegistrationAndLookup) {
	std::vector<std::thread> threads;
	std::atomic<int> failures = { 0 };
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&failures]() {
			std::vector<Object *> live;
			std::vector<ObjectID> gone;
			for (int i = 0; i < 3000; i++) {
				live.push_back(memnew(Object));
				if (i % 3 == 2) {
					Object *victim = live[live.size() / 2];
					live.erase(live.begin() + live.size() / 2);
					gone.push_back(victim->get_instance_id());
					memdelete(victim);
				}
				const Object *probe = live[i % live.size()];
				if (ObjectDB::get_instance(probe->get_instance_id()) != probe) {
					failures++;
				}
				if (!gone.empty() && ObjectDB::get_instance(gone[i % gone.size()]) != nullptr) {
					failures++;
				}
			}
			for (Object *object : live) {
				memdelete(object);
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(failures.load(), 0);
}
