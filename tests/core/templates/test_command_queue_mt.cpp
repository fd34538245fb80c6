#include "core/templates/command_queue_mt.h"

#include "core/object/worker_thread_pool.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

// Counts its live copies, to show that the queue releases the arguments it copied.
struct CommandQueueTestCounted {
	static inline std::atomic<int> live { 0 };
	int value = 0;
	explicit CommandQueueTestCounted(int p_value) :
	        value(p_value) { live++; }
	CommandQueueTestCounted(const CommandQueueTestCounted &p_other) :
	        value(p_other.value) { live++; }
	CommandQueueTestCounted(CommandQueueTestCounted &&p_other) :
	        value(p_other.value) { live++; }
	CommandQueueTestCounted &operator=(const CommandQueueTestCounted &) = default;
	~CommandQueueTestCounted() { live--; }
};

struct CommandQueueTestTarget {
	CommandQueueMT *queue = nullptr;
	std::vector<int> calls;
	String received;

	void append(int p_value) { calls.push_back(p_value); }
	void append_counted(const CommandQueueTestCounted &p_counted) { calls.push_back(p_counted.value); }
	void take_string(String p_string) { received = std::move(p_string); }
	void fill(int &r_value) { r_value = 7; }
	float half(int p_value) const { return p_value / 2.0f; }
	String join(const String &p_a, String p_b) { return p_a + p_b; }
	void flush_again() {
		// A command that calls back into its queue's flush must not run it again.
		queue->flush_pending();
		calls.push_back(-1);
	}
	virtual void overridable(int p_value) { calls.push_back(p_value); }
	virtual ~CommandQueueTestTarget() = default;
};

struct CommandQueueTestDerived : public CommandQueueTestTarget {
	void overridable(int p_value) override { calls.push_back(p_value * 10); }
};

TEST(CommandQueueMT, NewQueueHasNothingToRun) {
	CommandQueueMT queue;
	queue.flush_pending();
	queue.flush_if_pending();
	CommandQueueTestTarget target;
	queue.push(&target, &CommandQueueTestTarget::append, 1);
	queue.flush_if_pending();
	EXPECT_EQ(target.calls, std::vector<int> { 1 });
	// The flag was cleared by the flush.
	queue.flush_if_pending();
	EXPECT_EQ(target.calls, std::vector<int> { 1 });
}

TEST(CommandQueueMT, CommandsRunInOrderWithTheirOwnArgumentCopies) {
	CommandQueueMT queue;
	CommandQueueTestDerived target;
	target.queue = &queue;
	{
		String text = "moved";
		CommandQueueTestCounted counted(5);
		queue.push(&target, &CommandQueueTestTarget::append, 1);
		queue.push(&target, &CommandQueueTestTarget::append_counted, counted);
		queue.push(&target, &CommandQueueTestTarget::take_string, text);
		queue.push(&target, &CommandQueueTestTarget::flush_again);
		queue.push(&target, &CommandQueueTestTarget::overridable, 2);
		// The caller's own values may go at once.
	}
	EXPECT_EQ(CommandQueueTestCounted::live.load(), 1);
	queue.flush_pending();
	EXPECT_EQ(target.calls, (std::vector<int> { 1, 5, -1, 20 }));
	EXPECT_EQ(target.received, "moved");
	EXPECT_EQ(CommandQueueTestCounted::live.load(), 0);

	// Commands left when the queue goes are not run, but what they copied is released.
	{
		CommandQueueMT doomed;
		doomed.push(&target, &CommandQueueTestTarget::append_counted, CommandQueueTestCounted(9));
		EXPECT_EQ(CommandQueueTestCounted::live.load(), 1);
	}
	EXPECT_EQ(CommandQueueTestCounted::live.load(), 0);
	EXPECT_EQ(target.calls.size(), 4u);
}

