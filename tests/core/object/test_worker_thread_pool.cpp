#include "core/object/worker_thread_pool.h"

#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/string/print_string.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Runs the body on a thread of its own. A body still running at the deadline is taken for a
// deadlock: the run fails at once instead of hanging.
template <typename F>
static void worker_pool_test_with_deadline(F &&p_body, int p_seconds = 30) {
	std::promise<void> done;
	std::future<void> finished = done.get_future();
	std::thread runner([&] {
		p_body();
		done.set_value();
	});
	if (finished.wait_for(std::chrono::seconds(p_seconds)) != std::future_status::ready) {
		fprintf(stderr, "Deadlock: the test body did not finish within %d seconds.\n", p_seconds);
		fflush(stderr);
		std::abort();
	}
	runner.join();
}

// A door that tasks wait at until the test opens it.
struct WorkerPoolGate {
	std::atomic<bool> opened { false };
	void open() { opened.store(true); }
	void wait() const {
		while (!opened.load()) {
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		}
	}
};

// Collects printed error lines, which may come from any thread.
struct WorkerPoolPrintCapture {
	std::mutex mutex;
	std::vector<std::string> lines;
	std::atomic<int> count { 0 };
	PrintHandlerList handler;

	static void _print(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		WorkerPoolPrintCapture *self = static_cast<WorkerPoolPrintCapture *>(p_self);
		if (!p_error) {
			return;
		}
		std::lock_guard lock(self->mutex);
		self->lines.push_back(p_string.utf8().get_data());
		self->count++;
	}
	WorkerPoolPrintCapture() {
		handler.printfunc = &_print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~WorkerPoolPrintCapture() { remove_print_handler(&handler); }
};

TEST(WorkerThreadPool, LowPriorityLimitFollowsTheSinglePrecisionProduct) {
	struct Case {
		int threads;
		float ratio;
		uint32_t expected;
	};
	const Case cases[] = {
		{ 0, 0.3f, 1 },
		{ 1, 0.3f, 1 },
		{ 1, 1.0f, 1 }, // Never every thread, but never less than one.
		{ 2, 0.3f, 1 },
		{ 6, 0.3f, 1 },
		{ 7, 0.3f, 2 },
		{ 8, 0.3f, 2 },
		{ 12, 0.3f, 3 },
		{ 16, 0.3f, 4 },
		{ 24, 0.3f, 7 },
		{ 32, 0.3f, 9 },
		{ 64, 0.3f, 19 },
		{ 4, 1.0f, 3 },
		{ 10, 0.7f, 7 }, // 6.99999988 in double precision, 7 in single.
	};
	for (const Case &c : cases) {
		WorkerThreadPool pool;
		pool.init(c.threads, c.ratio);
		EXPECT_EQ(pool.get_thread_count(), c.threads);
		EXPECT_EQ(pool.get_max_low_priority_threads(), c.expected) << c.threads << " threads, ratio " << c.ratio;
	}
}

TEST(WorkerThreadPool, IsTheOneRegisteredPoolObject) {
	WorkerThreadPool *pool = memnew(WorkerThreadPool);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), pool);
	EXPECT_EQ(pool->get_class(), "WorkerThreadPool");
	EXPECT_TRUE(ClassDB::is_parent_class("WorkerThreadPool", "Object"));
	pool->init(2, 0.3f);
	// A second pool leaves the published one in place, also when it goes away.
	WorkerThreadPool *second = memnew(WorkerThreadPool);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), pool);
	memdelete(second);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), pool);
	memdelete(pool);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
}

TEST(WorkerThreadPool, ThreadCountIsSetOnce) {
	{
		TestOS os;
		WorkerThreadPool pool;
		pool.init(-1, 0.3f);
		EXPECT_EQ(pool.get_thread_count(), os.get_processor_count());
	}
	WorkerThreadPool pool;
	pool.init(3, 0.3f);
	ReportCapture capture;
	pool.init(5, 0.3f);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"threads.size() > 0\" is true.");
	EXPECT_EQ(capture.reports[0].file, "core/object/worker_thread_pool.cpp");
	EXPECT_EQ(pool.get_thread_count(), 3);
}

