// Object's life cycle and the object database: registration under an ObjectID, post-initialization,
// the pre-delete protocol and the deletion sequence, notification dispatch along the class chain and
// to the extension and the script, per-object instance bindings, the dynamic calls that the value
// layer relies on, and the leak report at exit.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object_reserved_names.h"
#include "core/object/script_instance.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_internal.h"

/* Creation. */

Object::Object(bool p_reference) {
	reference_counted = p_reference;
	// Registration is the last step, so the id exists before any derived constructor body runs.
	instance_id = ObjectDB::add_instance(this);
}

Object::Object() :
		Object(false) {}

std::atomic<uint32_t> _ov_class_registry_generation = { 1 };

void Object::initialize_class() {
	static std::atomic<uint32_t> initialized_generation = { 0 };
	_ov_initialize_class_once(initialized_generation, [] {
		ClassDB::_add_class2(StringName("Object"), StringName());
		if (void (*bind_methods)() = _OVClassGlue::bind_methods_of<Object>()) {
			bind_methods();
		}
		if (void (*bind_compatibility_methods)() = _OVClassGlue::bind_compatibility_methods_of<Object>()) {
			bind_compatibility_methods();
		}
	});
}

void Object::_initialize() {
	// The name is cached while the class registers, so registry lookups made meanwhile find it.
	class_name_cache = _get_class_namev();
	_initialize_class_hook();
	class_name_cache = nullptr;
}

void Object::_postinitialize() {
	notification(NOTIFICATION_POSTINITIALIZE);
}

void postinitialize_handler(Object *p_object) {
	p_object->_initialize();
	p_object->_postinitialize();
}

bool predelete_handler(Object *p_object) {
	return p_object->_predelete();
}

void object_delete(Object *p_object) {
	memdelete(p_object);
}

const StringName *Object::_get_class_namev() const {
	static StaticNameCache _class_name_static;
	return &_class_name_static.get("Object");
}

String Object::get_class() const {
	if (extension_class) {
		return extension_class->class_name.operator String();
	}
	return String("Object");
}

bool Object::_is_extension_class(const String &p_class) const {
	for (const ObjectOVExtension *extension = extension_class; extension; extension = extension->parent) {
		if (extension->class_name == p_class) {
			return true;
		}
	}
	return false;
}

bool Object::is_class(const String &p_class) const {
	if (_is_extension_class(p_class)) {
		return true;
	}
	return p_class == "Object";
}

StringName Object::get_class_name_for_extension(const OVExtension *p_library) const {
	if (extension_class && extension_class->library == p_library) {
		return extension_class->class_name;
	}

	// Otherwise the nearest class on the chain that the library is allowed to see.
	StringName class_name = get_class_name();
	while (!class_name.is_empty() && ClassDB::class_exists(class_name)) {
		if (ClassDB::is_class_exposed(class_name)) {
			return class_name;
		}
		class_name = ClassDB::get_parent_class(class_name);
	}
	return StringName("Object");
}

/* Notifications. */

void Object::_notification_with_extension_and_script(int p_notification, bool p_reversed) {
	if (p_reversed) {
		if (script_instance) {
			script_instance->notification(p_notification, p_reversed);
		}
	} else {
		_notificationv(p_notification, false);
	}

	if (extension_class) {
		if (extension_class->notification2) {
			extension_class->notification2(extension_instance, p_notification, static_cast<OVExtensionBool>(p_reversed));
		} else if (extension_class->notification) {
			extension_class->notification(extension_instance, p_notification);
		}
	}

	if (p_reversed) {
		_notificationv(p_notification, true);
	} else {
		if (script_instance) {
			script_instance->notification(p_notification, p_reversed);
		}
	}
}

/* Deletion. */

void Object::cancel_free() {
	predelete_state = 0;
}

bool Object::_predelete() {
	// A deletion that has begun (code called from a pre-delete handler or from the destructor deleting
	// the object again) is refused: the sequence would otherwise run twice and free the memory twice.
	ERR_FAIL_COND_V_MSG(predelete_state != 0, false, "Object is already being deleted.");
	predelete_state = 1;
	notification(NOTIFICATION_PREDELETE, true);
	if (!predelete_state) {
		return false; // A handler called cancel_free.
	}
	class_name_cache = nullptr;
	notification(NOTIFICATION_PREDELETE_CLEANUP, true);
	return predelete_state;
}

