#pragma once

// OVExtensionMethodBind: a method of a native extension class, callable through the class registry in
// the engine's three call forms. The value form hands the library Variant pointers and a call error
// record; the validated and pointer forms hand it pointers to the arguments' native values, built on the
// stack, so a validated call allocates nothing.

#include "core/extension/ovextension_interface.h"
#include "core/object/method_bind.h"
#include "core/templates/local_vector.h"

// The engine's description of a property from the C record; all three pointers must be valid.
PropertyInfo ovextension_property_info_to_engine(const OVExtensionPropertyInfo &p_info);

// The address of a value's native form inside a Variant: what the pointer convention passes. Null for
// nil, and for a type number outside the value types (reported).
const void *ovextension_variant_native_pointer(const Variant *p_variant);

class OVExtensionMethodBind : public MethodBind {
	OVExtensionClassMethodCall call_func = nullptr;
	OVExtensionClassMethodPtrCall ptrcall_func = nullptr;
	void *method_userdata = nullptr;
	bool vararg = false;
	uint32_t argument_count = 0;
	PropertyInfo return_value_info;
	LocalVector<PropertyInfo> arguments_info;

	_FORCE_INLINE_ OVExtensionClassInstancePtr _instance_of(Object *p_object) const {
		return (is_static() || p_object == nullptr) ? nullptr : p_object->_get_extension_instance();
	}

protected:
	virtual Variant::Type _gen_argument_type(int p_arg) const override;
	virtual PropertyInfo _gen_argument_type_info(int p_arg) const override;

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override;
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;
	virtual bool is_vararg() const override { return vararg; }

	explicit OVExtensionMethodBind(const OVExtensionClassMethodInfo *p_method_info);
};
