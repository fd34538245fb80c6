#pragma once

// The callable of a script function that has a remote-call configuration. A plain call runs the
// method locally through the object's ordinary call path; a remote call goes through the node's
// remote-call entry. The object is held by id, so a freed object makes the callable invalid rather
// than dangling. Two such callables are equal when they name the same object and method.

#include "core/variant/callable.h"

class Object;

class OVScriptRPCCallable : public CallableCustom {
	ObjectID object_id;
	// Whether the object is a node (checked at construction): only a node makes remote calls.
	bool is_node = false;
	StringName method;
	uint32_t hash_value = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	virtual uint32_t hash() const override { return hash_value; }
	virtual String get_as_text() const override;
	virtual CompareEqualFunc get_compare_equal_func() const override { return compare_equal; }
	virtual CompareLessFunc get_compare_less_func() const override { return compare_less; }
	virtual StringName get_method() const override { return method; }
	virtual ObjectID get_object() const override { return object_id; }
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	virtual int get_argument_count(bool &r_is_valid) const override;

	OVScriptRPCCallable(Object *p_object, const StringName &p_method);
	virtual ~OVScriptRPCCallable() override = default;
};
