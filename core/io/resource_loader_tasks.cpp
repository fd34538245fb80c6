// Load tasks: every load of ResourceLoader runs as a task kept by local path, so that concurrent
// requests for one path share one load. A synchronous load runs its task on the calling thread; a
// script's threaded request runs it as a task of the worker pool, never inside the request, and
// collects it later. Records live on the heap and never move, since the pool and waiting threads
// hold their addresses. One lock (which a thread may take again while holding it) guards the tables
// and every record; it is never held across a loader call, a wait or a call out of this file.

#include "core/io/resource_loader.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::mutex load_mutex;
// How often this thread holds the load lock; the mutex is taken at the first hold and let go at the
// last.
thread_local uint32_t load_lock_count = 0;

// Tokens whose last holder was the run of their own task, which cannot wait for itself: they are
// destroyed later, outside the lock. Pool tasks of forgotten records wait here for their one wait.
Vector<ResourceLoader::LoadToken *> orphaned_tokens;
Vector<int64_t> pool_tasks_to_wait;

void load_sleep_briefly() {
	if (const OS *os = OS::get_singleton()) {
		os->delay_usec(1000);
	} else {
		std::this_thread::sleep_for(std::chrono::microseconds(1000));
	}
}

Ref<Resource> report_task_missing() {
	ERR_FAIL_V_MSG(Ref<Resource>(), "Bug in ResourceLoader logic, please report.");
}

void post_semaphore_at(int64_t p_address) {
	reinterpret_cast<Semaphore *>(uintptr_t(p_address))->post();
}

} // namespace

struct ResourceLoader::LoadLockHolder {
	bool held = false;

	void relock() {
		if (load_lock_count++ == 0) {
			load_mutex.lock();
		}
		held = true;
	}
	void unlock() {
		held = false;
		if (--load_lock_count == 0) {
			load_mutex.unlock();
		}
	}
	// Sleeps on p_condition until p_done; the mutex is let go meanwhile.
	template <typename Predicate>
	void wait(std::condition_variable &p_condition, Predicate p_done) {
		std::unique_lock<std::mutex> native(load_mutex, std::adopt_lock);
		p_condition.wait(native, p_done);
		native.release();
	}

	LoadLockHolder() { relock(); }
	~LoadLockHolder() {
		if (held) {
			unlock();
		}
	}
	LoadLockHolder(const LoadLockHolder &) = delete;
	LoadLockHolder &operator=(const LoadLockHolder &) = delete;
};

struct ResourceLoader::ChangedConnection {
	Resource *source = nullptr;
	ObjectID source_id;
	Callable callable;
	uint32_t flags = 0;
};

struct ResourceLoader::LoadTask {

	WorkerThreadPool::TaskID pool_task_id = 0;
	Thread::ID owner_thread_id = 0;
	// Whether pool_task_id is a task submitted for this load, which must then be waited for once.
	bool own_pool_task = false;
	bool pool_task_awaited = false;
	// Set while one thread waits for the pool task: the pool forgets a task once a wait for it
	// ends, so others sleep on the wake condition instead.
	bool pool_task_wait_claimed = false;
	std::condition_variable *wake_condition = nullptr;
	uint32_t waiter_count = 0;
	bool must_wait = true;
	LoadToken *token = nullptr;
	String local_path;
	String type_hint;
	// Written by the format loader on the loading thread while pollers read it.
	alignas(std::atomic_ref<float>::required_alignment) float progress = 0.0f;
	float reported_progress = 0.0f;
	uint64_t last_poll_frame = UINT64_MAX;
	ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	Error error = OK;
	Ref<Resource> resource;
	bool use_sub_threads = false;
	// Runs of this record in progress; the shut-down sweep waits for them before freeing it.
	uint32_t running_count = 0;
	HashSet<String> dependency_paths;
	Vector<ChangedConnection> changed_connections;

	float get_progress() const { return std::atomic_ref<float>(const_cast<float &>(progress)).load(std::memory_order_relaxed); }
	void set_progress(float p_progress) { std::atomic_ref<float>(progress).store(p_progress, std::memory_order_relaxed); }
};

