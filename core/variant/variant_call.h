#pragma once

// The built-in method registry of values: per type, a map from method name to a record holding the
// method's three call forms (variant arguments with defaults, validated, pointer), its flags, its
// result type, its argument count and types; per type, the method names in registration order; and
// per type, the named constants. The registry is created and filled once at start-up by
// `Variant::_register_variant_methods` and freed at shut-down.
//
// The binder family below builds the three call forms of a native method from its member-function
// (or static function) pointer, converting arguments and results the way every built-in method does.

#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant_internal.h"

#include <type_traits>
#include <utility>

struct BuiltinMethodInfo {
	typedef void (*MethodCallFn)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error);
	typedef void (*ValidatedMethodFn)(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret);
	typedef void (*PtrMethodFn)(void *p_base, const void **p_args, void *r_ret, int p_argcount);
	typedef Variant::Type (*ArgumentTypeFn)(int p_arg);

	MethodCallFn call = nullptr;
	ValidatedMethodFn validated_call = nullptr;
	PtrMethodFn ptr_call = nullptr;
	Vector<Variant> default_arguments;
	Vector<String> argument_names;
	bool is_const = false;
	bool is_static = false;
	bool has_return_type = false;
	bool is_vararg = false;
	Variant::Type return_type = Variant::NIL;
	int argument_count = 0;
	ArgumentTypeFn get_argument_type = nullptr;
};

struct _VariantCall {
	struct TypeConstants {
		HashMap<StringName, int64_t> int_constants;
		HashMap<StringName, Variant> variant_constants;
	};

	typedef AHashMap<StringName, BuiltinMethodInfo> MethodMap;

	// Arrays of one entry per type, present from registration to unregistration.
	static MethodMap *builtin_method_info;
	static List<StringName> *builtin_method_names;
	static TypeConstants *constant_data;

	// Registers one method; a second method of the same name on the same type is refused and the
	// first one stays.
	static void register_builtin_method(Variant::Type p_type, const StringName &p_name, const BuiltinMethodInfo &p_info);

	// The record of a method, or null when the type has none of that name. The type must be valid.
	static const BuiltinMethodInfo *get_method(Variant::Type p_type, const StringName &p_name);
};

/* Argument and result conversions of the binders. */

// How a native parameter of type T is read in each call form, and which value type it declares.
// Numbers travel as 64-bit integers and doubles whatever their native width; a Variant parameter
// takes any value unchanged.
template <typename T>
struct VariantCallArg {
	static constexpr Variant::Type type = VariantGetInternalPtr<T>::type;
	static T from_variant(const Variant &p_value) { return static_cast<T>(p_value); }
	static const T &from_validated(const Variant *p_value) { return *VariantGetInternalPtr<T>::get_ptr(p_value); }
	static const T &from_ptr(const void *p_value) { return *static_cast<const T *>(p_value); }
};

template <>
struct VariantCallArg<bool> {
	static constexpr Variant::Type type = Variant::BOOL;
	static bool from_variant(const Variant &p_value) { return p_value.booleanize(); }
	static bool from_validated(const Variant *p_value) { return *VariantGetInternalPtr<bool>::get_ptr(p_value); }
	static bool from_ptr(const void *p_value) { return *static_cast<const uint8_t *>(p_value) != 0; }
};

template <typename T>
struct VariantCallArgNumber {
	typedef std::conditional_t<std::is_floating_point_v<T>, double, int64_t> Wide;
	static constexpr Variant::Type type = std::is_floating_point_v<T> ? Variant::FLOAT : Variant::INT;
	static T from_variant(const Variant &p_value) { return T(static_cast<Wide>(p_value)); }
	static T from_validated(const Variant *p_value) { return T(*VariantGetInternalPtr<Wide>::get_ptr(p_value)); }
	static T from_ptr(const void *p_value) { return T(*static_cast<const Wide *>(p_value)); }
};

template <>
struct VariantCallArg<float> : VariantCallArgNumber<float> {};
template <>
struct VariantCallArg<double> : VariantCallArgNumber<double> {};
template <>
struct VariantCallArg<int32_t> : VariantCallArgNumber<int32_t> {};
template <>
struct VariantCallArg<int64_t> : VariantCallArgNumber<int64_t> {};

