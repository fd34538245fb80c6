#include "core/debugger/remote_debugger.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/script_debugger.h"
#include "core/input/input.h"
#include "core/io/resource_loader.h"
#include "core/math/expression.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/os.h"

thread_local bool RemoteDebugger::flushing = false;

namespace {

int limit_setting(const char *p_name, int p_default) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting(p_name)) {
		return settings->get_setting_with_override(p_name);
	}
	return p_default;
}

// The engine clock as a time of day.
void set_error_time(DebuggerMarshalls::OutputError &r_error) {
	const uint64_t time = OS::get_singleton()->get_ticks_msec();
	r_error.hours = int(time / 3600000);
	r_error.minutes = int((time / 60000) % 60);
	r_error.seconds = int((time / 1000) % 60);
	r_error.milliseconds = int(time % 1000);
}

bool check_incoming(const Array &cmd) {
	ERR_FAIL_COND_V(cmd.size() != 3, false);
	ERR_FAIL_COND_V(cmd[0].get_type() != Variant::STRING, false);
	ERR_FAIL_COND_V(cmd[1].get_type() != Variant::INT, false);
	ERR_FAIL_COND_V(cmd[2].get_type() != Variant::ARRAY, false);
	return true;
}

bool check_queued(const Array &arr) {
	ERR_FAIL_COND_V(arr.size() != 2, false);
	ERR_FAIL_COND_V(arr[0].get_type() != Variant::STRING, false);
	ERR_FAIL_COND_V(arr[1].get_type() != Variant::ARRAY, false);
	return true;
}

} // namespace

RemoteDebugger::RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer) {
	debug_peer = p_peer;
	max_chars_per_second = limit_setting("network/limits/debugger/max_chars_per_second", 32768);
	max_errors_per_second = limit_setting("network/limits/debugger/max_errors_per_second", 400);
	max_warnings_per_second = limit_setting("network/limits/debugger/max_warnings_per_second", 400);

	Engine *engine = Engine::get_singleton();
	if (engine && engine->has_singleton("Performance")) {
		perf_profiler = Ref<PerformanceProfiler>(memnew(PerformanceProfiler(engine->get_singleton_object("Performance"))));
		perf_profiler->bind("performance");
		profiler_enable("performance", true);
	}

	register_message_capture("core", Capture(this, &RemoteDebugger::_core_capture));
	register_message_capture("profiler", Capture(this, &RemoteDebugger::_profiler_capture));

	print_handler.printfunc = _print_handler;
	print_handler.userdata = this;
	add_print_handler(&print_handler);

	error_handler.errfunc = _err_handler;
	error_handler.userdata = this;
	add_error_handler(&error_handler);

	messages.insert(Thread::MAIN_ID, List<QueuedMessage>());
}

RemoteDebugger::~RemoteDebugger() {
	remove_print_handler(&print_handler);
	remove_error_handler(&error_handler);
	if (debug_peer.is_valid()) {
		debug_peer->close();
	}
	debug_peer.unref();
	perf_profiler.unref();
}

void RemoteDebugger::_print_handler(void *p_this, const String &p_string, bool p_error, bool p_rich) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	if (flushing) {
		return;
	}

	const int remaining = MAX(rd->max_chars_per_second - rd->chars_this_second.load(), 0);
	const int allowed = MIN(p_string.length(), remaining);
	if (allowed == 0 && !p_string.is_empty()) {
		return;
	}
	String text = allowed < p_string.length() ? p_string.substr(0, allowed) : p_string;

	MutexLock lock(rd->debugger_lock);
	rd->chars_this_second += allowed;
	const bool overflowed = rd->chars_this_second >= rd->max_chars_per_second;
	if (!rd->debug_peer->is_peer_connected()) {
		return;
	}
	if (overflowed) {
		text += "[...]";
	}
	OutputEntry entry;
	entry.text = text;
	entry.kind = p_error ? MESSAGE_TYPE_ERROR : (p_rich ? MESSAGE_TYPE_LOG_RICH : MESSAGE_TYPE_LOG);
	rd->pending_output.push_back(entry);
	if (overflowed) {
		OutputEntry notice;
		notice.text = "[output overflow, print less text!]";
		notice.kind = MESSAGE_TYPE_ERROR;
		rd->pending_output.push_back(notice);
	}
}

