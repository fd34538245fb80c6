// The functions a native extension library looks up by name, and the lookup itself. Each one is a thin
// adapter over an engine operation: values travel by address in the engine's own layout, storage marked
// uninitialized is constructed in place and then belongs to the caller.

#include "core/config/engine.h"
#include "core/extension/ovextension.h"
#include "core/extension/ovextension_special_compat_hashes.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/xml_parser.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/extension/ovextension_method_bind.h"
#include "core/object/worker_thread_pool.h"
#include "core/object/method_bind.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

namespace {

// The engine's values seen through the C interface's untyped pointers.
template <typename T>
_FORCE_INLINE_ T &ovx_ref(void *p_ptr) {
	return *reinterpret_cast<T *>(p_ptr);
}
template <typename T>
_FORCE_INLINE_ const T &ovx_ref(const void *p_ptr) {
	return *reinterpret_cast<const T *>(p_ptr);
}

// Lengths handed in by a library are read as 64-bit and refused rather than narrowed past what a string
// can hold.
constexpr int64_t OVX_MAX_STRING_LENGTH = int64_t(INT32_MAX);

void ovx_copy_call_error(const Callable::CallError &p_error, OVExtensionCallError *r_error) {
	if (r_error) {
		r_error->error = int32_t(p_error.error);
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

// ---- Core ----

void ovextension_get_orvid_version(OVExtensionVersionInfo *r_version) {
	r_version->major = 4;
	r_version->minor = 4;
	r_version->patch = 0;
	r_version->string = "Orvid Engine v4.4.stable.custom_build";
}

void *ovextension_mem_alloc(size_t p_size) {
	return memalloc(p_size);
}

void *ovextension_mem_realloc(void *p_mem, size_t p_size) {
	return memrealloc(p_mem, p_size);
}

void ovextension_mem_free(void *p_mem) {
	ERR_FAIL_NULL(p_mem);
	memfree(p_mem);
}

void ovextension_print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_editor_notify != 0, ERR_HANDLER_ERROR);
}

void ovextension_print_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, ERR_HANDLER_ERROR);
}

void ovextension_print_warning(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_editor_notify != 0, ERR_HANDLER_WARNING);
}

void ovextension_print_warning_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, ERR_HANDLER_WARNING);
}

void ovextension_print_script_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_editor_notify != 0, ERR_HANDLER_SCRIPT);
}

void ovextension_print_script_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, OVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, ERR_HANDLER_SCRIPT);
}

uint64_t ovextension_get_native_struct_size(OVExtensionConstStringNamePtr p_name) {
	return ClassDB::get_native_struct_size(ovx_ref<StringName>(p_name));
}

// ---- Values ----

void ovextension_variant_new_copy(OVExtensionUninitializedVariantPtr r_dest, OVExtensionConstVariantPtr p_src) {
	memnew_placement(r_dest, Variant(ovx_ref<Variant>(p_src)));
}

void ovextension_variant_new_nil(OVExtensionUninitializedVariantPtr r_dest) {
	memnew_placement(r_dest, Variant);
}

void ovextension_variant_destroy(OVExtensionVariantPtr p_self) {
	ovx_ref<Variant>(p_self).~Variant();
}

void ovextension_variant_call(OVExtensionVariantPtr p_self, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error) {
	Variant *ret = memnew_placement(r_return, Variant);
	Callable::CallError error;
	ERR_FAIL_COND(p_argument_count < 0 || p_argument_count > INT32_MAX);
	const StringName method = ovx_ref<StringName>(p_method);
	ovx_ref<Variant>(p_self).callp(method, const_cast<const Variant **>(reinterpret_cast<const Variant *const *>(p_args)), int(p_argument_count), *ret, error);
	ovx_copy_call_error(error, r_error);
}

void ovextension_variant_evaluate(int32_t p_op, OVExtensionConstVariantPtr p_a, OVExtensionConstVariantPtr p_b, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid) {
	Variant *ret = memnew_placement(r_return, Variant);
	bool valid = false;
	Variant::evaluate(Variant::Operator(p_op), ovx_ref<Variant>(p_a), ovx_ref<Variant>(p_b), *ret, valid);
	*r_valid = valid;
}

OVExtensionInt ovextension_variant_hash(OVExtensionConstVariantPtr p_self) {
	return OVExtensionInt(ovx_ref<Variant>(p_self).hash());
}

OVExtensionBool ovextension_variant_booleanize(OVExtensionConstVariantPtr p_self) {
	return ovx_ref<Variant>(p_self).booleanize();
}

void ovextension_variant_duplicate(OVExtensionConstVariantPtr p_self, OVExtensionUninitializedVariantPtr r_ret, OVExtensionBool p_deep) {
	memnew_placement(r_ret, Variant(ovx_ref<Variant>(p_self).duplicate(p_deep != 0)));
}

void ovextension_variant_stringify(OVExtensionConstVariantPtr p_self, OVExtensionUninitializedStringPtr r_ret) {
	memnew_placement(r_ret, String(ovx_ref<Variant>(p_self).operator String()));
}

int32_t ovextension_variant_get_type(OVExtensionConstVariantPtr p_self) {
	return int32_t(ovx_ref<Variant>(p_self).get_type());
}

void ovextension_variant_get_type_name(int32_t p_type, OVExtensionUninitializedStringPtr r_ret) {
	memnew_placement(r_ret, String(Variant::get_type_name(Variant::Type(p_type))));
}

void ovextension_variant_call_static(int32_t p_type, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error) {
	Variant *ret = memnew_placement(r_return, Variant);
	Callable::CallError error;
	ERR_FAIL_COND(p_argument_count < 0 || p_argument_count > INT32_MAX);
	const StringName method = ovx_ref<StringName>(p_method);
	Variant::call_static(Variant::Type(p_type), method, const_cast<const Variant **>(reinterpret_cast<const Variant *const *>(p_args)), int(p_argument_count), *ret, error);
	ovx_copy_call_error(error, r_error);
}

void ovextension_variant_set(OVExtensionVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid) {
	bool valid = false;
	ovx_ref<Variant>(p_self).set(ovx_ref<Variant>(p_key), ovx_ref<Variant>(p_value), &valid);
	*r_valid = valid;
}

void ovextension_variant_set_named(OVExtensionVariantPtr p_self, OVExtensionConstStringNamePtr p_key, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid) {
	bool valid = false;
	ovx_ref<Variant>(p_self).set_named(ovx_ref<StringName>(p_key), ovx_ref<Variant>(p_value), valid);
	*r_valid = valid;
}

void ovextension_variant_set_keyed(OVExtensionVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid) {
	bool valid = false;
	ovx_ref<Variant>(p_self).set_keyed(ovx_ref<Variant>(p_key), ovx_ref<Variant>(p_value), valid);
	*r_valid = valid;
}

void ovextension_variant_set_indexed(OVExtensionVariantPtr p_self, OVExtensionInt p_index, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid, OVExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	ovx_ref<Variant>(p_self).set_indexed(p_index, ovx_ref<Variant>(p_value), valid, oob);
	*r_valid = valid;
	*r_oob = oob;
}

void ovextension_variant_get(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionUninitializedVariantPtr r_ret, OVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(ovx_ref<Variant>(p_self).get(ovx_ref<Variant>(p_key), &valid)));
	*r_valid = valid;
}

void ovextension_variant_get_named(OVExtensionConstVariantPtr p_self, OVExtensionConstStringNamePtr p_key, OVExtensionUninitializedVariantPtr r_ret, OVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(ovx_ref<Variant>(p_self).get_named(ovx_ref<StringName>(p_key), valid)));
	*r_valid = valid;
}

void ovextension_variant_get_keyed(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionUninitializedVariantPtr r_ret, OVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(ovx_ref<Variant>(p_self).get_keyed(ovx_ref<Variant>(p_key), valid)));
	*r_valid = valid;
}

void ovextension_variant_get_indexed(OVExtensionConstVariantPtr p_self, OVExtensionInt p_index, OVExtensionUninitializedVariantPtr r_ret, OVExtensionBool *r_valid, OVExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	memnew_placement(r_ret, Variant(ovx_ref<Variant>(p_self).get_indexed(p_index, valid, oob)));
	*r_valid = valid;
	*r_oob = oob;
}

OVExtensionBool ovextension_variant_iter_init(OVExtensionConstVariantPtr p_self, OVExtensionUninitializedVariantPtr r_iter, OVExtensionBool *r_valid) {
	Variant *iter = memnew_placement(r_iter, Variant);
	bool valid = false;
	const bool more = ovx_ref<Variant>(p_self).iter_init(*iter, valid);
	*r_valid = valid;
	return more;
}

OVExtensionBool ovextension_variant_iter_next(OVExtensionConstVariantPtr p_self, OVExtensionVariantPtr r_iter, OVExtensionBool *r_valid) {
	bool valid = false;
	const bool more = ovx_ref<Variant>(p_self).iter_next(ovx_ref<Variant>(r_iter), valid);
	*r_valid = valid;
	return more;
}

void ovextension_variant_iter_get(OVExtensionConstVariantPtr p_self, OVExtensionVariantPtr r_iter, OVExtensionUninitializedVariantPtr r_ret, OVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(ovx_ref<Variant>(p_self).iter_get(ovx_ref<Variant>(r_iter), valid)));
	*r_valid = valid;
}

OVExtensionInt ovextension_variant_recursive_hash(OVExtensionConstVariantPtr p_self, OVExtensionInt p_recursion_count) {
	return OVExtensionInt(ovx_ref<Variant>(p_self).recursive_hash(int(CLAMP(p_recursion_count, int64_t(INT32_MIN), int64_t(INT32_MAX)))));
}

