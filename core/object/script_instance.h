#pragma once

// ScriptInstance: the per-object state of an attached script. The object owns it and deletes it when
// the object is destroyed. Script languages implement it; the object model calls into it for
// properties, calls, notifications and the reference-count boundaries of RefCounted objects.

#include "core/object/object.h"
#include "core/object/ref_counted.h"

class Script;

class ScriptInstance {
public:
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	virtual void validate_property(PropertyInfo &p_property) const = 0;
	virtual bool property_can_revert(const StringName &p_name) const = 0;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const = 0;

	virtual void get_method_list(List<MethodInfo> *p_list) const = 0;
	virtual bool has_method(const StringName &p_method) const = 0;
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const = 0;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = 0;
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = 0;

	virtual void notification(int p_notification, bool p_reversed = false) = 0;
	virtual String to_string(bool *r_valid) = 0;
	virtual Ref<Script> get_script() const = 0;

	// Called when the object's reference count goes from 1 to 2.
	virtual void reference_gained() {}
	// Called when the count goes to 1 or to 0; answers whether the object may be freed.
	virtual bool reference_lost() { return true; }

	virtual ~ScriptInstance() {}
};
