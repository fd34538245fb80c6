// Signals and connections of objects.
//
// Each object keeps its signals in signal_map: one record per signal name, holding the connections
// keyed by the callable's base comparator (so that two callables bound to the same method with
// different bound arguments count as one connection). A connection whose callable names an object
// also sits in that object's incoming_connections, and the slot keeps the handle of that entry:
// both sides are always unlinked together, whichever object goes first.
//
// An emission copies the connections before calling anything, so handlers may connect, disconnect
// and free objects while it runs; one-shot connections are removed before the first call.

#include "core/object/object.h"
#include "core/variant/typed_array.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

/* Connections as values. */

bool Object::Connection::operator<(const Connection &p_conn) const {
	if (signal == p_conn.signal) {
		return callable < p_conn.callable;
	}
	return signal < p_conn.signal;
}

Object::Connection::operator Variant() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = flags;
	return d;
}

Object::Connection::Connection(const Variant &p_variant) {
	const Dictionary d = p_variant;
	if (d.has("signal")) {
		signal = d["signal"];
	}
	if (d.has("callable")) {
		callable = d["callable"];
	}
	if (d.has("flags")) {
		flags = d["flags"];
	}
}

// Whether the script attached to p_object declares the signal.
static bool _object_script_has_signal(const Object *p_object, const StringName &p_signal) {
	const Ref<Script> scr = p_object->get_script();
	return scr.is_valid() && scr->has_script_signal(p_signal);
}

/* Connecting and disconnecting. */

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, "Cannot connect to '" + String(p_signal) + "': the provided callable is null.");

	if (p_callable.is_standard()) {
		// The method need not exist yet (the target may still be setting up), but the object must.
		ERR_FAIL_NULL_V_MSG(p_callable.get_object(), ERR_INVALID_PARAMETER, "Cannot connect to '" + String(p_signal) + "' to callable '" + String(p_callable) + "': the callable object is null.");
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER, "Cannot connect to '" + String(p_signal) + "': the provided callable is not valid: '" + String(p_callable) + "'.");
	}

	SignalRecord *s = signal_map.getptr(p_signal);
	if (!s) {
		const bool signal_is_valid = ClassDB::has_signal(get_class_name(), p_signal) || _object_script_has_signal(this, p_signal);
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER, "In Object of type '" + get_class() + "': Attempt to connect nonexistent signal '" + String(p_signal) + "' to callable '" + String(p_callable) + "'.");
		s = &signal_map.insert(p_signal, SignalRecord())->value;
	}

	const Callable &key = *p_callable.get_base_comparator();
	if (SignalSlot *existing = s->slot_map.getptr(key)) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			// The connection keeps the flags it was first made with.
			existing->reference_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Signal '" + String(p_signal) + "' is already connected to given callable '" + String(p_callable) + "' in that object.");
	}

	SignalSlot slot;
	slot.connection.signal = ::Signal(this, p_signal);
	slot.connection.callable = p_callable;
	slot.connection.flags = p_flags;
	if (Object *target = p_callable.get_object()) {
		slot.incoming_entry = target->incoming_connections.push_back(slot.connection);
	}
	slot.reference_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	s->slot_map.insert(key, slot);
	return OK;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable);
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, "Cannot disconnect from '" + String(p_signal) + "': the provided callable is null.");

	SignalRecord *s = signal_map.getptr(p_signal);
	if (!s) {
		const bool signal_is_valid = ClassDB::has_signal(get_class_name(), p_signal) || _object_script_has_signal(this, p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false, "Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" + String(p_signal) + "', callable: '" + String(p_callable) + "'.");
	}
	ERR_FAIL_NULL_V_MSG(s, false, "Disconnecting nonexistent signal '" + String(p_signal) + "' in '" + to_string() + "'.");

	ERR_FAIL_COND_V_MSG(!s->slot_map.has(*p_callable.get_base_comparator()), false, "Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" + String(p_signal) + "', callable: '" + String(p_callable) + "'.");

	// The key is copied: it may live in the record that is about to be erased.
	const Callable key = *p_callable.get_base_comparator();
	SignalSlot *slot = s->slot_map.getptr(key);

	if (!p_force) {
		slot->reference_count--;
		if (slot->reference_count > 0) {
			return false;
		}
	}

	if (slot->incoming_entry) {
		// The entry sits in the list of the object that the stored callable names.
		Object *target = slot->connection.callable.get_object();
		if (target) {
			target->incoming_connections.erase(slot->incoming_entry);
		}
	}

	s->slot_map.erase(key);

	// A class signal's record exists only to hold connections; user and script signals keep theirs.
	if (s->slot_map.is_empty() && ClassDB::has_signal(get_class_name(), p_signal)) {
		signal_map.erase(p_signal);
	}

	return true;
}