OVExtensionBool ovextension_variant_hash_compare(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_other) {
	return ovx_ref<Variant>(p_self).hash_compare(ovx_ref<Variant>(p_other), 0, true);
}

OVExtensionBool ovextension_variant_has_method(OVExtensionConstVariantPtr p_self, OVExtensionConstStringNamePtr p_method) {
	return ovx_ref<Variant>(p_self).has_method(ovx_ref<StringName>(p_method));
}

OVExtensionBool ovextension_variant_has_member(int32_t p_type, OVExtensionConstStringNamePtr p_member) {
	return Variant::has_member(Variant::Type(p_type), ovx_ref<StringName>(p_member));
}

OVExtensionBool ovextension_variant_has_key(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionBool *r_valid) {
	bool valid = false;
	const bool has = ovx_ref<Variant>(p_self).has_key(ovx_ref<Variant>(p_key), valid);
	*r_valid = valid;
	return has;
}

OVExtensionObjectID ovextension_variant_get_object_instance_id(OVExtensionConstVariantPtr p_self) {
	const Variant &v = ovx_ref<Variant>(p_self);
	return v.get_type() == Variant::OBJECT ? uint64_t(ObjectID(v)) : 0;
}

OVExtensionBool ovextension_variant_can_convert(int32_t p_from, int32_t p_to) {
	return Variant::can_convert(Variant::Type(p_from), Variant::Type(p_to));
}

OVExtensionBool ovextension_variant_can_convert_strict(int32_t p_from, int32_t p_to) {
	return Variant::can_convert_strict(Variant::Type(p_from), Variant::Type(p_to));
}

void ovextension_variant_construct(int32_t p_type, OVExtensionUninitializedVariantPtr r_base, const OVExtensionConstVariantPtr *p_args, int32_t p_argument_count, OVExtensionCallError *r_error) {
	Variant *base = memnew_placement(r_base, Variant);
	Callable::CallError error;
	Variant::construct(Variant::Type(p_type), *base, const_cast<const Variant **>(reinterpret_cast<const Variant *const *>(p_args)), p_argument_count, error);
	ovx_copy_call_error(error, r_error);
}

void ovextension_variant_get_constant_value(int32_t p_type, OVExtensionConstStringNamePtr p_constant, OVExtensionUninitializedVariantPtr r_ret) {
	memnew_placement(r_ret, Variant(Variant::get_constant_value(Variant::Type(p_type), ovx_ref<StringName>(p_constant))));
}

void *ovextension_variant_get_ptr_operator_evaluator(int32_t p_operator, int32_t p_type_a, int32_t p_type_b) {
	return (void *)Variant::get_ptr_operator_evaluator(Variant::Operator(p_operator), Variant::Type(p_type_a), Variant::Type(p_type_b));
}

void *ovextension_variant_get_ptr_constructor(int32_t p_type, int32_t p_constructor) {
	return (void *)Variant::get_ptr_constructor(Variant::Type(p_type), p_constructor);
}

void *ovextension_variant_get_ptr_destructor(int32_t p_type) {
	return (void *)Variant::get_ptr_destructor(Variant::Type(p_type));
}

void *ovextension_variant_get_ptr_setter(int32_t p_type, OVExtensionConstStringNamePtr p_member) {
	return (void *)Variant::get_member_ptr_setter(Variant::Type(p_type), ovx_ref<StringName>(p_member));
}

void *ovextension_variant_get_ptr_getter(int32_t p_type, OVExtensionConstStringNamePtr p_member) {
	return (void *)Variant::get_member_ptr_getter(Variant::Type(p_type), ovx_ref<StringName>(p_member));
}

void *ovextension_variant_get_ptr_indexed_setter(int32_t p_type) {
	return (void *)Variant::get_member_ptr_indexed_setter(Variant::Type(p_type));
}

void *ovextension_variant_get_ptr_indexed_getter(int32_t p_type) {
	return (void *)Variant::get_member_ptr_indexed_getter(Variant::Type(p_type));
}

void *ovextension_variant_get_ptr_keyed_setter(int32_t p_type) {
	return (void *)Variant::get_member_ptr_keyed_setter(Variant::Type(p_type));
}

void *ovextension_variant_get_ptr_keyed_getter(int32_t p_type) {
	return (void *)Variant::get_member_ptr_keyed_getter(Variant::Type(p_type));
}

void *ovextension_variant_get_ptr_keyed_checker(int32_t p_type) {
	return (void *)Variant::get_member_ptr_keyed_checker(Variant::Type(p_type));
}

// A hash given by a library matches only when it is the current 32-bit hash read as unsigned.
bool ovx_hash_matches(OVExtensionInt p_hash, uint32_t p_current) {
	return p_hash >= 0 && p_hash <= OVExtensionInt(UINT32_MAX) && uint32_t(p_hash) == p_current;
}

void *ovextension_variant_get_ptr_builtin_method(int32_t p_type, OVExtensionConstStringNamePtr p_method, OVExtensionInt p_hash) {
	const StringName method = ovx_ref<StringName>(p_method);
	if (!ovx_hash_matches(p_hash, Variant::get_builtin_method_hash(Variant::Type(p_type), method))) {
		static bool reported = false;
		if (!reported) {
			reported = true;
			ERR_PRINT("Error getting method " + String(method) + ", hash mismatch.");
		}
		return nullptr;
	}
	return (void *)Variant::get_ptr_builtin_method(Variant::Type(p_type), method);
}

void *ovextension_variant_get_ptr_utility_function(OVExtensionConstStringNamePtr p_function, OVExtensionInt p_hash) {
	const StringName function = ovx_ref<StringName>(p_function);
	if (!ovx_hash_matches(p_hash, Variant::get_utility_function_hash(function))) {
		static bool reported = false;
		if (!reported) {
			reported = true;
			ERR_PRINT("Error getting utility function " + String(function) + ", hash mismatch.");
		}
		return nullptr;
	}
	return (void *)Variant::get_ptr_utility_function(function);
}

// Per-type converters between a value and a type's native form, as the pointer convention passes them.
template <typename T>
struct OVXVariantTypeConstructor {
	static void variant_from_type(void *r_variant, void *p_value) {
		memnew_placement(r_variant, Variant(*reinterpret_cast<T *>(p_value)));
	}
	static void type_from_variant(void *r_value, void *p_variant) {
		memnew_placement(r_value, T(reinterpret_cast<Variant *>(p_variant)->operator T()));
	}
};

template <>
struct OVXVariantTypeConstructor<Object *> {
	static void variant_from_type(void *r_variant, void *p_value) {
		memnew_placement(r_variant, Variant(*reinterpret_cast<Object **>(p_value)));
	}
	static void type_from_variant(void *r_value, void *p_variant) {
		const Variant &v = *reinterpret_cast<Variant *>(p_variant);
		*reinterpret_cast<Object **>(r_value) = v.get_type() == Variant::OBJECT ? v.get_validated_object() : nullptr;
	}
};

using OVXVariantConverter = void (*)(void *, void *);

template <typename T>
void *ovx_internal_getter(void *p_variant) {
	return VariantGetInternalPtr<T>::get_ptr(reinterpret_cast<Variant *>(p_variant));
}

template <>
void *ovx_internal_getter<Object *>(void *p_variant) {
	return VariantInternal::get_object(reinterpret_cast<Variant *>(p_variant));
}

