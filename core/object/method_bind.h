#pragma once

// MethodBind: the base of every binder, the object that stands for one native method in the class
// registry and calls it with values. The concrete binder families (fixed arity, const or not, with
// or without a result, variable arguments) derive from it.

#include "core/object/object.h"

class MethodBind {
	int method_id;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int default_argument_count = 0;
	int argument_count = 0;

	bool _static = false;
	bool _const = false;
	bool _returns = false;

protected:
	// Element 0 is the return type, element i + 1 the type of argument i; null until generated.
	Variant::Type *argument_types = nullptr;

	// The type, or the description, of argument p_arg; of the return value for -1.
	virtual Variant::Type argument_type_at(int p_arg) const = 0;
	virtual PropertyInfo argument_info_at(int p_arg) const = 0;

	void _generate_argument_types(int p_count);
	void set_argument_count(int p_count) { argument_count = p_count; }

public:
	_FORCE_INLINE_ const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	_FORCE_INLINE_ int get_default_argument_count() const { return default_argument_count; }

	_FORCE_INLINE_ Variant::Type get_argument_type(int p_argument) const {
		ERR_FAIL_COND_V(p_argument < -1 || p_argument >= argument_count, Variant::NIL);
		return argument_types[p_argument + 1];
	}

	PropertyInfo get_return_info() const;
	PropertyInfo get_argument_info(int p_argument) const;

	void set_name(const StringName &p_name);
	StringName get_name() const;
	_FORCE_INLINE_ int get_method_id() const { return method_id; }
	_FORCE_INLINE_ bool is_const() const { return _const; }
	_FORCE_INLINE_ bool is_static() const { return _static; }
	_FORCE_INLINE_ bool has_return() const { return _returns; }
	virtual bool accepts_varargs() const { return false; }

	_FORCE_INLINE_ void set_hint_flags(uint32_t p_hint) { hint_flags = p_hint; }
	_FORCE_INLINE_ uint32_t get_hint_flags() const { return hint_flags; }
	_FORCE_INLINE_ const StringName &get_instance_class() const { return instance_class; }
	_FORCE_INLINE_ void set_instance_class(const StringName &p_class) { instance_class = p_class; }
	_FORCE_INLINE_ int get_argument_count() const { return argument_count; }

	// The call from script values: each argument converted to its parameter type, missing trailing
	// arguments taken from the defaults.
	virtual Variant call_with_variants(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;
	// The call with arguments already known to be of the right types.
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	// The call with unboxed native values.
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;

	void set_default_arguments(const Vector<Variant> &p_defargs);
	// The signature hash of the method, as MethodInfo::get_compatibility_hash.
	uint32_t get_hash() const;

	void _set_const(bool p_const) { _const = p_const; }
	void _set_returns(bool p_returns) { _returns = p_returns; }
	void _set_static(bool p_static) { _static = p_static; }

	MethodBind();
	virtual ~MethodBind();
};