/* Emission. */

// While a reference-counted object emits, a handler may drop the last other reference to it; the
// emission holds one of its own so that the object outlives the loop. An object that nobody has
// taken yet keeps its creation reference and is not freed by the hold.
struct ObjectEmissionHold {
	RefCounted *object = nullptr;

	explicit ObjectEmissionHold(Object *p_object) {
		if (p_object->is_ref_counted()) {
			RefCounted *rc = static_cast<RefCounted *>(p_object);
			if (rc->reference()) {
				object = rc;
			}
		}
	}
	~ObjectEmissionHold() {
		if (object && object->unreference()) {
			memdelete(object);
		}
	}
};

// The callables an emission serves, copied before anything is called. Up to STACK_SLOTS sit on the
// stack, more in one heap block; each is copy-constructed in place, so unused room costs nothing.
struct ObjectEmissionCopy {
	static constexpr uint32_t STACK_SLOTS = 16;

	alignas(Callable) uint8_t stack_callables[STACK_SLOTS * sizeof(Callable)];
	uint32_t stack_flags[STACK_SLOTS];
	void *heap = nullptr;
	Callable *callables = reinterpret_cast<Callable *>(stack_callables);
	uint32_t *flags = stack_flags;
	uint32_t count = 0;

	explicit ObjectEmissionCopy(uint32_t p_capacity) {
		if (p_capacity > STACK_SLOTS) {
			heap = memalloc(size_t(p_capacity) * (sizeof(Callable) + sizeof(uint32_t)));
			CRASH_COND_MSG(heap == nullptr, "Out of memory");
			callables = static_cast<Callable *>(heap);
			flags = reinterpret_cast<uint32_t *>(callables + p_capacity);
		}
	}
	~ObjectEmissionCopy() {
		for (uint32_t i = 0; i < count; i++) {
			callables[i].~Callable();
		}
		if (heap) {
			memfree(heap);
		}
	}
	ObjectEmissionCopy(const ObjectEmissionCopy &) = delete;
	ObjectEmissionCopy &operator=(const ObjectEmissionCopy &) = delete;

	_FORCE_INLINE_ void add(const Callable &p_callable, uint32_t p_flags) {
		new (&callables[count]) Callable(p_callable);
		flags[count] = p_flags;
		count++;
	}
};

// One connection's target as the emission reaches it. The validity check keeps what it found, and
// the call that follows uses it, so that the target is looked up once and not again inside the call.
struct ObjectEmissionTarget {
	const CallableCustomMethodPointerBase *method_pointer = nullptr;
	CallableCustom *custom = nullptr;
	Object *object = nullptr;

	// Callable::is_valid.
	_FORCE_INLINE_ bool find(const Callable &p_callable) {
		if (p_callable.is_custom()) {
			custom = p_callable.get_custom();
			method_pointer = CallableCustomMethodPointerBase::from_custom(custom);
			if (method_pointer) {
				return method_pointer->is_instance_alive();
			}
			return custom->is_valid();
		}
		object = p_callable.get_object();
		return object && object->has_method(p_callable.get_standard_method());
	}

