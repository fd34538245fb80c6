#include "core/os/thread.h"

#include "core/os/condition_variable.h"
#include "core/os/semaphore.h"
#include "core/string/ustring.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct ThreadTestProbe {
	Thread::ID seen_id = Thread::UNASSIGNED_ID;
	bool seen_main = true;
	bool seen_safe_for_nodes = true;
	bool safe_after_setting = false;
};

void thread_test_probe(void *p_userdata) {
	ThreadTestProbe *probe = static_cast<ThreadTestProbe *>(p_userdata);
	probe->seen_id = Thread::get_caller_id();
	probe->seen_main = Thread::is_main_thread();
	probe->seen_safe_for_nodes = is_current_thread_safe_for_nodes();
	set_current_thread_safe_for_nodes(true);
	probe->safe_after_setting = is_current_thread_safe_for_nodes();
}

} // namespace

TEST(Thread, StartedThreadSeesTheIdThatStartReturned) {
	ThreadTestProbe probe;
	Thread thread;
	EXPECT_FALSE(thread.is_started());
	const Thread::ID id = thread.start(&thread_test_probe, &probe, Thread::Settings());
	EXPECT_NE(id, Thread::UNASSIGNED_ID);
	EXPECT_TRUE(thread.is_started());
	EXPECT_EQ(thread.get_id(), id);
	thread.wait_to_finish();
	EXPECT_FALSE(thread.is_started());
	EXPECT_EQ(probe.seen_id, id);
	EXPECT_FALSE(probe.seen_main);
	// A new thread starts unsafe for nodes whatever its creator's flag, and may switch its own.
	EXPECT_FALSE(probe.seen_safe_for_nodes);
	EXPECT_TRUE(probe.safe_after_setting);
}

TEST(Thread, IdsGrowAndAreNeverReused) {
	Thread::ID previous = Thread::get_caller_id();
	for (int i = 0; i < 8; i++) {
		ThreadTestProbe probe;
		Thread thread;
		const Thread::ID id = thread.start(&thread_test_probe, &probe, Thread::Settings());
		thread.wait_to_finish();
		EXPECT_GT(id, previous);
		previous = id;
	}
	// A thread that did not come from Thread takes its id from the same counter on first use.
	Thread::ID foreign = Thread::UNASSIGNED_ID;
	std::thread([&] { foreign = Thread::get_caller_id(); }).join();
	EXPECT_GT(foreign, previous);
}

TEST(Thread, MainThreadIdentityIsOneUntilGivenUp) {
	Thread::make_main_thread();
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
	EXPECT_TRUE(Thread::is_main_thread());
	EXPECT_TRUE(is_current_thread_safe_for_nodes());

	ThreadTestProbe probe;
	Thread thread;
	thread.start(&thread_test_probe, &probe, Thread::Settings());
	thread.wait_to_finish();
	EXPECT_FALSE(probe.seen_main);

	Thread::release_main_thread();
	EXPECT_GT(Thread::get_caller_id(), Thread::MAIN_ID);
	EXPECT_FALSE(Thread::is_main_thread());
	EXPECT_FALSE(is_current_thread_safe_for_nodes());
}

TEST(Thread, MisuseIsReportedAndChangesNothing) {
	ReportCapture capture;
	Thread idle;
	idle.wait_to_finish();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"id == UNASSIGNED_ID\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Attempt of waiting to finish on a thread that was never started.");
	EXPECT_EQ(capture.reports[0].file, "core/os/thread.cpp");

	capture.clear();
	std::atomic<bool> release { false };
	Thread running;
	const Thread::ID id = running.start([](void *p_release) {
		while (!static_cast<std::atomic<bool> *>(p_release)->load()) {
			std::this_thread::yield();
		} }, &release, Thread::Settings());
	EXPECT_EQ(running.start(&thread_test_probe, nullptr, Thread::Settings()), Thread::UNASSIGNED_ID);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
	EXPECT_EQ(capture.reports[0].message, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	EXPECT_EQ(running.get_id(), id);
	release = true;
	running.wait_to_finish();

	// Joining twice: the second call finds the object idle again.
	capture.clear();
	running.wait_to_finish();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Attempt of waiting to finish on a thread that was never started.");
}

