#include "modules/ovscript/ovscript_utility_functions.h"

#include "core/io/resource_loader.h"
#include "core/math/color.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "modules/ovscript/ovscript.h"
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

// The element count of range(from, to, step), computed in 64 bits; -1 when it does not fit an Array.
static int64_t ovscript_range_count(int64_t p_from, int64_t p_to, int64_t p_step) {
	if (p_step > 0 ? p_from >= p_to : p_from <= p_to) {
		return 0;
	}
	// The distance is taken in unsigned arithmetic, where it cannot overflow.
	const uint64_t distance = p_step > 0 ? uint64_t(p_to) - uint64_t(p_from) : uint64_t(p_from) - uint64_t(p_to);
	const uint64_t step = p_step > 0 ? uint64_t(p_step) : uint64_t(0) - uint64_t(p_step);
	const uint64_t count = (distance - 1) / step + 1;
	if (count > uint64_t(INT32_MAX)) {
		return -1;
	}
	return int64_t(count);
}

void OVScriptUtilityFunctionsDefinitions::range(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 1, 3, r_error)) {
		return;
	}
	int64_t from = 0;
	int64_t to = 0;
	int64_t step = 1;
	if (p_arg_count == 1) {
		to = *p_args[0];
	} else {
		from = *p_args[0];
		to = *p_args[1];
		if (p_arg_count == 3) {
			step = *p_args[2];
			if (step == 0) {
				*r_ret = RTR("Step argument is zero!");
				r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
				r_error.argument = 2;
				r_error.expected = Variant::INT;
				return;
			}
		}
	}
	const int64_t count = ovscript_range_count(from, to, step);
	Array array;
	if (count < 0 || array.resize(int(count)) != OK) {
		*r_ret = RTR("Cannot resize array.");
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return;
	}
	for (int64_t i = 0; i < count; i++) {
		array[int(i)] = int64_t(uint64_t(from) + uint64_t(i) * uint64_t(step));
	}
	*r_ret = array;
}

void OVScriptUtilityFunctionsDefinitions::load(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 1, 1, r_error)) {
		return;
	}
	*r_ret = ResourceLoader::load(*p_args[0], "", ResourceFormatLoader::CACHE_MODE_REUSE);
}

static void ovscript_fail_argument(Variant *r_ret, Callable::CallError &r_error, const String &p_message, int p_argument, Variant::Type p_expected) {
	*r_ret = RTR(p_message);
	r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

void OVScriptUtilityFunctionsDefinitions::inst_to_dict(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 1, 1, r_error)) {
		return;
	}
	// A freed object is taken like a null one: there is no instance to write.
	Object *object = p_args[0]->get_validated_object();
	if (p_args[0]->get_type() != Variant::OBJECT || object == nullptr) {
		*r_ret = Variant();
		return;
	}
	ScriptInstance *instance = object->get_script_instance();
	OVScript *script = instance != nullptr ? Object::cast_to<OVScript>(instance->get_script().ptr()) : nullptr;
	if (instance == nullptr || script == nullptr) {
		ovscript_fail_argument(r_ret, r_error, "Not a script with an instance.", 0, Variant::OBJECT);
		return;
	}
	const OVScriptInstance *ovscript_instance = static_cast<const OVScriptInstance *>(instance);
	const String path = script->get_script_path();
	Vector<StringName> chain;
	for (const OVScript *current = script; current->get_outer() != nullptr; current = current->get_outer()) {
		chain.push_back(current->get_local_name());
	}
	chain.reverse();
	if (!path.is_resource_file()) {
		ovscript_fail_argument(r_ret, r_error, "Not based on a resource file.", 0, Variant::OBJECT);
		return;
	}
	Dictionary dictionary;
	dictionary["@subpath"] = NodePath(chain, Vector<StringName>(), false);
	dictionary["@path"] = path;
	const Vector<Variant> &members = ovscript_instance->get_members();
	for (const KeyValue<StringName, OVScript::MemberInfo> &member : script->get_member_indices()) {
		if (!dictionary.has(member.key) && member.value.index < members.size()) {
			dictionary[member.key] = members[member.value.index];
		}
	}
	*r_ret = dictionary;
}

