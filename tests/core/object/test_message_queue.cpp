#include "core/object/message_queue.h"

#include "core/config/project_settings.h"
#include "core/string/print_string.h"
#include "tests/core/object/object_test_support.h"
#include "tests/core/variant/callable_test_support.h"
#include "tests/report_capture.h"

#include <string>
#include <thread>

// Collects printed lines.
struct MessageQueueTestPrints {
	std::string text;
	PrintHandlerList handler;

	static void _print(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		((MessageQueueTestPrints *)p_self)->text += std::string(p_string.utf8().get_data()) + "\n";
	}
	MessageQueueTestPrints() {
		handler.printfunc = &_print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~MessageQueueTestPrints() { remove_print_handler(&handler); }
};

// Pushes a call with p_count integer arguments to the recorder.
static Error message_queue_test_push(CallQueue &p_queue, const Callable &p_callable, int p_count) {
	std::vector<int64_t> values;
	for (int i = 0; i < p_count; i++) {
		values.push_back(i);
	}
	CallableTestArgs args(values);
	return p_queue.push_callablep(p_callable, args.ptr(), args.size());
}

TEST(CallQueue, MessagesRunInOrderAtFlushAndLeaveNothingBehind) {
	CallQueue queue;
	CallableTestRecorder::Log log;
	const Callable first = callable_test_recorder(&log, 1);
	const Callable second = callable_test_recorder(&log, 2);

	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.flush(), OK); // Nothing pushed yet.
	EXPECT_EQ(queue.push_callable(first, 1, 2), OK);
	EXPECT_EQ(queue.push_callable(second), OK);
	EXPECT_EQ(queue.push_callable(first, 3), OK);
	EXPECT_TRUE(queue.has_messages());
	EXPECT_TRUE(log.calls.empty());

	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.calls.size(), 3u);
	EXPECT_EQ(callable_test_ints(log.calls[0]), (std::vector<int64_t> { 1, 2 }));
	EXPECT_TRUE(log.calls[1].empty());
	EXPECT_EQ(callable_test_ints(log.calls[2]), (std::vector<int64_t> { 3 }));
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log.calls.size(), 3u);
}

TEST(CallQueue, AMessageFillsAtMostOnePage) {
	CallQueue queue;
	CallableTestRecorder::Log log;
	const Callable c = callable_test_recorder(&log, 1);

	// 24 + 24 x 169 = 4080 bytes fit a page; 170 arguments (4104 bytes) do not.
	EXPECT_EQ(message_queue_test_push(queue, c, 169), OK);
	ReportCapture capture;
	EXPECT_EQ(message_queue_test_push(queue, c, 170), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "push_callablep");
	EXPECT_EQ(capture.reports[0].error, "Condition \"room_needed > uint32_t(PAGE_SIZE_BYTES)\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[0].message, "Message is too large to fit on a page (4096 bytes), consider passing less arguments.");

	// The next message does not fit the 16 bytes left: it starts a page of its own.
	EXPECT_EQ(queue.get_max_buffer_usage(), 4096u);
	EXPECT_EQ(message_queue_test_push(queue, c, 0), OK);
	EXPECT_EQ(queue.get_max_buffer_usage(), 8192u);

	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.calls.size(), 2u);
	EXPECT_EQ(log.calls[0].size(), 169u);
	EXPECT_EQ(callable_test_int(log.calls[0][168]), 168);
	EXPECT_TRUE(log.calls[1].empty());
	// The pages stay for reuse.
	EXPECT_EQ(queue.get_max_buffer_usage(), 8192u);
	EXPECT_EQ(message_queue_test_push(queue, c, 169), OK);
	EXPECT_EQ(message_queue_test_push(queue, c, 1), OK);
	EXPECT_EQ(queue.get_max_buffer_usage(), 8192u);
	queue.clear();
}

TEST(CallQueue, AFullQueueRefusesAndKeepsWhatItHolds) {
	CallQueue queue(nullptr, 1, "Try a bigger queue.");
	CallableTestRecorder::Log log;
	const Callable c = callable_test_recorder(&log, 7);

	// 85 arguments take 2,064 bytes: a second such call does not fit the one page.
	EXPECT_EQ(message_queue_test_push(queue, c, 85), OK);
	MessageQueueTestPrints prints;
	testing::internal::CaptureStderr();
	EXPECT_EQ(message_queue_test_push(queue, c, 85), ERR_OUT_OF_MEMORY);
	const std::string errors = testing::internal::GetCapturedStderr();
	EXPECT_EQ(errors, "Failed method: Recorder7. Message queue out of memory. Try a bigger queue.\n");
	// The statistics report follows.
	EXPECT_NE(prints.text.find("TOTAL PAGES: 1 (4096 bytes).\nNULL count: 0.\nCALL Recorder7: 1.\n"), std::string::npos);

	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(log.calls[0].size(), 85u);
	// After the flush the page is free again.
	EXPECT_EQ(message_queue_test_push(queue, c, 85), OK);
	queue.clear();
}