template <>
struct VariantCallArg<Variant> {
	static constexpr Variant::Type type = Variant::NIL;
	static const Variant &from_variant(const Variant &p_value) { return p_value; }
	static const Variant &from_validated(const Variant *p_value) { return *p_value; }
	static const Variant &from_ptr(const void *p_value) { return *static_cast<const Variant *>(p_value); }
};

// How a native result of type R is handed back in each call form. Numbers are widened to the 64-bit
// forms; the validated form writes only the payload of a result that already holds the type.
template <typename R>
struct VariantCallRet {
	static constexpr Variant::Type type = VariantCallArg<R>::type;
	typedef std::conditional_t<std::is_floating_point_v<R>, double, std::conditional_t<std::is_integral_v<R> && !std::is_same_v<R, bool>, int64_t, R>> Stored;
	static void to_variant(Variant &r_ret, const R &p_value) { r_ret = Stored(p_value); }
	static void to_validated(Variant *r_ret, const R &p_value) { *VariantGetInternalPtr<Stored>::get_ptr(r_ret) = Stored(p_value); }
	static void to_ptr(void *r_ret, const R &p_value) { *static_cast<Stored *>(r_ret) = Stored(p_value); }
};

template <>
struct VariantCallRet<Variant> {
	static constexpr Variant::Type type = Variant::NIL;
	static void to_variant(Variant &r_ret, const Variant &p_value) { r_ret = p_value; }
	static void to_validated(Variant *r_ret, const Variant &p_value) { *r_ret = p_value; }
	static void to_ptr(void *r_ret, const Variant &p_value) { *static_cast<Variant *>(r_ret) = p_value; }
};

/* The binder family. */

// Picks the value of each fixed parameter for the variant-argument call: the caller's argument where
// one was given, else the default that stands for that parameter. The caller has checked that every
// parameter without a default has an argument.
struct VariantCallDefaults {
	static const Variant &pick(const Variant **p_args, int p_argcount, int p_index, int p_param_count, const Vector<Variant> &p_defaults) {
		if (p_index < p_argcount) {
			return *p_args[p_index];
		}
		return p_defaults[p_index - (p_param_count - p_defaults.size())];
	}

	// Fewer arguments than the parameters without defaults: the call is refused before anything runs.
	static bool refuse_missing(int p_argcount, int p_param_count, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		if (p_argcount < p_param_count - p_defaults.size()) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.argument = 0;
			r_error.expected = p_param_count;
			return true;
		}
		return false;
	}
};

template <typename F, F M>
struct BuiltinMethodBinder;

// A const method of the base type T returning R.
template <typename R, typename T, typename... P, R (T::*M)(P...) const>
struct BuiltinMethodBinder<R (T::*)(P...) const, M> {
	static constexpr int ARG_COUNT = sizeof...(P);
	static constexpr bool IS_CONST = true;
	static constexpr bool IS_STATIC = false;

