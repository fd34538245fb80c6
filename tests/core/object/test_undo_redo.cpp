#include "core/object/undo_redo.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An OS whose clock the test moves by hand, so the merge window is tested without sleeping.
class UndoRedoTestClock : public TestOS {
public:
	uint64_t usec = 1000000;

	uint64_t get_ticks_usec() const override { return usec; }
	void delay_usec(uint32_t p_usec) const override {}
	void advance_msec(uint64_t p_msec) { usec += p_msec * 1000; }
};

// A target with one property and methods that log their calls, so tests can see which operations ran
// and in which order.
class UndoRedoTestTarget : public Object {
	OVCLASS(UndoRedoTestTarget, Object);

	int value = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &UndoRedoTestTarget::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &UndoRedoTestTarget::get_value);
		ClassDB::bind_method(D_METHOD("log_a"), &UndoRedoTestTarget::log_a);
		ClassDB::bind_method(D_METHOD("log_b"), &UndoRedoTestTarget::log_b);
		ClassDB::bind_method(D_METHOD("log_c"), &UndoRedoTestTarget::log_c);
		ClassDB::bind_method(D_METHOD("on_version_changed"), &UndoRedoTestTarget::on_version_changed);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	std::string log;
	int version_signals = 0;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	void log_a() { log += "a"; }
	void log_b() { log += "b"; }
	void log_c() { log += "c"; }
	void on_version_changed() { version_signals++; }
};

// A custom callable bound to no object, counting its calls.
class UndoRedoTestCounter : public CallableCustom {
public:
	int *calls = nullptr;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return "UndoRedoTestCounter"; }
	CompareEqualFunc get_compare_equal_func() const override { return &compare_equal; }
	CompareLessFunc get_compare_less_func() const override { return &compare_less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		(*calls)++;
		r_call_error.error = Callable::CallError::CALL_OK;
	}

	explicit UndoRedoTestCounter(int *p_calls) :
	        calls(p_calls) {}
};

class UndoRedoTestRef : public RefCounted {
	OVCLASS(UndoRedoTestRef, RefCounted);
};

// An object that runs the test's code when it is about to be deleted.
class UndoRedoTestDoomed : public Object {
	OVCLASS(UndoRedoTestDoomed, Object);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE && on_predelete) {
			on_predelete();
		}
	}

public:
	std::function<void()> on_predelete;
};

class UndoRedoTest : public testing::Test {
protected:
	UndoRedoTestClock clock;
	UndoRedo *history = nullptr;
	UndoRedoTestTarget *target = nullptr;

	void SetUp() override {
		static const bool registered = (ClassDB::register_class<UndoRedoTestTarget>(), true);
		(void)registered;
		history = memnew(UndoRedo);
		target = memnew(UndoRedoTestTarget);
		history->connect("version_changed", Callable(target, "on_version_changed"));
	}
	void TearDown() override {
		memdelete(history);
		memdelete(target);
	}

	Callable method(const char *p_name) { return Callable(target, p_name); }

	// One action that sets the property to p_to and back to p_from, with a logged do method.
	void set_action(const char *p_name, int p_from, int p_to, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE) {
		history->create_action(p_name, p_mode);
		history->add_do_property(target, "value", p_to);
		history->add_undo_property(target, "value", p_from);
		history->commit_action();
	}
};

TEST_F(UndoRedoTest, NewHistory) {
	EXPECT_EQ(history->get_version(), 1u);
	EXPECT_FALSE(history->has_undo());
	EXPECT_FALSE(history->has_redo());
	EXPECT_EQ(history->get_current_action(), -1);
	EXPECT_TRUE(history->get_current_action_name().is_empty());
	EXPECT_EQ(history->get_history_count(), 0);
}

TEST_F(UndoRedoTest, PropertyActionUndoAndRedoWithVersions) {
	set_action("Set", 0, 1);
	EXPECT_EQ(target->get_value(), 1);
	EXPECT_EQ(history->get_version(), 2u);
	EXPECT_EQ(history->get_current_action_name(), String("Set"));

	EXPECT_TRUE(history->undo());
	EXPECT_EQ(target->get_value(), 0);
	EXPECT_EQ(history->get_version(), 1u);
	EXPECT_FALSE(history->undo()) << "nothing left to undo";

	EXPECT_TRUE(history->redo());
	EXPECT_EQ(target->get_value(), 1);
	EXPECT_EQ(history->get_version(), 2u);
	EXPECT_FALSE(history->redo());
	EXPECT_EQ(target->version_signals, 3);
}

