#include "core/extension/ovextension.h"

#include "core/config/project_settings.h"
#include "core/extension/ovextension_library_loader.h"
#include "core/extension/ovextension_method_bind.h"
#include "core/object/class_db.h"

HashMap<StringName, OVExtensionInterfaceFunctionPtr> OVExtension::ovextension_interface_functions;

// ---- Library and levels ----

Error OVExtension::open_library(const String &p_path, const Ref<OVExtensionLoader> &p_loader) {
	ERR_FAIL_COND_V_MSG(p_loader.is_null(), FAILED, "Can't open OVExtension without a loader.");
	loader = p_loader;

	Error err = loader->open_library(p_path);
	ERR_FAIL_COND_V_MSG(err == ERR_FILE_NOT_FOUND, err, vformat("OVExtension dynamic library not found: '%s'.", p_path));
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Can't open OVExtension dynamic library: '%s'.", p_path));

	err = loader->initialize(&ovextension_get_proc_address, this, &initialization);
	if (err != OK) {
		// The loader has reported why.
		loader->close_library();
		return err;
	}
	level_initialized = -1;
	return OK;
}

void OVExtension::close_library() {
	ERR_FAIL_COND(!is_library_open());
	loader->close_library();
	icon_paths_by_class.clear();
}

bool OVExtension::is_library_open() const {
	return loader.is_valid() && loader->is_library_open();
}

OVExtension::InitializationLevel OVExtension::get_minimum_library_initialization_level() const {
	ERR_FAIL_COND_V(!is_library_open(), INITIALIZATION_LEVEL_CORE);
	return InitializationLevel(initialization.minimum_initialization_level);
}

void OVExtension::initialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND_MSG(p_level <= int32_t(level_initialized), vformat("Level '%d' must be higher than the current level '%d'", p_level, level_initialized));
	level_initialized = int32_t(p_level);
	ERR_FAIL_NULL(initialization.initialize);
	initialization.initialize(initialization.userdata, int32_t(p_level));
}

void OVExtension::deinitialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND(p_level > int32_t(level_initialized));
	level_initialized = int32_t(p_level) - 1;
	ERR_FAIL_NULL(initialization.deinitialize);
	initialization.deinitialize(initialization.userdata, int32_t(p_level));
}

String OVExtension::get_extension_list_config_file() {
	return ProjectSettings::get_singleton()->get_project_data_path().path_join("extension_list.cfg");
}

void OVExtension::_unregister_remaining_classes() {
	// Children before parents: a parent with registered children may not go first.
	while (!extension_classes.is_empty()) {
		bool progressed = false;
		LocalVector<StringName> leaves;
		for (const KeyValue<StringName, ClassEntry *> &E : extension_classes) {
			if (E.value->children.is_empty()) {
				leaves.push_back(E.key);
			}
		}
		for (const StringName &name : leaves) {
			_unregister_extension_class(this, &name);
			progressed = progressed || !extension_classes.has(name);
		}
		if (!progressed) {
			break;
		}
	}
}

OVExtension::OVExtension() {
}

OVExtension::~OVExtension() {
	if (!extension_classes.is_empty()) {
		// The library did not unregister all its classes. Their records are about to be freed, so they
		// leave the registry first; the library stays mapped, since objects of those classes may still
		// run its code.
		ERR_PRINT(vformat("OVExtension '%s' is released with %d classes still registered; they are unregistered and its library is left open.", get_path(), extension_classes.size()));
		_unregister_remaining_classes();
		for (KeyValue<StringName, ClassEntry *> &E : extension_classes) {
			memdelete(E.value);
		}
		extension_classes.clear();
		return;
	}
	if (is_library_open()) {
		close_library();
	}
}

// ---- Interface function table ----

void OVExtension::register_interface_function(const StringName &p_function_name, OVExtensionInterfaceFunctionPtr p_function_pointer) {
	ERR_FAIL_COND_MSG(ovextension_interface_functions.has(p_function_name), vformat("Attempt to register interface function '%s', which appears to be already registered.", p_function_name));
	ovextension_interface_functions.insert(p_function_name, p_function_pointer);
}

OVExtensionInterfaceFunctionPtr OVExtension::get_interface_function(const StringName &p_function_name) {
	OVExtensionInterfaceFunctionPtr *function = ovextension_interface_functions.getptr(p_function_name);
	ERR_FAIL_NULL_V_MSG(function, nullptr, vformat("Attempt to get non-existent interface function: '%s'.", String(p_function_name)));
	return *function;
}

#define REGISTER_INTERFACE_FUNCTION(m_name, m_function) register_interface_function(m_name, (OVExtensionInterfaceFunctionPtr) & m_function)