thread_local ResourceLoader::LoadTask *ResourceLoader::current_load_task = nullptr;

// ---- Tokens. ----

int64_t ResourceLoader::_detach_token_locked(LoadToken *p_token) {
	LoadTask *task = nullptr;
	if (p_token->private_task) {
		task = p_token->private_task;
		p_token->private_task = nullptr;
	} else if (LoadTask **registered = thread_load_tasks.getptr(p_token->local_path)) {
		// A path detached earlier may have a new task of another token by now.
		if ((*registered)->token == p_token) {
			task = *registered;
			thread_load_tasks.erase(p_token->local_path);
		}
	}
	p_token->local_path = String();
	int64_t wait_id = 0;
	if (task) {
		if (task->own_pool_task && !task->pool_task_awaited && !task->pool_task_wait_claimed) {
			wait_id = task->pool_task_id;
		}
		// No thread sleeps on it: a sleeper holds the token.
		memdelete(task);
	}
	return wait_id;
}

void ResourceLoader::LoadToken::clear() {
	int64_t wait_id = 0;
	{
		LoadLockHolder lock;
		if (local_path.is_empty() && private_task == nullptr) {
			return;
		}
		wait_id = _detach_token_locked(this);
	}
	if (wait_id != 0) {
		_wait_for_pool_task(wait_id);
	}
}

ResourceLoader::LoadToken::~LoadToken() {
	clear();
}

void ResourceLoader::_release_run_reference(LoadToken *p_token) {
	if (p_token->unreference()) {
		LoadLockHolder lock;
		orphaned_tokens.push_back(p_token);
	}
}

void ResourceLoader::_destroy_orphaned_tokens() {
	Vector<LoadToken *> tokens;
	Vector<int64_t> waits;
	{
		LoadLockHolder lock;
		if (orphaned_tokens.is_empty() && pool_tasks_to_wait.is_empty()) {
			return;
		}
		tokens = orphaned_tokens;
		waits = pool_tasks_to_wait;
		orphaned_tokens.clear();
		pool_tasks_to_wait.clear();
	}
	for (LoadToken *token : tokens) {
		memdelete(token);
	}
	for (int64_t id : waits) {
		_wait_for_pool_task(id);
	}
}

Error ResourceLoader::_wait_for_pool_task(int64_t p_task_id) {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	ERR_FAIL_NULL_V(pool, ERR_UNAVAILABLE);
	// The pool may run other tasks on this thread meanwhile; they start with a clean load state.
	ThreadLoadState &state = thread_load_state;
	const int32_t nesting = state.load_nesting;
	Vector<String> paths = state.loading_paths;
	HashMap<int32_t, HashMap<String, Ref<Resource>>> overrides = std::move(state.outer_load_overrides);
	state.load_nesting = 0;
	state.loading_paths.clear();
	state.outer_load_overrides.clear();

	const Error err = pool->wait_for_task_completion(p_task_id);

	state.load_nesting = nesting;
	state.loading_paths = paths;
	state.outer_load_overrides = std::move(overrides);
	return err;
}

// ---- Starting and running tasks. ----