void OVScriptUtilityFunctionsDefinitions::dict_to_inst(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 1, 1, r_error)) {
		return;
	}
	const Dictionary dictionary = *p_args[0];
	if (!dictionary.has("@path")) {
		ovscript_fail_argument(r_ret, r_error, "Invalid instance dictionary format (missing @path).", 0, Variant::DICTIONARY);
		return;
	}
	const Ref<Resource> loaded = ResourceLoader::load(dictionary["@path"], "", ResourceFormatLoader::CACHE_MODE_REUSE);
	Ref<Script> as_script = loaded;
	if (as_script.is_null()) {
		ovscript_fail_argument(r_ret, r_error, "Invalid instance dictionary format (can't load script at @path).", 0, Variant::DICTIONARY);
		return;
	}
	OVScript *script = Object::cast_to<OVScript>(as_script.ptr());
	if (script == nullptr) {
		ovscript_fail_argument(r_ret, r_error, "Invalid instance dictionary format (invalid script at @path).", 0, Variant::DICTIONARY);
		return;
	}
	const NodePath subpath = dictionary.has("@subpath") ? NodePath(dictionary["@subpath"]) : NodePath();
	for (int i = 0; i < subpath.get_name_count(); i++) {
		HashMap<StringName, Ref<OVScript>>::ConstIterator inner = script->get_subclasses().find(subpath.get_name(i));
		if (!inner) {
			ovscript_fail_argument(r_ret, r_error, "Invalid instance dictionary (invalid subclasses).", 0, Variant::DICTIONARY);
			return;
		}
		script = inner->value.ptr();
	}
	*r_ret = script->_new(nullptr, -1, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		*r_ret = RTR("Cannot instantiate OVScript class.");
		return;
	}
	Object *object = r_ret->get_validated_object();
	ScriptInstance *instance = object != nullptr ? object->get_script_instance() : nullptr;
	if (instance == nullptr) {
		return;
	}
	// Members go through the instance, which converts or refuses a value that does not fit a typed
	// member, so a typed slot never holds another type.
	for (const KeyValue<StringName, OVScript::MemberInfo> &member : script->get_member_indices()) {
		if (dictionary.has(member.key) && !instance->set(member.key, dictionary[member.key])) {
			ERR_PRINT(vformat("Instance dictionary value of member '%s' does not fit its type; the member keeps its initial value.", member.key));
		}
	}
}

void OVScriptUtilityFunctionsDefinitions::print_debug(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	String text;
	for (int i = 0; i < p_arg_count; i++) {
		text += p_args[i]->operator String();
	}
	if (Thread::get_caller_id() == Thread::MAIN_ID) {
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		if (language != nullptr && language->debug_get_stack_level_count() > 0) {
			text += "\n   At: " + language->debug_get_stack_level_source(0) + ":" + itos(language->debug_get_stack_level_line(0)) + ":" + language->debug_get_stack_level_function(0) + "()";
		}
	} else {
		text += "\n   At: Cannot retrieve debug info outside the main thread. Thread ID: " + itos(int64_t(Thread::get_caller_id()));
	}
	print_line(text);
	*r_ret = Variant();
}

void OVScriptUtilityFunctionsDefinitions::print_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 0, 0, r_error)) {
		return;
	}
	if (Thread::get_caller_id() != Thread::MAIN_ID) {
		print_line("Cannot retrieve debug info outside the main thread. Thread ID: " + itos(int64_t(Thread::get_caller_id())));
		return;
	}
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	for (int i = 0; language != nullptr && i < language->debug_get_stack_level_count(); i++) {
		print_line("Frame " + itos(i) + " - " + language->debug_get_stack_level_source(i) + ":" + itos(language->debug_get_stack_level_line(i)) + " in function '" + language->debug_get_stack_level_function(i) + "'");
	}
	*r_ret = Variant();
}