	template <size_t... I>
	static R invoke_variant(const T &p_base, [[maybe_unused]] const Variant **p_args, [[maybe_unused]] int p_argcount, [[maybe_unused]] const Vector<Variant> &p_defaults, std::index_sequence<I...>) {
		return (p_base.*M)(VariantCallArg<std::decay_t<P>>::from_variant(VariantCallDefaults::pick(p_args, p_argcount, int(I), ARG_COUNT, p_defaults))...);
	}
	template <size_t... I>
	static R invoke_validated(const T &p_base, [[maybe_unused]] const Variant **p_args, std::index_sequence<I...>) {
		return (p_base.*M)(VariantCallArg<std::decay_t<P>>::from_validated(p_args[I])...);
	}
	template <size_t... I>
	static R invoke_ptr(const T &p_base, [[maybe_unused]] const void **p_args, std::index_sequence<I...>) {
		return (p_base.*M)(VariantCallArg<std::decay_t<P>>::from_ptr(p_args[I])...);
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		if (VariantCallDefaults::refuse_missing(p_argcount, ARG_COUNT, p_defaults, r_error)) {
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		const R result = invoke_variant(*VariantGetInternalPtr<T>::get_ptr(p_base), p_args, p_argcount, p_defaults, std::index_sequence_for<P...>());
		VariantCallRet<R>::to_variant(r_ret, result);
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		VariantCallRet<R>::to_validated(r_ret, invoke_validated(*VariantGetInternalPtr<T>::get_ptr(p_base), p_args, std::index_sequence_for<P...>()));
	}
	static void ptr_call(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		VariantCallRet<R>::to_ptr(r_ret, invoke_ptr(*static_cast<const T *>(p_base), p_args, std::index_sequence_for<P...>()));
	}
	static Variant::Type get_argument_type(int p_arg) {
		static constexpr Variant::Type types[ARG_COUNT + 1] = { VariantCallArg<std::decay_t<P>>::type..., Variant::NIL };
		return (p_arg >= 0 && p_arg < ARG_COUNT) ? types[p_arg] : Variant::NIL;
	}
	static Variant::Type get_base_type() { return VariantGetInternalPtr<T>::type; }
	static Variant::Type get_return_type() { return VariantCallRet<R>::type; }
};

// A static function returning R; the base is ignored in every form.
template <typename R, typename... P, R (*M)(P...)>
struct BuiltinMethodBinder<R (*)(P...), M> {
	static constexpr int ARG_COUNT = sizeof...(P);
	static constexpr bool IS_CONST = false;
	static constexpr bool IS_STATIC = true;

	template <size_t... I>
	static R invoke_variant([[maybe_unused]] const Variant **p_args, [[maybe_unused]] int p_argcount, [[maybe_unused]] const Vector<Variant> &p_defaults, std::index_sequence<I...>) {
		return M(VariantCallArg<std::decay_t<P>>::from_variant(VariantCallDefaults::pick(p_args, p_argcount, int(I), ARG_COUNT, p_defaults))...);
	}
	template <size_t... I>
	static R invoke_validated([[maybe_unused]] const Variant **p_args, std::index_sequence<I...>) {
		return M(VariantCallArg<std::decay_t<P>>::from_validated(p_args[I])...);
	}
	template <size_t... I>
	static R invoke_ptr([[maybe_unused]] const void **p_args, std::index_sequence<I...>) {
		return M(VariantCallArg<std::decay_t<P>>::from_ptr(p_args[I])...);
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		if (VariantCallDefaults::refuse_missing(p_argcount, ARG_COUNT, p_defaults, r_error)) {
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		const R result = invoke_variant(p_args, p_argcount, p_defaults, std::index_sequence_for<P...>());
		VariantCallRet<R>::to_variant(r_ret, result);
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		VariantCallRet<R>::to_validated(r_ret, invoke_validated(p_args, std::index_sequence_for<P...>()));
	}
	static void ptr_call(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		VariantCallRet<R>::to_ptr(r_ret, invoke_ptr(p_args, std::index_sequence_for<P...>()));
	}
	static Variant::Type get_argument_type(int p_arg) {
		static constexpr Variant::Type types[ARG_COUNT + 1] = { VariantCallArg<std::decay_t<P>>::type..., Variant::NIL };
		return (p_arg >= 0 && p_arg < ARG_COUNT) ? types[p_arg] : Variant::NIL;
	}
	static Variant::Type get_return_type() { return VariantCallRet<R>::type; }
};

// Registers the binder of a native method under a type, with its default values (right-aligned on
// the parameters).
template <typename B>
void variant_call_register_binder(Variant::Type p_type, const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	BuiltinMethodInfo info;
	info.call = B::call;
	info.validated_call = B::validated_call;
	info.ptr_call = B::ptr_call;
	info.default_arguments = p_defaults;
	info.is_const = B::IS_CONST;
	info.is_static = B::IS_STATIC;
	info.has_return_type = true;
	info.is_vararg = false;
	info.return_type = B::get_return_type();
	info.argument_count = B::ARG_COUNT;
	info.get_argument_type = B::get_argument_type;
	_VariantCall::register_builtin_method(p_type, StringName(p_name), info);
}

#define VARIANT_BIND_METHOD(m_type, m_native, m_method, ...) \
	variant_call_register_binder<BuiltinMethodBinder<decltype(&m_native::m_method), &m_native::m_method>>(m_type, #m_method, ##__VA_ARGS__)