void *ovextension_variant_get_ptr_internal_getter(OVExtensionVariantType p_type) {
#define OVX_GETTER(m_type, m_native) \
	case Variant::m_type:            \
		return (void *)&ovx_internal_getter<m_native>;
	switch (int32_t(p_type)) {
		OVX_GETTER(BOOL, bool)
		OVX_GETTER(INT, int64_t)
		OVX_GETTER(FLOAT, double)
		OVX_GETTER(STRING, String)
		OVX_GETTER(VECTOR2, Vector2)
		OVX_GETTER(VECTOR2I, Vector2i)
		OVX_GETTER(RECT2, Rect2)
		OVX_GETTER(RECT2I, Rect2i)
		OVX_GETTER(VECTOR3, Vector3)
		OVX_GETTER(VECTOR3I, Vector3i)
		OVX_GETTER(TRANSFORM2D, Transform2D)
		OVX_GETTER(VECTOR4, Vector4)
		OVX_GETTER(VECTOR4I, Vector4i)
		OVX_GETTER(PLANE, Plane)
		OVX_GETTER(QUATERNION, Quaternion)
		OVX_GETTER(AABB, AABB)
		OVX_GETTER(BASIS, Basis)
		OVX_GETTER(TRANSFORM3D, Transform3D)
		OVX_GETTER(PROJECTION, Projection)
		OVX_GETTER(COLOR, Color)
		OVX_GETTER(STRING_NAME, StringName)
		OVX_GETTER(NODE_PATH, NodePath)
		OVX_GETTER(RID, RID)
		OVX_GETTER(OBJECT, Object *)
		OVX_GETTER(CALLABLE, Callable)
		OVX_GETTER(SIGNAL, Signal)
		OVX_GETTER(DICTIONARY, Dictionary)
		OVX_GETTER(ARRAY, Array)
		OVX_GETTER(PACKED_BYTE_ARRAY, PackedByteArray)
		OVX_GETTER(PACKED_INT32_ARRAY, PackedInt32Array)
		OVX_GETTER(PACKED_INT64_ARRAY, PackedInt64Array)
		OVX_GETTER(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
		OVX_GETTER(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
		OVX_GETTER(PACKED_STRING_ARRAY, PackedStringArray)
		OVX_GETTER(PACKED_VECTOR2_ARRAY, PackedVector2Array)
		OVX_GETTER(PACKED_VECTOR3_ARRAY, PackedVector3Array)
		OVX_GETTER(PACKED_COLOR_ARRAY, PackedColorArray)
		OVX_GETTER(PACKED_VECTOR4_ARRAY, PackedVector4Array)
		default:
			break;
	}
#undef OVX_GETTER
	ERR_FAIL_V_MSG(nullptr, "Getting Variant get internal pointer function with invalid type.");
}

template <bool FROM_TYPE>
OVXVariantConverter ovx_variant_converter(int32_t p_type) {
#define OVX_CONVERTER(m_type, m_native)                                                                                              \
	case Variant::m_type:                                                                                                             \
		return FROM_TYPE ? &OVXVariantTypeConstructor<m_native>::variant_from_type : &OVXVariantTypeConstructor<m_native>::type_from_variant;
	switch (p_type) {
		OVX_CONVERTER(BOOL, bool)
		OVX_CONVERTER(INT, int64_t)
		OVX_CONVERTER(FLOAT, double)
		OVX_CONVERTER(STRING, String)
		OVX_CONVERTER(VECTOR2, Vector2)
		OVX_CONVERTER(VECTOR2I, Vector2i)
		OVX_CONVERTER(RECT2, Rect2)
		OVX_CONVERTER(RECT2I, Rect2i)
		OVX_CONVERTER(VECTOR3, Vector3)
		OVX_CONVERTER(VECTOR3I, Vector3i)
		OVX_CONVERTER(TRANSFORM2D, Transform2D)
		OVX_CONVERTER(VECTOR4, Vector4)
		OVX_CONVERTER(VECTOR4I, Vector4i)
		OVX_CONVERTER(PLANE, Plane)
		OVX_CONVERTER(QUATERNION, Quaternion)
		OVX_CONVERTER(AABB, AABB)
		OVX_CONVERTER(BASIS, Basis)
		OVX_CONVERTER(TRANSFORM3D, Transform3D)
		OVX_CONVERTER(PROJECTION, Projection)
		OVX_CONVERTER(COLOR, Color)
		OVX_CONVERTER(STRING_NAME, StringName)
		OVX_CONVERTER(NODE_PATH, NodePath)
		OVX_CONVERTER(RID, RID)
		OVX_CONVERTER(OBJECT, Object *)
		OVX_CONVERTER(CALLABLE, Callable)
		OVX_CONVERTER(SIGNAL, Signal)
		OVX_CONVERTER(DICTIONARY, Dictionary)
		OVX_CONVERTER(ARRAY, Array)
		OVX_CONVERTER(PACKED_BYTE_ARRAY, PackedByteArray)
		OVX_CONVERTER(PACKED_INT32_ARRAY, PackedInt32Array)
		OVX_CONVERTER(PACKED_INT64_ARRAY, PackedInt64Array)
		OVX_CONVERTER(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
		OVX_CONVERTER(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
		OVX_CONVERTER(PACKED_STRING_ARRAY, PackedStringArray)
		OVX_CONVERTER(PACKED_VECTOR2_ARRAY, PackedVector2Array)
		OVX_CONVERTER(PACKED_VECTOR3_ARRAY, PackedVector3Array)
		OVX_CONVERTER(PACKED_COLOR_ARRAY, PackedColorArray)
		OVX_CONVERTER(PACKED_VECTOR4_ARRAY, PackedVector4Array)
		default:
			break;
	}
#undef OVX_CONVERTER
	ERR_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
}

OVXVariantConverter ovextension_get_variant_from_type_constructor(OVExtensionVariantType p_type) {
	return ovx_variant_converter<true>(p_type);
}

OVXVariantConverter ovextension_get_variant_to_type_constructor(OVExtensionVariantType p_type) {
	return ovx_variant_converter<false>(p_type);
}

// ---- Strings ----

void ovextension_string_new_with_latin1_chars(OVExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	memnew_placement(r_dest, String(p_contents));
}

void ovextension_string_new_with_utf8_chars(OVExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	String *dest = memnew_placement(r_dest, String);
	dest->parse_utf8(p_contents, -1);
}

OVExtensionInt ovextension_string_new_with_utf8_chars_and_len2(OVExtensionUninitializedStringPtr r_dest, const char *p_contents, OVExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	ERR_FAIL_COND_V_MSG(p_size >= OVX_MAX_STRING_LENGTH, ERR_INVALID_PARAMETER, vformat("A text of %d bytes is too long for a string.", p_size));
	return OVExtensionInt(dest->parse_utf8(p_contents, p_size));
}

void ovextension_string_new_with_utf8_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const char *p_contents, OVExtensionInt p_size) {
	ovextension_string_new_with_utf8_chars_and_len2(r_dest, p_contents, p_size);
}

// Copies at most p_max_write_length elements without a terminator and answers the full length.
template <typename T>
OVExtensionInt ovx_string_to_chars(const T *p_chars, int64_t p_length, T *r_text, OVExtensionInt p_max_write_length) {
	if (r_text && p_max_write_length > 0) {
		const int64_t count = MIN(p_length, p_max_write_length);
		memcpy(r_text, p_chars, count * sizeof(T));
	}
	return p_length;
}

OVExtensionInt ovextension_string_to_latin1_chars(OVExtensionConstStringPtr p_self, char *r_text, OVExtensionInt p_max_write_length) {
	const CharString text = ovx_ref<String>(p_self).ascii(true);
	return ovx_string_to_chars(text.get_data(), text.length(), r_text, p_max_write_length);
}

OVExtensionInt ovextension_string_to_utf8_chars(OVExtensionConstStringPtr p_self, char *r_text, OVExtensionInt p_max_write_length) {
	const CharString text = ovx_ref<String>(p_self).utf8();
	return ovx_string_to_chars(text.get_data(), text.length(), r_text, p_max_write_length);
}

// Counts units up to the first zero, or at most p_max when it is not negative.
template <typename T>
int64_t ovx_bounded_length(const T *p_text, int64_t p_max) {
	int64_t length = 0;
	while ((p_max < 0 || length < p_max) && p_text[length] != 0) {
		length++;
	}
	return length;
}

String ovx_string_from_utf32(const char32_t *p_contents, int64_t p_size) {
	String text;
	if (!p_contents) {
		return text;
	}
	const int64_t length = ovx_bounded_length(p_contents, p_size);
	ERR_FAIL_COND_V_MSG(length >= OVX_MAX_STRING_LENGTH, text, vformat("A text of %d units is too long for a string.", length));
	text.parse_utf32(StrRange<char32_t>(p_contents, size_t(length)));
	return text;
}

void ovextension_string_new_with_utf16_chars(OVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents) {
	String *dest = memnew_placement(r_dest, String);
	dest->parse_utf16(p_contents, -1, true);
}

void ovextension_string_new_with_utf32_chars(OVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents) {
	memnew_placement(r_dest, String(ovx_string_from_utf32(p_contents, -1)));
}

void ovextension_string_new_with_wide_chars(OVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents) {
	static_assert(sizeof(wchar_t) == sizeof(char32_t), "Wide text is UTF-32 on this platform.");
	memnew_placement(r_dest, String(ovx_string_from_utf32(reinterpret_cast<const char32_t *>(p_contents), -1)));
}

void ovextension_string_new_with_latin1_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const char *p_contents, OVExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	if (!p_contents) {
		return;
	}
	const int64_t length = ovx_bounded_length(p_contents, p_size);
	ERR_FAIL_COND_MSG(length >= OVX_MAX_STRING_LENGTH, vformat("A text of %d bytes is too long for a string.", length));
	dest->parse_latin1(StrRange<char>(p_contents, size_t(length)));
}

OVExtensionInt ovextension_string_new_with_utf16_chars_and_len2(OVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, OVExtensionInt p_char_count, OVExtensionBool p_default_little_endian) {
	String *dest = memnew_placement(r_dest, String);
	ERR_FAIL_COND_V_MSG(p_char_count >= OVX_MAX_STRING_LENGTH, ERR_INVALID_PARAMETER, vformat("A text of %d units is too long for a string.", p_char_count));
	return OVExtensionInt(dest->parse_utf16(p_contents, p_char_count, p_default_little_endian != 0));
}

void ovextension_string_new_with_utf16_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, OVExtensionInt p_char_count) {
	ovextension_string_new_with_utf16_chars_and_len2(r_dest, p_contents, p_char_count, true);
}

void ovextension_string_new_with_utf32_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents, OVExtensionInt p_char_count) {
	memnew_placement(r_dest, String(ovx_string_from_utf32(p_contents, p_char_count)));
}

void ovextension_string_new_with_wide_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents, OVExtensionInt p_char_count) {
	memnew_placement(r_dest, String(ovx_string_from_utf32(reinterpret_cast<const char32_t *>(p_contents), p_char_count)));
}

OVExtensionInt ovextension_string_to_utf16_chars(OVExtensionConstStringPtr p_self, char16_t *r_text, OVExtensionInt p_max_write_length) {
	const Char16String text = ovx_ref<String>(p_self).utf16();
	return ovx_string_to_chars(text.get_data(), text.length(), r_text, p_max_write_length);
}

OVExtensionInt ovextension_string_to_utf32_chars(OVExtensionConstStringPtr p_self, char32_t *r_text, OVExtensionInt p_max_write_length) {
	const String &text = ovx_ref<String>(p_self);
	return ovx_string_to_chars(text.get_data(), text.length(), r_text, p_max_write_length);
}

