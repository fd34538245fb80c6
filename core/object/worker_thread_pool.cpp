#include "core/object/worker_thread_pool.h"


#include "core/math/math_defs.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"

#include "core/os/os.h"
#include "core/string/print_string.h"

#include <thread>

thread_local WorkerThreadPool::UnlockableLock WorkerThreadPool::unlock_allowance_slots[WorkerThreadPool::MAX_UNLOCKABLE_LOCKS];

// The thread-index map is written only by `init`, before any task exists, so it is read here
// without the pool mutex.
int32_t WorkerThreadPool::_caller_thread_index() const {
	if (threads.is_empty()) {
		return -1;
	}
	const int32_t *index = thread_indices.getptr(Thread::get_caller_id());
	return index ? *index : -1;
}

int WorkerThreadPool::get_thread_index() {
	return singleton ? singleton->_caller_thread_index() : -1;
}

void WorkerThreadPool::_free_task(Task *p_task) {
	if (p_task->queue_link.in_list()) {
		// Only tasks that never ran are still queued; this happens at shut-down alone, so a search
		// for the queue that holds it costs nothing that matters.
		bool in_low_priority_queue = false;
		for (SelfList<Task> *e = low_priority_queue.first(); e; e = e->next()) {
			if (e == &p_task->queue_link) {
				in_low_priority_queue = true;
				break;
			}
		}
		(in_low_priority_queue ? low_priority_queue : task_queue).remove(&p_task->queue_link);
	}
	task_allocator.free(p_task);
}

void WorkerThreadPool::_free_group(Group *p_group) {
	group_allocator.free(p_group);
}

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_ratio) {
	MutexLock lock(pool_mutex);
	ERR_FAIL_COND(threads.size() > 0);

	runlevel = RUNLEVEL_RUNNING;
	if (p_thread_count < 0) {
		p_thread_count = OS::get_singleton() ? OS::get_singleton()->get_processor_count() : (int)MAX(1u, std::thread::hardware_concurrency());
	}

	// The product is taken in single precision on purpose: the limits of every existing
	// configuration depend on its rounding.
	const float low_priority_share = float(p_thread_count) * p_low_priority_ratio;
	if (low_priority_share < 1.0f) {
		max_low_priority_threads = 1;
	} else {
		const float limit = MIN(low_priority_share, float(p_thread_count - 1));
		max_low_priority_threads = MAX(1u, (uint32_t)limit);
	}

	print_verbose(String("WorkerThreadPool: ") + itos(p_thread_count) + " threads, " + itos(max_low_priority_threads) + " max low-priority.");

	// The records are made once and never move again: each thread keeps a pointer to its own.
	threads.resize(p_thread_count);
	Thread::Settings settings;
	settings.priority = Thread::PRIORITY_NORMAL;
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].index = i;
		threads[i].pool = this;
		// The new threads block on the pool mutex until this set-up is complete.
		const Thread::ID id = threads[i].thread.start(&WorkerThreadPool::_thread_function, &threads[i], settings);
		thread_indices.insert(id, (int32_t)i);
	}
}

WorkerThreadPool::TaskID WorkerThreadPool::add_native_task(void (*p_function)(void *), void *p_user_data, bool p_high_priority, const String &p_description) {
	return _add_task(Callable(), p_function, p_user_data, nullptr, p_high_priority, p_description);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_task(const Callable &p_action, bool p_high_priority, const String &p_description) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description);
}

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_function)(void *), void *p_user_data, BaseTemplateUserdata *p_template_user_data, bool p_high_priority, const String &p_description) {
	MutexLock lock(pool_mutex);

	Task *task = task_allocator.alloc();
	const TaskID id = (TaskID)next_id++;
	task->id = id;
	task->callable = p_callable;
	task->native_function = p_function;
	task->native_user_data = p_user_data;
	task->description = p_description;
	task->template_user_data = p_template_user_data;
	tasks.insert(id, task);

	_post_tasks(&task, 1, p_high_priority, lock);
	return id;
}

