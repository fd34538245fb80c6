#include "core/object/script_virtual.h"

#include "core/object/class_db.h"
#include "core/os/mutex.h"

void ScriptVirtual::_ensure_looked_up(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)()) {
	if (looked_up.load(std::memory_order_acquire)) {
		return;
	}
	// The library is asked without a lock held, since its lookup may call back into the engine; two
	// threads that ask at once get the same answer, and the first to finish records it.
	const ObjectOVExtension *extension = p_object->_get_extension();
	OVExtensionClassCallVirtual found_function = nullptr;
	void *found_call_data = nullptr;
	const uint32_t hash = p_describe().get_compatibility_hash();
	const OVExtensionConstStringNamePtr method_name = &name;
	if (extension->get_virtual_call_data2 && extension->call_virtual_with_data) {
		found_call_data = extension->get_virtual_call_data2(extension->class_userdata, method_name, hash);
	} else if (extension->get_virtual2) {
		found_function = extension->get_virtual2(extension->class_userdata, method_name, hash);
	} else if (ClassDB::get_virtual_method_compatibility_hashes(p_class, name).is_empty()) {
		// A library that knows methods by name alone may answer only while no older signature of
		// the method exists that it could mean instead.
		if (extension->get_virtual_call_data && extension->call_virtual_with_data) {
			found_call_data = extension->get_virtual_call_data(extension->class_userdata, method_name);
		} else if (extension->get_virtual) {
			found_function = extension->get_virtual(extension->class_userdata, method_name);
		}
	}
	static BinaryMutex record_mutex;
	MutexLock lock(record_mutex);
	if (!looked_up.load(std::memory_order_relaxed)) {
		function = found_function;
		call_data = found_call_data;
		looked_up.store(true, std::memory_order_release);
	}
}

bool ScriptVirtual::has_extension_override(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)()) {
	if (!p_object->_get_extension()) {
		return false;
	}
	_ensure_looked_up(p_object, p_class, p_describe);
	return function != nullptr || call_data != nullptr;
}

bool ScriptVirtual::_call_extension(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)(), const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	_ensure_looked_up(p_object, p_class, p_describe);
	if (call_data) {
		const ObjectOVExtension *extension = p_object->_get_extension();
		extension->call_virtual_with_data(p_object->_get_extension_instance(), &name, call_data, p_args, r_ret);
		return true;
	}
	if (function) {
		function(p_object->_get_extension_instance(), p_args, r_ret);
		return true;
	}
	return false;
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