OVExtensionInt ovextension_string_to_wide_chars(OVExtensionConstStringPtr p_self, wchar_t *r_text, OVExtensionInt p_max_write_length) {
	return ovextension_string_to_utf32_chars(p_self, reinterpret_cast<char32_t *>(r_text), p_max_write_length);
}

char32_t *ovextension_string_operator_index(OVExtensionStringPtr p_self, OVExtensionInt p_index) {
	String &text = ovx_ref<String>(p_self);
	if (p_index < 0 || p_index > text.length()) {
		return nullptr;
	}
	return &text.ptrw()[p_index];
}

const char32_t *ovextension_string_operator_index_const(OVExtensionConstStringPtr p_self, OVExtensionInt p_index) {
	const String &text = ovx_ref<String>(p_self);
	if (p_index < 0 || p_index > text.length()) {
		return nullptr;
	}
	return &text.get_data()[p_index];
}

void ovextension_string_operator_plus_eq_string(OVExtensionStringPtr p_self, OVExtensionConstStringPtr p_b) {
	ovx_ref<String>(p_self) += ovx_ref<String>(p_b);
}

void ovextension_string_operator_plus_eq_char(OVExtensionStringPtr p_self, char32_t p_b) {
	ovx_ref<String>(p_self) += p_b;
}

void ovextension_string_operator_plus_eq_cstr(OVExtensionStringPtr p_self, const char *p_b) {
	ovx_ref<String>(p_self) += p_b;
}

void ovextension_string_operator_plus_eq_wcstr(OVExtensionStringPtr p_self, const wchar_t *p_b) {
	ovx_ref<String>(p_self) += p_b;
}

void ovextension_string_operator_plus_eq_c32str(OVExtensionStringPtr p_self, const char32_t *p_b) {
	ovx_ref<String>(p_self) += p_b;
}

OVExtensionInt ovextension_string_resize(OVExtensionStringPtr p_self, OVExtensionInt p_length) {
	const int32_t length = int32_t(p_length);
	ERR_FAIL_COND_V(length < 0, ERR_INVALID_PARAMETER);
	return OVExtensionInt(ovx_ref<String>(p_self).resize(length));
}

void ovextension_string_name_new_with_latin1_chars(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents, OVExtensionBool p_is_static) {
	memnew_placement(r_dest, StringName(p_contents, p_is_static != 0));
}

void ovextension_string_name_new_with_utf8_chars(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents) {
	memnew_placement(r_dest, StringName(String::utf8(p_contents)));
}

void ovextension_string_name_new_with_utf8_chars_and_len(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents, OVExtensionInt p_size) {
	StringName *dest = memnew_placement(r_dest, StringName);
	ERR_FAIL_COND_MSG(p_size >= OVX_MAX_STRING_LENGTH, vformat("A text of %d bytes is too long for a name.", p_size));
	*dest = StringName(String::utf8(p_contents, p_size));
}

// ---- Packed arrays, arrays and dictionaries ----

template <typename T>
T *ovx_packed_index(void *p_self, OVExtensionInt p_index) {
	Vector<T> &array = ovx_ref<Vector<T>>(p_self);
	if (p_index < 0 || p_index >= array.size()) {
		return nullptr;
	}
	return &array.ptrw()[p_index];
}

template <typename T>
const T *ovx_packed_index_const(const void *p_self, OVExtensionInt p_index) {
	const Vector<T> &array = ovx_ref<Vector<T>>(p_self);
	if (p_index < 0 || p_index >= array.size()) {
		return nullptr;
	}
	return &array.ptr()[p_index];
}

#define OVX_PACKED_ARRAY_INDEX(m_name, m_type)                                                            \
	m_type *ovextension_##m_name##_operator_index(OVExtensionTypePtr p_self, OVExtensionInt p_index) {      \
		return ovx_packed_index<m_type>(p_self, p_index);                                                 \
	}                                                                                                     \
	const m_type *ovextension_##m_name##_operator_index_const(OVExtensionConstTypePtr p_self, OVExtensionInt p_index) { \
		return ovx_packed_index_const<m_type>(p_self, p_index);                                           \
	}

OVX_PACKED_ARRAY_INDEX(packed_byte_array, uint8_t)
OVX_PACKED_ARRAY_INDEX(packed_color_array, Color)
OVX_PACKED_ARRAY_INDEX(packed_float32_array, float)
OVX_PACKED_ARRAY_INDEX(packed_float64_array, double)
OVX_PACKED_ARRAY_INDEX(packed_int32_array, int32_t)
OVX_PACKED_ARRAY_INDEX(packed_int64_array, int64_t)
OVX_PACKED_ARRAY_INDEX(packed_string_array, String)
OVX_PACKED_ARRAY_INDEX(packed_vector2_array, Vector2)
OVX_PACKED_ARRAY_INDEX(packed_vector3_array, Vector3)
OVX_PACKED_ARRAY_INDEX(packed_vector4_array, Vector4)
#undef OVX_PACKED_ARRAY_INDEX

Variant *ovextension_array_operator_index(OVExtensionTypePtr p_self, OVExtensionInt p_index) {
	Array &array = ovx_ref<Array>(p_self);
	if (p_index < 0 || p_index >= array.size()) {
		return nullptr;
	}
	return &array[int(p_index)];
}

const Variant *ovextension_array_operator_index_const(OVExtensionConstTypePtr p_self, OVExtensionInt p_index) {
	const Array &array = ovx_ref<Array>(p_self);
	if (p_index < 0 || p_index >= array.size()) {
		return nullptr;
	}
	return &array[int(p_index)];
}

void ovextension_array_ref(OVExtensionTypePtr p_self, OVExtensionConstTypePtr p_from) {
	// Assignment shares the other array's storage.
	ovx_ref<Array>(p_self) = ovx_ref<Array>(p_from);
}

void ovextension_array_set_typed(OVExtensionTypePtr p_self, int32_t p_type, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstVariantPtr p_script) {
	ovx_ref<Array>(p_self).set_typed(uint32_t(p_type), ovx_ref<StringName>(p_class_name), ovx_ref<Variant>(p_script));
}

Variant *ovextension_dictionary_operator_index(OVExtensionTypePtr p_self, OVExtensionConstVariantPtr p_key) {
	return &ovx_ref<Dictionary>(p_self)[ovx_ref<Variant>(p_key)];
}

const Variant *ovextension_dictionary_operator_index_const(OVExtensionConstTypePtr p_self, OVExtensionConstVariantPtr p_key) {
	return &ovx_ref<Dictionary>(p_self)[ovx_ref<Variant>(p_key)];
}

void ovextension_dictionary_set_typed(OVExtensionTypePtr p_self, int32_t p_key_type, OVExtensionConstStringNamePtr p_key_class_name, OVExtensionConstVariantPtr p_key_script, int32_t p_value_type, OVExtensionConstStringNamePtr p_value_class_name, OVExtensionConstVariantPtr p_value_script) {
	ovx_ref<Dictionary>(p_self).set_typed(uint32_t(p_key_type), ovx_ref<StringName>(p_key_class_name), ovx_ref<Variant>(p_key_script), uint32_t(p_value_type), ovx_ref<StringName>(p_value_class_name), ovx_ref<Variant>(p_value_script));
}

// ---- Objects ----

void ovextension_object_method_bind_call(OVExtensionMethodBindPtr p_method_bind, OVExtensionObjectPtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_arg_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error) {
	const MethodBind *bind = reinterpret_cast<const MethodBind *>(p_method_bind);
	Callable::CallError error;
	memnew_placement(r_return, Variant(bind->call(reinterpret_cast<Object *>(p_instance), const_cast<const Variant **>(reinterpret_cast<const Variant *const *>(p_args)), int32_t(p_arg_count), error)));
	ovx_copy_call_error(error, r_error);
}

void ovextension_object_method_bind_ptrcall(OVExtensionMethodBindPtr p_method_bind, OVExtensionObjectPtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	const MethodBind *bind = reinterpret_cast<const MethodBind *>(p_method_bind);
	bind->ptrcall(reinterpret_cast<Object *>(p_instance), const_cast<const void **>(p_args), r_ret);
}

void ovextension_object_destroy(OVExtensionObjectPtr p_o) {
	memdelete(reinterpret_cast<Object *>(p_o));
}

OVExtensionObjectPtr ovextension_global_get_singleton(OVExtensionConstStringNamePtr p_name) {
	return Engine::get_singleton()->get_singleton_object(ovx_ref<StringName>(p_name));
}

void ovextension_object_set_instance(OVExtensionObjectPtr p_o, OVExtensionConstStringNamePtr p_classname, OVExtensionClassInstancePtr p_instance) {
	ClassDB::set_object_extension_instance(reinterpret_cast<Object *>(p_o), ovx_ref<StringName>(p_classname), p_instance);
}

OVExtensionBool ovextension_object_get_class_name(OVExtensionConstObjectPtr p_object, OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringNamePtr r_class_name) {
	if (!p_object) {
		return false;
	}
	const Object *o = reinterpret_cast<const Object *>(p_object);
	memnew_placement(r_class_name, StringName(o->get_class_name_for_extension(reinterpret_cast<OVExtension *>(p_library))));
	return true;
}

OVExtensionObjectPtr ovextension_object_cast_to(OVExtensionConstObjectPtr p_object, void *p_class_tag) {
	if (!p_object) {
		return nullptr;
	}
	Object *o = const_cast<Object *>(reinterpret_cast<const Object *>(p_object));
	return o->has_class_ptr(p_class_tag) ? o : nullptr;
}

