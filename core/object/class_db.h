#pragma once

// ClassDB: the process-wide registry of engine classes, keyed by class name. Each class registers
// itself once through its class glue (OVCLASS), parent first; the registry then answers questions
// about the hierarchy, the bound methods and the registered properties of every class.

#include "core/object/object.h"
#include "core/os/rw_lock.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class ClassDB {
public:
	enum APIType {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	// The record of one class. Records live as elements of `classes`, so a parent's address stays
	// valid while the table grows.
	struct ClassInfo {
		APIType api = API_NONE;
		ClassInfo *parent_ptr = nullptr;
		void *class_ptr = nullptr;
		ObjectOVExtension *ovextension = nullptr;
		HashMap<StringName, MethodBind *> method_map;
		List<PropertyInfo> property_list;
		StringName inherits;
		StringName name;
		bool disabled = false;
		bool exposed = false;
		bool reloadable = false;
		bool is_virtual = false;
		Object *(*creation_func)(bool) = nullptr;
	};

	static HashMap<StringName, ClassInfo> classes;
	static RWLock lock;
	static APIType current_api;

	// Adds the record of a class with its parent's name; a class is added once.
	static void _add_class2(const StringName &p_class, const StringName &p_inherits);

	static bool class_exists(const StringName &p_class);
	// Whether p_inherits is p_class itself or one of its ancestors; false for an unregistered class.
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static StringName get_parent_class(const StringName &p_class);
	static StringName get_parent_class_nocheck(const StringName &p_class);
	static bool is_class_exposed(const StringName &p_class);

	// The method bound under p_name for the class or its nearest ancestor that has one; null if none.
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);

	// Appends the registered properties of the class, and of its ancestors unless told not to.
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
};
