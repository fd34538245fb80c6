#include "core/debugger/local_debugger.h"

#include "core/core_globals.h"
#include "core/debugger/script_debugger.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"

#include <cstdio>

struct LocalDebugger::ScriptsProfiler {
	double frame_time = 0;
	uint64_t last_print_usec = 0;
	Vector<ScriptLanguage::ProfilingInfo> info;

	struct ByTotalTime {
		bool operator()(const ScriptLanguage::ProfilingInfo &p_a, const ScriptLanguage::ProfilingInfo &p_b) const {
			return p_a.total_time > p_b.total_time;
		}
	};

	// A share in percent; a reference total of 0 gives 0 rather than a division by zero.
	static String percent(double p_part, double p_total) {
		return itos(p_total > 0 ? int64_t(p_part * 100 / p_total) : 0);
	}

	void toggle(bool p_enable) {
		if (p_enable) {
			for (int i = 0; i < ScriptServer::get_language_count(); i++) {
				ScriptServer::get_language(i)->profiling_start();
			}
			print_line("BEGIN PROFILING");
			info.resize(32768);
		} else {
			print_table(true);
			for (int i = 0; i < ScriptServer::get_language_count(); i++) {
				ScriptServer::get_language(i)->profiling_stop();
			}
		}
	}

	void tick(double p_frame_time) {
		frame_time = p_frame_time;
		print_table(false);
	}

	void print_table(bool p_accumulated) {
		const uint64_t now = OS::get_singleton()->get_ticks_usec();
		if (!p_accumulated && now - last_print_usec < 1000000) {
			return;
		}
		last_print_usec = now;

		int count = 0;
		ScriptLanguage::ProfilingInfo *entries = info.ptrw();
		for (int i = 0; i < ScriptServer::get_language_count() && count < info.size(); i++) {
			ScriptLanguage *lang = ScriptServer::get_language(i);
			count += p_accumulated ? lang->profiling_get_accumulated_data(entries + count, info.size() - count) : lang->profiling_get_frame_data(entries + count, info.size() - count);
		}
		SortArray<ScriptLanguage::ProfilingInfo, ByTotalTime> sorter;
		sorter.sort(entries, count);

		uint64_t self_usec = 0;
		for (int i = 0; i < count; i++) {
			self_usec += entries[i].self_time;
		}
		const double script_time = self_usec / 1000000.0;
		const double total = p_accumulated ? script_time : frame_time;
		if (p_accumulated) {
			print_line("ACCUMULATED: total: " + rtos(total));
		} else {
			print_line("FRAME: total: " + rtos(total) + " script: " + rtos(script_time) + "/" + percent(script_time, total) + " %");
		}
		for (int i = 0; i < count; i++) {
			const ScriptLanguage::ProfilingInfo &e = entries[i];
			const double tt = e.total_time / 1000000.0;
			const double st = e.self_time / 1000000.0;
			print_line(itos(i) + ":" + String(e.signature));
			print_line("\ttotal: " + rtos(tt) + "/" + percent(tt, total) + " % \tself: " + rtos(st) + "/" + percent(st, total) + " % tcalls: " + itos(e.call_count));
		}
	}

	ScriptsProfiler() { last_print_usec = OS::get_singleton()->get_ticks_usec(); }
};

namespace {

void scripts_profiler_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<LocalDebugger::ScriptsProfiler *>(p_user)->toggle(p_enable);
}

void scripts_profiler_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<LocalDebugger::ScriptsProfiler *>(p_user)->tick(p_frame_time);
}

String second_word(const String &p_line) {
	const Vector<String> words = p_line.split(" ");
	return words.size() > 1 ? words[1] : String();
}

bool has_second_word(const String &p_line) {
	return p_line.split(" ").size() > 1;
}

