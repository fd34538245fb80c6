#pragma once

// `ScriptVirtual`: one method that a script or a native extension class may override, a name with a
// leading underscore that is not registered with the class.
//
// A call asks the object's script instance first; when the script has no such method or the call
// fails, it asks the object's native extension class, whose override is looked up once, by name and
// the hash of the method's signature, and remembered whether found or not. When neither answers, the
// caller runs its own default. Each object owns its records; the one lookup is guarded, so threads
// that share an object (format loaders run on every loading thread) may call it at once.

#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/variant/binder_common.h"

#include <atomic>
#include <tuple>

class ScriptVirtual {
	StringName name;
	std::atomic<bool> looked_up = false;
	OVExtensionClassCallVirtual function = nullptr;
	void *call_data = nullptr;

	// The form an argument or result takes on the native extension path.
	template <typename T>
	using PtrForm = std::conditional_t<binder_travels_as_int<T>, int64_t, std::conditional_t<std::is_same_v<T, float>, double, T>>;
	template <typename T>
	static PtrForm<T> _to_ptr_form(const T &p_value) { return PtrForm<T>(p_value); }

	void _ensure_looked_up(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)());
	bool _call_extension(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)(), const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret);

public:
	explicit ScriptVirtual(const char *p_name) :
			name(p_name) {}

	const StringName &get_name() const { return name; }

	// Whether the script or the extension answered; p_class is the class that declares the method
	// and p_describe gives its signature, asked only for the one lookup.
	template <typename R, typename... Args>
	bool call(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)(), R &r_ret, const Args &...p_args) {
		if (ScriptInstance *instance = p_object->get_script_instance()) {
			const Variant args[sizeof...(Args) + 1] = { binder_result_to_variant(p_args)..., Variant() };
			const Variant *argptrs[sizeof...(Args) + 1];
			for (size_t i = 0; i < sizeof...(Args); i++) {
				argptrs[i] = &args[i];
			}
			Callable::CallError error;
			const Variant ret = instance->callp(name, argptrs, (int)sizeof...(Args), error);
			if (error.error == Callable::CallError::CALL_OK) {
				r_ret = VariantCaster<R>::cast(ret);
				return true;
			}
		}
		if (!p_object->_get_extension()) {
			return false;
		}
		const std::tuple<PtrForm<Args>...> ptr_args(_to_ptr_form(p_args)...);
		OVExtensionConstTypePtr ptrs[sizeof...(Args) + 1] = {};
		std::apply([&ptrs](const auto &...p_values) {
			int i = 0;
			((ptrs[i++] = &p_values), ...);
		},
				ptr_args);
		PtrForm<R> ret = PtrForm<R>();
		if (!_call_extension(p_object, p_class, p_describe, ptrs, &ret)) {
			return false;
		}
		r_ret = R(ret);
		return true;
	}

	// Whether the object's native extension class implements the method (looked up once, no call).
	bool has_extension_override(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)());

	// The same for a method without a result.
	bool call_no_result(const Object *p_object, const StringName &p_class, MethodInfo (*p_describe)());
};