	// Callable::callp, for a callable that find() has just answered valid for. Emissions drop
	// results, so r_return is left alone on calls by name.
	_FORCE_INLINE_ void call(const Callable &p_callable, const Variant **p_args, int p_argcount, Variant &r_return, Callable::CallError &r_error) {
		if (method_pointer) {
			method_pointer->call_on_live_instance(p_args, p_argcount, r_return, r_error);
		} else if (custom) {
			custom->call(p_args, p_argcount, r_return, r_error);
		} else {
			object->callp(p_callable.get_standard_method(), p_args, p_argcount, r_error);
		}
	}
};

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (block_signals) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}

	SignalRecord *s = signal_map.getptr(p_name);
	if (!s) {
		// Nothing was ever connected (or the signal does not exist): not an error.
		return ERR_UNAVAILABLE;
	}

	ObjectEmissionHold hold(this);
	// The name is kept: the caller's may belong to a record that a handler erases.
	const StringName signal_name = p_name;

	ObjectEmissionCopy copy(s->slot_map.size());
	for (const KeyValue<Callable, SignalSlot> &slot : s->slot_map) {
		copy.add(slot.value.connection.callable, slot.value.connection.flags);
	}
	// From here on the record may change or vanish: only the copies are used.
	const uint32_t slot_count = copy.count;
	const Callable *slot_callables = copy.callables;
	const uint32_t *slot_flags = copy.flags;

	// One-shot connections go before any target runs, so that a target emitting the same signal
	// again does not reach them a second time.
	for (uint32_t i = 0; i < slot_count; i++) {
		if (slot_flags[i] & CONNECT_ONE_SHOT) {
			_disconnect(signal_name, slot_callables[i]);
		}
	}

	const ObjectID self_id = get_instance_id();
	bool self_alive = true;
	Error err = OK;

	for (uint32_t i = 0; i < slot_count; i++) {
		const Callable &callable = slot_callables[i];
		ObjectEmissionTarget target;
		// A target freed by an earlier handler, or one that lost the method, is skipped.
		if (!target.find(callable)) {
			continue;
		}

		if (slot_flags[i] & CONNECT_DEFERRED) {
			CallQueue *queue = MessageQueue::get_singleton();
			ERR_CONTINUE_MSG(queue == nullptr, "No message queue exists: the deferred connection of signal '" + String(signal_name) + "' can't be called.");
			queue->push_callablep(callable, p_args, p_argcount, true);
			continue;
		}

		if (self_alive) {
			emitting = true;
		}
		Callable::CallError ce;
		Variant ret;
		target.call(callable, p_args, p_argcount, ret, ce);
		// A handler may have freed this (not reference-counted) object: its memory is then not
		// touched again, and the remaining copies are still served.
		if (self_alive) {
			self_alive = ObjectDB::get_instance(self_id) == this;
			if (self_alive) {
				emitting = false;
			}
		}

		if (ce.error != Callable::CallError::CALL_OK) {
			Object *target_object = callable.get_object();
			if (ce.error == Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND && target_object && !ClassDB::class_exists(target_object->get_class_name())) {
				// The target's class is not registered yet: it is still being set up.
			} else {
				ERR_PRINT("Error calling from signal '" + String(signal_name) + "' to callable: " + Variant::get_callable_error_text(callable, p_args, p_argcount, ce) + ".");
				err = ERR_METHOD_NOT_FOUND;
			}
		}
	}

	return err;
}

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (unlikely(p_argcount < 1)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}

	const Variant::Type name_type = p_args[0]->get_type();
	if (unlikely(name_type != Variant::STRING_NAME && name_type != Variant::STRING)) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}

	r_error.error = Callable::CallError::CALL_OK;

	const StringName signal = *p_args[0];
	const int argc = p_argcount - 1;
	return emit_signalp(signal, argc > 0 ? &p_args[1] : nullptr, argc);
}

/* User signals. */

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	ERR_FAIL_COND_MSG(ClassDB::has_signal(get_class_name(), p_signal.name), "User signal's name conflicts with a built-in signal of '" + String(get_class_name()) + "'.");
	ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), "Trying to add already existing signal '" + p_signal.name + "'.");
	SignalRecord s;
	s.user_signal = p_signal;
	signal_map.insert(p_signal.name, s);
}