void Object::detach_from_objectdb() {
	if (instance_id != ObjectID()) {
		ObjectDB::remove_instance(this);
		instance_id = ObjectID();
	}
}

Object::~Object() {
	if (script_instance) {
		memdelete(script_instance);
	}
	script_instance = nullptr;

	if (extension_class) {
		if (extension_class->free_instance) {
			extension_class->free_instance(extension_class->class_userdata, extension_instance);
		}
		extension_class = nullptr;
		extension_instance = nullptr;
	}

	if (emitting) {
		// The emitter copes with the object's disappearance; freeing it here is still a mistake.
		ERR_PRINT("Object '" + to_string() + "' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.");
	}

	// Outgoing connections: unlink each from its target's list of incoming connections. Nothing is
	// called and nothing is reported.
	while (signal_map.size()) {
		const StringName signal_name = signal_map.begin()->key;
		for (KeyValue<Callable, SignalSlot> &slot : signal_map.begin()->value.slot_map) {
			Object *target = slot.value.connection.callable.get_object();
			if (target && slot.value.incoming_entry) {
				target->incoming_connections.erase(slot.value.incoming_entry);
			}
		}
		signal_map.erase(signal_name);
	}

	// Incoming connections: the source of each disconnects it (forced), which also removes the
	// entry from this list, so no source keeps a connection to this object after it is gone.
	while (incoming_connections.size()) {
		const Connection connection = incoming_connections.front()->get();
		const int count_before = incoming_connections.size();
		Object *source = connection.callable.get_object() ? connection.signal.get_object() : nullptr;
		bool removed = false;
		if (source) {
			removed = source->_disconnect(connection.signal.get_name(), connection.callable, true);
		}
		// The entry goes directly when the source could not take it away, so the loop always ends.
		if (!removed || incoming_connections.size() == count_before) {
			incoming_connections.erase(incoming_connections.front());
		}
	}

	if (instance_id != ObjectID()) {
		ObjectDB::remove_instance(this);
		instance_id = ObjectID();
	}
	predelete_state = 2;

	// The binding lock is not taken: nobody else may reach an object that is being destroyed.
	if (_instance_bindings != nullptr) {
		for (uint32_t i = 0; i < instance_binding_count; i++) {
			if (_instance_bindings[i].free_callback) {
				_instance_bindings[i].free_callback(_instance_bindings[i].token, this, _instance_bindings[i].binding);
			}
		}
		memfree(_instance_bindings);
		_instance_bindings = nullptr;
	}
}

/* Instance bindings. */

void *Object::get_instance_binding(void *p_token, const OVExtensionInstanceBindingCallbacks *p_callbacks) {
	void *binding = nullptr;
	MutexLock instance_binding_lock(instance_binding_mutex);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			binding = _instance_bindings[i].binding;
			break;
		}
	}
	if (unlikely(!binding && p_callbacks)) {
		// The array has no capacity of its own: it grows whenever the count passes a power of two.
		const uint32_t current_size = next_power_of_2(instance_binding_count);
		const uint32_t new_size = next_power_of_2(instance_binding_count + 1);

		if (current_size == 0 || new_size > current_size) {
			_instance_bindings = (InstanceBinding *)memrealloc(_instance_bindings, new_size * sizeof(InstanceBinding));
			CRASH_COND_MSG(_instance_bindings == nullptr, "Out of memory.");
		}

		InstanceBinding &record = _instance_bindings[instance_binding_count];
		record.free_callback = p_callbacks->free_callback;
		record.reference_callback = p_callbacks->reference_callback;
		record.token = p_token;

		// The creation callback runs under the lock and must not come back into this object's bindings.
		binding = p_callbacks->create_callback(p_token, this);
		record.binding = binding;

		instance_binding_count++;
	}

	return binding;
}

