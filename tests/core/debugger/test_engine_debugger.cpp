#include "core/debugger/engine_debugger.h"
#include "core/variant/variant.h"

#include "core/debugger/script_debugger.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A debugger with no transport, to reach the member operations.
class RecordingDebugger : public EngineDebugger {
public:
	int polls = 0;
	void poll_events(bool p_is_idle) override { polls++; }
	void send_message(const String &p_msg, const Array &p_data) override {}
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {}
};

struct Calls {
	std::vector<std::string> log;
};

void record_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	((Calls *)p_user)->log.push_back(std::string("toggle ") + (p_enable ? "on " : "off ") + std::to_string(p_opts.size()));
}
void record_add(void *p_user, const Array &p_data) {
	((Calls *)p_user)->log.push_back("add " + std::to_string(p_data.size()));
}
void record_tick(void *p_user, double p_frame, double p_process, double p_physics, double p_step) {
	char text[96];
	snprintf(text, sizeof(text), "tick %g %g %g %g", p_frame, p_process, p_physics, p_step);
	((Calls *)p_user)->log.push_back(text);
}
Error record_capture(void *p_user, const String &p_msg, const Array &p_data, bool &r_captured) {
	((Calls *)p_user)->log.push_back("capture " + std::string(p_msg.utf8().get_data()));
	r_captured = true;
	return ERR_BUSY;
}

class EngineDebuggerRegistry : public testing::Test {
protected:
	void TearDown() override { EngineDebugger::deinitialize(); }
};

TEST_F(EngineDebuggerRegistry, ProfilersSwitchThroughTheirToggleAndTickOnlyWhenActive) {
	Calls calls;
	RecordingDebugger debugger;
	EngineDebugger::register_profiler("a", EngineDebugger::Profiler(&calls, record_toggle, record_add, record_tick));
	// A profiler without a toggle still follows profiler_enable.
	EngineDebugger::register_profiler("b", EngineDebugger::Profiler(&calls, nullptr, nullptr, record_tick));
	EngineDebugger::register_profiler("c", EngineDebugger::Profiler(&calls, record_toggle, nullptr, record_tick));

	Array opts;
	opts.push_back(1);
	debugger.profiler_enable("a", true, opts);
	debugger.profiler_enable("b", true);
	EXPECT_TRUE(EngineDebugger::is_profiling("a"));
	EXPECT_TRUE(EngineDebugger::is_profiling("b"));
	EXPECT_FALSE(EngineDebugger::is_profiling("c"));
	EXPECT_FALSE(EngineDebugger::is_profiling("missing"));

	debugger.iteration(16667, 5000, 2000, 0.0166);
	EngineDebugger::profiler_add_frame_data("a", opts);
	// An inactive profiler is switched off silently; an active one is told before it goes.
	EngineDebugger::unregister_profiler("c");
	EngineDebugger::unregister_profiler("a");
	EXPECT_FALSE(EngineDebugger::has_profiler("a"));
	EXPECT_TRUE(EngineDebugger::has_profiler("b"));

	const std::vector<std::string> expected = {
		"toggle on 1",
		"tick 0.016667 0.005 0.002 0.0166",
		"tick 0.016667 0.005 0.002 0.0166",
		"add 1",
		"toggle off 0",
	};
	EXPECT_EQ(calls.log, expected);
	EXPECT_EQ(debugger.polls, 1);
}

TEST_F(EngineDebuggerRegistry, MisuseIsReportedAndChangesNothing) {
	Calls calls;
	RecordingDebugger debugger;
	ReportCapture reports;
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&calls, record_toggle, nullptr, nullptr));
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler());
	EngineDebugger::unregister_profiler("none");
	debugger.profiler_enable("none", true);
	EngineDebugger::profiler_add_frame_data("none", Array());
	EngineDebugger::register_message_capture("cap", EngineDebugger::Capture(&calls, record_capture));
	EngineDebugger::register_message_capture("cap", EngineDebugger::Capture());
	EngineDebugger::unregister_message_capture("none");

	bool captured = true;
	EXPECT_EQ(debugger.capture_parse("none", "x", Array(), captured), ERR_UNCONFIGURED);
	EXPECT_FALSE(captured);
	EXPECT_EQ(debugger.capture_parse("cap", "msg", Array(), captured), ERR_BUSY);
	EXPECT_TRUE(captured);

	std::vector<std::string> messages;
	for (const ReportCapture::Report &r : reports.reports) {
		messages.push_back(r.message);
	}
	const std::vector<std::string> expected = {
		"Profiler already registered: 'p'.",
		"Profiler not registered: 'none'.",
		"Can't change profiler state, no profiler: 'none'.",
		"Can't add frame data, no profiler: 'none'.",
		"Capture already registered: 'cap'.",
		"Capture not registered: 'none'.",
		"Capture not registered: 'none'.",
	};
	EXPECT_EQ(messages, expected);
	EXPECT_EQ(calls.log, std::vector<std::string>{ "capture msg" });
}

