#pragma once

// Helpers of the virtual-machine and code-generator tests: function records built through the byte-code
// generator, script classes assembled by hand around them, and a recorder of script error reports with
// their lines.

#include "core/object/class_db.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_byte_codegen.h"
#include "modules/ovscript/register_types.h"

#include <gtest/gtest.h>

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

// Makes the language's classes and object for the tests of one suite.
class OVScriptVMTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		initialize_ovscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
	static void TearDownTestSuite() {
		uninitialize_ovscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

inline std::string text_of(const Variant &p_value) {
	return std::string(p_value.stringify().utf8().get_data());
}

} // namespace ovscript_vm_test
