#include "core/object/ovvirtual.h"

#include "core/object/class_db.h"
#include "core/os/mutex.h"

void OVVirtual::_look_up(const Object *p_object, String (*p_class)(), MethodInfo (*p_describe)()) {
	if (looked_up.load(std::memory_order_acquire)) {
		return;
	}
	// The library is asked without a lock held, since its lookup may call back into the engine; two
	// threads that ask at once get the same answer, and the first to finish records it.
	const ObjectOVExtension *extension = p_object->_get_extension();
	void *found = nullptr;
	const uint32_t hash = p_describe().get_compatibility_hash();
	const OVExtensionConstStringNamePtr method_name = &name;
	if (extension->get_virtual_call_data2 && extension->call_virtual_with_data) {
		found = extension->get_virtual_call_data2(extension->class_userdata, method_name, hash);
	} else if (extension->get_virtual2) {
		// A null answer here is final: the forms by name alone are for libraries without this one.
		found = reinterpret_cast<void *>(extension->get_virtual2(extension->class_userdata, method_name, hash));
	} else if (ClassDB::get_virtual_method_compatibility_hashes(StringName(p_class()), name).is_empty()) {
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
	if (!looked_up.load(std::memory_order_relaxed)) {
		entry = found;
		looked_up.store(true, std::memory_order_release);
	}
}

bool OVVirtual::has_extension_override(const Object *p_object, String (*p_class)(), MethodInfo (*p_describe)()) {
	if (!p_object->_get_extension()) {
		return false;
	}
	_look_up(p_object, p_class, p_describe);
	return entry != nullptr;
}

void OVVirtual::_report_script_pointer() const {
	ERR_PRINT(vformat("The script's answer to %s is an integer, not a native object: it is ignored.", name));
}

void OVVirtual::report_missing_required(const Object *p_object, const char *p_file, int p_line) const {
	if (!_err_reports_wanted()) {
		return;
	}
	const String function = "_ovvirtual_" + String(name) + "_call";
	_err_print_error(function.utf8().get_data(), p_file, p_line, "Required virtual method " + p_object->get_class() + "::" + String(name) + " must be overridden before calling.");
}
