#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"

thread_local int ScriptDebugger::lines_left = -1;
thread_local int ScriptDebugger::depth = -1;
thread_local ScriptLanguage *ScriptDebugger::break_lang = nullptr;
thread_local Vector<ScriptLanguage::StackInfo> ScriptDebugger::pending_error_stack;

void ScriptDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	MutexLock lock(breakpoint_lock);
	HashSet<StringName> *sources = breakpoint_map.getptr(p_line);
	if (!sources) {
		sources = &breakpoint_map.insert(p_line, HashSet<StringName>())->value;
	}
	sources->insert(p_source);
	breakpoint_lines = breakpoint_map.size();
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	MutexLock lock(breakpoint_lock);
	HashSet<StringName> *sources = breakpoint_map.getptr(p_line);
	if (!sources) {
		return;
	}
	sources->erase(p_source);
	if (sources->is_empty()) {
		breakpoint_map.erase(p_line);
	}
	breakpoint_lines = breakpoint_map.size();
}

bool ScriptDebugger::is_breakpoint(int p_line, const StringName &p_source) const {
	if (breakpoint_lines.load(std::memory_order_relaxed) == 0) {
		return false;
	}
	MutexLock lock(breakpoint_lock);
	const HashSet<StringName> *sources = breakpoint_map.getptr(p_line);
	return sources && sources->has(p_source);
}

void ScriptDebugger::clear_breakpoints() {
	MutexLock lock(breakpoint_lock);
	breakpoint_map.clear();
	breakpoint_lines = 0;
}

HashMap<int, HashSet<StringName>> ScriptDebugger::get_breakpoints() const {
	MutexLock lock(breakpoint_lock);
	return breakpoint_map;
}

void ScriptDebugger::debug(ScriptLanguage *p_language, bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptLanguage *previous = break_lang;
	break_lang = p_language;
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->debug(p_can_continue, p_is_error_breakpoint);
	}
	break_lang = previous;
}

void ScriptDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<ScriptLanguage::StackInfo> &p_stack_info) {
	pending_error_stack.append_array(p_stack_info);
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->send_error(p_func, p_file, p_line, p_err, p_descr, p_editor_notify, p_type);
	}
	pending_error_stack.clear();
}