OVExtensionObjectPtr ovextension_object_get_instance_from_id(OVExtensionObjectID p_instance_id) {
	return ObjectDB::get_instance(ObjectID(p_instance_id));
}

OVExtensionObjectID ovextension_object_get_instance_id(OVExtensionConstObjectPtr p_object) {
	return uint64_t(reinterpret_cast<const Object *>(p_object)->get_instance_id());
}

void *ovextension_object_get_instance_binding(OVExtensionObjectPtr p_object, void *p_token, const OVExtensionInstanceBindingCallbacks *p_callbacks) {
	return reinterpret_cast<Object *>(p_object)->get_instance_binding(p_token, p_callbacks);
}

void ovextension_object_set_instance_binding(OVExtensionObjectPtr p_object, void *p_token, void *p_binding, const OVExtensionInstanceBindingCallbacks *p_callbacks) {
	reinterpret_cast<Object *>(p_object)->set_instance_binding(p_token, p_binding, p_callbacks);
}

void ovextension_object_free_instance_binding(OVExtensionObjectPtr p_object, void *p_token) {
	reinterpret_cast<Object *>(p_object)->free_instance_binding(p_token);
}

OVExtensionBool ovextension_object_has_script_method(OVExtensionConstObjectPtr p_object, OVExtensionConstStringNamePtr p_method) {
	const ScriptInstance *instance = reinterpret_cast<const Object *>(p_object)->get_script_instance();
	return instance != nullptr && instance->has_method(ovx_ref<StringName>(p_method));
}

void ovextension_object_call_script_method(OVExtensionObjectPtr p_object, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error) {
	Variant *ret = memnew_placement(r_return, Variant);
	Callable::CallError error;
	*ret = reinterpret_cast<Object *>(p_object)->callp(ovx_ref<StringName>(p_method), const_cast<const Variant **>(reinterpret_cast<const Variant *const *>(p_args)), int32_t(p_argument_count), error);
	ovx_copy_call_error(error, r_error);
}

OVExtensionObjectPtr ovextension_ref_get_object(OVExtensionConstTypePtr p_ref) {
	if (p_ref == nullptr) {
		return nullptr;
	}
	return ovx_ref<Ref<RefCounted>>(p_ref).ptr();
}

void ovextension_ref_set_object(OVExtensionTypePtr p_ref, OVExtensionObjectPtr p_object) {
	Ref<RefCounted> *ref = reinterpret_cast<Ref<RefCounted> *>(p_ref);
	ERR_FAIL_NULL(ref);
	Object *object = reinterpret_cast<Object *>(p_object);
	if (object == ref->ptr()) {
		return;
	}
	RefCounted *counted = Object::cast_to<RefCounted>(object);
	if (counted == ref->ptr()) {
		return;
	}
	// Taking a raw pointer takes over the creation reference of an object nobody holds yet.
	*ref = Ref<RefCounted>(counted);
}

// ---- Engine service objects ----

OVExtensionInt ovextension_xml_parser_open_buffer(OVExtensionObjectPtr p_instance, const uint8_t *p_buffer, size_t p_size) {
	return OVExtensionInt(reinterpret_cast<XMLParser *>(p_instance)->_open_buffer(p_buffer, p_size));
}

void ovextension_file_access_store_buffer(OVExtensionObjectPtr p_instance, const uint8_t *p_src, uint64_t p_length) {
	reinterpret_cast<FileAccess *>(p_instance)->store_buffer(p_src, p_length);
}

uint64_t ovextension_file_access_get_buffer(OVExtensionConstObjectPtr p_instance, uint8_t *p_dst, uint64_t p_length) {
	return uint64_t(reinterpret_cast<const FileAccess *>(p_instance)->get_buffer(p_dst, p_length));
}

int64_t ovextension_worker_thread_pool_add_native_group_task(OVExtensionObjectPtr p_instance, void (*p_func)(void *, uint32_t), void *p_userdata, int32_t p_elements, int32_t p_tasks, OVExtensionBool p_high_priority, OVExtensionConstStringPtr p_description) {
	return int64_t(reinterpret_cast<WorkerThreadPool *>(p_instance)->add_native_group_task(p_func, p_userdata, p_elements, p_tasks, p_high_priority != 0, ovx_ref<String>(p_description)));
}

int64_t ovextension_worker_thread_pool_add_native_task(OVExtensionObjectPtr p_instance, void (*p_func)(void *), void *p_userdata, OVExtensionBool p_high_priority, OVExtensionConstStringPtr p_description) {
	return int64_t(reinterpret_cast<WorkerThreadPool *>(p_instance)->add_native_task(p_func, p_userdata, p_high_priority != 0, ovx_ref<String>(p_description)));
}

// The run-time has no editor: its entry points exist for libraries that call them, and do nothing.
void ovextension_editor_add_plugin(OVExtensionConstStringNamePtr p_class_name) {}
void ovextension_editor_remove_plugin(OVExtensionConstStringNamePtr p_class_name) {}
void ovextension_editor_help_load_xml_from_utf8_chars(const char *p_data) {}
void ovextension_editor_help_load_xml_from_utf8_chars_and_len(const char *p_data, OVExtensionInt p_size) {}

// The pixel bytes of an image; the writable form makes them the image's own first, so that images
// sharing them are not changed behind their backs.
uint8_t *ovextension_image_ptrw(OVExtensionObjectPtr p_instance) {
	return reinterpret_cast<Image *>(p_instance)->ptrw();
}

const uint8_t *ovextension_image_ptr(OVExtensionObjectPtr p_instance) {
	return reinterpret_cast<Image *>(p_instance)->ptr();
}

// ---- Script instances ----

// A script instance whose every operation calls the extension's record. Records of versions 1 and 2
// are copied into a version-3 record at creation; a version-3 record is borrowed.
class ScriptInstanceExtension : public ScriptInstance {
	struct DeprecatedInfo {
		OVExtensionScriptInstanceNotification notification_func = nullptr;
		OVExtensionScriptInstanceFreePropertyList free_property_list_func = nullptr;
		OVExtensionScriptInstanceFreeMethodList free_method_list_func = nullptr;
	};

	const OVExtensionScriptInstanceInfo3 *native_info = nullptr;
	bool free_native_info = false;
	DeprecatedInfo *deprecated_native_info = nullptr;
	OVExtensionScriptInstanceDataPtr instance = nullptr;

	// Every live instance of this class, so that a script instance can be recognised as one before its
	// data pointer is handed out.
	static HashSet<const ScriptInstance *> live_instances;
	static BinaryMutex live_instances_mutex;

	static void _add_property_with_state(OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value, void *p_userdata) {
		List<Pair<StringName, Variant>> *state = reinterpret_cast<List<Pair<StringName, Variant>> *>(p_userdata);
		state->push_back(Pair<StringName, Variant>(ovx_ref<StringName>(p_name), ovx_ref<Variant>(p_value)));
	}

public:
	static bool is_extension_instance(const ScriptInstance *p_instance) {
		MutexLock lock(live_instances_mutex);
		return live_instances.has(p_instance);
	}
	OVExtensionScriptInstanceDataPtr get_instance_data() const { return instance; }

