#pragma once

// `WorkerThreadPool`: the engine's one pool of worker threads.
//
// Any thread, a pool thread included, hands the pool tasks (a native function, a typed callback
// record, or a callable) and group tasks (one callback per element index, spread over several tasks that draw the
// indices from a shared counter), and later asks whether they are done or waits for them. Every
// task and every group must be waited for exactly once; that releases its record.
//
// Work is posted as high or low priority. Low-priority work may occupy only a limited number of
// threads at once; what exceeds the limit waits in its own queue until a slot frees up. A pool
// thread that waits for a task does not sleep while there is queued work: it runs that work
// meanwhile, so one thread may run several tasks nested on its stack. A long-running task can
// yield the same way until somebody declares its yield over; the server threads are such tasks.
//
// One mutex guards all of the pool's state. Locks that a caller holds in an unlock allowance zone
// come before it and are let go while the caller sleeps inside the pool; each task's and group's
// semaphore comes after it. With no threads (before `init`, or with a count of 0) every task runs
// on the submitting thread, inside its submission. Shut-down goes in stages: the threads drain the
// queues, leave the script languages, then end.
//
// The split: worker_thread_pool.cpp holds set-up, submission, the thread loop, running a task and
// shut-down; worker_thread_pool_wait.cpp holds group tasks, every kind of waiting and the unlock
// allowance zones.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/self_list.h"

#include <atomic>

class WorkerThreadPool : public Object {
	OVCLASS(WorkerThreadPool, Object);

public:
	typedef int64_t TaskID;
	typedef int64_t GroupID;

	enum : TaskID {
		INVALID_TASK_ID = -1
	};

	enum Runlevel {
		RUNLEVEL_RUNNING,
		RUNLEVEL_DRAINING,
		RUNLEVEL_LEAVING_LANGUAGES,
		RUNLEVEL_STOPPING,
	};

	// A typed callback record, made by the member submission functions and owned by its task (or
	// shared by all tasks of one group).
	struct BaseTemplateUserdata {
		virtual void run_once() {}
		virtual void run_for_element(uint32_t p_index) {}
		virtual ~BaseTemplateUserdata() {}
	};

	// A member function called once on an instance with a user value.
	template <typename C, typename M, typename U>
	struct TaskUserData : public BaseTemplateUserdata {
		C *instance = nullptr;
		M method;
		U userdata;
		TaskUserData(C *p_instance, M p_method, U p_userdata) :
		        instance(p_instance), method(p_method), userdata(p_userdata) {}
		void run_once() override { (instance->*method)(userdata); }
	};

	// A member function called once per element index, with the same user value every time.
	template <typename C, typename M, typename U>
	struct GroupUserData : public BaseTemplateUserdata {
		C *instance = nullptr;
		M method;
		U userdata;
		GroupUserData(C *p_instance, M p_method, U p_userdata) :
		        instance(p_instance), method(p_method), userdata(p_userdata) {}
		void run_for_element(uint32_t p_index) override { (instance->*method)(p_index, userdata); }
	};

	// The number of unique locks one thread can hold in allowance zones at once.
	static constexpr uint32_t MAX_UNLOCKABLE_LOCKS = 2;
	static constexpr uint32_t INVALID_UNLOCKABLE_SLOT = 4294967295U;

private:
	struct Group;

	struct Task {
		TaskID id = INVALID_TASK_ID;
		// What a script task calls; empty for native and typed tasks.
		Callable callable;
		void (*native_function)(void *) = nullptr;
		void (*native_group_function)(void *, uint32_t) = nullptr;
		void *native_user_data = nullptr;
		String description;
		Semaphore done_semaphore;
		bool is_completed : 1 = false;
		bool yield_over_requested : 1 = false;
		Group *group = nullptr;
		SelfList<Task> queue_link;
		uint32_t pool_waiters = 0;
		uint32_t user_waiters = 0;
		bool is_low_priority = false;
		BaseTemplateUserdata *template_user_data = nullptr;
		int32_t running_thread_index = -1;

		Task() :
		        queue_link(this) {}
	};

	struct Group {
		GroupID id = INVALID_TASK_ID;
		std::atomic<uint32_t> next_element { 0 };
		std::atomic<uint32_t> finished_elements { 0 };
		uint32_t element_count = 0;
		Semaphore done_semaphore;
		std::atomic<bool> is_completed { false };
		std::atomic<uint32_t> finished_users { 0 };
		uint32_t task_count = 0;
		// Set under the pool mutex by the one waiter, so that a second one is refused instead of
		// sleeping on a semaphore that is posted only once.
		bool waiter_registered = false;
	};

	struct ThreadData {
		uint32_t index = 0;
		// The thread's own pool, which need not be the singleton while another pool is alive.
		WorkerThreadPool *pool = nullptr;
		Thread thread;
		bool signaled : 1 = false;
		bool yield_over : 1 = false;
		bool drained : 1 = false;
		bool left_languages : 1 = false;
		Task *current_task = nullptr;
		// A task, the yield marker, or null.
		Task *awaited_task = nullptr;
		// The group a pool thread waits for; it then runs only that group's queued tasks.
		Group *awaited_group = nullptr;
		ConditionVariable wake_condition;
	};

