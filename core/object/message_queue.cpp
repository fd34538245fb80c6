// The deferred call queue: writing messages into pages, carrying them out in order on flush (with
// the mutex released around each one, so that handlers and other threads may push meanwhile),
// dropping them on clear, the statistics report, and the main and per-thread queues.

#include "core/object/message_queue.h"

#include "core/config/project_settings.h"
#include "core/object/object.h"
#include "core/string/print_string.h"

#include <cstdio>
#include <cstring>

CallQueue *MessageQueue::main_singleton = nullptr;
thread_local CallQueue *MessageQueue::thread_singleton = nullptr;

/* Pages. */

void CallQueue::_add_page() {
	if (pages_used == pages.size()) {
		Page *page = allocator->alloc();
		memset(page->data, 0, PAGE_SIZE_BYTES);
		pages.push_back(page);
		page_bytes.push_back(0);
	}
	page_bytes[pages_used] = 0;
	pages_used++;
}

uint32_t CallQueue::_message_size(const Message *p_message) {
	if ((p_message->type & FLAG_MASK) == TYPE_NOTIFICATION) {
		return sizeof(Message);
	}
	return sizeof(Message) + sizeof(Variant) * p_message->args;
}

uint8_t *CallQueue::_reserve(uint32_t p_room_needed) {
	if (pages_used == 0) {
		_add_page();
	}
	if (page_bytes[pages_used - 1] + p_room_needed > uint32_t(PAGE_SIZE_BYTES)) {
		if (pages_used == max_pages) {
			return nullptr;
		}
		_add_page();
	}
	const uint32_t page = pages_used - 1;
	uint8_t *buffer = &pages[page]->data[page_bytes[page]];
	page_bytes[page] += p_room_needed;
	return buffer;
}

/* Pushing. */

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_COND_V(p_argcount < 0, ERR_INVALID_PARAMETER);
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant) * uint32_t(p_argcount);
	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER, "Message is too large to fit on a page (" + itos(PAGE_SIZE_BYTES) + " bytes), consider passing less arguments.");

	int16_t type = TYPE_CALL;
	if (p_show_error) {
		type |= FLAG_SHOW_ERROR;
	}
	// A callable without an object (a static method, a lambda) is carried out although no target
	// object is found. Asked before taking the mutex, since a custom callable answers with its own code.
	if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		type |= FLAG_NULL_IS_OK;
	}

	_lock();
	uint8_t *buffer = _reserve(room_needed);
	if (buffer == nullptr) {
		fprintf(stderr, "Failed method: %s. Message queue out of memory. %s\n", String(p_callable).utf8().get_data(), error_text.utf8().get_data());
		statistics();
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	Message *message = memnew_placement(buffer, Message);
	message->callable = p_callable;
	message->type = type;
	message->args = int16_t(p_argcount);
	Variant *values = reinterpret_cast<Variant *>(message + 1);
	for (int i = 0; i < p_argcount; i++) {
		memnew_placement(&values[i], Variant(*p_args[i]));
	}
	_unlock();
	return OK;
}

Error CallQueue::push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value) {
	_lock();
	uint8_t *buffer = _reserve(sizeof(Message) + sizeof(Variant));
	if (buffer == nullptr) {
		const Object *target = ObjectDB::get_instance(p_id);
		const String class_name = target ? target->get_class() : String();
		fprintf(stderr, "Failed set: %s: %s target ID: %s. Message queue out of memory. %s\n", class_name.utf8().get_data(), String(p_prop).utf8().get_data(), itos(int64_t(p_id)).utf8().get_data(), error_text.utf8().get_data());
		statistics();
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	Message *message = memnew_placement(buffer, Message);
	message->callable = Callable(p_id, p_prop);
	message->type = TYPE_SET;
	message->args = 1;
	memnew_placement(reinterpret_cast<Variant *>(message + 1), Variant(p_value));
	_unlock();
	return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_prop, const Variant &p_value) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_set(p_object->get_instance_id(), p_prop, p_value);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);
	// The number is stored in 16 bits; a larger one would arrive as a different notification.
	ERR_FAIL_COND_V(p_notification > INT16_MAX, ERR_INVALID_PARAMETER);

	_lock();
	uint8_t *buffer = _reserve(sizeof(Message));
	if (buffer == nullptr) {
		fprintf(stderr, "Failed notification: %d target ID: %s. Message queue out of memory. %s\n", p_notification, itos(int64_t(p_id)).utf8().get_data(), error_text.utf8().get_data());
		statistics();
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	static const StringName notification_name = _scs_create("notification", true);
	Message *message = memnew_placement(buffer, Message);
	message->callable = Callable(p_id, notification_name);
	message->type = TYPE_NOTIFICATION;
	message->notification = int16_t(p_notification);
	_unlock();
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_notification(p_object->get_instance_id(), p_notification);
}

