#include "core/io/resource_loader.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "tests/core/io/resource_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace resource_test;

namespace {

// A door that a load waits at until the test opens it.
struct LoadGate {
	std::atomic<bool> opened { false };
	std::atomic<bool> reached { false };
	void wait() {
		reached = true;
		while (!opened.load()) {
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		}
	}
	void wait_until_reached() const {
		while (!reached.load()) {
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		}
	}
};

class LoadTaskTestCounter : public Object {
	OVCLASS(LoadTaskTestCounter, Object);

public:
	std::atomic<int> calls = 0;
	void hit() { calls++; }
};

// Loads with a worker pool of two threads, the test body on the main thread; the task tables are
// swept empty afterwards.
class ResourceLoadTaskTest : public ResourceListsTest {
protected:
	TestOS os;
	WorkerThreadPool *pool = nullptr;

	void SetUp() override {
		ResourceListsTest::SetUp();
		Thread::make_main_thread();
		pool = memnew(WorkerThreadPool);
		pool->init(2, 0.3f);
	}
	void TearDown() override {
		ResourceLoader::clear_thread_load_tasks();
		pool->finish();
		memdelete(pool);
		ResourceListsTest::TearDown();
	}
};

TEST_F(ResourceLoadTaskTest, CacheModesDecideBetweenTheCachedObjectAndTheFile) {
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	loader->values["res://modes.mem"] = 1;

	Ref<MemoryResource> first = ResourceLoader::load("modes.mem");
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get_path(), "res://modes.mem");
	EXPECT_TRUE(ResourceCache::has("res://modes.mem"));
	EXPECT_TRUE(ResourceLoader::exists("res://modes.mem"));

	// Reuse: the cached object, without reading.
	EXPECT_EQ(ResourceLoader::load("res://modes.mem").ptr(), first.ptr());
	EXPECT_EQ(loader->load_count, 1);

	// Replace: the file is read again and the cached object takes its data, keeping its identity.
	loader->values["res://modes.mem"] = 2;
	Ref<MemoryResource> replaced = ResourceLoader::load("res://modes.mem", "", ResourceFormatLoader::CACHE_MODE_REPLACE);
	EXPECT_EQ(replaced.ptr(), first.ptr());
	EXPECT_EQ(loader->load_count, 2);
	EXPECT_EQ(first->get_name(), "2");

