// Properties of the class registry: declarations with their accessors, groups and arrays; reading
// and writing a property on an object by calling its accessors; and the cache of default values.

#include "core/object/class_db.h"

#include "core/config/engine.h"
#include "core/object/class_db_report.h"

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	ClassInfo *type;
	{
		RWLockRead read_lock(lock);
		type = classes.getptr(p_class);
	}
	ERR_FAIL_NULL(type);

	// Each lookup takes the lock by itself; a method that is not bound yet resolves to null and is
	// then called by name.
	MethodBind *mb_set = p_setter.is_empty() ? nullptr : get_method(p_class, p_setter);
	MethodBind *mb_get = p_getter.is_empty() ? nullptr : get_method(p_class, p_getter);

	const StringName name = p_pinfo.name;
	PropertyAccessor accessor;
	accessor.index = p_index;
	accessor.setter = p_setter;
	accessor.getter = p_getter;
	accessor.setter_bind = mb_set;
	accessor.getter_bind = mb_get;
	accessor.type = p_pinfo.type;

	{
		RWLockWrite write_lock(lock);
		// The record is looked up again: it may have gone while the lock was released.
		type = classes.getptr(p_class);
		if (type) {
			type->property_list.push_back(p_pinfo);
			type->property_map[name] = p_pinfo;
			type->property_accessors[name] = accessor;
		}
	}
	ERR_FAIL_NULL(type);
}

// Groups, subgroups and array headers are entries of the ordered list only.
ClassDB::ClassInfo *ClassDB::_append_property_list_entry(const StringName &p_class, const PropertyInfo &p_entry) {
	RWLockWrite write_lock(lock);
	ClassInfo *type = classes.getptr(p_class);
	if (type) {
		type->property_list.push_back(p_entry);
	}
	return type;
}

// The prefix of a group or subgroup, with the indent depth appended when there is one.
static String class_db_group_prefix(const String &p_prefix, int p_indent_depth) {
	if (p_indent_depth > 0) {
		return p_prefix + "," + itos(p_indent_depth);
	}
	return p_prefix;
}

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	ClassInfo *type = _append_property_list_entry(p_class, PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, class_db_group_prefix(p_prefix, p_indent_depth), PROPERTY_USAGE_GROUP));
	ERR_FAIL_NULL(type);
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	ClassInfo *type = _append_property_list_entry(p_class, PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, class_db_group_prefix(p_prefix, p_indent_depth), PROPERTY_USAGE_SUBGROUP));
	ERR_FAIL_NULL(type);
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	ClassInfo *type = _append_property_list_entry(p_class, PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, p_array_element_prefix));
	ERR_FAIL_NULL(type);
}

void ClassDB::add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, "", p_count_usage | PROPERTY_USAGE_ARRAY, p_label + "," + p_array_element_prefix), p_count_setter, p_count_getter);
}

void ClassDB::add_linked_property(const StringName &p_class, const String &p_property, const String &p_linked_property) {
	// Linked properties only matter to an editor, which this run-time does not have.
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	if (!p_validator) {
		RWLockRead read_lock(lock);
		for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
			for (const PropertyInfo &pi : type->property_list) {
				p_list->push_back(pi);
			}
			if (p_no_inheritance) {
				break;
			}
		}
		return;
	}

	// The validator runs object code, which may ask the registry again: the entries are copied
	// first and validated after the lock is released. The stored entries never change.
	List<PropertyInfo> copies;
	{
		RWLockRead read_lock(lock);
		for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
			for (const PropertyInfo &pi : type->property_list) {
				copies.push_back(pi);
			}
			if (p_no_inheritance) {
				break;
			}
		}
	}
	for (PropertyInfo &pi : copies) {
		p_validator->validate_property(pi);
		p_list->push_back(pi);
	}
}

bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	PropertyInfo info;
	bool found = false;
	{
		RWLockRead read_lock(lock);
		for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
			const PropertyInfo *pi = type->property_map.getptr(p_property);
			if (pi) {
				info = *pi;
				found = true;
				break;
			}
			if (p_no_inheritance) {
				break;
			}
		}
	}
	if (!found) {
		return false;
	}
	if (p_validator) {
		p_validator->validate_property(info);
	}
	if (r_info) {
		*r_info = info;
	}
	return true;
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->property_accessors.has(p_property)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		const PropertyAccessor *accessor = type->property_accessors.getptr(p_property);
		if (accessor) {
			return accessor->setter;
		}
	}
	return StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		const PropertyAccessor *accessor = type->property_accessors.getptr(p_property);
		if (accessor) {
			return accessor->getter;
		}
	}
	return StringName();
}

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);

	// The accessor is copied out so that the setter runs with no registry lock held.
	PropertyAccessor accessor;
	bool found = false;
	{
		RWLockRead read_lock(lock);
		for (const ClassInfo *type = classes.getptr(p_object->get_class_name()); type; type = type->parent_ptr) {
			const PropertyAccessor *psg = type->property_accessors.getptr(p_property);
			if (psg) {
				accessor = *psg;
				found = true;
				break;
			}
		}
	}
	if (!found) {
		return false;
	}

	if (accessor.setter.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return true;
	}

	const Variant index = accessor.index;
	const Variant *args[2] = { &index, &p_value };
	const Variant **argptrs = args;
	int argcount = 2;
	if (accessor.index < 0) {
		argptrs = &args[1];
		argcount = 1;
	}

	Callable::CallError ce;
	if (accessor.setter_bind) {
		accessor.setter_bind->call(p_object, argptrs, argcount, ce);
	} else {
		p_object->callp(accessor.setter, argptrs, argcount, ce);
	}
	if (r_valid) {
		*r_valid = ce.error == Callable::CallError::CALL_OK;
	}
	return true;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);

	enum Found {
		FOUND_NONE,
		FOUND_PROPERTY,
		FOUND_CONSTANT,
		FOUND_METHOD,
		FOUND_SIGNAL,
	};
	Found found = FOUND_NONE;
	PropertyAccessor accessor;
	int64_t constant = 0;
	{
		RWLockRead read_lock(lock);
		for (const ClassInfo *type = classes.getptr(p_object->get_class_name()); type; type = type->parent_ptr) {
			const PropertyAccessor *psg = type->property_accessors.getptr(p_property);
			if (psg) {
				accessor = *psg;
				found = FOUND_PROPERTY;
				break;
			}
			const int64_t *c = type->constant_map.getptr(p_property);
			if (c) {
				constant = *c;
				found = FOUND_CONSTANT;
				break;
			}
			if (type->method_map.has(p_property)) {
				found = FOUND_METHOD;
				break;
			}
			if (type->signal_map.has(p_property)) {
				found = FOUND_SIGNAL;
				break;
			}
		}
	}

	switch (found) {
		case FOUND_PROPERTY: {
			if (accessor.getter.is_empty()) {
				return true;
			}
			Callable::CallError ce;
			if (accessor.index >= 0) {
				// Indexed getters are always called by name.
				const Variant index = accessor.index;
				const Variant *arg[1] = { &index };
				const Variant ret = p_object->callp(accessor.getter, arg, 1, ce);
				r_value = (ce.error == Callable::CallError::CALL_OK) ? ret : Variant();
			} else if (accessor.getter_bind) {
				r_value = accessor.getter_bind->call(p_object, nullptr, 0, ce);
			} else {
				const Variant ret = p_object->callp(accessor.getter, nullptr, 0, ce);
				r_value = (ce.error == Callable::CallError::CALL_OK) ? ret : Variant();
			}
			return true;
		}
		case FOUND_CONSTANT:
			r_value = constant;
			return true;
		case FOUND_METHOD:
			r_value = Callable(p_object, p_property);
			return true;
		case FOUND_SIGNAL:
			r_value = Signal(p_object->get_instance_id(), p_property);
			return true;
		case FOUND_NONE:
			break;
	}

	// "free" is not bound in any class but is always callable.
	if (p_property == "free") {
		r_value = Callable(p_object, p_property);
		return true;
	}
	return false;
}

void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default) {
	MutexLock guard(default_values_mutex);
	default_values[p_class][p_name] = p_default;
}

Variant ClassDB::class_get_default_property_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	bool cached;
	{
		MutexLock guard(default_values_mutex);
		cached = default_values_cached.has(p_class);
	}

	if (!cached) {
		// The sample object is made and read with no lock held, since its constructor and getters
		// run engine code. Two threads may sample one class at once; they store the same values.
		HashMap<StringName, Variant> sampled;
		// A class the engine publishes as a singleton is read from that object: a second instance
		// would not show the live state, and its construction and deletion must not touch the one
		// that is published.
		Object *sample = nullptr;
		bool sample_owned = false;
		const Engine *engine = Engine::get_singleton();
		if (engine && engine->has_singleton(p_class)) {
			sample = engine->get_singleton_object(p_class);
		} else if (can_instantiate(p_class) && !is_virtual(p_class)) {
			sample = instantiate(p_class);
			sample_owned = true;
		}
		if (sample) {
			List<PropertyInfo> plist;
			sample->get_property_list(&plist);
			for (const PropertyInfo &pi : plist) {
				if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) {
					continue;
				}
				const StringName name = pi.name;
				if (!sampled.has(name)) {
					sampled[name] = sample->get(name);
				}
			}
			if (sample_owned) {
				object_delete(sample);
			}
		}

		MutexLock guard(default_values_mutex);
		HashMap<StringName, Variant> &table = default_values[p_class];
		// Values set explicitly win over sampled ones.
		for (const KeyValue<StringName, Variant> &E : sampled) {
			if (!table.has(E.key)) {
				table[E.key] = E.value;
			}
		}
		default_values_cached.insert(p_class);
	}

	MutexLock guard(default_values_mutex);
	const HashMap<StringName, Variant> *table = default_values.getptr(p_class);
	const Variant *value = table ? table->getptr(p_property) : nullptr;
	if (r_valid) {
		*r_valid = value != nullptr;
	}
	return value ? *value : Variant();
}

void ClassDB::cleanup_defaults() {
	MutexLock guard(default_values_mutex);
	default_values.clear();
	default_values_cached.clear();
}