TEST_F(UndoRedoTest, CommitWithoutExecutingOnlyRecords) {
	history->create_action("Recorded");
	history->add_do_property(target, "value", 5);
	history->add_do_method(method("log_a"));
	history->commit_action(false);
	EXPECT_EQ(target->get_value(), 0);
	EXPECT_EQ(target->log, "");
	EXPECT_EQ(history->get_version(), 2u);
	EXPECT_EQ(target->version_signals, 1);

	history->undo();
	history->redo();
	EXPECT_EQ(target->get_value(), 5) << "a redo executes";
	EXPECT_EQ(target->log, "a");
}

TEST_F(UndoRedoTest, MergeEndsInsideTheWindow) {
	history->create_action("Move", UndoRedo::MERGE_ENDS);
	history->add_do_property(target, "value", 1);
	history->add_do_method(method("log_a"));
	history->add_undo_property(target, "value", 0);
	history->commit_action();
	const uint64_t version = history->get_version();

	clock.advance_msec(100);
	history->create_action("Move", UndoRedo::MERGE_ENDS);
	history->add_do_property(target, "value", 2);
	history->add_undo_property(target, "value", 1); // Skipped: the first action's undo stays.
	history->commit_action();

	EXPECT_EQ(history->get_history_count(), 1);
	EXPECT_EQ(history->get_version(), version) << "a merge leaves the version";
	EXPECT_EQ(target->get_value(), 2);
	history->undo();
	EXPECT_EQ(target->get_value(), 0) << "undo reaches the state before the first";
	target->log.clear();
	history->redo();
	EXPECT_EQ(target->get_value(), 2);
	EXPECT_EQ(target->log, "") << "the first action's do operations are gone";
}

TEST_F(UndoRedoTest, NoMergeOutsideTheWindowOrForAnotherAction) {
	struct Case {
		const char *what;
		uint64_t wait_msec;
		const char *second_name;
		bool second_reversed;
		int expected_actions;
	};
	const Case cases[] = {
		{ "within the window", 799, "Move", false, 1 },
		{ "at the window's end", 800, "Move", false, 2 },
		{ "long after", 900, "Move", false, 2 },
		{ "another name", 100, "Turn", false, 2 },
		{ "another undo order", 100, "Move", true, 2 },
	};
	for (const Case &c : cases) {
		history->clear_history();
		history->create_action("Move", UndoRedo::MERGE_ENDS);
		history->add_do_property(target, "value", 1);
		history->commit_action();
		clock.advance_msec(c.wait_msec);
		history->create_action(c.second_name, UndoRedo::MERGE_ENDS, c.second_reversed);
		history->add_do_property(target, "value", 2);
		history->commit_action();
		EXPECT_EQ(history->get_history_count(), c.expected_actions) << c.what;
	}

	// Each merge restarts the window from its own time.
	history->clear_history();
	for (int i = 0; i < 5; i++) {
		history->create_action("Drag", UndoRedo::MERGE_ALL);
		history->commit_action();
		clock.advance_msec(700);
	}
	EXPECT_EQ(history->get_history_count(), 1);
}

TEST_F(UndoRedoTest, MergeAllRunsOnlyTheNewOperationsUntilRedone) {
	history->create_action("Paint", UndoRedo::MERGE_ALL);
	history->add_do_method(method("log_a"));
	history->add_undo_method(method("log_c"));
	history->commit_action();
	const uint64_t version = history->get_version();

	clock.advance_msec(10);
	history->create_action("Paint", UndoRedo::MERGE_ALL);
	history->add_do_method(method("log_b"));
	history->add_undo_method(method("log_c"));
	history->commit_action();
	EXPECT_EQ(target->log, "ab");
	EXPECT_EQ(history->get_version(), version);
	EXPECT_EQ(target->version_signals, 2) << "a merged commit still signals";

	target->log.clear();
	history->undo();
	history->redo();
	EXPECT_EQ(target->log, "ccab");
}

TEST_F(UndoRedoTest, ForcedOperationsSurviveMergeEnds) {
	history->create_action("Edit", UndoRedo::MERGE_ENDS);
	history->start_force_keep_in_merge_ends();
	history->add_do_method(method("log_a"));
	history->end_force_keep_in_merge_ends();
	history->add_do_method(method("log_b"));
	history->add_undo_property(target, "value", 0);
	history->commit_action();

	clock.advance_msec(10);
	history->create_action("Edit", UndoRedo::MERGE_ENDS);
	history->add_do_method(method("log_c"));
	history->start_force_keep_in_merge_ends();
	history->add_undo_method(method("log_c"));
	history->end_force_keep_in_merge_ends();
	history->commit_action();

	target->log.clear();
	target->set_value(9);
	history->undo();
	EXPECT_EQ(target->get_value(), 0);
	EXPECT_EQ(target->log, "c") << "the forced undo is appended to the previous ones";
	target->log.clear();
	history->redo();
	EXPECT_EQ(target->log, "ac") << "the forced do operation survives, the other is replaced";
}

