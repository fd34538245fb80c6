#ifndef OVEXTENSION_INTERFACE_H
#define OVEXTENSION_INTERFACE_H

// The C interface of native extension libraries, readable by a C99 compiler so that extension authors
// include this header as it is (with ov_extension_interface.h beside it, the part the object model
// shares). A library exports one entry function (OVExtensionInitializationFunction); it receives a lookup
// function that answers every other interface function by name, the library token to pass back to the
// registration functions, and an initialization record to fill in.
//
// Values cross the boundary in the engine's own layout, by address. The records below are shared with
// libraries built against older tables: their offsets are checked at the end of this file and never move.

#include <stddef.h>
#include <stdint.h>

#include "ov_extension_interface.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int64_t OVExtensionInt;
typedef uint64_t OVExtensionObjectID;
typedef const void *OVExtensionConstStringPtr;
typedef const void *OVExtensionConstObjectPtr;
typedef void *OVExtensionUninitializedVariantPtr;
typedef void *OVExtensionUninitializedStringPtr;
typedef void *OVExtensionUninitializedStringNamePtr;
typedef void *OVExtensionUninitializedTypePtr;
typedef void *OVExtensionMethodBindPtr;
// The address of the library's OVExtension object; every registration function takes it first.
typedef void *OVExtensionClassLibraryPtr;

// Value-type numbers, as the engine numbers them.
typedef enum {
	OVEXTENSION_VARIANT_TYPE_NIL,
	OVEXTENSION_VARIANT_TYPE_BOOL,
	OVEXTENSION_VARIANT_TYPE_INT,
	OVEXTENSION_VARIANT_TYPE_FLOAT,
	OVEXTENSION_VARIANT_TYPE_STRING,
	OVEXTENSION_VARIANT_TYPE_VECTOR2,
	OVEXTENSION_VARIANT_TYPE_VECTOR2I,
	OVEXTENSION_VARIANT_TYPE_RECT2,
	OVEXTENSION_VARIANT_TYPE_RECT2I,
	OVEXTENSION_VARIANT_TYPE_VECTOR3,
	OVEXTENSION_VARIANT_TYPE_VECTOR3I,
	OVEXTENSION_VARIANT_TYPE_TRANSFORM2D,
	OVEXTENSION_VARIANT_TYPE_VECTOR4,
	OVEXTENSION_VARIANT_TYPE_VECTOR4I,
	OVEXTENSION_VARIANT_TYPE_PLANE,
	OVEXTENSION_VARIANT_TYPE_QUATERNION,
	OVEXTENSION_VARIANT_TYPE_AABB,
	OVEXTENSION_VARIANT_TYPE_BASIS,
	OVEXTENSION_VARIANT_TYPE_TRANSFORM3D,
	OVEXTENSION_VARIANT_TYPE_PROJECTION,
	OVEXTENSION_VARIANT_TYPE_COLOR,
	OVEXTENSION_VARIANT_TYPE_STRING_NAME,
	OVEXTENSION_VARIANT_TYPE_NODE_PATH,
	OVEXTENSION_VARIANT_TYPE_RID,
	OVEXTENSION_VARIANT_TYPE_OBJECT,
	OVEXTENSION_VARIANT_TYPE_CALLABLE,
	OVEXTENSION_VARIANT_TYPE_SIGNAL,
	OVEXTENSION_VARIANT_TYPE_DICTIONARY,
	OVEXTENSION_VARIANT_TYPE_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_INT64_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_FLOAT32_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_FLOAT64_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_STRING_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_VECTOR2_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_VECTOR3_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_COLOR_ARRAY,
	OVEXTENSION_VARIANT_TYPE_PACKED_VECTOR4_ARRAY,
	OVEXTENSION_VARIANT_TYPE_VARIANT_MAX
} OVExtensionVariantType;

typedef enum {
	OVEXTENSION_CALL_OK,
	OVEXTENSION_CALL_ERROR_INVALID_METHOD,
	OVEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
	OVEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS,
	OVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS,
	OVEXTENSION_CALL_ERROR_INSTANCE_IS_NULL,
	OVEXTENSION_CALL_ERROR_METHOD_NOT_CONST
} OVExtensionCallErrorType;