void RemoteDebugger::_err_handler(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorHandlerType p_type) {
	if (p_type == ERR_HANDLER_SCRIPT || flushing) {
		// Script errors arrive through the script debugger with their own stack.
		return;
	}
	ScriptDebugger *script_debugger = get_script_debugger();
	if (script_debugger == nullptr) {
		return;
	}
	Vector<ScriptLanguage::StackInfo> stack;
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		stack = ScriptServer::get_language(i)->debug_get_current_stack_info();
		if (!stack.is_empty()) {
			break;
		}
	}
	script_debugger->send_error(String::utf8(p_func), String::utf8(p_file), p_line, String::utf8(p_err), String::utf8(p_descr), p_editor_notify, p_type, stack);
}

void RemoteDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) {
	DebuggerMarshalls::OutputError oe;
	oe.error_text = p_err;
	oe.details = p_descr;
	oe.file = p_file;
	oe.line = p_line;
	oe.function = p_func;
	oe.is_warning = p_type == ERR_HANDLER_WARNING;
	set_error_time(oe);
	if (ScriptDebugger *script_debugger = get_script_debugger()) {
		oe.call_stack = script_debugger->get_error_stack_info();
	}
	if (flushing) {
		return;
	}

	MutexLock lock(debugger_lock);
	int &count = oe.is_warning ? warnings_this_second : errors_this_second;
	count++;
	if (!debug_peer->is_peer_connected()) {
		return;
	}
	if (count > (oe.is_warning ? max_warnings_per_second : max_errors_per_second)) {
		int &dropped = oe.is_warning ? dropped_warnings : dropped_errors;
		if (dropped == 0) {
			if (oe.is_warning) {
				pending_errors.push_back(_create_overflow_error("TOO_MANY_WARNINGS", "Too many warnings! Ignoring warnings for up to 1 second."));
			} else {
				pending_errors.push_back(_create_overflow_error("TOO_MANY_ERRORS", "Too many errors! Ignoring errors for up to 1 second."));
			}
		}
		dropped++;
	} else {
		pending_errors.push_back(oe);
	}
}

DebuggerMarshalls::OutputError RemoteDebugger::_create_overflow_error(const String &p_err, const String &p_descr) {
	DebuggerMarshalls::OutputError oe;
	oe.error_text = p_err;
	oe.details = p_descr;
	oe.is_warning = false;
	set_error_time(oe);
	return oe;
}

Error RemoteDebugger::_put_msg(const String &p_message, const Array &p_data) {
	Array msg;
	msg.push_back(p_message);
	msg.push_back(Thread::get_caller_id());
	msg.push_back(p_data);
	const Error err = debug_peer->put_message(msg);
	if (err != OK) {
		dropped_messages++;
	}
	return err;
}

void RemoteDebugger::send_message(const String &p_message, const Array &p_args) {
	MutexLock lock(debugger_lock);
	if (debug_peer->is_peer_connected()) {
		_put_msg(p_message, p_args);
	}
}

