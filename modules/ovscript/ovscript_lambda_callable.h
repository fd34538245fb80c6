#pragma once

// The callables that lambda expressions create. Both hold their function record through an
// updatable pointer of its script, so that a recompilation redirects them to the new record or cuts
// them (null), and both pass their captured values in front of the call's own arguments.
// `OVScriptLambdaCallable` runs without an instance; `OVScriptLambdaSelfCallable` runs on the script
// instance its object holds at the moment of the call. Equality and ordering are by identity.

#include "core/object/ref_counted.h"
#include "core/variant/callable.h"
#include "modules/ovscript/ovscript.h"

class OVScriptLambdaCallable : public CallableCustom {
	OVScript::UpdatableFuncPtr function;
	Ref<OVScript> script;
	uint32_t hash_value = 0;
	Vector<Variant> captures;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	virtual uint32_t hash() const override { return hash_value; }
	virtual String get_as_text() const override;
	virtual CompareEqualFunc get_compare_equal_func() const override { return compare_equal; }
	virtual CompareLessFunc get_compare_less_func() const override { return compare_less; }
	virtual bool is_valid() const override;
	virtual StringName get_method() const override;
	virtual ObjectID get_object() const override;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	virtual int get_argument_count(bool &r_is_valid) const override;

	OVScriptLambdaCallable(Ref<OVScript> p_script, OVScriptFunction *p_function, const Vector<Variant> &p_captures);
	virtual ~OVScriptLambdaCallable() override;
};

class OVScriptLambdaSelfCallable : public CallableCustom {
	OVScript::UpdatableFuncPtr function;
	Ref<RefCounted> self_reference;
	Object *self_object = nullptr;
	// The self object is checked by id before every use: one that is not reference-counted can be
	// freed while the callable lives, and then counts as cut off.
	ObjectID self_id;
	uint32_t hash_value = 0;
	Vector<Variant> captures;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	virtual uint32_t hash() const override { return hash_value; }
	virtual String get_as_text() const override;
	virtual CompareEqualFunc get_compare_equal_func() const override { return compare_equal; }
	virtual CompareLessFunc get_compare_less_func() const override { return compare_less; }
	virtual bool is_valid() const override;
	virtual StringName get_method() const override;
	virtual ObjectID get_object() const override;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	virtual int get_argument_count(bool &r_is_valid) const override;

	OVScriptLambdaSelfCallable(Ref<RefCounted> p_self, OVScriptFunction *p_function, const Vector<Variant> &p_captures);
	OVScriptLambdaSelfCallable(Object *p_self, OVScriptFunction *p_function, const Vector<Variant> &p_captures);
	virtual ~OVScriptLambdaSelfCallable() override;
};
