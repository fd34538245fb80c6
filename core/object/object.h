#pragma once

// Object: the base of every engine class, and ObjectDB, the process-wide table that gives each live
// object its ObjectID. Also the plain descriptions that travel with classes (PropertyInfo,
// MethodInfo and their flag enumerations), the native extension class record, and the class macro
// OVCLASS through which each engine class declares itself.
//
// Lifecycle, notifications, instance bindings, the object database and dynamic calls are in
// object.cpp; properties, metadata, scripts and translation, and signals have files of their own.

#include "core/extension/ov_extension_interface.h"
#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/os/thread_safe.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

#include <atomic>

enum PropertyHint {
	PROPERTY_HINT_NONE, // No hint provided.
	PROPERTY_HINT_RANGE, // "min,max,step[,or_greater][,or_less][,prefer_slider][,hide_slider][,radians_as_degrees][,degrees][,exp][,suffix:<keyword>]"
	PROPERTY_HINT_ENUM, // "val1,val2,val3" or "val1:value1,val2:value2"
	PROPERTY_HINT_ENUM_SUGGESTION, // Like enum, but the property may hold other values too.
	PROPERTY_HINT_EXP_EASING, // Exponential easing function.
	PROPERTY_HINT_LINK,
	PROPERTY_HINT_FLAGS, // "flag1,flag2,flag3" or "flag1:value1,flag2:value2"
	PROPERTY_HINT_LAYERS_2D_RENDER,
	PROPERTY_HINT_LAYERS_2D_PHYSICS,
	PROPERTY_HINT_LAYERS_2D_NAVIGATION,
	PROPERTY_HINT_LAYERS_3D_RENDER,
	PROPERTY_HINT_LAYERS_3D_PHYSICS,
	PROPERTY_HINT_LAYERS_3D_NAVIGATION,
	PROPERTY_HINT_FILE, // A file path; the hint string holds the filters.
	PROPERTY_HINT_DIR, // A directory path.
	PROPERTY_HINT_GLOBAL_FILE, // A file path outside the project.
	PROPERTY_HINT_GLOBAL_DIR, // A directory path outside the project.
	PROPERTY_HINT_RESOURCE_TYPE, // The hint string names the resource class.
	PROPERTY_HINT_MULTILINE_TEXT,
	PROPERTY_HINT_EXPRESSION,
	PROPERTY_HINT_PLACEHOLDER_TEXT,
	PROPERTY_HINT_COLOR_NO_ALPHA,
	PROPERTY_HINT_OBJECT_ID,
	PROPERTY_HINT_TYPE_STRING,
	PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE,
	PROPERTY_HINT_OBJECT_TOO_BIG,
	PROPERTY_HINT_NODE_PATH_VALID_TYPES,
	PROPERTY_HINT_SAVE_FILE,
	PROPERTY_HINT_GLOBAL_SAVE_FILE,
	PROPERTY_HINT_INT_IS_OBJECTID,
	PROPERTY_HINT_INT_IS_POINTER,
	PROPERTY_HINT_ARRAY_TYPE,
	PROPERTY_HINT_LOCALE_ID,
	PROPERTY_HINT_LOCALIZABLE_STRING,
	PROPERTY_HINT_NODE_TYPE,
	PROPERTY_HINT_HIDE_QUATERNION_EDIT,
	PROPERTY_HINT_PASSWORD,
	PROPERTY_HINT_LAYERS_AVOIDANCE,
	PROPERTY_HINT_DICTIONARY_TYPE,
	PROPERTY_HINT_TOOL_BUTTON,
	PROPERTY_HINT_ONESHOT,
	// 41 is not used; the count constant keeps its stored value.
	PROPERTY_HINT_MAX = 42,
};

enum PropertyUsageFlags {
	PROPERTY_USAGE_NONE = 0,
	PROPERTY_USAGE_STORAGE = 1 << 1,
	PROPERTY_USAGE_EDITOR = 1 << 2,
	PROPERTY_USAGE_INTERNAL = 1 << 3,
	PROPERTY_USAGE_CHECKABLE = 1 << 4,
	PROPERTY_USAGE_CHECKED = 1 << 5,
	PROPERTY_USAGE_GROUP = 1 << 6,
	PROPERTY_USAGE_CATEGORY = 1 << 7,
	PROPERTY_USAGE_SUBGROUP = 1 << 8,
	PROPERTY_USAGE_CLASS_IS_BITFIELD = 1 << 9,
	PROPERTY_USAGE_NO_INSTANCE_STATE = 1 << 10,
	PROPERTY_USAGE_RESTART_IF_CHANGED = 1 << 11,
	PROPERTY_USAGE_SCRIPT_VARIABLE = 1 << 12,
	PROPERTY_USAGE_STORE_IF_NULL = 1 << 13,
	PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED = 1 << 14,
	PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE = 1 << 15,
	PROPERTY_USAGE_CLASS_IS_ENUM = 1 << 16,
	PROPERTY_USAGE_NIL_IS_VARIANT = 1 << 17,
	PROPERTY_USAGE_ARRAY = 1 << 18,
	PROPERTY_USAGE_ALWAYS_DUPLICATE = 1 << 19,
	PROPERTY_USAGE_NEVER_DUPLICATE = 1 << 20,
	PROPERTY_USAGE_HIGH_END_GFX = 1 << 21,
	PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT = 1 << 22,
	PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT = 1 << 23,
	PROPERTY_USAGE_KEYING_INCREMENTS = 1 << 24,
	PROPERTY_USAGE_DEFERRED_SET_RESOURCE = 1 << 25,
	PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT = 1 << 26,
	PROPERTY_USAGE_EDITOR_BASIC_SETTING = 1 << 27,
	PROPERTY_USAGE_READ_ONLY = 1 << 28,
	PROPERTY_USAGE_SECRET = 1 << 29,