TEST(Thread, ThreadCannotJoinItself) {
	struct SelfJoin {
		Thread thread;
		std::atomic<bool> go { false };
		std::atomic<bool> refused { false };
	} self_join;
	ReportCapture capture;
	self_join.thread.start([](void *p_self) {
		SelfJoin *self = static_cast<SelfJoin *>(p_self);
		while (!self->go.load()) {
			std::this_thread::yield();
		}
		self->thread.wait_to_finish();
		self->refused = true; }, &self_join, Thread::Settings());
	self_join.go = true;
	// The thread's own attempt is refused, so the owner's join still works.
	while (!self_join.refused.load()) {
		std::this_thread::yield();
	}
	self_join.thread.wait_to_finish();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"id == get_caller_id()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Threads can't wait to finish on themselves, another thread must wait.");
}

TEST(Thread, PlatformHooksRunInOrderAroundTheFunction) {
	static std::vector<std::string> calls;
	static Thread::Priority priority_seen = Thread::PRIORITY_NORMAL;
	calls.clear();
	Thread::PlatformFunctions functions;
	functions.set_priority = [](Thread::Priority p_priority) {
		priority_seen = p_priority;
		calls.push_back("priority");
	};
	functions.init = [] { calls.push_back("init"); };
	functions.wrapper = [](Thread::Callback p_callback, void *p_userdata) {
		calls.push_back("wrapper");
		p_callback(p_userdata);
	};
	functions.term = [] { calls.push_back("term"); };
	Thread::_set_platform_functions(functions);

	Thread::Settings settings;
	settings.priority = Thread::PRIORITY_HIGH;
	Thread thread;
	thread.start([](void *) { calls.push_back("function"); }, nullptr, settings);
	thread.wait_to_finish();
	Thread::_set_platform_functions(Thread::PlatformFunctions());

	EXPECT_EQ(calls, (std::vector<std::string> { "priority", "init", "wrapper", "function", "term" }));
	EXPECT_EQ(priority_seen, Thread::PRIORITY_HIGH);
}

TEST(Thread, NamingNeedsThePlatform) {
	EXPECT_EQ(Thread::set_name("worker"), ERR_UNAVAILABLE);
	Thread::PlatformFunctions functions;
	functions.set_name = [](const String &p_name) { return p_name == "worker" ? OK : ERR_INVALID_PARAMETER; };
	Thread::_set_platform_functions(functions);
	EXPECT_EQ(Thread::set_name("worker"), OK);
	EXPECT_EQ(Thread::set_name("other"), ERR_INVALID_PARAMETER);
	Thread::_set_platform_functions(Thread::PlatformFunctions());
}

TEST(Semaphore, EachPostLetsOneWaitThroughBeforeOrAfter) {
	Semaphore semaphore;
	semaphore.post(2);
	semaphore.wait();
	semaphore.wait();

	std::atomic<int> passed { 0 };
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&] {
			semaphore.wait();
			passed++;
		});
	}
	semaphore.post();
	while (passed.load() < 1) {
		std::this_thread::yield();
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(passed.load(), 1);
	semaphore.post(2);
	for (std::thread &t : waiters) {
		t.join();
	}
	EXPECT_EQ(passed.load(), 3);
}

TEST(ConditionVariable, WaitReleasesTheLockUntilNotified) {
	BinaryMutex mutex;
	ConditionVariable condition;
	bool ready = false;
	std::thread notifier([&] {
		// Taking the lock here proves the waiter let it go.
		MutexLock lock(mutex);
		ready = true;
		condition.notify_all();
	});
	{
		MutexLock lock(mutex);
		while (!ready) {
			condition.wait(lock);
		}
	}
	notifier.join();
	EXPECT_TRUE(ready);
}