TEST(CallQueue, MessagesPushedDuringAFlushRunInTheSameFlush) {
	static CallQueue *queue = nullptr;
	CallQueue local_queue;
	queue = &local_queue;
	static std::vector<std::string> order;
	order.clear();
	static Error nested = OK;

	CallableTestTarget *target = memnew(CallableTestTarget);
	target->during_call = [](CallableTestTarget *p_self) {
		order.push_back(p_self->calls.back().method);
		if (p_self->calls.back().method == "first") {
			// Enough follow-ups to need a second page.
			for (int i = 0; i < 200; i++) {
				queue->push_call(p_self->get_instance_id(), "again");
			}
			nested = queue->flush();
		}
	};
	queue->push_call(target->get_instance_id(), "first");
	queue->push_call(target->get_instance_id(), "second");

	EXPECT_EQ(queue->flush(), OK);
	EXPECT_EQ(nested, ERR_BUSY);
	ASSERT_EQ(order.size(), 202u);
	EXPECT_EQ(order[0], "first");
	EXPECT_EQ(order[1], "second");
	EXPECT_EQ(order[201], "again");
	EXPECT_FALSE(queue->has_messages());
	memdelete(target);
}

TEST(CallQueue, ClearingDuringAFlushDropsOnlyWhatIsStillWaiting) {
	static CallQueue *queue = nullptr;
	CallQueue local_queue;
	queue = &local_queue;
	CallableTestTarget *target = memnew(CallableTestTarget);
	target->during_call = [](CallableTestTarget *p_self) {
		if (p_self->calls.back().method == "clear") {
			queue->clear();
			queue->push_call(p_self->get_instance_id(), "after");
		}
	};
	queue->push_call(target->get_instance_id(), "before", 1);
	queue->push_call(target->get_instance_id(), "clear", 2);
	queue->push_call(target->get_instance_id(), "dropped", 3);

	EXPECT_EQ(queue->flush(), OK);
	ASSERT_EQ(target->calls.size(), 3u);
	EXPECT_EQ(target->calls[0].method, "before");
	// The running call's own arguments are still intact.
	EXPECT_EQ(callable_test_ints(target->calls[1].arguments), (std::vector<int64_t> { 2 }));
	EXPECT_EQ(target->calls[2].method, "after");
	memdelete(target);
}

TEST(CallQueue, TheFullReportDuringAFlushSkipsMessagesAlreadyCarriedOut) {
	static CallQueue *queue = nullptr;
	CallQueue local_queue(nullptr, 1);
	queue = &local_queue;
	static Error refused = OK;
	CallableTestTarget *target = memnew(CallableTestTarget);
	target->during_call = [](CallableTestTarget *p_self) {
		if (p_self->calls.size() == 1) {
			// The page still holds the messages that have run; the push is refused.
			testing::internal::CaptureStderr();
			refused = queue->push_callp(p_self->get_instance_id(), "late", nullptr, 0);
			testing::internal::GetCapturedStderr();
		}
	};
	for (int i = 0; i < 170; i++) {
		queue->push_call(target->get_instance_id(), "early");
	}
	MessageQueueTestPrints prints;
	EXPECT_EQ(queue->flush(), OK);
	EXPECT_EQ(refused, ERR_OUT_OF_MEMORY);
	// 169 calls were still waiting when the report was made.
	EXPECT_NE(prints.text.find("CALL CallableTestTarget::early: 169.\n"), std::string::npos);
	EXPECT_EQ(target->calls.size(), 170u);
	memdelete(target);
}

