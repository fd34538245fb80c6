// The general utility functions: weak references, type queries and conversions, printing and reports,
// text and binary encodings of values, instance ids and resource ids.

#include "core/variant/variant_utility_functions.h"

#include "core/io/marshalls.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/rid_owner.h"
#include "core/variant/variant_parser.h"

Variant VariantUtilityFunctions::weakref(const Variant &obj, Callable::CallError &r_error) {
	if (obj.get_type() == Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref = memnew(WeakRef);
		if (obj.is_ref_counted()) {
			Ref<RefCounted> target = obj;
			if (target.is_valid()) {
				wref->set_ref(target);
			}
		} else if (Object *target = obj.get_validated_object()) {
			wref->set_obj(target);
		}
		return wref;
	}
	if (obj.get_type() == Variant::NIL) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref = memnew(WeakRef);
		return wref;
	}
	r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
	r_error.argument = 0;
	r_error.expected = Variant::OBJECT;
	return Variant();
}

Variant VariantUtilityFunctions::type_convert(const Variant &variant, Variant::Type type) {
	if (uint32_t(type) == uint32_t(Variant::VARIANT_MAX)) {
		ERR_FAIL_V_MSG(variant, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
	}
	if (uint32_t(type) > uint32_t(Variant::VARIANT_MAX)) {
		return variant;
	}
	switch (type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return variant.operator bool();
		case Variant::INT:
			return variant.operator long long();
		case Variant::FLOAT:
			return variant.operator double();
		case Variant::STRING:
			return variant.operator String();
		case Variant::VECTOR2:
			return variant.operator Vector2();
		case Variant::VECTOR2I:
			return variant.operator Vector2i();
		case Variant::RECT2:
			return variant.operator Rect2();
		case Variant::RECT2I:
			return variant.operator Rect2i();
		case Variant::VECTOR3:
			return variant.operator Vector3();
		case Variant::VECTOR3I:
			return variant.operator Vector3i();
		case Variant::TRANSFORM2D:
			return variant.operator Transform2D();
		case Variant::VECTOR4:
			return variant.operator Vector4();
		case Variant::VECTOR4I:
			return variant.operator Vector4i();
		case Variant::PLANE:
			return variant.operator Plane();
		case Variant::QUATERNION:
			return variant.operator Quaternion();
		case Variant::AABB:
			return variant.operator ::AABB();
		case Variant::BASIS:
			return variant.operator Basis();
		case Variant::TRANSFORM3D:
			return variant.operator Transform3D();
		case Variant::PROJECTION:
			return variant.operator Projection();
		case Variant::COLOR:
			return variant.operator Color();
		case Variant::STRING_NAME:
			return variant.operator StringName();
		case Variant::NODE_PATH:
			return variant.operator NodePath();
		case Variant::RID:
			return variant.operator ::RID();
		case Variant::OBJECT:
			return Variant(variant.operator Object *());
		case Variant::CALLABLE:
			return variant.operator Callable();
		case Variant::SIGNAL:
			return variant.operator Signal();
		case Variant::DICTIONARY:
			return variant.operator Dictionary();
		case Variant::ARRAY:
			return variant.operator Array();
		case Variant::PACKED_BYTE_ARRAY:
			return variant.operator PackedByteArray();
		case Variant::PACKED_INT32_ARRAY:
			return variant.operator PackedInt32Array();
		case Variant::PACKED_INT64_ARRAY:
			return variant.operator PackedInt64Array();
		case Variant::PACKED_FLOAT32_ARRAY:
			return variant.operator PackedFloat32Array();
		case Variant::PACKED_FLOAT64_ARRAY:
			return variant.operator PackedFloat64Array();
		case Variant::PACKED_STRING_ARRAY:
			return variant.operator PackedStringArray();
		case Variant::PACKED_VECTOR2_ARRAY:
			return variant.operator PackedVector2Array();
		case Variant::PACKED_VECTOR3_ARRAY:
			return variant.operator PackedVector3Array();
		case Variant::PACKED_COLOR_ARRAY:
			return variant.operator PackedColorArray();
		case Variant::PACKED_VECTOR4_ARRAY:
			return variant.operator PackedVector4Array();
		default:
			return variant;
	}
}

String VariantUtilityFunctions::error_string(Error error) {
	return error_name(int(error));
}

String VariantUtilityFunctions::type_string(Variant::Type p_type) {
	ERR_FAIL_INDEX_V_MSG((int)p_type, (int)Variant::VARIANT_MAX, "<invalid type>", "Invalid type argument to type_string(), use the TYPE_* constants.");
	return Variant::get_type_name(p_type);
}

/* Printing. */

// The texts of the arguments joined, with p_separator between each two.
static String utility_join(const Variant **p_args, int p_argcount, const char *p_separator) {
	String text;
	for (int i = 0; i < p_argcount; i++) {
		if (i > 0 && p_separator) {
			text += p_separator;
		}
		text += p_args[i]->operator String();
	}
	return text;
}

String VariantUtilityFunctions::str(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return String();
	}
	r_error.error = Callable::CallError::CALL_OK;
	return utility_join(p_args, p_argcount, nullptr);
}