typedef struct {
	int32_t error;
	int32_t argument;
	int32_t expected;
} OVExtensionCallError;

typedef void *OVExtensionClassCallVirtualData;
// The reference callback of the version-4 record's instance recreation; stored, never called.
typedef OVExtensionClassInstancePtr (*OVExtensionClassRecreateInstance)(void *p_class_userdata, OVExtensionObjectPtr p_object);

// Class creation records, oldest first. Booleans are single bytes; every other field is 8 bytes wide.
typedef struct {
	OVExtensionBool is_virtual;
	OVExtensionBool is_abstract;
	OVExtensionClassSet set_func;
	OVExtensionClassGet get_func;
	OVExtensionClassGetPropertyList get_property_list_func;
	OVExtensionClassFreePropertyList free_property_list_func;
	OVExtensionClassPropertyCanRevert property_can_revert_func;
	OVExtensionClassPropertyGetRevert property_get_revert_func;
	OVExtensionClassNotification notification_func;
	OVExtensionClassToString to_string_func;
	OVExtensionClassReference reference_func;
	OVExtensionClassUnreference unreference_func;
	OVExtensionClassCreateInstance create_instance_func;
	OVExtensionClassFreeInstance free_instance_func;
	OVExtensionClassGetVirtual get_virtual_func;
	OVExtensionClassGetRID get_rid_func;
	void *class_userdata;
} OVExtensionClassCreationInfo;

typedef struct {
	OVExtensionBool is_virtual;
	OVExtensionBool is_abstract;
	OVExtensionBool is_exposed;
	OVExtensionClassSet set_func;
	OVExtensionClassGet get_func;
	OVExtensionClassGetPropertyList get_property_list_func;
	OVExtensionClassFreePropertyList free_property_list_func;
	OVExtensionClassPropertyCanRevert property_can_revert_func;
	OVExtensionClassPropertyGetRevert property_get_revert_func;
	OVExtensionClassValidateProperty validate_property_func;
	OVExtensionClassNotification2 notification_func;
	OVExtensionClassToString to_string_func;
	OVExtensionClassReference reference_func;
	OVExtensionClassUnreference unreference_func;
	OVExtensionClassCreateInstance create_instance_func;
	OVExtensionClassFreeInstance free_instance_func;
	OVExtensionClassRecreateInstance recreate_instance_func;
	OVExtensionClassGetVirtual get_virtual_func;
	OVExtensionClassGetVirtualCallData get_virtual_call_data_func;
	OVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	OVExtensionClassGetRID get_rid_func;
	void *class_userdata;
} OVExtensionClassCreationInfo2;

typedef struct {
	OVExtensionBool is_virtual;
	OVExtensionBool is_abstract;
	OVExtensionBool is_exposed;
	OVExtensionBool is_runtime;
	OVExtensionClassSet set_func;
	OVExtensionClassGet get_func;
	OVExtensionClassGetPropertyList get_property_list_func;
	OVExtensionClassFreePropertyList2 free_property_list_func;
	OVExtensionClassPropertyCanRevert property_can_revert_func;
	OVExtensionClassPropertyGetRevert property_get_revert_func;
	OVExtensionClassValidateProperty validate_property_func;
	OVExtensionClassNotification2 notification_func;
	OVExtensionClassToString to_string_func;
	OVExtensionClassReference reference_func;
	OVExtensionClassUnreference unreference_func;
	OVExtensionClassCreateInstance create_instance_func;
	OVExtensionClassFreeInstance free_instance_func;
	OVExtensionClassRecreateInstance recreate_instance_func;
	OVExtensionClassGetVirtual get_virtual_func;
	OVExtensionClassGetVirtualCallData get_virtual_call_data_func;
	OVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	OVExtensionClassGetRID get_rid_func;
	void *class_userdata;
} OVExtensionClassCreationInfo3;

