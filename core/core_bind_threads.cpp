// Script threads and locks: "Thread" runs a callable on an engine thread and keeps its result,
// "Mutex" is a recursive lock, "Semaphore" a counting semaphore.

#include "core/core_bind.h"

#include "core/variant/variant.h"

#include <algorithm>

namespace core_bind {

////// Thread //////

namespace {

// Keeps the Thread object alive from start until the new thread holds its own reference.
struct ThreadStartRecord {
	Ref<Thread> thread;
};

} // namespace

void Thread::_start_func(void *p_userdata) {
	ThreadStartRecord *record = static_cast<ThreadStartRecord *>(p_userdata);
	Ref<Thread> self = record->thread;
	memdelete(record);

	if (!self->target_callable.is_valid()) {
		self->running.store(false);
		ERR_FAIL_MSG(vformat("Could not call function '%s' on previously freed instance to start thread %s.", self->target_callable.get_method(), self->get_id()));
	}

	String func_name;
	{
		// Reading the callable's text may touch its object.
		set_current_thread_safe_for_nodes(true);
		func_name = self->target_callable.is_custom() ? self->target_callable.get_custom()->get_as_text() : String(self->target_callable.get_method());
		set_current_thread_safe_for_nodes(false);
	}
	::Thread::set_name(func_name);

	// No reference is held during the call, so a script may let the object go while it runs.
	const ObjectID self_id = self->get_instance_id();
	const Callable target = self->target_callable;
	self.unref();

	Variant result;
	Callable::CallError ce;
	target.callp(nullptr, 0, result, ce);

	Thread *still_there = Object::cast_to<Thread>(ObjectDB::get_instance(self_id));
	if (still_there) {
		Ref<Thread> keep(still_there);
		keep->ret = result;
		keep->running.store(false);
	}
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_MSG(vformat("Could not call function '%s' to start thread %d: %s.", func_name, int64_t(::Thread::get_caller_id()), Variant::get_callable_error_text(target, nullptr, 0, ce)));
	}
}

Error Thread::start(const Callable &p_callable, Priority p_priority) {
	ERR_FAIL_COND_V_MSG(is_started(), ERR_ALREADY_IN_USE, "Thread already started.");
	ERR_FAIL_COND_V(!p_callable.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_INDEX_V(p_priority, PRIORITY_MAX, ERR_INVALID_PARAMETER);

	ret = Variant();
	target_callable = p_callable;
	running.store(true);

	ThreadStartRecord *record = memnew(ThreadStartRecord);
	record->thread = Ref<Thread>(this);

	::Thread::Settings settings;
	settings.priority = ::Thread::Priority(p_priority);
	if (thread.start(&Thread::_start_func, record, settings) == ::Thread::UNASSIGNED_ID) {
		// The system made no thread: nothing runs and the object may be started again.
		memdelete(record);
		running.store(false);
		target_callable = Callable();
		return ERR_CANT_CREATE;
	}
	return OK;
}

String Thread::get_id() const {
	return itos(int64_t(thread.get_id()));
}

bool Thread::is_started() const {
	return thread.is_started();
}

bool Thread::is_alive() const {
	return running.load();
}

Variant Thread::wait_to_finish() {
	ERR_FAIL_COND_V_MSG(!is_started(), Variant(), "Thread must have been started to wait for its completion.");
	thread.wait_to_finish();
	const Variant result = ret;
	target_callable = Callable();
	return result;
}

void Thread::set_thread_safety_checks_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(::Thread::is_main_thread(), "This call is forbidden on the main thread.");
	set_current_thread_safe_for_nodes(!p_enabled);
}

void Thread::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "callable", "priority"), &Thread::start, DEFVAL(PRIORITY_NORMAL));
	ClassDB::bind_method(D_METHOD("get_id"), &Thread::get_id);
	ClassDB::bind_method(D_METHOD("is_started"), &Thread::is_started);
	ClassDB::bind_method(D_METHOD("is_alive"), &Thread::is_alive);
	ClassDB::bind_method(D_METHOD("wait_to_finish"), &Thread::wait_to_finish);
	ClassDB::bind_static_method("Thread", D_METHOD("set_thread_safety_checks_enabled", "enabled"), &Thread::set_thread_safety_checks_enabled);

	BIND_ENUM_CONSTANT(PRIORITY_LOW);
	BIND_ENUM_CONSTANT(PRIORITY_NORMAL);
	BIND_ENUM_CONSTANT(PRIORITY_HIGH);
}

////// Mutex //////

// The owner is written only by the thread that holds the lock and compared only with the reader's own
// id: a thread sees its own writes in order, and no other thread's write can equal its id, so relaxed
// order suffices.
void Mutex::lock() {
	mutex.lock();
	owner.store(::Thread::get_caller_id(), std::memory_order_relaxed);
	depth++;
}

bool Mutex::try_lock() {
	if (!mutex.try_lock()) {
		return false;
	}
	owner.store(::Thread::get_caller_id(), std::memory_order_relaxed);
	depth++;
	return true;
}

void Mutex::unlock() {
	// Releasing a lock another thread holds (or nobody does) would break that thread's exclusion.
	ERR_FAIL_COND_MSG(owner.load(std::memory_order_relaxed) != ::Thread::get_caller_id(), "A Mutex can only be unlocked by the thread that locked it.");
	if (--depth == 0) {
		owner.store(0, std::memory_order_relaxed);
	}
	mutex.unlock();
}

void Mutex::_bind_methods() {
	ClassDB::bind_method(D_METHOD("lock"), &Mutex::lock);
	ClassDB::bind_method(D_METHOD("try_lock"), &Mutex::try_lock);
	ClassDB::bind_method(D_METHOD("unlock"), &Mutex::unlock);
}

////// Semaphore //////

void Semaphore::wait() {
	MutexLock lock(mutex);
	waiting++;
	while (count == 0) {
		condition.wait(lock);
	}
	waiting--;
	count--;
}

bool Semaphore::try_wait() {
	MutexLock lock(mutex);
	if (count == 0) {
		return false;
	}
	count--;
	return true;
}

void Semaphore::post(int p_count) {
	ERR_FAIL_COND(p_count <= 0);
	MutexLock lock(mutex);
	// The count is 32 bits: a post that would pass its top is refused whole.
	ERR_FAIL_COND_MSG(uint32_t(p_count) > UINT32_MAX - count, "Semaphore count would overflow; nothing was posted.");
	count += uint32_t(p_count);
	// One wake-up per signal; signals beyond the waiters find nobody to wake.
	const uint32_t wakes = std::min<uint32_t>(uint32_t(p_count), waiting);
	for (uint32_t i = 0; i < wakes; i++) {
		condition.notify_one();
	}
}

void Semaphore::_post_bind_compat_93605() {
	post(1);
}

void Semaphore::_bind_methods() {
	ClassDB::bind_method(D_METHOD("wait"), &Semaphore::wait);
	ClassDB::bind_method(D_METHOD("try_wait"), &Semaphore::try_wait);
	ClassDB::bind_method(D_METHOD("post", "count"), &Semaphore::post, DEFVAL(1));
}

void Semaphore::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("post"), &Semaphore::_post_bind_compat_93605);
}

} // namespace core_bind