TEST(CallQueue, WorkForFreedObjectsIsDroppedSilently) {
	CallQueue queue;
	CallableTestTarget *target = memnew(CallableTestTarget);
	CallableTestTarget *freed = memnew(CallableTestTarget);
	const ObjectID freed_id = freed->get_instance_id();

	EXPECT_EQ(queue.push_notification(target, 1001), OK);
	EXPECT_EQ(queue.push_notification(freed_id, 1002), OK);
	EXPECT_EQ(queue.push_call(freed_id, "poke"), OK);
	EXPECT_EQ(queue.push_callp(freed_id, "shown", nullptr, 0, true), OK);
	EXPECT_EQ(queue.push_set(freed_id, "value", 3), OK);
	EXPECT_EQ(queue.push_notification(target, 1003), OK);
	memdelete(freed);

	MessageQueueTestPrints prints;
	queue.statistics();
	EXPECT_NE(prints.text.find("Object was deleted while awaiting a callback.\n"), std::string::npos);
	EXPECT_NE(prints.text.find("NULL count: 4.\n"), std::string::npos);
	EXPECT_NE(prints.text.find("NOTIFY 1001: 1.\nNOTIFY 1003: 1.\n"), std::string::npos);

	ReportCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(target->notifications, (std::vector<int> { 1001, 1003 }));
	memdelete(target);
}

TEST(CallQueue, PropertySetsAreCarriedOutInOrderWithCalls) {
	Ref<ObjectTestScript> script;
	script.instantiate();
	script->members.insert("value", 0);
	script->methods.insert("poke", 0);
	Object *target = memnew(Object);
	target->set_script_instance(script->instance_create(target));

	CallQueue queue;
	EXPECT_EQ(queue.push_set(target, "value", 5), OK);
	EXPECT_EQ(queue.push_call(target->get_instance_id(), "poke"), OK);
	EXPECT_EQ(queue.push_set(target->get_instance_id(), "value", 9), OK);
	EXPECT_EQ(callable_test_int(target->get("value")), 0);

	MessageQueueTestPrints prints;
	queue.statistics();
	EXPECT_NE(prints.text.find("TOTAL PAGES: 1 (4096 bytes).\nNULL count: 0.\nSET value: 2.\nCALL Object(object_test.ov)::poke: 1.\n"), std::string::npos);

	queue.flush();
	EXPECT_EQ(callable_test_int(target->get("value")), 9);
	EXPECT_EQ(script->calls, (std::vector<std::string> { "poke:" }));
	memdelete(target);
}