typedef struct {
	OVExtensionBool is_virtual;
	OVExtensionBool is_abstract;
	OVExtensionBool is_exposed;
	OVExtensionBool is_runtime;
	OVExtensionConstStringPtr icon_path;
	OVExtensionClassSet set_func;
	OVExtensionClassGet get_func;
	OVExtensionClassGetPropertyList get_property_list_func;
	OVExtensionClassFreePropertyList2 free_property_list_func;
	OVExtensionClassPropertyCanRevert property_can_revert_func;
	OVExtensionClassPropertyGetRevert property_get_revert_func;
	OVExtensionClassValidateProperty validate_property_func;
	OVExtensionClassNotification2 notification_func;
	OVExtensionClassToString to_string_func;
	OVExtensionClassReference reference_func;
	OVExtensionClassUnreference unreference_func;
	OVExtensionClassCreateInstance2 create_instance_func;
	OVExtensionClassFreeInstance free_instance_func;
	OVExtensionClassRecreateInstance recreate_instance_func;
	OVExtensionClassGetVirtual2 get_virtual_func;
	OVExtensionClassGetVirtualCallData2 get_virtual_call_data_func;
	OVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	void *class_userdata;
} OVExtensionClassCreationInfo4;

// Methods of extension classes: the value form takes Variant pointers and a call error record, the
// pointer form takes each argument as a pointer to its native value.
typedef void (*OVExtensionClassMethodCall)(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error);
typedef void (*OVExtensionClassMethodPtrCall)(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret);

typedef enum {
	OVEXTENSION_METHOD_FLAG_NORMAL = 1,
	OVEXTENSION_METHOD_FLAG_EDITOR = 2,
	OVEXTENSION_METHOD_FLAG_CONST = 4,
	OVEXTENSION_METHOD_FLAG_VIRTUAL = 8,
	OVEXTENSION_METHOD_FLAG_VARARG = 16,
	OVEXTENSION_METHOD_FLAG_STATIC = 32,
	OVEXTENSION_METHOD_FLAGS_DEFAULT = OVEXTENSION_METHOD_FLAG_NORMAL
} OVExtensionClassMethodFlags;

typedef struct {
	OVExtensionStringNamePtr name;
	void *method_userdata;
	OVExtensionClassMethodCall call_func;
	OVExtensionClassMethodPtrCall ptrcall_func;
	uint32_t method_flags;
	OVExtensionBool has_return_value;
	OVExtensionPropertyInfo *return_value_info;
	uint32_t return_value_metadata;
	uint32_t argument_count;
	OVExtensionPropertyInfo *arguments_info;
	uint32_t *arguments_metadata;
	uint32_t default_argument_count;
	OVExtensionVariantPtr *default_arguments;
} OVExtensionClassMethodInfo;

// Initialization levels, the record the entry function fills in, and the entry function itself.
typedef enum {
	OVEXTENSION_INITIALIZATION_CORE,
	OVEXTENSION_INITIALIZATION_SERVERS,
	OVEXTENSION_INITIALIZATION_SCENE,
	OVEXTENSION_INITIALIZATION_EDITOR,
	OVEXTENSION_MAX_INITIALIZATION_LEVEL
} OVExtensionInitializationLevel;

typedef struct {
	int32_t minimum_initialization_level;
	void *userdata;
	void (*initialize)(void *p_userdata, int32_t p_level);
	void (*deinitialize)(void *p_userdata, int32_t p_level);
} OVExtensionInitialization;

typedef void (*OVExtensionInterfaceFunctionPtr)(void);
typedef OVExtensionInterfaceFunctionPtr (*OVExtensionInterfaceGetProcAddress)(const char *p_function_name);
typedef OVExtensionBool (*OVExtensionInitializationFunction)(OVExtensionInterfaceGetProcAddress p_get_proc_address, OVExtensionClassLibraryPtr p_library, OVExtensionInitialization *r_initialization);

typedef struct {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	const char *string;
} OVExtensionVersionInfo;

// One profiled function, as a language written in an extension fills it in.
typedef struct {
	OVExtensionStringNamePtr signature;
	uint64_t call_count;
	uint64_t total_time;
	uint64_t self_time;
	uint64_t reserved;
} OVExtensionScriptLanguageProfilingInfo;

