#pragma once

// `OVVirtual`: one method that a script or a native extension class may override, a name with a
// leading underscore that is not registered with the class. Engine classes use it on their hot paths
// (A*'s costs, format loaders) and the classes that exist to be implemented outside the engine
// (ScriptExtension, ScriptLanguageExtension) for every method.
//
// A call asks the object's script instance first; when the script has no such method or the call
// fails, it asks the object's native extension class, whose override is looked up once per record, by
// name and the hash of the method's signature, and kept whether found or not. When neither answers,
// the caller runs its own default. Each object owns its records; the one lookup is guarded, so threads
// that share an object (format loaders run on every loading thread) may call it at once.
//
// The extension path follows the native layout of the C interface: integers and enumerations are 64
// bits wide, a float is a double, a bool is one byte, an array result arrives untyped, a raw pointer
// crosses as the pointer itself (`OVExtensionPtr`), and a method without arguments passes a null
// argument array and one without result a null result pointer.
//
// `OVExtensionPtr<T>`: a raw pointer that crosses to an extension as the pointer itself and to a script
// as an integer holding the address. A script can read such an integer but never hands one back: an
// integer a script returns where a pointer is expected is dropped and reported.

#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/variant/binder_common.h"

#include <atomic>
#include <tuple>

// The pointee's name as the integer-is-pointer hint gives it; a pointee type declares its own.
template <typename T>
struct OVExtensionPtrTypeName;
template <>
struct OVExtensionPtrTypeName<void> {
	static constexpr const char *name = "void";
};

template <typename T>
struct OVExtensionPtr {
	T *data = nullptr;

	OVExtensionPtr() = default;
	OVExtensionPtr(T *p_data) :
	        data(p_data) {}
};

template <typename T>
struct GetTypeInfo<OVExtensionPtr<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static inline PropertyInfo type_property_info() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, OVExtensionPtrTypeName<T>::name);
	}
};

// The signature description an extension's override is looked up by: return and argument types as the
// binders describe them, unnamed, with the given method flags.
template <uint32_t FLAGS, typename R, typename... Args>
MethodInfo ovvirtual_signature() {
	MethodInfo info;
	info.flags = FLAGS;
	if constexpr (!std::is_void_v<R>) {
		info.return_val = GetTypeInfo<R>::type_property_info();
	}
	(info.arguments.push_back(GetTypeInfo<Args>::type_property_info()), ...);
	return info;
}

class OVVirtual {
	StringName name;
	std::atomic<bool> looked_up = false;
	void *entry = nullptr;

	template <typename T>
	struct IsPtr : std::false_type {};
	template <typename T>
	struct IsPtr<OVExtensionPtr<T>> : std::true_type {};

	// The native slot of an argument or result: integers and enumerations are 64 bits wide, a float is
	// a double, a bool is one byte, an array (typed or not) is an Array.
	template <typename T>
	struct SlotOf {
		using type = std::conditional_t<binder_travels_as_int<T>, int64_t, std::conditional_t<std::is_same_v<T, float>, double, T>>;
	};
	template <typename T>
	struct SlotOf<TypedArray<T>> {
		using type = Array;
	};
	template <typename T>
	using Slot = std::conditional_t<std::is_same_v<T, bool>, uint8_t, typename SlotOf<T>::type>;

	template <typename T>
	static Variant _to_variant(const T &p_value) {
		if constexpr (IsPtr<T>::value) {
			return Variant(int64_t(uint64_t(uintptr_t(p_value.data))));
		} else {
			return binder_result_to_variant(p_value);
		}
	}

	template <typename T>
	static T _from_variant(const Variant &p_value) {
		if constexpr (std::is_same_v<T, bool>) {
			return p_value.booleanize();
		} else if constexpr (std::is_same_v<T, Variant>) {
			return p_value;
		} else {
			return VariantCaster<T>::cast(p_value);
		}
	}

	// The one lookup of the override, shared by every caller of this record: entry becomes the one
	// thing the library handed back (call data or a function), or stays null.
	void _look_up(const Object *p_object, String (*p_class)(), MethodInfo (*p_describe)());

	bool _call_extension(const Object *p_object, String (*p_class)(), MethodInfo (*p_describe)(), const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
		// The class name is made only for the one lookup: making it costs more than the call itself.
		if (unlikely(!looked_up.load(std::memory_order_acquire))) {
			_look_up(p_object, p_class, p_describe);
		}
		if (!entry) {
			return false;
		}
		// A class with a call entry takes every entry through it.
		const ObjectOVExtension *extension = p_object->_get_extension();
		if (extension->call_virtual_with_data) {
			extension->call_virtual_with_data(p_object->_get_extension_instance(), &name, entry, p_args, r_ret);
		} else {
			reinterpret_cast<OVExtensionClassCallVirtual>(entry)(p_object->_get_extension_instance(), p_args, r_ret);
		}
		return true;
	}