	PROPERTY_USAGE_DEFAULT = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR,
	PROPERTY_USAGE_NO_EDITOR = PROPERTY_USAGE_STORAGE,
};

enum MethodFlags {
	METHOD_FLAG_NORMAL = 1,
	METHOD_FLAG_EDITOR = 2,
	METHOD_FLAG_CONST = 4,
	METHOD_FLAG_VIRTUAL = 8,
	METHOD_FLAG_VARARG = 16,
	METHOD_FLAG_STATIC = 32,
	METHOD_FLAG_OBJECT_CORE = 64,
	METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

// One typed, named value with an editing hint and usage flags.
struct PropertyInfo {
	Variant::Type type = Variant::NIL;
	String name;
	StringName class_name; // For classes.
	PropertyHint hint = PROPERTY_HINT_NONE;
	String hint_string;
	uint32_t usage = PROPERTY_USAGE_DEFAULT;

	// The dictionary form: "name", "class_name", "type", "hint", "hint_string", "usage", in that order.
	operator Dictionary() const;
	static PropertyInfo from_dict(const Dictionary &p_dict);

	PropertyInfo() {}

	// A resource-type hint names the class in its hint string, which then becomes the class name.
	PropertyInfo(const Variant::Type p_type, const String &p_name, const PropertyHint p_hint = PROPERTY_HINT_NONE, const String &p_hint_string = "", const uint32_t p_usage = PROPERTY_USAGE_DEFAULT, const StringName &p_class_name = StringName()) :
			type(p_type),
			name(p_name),
			hint(p_hint),
			hint_string(p_hint_string),
			usage(p_usage) {
		if (hint == PROPERTY_HINT_RESOURCE_TYPE) {
			class_name = hint_string;
		} else {
			class_name = p_class_name;
		}
	}

	PropertyInfo(const StringName &p_class_name) :
			type(Variant::OBJECT),
			class_name(p_class_name) {}

	bool operator==(const PropertyInfo &p_info) const {
		return type == p_info.type && name == p_info.name && class_name == p_info.class_name && hint == p_info.hint && hint_string == p_info.hint_string && usage == p_info.usage;
	}
	bool operator<(const PropertyInfo &p_info) const { return name < p_info.name; }
};

// The dictionary forms of the properties, in an Array typed as Dictionary.
Array convert_property_list(const List<PropertyInfo> *p_list);

// A method, signal or overridable declaration: name, return description, arguments, defaults, flags.
struct MethodInfo {
	String name;
	PropertyInfo return_val;
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	int id = 0;
	List<PropertyInfo> arguments;
	Vector<Variant> default_arguments;
	int return_val_metadata = 0;
	Vector<int> arguments_metadata;

	// The dictionary form: "name", "args", "default_args", "flags", "id", "return", in that order;
	// reading it back ignores "id".
	operator Dictionary() const;
	static MethodInfo from_dict(const Dictionary &p_dict);

	// The signature hash that tells versions of a method apart, independent of its name.
	uint32_t get_compatibility_hash() const;

	MethodInfo() {}

	explicit MethodInfo(const String &p_name) :
			name(p_name) {}

	template <typename... VarArgs>
	MethodInfo(const String &p_name, VarArgs... p_params) :
			name(p_name) {
		(arguments.push_back(p_params), ...);
	}

	MethodInfo(Variant::Type p_ret, const String &p_name) :
			name(p_name) {
		return_val.type = p_ret;
	}

	template <typename... VarArgs>
	MethodInfo(Variant::Type p_ret, const String &p_name, VarArgs... p_params) :
			name(p_name) {
		return_val.type = p_ret;
		(arguments.push_back(p_params), ...);
	}

	MethodInfo(const PropertyInfo &p_ret, const String &p_name) :
			name(p_name),
			return_val(p_ret) {}

	template <typename... VarArgs>
	MethodInfo(const PropertyInfo &p_ret, const String &p_name, VarArgs... p_params) :
			name(p_name),
			return_val(p_ret) {
		(arguments.push_back(p_params), ...);
	}