// Signatures of the interface functions, as the lookup function answers them by name.
typedef void (*OVExtensionInterfaceGetOrvidVersion)(OVExtensionVersionInfo *r_version);
typedef void *(*OVExtensionInterfaceMemAlloc)(size_t p_bytes);
typedef void *(*OVExtensionInterfaceMemRealloc)(void *p_ptr, size_t p_bytes);
typedef void (*OVExtensionInterfaceMemFree)(void *p_ptr);
typedef void (*OVExtensionInterfacePrintError)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify);
typedef void (*OVExtensionInterfacePrintErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify);
typedef uint64_t (*OVExtensionInterfaceGetNativeStructSize)(OVExtensionConstStringNamePtr p_name);
typedef void (*OVExtensionInterfaceVariantNewCopy)(OVExtensionUninitializedVariantPtr r_dest, OVExtensionConstVariantPtr p_src);
typedef void (*OVExtensionInterfaceVariantNewNil)(OVExtensionUninitializedVariantPtr r_dest);
typedef void (*OVExtensionInterfaceVariantDestroy)(OVExtensionVariantPtr p_self);
typedef void (*OVExtensionVariantFromTypeConstructorFunc)(OVExtensionUninitializedVariantPtr r_variant, OVExtensionTypePtr p_value);
typedef void (*OVExtensionTypeFromVariantConstructorFunc)(OVExtensionUninitializedTypePtr r_value, OVExtensionVariantPtr p_variant);
typedef OVExtensionVariantFromTypeConstructorFunc (*OVExtensionInterfaceGetVariantFromTypeConstructor)(OVExtensionVariantType p_type);
typedef OVExtensionTypeFromVariantConstructorFunc (*OVExtensionInterfaceGetVariantToTypeConstructor)(OVExtensionVariantType p_type);
typedef void (*OVExtensionInterfaceStringNewWithLatin1Chars)(OVExtensionUninitializedStringPtr r_dest, const char *p_contents);
typedef void (*OVExtensionInterfaceStringNewWithUtf8Chars)(OVExtensionUninitializedStringPtr r_dest, const char *p_contents);
typedef void (*OVExtensionInterfaceStringNameNewWithLatin1Chars)(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents, OVExtensionBool p_is_static);
typedef OVExtensionObjectPtr (*OVExtensionInterfaceClassdbConstructObject)(OVExtensionConstStringNamePtr p_classname);
typedef void (*OVExtensionInterfaceObjectSetInstance)(OVExtensionObjectPtr p_o, OVExtensionConstStringNamePtr p_classname, OVExtensionClassInstancePtr p_instance);
typedef void (*OVExtensionInterfaceObjectDestroy)(OVExtensionObjectPtr p_o);
typedef OVExtensionMethodBindPtr (*OVExtensionInterfaceClassdbGetMethodBind)(OVExtensionConstStringNamePtr p_classname, OVExtensionConstStringNamePtr p_methodname, OVExtensionInt p_hash);
typedef void (*OVExtensionInterfaceObjectMethodBindCall)(OVExtensionMethodBindPtr p_method_bind, OVExtensionObjectPtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_arg_count, OVExtensionUninitializedVariantPtr r_ret, OVExtensionCallError *r_error);
typedef void (*OVExtensionInterfaceObjectMethodBindPtrcall)(OVExtensionMethodBindPtr p_method_bind, OVExtensionObjectPtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClass4)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo4 *p_extension_funcs);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClass)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo *p_extension_funcs);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassMethod)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionClassMethodInfo *p_method_info);
typedef void (*OVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_enum_name, OVExtensionConstStringNamePtr p_constant_name, OVExtensionInt p_constant_value, OVExtensionBool p_is_bitfield);
typedef void (*OVExtensionInterfaceClassdbUnregisterExtensionClass)(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name);
typedef void (*OVExtensionInterfaceGetLibraryPath)(OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringPtr r_path);