void RemoteDebugger::flush_output() {
	MutexLock lock(debugger_lock);
	if (!debug_peer->is_peer_connected()) {
		return;
	}
	flushing = true;

	if (dropped_messages > 0) {
		DebuggerMarshalls::OutputError oe = _create_overflow_error("TOO_MANY_MESSAGES", "Too many messages! " + String::num_int64(dropped_messages) + " messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
		if (_put_msg("error", oe.serialize()) == OK) {
			dropped_messages = 0;
		}
	}

	if (!pending_output.is_empty()) {
		PackedStringArray texts;
		PackedInt32Array kinds;
		Vector<String> run;
		const auto close_run = [&]() {
			if (!run.is_empty()) {
				texts.push_back(String("\n").join(run));
				kinds.push_back(MESSAGE_TYPE_LOG);
				run.clear();
			}
		};
		for (const OutputEntry &entry : pending_output) {
			if (entry.kind == MESSAGE_TYPE_LOG) {
				run.push_back(entry.text);
				continue;
			}
			close_run();
			texts.push_back(entry.text);
			kinds.push_back(entry.kind);
		}
		close_run();
		Array arr;
		arr.push_back(texts);
		arr.push_back(kinds);
		_put_msg("output", arr);
		pending_output.clear();
	}

	while (!pending_errors.is_empty()) {
		_put_msg("error", pending_errors.front()->get().serialize());
		pending_errors.erase(pending_errors.front());
	}

	const uint64_t now = OS::get_singleton()->get_ticks_usec() / 1000;
	if (now - last_reset_msec > 1000) {
		last_reset_msec = now;
		dropped_errors = 0;
		dropped_warnings = 0;
		chars_this_second = 0;
		errors_this_second = 0;
		warnings_this_second = 0;
	}
	flushing = false;
}

void RemoteDebugger::_poll_messages() {
	// Messages are taken under the lock but checked outside it, as a check reports.
	List<Array> arrived;
	{
		MutexLock lock(debugger_lock);
		debug_peer->poll();
		while (debug_peer->has_message()) {
			arrived.push_back(debug_peer->get_message());
		}
	}
	if (arrived.is_empty()) {
		return;
	}
	List<Array> valid;
	for (const Array &cmd : arrived) {
		if (check_incoming(cmd)) {
			valid.push_back(cmd);
		}
	}
	MutexLock lock(debugger_lock);
	for (const Array &cmd : valid) {
		List<QueuedMessage> *list = messages.getptr(Thread::ID(cmd[1].operator int64_t()));
		if (list == nullptr) {
			continue; // No thread with that id listens now.
		}
		QueuedMessage msg;
		msg.name = cmd[0];
		msg.data = cmd[2];
		list->push_back(msg);
	}
}

bool RemoteDebugger::_has_messages() {
	MutexLock lock(debugger_lock);
	const List<QueuedMessage> *list = messages.getptr(Thread::get_caller_id());
	return list && !list->is_empty();
}

Array RemoteDebugger::_get_message() {
	bool has_queue = false;
	QueuedMessage msg;
	bool found = false;
	{
		MutexLock lock(debugger_lock);
		List<QueuedMessage> *message_list = messages.getptr(Thread::get_caller_id());
		has_queue = message_list != nullptr;
		if (message_list && !message_list->is_empty()) {
			msg = message_list->front()->get();
			message_list->erase(message_list->front());
			found = true;
		}
	}
	ERR_FAIL_COND_V(!has_queue, Array());
	ERR_FAIL_COND_V(!found, Array());
	Array arr;
	arr.push_back(msg.name);
	arr.push_back(msg.data);
	return arr;
}

void RemoteDebugger::poll_events(bool p_is_idle) {
	if (debug_peer.is_null()) {
		return;
	}
	flush_output();
	_poll_messages();

	while (_has_messages()) {
		const Array arr = _get_message();
		if (!check_queued(arr)) {
			continue;
		}
		const String cmd = arr[0];
		const Array data = arr[1];
		bool captured = false;
		const int colon = cmd.find(":");
		if (colon == -1) {
			capture_parse("core", cmd, data, captured);
			continue;
		}
		const StringName prefix = cmd.substr(0, colon);
		if (has_capture(prefix)) {
			capture_parse(prefix, cmd.substr(colon + 1), data, captured);
		}
	}

	if (p_is_idle) {
		_reload_scripts();
	}
}

void RemoteDebugger::_reload_scripts() {
	bool reload_all = false;
	Array paths;
	{
		MutexLock lock(debugger_lock);
		reload_all = reload_all_pending;
		reload_all_pending = false;
		paths = reload_paths;
		reload_paths = Array();
	}
	if (reload_all) {
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->reload_all_scripts();
		}
		return;
	}
	if (paths.is_empty()) {
		return;
	}
	Array scripts;
	for (int i = 0; i < paths.size(); i++) {
		const String path = paths[i];
		Error err = OK;
		Ref<Script> script = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
		ERR_CONTINUE_MSG(err != OK, vformat("Could not reload script '%s': %s", path, error_names[err]));
		ERR_CONTINUE_MSG(script.is_null(), vformat("Could not reload script '%s': Not a script!", path));
		scripts.push_back(script);
	}
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		ScriptServer::get_language(i)->reload_scripts(scripts, true);
	}
}