/* Carrying out. */

void CallQueue::_call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error) {
	const Variant *argptrs[PAGE_SIZE_BYTES / sizeof(Variant)];
	for (int i = 0; i < p_argcount; i++) {
		argptrs[i] = &p_args[i];
	}

	Callable::CallError ce;
	Variant ret;
	p_callable.callp(p_argcount ? argptrs : nullptr, p_argcount, ret, ce);
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + Variant::get_callable_error_text(p_callable, argptrs, p_argcount, ce) + ".");
	}
}

Error CallQueue::flush() {
	_lock();

	if (pages.is_empty()) {
		// Never used, nothing to do.
		_unlock();
		return OK;
	}
	if (flushing) {
		_unlock();
		return ERR_BUSY;
	}
	flushing = true;
	flush_page = 0;
	flush_offset = 0;

	// Both bounds are read again after each message, so messages pushed meanwhile run in this flush.
	while (flush_page < pages_used && flush_offset < page_bytes[flush_page]) {
		Message *message = reinterpret_cast<Message *>(&pages[flush_page]->data[flush_offset]);
		flush_offset += _message_size(message);

		Object *target = message->callable.get_object();
		_unlock();

		Variant *values = reinterpret_cast<Variant *>(message + 1);
		switch (message->type & FLAG_MASK) {
			case TYPE_CALL: {
				if (target || (message->type & FLAG_NULL_IS_OK)) {
					_call_function(message->callable, values, message->args, message->type & FLAG_SHOW_ERROR);
				}
			} break;
			case TYPE_NOTIFICATION: {
				if (target) {
					target->notification(message->notification);
				}
			} break;
			case TYPE_SET: {
				if (target) {
					target->set(message->callable.get_method(), values[0]);
				}
			} break;
		}

		if ((message->type & FLAG_MASK) != TYPE_NOTIFICATION) {
			for (int i = 0; i < message->args; i++) {
				values[i].~Variant();
			}
		}
		message->~Message();

		_lock();
		if (flush_offset == page_bytes[flush_page]) {
			flush_page++;
			flush_offset = 0;
		}
	}

	page_bytes[0] = 0;
	pages_used = 1;
	flushing = false;
	_unlock();
	return OK;
}

void CallQueue::_destroy_from(uint32_t p_page, uint32_t p_offset) {
	for (uint32_t page = p_page; page < pages_used; page++) {
		uint32_t offset = page == p_page ? p_offset : 0;
		while (offset < page_bytes[page]) {
			Message *message = reinterpret_cast<Message *>(&pages[page]->data[offset]);
			offset += _message_size(message);
			if ((message->type & FLAG_MASK) != TYPE_NOTIFICATION) {
				Variant *values = reinterpret_cast<Variant *>(message + 1);
				for (int i = 0; i < message->args; i++) {
					values[i].~Variant();
				}
			}
			message->~Message();
		}
	}
}

void CallQueue::clear() {
	_lock();
	if (pages.is_empty()) {
		_unlock();
		return;
	}

	if (flushing) {
		// Cleared from inside a flush: the messages up to the flush position are already gone or
		// running, so only the ones still waiting are dropped, and the flush ends after them.
		_destroy_from(flush_page, flush_offset);
		page_bytes[flush_page] = flush_offset;
		pages_used = flush_page + 1;
	} else {
		_destroy_from(0, 0);
		page_bytes[0] = 0;
		pages_used = 1;
	}
	_unlock();
}

