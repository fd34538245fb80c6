#pragma once

// The terminal debugger: with no client attached, a thread whose script stops prints where it is and
// reads commands at a "debug> " prompt on standard input until one resumes it. It also owns the
// profiler "scripts", which prints the time spent in script functions once a second while on.

#include "core/debugger/engine_debugger.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"

class LocalDebugger : public EngineDebugger {
public:
	struct ScriptsProfiler;

private:
	ScriptsProfiler *scripts_profiler = nullptr;
	String target_function;
	HashMap<String, String> options;

	void _print_frame(ScriptLanguage *p_lang, int p_frame, const char *p_mark) const;

protected:
	// One line of standard input, and whether the input has ended.
	virtual String _read_line(bool &r_eof);

public:
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override;
	void send_message(const String &p_message, const Array &p_args) override {}
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override;

	void print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_variable_prefix);
	// The source and line of a "source:line" second word; an empty source when it has no colon.
	Pair<String, int> to_breakpoint(const String &p_line);

	LocalDebugger();
	~LocalDebugger() override;
};