void OVScriptUtilityFunctionsDefinitions::get_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 0, 0, r_error)) {
		return;
	}
	Array stack;
	stack.set_typed(Variant::DICTIONARY, StringName(), Variant());
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (Thread::get_caller_id() == Thread::MAIN_ID) {
		for (int i = 0; language != nullptr && i < language->debug_get_stack_level_count(); i++) {
			Dictionary frame;
			frame["source"] = language->debug_get_stack_level_source(i);
			frame["function"] = language->debug_get_stack_level_function(i);
			frame["line"] = language->debug_get_stack_level_line(i);
			stack.push_back(frame);
		}
	}
	*r_ret = stack;
}

void OVScriptUtilityFunctionsDefinitions::is_instance_of(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	if (!ovscript_check_argument_count(p_arg_count, 2, 2, r_error)) {
		return;
	}
	const Variant &value = *p_args[0];
	const Variant &type = *p_args[1];
	if (type.get_type() == Variant::INT) {
		*r_ret = int64_t(value.get_type()) == int64_t(type);
		return;
	}
	bool type_freed = false;
	Object *type_object = type.get_validated_object_with_check(type_freed);
	if (type_freed) {
		ovscript_fail_argument(r_ret, r_error, "Type argument is a previously freed instance.", 1, Variant::NIL);
		return;
	}
	if (type_object == nullptr) {
		ovscript_fail_argument(r_ret, r_error, "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.", 1, Variant::NIL);
		return;
	}
	bool value_freed = false;
	Object *value_object = value.get_validated_object_with_check(value_freed);
	if (value_freed) {
		ovscript_fail_argument(r_ret, r_error, "Value argument is a previously freed instance.", 0, Variant::NIL);
		return;
	}
	if (value_object == nullptr) {
		*r_ret = false;
		return;
	}
	const OVScriptNativeClass *native_class = Object::cast_to<OVScriptNativeClass>(type_object);
	if (native_class != nullptr) {
		*r_ret = ClassDB::is_parent_class(value_object->get_class_name(), native_class->get_name());
		return;
	}
	const Script *script = Object::cast_to<Script>(type_object);
	if (script != nullptr) {
		ScriptInstance *instance = value_object->get_script_instance();
		bool found = false;
		Ref<Script> current = instance != nullptr ? instance->get_script() : Ref<Script>();
		for (int steps = 0; current.is_valid() && steps < Script::SCRIPT_INHERITANCE_MAX_DEPTH; steps++) {
			if (current.ptr() == script) {
				found = true;
				break;
			}
			current = current->get_base_script();
		}
		*r_ret = found;
		return;
	}
	ovscript_fail_argument(r_ret, r_error, "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.", 1, Variant::NIL);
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
	ovscript_register_function("range", &D::range, ovscript_function(ovscript_typed(Variant::ARRAY), {}, true), false);
	ovscript_register_function("load", &D::load, ovscript_function(PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), { ovscript_typed(Variant::STRING, "path") }), false);
	ovscript_register_function("inst_to_dict", &D::inst_to_dict, ovscript_function(ovscript_typed(Variant::DICTIONARY), { ovscript_typed(Variant::OBJECT, "instance") }), false);
	ovscript_register_function("dict_to_inst", &D::dict_to_inst, ovscript_function(ovscript_typed(Variant::OBJECT), { ovscript_typed(Variant::DICTIONARY, "dictionary") }), false);
	MethodInfo color8 = ovscript_function(ovscript_typed(Variant::COLOR), { ovscript_typed(Variant::INT, "r8"), ovscript_typed(Variant::INT, "g8"), ovscript_typed(Variant::INT, "b8"), ovscript_typed(Variant::INT, "a8") });
	color8.default_arguments.push_back(255);
	ovscript_register_function("Color8", &D::Color8, color8, true);
	ovscript_register_function("print_debug", &D::print_debug, ovscript_function(nothing, {}, true), false);
	ovscript_register_function("print_stack", &D::print_stack, ovscript_function(nothing, {}), false);
	ovscript_register_function("get_stack", &D::get_stack, ovscript_function(ovscript_typed(Variant::ARRAY), {}), false);
	ovscript_register_function("len", &D::len, ovscript_function(ovscript_typed(Variant::INT), { ovscript_any("var") }), true);
	ovscript_register_function("is_instance_of", &D::is_instance_of, ovscript_function(ovscript_typed(Variant::BOOL), { ovscript_any("value"), ovscript_any("type") }), true);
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