	// Ignore: a new object that reports the path but is not the cache entry.
	Ref<MemoryResource> separate = ResourceLoader::load("res://modes.mem", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(separate.is_valid());
	EXPECT_NE(separate.ptr(), first.ptr());
	EXPECT_EQ(separate->get_path(), "res://modes.mem");
	EXPECT_EQ(ResourceCache::get_ref("res://modes.mem").ptr(), first.ptr());
}

// A loader that recognizes a path but gives nothing, leaving the error alone, must not make the
// load look successful.
TEST_F(ResourceLoadTaskTest, AFailedLoadIsNeverReportedAsOk) {
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	loader->values["res://silent.mem"] = 1;
	loader->silent_failure = "res://silent.mem";
	Error err = OK;
	ReportCapture capture;
	EXPECT_TRUE(ResourceLoader::load("res://silent.mem", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, FAILED);
}

// A resource that needs itself: the inner request waits for its own task and gets ERR_BUSY, and
// the outer load goes on.
TEST_F(ResourceLoadTaskTest, ALoadThatWaitsForItselfGetsBusy) {
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	loader->values["res://self.mem"] = 3;
	Error inner_err = OK;
	bool inner_null = false;
	loader->on_load = [&](const String &) {
		if (loader->load_count == 1) {
			inner_null = ResourceLoader::load("res://self.mem", "", ResourceFormatLoader::CACHE_MODE_REUSE, &inner_err).is_null();
		}
	};
	Error err = FAILED;
	Ref<MemoryResource> res = ResourceLoader::load("res://self.mem", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	EXPECT_TRUE(res.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(inner_null);
	EXPECT_EQ(inner_err, ERR_BUSY);
	EXPECT_EQ(loader->load_count, 1);
}

// A threaded request runs on a pool thread, never inside the request; two requests share one task
// and each needs its own get, and a third get finds nothing.
TEST_F(ResourceLoadTaskTest, ThreadedRequestsRunInThePoolAndAreCollectedOncePerRequest) {
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	loader->values["res://threaded.mem"] = 4;
	LoadGate gate;
	std::atomic<Thread::ID> loading_thread = 0;
	loader->on_load = [&](const String &) {
		loading_thread = Thread::get_caller_id();
		gate.wait();
	};

	ASSERT_EQ(ResourceLoader::load_threaded_request("res://threaded.mem"), OK);
	// The request has returned while the load still waits at the gate.
	gate.wait_until_reached();
	EXPECT_NE(loading_thread.load(), Thread::get_caller_id());
	EXPECT_EQ(ResourceLoader::load_threaded_request("res://threaded.mem"), OK);
	float progress = -1.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://threaded.mem", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_GE(progress, 0.0f);
	// A relative path names the same task but not the same request.
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("threaded.mem"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	gate.opened = true;

	Error err = FAILED;
	Ref<Resource> first = ResourceLoader::load_threaded_get("res://threaded.mem", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://threaded.mem", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_EQ(progress, 1.0f);
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://threaded.mem", &err).ptr(), first.ptr());
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://threaded.mem", &err).ptr(), nullptr);
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_EQ(loader->load_count, 1);

	// A cached path is loaded at once, without a run.
	EXPECT_EQ(ResourceLoader::load_threaded_request("res://threaded.mem"), OK);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://threaded.mem", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_EQ(progress, 1.0f);
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://threaded.mem").ptr(), first.ptr());
	EXPECT_EQ(loader->load_count, 1);
}

// A synchronous load of a path that a pool task is loading waits for it and shares its result; an
// ignore-cache request meanwhile runs a private task of its own.
TEST_F(ResourceLoadTaskTest, ConcurrentRequestsJoinTheRunningTask) {
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	loader->values["res://shared.mem"] = 5;
	LoadGate gate;
	loader->on_load = [&](const String &) {
		if (loader->load_count == 1) {
			gate.wait();
		}
	};
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://shared.mem"), OK);
	gate.wait_until_reached();

	ASSERT_EQ(ResourceLoader::load_threaded_request("shared.mem", "", false, ResourceFormatLoader::CACHE_MODE_IGNORE), OK);
	Ref<Resource> private_result = ResourceLoader::load_threaded_get("shared.mem");

	std::thread opener([&] {
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
		gate.opened = true;
	});
	Ref<Resource> joined = ResourceLoader::load("res://shared.mem");
	opener.join();
	Ref<Resource> requested = ResourceLoader::load_threaded_get("res://shared.mem");
	ASSERT_TRUE(joined.is_valid());
	EXPECT_EQ(joined.ptr(), requested.ptr());
	ASSERT_TRUE(private_result.is_valid());
	EXPECT_NE(private_result.ptr(), joined.ptr());
	EXPECT_EQ(ResourceCache::get_ref("res://shared.mem").ptr(), joined.ptr());
	EXPECT_EQ(loader->load_count, 2);
}

// The reported progress is half the mean of the dependencies (a finished, forgotten one counts as
// done) and half the task's own; it never goes down.
TEST_F(ResourceLoadTaskTest, ProgressAveragesDependenciesAndNeverDecreases) {
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	loader->values["res://scene.mem"] = 1;
	loader->values["res://dep_a.mem"] = 2;
	loader->values["res://dep_b.mem"] = 3;
	LoadGate gate;
	loader->on_load = [&](const String &p_path) {
		if (p_path == "res://scene.mem") {
			// Dependencies load on the scene's own thread, as the format loaders load them.
			for (const char *dependency : { "res://dep_a.mem", "res://dep_b.mem" }) {
				Ref<ResourceLoader::LoadToken> token = ResourceLoader::_load_start(dependency, "", ResourceLoader::LOAD_THREAD_CALLER, ResourceFormatLoader::CACHE_MODE_REUSE);
				ResourceLoader::_load_complete(*token.ptr(), nullptr);
			}
			gate.wait();
		}
	};
	loader->report_progress = 0.5f;
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://scene.mem"), OK);
	gate.wait_until_reached();
	float progress = 0.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://scene.mem", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_FLOAT_EQ(progress, 0.75f);
	gate.opened = true;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://scene.mem").is_valid());
}

// "changed" connections made by a load on a pool thread are kept in the task, reach the recorded
// callables when emitted there, and are made for real when the main thread collects the result.
TEST_F(ResourceLoadTaskTest, ChangedConnectionsFromAPoolThreadAreMadeWhenCollected) {
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	loader->values["res://connecting.mem"] = 6;
	LoadTaskTestCounter counter;
	Ref<MemoryResource> source;
	source.instantiate();
	std::atomic<bool> connected_during_load { true };
	loader->on_load = [&](const String &) {
		source->connect_changed(callable_mp(&counter, &LoadTaskTestCounter::hit));
		source->emit_changed();
		connected_during_load = source->is_connected("changed", callable_mp(&counter, &LoadTaskTestCounter::hit));
	};
	// The source is kept alive by the result in the real loaders; here the test holds it.
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://connecting.mem"), OK);
	Ref<Resource> res = ResourceLoader::load_threaded_get("res://connecting.mem");
	ASSERT_TRUE(res.is_valid());
	EXPECT_FALSE(connected_during_load);
	EXPECT_EQ(counter.calls, 1);
	source->emit_changed();
	EXPECT_EQ(counter.calls, 2);
}

// Threads and pool tasks asking for the same paths at once share one load per path and one object.
TEST_F(ResourceLoadTaskTest, ManyThreadsShareOneLoadPerPath) {
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	static constexpr int PATHS = 12;
	for (int i = 0; i < PATHS; i++) {
		loader->values[vformat("res://many_%d.mem", i)] = i;
	}
	loader->on_load = [](const String &) { std::this_thread::sleep_for(std::chrono::microseconds(300)); };
	std::vector<Ref<Resource>> results[3];
	std::thread threads[2];
	for (int t = 0; t < 2; t++) {
		threads[t] = std::thread([&results, t] {
			for (int i = 0; i < PATHS; i++) {
				results[t].push_back(ResourceLoader::load(vformat("res://many_%d.mem", (i * (t + 1)) % PATHS)));
			}
		});
	}
	for (int i = 0; i < PATHS; i++) {
		ASSERT_EQ(ResourceLoader::load_threaded_request(vformat("res://many_%d.mem", PATHS - 1 - i)), OK);
	}
	for (int i = 0; i < PATHS; i++) {
		results[2].push_back(ResourceLoader::load_threaded_get(vformat("res://many_%d.mem", PATHS - 1 - i)));
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(loader->load_count, PATHS);
	for (int t = 0; t < 3; t++) {
		for (const Ref<Resource> &res : results[t]) {
			ASSERT_TRUE(res.is_valid());
			EXPECT_EQ(ResourceCache::get_ref(res->get_path()).ptr(), res.ptr());
		}
	}
}

// With a pool of no threads a request runs on the calling thread, and a load that waits for itself
// still gets ERR_BUSY instead of sleeping forever.
TEST_F(ResourceLoadTaskTest, APoolWithoutThreadsStillTellsCyclicLoads) {
	pool->finish();
	memdelete(pool);
	pool = memnew(WorkerThreadPool);
	pool->init(0, 0.3f);
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	loader->values["res://cycle.mem"] = 8;
	Error inner_err = OK;
	loader->on_load = [&](const String &) {
		if (loader->load_count == 1) {
			ResourceLoader::load_threaded_request("res://cycle.mem");
			ResourceLoader::load_threaded_get("res://cycle.mem", &inner_err);
		}
	};
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://cycle.mem"), OK);
	EXPECT_EQ(inner_err, ERR_BUSY);
	Error err = FAILED;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://cycle.mem", &err).is_valid());
	EXPECT_EQ(err, OK);
}

// The shut-down sweep waits for running loads, forgets every request, and loads that complete
// meanwhile answer nothing.
TEST_F(ResourceLoadTaskTest, ShutDownSweepForgetsRequests) {
	Ref<MemoryLoader> loader = add_loader({ "mem" });
	loader->values["res://late.mem"] = 7;
	LoadGate gate;
	loader->on_load = [&](const String &) { gate.wait(); };
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://late.mem"), OK);
	gate.wait_until_reached();
	std::thread sweeper([] { ResourceLoader::clear_thread_load_tasks(); });
	std::this_thread::sleep_for(std::chrono::milliseconds(5));
	gate.opened = true;
	sweeper.join();
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://late.mem", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://late.mem"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
}

} // namespace
