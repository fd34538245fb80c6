// A running script stops in the engine debugger at a breakpoint or after a step, with the language
// as the break language.

#include "ovscript_vm_test_support.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"

#include <gtest/gtest.h>

namespace {

using namespace ovscript_vm_test;

// The active debugger; at each break it keeps what the breaking language shows.
class BreakRecorder : public EngineDebugger {
public:
	struct Stop {
		std::string error;
		bool can_continue = false;
		bool error_break = false;
	};
	std::vector<Stop> stops;

	void send_message(const String &p_msg, const Array &p_data) override {}
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		ScriptLanguage *lang = get_script_debugger()->get_break_language();
		Stop stop;
		stop.can_continue = p_can_continue;
		stop.error_break = p_is_error_breakpoint;
		if (lang) {
			stop.error = lang->debug_get_error().utf8().get_data();
		}
		stops.push_back(stop);
	}
	static BreakRecorder *install() {
		BreakRecorder *recorder = memnew(BreakRecorder);
		singleton = recorder;
		script_debugger = memnew(ScriptDebugger);
		return recorder;
	}
};

class OVScriptDebugging : public OVScriptVMTest {
protected:
	BreakRecorder *recorder = nullptr;
	void SetUp() override { recorder = BreakRecorder::install(); }
	void TearDown() override { EngineDebugger::deinitialize(); }
};

TEST_F(OVScriptDebugging, ABreakpointAndAStepStopTheScriptAtTheirLines) {
	FunctionBuilder f("walk");
	f.gen.write_newline(3);
	f.gen.write_newline(4);
	f.gen.write_newline(5);
	f.finish();

	ScriptDebugger *script = EngineDebugger::get_script_debugger();
	script->insert_breakpoint(4, StringName());
	f.call({});
	ASSERT_EQ(recorder->stops.size(), 1u);
	const BreakRecorder::Stop &at_breakpoint = recorder->stops[0];
	EXPECT_EQ(at_breakpoint.error, "Breakpoint");
	EXPECT_TRUE(at_breakpoint.can_continue);
	EXPECT_FALSE(at_breakpoint.error_break);

	// A pending step stops at the first line run.
	script->clear_breakpoints();
	script->set_depth(0);
	script->set_lines_left(1);
	f.call({});
	ASSERT_EQ(recorder->stops.size(), 2u);
	EXPECT_EQ(recorder->stops[1].error, "Breakpoint");
	// The stop consumed the step: the rest of the function runs on.
	EXPECT_EQ(script->get_lines_left(), 0);
	script->set_lines_left(-1);
}

} // namespace
