#include "core/os/thread.h"

#include "core/error/error_macros.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"

Thread::PlatformFunctions Thread::platform_functions;
std::atomic<uint64_t> Thread::id_counter { 1 };
thread_local Thread::ID Thread::caller_id = Thread::UNASSIGNED_ID;

static thread_local bool thread_current_safe_for_nodes = false;

// What the new thread needs before it can call the user's function; it frees the record itself.
struct Thread::StartData {
	ID id = UNASSIGNED_ID;
	Settings settings;
	Callback callback = nullptr;
	void *userdata = nullptr;
};

void Thread::_set_platform_functions(const PlatformFunctions &p_functions) {
	platform_functions = p_functions;
}

void *Thread::callback(void *p_start_data) {
	StartData *data = static_cast<StartData *>(p_start_data);
	caller_id = data->id;
	const Settings settings = data->settings;
	const Callback user_callback = data->callback;
	void *userdata = data->userdata;
	memdelete(data);

	if (platform_functions.set_priority) {
		platform_functions.set_priority(settings.priority);
	}
	if (platform_functions.init) {
		platform_functions.init();
	}
	ScriptServer::thread_enter();
	if (platform_functions.wrapper) {
		platform_functions.wrapper(user_callback, userdata);
	} else {
		user_callback(userdata);
	}
	ScriptServer::thread_exit();
	if (platform_functions.term) {
		platform_functions.term();
	}
	return nullptr;
}

void Thread::make_main_thread() {
	caller_id = MAIN_ID;
	set_current_thread_safe_for_nodes(true);
}

void Thread::release_main_thread() {
	caller_id = _take_id();
	set_current_thread_safe_for_nodes(false);
}

Error Thread::set_name(const String &p_name) {
	if (platform_functions.set_name) {
		return platform_functions.set_name(p_name);
	}
	return ERR_UNAVAILABLE;
}

Thread::ID Thread::start(Callback p_callback, void *p_userdata, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	id = _take_id();

	StartData *data = memnew(StartData);
	data->id = id;
	data->settings = p_settings;
	data->callback = p_callback;
	data->userdata = p_userdata;

	const int err = pthread_create(&native_thread, nullptr, &Thread::callback, data);
	if (unlikely(err != 0)) {
		// The system refused: the object stays idle so that it may be started again.
		memdelete(data);
		id = UNASSIGNED_ID;
		ERR_FAIL_V_MSG(UNASSIGNED_ID, "The operating system could not create a thread.");
	}
	return id;
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	pthread_join(native_thread, nullptr);
	native_thread = pthread_t {};
	id = UNASSIGNED_ID;
}

Thread::~Thread() {
	if (id != UNASSIGNED_ID) {
		pthread_detach(native_thread);
	}
}

bool is_current_thread_safe_for_nodes() {
	return thread_current_safe_for_nodes;
}

void set_current_thread_safe_for_nodes(bool p_safe) {
	thread_current_safe_for_nodes = p_safe;
}
