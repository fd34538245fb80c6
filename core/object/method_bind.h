#pragma once

// Method binders: one small heap object per bound native method, through which the class
// registry, Object::callp, compiled scripts and native extensions call the method without knowing
// its signature. A binder records the signature once (argument count, the value type of each
// argument and of the result, const, static, owning class) and offers three call paths:
//
// - call: arguments as values, converted one by one; missing trailing arguments come from the
//   defaults; the result as a value and the outcome in a Callable::CallError.
// - validated_call: arguments as values that already hold exactly the parameter types, read in
//   place; the result written into a value that already has the result type.
// - ptrcall: arguments and result as pointers to native values.
//
// The typed binders are templates over the signature only, not over the owning class: a member
// pointer of any engine class is stored as the same-signature member pointer of Object, which is
// valid because every engine class derives from Object alone. The owning class is recorded by
// name in the binder. The conversions per parameter kind are in core/variant/binder_common.h.

#include "core/object/object.h"
#include "core/variant/binder_common.h"

class MethodBind {
	int method_id;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int argument_count = 0;

	bool _static = false;
	bool _const = false;
	bool _returns = false;

protected:
	// Element 0 is the result type, element i + 1 the type of parameter i; null until generated.
	Variant::Type *argument_types = nullptr;

	// The type, or the description, of parameter p_arg; of the result for every other index.
	virtual Variant::Type _gen_argument_type(int p_arg) const = 0;
	virtual PropertyInfo _gen_argument_type_info(int p_arg) const = 0;

	void _generate_argument_types(int p_count);
	void _set_argument_count(int p_count) { argument_count = p_count; }

	// The argument pointers that `call` passes on: those given, then the defaults of the remaining
	// trailing parameters. Refuses, without reading any default, when the defaults cannot make up
	// for the missing arguments. Extra arguments are not read.
	_FORCE_INLINE_ bool _gather_call_arguments(const Variant **p_args, int p_arg_count, int p_param_count, const Variant **r_args, Callable::CallError &r_error) const {
		const int defaults = default_arguments.size();
		if (unlikely(p_arg_count < p_param_count - defaults)) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = p_param_count;
			return false;
		}
		// Defaults belong to the last parameters: parameter i takes default i + defaults - count.
		const Variant *defs = default_arguments.ptr();
		for (int i = 0; i < p_param_count; i++) {
			r_args[i] = i < p_arg_count ? p_args[i] : &defs[i + defaults - p_param_count];
		}
		return true;
	}

public:
	_FORCE_INLINE_ int get_method_id() const { return method_id; }
	_FORCE_INLINE_ uint32_t get_hint_flags() const { return hint_flags; }
	_FORCE_INLINE_ void set_hint_flags(uint32_t p_hint) { hint_flags = p_hint; }
	_FORCE_INLINE_ const StringName &get_instance_class() const { return instance_class; }
	_FORCE_INLINE_ void set_instance_class(const StringName &p_class) { instance_class = p_class; }

	void set_name(const StringName &p_name);
	StringName get_name() const;

	_FORCE_INLINE_ const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	_FORCE_INLINE_ int get_default_argument_count() const { return default_arguments.size(); }
	void set_default_arguments(const Vector<Variant> &p_defargs);
	// Whether parameter p_arg has a default, and that default (nil when it has none).
	bool has_default_argument(int p_arg) const;
	Variant get_default_argument(int p_arg) const;

	_FORCE_INLINE_ int get_argument_count() const { return argument_count; }
	// The recorded type of parameter p_argument, or of the result for -1.
	Variant::Type get_argument_type(int p_argument) const;
	PropertyInfo get_argument_info(int p_argument) const;
	PropertyInfo get_return_info() const;

	_FORCE_INLINE_ bool is_const() const { return _const; }
	_FORCE_INLINE_ bool is_static() const { return _static; }
	_FORCE_INLINE_ bool has_return() const { return _returns; }
	void _set_const(bool p_const) { _const = p_const; }
	void _set_static(bool p_static) { _static = p_static; }
	void _set_returns(bool p_returns) { _returns = p_returns; }

	// The signature hash (result, parameter types, defaults, const and vararg), independent of the
	// method's name.
	uint32_t get_hash() const;

	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;
	virtual bool is_vararg() const { return false; }

	MethodBind();
	virtual ~MethodBind();
};

// Typed binders. One implementation serves the six kinds; M is the stored method (a member of
// Object, const or not, or a plain function), R the result type and P the parameters.
template <typename M, typename R, typename... P>
class MethodBindTyped : public MethodBind {
protected:
	M method;

	virtual Variant::Type _gen_argument_type(int p_arg) const override {
		if constexpr (std::is_void_v<R>) {
			return binder_argument_type<P...>(p_arg, Variant::NIL);
		} else {
			return binder_argument_type<P...>(p_arg, variant_type_of<R>);
		}
	}

