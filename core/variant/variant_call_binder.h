#pragma once

// The binder family of built-in methods: from a native operation's signature, the three call forms
// and the argument-type query that a `BuiltinMethodInfo` stores, and the helpers that register them.
//
// - Converting form: refuses a call with fewer arguments than the parameters without defaults
//   (kind 4, the parameter count as expected), takes the missing trailing ones from the defaults,
//   converts each value with the value's own conversion (no type test: a text parameter given 5
//   receives "5"), runs the operation, then stores the result (Nil for a method without one).
//   Arguments beyond the parameters are ignored.
// - Validated form: the caller passes exactly the declared types and a result that already holds
//   the return type; arguments are read in place and only the result's payload is written.
// - Pointer form: raw values behind every pointer (a bool is one byte, an int 64 bits, a float a
//   double, other types the value itself) and a raw result.
// Every form computes the result before it writes it, so a result that aliases the base or an
// argument is safe.

#include "core/variant/binder_common.h"
#include "core/variant/variant_call.h"

#include <type_traits>
#include <utility>

/* How a family reaches the value its method runs on. */

// The base is the value of type T that the `Variant` holds (or that the raw pointer points to).
template <typename T>
struct BuiltinBaseValue {
	static constexpr Variant::Type TYPE = VariantGetInternalPtr<T>::type;
	static _FORCE_INLINE_ T &from_variant(Variant *p_base) { return *VariantGetInternalPtr<T>::get_ptr(p_base); }
	static _FORCE_INLINE_ T &from_ptr(void *p_base) { return *static_cast<T *>(p_base); }
};

// A `String` operation on the text of a `StringName` base: the operation runs on a temporary
// `String` that lives for the call, and the name never changes.
struct BuiltinBaseStringNameText {
	static constexpr Variant::Type TYPE = Variant::STRING_NAME;
	static _FORCE_INLINE_ String from_variant(Variant *p_base) { return *VariantGetInternalPtr<StringName>::get_ptr(p_base); }
	static _FORCE_INLINE_ String from_ptr(void *p_base) { return *static_cast<const StringName *>(p_base); }
};

// A static method has no base; the forms ignore the base they are given.
struct BuiltinBaseNone {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static _FORCE_INLINE_ int from_variant(Variant *) { return 0; }
	static _FORCE_INLINE_ int from_ptr(void *) { return 0; }
};

/* How a family runs its operation on the base. */

// The first parameter of a function that takes the base first.
template <typename F>
struct BuiltinFirstParameter {
	using type = void;
};
template <typename R, typename S, typename... P>
struct BuiltinFirstParameter<R (*)(S, P...)> {
	using type = S;
};

template <auto M>
struct BuiltinOperation {
	template <typename S, typename... A>
	static _FORCE_INLINE_ decltype(auto) run(S &&p_self, A &&...p_args) {
		if constexpr (std::is_member_function_pointer_v<decltype(M)>) {
			return (p_self.*M)(std::forward<A>(p_args)...);
		} else if constexpr (std::is_pointer_v<typename BuiltinFirstParameter<decltype(M)>::type>) {
			return M(&p_self, std::forward<A>(p_args)...);
		} else {
			return M(p_self, std::forward<A>(p_args)...);
		}
	}
};

template <auto M>
struct BuiltinStaticOperation {
	template <typename S, typename... A>
	static _FORCE_INLINE_ decltype(auto) run(S &&, A &&...p_args) {
		return M(std::forward<A>(p_args)...);
	}
};

/* The family. */

template <typename Op, typename Base, bool CONST, bool STATIC, typename R, typename... P>
struct BuiltinMethodBinder {
	static constexpr int ARG_COUNT = int(sizeof...(P));
	static constexpr bool IS_CONST = CONST;
	static constexpr bool IS_STATIC = STATIC;
	static constexpr bool IS_VARARG = false;
	static constexpr bool HAS_RETURN_TYPE = !std::is_void_v<R>;
	static constexpr Variant::Type BASE_TYPE = Base::TYPE;

	static Variant::Type get_return_type() {
		if constexpr (HAS_RETURN_TYPE) {
			return variant_type_of<R>;
		} else {
			return Variant::NIL;
		}
	}

	static Variant::Type get_argument_type(int p_arg) {
		return binder_argument_type<P...>(p_arg, Variant::NIL);
	}