	bool set(const StringName &p_name, const Variant &p_value) override {
		return native_info->set_func ? native_info->set_func(instance, &p_name, &p_value) : false;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		return native_info->get_func ? native_info->get_func(instance, &p_name, &r_ret) : false;
	}
	void get_property_list(List<PropertyInfo> *p_list) const override {
		if (!native_info->get_property_list_func) {
			return;
		}
		uint32_t count = 0;
		const OVExtensionPropertyInfo *list = native_info->get_property_list_func(instance, &count);
		for (uint32_t i = 0; i < count; i++) {
			p_list->push_back(ovextension_property_info_to_engine(list[i]));
		}
		if (native_info->free_property_list_func) {
			native_info->free_property_list_func(instance, list, count);
		} else if (deprecated_native_info && deprecated_native_info->free_property_list_func) {
			deprecated_native_info->free_property_list_func(instance, list);
		}
	}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override {
		if (!native_info->get_property_type_func) {
			return Variant::NIL;
		}
		OVExtensionBool is_valid = false;
		const uint32_t type = native_info->get_property_type_func(instance, &p_name, &is_valid);
		if (r_is_valid) {
			*r_is_valid = is_valid != 0;
		}
		return Variant::Type(type);
	}
	void validate_property(PropertyInfo &p_property) const override {
		if (!native_info->validate_property_func) {
			return;
		}
		StringName name = p_property.name;
		OVExtensionPropertyInfo info = {
			(uint32_t)p_property.type,
			&name,
			&p_property.class_name,
			(uint32_t)p_property.hint,
			&p_property.hint_string,
			p_property.usage,
		};
		if (native_info->validate_property_func(instance, &info)) {
			p_property.type = Variant::Type(info.type);
			p_property.name = *reinterpret_cast<StringName *>(info.name);
			p_property.class_name = *reinterpret_cast<StringName *>(info.class_name);
			p_property.hint = PropertyHint(info.hint);
			p_property.hint_string = *reinterpret_cast<String *>(info.hint_string);
			p_property.usage = info.usage;
		}
	}
	bool property_can_revert(const StringName &p_name) const override {
		return native_info->property_can_revert_func ? native_info->property_can_revert_func(instance, &p_name) : false;
	}
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override {
		return native_info->property_get_revert_func ? native_info->property_get_revert_func(instance, &p_name, &r_ret) : false;
	}
	Object *get_owner() override {
		return native_info->get_owner_func ? reinterpret_cast<Object *>(native_info->get_owner_func(instance)) : nullptr;
	}
	void get_property_state(List<Pair<StringName, Variant>> &r_state) override {
		if (native_info->get_property_state_func) {
			native_info->get_property_state_func(instance, _add_property_with_state, &r_state);
		}
	}
	void get_method_list(List<MethodInfo> *p_list) const override {
		if (!native_info->get_method_list_func) {
			return;
		}
		uint32_t count = 0;
		const OVExtensionMethodInfo *list = native_info->get_method_list_func(instance, &count);
		for (uint32_t i = 0; i < count; i++) {
			const OVExtensionMethodInfo &m = list[i];
			MethodInfo info;
			info.name = *reinterpret_cast<const StringName *>(m.name);
			info.return_val = ovextension_property_info_to_engine(m.return_value);
			info.flags = m.flags;
			info.id = m.id;
			for (uint32_t j = 0; j < m.argument_count; j++) {
				info.arguments.push_back(ovextension_property_info_to_engine(m.arguments[j]));
			}
			const Variant *defaults = reinterpret_cast<const Variant *>(m.default_arguments);
			for (uint32_t j = 0; j < m.default_argument_count; j++) {
				info.default_arguments.push_back(defaults[j]);
			}
			p_list->push_back(info);
		}
		if (native_info->free_method_list_func) {
			native_info->free_method_list_func(instance, list, count);
		} else if (deprecated_native_info && deprecated_native_info->free_method_list_func) {
			deprecated_native_info->free_method_list_func(instance, list);
		}
	}
	bool has_method(const StringName &p_method) const override {
		return native_info->has_method_func ? native_info->has_method_func(instance, &p_method) : false;
	}
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override {
		if (!native_info->get_method_argument_count_func) {
			return ScriptInstance::get_method_argument_count(p_method, r_is_valid);
		}
		OVExtensionBool is_valid = false;
		const OVExtensionInt count = native_info->get_method_argument_count_func(instance, &p_method, &is_valid);
		if (r_is_valid) {
			*r_is_valid = is_valid != 0;
		}
		return int(count);
	}
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		Variant ret;
		if (native_info->call_func) {
			OVExtensionCallError error = { OVEXTENSION_CALL_OK, 0, 0 };
			native_info->call_func(instance, &p_method, reinterpret_cast<const OVExtensionConstVariantPtr *>(p_args), p_argcount, &ret, &error);
			r_error.error = Callable::CallError::Error(error.error);
			r_error.argument = error.argument;
			r_error.expected = error.expected;
		}
		return ret;
	}
	void notification(int p_notification, bool p_reversed = false) override {
		if (native_info->notification_func) {
			native_info->notification_func(instance, p_notification, p_reversed);
		} else if (deprecated_native_info && deprecated_native_info->notification_func) {
			deprecated_native_info->notification_func(instance, p_notification);
		}
	}
	String to_string(bool *r_valid) override {
		if (!native_info->to_string_func) {
			return String();
		}
		OVExtensionBool is_valid = false;
		String ret;
		native_info->to_string_func(instance, &is_valid, &ret);
		if (r_valid) {
			*r_valid = is_valid != 0;
		}
		return ret;
	}
	void reference_added() override {
		if (native_info->refcount_incremented_func) {
			native_info->refcount_incremented_func(instance);
		}
	}
	bool reference_released() override {
		// Without an answer the owner may be freed: an owner nobody can free would leak for good.
		return native_info->refcount_decremented_func ? native_info->refcount_decremented_func(instance) != 0 : true;
	}
	Ref<Script> get_script() const override {
		if (!native_info->get_script_func) {
			return Ref<Script>();
		}
		// Anything but a script is refused rather than taken for one.
		return Ref<Script>(Object::cast_to<Script>(reinterpret_cast<Object *>(native_info->get_script_func(instance))));
	}
	bool is_placeholder_instance() const override {
		return native_info->is_placeholder_func ? native_info->is_placeholder_func(instance) != 0 : false;
	}
	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override {
		if (native_info->set_fallback_func) {
			const bool ret = native_info->set_fallback_func(instance, &p_name, &p_value);
			if (r_valid) {
				*r_valid = ret;
			}
		}
	}
	Variant property_get_fallback(const StringName &p_name, bool *r_valid = nullptr) override {
		Variant ret;
		if (native_info->get_fallback_func) {
			const bool valid = native_info->get_fallback_func(instance, &p_name, &ret);
			if (r_valid) {
				*r_valid = valid;
			}
		}
		return ret;
	}
	ScriptLanguage *get_language() override {
		return native_info->get_language_func ? reinterpret_cast<ScriptLanguage *>(native_info->get_language_func(instance)) : nullptr;
	}

	ScriptInstanceExtension(const OVExtensionScriptInstanceInfo3 *p_info, bool p_free_info, DeprecatedInfo *p_deprecated, OVExtensionScriptInstanceDataPtr p_instance) :
			native_info(p_info), free_native_info(p_free_info), deprecated_native_info(p_deprecated), instance(p_instance) {
		MutexLock lock(live_instances_mutex);
		live_instances.insert(this);
	}

	~ScriptInstanceExtension() override {
		{
			MutexLock lock(live_instances_mutex);
			live_instances.erase(this);
		}
		if (native_info->free_func) {
			native_info->free_func(instance);
		}
		if (free_native_info) {
			memdelete(const_cast<OVExtensionScriptInstanceInfo3 *>(native_info));
		}
		if (deprecated_native_info) {
			memdelete(deprecated_native_info);
		}
	}

	static ScriptInstance *create(const OVExtensionScriptInstanceInfo *p_info, OVExtensionScriptInstanceDataPtr p_instance) {
		OVExtensionScriptInstanceInfo3 *info = memnew(OVExtensionScriptInstanceInfo3());
		info->set_func = p_info->set_func;
		info->get_func = p_info->get_func;
		info->get_property_list_func = p_info->get_property_list_func;
		info->property_can_revert_func = p_info->property_can_revert_func;
		info->property_get_revert_func = p_info->property_get_revert_func;
		info->get_owner_func = p_info->get_owner_func;
		info->get_property_state_func = p_info->get_property_state_func;
		info->get_method_list_func = p_info->get_method_list_func;
		info->get_property_type_func = p_info->get_property_type_func;
		info->has_method_func = p_info->has_method_func;
		info->call_func = p_info->call_func;
		info->to_string_func = p_info->to_string_func;
		info->refcount_incremented_func = p_info->refcount_incremented_func;
		info->refcount_decremented_func = p_info->refcount_decremented_func;
		info->get_script_func = p_info->get_script_func;
		info->is_placeholder_func = p_info->is_placeholder_func;
		info->set_fallback_func = p_info->set_fallback_func;
		info->get_fallback_func = p_info->get_fallback_func;
		info->get_language_func = p_info->get_language_func;
		info->free_func = p_info->free_func;
		DeprecatedInfo *deprecated = memnew(DeprecatedInfo);
		deprecated->notification_func = p_info->notification_func;
		deprecated->free_property_list_func = p_info->free_property_list_func;
		deprecated->free_method_list_func = p_info->free_method_list_func;
		return memnew(ScriptInstanceExtension(info, true, deprecated, p_instance));
	}

	static ScriptInstance *create(const OVExtensionScriptInstanceInfo2 *p_info, OVExtensionScriptInstanceDataPtr p_instance) {
		OVExtensionScriptInstanceInfo3 *info = memnew(OVExtensionScriptInstanceInfo3());
		info->set_func = p_info->set_func;
		info->get_func = p_info->get_func;
		info->get_property_list_func = p_info->get_property_list_func;
		info->property_can_revert_func = p_info->property_can_revert_func;
		info->property_get_revert_func = p_info->property_get_revert_func;
		info->get_owner_func = p_info->get_owner_func;
		info->get_property_state_func = p_info->get_property_state_func;
		info->get_method_list_func = p_info->get_method_list_func;
		info->get_property_type_func = p_info->get_property_type_func;
		info->has_method_func = p_info->has_method_func;
		info->call_func = p_info->call_func;
		info->notification_func = p_info->notification_func;
		info->to_string_func = p_info->to_string_func;
		info->refcount_incremented_func = p_info->refcount_incremented_func;
		info->refcount_decremented_func = p_info->refcount_decremented_func;
		info->get_script_func = p_info->get_script_func;
		info->is_placeholder_func = p_info->is_placeholder_func;
		info->set_fallback_func = p_info->set_fallback_func;
		info->get_fallback_func = p_info->get_fallback_func;
		info->get_language_func = p_info->get_language_func;
		info->free_func = p_info->free_func;
		DeprecatedInfo *deprecated = memnew(DeprecatedInfo);
		deprecated->free_property_list_func = p_info->free_property_list_func;
		deprecated->free_method_list_func = p_info->free_method_list_func;
		return memnew(ScriptInstanceExtension(info, true, deprecated, p_instance));
	}
};

HashSet<const ScriptInstance *> ScriptInstanceExtension::live_instances;
BinaryMutex ScriptInstanceExtension::live_instances_mutex;

OVExtensionScriptInstancePtr ovextension_script_instance_create(const OVExtensionScriptInstanceInfo *p_info, OVExtensionScriptInstanceDataPtr p_instance_data) {
	return ScriptInstanceExtension::create(p_info, p_instance_data);
}

