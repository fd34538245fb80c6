// The class records, the inheritance queries and instantiation by class name.

#include "core/object/class_db.h"

#include "core/object/class_db_report.h"
#include "core/string/print_string.h"

HashMap<StringName, ClassDB::ClassInfo> ClassDB::classes;
HashMap<StringName, StringName> ClassDB::compat_classes;
HashMap<StringName, StringName> ClassDB::resource_base_extensions;
HashMap<StringName, HashMap<StringName, Variant>> ClassDB::default_values;
HashSet<StringName> ClassDB::default_values_cached;
HashMap<StringName, ClassDB::NativeStruct> ClassDB::native_structs;
RWLock ClassDB::lock;
BinaryMutex ClassDB::default_values_mutex;
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;
Array ClassDB::default_array_arg = Array::create_read_only();

void ClassDB::_add_class2(const StringName &p_class, const StringName &p_inherits) {
	bool exists = false;
	bool parent_missing = false;
	{
		RWLockWrite write_lock(lock);
		if (classes.has(p_class)) {
			exists = true;
		} else {
			ClassInfo &ti = classes[p_class];
			ti.name = p_class;
			ti.inherits = p_inherits;
			ti.api = current_api;
			if (!ti.inherits.is_empty()) {
				ti.parent_ptr = classes.getptr(ti.inherits);
				// The record stays registered and behaves as a root.
				parent_missing = ti.parent_ptr == nullptr;
			}
			_methods_changed();
		}
	}
	if (exists) {
		CLASSDB_REPORT_COND("classes.has(name)", "Class '" + String(p_class) + "' already exists.");
		return;
	}
	if (parent_missing) {
		CLASSDB_REPORT_COND("!classes.has(ti.inherits)", "");
	}
}

ClassDB::ClassInfo *ClassDB::_set_class_registration(const StringName &p_class, Object *(*p_creation_func)(bool), bool p_set_virtual, bool p_virtual, void *p_class_ptr) {
	// The global lock orders registrations; the exclusive lock keeps queries on other threads from
	// reading the record while it changes.
	RWLockWrite write_lock(lock);
	ClassInfo *t = classes.getptr(p_class);
	if (t) {
		t->creation_func = p_creation_func;
		t->exposed = true;
		if (p_set_virtual) {
			t->is_virtual = p_virtual;
		}
		t->class_ptr = p_class_ptr;
		t->api = current_api;
	}
	return t;
}

void ClassDB::set_current_api(APIType p_api) {
	current_api = p_api;
}

ClassDB::APIType ClassDB::get_current_api() {
	return current_api;
}

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
	RWLockWrite write_lock(lock);
	compat_classes[p_class] = p_fallback;
}

StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
	RWLockRead read_lock(lock);
	if (classes.has(p_class)) {
		return p_class;
	}
	const StringName *fallback = compat_classes.getptr(p_class);
	return fallback ? *fallback : p_class;
}

bool ClassDB::_is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	for (const ClassInfo *c = classes.getptr(p_class); c; c = c->parent_ptr) {
		if (c->name == p_inherits) {
			return true;
		}
	}
	return false;
}