TEST(CallQueue, NotificationNumbersMustFitTheirField) {
	CallQueue queue;
	CallableTestTarget *target = memnew(CallableTestTarget);
	for (int number : { -1, 32768 }) {
		SCOPED_TRACE(number);
		ReportCapture capture;
		EXPECT_EQ(queue.push_notification(target, number), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.push_notification(target, 32767), OK);
	queue.flush();
	EXPECT_EQ(target->notifications, (std::vector<int> { 32767 }));
	memdelete(target);
}

TEST(CallQueue, FailedCallsReportOnlyWhenAskedTo) {
	CallQueue queue;
	CallableTestTarget *target = memnew(CallableTestTarget);
	target->answer = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	queue.push_callp(target->get_instance_id(), "quiet", nullptr, 0, false);
	queue.push_callp(target->get_instance_id(), "loud", nullptr, 0, true);

	ReportCapture capture;
	queue.flush();
	EXPECT_EQ(target->calls.size(), 2u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "_call_function");
	EXPECT_EQ(capture.reports[0].error, "Error calling deferred method: 'CallableTestTarget::loud': Method not found.");
	memdelete(target);
}

TEST(CallQueue, CallablesWithoutAnObjectRunWhenValid) {
	CallQueue queue;
	CallableTestRecorder::Log log;
	CallableTestRecorder *record = nullptr;
	const Callable c = callable_test_recorder(&log, 1, &record);
	queue.push_callable(c, 1);
	// A callable that is not valid when pushed has no object to find at flush time.
	record->valid = false;
	queue.push_callable(c, 2);
	record->valid = true;
	queue.flush();
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(callable_test_ints(log.calls[0]), (std::vector<int64_t> { 1 }));
}

TEST(CallQueue, ClearDropsEverythingWithoutRunningIt) {
	CallQueue queue;
	CallableTestRecorder::Log log;
	{
		const Callable c = callable_test_recorder(&log, 1);
		for (int i = 0; i < 300; i++) {
			queue.push_callable(c, i);
		}
	}
	EXPECT_EQ(log.destroyed, 0); // The queue holds the callable.
	queue.clear();
	EXPECT_EQ(log.destroyed, 1);
	EXPECT_TRUE(log.calls.empty());
	EXPECT_FALSE(queue.has_messages());
}

TEST(CallQueue, SharedPoolServesSeveralQueues) {
	CallQueue::Allocator pool;
	CallableTestRecorder::Log log;
	const Callable c = callable_test_recorder(&log, 1);
	{
		CallQueue a(&pool);
		CallQueue b(&pool);
		a.push_callable(c, 1);
		b.push_callable(c, 2);
		b.flush();
		a.flush();
	}
	ASSERT_EQ(log.calls.size(), 2u);
	EXPECT_EQ(callable_test_ints(log.calls[0]), (std::vector<int64_t> { 2 }));
}

TEST(MessageQueue, MainQueueThreadQueuesAndTheSizeSetting) {
	EXPECT_EQ(MessageQueue::get_singleton(), nullptr);
	{
		MessageQueue main_queue(1);
		EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
		EXPECT_EQ(MessageQueue::get_main_singleton(), &main_queue);

		ReportCapture capture;
		{
			MessageQueue second;
			EXPECT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].message, "A MessageQueue singleton already exists.");
		}
		// The refused queue leaves the registered one in place when it goes.
		EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);

		// 1 MB is 256 pages of 170 notifications each.
		CallableTestTarget *target = memnew(CallableTestTarget);
		for (int i = 0; i < 256 * 170; i++) {
			ASSERT_EQ(main_queue.push_notification(target, 1000), OK);
		}
		MessageQueueTestPrints prints;
		testing::internal::CaptureStderr();
		EXPECT_EQ(main_queue.push_notification(target, 1000), ERR_OUT_OF_MEMORY);
		const std::string errors = testing::internal::GetCapturedStderr();
		EXPECT_EQ(errors, "Failed notification: 1000 target ID: " + std::to_string(int64_t(target->get_instance_id())) + ". Message queue out of memory. Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.\n");
		main_queue.clear();

		// Deferred calls go to the calling thread's installed queue, else to the main queue.
		CallableTestRecorder::Log log;
		const Callable c = callable_test_recorder(&log, 1);
		CallQueue thread_queue;
		std::thread worker([&]() {
			MessageQueue::set_thread_singleton_override(&thread_queue);
			EXPECT_EQ(MessageQueue::get_singleton(), &thread_queue);
			c.call_deferred(1);
			MessageQueue::set_thread_singleton_override(nullptr);
			EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
		});
		worker.join();
		c.call_deferred(2);
		EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);

		thread_queue.flush();
		ASSERT_EQ(log.calls.size(), 1u);
		EXPECT_EQ(callable_test_ints(log.calls[0]), (std::vector<int64_t> { 1 }));
		main_queue.flush();
		ASSERT_EQ(log.calls.size(), 2u);
		EXPECT_EQ(callable_test_ints(log.calls[1]), (std::vector<int64_t> { 2 }));
		memdelete(target);
	}
	EXPECT_EQ(MessageQueue::get_singleton(), nullptr);
}

TEST(MessageQueue, TheSizeComesFromTheDeclaredSetting) {
	ProjectSettings *settings = memnew(ProjectSettings);
	{
		MessageQueue queue;
		EXPECT_EQ(int(settings->get_setting("memory/limits/message_queue/max_size_mb")), 32);
		EXPECT_EQ(int(settings->property_get_revert("memory/limits/message_queue/max_size_mb")), 32);
		List<PropertyInfo> list;
		settings->get_property_list(&list);
		bool listed = false;
		for (const PropertyInfo &info : list) {
			if (info.name == "memory/limits/message_queue/max_size_mb") {
				listed = true;
				EXPECT_EQ(info.type, Variant::INT);
				EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
				EXPECT_EQ(info.hint_string, "1,512,1,or_greater");
				EXPECT_TRUE(info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED);
			}
		}
		EXPECT_TRUE(listed);
	}

	// A stored value wins over the default; one past the int range must not wrap to a tiny queue.
	struct Case {
		int64_t stored_mb;
		bool fits_past_one_mb;
	};
	const Case cases[] = { { 1, false }, { (int64_t(1) << 32) + 1, true } };
	for (const Case &c : cases) {
		settings->set_setting("memory/limits/message_queue/max_size_mb", c.stored_mb);
		MessageQueue queue;
		CallableTestTarget *target = memnew(CallableTestTarget);
		// 1 MB is 256 pages of 170 notifications each.
		for (int i = 0; i < 256 * 170; i++) {
			ASSERT_EQ(queue.push_notification(target, 1000), OK);
		}
		testing::internal::CaptureStderr();
		EXPECT_EQ(queue.push_notification(target, 1000) == OK, c.fits_past_one_mb) << c.stored_mb;
		testing::internal::GetCapturedStderr();
		queue.clear();
		memdelete(target);
	}
	memdelete(settings);
}
