#pragma once

// A script language stopped two frames deep, with a local whose text has two lines, and a print
// handler that keeps every printed line: enough to drive the debuggers' break handling.

#include "core/string/print_string.h"
#include "tests/core/object/script_test_support.h"

#include <string>
#include <vector>

class BrokenScriptLanguage : public TestScriptLanguage {
public:
	Vector<String> functions = { "inner", "outer" };
	Vector<ProfilingInfo> profile;
	int starts = 0;
	int stops = 0;
	int reload_alls = 0;
	Array reloaded;

	BrokenScriptLanguage() :
			TestScriptLanguage("Broken", "BrokenScript", "brk") {}

	String debug_get_error() const override { return "Breakpoint"; }
	int debug_get_stack_level_count() const override { return functions.size(); }
	int debug_get_stack_level_line(int p_level) const override { return 5 + 4 * p_level; }
	String debug_get_stack_level_function(int p_level) const override { return functions[p_level]; }
	String debug_get_stack_level_source(int p_level) const override { return "res://main.ov"; }
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {
		p_locals->push_back("a");
		p_values->push_back("x\ny");
	}
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {
		p_members->push_back("m");
		p_values->push_back(p_level);
	}
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {
		p_globals->push_back("G");
		p_values->push_back(true);
	}
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) override {
		return "=" + p_expression;
	}
	void reload_all_scripts() override { reload_alls++; }
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override { reloaded = p_scripts; }
	void profiling_start() override { starts++; }
	void profiling_stop() override { stops++; }
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override {
		const int count = MIN(profile.size(), p_info_max);
		for (int i = 0; i < count; i++) {
			p_info_arr[i] = profile[i];
		}
		return count;
	}
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override { return profiling_get_accumulated_data(p_info_arr, p_info_max); }
};

struct PrintedLines {
	std::vector<std::string> lines;
	PrintHandlerList handler;

	static void _record(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		((PrintedLines *)p_self)->lines.push_back(p_string.utf8().get_data());
	}
	PrintedLines() {
		handler.printfunc = &_record;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintedLines() { remove_print_handler(&handler); }
};