	struct UnlockableLock {
		const MutexLock<BinaryMutex> *lock = nullptr;
		uint32_t nesting = 0;
	};

	static inline WorkerThreadPool *singleton = nullptr;
	static thread_local UnlockableLock unlock_allowance_slots[MAX_UNLOCKABLE_LOCKS];

	PagedAllocator<Task, false, 1024> task_allocator;
	PagedAllocator<Group, false, 256> group_allocator;
	SelfList<Task>::List low_priority_queue;
	SelfList<Task>::List task_queue;
	BinaryMutex pool_mutex;
	LocalVector<ThreadData> threads;
	Runlevel runlevel = RUNLEVEL_RUNNING;
	uint32_t runlevel_acknowledgements = 0;
	ConditionVariable control_condition;
	HashMap<Thread::ID, int32_t> thread_indices;
	// The map keeps its entries in pages of its own, so adding an id allocates only now and then.
	HashMap<int64_t, Task *> tasks;
	HashMap<int64_t, Group *> groups;
	uint32_t max_low_priority_threads = 0;
	uint32_t low_priority_threads_in_use = 0;
	uint32_t next_notify_index = 0;
	uint64_t next_id = 1;

	// Never the address of a task: what a yielding thread "awaits".
	static Task *_yield_marker() { return reinterpret_cast<Task *>(uintptr_t(1)); }

	int32_t _caller_thread_index() const;
	void _free_task(Task *p_task);
	void _free_group(Group *p_group);

	// The common submission paths. A task runs the first of native function, typed record and callable
	// that is set.
	TaskID _add_task(const Callable &p_callable, void (*p_function)(void *), void *p_user_data, BaseTemplateUserdata *p_template_user_data, bool p_high_priority, const String &p_description);
	GroupID _add_group_task(const Callable &p_callable, void (*p_function)(void *, uint32_t), void *p_user_data, BaseTemplateUserdata *p_template_user_data, int p_elements, int p_tasks, bool p_high_priority, const String &p_description);

	void _post_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, MutexLock<BinaryMutex> &p_lock);
	bool _try_promote_low_priority_task();
	void _notify_threads(const ThreadData *p_current, uint32_t p_process_count, uint32_t p_promote_count);
	void _process_task(Task *p_task);
	bool _run_group_elements(Task *p_task);
	void _finish_group_user(Group *p_group, uint32_t p_task_count);
	Task *_take_group_task(Group *p_group);
	static void _thread_function(void *p_thread_data);

	void _wait_collaboratively(ThreadData *p_caller_pool_thread, Task *p_task, Group *p_group = nullptr);

	void _switch_runlevel(Runlevel p_runlevel);
	bool _handle_runlevel(ThreadData *p_thread_data, MutexLock<BinaryMutex> &p_lock);

	static void _unlock_unlockable_mutexes();
	static void _lock_unlockable_mutexes();

protected:
	// What scripts see: single and group tasks of callables, their queries and waits.
	static void _bind_methods();

public:
	_FORCE_INLINE_ static WorkerThreadPool *get_singleton() { return singleton; }

	void init(int p_thread_count, float p_low_priority_ratio);
	void exit_languages_threads();
	void finish();

	TaskID add_native_task(void (*p_function)(void *), void *p_user_data, bool p_high_priority = false, const String &p_description = String());

	template <typename C, typename M, typename U>
	TaskID add_member_task(C *p_instance, M p_method, U p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		TaskUserData<C, M, U> *record = memnew((TaskUserData<C, M, U>)(p_instance, p_method, p_userdata));
		return _add_task(Callable(), nullptr, nullptr, record, p_high_priority, p_description);
	}

	// A task that calls p_action with no arguments; its result and any call error are discarded.
	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String());

	bool is_task_completed(TaskID p_task_id) const;
	Error wait_for_task_completion(TaskID p_task_id);

	void yield();
	void notify_yield_over(TaskID p_task_id);

	GroupID add_native_group_task(void (*p_function)(void *, uint32_t), void *p_user_data, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String());

	template <typename C, typename M, typename U>
	GroupID add_member_group_task(C *p_instance, M p_method, U p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		GroupUserData<C, M, U> *record = memnew((GroupUserData<C, M, U>)(p_instance, p_method, p_userdata));
		return _add_group_task(Callable(), nullptr, nullptr, record, p_elements, p_tasks, p_high_priority, p_description);
	}

	// A group that calls p_action once per element with the element index as an int.
	GroupID add_group_task(const Callable &p_action, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String());

	bool is_group_task_completed(GroupID p_group_id) const;
	uint32_t get_group_processed_element_count(GroupID p_group_id) const;
	void wait_for_group_task_completion(GroupID p_group_id);

	_FORCE_INLINE_ int get_thread_count() const { return (int)threads.size(); }
	_FORCE_INLINE_ uint32_t get_max_low_priority_threads() const { return max_low_priority_threads; }

	static int get_thread_index();
	static TaskID get_caller_task_id();

	static uint32_t _thread_enter_unlock_allowance_zone(const MutexLock<BinaryMutex> &p_lock);
	static void thread_exit_unlock_allowance_zone(uint32_t p_zone_id);

	WorkerThreadPool();
	~WorkerThreadPool();
};