TEST_F(EngineDebuggerRegistry, LinePollPollsOnTheFirstCallAndEvery2048th) {
	RecordingDebugger debugger;
	for (int i = 0; i < 4097; i++) {
		debugger.line_poll();
	}
	EXPECT_EQ(debugger.polls, 3);
}

TEST_F(EngineDebuggerRegistry, InitializeChoosesTheDebuggerByItsUri) {
	TestOS os;
	ReportCapture reports;
	// No URI, a protocol nobody handles and a URI without "://" start nothing and report nothing, but
	// the TCP protocol is registered from the first call on.
	for (const char *uri : { "", "udp://127.0.0.1", "localhost:6007" }) {
		EngineDebugger::initialize(uri, false, Vector<String>(), nullptr);
		EXPECT_FALSE(EngineDebugger::is_active()) << uri;
		EngineDebugger::deinitialize();
	}
	EXPECT_EQ(reports.count(), 0u);

	EngineDebugger::initialize("", false, Vector<String>(), nullptr);
	EngineDebugger::initialize("", false, Vector<String>(), nullptr);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].message, "Protocol handler already registered: 'tcp://'.");
	EngineDebugger::deinitialize();
	reports.clear();

	Vector<String> breakpoints;
	breakpoints.push_back("res://a:b.ov:12");
	breakpoints.push_back("nocolon");
	breakpoints.push_back("res://c.ov:x");
	EngineDebugger::initialize("local://", true, breakpoints, nullptr);
	ASSERT_TRUE(EngineDebugger::is_active());
	ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
	EXPECT_TRUE(script_debugger->is_skipping_breakpoints());
	EXPECT_TRUE(script_debugger->is_breakpoint(12, "res://a:b.ov"));
	EXPECT_TRUE(script_debugger->is_breakpoint(0, "res://c.ov"));
	EXPECT_EQ(script_debugger->get_breakpoints().size(), 2u);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].message, "Invalid breakpoint: 'nocolon', expected file:line format.");
	// The terminal debugger brings the profiler "scripts".
	EXPECT_TRUE(EngineDebugger::has_profiler("scripts"));

	EngineDebugger::register_message_capture("cap", EngineDebugger::Capture());
	EngineDebugger::deinitialize();
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_FALSE(EngineDebugger::has_capture("cap"));
	EXPECT_FALSE(EngineDebugger::has_profiler("scripts"));
}

} // namespace

#include "core/core_bind.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/script_debugger.h"
#include "core/object/callable_method_pointer.h"

