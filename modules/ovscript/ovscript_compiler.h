#pragma once

// The compiler: turns the analyzed tree of one script file into `OVScript` resources, one per class,
// with their member tables and one compiled `OVScriptFunction` per function.
//
// `compile` runs three passes over the class tree: `make_scripts` gives every class node its script
// object, `_prepare_compilation` fills the member tables (base classes first) and `_compile_class`
// compiles every function through one byte-code generator each. It relies on the analyzer's results
// throughout: node types, folded constants and what every identifier was resolved to. Errors are
// recorded, not thrown: the first error wins, with the line and column of its node.
//
// Files: class preparation, functions and hot-reload replacement here (ovscript_compiler.cpp),
// expressions and assignments (ovscript_compiler_expressions.cpp), statements and match patterns
// (ovscript_compiler_statements.cpp).

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_byte_codegen.h"
#include "modules/ovscript/ovscript_parser.h"

class OVScriptCompiler {
	using Address = OVScriptCodeGenerator::Address;

	const OVScriptParser *parser = nullptr;
	HashSet<OVScript *> parsed_classes;
	HashSet<OVScript *> parsing_classes;
	OVScript *main_script = nullptr;

	struct FunctionLambdaInfo {
		OVScriptFunction *function = nullptr;
		OVScriptFunction *parent = nullptr;
		OVScript *script = nullptr;
		StringName name;
		int line = 0;
		int index = 0;
		int depth = 0;
		int capture_count = 0;
		bool use_self = false;
		int arg_count = 0;
		int default_arg_count = 0;
		Vector<FunctionLambdaInfo> sublambdas;
	};

	struct ScriptLambdaInfo {
		Vector<FunctionLambdaInfo> implicit_initializer_info;
		Vector<FunctionLambdaInfo> implicit_ready_info;
		Vector<FunctionLambdaInfo> static_initializer_info;
		HashMap<StringName, Vector<FunctionLambdaInfo>> member_function_infos;
		// The inner classes by name, in the order of the script's table.
		Vector<StringName> subclass_names;
		Vector<ScriptLambdaInfo> subclass_info;
	};

	struct CodeGen {
		OVScript *script = nullptr;
		const OVScriptParser::ClassNode *class_node = nullptr;
		const OVScriptParser::FunctionNode *function_node = nullptr;
		StringName function_name;
		OVScriptCodeGenerator *generator = nullptr;
		HashMap<StringName, Address> parameters;
		HashMap<StringName, Address> locals;
		List<HashMap<StringName, Address>> locals_stack;
		bool is_static = false;

		Address add_local(const StringName &p_name, const OVScriptDataType &p_type) {
			const uint32_t slot = generator->add_local(p_name, p_type);
			locals[p_name] = Address(Address::LOCAL_VARIABLE, slot, p_type);
			return locals[p_name];
		}
		Address add_local_constant(const StringName &p_name, const Variant &p_value) {
			const uint32_t index = generator->add_local_constant(p_name, p_value);
			locals[p_name] = Address(Address::CONSTANT, index);
			return locals[p_name];
		}
		Address add_temporary(const OVScriptDataType &p_type = OVScriptDataType()) {
			const uint32_t index = generator->add_temporary(p_type);
			return Address(Address::TEMPORARY, index, p_type);
		}
		Address add_constant(const Variant &p_constant);
		void start_block() {
			locals_stack.push_back(locals);
			generator->start_block();
		}
		void end_block() {
			locals = locals_stack.back()->get();
			locals_stack.erase(locals_stack.back());
			generator->end_block();
		}
	};

	bool _is_class_member_property(CodeGen &codegen, const StringName &p_name);
	bool _is_class_member_property(OVScript *owner, const StringName &p_name);
	bool _is_local_or_parameter(CodeGen &codegen, const StringName &p_name);

	void _set_error(const String &p_error, const OVScriptParser::Node *p_node);

	OVScriptDataType _ovtype_from_datatype(const OVScriptParser::DataType &p_datatype, OVScript *p_owner, bool p_handle_metatype = true);