TEST(WorkerThreadPool, WithoutThreadsWorkRunsInsideItsSubmission) {
	for (bool initialized : { false, true }) {
		WorkerThreadPool pool;
		if (initialized) {
			pool.init(0, 0.3f);
		}
		struct Record {
			Thread::ID thread = Thread::UNASSIGNED_ID;
			WorkerThreadPool::TaskID caller_task = 0;
			std::vector<uint32_t> elements;
		} record;

		// Ids come from one counter for tasks and groups alike.
		const WorkerThreadPool::TaskID first = pool.add_native_task([](void *p_record) {
			Record *r = static_cast<Record *>(p_record);
			r->thread = Thread::get_caller_id();
			r->caller_task = WorkerThreadPool::get_caller_task_id(); }, &record);
		EXPECT_EQ(first, 1);
		EXPECT_EQ(record.thread, Thread::get_caller_id());
		EXPECT_EQ(record.caller_task, WorkerThreadPool::INVALID_TASK_ID);
		EXPECT_TRUE(pool.is_task_completed(first));

		const WorkerThreadPool::GroupID group = pool.add_native_group_task([](void *p_record, uint32_t p_index) { static_cast<Record *>(p_record)->elements.push_back(p_index); }, &record, 5);
		EXPECT_EQ(group, 2);
		EXPECT_TRUE(pool.is_group_task_completed(group));
		EXPECT_EQ(pool.get_group_processed_element_count(group), 5u);
		EXPECT_EQ(record.elements, (std::vector<uint32_t> { 0, 1, 2, 3, 4 }));

		EXPECT_EQ(pool.add_native_task([](void *) {}, nullptr), 3);
		EXPECT_EQ(pool.wait_for_task_completion(first), OK);
		EXPECT_EQ(pool.wait_for_task_completion(3), OK);
		pool.wait_for_group_task_completion(group);
		// Both stages and the stop have nothing to do without threads.
		pool.exit_languages_threads();
		pool.finish();
	}
}

static void worker_pool_test_count_element(void *p_counts, uint32_t p_index) {
	std::vector<std::atomic<uint32_t>> &counts = *static_cast<std::vector<std::atomic<uint32_t>> *>(p_counts);
	counts[p_index].fetch_add(1);
}

TEST(WorkerThreadPool, GroupHandsOutEveryElementExactlyOnce) {
	struct Case {
		int threads;
		int elements;
		int tasks;
	};
	const Case cases[] = {
		{ 4, 10, -1 },
		{ 4, 100000, -1 },
		{ 3, 3, 8 },    // Surplus tasks find nothing left and finish at once.
		{ 4, 1000, 0 }, // Zero tasks for a non-empty group still processes it.
		{ 0, 1000, 0 },
		{ 1, 1000, 64 },
		{ 2, 5000, 100 }, // More tasks than fit the submission's stack list.
	};
	for (const Case &c : cases) {
		WorkerThreadPool pool;
		pool.init(c.threads, 0.3f);
		std::vector<std::atomic<uint32_t>> counts(c.elements);
		worker_pool_test_with_deadline([&] {
			const WorkerThreadPool::GroupID group = pool.add_native_group_task(&worker_pool_test_count_element, &counts, c.elements, c.tasks);
			while (!pool.is_group_task_completed(group)) {
				std::this_thread::yield();
			}
			EXPECT_EQ(pool.get_group_processed_element_count(group), (uint32_t)c.elements);
			pool.wait_for_group_task_completion(group);

			ReportCapture capture;
			EXPECT_FALSE(pool.is_group_task_completed(group));
			EXPECT_EQ(pool.get_group_processed_element_count(group), 0u);
			pool.wait_for_group_task_completion(group);
			ASSERT_EQ(capture.count(), 3u);
			EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: false");
			EXPECT_EQ(capture.reports[0].message, "Invalid Group ID");
			EXPECT_EQ(capture.reports[1].error, "Method/function failed. Returning: 0");
			EXPECT_EQ(capture.reports[2].error, "Method/function failed.");
			EXPECT_EQ(capture.reports[2].message, "Invalid Group ID.");
		});
		uint32_t wrong = 0;
		for (const std::atomic<uint32_t> &count : counts) {
			wrong += count.load() != 1;
		}
		EXPECT_EQ(wrong, 0u) << c.threads << " threads, " << c.elements << " elements, " << c.tasks << " tasks";
	}
}

TEST(WorkerThreadPool, ParallelSumOverManyElements) {
	WorkerThreadPool pool;
	pool.init(4, 0.3f);
	struct Sum {
		std::atomic<uint64_t> total { 0 };
		void add(uint32_t p_index, uint64_t p_scale) { total.fetch_add(p_index * p_scale, std::memory_order_relaxed); }
	} sum;
	constexpr int ELEMENTS = 100000;
	worker_pool_test_with_deadline([&] {
		const WorkerThreadPool::GroupID group = pool.add_member_group_task(&sum, &Sum::add, uint64_t(3), ELEMENTS, -1, true);
		pool.wait_for_group_task_completion(group);
	});
	EXPECT_EQ(sum.total.load(), 3ull * ELEMENTS * (ELEMENTS - 1) / 2);
}

