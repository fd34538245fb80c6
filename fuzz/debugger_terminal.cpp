// Feeds arbitrary lines to the terminal debugger at a break two or three frames deep, and arbitrary
// text to the parse of a "tcp://" debugger URI. The debugger must only ever ask the script language
// about frames that exist, and every session must end once the input does.

#include "core/debugger/local_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "fuzz/fuzz_support.h"
#include "tests/core/debugger/debugger_test_support.h"

#include <cstdlib>

namespace {

// Aborts when asked about a frame outside the stack.
class CheckedLanguage : public BrokenScriptLanguage {
	void check(int p_level) const {
		if (p_level < 0 || p_level >= functions.size()) {
			abort();
		}
	}

public:
	int debug_get_stack_level_line(int p_level) const override {
		check(p_level);
		return BrokenScriptLanguage::debug_get_stack_level_line(p_level);
	}
	String debug_get_stack_level_function(int p_level) const override {
		check(p_level);
		return BrokenScriptLanguage::debug_get_stack_level_function(p_level);
	}
	String debug_get_stack_level_source(int p_level) const override {
		check(p_level);
		return BrokenScriptLanguage::debug_get_stack_level_source(p_level);
	}
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {
		check(p_level);
		BrokenScriptLanguage::debug_get_stack_level_locals(p_level, p_locals, p_values, p_max_subitems, p_max_depth);
	}
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {
		check(p_level);
		BrokenScriptLanguage::debug_get_stack_level_members(p_level, p_members, p_values, p_max_subitems, p_max_depth);
	}
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) override {
		check(p_level);
		return BrokenScriptLanguage::debug_parse_stack_level_expression(p_level, p_expression, p_max_subitems, p_max_depth);
	}
};

class FedDebugger : public LocalDebugger {
public:
	Vector<String> lines;
	int next = 0;

	String _read_line(bool &r_eof) override {
		r_eof = next >= lines.size();
		return r_eof ? String() : lines[next++];
	}
	static FedDebugger *install() {
		FedDebugger *debugger = new FedDebugger;
		singleton = debugger;
		script_debugger = new ScriptDebugger;
		return debugger;
	}
};

FuzzQuietOS *terminal_fuzz_os = nullptr;
FedDebugger *debugger = nullptr;
CheckedLanguage *language = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	terminal_fuzz_os = new FuzzQuietOS;
	// The prompt and the printed lines go nowhere.
	CoreGlobals::print_line_enabled = false;
	debugger = FedDebugger::install();
	language = new CheckedLanguage;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 1 || p_size > 2048) {
		return 0;
	}
	const String text = String::utf8((const char *)p_data + 1, (int64_t)p_size - 1);

	String host;
	uint16_t port = 0;
	RemoteDebuggerPeerTCP::parse_uri("tcp://" + text, host, port);
	if (host.contains("tcp://") && !text.contains("tcp:/")) {
		abort();
	}

	language->functions = (p_data[0] & 1) ? Vector<String>{ "a", "b", "a" } : Vector<String>{ "a", "b" };
	debugger->lines = text.split("\n");
	debugger->next = 0;
	ScriptDebugger *script = EngineDebugger::get_script_debugger();
	// Every prompting session takes at least one line; a silent return after "finish" takes none,
	// but at most one follows each session.
	for (int sessions = 0; sessions < 2 * debugger->lines.size() + 4; sessions++) {
		const int before = debugger->next;
		script->debug(language);
		if (before >= debugger->lines.size() && debugger->next == before && script->get_lines_left() == -1) {
			break;
		}
	}
	script->clear_breakpoints();
	script->set_lines_left(-1);
	script->set_depth(-1);
	return 0;
}