Error RemoteDebugger::_try_capture(const String &p_msg, const Array &p_data, bool &r_captured) {
	r_captured = false;
	const int colon = p_msg.find(":");
	if (colon == -1) {
		return OK;
	}
	const StringName prefix = p_msg.substr(0, colon);
	if (!has_capture(prefix)) {
		return ERR_UNAVAILABLE;
	}
	return capture_parse(prefix, p_msg.substr(colon + 1), p_data, r_captured);
}

Error RemoteDebugger::_core_capture(void *p_this, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	ScriptDebugger *script_debugger = get_script_debugger();
	r_captured = true;
	if (p_cmd == "reload_scripts") {
		MutexLock lock(rd->debugger_lock);
		rd->reload_paths = p_data;
	} else if (p_cmd == "reload_all_scripts") {
		MutexLock lock(rd->debugger_lock);
		rd->reload_all_pending = true;
	} else if (p_cmd == "breakpoint") {
		ERR_FAIL_COND_V(p_data.size() < 3, ERR_INVALID_DATA);
		ERR_FAIL_NULL_V(script_debugger, ERR_UNCONFIGURED);
		if (p_data[2]) {
			script_debugger->insert_breakpoint(p_data[1], p_data[0]);
		} else {
			script_debugger->remove_breakpoint(p_data[1], p_data[0]);
		}
	} else if (p_cmd == "set_skip_breakpoints") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		ERR_FAIL_NULL_V(script_debugger, ERR_UNCONFIGURED);
		script_debugger->set_skip_breakpoints(p_data[0]);
	} else if (p_cmd == "break") {
		ERR_FAIL_NULL_V(script_debugger, ERR_UNCONFIGURED);
		script_debugger->debug(script_debugger->get_break_language(), true, false);
	} else {
		r_captured = false;
	}
	return OK;
}