void Object::set_instance_binding(void *p_token, void *p_binding, const OVExtensionInstanceBindingCallbacks *p_callbacks) {
	// Only meant for the first binding, installed when the object is created by its owner.
	ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
	if (_instance_bindings == nullptr) {
		_instance_bindings = (InstanceBinding *)memalloc(sizeof(InstanceBinding));
		CRASH_COND_MSG(_instance_bindings == nullptr, "Out of memory.");
		instance_binding_count = 1;
	}

	_instance_bindings[0].binding = p_binding;
	_instance_bindings[0].free_callback = p_callbacks->free_callback;
	_instance_bindings[0].reference_callback = p_callbacks->reference_callback;
	_instance_bindings[0].token = p_token;
}

void Object::free_instance_binding(void *p_token) {
	bool found = false;
	MutexLock instance_binding_lock(instance_binding_mutex);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (!found && _instance_bindings[i].token == p_token) {
			if (_instance_bindings[i].free_callback) {
				_instance_bindings[i].free_callback(_instance_bindings[i].token, this, _instance_bindings[i].binding);
			}
			found = true;
		}
		if (found) {
			if (i + 1 < instance_binding_count) {
				_instance_bindings[i] = _instance_bindings[i + 1];
			} else {
				_instance_bindings[i] = InstanceBinding();
			}
		}
	}
	if (found) {
		instance_binding_count--;
	}
}

/* Dynamic calls. */

// The "free" pseudo-method deletes at once. That would leave dangling pointers behind in two cases,
// which are refused: a reference-counted object, whose holders would keep its address, and an object
// with a method running further up the stack, whose frame would go on using it.
bool Object::_refuse_free() const {
	ERR_FAIL_COND_V_MSG(reference_counted, true, "Can't free a RefCounted object: it is freed when its last reference is released.");
	ERR_FAIL_COND_V_MSG(calls_in_progress.load(std::memory_order_acquire) > 0, true, "Can't free an object while one of its methods is running. Use call_deferred(\"free\") instead.");
	return false;
}

// Counts a dynamic call running on an object. The object may be deleted by the call itself (by
// native code or by its last reference going), so the count is given back only when the same
// object is still registered under the id it had.
// A reference-counted object is never freed by name, whatever runs on it, so its calls go uncounted.
struct ObjectCallScope {
	Object *object;
	ObjectID id;
	std::atomic<uint32_t> *counter = nullptr;

	ObjectCallScope(Object *p_object, std::atomic<uint32_t> &p_counter) :
			object(p_object) {
		if (p_object->is_ref_counted()) {
			return;
		}
		id = p_object->get_instance_id();
		counter = &p_counter;
		counter->fetch_add(1, std::memory_order_acq_rel);
	}
	~ObjectCallScope() {
		if (counter != nullptr && ObjectDB::get_instance(id) == object) {
			counter->fetch_sub(1, std::memory_order_acq_rel);
		}
	}
};

// An empty name is refused first, so the reserved name is only made once names exist.
static _FORCE_INLINE_ bool _object_is_free_method(const StringName &p_method) {
	return p_method != StringName() && p_method == ObjectReservedNames::free();
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (_object_is_free_method(p_method)) {
		if (_refuse_free()) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			return Variant();
		}
		object_delete(this);
		return Variant();
	}

	ObjectCallScope call_scope(this, calls_in_progress);
	Variant ret;

	if (script_instance) {
		ret = script_instance->callp(p_method, p_args, p_argcount, r_error);
		// Only a method the script lacks, or a script without an instance, goes on to the class.
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT:
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
				return ret;
			case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
			case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
				break;
		}
	}

	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method) {
		ret = method->call(this, p_args, p_argcount, r_error);
	} else {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	}
	return ret;
}

Variant Object::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (_object_is_free_method(p_method)) {
		// Freeing is never a const operation.
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}

	ObjectCallScope call_scope(this, calls_in_progress);
	Variant ret;

	if (script_instance) {
		ret = script_instance->call_const(p_method, p_args, p_argcount, r_error);
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT:
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
				return ret;
			case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
			case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
				break;
		}
	}

	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method) {
		if (!method->is_const()) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
			return ret;
		}
		ret = method->call(this, p_args, p_argcount, r_error);
	} else {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	}
	return ret;
}