void Object::_add_user_signal(const String &p_name, const Array &p_args) {
	MethodInfo mi;
	mi.name = p_name;

	for (const Variant &arg : p_args) {
		const Dictionary d = arg;
		PropertyInfo param;
		if (d.has("name")) {
			param.name = d["name"];
		}
		if (d.has("type")) {
			param.type = Variant::Type(int(d["type"]));
		}
		mi.arguments.push_back(param);
	}

	add_user_signal(mi);

	// Also a record that existed before (and made adding fail) becomes removable.
	if (SignalRecord *s = signal_map.getptr(p_name)) {
		s->removable = true;
	}
}

bool Object::_has_user_signal(const StringName &p_name) const {
	const SignalRecord *s = signal_map.getptr(p_name);
	return s && !s->user_signal.name.is_empty();
}

void Object::_remove_user_signal(const StringName &p_name) {
	SignalRecord *s = signal_map.getptr(p_name);
	ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
	ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");

	for (const KeyValue<Callable, SignalSlot> &slot : s->slot_map) {
		Object *target = slot.value.connection.callable.get_object();
		if (likely(target) && slot.value.incoming_entry) {
			target->incoming_connections.erase(slot.value.incoming_entry);
		}
	}

	// The name is copied: the caller's may be the record's own key.
	const StringName name = p_name;
	signal_map.erase(name);
}

/* Queries. */

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, "Cannot determine if connected to '" + String(p_signal) + "': the provided callable is null.");

	const SignalRecord *s = signal_map.getptr(p_signal);
	if (!s) {
		if (ClassDB::has_signal(get_class_name(), p_signal) || _object_script_has_signal(this, p_signal)) {
			return false;
		}
		ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + String(p_signal) + "'.");
	}

	return s->slot_map.has(*p_callable.get_base_comparator());
}

bool Object::has_connections(const StringName &p_signal) const {
	const SignalRecord *s = signal_map.getptr(p_signal);
	if (!s) {
		if (ClassDB::has_signal(get_class_name(), p_signal) || _object_script_has_signal(this, p_signal)) {
			return false;
		}
		ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + String(p_signal) + "'.");
	}

	return !s->slot_map.is_empty();
}

bool Object::has_signal(const StringName &p_name) const {
	if (_object_script_has_signal(this, p_name)) {
		return true;
	}
	if (ClassDB::has_signal(get_class_name(), p_name)) {
		return true;
	}
	return _has_user_signal(p_name);
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	const Ref<Script> scr = get_script();
	if (scr.is_valid()) {
		scr->get_script_signal_list(p_signals);
	}

	ClassDB::get_signal_list(get_class_name(), p_signals);

	for (const KeyValue<StringName, SignalRecord> &E : signal_map) {
		if (!E.value.user_signal.name.is_empty()) {
			p_signals->push_back(E.value.user_signal);
		}
	}
}

void Object::get_all_signal_connections(List<Connection> *p_connections) const {
	for (const KeyValue<StringName, SignalRecord> &E : signal_map) {
		for (const KeyValue<Callable, SignalSlot> &slot : E.value.slot_map) {
			p_connections->push_back(slot.value.connection);
		}
	}
}

void Object::get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const {
	const SignalRecord *s = signal_map.getptr(p_signal);
	if (!s) {
		return;
	}
	for (const KeyValue<Callable, SignalSlot> &slot : s->slot_map) {
		p_connections->push_back(slot.value.connection);
	}
}

void Object::get_signals_connected_to_this(List<Connection> *p_connections) const {
	for (const Connection &c : incoming_connections) {
		p_connections->push_back(c);
	}
}

TypedArray<Dictionary> Object::_get_signal_list() const {
	List<MethodInfo> signal_list;
	get_signal_list(&signal_list);

	TypedArray<Dictionary> ret;
	for (const MethodInfo &mi : signal_list) {
		ret.push_back(Dictionary(mi));
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_signal_connection_list(const StringName &p_signal) const {
	List<Connection> conns;
	get_all_signal_connections(&conns);

	TypedArray<Dictionary> ret;
	for (const Connection &c : conns) {
		if (c.signal.get_name() == p_signal) {
			ret.push_back(c);
		}
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_incoming_connections() const {
	TypedArray<Dictionary> ret;
	for (const Connection &c : incoming_connections) {
		ret.push_back(c);
	}
	return ret;
}