OVExtensionScriptInstancePtr ovextension_script_instance_create2(const OVExtensionScriptInstanceInfo2 *p_info, OVExtensionScriptInstanceDataPtr p_instance_data) {
	return ScriptInstanceExtension::create(p_info, p_instance_data);
}

OVExtensionScriptInstancePtr ovextension_script_instance_create3(const OVExtensionScriptInstanceInfo3 *p_info, OVExtensionScriptInstanceDataPtr p_instance_data) {
	return memnew(ScriptInstanceExtension(p_info, false, nullptr, p_instance_data));
}

OVExtensionScriptInstancePtr ovextension_placeholder_script_instance_create(OVExtensionScriptLanguagePtr p_language, OVExtensionObjectPtr p_script, OVExtensionObjectPtr p_owner) {
	Ref<Script> script(Object::cast_to<Script>(reinterpret_cast<Object *>(p_script)));
	return memnew(PlaceHolderScriptInstance(reinterpret_cast<ScriptLanguage *>(p_language), script, reinterpret_cast<Object *>(p_owner)));
}

void ovextension_placeholder_script_instance_update(OVExtensionScriptInstancePtr p_placeholder, OVExtensionConstTypePtr p_properties, OVExtensionConstTypePtr p_values) {
	ScriptInstance *instance = reinterpret_cast<ScriptInstance *>(p_placeholder);
	// Only engine-made placeholders are placeholders here; an extension's instance may answer true too.
	PlaceHolderScriptInstance *placeholder = (instance && instance->is_placeholder_instance() && !ScriptInstanceExtension::is_extension_instance(instance)) ? static_cast<PlaceHolderScriptInstance *>(instance) : nullptr;
	ERR_FAIL_NULL_MSG(placeholder, "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");

	const Array &properties = ovx_ref<Array>(p_properties);
	const Dictionary &values = ovx_ref<Dictionary>(p_values);
	List<PropertyInfo> property_list;
	for (const Variant &element : properties) {
		property_list.push_back(PropertyInfo::from_dict(element));
	}
	HashMap<StringName, Variant> values_map;
	List<Variant> keys;
	values.get_key_list(&keys);
	for (const Variant &key : keys) {
		values_map.insert(key, values[key]);
	}
	placeholder->update(property_list, values_map);
}

OVExtensionScriptInstanceDataPtr ovextension_object_get_script_instance(OVExtensionConstObjectPtr p_object, OVExtensionScriptLanguagePtr p_language) {
	if (!p_object || !p_language) {
		return nullptr;
	}
	ScriptInstance *instance = reinterpret_cast<const Object *>(p_object)->get_script_instance();
	if (!instance || instance->get_language() != reinterpret_cast<ScriptLanguage *>(p_language)) {
		return nullptr;
	}
	// Another kind of instance may answer the same language; only an extension-made one has data.
	if (!ScriptInstanceExtension::is_extension_instance(instance)) {
		return nullptr;
	}
	return static_cast<ScriptInstanceExtension *>(instance)->get_instance_data();
}

// ---- Custom callables ----

class CallableCustomExtension : public CallableCustom {
	void *userdata = nullptr;
	void *token = nullptr;
	ObjectID object;
	OVExtensionCallableCustomCall call_func = nullptr;
	OVExtensionCallableCustomIsValid is_valid_func = nullptr;
	OVExtensionCallableCustomFree free_func = nullptr;
	OVExtensionCallableCustomEqual equal_func = nullptr;
	OVExtensionCallableCustomLessThan less_than_func = nullptr;
	OVExtensionCallableCustomToString to_string_func = nullptr;
	OVExtensionCallableCustomGetArgumentCount get_argument_count_func = nullptr;
	uint32_t _hash = 0;

	static bool default_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		return a->call_func == b->call_func && a->userdata == b->userdata;
	}
	static bool default_compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->call_func != b->call_func) {
			return uintptr_t(a->call_func) < uintptr_t(b->call_func);
		}
		return uintptr_t(a->userdata) < uintptr_t(b->userdata);
	}
	static bool custom_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->equal_func != b->equal_func) {
			return false;
		}
		return a->equal_func(a->userdata, b->userdata);
	}
	static bool custom_compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->less_than_func != b->less_than_func) {
			return default_compare_less(p_a, p_b);
		}
		return a->less_than_func(a->userdata, b->userdata);
	}

public:
	// MurmurHash3's 32-bit block step over the call function's and the user data's addresses, without
	// length mixing or finalization: stored callables hash this way, so it stays as it is.
	static uint32_t default_hash(const void *p_call_func, const void *p_userdata) {
		const uint64_t call = uint64_t(uintptr_t(p_call_func));
		const uint64_t data = uint64_t(uintptr_t(p_userdata));
		const uint32_t blocks[4] = { uint32_t(call), uint32_t(call >> 32), uint32_t(data), uint32_t(data >> 32) };
		uint32_t h = 0x7F07C65;
		for (uint32_t k : blocks) {
			k *= 0xCC9E2D51;
			k = (k << 15) | (k >> 17);
			k *= 0x1B873593;
			h ^= k;
			h = (h << 13) | (h >> 19);
			h = h * 5 + 0xE6546B64;
		}
		return h;
	}

	void *get_userdata(void *p_token) const { return p_token == token ? userdata : nullptr; }

	// Whether a custom callable is one of these: only they answer these comparators.
	static const CallableCustomExtension *from(const CallableCustom *p_custom) {
		const CompareEqualFunc equal = p_custom->get_compare_equal_func();
		return (equal == custom_compare_equal || equal == default_compare_equal) ? static_cast<const CallableCustomExtension *>(p_custom) : nullptr;
	}

	uint32_t hash() const override { return _hash; }

	String get_as_text() const override {
		if (to_string_func != nullptr) {
			String out;
			OVExtensionBool is_valid = false;
			to_string_func(userdata, &is_valid, &out);
			if (is_valid) {
				return out;
			}
		}
		return "<CallableCustom>";
	}

	CompareEqualFunc get_compare_equal_func() const override { return equal_func ? custom_compare_equal : default_compare_equal; }
	CompareLessFunc get_compare_less_func() const override { return less_than_func ? custom_compare_less : default_compare_less; }

	bool is_valid() const override {
		if (is_valid_func != nullptr && !is_valid_func(userdata)) {
			return false;
		}
		return call_func != nullptr;
	}

	ObjectID get_object() const override { return object; }

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		OVExtensionCallError error = { OVEXTENSION_CALL_OK, 0, 0 };
		call_func(userdata, reinterpret_cast<const OVExtensionConstVariantPtr *>(p_arguments), OVExtensionInt(p_argcount), &r_return_value, &error);
		r_call_error.error = Callable::CallError::Error(error.error);
		r_call_error.argument = error.argument;
		r_call_error.expected = error.expected;
	}

	int get_argument_count(bool &r_is_valid) const override {
		if (get_argument_count_func != nullptr) {
			OVExtensionBool is_valid = false;
			const OVExtensionInt count = get_argument_count_func(userdata, &is_valid);
			if (is_valid) {
				r_is_valid = true;
				return int(count);
			}
		}
		r_is_valid = false;
		return 0;
	}

	template <typename T>
	explicit CallableCustomExtension(const T *p_info) {
		userdata = p_info->callable_userdata;
		token = p_info->token;
		object = ObjectID(p_info->object_id);
		call_func = p_info->call_func;
		is_valid_func = p_info->is_valid_func;
		free_func = p_info->free_func;
		equal_func = p_info->equal_func;
		less_than_func = p_info->less_than_func;
		to_string_func = p_info->to_string_func;
		if constexpr (std::is_same_v<T, OVExtensionCallableCustomInfo2>) {
			get_argument_count_func = p_info->get_argument_count_func;
		}
		_hash = p_info->hash_func ? p_info->hash_func(userdata) : default_hash((const void *)call_func, userdata);
	}

	~CallableCustomExtension() override {
		if (free_func != nullptr) {
			free_func(userdata);
		}
	}
};

void ovextension_callable_custom_create(OVExtensionUninitializedTypePtr r_callable, const OVExtensionCallableCustomInfo *p_custom_callable_info) {
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_custom_callable_info))));
}

void ovextension_callable_custom_create2(OVExtensionUninitializedTypePtr r_callable, const OVExtensionCallableCustomInfo2 *p_custom_callable_info) {
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_custom_callable_info))));
}

void *ovextension_callable_custom_get_userdata(OVExtensionConstTypePtr p_callable, void *p_token) {
	const Callable &callable = ovx_ref<Callable>(p_callable);
	if (!callable.is_custom()) {
		return nullptr;
	}
	const CallableCustomExtension *custom = CallableCustomExtension::from(callable.get_custom());
	return custom ? custom->get_userdata(p_token) : nullptr;
}

// ---- Class registry ----

OVExtensionObjectPtr ovextension_classdb_construct_object(OVExtensionConstStringNamePtr p_classname) {
	return ClassDB::instantiate_no_placeholders(ovx_ref<StringName>(p_classname));
}

OVExtensionObjectPtr ovextension_classdb_construct_object2(OVExtensionConstStringNamePtr p_classname) {
	return ClassDB::instantiate_without_postinitialization(ovx_ref<StringName>(p_classname));
}

