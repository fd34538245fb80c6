#pragma once

// `CommandQueueMT`: the queue through which any thread hands member calls to a server that runs on
// a thread of its own.
//
// Each call becomes a command record appended to one byte buffer: an unsigned 64-bit size word,
// then the command object built in place, holding the target, the member function and copies of
// the arguments. Records are addressed by byte offset, never by pointer, since the buffer can grow
// and move whenever another thread pushes. The buffer is moved bytewise when it grows, so argument
// types must be relocatable that way, as every engine value type is.
//
// The pump thread (a pool task that yields until a push wakes it) runs the commands with
// `flush_pending`. The flush holds the queue's mutex for the whole run, giving it up only while a
// command waits inside the worker pool (through an unlock allowance zone) and while it wakes the
// callers that wait for their commands. A pusher that needs its command to have run holds a ticket
// and sleeps on the sync condition until the count of completed synchronous commands reaches it.

#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

class CommandQueueMT {
	struct CommandBase {
		bool sync = false;
		virtual void call() = 0;
		virtual ~CommandBase() = default;

		explicit CommandBase(bool p_sync) :
		        sync(p_sync) {}
		CommandBase(const CommandBase &) = delete;
		CommandBase &operator=(const CommandBase &) = delete;
	};

	// The parameter list of a member function, const or not.
	template <typename M>
	struct MethodTraits;
	template <typename C, typename R, typename... P>
	struct MethodTraits<R (C::*)(P...)> {
		template <template <typename, typename, typename, typename...> typename Record, typename T, typename Extra>
		using Bind = Record<T, R (C::*)(P...), Extra, P...>;
	};
	template <typename C, typename R, typename... P>
	struct MethodTraits<R (C::*)(P...) const> {
		template <template <typename, typename, typename, typename...> typename Record, typename T, typename Extra>
		using Bind = Record<T, R (C::*)(P...) const, Extra, P...>;
	};

	// Arguments are stored without references or const. A parameter taken by value receives the
	// stored copy moved out; one taken by reference receives a reference to it.
	template <typename T, typename M, typename Sync, typename... P>
	struct Command : public CommandBase {
		T *instance;
		M method;
		std::tuple<std::remove_cvref_t<P>...> args;

		template <typename... Args>
		Command(T *p_instance, M p_method, Args &&...p_args) :
		        CommandBase(Sync::value), instance(p_instance), method(p_method), args(std::forward<Args>(p_args)...) {}

		void call() override { _call(std::index_sequence_for<P...>()); }

		template <size_t... I>
		void _call(std::index_sequence<I...>) {
			(instance->*method)(std::forward<P>(std::get<I>(args))...);
		}
	};

	// A call whose result the caller waits for; the result may be of a wider type than the method's.
	template <typename T, typename M, typename R, typename... P>
	struct CommandRet : public CommandBase {
		T *instance;
		M method;
		R *ret;
		std::tuple<std::remove_cvref_t<P>...> args;

		template <typename... Args>
		CommandRet(T *p_instance, M p_method, R *r_ret, Args &&...p_args) :
		        CommandBase(true), instance(p_instance), method(p_method), ret(r_ret), args(std::forward<Args>(p_args)...) {}

		void call() override { _call(std::index_sequence_for<P...>()); }

		template <size_t... I>
		void _call(std::index_sequence<I...>) {
			*ret = (instance->*method)(std::forward<P>(std::get<I>(args))...);
		}
	};

	static constexpr uint32_t DEFAULT_COMMAND_MEM_SIZE = 65536;

	BinaryMutex mutex;
	LocalVector<uint8_t> command_mem;
	ConditionVariable sync_condition;
	uint32_t syncs_done = 0;
	uint32_t syncs_issued = 0;
	uint32_t sync_waiters = 0;
	int64_t pump_task = -1;
	// Tested without the lock by the flushing thread itself when a command calls back into the
	// queue, and by other threads; hence atomic.
	std::atomic<uint64_t> flush_position { 0 };
	std::atomic<bool> has_pending { false };

	// Appends one record; the mutex is held. Growth is computed in the buffer's 32-bit count, and the
	// indexing below is what stops the process should that count ever wrap.
	template <typename CMD, typename... Args>
	void _create_command(Args &&...p_args) {
		static_assert(alignof(CMD) <= sizeof(uint64_t), "Command records are 8-byte aligned");
		constexpr uint32_t command_size = (sizeof(CMD) + 7) & ~uint32_t(7);
		const uint32_t offset = command_mem.size();
		command_mem.resize(offset + command_size + (uint32_t)sizeof(uint64_t));
		*reinterpret_cast<uint64_t *>(&command_mem[offset]) = command_size;
		new (&command_mem[offset + (uint32_t)sizeof(uint64_t)]) CMD(std::forward<Args>(p_args)...);
	}

	void _prepare_push();
	void _wait_for_sync(MutexLock<BinaryMutex> &p_lock);

	template <typename CMD, typename... Args>
	void _push_and_wait(Args &&...p_args) {
		MutexLock lock(mutex);
		_create_command<CMD>(std::forward<Args>(p_args)...);
		_prepare_push();
		_wait_for_sync(lock);
	}
	void _flush(MutexLock<BinaryMutex> &p_lock);
	_FORCE_INLINE_ CommandBase *_command_at(uint64_t p_position) { return reinterpret_cast<CommandBase *>(&command_mem[(uint32_t)p_position]); }

public:
	// Queues the call and returns at once; the caller may drop its own arguments right away.
	template <typename T, typename M, typename... Args>
	void push(T *p_instance, M p_method, Args &&...p_args) {
		using CMD = typename MethodTraits<M>::template Bind<Command, T, std::false_type>;
		MutexLock lock(mutex);
		_create_command<CMD>(p_instance, p_method, std::forward<Args>(p_args)...);
		_prepare_push();
	}

	// Queues the call and returns once the pump thread has run it. Never call it on the thread that
	// flushes this queue: nothing would run the command.
	template <typename T, typename M, typename... Args>
	void push_and_sync(T *p_instance, M p_method, Args &&...p_args) {
		using CMD = typename MethodTraits<M>::template Bind<Command, T, std::true_type>;
		_push_and_wait<CMD>(p_instance, p_method, std::forward<Args>(p_args)...);
	}

	// As `push_and_sync`; on return *r_ret holds the method's result.
	template <typename T, typename M, typename R, typename... Args>
	void push_and_ret(T *p_instance, M p_method, R *r_ret, Args &&...p_args) {
		using CMD = typename MethodTraits<M>::template Bind<CommandRet, T, R>;
		_push_and_wait<CMD>(p_instance, p_method, r_ret, std::forward<Args>(p_args)...);
	}

	// Runs every queued command on the calling thread, oldest first, then empties the queue (its
	// storage is kept). Returns at once when a flush of this queue is already under way, so a command
	// that calls back into the queue's owner never re-enters it.
	void flush_pending();
	_FORCE_INLINE_ void flush_if_pending() {
		if (unlikely(has_pending.load(std::memory_order_acquire))) {
			flush_pending();
		}
	}

	// The pool task that every later push wakes with `WorkerThreadPool::notify_yield_over`.
	void set_pump_task(int64_t p_task_id);

	// Queued with `push_and_sync` to wait until everything queued before it has run.
	void _no_op() {}

	CommandQueueMT();
	// Commands still queued are not run, but their argument copies are released.
	~CommandQueueMT();
};