String Object::to_string() {
	if (script_instance) {
		bool valid;
		String ret = script_instance->to_string(&valid);
		if (valid) {
			return ret;
		}
	}
	if (extension_class && extension_class->to_string) {
		String ret;
		OVExtensionBool is_valid;
		extension_class->to_string(extension_instance, &is_valid, &ret);
		return ret;
	}
	return "<" + get_class() + "#" + itos(int64_t(uint64_t(get_instance_id()))) + ">";
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_propertyv(p_property);

	if (extension_class && extension_class->validate_property) {
		const StringName prop_name = p_property.name;
		OVExtensionPropertyInfo info;
		info.type = uint32_t(p_property.type);
		info.name = (OVExtensionStringNamePtr)&prop_name;
		info.class_name = (OVExtensionStringNamePtr)&p_property.class_name;
		info.hint = uint32_t(p_property.hint);
		info.hint_string = (OVExtensionStringPtr)&p_property.hint_string;
		info.usage = p_property.usage;
		if (extension_class->validate_property(extension_instance, &info)) {
			p_property.type = Variant::Type(info.type);
			p_property.name = *reinterpret_cast<StringName *>(info.name);
			p_property.class_name = *reinterpret_cast<StringName *>(info.class_name);
			p_property.hint = PropertyHint(info.hint);
			p_property.hint_string = *reinterpret_cast<String *>(info.hint_string);
			p_property.usage = info.usage;
		}
	}

	// The script comes last, so it can alter what was already validated.
	if (script_instance) {
		script_instance->validate_property(p_property);
	}
}

StringName Object::get_translation_domain() const {
	return translation_domain;
}

void Object::set_translation_domain(const StringName &p_domain) {
	translation_domain = p_domain;
}

/* The object database. */

ObjectID ObjectDB::add_instance(Object *p_object) {
	spin_lock.lock();
	if (unlikely(slot_count == slot_max)) {
		CRASH_COND(slot_count == (1 << 24));

		const uint32_t new_slot_max = slot_max > 0 ? slot_max * 2 : 1;
		object_slots = (ObjectSlot *)memrealloc(object_slots, sizeof(ObjectSlot) * new_slot_max);
		CRASH_COND_MSG(object_slots == nullptr, "Out of memory.");
		for (uint32_t i = slot_max; i < new_slot_max; i++) {
			object_slots[i].object = nullptr;
			object_slots[i].is_ref_counted = false;
			object_slots[i].next_free = i;
			object_slots[i].validator = 0;
		}
		slot_max = new_slot_max;
	}

	const uint32_t slot = object_slots[slot_count].next_free;
	if (object_slots[slot].object != nullptr) {
		spin_lock.unlock();
		ERR_FAIL_COND_V(object_slots[slot].object != nullptr, ObjectID());
	}
	object_slots[slot].object = p_object;
	object_slots[slot].is_ref_counted = p_object->is_ref_counted();
	// The validator runs 1, 2, ..., 2^39 - 1 and wraps to 1: 0 marks a free slot.
	validator_counter = (validator_counter + 1) & OBJECTDB_VALIDATOR_MASK;
	if (unlikely(validator_counter == 0)) {
		validator_counter = 1;
	}
	object_slots[slot].validator = validator_counter;

	uint64_t id = validator_counter;
	id <<= OBJECTDB_SLOT_MAX_COUNT_BITS;
	id |= uint64_t(slot);

	if (p_object->is_ref_counted()) {
		id |= OBJECTDB_REFERENCE_BIT;
	}

	slot_count++;

	spin_lock.unlock();

	return ObjectID(id);
}

