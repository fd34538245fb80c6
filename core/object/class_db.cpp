// The class registry's records and the hierarchy queries.

#include "core/object/class_db.h"

HashMap<StringName, ClassDB::ClassInfo> ClassDB::classes;
RWLock ClassDB::lock;
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;

void ClassDB::_add_class2(const StringName &p_class, const StringName &p_inherits) {
	RWLockWrite _lock(lock);

	const StringName &name = p_class;

	ERR_FAIL_COND_MSG(classes.has(name), "Class '" + String(name) + "' already exists.");

	classes[name] = ClassInfo();
	ClassInfo &ti = classes[name];
	ti.name = name;
	ti.inherits = p_inherits;
	ti.api = current_api;

	if (!ti.inherits.is_empty()) {
		ERR_FAIL_COND(!classes.has(ti.inherits)); // It MUST be registered.
		ti.parent_ptr = &classes[ti.inherits];
	} else {
		ti.parent_ptr = nullptr;
	}
}

bool ClassDB::class_exists(const StringName &p_class) {
	RWLockRead _lock(lock);
	return classes.has(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	RWLockRead _lock(lock);

	StringName inherits = p_class;
	while (!inherits.is_empty()) {
		if (inherits == p_inherits) {
			return true;
		}
		const ClassInfo *ti = classes.getptr(inherits);
		if (!ti) {
			return false;
		}
		inherits = ti->inherits;
	}
	return false;
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	RWLockRead _lock(lock);

	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), "Cannot get class '" + String(p_class) + "'.");
	return ti->inherits;
}

StringName ClassDB::get_parent_class_nocheck(const StringName &p_class) {
	RWLockRead _lock(lock);

	const ClassInfo *ti = classes.getptr(p_class);
	if (!ti) {
		return StringName();
	}
	return ti->inherits;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	RWLockRead _lock(lock);

	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return ti->exposed;
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	RWLockRead _lock(lock);

	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method && *method) {
			return *method;
		}
		type = type->parent_ptr;
	}
	return nullptr;
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	RWLockRead _lock(lock);

	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		for (const List<PropertyInfo>::Element *E = type->property_list.front(); E; E = E->next()) {
			if (p_validator) {
				// The object may adjust or hide what it exposes.
				PropertyInfo info = E->get();
				p_validator->validate_property(info);
				p_list->push_back(info);
			} else {
				p_list->push_back(E->get());
			}
		}
		if (p_no_inheritance) {
			return;
		}
		type = type->parent_ptr;
	}
}
