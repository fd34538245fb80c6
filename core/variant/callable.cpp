// Callables and signals as values: construction, sharing and release of the custom records, the
// object a callable or signal names, validity, immediate, deferred and remote calls, binding,
// creation from a value, text forms, hashing, equality and ordering, the base behaviour of custom
// records, the signal operations, and the adapter that makes a callable the "less than" of a sort.

#include "core/variant/callable.h"

#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/array_argument_list.h"
#include "core/variant/callable_argument_list.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

/* Construction and lifetime. */

Callable::Callable(const Object *p_object, const StringName &p_method) {
	if (unlikely(p_method == StringName())) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	if (unlikely(p_object == nullptr)) {
		object = 0;
		ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
	}

	object = p_object->get_instance_id();
	method = p_method;
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (unlikely(p_method == StringName())) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}

	object = p_object;
	method = p_method;
}

Callable::Callable(CallableCustom *p_custom) {
	object = 0;
	ERR_FAIL_NULL(p_custom);
	if (unlikely(p_custom->referenced)) {
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	// The record's creation reference becomes this callable's.
	p_custom->referenced = true;
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		object = 0;
		// A record whose count already fell to 0 is being destroyed: the copy stays null.
		if (p_callable.custom->ref_count.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

Callable &Callable::operator=(const Callable &p_callable) {
	CallableCustom *cleanup_ref = nullptr;
	if (is_custom()) {
		if (p_callable.is_custom() && custom == p_callable.custom) {
			return *this;
		}
		cleanup_ref = custom;
		custom = nullptr;
	}

	// The new content is taken before the old record is let go, since the old record may be what
	// keeps the new one alive.
	if (p_callable.is_custom()) {
		method = StringName();
		object = 0;
		if (p_callable.custom->ref_count.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}

	if (cleanup_ref != nullptr && cleanup_ref->ref_count.unref()) {
		memdelete(cleanup_ref);
	}
	return *this;
}

Callable::~Callable() {
	if (is_custom()) {
		if (custom->ref_count.unref()) {
			memdelete(custom);
		}
	}
}

/* Identity. */

ObjectID Callable::get_object_id() const {
	if (is_null()) {
		return ObjectID();
	} else if (is_custom()) {
		return custom->get_object();
	} else {
		return ObjectID(object);
	}
}

Object *Callable::get_object() const {
	const ObjectID id = get_object_id();
	// Id 0 never names an object; it needs no lookup.
	if (id.is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(id);
}

StringName Callable::get_method() const {
	if (is_custom()) {
		return custom->get_method();
	}
	return method;
}

CallableCustom *Callable::get_custom() const {
	ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, "Can't get custom on non-CallableCustom \"" + operator String() + "\".");
	return custom;
}

bool Callable::is_valid() const {
	if (is_custom()) {
		return custom->is_valid();
	}
	const Object *target = get_object();
	return target && target->has_method(method);
}

int Callable::get_argument_count(bool *r_is_valid) const {
	if (is_custom()) {
		bool valid = false;
		return custom->get_argument_count(r_is_valid ? *r_is_valid : valid);
	}
	const Object *target = get_object();
	if (target == nullptr) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	return target->get_method_argument_count(method, r_is_valid);
}

int Callable::get_bound_arguments_count() const {
	return is_custom() ? custom->get_bound_arguments_count() : 0;
}

void Callable::get_bound_arguments_ref(Vector<Variant> &r_arguments) const {
	if (is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.clear();
	}
}

Array Callable::get_bound_arguments() const {
	Vector<Variant> values;
	get_bound_arguments_ref(values);
	Array result;
	result.resize(values.size());
	for (int i = 0; i < values.size(); i++) {
		result[i] = values[i];
	}
	return result;
}

int Callable::get_unbound_arguments_count() const {
	return is_custom() ? custom->get_unbound_arguments_count() : 0;
}

const Callable *Callable::get_base_comparator() const {
	const Callable *base = nullptr;
	if (is_custom()) {
		base = custom->get_base_comparator();
	}
	return base ? base : this;
}

/* Calls. */

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		r_return_value = Variant();
	} else if (is_custom()) {
		if (!custom->is_valid()) {
			r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			r_return_value = Variant();
			return;
		}
		custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
	} else {
		Object *target = get_object();
		if (target == nullptr) {
			r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			r_return_value = Variant();
			return;
		}
		r_return_value = target->callp(method, p_arguments, p_argcount, r_call_error);
	}
}

Variant Callable::callv(const Array &p_arguments) const {
	ArrayArgumentList argptrs(p_arguments);
	CallError ce;
	Variant ret;
	callp(argptrs.ptr(), argptrs.size(), ret, ce);
	return ret;
}

void Callable::call_deferredp(const Variant **p_arguments, int p_argcount) const {
	// Before start-up creates the main queue there is nowhere to keep the call.
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL(queue);
	queue->push_callablep(*this, p_arguments, p_argcount, true);
}

Error Callable::rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	} else if (is_custom()) {
		return custom->rpc(p_id, p_arguments, p_argcount, r_call_error);
	}

	Object *target = get_object();
	if (target == nullptr) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	}

	// The remote call goes through the target's "rpc_id" with the peer and the method name in front.
	static const StringName rpc_id_name = _scs_create("rpc_id", true);
	CallableArgumentList argptrs(p_argcount + 2);
	const Variant peer = p_id;
	const Variant method_name = method;
	argptrs[0] = &peer;
	argptrs[1] = &method_name;
	for (int i = 0; i < p_argcount; i++) {
		argptrs[i + 2] = p_arguments[i];
	}

	CallError inner_error;
	const Variant result = target->callp(rpc_id_name, argptrs.ptr(), p_argcount + 2, inner_error);
	// Only whether the remote call was attempted is reported here; its outcome is the Error returned.
	r_call_error.error = CallError::CALL_OK;
	return Error(int64_t(result));
}

