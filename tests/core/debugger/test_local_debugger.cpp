#include "core/debugger/local_debugger.h"
#include "core/debugger/script_debugger.h"

#include "tests/core/debugger/debugger_test_support.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace {

// The terminal debugger fed from a list of lines; once they are used up, standard input has ended.
class ScriptedDebugger : public LocalDebugger {
public:
	std::vector<std::string> input;
	size_t next = 0;

	String _read_line(bool &r_eof) override {
		r_eof = next >= input.size();
		return r_eof ? String() : String::utf8(input[next++].c_str());
	}
	static ScriptedDebugger *install() {
		ScriptedDebugger *debugger = memnew(ScriptedDebugger);
		singleton = debugger;
		script_debugger = memnew(ScriptDebugger);
		return debugger;
	}
};

class LocalDebuggerTest : public testing::Test {
protected:
	TestOS os;
	BrokenScriptLanguage language;
	ScriptedDebugger *debugger = nullptr;

	void SetUp() override { debugger = ScriptedDebugger::install(); }
	void TearDown() override { EngineDebugger::deinitialize(); }

	// The lines printed by one break after its three header lines.
	std::vector<std::string> run(const std::vector<std::string> &p_input) {
		debugger->input = p_input;
		debugger->next = 0;
		PrintedLines printed;
		EngineDebugger::get_script_debugger()->debug(&language);
		EXPECT_GE(printed.lines.size(), 3u);
		if (printed.lines.size() < 3) {
			return {};
		}
		EXPECT_EQ(printed.lines[0], "\nDebugger Break, Reason: 'Breakpoint'");
		EXPECT_EQ(printed.lines[1], "*Frame 0 - res://main.ov:5 in function '" + std::string(language.functions[0].utf8().get_data()) + "'");
		EXPECT_EQ(printed.lines[2], "Enter \"help\" for assistance.");
		return std::vector<std::string>(printed.lines.begin() + 3, printed.lines.end());
	}
};

TEST_F(LocalDebuggerTest, CommandsPrintWhatTheyShow) {
	struct Case {
		std::vector<std::string> input;
		std::vector<std::string> output;
	};
	const Case cases[] = {
		{ { "  bt ", "backtrace", "c" },
				{ "*Frame 0 - res://main.ov:5 in function 'inner'", " Frame 1 - res://main.ov:9 in function 'outer'", "Error: Invalid command, enter \"help\" for assistance." } },
		{ { "frame 3", "fr", "fr 1", "bt", "", "continue" },
				{ "Error: Invalid frame.", "*Frame 0 - res://main.ov:5 in function 'inner'", "*Frame 1 - res://main.ov:9 in function 'outer'",
						" Frame 0 - res://main.ov:5 in function 'inner'", "*Frame 1 - res://main.ov:9 in function 'outer'",
						"\nDebugger Break, Reason: 'Breakpoint'", "*Frame 1 - res://main.ov:9 in function 'outer'", "Enter \"help\" for assistance." } },
		{ { "lv", "set variable_prefix=\\t", "lv", "mv", "gv", "set nope=1", "set x", "c" },
				{ "a: x\ny", "a:", "\tx", "\ty", "m:", "\t0", "G:", "\ttrue", "Error: Unknown option nope", "Error: Invalid set format. Use: set key=value" } },
		{ { "br res://main.ov:12", "br other.ov:12", "br main.ov", "br", "delete res://main.ov:12", "delete", "br", "c" },
				{ "Added breakpoint at res://main.ov:12", "Added breakpoint at other.ov:12", "Error: Invalid breakpoint format. Expected [source:line]",
						"Breakpoint(s): 1", "\t" "res://main.ov:12", "Removed breakpoint at res://main.ov:12", "No Breakpoints." } },
		{ { "print", "print  a", "p 1+1", "c" }, { "Usage: print <expression>", "= a", "=1+1" } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(run(c.input), c.output) << c.input[0];
	}
}

TEST_F(LocalDebuggerTest, ResumingCommandsSetTheSteppingState) {
	ScriptDebugger *script = EngineDebugger::get_script_debugger();
	struct Case {
		const char *command;
		int depth;
		int lines_left;
	};
	const Case cases[] = { { "s", -1, 1 }, { "next", 0, 1 }, { "c", 7, 7 }, { "fin", 0, 1 } };
	for (const Case &c : cases) {
		script->set_depth(7);
		script->set_lines_left(7);
		EXPECT_EQ(run({ c.command }), std::vector<std::string>()) << c.command;
		EXPECT_EQ(script->get_depth(), c.depth) << c.command;
		EXPECT_EQ(script->get_lines_left(), c.lines_left) << c.command;
	}

	// After "fin" a break still inside "inner" steps on silently; one in "outer" prompts again.
	PrintedLines silent;
	script->set_lines_left(5);
	script->debug(&language);
	EXPECT_TRUE(silent.lines.empty());
	EXPECT_EQ(script->get_lines_left(), 1);
	language.functions = { "outer" };
	EXPECT_EQ(run({ "c" }), std::vector<std::string>());

	// With one function on every frame there is nothing to finish.
	language.functions = { "same", "same" };
	EXPECT_EQ(run({ "finish", "c" }), std::vector<std::string>{ "Error: Reached last frame." });
}

TEST_F(LocalDebuggerTest, EndOfInputQuitsWithBreakpointsClearedAndSteppingOff) {
	ScriptDebugger *script = EngineDebugger::get_script_debugger();
	script->insert_breakpoint(3, "res://main.ov");
	script->set_lines_left(1);
	EXPECT_EQ(run({}), std::vector<std::string>());
	EXPECT_TRUE(script->get_breakpoints().is_empty());
	EXPECT_EQ(script->get_lines_left(), -1);
	EXPECT_EQ(script->get_depth(), -1);
}

TEST_F(LocalDebuggerTest, HelpIsPrintedRowByRow) {
	const std::vector<std::string> help = run({ "h", "c" });
	ASSERT_EQ(help.size(), 15u);
	EXPECT_EQ(help[0], "Built-In Debugger command list:\n");
	EXPECT_EQ(help[2], "\tbt,backtrace\t\t Show stack trace (frames).");
	EXPECT_EQ(help[14], "\tq,quit\t\t\t Quit application.");
}

TEST_F(LocalDebuggerTest, TheScriptsProfilerPrintsItsTablesLargestTotalFirst) {
	ASSERT_EQ(ScriptServer::register_language(&language), OK);
	language.profile.push_back({ StringName("small"), 3, 1000000, 500000, 0 });
	language.profile.push_back({ StringName("big"), 1, 2000000, 1500000, 0 });
	PrintedLines printed;
	debugger->profiler_enable("scripts", true);
	// Less than a second since the debugger was made: the frame table waits.
	debugger->iteration(16000, 0, 0, 0);
	debugger->profiler_enable("scripts", false);
	ScriptServer::unregister_language(&language);

	const std::vector<std::string> expected = {
		"BEGIN PROFILING",
		"ACCUMULATED: total: 2.0",
		"0:big",
		"\ttotal: 2.0/100 % \tself: 1.5/75 % tcalls: 1",
		"1:small",
		"\ttotal: 1.0/50 % \tself: 0.5/25 % tcalls: 3",
	};
	EXPECT_EQ(printed.lines, expected);
	EXPECT_EQ(language.starts, 1);
	EXPECT_EQ(language.stops, 1);
}

} // namespace
