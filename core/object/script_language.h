#pragma once

// Script: the shared, reference-counted description of a script that objects attach, as the object
// model sees it. A script language implements it; an object attaches one through Object::set_script
// and keeps the per-object state the script creates for it (ScriptInstance).
//
// Only what the object model itself asks of a script is declared here.

#include "core/io/resource.h"

class ScriptInstance;

class Script : public Resource {
	OVCLASS(Script, Resource);

public:
	// The name the script declares for itself as a global class; empty when it declares none.
	virtual StringName get_global_name() const { return StringName(); }

	// An abstract script may not be attached to an object.
	virtual bool is_abstract() const = 0;
	// Whether attaching the script gives the object an instance (a script that failed to compile
	// or is only a placeholder does not).
	virtual bool can_instantiate() const = 0;
	// The per-object state for p_this, owned by p_this from then on.
	virtual ScriptInstance *instance_create(Object *p_this) = 0;

	virtual Ref<Script> get_base_script() const = 0;

	// Whether the script compiled and can be used. Typed containers read from text take the element
	// type of a script only when it is valid.
	virtual bool is_valid() const { return false; }
	// The engine class that instances of the script extend.
	virtual StringName get_instance_base_type() const { return StringName(); }

	// Whether this script is p_script or derives from it through its chain of base scripts. Typed
	// containers use it to accept objects whose script is the required one or a script built on it.
	virtual bool inherits_script(const Ref<Script> &p_script) const {
		if (p_script.is_null()) {
			return false;
		}
		// The chain is walked in a loop; a script that names itself among its bases would make it
		// endless, so the walk stops after a generous number of steps.
		const Script *current = this;
		Ref<Script> base_holder;
		for (int steps = 0; current != nullptr && steps < SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
			if (current == p_script.ptr()) {
				return true;
			}
			base_holder = current->get_base_script();
			current = base_holder.ptr();
		}
		return false;
	}

	static constexpr int SCRIPT_INHERITANCE_MAX_DEPTH = 1024;

	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;

	virtual bool has_static_method(const StringName &p_method) const = 0;
	// The argument count of a method the script itself declares; r_is_valid tells whether it does.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const = 0;
};