TEST_F(UndoRedoTest, TrimmedHistoryFreesItsUndoReferences) {
	Ref<UndoRedoTestRef> dropped;
	dropped.instantiate();
	const ObjectID dropped_id = dropped->get_instance_id();

	history->set_max_steps(2);
	history->create_action("First");
	history->add_undo_reference(*dropped);
	history->commit_action();
	dropped.unref();
	EXPECT_NE(ObjectDB::get_instance(dropped_id), nullptr) << "the history keeps the reference alive";

	set_action("Second", 0, 1);
	set_action("Third", 1, 2);
	EXPECT_EQ(history->get_history_count(), 2);
	EXPECT_EQ(history->get_current_action(), 1);
	EXPECT_EQ(history->get_action_name(0), String("Second"));
	EXPECT_EQ(ObjectDB::get_instance(dropped_id), nullptr);
}

TEST_F(UndoRedoTest, DiscardedRedoFreesItsDoReferences) {
	UndoRedoTestTarget *created = memnew(UndoRedoTestTarget);
	const ObjectID created_id = created->get_instance_id();
	history->create_action("Create");
	history->add_do_reference(created);
	history->commit_action();

	history->undo();
	EXPECT_NE(ObjectDB::get_instance(created_id), nullptr) << "the undo alone keeps the object for a redo";
	history->create_action("Other");
	history->commit_action();
	EXPECT_EQ(ObjectDB::get_instance(created_id), nullptr) << "the redo step is gone, and its object with it";
}

TEST_F(UndoRedoTest, FreedTargetsAreSkippedAndFailedCallsReported) {
	UndoRedoTestTarget *other = memnew(UndoRedoTestTarget);
	history->create_action("Mixed");
	history->add_undo_method(Callable(other, "log_a"));
	history->add_undo_method(method("set_value")); // Called without its argument: fails.
	history->add_undo_method(method("log_b"));
	history->commit_action();
	memdelete(other);

	ReportCapture capture;
	history->undo();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Error calling UndoRedo method operation 'set_value': 'UndoRedoTestTarget::set_value': Method expected 1 arguments, but called with 0.");
	EXPECT_EQ(capture.reports[0].function, "_process_operation_list");
	EXPECT_EQ(target->log, "b") << "the freed target is skipped silently and the next operation runs";
}

// A callable that names no object has nothing that could have been freed: its operations run.
TEST_F(UndoRedoTest, CallablesWithoutAnObjectRun) {
	int calls = 0;
	history->create_action("Custom");
	history->add_do_method(Callable(memnew(UndoRedoTestCounter(&calls))));
	history->add_undo_method(Callable(memnew(UndoRedoTestCounter(&calls))));
	history->commit_action();
	EXPECT_EQ(calls, 1);
	history->undo();
	EXPECT_EQ(calls, 2);
}

TEST_F(UndoRedoTest, ReversedUndoOrder) {
	history->create_action("Forward");
	history->add_undo_method(method("log_a"));
	history->add_undo_method(method("log_b"));
	history->commit_action();
	history->create_action("Backward", UndoRedo::MERGE_DISABLE, true);
	history->add_undo_method(method("log_a"));
	history->add_undo_method(method("log_b"));
	history->commit_action();

	history->undo();
	EXPECT_EQ(target->log, "ba");
	history->undo();
	EXPECT_EQ(target->log, "baab");

	// A merge into a reversed action keeps the order of addition.
	history->clear_history();
	target->log.clear();
	for (const char *name : { "log_a", "log_b" }) {
		history->create_action("Backward", UndoRedo::MERGE_ALL, true);
		history->add_undo_method(method(name));
		history->commit_action();
	}
	history->undo();
	EXPECT_EQ(target->log, "ba");
}