void OVExtension::initialize_ovextensions() {
	ovextension_setup_interface();

	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class", OVExtension::_register_extension_class);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class2", OVExtension::_register_extension_class2);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class3", OVExtension::_register_extension_class3);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class4", OVExtension::_register_extension_class4);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class_method", OVExtension::_register_extension_class_method);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class_virtual_method", OVExtension::_register_extension_class_virtual_method);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class_integer_constant", OVExtension::_register_extension_class_integer_constant);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class_property", OVExtension::_register_extension_class_property);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class_property_indexed", OVExtension::_register_extension_class_property_indexed);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class_property_group", OVExtension::_register_extension_class_property_group);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class_property_subgroup", OVExtension::_register_extension_class_property_subgroup);
	REGISTER_INTERFACE_FUNCTION("classdb_register_extension_class_signal", OVExtension::_register_extension_class_signal);
	REGISTER_INTERFACE_FUNCTION("classdb_unregister_extension_class", OVExtension::_unregister_extension_class);
	REGISTER_INTERFACE_FUNCTION("get_library_path", OVExtension::_get_library_path);
}

void OVExtension::finalize_ovextensions() {
	ovextension_interface_functions.clear();
}

// ---- Class registration ----

void OVExtension::_register_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo *p_extension_funcs) {
	OVExtensionClassCreationInfo4 info = {};
	info.is_virtual = p_extension_funcs->is_virtual;
	info.is_abstract = p_extension_funcs->is_abstract;
	// Version 1 had no way to hide a class.
	info.is_exposed = true;
	info.set_func = p_extension_funcs->set_func;
	info.get_func = p_extension_funcs->get_func;
	info.get_property_list_func = p_extension_funcs->get_property_list_func;
	info.property_can_revert_func = p_extension_funcs->property_can_revert_func;
	info.property_get_revert_func = p_extension_funcs->property_get_revert_func;
	info.to_string_func = p_extension_funcs->to_string_func;
	info.reference_func = p_extension_funcs->reference_func;
	info.unreference_func = p_extension_funcs->unreference_func;
	info.free_instance_func = p_extension_funcs->free_instance_func;
	info.class_userdata = p_extension_funcs->class_userdata;

	ClassCreationDeprecatedInfo deprecated;
	deprecated.notification_func = p_extension_funcs->notification_func;
	deprecated.free_property_list_func = p_extension_funcs->free_property_list_func;
	deprecated.create_instance_func = p_extension_funcs->create_instance_func;
	deprecated.get_rid_func = p_extension_funcs->get_rid_func;
	deprecated.get_virtual_func = p_extension_funcs->get_virtual_func;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &deprecated);
}

// Versions 2 and 3 differ only in the form of the property-list release callback.
template <typename T>
static void ovextension_copy_creation_info_2_3(const T *p_from, OVExtensionClassCreationInfo4 &r_info, OVExtension::ClassCreationDeprecatedInfo &r_deprecated) {
	r_info.is_virtual = p_from->is_virtual;
	r_info.is_abstract = p_from->is_abstract;
	r_info.is_exposed = p_from->is_exposed;
	r_info.set_func = p_from->set_func;
	r_info.get_func = p_from->get_func;
	r_info.get_property_list_func = p_from->get_property_list_func;
	r_info.property_can_revert_func = p_from->property_can_revert_func;
	r_info.property_get_revert_func = p_from->property_get_revert_func;
	r_info.validate_property_func = p_from->validate_property_func;
	r_info.notification_func = p_from->notification_func;
	r_info.to_string_func = p_from->to_string_func;
	r_info.reference_func = p_from->reference_func;
	r_info.unreference_func = p_from->unreference_func;
	r_info.free_instance_func = p_from->free_instance_func;
	r_info.recreate_instance_func = p_from->recreate_instance_func;
	r_info.call_virtual_with_data_func = p_from->call_virtual_with_data_func;
	r_info.class_userdata = p_from->class_userdata;

	r_deprecated.create_instance_func = p_from->create_instance_func;
	r_deprecated.get_rid_func = p_from->get_rid_func;
	r_deprecated.get_virtual_func = p_from->get_virtual_func;
	r_deprecated.get_virtual_call_data_func = p_from->get_virtual_call_data_func;
}

void OVExtension::_register_extension_class2(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo2 *p_extension_funcs) {
	OVExtensionClassCreationInfo4 info = {};
	ClassCreationDeprecatedInfo deprecated;
	ovextension_copy_creation_info_2_3(p_extension_funcs, info, deprecated);
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &deprecated);
}

void OVExtension::_register_extension_class3(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo3 *p_extension_funcs) {
	OVExtensionClassCreationInfo4 info = {};
	ClassCreationDeprecatedInfo deprecated;
	ovextension_copy_creation_info_2_3(p_extension_funcs, info, deprecated);
	info.is_runtime = p_extension_funcs->is_runtime;
	info.free_property_list_func = p_extension_funcs->free_property_list_func;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &deprecated);
}