// Callables an extension implements itself. Version 1 lacks the argument-count function.
typedef void (*OVExtensionCallableCustomCall)(void *p_callable_userdata, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error);
typedef OVExtensionBool (*OVExtensionCallableCustomIsValid)(void *p_callable_userdata);
typedef void (*OVExtensionCallableCustomFree)(void *p_callable_userdata);
typedef uint32_t (*OVExtensionCallableCustomHash)(void *p_callable_userdata);
typedef OVExtensionBool (*OVExtensionCallableCustomEqual)(void *p_callable_userdata_a, void *p_callable_userdata_b);
typedef OVExtensionBool (*OVExtensionCallableCustomLessThan)(void *p_callable_userdata_a, void *p_callable_userdata_b);
typedef void (*OVExtensionCallableCustomToString)(void *p_callable_userdata, OVExtensionBool *r_is_valid, OVExtensionStringPtr r_out);
typedef OVExtensionInt (*OVExtensionCallableCustomGetArgumentCount)(void *p_callable_userdata, OVExtensionBool *r_is_valid);

typedef struct {
	void *callable_userdata;
	void *token;
	OVExtensionObjectID object_id;
	OVExtensionCallableCustomCall call_func;
	OVExtensionCallableCustomIsValid is_valid_func;
	OVExtensionCallableCustomFree free_func;
	OVExtensionCallableCustomHash hash_func;
	OVExtensionCallableCustomEqual equal_func;
	OVExtensionCallableCustomLessThan less_than_func;
	OVExtensionCallableCustomToString to_string_func;
} OVExtensionCallableCustomInfo;

typedef struct {
	void *callable_userdata;
	void *token;
	OVExtensionObjectID object_id;
	OVExtensionCallableCustomCall call_func;
	OVExtensionCallableCustomIsValid is_valid_func;
	OVExtensionCallableCustomFree free_func;
	OVExtensionCallableCustomHash hash_func;
	OVExtensionCallableCustomEqual equal_func;
	OVExtensionCallableCustomLessThan less_than_func;
	OVExtensionCallableCustomToString to_string_func;
	OVExtensionCallableCustomGetArgumentCount get_argument_count_func;
} OVExtensionCallableCustomInfo2;

// Script instances an extension implements: a record of functions, each given the instance data first.
typedef void *OVExtensionScriptInstanceDataPtr;
typedef void *OVExtensionScriptInstancePtr;
typedef void *OVExtensionScriptLanguagePtr;

typedef struct {
	OVExtensionStringNamePtr name;
	OVExtensionPropertyInfo return_value;
	uint32_t flags;
	int32_t id;
	uint32_t argument_count;
	OVExtensionPropertyInfo *arguments;
	uint32_t default_argument_count;
	OVExtensionVariantPtr default_arguments;
} OVExtensionMethodInfo;