bool ClassDB::class_exists(const StringName &p_class) {
	RWLockRead read_lock(lock);
	return classes.has(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	RWLockRead read_lock(lock);
	return _is_parent_class(p_class, p_inherits);
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	StringName parent;
	ClassInfo *ti;
	{
		RWLockRead read_lock(lock);
		ti = classes.getptr(p_class);
		if (ti) {
			parent = ti->inherits;
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, StringName(), "Cannot get class '" + String(p_class) + "'.");
	return parent;
}

StringName ClassDB::get_parent_class_nocheck(const StringName &p_class) {
	RWLockRead read_lock(lock);
	const ClassInfo *ti = classes.getptr(p_class);
	return ti ? ti->inherits : StringName();
}

bool ClassDB::get_inheritance_chain_nocheck(const StringName &p_class, Vector<StringName> &r_chain) {
	RWLockRead read_lock(lock);
	const ClassInfo *start = classes.getptr(p_class);
	if (!start) {
		return false;
	}
	int count = 0;
	for (const ClassInfo *c = start; c; c = c->parent_ptr) {
		count++;
	}
	const int offset = r_chain.size();
	r_chain.resize(offset + count);
	StringName *names = r_chain.ptrw();
	int i = offset;
	for (const ClassInfo *c = start; c; c = c->parent_ptr) {
		names[i++] = c->name;
	}
	return true;
}

void ClassDB::get_class_list(List<StringName> *p_classes) {
	{
		RWLockRead read_lock(lock);
		for (const KeyValue<StringName, ClassInfo> &E : classes) {
			p_classes->push_back(E.key);
		}
	}
	p_classes->sort();
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes) {
	RWLockRead read_lock(lock);
	for (const KeyValue<StringName, ClassInfo> &E : classes) {
		if (E.key != p_class && _is_parent_class(E.key, p_class)) {
			p_classes->push_back(E.key);
		}
	}
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	APIType api = API_NONE;
	ClassInfo *ti;
	{
		RWLockRead read_lock(lock);
		ti = classes.getptr(p_class);
		if (ti) {
			api = ti->api;
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, "Cannot get class '" + String(p_class) + "'.");
	return api;
}

uint32_t ClassDB::get_api_hash(APIType p_api) {
	return 0;
}

void ClassDB::end_core_registration() {
	set_current_api(API_NONE);
	print_verbose("CORE API HASH: " + itos(get_api_hash(API_CORE)));
	print_verbose("EDITOR API HASH: " + itos(get_api_hash(API_EDITOR)));
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	bool exposed = false;
	ClassInfo *ti;
	{
		RWLockRead read_lock(lock);
		ti = classes.getptr(p_class);
		if (ti) {
			exposed = ti->exposed;
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return exposed;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	bool disabled = false;
	ClassInfo *ti;
	{
		RWLockRead read_lock(lock);
		ti = classes.getptr(p_class);
		if (!ti || !ti->creation_func) {
			const StringName *fallback = compat_classes.getptr(p_class);
			if (fallback) {
				ti = classes.getptr(*fallback);
			}
		}
		if (ti) {
			disabled = ti->disabled;
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return !disabled;
}

bool ClassDB::_can_instantiate(ClassInfo *p_class_info) {
	if (!p_class_info || p_class_info->disabled || !p_class_info->creation_func) {
		return false;
	}
	const ObjectOVExtension *extension = p_class_info->ovextension;
	if (!extension) {
		return true;
	}
	return extension->create_instance || extension->create_instance_notify;
}

ClassDB::ClassInfo *ClassDB::_get_instantiable_record(const StringName &p_class) {
	ClassInfo *ti = classes.getptr(p_class);
	if (!_can_instantiate(ti)) {
		const StringName *fallback = compat_classes.getptr(p_class);
		if (fallback) {
			ti = classes.getptr(*fallback);
		}
	}
	return ti;
}

// A name without a record may still name a global script class; scripts are not part of this
// registry, so such names answer as unknown classes.
bool ClassDB::can_instantiate(const StringName &p_class) {
	bool result = false;
	ClassInfo *ti;
	{
		RWLockRead read_lock(lock);
		ti = classes.getptr(p_class);
		result = _can_instantiate(ti);
	}
	if (!ti) {
		ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
	}
	return result;
}

bool ClassDB::is_abstract(const StringName &p_class) {
	bool result = false;
	ClassInfo *ti;
	{
		RWLockRead read_lock(lock);
		ti = classes.getptr(p_class);
		if (ti) {
			if (ti->creation_func) {
				result = false;
			} else if (!ti->ovextension) {
				result = true;
			} else {
				result = !ti->ovextension->create_instance && !ti->ovextension->create_instance_notify;
			}
		}
	}
	if (!ti) {
		ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
	}
	return result;
}

bool ClassDB::is_virtual(const StringName &p_class) {
	bool result = false;
	ClassInfo *ti;
	{
		RWLockRead read_lock(lock);
		ti = classes.getptr(p_class);
		result = _can_instantiate(ti) && ti->is_virtual;
	}
	if (!ti) {
		ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
	}
	return result;
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize) {
	ClassInfo *ti;
	bool disabled = false;
	Object *(*creation_func)(bool) = nullptr;
	ObjectOVExtension *extension = nullptr;
	{
		RWLockRead read_lock(lock);
		ti = _get_instantiable_record(p_class);
		if (ti) {
			disabled = ti->disabled;
			creation_func = ti->creation_func;
			extension = ti->ovextension;
		}
	}
	// Messages name the class asked for, even when its replacement was looked up.
	ERR_FAIL_NULL_V_MSG(ti, nullptr, "Cannot get class '" + String(p_class) + "'.");
	if (disabled) {
		CLASSDB_REPORT_COND_V("ti->disabled", "nullptr", "Class '" + String(p_class) + "' is disabled.");
		return nullptr;
	}
	if (!creation_func) {
		CLASSDB_REPORT_NULL("ti->creation_func", "Class '" + String(p_class) + "' or its base class cannot be instantiated.");
		return nullptr;
	}

	// The factory runs with no registry lock held: constructors register classes and query the
	// registry themselves.
	if (extension) {
		if (extension->create_instance_notify) {
			return (Object *)extension->create_instance_notify(extension->class_userdata, p_notify_postinitialize);
		}
		if (extension->create_instance) {
			return (Object *)extension->create_instance(extension->class_userdata);
		}
	}
	return creation_func(p_notify_postinitialize);
}

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true);
}

// There are no placeholder instances, so this is the same as instantiate.
Object *ClassDB::instantiate_no_placeholders(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true);
}

Object *ClassDB::instantiate_without_postinitialization(const StringName &p_class) {
	return _instantiate_internal(p_class, false, false);
}