void OVExtension::_register_extension_class4(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo4 *p_extension_funcs) {
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, p_extension_funcs, nullptr);
}

void OVExtension::_register_extension_class_internal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo4 *p_extension_funcs, const ClassCreationDeprecatedInfo *p_deprecated_funcs) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);

	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	const StringName parent_class_name = *reinterpret_cast<const StringName *>(p_parent_class_name);
	ERR_FAIL_COND_MSG(!String(class_name).is_valid_unicode_identifier(), vformat("Attempt to register extension class '%s', which is not a valid class identifier.", class_name));
	ERR_FAIL_COND_MSG(ClassDB::class_exists(class_name), vformat("Attempt to register extension class '%s', which appears to be already registered.", class_name));

	ClassEntry *parent_extension = nullptr;
	if (ClassEntry **found = self->extension_classes.getptr(parent_class_name)) {
		parent_extension = *found;
	} else if (ClassDB::class_exists(parent_class_name)) {
		const ClassDB::APIType parent_api = ClassDB::get_api_type(parent_class_name);
		if (parent_api == ClassDB::API_EXTENSION || parent_api == ClassDB::API_EDITOR_EXTENSION) {
			ERR_PRINT("Unimplemented yet");
		}
	} else {
		ERR_FAIL_MSG(vformat("Attempt to register an extension class '%s' using non-existing parent class '%s'.", String(class_name), String(parent_class_name)));
	}

	if (ClassEntry **previous = self->extension_classes.getptr(class_name)) {
		// The registry refused this name before; its old record was never handed out.
		memdelete(*previous);
	}
	ClassEntry *entry = memnew(ClassEntry);
	self->extension_classes[class_name] = entry;
	ObjectOVExtension &record = entry->ovextension;

	if (parent_extension) {
		record.parent = &parent_extension->ovextension;
		parent_extension->children.push_back(&record);
	}

	record.library = self;
	record.parent_class_name = parent_class_name;
	record.class_name = class_name;
	record.editor_class = self->level_initialized == INITIALIZATION_LEVEL_EDITOR;
	record.is_virtual = p_extension_funcs->is_virtual != 0;
	record.is_abstract = p_extension_funcs->is_abstract != 0;
	record.is_exposed = p_extension_funcs->is_exposed != 0;
	record.set = p_extension_funcs->set_func;
	record.get = p_extension_funcs->get_func;
	record.get_property_list = p_extension_funcs->get_property_list_func;
	record.free_property_list2 = p_extension_funcs->free_property_list_func;
	record.property_can_revert = p_extension_funcs->property_can_revert_func;
	record.property_get_revert = p_extension_funcs->property_get_revert_func;
	record.validate_property = p_extension_funcs->validate_property_func;
	record.notification2 = p_extension_funcs->notification_func;
	record.to_string = p_extension_funcs->to_string_func;
	record.reference = p_extension_funcs->reference_func;
	record.unreference = p_extension_funcs->unreference_func;
	record.class_userdata = p_extension_funcs->class_userdata;
	record.create_instance_notify = p_extension_funcs->create_instance_func;
	record.free_instance = p_extension_funcs->free_instance_func;
	record.get_virtual2 = p_extension_funcs->get_virtual_func;
	record.get_virtual_call_data2 = p_extension_funcs->get_virtual_call_data_func;
	record.call_virtual_with_data = p_extension_funcs->call_virtual_with_data_func;
	entry->recreate_instance = p_extension_funcs->recreate_instance_func;
	if (p_deprecated_funcs) {
		record.notification = p_deprecated_funcs->notification_func;
		record.free_property_list = p_deprecated_funcs->free_property_list_func;
		record.create_instance = p_deprecated_funcs->create_instance_func;
		record.get_rid = p_deprecated_funcs->get_rid_func;
		record.get_virtual = p_deprecated_funcs->get_virtual_func;
		record.get_virtual_call_data = p_deprecated_funcs->get_virtual_call_data_func;
	}
	record.reloadable = self->is_reloadable;

	ClassDB::register_extension_class(&record);

	if (p_extension_funcs->icon_path != nullptr) {
		const String &icon_path = *reinterpret_cast<const String *>(p_extension_funcs->icon_path);
		if (!icon_path.is_empty()) {
			self->icon_paths_by_class[class_name] = icon_path;
		}
	}
}

void OVExtension::_register_extension_class_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionClassMethodInfo *p_method_info) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	const StringName method_name = *reinterpret_cast<const StringName *>(p_method_info->name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension method '%s' for unexisting class '%s'.", String(method_name), String(class_name)));

	OVExtensionMethodBind *method = memnew(OVExtensionMethodBind(p_method_info));
	method->set_instance_class(class_name);
	ClassDB::bind_method_custom(class_name, method);
}

