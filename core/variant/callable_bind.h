#pragma once

// The two wrappers that change the argument list of a callable on its way to the target:
// CallableCustomBind appends stored values after the caller's arguments, CallableCustomUnbind drops
// a fixed number of trailing arguments. Both show the wrapped callable's identity (object, method,
// text, hash, validity, base comparator) to the outside, while equality still tells a wrapper from
// what it wraps.
//
// Wrappers nest without limit, and a script can build a chain of any length one bind at a time. So
// that a long chain can neither exhaust the stack nor cost stack space that grows with the square of
// its length, every operation walks the chain in a loop instead of recursing once per level: a call
// gathers the final argument list in one pass and calls the innermost callable once, and the
// destructor unlinks the levels it alone holds before freeing them.

#include "core/variant/callable.h"
#include "core/variant/callable_argument_list.h"
#include "core/variant/variant.h"

// What the two wrappers share: the wrapped callable, and every operation that sees through the
// chain to the innermost callable or folds the levels of the chain.
class CallableCustomWrapper : public CallableCustom {
	friend class CallableCustomChain;

protected:
	Callable callable;

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	const Callable *get_base_comparator() const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	_FORCE_INLINE_ const Callable &get_callable() const { return callable; }

	explicit CallableCustomWrapper(const Callable &p_callable);
	~CallableCustomWrapper() override;
};

// Appends the bound values after the arguments of each call. The values play no part in the hash
// or in equality; only their count does.
class CallableCustomBind : public CallableCustomWrapper {
	friend class CallableCustomChain;

	Vector<Variant> binds;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;

	_FORCE_INLINE_ const Vector<Variant> &get_binds() const { return binds; }

	CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds);
};

// Drops a fixed number of trailing arguments of each call, refusing a call that has fewer.
class CallableCustomUnbind : public CallableCustomWrapper {
	friend class CallableCustomChain;

	int argcount;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;

	_FORCE_INLINE_ int get_unbinds() const { return argcount; }

	CallableCustomUnbind(const Callable &p_callable, int p_argcount);
};