	OVScriptCodeGenerator::Address _parse_expression(CodeGen &codegen, Error &r_error, const OVScriptParser::ExpressionNode *p_expression, bool p_root = false, bool p_initializer = false);
	OVScriptCodeGenerator::Address _parse_assignment(CodeGen &codegen, Error &r_error, const OVScriptParser::AssignmentNode *p_assignment);
	OVScriptCodeGenerator::Address _parse_call(CodeGen &codegen, Error &r_error, const OVScriptParser::CallNode *p_call, bool p_root);
	OVScriptCodeGenerator::Address _parse_identifier(CodeGen &codegen, Error &r_error, const OVScriptParser::IdentifierNode *p_identifier, bool p_initializer);
	OVScriptCodeGenerator::Address _parse_match_pattern(CodeGen &codegen, Error &r_error, const OVScriptParser::PatternNode *p_pattern, const Address &p_value_addr, const Address &p_type_addr, const Address &p_previous_test, bool p_is_first, bool p_is_nested);
	List<OVScriptCodeGenerator::Address> _add_block_locals(CodeGen &codegen, const OVScriptParser::SuiteNode *p_block);
	void _clear_block_locals(CodeGen &codegen, const List<Address> &p_locals);
	Error _parse_block(CodeGen &codegen, const OVScriptParser::SuiteNode *p_block, bool p_add_locals = true, bool p_clear_locals = true);
	Error _parse_statement(CodeGen &codegen, const OVScriptParser::Node *p_statement);
	OVScriptFunction *_parse_function(Error &r_error, OVScript *p_script, const OVScriptParser::ClassNode *p_class, const OVScriptParser::FunctionNode *p_func, bool p_for_ready = false, bool p_for_lambda = false);
	OVScriptFunction *_make_static_initializer(Error &r_error, OVScript *p_script, const OVScriptParser::ClassNode *p_class);
	Error _prepare_compilation(OVScript *p_script, const OVScriptParser::ClassNode *p_class, bool p_keep_state);
	Error _compile_class(OVScript *p_script, const OVScriptParser::ClassNode *p_class, bool p_keep_state);

	FunctionLambdaInfo _get_function_replacement_info(OVScriptFunction *p_func, int p_index = -1, int p_depth = 0, OVScriptFunction *p_parent_func = nullptr);
	Vector<FunctionLambdaInfo> _get_function_lambda_replacement_info(OVScriptFunction *p_func, int p_depth = 0, OVScriptFunction *p_parent_func = nullptr);
	ScriptLambdaInfo _get_script_lambda_replacement_info(OVScript *p_script);
	bool _do_function_infos_match(const FunctionLambdaInfo &p_old_info, const FunctionLambdaInfo *p_new_info);
	void _get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const FunctionLambdaInfo &p_old_info, const FunctionLambdaInfo *p_new_info);
	void _get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const Vector<FunctionLambdaInfo> &p_old_infos, const Vector<FunctionLambdaInfo> *p_new_infos);
	void _get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const ScriptLambdaInfo &p_old_info, const ScriptLambdaInfo *p_new_info);

	// Whether an engine method may be called through its validated form with these arguments.
	static bool can_use_validated_call(const MethodBind *p_method, const Vector<Address> &p_arguments);
	// Whether a block contains a return statement (lambdas written in it excepted).
	static bool _contains_return(const OVScriptParser::Node *p_node);

	int error_line = -1;
	int error_column = -1;
	String error;
	const OVScriptParser::ExpressionNode *awaited_node = nullptr;
	bool has_static_data = false;

public:
	static void make_scripts(OVScript *p_script, const OVScriptParser::ClassNode *p_class, bool p_keep_state);
	Error compile(const OVScriptParser *p_parser, OVScript *p_script, bool p_keep_state);

	String get_error() const { return error; }
	int get_error_line() const { return error_line; }
	int get_error_column() const { return error_column; }

	OVScriptCompiler() {}
};