void CallQueue::statistics() {
	_lock();

	HashMap<StringName, int> set_count;
	HashMap<int, int> notify_count;
	HashMap<Callable, int> call_count;
	int null_count = 0;
	// Maps keep their keys in order of first appearance.
	auto count = [](auto &r_map, const auto &p_key) {
		if (int *existing = r_map.getptr(p_key)) {
			(*existing)++;
		} else {
			r_map.insert(p_key, 1);
		}
	};

	// During a flush the messages before its position have been destroyed already.
	const uint32_t first_page = flushing ? flush_page : 0;
	for (uint32_t page = first_page; page < pages_used; page++) {
		uint32_t offset = (flushing && page == flush_page) ? flush_offset : 0;
		while (offset < page_bytes[page]) {
			const Message *message = reinterpret_cast<const Message *>(&pages[page]->data[offset]);
			offset += _message_size(message);

			const Object *target = message->callable.get_object();
			bool counted = false;
			switch (message->type & FLAG_MASK) {
				case TYPE_CALL: {
					if (target || (message->type & FLAG_NULL_IS_OK)) {
						count(call_count, message->callable);
						counted = true;
					}
				} break;
				case TYPE_NOTIFICATION: {
					if (target) {
						count(notify_count, int(message->notification));
						counted = true;
					}
				} break;
				case TYPE_SET: {
					if (target) {
						count(set_count, message->callable.get_method());
						counted = true;
					}
				} break;
			}
			if (!counted) {
				print_line("Object was deleted while awaiting a callback.");
				null_count++;
			}
		}
	}

	print_line("TOTAL PAGES: " + itos(pages_used) + " (" + itos(int64_t(pages_used) * PAGE_SIZE_BYTES) + " bytes).");
	print_line("NULL count: " + itos(null_count) + ".");
	for (const KeyValue<StringName, int> &E : set_count) {
		print_line("SET " + String(E.key) + ": " + itos(E.value) + ".");
	}
	for (const KeyValue<Callable, int> &E : call_count) {
		print_line("CALL " + String(E.key) + ": " + itos(E.value) + ".");
	}
	for (const KeyValue<int, int> &E : notify_count) {
		print_line("NOTIFY " + itos(E.key) + ": " + itos(E.value) + ".");
	}

	_unlock();
}

bool CallQueue::has_messages() const {
	MutexLock lock(mutex);
	if (pages_used == 0) {
		return false;
	}
	return pages_used > 1 || page_bytes[0] > 0;
}

uint32_t CallQueue::get_max_buffer_usage() const {
	MutexLock lock(mutex);
	return pages.size() * PAGE_SIZE_BYTES;
}

/* Life cycle. */

CallQueue::CallQueue(Allocator *p_custom_allocator, uint32_t p_max_pages, const String &p_error_text) {
	if (p_custom_allocator) {
		allocator = p_custom_allocator;
		allocator_is_custom = true;
	} else {
		allocator = memnew(Allocator);
		allocator_is_custom = false;
	}
	max_pages = p_max_pages;
	error_text = p_error_text;
}

CallQueue::~CallQueue() {
	clear();
	for (Page *page : pages) {
		allocator->free(page);
	}
	if (!allocator_is_custom) {
		memdelete(allocator);
	}
}

/* The main and per-thread queues. */

void MessageQueue::set_thread_singleton_override(CallQueue *p_thread_singleton) {
	thread_singleton = p_thread_singleton;
}

uint32_t MessageQueue::_max_pages_for(int p_max_size_mb) {
	// The setting's range starts at 1 MB; a smaller value from a project file would leave no room at all.
	int max_size_mb = p_max_size_mb;
	if (max_size_mb < 1) {
		ERR_PRINT("Message queue size must be at least 1 MB; using 1 MB.");
		max_size_mb = 1;
	}
	const uint64_t page_count = uint64_t(max_size_mb) * (1024 * 1024 / PAGE_SIZE_BYTES);
	return page_count > UINT32_MAX ? UINT32_MAX : uint32_t(page_count);
}

int MessageQueue::_get_max_size_mb_setting() {
	if (!ProjectSettings::get_singleton()) {
		return DEFAULT_MAX_SIZE_MB;
	}
	const int64_t size_mb = _GLOBAL_DEF(PropertyInfo(Variant::INT, "memory/limits/message_queue/max_size_mb", PROPERTY_HINT_RANGE, "1,512,1,or_greater"), DEFAULT_MAX_SIZE_MB, true);
	// A project file may hold any integer; one past the int range would wrap to a small or negative size.
	return size_mb > INT32_MAX ? INT32_MAX : (size_mb < INT32_MIN ? INT32_MIN : int(size_mb));
}

MessageQueue::MessageQueue() :
        MessageQueue(_get_max_size_mb_setting()) {
}

MessageQueue::MessageQueue(int p_max_size_mb) :
        CallQueue(nullptr, _max_pages_for(p_max_size_mb), "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	if (main_singleton == this) {
		main_singleton = nullptr;
	}
}