TEST(WorkerThreadPool, TypedRecordsAreReleasedWhenDoneOrRefused) {
	WorkerThreadPool pool;
	pool.init(2, 0.3f);
	struct Target {
		std::atomic<int> runs { 0 };
		void run(std::shared_ptr<int> p_value) { runs += *p_value; }
		void run_element(uint32_t p_index, std::shared_ptr<int> p_value) { runs += *p_value; }
	} target;
	std::shared_ptr<int> value = std::make_shared<int>(1);

	// An empty group is complete at once and drops its record at submission.
	const WorkerThreadPool::GroupID empty = pool.add_member_group_task(&target, &Target::run_element, value, 0);
	EXPECT_EQ(value.use_count(), 1);
	EXPECT_TRUE(pool.is_group_task_completed(empty));
	pool.wait_for_group_task_completion(empty);

	ReportCapture capture;
	EXPECT_EQ(pool.add_member_group_task(&target, &Target::run_element, value, -1), WorkerThreadPool::INVALID_TASK_ID);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID");
	EXPECT_EQ(value.use_count(), 1);

	worker_pool_test_with_deadline([&] {
		const WorkerThreadPool::GroupID group = pool.add_member_group_task(&target, &Target::run_element, value, 7, 3);
		pool.wait_for_group_task_completion(group);
		const WorkerThreadPool::TaskID task = pool.add_member_task(&target, &Target::run, value);
		EXPECT_EQ(pool.wait_for_task_completion(task), OK);
	});
	EXPECT_EQ(target.runs.load(), 8);
	EXPECT_EQ(value.use_count(), 1);
}

TEST(WorkerThreadPool, EachTaskIsWaitedForOnce) {
	WorkerThreadPool pool;
	pool.init(2, 0.3f);
	worker_pool_test_with_deadline([&] {
		const WorkerThreadPool::TaskID task = pool.add_native_task([](void *) {}, nullptr);
		EXPECT_EQ(pool.wait_for_task_completion(task), OK);

		ReportCapture capture;
		EXPECT_EQ(pool.wait_for_task_completion(task), ERR_INVALID_PARAMETER);
		EXPECT_FALSE(pool.is_task_completed(task));
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(capture.reports[0].message, "Invalid Task ID");
		EXPECT_EQ(capture.reports[1].error, "Method/function failed. Returning: false");
		EXPECT_EQ(capture.reports[1].message, "Invalid Task ID");
	});
}

TEST(WorkerThreadPool, TwoOutsideWaitersAreBothReleased) {
	WorkerThreadPool pool;
	pool.init(2, 0.3f);
	WorkerPoolGate gate;
	worker_pool_test_with_deadline([&] {
		const WorkerThreadPool::TaskID task = pool.add_native_task([](void *p_gate) { static_cast<WorkerPoolGate *>(p_gate)->wait(); }, &gate);
		Error results[2] = { FAILED, FAILED };
		std::thread first([&] { results[0] = pool.wait_for_task_completion(task); });
		std::thread second([&] { results[1] = pool.wait_for_task_completion(task); });
		// Both are asleep on the task by now; the task stays open until then.
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		EXPECT_FALSE(pool.is_task_completed(task));
		gate.open();
		first.join();
		second.join();
		EXPECT_EQ(results[0], OK);
		EXPECT_EQ(results[1], OK);
		// The last of them released the record.
		ReportCapture capture;
		EXPECT_EQ(pool.wait_for_task_completion(task), ERR_INVALID_PARAMETER);
	});
}

TEST(WorkerThreadPool, PoolThreadsWaitOnlyForYoungerTasks) {
	struct Probe {
		WorkerThreadPool *pool = nullptr;
		WorkerPoolGate gate;
		WorkerThreadPool::TaskID older = WorkerThreadPool::INVALID_TASK_ID;
		Error wait_self = OK;
		Error wait_older = OK;
		Error wait_younger = FAILED;
		Thread::ID outer_thread = 0;
		Thread::ID inner_thread = 0;
		WorkerThreadPool::TaskID own_id = 0;
	};

	// Two threads: the older task blocks one of them, the waiting task runs on the other.
	WorkerThreadPool pool;
	pool.init(2, 1.0f);
	Probe probe;
	probe.pool = &pool;
	worker_pool_test_with_deadline([&] {
		probe.older = pool.add_native_task([](void *p_probe) { static_cast<Probe *>(p_probe)->gate.wait(); }, &probe, true);
		const WorkerThreadPool::TaskID waiting = pool.add_native_task([](void *p_probe) {
			Probe *p = static_cast<Probe *>(p_probe);
			p->own_id = WorkerThreadPool::get_caller_task_id();
			p->wait_self = p->pool->wait_for_task_completion(p->own_id);
			p->wait_older = p->pool->wait_for_task_completion(p->older); }, &probe, true);
		EXPECT_EQ(pool.wait_for_task_completion(waiting), OK);
		EXPECT_EQ(probe.own_id, waiting);
		EXPECT_EQ(probe.wait_self, ERR_BUSY);
		EXPECT_EQ(probe.wait_older, ERR_BUSY);
		probe.gate.open();
		EXPECT_EQ(pool.wait_for_task_completion(probe.older), OK);
	});

	// One thread: a task waiting for a high-priority task it has just submitted runs it itself.
	WorkerThreadPool single;
	single.init(1, 0.3f);
	probe.pool = &single;
	worker_pool_test_with_deadline([&] {
		const WorkerThreadPool::TaskID outer = single.add_native_task([](void *p_probe) {
			Probe *p = static_cast<Probe *>(p_probe);
			p->outer_thread = Thread::get_caller_id();
			const WorkerThreadPool::TaskID inner = p->pool->add_native_task([](void *p_inner) { static_cast<Probe *>(p_inner)->inner_thread = Thread::get_caller_id(); }, p, true);
			p->wait_younger = p->pool->wait_for_task_completion(inner); }, &probe);
		EXPECT_EQ(single.wait_for_task_completion(outer), OK);
		EXPECT_EQ(probe.wait_younger, OK);
		EXPECT_EQ(probe.inner_thread, probe.outer_thread);
	});
}