void VariantUtilityFunctions::print(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(utility_join(p_args, p_argcount, nullptr));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line_rich(utility_join(p_args, p_argcount, nullptr));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_error(utility_join(p_args, p_argcount, nullptr));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(utility_join(p_args, p_argcount, "\t"));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(utility_join(p_args, p_argcount, " "));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	// Straight to the OS: no line feed, no print handlers, whatever the line-printing switch says.
	if (OS *os = OS::get_singleton()) {
		os->print("%s", utility_join(p_args, p_argcount, nullptr).utf8().get_data());
	}
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::_print_verbose(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const OS *os = OS::get_singleton();
	if (os && os->is_stdout_verbose()) {
		print_line(utility_join(p_args, p_argcount, nullptr));
	}
	r_error.error = Callable::CallError::CALL_OK;
}

// Reports of push_error and push_warning name these lines, whatever the layout of this file: tools that
// show script reports recognise them by function and line.
static constexpr int UTILITY_PUSH_ERROR_LINE = 1098;
static constexpr int UTILITY_PUSH_WARNING_LINE = 1118;

static void utility_push(const Variant **p_args, int p_argcount, Callable::CallError &r_error, const char *p_function, int p_line, ErrorHandlerType p_type) {
	_err_print_error(p_function, __FILE__, p_line, utility_join(p_args, p_argcount, nullptr), false, p_type);
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	utility_push(p_args, p_argcount, r_error, "push_error", UTILITY_PUSH_ERROR_LINE, ERR_HANDLER_ERROR);
}

void VariantUtilityFunctions::push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	utility_push(p_args, p_argcount, r_error, "push_warning", UTILITY_PUSH_WARNING_LINE, ERR_HANDLER_WARNING);
}

/* Encodings. */

String VariantUtilityFunctions::var_to_str(const Variant &variable) {
	String text;
	VariantWriter::write_to_string(variable, text);
	return text;
}

Variant VariantUtilityFunctions::str_to_var(const String &string) {
	// Text from scripts or players creates no objects and loads no resources.
	VariantParser::StreamString stream;
	stream.text = string;
	String errs;
	int line = 0;
	Variant ret;
	VariantParser::parse(&stream, ret, errs, line, nullptr, false);
	return ret;
}

// The value's binary encoding in two passes: measure, then write into exactly that many bytes.
static PackedByteArray utility_encode(const Variant &p_variable, bool p_full_objects) {
	int len = 0;
	if (encode_variant(p_variable, nullptr, len, p_full_objects) != OK) {
		return PackedByteArray();
	}
	PackedByteArray bytes;
	bytes.resize(len);
	int written = 0;
	if (encode_variant(p_variable, bytes.ptrw(), written, p_full_objects) != OK || written != len) {
		return PackedByteArray();
	}
	return bytes;
}

static Variant utility_decode(const PackedByteArray &p_bytes, bool p_allow_objects) {
	Variant ret;
	if (decode_variant(ret, p_bytes.ptr(), int(MIN(p_bytes.size(), int64_t(INT32_MAX))), nullptr, p_allow_objects) != OK) {
		return Variant();
	}
	return ret;
}

PackedByteArray VariantUtilityFunctions::var_to_bytes(const Variant &variable) {
	return utility_encode(variable, false);
}

Variant VariantUtilityFunctions::bytes_to_var(const PackedByteArray &bytes) {
	return utility_decode(bytes, false);
}

PackedByteArray VariantUtilityFunctions::var_to_bytes_with_objects(const Variant &variable) {
	return utility_encode(variable, true);
}

Variant VariantUtilityFunctions::bytes_to_var_with_objects(const PackedByteArray &bytes) {
	return utility_decode(bytes, true);
}

/* Ids. */

Object *VariantUtilityFunctions::instance_from_id(int64_t instance_id) {
	return ObjectDB::get_instance(ObjectID(uint64_t(instance_id)));
}

bool VariantUtilityFunctions::is_instance_id_valid(int64_t id) {
	return ObjectDB::get_instance(ObjectID(uint64_t(id))) != nullptr;
}

int64_t VariantUtilityFunctions::rid_allocate_id() {
	return int64_t(RID_AllocBase::_gen_id());
}
