// Group tasks, every kind of waiting and the unlock allowance zones of `WorkerThreadPool`.

#include "core/object/worker_thread_pool.h"


#include "core/math/math_defs.h"
#include "core/object/script_language.h"

WorkerThreadPool::GroupID WorkerThreadPool::add_native_group_task(void (*p_function)(void *, uint32_t), void *p_user_data, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	return _add_group_task(Callable(), p_function, p_user_data, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::add_group_task(const Callable &p_action, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable, void (*p_function)(void *, uint32_t), void *p_user_data, BaseTemplateUserdata *p_template_user_data, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	if (p_elements < 0) {
		// The typed record was made for this submission and nobody else will free it.
		if (p_template_user_data) {
			memdelete(p_template_user_data);
		}
		ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);
	}

	MutexLock lock(pool_mutex);
	if (p_tasks < 0) {
		p_tasks = MAX(1u, threads.size());
	}
	if (p_elements > 0 && p_tasks == 0) {
		// A group without tasks would never complete and its wait would never return.
		p_tasks = 1;
	}

	Group *group = group_allocator.alloc();
	const GroupID id = (GroupID)next_id++;
	group->id = id;
	group->element_count = (uint32_t)p_elements;

	// Small groups keep their task list on the stack; a very large task count must not overflow it.
	static constexpr uint32_t STACK_TASK_LIST_SIZE = 64;
	Task *stack_task_list[STACK_TASK_LIST_SIZE];
	LocalVector<Task *> heap_task_list;
	Task **task_list = stack_task_list;
	uint32_t task_count = 0;

	if (p_elements > 0) {
		task_count = (uint32_t)p_tasks;
		if (task_count > STACK_TASK_LIST_SIZE) {
			heap_task_list.resize(task_count);
			task_list = heap_task_list.ptr();
		}
		group->task_count = task_count;
		for (uint32_t i = 0; i < task_count; i++) {
			Task *task = task_allocator.alloc();
			task->native_group_function = p_function;
			task->native_user_data = p_user_data;
			task->description = p_description;
			task->group = group;
			task->callable = p_callable;
			task->template_user_data = p_template_user_data;
			task_list[i] = task;
		}
	} else {
		group->is_completed.store(true, std::memory_order_release);
		group->done_semaphore.post();
		group->task_count = 0;
		if (p_template_user_data) {
			memdelete(p_template_user_data);
		}
	}

	groups.insert(id, group);
	_post_tasks(task_list, task_count, p_high_priority, lock);
	return id;
}

bool WorkerThreadPool::_run_group_elements(Task *p_task) {
	Group *group = p_task->group;
	bool finished_group = false;
	while (true) {
		const uint32_t index = group->next_element.fetch_add(1, std::memory_order_relaxed);
		if (index >= group->element_count) {
			break;
		}
		if (p_task->native_group_function) {
			p_task->native_group_function(p_task->native_user_data, index);
		} else if (p_task->template_user_data) {
			p_task->template_user_data->run_for_element(index);
		} else {
			// An element whose call fails still counts as processed; the pool makes no report.
			const Variant element = int64_t(index);
			const Variant *args[1] = { &element };
			Callable::CallError ce;
			Variant ret;
			p_task->callable.callp(args, 1, ret, ce);
		}
		if (group->finished_elements.fetch_add(1, std::memory_order_acq_rel) + 1 == group->element_count) {
			finished_group = true;
		}
	}

	// Each task has its own copy of the callable; it is released before the pool mutex is taken, since
	// bound values may hold the last reference to an object whose destruction calls into the pool.
	p_task->callable = Callable();

	if (finished_group) {
		// Every call has returned, so no task of the group uses the shared record any more.
		if (p_task->template_user_data) {
			memdelete(p_task->template_user_data);
		}
		group->done_semaphore.post();
		group->is_completed.store(true, std::memory_order_release);
	}
	return finished_group;
}

void WorkerThreadPool::_finish_group_user(Group *p_group, uint32_t p_task_count) {
	// The group has its tasks and its one waiter as users; the last of them returns the record.
	if (p_group->finished_users.fetch_add(1, std::memory_order_acq_rel) == p_task_count) {
		_free_group(p_group);
	}
}

WorkerThreadPool::Task *WorkerThreadPool::_take_group_task(Group *p_group) {
	for (SelfList<Task> *e = task_queue.first(); e; e = e->next()) {
		if (e->self()->group == p_group) {
			task_queue.remove(e);
			return e->self();
		}
	}
	// A low-priority group's tasks may be held back by the limit; the waiting thread is already
	// occupied, so running one of them here takes no thread from other work.
	for (SelfList<Task> *e = low_priority_queue.first(); e; e = e->next()) {
		if (e->self()->group == p_group) {
			low_priority_queue.remove(e);
			low_priority_threads_in_use++;
			return e->self();
		}
	}
	return nullptr;
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group_id) const {
	MutexLock lock(pool_mutex);
	Group *const *group = groups.getptr(p_group_id);
	if (!group) {
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return (*group)->is_completed.load(std::memory_order_acquire);
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group_id) const {
	MutexLock lock(pool_mutex);
	Group *const *group = groups.getptr(p_group_id);
	if (!group) {
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return (*group)->finished_elements.load(std::memory_order_acquire);
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group_id) {
	Group *group = nullptr;
	{
		MutexLock lock(pool_mutex);
		Group **found = groups.getptr(p_group_id);
		if (!found || (*found)->waiter_registered) {
			ERR_FAIL_MSG("Invalid Group ID.");
		}
		group = *found;
		group->waiter_registered = true;
	}

	// The caller's zone locks go for the whole wait, as for any sleep inside the pool.
	_unlock_unlockable_mutexes();
	const int32_t thread_index = _caller_thread_index();
	if (thread_index != -1) {
		// A pool thread that only slept here could hold the very thread the group's queued tasks
		// need, so it runs them itself meanwhile. The slots are set aside while it does: those locks
		// are let go already, and the tasks may open zones and sleep in the pool themselves.
		UnlockableLock saved_slots[MAX_UNLOCKABLE_LOCKS];
		for (uint32_t i = 0; i < MAX_UNLOCKABLE_LOCKS; i++) {
			saved_slots[i] = unlock_allowance_slots[i];
			unlock_allowance_slots[i] = UnlockableLock();
		}
		_wait_collaboratively(&threads[thread_index], nullptr, group);
		for (uint32_t i = 0; i < MAX_UNLOCKABLE_LOCKS; i++) {
			unlock_allowance_slots[i] = saved_slots[i];
		}
	} else {
		group->done_semaphore.wait();
	}
	_lock_unlockable_mutexes();

	MutexLock lock(pool_mutex);
	// The id goes first, so that no query can reach a record that the last user frees.
	groups.erase(p_group_id);
	_finish_group_user(group, group->task_count);
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	MutexLock lock(pool_mutex);
	Task **found = tasks.getptr(p_task_id);
	if (!found) {
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *found;

	if (task->is_completed) {
		if (task->pool_waiters == 0 && task->user_waiters == 0) {
			tasks.erase(p_task_id);
			_free_task(task);
		}
		return OK;
	}

	const int32_t thread_index = _caller_thread_index();
	if (thread_index != -1) {
		ThreadData *caller_pool_thread = &threads[thread_index];
		// Only younger tasks may be awaited: an older one may be further down this very stack.
		if (caller_pool_thread->current_task && p_task_id <= caller_pool_thread->current_task->id) {
			return ERR_BUSY;
		}
		task->pool_waiters++;
		lock.temp_unlock();
		_wait_collaboratively(caller_pool_thread, task);
		lock.temp_relock();
		task->pool_waiters--;
	} else {
		task->user_waiters++;
		lock.temp_unlock();
		task->done_semaphore.wait();
		lock.temp_relock();
		task->user_waiters--;
	}

	if (!task->is_completed) {
		// Only a stopping pool ends a wait early; the task never ran, which is no success.
		return ERR_UNAVAILABLE;
	}
	if (task->pool_waiters == 0 && task->user_waiters == 0) {
		tasks.erase(p_task_id);
		_free_task(task);
	}
	return OK;
}

void WorkerThreadPool::_wait_collaboratively(ThreadData *p_caller_pool_thread, Task *p_task, Group *p_group) {
	ThreadData *r = p_caller_pool_thread;
	while (true) {
		Task *task_to_process = nullptr;
		bool slept = false;
		{
			MutexLock lock(pool_mutex);
			const bool was_signaled = r->signaled;
			r->signaled = false;

			if (_handle_runlevel(r, lock)) {
				return;
			}

			bool wait_over = false;
			if (p_group) {
				wait_over = p_group->is_completed.load(std::memory_order_acquire);
			} else if (p_task == _yield_marker()) {
				wait_over = r->yield_over;
				r->yield_over = false;
			} else {
				wait_over = p_task->is_completed;
			}

			const bool low_priority_current = r->current_task && r->current_task->is_low_priority;
			if (wait_over) {
				// This thread will not take the work it was woken for, so somebody else must.
				if (was_signaled) {
					const bool queued = task_queue.first() != nullptr;
					const bool promotable = low_priority_current && low_priority_queue.first() != nullptr;
					if (queued || promotable) {
						r->signaled = true;
						_notify_threads(r, queued ? 1 : 0, promotable ? 1 : 0);
					}
				}
				return;
			}

			if (p_group) {
				if (p_group->next_element.load(std::memory_order_relaxed) < p_group->element_count) {
					task_to_process = _take_group_task(p_group);
				}
			} else {
				if (low_priority_current && low_priority_queue.first() && _try_promote_low_priority_task()) {
					_notify_threads(r, 1, 0);
				}
				SelfList<Task> *first = task_queue.first();
				if (first) {
					task_queue.remove(first);
					task_to_process = first->self();
				}
			}

			if (!task_to_process) {
				r->awaited_task = p_task;
				r->awaited_group = p_group;
				// Unlocking never blocks, so the caller's locks go while the pool mutex is held; they
				// are taken back only after it is let go, keeping them ahead of it in lock order.
				_unlock_unlockable_mutexes();
				r->wake_condition.wait(lock);
				r->awaited_task = nullptr;
				r->awaited_group = nullptr;
				slept = true;
			}
		}
		if (slept) {
			_lock_unlockable_mutexes();
		}
		if (task_to_process) {
			_process_task(task_to_process);
		}
	}
}

void WorkerThreadPool::yield() {
	const int th_index = _caller_thread_index();
	ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");
	_wait_collaboratively(&threads[th_index], _yield_marker());
	// A long task that started before the languages were ready gets them at its next yield.
	bool enter_languages;
	{
		MutexLock lock(pool_mutex);
		enter_languages = runlevel == RUNLEVEL_RUNNING || runlevel == RUNLEVEL_DRAINING;
	}
	if (enter_languages) {
		ScriptServer::thread_enter();
	}
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	MutexLock lock(pool_mutex);
	Task **found = tasks.getptr(p_task_id);
	if (!found) {
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *found;
	if (task->running_thread_index == -1) {
		// Not started yet: its first yield returns at once. A finished task has nothing to end.
		if (!task->is_completed) {
			task->yield_over_requested = true;
		}
		return;
	}
	ThreadData &th = threads[task->running_thread_index];
	th.yield_over = true;
	th.signaled = true;
	th.wake_condition.notify_one();
}

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(const MutexLock<BinaryMutex> &p_lock) {
	for (uint32_t i = 0; i < MAX_UNLOCKABLE_LOCKS; i++) {
		UnlockableLock &slot = unlock_allowance_slots[i];
		if (slot.lock == &p_lock) {
			slot.nesting++;
			return i;
		}
		if (!slot.lock) {
			slot.lock = &p_lock;
			slot.nesting = 1;
			return i;
		}
	}
	ERR_FAIL_V_MSG(4294967295U, "No more unlockable lock slots available. Engine bug.");
}

void WorkerThreadPool::thread_exit_unlock_allowance_zone(uint32_t p_zone_id) {
	if (p_zone_id == INVALID_UNLOCKABLE_SLOT) {
		return;
	}
	ERR_FAIL_UNSIGNED_INDEX(p_zone_id, MAX_UNLOCKABLE_LOCKS);
	UnlockableLock &slot = unlock_allowance_slots[p_zone_id];
	ERR_FAIL_COND(slot.nesting == 0);
	slot.nesting--;
	if (slot.nesting == 0) {
		slot.lock = nullptr;
	}
}

void WorkerThreadPool::_unlock_unlockable_mutexes() {
	for (UnlockableLock &slot : unlock_allowance_slots) {
		if (slot.lock) {
			slot.lock->temp_unlock();
		}
	}
}

void WorkerThreadPool::_lock_unlockable_mutexes() {
	for (UnlockableLock &slot : unlock_allowance_slots) {
		if (slot.lock) {
			slot.lock->temp_relock();
		}
	}
}
