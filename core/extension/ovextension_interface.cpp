// The functions a native extension library looks up by name, and the lookup itself. Each one is a thin
// adapter over an engine operation: values travel by address in the engine's own layout, storage marked
// uninitialized is constructed in place and then belongs to the caller.

#include "core/config/engine.h"
#include "core/extension/ovextension.h"
#include "core/extension/ovextension_special_compat_hashes.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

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
	return o->is_class_ptr(p_class_tag) ? o : nullptr;
}

OVExtensionObjectPtr ovextension_object_get_instance_from_id(OVExtensionObjectID p_instance_id) {
	return ObjectDB::get_instance(ObjectID(p_instance_id));
}

OVExtensionObjectID ovextension_object_get_instance_id(OVExtensionConstObjectPtr p_object) {
	return uint64_t(reinterpret_cast<const Object *>(p_object)->get_instance_id());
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
	REGISTER_INTERFACE_FUNC(get_variant_from_type_constructor);
	REGISTER_INTERFACE_FUNC(get_variant_to_type_constructor);

	REGISTER_INTERFACE_FUNC(string_new_with_latin1_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars_and_len2);
	REGISTER_INTERFACE_FUNC(string_to_latin1_chars);
	REGISTER_INTERFACE_FUNC(string_to_utf8_chars);
	REGISTER_INTERFACE_FUNC(string_name_new_with_latin1_chars);
	REGISTER_INTERFACE_FUNC(string_name_new_with_utf8_chars);
	REGISTER_INTERFACE_FUNC(string_name_new_with_utf8_chars_and_len);

	REGISTER_INTERFACE_FUNC(object_method_bind_call);
	REGISTER_INTERFACE_FUNC(object_method_bind_ptrcall);
	REGISTER_INTERFACE_FUNC(object_destroy);
	REGISTER_INTERFACE_FUNC(global_get_singleton);
	REGISTER_INTERFACE_FUNC(object_set_instance);
	REGISTER_INTERFACE_FUNC(object_get_class_name);
	REGISTER_INTERFACE_FUNC(object_cast_to);
	REGISTER_INTERFACE_FUNC(object_get_instance_from_id);
	REGISTER_INTERFACE_FUNC(object_get_instance_id);

	REGISTER_INTERFACE_FUNC(classdb_construct_object);
	REGISTER_INTERFACE_FUNC(classdb_construct_object2);
	REGISTER_INTERFACE_FUNC(classdb_get_method_bind);
	REGISTER_INTERFACE_FUNC(classdb_get_class_tag);
}

OVExtensionInterfaceFunctionPtr ovextension_get_proc_address(const char *p_name) {
	return OVExtension::get_interface_function(StringName(p_name));
}