	void _report_script_pointer() const;

public:
	// The result of a method that has none.
	struct NoResult {};

	explicit OVVirtual(const char *p_name) :
	        name(p_name) {}

	const StringName &get_name() const { return name; }

	// Whether the script or the extension answered, with the answer in r_ret (R may be NoResult);
	// p_class names the class that declares the method and p_describe gives its signature, both asked
	// only for the one lookup. A failing script call counts as no answer.
	template <typename R, typename... Args>
	bool call(const Object *p_object, String (*p_class)(), MethodInfo (*p_describe)(), R &r_ret, const Args &...p_args) {
		if (ScriptInstance *instance = p_object->get_script_instance()) {
			const Variant args[sizeof...(Args) + 1] = { _to_variant(p_args)..., Variant() };
			const Variant *argptrs[sizeof...(Args) + 1];
			for (size_t i = 0; i < sizeof...(Args); i++) {
				argptrs[i] = &args[i];
			}
			Callable::CallError error;
			const Variant ret = instance->callp(name, argptrs, (int)sizeof...(Args), error);
			if (error.error == Callable::CallError::CALL_OK) {
				if constexpr (IsPtr<R>::value) {
					// Only native code hands over native objects; an integer from a script could point anywhere.
					_report_script_pointer();
					r_ret = R();
				} else if constexpr (!std::is_same_v<R, NoResult>) {
					r_ret = _from_variant<R>(ret);
				}
				return true;
			}
		}
		if (!p_object->_get_extension()) {
			return false;
		}
		const std::tuple<Slot<Args>...> slots { Slot<Args>(p_args)... };
		OVExtensionConstTypePtr ptrs[sizeof...(Args) + 1] = {};
		std::apply([&ptrs](const auto &...p_values) {
			int i = 0;
			((ptrs[i++] = &p_values), ...);
		},
		        slots);
		const OVExtensionConstTypePtr *args = sizeof...(Args) ? ptrs : nullptr;
		if constexpr (std::is_same_v<R, NoResult>) {
			return _call_extension(p_object, p_class, p_describe, args, nullptr);
		} else {
			Slot<R> ret = Slot<R>();
			if (!_call_extension(p_object, p_class, p_describe, args, &ret)) {
				return false;
			}
			if constexpr (std::is_same_v<R, bool>) {
				r_ret = ret != 0;
			} else {
				r_ret = R(ret);
			}
			return true;
		}
	}

	// The same for a method without a result.
	bool call_no_result(const Object *p_object, String (*p_class)(), MethodInfo (*p_describe)()) {
		NoResult none;
		return call(p_object, p_class, p_describe, none);
	}

	// Whether the object's native extension class implements the method (looked up once, no call).
	bool has_extension_override(const Object *p_object, String (*p_class)(), MethodInfo (*p_describe)());

	// The report for a required method that neither the script nor the extension answered, naming the
	// object's class; p_file is the declaring class's source.
	void report_missing_required(const Object *p_object, const char *p_file, int p_line) const;
};

template <typename R>
struct OVVirtualSignatureResult {
	using type = R;
};
template <>
struct OVVirtualSignatureResult<OVVirtual::NoResult> {
	using type = void;
};

// One call step; a required method nobody answered is reported while r_report_pending is set, with
// the caller's source file and line.
template <uint32_t FLAGS, typename R, typename... Args>
bool ovvirtual_call(const Object *p_object, String (*p_class)(), OVVirtual &p_virtual, std::atomic<bool> &r_report_pending, const char *p_file, int p_line, R &r_ret, const Args &...p_args) {
	if (p_virtual.call(p_object, p_class, &ovvirtual_signature<FLAGS, typename OVVirtualSignatureResult<R>::type, Args...>, r_ret, p_args...)) {
		return true;
	}
	if constexpr ((FLAGS & METHOD_FLAG_VIRTUAL_REQUIRED) != 0) {
		if (r_report_pending.load(std::memory_order_relaxed) && r_report_pending.exchange(false, std::memory_order_relaxed)) {
			p_virtual.report_missing_required(p_object, p_file, p_line);
		}
	}
	return false;
}

// Inside a member function: calls the method `_m_name` of this object's script or extension class
// (through the member `m_name_virtual`) into m_ret, left as it is when nobody answers; evaluates to
// whether one answered. The report flag is one per call site, so one per method and declaring class
// for the whole process.
#define OVVIRTUAL(m_name, m_flags, m_ret, ...)                                                                                                           \
	([&]() {                                                                                                                                             \
		static std::atomic<bool> report_pending(true);                                                                                                   \
		return ovvirtual_call<m_flags>(this, &get_class_static, m_name##_virtual, report_pending, __FILE__, __LINE__, m_ret __VA_OPT__(, ) __VA_ARGS__); \
	}())