	template <typename Reader, typename S, typename A, size_t... I>
	static _FORCE_INLINE_ R invoke(S &&p_self, [[maybe_unused]] A p_args, std::index_sequence<I...>) {
		return Op::run(std::forward<S>(p_self), Reader::template read<binder_value_t<P>>(p_args[I])...);
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		// One slot more than the parameters, so that a method without any still has an array.
		const Variant *chosen[ARG_COUNT + 1];
		if constexpr (ARG_COUNT > 0) {
			const int first_default = ARG_COUNT - int(p_defaults.size());
			if (unlikely(p_argcount < first_default)) {
				r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_error.argument = 0;
				r_error.expected = ARG_COUNT;
				return;
			}
			for (int i = 0; i < ARG_COUNT; i++) {
				chosen[i] = i < p_argcount ? p_args[i] : &p_defaults[i - first_default];
			}
		}
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (HAS_RETURN_TYPE) {
			r_ret = binder_result_to_variant(invoke<BinderReadVariant>(Base::from_variant(p_base), chosen, std::index_sequence_for<P...>()));
		} else {
			invoke<BinderReadVariant>(Base::from_variant(p_base), chosen, std::index_sequence_for<P...>());
			r_ret = Variant();
		}
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) {
		if constexpr (HAS_RETURN_TYPE) {
			VariantInternalAccessor<binder_value_t<R>>::set(r_ret, invoke<BinderReadValidated>(Base::from_variant(p_base), p_args, std::index_sequence_for<P...>()));
		} else {
			invoke<BinderReadValidated>(Base::from_variant(p_base), p_args, std::index_sequence_for<P...>());
		}
	}

	static void ptr_call(void *p_base, const void **p_args, void *r_ret, int) {
		if constexpr (HAS_RETURN_TYPE) {
			PtrToArg<binder_value_t<R>>::encode(invoke<BinderReadPointer>(Base::from_ptr(p_base), p_args, std::index_sequence_for<P...>()), r_ret);
		} else {
			invoke<BinderReadPointer>(Base::from_ptr(p_base), p_args, std::index_sequence_for<P...>());
		}
	}
};

/* Families from signatures. */

// A member of the base type, or a function that takes the base first (by pointer or reference); it
// is const when the member is, or when the function takes a const base.
template <typename F>
struct BuiltinMethodSignature;

template <typename R, typename T, typename... P>
struct BuiltinMethodSignature<R (T::*)(P...) const> {
	using Self = T;
	template <typename Op, typename Base>
	using Binder = BuiltinMethodBinder<Op, Base, true, false, R, P...>;
};

template <typename R, typename T, typename... P>
struct BuiltinMethodSignature<R (T::*)(P...)> {
	using Self = T;
	template <typename Op, typename Base>
	using Binder = BuiltinMethodBinder<Op, Base, false, false, R, P...>;
};

template <typename R, typename S, typename... P>
struct BuiltinMethodSignature<R (*)(S, P...)> {
	using Self = std::remove_cvref_t<std::remove_pointer_t<S>>;
	static constexpr bool IS_CONST = std::is_const_v<std::remove_reference_t<std::remove_pointer_t<S>>>;
	template <typename Op, typename Base>
	using Binder = BuiltinMethodBinder<Op, Base, IS_CONST, false, R, P...>;
};

template <typename F>
struct BuiltinStaticSignature;

template <typename R, typename... P>
struct BuiltinStaticSignature<R (*)(P...)> {
	template <auto M>
	using BinderOf = BuiltinMethodBinder<BuiltinStaticOperation<M>, BuiltinBaseNone, false, true, R, P...>;
};

template <auto M, typename Base = BuiltinBaseValue<typename BuiltinMethodSignature<decltype(M)>::Self>>
using BuiltinMethodBinderOf = typename BuiltinMethodSignature<decltype(M)>::template Binder<BuiltinOperation<M>, Base>;

template <auto M>
using BuiltinStaticMethodBinderOf = typename BuiltinStaticSignature<decltype(M)>::template BinderOf<M>;

/* Registration. */

// Registers the family B under a type and a name with its defaults, which stand for the last
// parameters, and the argument names (which only descriptions of the record could show).
template <typename B>
void register_builtin_binder(Variant::Type p_type, const StringName &p_name, const Vector<Variant> &p_defaults, const Vector<String> &p_argument_names = Vector<String>()) {
	BuiltinMethodInfo info;
	info.call = B::call;
	info.validated_call = B::validated_call;
	info.ptr_call = B::ptr_call;
	info.default_arguments = p_defaults;
	info.argument_names = p_argument_names;
	info.is_const = B::IS_CONST;
	info.is_static = B::IS_STATIC;
	info.has_return_type = B::HAS_RETURN_TYPE;
	info.is_vararg = B::IS_VARARG;
	info.return_type = B::get_return_type();
	info.argument_count = B::ARG_COUNT;
	info.get_argument_type = B::get_argument_type;
	_VariantCall::register_builtin_method(p_type, p_name, info);
}

template <auto M, typename Base = BuiltinBaseValue<typename BuiltinMethodSignature<decltype(M)>::Self>>
void bind_builtin_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	using B = BuiltinMethodBinderOf<M, Base>;
	static_assert(B::BASE_TYPE != Variant::NIL, "A built-in method needs a value type as its base.");
	register_builtin_binder<B>(B::BASE_TYPE, StringName(p_name), p_defaults);
}

template <auto M>
void bind_builtin_static_method(Variant::Type p_type, const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_binder<BuiltinStaticMethodBinderOf<M>>(p_type, StringName(p_name), p_defaults);
}
