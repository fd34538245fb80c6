// Reference counting with notice to the script, the extension and the instance bindings when the
// number of holders crosses the boundary between one and more than one; weak references.

#include "core/object/ref_counted.h"

#include "core/object/script_instance.h"

#include <thread>

RefCounted::RefCounted() :
		Object(true) {
}

uint32_t RefCounted::_increment_if_alive() {
	uint32_t count = refcount.load(std::memory_order_acquire);
	while (true) {
		// A count of 0 belongs to an object being destroyed; a count at its maximum would wrap to 0.
		if (count == 0 || count == UINT32_MAX) {
			return 0;
		}
		if (refcount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			return count;
		}
	}
}

void RefCounted::_notify_reference_gained() {
	if (get_script_instance()) {
		get_script_instance()->reference_added();
	}
	if (_get_extension() && _get_extension()->reference) {
		_get_extension()->reference(_get_extension_instance());
	}

	if (_instance_bindings != nullptr) {
		MutexLock lock(instance_binding_mutex);
		// The count is read again after each callback, which may have added bindings.
		for (uint32_t i = 0; i < instance_binding_count; i++) {
			if (_instance_bindings[i].reference_callback) {
				_instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, true);
			}
		}
	}
}

bool RefCounted::reference() {
	const uint32_t previous = _increment_if_alive();
	if (previous == 0) {
		return false;
	}
	if (previous == 1) {
		_notify_reference_gained();
	}
	return true;
}

bool RefCounted::unreference() {
	// Read while this holder's reference still keeps the object: without parties there is nothing to
	// tell, and the step is all there is.
	if (!get_script_instance() && !_get_extension() && _instance_bindings == nullptr) {
		return refcount.fetch_sub(1, std::memory_order_acq_rel) == 1;
	}

	releases_telling.fetch_add(1, std::memory_order_acq_rel);
	const uint32_t remaining = refcount.fetch_sub(1, std::memory_order_acq_rel) - 1;
	bool die = remaining == 0;

	if (remaining <= 1) {
		// From 2 to 1 or from 1 to 0: every party is told, and any of them may keep the object.
		if (get_script_instance()) {
			const bool script_ret = get_script_instance()->reference_released();
			die = die && script_ret;
		}
		if (_get_extension() && _get_extension()->unreference) {
			_get_extension()->unreference(_get_extension_instance());
		}

		if (_instance_bindings != nullptr) {
			MutexLock lock(instance_binding_mutex);
			for (uint32_t i = 0; i < instance_binding_count; i++) {
				if (_instance_bindings[i].reference_callback) {
					if (!_instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, false)) {
						die = false;
					}
				}
			}
		}
	}

	// The last access of a release that leaves the object to others.
	if (releases_telling.fetch_sub(1, std::memory_order_acq_rel) != 1 && remaining == 0) {
		// No holder is left to start a new release: wait for those still telling of theirs.
		while (releases_telling.load(std::memory_order_acquire) != 0) {
			std::this_thread::yield();
		}
	}
	return die;
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	// The first holder turns the creation reference into its own: the count stays at 1.
	if (refcount_init.load(std::memory_order_acquire) == 1 && refcount_init.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		unreference(); // At least 1 is left, so this never asks for deletion.
	}
	return true;
}

int RefCounted::get_reference_count() const {
	return int(refcount.load(std::memory_order_acquire));
}

bool RefCounted::_init_ref_bind() {
	if (!init_ref()) {
		return false;
	}
	script_reference_count.fetch_add(1, std::memory_order_acq_rel);
	return true;
}

bool RefCounted::_reference_bind() {
	if (!reference()) {
		return false;
	}
	script_reference_count.fetch_add(1, std::memory_order_acq_rel);
	return true;
}

bool RefCounted::_unreference_bind() {
	// Only a reference that a script took itself may be given back by a script: the rest belong to
	// Refs and values, which would be left pointing to a freed object.
	uint32_t taken = script_reference_count.load(std::memory_order_acquire);
	do {
		ERR_FAIL_COND_V_MSG(taken == 0, false, "Can't unreference: this object holds no reference taken through reference() or init_ref(). Its other references belong to their holders.");
	} while (!script_reference_count.compare_exchange_weak(taken, taken - 1, std::memory_order_acq_rel, std::memory_order_acquire));

	if (unreference()) {
		// The script's own reference was the last one; no holder is left to free the object.
		memdelete(this);
		return true;
	}
	return false;
}

RefCounted *ObjectDB::_take_reference(ObjectID p_instance_id, uint32_t &r_previous_count) {
	r_previous_count = 0;
	const uint64_t id = p_instance_id;
	const uint32_t slot = id & OBJECTDB_SLOT_MAX_COUNT_MASK;

	spin_lock.lock();
	const uint32_t slot_max = ObjectDB::slot_max;
	if (unlikely(slot >= slot_max)) {
		spin_lock.unlock();
		ERR_FAIL_COND_V(slot >= slot_max, nullptr);
	}
	const uint64_t validator = (id >> OBJECTDB_SLOT_MAX_COUNT_BITS) & OBJECTDB_VALIDATOR_MASK;
	RefCounted *object = nullptr;
	if (object_slots[slot].validator == validator && object_slots[slot].is_ref_counted) {
		// The slot is cleared before the object's memory is released, and that needs this lock, so
		// the object can be touched here; only the plain count is, no outside party is called.
		object = static_cast<RefCounted *>(object_slots[slot].object);
		r_previous_count = object->_increment_if_alive();
		if (r_previous_count == 0) {
			object = nullptr;
		}
	}
	spin_lock.unlock();
	return object;
}

Variant WeakRef::get_ref() const {
	if (ref.is_null()) {
		return Variant();
	}

	if (!ref.is_ref_counted()) {
		// A plain object is returned without any claim on it.
		Object *object = ObjectDB::get_instance(ref);
		return object ? Variant(object) : Variant();
	}

	// The reference is taken under the database's lock, so a target freed on another thread
	// meanwhile can't be touched after its deletion.
	uint32_t previous_count = 0;
	RefCounted *target = ObjectDB::_take_reference(ref, previous_count);
	if (!target) {
		// Gone, or its count already reached 0: an Object value holding no object.
		if (ObjectDB::get_instance(ref)) {
			return Variant((Object *)nullptr);
		}
		return Variant();
	}
	if (previous_count == 1) {
		target->_notify_reference_gained();
	}
	Variant result(target); // Takes a reference of its own.
	if (target->unreference()) {
		memdelete(target); // Not reached: the result still holds the object.
	}
	return result;
}

void WeakRef::set_obj(Object *p_object) {
	ref = p_object ? p_object->get_instance_id() : ObjectID();
}

void WeakRef::set_ref(const Ref<RefCounted> &p_ref) {
	ref = p_ref.is_valid() ? p_ref->get_instance_id() : ObjectID();
}
