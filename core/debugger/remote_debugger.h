#pragma once

// The debugger that runs when a debugger client is attached. Over its peer it forwards printed output
// and error reports within per-second budgets, sends the messages of the rest of the engine, sorts the
// client's messages into per-thread queues and hands them to the registered captures, and holds a
// thread whose script stops in a break loop until the client lets it go.
//
// Lock order: the report and print lock (held while handlers run) before debugger_lock, and
// debugger_lock before the peer's lock. Nothing reports or prints while holding debugger_lock: a
// report made there would wait for the report lock that another thread's handler holds while it
// waits for debugger_lock.

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"

class RemoteDebugger : public EngineDebugger {
public:
	enum MessageType {
		MESSAGE_TYPE_LOG,
		MESSAGE_TYPE_ERROR,
		MESSAGE_TYPE_LOG_RICH,
	};

	class PerformanceProfiler;

	// Installed by the display server: keeps the windows responsive and drops pending input while the
	// main thread is held in a break.
	static inline void (*force_process_and_drop_events_fn)() = nullptr;

private:
	struct OutputEntry {
		String text;
		MessageType kind = MESSAGE_TYPE_LOG;
	};

	struct QueuedMessage {
		String name;
		Array data;
	};

	Ref<PerformanceProfiler> perf_profiler;
	Ref<RemoteDebuggerPeer> debug_peer;
	List<OutputEntry> pending_output;
	List<DebuggerMarshalls::OutputError> pending_errors;
	int dropped_messages = 0;

	int max_errors_per_second = 0;
	int max_chars_per_second = 0;
	int max_warnings_per_second = 0;
	int dropped_errors = 0;
	int dropped_warnings = 0;
	// Read without the lock by the print handler; written under it.
	std::atomic<int> chars_this_second = 0;
	int errors_this_second = 0;
	int warnings_this_second = 0;
	// Milliseconds since start-up, wide enough never to wrap.
	uint64_t last_reset_msec = 0;

	bool reload_all_pending = false;
	Array reload_paths;

	Mutex debugger_lock;
	HashMap<Thread::ID, List<QueuedMessage>> messages;

	PrintHandlerList print_handler;
	ErrorHandlerList error_handler;

	// Whether the calling thread is flushing: what it prints or reports meanwhile is not queued, so a
	// flush never feeds itself.
	static thread_local bool flushing;

	static void _print_handler(void *p_this, const String &p_string, bool p_error, bool p_rich);
	static void _err_handler(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorHandlerType p_type);

	DebuggerMarshalls::OutputError _create_overflow_error(const String &p_err, const String &p_descr);
	Error _put_msg(const String &p_message, const Array &p_data);

	void _poll_messages();
	bool _has_messages();
	Array _get_message();

	static Error _core_capture(void *p_this, const String &p_cmd, const Array &p_data, bool &r_captured);
	static Error _profiler_capture(void *p_this, const String &p_cmd, const Array &p_data, bool &r_captured);
	void _send_stack_vars(List<String> &p_names, List<Variant> &p_vals, int p_type);
	void _reload_scripts();

public:
	void flush_output();
	Error _try_capture(const String &p_msg, const Array &p_data, bool &r_captured);

	void poll_events(bool p_is_idle) override;
	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override;
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) override;

	explicit RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer);
	~RemoteDebugger() override;
};

class RemoteDebugger::PerformanceProfiler : public EngineProfiler {
	Object *monitor_source = nullptr;
	uint64_t last_tick_msec = 0;
	uint64_t last_names_change = 0;

public:
	void toggle(bool p_enable, const Array &p_opts) override {}
	void add(const Array &p_data) override {}
	void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;

	explicit PerformanceProfiler(Object *p_monitor_source) :
	        monitor_source(p_monitor_source) {}
};
