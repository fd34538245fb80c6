#pragma once

// What a debugger needs while scripts run: the breakpoints (by line, then source), whether they are
// skipped, and per thread the stepping state (lines left before the next stop, call depth) and the
// script language of the current break.
//
// The breakpoints carry no lock: the thread that handles the debugger's messages changes them and
// the threads that run scripts read them. The stepping state is the calling thread's own.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"

class ScriptLanguage;

class ScriptDebugger {
	bool skipping = false;
	HashMap<int, HashSet<StringName>> breakpoint_map;

	static thread_local int lines_left;
	static thread_local int depth;
	static thread_local ScriptLanguage *break_lang;

public:
	void set_lines_left(int p_left) { lines_left = p_left; }
	int get_lines_left() const { return lines_left; }
	void set_depth(int p_depth) { depth = p_depth; }
	int get_depth() const { return depth; }

	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	bool is_breakpoint(int p_line, const StringName &p_source) const;
	String breakpoint_find_source(const String &p_source) const { return p_source; }
	void clear_breakpoints() { breakpoint_map.clear(); }
	const HashMap<int, HashSet<StringName>> &get_breakpoints() const { return breakpoint_map; }

	void set_skip_breakpoints(bool p_skip) { skipping = p_skip; }
	bool is_skipping_breakpoints() const { return skipping; }

	// Breaks into the active debugger with p_language as the breaking language; breaks may nest.
	void debug(ScriptLanguage *p_language, bool p_can_continue = true, bool p_is_error_breakpoint = false);
	ScriptLanguage *get_break_language() const { return break_lang; }
};