TEST(CommandQueueMT, WaitingPushersGetTheirResults) {
	CommandQueueMT queue;
	CommandQueueTestTarget target;
	std::atomic<bool> done { false };
	double half = 0;
	String joined;
	int filled = 0;
	std::thread pusher([&] {
		// The float result is widened into the caller's double.
		queue.push_and_ret(&target, &CommandQueueTestTarget::half, &half, 5);
		queue.push_and_ret(&target, &CommandQueueTestTarget::join, &joined, String("ab"), String("cd"));
		queue.push_and_sync(&target, &CommandQueueTestTarget::fill, filled);
		queue.push_and_sync(&queue, &CommandQueueMT::_no_op);
		done = true;
	});
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (!done.load() && std::chrono::steady_clock::now() < deadline) {
		queue.flush_pending();
		std::this_thread::yield();
	}
	ASSERT_TRUE(done.load());
	pusher.join();
	EXPECT_EQ(half, 2.5);
	EXPECT_EQ(joined, "abcd");
	// A reference parameter receives the command's own copy, never the caller's variable.
	EXPECT_EQ(filled, 0);
}

// A server whose thread is a pool task pumping its queue, with one command that waits inside the
// pool while other threads keep pushing.
struct CommandQueueTestServer {
	WorkerThreadPool *pool = nullptr;
	CommandQueueMT queue;
	std::atomic<bool> exit_requested { false };
	std::atomic<bool> waiting_for_group { false };
	std::atomic<bool> all_pushed { false };
	std::vector<int> calls;

	static void pump(void *p_self) {
		CommandQueueTestServer *self = static_cast<CommandQueueTestServer *>(p_self);
		while (!self->exit_requested.load()) {
			self->pool->yield();
			self->queue.flush_pending();
		}
	}
	static void hold_element(void *p_self, uint32_t) {
		CommandQueueTestServer *self = static_cast<CommandQueueTestServer *>(p_self);
		while (!self->all_pushed.load()) {
			std::this_thread::sleep_for(std::chrono::microseconds(100));
		}
	}
	void wait_for_pushes() {
		const WorkerThreadPool::GroupID group = pool->add_native_group_task(&hold_element, this, 4);
		waiting_for_group = true;
		pool->wait_for_group_task_completion(group);
		calls.push_back(-1);
	}
	void append(int p_value, uint64_t p_padding) { calls.push_back(p_value + int(p_padding)); }
	void request_exit() { exit_requested = true; }
};

TEST(CommandQueueMT, BufferGrowsWhileASynchronousCommandWaitsInThePool) {
	WorkerThreadPool pool;
	pool.init(3, 0.3f);
	CommandQueueTestServer server;
	server.pool = &pool;

	constexpr int PUSHES = 4000; // About 220 kB of records, well past the 64 kB reserve.
	std::promise<void> done;
	std::future<void> finished = done.get_future();
	std::thread body([&] {
		const WorkerThreadPool::TaskID pump = pool.add_native_task(&CommandQueueTestServer::pump, &server, true);
		server.queue.set_pump_task(pump);

		std::thread waiting_pusher([&] { server.queue.push_and_sync(&server, &CommandQueueTestServer::wait_for_pushes); });
		// The command now runs on the pump thread and sleeps in a group wait, which lets the queue's
		// lock go: these pushes get in and grow the buffer under the waiting command.
		while (!server.waiting_for_group.load()) {
			std::this_thread::yield();
		}
		for (int i = 0; i < PUSHES; i++) {
			server.queue.push(&server, &CommandQueueTestServer::append, i, uint64_t(0));
		}
		server.all_pushed = true;
		waiting_pusher.join();
		server.queue.push_and_sync(&server.queue, &CommandQueueMT::_no_op);
		server.queue.push(&server, &CommandQueueTestServer::request_exit);
		EXPECT_EQ(pool.wait_for_task_completion(pump), OK);
		done.set_value();
	});
	if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
		fprintf(stderr, "Deadlock: the command queue test did not finish within 30 seconds.\n");
		fflush(stderr);
		std::abort();
	}
	body.join();

	ASSERT_EQ(server.calls.size(), size_t(PUSHES + 1));
	EXPECT_EQ(server.calls[0], -1);
	bool in_order = true;
	for (int i = 0; i < PUSHES; i++) {
		in_order = in_order && server.calls[i + 1] == i;
	}
	EXPECT_TRUE(in_order);
}