void WorkerThreadPool::_post_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, MutexLock<BinaryMutex> &p_lock) {
	// Late work: once the threads leave the script languages, a thread that is not one of them runs
	// what it submits itself, so that shut-down code between the two stages cannot block on a pool
	// that will never take its work. Pool threads, which have left the languages, hold theirs back
	// until the pool stops and then run it themselves: by then no thread would take it from a queue.
	const int32_t caller_index = _caller_thread_index();
	if (!threads.is_empty() && caller_index != -1) {
		while (runlevel == RUNLEVEL_LEAVING_LANGUAGES) {
			control_condition.wait(p_lock);
		}
	}
	if (threads.is_empty() || runlevel >= RUNLEVEL_LEAVING_LANGUAGES) {
		p_lock.temp_unlock();
		for (uint32_t i = 0; i < p_count; i++) {
			_process_task(p_tasks[i]);
		}
		p_lock.temp_relock();
		return;
	}

	ThreadData *caller_pool_thread = caller_index != -1 ? &threads[caller_index] : nullptr;
	uint32_t to_process = 0;
	uint32_t to_promote = 0;
	for (uint32_t i = 0; i < p_count; i++) {
		Task *task = p_tasks[i];
		task->is_low_priority = !p_high_priority;
		if (p_high_priority || low_priority_threads_in_use < max_low_priority_threads) {
			task_queue.add_last(&task->queue_link);
			if (!p_high_priority) {
				low_priority_threads_in_use++;
			}
			to_process++;
		} else {
			low_priority_queue.add_last(&task->queue_link);
			to_promote++;
		}
	}
	_notify_threads(caller_pool_thread, to_process, to_promote);
}

bool WorkerThreadPool::_try_promote_low_priority_task() {
	SelfList<Task> *first = low_priority_queue.first();
	if (!first) {
		return false;
	}
	low_priority_queue.remove(first);
	task_queue.add_last(first);
	low_priority_threads_in_use++;
	return true;
}

void WorkerThreadPool::_notify_threads(const ThreadData *p_current, uint32_t p_process_count, uint32_t p_promote_count) {
	const uint32_t thread_count = threads.size();
	if (thread_count == 0) {
		return;
	}

	// Idle threads first; a thread waiting inside a low-priority task can promote queued
	// low-priority work itself. The caller is counted but never notified: it looks at the queues
	// when it next loops.
	for (uint32_t step = 0; step < thread_count && (p_process_count || p_promote_count); step++) {
		ThreadData &th = threads[next_notify_index];
		next_notify_index = (next_notify_index + 1) % thread_count;
		if (th.signaled) {
			continue;
		}
		bool woken = false;
		if (th.current_task) {
			if (p_promote_count && th.awaited_task && th.current_task->is_low_priority) {
				p_promote_count--;
				woken = true;
			}
		} else if (p_process_count) {
			p_process_count--;
			woken = true;
		}
		if (woken) {
			if (&th != p_current) {
				th.wake_condition.notify_one();
			}
			th.signaled = true;
		}
	}

	// Then threads that wait collaboratively or yield, which run queued work while they wait.
	for (uint32_t step = 0; step < thread_count && p_process_count; step++) {
		ThreadData &th = threads[next_notify_index];
		next_notify_index = (next_notify_index + 1) % thread_count;
		if (th.signaled || !th.awaited_task) {
			continue;
		}
		if (&th != p_current) {
			th.wake_condition.notify_one();
		}
		th.signaled = true;
		p_process_count--;
	}
	// Whatever is left stays queued for the next thread that looks.
}

