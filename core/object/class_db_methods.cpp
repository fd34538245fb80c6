// Method binding (ordinary, static, variadic, custom and retired signatures) and the method
// queries of the class registry.

#include "core/object/class_db.h"

#include "core/object/class_db_report.h"

void ClassDB::_bind_compatibility(ClassInfo *p_class_info, MethodBind *p_method) {
	const StringName &name = p_method->get_name();
	LocalVector<MethodBind *> *binds = p_class_info->compatibility_method_map.getptr(name);
	if (!binds) {
		binds = &p_class_info->compatibility_method_map.insert(name, LocalVector<MethodBind *>())->value;
	}
	binds->push_back(p_method);
}

ClassDB::ClassInfo *ClassDB::_file_method(const StringName &p_class, MethodBind *p_bind, bool p_compatibility, bool &r_already_bound) {
	const StringName &name = p_bind->get_name();
	RWLockWrite write_lock(lock);
	ClassInfo *type = classes.getptr(p_class);
	if (!type) {
		return nullptr;
	}
	if (p_compatibility) {
		// Retired signatures accumulate; a name already in use is expected there.
		_bind_compatibility(type, p_bind);
	} else if (type->method_map.has(name)) {
		r_already_bound = true;
	} else {
		type->method_map[name] = p_bind;
		_methods_changed();
	}
	return type;
}

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_method_name, const Variant **p_defs, int p_defcount) {
	const StringName mdname = StringName(p_method_name);
	ERR_FAIL_NULL_V(p_bind, nullptr);

	// The binder is complete before other threads can find it.
	p_bind->set_name(mdname);
	Vector<Variant> defvals;
	defvals.resize(p_defcount);
	for (int i = 0; i < p_defcount; i++) {
		defvals.write[i] = *p_defs[i];
	}
	p_bind->set_default_arguments(defvals);
	p_bind->set_hint_flags(p_flags);

	const StringName instance_type = p_bind->get_instance_class();
	bool already_bound = false;
	ClassInfo *type = _file_method(instance_type, p_bind, p_compatibility, already_bound);
	if (!type) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, "Couldn't bind method '" + String(mdname) + "' for instance '" + String(instance_type) + "'.");
	}
	if (already_bound) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, "Method already bound '" + String(instance_type) + "::" + String(mdname) + "'.");
	}
	return p_bind;
}

void ClassDB::bind_method_custom(const StringName &p_class, MethodBind *p_method) {
	_bind_method_custom(p_class, p_method, false);
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility) {
	ERR_FAIL_NULL(p_method);
	const StringName method_name = p_method->get_name();
	bool already_bound = false;
	ClassInfo *type = _file_method(p_class, p_method, p_compatibility, already_bound);
	if (!type) {
		memdelete(p_method);
		ERR_FAIL_MSG("Couldn't bind custom method '" + String(method_name) + "' for instance '" + String(p_class) + "'.");
	}
	if (already_bound) {
		memdelete(p_method);
		ERR_FAIL_MSG("Method already bound '" + String(p_class) + "::" + String(method_name) + "'.");
	}
}

// Callers hold the global lock; the registry lock is taken here too, so that queries on other
// threads never read the method table while it grows.
MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility) {
	ERR_FAIL_NULL_V(p_bind, nullptr);
	MethodBind *bind = p_bind;
	bind->set_name(p_name);
	bind->set_default_arguments(p_default_args);

	const StringName instance_type = StringName(String(bind->get_instance_class()));
	bool already_bound = false;
	ClassInfo *type = _file_method(instance_type, bind, p_compatibility, already_bound);
	if (!type) {
		memdelete(bind);
		ERR_FAIL_NULL_V(type, nullptr);
	}
	if (already_bound) {
		memdelete(bind);
		ERR_FAIL_V_MSG(nullptr, "Method already bound: '" + String(instance_type) + "::" + String(p_name) + "'.");
	}
	return bind;
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags) {
	ClassInfo *check;
	bool has_method = false;
	{
		RWLockWrite write_lock(lock);
		check = classes.getptr(p_class);
		if (check) {
			MethodBind **bind = check->method_map.getptr(p_method);
			if (bind) {
				has_method = true;
				(*bind)->set_hint_flags(p_flags);
			}
		}
	}
	ERR_FAIL_NULL(check);
	if (!has_method) {
		CLASSDB_REPORT_COND("!check->method_map.has(p_method)", "");
	}
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		if (type->method_map.has(p_method)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

// Each thread's last get_method look-up. Calls by name (signal emissions above all) ask for the same
// method of the same class over and over, and each full look-up takes the lock and walks the class
// chain. The memo holds references to both names, so neither can be freed and its record reused
// for another name while the memo compares by identity.
struct ClassDBMethodMemo {
	StringName class_name;
	StringName method_name;
	MethodBind *method = nullptr;
	// No count ever reaches this value, so a fresh memo matches nothing.
	uint64_t generation = UINT64_MAX;

	~ClassDBMethodMemo();
};

// Set when the thread's memo is destroyed as the thread ends; look-ups that code running later in
// the thread's exit still makes go without the memo.
static thread_local bool classdb_method_memo_gone = false;
static thread_local ClassDBMethodMemo classdb_method_memo;

ClassDBMethodMemo::~ClassDBMethodMemo() {
	classdb_method_memo_gone = true;
}

void ClassDB::_clear_method_memo() {
	if (classdb_method_memo_gone) {
		return;
	}
	ClassDBMethodMemo &memo = classdb_method_memo;
	memo.class_name = StringName();
	memo.method_name = StringName();
	memo.method = nullptr;
	memo.generation = UINT64_MAX;
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	const bool use_memo = !classdb_method_memo_gone;
	if (use_memo) {
		const ClassDBMethodMemo &memo = classdb_method_memo;
		if (memo.generation == method_generation.load(std::memory_order_acquire) && memo.class_name == p_class && memo.method_name == p_name) {
			return memo.method;
		}
	}

	MethodBind *found = nullptr;
	uint64_t generation;
	{
		RWLockRead read_lock(lock);
		// Read under the lock: no change can come between this count and the walk below.
		generation = method_generation.load(std::memory_order_relaxed);
		for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
			MethodBind *const *method = type->method_map.getptr(p_name);
			if (method && *method) {
				found = *method;
				break;
			}
		}
	}
	if (!use_memo) {
		return found;
	}
	ClassDBMethodMemo &memo = classdb_method_memo;
	// Names are only taken when they differ, since taking one changes its reference count.
	if (memo.class_name != p_class) {
		memo.class_name = p_class;
	}
	if (memo.method_name != p_name) {
		memo.method_name = p_name;
	}
	memo.method = found;
	memo.generation = generation;
	return found;
}

MethodBind *ClassDB::get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists, bool *r_is_deprecated) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method && *method) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			if (uint64_t((*method)->get_hash()) == p_hash) {
				return *method;
			}
		}
		const LocalVector<MethodBind *> *compat = type->compatibility_method_map.getptr(p_name);
		if (compat) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			for (MethodBind *retired : *compat) {
				if (uint64_t(retired->get_hash()) == p_hash) {
					if (r_is_deprecated) {
						*r_is_deprecated = true;
					}
					return retired;
				}
			}
		}
	}
	return nullptr;
}