TEST_F(UndoRedoTest, RefusalsWhileBuildingAndBadCalls) {
	ReportCapture capture;
	history->commit_action();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"action_level <= 0\" is true.");
	history->add_do_property(target, "value", 1);
	EXPECT_EQ(capture.reports[1].error, "Condition \"action_level <= 0\" is true.");
	EXPECT_EQ(capture.reports[1].function, "add_do_property");
	EXPECT_TRUE(history->get_action_name(-1).is_empty());
	EXPECT_TRUE(history->get_action_name(0).is_empty());
	EXPECT_EQ(capture.reports[3].error, "Index p_id = 0 is out of bounds (actions.size() = 0).");

	capture.clear();
	history->create_action("Open");
	history->create_action("Nested");
	EXPECT_FALSE(history->undo());
	EXPECT_EQ(history->get_history_count(), -1);
	EXPECT_EQ(history->get_current_action(), -1);
	history->clear_history();
	EXPECT_EQ(capture.count(), 4u);
	history->commit_action();
	EXPECT_EQ(history->get_version(), 1u) << "only the outermost commit counts";
	history->commit_action();
	EXPECT_EQ(history->get_version(), 2u);
	EXPECT_EQ(history->get_current_action_name(), String("Open")) << "a nested create ignores its arguments";
}

TEST_F(UndoRedoTest, ClearHistoryWithAndWithoutVersion) {
	set_action("One", 0, 1);
	set_action("Two", 1, 2);
	const uint64_t version = history->get_version();
	const int signals = target->version_signals;
	history->clear_history(false);
	EXPECT_EQ(history->get_history_count(), 0);
	EXPECT_EQ(history->get_version(), version);
	EXPECT_EQ(target->version_signals, signals);

	history->clear_history();
	EXPECT_EQ(history->get_version(), version + 1);
	EXPECT_EQ(target->version_signals, signals + 1);
}

TEST_F(UndoRedoTest, ScriptInterface) {
	ClassDB::register_class<UndoRedo>();
	EXPECT_TRUE(ClassDB::has_property("UndoRedo", "max_steps"));
	EXPECT_TRUE(ClassDB::has_signal("UndoRedo", "version_changed"));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_ALL", &valid), 2);
	EXPECT_TRUE(valid);

	Object *object = ClassDB::instantiate("UndoRedo");
	ASSERT_NE(object, nullptr);
	object->call("create_action", "Scripted");
	object->call("add_do_property", target, "value", 4);
	object->call("commit_action");
	EXPECT_EQ(target->get_value(), 4);
	EXPECT_EQ(int64_t(object->call("get_version")), 2);
	memdelete(object);
}

// Operations call out (methods, setters, the deletion of referenced objects), and what they call may
// reach the history again. It refuses to change while it walks or releases its operations: the lists
// would be freed under the walk, and an undo method calling undo would never end.
TEST_F(UndoRedoTest, OperationsCannotChangeTheHistoryThatRunsThem) {
	struct Case {
		const char *name;
		bool from_undo; // The call comes from an undo method; otherwise from a do method at commit.
		std::function<void(UndoRedo *)> call;
	};
	const Case cases[] = {
		{ "undo from undo", true, [](UndoRedo *h) { EXPECT_FALSE(h->undo()); } },
		{ "redo from undo", true, [](UndoRedo *h) { EXPECT_FALSE(h->redo()); } },
		{ "clear_history from undo", true, [](UndoRedo *h) { h->clear_history(); } },
		{ "create_action from undo", true, [](UndoRedo *h) { h->create_action("Inner"); } },
		{ "create_action from commit", false, [](UndoRedo *h) { h->create_action("Edit", UndoRedo::MERGE_ENDS); } },
		{ "clear_history from commit", false, [](UndoRedo *h) { h->clear_history(); } },
	};
	for (const Case &c : cases) {
		UndoRedo *h = memnew(UndoRedo);
		std::vector<std::string> log;
		ReportCapture capture;
		const Callable handler = object_test_handler(&log, 1, [&](const Variant **, int) { c.call(h); });

		h->create_action("Edit");
		h->add_do_property(target, "value", 1);
		if (c.from_undo) {
			h->add_undo_method(handler);
		} else {
			h->add_do_method(handler);
		}
		h->add_undo_property(target, "value", 0);
		h->commit_action();
		EXPECT_EQ(target->get_value(), 1) << c.name;
		if (c.from_undo) {
			EXPECT_TRUE(h->undo()) << c.name;
			EXPECT_EQ(target->get_value(), 0) << c.name << ": the operations after the refused call still run";
			EXPECT_EQ(h->get_current_action(), -1) << c.name;
			EXPECT_TRUE(h->has_redo()) << c.name;
		}
		// A custom callable has no method name to give: adding one reports that once, as callables do.
		std::vector<std::string> functions;
		for (const ReportCapture::Report &report : capture.reports) {
			functions.push_back(report.function);
			if (report.function != "get_method") {
				EXPECT_EQ(report.message, "The undo history can't change while its operations run or are released.") << c.name;
			}
		}
		EXPECT_EQ(functions.size(), 2u) << c.name;
		EXPECT_EQ(functions.front(), "get_method") << c.name;
		EXPECT_EQ(log.size(), 1u) << c.name;
		EXPECT_EQ(h->get_history_count(), 1) << c.name;
		memdelete(h);
	}
}