typedef void (*OVExtensionScriptInstancePropertyStateAdd)(OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value, void *p_userdata);
typedef OVExtensionBool (*OVExtensionScriptInstanceSet)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value);
typedef OVExtensionBool (*OVExtensionScriptInstanceGet)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret);
typedef const OVExtensionPropertyInfo *(*OVExtensionScriptInstanceGetPropertyList)(OVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*OVExtensionScriptInstanceFreePropertyList)(OVExtensionScriptInstanceDataPtr p_instance, const OVExtensionPropertyInfo *p_list);
typedef void (*OVExtensionScriptInstanceFreePropertyList2)(OVExtensionScriptInstanceDataPtr p_instance, const OVExtensionPropertyInfo *p_list, uint32_t p_count);
typedef OVExtensionBool (*OVExtensionScriptInstancePropertyCanRevert)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name);
typedef OVExtensionBool (*OVExtensionScriptInstancePropertyGetRevert)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret);
typedef OVExtensionObjectPtr (*OVExtensionScriptInstanceGetOwner)(OVExtensionScriptInstanceDataPtr p_instance);
typedef void (*OVExtensionScriptInstanceGetPropertyState)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionScriptInstancePropertyStateAdd p_add_func, void *p_userdata);
typedef const OVExtensionMethodInfo *(*OVExtensionScriptInstanceGetMethodList)(OVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*OVExtensionScriptInstanceFreeMethodList)(OVExtensionScriptInstanceDataPtr p_instance, const OVExtensionMethodInfo *p_list);
typedef void (*OVExtensionScriptInstanceFreeMethodList2)(OVExtensionScriptInstanceDataPtr p_instance, const OVExtensionMethodInfo *p_list, uint32_t p_count);
typedef uint32_t (*OVExtensionScriptInstanceGetPropertyType)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionBool *r_is_valid);
typedef OVExtensionBool (*OVExtensionScriptInstanceValidateProperty)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionPropertyInfo *p_property);
typedef OVExtensionBool (*OVExtensionScriptInstanceHasMethod)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name);
typedef OVExtensionInt (*OVExtensionScriptInstanceGetMethodArgumentCount)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionBool *r_is_valid);
typedef void (*OVExtensionScriptInstanceCall)(OVExtensionScriptInstanceDataPtr p_self, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error);
typedef void (*OVExtensionScriptInstanceNotification)(OVExtensionScriptInstanceDataPtr p_instance, int32_t p_what);
typedef void (*OVExtensionScriptInstanceNotification2)(OVExtensionScriptInstanceDataPtr p_instance, int32_t p_what, OVExtensionBool p_reversed);
typedef void (*OVExtensionScriptInstanceToString)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionBool *r_is_valid, OVExtensionStringPtr r_out);
typedef void (*OVExtensionScriptInstanceRefCountIncremented)(OVExtensionScriptInstanceDataPtr p_instance);
typedef OVExtensionBool (*OVExtensionScriptInstanceRefCountDecremented)(OVExtensionScriptInstanceDataPtr p_instance);
typedef OVExtensionObjectPtr (*OVExtensionScriptInstanceGetScript)(OVExtensionScriptInstanceDataPtr p_instance);
typedef OVExtensionBool (*OVExtensionScriptInstanceIsPlaceholder)(OVExtensionScriptInstanceDataPtr p_instance);
typedef OVExtensionBool (*OVExtensionScriptInstanceSetFallback)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value);
typedef OVExtensionBool (*OVExtensionScriptInstanceGetFallback)(OVExtensionScriptInstanceDataPtr p_instance, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret);
typedef OVExtensionScriptLanguagePtr (*OVExtensionScriptInstanceGetLanguage)(OVExtensionScriptInstanceDataPtr p_instance);
typedef void (*OVExtensionScriptInstanceFree)(OVExtensionScriptInstanceDataPtr p_instance);

typedef struct {
	OVExtensionScriptInstanceSet set_func;
	OVExtensionScriptInstanceGet get_func;
	OVExtensionScriptInstanceGetPropertyList get_property_list_func;
	OVExtensionScriptInstanceFreePropertyList free_property_list_func;
	OVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	OVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	OVExtensionScriptInstanceGetOwner get_owner_func;
	OVExtensionScriptInstanceGetPropertyState get_property_state_func;
	OVExtensionScriptInstanceGetMethodList get_method_list_func;
	OVExtensionScriptInstanceFreeMethodList free_method_list_func;
	OVExtensionScriptInstanceGetPropertyType get_property_type_func;
	OVExtensionScriptInstanceHasMethod has_method_func;
	OVExtensionScriptInstanceCall call_func;
	OVExtensionScriptInstanceNotification notification_func;
	OVExtensionScriptInstanceToString to_string_func;
	OVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	OVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	OVExtensionScriptInstanceGetScript get_script_func;
	OVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	OVExtensionScriptInstanceSetFallback set_fallback_func;
	OVExtensionScriptInstanceGetFallback get_fallback_func;
	OVExtensionScriptInstanceGetLanguage get_language_func;
	OVExtensionScriptInstanceFree free_func;
} OVExtensionScriptInstanceInfo;

typedef struct {
	OVExtensionScriptInstanceSet set_func;
	OVExtensionScriptInstanceGet get_func;
	OVExtensionScriptInstanceGetPropertyList get_property_list_func;
	OVExtensionScriptInstanceFreePropertyList free_property_list_func;
	void *unused_slot_5;
	OVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	OVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	OVExtensionScriptInstanceGetOwner get_owner_func;
	OVExtensionScriptInstanceGetPropertyState get_property_state_func;
	OVExtensionScriptInstanceGetMethodList get_method_list_func;
	OVExtensionScriptInstanceFreeMethodList free_method_list_func;
	OVExtensionScriptInstanceGetPropertyType get_property_type_func;
	void *unused_slot_13;
	OVExtensionScriptInstanceHasMethod has_method_func;
	OVExtensionScriptInstanceCall call_func;
	OVExtensionScriptInstanceNotification2 notification_func;
	OVExtensionScriptInstanceToString to_string_func;
	OVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	OVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	OVExtensionScriptInstanceGetScript get_script_func;
	OVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	OVExtensionScriptInstanceSetFallback set_fallback_func;
	OVExtensionScriptInstanceGetFallback get_fallback_func;
	OVExtensionScriptInstanceGetLanguage get_language_func;
	OVExtensionScriptInstanceFree free_func;
} OVExtensionScriptInstanceInfo2;

