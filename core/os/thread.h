#pragma once

// `Thread`: the engine's one way of starting a native thread.
//
// Every thread has a 64-bit id that is never reused while the process lives. Threads started here
// get theirs from `start`, before any of their own code runs; any other thread takes one from the
// same counter the first time it asks. The main thread is the one whose id is 1. The platform layer
// can hook naming, priority and per-thread set-up through `PlatformFunctions`.
//
// The same unit keeps the per-thread flag that says whether the calling thread may touch scene
// nodes directly.

#include "core/typedefs.h"

#include <atomic>
#include <pthread.h>

class String;

class Thread {
public:
	typedef void (*Callback)(void *p_userdata);
	typedef uint64_t ID;

	static constexpr ID UNASSIGNED_ID = 0;
	static constexpr ID MAIN_ID = 1;

	enum Priority : int32_t {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
	};

	struct Settings {
		Priority priority = PRIORITY_NORMAL;
	};

	struct PlatformFunctions {
		Error (*set_name)(const String &p_name) = nullptr;
		void (*set_priority)(Priority p_priority) = nullptr;
		void (*init)() = nullptr;
		void (*wrapper)(Callback p_callback, void *p_userdata) = nullptr;
		void (*term)() = nullptr;
	};

private:
	struct StartData;

	static PlatformFunctions platform_functions;
	static std::atomic<uint64_t> id_counter;
	static thread_local ID caller_id;

	ID id = UNASSIGNED_ID;
	pthread_t native_thread {};

	static void *callback(void *p_start_data);
	static ID _take_id() { return id_counter.fetch_add(1, std::memory_order_relaxed) + 1; }

public:
	static void _set_platform_functions(const PlatformFunctions &p_functions);

	_FORCE_INLINE_ ID get_id() const { return id; }

	// The calling thread's id, taken from the counter on the first call in a thread that did not
	// come from `start`.
	_FORCE_INLINE_ static ID get_caller_id() {
		if (unlikely(caller_id == UNASSIGNED_ID)) {
			caller_id = _take_id();
		}
		return caller_id;
	}
	_FORCE_INLINE_ static bool is_main_thread() { return get_caller_id() == MAIN_ID; }

	// Start-up makes its thread the main thread for each set-up phase and gives the identity up
	// between the two, so that they may run on different threads.
	static void make_main_thread();
	static void release_main_thread();

	static Error set_name(const String &p_name);

	ID start(Callback p_callback, void *p_userdata, const Settings &p_settings);
	_FORCE_INLINE_ bool is_started() const { return id != UNASSIGNED_ID; }
	void wait_to_finish();

	Thread() = default;
	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;
	// A thread still running is let go and keeps running.
	~Thread();
};

bool is_current_thread_safe_for_nodes();
void set_current_thread_safe_for_nodes(bool p_safe);
