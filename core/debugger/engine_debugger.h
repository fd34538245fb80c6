#pragma once

// The process-wide front of the debugger: the registries of named profilers and message captures,
// and the start and stop of the debugger that start-up asks for. The registries are static, so
// profilers and captures may register whether or not a debugger runs; the debugger is active only
// while both the debugger object and its script debugger exist.
//
// The registries carry no lock: they change on the main thread at start-up, at shut-down and from
// scripts there.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

#include <atomic>

class RemoteDebuggerPeer;
class ScriptDebugger;

class EngineDebugger {
public:
	typedef void (*ProfilingToggle)(void *p_user, bool p_enable, const Array &p_opts);
	typedef void (*ProfilingAdd)(void *p_user, const Array &p_data);
	typedef void (*ProfilingTick)(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);
	typedef Error (*CaptureFunc)(void *p_user, const String &p_msg, const Array &p_data, bool &r_captured);
	// Opens a connection to a debugger client for a whole URI; null when it cannot.
	typedef RemoteDebuggerPeer *(*CreatePeerFunc)(const String &p_uri);

	struct Profiler {
		ProfilingToggle toggle_fn = nullptr;
		ProfilingAdd add_fn = nullptr;
		ProfilingTick tick_fn = nullptr;
		void *user_data = nullptr;
		bool active = false;

		Profiler() {}
		Profiler(void *p_data, ProfilingToggle p_toggle, ProfilingAdd p_add, ProfilingTick p_tick) :
		        toggle_fn(p_toggle), add_fn(p_add), tick_fn(p_tick), user_data(p_data) {}
	};

	struct Capture {
		CaptureFunc capture_fn = nullptr;
		void *user_data = nullptr;

		Capture() {}
		Capture(void *p_data, CaptureFunc p_capture) :
		        capture_fn(p_capture), user_data(p_data) {}
	};

private:
	double last_frame_time = 0.0;
	double last_process_time = 0.0;
	double last_physics_time = 0.0;
	double last_physics_frame_time = 0.0;
	// Any thread that runs scripts counts its lines here.
	std::atomic<uint32_t> line_counter = 0;

	static inline HashMap<StringName, Profiler> profilers;
	static inline HashMap<StringName, Capture> captures;
	static inline HashMap<String, CreatePeerFunc> protocols;

protected:
	static inline EngineDebugger *singleton = nullptr;
	static inline ScriptDebugger *script_debugger = nullptr;
	static inline void (*allow_focus_steal_fn)() = nullptr;

public:
	static EngineDebugger *get_singleton() { return singleton; }
	static ScriptDebugger *get_script_debugger() { return script_debugger; }
	static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }

	static void initialize(const String &p_uri, bool p_skip_breakpoints, const Vector<String> &p_breakpoints, void (*p_allow_focus_steal_fn)());
	static void deinitialize();

	static void register_profiler(const StringName &p_name, const Profiler &p_profiler);
	static void unregister_profiler(const StringName &p_name);
	static bool is_profiling(const StringName &p_name);
	static bool has_profiler(const StringName &p_name);
	static void profiler_add_frame_data(const StringName &p_name, const Array &p_data);

	static void register_message_capture(const StringName &p_name, Capture p_func);
	static void unregister_message_capture(const StringName &p_name);
	static bool has_capture(const StringName &p_name);

	static void register_uri_handler(const String &p_protocol, CreatePeerFunc p_func);

	void iteration(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time);
	void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());
	Error capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured);

	void line_poll() {
		if (line_counter.fetch_add(1, std::memory_order_relaxed) % 2048 == 0) {
			poll_events(false);
		}
	}

	virtual void poll_events(bool p_is_idle) {}
	virtual void send_message(const String &p_msg, const Array &p_data) = 0;
	virtual void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) = 0;
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;

	virtual ~EngineDebugger();
};
