#include "core/templates/command_queue_mt.h"

#include "core/object/worker_thread_pool.h"

void CommandQueueMT::_prepare_push() {
	has_pending.store(true);
	if (pump_task != -1 && WorkerThreadPool::get_singleton()) {
		WorkerThreadPool::get_singleton()->notify_yield_over(pump_task);
	}
}

void CommandQueueMT::_wait_for_sync(MutexLock<BinaryMutex> &p_lock) {
	sync_waiters++;
	const uint32_t ticket = ++syncs_issued;
	// The command cannot have run yet: the lock has been held since it was appended.
	do {
		sync_condition.wait(p_lock);
	} while (syncs_done < ticket);
	sync_waiters--;
	if (sync_waiters == 0 && syncs_done == syncs_issued) {
		syncs_done = 0;
		syncs_issued = 0;
	}
}

void CommandQueueMT::flush_pending() {
	if (flush_position.load(std::memory_order_relaxed) != 0) {
		return;
	}
	MutexLock lock(mutex);
	// Another thread's flush may have started while this one waited for the lock, and let it go
	// while one of its commands waits inside the pool; two flushes must never run the same commands.
	if (flush_position.load(std::memory_order_relaxed) != 0) {
		return;
	}
	_flush(lock);
}

void CommandQueueMT::_flush(MutexLock<BinaryMutex> &p_lock) {
	uint64_t position = 0;
	while (position < command_mem.size()) {
		const uint64_t size = *reinterpret_cast<uint64_t *>(&command_mem[(uint32_t)position]);
		position += sizeof(uint64_t);
		flush_position.store(position, std::memory_order_relaxed);

		// The mutex stays held while the command runs; the pool lets it go only while the command
		// waits there for other work.
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(p_lock);
		_command_at(position)->call();
		WorkerThreadPool::thread_exit_unlock_allowance_zone(zone);

		// Pushes made while the mutex was let go may have moved the buffer: the record is found again
		// by its offset every time.
		if (_command_at(position)->sync) {
			syncs_done++;
			p_lock.temp_unlock();
			sync_condition.notify_all();
			p_lock.temp_relock();
		}
		_command_at(position)->~CommandBase();
		position += size;
		flush_position.store(position, std::memory_order_relaxed);
	}

	command_mem.clear();
	has_pending.store(false);
	flush_position.store(0, std::memory_order_relaxed);
	if (sync_waiters == 0 && syncs_done == syncs_issued) {
		syncs_done = 0;
		syncs_issued = 0;
	}
}

void CommandQueueMT::set_pump_task(int64_t p_task_id) {
	MutexLock lock(mutex);
	pump_task = p_task_id;
}

CommandQueueMT::CommandQueueMT() {
	command_mem.reserve(DEFAULT_COMMAND_MEM_SIZE);
}

CommandQueueMT::~CommandQueueMT() {
	uint64_t position = 0;
	while (position < command_mem.size()) {
		const uint64_t size = *reinterpret_cast<uint64_t *>(&command_mem[(uint32_t)position]);
		position += sizeof(uint64_t);
		_command_at(position)->~CommandBase();
		position += size;
	}
}
