#pragma once

// ClassDB: the process-wide registry of engine classes, keyed by class name. Each class registers
// itself once through its class glue (OVCLASS), parent first; native extension libraries register
// theirs at run time. For every class the registry keeps one record: the parent, the API it
// belongs to, the factory that creates instances, and the script-visible methods, properties,
// signals, integer constants and enumerations. Everything else asks it by class name.
//
// Locking: `lock` is a read-write lock that is not recursive. Queries take it shared, declarations
// exclusively. The global lock is always taken before it, never after. No report is made, no
// factory, accessor or validator runs, and no other locking operation is called while it is held:
// failures are reported after it is released, so an error handler (which runs under the global
// lock) can never wait on it while its holder waits on the global lock.
//
// The code is split by concern: class_db.cpp (records, inheritance, instantiation),
// class_db_methods.cpp (method binding and queries), class_db_properties.cpp (properties and
// default values), class_db_signals.cpp (signals, constants, enumerations) and
// class_db_extensions.cpp (extension classes, native structures, resource extensions, shut-down).

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/os/rw_lock.h"
#include "core/os/thread_safe.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/type_info.h"

#include <atomic>
#include <type_traits>

// Method names for binding. Argument names are not recorded, so only the method's name is kept.
#define D_METHOD(m_name, ...) (m_name)
#define DEFVAL(m_defval) (m_defval)

class ClassDB {
public:
	enum APIType {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	struct PropertyAccessor {
		int index = -1; // -1 when the accessors take no index.
		StringName setter;
		StringName getter;
		// Resolved when the property was added; null when the method was not bound yet.
		MethodBind *setter_bind = nullptr;
		MethodBind *getter_bind = nullptr;
		Variant::Type type = Variant::NIL;
	};

	struct EnumInfo {
		List<StringName> constants; // In binding order.
		bool is_bitfield = false;
	};

	// The record of one class. Records are separately allocated elements of `classes`, so a
	// parent's address stays valid while the table grows. Copying a record copies its tables but
	// shares the binders; destroying it never frees them (cleanup does).
	struct ClassInfo {
		APIType api = API_NONE;
		ClassInfo *parent_ptr = nullptr;
		void *class_ptr = nullptr;
		ObjectOVExtension *ovextension = nullptr;
		// Any change to a method table, to the set of records or to a parent must call
		// _methods_changed() under the lock, or get_method may answer from a stale memo.
		HashMap<StringName, MethodBind *> method_map;
		HashMap<StringName, LocalVector<MethodBind *>> compatibility_method_map;
		HashMap<StringName, int64_t> constant_map;
		HashMap<StringName, EnumInfo> enum_map;
		HashMap<StringName, MethodInfo> signal_map;
		List<PropertyInfo> property_list;
		HashMap<StringName, PropertyInfo> property_map;
		HashMap<StringName, PropertyAccessor> property_accessors;
		HashMap<StringName, Vector<uint32_t>> virtual_compat_hashes;
		StringName inherits;
		StringName name;
		bool disabled = false;
		bool exposed = false;
		bool reloadable = false;
		bool is_virtual = false;
		Object *(*creation_func)(bool) = nullptr;
	};

	struct NativeStruct {
		String code;
		uint64_t size = 0;
	};

	static HashMap<StringName, ClassInfo> classes;
	static HashMap<StringName, StringName> compat_classes;
	static HashMap<StringName, StringName> resource_base_extensions;
	static HashMap<StringName, HashMap<StringName, Variant>> default_values;
	static HashSet<StringName> default_values_cached;
	static HashMap<StringName, NativeStruct> native_structs;
	static RWLock lock;
	static APIType current_api;
	// One empty read-only array: a callee compares an array argument with it to tell whether the
	// caller gave one.
	static Array default_array_arg;

private:
	// Guards `default_values` and `default_values_cached`, which savers read from their own
	// threads. It is never held while a sample object is made or read.
	static BinaryMutex default_values_mutex;

	// Counts the changes that can alter what get_method answers. Each thread remembers its last
	// get_method look-up with the count it was made at, and trusts it only while the count stays.
	static inline std::atomic<uint64_t> method_generation = { 0 };
	// Called with the lock held exclusively, after such a change.
	static void _methods_changed() { method_generation.fetch_add(1, std::memory_order_release); }
	// Forgets this thread's memo (and the names it holds).
	static void _clear_method_memo();