Ref<ResourceLoader::LoadToken> ResourceLoader::_load_start(const String &p_path, const String &p_type_hint, LoadThreadMode p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user) {
	_destroy_orphaned_tokens();

	const String local_path = _validate_local_path(p_path);
	if (local_path.is_empty()) {
		// An unknown id: the id registry has reported it.
		return Ref<LoadToken>();
	}
	const bool ignoring_cache = p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	ERR_FAIL_COND_V_MSG(p_thread_mode != LOAD_THREAD_CALLER && pool == nullptr, Ref<LoadToken>(), "A threaded load needs the worker thread pool.");
	// A pool without threads would run the task inside the submission, under the load lock and
	// before its id is known, so that a load waiting for itself could not be told apart: the task
	// runs on the calling thread instead, as the pool would.
	if (p_thread_mode != LOAD_THREAD_CALLER && pool->get_thread_count() == 0) {
		p_thread_mode = LOAD_THREAD_CALLER;
	}

	auto set_up_for_user = [&p_path](LoadToken *p_token) {
		p_token->request_path = p_path;
		p_token->reference();
		p_token->request_count = 1;
		user_load_tokens[p_path] = p_token;
	};

	Ref<LoadToken> token;
	LoadTask *task = nullptr;
	{
		LoadLockHolder lock;
		if (p_for_user) {
			if (LoadToken **existing = user_load_tokens.getptr(p_path)) {
				print_verbose("load_threaded_request(): Another threaded load for resource path '" + p_path + "' has been initiated. Not an error.");
				(*existing)->request_count++;
				return Ref<LoadToken>(*existing);
			}
		}

		if (!ignoring_cache) {
			if (LoadTask **registered = thread_load_tasks.getptr(local_path)) {
				LoadToken *joined_token = (*registered)->token;
				// A token whose count already reached zero can't be taken again.
				token = Ref<LoadToken>(joined_token);
				if (token.is_valid()) {
					if (p_for_user) {
						set_up_for_user(token.ptr());
					}
					return token;
				}
				// A finished task that nobody holds any more: forget it and load afresh. Its token
				// is on the orphan list already, or about to be.
				const int64_t wait_id = _detach_token_locked(joined_token);
				if (wait_id != 0) {
					pool_tasks_to_wait.push_back(wait_id);
				}
			}
		}

		token.instantiate();
		token->local_path = local_path;
		if (p_for_user) {
			set_up_for_user(token.ptr());
		}

		task = memnew(LoadTask);
		task->token = token.ptr();
		task->local_path = local_path;
		task->type_hint = p_type_hint;
		task->cache_mode = p_cache_mode;
		task->use_sub_threads = p_thread_mode == LOAD_THREAD_POOL_SUBTASKS;

		if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
			// The load lock may be held while the cache lock is taken, never the reverse.
			Ref<Resource> cached = ResourceCache::get_ref(local_path);
			if (cached.is_valid()) {
				task->resource = cached;
				task->status = THREAD_LOAD_LOADED;
				task->set_progress(1.0f);
				thread_load_tasks[local_path] = task;
				return token;
			}
		}

		if (ignoring_cache && thread_load_tasks.has(local_path)) {
			token->private_task = task;
		} else {
			thread_load_tasks[local_path] = task;
		}

		// The run holds the token until its end.
		token->reference();

		if (p_thread_mode != LOAD_THREAD_CALLER) {
			task->own_pool_task = true;
			// Posted at normal priority: low-priority work is held to a share of the threads, and a
			// load that waits for another would keep that share to itself.
			task->pool_task_id = pool->add_native_task(&ResourceLoader::_run_load_task_in_pool, task, true);
			return token;
		}
		const WorkerThreadPool::TaskID caller_task = WorkerThreadPool::get_caller_task_id();
		if (caller_task != WorkerThreadPool::INVALID_TASK_ID) {
			task->pool_task_id = caller_task;
		} else {
			task->owner_thread_id = Thread::get_caller_id();
		}
	}
	_run_load_task(task);
	return token;
}

void ResourceLoader::_run_load_task_in_pool(void *p_task) {
	_run_load_task(static_cast<LoadTask *>(p_task));
}