typedef struct {
	OVExtensionScriptInstanceSet set_func;
	OVExtensionScriptInstanceGet get_func;
	OVExtensionScriptInstanceGetPropertyList get_property_list_func;
	OVExtensionScriptInstanceFreePropertyList2 free_property_list_func;
	void *reserved;
	OVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	OVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	OVExtensionScriptInstanceGetOwner get_owner_func;
	OVExtensionScriptInstanceGetPropertyState get_property_state_func;
	OVExtensionScriptInstanceGetMethodList get_method_list_func;
	OVExtensionScriptInstanceFreeMethodList2 free_method_list_func;
	OVExtensionScriptInstanceGetPropertyType get_property_type_func;
	OVExtensionScriptInstanceValidateProperty validate_property_func;
	OVExtensionScriptInstanceHasMethod has_method_func;
	OVExtensionScriptInstanceGetMethodArgumentCount get_method_argument_count_func;
	OVExtensionScriptInstanceCall call_func;
	OVExtensionScriptInstanceNotification2 notification_func;
	OVExtensionScriptInstanceToString to_string_func;
	OVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	OVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	OVExtensionScriptInstanceGetScript get_script_func;
	OVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	OVExtensionScriptInstanceSetFallback set_fallback_func;
	OVExtensionScriptInstanceGetFallback get_fallback_func;
	OVExtensionScriptInstanceGetLanguage get_language_func;
	OVExtensionScriptInstanceFree free_func;
} OVExtensionScriptInstanceInfo3;

// The layout checks: C11 and C++ check at compile time; a C99 compiler gets an array of negative size.
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#define OVEXTENSION_LAYOUT(m_cond, m_name) _Static_assert(m_cond, #m_name)
#else
#define OVEXTENSION_LAYOUT(m_cond, m_name) typedef char ovextension_layout_##m_name[(m_cond) ? 1 : -1]
#endif
#if defined(__cplusplus)
#undef OVEXTENSION_LAYOUT
#define OVEXTENSION_LAYOUT(m_cond, m_name) static_assert(m_cond, #m_name)
#endif