	// Internal steps: the caller holds the lock as needed.
	static ClassInfo *_get_class_info(const StringName &p_class) { return classes.getptr(p_class); }
	static bool _is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static bool _can_instantiate(ClassInfo *p_class_info);
	// The record that instantiation uses: the class's own, or its replacement when the class's
	// own cannot make objects and the class has been retired.
	static ClassInfo *_get_instantiable_record(const StringName &p_class);
	static void _bind_compatibility(ClassInfo *p_class_info, MethodBind *p_method);
	// Files a named binder in the record of p_class, or among its retired signatures. Null when the
	// class has no record; r_already_bound when the name is taken (nothing is filed then).
	static ClassInfo *_file_method(const StringName &p_class, MethodBind *p_bind, bool p_compatibility, bool &r_already_bound);
	static MethodInfo _method_info_from_bind(const MethodBind *p_method);
	static ClassInfo *_append_property_list_entry(const StringName &p_class, const PropertyInfo &p_entry);
	// Sets the fields that the registration templates fill; null when the class has no record.
	static ClassInfo *_set_class_registration(const StringName &p_class, Object *(*p_creation_func)(bool), bool p_set_virtual, bool p_virtual, void *p_class_ptr);
	static Object *_instantiate_internal(const StringName &p_class, bool p_require_real_class = false, bool p_notify_postinitialize = true);

public:
	// ---- Registration. ----

	template <typename T>
	static Object *creator(bool p_notify_postinitialize) {
		T *object = new ("") T;
		object->_initialize();
		if (p_notify_postinitialize) {
			object->_postinitialize();
		}
		return object;
	}

	template <typename T>
	static Object *_create_ptr_func(bool p_notify_postinitialize) {
		return T::create(p_notify_postinitialize);
	}

	// Registers an instantiable class; a virtual one is creatable but meant to be extended.
	template <typename T>
	static void register_class(bool p_virtual = false) {
		GLOBAL_LOCK_FUNCTION;
		static_assert(std::is_same_v<typename T::self_type, T>, "Class not declared properly, please use OVCLASS.");
		T::initialize_class();
		ClassInfo *t = _set_class_registration(T::get_class_static(), &creator<T>, true, p_virtual, T::get_class_ptr_static());
		ERR_FAIL_NULL(t);
		_run_res_base_extension_step<T>();
	}

	template <typename T>
	static void register_abstract_class() {
		GLOBAL_LOCK_FUNCTION;
		static_assert(std::is_same_v<typename T::self_type, T>, "Class not declared properly, please use OVCLASS.");
		T::initialize_class();
		ClassInfo *t = _set_class_registration(T::get_class_static(), nullptr, true, false, T::get_class_ptr_static());
		ERR_FAIL_NULL(t);
	}

	// A class made by its own T::create, which forwards to the hook an implementation installs.
	template <typename T>
	static void register_custom_instance_class() {
		GLOBAL_LOCK_FUNCTION;
		static_assert(std::is_same_v<typename T::self_type, T>, "Class not declared properly, please use OVCLASS.");
		T::initialize_class();
		ClassInfo *t = _set_class_registration(T::get_class_static(), &_create_ptr_func<T>, false, false, T::get_class_ptr_static());
		ERR_FAIL_NULL(t);
		_run_res_base_extension_step<T>();
	}

	// The same, with the class's own creation function, which may report why it makes nothing.
	template <typename T>
	static void register_custom_instance_class(Object *(*p_creation_func)(bool)) {
		GLOBAL_LOCK_FUNCTION;
		static_assert(std::is_same_v<typename T::self_type, T>, "Class not declared properly, please use OVCLASS.");
		T::initialize_class();
		ClassInfo *t = _set_class_registration(T::get_class_static(), p_creation_func, false, false, T::get_class_ptr_static());
		ERR_FAIL_NULL(t);
		_run_res_base_extension_step<T>();
	}

	// The resource-extension step of the normal and custom-instance registrations: only resource
	// classes have one (a static register_res_base_extension, their own or an ancestor's).
	template <typename T>
	static void _run_res_base_extension_step() {
		if constexpr (requires { T::register_res_base_extension(); }) {
			T::register_res_base_extension();
		}
	}

	static void _add_class2(const StringName &p_class, const StringName &p_inherits);