TEST(WorkerThreadPool, CallerTaskIdNamesTheSingleTaskOnly) {
	WorkerThreadPool pool;
	pool.init(2, 0.3f);
	EXPECT_EQ(WorkerThreadPool::get_caller_task_id(), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(WorkerThreadPool::get_thread_index(), -1);
	struct Seen {
		std::atomic<WorkerThreadPool::TaskID> in_task { 0 };
		std::atomic<WorkerThreadPool::TaskID> in_group { 0 };
		std::atomic<int> thread_index { -1 };
	} seen;
	worker_pool_test_with_deadline([&] {
		const WorkerThreadPool::TaskID task = pool.add_native_task([](void *p_seen) {
			Seen *s = static_cast<Seen *>(p_seen);
			s->in_task = WorkerThreadPool::get_caller_task_id();
			s->thread_index = WorkerThreadPool::get_thread_index(); }, &seen);
		pool.wait_for_task_completion(task);
		EXPECT_EQ(seen.in_task.load(), task);
		EXPECT_GE(seen.thread_index.load(), 0);
		EXPECT_LT(seen.thread_index.load(), 2);

		const WorkerThreadPool::GroupID group = pool.add_native_group_task([](void *p_seen, uint32_t) { static_cast<Seen *>(p_seen)->in_group = WorkerThreadPool::get_caller_task_id(); }, &seen, 1);
		pool.wait_for_group_task_completion(group);
		EXPECT_EQ(seen.in_group.load(), WorkerThreadPool::INVALID_TASK_ID);
	});
}

TEST(WorkerThreadPool, YieldEndsWhenDeclaredOverEvenBeforeTheTaskStarts) {
	WorkerThreadPool pool;
	pool.init(1, 0.3f);
	struct Probe {
		WorkerThreadPool *pool = nullptr;
		WorkerPoolGate gate;
		std::atomic<int> yields_returned { 0 };
	} probe;
	probe.pool = &pool;
	worker_pool_test_with_deadline([&] {
		// The single thread is busy, so the yielding task has not started when it is told.
		const WorkerThreadPool::TaskID blocker = pool.add_native_task([](void *p_probe) { static_cast<Probe *>(p_probe)->gate.wait(); }, &probe, true);
		const WorkerThreadPool::TaskID yielding = pool.add_native_task([](void *p_probe) {
			Probe *p = static_cast<Probe *>(p_probe);
			p->pool->yield();
			p->yields_returned++;
			// A second yield sleeps until it is declared over again.
			p->pool->yield();
			p->yields_returned++; }, &probe, true);
		pool.notify_yield_over(yielding);
		probe.gate.open();
		while (probe.yields_returned.load() < 1) {
			std::this_thread::yield();
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		EXPECT_EQ(probe.yields_returned.load(), 1);
		pool.notify_yield_over(yielding);
		EXPECT_EQ(pool.wait_for_task_completion(yielding), OK);
		EXPECT_EQ(probe.yields_returned.load(), 2);
		EXPECT_EQ(pool.wait_for_task_completion(blocker), OK);

		// A finished task has nothing to end; an unknown one is reported.
		const WorkerThreadPool::TaskID done = pool.add_native_task([](void *) {}, nullptr);
		while (!pool.is_task_completed(done)) {
			std::this_thread::yield();
		}
		ReportCapture capture;
		pool.notify_yield_over(done);
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(pool.wait_for_task_completion(done), OK);
		pool.notify_yield_over(done);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, "Invalid Task ID.");
	});

	ReportCapture capture;
	pool.yield();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"th_index == -1\" is true.");
	EXPECT_EQ(capture.reports[0].message, "This function can only be called from a worker thread.");
}