Error RemoteDebugger::_profiler_capture(void *p_this, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	r_captured = false;
	ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(p_data[0].get_type() != Variant::BOOL, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(!has_profiler(p_cmd), ERR_UNAVAILABLE);
	Array opts;
	if (p_data.size() > 1) {
		ERR_FAIL_COND_V(p_data[1].get_type() != Variant::ARRAY, ERR_INVALID_DATA);
		opts = p_data[1];
	}
	r_captured = true;
	rd->profiler_enable(p_cmd, p_data[0], opts);
	return OK;
}

void RemoteDebugger::_send_stack_vars(List<String> &p_names, List<Variant> &p_vals, int p_type) {
	DebuggerMarshalls::ScriptStackVariable stvar;
	const List<Variant>::Element *V = p_vals.front();
	for (const String &name : p_names) {
		stvar.name = name;
		stvar.value = V->get();
		stvar.scope = p_type;
		send_message("stack_frame_var", stvar.serialize());
		V = V->next();
	}
}

void RemoteDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptDebugger *script_debugger = get_script_debugger();
	ERR_FAIL_NULL(script_debugger);
	bool connected = false;
	bool blocking = false;
	{
		MutexLock lock(debugger_lock);
		if (script_debugger->is_skipping_breakpoints() && !p_is_error_breakpoint) {
			return;
		}
		connected = debug_peer->is_peer_connected();
		blocking = debug_peer->supports_blocking();
	}
	ERR_FAIL_COND_MSG(!connected, "Script Debugger failed to connect, but being used anyway.");
	if (!blocking) {
		return;
	}

	ScriptLanguage *script_lang = script_debugger->get_break_language();
	const String error_str = script_lang ? script_lang->debug_get_error() : String();
	Array msg;
	msg.push_back(p_can_continue);
	msg.push_back(error_str);
	ERR_FAIL_NULL(script_lang);
	msg.push_back(script_lang->debug_get_stack_level_count() > 0);
	const bool is_main = Thread::is_main_thread();
	msg.push_back(is_main ? RTR("Main Thread", "") : itos(Thread::get_caller_id()));
	if (allow_focus_steal_fn) {
		allow_focus_steal_fn();
	}
	if (!is_main) {
		// The queue exists before the client hears of the break, so its first answer is not lost.
		MutexLock lock(debugger_lock);
		messages[Thread::get_caller_id()] = List<QueuedMessage>();
	}
	send_message("debug_enter", msg);

	Input *input = Input::get_singleton();
	Input::MouseMode mouse_mode = Input::MOUSE_MODE_VISIBLE;
	if (is_main && input) {
		mouse_mode = input->get_mouse_mode();
		if (mouse_mode != Input::MOUSE_MODE_VISIBLE) {
			input->set_mouse_mode(Input::MOUSE_MODE_VISIBLE);
		}
	}

	while (debug_peer->is_peer_connected()) {
		flush_output();
		_poll_messages();
		if (!_has_messages()) {
			OS::get_singleton()->delay_usec(10000);
			if (is_main && force_process_and_drop_events_fn) {
				force_process_and_drop_events_fn();
			}
			continue;
		}

		const Array cmd = _get_message();
		ERR_CONTINUE(cmd.size() != 2);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::ARRAY);
		const String command = cmd[0];
		const Array data = cmd[1];

		if (command == "step") {
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(1);
			break;
		} else if (command == "next") {
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			break;
		} else if (command == "continue") {
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(-1);
			break;
		} else if (command == "break") {
			ERR_PRINT("Got break when already broke!");
			break;
		} else if (command == "get_stack_dump") {
			DebuggerMarshalls::ScriptStackDump dump;
			const int slc = script_lang->debug_get_stack_level_count();
			for (int i = 0; i < slc; i++) {
				ScriptLanguage::StackInfo frame;
				frame.file = script_lang->debug_get_stack_level_source(i);
				frame.line = script_lang->debug_get_stack_level_line(i);
				frame.func = script_lang->debug_get_stack_level_function(i);
				dump.frames.push_back(frame);
			}
			send_message("stack_dump", dump.serialize());
		} else if (command == "get_stack_frame_vars") {
			// A malformed request ends the break like a resume, so the client still hears of it.
			ERR_BREAK(data.size() != 1);
			const int lv = data[0];

			List<String> members;
			List<Variant> member_vals;
			if (ScriptInstance *inst = script_lang->debug_get_stack_level_instance(lv)) {
				members.push_back("self");
				member_vals.push_back(inst->get_owner());
			}
			script_lang->debug_get_stack_level_members(lv, &members, &member_vals, -1, -1);
			ERR_BREAK(members.size() != member_vals.size());

			List<String> locals;
			List<Variant> local_vals;
			script_lang->debug_get_stack_level_locals(lv, &locals, &local_vals, -1, -1);
			ERR_BREAK(locals.size() != local_vals.size());

			List<String> globals;
			List<Variant> globals_vals;
			script_lang->debug_get_globals(&globals, &globals_vals, -1, -1);
			ERR_BREAK(globals.size() != globals_vals.size());

			Array var_size;
			var_size.push_back(local_vals.size() + member_vals.size() + globals_vals.size());
			send_message("stack_frame_vars", var_size);
			_send_stack_vars(locals, local_vals, 0);
			_send_stack_vars(members, member_vals, 1);
			_send_stack_vars(globals, globals_vals, 2);
		} else if (command == "reload_scripts") {
			MutexLock lock(debugger_lock);
			reload_paths = data;
		} else if (command == "reload_all_scripts") {
			MutexLock lock(debugger_lock);
			reload_all_pending = true;
		} else if (command == "breakpoint") {
			ERR_BREAK(data.size() < 3);
			if (data[2]) {
				script_debugger->insert_breakpoint(data[1], data[0]);
			} else {
				script_debugger->remove_breakpoint(data[1], data[0]);
			}
		} else if (command == "set_skip_breakpoints") {
			ERR_BREAK(data.is_empty());
			script_debugger->set_skip_breakpoints(data[0]);
		} else if (command == "evaluate") {
			ERR_BREAK(data.size() < 2);
			const String expression_str = data[0];
			const int frame = data[1];
			ScriptInstance *breaked_instance = script_lang->debug_get_stack_level_instance(frame);
			if (breaked_instance == nullptr) {
				break;
			}
			List<String> locals;
			List<Variant> local_vals;
			script_lang->debug_get_stack_level_locals(frame, &locals, &local_vals, -1, -1);
			ERR_BREAK(locals.size() != local_vals.size());

			Vector<String> input_names;
			Array input_vals;
			for (const String &name : locals) {
				input_names.push_back(name);
			}
			for (const Variant &value : local_vals) {
				input_vals.push_back(value);
			}
			Ref<Expression> expression;
			expression.instantiate();
			expression->parse(expression_str, input_names);
			const Variant return_val = expression->execute(input_vals, breaked_instance->get_owner(), true, false);

			DebuggerMarshalls::ScriptStackVariable stvar;
			stvar.name = expression_str;
			stvar.value = return_val;
			stvar.scope = 3;
			send_message("evaluation_return", stvar.serialize());
		} else {
			bool captured = false;
			ERR_CONTINUE(_try_capture(command, data, captured) != OK);
			if (!captured) {
				WARN_PRINT(vformat("Unknown message received from debugger: %s.", command));
			}
		}
	}

	send_message("debug_exit", Array());

	if (is_main) {
		if (input && mouse_mode != Input::MOUSE_MODE_VISIBLE) {
			input->set_mouse_mode(mouse_mode);
		}
	} else {
		MutexLock lock(debugger_lock);
		messages.erase(Thread::get_caller_id());
	}
}

void RemoteDebugger::PerformanceProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	if (monitor_source == nullptr) {
		return;
	}
	const uint64_t now = OS::get_singleton()->get_ticks_msec();
	if (now - last_tick_msec < 1000) {
		return;
	}
	last_tick_msec = now;

	const Array names = monitor_source->call("get_custom_monitor_names");
	const uint64_t changed = monitor_source->call("get_monitor_modification_time").operator uint64_t();
	if (changed > last_names_change) {
		last_names_change = changed;
		EngineDebugger::get_singleton()->send_message("performance:profile_names", names);
	}

	const int count = monitor_source->get("MONITOR_MAX");
	Array arr;
	arr.resize(count + names.size());
	for (int i = 0; i < count; i++) {
		arr[i] = monitor_source->call("get_monitor", i);
	}
	for (int i = 0; i < names.size(); i++) {
		const Variant monitor_value = monitor_source->call("get_custom_monitor", names[i]);
		if (!monitor_value.is_num()) {
			ERR_PRINT(vformat("Value of custom monitor '%s' is not a number.", names[i]));
			continue;
		}
		arr[count + i] = monitor_value;
	}
	EngineDebugger::get_singleton()->send_message("performance:profile_frame", arr);
}
