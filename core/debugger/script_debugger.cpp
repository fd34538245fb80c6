#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"

thread_local int ScriptDebugger::lines_left = -1;
thread_local int ScriptDebugger::depth = -1;
thread_local ScriptLanguage *ScriptDebugger::break_lang = nullptr;

void ScriptDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	if (!breakpoint_map.has(p_line)) {
		breakpoint_map[p_line] = HashSet<StringName>();
	}
	breakpoint_map[p_line].insert(p_source);
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	HashSet<StringName> *sources = breakpoint_map.getptr(p_line);
	if (!sources) {
		return;
	}
	sources->erase(p_source);
	if (sources->is_empty()) {
		breakpoint_map.erase(p_line);
	}
}

bool ScriptDebugger::is_breakpoint(int p_line, const StringName &p_source) const {
	const HashSet<StringName> *sources = breakpoint_map.getptr(p_line);
	return sources && sources->has(p_source);
}

void ScriptDebugger::debug(ScriptLanguage *p_language, bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptLanguage *previous = break_lang;
	break_lang = p_language;
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->debug(p_can_continue, p_is_error_breakpoint);
	}
	break_lang = previous;
}