	virtual PropertyInfo _gen_argument_type_info(int p_arg) const override {
		if constexpr (!std::is_void_v<R>) {
			if (uint32_t(p_arg) >= sizeof...(P)) {
				return TypeInfoOf<R>::type_property_info();
			}
		}
		return argument_info_of<P...>(p_arg);
	}

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		r_error.error = Callable::CallError::CALL_OK;
		const Variant *gathered[sizeof...(P) + 1];
		const Variant **args = p_args;
		if (p_arg_count < int(sizeof...(P))) {
			if (!_gather_call_arguments(p_args, p_arg_count, sizeof...(P), gathered, r_error)) {
				return Variant();
			}
			args = gathered;
		}
		if constexpr (std::is_void_v<R>) {
			binder_invoke<BinderReadVariant, P...>(p_object, method, args, std::index_sequence_for<P...>());
			return Variant();
		} else {
			return binder_result_to_variant<binder_value_t<R>>(binder_invoke<BinderReadVariant, P...>(p_object, method, args, std::index_sequence_for<P...>()));
		}
	}

	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		if constexpr (std::is_void_v<R>) {
			binder_invoke<BinderReadValidated, P...>(p_object, method, p_args, std::index_sequence_for<P...>());
		} else {
			VariantInternalAccessor<binder_value_t<R>>::set(r_ret, binder_invoke<BinderReadValidated, P...>(p_object, method, p_args, std::index_sequence_for<P...>()));
		}
	}

	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		if constexpr (std::is_void_v<R>) {
			binder_invoke<BinderReadPointer, P...>(p_object, method, p_args, std::index_sequence_for<P...>());
		} else {
			PtrToArg<binder_value_t<R>>::encode(binder_invoke<BinderReadPointer, P...>(p_object, method, p_args, std::index_sequence_for<P...>()), r_ret);
		}
	}

	MethodBindTyped(M p_method) :
			method(p_method) {}
};

// The six kinds differ only in their construction steps, which run in this order: the method, the
// result and const flags, the argument types (which also record the argument count), and for statics
// the static and result flags.

template <typename... P>
class MethodBindT : public MethodBindTyped<void (Object::*)(P...), void, P...> {
public:
	MethodBindT(void (Object::*p_method)(P...)) :
			MethodBindTyped<void (Object::*)(P...), void, P...>(p_method) {
		this->_generate_argument_types(sizeof...(P));
	}
};

template <typename... P>
class MethodBindTC : public MethodBindTyped<void (Object::*)(P...) const, void, P...> {
public:
	MethodBindTC(void (Object::*p_method)(P...) const) :
			MethodBindTyped<void (Object::*)(P...) const, void, P...>(p_method) {
		this->_set_const(true);
		this->_generate_argument_types(sizeof...(P));
	}
};

template <typename R, typename... P>
class MethodBindTR : public MethodBindTyped<R (Object::*)(P...), R, P...> {
public:
	MethodBindTR(R (Object::*p_method)(P...)) :
			MethodBindTyped<R (Object::*)(P...), R, P...>(p_method) {
		this->_set_returns(true);
		this->_generate_argument_types(sizeof...(P));
	}
};

template <typename R, typename... P>
class MethodBindTRC : public MethodBindTyped<R (Object::*)(P...) const, R, P...> {
public:
	MethodBindTRC(R (Object::*p_method)(P...) const) :
			MethodBindTyped<R (Object::*)(P...) const, R, P...>(p_method) {
		this->_set_returns(true);
		this->_set_const(true);
		this->_generate_argument_types(sizeof...(P));
	}
};

template <typename... P>
class MethodBindTS : public MethodBindTyped<void (*)(P...), void, P...> {
public:
	MethodBindTS(void (*p_function)(P...)) :
			MethodBindTyped<void (*)(P...), void, P...>(p_function) {
		this->_generate_argument_types(sizeof...(P));
		this->_set_static(true);
	}
};

template <typename R, typename... P>
class MethodBindTRS : public MethodBindTyped<R (*)(P...), R, P...> {
public:
	MethodBindTRS(R (*p_function)(P...)) :
			MethodBindTyped<R (*)(P...), R, P...>(p_function) {
		this->_generate_argument_types(sizeof...(P));
		this->_set_static(true);
		this->_set_returns(true);
	}
};

// Binder construction from a member pointer of an engine class T: the member pointer is stored as
// Object's, and T's name becomes the binder's owning class.

