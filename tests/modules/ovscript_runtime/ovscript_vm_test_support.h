#pragma once

// Helpers of the virtual-machine and code-generator tests: function records built through the byte-code
// generator, script classes assembled by hand around them, and a recorder of script error reports with
// their lines.

#include "core/object/class_db.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_byte_codegen.h"
#include "modules/ovscript/register_types.h"
#include "tests/core/io/io_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class OVScriptTestAccess {
public:
	// A valid class extending p_native, with no members and an empty implicit initializer.
	static Ref<OVScript> make_script(const StringName &p_native = "RefCounted") {
		Ref<OVScript> script;
		script.instantiate();
		script->native.instantiate(p_native);
		OVScriptByteCodeGenerator generator;
		generator.write_start(script.ptr(), "@implicit_new", false, Variant(), OVScriptDataType::builtin(Variant::NIL));
		script->implicit_initializer = generator.write_end();
		script->valid = true;
		return script;
	}
	static void add_function(const Ref<OVScript> &p_script, OVScriptFunction *p_function) {
		p_script->member_functions[p_function->name] = p_function;
	}
	static int add_member(const Ref<OVScript> &p_script, const StringName &p_name, const OVScriptDataType &p_type = OVScriptDataType()) {
		OVScript::MemberInfo info;
		info.index = p_script->member_indices.size();
		info.data_type = p_type;
		info.property_info = PropertyInfo(p_type.has_type ? p_type.builtin_type : Variant::NIL, p_name);
		p_script->member_indices.insert(p_name, info);
		p_script->members.insert(p_name);
		return info.index;
	}
	static void set_base(const Ref<OVScript> &p_script, const Ref<OVScript> &p_base) {
		p_script->base = p_base;
		p_script->base_ptr = p_base.ptr();
		p_script->native = Ref<OVScriptNativeClass>();
		for (const KeyValue<StringName, OVScript::MemberInfo> &member : p_base->member_indices) {
			p_script->member_indices.insert(member.key, member.value);
		}
	}
	static void clear_path(const Ref<OVScript> &p_script) { p_script->path = String(); }
	static Vector<Variant> &members_of(OVScriptInstance *p_instance) { return p_instance->members; }
	static SelfList<OVScriptFunctionState>::List &pending_of(const Ref<OVScript> &p_script) { return p_script->pending_func_states; }
};

namespace ovscript_vm_test {

using Address = OVScriptCodeGenerator::Address;

inline OVScriptDataType typed(Variant::Type p_type) {
	return OVScriptDataType::builtin(p_type);
}

inline OVScriptDataType typed_array(Variant::Type p_element) {
	OVScriptDataType type = OVScriptDataType::builtin(Variant::ARRAY);
	type.container_element_types.push_back(OVScriptDataType::builtin(p_element));
	return type;
}

// A function record built through the generator, destroyed with the builder unless handed to a script.
class FunctionBuilder {
	OVScriptFunction *function = nullptr;
	bool owned = true;

public:
	OVScriptByteCodeGenerator gen;

	explicit FunctionBuilder(const char *p_name = "f", const OVScriptDataType &p_return_type = OVScriptDataType(), OVScript *p_script = nullptr) {
		gen.write_start(p_script, StringName(p_name), false, Variant(), p_return_type);
	}
	Address param(const char *p_name, const OVScriptDataType &p_type = OVScriptDataType(), bool p_optional = false) {
		return Address(Address::FUNCTION_PARAMETER, gen.add_parameter(StringName(p_name), p_optional, p_type), p_type);
	}
	Address local(const char *p_name, const OVScriptDataType &p_type = OVScriptDataType()) {
		return Address(Address::LOCAL_VARIABLE, gen.add_local(StringName(p_name), p_type), p_type);
	}
	Address temp(const OVScriptDataType &p_type = OVScriptDataType()) {
		return Address(Address::TEMPORARY, gen.add_temporary(p_type), p_type);
	}
	Address constant(const Variant &p_value) {
		OVScriptDataType type;
		if (p_value.get_type() != Variant::OBJECT) {
			type = OVScriptDataType::builtin(p_value.get_type());
		}
		return Address(Address::CONSTANT, gen.add_or_get_constant(p_value), type);
	}
	OVScriptFunction *finish() {
		function = gen.write_end();
		return function;
	}
	// Gives the record to its script, which then destroys it.
	OVScriptFunction *release() {
		owned = false;
		return function;
	}
	Variant call(std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr, OVScriptInstance *p_instance = nullptr) {
		std::vector<const Variant *> pointers;
		for (const Variant &argument : p_args) {
			pointers.push_back(&argument);
		}
		Callable::CallError error;
		const Variant result = function->call(p_instance, pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), error);
		if (r_error != nullptr) {
			*r_error = error;
		}
		return result;
	}
	~FunctionBuilder() {
		if (owned && function != nullptr) {
			memdelete(function);
		}
	}
};

