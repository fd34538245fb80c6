#pragma once

// CallQueue: calls, notifications and property sets aimed at objects, stored to be carried out in
// order when the owner flushes the queue. MessageQueue: the main thread's queue, flushed every frame,
// and the per-thread queue that a worker or a threaded load may install for its own thread.
//
// Messages are written one after another into pages of PAGE_SIZE_BYTES taken from a page pool; a
// message never spans two pages. Pages stay allocated and are reused after each flush, so pushing
// allocates nothing in the steady state, and the queue never holds more than its page limit.

#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/variant.h"

class Object;

// Every operation holds the queue's recursive mutex, also on the thread that installed the queue as
// its own, since any thread may push onto any queue.
class CallQueue {
public:
	enum {
		PAGE_SIZE_BYTES = 4096
	};

	struct alignas(16) Page {
		uint8_t data[PAGE_SIZE_BYTES];
	};

	// A queue that makes its own pool takes pages from the engine allocator 16 at a time.
	typedef PagedAllocator<Page, true, 16> Allocator;

private:
	enum {
		TYPE_CALL,
		TYPE_NOTIFICATION,
		TYPE_SET,
		FLAG_NULL_IS_OK = 1 << 13,
		FLAG_SHOW_ERROR = 1 << 14,
		FLAG_MASK = FLAG_NULL_IS_OK - 1,
	};

	// The header of a message; calls and sets are followed by their values.
	struct Message {
		Callable callable;
		int16_t type;
		union {
			int16_t notification;
			int16_t args;
		};
	};

	// Each message is accounted as a 24-byte header and 24 bytes per value, which fixes how many
	// arguments one call may carry (169).
	static_assert(sizeof(Message) == 24);
	static_assert(sizeof(Variant) == 24);

	Mutex mutex;

	Allocator *allocator = nullptr;
	bool allocator_is_custom = false;

	LocalVector<Page *> pages;
	LocalVector<uint32_t> page_bytes;
	uint32_t max_pages = 0;
	uint32_t pages_used = 0;
	bool flushing = false;
	// Where a running flush has got to: the messages before it have been carried out (or are being
	// carried out) and destroyed, so clear and statistics only look from here on.
	uint32_t flush_page = 0;
	uint32_t flush_offset = 0;

	String error_text;

	_FORCE_INLINE_ void _lock() { mutex.lock(); }
	_FORCE_INLINE_ void _unlock() { mutex.unlock(); }

	void _add_page();
	// The size of a message, header included.
	static uint32_t _message_size(const Message *p_message);
	// Room for p_room_needed bytes at the end of the last page, taking a page if need be; null when
	// the queue is at its page limit. Called with the mutex held.
	uint8_t *_reserve(uint32_t p_room_needed);
	void _call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error);
	// Destroys the messages from the given position on without carrying them out.
	void _destroy_from(uint32_t p_page, uint32_t p_offset);

public:
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value);
	Error push_set(Object *p_object, const StringName &p_prop, const Variant &p_value);
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);

	// Convenience forms that wrap native arguments in values.
	template <typename... Args>
	Error push_call(ObjectID p_id, const StringName &p_method, Args... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return push_callp(p_id, p_method, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}

	template <typename... Args>
	Error push_callable(const Callable &p_callable, Args... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return push_callablep(p_callable, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}

	// Carries out every message in order, including those pushed while it runs; ERR_BUSY when a
	// flush of this queue is already running.
	Error flush();
	void clear();
	void statistics();

	bool has_messages() const;

	// The bytes of every page obtained so far; pages are kept for reuse after a flush.
	uint32_t get_max_buffer_usage() const;

	// A null allocator makes the queue create and own its pool.
	CallQueue(Allocator *p_custom_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	virtual ~CallQueue();
};

class MessageQueue : public CallQueue {
	static CallQueue *main_singleton;
	static thread_local CallQueue *thread_singleton;

	// The page limit for a size in megabytes.
	static uint32_t _max_pages_for(int p_max_size_mb);
	// Declares "memory/limits/message_queue/max_size_mb" and reads it; the default when there is no
	// settings store yet.
	static int _get_max_size_mb_setting();

public:
	// The default of the setting "memory/limits/message_queue/max_size_mb".
	static constexpr int DEFAULT_MAX_SIZE_MB = 32;

	// The calling thread's installed queue, else the main queue.
	_FORCE_INLINE_ static CallQueue *get_singleton() {
		return thread_singleton ? thread_singleton : main_singleton;
	}
	_FORCE_INLINE_ static CallQueue *get_main_singleton() { return main_singleton; }

	// Installs a queue for the calling thread; null goes back to the main queue.
	static void set_thread_singleton_override(CallQueue *p_thread_singleton);

	// The main queue, sized by the setting.
	MessageQueue();
	// The main queue, holding at most p_max_size_mb megabytes of messages.
	explicit MessageQueue(int p_max_size_mb);
	~MessageQueue() override;
};