	static void set_current_api(APIType p_api);
	static APIType get_current_api();
	static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);
	static StringName get_compatibility_remapped_class(const StringName &p_class);

	// ---- Classes and inheritance. ----

	static bool class_exists(const StringName &p_class);
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static StringName get_parent_class(const StringName &p_class);
	static StringName get_parent_class_nocheck(const StringName &p_class);
	// Appends the class and its ancestors, the root last; false (chain untouched) when unregistered.
	static bool get_inheritance_chain_nocheck(const StringName &p_class, Vector<StringName> &r_chain);
	// Appends every class name, then sorts the whole list by text.
	static void get_class_list(List<StringName> *p_classes);
	static void get_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes);
	static APIType get_api_type(const StringName &p_class);
	// No API hash is kept: always 0.
	static uint32_t get_api_hash(APIType p_api);
	// The start-up step after every class is registered: later classes carry API_NONE, and with
	// verbose output the (always zero) API hashes are printed.
	static void end_core_registration();
	static bool is_class_exposed(const StringName &p_class);
	static bool is_class_enabled(const StringName &p_class);
	static bool can_instantiate(const StringName &p_class);
	static bool is_abstract(const StringName &p_class);
	static bool is_virtual(const StringName &p_class);

	// ---- Instantiation. ----

	static Object *instantiate(const StringName &p_class);
	static Object *instantiate_no_placeholders(const StringName &p_class);
	// The caller finishes the object's initialisation itself.
	static Object *instantiate_without_postinitialization(const StringName &p_class);

	// ---- Methods. ----

	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_method_name, const Variant **p_defs, int p_defcount);

	// Binds with the given default values of the last parameters.
	template <typename... VarArgs>
	static MethodBind *_bind_with_defaults(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_method_name, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return bind_methodfi(p_flags, p_bind, p_compatibility, p_method_name, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}

	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const char *p_method_name, M p_method, VarArgs... p_args) {
		MethodBind *bind = create_method_binder(p_method);
		return _bind_with_defaults(METHOD_FLAGS_DEFAULT, bind, false, p_method_name, p_args...);
	}

	template <typename M, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const char *p_method_name, M p_method, VarArgs... p_args) {
		MethodBind *bind = create_static_method_binder(p_method);
		bind->set_instance_class(p_class);
		return _bind_with_defaults(METHOD_FLAG_NORMAL, bind, false, p_method_name, p_args...);
	}

	// A retired signature of a method, bound under the method's current name for old callers.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_method(const char *p_method_name, M p_method, VarArgs... p_args) {
		MethodBind *bind = create_method_binder(p_method);
		return _bind_with_defaults(METHOD_FLAGS_DEFAULT, bind, true, p_method_name, p_args...);
	}

	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_static_method(const StringName &p_class, const char *p_method_name, M p_method, VarArgs... p_args) {
		MethodBind *bind = create_static_method_binder(p_method);
		bind->set_instance_class(p_class);
		return _bind_with_defaults(METHOD_FLAG_NORMAL, bind, true, p_method_name, p_args...);
	}

	// A method that takes any number of arguments; p_info describes the ones it documents. The
	// flags are not used.
	template <typename M>
	static MethodBind *bind_vararg_method(uint32_t p_flags, const StringName &p_name, M p_method, const MethodInfo &p_info = MethodInfo(), const Vector<Variant> &p_default_args = Vector<Variant>(), bool p_return_nil_is_variant = true) {
		GLOBAL_LOCK_FUNCTION;
		MethodBind *bind = create_vararg_method_binder(p_method, p_info, p_return_nil_is_variant);
		ERR_FAIL_NULL_V(bind, nullptr);
		return _bind_vararg_method(bind, p_name, p_default_args, false);
	}

	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility);
	static void bind_method_custom(const StringName &p_class, MethodBind *p_method);
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility);
	static void set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags);

	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	// The binder whose signature hash is p_hash: the current one or a retired one (which sets
	// *r_is_deprecated). *r_method_exists tells whether the name exists at all. Neither flag is
	// ever cleared.
	static MethodBind *get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists = nullptr, bool *r_is_deprecated = nullptr);
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false, bool p_exclude_from_properties = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false, bool p_exclude_from_properties = false);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static bool is_default_array_arg(const Array &p_array);

	// Script-overridable methods are only checked against the class list, not recorded.
	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void add_extension_class_virtual_method(const StringName &p_class, const void *p_method_info);
	static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);

	// ---- Properties and default values. ----

	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_indent_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_indent_depth = 0);
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	static void add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);
	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);
	static void add_linked_property(const StringName &p_class, const String &p_property, const String &p_linked_property);
	static void set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default);

	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName get_property_getter(const StringName &p_class, const StringName &p_property);
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);
	static Variant class_get_default_property_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);
	static void cleanup_defaults();

	// ---- Signals, integer constants and enumerations. ----

	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);

	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

	// ---- Extension classes, native structures, resource extensions, shut-down. ----

	static void register_extension_class(ObjectOVExtension *p_extension);
	// The identity pointer of a registered class (what Object::has_class_ptr tests); null when unknown.
	static void *get_class_tag(const StringName &p_class);
	static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);
	static void set_object_extension_instance(Object *p_object, const StringName &p_class, OVExtensionClassInstancePtr p_instance);

	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static uint64_t get_native_struct_size(const StringName &p_name);

	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);
	static void get_resource_base_extensions(List<String> *p_extensions);
	static bool is_resource_extension(const StringName &p_extension);
	static void get_extensions_for_type(const StringName &p_class, List<String> *p_extensions);

	// Frees every binder and empties the registry; runs at shut-down after every object is gone.
	static void cleanup();
};