TEST(WorkerThreadPool, UnlockAllowanceZonesNestAndRunOutAtTwoLocks) {
	BinaryMutex first_mutex;
	BinaryMutex second_mutex;
	BinaryMutex third_mutex;
	MutexLock first(first_mutex);
	MutexLock second(second_mutex);
	MutexLock third(third_mutex);

	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(first), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(first), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(second), 1u);
	ReportCapture capture;
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(third), 4294967295U);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: 4294967295U");
	EXPECT_EQ(capture.reports[0].message, "No more unlockable lock slots available. Engine bug.");
	WorkerThreadPool::thread_exit_unlock_allowance_zone(4294967295U);

	// Slot 0 stays taken until both of its entries have left.
	WorkerThreadPool::thread_exit_unlock_allowance_zone(1);
	WorkerThreadPool::thread_exit_unlock_allowance_zone(0);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(third), 1u);
	WorkerThreadPool::thread_exit_unlock_allowance_zone(1);
	WorkerThreadPool::thread_exit_unlock_allowance_zone(0);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(third), 0u);
	WorkerThreadPool::thread_exit_unlock_allowance_zone(0);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(WorkerThreadPool, GroupWaitLetsZoneLocksGoWhileItSleeps) {
	WorkerThreadPool pool;
	pool.init(2, 0.3f);
	struct Shared {
		BinaryMutex mutex;
		std::atomic<bool> taken_by_element { false };
	} shared;
	worker_pool_test_with_deadline([&] {
		MutexLock lock(shared.mutex);
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock);
		// The element needs the caller's lock; it gets it only because the wait lets it go.
		const WorkerThreadPool::GroupID group = pool.add_native_group_task([](void *p_shared, uint32_t) {
			Shared *s = static_cast<Shared *>(p_shared);
			MutexLock element_lock(s->mutex);
			s->taken_by_element = true; }, &shared, 1);
		pool.wait_for_group_task_completion(group);
		WorkerThreadPool::thread_exit_unlock_allowance_zone(zone);
	});
	EXPECT_TRUE(shared.taken_by_element.load());
}

TEST(WorkerThreadPool, LowPriorityWorkStaysWithinItsLimit) {
	WorkerThreadPool pool;
	pool.init(2, 0.3f); // One low-priority slot.
	ASSERT_EQ(pool.get_max_low_priority_threads(), 1u);
	struct Probe {
		WorkerPoolGate gate;
		std::atomic<bool> second_started { false };
	} probe;
	worker_pool_test_with_deadline([&] {
		const WorkerThreadPool::TaskID first = pool.add_native_task([](void *p_probe) { static_cast<Probe *>(p_probe)->gate.wait(); }, &probe);
		const WorkerThreadPool::TaskID second = pool.add_native_task([](void *p_probe) { static_cast<Probe *>(p_probe)->second_started = true; }, &probe);
		// A high-priority task takes the idle thread although low-priority work is held back.
		const WorkerThreadPool::TaskID high = pool.add_native_task([](void *) {}, nullptr, true);
		EXPECT_EQ(pool.wait_for_task_completion(high), OK);
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		EXPECT_FALSE(probe.second_started.load());
		probe.gate.open();
		EXPECT_EQ(pool.wait_for_task_completion(first), OK);
		EXPECT_EQ(pool.wait_for_task_completion(second), OK);
		EXPECT_TRUE(probe.second_started.load());
	});
}

// Nested work on pool threads: tasks that wait for tasks that wait for groups.
struct WorkerPoolNesting {
	WorkerThreadPool *pool = nullptr;
	std::atomic<uint64_t> element_sum { 0 };
	std::atomic<int> inner_runs { 0 };
	bool low_priority_groups = false;

	static void element(void *p_self, uint32_t p_index) {
		static_cast<WorkerPoolNesting *>(p_self)->element_sum.fetch_add(p_index + 1);
	}
	static void inner(void *p_self) {
		WorkerPoolNesting *self = static_cast<WorkerPoolNesting *>(p_self);
		const WorkerThreadPool::GroupID group = self->pool->add_native_group_task(&element, self, 50, -1, !self->low_priority_groups);
		self->pool->wait_for_group_task_completion(group);
		self->inner_runs++;
	}
	static void outer(void *p_self) {
		WorkerPoolNesting *self = static_cast<WorkerPoolNesting *>(p_self);
		WorkerThreadPool::TaskID inner_tasks[3];
		for (WorkerThreadPool::TaskID &id : inner_tasks) {
			id = self->pool->add_native_task(&inner, self, true);
		}
		for (WorkerThreadPool::TaskID id : inner_tasks) {
			EXPECT_EQ(self->pool->wait_for_task_completion(id), OK);
		}
	}
};

TEST(WorkerThreadPool, NestedWaitsOnPoolThreadsDoNotDeadlock) {
	struct Case {
		int threads;
		bool low_priority_groups;
		int outer_tasks;
	};
	// One thread waiting for a group of its own making, and low-priority groups waited for inside
	// low-priority tasks with a single low-priority slot, could each starve with blocking waits.
	const Case cases[] = {
		{ 1, false, 4 },
		{ 1, true, 4 },
		{ 2, true, 16 },
		{ 4, false, 32 },
		{ 4, true, 32 },
	};
	for (const Case &c : cases) {
		WorkerThreadPool pool;
		pool.init(c.threads, 0.3f);
		WorkerPoolNesting nesting;
		nesting.pool = &pool;
		nesting.low_priority_groups = c.low_priority_groups;
		worker_pool_test_with_deadline([&] {
			std::vector<WorkerThreadPool::TaskID> outer;
			for (int i = 0; i < c.outer_tasks; i++) {
				outer.push_back(pool.add_native_task(&WorkerPoolNesting::outer, &nesting));
			}
			for (WorkerThreadPool::TaskID id : outer) {
				EXPECT_EQ(pool.wait_for_task_completion(id), OK);
			}
		});
		EXPECT_EQ(nesting.inner_runs.load(), c.outer_tasks * 3);
		EXPECT_EQ(nesting.element_sum.load(), uint64_t(c.outer_tasks) * 3 * (50 * 51 / 2));
	}
}