void ResourceLoader::_run_load_task(LoadTask *p_task) {
	LoadToken *token = p_task->token;
	{
		LoadLockHolder lock;
		if (cleaning_tasks) {
			p_task->status = THREAD_LOAD_FAILED;
			lock.unlock();
			_release_run_reference(token);
			return;
		}
		if (p_task->status != THREAD_LOAD_IN_PROGRESS) {
			// A waiter that the pool refused to let wait has loaded it on its own thread already.
			lock.unlock();
			_release_run_reference(token);
			return;
		}
		p_task->running_count++;
	}

	LoadTask *saved_task = current_load_task;
	current_load_task = p_task;
	ThreadLoadState &state = thread_load_state;
	CallQueue *own_queue = nullptr;
	if (state.load_nesting == 0 && !Thread::is_main_thread()) {
		// Deferred calls made while loading run here, before the result is published.
		if (MessageQueue::get_singleton() == MessageQueue::get_main_singleton()) {
			own_queue = memnew(CallQueue(nullptr, 8192));
			MessageQueue::set_thread_singleton_override(own_queue);
		}
		set_current_thread_safe_for_nodes(true);
	}

	bool translation_remapped = false;
	const String local_path = p_task->local_path;
	const String path = _path_remap(local_path, &translation_remapped);
	Error err = OK;
	Ref<Resource> res = _load(path, path != local_path ? local_path : String(), p_task->type_hint, p_task->cache_mode, &err, p_task->use_sub_threads, &p_task->progress);

	if (MessageQueue::get_singleton() != MessageQueue::get_main_singleton()) {
		MessageQueue::get_singleton()->flush();
	}

	const bool ignoring_cache = p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
	// The result is adopted before it is published, so every thread that joins sees the object that
	// the cache holds.
	if (res.is_valid()) {
		res = _adopt_result(res, local_path, p_task->cache_mode, translation_remapped);
	}

	{
		LoadLockHolder lock;
		if (res.is_null() && !ignoring_cache) {
			Ref<Resource> cached = ResourceCache::get_ref(local_path);
			if (cached.is_valid()) {
				res = cached;
				err = OK;
			}
		}
		p_task->resource = res;
		p_task->set_progress(1.0f);
		p_task->error = err;
		p_task->status = err == OK ? THREAD_LOAD_LOADED : THREAD_LOAD_FAILED;
		if (p_task->wake_condition && p_task->must_wait) {
			p_task->wake_condition->notify_all();
		}
		p_task->must_wait = false;
		p_task->running_count--;
	}
	res.unref();
	_release_run_reference(token);

	if (own_queue && state.load_nesting == 0) {
		MessageQueue::set_thread_singleton_override(nullptr);
		memdelete(own_queue);
	}
	current_load_task = saved_task;
}

Ref<Resource> ResourceLoader::_adopt_result(const Ref<Resource> &p_resource, const String &p_local_path, ResourceFormatLoader::CacheMode p_cache_mode, bool p_translation_remapped) {
	Ref<Resource> result = p_resource;
	if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP) {
		p_resource->set_path_cache(p_local_path);
	} else {
		Ref<Resource> cached;
		{
			MutexLock lock(ResourceCache::lock);
			cached = ResourceCache::get_ref(p_local_path);
			if (cached.is_null()) {
				p_resource->set_path(p_local_path);
			}
		}
		if (cached.is_valid() && cached != p_resource) {
			if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE || p_cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP) {
				cached->copy_from(p_resource);
			}
			result = cached;
		}
	}
	if (p_translation_remapped) {
		result->set_as_translation_remapped(true);
	}
	return result;
}

// ---- Completion. ----

ResourceLoader::LoadTask *ResourceLoader::_find_task_of(const LoadToken &p_token) {
	if (p_token.private_task) {
		return p_token.private_task;
	}
	LoadTask **registered = thread_load_tasks.getptr(p_token.local_path);
	return registered ? *registered : nullptr;
}

Ref<Resource> ResourceLoader::_load_complete(LoadToken &p_token, Error *r_error) {
	LoadLockHolder lock;
	return _load_complete_inner(p_token, r_error, lock);
}