const char *const HELP_ROWS[] = {
	"Built-In Debugger command list:\n",
	"\tc,continue\t\t Continue execution.",
	"\tbt,backtrace\t\t Show stack trace (frames).",
	"\tfr,frame <frame>:\t Change current frame.",
	"\tlv,locals\t\t Show local variables for current frame.",
	"\tmv,members\t\t Show member variables for \"this\" in frame.",
	"\tgv,globals\t\t Show global variables.",
	"\tp,print <expr>\t\t Execute and print variable in expression.",
	"\ts,step\t\t\t Step to next line.",
	"\tn,next\t\t\t Next line.",
	"\tfin,finish\t\t Step out of current frame.",
	"\tbr,break [source:line]\t List all breakpoints or place a breakpoint.",
	"\tdelete [source:line]:\t Delete one/all breakpoints.",
	"\tset [key=value]:\t List all options, or set one.",
	"\tq,quit\t\t\t Quit application.",
};

} // namespace

String LocalDebugger::_read_line(bool &r_eof) {
	const String line = OS::get_singleton()->get_stdin_string(1024);
	r_eof = feof(stdin) != 0;
	return line;
}

void LocalDebugger::_print_frame(ScriptLanguage *p_lang, int p_frame, const char *p_mark) const {
	print_line(String(p_mark) + "Frame " + itos(p_frame) + " - " + p_lang->debug_get_stack_level_source(p_frame) + ":" + itos(p_lang->debug_get_stack_level_line(p_frame)) + " in function '" + p_lang->debug_get_stack_level_function(p_frame) + "'");
}

void LocalDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptDebugger *script_debugger = get_script_debugger();
	ScriptLanguage *script_lang = script_debugger->get_break_language();
	ERR_FAIL_NULL(script_lang);

	if (!target_function.is_empty()) {
		if (script_lang->debug_get_stack_level_function(0) != target_function) {
			// Still inside the frame that "finish" leaves: step on without a prompt.
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			return;
		}
		target_function = String();
	}

	const String reason = "\nDebugger Break, Reason: '" + script_lang->debug_get_error() + "'";
	print_line(reason);
	_print_frame(script_lang, 0, "*");
	print_line("Enter \"help\" for assistance.");

	int current_frame = 0;
	const int total_frames = script_lang->debug_get_stack_level_count();
	while (true) {
		if (CoreGlobals::print_line_enabled) {
			OS::get_singleton()->print("debug> ");
		}
		bool eof = false;
		const String line = _read_line(eof).strip_edges();
		const String variable_prefix = options["variable_prefix"];

		if (line.is_empty() && !eof) {
			print_line(reason);
			_print_frame(script_lang, current_frame, "*");
			print_line("Enter \"help\" for assistance.");
		} else if (line == "c" || line == "continue") {
			break;
		} else if (line == "bt" || line == "breakpoint") {
			for (int i = 0; i < total_frames; i++) {
				_print_frame(script_lang, i, i == current_frame ? "*" : " ");
			}
		} else if (line.begins_with("fr")) {
			if (!has_second_word(line)) {
				_print_frame(script_lang, current_frame, "*");
			} else {
				const int frame = second_word(line).to_int();
				if (frame < 0 || frame >= total_frames) {
					print_line("Error: Invalid frame.");
				} else {
					current_frame = frame;
					_print_frame(script_lang, frame, "*");
				}
			}
		} else if (line.begins_with("set")) {
			if (!has_second_word(line)) {
				for (const KeyValue<String, String> &E : options) {
					print_line("\t" + E.key + "=" + E.value);
				}
			} else {
				const String key_value = second_word(line);
				const int eq = key_value.find("=");
				if (eq == -1) {
					print_line("Error: Invalid set format. Use: set key=value");
				} else {
					const String key = key_value.substr(0, eq);
					if (!options.has(key)) {
						print_line("Error: Unknown option " + key);
					} else {
						options[key] = key_value.substr(eq + 1).replace("\\t", "\t");
					}
				}
			}
		} else if (line == "lv" || line == "locals") {
			List<String> names;
			List<Variant> values;
			script_lang->debug_get_stack_level_locals(current_frame, &names, &values, -1, -1);
			print_variables(names, values, variable_prefix);
		} else if (line == "gv" || line == "globals") {
			List<String> names;
			List<Variant> values;
			script_lang->debug_get_globals(&names, &values, -1, -1);
			print_variables(names, values, variable_prefix);
		} else if (line == "mv" || line == "members") {
			List<String> names;
			List<Variant> values;
			script_lang->debug_get_stack_level_members(current_frame, &names, &values, -1, -1);
			print_variables(names, values, variable_prefix);
		} else if (line.begins_with("p")) {
			const int space = line.find(" ");
			if (space == -1) {
				print_line("Usage: print <expression>");
			} else {
				print_line(script_lang->debug_parse_stack_level_expression(current_frame, line.substr(space + 1), -1, -1));
			}
		} else if (line == "s" || line == "step") {
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "n" || line == "next") {
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "fin" || line == "finish") {
			const String current_function = script_lang->debug_get_stack_level_function(0);
			bool found = false;
			for (int i = 0; i < total_frames; i++) {
				target_function = script_lang->debug_get_stack_level_function(i);
				if (target_function != current_function) {
					found = true;
					break;
				}
			}
			if (found) {
				script_debugger->set_depth(0);
				script_debugger->set_lines_left(1);
				break;
			}
			print_line("Error: Reached last frame.");
			target_function = String();
		} else if (line.begins_with("br")) {
			if (!has_second_word(line)) {
				const HashMap<int, HashSet<StringName>> breakpoints = script_debugger->get_breakpoints();
				if (breakpoints.is_empty()) {
					print_line("No Breakpoints.");
				} else {
					print_line("Breakpoint(s): " + itos(breakpoints.size()));
					for (const KeyValue<int, HashSet<StringName>> &E : breakpoints) {
						print_line("\t" + String(*E.value.begin()) + ":" + itos(E.key));
					}
				}
			} else {
				const Pair<String, int> bp = to_breakpoint(line);
				if (!bp.first.is_empty()) {
					script_debugger->insert_breakpoint(bp.second, bp.first);
					print_line("Added breakpoint at " + bp.first + ":" + itos(bp.second));
				}
			}
		} else if (line == "q" || line == "quit" || (line.is_empty() && eof)) {
			script_debugger->clear_breakpoints();
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(-1);
			MainLoop *main_loop = OS::get_singleton()->get_main_loop();
			if (main_loop && main_loop->get_class() == "SceneTree") {
				main_loop->call("quit");
			}
			break;
		} else if (line.begins_with("delete")) {
			if (!has_second_word(line)) {
				script_debugger->clear_breakpoints();
			} else {
				const Pair<String, int> bp = to_breakpoint(line);
				if (!bp.first.is_empty()) {
					script_debugger->remove_breakpoint(bp.second, bp.first);
					print_line("Removed breakpoint at " + bp.first + ":" + itos(bp.second));
				}
			}
		} else if (line == "h" || line == "help") {
			for (const char *row : HELP_ROWS) {
				print_line(row);
			}
		} else {
			print_line("Error: Invalid command, enter \"help\" for assistance.");
		}
	}
}