void ObjectDB::remove_instance(Object *p_object) {
	const uint64_t id = p_object->get_instance_id();
	const uint32_t slot = id & OBJECTDB_SLOT_MAX_COUNT_MASK;

	spin_lock.lock();
	// A slot that does not hold this object would corrupt the free stack; refuse it.
	if (unlikely(slot >= slot_max || object_slots[slot].object != p_object)) {
		spin_lock.unlock();
		ERR_FAIL_MSG("Object " + itos(int64_t(id)) + " is not registered in the object database.");
	}

	// The freed slot goes on top of the free stack: it is the next one reused.
	slot_count--;
	object_slots[slot_count].next_free = slot;
	object_slots[slot].validator = 0;
	object_slots[slot].is_ref_counted = false;
	object_slots[slot].object = nullptr;

	spin_lock.unlock();
}

void ObjectDB::setup() {
	// Nothing to prepare: the table is created by the first registration.
}

// The text of a path returned by get_path: a String for resources, a NodePath for nodes.
static String _object_db_path_text(const Variant &p_path) {
	switch (p_path.get_type()) {
		case Variant::STRING:
			return *VariantInternal::get_string(&p_path);
		case Variant::STRING_NAME:
			return *VariantInternal::get_string_name(&p_path);
		case Variant::NODE_PATH:
			return *VariantInternal::get_node_path(&p_path);
		default:
			return String();
	}
}

Vector<ObjectID> ObjectDB::_live_instance_ids() {
	// The list is sized with the lock released, since an allocation may report, and sized again when
	// registrations outgrew it meanwhile.
	Vector<ObjectID> ids;
	uint32_t found = 0;
	for (;;) {
		ObjectID *w = ids.ptrw();
		const uint32_t room = uint32_t(ids.size());
		spin_lock.lock();
		const uint32_t count = slot_count;
		if (count <= room) {
			for (uint32_t i = 0; i < slot_max && found < count; i++) {
				const ObjectSlot &slot = object_slots[i];
				if (slot.validator) {
					const uint64_t id = (uint64_t(slot.validator) << OBJECTDB_SLOT_MAX_COUNT_BITS) | uint64_t(i) | (slot.is_ref_counted ? OBJECTDB_REFERENCE_BIT : 0);
					w[found++] = ObjectID(id);
				}
			}
		}
		spin_lock.unlock();
		if (count <= room) {
			break;
		}
		ERR_FAIL_COND_V(ids.resize(count) != OK, Vector<ObjectID>());
	}
	ids.resize(found);
	return ids;
}

// One line per leaked object, with its node or resource path, then a hint. Each object is looked
// up again by its id: the path getter of one leaked object may free another.
static void _object_db_print_leaked_instances(const Vector<ObjectID> &p_ids) {
	MethodBind *node_get_path = ClassDB::get_method(StringName("Node"), StringName("get_path"));
	MethodBind *resource_get_path = ClassDB::get_method(StringName("Resource"), StringName("get_path"));
	Callable::CallError call_error;
	for (const ObjectID &id : p_ids) {
		Object *obj = ObjectDB::get_instance(id);
		if (!obj) {
			continue;
		}
		String extra_info;
		if (node_get_path && obj->is_class("Node")) {
			extra_info = " - Node path: " + _object_db_path_text(node_get_path->call(obj, nullptr, 0, call_error));
		}
		if (resource_get_path && obj->is_class("Resource")) {
			extra_info = " - Resource path: " + _object_db_path_text(resource_get_path->call(obj, nullptr, 0, call_error));
		}
		print_line("Leaked instance: " + String(obj->get_class()) + ":" + String::num_uint64(uint64_t(id)) + extra_info);
	}
	print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
}

void ObjectDB::cleanup() {
	// Nothing is reported with the lock held: reports reach handlers and the leaked objects' own
	// getters, and any of them may look up an id, which takes the lock.
	spin_lock.lock();
	const bool leaked = slot_count > 0;
	spin_lock.unlock();

	if (leaked) {
		ERR_PRINT("ObjectDB instances leaked at exit (run with --verbose for details).");
		if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
			_object_db_print_leaked_instances(_live_instance_ids());
		}
	}

	spin_lock.lock();
	ObjectSlot *slots = object_slots;
	// Leaked objects that are destroyed later find an empty table instead of a freed one.
	object_slots = nullptr;
	slot_max = 0;
	slot_count = 0;
	spin_lock.unlock();
	if (slots) {
		memfree(slots);
	}
}