Ref<Resource> ResourceLoader::_load_complete_inner(LoadToken &p_token, Error *r_error, LoadLockHolder &p_lock) {
	if (r_error) {
		*r_error = OK;
	}
	LoadTask *task = _find_task_of(p_token);
	if (task == nullptr) {
		if (r_error) {
			*r_error = ERR_BUG;
		}
		// Reported without the lock: a report runs handlers.
		p_lock.unlock();
		report_task_missing();
		p_lock.relock();
		return Ref<Resource>();
	}
	const bool is_private = p_token.private_task != nullptr;

	if (task->status == THREAD_LOAD_IN_PROGRESS) {
		const WorkerThreadPool::TaskID caller_task = WorkerThreadPool::get_caller_task_id();
		const bool waits_for_itself = (task->pool_task_id != 0 && task->pool_task_id == caller_task) || (task->owner_thread_id != 0 && task->owner_thread_id == Thread::get_caller_id());
		if (waits_for_itself) {
			// A cyclic load: the task would wait for itself.
			if (r_error) {
				*r_error = ERR_BUSY;
			}
			return Ref<Resource>();
		}
		if (task->own_pool_task && !task->pool_task_awaited && !task->pool_task_wait_claimed) {
			task->pool_task_wait_claimed = true;
			const WorkerThreadPool::TaskID pool_task_id = task->pool_task_id;
			p_lock.unlock();
			const Error wait_err = _wait_for_pool_task(pool_task_id);
			if (wait_err == ERR_BUSY) {
				// The pool lets a task wait only for newer ones; an older one may be below on this
				// very stack. Loading it here breaks the cycle.
				task->token->reference();
				_run_load_task(task);
			}
			p_lock.relock();
			task->pool_task_wait_claimed = false;
			// After a refusal the pool still keeps the task for a wait of its own.
			task->pool_task_awaited = wait_err != ERR_BUSY;
		}
		if (task->status == THREAD_LOAD_IN_PROGRESS && task->must_wait) {
			if (task->wake_condition == nullptr) {
				task->wake_condition = memnew(std::condition_variable);
			}
			task->waiter_count++;
			p_lock.wait(*task->wake_condition, [task] { return !task->must_wait; });
			task->waiter_count--;
			if (task->waiter_count == 0) {
				memdelete(task->wake_condition);
				task->wake_condition = nullptr;
			}
		}
	}

	if (cleaning_tasks && !is_private) {
		task->resource = Ref<Resource>();
		task->error = FAILED;
	}

	Ref<Resource> res = task->resource;
	const Error err = task->error;
	Vector<ChangedConnection> connections;
	if (res.is_valid()) {
		connections = task->changed_connections;
	}
	p_lock.unlock();
	if (r_error) {
		*r_error = err;
	}
	if (!connections.is_empty()) {
		_hand_over_changed_connections(connections);
	}
	p_lock.relock();
	return res;
}