/* Binding. */

Callable Callable::bindp(const Variant **p_arguments, int p_argcount) const {
	ERR_FAIL_COND_V(p_argcount < 0, Callable(*this));
	Vector<Variant> values;
	values.resize(p_argcount);
	Variant *write = values.ptrw();
	for (int i = 0; i < p_argcount; i++) {
		write[i] = *p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, values)));
}

Callable Callable::bindv(const Array &p_arguments) {
	if (p_arguments.is_empty()) {
		return *this; // No wrapper for nothing to bind.
	}
	ArrayArgumentList argptrs(p_arguments);
	return bindp(argptrs.ptr(), argptrs.size());
}

Callable Callable::unbind(int p_argcount) const {
	ERR_FAIL_COND_V_MSG(p_argcount <= 0, Callable(*this), "Amount of unbind() arguments must be 1 or greater.");
	return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}

/* Text, hash and comparisons. */

// The script part of a callable's or signal's text: "(global name)" when asked for and the script
// has one, else "(file name)" when the script comes from a resource file, else nothing.
static String _callable_script_label(const Object *p_object, bool p_use_global_name) {
	const Ref<Script> script = p_object->get_script();
	if (script.is_null()) {
		return String();
	}
	if (p_use_global_name) {
		const StringName global_name = script->get_global_name();
		if (!global_name.is_empty()) {
			return "(" + String(global_name) + ")";
		}
	}
	const String path = script->get_path();
	if (path.is_resource_file()) {
		return "(" + path.get_file() + ")";
	}
	return String();
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_as_text();
	}
	if (is_null()) {
		return "null::null";
	}
	Object *target = get_object();
	if (target == nullptr) {
		return "null::" + String(method);
	}
	return target->get_class() + _callable_script_label(target, true) + "::" + String(method);
}

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	// The name's stored hash (the empty name's for the null form), then the id as two 32-bit blocks.
	uint32_t h = method.hash();
	h = hash_murmur3_one_32(uint32_t(object & 0xFFFFFFFF), h);
	h = hash_murmur3_one_32(uint32_t(object >> 32), h);
	return hash_fmix32(h);
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return false;
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return true;
		}
		const CallableCustom::CompareEqualFunc equal_a = custom->get_compare_equal_func();
		const CallableCustom::CompareEqualFunc equal_b = p_callable.custom->get_compare_equal_func();
		return equal_a == equal_b && equal_a(custom, p_callable.custom);
	}
	return object == p_callable.object && method == p_callable.method;
}