	bool operator==(const MethodInfo &p_method) const { return id == p_method.id && name == p_method.name; }
	bool operator<(const MethodInfo &p_method) const { return id == p_method.id ? (name < p_method.name) : (id < p_method.id); }
};

class OVExtension;

// The class record of a native extension class; an object of such a class points to it.
struct ObjectOVExtension {
	OVExtension *library = nullptr;
	ObjectOVExtension *parent = nullptr;
	StringName parent_class_name;
	StringName class_name;
	bool is_abstract = false;
	// Read by the class registry when the class is registered.
	bool editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_exposed = true;
	void *class_userdata = nullptr;

	OVExtensionClassCreateInstance create_instance = nullptr;
	OVExtensionClassCreateInstance2 create_instance_notify = nullptr;
	OVExtensionClassSet set = nullptr;
	OVExtensionClassGet get = nullptr;
	OVExtensionClassGetPropertyList get_property_list = nullptr;
	OVExtensionClassFreePropertyList free_property_list = nullptr;
	OVExtensionClassFreePropertyList2 free_property_list2 = nullptr;
	OVExtensionClassPropertyCanRevert property_can_revert = nullptr;
	OVExtensionClassPropertyGetRevert property_get_revert = nullptr;
	OVExtensionClassValidateProperty validate_property = nullptr;
	OVExtensionClassNotification notification = nullptr;
	OVExtensionClassNotification2 notification2 = nullptr;
	OVExtensionClassToString to_string = nullptr;
	OVExtensionClassReference reference = nullptr;
	OVExtensionClassUnreference unreference = nullptr;
	OVExtensionClassFreeInstance free_instance = nullptr;
	// The server handle of a resource instance; given only by older class records.
	OVExtensionClassGetRID get_rid = nullptr;
	// Overrides of script-overridable methods, found by name and compatibility hash (the second forms)
	// or by name alone.
	OVExtensionClassGetVirtual get_virtual = nullptr;
	OVExtensionClassGetVirtual2 get_virtual2 = nullptr;
	OVExtensionClassGetVirtualCallData get_virtual_call_data = nullptr;
	OVExtensionClassGetVirtualCallData2 get_virtual_call_data2 = nullptr;
	OVExtensionClassCallVirtualWithData call_virtual_with_data = nullptr;
};

template <typename T>
class TypedArray;
class ClassDB;
class MethodBind;
class Object;
class RefCounted;
class ScriptInstance;

// Lets the class glue find a class's own _bind_methods and _bind_compatibility_methods, which
// classes declare protected; every class befriends it. A class that declares none answers its
// nearest ancestor's (or null), so comparing with the parent's answer tells whether it has its own.
struct _OVClassGlue {
	template <typename T>
	static constexpr void (*bind_methods_of())() {
		if constexpr (requires { &T::_bind_methods; }) {
			return &T::_bind_methods;
		} else {
			return nullptr;
		}
	}
	template <typename T>
	static constexpr void (*bind_compatibility_methods_of())() {
		if constexpr (requires { &T::_bind_compatibility_methods; }) {
			return &T::_bind_compatibility_methods;
		} else {
			return nullptr;
		}
	}
};

// A class's one-time set-up (its registry record and method binding) counts for the registry
// generation in which it ran: emptying the registry starts a new generation, so a registry filled
// again in the same process (tests, a fuzzed start-up) declares its classes anew. The set-up runs
// under the global lock and is checked again there, so threads that make the first objects of a
// class together declare it once; afterwards the check is two loads.
extern std::atomic<uint32_t> _ov_class_registry_generation;

template <typename F>
_FORCE_INLINE_ void _ov_initialize_class_once(std::atomic<uint32_t> &r_initialized, F p_initialize) {
	if (likely(r_initialized.load(std::memory_order_acquire) == _ov_class_registry_generation.load(std::memory_order_acquire))) {
		return;
	}
	_GlobalLock global_lock;
	const uint32_t generation = _ov_class_registry_generation.load(std::memory_order_acquire);
	if (r_initialized.load(std::memory_order_relaxed) == generation) {
		return;
	}
	p_initialize();
	r_initialized.store(generation, std::memory_order_release);
}

// The glue every engine class declares with OVCLASS(Class, Base): a once-only registration with the
// class registry (base first, then the class, then its method binding), the static class name and
// class marker, and the chains of property access, property lists, validation, revert queries and
// notifications through the hierarchy. A class joins a chain only when it declares its own handler
// (_set, _get, _get_property_list, _validate_property, _property_can_revert, _property_get_revert,
// _notification).
#define OVCLASS(m_class, m_inherits)                                                                                                  \
private:                                                                                                                              \
	friend class ::ClassDB;                                                                                                           \
	friend struct ::_OVClassGlue;                                                                                                     \
                                                                                                                                      \
public:                                                                                                                               \
	typedef m_class self_type;                                                                                                        \
	virtual String get_class() const override {                                                                                       \
		if (_get_extension()) {                                                                                                       \
			return _get_extension()->class_name.operator String();                                                                   \
		}                                                                                                                             \
		return String(#m_class);                                                                                                      \
	}                                                                                                                                 \
	virtual const StringName *_get_class_namev() const override {                                                                    \
		static StaticNameCache _class_name_static;                                                                                    \
		return &_class_name_static.get(#m_class);                                                                                     \
	}                                                                                                                                 \
	static _FORCE_INLINE_ void *get_class_ptr_static() {                                                                             \
		static int ptr;                                                                                                               \
		return &ptr;                                                                                                                  \
	}                                                                                                                                 \
	static _FORCE_INLINE_ String get_class_static() { return String(#m_class); }                                                    \
	static _FORCE_INLINE_ String get_parent_class_static() { return m_inherits::get_class_static(); }                               \
	virtual bool is_class(const String &p_class) const override {                                                                    \
		if (_is_extension_class(p_class)) {                                                                                           \
			return true;                                                                                                              \
		}                                                                                                                             \
		return (p_class == (#m_class)) ? true : m_inherits::is_class(p_class);                                                       \
	}                                                                                                                                 \
	virtual bool has_class_ptr(void *p_ptr) const override {                                                                         \
		return (p_ptr == get_class_ptr_static()) ? true : m_inherits::has_class_ptr(p_ptr);                                          \
	}                                                                                                                                 \
                                                                                                                                      \
	static void initialize_class() {                                                                                                  \
		static std::atomic<uint32_t> initialized_generation = { 0 };                                                                  \
		::_ov_initialize_class_once(initialized_generation, [] {                                                                      \
			m_inherits::initialize_class();                                                                                           \
			::ClassDB::_add_class2(StringName(#m_class), StringName(m_inherits::get_class_static()));                                 \
			if (m_class::_get_bind_methods() != m_inherits::_get_bind_methods()) {                                                   \
				m_class::_get_bind_methods()();                                                                                     \
			}                                                                                                                         \
			if (m_class::_get_bind_compatibility_methods() != m_inherits::_get_bind_compatibility_methods()) {                       \
				m_class::_get_bind_compatibility_methods()();                                                                       \
			}                                                                                                                         \
		});                                                                                                                           \
	}                                                                                                                                 \
                                                                                                                                      \
protected:                                                                                                                            \
	static _FORCE_INLINE_ void (*_get_bind_methods())() { return ::_OVClassGlue::bind_methods_of<m_class>(); }                      \
	static _FORCE_INLINE_ void (*_get_bind_compatibility_methods())() {                                                              \
		return ::_OVClassGlue::bind_compatibility_methods_of<m_class>();                                                             \
	}                                                                                                                                 \
	virtual void _initialize_class_hook() override { initialize_class(); }                                                          \
	static _FORCE_INLINE_ bool (Object::*_get_get())(const StringName &p_name, Variant &) const {                                   \
		return (bool(Object::*)(const StringName &, Variant &) const) & m_class::_get;                                              \
	}                                                                                                                                 \
	virtual bool _getv(const StringName &p_name, Variant &r_ret) const override {                                                  \
		if (m_class::_get_get() != m_inherits::_get_get()) {                                                                         \
			if (_get(p_name, r_ret)) {                                                                                                \
				return true;                                                                                                          \
			}                                                                                                                         \
		}                                                                                                                             \
		return m_inherits::_getv(p_name, r_ret);                                                                                      \
	}                                                                                                                                 \
	static _FORCE_INLINE_ bool (Object::*_get_set())(const StringName &p_name, const Variant &p_property) {                         \
		return (bool(Object::*)(const StringName &, const Variant &)) & m_class::_set;                                              \
	}                                                                                                                                 \
	virtual bool _setv(const StringName &p_name, const Variant &p_property) override {                                             \
		if (m_inherits::_setv(p_name, p_property)) {                                                                                  \
			return true;                                                                                                              \
		}                                                                                                                             \
		if (m_class::_get_set() != m_inherits::_get_set()) {                                                                         \
			return _set(p_name, p_property);                                                                                          \
		}                                                                                                                             \
		return false;                                                                                                                 \
	}                                                                                                                                 \
	static _FORCE_INLINE_ void (Object::*_get_get_property_list())(List<PropertyInfo> * p_list) const {                            \
		return (void(Object::*)(List<PropertyInfo> *) const) & m_class::_get_property_list;                                         \
	}                                                                                                                                 \
	virtual void _get_property_listv(List<PropertyInfo> *p_list, bool p_reversed) const override {                                 \
		if (!p_reversed) {                                                                                                            \
			m_inherits::_get_property_listv(p_list, p_reversed);                                                                      \
		}                                                                                                                             \
		p_list->push_back(PropertyInfo(Variant::NIL, get_class_static(), PROPERTY_HINT_NONE, get_class_static(), PROPERTY_USAGE_CATEGORY)); \
		::ClassDB::get_property_list(StringName(#m_class), p_list, true, this);                                                       \
		if (m_class::_get_get_property_list() != m_inherits::_get_get_property_list()) {                                             \
			_get_property_list(p_list);                                                                                               \
		}                                                                                                                             \
		if (p_reversed) {                                                                                                             \
			m_inherits::_get_property_listv(p_list, p_reversed);                                                                      \
		}                                                                                                                             \
	}                                                                                                                                 \
	static _FORCE_INLINE_ void (Object::*_get_validate_property())(PropertyInfo & p_property) const {                               \
		return (void(Object::*)(PropertyInfo &) const) & m_class::_validate_property;                                               \
	}                                                                                                                                 \
	virtual void _validate_propertyv(PropertyInfo &p_property) const override {                                                    \
		m_inherits::_validate_propertyv(p_property);                                                                                  \
		if (m_class::_get_validate_property() != m_inherits::_get_validate_property()) {                                             \
			_validate_property(p_property);                                                                                           \
		}                                                                                                                             \
	}                                                                                                                                 \
	static _FORCE_INLINE_ bool (Object::*_get_property_can_revert())(const StringName &p_name) const {                             \
		return (bool(Object::*)(const StringName &) const) & m_class::_property_can_revert;                                         \
	}                                                                                                                                 \
	virtual bool _property_can_revertv(const StringName &p_name) const override {                                                  \
		if (m_class::_get_property_can_revert() != m_inherits::_get_property_can_revert()) {                                         \
			if (_property_can_revert(p_name)) {                                                                                       \
				return true;                                                                                                          \
			}                                                                                                                         \
		}                                                                                                                             \
		return m_inherits::_property_can_revertv(p_name);                                                                             \
	}                                                                                                                                 \
	static _FORCE_INLINE_ bool (Object::*_get_property_get_revert())(const StringName &p_name, Variant &) const {                  \
		return (bool(Object::*)(const StringName &, Variant &) const) & m_class::_property_get_revert;                               \
	}                                                                                                                                 \
	virtual bool _property_get_revertv(const StringName &p_name, Variant &r_ret) const override {                                  \
		if (m_class::_get_property_get_revert() != m_inherits::_get_property_get_revert()) {                                         \
			if (_property_get_revert(p_name, r_ret)) {                                                                                \
				return true;                                                                                                          \
			}                                                                                                                         \
		}                                                                                                                             \
		return m_inherits::_property_get_revertv(p_name, r_ret);                                                                      \
	}                                                                                                                                 \
	static _FORCE_INLINE_ void (Object::*_get_notification())(int) {                                                                \
		return (void(Object::*)(int)) & m_class::_notification;                                                                      \
	}                                                                                                                                 \
	virtual void _notificationv(int p_notification, bool p_reversed) override {                                                    \
		if (!p_reversed) {                                                                                                            \
			m_inherits::_notificationv(p_notification, p_reversed);                                                                   \
		}                                                                                                                             \
		if (m_class::_get_notification() != m_inherits::_get_notification()) {                                                       \
			_notification(p_notification);                                                                                            \
		}                                                                                                                             \
		if (p_reversed) {                                                                                                             \
			m_inherits::_notificationv(p_notification, p_reversed);                                                                   \
		}                                                                                                                             \
	}                                                                                                                                 \
                                                                                                                                      \
private:

class Object {
public:
	typedef Object self_type;

	enum ConnectFlags {
		CONNECT_DEFERRED = 1,
		CONNECT_PERSIST = 2,
		CONNECT_ONE_SHOT = 4,
		CONNECT_REFERENCE_COUNTED = 8,
	};

	// One subscription of a callable to a signal of an object.
	struct Connection {
		::Signal signal;
		Callable callable;
		uint32_t flags = 0;

		// By signal first, then by callable.
		bool operator<(const Connection &p_conn) const;

		// The dictionary form: "signal", "callable", "flags", in that order.
		operator Variant() const;

		Connection() {}
		Connection(const Variant &p_variant);
	};

	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		// Sent after NOTIFICATION_PREDELETE once deletion is certain; not seen by scripts.
		NOTIFICATION_PREDELETE_CLEANUP = 3,
	};

private:
	friend class ClassDB;
	friend class ObjectDB;
	friend class RefCounted;
	// The scene tree's deletion queue marks the objects it holds.
	friend class SceneTree;
	friend struct _OVClassGlue;
	friend bool predelete_handler(Object *);
	friend void postinitialize_handler(Object *);

	// One connection of a signal of this object.
	struct SignalSlot {
		int reference_count = 0;
		Connection connection;
		// This connection's entry in the target's incoming_connections; null without a target.
		List<Connection>::Element *incoming_entry = nullptr;
	};

	struct SignalRecord {
		MethodInfo user_signal; // Empty name for records that only hold connections.
		// Keyed by the callable's base comparator, so bound arguments take no part in the key.
		HashMap<Callable, SignalSlot> slot_map;
		bool removable = false;
	};

	// A companion object that a native extension library or a script language keeps for this object.
	struct InstanceBinding {
		void *binding = nullptr;
		void *token = nullptr;
		OVExtensionInstanceBindingFreeCallback free_callback = nullptr;
		OVExtensionInstanceBindingReferenceCallback reference_callback = nullptr;
	};

	ObjectOVExtension *extension_class = nullptr;
	OVExtensionClassInstancePtr extension_instance = nullptr;
	// Beside the class's own records, on the object's first cache line: every notification asks
	// all three.
	ScriptInstance *script_instance = nullptr;

	HashMap<StringName, SignalRecord> signal_map;
	List<Connection> incoming_connections;
	bool block_signals = false;
	// 1 while deletion is allowed, 0 after cancel_free, 2 once the destructor left the database.
	int predelete_state = 0;
	ObjectID instance_id;
	bool message_translation = true;
	bool emitting = false;
	Variant script; // A reference to the attached script; Nil when there is none.
	HashMap<StringName, Variant> metadata;
	HashMap<StringName, Variant *> metadata_properties;
	// Set only while the class registration of _initialize runs.
	mutable const StringName *class_name_cache = nullptr;
	bool reference_counted = false;

	BinaryMutex instance_binding_mutex;
	InstanceBinding *_instance_bindings = nullptr;
	uint32_t instance_binding_count = 0;

	StringName translation_domain;
	bool queued_for_deletion = false;

	// How many dynamic calls (callp, call_const) are running on this object further up the stack.
	// The "free" pseudo-method is refused while one is, so that no frame is left using a freed object.
	std::atomic<uint32_t> calls_in_progress = { 0 };

	void _add_user_signal(const String &p_name, const Array &p_args = Array());
	bool _has_user_signal(const StringName &p_name) const;
	void _remove_user_signal(const StringName &p_name);
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	TypedArray<Dictionary> _get_signal_list() const;
	TypedArray<Dictionary> _get_signal_connection_list(const StringName &p_signal) const;
	TypedArray<Dictionary> _get_incoming_connections() const;
	void _set_bind(const StringName &p_set, const Variant &p_value);
	Variant _get_bind(const StringName &p_name) const;
	void _set_indexed_bind(const NodePath &p_name, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_name) const;
	int _get_method_argument_count_bind(const StringName &p_name) const;

	// Whether a "free" called on this object must be refused; reports why.
	bool _refuse_free() const;
	void _notification_with_extension_and_script(int p_notification, bool p_reversed);

protected:
	void _initialize();
	void _postinitialize();
	bool _predelete();

	// Whether p_class names the extension class of this object or one of its parents.
	bool _is_extension_class(const String &p_class) const;

	virtual void _initialize_class_hook() { initialize_class(); }
	virtual bool _setv(const StringName &p_name, const Variant &p_property) { return false; }
	virtual bool _getv(const StringName &p_name, Variant &r_property) const { return false; }
	virtual void _get_property_listv(List<PropertyInfo> *p_list, bool p_reversed) const {}
	virtual void _validate_propertyv(PropertyInfo &p_property) const {}
	virtual bool _property_can_revertv(const StringName &p_name) const { return false; }
	virtual bool _property_get_revertv(const StringName &p_name, Variant &r_property) const { return false; }
	virtual void _notificationv(int p_notification, bool p_reversed) {}

	// Object's own handlers answer nothing; a class declares its own to join a chain.
	bool _set(const StringName &p_name, const Variant &p_property) { return false; }
	bool _get(const StringName &p_name, Variant &r_property) const { return false; }
	void _get_property_list(List<PropertyInfo> *p_list) const {}
	void _validate_property(PropertyInfo &p_property) const {}
	bool _property_can_revert(const StringName &p_name) const { return false; }
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const { return false; }
	void _notification(int p_notification) {}

	// Registers what scripts see of Object: its methods, signals, overridable methods and constants.
	static void _bind_methods();

	static _FORCE_INLINE_ void (*_get_bind_methods())() { return _OVClassGlue::bind_methods_of<Object>(); }
	static _FORCE_INLINE_ void (*_get_bind_compatibility_methods())() { return _OVClassGlue::bind_compatibility_methods_of<Object>(); }
	static _FORCE_INLINE_ bool (Object::*_get_get())(const StringName &p_name, Variant &r_ret) const { return &Object::_get; }
	static _FORCE_INLINE_ bool (Object::*_get_set())(const StringName &p_name, const Variant &p_property) { return &Object::_set; }
	static _FORCE_INLINE_ void (Object::*_get_get_property_list())(List<PropertyInfo> *p_list) const { return &Object::_get_property_list; }
	static _FORCE_INLINE_ void (Object::*_get_validate_property())(PropertyInfo &p_property) const { return &Object::_validate_property; }
	static _FORCE_INLINE_ bool (Object::*_get_property_can_revert())(const StringName &p_name) const { return &Object::_property_can_revert; }
	static _FORCE_INLINE_ bool (Object::*_get_property_get_revert())(const StringName &p_name, Variant &) const { return &Object::_property_get_revert; }
	static _FORCE_INLINE_ void (Object::*_get_notification())(int) { return &Object::_notification; }

	Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	virtual const StringName *_get_class_namev() const;

	TypedArray<Dictionary> _get_property_list_bind() const;
	TypedArray<Dictionary> _get_method_list_bind() const;
	TypedArray<StringName> _get_meta_list_bind() const;

	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);

	explicit Object(bool p_reference);

public:
	_FORCE_INLINE_ const ObjectOVExtension *_get_extension() const { return extension_class; }
	_FORCE_INLINE_ OVExtensionClassInstancePtr _get_extension_instance() const { return extension_instance; }

	// Life cycle.
	void detach_from_objectdb();
	_FORCE_INLINE_ ObjectID get_instance_id() const { return instance_id; }
	_FORCE_INLINE_ bool is_ref_counted() const { return reference_counted; }
	void cancel_free();
	_FORCE_INLINE_ bool is_queued_for_deletion() const { return queued_for_deletion; }

	// Notifications go from the base class to the most derived one, then to the extension and the
	// script; reversed, the other way round.
	_FORCE_INLINE_ void notification(int p_notification, bool p_reversed = false) {
		// Without an extension or a script, only the class chain hears it, in either direction.
		if (likely(!extension_class && !script_instance)) {
			_notificationv(p_notification, p_reversed);
			return;
		}
		_notification_with_extension_and_script(p_notification, p_reversed);
	}

	template <typename T>
	static T *cast_to(Object *p_object) {
		return p_object ? dynamic_cast<T *>(p_object) : nullptr;
	}

	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return p_object ? dynamic_cast<const T *>(p_object) : nullptr;
	}

	// Class identity.
	static void initialize_class();
	static _FORCE_INLINE_ void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	static _FORCE_INLINE_ String get_class_static() { return String("Object"); }
	static _FORCE_INLINE_ String get_parent_class_static() { return String(); }

	virtual String get_class() const;
	virtual String get_save_class() const { return get_class(); }
	virtual bool is_class(const String &p_class) const;
	virtual bool has_class_ptr(void *p_ptr) const { return get_class_ptr_static() == p_ptr; }

	// The name used for every registry lookup: the extension class's, else the cached or static one.
	_FORCE_INLINE_ const StringName &get_class_name() const {
		if (extension_class) {
			return extension_class->class_name;
		}
		if (class_name_cache) {
			return *class_name_cache;
		}
		return *_get_class_namev();
	}

	StringName get_class_name_for_extension(const OVExtension *p_library) const;

	// Properties.
	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	// Access by key, as values reach objects: a String or StringName key names a property, any
	// other key names nothing.
	virtual Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const;
	virtual void setvar(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);

	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	void validate_property(PropertyInfo &p_property) const;
	bool property_can_revert(const StringName &p_name) const;
	Variant property_get_revert(const StringName &p_name) const;

	// Dynamic calls.
	bool has_method(const StringName &p_method) const;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	void get_method_list(List<MethodInfo> *p_list) const;
	Variant callv(const StringName &p_method, const Array &p_args);
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// Calls a method with native arguments; Nil when the call fails.
	template <typename... VarArgs>
	Variant call(const StringName &p_name, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 makes sure zero sized arrays are also supported.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		Callable::CallError cerr;
		const Variant ret = callp(p_name, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args), cerr);
		return (cerr.error == Callable::CallError::CALL_OK) ? ret : Variant();
	}

	virtual String to_string();

	// Scripts.
	void set_script(const Variant &p_script);
	Variant get_script() const;
	void set_script_instance(ScriptInstance *p_instance);
	_FORCE_INLINE_ ScriptInstance *get_script_instance() const { return script_instance; }

	// Metadata.
	bool has_meta(const StringName &p_name) const;
	void set_meta(const StringName &p_name, const Variant &p_value);
	void remove_meta(const StringName &p_name);
	Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	void get_meta_list(List<StringName> *p_list) const;
	void merge_meta_from(const Object *p_src);

	// Signals.
	void add_user_signal(const MethodInfo &p_signal);

	template <typename... VarArgs>
	Error emit_signal(const StringName &p_name, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 makes sure zero sized arrays are also supported.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return emit_signalp(p_name, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}

	Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
	bool has_signal(const StringName &p_name) const;
	void get_signal_list(List<MethodInfo> *p_signals) const;
	void get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const;
	void get_all_signal_connections(List<Connection> *p_connections) const;
	bool has_connections(const StringName &p_signal) const;
	void get_signals_connected_to_this(List<Connection> *p_connections) const;

	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const StringName &p_signal, const Callable &p_callable);
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const;

	void set_deferred(const StringName &p_property, const Variant &p_value);

	void set_block_signals(bool p_block);
	bool is_blocking_signals() const;

	void notify_property_list_changed();

	// Translation.
	void set_message_translation(bool p_enable);
	bool can_translate_messages() const;
	virtual StringName get_translation_domain() const;
	virtual void set_translation_domain(const StringName &p_domain);
	String tr(const StringName &p_message, const StringName &p_context = "") const;
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = "") const;

	// Instance bindings of native extension libraries and script languages.
	void *get_instance_binding(void *p_token, const OVExtensionInstanceBindingCallbacks *p_callbacks);
	void set_instance_binding(void *p_token, void *p_binding, const OVExtensionInstanceBindingCallbacks *p_callbacks);
	void free_instance_binding(void *p_token);

	Object();
	virtual ~Object();
};

// The engine's creation and deletion steps for objects (memnew, memdelete): class registration and
// NOTIFICATION_POSTINITIALIZE after construction, NOTIFICATION_PREDELETE (which may refuse) before
// deletion. Argument-dependent lookup prefers them over the catch-alls of memory.h.
bool predelete_handler(Object *p_object);
void postinitialize_handler(Object *p_object);

// Deletes an object through the pre-delete check; an object that refuses stays alive.
void object_delete(Object *p_object);

class ObjectDB {
	// An id holds the slot index in 24 bits, the validator in the next 39.
	static constexpr uint32_t OBJECTDB_SLOT_MAX_COUNT_BITS = 24;
	static constexpr uint64_t OBJECTDB_VALIDATOR_BITS = 39;
	static constexpr uint64_t OBJECTDB_VALIDATOR_MASK = (uint64_t(1) << OBJECTDB_VALIDATOR_BITS) - 1;
	static constexpr uint64_t OBJECTDB_SLOT_MAX_COUNT_MASK = (uint64_t(1) << OBJECTDB_SLOT_MAX_COUNT_BITS) - 1;
	static constexpr uint64_t OBJECTDB_REFERENCE_BIT = uint64_t(1) << (OBJECTDB_SLOT_MAX_COUNT_BITS + OBJECTDB_VALIDATOR_BITS);

	// The first word of a slot packs the validator (0 while free), one entry of the free-slot stack
	// (belonging to the position, not to the object in the slot) and the reference-counted mark.
	struct ObjectSlot {
		uint64_t validator : OBJECTDB_VALIDATOR_BITS;
		uint64_t next_free : OBJECTDB_SLOT_MAX_COUNT_BITS;
		uint64_t is_ref_counted : 1;
		Object *object;
	};

	static inline SpinLock spin_lock;
	static inline uint32_t slot_count = 0;
	static inline uint32_t slot_max = 0;
	static inline ObjectSlot *object_slots = nullptr;
	static inline uint64_t validator_counter = 0;

	friend class Object;
	friend class WeakRef;
	// Tests drive the validator counter to its wrap point without 2^39 registrations.
	friend struct ObjectDBTestAccess;

	static ObjectID add_instance(Object *p_object);
	static void remove_instance(Object *p_object);

	// The live reference-counted object with this id, with one reference taken for the caller while
	// the lock still guarantees that the object exists; null when it is gone or already dying.
	// r_previous_count is the count found (1 means the caller's reference is the second).
	static RefCounted *_take_reference(ObjectID p_instance_id, uint32_t &r_previous_count);
	// The ids of the objects still registered, in slot order.
	static Vector<ObjectID> _live_instance_ids();

public:
	// The live object with this id, or null once it is gone. The lock is held only for the slot read:
	// a caller that keeps using the object must make sure by other means that nobody frees it.
	_FORCE_INLINE_ static Object *get_instance(ObjectID p_instance_id) {
		const uint64_t id = p_instance_id;
		const uint32_t slot = id & OBJECTDB_SLOT_MAX_COUNT_MASK;

		spin_lock.lock();
		// The size is read under the lock: a registration on another thread may be growing the table.
		const uint32_t slot_max = ObjectDB::slot_max;
		if (unlikely(slot >= slot_max)) {
			spin_lock.unlock();
			ERR_FAIL_COND_V(slot >= slot_max, nullptr);
		}
		const uint64_t validator = (id >> OBJECTDB_SLOT_MAX_COUNT_BITS) & OBJECTDB_VALIDATOR_MASK;
		if (unlikely(object_slots[slot].validator != validator)) {
			spin_lock.unlock();
			return nullptr;
		}
		Object *object = object_slots[slot].object;
		spin_lock.unlock();
		return object;
	}

	template <typename T>
	_FORCE_INLINE_ static T *get_instance(ObjectID p_instance_id) {
		return Object::cast_to<T>(get_instance(p_instance_id));
	}

	// Number of live registered objects; read without the lock.
	_FORCE_INLINE_ static int get_object_count() { return slot_count; }

	static void setup();
	// Reports the objects still registered and releases the table; the last call into the database.
	static void cleanup();
};