namespace test_engine_debugger_wrapper {

std::vector<std::string> reports_of(const ReportCapture &p_reports) {
	std::vector<std::string> texts;
	for (const ReportCapture::Report &r : p_reports.reports) {
		texts.push_back(r.message.empty() ? r.error : r.error + " | " + r.message);
	}
	return texts;
}

// A profiler whose switch calls are counted natively.
class CountingProfiler : public EngineProfiler {
public:
	std::vector<std::string> *log = nullptr;
	void toggle(bool p_enable, const Array &p_opts) override { log->push_back(p_enable ? "on" : "off " + std::to_string(p_opts.size())); }
};

class CaptureTarget : public Object {
public:
	Variant answer = true;
	std::vector<std::string> messages;
	Variant capture(const String &p_message, const Array &p_data) {
		messages.push_back(p_message.utf8().get_data());
		return answer;
	}
};

class EngineDebuggerWrapper : public testing::Test {
protected:
	core_bind::EngineDebugger wrapper;
	void TearDown() override { EngineDebugger::deinitialize(); }
};

TEST_F(EngineDebuggerWrapper, ProfilersAreBoundOnceUnderOneName) {
	ClassDB::register_class<EngineProfiler>();
	std::vector<std::string> log;
	Ref<CountingProfiler> profiler = memnew(CountingProfiler);
	profiler->log = &log;
	Ref<CountingProfiler> second = memnew(CountingProfiler);
	second->log = &log;
	ReportCapture reports;
	wrapper.register_profiler("frames", profiler);
	wrapper.register_profiler("other", profiler);
	wrapper.register_profiler("frames", second);
	wrapper.register_profiler("null", Ref<EngineProfiler>());
	EXPECT_TRUE(wrapper.has_profiler("frames"));
	EXPECT_FALSE(wrapper.has_profiler("other"));

	// Without a running debugger switching does nothing and says nothing.
	wrapper.profiler_enable("frames", true);
	EXPECT_FALSE(wrapper.is_profiling("frames"));
	RecordingDebugger debugger;
	debugger.profiler_enable("frames", true);
	EXPECT_TRUE(wrapper.is_profiling("frames"));
	wrapper.unregister_profiler("frames");
	EXPECT_FALSE(wrapper.has_profiler("frames"));
	EXPECT_FALSE(profiler->is_bound());
	wrapper.unregister_profiler("frames");

	EXPECT_EQ(log, (std::vector<std::string>{ "on", "off 0" }));
	const std::vector<std::string> expected = {
		"Condition \"p_profiler->is_bound()\" is true. | Profiler already registered.",
		"Condition \"profilers.has(p_name) || has_profiler(p_name)\" is true. | Profiler name already in use: 'frames'.",
		"Condition \"p_profiler.is_null()\" is true.",
		"Condition \"!profilers.has(p_name)\" is true. | Profiler not registered: 'frames'.",
	};
	EXPECT_EQ(reports_of(reports), expected);
}

TEST_F(EngineDebuggerWrapper, CapturesAnswerThroughTheirCallable) {
	CaptureTarget target;
	wrapper.register_message_capture("game", callable_mp(&target, &CaptureTarget::capture));
	RecordingDebugger debugger;
	bool captured = false;
	EXPECT_EQ(debugger.capture_parse("game", "hello", Array(), captured), OK);
	EXPECT_TRUE(captured);

	ReportCapture reports;
	target.answer = 3;
	EXPECT_EQ(debugger.capture_parse("game", "again", Array(), captured), FAILED);
	EXPECT_FALSE(captured);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_NE(reports.reports[0].message.find("Return type is not bool."), std::string::npos);
	EXPECT_EQ(target.messages, (std::vector<std::string>{ "hello", "again" }));

	wrapper.register_message_capture("game", Callable());
	EXPECT_EQ(reports.count(), 2u);
	wrapper.unregister_message_capture("game");
	EXPECT_FALSE(wrapper.has_capture("game"));
}

TEST_F(EngineDebuggerWrapper, DestroyingTheWrapperTakesItsCapturesAlong) {
	CaptureTarget target;
	{
		core_bind::EngineDebugger scripted;
		scripted.register_message_capture("temporary", callable_mp(&target, &CaptureTarget::capture));
		EXPECT_TRUE(EngineDebugger::has_capture("temporary"));
	}
	EXPECT_FALSE(EngineDebugger::has_capture("temporary"));
}

TEST_F(EngineDebuggerWrapper, CallsThatNeedADebuggerReportWithoutOne) {
	ReportCapture reports;
	wrapper.send_message("m", Array());
	wrapper.line_poll();
	EXPECT_EQ(wrapper.get_depth(), 0);
	EXPECT_FALSE(wrapper.is_breakpoint(3, "res://a.ov"));
	const std::vector<std::string> expected = {
		"Condition \"!::EngineDebugger::is_active()\" is true. | Can't send message. No active debugger",
		"Condition \"!::EngineDebugger::is_active()\" is true. | Can't poll. No active debugger",
		"Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: 0 | Can't get depth. No active debugger",
		"Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: false | Can't check breakpoint. No active debugger",
	};
	EXPECT_EQ(reports_of(reports), expected);
}

TEST(ScriptDebuggerState, BreakpointsAndPerThreadStepping) {
	ScriptDebugger debugger;
	debugger.insert_breakpoint(12, "res://a.ov");
	debugger.insert_breakpoint(12, "res://a.ov");
	debugger.insert_breakpoint(12, "res://b.ov");
	debugger.remove_breakpoint(12, "res://a.ov");
	EXPECT_FALSE(debugger.is_breakpoint(12, "res://a.ov"));
	EXPECT_TRUE(debugger.is_breakpoint(12, "res://b.ov"));
	debugger.remove_breakpoint(12, "res://b.ov");
	EXPECT_TRUE(debugger.get_breakpoints().is_empty());
	debugger.remove_breakpoint(40, "res://none.ov");

	debugger.set_lines_left(1);
	debugger.set_depth(0);
	int other_lines = 0;
	int other_depth = 0;
	std::thread other([&]() {
		other_lines = debugger.get_lines_left();
		other_depth = debugger.get_depth();
	});
	other.join();
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(debugger.get_lines_left(), 1);
}

} // namespace test_engine_debugger_wrapper