void LocalDebugger::print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_variable_prefix) {
	const List<Variant>::Element *V = p_values.front();
	for (const String &name : p_names) {
		if (V == nullptr) {
			break;
		}
		const String value = V->get();
		V = V->next();
		if (p_variable_prefix.is_empty()) {
			print_line(name + ": " + value);
			continue;
		}
		print_line(name + ":");
		for (const String &piece : value.split("\n")) {
			print_line(p_variable_prefix + piece);
		}
	}
}

Pair<String, int> LocalDebugger::to_breakpoint(const String &p_line) {
	const String breakpoint = second_word(p_line);
	const int colon = breakpoint.rfind_char(':');
	if (colon == -1) {
		print_line("Error: Invalid breakpoint format. Expected [source:line]");
		return Pair<String, int>(String(), 0);
	}
	const String source = get_script_debugger()->breakpoint_find_source(breakpoint.substr(0, colon).strip_edges());
	return Pair<String, int>(source, breakpoint.substr(colon).strip_edges().to_int());
}

void LocalDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) {
	print_line("ERROR: '" + (p_descr.is_empty() ? p_err : p_descr) + "'");
}

LocalDebugger::LocalDebugger() {
	options["variable_prefix"] = "";
	scripts_profiler = memnew(ScriptsProfiler);
	register_profiler("scripts", Profiler(scripts_profiler, &scripts_profiler_toggle, nullptr, &scripts_profiler_tick));
}

LocalDebugger::~LocalDebugger() {
	unregister_profiler("scripts");
	memdelete(scripts_profiler);
}