// Declarations for use inside a class's _bind_methods.

#define BIND_CONSTANT(m_constant) \
	::ClassDB::bind_integer_constant(get_class_static(), StringName(), #m_constant, m_constant);

#define BIND_ENUM_CONSTANT(m_constant) \
	::ClassDB::bind_integer_constant(get_class_static(), _constant_get_enum_name(m_constant), #m_constant, m_constant);

#define BIND_BITFIELD_FLAG(m_constant) \
	::ClassDB::bind_integer_constant(get_class_static(), _constant_get_bitfield_name(m_constant), #m_constant, m_constant, true);

#define ADD_SIGNAL(m_signal) ::ClassDB::add_signal(get_class_static(), m_signal)
#define ADD_PROPERTY(m_property, m_setter, m_getter) ::ClassDB::add_property(get_class_static(), m_property, StringName(m_setter), StringName(m_getter))
#define ADD_PROPERTYI(m_property, m_setter, m_getter, m_index) ::ClassDB::add_property(get_class_static(), m_property, StringName(m_setter), StringName(m_getter), m_index)
#define ADD_PROPERTY_DEFAULT(m_property, m_default) ::ClassDB::set_property_default_value(get_class_static(), m_property, m_default)
#define ADD_GROUP(m_name, m_prefix) ::ClassDB::add_property_group(get_class_static(), m_name, m_prefix)
#define ADD_GROUP_INDENT(m_name, m_prefix, m_depth) ::ClassDB::add_property_group(get_class_static(), m_name, m_prefix, m_depth)
#define ADD_SUBGROUP(m_name, m_prefix) ::ClassDB::add_property_subgroup(get_class_static(), m_name, m_prefix)
#define ADD_SUBGROUP_INDENT(m_name, m_prefix, m_depth) ::ClassDB::add_property_subgroup(get_class_static(), m_name, m_prefix, m_depth)
#define ADD_LINKED_PROPERTY(m_property, m_linked_property) ::ClassDB::add_linked_property(get_class_static(), m_property, m_linked_property)
#define ADD_ARRAY_COUNT(m_label, m_count_property, m_count_property_setter, m_count_property_getter, m_prefix) \
	::ClassDB::add_property_array_count(get_class_static(), m_label, m_count_property, StringName(m_count_property_setter), StringName(m_count_property_getter), m_prefix)
#define ADD_ARRAY_COUNT_WITH_USAGE_FLAGS(m_label, m_count_property, m_count_property_setter, m_count_property_getter, m_prefix, m_property_usage_flags) \
	::ClassDB::add_property_array_count(get_class_static(), m_label, m_count_property, StringName(m_count_property_setter), StringName(m_count_property_getter), m_prefix, m_property_usage_flags)
#define ADD_ARRAY(m_array_path, m_prefix) ::ClassDB::add_property_array(get_class_static(), m_array_path, m_prefix)

VARIANT_ENUM_CAST(ClassDB::APIType)
