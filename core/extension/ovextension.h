#pragma once

// OVExtension: the resource that stands for one loaded native extension library.
//
// A loader (OVExtensionLoader) opens the library and runs its entry function, which fills the
// initialization record; the library object then steps the library up and down the initialization
// levels through the two callbacks of that record. The library registers its classes from those
// callbacks through the registration entry points below, which receive this object's address as the
// library token. The class registry and every instance of an extension class point at the class records
// kept here, so a record lives until its class is unregistered, and a library object that still holds
// classes when it is released takes them out of the registry rather than leave dangling records.
//
// The class also keeps the process-wide table of interface functions that libraries look up by name:
// filled once at core start-up, emptied at shut-down, only read in between.

#include "core/extension/ovextension_interface.h"
#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

class OVExtension;

// Opens, initializes and closes one library for an OVExtension. Scripts never see it.
class OVExtensionLoader : public RefCounted {
public:
	virtual Error open_library(const String &p_path) = 0;
	virtual Error initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) = 0;
	virtual void close_library() = 0;
	virtual bool is_library_open() const = 0;
	virtual bool has_library_changed() const = 0;
	virtual bool library_exists() const = 0;
};

class OVExtension : public Resource {
	OVCLASS(OVExtension, Resource);

public:
	enum InitializationLevel {
		INITIALIZATION_LEVEL_CORE = OVEXTENSION_INITIALIZATION_CORE,
		INITIALIZATION_LEVEL_SERVERS = OVEXTENSION_INITIALIZATION_SERVERS,
		INITIALIZATION_LEVEL_SCENE = OVEXTENSION_INITIALIZATION_SCENE,
		INITIALIZATION_LEVEL_EDITOR = OVEXTENSION_INITIALIZATION_EDITOR,
	};

	// The callbacks that only older class creation records carry.
	struct ClassCreationDeprecatedInfo {
		OVExtensionClassNotification notification_func = nullptr;
		OVExtensionClassFreePropertyList free_property_list_func = nullptr;
		OVExtensionClassCreateInstance create_instance_func = nullptr;
		OVExtensionClassGetRID get_rid_func = nullptr;
		OVExtensionClassGetVirtual get_virtual_func = nullptr;
		OVExtensionClassGetVirtualCallData get_virtual_call_data_func = nullptr;
	};

	// One class the library registered. The record's address is what the registry and the class's
	// instances keep, so entries are held by pointer and never move.
	struct ClassEntry {
		ObjectOVExtension ovextension;
		// This library's classes that extend this one, in registration order.
		LocalVector<ObjectOVExtension *> children;
		OVExtensionClassRecreateInstance recreate_instance = nullptr;
	};

private:
	friend class OVExtensionManager;

	Ref<OVExtensionLoader> loader;
	bool is_reloadable = false;
	HashMap<StringName, ClassEntry *> extension_classes;
	OVExtensionInitialization initialization = {};
	int32_t level_initialized = -1;

	static HashMap<StringName, OVExtensionInterfaceFunctionPtr> ovextension_interface_functions;

	// Unregisters what the library left registered, children first, so that no registry entry,
	// method bind or instance record outlives the class records.
	void _unregister_remaining_classes();

	static void _register_extension_class_internal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo4 *p_extension_funcs, const ClassCreationDeprecatedInfo *p_deprecated_funcs);

	static void _register_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo *p_extension_funcs);
	static void _register_extension_class2(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo2 *p_extension_funcs);
	static void _register_extension_class3(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo3 *p_extension_funcs);
	static void _register_extension_class4(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo4 *p_extension_funcs);
	static void _register_extension_class_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionClassMethodInfo *p_method_info);
	static void _register_extension_class_virtual_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const void *p_method_info);
	static void _register_extension_class_integer_constant(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_enum_name, OVExtensionConstStringNamePtr p_constant_name, OVExtensionInt p_constant_value, OVExtensionBool p_is_bitfield);
	static void _register_extension_class_property(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter);
	static void _register_extension_class_property_indexed(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter, OVExtensionInt p_index);
	static void _register_extension_class_property_group(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_group_name, OVExtensionConstStringPtr p_prefix);
	static void _register_extension_class_property_subgroup(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_subgroup_name, OVExtensionConstStringPtr p_prefix);
	static void _register_extension_class_signal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_signal_name, const OVExtensionPropertyInfo *p_argument_info, OVExtensionInt p_argument_count);
	static void _unregister_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name);
	static void _get_library_path(OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringPtr r_path);

	// Stand-ins for the methods older callers bound; they do nothing.
	Error _open_library_bind_compat(const String &p_path, const String &p_entry_symbol) { return ERR_UNAVAILABLE; }
	void _close_library_bind_compat() {}
	void _initialize_library_bind_compat(InitializationLevel p_level) {}

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// Class name to icon path, from the descriptor file and from class registration.
	HashMap<String, String> icon_paths_by_class;

	Error open_library(const String &p_path, const Ref<OVExtensionLoader> &p_loader);
	void close_library();
	bool is_library_open() const;

	InitializationLevel get_minimum_library_initialization_level() const;
	void initialize_library(InitializationLevel p_level);
	void deinitialize_library(InitializationLevel p_level);

	// Whether classes the library registered are still registered.
	bool has_registered_classes() const { return !extension_classes.is_empty(); }
	const Ref<OVExtensionLoader> &get_loader() const { return loader; }

	static String get_extension_list_config_file();

	static void register_interface_function(const StringName &p_function_name, OVExtensionInterfaceFunctionPtr p_function_pointer);
	static OVExtensionInterfaceFunctionPtr get_interface_function(const StringName &p_function_name);
	static void initialize_ovextensions();
	static void finalize_ovextensions();

	OVExtension();
	~OVExtension();
};

VARIANT_ENUM_CAST(OVExtension::InitializationLevel)

// Fills the interface function table with every function but the class registration ones.
void ovextension_setup_interface();
// The lookup function handed to every library's entry function.
OVExtensionInterfaceFunctionPtr ovextension_get_proc_address(const char *p_name);
