#pragma once

// What a debugger needs while scripts run: the breakpoints (by line, then source), whether they are
// skipped, and per thread the stepping state (lines left before the next stop, call depth), the
// script language of the current break and the stack of the script error being reported.
//
// The thread that handles the debugger's messages changes the breakpoints while every thread that
// runs scripts reads them, so the map is guarded by a lock; a count of the lines with breakpoints
// lets the lines of a run without any skip that lock. The stepping state is the calling thread's own.

#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

#include <atomic>

class ScriptDebugger {
	std::atomic<bool> skipping = false;
	HashMap<int, HashSet<StringName>> breakpoint_map;
	mutable BinaryMutex breakpoint_lock;
	std::atomic<int> breakpoint_lines = 0;

	static thread_local int lines_left;
	static thread_local int depth;
	static thread_local ScriptLanguage *break_lang;
	static thread_local Vector<ScriptLanguage::StackInfo> pending_error_stack;

public:
	void set_lines_left(int p_left) { lines_left = p_left; }
	int get_lines_left() const { return lines_left; }
	void set_depth(int p_depth) { depth = p_depth; }
	int get_depth() const { return depth; }

	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	bool is_breakpoint(int p_line, const StringName &p_source) const;
	String breakpoint_find_source(const String &p_source) const { return p_source; }
	void clear_breakpoints();
	// A copy: the map may change on another thread while the caller walks it.
	HashMap<int, HashSet<StringName>> get_breakpoints() const;

	void set_skip_breakpoints(bool p_skip) { skipping = p_skip; }
	bool is_skipping_breakpoints() const { return skipping; }

	// Breaks into the active debugger with p_language as the breaking language; breaks may nest.
	void debug(ScriptLanguage *p_language, bool p_can_continue = true, bool p_is_error_breakpoint = false);
	ScriptLanguage *get_break_language() const { return break_lang; }
	// Sets the calling thread's break language outside a break (a pause request on the main thread
	// shows the language of the last script created there).
	void set_break_language(ScriptLanguage *p_language) { break_lang = p_language; }

	// Reports a script error with its stack: the debugger reads the frames through
	// get_error_stack_info while it handles the report.
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<ScriptLanguage::StackInfo> &p_stack_info);
	Vector<ScriptLanguage::StackInfo> get_error_stack_info() const { return pending_error_stack; }
};