void WorkerThreadPool::_process_task(Task *p_task) {
	const int32_t thread_index = _caller_thread_index();
	ThreadData *curr_thread = thread_index != -1 ? &threads[thread_index] : nullptr;

	// Every task starts with the thread's defaults, and whatever it changes is undone after it: the
	// node-safety flag and the thread's own message queue.
	const bool safe_for_nodes_before = is_current_thread_safe_for_nodes();
	set_current_thread_safe_for_nodes(false);
	CallQueue *const queue_override_before = MessageQueue::get_singleton() != MessageQueue::get_main_singleton() ? MessageQueue::get_singleton() : nullptr;
	MessageQueue::set_thread_singleton_override(nullptr);

	// Pool threads start before the script languages exist, so a thread enters them at the first task
	// it runs once they are ready; an entered thread pays one thread-local read.
	ScriptServer::thread_enter();

	Task *prev_task = nullptr;
	bool low_priority = false;
	if (curr_thread) {
		MutexLock lock(pool_mutex);
		p_task->running_thread_index = thread_index;
		prev_task = curr_thread->current_task;
		curr_thread->current_task = p_task;
		if (p_task->yield_over_requested) {
			curr_thread->yield_over = true;
		}
		// Read now: the task of a group frees its record before the end.
		low_priority = p_task->is_low_priority;
	} else {
		low_priority = p_task->is_low_priority;
	}

	Group *group = p_task->group;
	bool finished_group = false;
	uint32_t group_task_count = 0;
	if (group) {
		finished_group = _run_group_elements(p_task);
		// Read before this task counts itself out: another user may free the record right after.
		group_task_count = group->task_count;
	} else if (p_task->native_function) {
		p_task->native_function(p_task->native_user_data);
	} else if (p_task->template_user_data) {
		p_task->template_user_data->run_once();
		memdelete(p_task->template_user_data);
		p_task->template_user_data = nullptr;
	} else if (!p_task->callable.is_null()) {
		// A callable that can't be called (its object is gone) still completes the task; the pool
		// makes no report of it.
		Callable::CallError ce;
		Variant ret;
		p_task->callable.callp(nullptr, 0, ret, ce);
		// Released here, before the pool mutex is taken: values bound to the callable may hold the last
		// reference to an object whose destruction calls into the pool.
		p_task->callable = Callable();
	}

	{
		MutexLock lock(pool_mutex);
		if (group) {
			if (finished_group) {
				// Pool threads that wait for this group sleep on their own wake condition.
				for (ThreadData &th : threads) {
					if (th.awaited_group == group) {
						th.wake_condition.notify_one();
						th.signaled = true;
					}
				}
			}
			_finish_group_user(group, group_task_count);
			_free_task(p_task);
		} else {
			p_task->is_completed = true;
			p_task->running_thread_index = -1;
			if (p_task->user_waiters) {
				p_task->done_semaphore.post(p_task->user_waiters);
			}
			if (p_task->pool_waiters) {
				for (ThreadData &th : threads) {
					if (th.awaited_task == p_task) {
						th.wake_condition.notify_one();
						th.signaled = true;
					}
				}
			}
			// The record stays in the id map until somebody waits for it.
		}

		if (curr_thread) {
			curr_thread->current_task = prev_task;
			if (low_priority) {
				low_priority_threads_in_use--;
				// Nested inside a wait, the thread will not look at the queue soon, so somebody else
				// is told; otherwise it finds the promoted task itself when it loops.
				if (_try_promote_low_priority_task() && prev_task) {
					_notify_threads(curr_thread, 1, 0);
				}
			}
		}
	}
	set_current_thread_safe_for_nodes(safe_for_nodes_before);
	MessageQueue::set_thread_singleton_override(queue_override_before);
}

