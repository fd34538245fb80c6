// Classes of native extension libraries, native structure layouts, resource file extensions and
// the registry's shut-down.

#include "core/object/class_db.h"

#include "core/object/class_db_report.h"

void ClassDB::register_extension_class(ObjectOVExtension *p_extension) {
	GLOBAL_LOCK_FUNCTION;
	ERR_FAIL_NULL(p_extension);

	enum Outcome {
		REGISTERED,
		ALREADY_REGISTERED,
		PARENT_MISSING,
		ABSTRACT_PARENT,
	};
	Outcome outcome = REGISTERED;
	StringName abstract_ancestor;
	{
		RWLockWrite write_lock(lock);
		ClassInfo *parent = classes.getptr(p_extension->parent_class_name);
		if (classes.has(p_extension->class_name)) {
			outcome = ALREADY_REGISTERED;
		} else if (!parent) {
			outcome = PARENT_MISSING;
		} else {
			ClassInfo c;
			c.api = p_extension->editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
			c.ovextension = p_extension;
			c.name = p_extension->class_name;
			c.is_virtual = p_extension->is_virtual;
			if (!p_extension->is_abstract) {
				// Objects are made natively as the nearest ancestor with a factory, passing through
				// extension classes only, then completed by the extension.
				ClassInfo *concrete_ancestor = parent;
				while (concrete_ancestor->creation_func == nullptr && concrete_ancestor->parent_ptr != nullptr && concrete_ancestor->ovextension != nullptr) {
					concrete_ancestor = concrete_ancestor->parent_ptr;
				}
				if (concrete_ancestor->creation_func == nullptr) {
					outcome = ABSTRACT_PARENT;
					abstract_ancestor = concrete_ancestor->name;
				} else {
					c.creation_func = concrete_ancestor->creation_func;
				}
			}
			if (outcome == REGISTERED) {
				c.inherits = parent->name;
				c.class_ptr = parent->class_ptr;
				c.parent_ptr = parent;
				c.exposed = p_extension->is_exposed;
				if (c.exposed) {
					// An exposed class exposes its whole chain.
					for (ClassInfo *ancestor = parent; ancestor && !ancestor->exposed; ancestor = ancestor->parent_ptr) {
						ancestor->exposed = true;
					}
				}
				c.reloadable = p_extension->reloadable;
				classes[p_extension->class_name] = c;
				_methods_changed();
			}
		}
	}

	switch (outcome) {
		case ALREADY_REGISTERED:
			CLASSDB_REPORT_COND("classes.has(p_extension->class_name)", "Class already registered: '" + String(p_extension->class_name) + "'.");
			break;
		case PARENT_MISSING:
			CLASSDB_REPORT_COND("!classes.has(p_extension->parent_class_name)", "Parent class name for extension class not found: '" + String(p_extension->parent_class_name) + "'.");
			break;
		case ABSTRACT_PARENT:
			CLASSDB_REPORT_NULL("concrete_ancestor->creation_func", "Extension class '" + String(p_extension->class_name) + "' cannot extend native abstract class '" + String(abstract_ancestor) + "'.");
			break;
		case REGISTERED:
			break;
	}
}

void *ClassDB::get_class_tag(const StringName &p_class) {
	// Extensions ask for tags while they register their classes; a record is never removed under them.
	const ClassInfo *info = classes.getptr(p_class);
	return info ? info->class_ptr : nullptr;
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
	LocalVector<MethodBind *> to_free;
	ClassInfo *c;
	{
		RWLockWrite write_lock(lock);
		c = classes.getptr(p_class);
		if (c) {
			if (p_free_method_binds) {
				for (const KeyValue<StringName, MethodBind *> &F : c->method_map) {
					to_free.push_back(F.value);
				}
			}
			// A record still listing the erased one as its parent would be left pointing at freed
			// memory; it becomes a root instead.
			for (KeyValue<StringName, ClassInfo> &E : classes) {
				if (E.value.parent_ptr == c) {
					E.value.parent_ptr = nullptr;
				}
			}
			classes.erase(p_class);
			_methods_changed();
		}
	}
	ERR_FAIL_NULL_MSG(c, "Class '" + String(p_class) + "' does not exist.");

	for (MethodBind *bind : to_free) {
		memdelete(bind);
	}
	MutexLock guard(default_values_mutex);
	default_values_cached.erase(p_class);
	default_values.erase(p_class);
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, OVExtensionClassInstancePtr p_instance) {
	ERR_FAIL_NULL(p_object);
	ClassInfo *ti;
	bool disabled = false;
	ObjectOVExtension *extension = nullptr;
	{
		RWLockRead read_lock(lock);
		ti = _get_instantiable_record(p_class);
		if (ti) {
			disabled = ti->disabled;
			extension = ti->ovextension;
		}
	}
	ERR_FAIL_NULL_MSG(ti, "Cannot get class '" + String(p_class) + "'.");
	if (disabled) {
		CLASSDB_REPORT_COND("ti->disabled", "Class '" + String(p_class) + "' is disabled.");
		return;
	}
	if (!extension) {
		CLASSDB_REPORT_NULL("ti->ovextension", "Class '" + String(p_class) + "' has no native extension.");
		return;
	}
	p_object->extension_class = extension;
	p_object->extension_instance = p_instance;
}

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	NativeStruct ns;
	ns.code = p_code;
	ns.size = p_current_size;
	RWLockWrite write_lock(lock);
	native_structs[p_name] = ns;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	const NativeStruct *ns;
	uint64_t size = 0;
	{
		RWLockRead read_lock(lock);
		ns = native_structs.getptr(p_name);
		if (ns) {
			size = ns->size;
		}
	}
	if (!ns) {
		CLASSDB_REPORT_COND_V("!native_structs.has(p_name)", "0", "");
		return 0;
	}
	return size;
}

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
	RWLockWrite write_lock(lock);
	// The first registration of an extension wins.
	if (!resource_base_extensions.has(p_extension)) {
		resource_base_extensions[p_extension] = p_class;
	}
}

void ClassDB::get_resource_base_extensions(List<String> *p_extensions) {
	RWLockRead read_lock(lock);
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		p_extensions->push_back(E.key);
	}
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
	RWLockRead read_lock(lock);
	return resource_base_extensions.has(p_extension);
}

void ClassDB::get_extensions_for_type(const StringName &p_class, List<String> *p_extensions) {
	RWLockRead read_lock(lock);
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		if (_is_parent_class(p_class, E.value) || _is_parent_class(E.value, p_class)) {
			p_extensions->push_back(E.key);
		}
	}
}

void ClassDB::cleanup() {
	LocalVector<MethodBind *> to_free;
	{
		RWLockWrite write_lock(lock);
		for (KeyValue<StringName, ClassInfo> &E : classes) {
			for (const KeyValue<StringName, MethodBind *> &F : E.value.method_map) {
				to_free.push_back(F.value);
			}
			for (const KeyValue<StringName, LocalVector<MethodBind *>> &F : E.value.compatibility_method_map) {
				for (MethodBind *retired : F.value) {
					to_free.push_back(retired);
				}
			}
		}
		classes.clear();
		resource_base_extensions.clear();
		compat_classes.clear();
		native_structs.clear();
		_methods_changed();
		// Every class declares itself again when the registry is next filled.
		_ov_class_registry_generation.fetch_add(1, std::memory_order_acq_rel);
	}
	_clear_method_memo();
	for (MethodBind *bind : to_free) {
		memdelete(bind);
	}
}