bool Callable::operator!=(const Callable &p_callable) const {
	return !(*this == p_callable);
}

bool Callable::operator<(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return custom_b; // Standard and null callables order before custom ones.
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return false;
		}
		const CallableCustom::CompareLessFunc less_a = custom->get_compare_less_func();
		const CallableCustom::CompareLessFunc less_b = p_callable.custom->get_compare_less_func();
		if (less_a == less_b) {
			return less_a(custom, p_callable.custom);
		}
		// Records of different classes order by their class's function, compared as addresses.
		return reinterpret_cast<uintptr_t>(less_a) < reinterpret_cast<uintptr_t>(less_b);
	}
	if (object != p_callable.object) {
		return object < p_callable.object;
	}
	return method < p_callable.method;
}

/* Creation from a value. */

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
	ERR_FAIL_COND_V_MSG(p_method == StringName(), Callable(), "Method argument to Callable::create method must be a non-empty string.");

	switch (p_variant.get_type()) {
		case Variant::NIL:
			// A standard callable on id 0: not null, but never valid.
			return Callable(ObjectID(), p_method);
		case Variant::OBJECT:
			// The stored id, also when that object has been freed since.
			return Callable(p_variant.operator ObjectID(), p_method);
		default:
			return Callable(memnew(VariantCallable(p_variant, p_method)));
	}
}

/* Base behaviour of custom records. */

CallableCustom::CallableCustom() {
	ref_count.init();
}

bool CallableCustom::is_valid() const {
	const ObjectID id = get_object();
	return id.is_valid() && ObjectDB::get_instance(id) != nullptr;
}

StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), "Can't get method on CallableCustom \"" + get_as_text() + "\".");
}

Error CallableCustom::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	r_call_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	return ERR_UNCONFIGURED;
}

const Callable *CallableCustom::get_base_comparator() const {
	return nullptr;
}

int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

int CallableCustom::get_bound_arguments_count() const {
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

int CallableCustom::get_unbound_arguments_count() const {
	return 0;
}

/* Signal. */

Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
	object = p_object->get_instance_id();
	name = p_name;
}

Object *Signal::get_object() const {
	if (object.is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(object);
}

Signal::operator String() const {
	Object *target = get_object();
	if (target == nullptr) {
		return "null::[signal]" + String(name);
	}
	// Unlike a callable's text, a signal's does not show the script's global name.
	return target->get_class() + _callable_script_label(target, false) + "::[signal]" + String(name);
}

bool Signal::operator==(const Signal &p_signal) const {
	return object == p_signal.object && name == p_signal.name;
}

bool Signal::operator!=(const Signal &p_signal) const {
	return !(*this == p_signal);
}

bool Signal::operator<(const Signal &p_signal) const {
	if (object != p_signal.object) {
		return object < p_signal.object;
	}
	return name < p_signal.name;
}

Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
	Object *obj = get_object();
	if (obj == nullptr) {
		return ERR_INVALID_DATA;
	}
	return obj->emit_signalp(name, p_arguments, p_argcount);
}

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
	return obj->connect(name, p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) {
	Object *obj = get_object();
	ERR_FAIL_NULL(obj);
	obj->disconnect(name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->is_connected(name, p_callable);
}

bool Signal::has_connections() const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->has_connections(name);
}

Array Signal::get_connections() const {
	Object *obj = get_object();
	if (obj == nullptr) {
		return Array();
	}
	List<Object::Connection> connections;
	obj->get_signal_connection_list(name, &connections);
	Array result;
	for (const Object::Connection &connection : connections) {
		result.push_back(connection);
	}
	return result;
}

/* Sorting through a callable. */

bool CallableComparator::operator()(const Variant &p_l, const Variant &p_r) const {
	const Variant *args[2] = { &p_l, &p_r };
	Callable::CallError err;
	Variant res;
	func.callp(args, 2, res, err);
	ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false, "Error calling compare method: " + Variant::get_callable_error_text(func, args, 2, err));
	return bool(res);
}
