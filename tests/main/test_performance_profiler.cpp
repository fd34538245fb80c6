#include "core/config/engine.h"
#include "core/debugger/remote_debugger.h"
#include "core/debugger/script_debugger.h"
#include "main/performance.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace test_performance_profiler {

class ClockOS : public TestOS {
public:
	uint64_t now_usec = 0;
	uint64_t get_ticks_usec() const override { return now_usec; }
};

class Monitors : public Object {
	OVCLASS(Monitors, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("number"), &Monitors::number);
		ClassDB::bind_method(D_METHOD("text"), &Monitors::text);
	}

public:
	int number() { return 42; }
	String text() { return "not a number"; }
};

class MessageLog : public EngineDebugger {
public:
	std::vector<std::pair<std::string, Array>> sent;
	void send_message(const String &p_msg, const Array &p_data) override { sent.push_back({ p_msg.utf8().get_data(), p_data }); }
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {}
	static MessageLog *install() {
		MessageLog *log = memnew(MessageLog);
		singleton = log;
		script_debugger = memnew(ScriptDebugger);
		return log;
	}
};

TEST(PerformanceProfiler, SendsTheMonitorsOnceASecondAndTheNamesWhenTheyChange) {
	ClockOS os;
	Engine engine;
	Performance performance;
	ClassDB::register_class<Performance>();
	ClassDB::register_class<Monitors>();
	Monitors *monitors = memnew(Monitors);
	// The names' modification time is the clock when they change; it must be past 0 to be news.
	os.now_usec = 100000;
	performance.add_custom_monitor("number", Callable(monitors, "number"));
	performance.add_custom_monitor("text", Callable(monitors, "text"));
	MessageLog *log = MessageLog::install();
	Ref<RemoteDebugger::PerformanceProfiler> profiler = memnew(RemoteDebugger::PerformanceProfiler(&performance));

	ReportCapture reports;
	for (const uint64_t msec : { 500, 1500, 1900, 2600 }) {
		os.now_usec = msec * 1000;
		profiler->tick(0, 0, 0, 0);
	}
	ASSERT_EQ(log->sent.size(), 3u);
	EXPECT_EQ(log->sent[0].first, "performance:profile_names");
	EXPECT_EQ(log->sent[0].second.size(), 2);
	EXPECT_EQ(log->sent[1].first, "performance:profile_frame");
	EXPECT_EQ(log->sent[2].first, "performance:profile_frame");

	const Array frame = log->sent[1].second;
	const int count = Performance::MONITOR_MAX;
	ASSERT_EQ(frame.size(), count + 2);
	EXPECT_EQ(frame[count], Variant(42));
	EXPECT_EQ(frame[count + 1].get_type(), Variant::NIL);
	ASSERT_EQ(reports.count(), 2u);
	EXPECT_EQ(reports.reports[0].error, "Value of custom monitor 'text' is not a number.");

	profiler.unref();
	EngineDebugger::deinitialize();
	memdelete(monitors);
}

} // namespace test_performance_profiler