TEST(WorkerThreadPool, ExitingLanguagesDrainsTheQueuesFirst) {
	WorkerThreadPool pool;
	pool.init(2, 0.3f);
	std::atomic<int> runs { 0 };
	worker_pool_test_with_deadline([&] {
		std::vector<WorkerThreadPool::TaskID> ids;
		for (int i = 0; i < 20; i++) {
			ids.push_back(pool.add_native_task([](void *p_runs) {
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
				(*static_cast<std::atomic<int> *>(p_runs))++; }, &runs, i % 2 == 0));
		}
		pool.exit_languages_threads();
		EXPECT_EQ(runs.load(), 20);

		// Work that comes after the threads left the languages runs on its submitter rather than
		// blocking it until the pool stops.
		Thread::ID ran_on = 0;
		const WorkerThreadPool::TaskID late = pool.add_native_task([](void *p_ran_on) { *static_cast<Thread::ID *>(p_ran_on) = Thread::get_caller_id(); }, &ran_on);
		EXPECT_EQ(ran_on, Thread::get_caller_id());
		EXPECT_EQ(pool.wait_for_task_completion(late), OK);
		for (WorkerThreadPool::TaskID id : ids) {
			EXPECT_EQ(pool.wait_for_task_completion(id), OK);
		}
		pool.finish();
	});
}

TEST(WorkerThreadPool, FinishReportsLowPriorityWorkThatNeverStarted) {
	WorkerThreadPool pool;
	pool.init(1, 0.3f);
	struct Probe {
		WorkerPoolGate gate;
		std::atomic<int> late_runs { 0 };
	} probe;
	WorkerPoolPrintCapture prints;
	worker_pool_test_with_deadline([&] {
		pool.add_native_task([](void *p_probe) { static_cast<Probe *>(p_probe)->gate.wait(); }, &probe, false, "running");
		pool.add_native_task([](void *p_probe) { static_cast<Probe *>(p_probe)->late_runs++; }, &probe, false, "second");
		pool.add_native_task([](void *p_probe) { static_cast<Probe *>(p_probe)->late_runs++; }, &probe, false, "third");
		std::thread finisher([&] { pool.finish(); });
		// The lines are printed under the pool lock together with the switch to stopping, so the
		// running task can end only after the pool has stopped taking work.
		while (prints.count.load() < 2) {
			std::this_thread::yield();
		}
		probe.gate.open();
		finisher.join();
	});
	ASSERT_EQ(prints.lines.size(), 2u);
	EXPECT_EQ(prints.lines[0], "Task waiting was never re-claimed: second");
	EXPECT_EQ(prints.lines[1], "Task waiting was never re-claimed: third");
	EXPECT_EQ(probe.late_runs.load(), 0);
	EXPECT_EQ(pool.get_thread_count(), 0);
}

TEST(WorkerThreadPool, WaitCutShortByTheStopIsNoSuccess) {
	WorkerThreadPool pool;
	pool.init(2, 1.0f);
	struct Probe {
		WorkerThreadPool *pool = nullptr;
		WorkerPoolGate gate;
		WorkerThreadPool::TaskID blocked = WorkerThreadPool::INVALID_TASK_ID;
		std::atomic<bool> blocked_started { false };
		std::atomic<bool> waiting_started { false };
		std::atomic<int> result { -1 };
	} probe;
	probe.pool = &pool;
	worker_pool_test_with_deadline([&] {
		pool.add_native_task([](void *p_probe) {
			Probe *p = static_cast<Probe *>(p_probe);
			// Only a younger task may be awaited; this one runs on the other thread.
			p->blocked = p->pool->add_native_task([](void *p_blocked_probe) {
				Probe *b = static_cast<Probe *>(p_blocked_probe);
				b->blocked_started = true;
				b->gate.wait(); }, p, true);
			while (!p->blocked_started.load()) {
				std::this_thread::yield();
			}
			p->waiting_started = true;
			p->result = p->pool->wait_for_task_completion(p->blocked); }, &probe, true);
		while (!probe.waiting_started.load()) {
			std::this_thread::yield();
		}
		std::thread finisher([&] { pool.finish(); });
		// The waiting task leaves its wait when the pool stops, before the task it waits for ran.
		while (probe.result.load() == -1) {
			std::this_thread::yield();
		}
		probe.gate.open();
		finisher.join();
	});
	EXPECT_EQ(probe.result.load(), ERR_UNAVAILABLE);
}

// A script-style target: tasks reach it through callables by method name, from any pool thread.
class WorkerPoolTestTarget : public Object {
	OVCLASS(WorkerPoolTestTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("run"), &WorkerPoolTestTarget::run);
		ClassDB::bind_method(D_METHOD("run_element", "index"), &WorkerPoolTestTarget::run_element);
	}

