#include "modules/ovscript/ovscript_utility_functions.h"

#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/templates/oa_hash_map.h"

/*************************************************************************/
/* Bodies                                                                */
/*************************************************************************/

// Refuses a call with fewer arguments than the body reads, or more than it takes.
static bool ovscript_check_argument_count(int p_arg_count, int p_min, int p_max, Callable::CallError &r_error) {
	if (p_arg_count < p_min) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = p_min;
		return false;
	}
	if (p_arg_count > p_max) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = p_max;
		return false;
	}
	return true;
}

void OVScriptUtilityFunctionsDefinitions::convert(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 2, 2, r_error)) {
		return;
	}
	const Variant::Type type = (Variant::Type)(int32_t)*p_args[1];
	Variant::construct(type, *r_ret, p_args, 1, r_error);
}

void OVScriptUtilityFunctionsDefinitions::type_exists(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 1, 1, r_error)) {
		return;
	}
	*r_ret = ClassDB::class_exists(*p_args[0]);
}

void OVScriptUtilityFunctionsDefinitions::_char(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 1, 1, r_error)) {
		return;
	}
	const char32_t code[2] = { (char32_t)(int32_t)*p_args[0], 0 };
	*r_ret = String(code);
}

void OVScriptUtilityFunctionsDefinitions::Color8(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 3, 4, r_error)) {
		return;
	}
	const int64_t alpha = p_arg_count == 4 ? (int64_t)*p_args[3] : 255;
	*r_ret = Color::from_rgba8(*p_args[0], *p_args[1], *p_args[2], alpha);
}

void OVScriptUtilityFunctionsDefinitions::len(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 1, 1, r_error)) {
		return;
	}
	const Variant &value = *p_args[0];
	switch (value.get_type()) {
		case Variant::STRING:
		case Variant::STRING_NAME:
			*r_ret = String(value).length();
			break;
		case Variant::DICTIONARY:
			*r_ret = value.operator Dictionary().size();
			break;
		case Variant::ARRAY:
			*r_ret = value.operator Array().size();
			break;
		case Variant::PACKED_BYTE_ARRAY:
			*r_ret = value.operator PackedByteArray().size();
			break;
		case Variant::PACKED_INT32_ARRAY:
			*r_ret = value.operator PackedInt32Array().size();
			break;
		case Variant::PACKED_INT64_ARRAY:
			*r_ret = value.operator PackedInt64Array().size();
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			*r_ret = value.operator PackedFloat32Array().size();
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			*r_ret = value.operator PackedFloat64Array().size();
			break;
		case Variant::PACKED_STRING_ARRAY:
			*r_ret = value.operator PackedStringArray().size();
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			*r_ret = value.operator PackedVector2Array().size();
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			*r_ret = value.operator PackedVector3Array().size();
			break;
		case Variant::PACKED_COLOR_ARRAY:
			*r_ret = value.operator PackedColorArray().size();
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			*r_ret = value.operator PackedVector4Array().size();
			break;
		default:
			*r_ret = RTR(vformat("Value of type '%s' can't provide a length.", Variant::get_type_name(value.get_type())));
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
			break;
	}
}

/*************************************************************************/
/* Registry                                                              */
/*************************************************************************/

struct OVScriptUtilityFunctionRecord {
	OVScriptUtilityFunctions::FunctionPtr function = nullptr;
	MethodInfo method_info;
	bool is_constant = false;
};

static OAHashMap<StringName, OVScriptUtilityFunctionRecord> utility_function_table(64);
static List<StringName> utility_function_names;

static void ovscript_register_function(const StringName &p_name, OVScriptUtilityFunctions::FunctionPtr p_function, const MethodInfo &p_method_info, bool p_is_constant) {
	ERR_FAIL_COND(utility_function_table.has(p_name));
	OVScriptUtilityFunctionRecord record;
	record.function = p_function;
	record.method_info = p_method_info;
	record.method_info.name = p_name;
	record.is_constant = p_is_constant;
	utility_function_table.insert(p_name, record);
	utility_function_names.push_back(p_name);
}

static PropertyInfo ovscript_typed(Variant::Type p_type, const String &p_name = String()) {
	return PropertyInfo(p_type, p_name);
}

// An argument or result that may be any value.
static PropertyInfo ovscript_any(const String &p_name = String()) {
	return PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT);
}