// ---- Threaded requests from scripts. ----

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, ResourceFormatLoader::CacheMode p_cache_mode) {
	const Ref<LoadToken> token = _load_start(p_path, p_type_hint, p_use_sub_threads ? LOAD_THREAD_POOL_SUBTASKS : LOAD_THREAD_POOL_SINGLE, p_cache_mode, true);
	return token.is_valid() ? OK : FAILED;
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, float *r_progress) {
	bool ensure_progress = false;
	ThreadLoadStatus status;
	{
		LoadLockHolder lock;
		LoadToken **found = user_load_tokens.getptr(p_path);
		if (found == nullptr) {
			print_verbose("load_threaded_get_status(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
			return THREAD_LOAD_INVALID_RESOURCE;
		}
		const LoadToken *token = *found;
		LoadTask *task = _find_task_of(*token);
		if (task == nullptr) {
			lock.unlock();
			ERR_FAIL_V_MSG(THREAD_LOAD_INVALID_RESOURCE, "Bug in ResourceLoader logic, please report.");
		}
		status = task->status;
		if (r_progress) {
			if (token->private_task) {
				*r_progress = task->get_progress();
			} else {
				HashSet<String> visiting;
				*r_progress = _dependency_get_progress(token->local_path, visiting);
			}
		}
		// Polled twice within one frame, the main thread lets the renderer move on.
		if (Thread::is_main_thread() && status == THREAD_LOAD_IN_PROGRESS && Engine::get_singleton()) {
			const uint64_t frame = Engine::get_singleton()->get_process_frames();
			if (frame == task->last_poll_frame) {
				ensure_progress = true;
			} else {
				task->last_poll_frame = frame;
			}
		}
	}
	if (ensure_progress) {
		_ensure_load_progress();
	}
	return status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	// Held outside the lock, so that the token is let go, and maybe destroyed, without it.
	Ref<LoadToken> token;
	Ref<Resource> res;
	{
		LoadLockHolder lock;
		LoadToken **found = user_load_tokens.getptr(p_path);
		if (found == nullptr) {
			print_verbose("load_threaded_get(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
			if (r_error) {
				*r_error = ERR_INVALID_PARAMETER;
			}
			return Ref<Resource>();
		}
		token = Ref<LoadToken>(*found);

		if (Thread::is_main_thread()) {
			for (LoadTask *task = _find_task_of(*token.ptr()); task && task->status == THREAD_LOAD_IN_PROGRESS; task = _find_task_of(*token.ptr())) {
				lock.unlock();
				const bool synced = _ensure_load_progress();
				if (synced) {
					load_sleep_briefly();
				}
				lock.relock();
				if (!synced) {
					break;
				}
			}
		}

		res = _load_complete_inner(*token.ptr(), r_error, lock);

		token->request_count--;
		if (token->request_count == 0) {
			token->request_path = String();
			user_load_tokens.erase(p_path);
			// The local holder keeps the count above zero.
			token->unreference();
		}
	}
	return res;
}

bool ResourceLoader::_ensure_load_progress() {
	const OS *os = OS::get_singleton();
	if ((os && os->is_separate_thread_rendering_enabled()) || rendering_sync_func == nullptr) {
		return false;
	}
	rendering_sync_func();
	return true;
}

float ResourceLoader::_dependency_get_progress(const String &p_path) {
	LoadLockHolder lock;
	HashSet<String> visiting;
	return _dependency_get_progress(p_path, visiting);
}

float ResourceLoader::_dependency_get_progress(const String &p_path, HashSet<String> &r_visiting) {
	LoadTask **registered = thread_load_tasks.getptr(p_path);
	if (registered == nullptr) {
		// A task that is gone counts as done.
		return 1.0f;
	}
	LoadTask *task = *registered;
	float progress = task->get_progress();
	// Loads that depend on each other count each other once, by their own progress.
	if (!task->dependency_paths.is_empty() && !r_visiting.has(p_path)) {
		r_visiting.insert(p_path);
		float dependencies = 0.0f;
		for (const String &dependency : task->dependency_paths) {
			dependencies += _dependency_get_progress(dependency, r_visiting);
		}
		r_visiting.erase(p_path);
		progress = dependencies / float(task->dependency_paths.size()) * 0.5f + progress * 0.5f;
	}
	task->reported_progress = MAX(task->reported_progress, progress);
	return task->reported_progress;
}

void ResourceLoader::_note_dependency_of_current_task(const String &p_current_path, const String &p_dependency) {
	LoadLockHolder lock;
	LoadTask **registered = thread_load_tasks.getptr(p_current_path);
	if (registered && p_dependency != p_current_path) {
		(*registered)->dependency_paths.insert(p_dependency);
	}
}

bool ResourceLoader::is_cleaning_tasks() {
	LoadLockHolder lock;
	return cleaning_tasks;
}

void ResourceLoader::clear_thread_load_tasks() {
	{
		LoadLockHolder lock;
		cleaning_tasks = true;
		while (!thread_load_tasks.is_empty()) {
			bool any_running = false;
			for (KeyValue<String, LoadTask *> &E : thread_load_tasks) {
				LoadTask *task = E.value;
				// Woken sleepers still read the record when they get the lock back.
				if (task->status == THREAD_LOAD_IN_PROGRESS || task->running_count > 0 || task->waiter_count > 0 || task->pool_task_wait_claimed) {
					any_running = true;
					if (task->wake_condition && task->must_wait) {
						task->wake_condition->notify_all();
					}
					task->must_wait = false;
				}
			}
			if (!any_running) {
				break;
			}
			lock.unlock();
			load_sleep_briefly();
			lock.relock();
		}

		for (KeyValue<String, LoadToken *> &E : user_load_tokens) {
			LoadToken *token = E.value;
			token->request_path = String();
			token->request_count = 0;
			if (token->unreference()) {
				orphaned_tokens.push_back(token);
			}
		}
		user_load_tokens.clear();

		for (KeyValue<String, LoadTask *> &E : thread_load_tasks) {
			LoadTask *task = E.value;
			if (task->own_pool_task && !task->pool_task_awaited && !task->pool_task_wait_claimed) {
				pool_tasks_to_wait.push_back(task->pool_task_id);
			}
			// Its token, if still held, finds no record and forgets nothing.
			task->token->local_path = String();
			memdelete(task);
		}
		thread_load_tasks.clear();
		cleaning_tasks = false;
	}
	_destroy_orphaned_tokens();
}

// ---- "changed" connections made while loading on other threads. ----

void ResourceLoader::resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags) {
	{
		LoadLockHolder lock;
		if (LoadTask *task = current_load_task) {
			for (const ChangedConnection &connection : task->changed_connections) {
				if (connection.source == p_source && connection.callable == p_callable) {
					return;
				}
			}
			task->changed_connections.push_back({ p_source, p_source->get_instance_id(), p_callable, p_flags });
			return;
		}
	}
	// A dispatch called outside any task has nowhere to keep it.
	static const StringName changed("changed", true);
	if (!p_source->is_connected(changed, p_callable) || (p_flags & Object::CONNECT_REFERENCE_COUNTED)) {
		p_source->connect(changed, p_callable, p_flags);
	}
}

void ResourceLoader::resource_changed_disconnect(Resource *p_source, const Callable &p_callable) {
	LoadLockHolder lock;
	LoadTask *task = current_load_task;
	if (task == nullptr) {
		return;
	}
	Vector<ChangedConnection> &connections = task->changed_connections;
	for (int i = 0; i < connections.size(); i++) {
		if (connections[i].source == p_source && connections[i].callable == p_callable) {
			connections.set(i, connections[connections.size() - 1]);
			connections.resize(connections.size() - 1);
			return;
		}
	}
}

void ResourceLoader::resource_changed_emit(Resource *p_source) {
	Vector<Callable> callables;
	{
		LoadLockHolder lock;
		LoadTask *task = current_load_task;
		if (task == nullptr) {
			return;
		}
		for (const ChangedConnection &connection : task->changed_connections) {
			if (connection.source == p_source) {
				callables.push_back(connection.callable);
			}
		}
	}
	// Called without the lock: a callable may load or connect in turn.
	for (const Callable &callable : callables) {
		Variant ret;
		Callable::CallError error;
		callable.callp(nullptr, 0, ret, error);
	}
}

void ResourceLoader::_hand_over_changed_connections(const Vector<ChangedConnection> &p_connections) {
	if (current_load_task) {
		// The enclosing load hands them on when it completes in turn.
		LoadLockHolder lock;
		current_load_task->changed_connections.append_array(p_connections);
		return;
	}
	CallQueue *main_queue = MessageQueue::get_main_singleton();
	const bool connect_here = Thread::is_main_thread() || main_queue == nullptr;
	bool pushed = false;
	for (const ChangedConnection &connection : p_connections) {
		if (!connection.callable.is_valid() || ObjectDB::get_instance(connection.source_id) == nullptr) {
			continue;
		}
		if (connect_here) {
			connection.source->connect_changed(connection.callable, connection.flags);
		} else {
			main_queue->push_callable(callable_mp(connection.source, &Resource::connect_changed).bind(connection.callable, connection.flags));
			pushed = true;
		}
	}
	if (pushed) {
		// The connections must exist when the result is handed back.
		Semaphore done;
		main_queue->push_callable(callable_mp_static(&post_semaphore_at).bind(int64_t(uintptr_t(&done))));
		done.wait();
	}
}
