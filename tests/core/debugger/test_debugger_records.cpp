#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/script_debugger.h"
#include "core/io/marshalls.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

namespace {

ScriptLanguage::StackInfo frame(const char *p_file, const char *p_func, int p_line) {
	ScriptLanguage::StackInfo info;
	info.file = p_file;
	info.func = p_func;
	info.line = p_line;
	return info;
}

TEST(DebuggerMarshalls, StackDumpAndErrorListTheirFramesInTheirOwnOrders) {
	DebuggerMarshalls::ScriptStackDump dump;
	dump.frames.push_back(frame("res://a.ov", "f", 3));
	dump.frames.push_back(frame("res://b.ov", "g", 9));
	const Array d = dump.serialize();
	ASSERT_EQ(d.size(), 7);
	EXPECT_EQ(int(d[0]), 6);
	EXPECT_EQ(String(d[1]), "res://a.ov");
	EXPECT_EQ(int(d[2]), 3);
	EXPECT_EQ(String(d[3]), "f");
	EXPECT_EQ(String(d[6]), "g");

	DebuggerMarshalls::OutputError error;
	error.error_text = "boom";
	error.line = 4;
	Array e = error.serialize();
	ASSERT_EQ(e.size(), 11);
	EXPECT_EQ(int(e[0]), -1);
	EXPECT_EQ(int(e[6]), 4);
	EXPECT_EQ(String(e[7]), "boom");
	EXPECT_EQ(e[9].get_type(), Variant::BOOL);
	EXPECT_EQ(int(e[10]), 0);

	error.call_stack.push_back(frame("res://a.ov", "f", 3));
	e = error.serialize();
	ASSERT_EQ(e.size(), 14);
	EXPECT_EQ(int(e[10]), 3);
	EXPECT_EQ(String(e[11]), "res://a.ov");
	EXPECT_EQ(String(e[12]), "f");
	EXPECT_EQ(int(e[13]), 3);
}

TEST(DebuggerMarshalls, AVariableOverTheLimitOrFreedTravelsAsNilWithItsType) {
	DebuggerMarshalls::ScriptStackVariable var;
	var.name = "text";
	var.scope = 0;
	var.value = String("0123456789");
	int size = 0;
	ASSERT_EQ(encode_variant(var.value, nullptr, size), OK);

	const Array at_limit = var.serialize(size);
	EXPECT_EQ(String(at_limit[3]), "0123456789");
	const Array over = var.serialize(size - 1);
	ASSERT_EQ(over.size(), 4);
	EXPECT_EQ(String(over[0]), "text");
	EXPECT_EQ(int(over[1]), 0);
	EXPECT_EQ(int(over[2]), Variant::STRING);
	EXPECT_EQ(over[3].get_type(), Variant::NIL);

	Object *object = memnew(Object);
	var.value = object;
	memdelete(object);
	const Array freed = var.serialize();
	EXPECT_EQ(int(freed[2]), Variant::OBJECT);
	EXPECT_EQ(freed[3].get_type(), Variant::NIL);
}

// Records what the script debugger shows while a report passes through the active debugger.
class StackRecordingDebugger : public EngineDebugger {
public:
	Vector<ScriptLanguage::StackInfo> seen;
	String seen_error;
	void send_message(const String &p_msg, const Array &p_data) override {}
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override {
		seen = get_script_debugger()->get_error_stack_info();
		seen_error = p_err;
	}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {}
	static void install(EngineDebugger *p_debugger, ScriptDebugger *p_script) {
		singleton = p_debugger;
		script_debugger = p_script;
	}
};

TEST(ScriptDebuggerState, AReportedStackIsVisibleOnlyWhileTheReportIsHandled) {
	StackRecordingDebugger *debugger = memnew(StackRecordingDebugger);
	ScriptDebugger *script = memnew(ScriptDebugger);
	StackRecordingDebugger::install(debugger, script);

	Vector<ScriptLanguage::StackInfo> stack;
	stack.push_back(frame("res://a.ov", "f", 1));
	stack.push_back(frame("res://a.ov", "g", 2));
	stack.push_back(frame("res://b.ov", "h", 3));
	script->send_error("fn", "file", 7, "bad", "", false, ERR_HANDLER_SCRIPT, stack);
	ASSERT_EQ(debugger->seen.size(), 3);
	EXPECT_EQ(debugger->seen[2].func, "h");
	EXPECT_EQ(debugger->seen_error, "bad");
	EXPECT_TRUE(script->get_error_stack_info().is_empty());

	EngineDebugger::deinitialize();
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
}

TEST(EngineProfilerBinding, ATakenNameIsRefusedAndTheOtherEntryStays) {
	Ref<EngineProfiler> first = memnew(EngineProfiler);
	Ref<EngineProfiler> second = memnew(EngineProfiler);
	ASSERT_EQ(first->bind("frames"), OK);
	ReportCapture reports;
	EXPECT_EQ(first->bind("other"), ERR_ALREADY_IN_USE);
	EXPECT_EQ(second->bind("frames"), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(second->is_bound());
	EXPECT_EQ(second->unbind(), ERR_UNCONFIGURED);
	EXPECT_EQ(reports.count(), 3u);
	// The refused profiler going away leaves the first one's entry.
	second.unref();
	EXPECT_TRUE(EngineDebugger::has_profiler("frames"));
	first.unref();
	EXPECT_FALSE(EngineDebugger::has_profiler("frames"));
	EngineDebugger::deinitialize();
}

} // namespace