TEST_F(UndoRedoTest, AReleasedObjectCannotChangeTheHistory) {
	static const bool registered = (ClassDB::register_class<UndoRedoTestDoomed>(), true);
	(void)registered;
	UndoRedoTestDoomed *created = memnew(UndoRedoTestDoomed);
	const ObjectID created_id = created->get_instance_id();
	created->on_predelete = [this] { history->clear_history(); };
	history->create_action("Create");
	history->add_do_reference(created);
	history->commit_action();
	history->undo();

	// The new action drops the redo step, and with it the object, whose deletion tries to clear.
	ReportCapture capture;
	history->create_action("Other");
	history->commit_action();
	EXPECT_EQ(ObjectDB::get_instance(created_id), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "clear_history");
	EXPECT_EQ(history->get_history_count(), 1);
	EXPECT_EQ(history->get_action_name(0), String("Other"));
}

// What the notify hooks were told, one line per call.
struct UndoRedoTestHooks {
	std::vector<std::string> calls;

	static std::string target_text(Object *p_target) {
		return p_target ? String(p_target->get_class()).utf8().get_data() : "none";
	}
	static void commit(void *p_self, const String &p_name) {
		static_cast<UndoRedoTestHooks *>(p_self)->calls.push_back("commit " + std::string(p_name.utf8().get_data()));
	}
	static void method(void *p_self, Object *p_target, const StringName &p_method, const Variant **p_args, int p_argcount) {
		std::string line = "method " + target_text(p_target) + "." + String(p_method).utf8().get_data() + "(";
		for (int i = 0; i < p_argcount; i++) {
			line += (i ? "," : "") + object_test_text(*p_args[i]);
		}
		if (p_args == nullptr) {
			line += "null";
		}
		static_cast<UndoRedoTestHooks *>(p_self)->calls.push_back(line + ")");
	}
	static void property(void *p_self, Object *p_target, const StringName &p_property, const Variant &p_value) {
		static_cast<UndoRedoTestHooks *>(p_self)->calls.push_back("property " + target_text(p_target) + "." + String(p_property).utf8().get_data() + "=" + object_test_text(p_value));
	}
};

TEST_F(UndoRedoTest, HooksHearOfEveryOperationExecutedOrOnlyRecorded) {
	UndoRedoTestHooks hooks;
	history->set_commit_notify_callback(&UndoRedoTestHooks::commit, &hooks);
	history->set_method_notify_callback(&UndoRedoTestHooks::method, &hooks);
	history->set_property_notify_callback(&UndoRedoTestHooks::property, &hooks);
	UndoRedoTestTarget *gone = memnew(UndoRedoTestTarget);
	int counter_calls = 0;

	history->create_action("Edit", UndoRedo::MERGE_ALL);
	history->add_do_property(target, "value", 5);
	history->add_do_method(method("set_value").bind(7));
	history->add_do_method(method("log_a"));
	history->add_do_method(method("log_b").bind());
	history->add_do_method(Callable(memnew(UndoRedoTestCounter(&counter_calls))).bind(1, "two"));
	history->add_do_property(gone, "value", 9);
	history->add_undo_property(target, "value", 0);
	memdelete(gone);
	history->commit_action(false);

	EXPECT_EQ(target->get_value(), 0) << "recorded only";
	EXPECT_EQ(counter_calls, 0);
	const std::vector<std::string> recorded = {
		"property UndoRedoTestTarget.value=5",
		"method UndoRedoTestTarget.set_value(7)",
		"method UndoRedoTestTarget.log_a(null)",
		"method UndoRedoTestTarget.log_b(null)", // A bind holding no values hands none.
		"method none.UndoRedoTestCounter(1,two)",
		// The freed target's operation is skipped, hooks included.
		"commit Edit",
	};
	EXPECT_EQ(hooks.calls, recorded);

	// A merged commit runs (and tells of) only its new operations, and is no new commit.
	hooks.calls.clear();
	clock.advance_msec(10);
	history->create_action("Edit", UndoRedo::MERGE_ALL);
	history->add_do_method(method("log_c"));
	history->commit_action();
	EXPECT_EQ(hooks.calls, std::vector<std::string>({ "method UndoRedoTestTarget.log_c(null)" }));
	EXPECT_EQ(target->log, "c");

	hooks.calls.clear();
	history->undo();
	EXPECT_EQ(hooks.calls, std::vector<std::string>({ "property UndoRedoTestTarget.value=0" }));
}

} // namespace