void OVExtension::_register_extension_class_virtual_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const void *p_method_info) {
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	ClassDB::add_extension_class_virtual_method(class_name, p_method_info);
}

void OVExtension::_register_extension_class_integer_constant(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_enum_name, OVExtensionConstStringNamePtr p_constant_name, OVExtensionInt p_constant_value, OVExtensionBool p_is_bitfield) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	const StringName enum_name = *reinterpret_cast<const StringName *>(p_enum_name);
	const StringName constant_name = *reinterpret_cast<const StringName *>(p_constant_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension constant '%s' for unexisting class '%s'.", String(constant_name), String(class_name)));
	ClassDB::bind_integer_constant(class_name, enum_name, constant_name, p_constant_value, p_is_bitfield != 0);
}

void OVExtension::_register_extension_class_property(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter) {
	_register_extension_class_property_indexed(p_library, p_class_name, p_info, p_setter, p_getter, -1);
}

void OVExtension::_register_extension_class_property_indexed(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter, OVExtensionInt p_index) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	const StringName setter = *reinterpret_cast<const StringName *>(p_setter);
	const StringName getter = *reinterpret_cast<const StringName *>(p_getter);
	const String property_name = *reinterpret_cast<const StringName *>(p_info->name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class property '%s' for unexisting class '%s'.", property_name, String(class_name)));
	ClassDB::add_property(class_name, ovextension_property_info_to_engine(*p_info), setter, getter, int32_t(p_index));
}

void OVExtension::_register_extension_class_property_group(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_group_name, OVExtensionConstStringPtr p_prefix) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	const String group_name = *reinterpret_cast<const String *>(p_group_name);
	const String prefix = *reinterpret_cast<const String *>(p_prefix);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class property group '%s' for unexisting class '%s'.", group_name, String(class_name)));
	ClassDB::add_property_group(class_name, group_name, prefix, 0);
}

void OVExtension::_register_extension_class_property_subgroup(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_subgroup_name, OVExtensionConstStringPtr p_prefix) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	const String subgroup_name = *reinterpret_cast<const String *>(p_subgroup_name);
	const String prefix = *reinterpret_cast<const String *>(p_prefix);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class property subgroup '%s' for unexisting class '%s'.", subgroup_name, String(class_name)));
	ClassDB::add_property_subgroup(class_name, subgroup_name, prefix, 0);
}

void OVExtension::_register_extension_class_signal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_signal_name, const OVExtensionPropertyInfo *p_argument_info, OVExtensionInt p_argument_count) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	const StringName signal_name = *reinterpret_cast<const StringName *>(p_signal_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class signal '%s' for unexisting class '%s'.", String(signal_name), String(class_name)));

	MethodInfo s;
	s.name = signal_name;
	for (OVExtensionInt i = 0; i < p_argument_count; i++) {
		s.arguments.push_back(ovextension_property_info_to_engine(p_argument_info[i]));
	}
	ClassDB::add_signal(class_name, s);
}

void OVExtension::_unregister_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to unregister unexisting extension class '%s'.", String(class_name)));

	ClassEntry *ext = self->extension_classes[class_name];
	ERR_FAIL_COND_MSG(ext->children.size(), vformat("Attempt to unregister class '%s' while other extension classes inherit from it.", String(class_name)));

	ClassDB::unregister_extension_class(class_name, true);
	if (ext->ovextension.parent != nullptr) {
		ClassEntry **parent = self->extension_classes.getptr(ext->ovextension.parent->class_name);
		if (parent) {
			LocalVector<ObjectOVExtension *> &siblings = (*parent)->children;
			for (uint32_t i = 0; i < siblings.size(); i++) {
				if (siblings[i] == &ext->ovextension) {
					siblings.remove_at(i);
					break;
				}
			}
		}
	}
	self->extension_classes.erase(class_name);
	memdelete(ext);
}

void OVExtension::_get_library_path(OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringPtr r_path) {
	OVExtension *self = reinterpret_cast<OVExtension *>(p_library);
	Ref<OVExtensionLibraryLoader> library_loader = self->loader;
	memnew_placement(r_path, String(library_loader.is_valid() ? library_loader->get_library_path() : String()));
}

// ---- Script-visible surface ----

void OVExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_library_open"), &OVExtension::is_library_open);
	ClassDB::bind_method(D_METHOD("get_minimum_library_initialization_level"), &OVExtension::get_minimum_library_initialization_level);

	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_CORE);
	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_SERVERS);
	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_SCENE);
	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_EDITOR);
}

void OVExtension::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("open_library"), &OVExtension::_open_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("close_library"), &OVExtension::_close_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("initialize_library"), &OVExtension::_initialize_library_bind_compat);
}