static MethodInfo ovscript_function(const PropertyInfo &p_return, std::initializer_list<PropertyInfo> p_arguments, bool p_vararg = false) {
	MethodInfo info;
	info.return_val = p_return;
	for (const PropertyInfo &argument : p_arguments) {
		info.arguments.push_back(argument);
	}
	if (p_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	return info;
}

void OVScriptUtilityFunctions::register_functions() {
	using D = OVScriptUtilityFunctionsDefinitions;
	const PropertyInfo nothing;

	ovscript_register_function("convert", &D::convert, ovscript_function(ovscript_any(), { ovscript_any("what"), PropertyInfo(Variant::INT, "type", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "Variant.Type") }), true);
	ovscript_register_function("type_exists", &D::type_exists, ovscript_function(ovscript_typed(Variant::BOOL), { ovscript_typed(Variant::STRING_NAME, "type") }), true);
	ovscript_register_function("char", &D::_char, ovscript_function(ovscript_typed(Variant::STRING), { ovscript_typed(Variant::INT, "char") }), true);
	// The bodies of the next functions need the script runtime (instances, the call stack, loading);
	// until it provides them their records describe the functions and calls of them are not
	// evaluated ahead of time.
	ovscript_register_function("range", nullptr, ovscript_function(ovscript_typed(Variant::ARRAY), {}, true), false);
	ovscript_register_function("load", nullptr, ovscript_function(PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), { ovscript_typed(Variant::STRING, "path") }), false);
	ovscript_register_function("inst_to_dict", nullptr, ovscript_function(ovscript_typed(Variant::DICTIONARY), { ovscript_typed(Variant::OBJECT, "instance") }), false);
	ovscript_register_function("dict_to_inst", nullptr, ovscript_function(ovscript_typed(Variant::OBJECT), { ovscript_typed(Variant::DICTIONARY, "dictionary") }), false);
	MethodInfo color8 = ovscript_function(ovscript_typed(Variant::COLOR), { ovscript_typed(Variant::INT, "r8"), ovscript_typed(Variant::INT, "g8"), ovscript_typed(Variant::INT, "b8"), ovscript_typed(Variant::INT, "a8") });
	color8.default_arguments.push_back(255);
	ovscript_register_function("Color8", &D::Color8, color8, true);
	ovscript_register_function("print_debug", nullptr, ovscript_function(nothing, {}, true), false);
	ovscript_register_function("print_stack", nullptr, ovscript_function(nothing, {}), false);
	ovscript_register_function("get_stack", nullptr, ovscript_function(ovscript_typed(Variant::ARRAY), {}), false);
	ovscript_register_function("len", &D::len, ovscript_function(ovscript_typed(Variant::INT), { ovscript_any("var") }), true);
	ovscript_register_function("is_instance_of", nullptr, ovscript_function(ovscript_typed(Variant::BOOL), { ovscript_any("value"), ovscript_any("type") }), true);
}

void OVScriptUtilityFunctions::unregister_functions() {
	utility_function_names.clear();
	utility_function_table.clear();
}

OVScriptUtilityFunctions::FunctionPtr OVScriptUtilityFunctions::get_function(const StringName &p_function) {
	const OVScriptUtilityFunctionRecord *info = utility_function_table.lookup_ptr(p_function);
	ERR_FAIL_NULL_V(info, nullptr);
	return info->function;
}

int OVScriptUtilityFunctions::get_function_argument_count(const StringName &p_function) {
	const OVScriptUtilityFunctionRecord *info = utility_function_table.lookup_ptr(p_function);
	ERR_FAIL_NULL_V(info, 0);
	return info->method_info.arguments.size();
}

bool OVScriptUtilityFunctions::is_function_constant(const StringName &p_function) {
	const OVScriptUtilityFunctionRecord *info = utility_function_table.lookup_ptr(p_function);
	ERR_FAIL_NULL_V(info, false);
	return info->is_constant;
}

bool OVScriptUtilityFunctions::function_exists(const StringName &p_function) {
	return utility_function_table.has(p_function);
}

void OVScriptUtilityFunctions::get_function_list(List<StringName> *r_functions) {
	for (const StringName &name : utility_function_names) {
		r_functions->push_back(name);
	}
}

MethodInfo OVScriptUtilityFunctions::get_function_info(const StringName &p_function) {
	const OVScriptUtilityFunctionRecord *info = utility_function_table.lookup_ptr(p_function);
	ERR_FAIL_NULL_V(info, MethodInfo());
	return info->method_info;
}
