#include "core/core_bind.h"

#include "core/io/resource.h"
#include "core/object/callable_method_pointer.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace test_core_bind_io {

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

std::vector<std::string> errors_of(const ReportCapture &p_reports) {
	std::vector<std::string> errors;
	for (const ReportCapture::Report &report : p_reports.reports) {
		errors.push_back(report.message.empty() ? report.error : report.error + " | " + report.message);
	}
	return errors;
}

// A saver that takes every path ending in ".rec" and records what it was given.
class RecordingSaver : public ResourceFormatSaver {
public:
	uint32_t flags = 0;
	String path_during_save;
	Error result = OK;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
		flags = p_flags;
		path_during_save = p_resource->get_path();
		return result;
	}
	bool recognize(const Ref<Resource> &p_resource) const override { return true; }
	bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const override { return p_path.ends_with(".rec"); }
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override { p_extensions->push_back("rec"); }
};

class CoreBindIOTest : public testing::Test {
protected:
	TestOS os;
	core_bind::Marshalls marshalls;
	core_bind::ResourceLoader loader;
	core_bind::ResourceSaver saver;
};

TEST_F(CoreBindIOTest, Base64OfValues) {
	ReportCapture reports;
	EXPECT_EQ(text(marshalls.variant_to_base64(Variant())), "AAAAAA==");
	EXPECT_EQ(marshalls.base64_to_variant("AAAAAA=="), Variant());
	const Variant value = Vector3(1, 2, 3);
	EXPECT_EQ(marshalls.base64_to_variant(marshalls.variant_to_base64(value)), value);
	EXPECT_EQ(reports.count(), 0u);

	EXPECT_EQ(marshalls.base64_to_variant(""), Variant());
	EXPECT_GE(reports.count(), 1u);
}