public:
	static constexpr int ELEMENTS = 300;
	std::atomic<int> runs { 0 };
	std::atomic<uint32_t> element_calls[ELEMENTS] = {};
	std::atomic<int> out_of_range { 0 };

	void run() { runs.fetch_add(1); }
	void run_element(int p_index) {
		if (p_index < 0 || p_index >= ELEMENTS) {
			out_of_range.fetch_add(1);
			return;
		}
		element_calls[p_index].fetch_add(1);
	}
};

static void worker_pool_test_register_target() {
	static const bool registered = (ClassDB::register_class<WorkerPoolTestTarget>(), true);
	(void)registered;
}

TEST(WorkerThreadPool, CallableTasksAndGroupsRunTheirMethods) {
	worker_pool_test_register_target();
	struct Case {
		int threads;
		int group_tasks;
	};
	const Case cases[] = {
		{ 0, -1 }, // Everything runs inside its submission.
		{ 3, -1 },
		{ 3, 7 },
		{ 1, 0 },
	};
	for (const Case &c : cases) {
		WorkerThreadPool pool;
		pool.init(c.threads, 0.3f);
		WorkerPoolTestTarget *target = memnew(WorkerPoolTestTarget);
		worker_pool_test_with_deadline([&] {
			constexpr int TASKS = 20;
			WorkerThreadPool::TaskID ids[TASKS];
			for (int i = 0; i < TASKS; i++) {
				ids[i] = pool.add_task(Callable(target, "run"), i % 2 == 0);
			}
			const WorkerThreadPool::GroupID group = pool.add_group_task(Callable(target, "run_element"), WorkerPoolTestTarget::ELEMENTS, c.group_tasks);
			for (WorkerThreadPool::TaskID id : ids) {
				EXPECT_EQ(pool.wait_for_task_completion(id), OK);
			}
			pool.wait_for_group_task_completion(group);
		});
		EXPECT_EQ(target->runs.load(), 20) << c.threads << " threads";
		uint32_t wrong = 0;
		for (const std::atomic<uint32_t> &calls : target->element_calls) {
			wrong += calls.load() != 1;
		}
		EXPECT_EQ(wrong, 0u) << c.threads << " threads, " << c.group_tasks << " group tasks";
		EXPECT_EQ(target->out_of_range.load(), 0);
		memdelete(target);
	}
}

TEST(WorkerThreadPool, CallablesOfFreedObjectsCompleteWithoutReports) {
	worker_pool_test_register_target();
	for (int threads : { 0, 2 }) {
		WorkerThreadPool pool;
		pool.init(threads, 0.3f);
		WorkerPoolTestTarget *target = memnew(WorkerPoolTestTarget);
		const Callable run(target, "run");
		const Callable run_element(target, "run_element");
		memdelete(target);

		ReportCapture capture;
		WorkerPoolPrintCapture printed;
		worker_pool_test_with_deadline([&] {
			const WorkerThreadPool::TaskID task = pool.add_task(run);
			EXPECT_EQ(pool.wait_for_task_completion(task), OK);
			const WorkerThreadPool::GroupID group = pool.add_group_task(run_element, 25);
			while (!pool.is_group_task_completed(group)) {
				std::this_thread::yield();
			}
			// An element whose call fails still counts as processed.
			EXPECT_EQ(pool.get_group_processed_element_count(group), 25u);
			pool.wait_for_group_task_completion(group);
		});
		EXPECT_EQ(capture.count(), 0u) << threads << " threads";
		EXPECT_EQ(printed.count.load(), 0) << threads << " threads";
	}
}

TEST(WorkerThreadPool, TasksAndGroupsShareOneIdCounter) {
	WorkerThreadPool pool;
	pool.init(2, 0.3f);
	worker_pool_test_with_deadline([&] {
		const WorkerThreadPool::TaskID first = pool.add_native_task([](void *) {}, nullptr);
		const WorkerThreadPool::GroupID group = pool.add_native_group_task([](void *, uint32_t) {}, nullptr, 4);
		const WorkerThreadPool::TaskID second = pool.add_task(Callable());
		EXPECT_EQ(first, 1);
		EXPECT_EQ(group, 2);
		EXPECT_EQ(second, 3);
		EXPECT_EQ(pool.wait_for_task_completion(first), OK);
		pool.wait_for_group_task_completion(group);
		EXPECT_EQ(pool.wait_for_task_completion(second), OK);
	});
}

// What a task sees of its thread's settings, and what it leaves behind for the next one.
struct WorkerPoolThreadStateProbe {
	CallQueue *queue_seen = reinterpret_cast<CallQueue *>(uintptr_t(1));
	bool safe_for_nodes_seen = true;
	CallQueue *queue_to_install = nullptr;