// Records the script errors reported while it lives, with their function, file and line.
struct ScriptErrorRecorder {
	struct Report {
		std::string function;
		std::string file;
		int line = 0;
		std::string message;
		ErrorHandlerType type = ERR_HANDLER_ERROR;
	};
	std::vector<Report> reports;
	ErrorHandlerList handler;

	static void _record(void *p_self, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
		std::string text = (p_message != nullptr && p_message[0] != '\0') ? p_message : (p_error != nullptr ? p_error : "");
		static_cast<ScriptErrorRecorder *>(p_self)->reports.push_back({ p_function ? p_function : "", p_file ? p_file : "", p_line, text, p_type });
	}
	ScriptErrorRecorder() {
		handler.errfunc = &_record;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ScriptErrorRecorder() { remove_error_handler(&handler); }
	std::vector<Report> script_errors() const {
		std::vector<Report> found;
		for (const Report &report : reports) {
			if (report.type == ERR_HANDLER_SCRIPT) {
				found.push_back(report);
			}
		}
		return found;
	}
};

// Makes the language's classes and object for the tests of one suite. The engine classes that scripts
// extend are registered (and so exposed to scripts) once per test binary.
class OVScriptVMTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		static bool registered = false;
		if (!registered) {
			registered = true;
			io_test::register_unix_drivers();
			ClassDB::register_class<Object>();
			ClassDB::register_class<RefCounted>();
			ClassDB::register_class<Resource>();
		}
		initialize_ovscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		OVScriptLanguage::get_singleton()->init();
	}
	static void TearDownTestSuite() {
		OVScriptLanguage::get_singleton()->finish();
		uninitialize_ovscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

// A suite whose scripts live in files of a scratch folder made for each test.
class OVScriptFileTest : public OVScriptVMTest {
protected:
	std::string scratch;

	void SetUp() override {
		char templ[] = "/tmp/orvid_ovscript_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
	}
	void TearDown() override {
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
	}
	// Writes a file of the scratch folder and returns its path.
	String write(const char *p_name, const std::string &p_text) {
		io_test::write_bytes(scratch + "/" + p_name, io_test::bytes_of(p_text));
		return String::utf8((scratch + "/" + p_name).c_str());
	}
};

// The names of the instructions of a function record, in code order (the operand words skipped).
inline std::vector<std::string> opcode_names(const OVScriptFunction *p_function) {
	static const char *const names[OVScriptFunction::OPCODE_MAX] = {
		"OPERATOR",
		"OPERATOR_VALIDATED",
		"TYPE_TEST_BUILTIN",
		"TYPE_TEST_ARRAY",
		"TYPE_TEST_DICTIONARY",
		"TYPE_TEST_NATIVE",
		"TYPE_TEST_SCRIPT",
		"SET_KEYED",
		"SET_KEYED_VALIDATED",
		"SET_INDEXED_VALIDATED",
		"GET_KEYED",
		"GET_KEYED_VALIDATED",
		"GET_INDEXED_VALIDATED",
		"SET_NAMED",
		"SET_NAMED_VALIDATED",
		"GET_NAMED",
		"GET_NAMED_VALIDATED",
		"SET_MEMBER",
		"GET_MEMBER",
		"SET_STATIC_VARIABLE",
		"GET_STATIC_VARIABLE",
		"ASSIGN",
		"ASSIGN_NULL",
		"ASSIGN_TRUE",
		"ASSIGN_FALSE",
		"ASSIGN_TYPED_BUILTIN",
		"ASSIGN_TYPED_ARRAY",
		"ASSIGN_TYPED_DICTIONARY",
		"ASSIGN_TYPED_NATIVE",
		"ASSIGN_TYPED_SCRIPT",
		"CAST_TO_BUILTIN",
		"CAST_TO_NATIVE",
		"CAST_TO_SCRIPT",
		"CONSTRUCT",
		"CONSTRUCT_VALIDATED",
		"CONSTRUCT_ARRAY",
		"CONSTRUCT_TYPED_ARRAY",
		"CONSTRUCT_DICTIONARY",
		"CONSTRUCT_TYPED_DICTIONARY",
		"CALL",
		"CALL_RETURN",
		"CALL_ASYNC",
		"CALL_UTILITY",
		"CALL_UTILITY_VALIDATED",
		"CALL_OVSCRIPT_UTILITY",
		"CALL_BUILTIN_TYPE_VALIDATED",
		"CALL_SUPER",
		"CALL_METHOD_BIND",
		"CALL_METHOD_BIND_RETURN",
		"CALL_BUILTIN_STATIC",
		"CALL_NATIVE_STATIC",
		"CALL_NATIVE_STATIC_VALIDATED_RETURN",
		"CALL_NATIVE_STATIC_VALIDATED_NO_RETURN",
		"CALL_METHOD_BIND_VALIDATED_RETURN",
		"CALL_METHOD_BIND_VALIDATED_NO_RETURN",
		"AWAIT",
		"AWAIT_RESUME",
		"CREATE_LAMBDA",
		"CREATE_SELF_LAMBDA",
		"JUMP",
		"JUMP_IF",
		"JUMP_IF_NOT",
		"JUMP_TO_DEF_ARGUMENT",
		"JUMP_IF_SHARED",
		"RETURN",
		"RETURN_TYPED_BUILTIN",
		"RETURN_TYPED_ARRAY",
		"RETURN_TYPED_DICTIONARY",
		"RETURN_TYPED_NATIVE",
		"RETURN_TYPED_SCRIPT",
		"ITERATE_BEGIN",
		"ITERATE_BEGIN_INT",
		"ITERATE_BEGIN_FLOAT",
		"ITERATE_BEGIN_VECTOR2",
		"ITERATE_BEGIN_VECTOR2I",
		"ITERATE_BEGIN_VECTOR3",
		"ITERATE_BEGIN_VECTOR3I",
		"ITERATE_BEGIN_STRING",
		"ITERATE_BEGIN_DICTIONARY",
		"ITERATE_BEGIN_ARRAY",
		"ITERATE_BEGIN_PACKED_BYTE_ARRAY",
		"ITERATE_BEGIN_PACKED_INT32_ARRAY",
		"ITERATE_BEGIN_PACKED_INT64_ARRAY",
		"ITERATE_BEGIN_PACKED_FLOAT32_ARRAY",
		"ITERATE_BEGIN_PACKED_FLOAT64_ARRAY",
		"ITERATE_BEGIN_PACKED_STRING_ARRAY",
		"ITERATE_BEGIN_PACKED_VECTOR2_ARRAY",
		"ITERATE_BEGIN_PACKED_VECTOR3_ARRAY",
		"ITERATE_BEGIN_PACKED_COLOR_ARRAY",
		"ITERATE_BEGIN_PACKED_VECTOR4_ARRAY",
		"ITERATE_BEGIN_OBJECT",
		"ITERATE",
		"ITERATE_INT",
		"ITERATE_FLOAT",
		"ITERATE_VECTOR2",
		"ITERATE_VECTOR2I",
		"ITERATE_VECTOR3",
		"ITERATE_VECTOR3I",
		"ITERATE_STRING",
		"ITERATE_DICTIONARY",
		"ITERATE_ARRAY",
		"ITERATE_PACKED_BYTE_ARRAY",
		"ITERATE_PACKED_INT32_ARRAY",
		"ITERATE_PACKED_INT64_ARRAY",
		"ITERATE_PACKED_FLOAT32_ARRAY",
		"ITERATE_PACKED_FLOAT64_ARRAY",
		"ITERATE_PACKED_STRING_ARRAY",
		"ITERATE_PACKED_VECTOR2_ARRAY",
		"ITERATE_PACKED_VECTOR3_ARRAY",
		"ITERATE_PACKED_COLOR_ARRAY",
		"ITERATE_PACKED_VECTOR4_ARRAY",
		"ITERATE_OBJECT",
		"STORE_GLOBAL",
		"STORE_NAMED_GLOBAL",
		"TYPE_ADJUST_BOOL",
		"TYPE_ADJUST_INT",
		"TYPE_ADJUST_FLOAT",
		"TYPE_ADJUST_STRING",
		"TYPE_ADJUST_VECTOR2",
		"TYPE_ADJUST_VECTOR2I",
		"TYPE_ADJUST_RECT2",
		"TYPE_ADJUST_RECT2I",
		"TYPE_ADJUST_VECTOR3",
		"TYPE_ADJUST_VECTOR3I",
		"TYPE_ADJUST_TRANSFORM2D",
		"TYPE_ADJUST_VECTOR4",
		"TYPE_ADJUST_VECTOR4I",
		"TYPE_ADJUST_PLANE",
		"TYPE_ADJUST_QUATERNION",
		"TYPE_ADJUST_AABB",
		"TYPE_ADJUST_BASIS",
		"TYPE_ADJUST_TRANSFORM3D",
		"TYPE_ADJUST_PROJECTION",
		"TYPE_ADJUST_COLOR",
		"TYPE_ADJUST_STRING_NAME",
		"TYPE_ADJUST_NODE_PATH",
		"TYPE_ADJUST_RID",
		"TYPE_ADJUST_OBJECT",
		"TYPE_ADJUST_CALLABLE",
		"TYPE_ADJUST_SIGNAL",
		"TYPE_ADJUST_DICTIONARY",
		"TYPE_ADJUST_ARRAY",
		"TYPE_ADJUST_PACKED_BYTE_ARRAY",
		"TYPE_ADJUST_PACKED_INT32_ARRAY",
		"TYPE_ADJUST_PACKED_INT64_ARRAY",
		"TYPE_ADJUST_PACKED_FLOAT32_ARRAY",
		"TYPE_ADJUST_PACKED_FLOAT64_ARRAY",
		"TYPE_ADJUST_PACKED_STRING_ARRAY",
		"TYPE_ADJUST_PACKED_VECTOR2_ARRAY",
		"TYPE_ADJUST_PACKED_VECTOR3_ARRAY",
		"TYPE_ADJUST_PACKED_COLOR_ARRAY",
		"TYPE_ADJUST_PACKED_VECTOR4_ARRAY",
		"ASSERT",
		"BREAKPOINT",
		"LINE",
		"END"
	};
	std::vector<std::string> result;
	const int *code = p_function->code.ptr();
	int ip = 0;
	while (ip < p_function->code.size()) {
		const int opcode = code[ip];
		result.push_back(names[opcode]);
		int length = 0;
		switch (opcode) {
			case OVScriptFunction::OPCODE_OPERATOR:
			case OVScriptFunction::OPCODE_TYPE_TEST_DICTIONARY:
			case OVScriptFunction::OPCODE_ASSIGN_TYPED_DICTIONARY:
				length = 9;
				break;
			case OVScriptFunction::OPCODE_OPERATOR_VALIDATED:
			case OVScriptFunction::OPCODE_SET_KEYED_VALIDATED:
			case OVScriptFunction::OPCODE_SET_INDEXED_VALIDATED:
			case OVScriptFunction::OPCODE_GET_KEYED_VALIDATED:
			case OVScriptFunction::OPCODE_GET_INDEXED_VALIDATED:
			case OVScriptFunction::OPCODE_RETURN_TYPED_ARRAY:
				length = 5;
				break;
			case OVScriptFunction::OPCODE_TYPE_TEST_ARRAY:
			case OVScriptFunction::OPCODE_ASSIGN_TYPED_ARRAY:
				length = 6;
				break;
			case OVScriptFunction::OPCODE_SET_MEMBER:
			case OVScriptFunction::OPCODE_GET_MEMBER:
			case OVScriptFunction::OPCODE_ASSIGN:
			case OVScriptFunction::OPCODE_JUMP_IF:
			case OVScriptFunction::OPCODE_JUMP_IF_NOT:
			case OVScriptFunction::OPCODE_JUMP_IF_SHARED:
			case OVScriptFunction::OPCODE_RETURN_TYPED_BUILTIN:
			case OVScriptFunction::OPCODE_RETURN_TYPED_NATIVE:
			case OVScriptFunction::OPCODE_RETURN_TYPED_SCRIPT:
			case OVScriptFunction::OPCODE_STORE_GLOBAL:
			case OVScriptFunction::OPCODE_STORE_NAMED_GLOBAL:
			case OVScriptFunction::OPCODE_ASSERT:
				length = 3;
				break;
			case OVScriptFunction::OPCODE_RETURN_TYPED_DICTIONARY:
				length = 8;
				break;
			case OVScriptFunction::OPCODE_ASSIGN_NULL:
			case OVScriptFunction::OPCODE_ASSIGN_TRUE:
			case OVScriptFunction::OPCODE_ASSIGN_FALSE:
			case OVScriptFunction::OPCODE_AWAIT:
			case OVScriptFunction::OPCODE_AWAIT_RESUME:
			case OVScriptFunction::OPCODE_JUMP:
			case OVScriptFunction::OPCODE_RETURN:
			case OVScriptFunction::OPCODE_LINE:
				length = 2;
				break;
			case OVScriptFunction::OPCODE_JUMP_TO_DEF_ARGUMENT:
			case OVScriptFunction::OPCODE_BREAKPOINT:
			case OVScriptFunction::OPCODE_END:
				length = 1;
				break;
			case OVScriptFunction::OPCODE_CONSTRUCT:
			case OVScriptFunction::OPCODE_CONSTRUCT_VALIDATED:
				length = code[ip + 1] + 4;
				break;
			case OVScriptFunction::OPCODE_CONSTRUCT_ARRAY:
			case OVScriptFunction::OPCODE_CONSTRUCT_DICTIONARY:
				length = code[ip + 1] + 3;
				break;
			case OVScriptFunction::OPCODE_CONSTRUCT_TYPED_ARRAY:
				length = code[ip + 1] + 5;
				break;
			case OVScriptFunction::OPCODE_CONSTRUCT_TYPED_DICTIONARY:
				length = code[ip + 1] + 7;
				break;
			case OVScriptFunction::OPCODE_CALL:
			case OVScriptFunction::OPCODE_CALL_RETURN:
			case OVScriptFunction::OPCODE_CALL_ASYNC:
			case OVScriptFunction::OPCODE_CALL_BUILTIN_STATIC:
				length = code[ip + 1] + 5;
				break;
			default:
				if (opcode >= OVScriptFunction::OPCODE_CALL && opcode <= OVScriptFunction::OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN) {
					length = code[ip + 1] + 4;
				} else if (opcode == OVScriptFunction::OPCODE_CREATE_LAMBDA || opcode == OVScriptFunction::OPCODE_CREATE_SELF_LAMBDA) {
					length = code[ip + 1] + 4;
				} else if (opcode >= OVScriptFunction::OPCODE_ITERATE_BEGIN && opcode <= OVScriptFunction::OPCODE_ITERATE_OBJECT) {
					length = 5;
				} else if (opcode >= OVScriptFunction::OPCODE_TYPE_ADJUST_BOOL && opcode <= OVScriptFunction::OPCODE_TYPE_ADJUST_PACKED_VECTOR4_ARRAY) {
					length = 2;
				} else {
					length = 4;
				}
		}
		ip += length;
	}
	return result;
}

// A script compiled from source text; its reload error in r_error.
inline Ref<OVScript> compile_script(const char *p_source, Error *r_error = nullptr, const char *p_path = nullptr) {
	Ref<OVScript> script;
	script.instantiate();
	if (p_path != nullptr) {
		script->set_path(p_path);
	}
	script->set_source_code(String::utf8(p_source));
	const Error error = script->reload();
	if (r_error != nullptr) {
		*r_error = error;
	}
	return script;
}

// An instance of a compiled script on a new object of its engine class.
inline Variant instantiate(const Ref<OVScript> &p_script) {
	Callable::CallError error;
	return p_script->_new(nullptr, 0, error);
}

// Calls a method of an object value with the given arguments.
inline Variant call(const Variant &p_object, const char *p_method, std::initializer_list<Variant> p_args = {}, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> pointers;
	for (const Variant &argument : p_args) {
		pointers.push_back(&argument);
	}
	Callable::CallError error;
	Object *object = p_object.get_validated_object();
	EXPECT_NE(object, nullptr);
	const Variant result = object != nullptr ? object->callp(StringName(p_method), pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), error) : Variant();
	if (r_error != nullptr) {
		*r_error = error;
	}
	return result;
}

inline std::string text_of(const Variant &p_value) {
	return std::string(p_value.stringify().utf8().get_data());
}

} // namespace ovscript_vm_test