OVEXTENSION_LAYOUT(sizeof(OVExtensionPropertyInfo) == 48 && offsetof(OVExtensionPropertyInfo, hint) == 24 && offsetof(OVExtensionPropertyInfo, usage) == 40, property_info);
OVEXTENSION_LAYOUT(sizeof(OVExtensionCallError) == 12, call_error);
OVEXTENSION_LAYOUT(sizeof(OVExtensionInitialization) == 32 && offsetof(OVExtensionInitialization, userdata) == 8 && offsetof(OVExtensionInitialization, deinitialize) == 24, initialization);
OVEXTENSION_LAYOUT(sizeof(OVExtensionVersionInfo) == 24 && offsetof(OVExtensionVersionInfo, string) == 16, version_info);
OVEXTENSION_LAYOUT(sizeof(OVExtensionScriptLanguageProfilingInfo) == 40 && offsetof(OVExtensionScriptLanguageProfilingInfo, reserved) == 32, profiling_info);
OVEXTENSION_LAYOUT(sizeof(OVExtensionClassMethodInfo) == 88 && offsetof(OVExtensionClassMethodInfo, method_flags) == 32 && offsetof(OVExtensionClassMethodInfo, has_return_value) == 36 && offsetof(OVExtensionClassMethodInfo, return_value_info) == 40 && offsetof(OVExtensionClassMethodInfo, return_value_metadata) == 48 && offsetof(OVExtensionClassMethodInfo, argument_count) == 52 && offsetof(OVExtensionClassMethodInfo, arguments_info) == 56 && offsetof(OVExtensionClassMethodInfo, default_argument_count) == 72 && offsetof(OVExtensionClassMethodInfo, default_arguments) == 80, method_info);
OVEXTENSION_LAYOUT(sizeof(OVExtensionClassCreationInfo) == 128 && offsetof(OVExtensionClassCreationInfo, set_func) == 8 && offsetof(OVExtensionClassCreationInfo, notification_func) == 56 && offsetof(OVExtensionClassCreationInfo, create_instance_func) == 88 && offsetof(OVExtensionClassCreationInfo, get_virtual_func) == 104 && offsetof(OVExtensionClassCreationInfo, get_rid_func) == 112 && offsetof(OVExtensionClassCreationInfo, class_userdata) == 120, creation_info_1);
OVEXTENSION_LAYOUT(sizeof(OVExtensionClassCreationInfo2) == 160 && offsetof(OVExtensionClassCreationInfo2, is_exposed) == 2 && offsetof(OVExtensionClassCreationInfo2, validate_property_func) == 56 && offsetof(OVExtensionClassCreationInfo2, notification_func) == 64 && offsetof(OVExtensionClassCreationInfo2, create_instance_func) == 96 && offsetof(OVExtensionClassCreationInfo2, recreate_instance_func) == 112 && offsetof(OVExtensionClassCreationInfo2, get_virtual_call_data_func) == 128 && offsetof(OVExtensionClassCreationInfo2, call_virtual_with_data_func) == 136 && offsetof(OVExtensionClassCreationInfo2, get_rid_func) == 144 && offsetof(OVExtensionClassCreationInfo2, class_userdata) == 152, creation_info_2);
OVEXTENSION_LAYOUT(sizeof(OVExtensionClassCreationInfo3) == 160 && offsetof(OVExtensionClassCreationInfo3, is_runtime) == 3 && offsetof(OVExtensionClassCreationInfo3, free_property_list_func) == 32 && offsetof(OVExtensionClassCreationInfo3, get_rid_func) == 144 && offsetof(OVExtensionClassCreationInfo3, class_userdata) == 152, creation_info_3);
OVEXTENSION_LAYOUT(sizeof(OVExtensionClassCreationInfo4) == 160 && offsetof(OVExtensionClassCreationInfo4, icon_path) == 8 && offsetof(OVExtensionClassCreationInfo4, set_func) == 16 && offsetof(OVExtensionClassCreationInfo4, free_property_list_func) == 40 && offsetof(OVExtensionClassCreationInfo4, notification_func) == 72 && offsetof(OVExtensionClassCreationInfo4, create_instance_func) == 104 && offsetof(OVExtensionClassCreationInfo4, recreate_instance_func) == 120 && offsetof(OVExtensionClassCreationInfo4, get_virtual_func) == 128 && offsetof(OVExtensionClassCreationInfo4, get_virtual_call_data_func) == 136 && offsetof(OVExtensionClassCreationInfo4, call_virtual_with_data_func) == 144 && offsetof(OVExtensionClassCreationInfo4, class_userdata) == 152, creation_info_4);
OVEXTENSION_LAYOUT(sizeof(OVExtensionMethodInfo) == 96 && offsetof(OVExtensionMethodInfo, flags) == 56 && offsetof(OVExtensionMethodInfo, arguments) == 72 && offsetof(OVExtensionMethodInfo, default_arguments) == 88, method_info_record);
OVEXTENSION_LAYOUT(sizeof(OVExtensionScriptInstanceInfo) == 184 && sizeof(OVExtensionScriptInstanceInfo2) == 200 && sizeof(OVExtensionScriptInstanceInfo3) == 208, script_instance_info);
OVEXTENSION_LAYOUT(sizeof(OVExtensionCallableCustomInfo) == 80 && sizeof(OVExtensionCallableCustomInfo2) == 88 && offsetof(OVExtensionCallableCustomInfo2, call_func) == 24 && offsetof(OVExtensionCallableCustomInfo2, get_argument_count_func) == 80, callable_custom_info);

#ifdef __cplusplus
}
#endif

#endif // OVEXTENSION_INTERFACE_H
