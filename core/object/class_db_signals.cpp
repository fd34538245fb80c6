// Signals, integer constants and enumerations of the class registry.

#include "core/object/class_db.h"

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	const StringName sname = p_signal.name;
	ClassInfo *type;
	{
		RWLockWrite write_lock(lock);
		type = classes.getptr(p_class);
		if (type) {
			// A signal declared again keeps its first place in the order.
			type->signal_map[sname] = p_signal;
		}
	}
	ERR_FAIL_NULL(type);
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	ClassInfo *type;
	{
		RWLockRead read_lock(lock);
		type = classes.getptr(p_class);
		for (const ClassInfo *check = type; check; check = check->parent_ptr) {
			for (const KeyValue<StringName, MethodInfo> &E : check->signal_map) {
				p_signals->push_back(E.value);
			}
			if (p_no_inheritance) {
				break;
			}
		}
	}
	ERR_FAIL_NULL(type);
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *check = classes.getptr(p_class); check; check = check->parent_ptr) {
		if (check->signal_map.has(p_signal)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *check = classes.getptr(p_class); check; check = check->parent_ptr) {
		const MethodInfo *signal = check->signal_map.getptr(p_signal);
		if (signal) {
			if (r_signal) {
				*r_signal = *signal;
			}
			return true;
		}
	}
	return false;
}

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	// A class-qualified enumeration name ("Class.Enum") files the constant under the plain name.
	StringName enum_name = p_enum;
	if (!p_enum.is_empty()) {
		const String text = p_enum;
		if (text.find_char('.') >= 0) {
			enum_name = StringName(text.get_slicec('.', 1));
		}
	}

	ClassInfo *type;
	bool already_bound = false;
	{
		RWLockWrite write_lock(lock);
		type = classes.getptr(p_class);
		if (type) {
			if (type->constant_map.has(p_name)) {
				already_bound = true;
			} else {
				type->constant_map[p_name] = p_constant;
				if (!enum_name.is_empty()) {
					EnumInfo *constants_list = type->enum_map.getptr(enum_name);
					if (constants_list) {
						constants_list->constants.push_back(p_name);
						// The last binding decides.
						constants_list->is_bitfield = p_is_bitfield;
					} else {
						EnumInfo new_list;
						new_list.is_bitfield = p_is_bitfield;
						new_list.constants.push_back(p_name);
						type->enum_map[enum_name] = new_list;
					}
				}
			}
		}
	}
	ERR_FAIL_NULL(type);
	if (already_bound) {
		ERR_FAIL();
	}
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		for (const KeyValue<StringName, int64_t> &E : type->constant_map) {
			p_constants->push_back(E.key);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		const int64_t *constant = type->constant_map.getptr(p_name);
		if (constant) {
			if (p_success) {
				*p_success = true;
			}
			return *constant;
		}
	}
	if (p_success) {
		*p_success = false;
	}
	return 0;
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->constant_map.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		for (const KeyValue<StringName, EnumInfo> &E : type->enum_map) {
			for (const StringName &constant : E.value.constants) {
				if (constant == p_name) {
					return E.key;
				}
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return StringName();
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		for (const KeyValue<StringName, EnumInfo> &E : type->enum_map) {
			p_enums->push_back(E.key);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		const EnumInfo *constants = type->enum_map.getptr(p_enum);
		if (constants) {
			for (const StringName &constant : constants->constants) {
				p_constants->push_back(constant);
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->enum_map.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		const EnumInfo *info = type->enum_map.getptr(p_name);
		if (info && info->is_bitfield) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}