void WorkerThreadPool::_thread_function(void *p_thread_data) {
	ThreadData *thread_data = static_cast<ThreadData *>(p_thread_data);
	WorkerThreadPool *pool = thread_data->pool;
	while (true) {
		Task *task_to_process = nullptr;
		{
			MutexLock lock(pool->pool_mutex);
			if (pool->_handle_runlevel(thread_data, lock)) {
				break;
			}
			thread_data->signaled = false;
			SelfList<Task> *first = pool->task_queue.first();
			if (first) {
				pool->task_queue.remove(first);
				task_to_process = first->self();
			} else {
				thread_data->wake_condition.wait(lock);
			}
		}
		if (task_to_process) {
			pool->_process_task(task_to_process);
		}
	}
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	MutexLock lock(pool_mutex);
	Task *const *task = tasks.getptr(p_task_id);
	if (!task) {
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return (*task)->is_completed;
}

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() {
	const int index = get_thread_index();
	if (index == -1) {
		return INVALID_TASK_ID;
	}
	const Task *task = singleton->threads[index].current_task;
	return task ? task->id : INVALID_TASK_ID;
}

void WorkerThreadPool::_switch_runlevel(Runlevel p_runlevel) {
	runlevel = p_runlevel;
	runlevel_acknowledgements = 0;
	for (ThreadData &th : threads) {
		th.wake_condition.notify_one();
		th.signaled = true;
	}
	control_condition.notify_all();
}

bool WorkerThreadPool::_handle_runlevel(ThreadData *p_thread_data, MutexLock<BinaryMutex> &p_lock) {
	switch (runlevel) {
		case RUNLEVEL_RUNNING: {
		} break;
		case RUNLEVEL_DRAINING: {
			if (!p_thread_data->drained && !task_queue.first() && !low_priority_queue.first()) {
				p_thread_data->drained = true;
				runlevel_acknowledgements++;
				control_condition.notify_all();
				// A thread that looked while only held-back low-priority work was left went to sleep
				// without acknowledging, and nothing else would wake it now that the queues are empty.
				for (ThreadData &th : threads) {
					if (!th.drained) {
						th.signaled = true;
						th.wake_condition.notify_one();
					}
				}
			}
		} break;
		case RUNLEVEL_LEAVING_LANGUAGES: {
			if (!p_thread_data->left_languages) {
				// The languages are called without the pool's lock: they may queue or wait for work.
				p_lock.temp_unlock();
				ScriptServer::thread_exit();
				p_lock.temp_relock();
				p_thread_data->left_languages = true;
				runlevel_acknowledgements++;
				control_condition.notify_all();
			}
		} break;
		case RUNLEVEL_STOPPING: {
			return true;
		}
	}
	return false;
}

void WorkerThreadPool::exit_languages_threads() {
	if (threads.is_empty()) {
		return;
	}
	MutexLock lock(pool_mutex);
	_switch_runlevel(RUNLEVEL_DRAINING);
	while (runlevel_acknowledgements != threads.size()) {
		control_condition.wait(lock);
	}
	_switch_runlevel(RUNLEVEL_LEAVING_LANGUAGES);
	while (runlevel_acknowledgements != threads.size()) {
		control_condition.wait(lock);
	}
}

void WorkerThreadPool::finish() {
	if (threads.is_empty()) {
		return;
	}

	{
		MutexLock lock(pool_mutex);
		for (SelfList<Task> *e = low_priority_queue.first(); e; e = e->next()) {
			print_error(String("Task waiting was never re-claimed: ") + e->self()->description);
		}
		_switch_runlevel(RUNLEVEL_STOPPING);
	}

	for (ThreadData &th : threads) {
		th.thread.wait_to_finish();
	}

	{
		MutexLock lock(pool_mutex);
		// Tasks of a group whose elements have all been handed out would only count themselves out
		// of the group; that is done for them, so that a group waited for before the stop is freed.
		// Groups with work left were never waited for; their records stay and are reported.
		for (SelfList<Task>::List *queue : { &task_queue, &low_priority_queue }) {
			SelfList<Task> *e = queue->first();
			while (e) {
				SelfList<Task> *next = e->next();
				Task *task = e->self();
				Group *group = task->group;
				if (group && group->next_element.load(std::memory_order_relaxed) >= group->element_count) {
					queue->remove(e);
					_finish_group_user(group, group->task_count);
					task_allocator.free(task);
				}
				e = next;
			}
		}
		// A record that a thread still sleeps on is left to that waiter.
		LocalVector<TaskID> released;
		for (const KeyValue<TaskID, Task *> &E : tasks) {
			if (E.value->user_waiters == 0) {
				released.push_back(E.key);
			}
		}
		for (const TaskID &id : released) {
			Task **task = tasks.getptr(id);
			_free_task(*task);
			tasks.erase(id);
		}
		threads.clear();
		thread_indices.clear();
		low_priority_threads_in_use = 0;
	}
}

WorkerThreadPool::WorkerThreadPool() {
	// A second pool (one made by class name, say) never replaces the published one.
	if (!singleton) {
		singleton = this;
	}
}

WorkerThreadPool::~WorkerThreadPool() {
	finish();
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* Script interface. */

void WorkerThreadPool::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_task", "action", "high_priority", "description"), &WorkerThreadPool::add_task, DEFVAL(false), DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("is_task_completed", "task_id"), &WorkerThreadPool::is_task_completed);
	ClassDB::bind_method(D_METHOD("wait_for_task_completion", "task_id"), &WorkerThreadPool::wait_for_task_completion);

	ClassDB::bind_method(D_METHOD("add_group_task", "action", "elements", "tasks_needed", "high_priority", "description"), &WorkerThreadPool::add_group_task, DEFVAL(-1), DEFVAL(false), DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("is_group_task_completed", "group_id"), &WorkerThreadPool::is_group_task_completed);
	ClassDB::bind_method(D_METHOD("get_group_processed_element_count", "group_id"), &WorkerThreadPool::get_group_processed_element_count);
	ClassDB::bind_method(D_METHOD("wait_for_group_task_completion", "group_id"), &WorkerThreadPool::wait_for_group_task_completion);
}
