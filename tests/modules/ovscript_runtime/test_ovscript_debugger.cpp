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
	// One stack level as the language shows it: "function source:line", its locals and members as
	// "name=value" texts, and whether it has an instance.
	struct Level {
		std::string where;
		std::vector<std::string> locals;
		std::vector<std::string> members;
		bool has_instance = false;
	};
	struct Stop {
		std::string error;
		bool can_continue = false;
		bool error_break = false;
		std::vector<Level> levels;
		std::string evaluated;
	};
	// An expression evaluated at level 1 of every stop.
	String expression;

	static std::vector<std::string> pairs_of(const List<String> &p_names, const List<Variant> &p_values) {
		std::vector<std::string> pairs;
		const List<Variant>::Element *value = p_values.front();
		for (const String &name : p_names) {
			pairs.push_back((name + "=" + value->get().get_construct_string()).utf8().get_data());
			value = value->next();
		}
		return pairs;
	}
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
			for (int i = 0; i < lang->debug_get_stack_level_count(); i++) {
				Level level;
				level.where = (lang->debug_get_stack_level_function(i) + " " + lang->debug_get_stack_level_source(i) + ":" + itos(lang->debug_get_stack_level_line(i))).utf8().get_data();
				List<String> names;
				List<Variant> values;
				lang->debug_get_stack_level_locals(i, &names, &values);
				level.locals = pairs_of(names, values);
				names.clear();
				values.clear();
				lang->debug_get_stack_level_members(i, &names, &values);
				level.members = pairs_of(names, values);
				level.has_instance = lang->debug_get_stack_level_instance(i) != nullptr;
				stop.levels.push_back(level);
			}
			if (!expression.is_empty()) {
				stop.evaluated = lang->debug_parse_stack_level_expression(1, expression).utf8().get_data();
			}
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

TEST_F(OVScriptDebugging, ABreakShowsTheStackOfRunningFunctions) {
	// The breakpoint is on an initializer of the inner class, whose instance the outer function makes.
	const char *source = "extends RefCounted\n"
						 "var tag = \"outer\"\n"
						 "class Inner:\n"
						 "\tvar first = 10\n"
						 "\tvar second = first + 5\n"
						 "func run(count):\n"
						 "\tvar doubled = count * 2\n"
						 "\tif count > 0:\n"
						 "\t\tvar shadow = \"inner block\"\n"
						 "\tvar made = Inner.new()\n"
						 "\treturn made.second + doubled\n";
	Error error = FAILED;
	Ref<OVScript> script = compile_script(source, &error, "res://stack.ov");
	ASSERT_EQ(error, OK);
	const Variant object = instantiate(script);
	EngineDebugger::get_script_debugger()->insert_breakpoint(5, StringName("res://stack.ov"));
	recorder->expression = "doubled + count";
	EXPECT_EQ(int64_t(call(object, "run", { 4 })), 23);

	ASSERT_EQ(recorder->stops.size(), 1u);
	const BreakRecorder::Stop &stop = recorder->stops[0];
	EXPECT_EQ(stop.error, "Breakpoint");
	ASSERT_EQ(stop.levels.size(), 2u);
	// Innermost first: the initializer, stopped before it assigns "second", then its caller at the call.
	EXPECT_EQ(stop.levels[0].where, "@implicit_new res://stack.ov:5");
	EXPECT_TRUE(stop.levels[0].locals.empty());
	EXPECT_EQ(stop.levels[0].members, (std::vector<std::string> { "first=10", "second=null" }));
	EXPECT_TRUE(stop.levels[0].has_instance);
	EXPECT_EQ(stop.levels[1].where, "run res://stack.ov:10");
	// The inner block's local has left scope; "made" is declared but not yet assigned.
	EXPECT_EQ(stop.levels[1].locals, (std::vector<std::string> { "count=4", "doubled=8", "made=null" }));
	EXPECT_EQ(stop.levels[1].members, (std::vector<std::string> { "tag=\"outer\"" }));
	// An expression is evaluated with the level's locals and its instance as the base.
	EXPECT_EQ(stop.evaluated, "12");

	// After the stop the thread runs no script: every level is out of range and reported.
	ScriptErrorRecorder reports;
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);
	EXPECT_EQ(language->debug_get_stack_level_line(0), -1);
	EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
	ASSERT_EQ(reports.reports.size(), 2u);
	EXPECT_NE(reports.reports[0].message.find("p_level"), std::string::npos) << reports.reports[0].message;
	EXPECT_NE(reports.reports[0].message.find("_call_stack.stack_pos"), std::string::npos) << reports.reports[0].message;
	EngineDebugger::get_script_debugger()->clear_breakpoints();
}

} // namespace