MethodInfo ClassDB::_method_info_from_bind(const MethodBind *p_method) {
	MethodInfo minfo;
	minfo.name = p_method->get_name();
	minfo.id = p_method->get_method_id();

	const int argc = p_method->get_argument_count();
	for (int i = 0; i < argc; i++) {
		minfo.arguments.push_back(p_method->get_argument_info(i));
	}
	minfo.return_val = p_method->get_return_info();
	minfo.flags = p_method->get_hint_flags();
	if (p_method->is_const()) {
		minfo.flags |= METHOD_FLAG_CONST;
	}
	if (p_method->is_vararg()) {
		minfo.flags |= METHOD_FLAG_VARARG;
	}
	if (p_method->is_static()) {
		minfo.flags |= METHOD_FLAG_STATIC;
	}

	// Defaults belong to the last arguments.
	const Vector<Variant> &defaults = p_method->get_default_arguments();
	const int first_default = argc - defaults.size();
	for (int i = 0; i < argc; i++) {
		if (i >= first_default) {
			minfo.default_arguments.push_back(defaults[i - first_default]);
		}
	}
	return minfo;
}

// Binders are never changed after binding and live until shut-down, so the descriptions are built
// from them after the lock is released.
void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance, bool p_exclude_from_properties) {
	LocalVector<const MethodBind *> binds;
	{
		RWLockRead read_lock(lock);
		for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
			if (!type->disabled) {
				for (const KeyValue<StringName, MethodBind *> &E : type->method_map) {
					binds.push_back(E.value);
				}
			}
			if (p_no_inheritance) {
				break;
			}
		}
	}
	for (const MethodBind *bind : binds) {
		p_methods->push_back(_method_info_from_bind(bind));
	}
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance, bool p_exclude_from_properties) {
	const MethodBind *found = nullptr;
	{
		RWLockRead read_lock(lock);
		for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
			if (!type->disabled) {
				MethodBind *const *method = type->method_map.getptr(p_method);
				if (method) {
					found = *method;
					break;
				}
			}
			if (p_no_inheritance) {
				break;
			}
		}
	}
	if (!found) {
		return false;
	}
	if (r_info) {
		*r_info = _method_info_from_bind(found);
	}
	return true;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		MethodBind *const *method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return (*method)->get_argument_count();
		}
		if (p_no_inheritance) {
			break;
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

bool ClassDB::is_default_array_arg(const Array &p_array) {
	return p_array.is_same_instance(default_array_arg);
}

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	if (!class_exists(p_class)) {
		CLASSDB_REPORT_COND("!classes.has(p_class)", "Request for nonexistent class '" + String(p_class) + "'.");
	}
}

void ClassDB::add_extension_class_virtual_method(const StringName &p_class, const void *p_method_info) {
	if (!class_exists(p_class)) {
		CLASSDB_REPORT_COND("!classes.has(p_class)", "Request for nonexistent class '" + String(p_class) + "'.");
	}
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	RWLockRead read_lock(lock);
	for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_ptr) {
		const Vector<uint32_t> *hashes = type->virtual_compat_hashes.getptr(p_name);
		if (hashes) {
			return *hashes;
		}
	}
	return Vector<uint32_t>();
}