TEST_F(CoreBindIOTest, Base64BuffersAreSizedFromTheTextLength) {
	struct Case {
		const char *text;
		std::vector<uint8_t> raw; // Empty: refused.
	} cases[] = {
		{ "AAA=", { 0, 0 } },
		{ "AQID", { 1, 2, 3 } },
		{ "AQIDBA==", { 1, 2, 3, 4 } },
		// A length that leaves 3 over needs one byte more than the buffer holds.
		{ "AQI", {} },
		{ "AQIDBAU", {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ReportCapture reports;
		const Vector<uint8_t> raw = marshalls.base64_to_raw(c.text);
		EXPECT_EQ(std::vector<uint8_t>(raw.ptr(), raw.ptr() + raw.size()), c.raw);
		if (c.raw.empty()) {
			EXPECT_EQ(errors_of(reports), std::vector<std::string>{ "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: Vector<uint8_t>()" });
		}
	}
}

TEST_F(CoreBindIOTest, Base64OfTextStopsAtAZeroByte) {
	EXPECT_EQ(text(marshalls.utf8_to_base64(String::utf8("héllo"))), "aMOpbGxv");
	EXPECT_EQ(text(marshalls.base64_to_utf8("aMOpbGxv")), "héllo");
	// "hi", a zero byte, "there".
	EXPECT_EQ(text(marshalls.base64_to_utf8("aGkAdGhlcmU=")), "hi");
	// A text that fills the whole buffer still gets its terminating zero inside it.
	ReportCapture reports;
	marshalls.base64_to_utf8("aGk");
	marshalls.base64_to_utf8("aGkAdA");
}

TEST_F(CoreBindIOTest, EmptyInputToTheEncodersIsReported) {
	ReportCapture reports;
	EXPECT_EQ(text(marshalls.raw_to_base64(Vector<uint8_t>())), "");
	EXPECT_EQ(text(marshalls.utf8_to_base64("")), "");
	const std::vector<std::string> expected(2, "Condition \"ret.is_empty()\" is true. Returning: ret");
	EXPECT_EQ(errors_of(reports), expected);
}

TEST_F(CoreBindIOTest, ThreadedStatusWritesOneProgressElementOnlyWhenAnArrayIsGiven) {
	Array progress;
	progress.push_back(1);
	progress.push_back(2);
	progress.push_back(3);
	EXPECT_EQ(loader.load_threaded_get_status("res://never_requested.res", progress), core_bind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	ASSERT_EQ(progress.size(), 1);
	EXPECT_EQ(progress[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(progress[0]), 0.0);
	loader.load_threaded_get_status("res://never_requested.res");
	EXPECT_TRUE(ClassDB::default_array_arg.is_empty());
}

TEST_F(CoreBindIOTest, AFailedLoadNamesThePathAsTheCallerWroteIt) {
	ReportCapture reports;
	EXPECT_TRUE(loader.load("missing/../nothing.res").is_null());
	ASSERT_FALSE(reports.reports.empty());
	EXPECT_EQ(reports.reports.back().message, "Error loading resource: 'missing/../nothing.res'.");
}

TEST_F(CoreBindIOTest, CacheQueriesMakeRelativePathsLocal) {
	Ref<Resource> resource;
	resource.instantiate();
	resource->set_path("res://data/item.res");
	EXPECT_TRUE(loader.has_cached("data/../data/item.res"));
	EXPECT_EQ(loader.get_cached_ref("data/item.res"), resource);
	EXPECT_FALSE(loader.has_cached("data/other.res"));
}

TEST_F(CoreBindIOTest, SavingHandsTheFlagsOnAndMovesThePathOnlyAfterSuccess) {
	Ref<RecordingSaver> recorder;
	recorder.instantiate();
	saver.add_resource_format_saver(recorder, true);
	Ref<Resource> resource;
	resource.instantiate();
	resource->set_path("res://old.rec");

	EXPECT_EQ(saver.save(resource, "res://new.rec", 5), OK);
	EXPECT_EQ(recorder->flags, 5u);
	EXPECT_EQ(text(recorder->path_during_save), "res://new.rec");
	EXPECT_EQ(text(resource->get_path()), "res://new.rec");

	recorder->result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(saver.save(resource, "res://failed.rec", core_bind::ResourceSaver::FLAG_CHANGE_PATH), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(text(resource->get_path()), "res://new.rec") << "a failed save leaves the resource where it was";

	EXPECT_EQ(saver.save(resource, "res://unknown.zzz"), ERR_FILE_UNRECOGNIZED);
	Ref<Resource> unnamed;
	unnamed.instantiate();
	ReportCapture reports;
	EXPECT_EQ(saver.save(unnamed, ""), ERR_INVALID_PARAMETER);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].message, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");
	EXPECT_EQ(saver.get_resource_id_for_path("res://a.rec", true), -1);
	saver.remove_resource_format_saver(recorder);
}

// Scripts may change the format lists on one thread while another loads or saves through them.
TEST_F(CoreBindIOTest, FormatListsMayChangeWhileOtherThreadsUseThem) {
	std::atomic<bool> done = false;
	std::thread user([&]() {
		while (!done.load()) {
			loader.get_recognized_extensions_for_type("Resource");
			Ref<Resource> resource;
			resource.instantiate();
			saver.get_recognized_extensions(resource);
		}
	});
	for (int i = 0; i < 300; i++) {
		Ref<RecordingSaver> recorder;
		recorder.instantiate();
		Ref<ResourceFormatLoader> format_loader;
		format_loader.instantiate();
		saver.add_resource_format_saver(recorder, i % 2 == 0);
		loader.add_resource_format_loader(format_loader, i % 2 == 1);
		saver.remove_resource_format_saver(recorder);
		loader.remove_resource_format_loader(format_loader);
	}
	done.store(true);
	user.join();
	EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
}

// A class whose methods the threads call.
class ThreadTarget : public Object {
public:
	std::atomic<int> calls = 0;
	int answer() {
		calls++;
		return 42;
	}
	int needs_an_argument(int p_value) { return p_value; }
};

TEST(CoreBindThread, RunsTheCallableAndHandsBackItsResult) {
	ClassDB::register_class<core_bind::Thread>();
	ThreadTarget target;
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	EXPECT_EQ(text(thread->get_id()), "0");
	ASSERT_EQ(thread->start(callable_mp(&target, &ThreadTarget::answer)), OK);
	EXPECT_TRUE(thread->is_started());
	ReportCapture reports;
	EXPECT_EQ(thread->start(callable_mp(&target, &ThreadTarget::answer)), ERR_ALREADY_IN_USE);
	EXPECT_EQ(thread->wait_to_finish(), Variant(42));
	EXPECT_FALSE(thread->is_alive());
	EXPECT_FALSE(thread->is_started());
	EXPECT_EQ(text(thread->get_id()), "0");
	// Waited for, the same object starts again.
	ASSERT_EQ(thread->start(callable_mp(&target, &ThreadTarget::answer), core_bind::Thread::PRIORITY_HIGH), OK);
	EXPECT_EQ(thread->wait_to_finish(), Variant(42));
	EXPECT_EQ(target.calls.load(), 2);
	EXPECT_EQ(errors_of(reports), std::vector<std::string>{ "Condition \"is_started()\" is true. Returning: ERR_ALREADY_IN_USE | Thread already started." });
}

TEST(CoreBindThread, RefusesBadStartsAndWaits) {
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	ThreadTarget target;
	ReportCapture reports;
	for (int priority : { -1, 3 }) {
		EXPECT_EQ(thread->start(callable_mp(&target, &ThreadTarget::answer), core_bind::Thread::Priority(priority)), ERR_INVALID_PARAMETER);
	}
	EXPECT_EQ(thread->start(Callable()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(thread->wait_to_finish(), Variant());
	EXPECT_FALSE(thread->is_started());
	const std::vector<std::string> expected = {
		"Index p_priority = -1 is out of bounds (PRIORITY_MAX = 3).",
		"Index p_priority = 3 is out of bounds (PRIORITY_MAX = 3).",
		"Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER",
		"Condition \"!is_started()\" is true. Returning: Variant() | Thread must have been started to wait for its completion.",
	};
	EXPECT_EQ(errors_of(reports), expected);
}

TEST(CoreBindThread, ACallErrorIsReportedAndGivesNull) {
	ThreadTarget target;
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	ReportCapture reports;
	ASSERT_EQ(thread->start(callable_mp(&target, &ThreadTarget::needs_an_argument)), OK);
	const std::string thread_id = text(thread->get_id());
	EXPECT_EQ(thread->wait_to_finish(), Variant());
	ASSERT_EQ(reports.count(), 1u);
	// The function's name, the thread's id as a number, then the call error's text.
	const std::string message = reports.reports[0].message;
	EXPECT_EQ(message.rfind("Could not call function '", 0), 0u) << message;
	EXPECT_NE(message.find("' to start thread " + thread_id + ": "), std::string::npos) << message;
	EXPECT_NE(message.find("expected 1 arguments"), std::string::npos) << message;
}

// The name the running thread gave itself, recorded through the platform's naming hook.
std::string thread_name_given;

TEST(CoreBindThread, NamesItsEngineThreadAfterTheFunction) {
	ClassDB::register_class<core_bind::Semaphore>();
	::Thread::PlatformFunctions functions;
	functions.set_name = [](const String &p_name) {
		thread_name_given = text(p_name);
		return OK;
	};
	::Thread::_set_platform_functions(functions);
	Ref<core_bind::Semaphore> semaphore;
	semaphore.instantiate();
	semaphore->post();
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	thread_name_given.clear();
	ASSERT_EQ(thread->start(Callable(semaphore.ptr(), "try_wait")), OK);
	const Variant result = thread->wait_to_finish();
	::Thread::_set_platform_functions(::Thread::PlatformFunctions());
	EXPECT_EQ(result, Variant(true)) << "the call ran on the started thread";
	EXPECT_EQ(thread_name_given, "try_wait");
}

TEST(CoreBindThread, SafetyChecksCannotBeSwitchedOnTheMainThread) {
	Thread::make_main_thread();
	ReportCapture reports;
	core_bind::Thread::set_thread_safety_checks_enabled(false);
	EXPECT_EQ(errors_of(reports), std::vector<std::string>{ "Condition \"::Thread::is_main_thread()\" is true. | This call is forbidden on the main thread." });
}

TEST(CoreBindLocks, SemaphorePostsCountedSignals) {
	Ref<core_bind::Semaphore> semaphore;
	semaphore.instantiate();
	EXPECT_FALSE(semaphore->try_wait());
	std::atomic<int> passed = 0;
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&]() {
			semaphore->wait();
			passed++;
		});
	}
	semaphore->post(3);
	for (std::thread &waiter : waiters) {
		waiter.join();
	}
	EXPECT_EQ(passed.load(), 3);
	EXPECT_FALSE(semaphore->try_wait());

	ReportCapture reports;
	semaphore->post(0);
	semaphore->post(INT32_MAX);
	semaphore->post(INT32_MAX);
	semaphore->post(2);
	EXPECT_EQ(reports.count(), 2u) << "a zero post and one that would pass the 32-bit count are refused";
	semaphore->post(1);
	EXPECT_TRUE(semaphore->try_wait());
}

TEST(CoreBindLocks, MutexIsRecursiveAndOnlyItsHolderUnlocksIt) {
	Ref<core_bind::Mutex> mutex;
	mutex.instantiate();
	mutex->lock();
	EXPECT_TRUE(mutex->try_lock());
	const auto other_thread_try = [&]() {
		bool got = false;
		std::thread other([&]() {
			got = mutex->try_lock();
			if (got) {
				mutex->unlock();
			}
		});
		other.join();
		return got;
	};
	ReportCapture reports;
	std::thread intruder([&]() { mutex->unlock(); });
	intruder.join();
	EXPECT_EQ(reports.count(), 1u);
	EXPECT_FALSE(other_thread_try());
	mutex->unlock();
	EXPECT_FALSE(other_thread_try());
	mutex->unlock();
	EXPECT_TRUE(other_thread_try());
}

} // namespace test_core_bind_io