template <typename T, typename... P>
MethodBind *create_method_binder(void (T::*p_method)(P...)) {
	static_assert(std::is_base_of_v<Object, T>, "Bound methods belong to engine classes.");
	typedef MethodBindT<P...> MB;
	MethodBind *bind = memnew(MB(static_cast<void (Object::*)(P...)>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename... P>
MethodBind *create_method_binder(void (T::*p_method)(P...) const) {
	static_assert(std::is_base_of_v<Object, T>, "Bound methods belong to engine classes.");
	typedef MethodBindTC<P...> MB;
	MethodBind *bind = memnew(MB(static_cast<void (Object::*)(P...) const>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_binder(R (T::*p_method)(P...)) {
	static_assert(std::is_base_of_v<Object, T>, "Bound methods belong to engine classes.");
	typedef MethodBindTR<R, P...> MB;
	MethodBind *bind = memnew(MB(static_cast<R (Object::*)(P...)>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_binder(R (T::*p_method)(P...) const) {
	static_assert(std::is_base_of_v<Object, T>, "Bound methods belong to engine classes.");
	typedef MethodBindTRC<R, P...> MB;
	MethodBind *bind = memnew(MB(static_cast<R (Object::*)(P...) const>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

// Static functions carry no class; the registry's caller names it.
template <typename... P>
MethodBind *create_static_method_binder(void (*p_function)(P...)) {
	typedef MethodBindTS<P...> MB;
	return memnew(MB(p_function));
}

template <typename R, typename... P>
MethodBind *create_static_method_binder(R (*p_function)(P...)) {
	typedef MethodBindTRS<R, P...> MB;
	return memnew(MB(p_function));
}

// Variadic binders: the member takes the raw argument array and reports call errors itself. The
// description of the arguments comes from the MethodInfo given at binding; arguments past that
// list are described as any value, named "arg_" and their index.

template <typename Derived, typename T, typename R, bool should_returns>
class MethodBindVarArgBase : public MethodBind {
protected:
	R(T::*method)
	(const Variant **, int, Callable::CallError &);
	MethodInfo method_info;

	virtual Variant::Type _gen_argument_type(int p_arg) const override {
		return _gen_argument_type_info(p_arg).type;
	}

	virtual PropertyInfo _gen_argument_type_info(int p_arg) const override {
		if (p_arg < 0) {
			if constexpr (should_returns) {
				return TypeInfoOf<R>::type_property_info();
			} else {
				return PropertyInfo();
			}
		}
		if (p_arg < method_info.arguments.size()) {
			return method_info.arguments.get(p_arg);
		}
		return PropertyInfo(Variant::NIL, "arg_" + itos(p_arg), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	}

public:
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		ERR_FAIL_MSG("Validated call can't be used with vararg methods. This is a bug.");
	}

	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		ERR_FAIL_MSG("ptrcall can't be used with vararg methods. This is a bug.");
	}

	virtual bool is_vararg() const override { return true; }

	_FORCE_INLINE_ const MethodInfo &get_method_info() const { return method_info; }

	MethodBindVarArgBase(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_method_info, bool p_return_nil_is_variant) :
			method(p_method), method_info(p_method_info) {
		const int count = method_info.arguments.size();
		_set_argument_count(count);
		Variant::Type *types = memnew_arr(Variant::Type, count + 1);
		types[0] = Variant::NIL;
		int i = 1;
		for (const PropertyInfo &arg : method_info.arguments) {
			types[i++] = arg.type;
		}
		argument_types = types;
		if (p_return_nil_is_variant) {
			method_info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		_set_returns(should_returns);
	}
};

template <typename T>
class MethodBindVarArgT : public MethodBindVarArgBase<MethodBindVarArgT<T>, T, void, false> {
	using Base = MethodBindVarArgBase<MethodBindVarArgT<T>, T, void, false>;

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		(static_cast<T *>(p_object)->*Base::method)(p_args, p_arg_count, r_error);
		return Variant();
	}

	MethodBindVarArgT(void (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) :
			Base(p_method, p_info, p_return_nil_is_variant) {}
};

template <typename T, typename R>
class MethodBindVarArgTR : public MethodBindVarArgBase<MethodBindVarArgTR<T, R>, T, R, true> {
	using Base = MethodBindVarArgBase<MethodBindVarArgTR<T, R>, T, R, true>;

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		return (static_cast<T *>(p_object)->*Base::method)(p_args, p_arg_count, r_error);
	}

	MethodBindVarArgTR(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) :
			Base(p_method, p_info, p_return_nil_is_variant) {}
};

template <typename T>
MethodBind *create_vararg_method_binder(void (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	MethodBind *bind = memnew(MethodBindVarArgT<T>(p_method, p_info, p_return_nil_is_variant));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R>
MethodBind *create_vararg_method_binder(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	typedef MethodBindVarArgTR<T, R> MB;
	MethodBind *bind = memnew(MB(p_method, p_info, p_return_nil_is_variant));
	bind->set_instance_class(T::get_class_static());
	return bind;
}