OVExtensionMethodBindPtr ovextension_classdb_get_method_bind(OVExtensionConstStringNamePtr p_classname, OVExtensionConstStringNamePtr p_methodname, OVExtensionInt p_hash) {
	const StringName classname = ovx_ref<StringName>(p_classname);
	const StringName methodname = ovx_ref<StringName>(p_methodname);
	bool exists = false;
	MethodBind *mb = ClassDB::get_method_with_compatibility(classname, methodname, p_hash, &exists);
	if (!mb && exists) {
		uint32_t current_hash = 0;
		if (OVExtensionSpecialCompatHashes::lookup_current_hash(classname, methodname, uint32_t(p_hash), &current_hash)) {
			mb = ClassDB::get_method_with_compatibility(classname, methodname, current_hash, &exists);
		}
	}
	if (!mb && exists) {
		ERR_PRINT(vformat("Method '%s.%s' has changed and no compatibility fallback has been provided. Please open an issue.", classname, methodname));
		return nullptr;
	}
	ERR_FAIL_NULL_V(mb, nullptr);
	return mb;
}

void *ovextension_classdb_get_class_tag(OVExtensionConstStringNamePtr p_classname) {
	return ClassDB::get_class_tag(ovx_ref<StringName>(p_classname));
}

} // namespace

#define REGISTER_INTERFACE_FUNC(m_name) OVExtension::register_interface_function(#m_name, (OVExtensionInterfaceFunctionPtr) & ovextension_##m_name)

void ovextension_setup_interface() {
	REGISTER_INTERFACE_FUNC(get_orvid_version);
	REGISTER_INTERFACE_FUNC(mem_alloc);
	REGISTER_INTERFACE_FUNC(mem_realloc);
	REGISTER_INTERFACE_FUNC(mem_free);
	REGISTER_INTERFACE_FUNC(print_error);
	REGISTER_INTERFACE_FUNC(print_error_with_message);
	REGISTER_INTERFACE_FUNC(print_warning);
	REGISTER_INTERFACE_FUNC(print_warning_with_message);
	REGISTER_INTERFACE_FUNC(print_script_error);
	REGISTER_INTERFACE_FUNC(print_script_error_with_message);
	REGISTER_INTERFACE_FUNC(get_native_struct_size);

	REGISTER_INTERFACE_FUNC(variant_new_copy);
	REGISTER_INTERFACE_FUNC(variant_new_nil);
	REGISTER_INTERFACE_FUNC(variant_destroy);
	REGISTER_INTERFACE_FUNC(variant_call);
	REGISTER_INTERFACE_FUNC(variant_evaluate);
	REGISTER_INTERFACE_FUNC(variant_hash);
	REGISTER_INTERFACE_FUNC(variant_booleanize);
	REGISTER_INTERFACE_FUNC(variant_duplicate);
	REGISTER_INTERFACE_FUNC(variant_stringify);
	REGISTER_INTERFACE_FUNC(variant_get_type);
	REGISTER_INTERFACE_FUNC(variant_get_type_name);
	REGISTER_INTERFACE_FUNC(variant_call_static);
	REGISTER_INTERFACE_FUNC(variant_set);
	REGISTER_INTERFACE_FUNC(variant_set_named);
	REGISTER_INTERFACE_FUNC(variant_set_keyed);
	REGISTER_INTERFACE_FUNC(variant_set_indexed);
	REGISTER_INTERFACE_FUNC(variant_get);
	REGISTER_INTERFACE_FUNC(variant_get_named);
	REGISTER_INTERFACE_FUNC(variant_get_keyed);
	REGISTER_INTERFACE_FUNC(variant_get_indexed);
	REGISTER_INTERFACE_FUNC(variant_iter_init);
	REGISTER_INTERFACE_FUNC(variant_iter_next);
	REGISTER_INTERFACE_FUNC(variant_iter_get);
	REGISTER_INTERFACE_FUNC(variant_recursive_hash);
	REGISTER_INTERFACE_FUNC(variant_hash_compare);
	REGISTER_INTERFACE_FUNC(variant_has_method);
	REGISTER_INTERFACE_FUNC(variant_has_member);
	REGISTER_INTERFACE_FUNC(variant_has_key);
	REGISTER_INTERFACE_FUNC(variant_get_object_instance_id);
	REGISTER_INTERFACE_FUNC(variant_can_convert);
	REGISTER_INTERFACE_FUNC(variant_can_convert_strict);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_internal_getter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_operator_evaluator);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_builtin_method);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_constructor);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_destructor);
	REGISTER_INTERFACE_FUNC(variant_construct);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_setter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_getter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_indexed_setter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_indexed_getter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_keyed_setter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_keyed_getter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_keyed_checker);
	REGISTER_INTERFACE_FUNC(variant_get_constant_value);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_utility_function);
	REGISTER_INTERFACE_FUNC(get_variant_from_type_constructor);
	REGISTER_INTERFACE_FUNC(get_variant_to_type_constructor);

	REGISTER_INTERFACE_FUNC(string_new_with_latin1_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars_and_len2);
	REGISTER_INTERFACE_FUNC(string_to_latin1_chars);
	REGISTER_INTERFACE_FUNC(string_to_utf8_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf16_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf32_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_wide_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_latin1_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_new_with_utf16_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_new_with_utf16_chars_and_len2);
	REGISTER_INTERFACE_FUNC(string_new_with_utf32_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_new_with_wide_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_to_utf16_chars);
	REGISTER_INTERFACE_FUNC(string_to_utf32_chars);
	REGISTER_INTERFACE_FUNC(string_to_wide_chars);
	REGISTER_INTERFACE_FUNC(string_operator_index);
	REGISTER_INTERFACE_FUNC(string_operator_index_const);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_string);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_char);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_cstr);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_wcstr);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_c32str);
	REGISTER_INTERFACE_FUNC(string_resize);
	REGISTER_INTERFACE_FUNC(string_name_new_with_latin1_chars);
	REGISTER_INTERFACE_FUNC(string_name_new_with_utf8_chars);
	REGISTER_INTERFACE_FUNC(string_name_new_with_utf8_chars_and_len);

	REGISTER_INTERFACE_FUNC(packed_byte_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_byte_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_color_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_color_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_float32_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_float32_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_float64_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_float64_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_int32_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_int32_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_int64_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_int64_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_string_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_string_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_vector2_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_vector2_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_vector3_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_vector3_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_vector4_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_vector4_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(array_operator_index);
	REGISTER_INTERFACE_FUNC(array_operator_index_const);
	REGISTER_INTERFACE_FUNC(array_ref);
	REGISTER_INTERFACE_FUNC(array_set_typed);
	REGISTER_INTERFACE_FUNC(dictionary_operator_index);
	REGISTER_INTERFACE_FUNC(dictionary_operator_index_const);
	REGISTER_INTERFACE_FUNC(dictionary_set_typed);
	REGISTER_INTERFACE_FUNC(xml_parser_open_buffer);
	REGISTER_INTERFACE_FUNC(file_access_store_buffer);
	REGISTER_INTERFACE_FUNC(file_access_get_buffer);
	REGISTER_INTERFACE_FUNC(worker_thread_pool_add_native_group_task);
	REGISTER_INTERFACE_FUNC(worker_thread_pool_add_native_task);
	REGISTER_INTERFACE_FUNC(object_method_bind_call);
	REGISTER_INTERFACE_FUNC(object_method_bind_ptrcall);
	REGISTER_INTERFACE_FUNC(object_destroy);
	REGISTER_INTERFACE_FUNC(global_get_singleton);
	REGISTER_INTERFACE_FUNC(object_set_instance);
	REGISTER_INTERFACE_FUNC(object_get_class_name);
	REGISTER_INTERFACE_FUNC(object_cast_to);
	REGISTER_INTERFACE_FUNC(object_get_instance_from_id);
	REGISTER_INTERFACE_FUNC(object_get_instance_id);
	REGISTER_INTERFACE_FUNC(object_get_instance_binding);
	REGISTER_INTERFACE_FUNC(object_set_instance_binding);
	REGISTER_INTERFACE_FUNC(object_free_instance_binding);
	REGISTER_INTERFACE_FUNC(object_has_script_method);
	REGISTER_INTERFACE_FUNC(object_call_script_method);
	REGISTER_INTERFACE_FUNC(ref_get_object);
	REGISTER_INTERFACE_FUNC(ref_set_object);

	REGISTER_INTERFACE_FUNC(script_instance_create);
	REGISTER_INTERFACE_FUNC(script_instance_create2);
	REGISTER_INTERFACE_FUNC(script_instance_create3);
	REGISTER_INTERFACE_FUNC(placeholder_script_instance_create);
	REGISTER_INTERFACE_FUNC(placeholder_script_instance_update);
	REGISTER_INTERFACE_FUNC(object_get_script_instance);

	REGISTER_INTERFACE_FUNC(callable_custom_create);
	REGISTER_INTERFACE_FUNC(callable_custom_create2);
	REGISTER_INTERFACE_FUNC(callable_custom_get_userdata);

	REGISTER_INTERFACE_FUNC(classdb_construct_object);
	REGISTER_INTERFACE_FUNC(classdb_construct_object2);
	REGISTER_INTERFACE_FUNC(classdb_get_method_bind);
	REGISTER_INTERFACE_FUNC(classdb_get_class_tag);

	REGISTER_INTERFACE_FUNC(editor_add_plugin);
	REGISTER_INTERFACE_FUNC(editor_remove_plugin);
	REGISTER_INTERFACE_FUNC(editor_help_load_xml_from_utf8_chars);
	REGISTER_INTERFACE_FUNC(editor_help_load_xml_from_utf8_chars_and_len);

	REGISTER_INTERFACE_FUNC(image_ptrw);
	REGISTER_INTERFACE_FUNC(image_ptr);
}

OVExtensionInterfaceFunctionPtr ovextension_get_proc_address(const char *p_name) {
	return OVExtension::get_interface_function(StringName(p_name));
}