	static void run(void *p_probe) {
		WorkerPoolThreadStateProbe *probe = static_cast<WorkerPoolThreadStateProbe *>(p_probe);
		probe->queue_seen = MessageQueue::get_singleton();
		probe->safe_for_nodes_seen = is_current_thread_safe_for_nodes();
		// Changes that must not outlive the task.
		MessageQueue::set_thread_singleton_override(probe->queue_to_install);
		set_current_thread_safe_for_nodes(true);
	}
};

TEST(WorkerThreadPool, EveryTaskStartsWithTheThreadDefaults) {
	MessageQueue main_queue;
	CallQueue installed_by_task;

	// On a pool thread: the first task's changes are gone when the second one starts.
	{
		WorkerThreadPool pool;
		pool.init(1, 0.3f);
		WorkerPoolThreadStateProbe first;
		first.queue_to_install = &installed_by_task;
		WorkerPoolThreadStateProbe second;
		worker_pool_test_with_deadline([&] {
			EXPECT_EQ(pool.wait_for_task_completion(pool.add_native_task(&WorkerPoolThreadStateProbe::run, &first)), OK);
			EXPECT_EQ(pool.wait_for_task_completion(pool.add_native_task(&WorkerPoolThreadStateProbe::run, &second)), OK);
		});
		EXPECT_EQ(first.queue_seen, &main_queue);
		EXPECT_FALSE(first.safe_for_nodes_seen);
		EXPECT_EQ(second.queue_seen, &main_queue);
		EXPECT_FALSE(second.safe_for_nodes_seen);
	}

	// Without threads the task runs on the submitting thread: it starts from the defaults, and the
	// submitter's own queue and flag are back when the submission returns.
	{
		WorkerThreadPool pool;
		CallQueue submitter_queue;
		WorkerPoolThreadStateProbe probe;
		probe.queue_to_install = &installed_by_task;
		worker_pool_test_with_deadline([&] {
			MessageQueue::set_thread_singleton_override(&submitter_queue);
			set_current_thread_safe_for_nodes(true);
			const WorkerThreadPool::TaskID task = pool.add_native_task(&WorkerPoolThreadStateProbe::run, &probe);
			EXPECT_EQ(MessageQueue::get_singleton(), &submitter_queue);
			EXPECT_TRUE(is_current_thread_safe_for_nodes());
			MessageQueue::set_thread_singleton_override(nullptr);
			EXPECT_EQ(pool.wait_for_task_completion(task), OK);
		});
		EXPECT_EQ(probe.queue_seen, &main_queue);
		EXPECT_FALSE(probe.safe_for_nodes_seen);
	}
}

TEST(WorkerThreadPool, ScriptsReachTasksAndGroupsThroughTheRegistry) {
	worker_pool_test_register_target();
	WorkerThreadPool *pool = memnew(WorkerThreadPool);
	pool->init(2, 0.3f);

	struct Binding {
		const char *name;
		int arguments;
		int defaults;
		bool is_const;
	};
	const Binding bindings[] = {
		{ "add_task", 3, 2, false },
		{ "is_task_completed", 1, 0, true },
		{ "wait_for_task_completion", 1, 0, false },
		{ "add_group_task", 5, 3, false },
		{ "is_group_task_completed", 1, 0, true },
		{ "get_group_processed_element_count", 1, 0, true },
		{ "wait_for_group_task_completion", 1, 0, false },
	};
	for (const Binding &b : bindings) {
		MethodBind *method = ClassDB::get_method("WorkerThreadPool", b.name);
		ASSERT_NE(method, nullptr) << b.name;
		EXPECT_EQ(method->get_argument_count(), b.arguments) << b.name;
		EXPECT_EQ(method->get_default_argument_count(), b.defaults) << b.name;
		EXPECT_EQ(method->is_const(), b.is_const) << b.name;
	}

	WorkerPoolTestTarget *target = memnew(WorkerPoolTestTarget);
	worker_pool_test_with_deadline([&] {
		// Called as a script would: by name, with values, leaving the defaults to the binders.
		const Variant task = pool->call("add_task", Callable(target, "run"));
		ASSERT_EQ(task.get_type(), Variant::INT);
		EXPECT_EQ(int64_t(pool->call("wait_for_task_completion", task)), int64_t(OK));

		const Variant group = pool->call("add_group_task", Callable(target, "run_element"), WorkerPoolTestTarget::ELEMENTS);
		ASSERT_EQ(group.get_type(), Variant::INT);
		pool->call("wait_for_group_task_completion", group);

		ReportCapture capture;
		EXPECT_EQ(int64_t(pool->call("wait_for_task_completion", task)), int64_t(ERR_INVALID_PARAMETER));
		EXPECT_EQ(int64_t(pool->call("get_group_processed_element_count", group)), 0);
		EXPECT_EQ(capture.count(), 2u);
	});
	EXPECT_EQ(target->runs.load(), 1);
	uint32_t wrong = 0;
	for (const std::atomic<uint32_t> &calls : target->element_calls) {
		wrong += calls.load() != 1;
	}
	EXPECT_EQ(wrong, 0u);
	memdelete(target);
	memdelete(pool);
}
