// The identity of callables: construction, sharing and release of the custom records, the object a
// callable or signal names, the base comparator, hashing and equality, and the base behaviour of
// custom records.

#include "core/variant/callable.h"

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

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
	if (unlikely(p_custom->referenced)) {
		object = 0;
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	// The record's creation reference becomes this callable's.
	p_custom->referenced = true;
	object = 0;
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		if (!p_callable.custom->ref_count.ref()) {
			object = 0; // The record is being destroyed: the copy is null.
		} else {
			object = 0;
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
		if (p_callable.is_custom()) {
			if (custom == p_callable.custom) {
				return *this;
			}
		}
		cleanup_ref = custom;
		custom = nullptr;
	}

	// The new content is taken before the old record is let go, in case the old record is what keeps
	// the new one alive.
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
	if (is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(get_object_id());
}

const Callable *Callable::get_base_comparator() const {
	const Callable *base = nullptr;
	if (is_custom()) {
		base = custom->get_base_comparator();
	}
	if (base) {
		return base;
	}
	return this;
}

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	uint32_t hash = method.hash();
	hash = hash_murmur3_one_32(uint32_t(object & 0xFFFFFFFF), hash);
	hash = hash_murmur3_one_32(uint32_t(object >> 32), hash);
	return hash_fmix32(hash);
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();

	if (custom_a == custom_b) {
		if (custom_a) {
			if (custom == p_callable.custom) {
				return true; // Same record.
			}
			CallableCustom::CompareEqualFunc eq_a = custom->get_compare_equal_func();
			CallableCustom::CompareEqualFunc eq_b = p_callable.custom->get_compare_equal_func();
			if (eq_a == eq_b) {
				return eq_a(custom, p_callable.custom);
			}
			return false;
		}
		return object == p_callable.object && method == p_callable.method;
	}
	return false;
}

bool Callable::operator!=(const Callable &p_callable) const {
	return !(*this == p_callable);
}

Object *Signal::get_object() const {
	if (object.is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(object);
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
