#pragma once

// The C interface through which native extension libraries plug into the object model: opaque
// handles and the callback signatures of an extension class and of per-object instance bindings.

#include <stdint.h>

typedef void *OVExtensionClassInstancePtr;
typedef const void *OVExtensionConstStringNamePtr;
typedef const void *OVExtensionConstVariantPtr;
typedef void *OVExtensionVariantPtr;
typedef void *OVExtensionStringNamePtr;
typedef void *OVExtensionStringPtr;
typedef void *OVExtensionObjectPtr;
typedef uint8_t OVExtensionBool;

typedef struct {
	uint32_t type;
	OVExtensionStringNamePtr name;
	OVExtensionStringNamePtr class_name;
	uint32_t hint;
	OVExtensionStringPtr hint_string;
	uint32_t usage;
} OVExtensionPropertyInfo;

// Extension class callbacks, each given the instance handle of the object.
typedef OVExtensionBool (*OVExtensionClassSet)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value);
typedef OVExtensionBool (*OVExtensionClassGet)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret);
typedef const OVExtensionPropertyInfo *(*OVExtensionClassGetPropertyList)(OVExtensionClassInstancePtr p_instance, uint32_t *r_count);
typedef void (*OVExtensionClassFreePropertyList)(OVExtensionClassInstancePtr p_instance, const OVExtensionPropertyInfo *p_list);
typedef void (*OVExtensionClassFreePropertyList2)(OVExtensionClassInstancePtr p_instance, const OVExtensionPropertyInfo *p_list, uint32_t p_count);
typedef OVExtensionBool (*OVExtensionClassPropertyCanRevert)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name);
typedef OVExtensionBool (*OVExtensionClassPropertyGetRevert)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret);
typedef OVExtensionBool (*OVExtensionClassValidateProperty)(OVExtensionClassInstancePtr p_instance, OVExtensionPropertyInfo *p_property);
typedef void (*OVExtensionClassNotification)(OVExtensionClassInstancePtr p_instance, int32_t p_what);
typedef void (*OVExtensionClassNotification2)(OVExtensionClassInstancePtr p_instance, int32_t p_what, OVExtensionBool p_reversed);
typedef void (*OVExtensionClassToString)(OVExtensionClassInstancePtr p_instance, OVExtensionBool *r_is_valid, OVExtensionStringPtr p_out);
typedef void (*OVExtensionClassReference)(OVExtensionClassInstancePtr p_instance);
typedef void (*OVExtensionClassUnreference)(OVExtensionClassInstancePtr p_instance);
typedef void (*OVExtensionClassFreeInstance)(void *p_class_userdata, OVExtensionClassInstancePtr p_instance);
typedef uint64_t (*OVExtensionClassGetRID)(OVExtensionClassInstancePtr p_instance);
// Factories of an extension class: the object they return is created natively as the nearest
// native ancestor and completed by the extension; the second form is told whether to send the
// post-initialize notification.
typedef OVExtensionObjectPtr (*OVExtensionClassCreateInstance)(void *p_class_userdata);
typedef OVExtensionObjectPtr (*OVExtensionClassCreateInstance2)(void *p_class_userdata, OVExtensionBool p_notify_postinitialize);

// Instance bindings: companion objects that a library or script language attaches to an object.
// The reference callback answers whether the object may be freed.
typedef void *(*OVExtensionInstanceBindingCreateCallback)(void *p_token, void *p_instance);
typedef void (*OVExtensionInstanceBindingFreeCallback)(void *p_token, void *p_instance, void *p_binding);
typedef OVExtensionBool (*OVExtensionInstanceBindingReferenceCallback)(void *p_token, void *p_binding, OVExtensionBool p_reference);

typedef struct {
	OVExtensionInstanceBindingCreateCallback create_callback;
	OVExtensionInstanceBindingFreeCallback free_callback;
	OVExtensionInstanceBindingReferenceCallback reference_callback;
} OVExtensionInstanceBindingCallbacks;

// Script-overridable methods of an extension class. A lookup by name, or by name and the method's
// compatibility hash, answers either a function that is called with the instance, or call data that
// the class's call-with-data entry takes back. Arguments and the result travel as pointers to native
// values; either lookup answers null when the class does not override the method.
typedef const void *OVExtensionConstTypePtr;
typedef void *OVExtensionTypePtr;
typedef void (*OVExtensionClassCallVirtual)(OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret);
typedef OVExtensionClassCallVirtual (*OVExtensionClassGetVirtual)(void *p_class_userdata, OVExtensionConstStringNamePtr p_name);
typedef OVExtensionClassCallVirtual (*OVExtensionClassGetVirtual2)(void *p_class_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void *(*OVExtensionClassGetVirtualCallData)(void *p_class_userdata, OVExtensionConstStringNamePtr p_name);
typedef void *(*OVExtensionClassGetVirtualCallData2)(void *p_class_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void (*OVExtensionClassCallVirtualWithData)(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, void *p_virtual_call_userdata, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret);
