#include "core/object/script_virtual.h"

#include "core/object/class_db.h"
#include "core/object/ovvirtual.h"
#include "core/os/mutex.h"

void script_virtual_look_up_once(const Object *p_object, const StringName &p_class, const StringName &p_name, MethodInfo (*p_describe)(), std::atomic<bool> &r_looked_up, void *&r_entry) {
	if (r_looked_up.load(std::memory_order_acquire)) {
		return;
	}
	// The library is asked without a lock held, since its lookup may call back into the engine; two
	// threads that ask at once get the same answer, and the first to finish records it.
	const ObjectOVExtension *extension = p_object->_get_extension();
	void *found = nullptr;
	const uint32_t hash = p_describe().get_compatibility_hash();
	const OVExtensionConstStringNamePtr method_name = &p_name;
	if (extension->get_virtual_call_data2 && extension->call_virtual_with_data) {
		found = extension->get_virtual_call_data2(extension->class_userdata, method_name, hash);
	} else if (extension->get_virtual2) {
		// A null answer here is final: the forms by name alone are for libraries without this one.
		found = reinterpret_cast<void *>(extension->get_virtual2(extension->class_userdata, method_name, hash));
	} else if (ClassDB::get_virtual_method_compatibility_hashes(p_class, p_name).is_empty()) {
		// A library that knows methods by name alone may answer only while no older signature of
		// the method exists that it could mean instead.
		if (extension->get_virtual_call_data && extension->call_virtual_with_data) {
			found = extension->get_virtual_call_data(extension->class_userdata, method_name);
		} else if (extension->get_virtual) {
			found = reinterpret_cast<void *>(extension->get_virtual(extension->class_userdata, method_name));
		}
	}
	static BinaryMutex record_mutex;
	MutexLock lock(record_mutex);
	if (!r_looked_up.load(std::memory_order_relaxed)) {
		r_entry = found;
		r_looked_up.store(true, std::memory_order_release);
	}
}

// The one entry found is kept in call_data, whatever kind it is; function stays unused.
void ScriptVirtual::_ensure_looked_up(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)()) {
	script_virtual_look_up_once(p_object, p_class, name, p_describe, looked_up, call_data);
}

bool ScriptVirtual::has_extension_override(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)()) {
	if (!p_object->_get_extension()) {
		return false;
	}
	_ensure_looked_up(p_object, p_class, p_describe);
	return call_data != nullptr;
}

bool ScriptVirtual::_call_extension(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)(), const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	_ensure_looked_up(p_object, p_class, p_describe);
	if (!call_data) {
		return false;
	}
	script_virtual_call_entry(p_object, name, call_data, p_args, r_ret);
	return true;
}

bool ScriptVirtual::call_no_result(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)()) {
	if (ScriptInstance *instance = p_object->get_script_instance()) {
		Callable::CallError error;
		instance->callp(name, nullptr, 0, error);
		if (error.error == Callable::CallError::CALL_OK) {
			return true;
		}
	}
	if (!p_object->_get_extension()) {
		return false;
	}
	return _call_extension(p_object, p_class, p_describe, nullptr, nullptr);
}
