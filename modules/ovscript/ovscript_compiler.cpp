// The compiler's context and types, the compilation of whole functions and static initializers, the
// preparation and compilation of classes, and the redirection of live lambdas after a recompilation.

#include "modules/ovscript/ovscript_compiler.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "modules/ovscript/ovscript_cache.h"

using Parser = OVScriptParser;

namespace {

const StringName &static_initializer_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "@static_initializer");
}

const StringName &implicit_new_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "@implicit_new");
}

const StringName &implicit_ready_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "@implicit_ready");
}

const StringName &anonymous_lambda_name() {
	static StaticNameCache name;
	return ovscript_static_name(name, "<anonymous lambda>");
}

OVScriptDataType void_type() {
	return OVScriptDataType::builtin(Variant::NIL);
}

} // namespace

/* Context and types. */

OVScriptCodeGenerator::Address OVScriptCompiler::CodeGen::add_constant(const Variant &p_constant) {
	OVScriptDataType type;
	type.has_type = true;
	type.kind = OVScriptDataType::KIND_BUILTIN;
	type.builtin_type = p_constant.get_type();
	if (type.builtin_type == Variant::OBJECT) {
		Object *object = p_constant;
		if (object == nullptr || p_constant.get_validated_object() == nullptr) {
			type.builtin_type = Variant::NIL;
		} else {
			type.kind = OVScriptDataType::KIND_NATIVE;
			type.native_type = object->get_class_name();
			Ref<Script> script = object->get_script();
			if (script.is_valid()) {
				type.script_type = script.ptr();
				type.kind = Object::cast_to<OVScript>(script.ptr()) != nullptr ? OVScriptDataType::KIND_OVSCRIPT : OVScriptDataType::KIND_SCRIPT;
			}
		}
	}
	return Address(Address::CONSTANT, generator->add_or_get_constant(p_constant), type);
}

bool OVScriptCompiler::_is_local_or_parameter(CodeGen &codegen, const StringName &p_name) {
	return codegen.parameters.has(p_name) || codegen.locals.has(p_name);
}

bool OVScriptCompiler::_is_class_member_property(CodeGen &codegen, const StringName &p_name) {
	if (codegen.function_node != nullptr && codegen.function_node->is_static) {
		return false;
	}
	if (_is_local_or_parameter(codegen, p_name)) {
		return false;
	}
	return _is_class_member_property(codegen.script, p_name);
}

bool OVScriptCompiler::_is_class_member_property(OVScript *owner, const StringName &p_name) {
	OVScriptNativeClass *native_class = nullptr;
	for (OVScript *current = owner; current != nullptr; current = current->base_ptr) {
		if (current->native.is_valid()) {
			native_class = current->native.ptr();
		}
	}
	ERR_FAIL_NULL_V(native_class, false);
	return ClassDB::has_property(native_class->get_name(), p_name);
}

void OVScriptCompiler::_set_error(const String &p_error, const Parser::Node *p_node) {
	if (!error.is_empty()) {
		return;
	}
	error = p_error;
	if (p_node != nullptr) {
		error_line = p_node->start_line;
		error_column = p_node->leftmost_column;
	} else {
		error_line = 0;
		error_column = 0;
	}
}

OVScriptDataType OVScriptCompiler::_ovtype_from_datatype(const Parser::DataType &p_datatype, OVScript *p_owner, bool p_handle_metatype) {
	if (!p_datatype.is_set() || !p_datatype.is_hard_type() || p_datatype.is_coroutine) {
		return OVScriptDataType();
	}
	OVScriptDataType result;
	result.has_type = true;
	const bool metatype = p_handle_metatype && p_datatype.is_meta_type;
	switch (p_datatype.kind) {
		case Parser::DataType::BUILTIN: {
			result.kind = OVScriptDataType::KIND_BUILTIN;
			result.builtin_type = p_datatype.builtin_type;
		} break;
		case Parser::DataType::ENUM: {
			result.kind = OVScriptDataType::KIND_BUILTIN;
			result.builtin_type = metatype ? Variant::DICTIONARY : p_datatype.builtin_type;
		} break;
		case Parser::DataType::NATIVE: {
			result.kind = OVScriptDataType::KIND_NATIVE;
			if (metatype) {
				result.builtin_type = Variant::OBJECT;
				result.native_type = "Object";
			} else {
				result.builtin_type = p_datatype.builtin_type;
				result.native_type = p_datatype.native_type;
			}
		} break;
		case Parser::DataType::SCRIPT: {
			if (metatype) {
				result.kind = OVScriptDataType::KIND_NATIVE;
				result.builtin_type = Variant::OBJECT;
				result.native_type = p_datatype.script_type.is_valid() ? StringName(p_datatype.script_type->get_class()) : StringName("Script");
			} else {
				result.kind = OVScriptDataType::KIND_SCRIPT;
				result.builtin_type = p_datatype.builtin_type;
				result.script_type_ref = p_datatype.script_type;
				result.script_type = result.script_type_ref.ptr();
				result.native_type = p_datatype.native_type;
			}
		} break;
		case Parser::DataType::CLASS: {
			if (metatype) {
				result.kind = OVScriptDataType::KIND_NATIVE;
				result.builtin_type = Variant::OBJECT;
				result.native_type = "OVScript";
				break;
			}
			result.kind = OVScriptDataType::KIND_OVSCRIPT;
			result.builtin_type = p_datatype.builtin_type;
			result.native_type = p_datatype.native_type;

			const bool is_local = parser != nullptr && p_datatype.class_type != nullptr && parser->has_class(p_datatype.class_type);
			const String fqcn = p_datatype.class_type != nullptr ? p_datatype.class_type->fqcn : String();
			OVScript *found = nullptr;
			if (is_local) {
				found = main_script != nullptr ? main_script->find_class(fqcn) : nullptr;
			} else {
				Error load_error = OK;
				Ref<Script> shallow = OVScriptCache::get_shallow_script(p_datatype.script_path, load_error, p_owner != nullptr ? p_owner->path : String());
				if (load_error != OK) {
					_set_error(vformat("Could not find script \"%s\": %s", p_datatype.script_path, String(error_names[load_error])), nullptr);
					return OVScriptDataType();
				}
				OVScript *shallow_script = Object::cast_to<OVScript>(shallow.ptr());
				if (shallow_script != nullptr) {
					found = shallow_script->find_class(fqcn);
				}
			}
			if (found == nullptr) {
				_set_error(vformat(R"(Could not find class "%s" in "%s".)", fqcn, p_datatype.script_path), nullptr);
				return OVScriptDataType();
			}
			result.script_type = found;
			if (!is_local) {
				result.script_type_ref = Ref<OVScript>(found);
			}
		} break;
		case Parser::DataType::VARIANT:
		case Parser::DataType::RESOLVING:
		case Parser::DataType::UNRESOLVED: {
			result.kind = OVScriptDataType::KIND_UNSET;
			result.has_type = false;
		} break;
	}

	for (int i = 0; i < p_datatype.container_element_types.size(); i++) {
		result.container_element_types.resize(i + 1);
		result.container_element_types.write[i] = _ovtype_from_datatype(p_datatype.container_element_types[i], p_owner, false);
	}
	return result;
}

/* Functions. */

bool OVScriptCompiler::_contains_return(const Parser::Node *p_node) {
	if (p_node == nullptr) {
		return false;
	}
	switch (p_node->type) {
		case Parser::Node::RETURN:
			return true;
		case Parser::Node::SUITE: {
			for (const Parser::Node *statement : static_cast<const Parser::SuiteNode *>(p_node)->statements) {
				if (_contains_return(statement)) {
					return true;
				}
			}
			return false;
		}
		case Parser::Node::IF: {
			const Parser::IfNode *node = static_cast<const Parser::IfNode *>(p_node);
			return _contains_return(node->true_block) || _contains_return(node->false_block);
		}
		case Parser::Node::WHILE:
			return _contains_return(static_cast<const Parser::WhileNode *>(p_node)->loop);
		case Parser::Node::FOR:
			return _contains_return(static_cast<const Parser::ForNode *>(p_node)->loop);
		case Parser::Node::MATCH: {
			for (const Parser::MatchBranchNode *branch : static_cast<const Parser::MatchNode *>(p_node)->branches) {
				if (_contains_return(branch->block)) {
					return true;
				}
			}
			return false;
		}
		default:
			return false;
	}
}

OVScriptFunction *OVScriptCompiler::_parse_function(Error &r_error, OVScript *p_script, const Parser::ClassNode *p_class, const Parser::FunctionNode *p_func, bool p_for_ready, bool p_for_lambda) {
	r_error = OK;
	CodeGen codegen;
	OVScriptByteCodeGenerator generator;
	codegen.generator = &generator;
	codegen.class_node = p_class;
	codegen.script = p_script;
	codegen.function_node = p_func;

	StringName function_name;
	bool is_static = false;
	Variant rpc_config;
	OVScriptDataType return_type = void_type();

	if (p_func != nullptr) {
		if (p_func->identifier != nullptr) {
			function_name = p_func->identifier->name;
		} else {
			function_name = anonymous_lambda_name();
		}
		is_static = p_func->is_static;
		rpc_config = p_func->rpc_config;
		return_type = _ovtype_from_datatype(p_func->get_datatype(), p_script);
	} else {
		function_name = p_for_ready ? implicit_ready_name() : implicit_new_name();
	}

	MethodInfo method_info;
	method_info.name = function_name;
	method_info.flags = METHOD_FLAG_NORMAL;
	if (is_static) {
		method_info.flags |= METHOD_FLAG_STATIC;
	}
	codegen.function_name = function_name;
	codegen.is_static = is_static;

	generator.write_start(p_script, function_name, is_static, rpc_config, return_type);

	int optional_parameters = 0;
	if (p_func != nullptr) {
		generator.note_source_line(p_func->start_line);
		for (const Parser::ParameterNode *parameter : p_func->parameters) {
			const OVScriptDataType parameter_type = _ovtype_from_datatype(parameter->get_datatype(), p_script);
			const uint32_t slot = generator.add_parameter(parameter->identifier->name, parameter->initializer != nullptr, parameter_type);
			codegen.parameters[parameter->identifier->name] = Address(Address::FUNCTION_PARAMETER, slot, parameter_type);
			method_info.arguments.push_back(parameter->get_datatype().to_property_info(parameter->identifier->name));
			if (parameter->initializer != nullptr) {
				optional_parameters++;
			}
		}
		for (const Variant &value : p_func->default_arg_values) {
			method_info.default_arguments.push_back(value);
		}
	}

	const bool is_implicit_initializer = p_func == nullptr && !p_for_ready && !p_for_lambda;
	const bool is_initializer = p_func != nullptr && !p_for_lambda && function_name == OVScriptLanguage::get_singleton()->strings_init;
	const bool is_implicit_ready = p_func == nullptr && p_for_ready;

	if (is_implicit_initializer) {
		// Typed members get the default of their type before any initializer runs, so an initializer
		// that reads a member declared further down sees a value of the member's type.
		for (int i = 0; i < p_class->members.size(); i++) {
			const Parser::ClassNode::Member &member = p_class->members[i];
			if (member.type != Parser::ClassNode::Member::VARIABLE || member.variable->is_static) {
				continue;
			}
			const OVScriptDataType field_type = _ovtype_from_datatype(member.variable->get_datatype(), p_script);
			if (!field_type.has_type) {
				continue;
			}
			generator.write_newline(member.variable->start_line);
			const Address destination(Address::MEMBER, p_script->member_indices[member.variable->identifier->name].index, field_type);
			if (field_type.builtin_type == Variant::ARRAY && field_type.kind == OVScriptDataType::KIND_BUILTIN && field_type.has_container_element_types()) {
				generator.write_construct_typed_array(destination, field_type.get_container_element_type(0), Vector<Address>());
			} else if (field_type.builtin_type == Variant::DICTIONARY && field_type.kind == OVScriptDataType::KIND_BUILTIN && field_type.has_container_element_types()) {
				generator.write_construct_typed_dictionary(destination, field_type.element_type_or_any(0), field_type.element_type_or_any(1), Vector<Address>());
			} else if (field_type.kind == OVScriptDataType::KIND_BUILTIN) {
				generator.write_construct(destination, field_type.builtin_type, Vector<Address>());
			}
		}
	}

	if (!p_for_lambda && (is_implicit_initializer || is_implicit_ready)) {
		for (int i = 0; i < p_class->members.size(); i++) {
			const Parser::ClassNode::Member &member = p_class->members[i];
			if (member.type != Parser::ClassNode::Member::VARIABLE || member.variable->is_static) {
				continue;
			}
			const Parser::VariableNode *field = member.variable;
			if (field->initializer == nullptr || field->onready != is_implicit_ready) {
				continue;
			}
			generator.write_newline(field->initializer->start_line);
			const Address source = _parse_expression(codegen, r_error, field->initializer, false, true);
			if (r_error != OK) {
				return nullptr;
			}
			const OVScriptDataType field_type = _ovtype_from_datatype(field->get_datatype(), p_script);
			const Address destination(Address::MEMBER, p_script->member_indices[field->identifier->name].index, field_type);
			if (field->use_conversion_assign) {
				generator.write_assign_with_conversion(destination, source);
			} else {
				generator.write_assign(destination, source);
			}
			if (source.mode == Address::TEMPORARY) {
				generator.pop_temporary();
			}
		}
	}

	if (p_func != nullptr && optional_parameters > 0) {
		generator.start_parameters();
		for (int i = p_func->parameters.size() - optional_parameters; i < p_func->parameters.size(); i++) {
			const Parser::ParameterNode *parameter = p_func->parameters[i];
			generator.note_source_line(parameter->start_line);
			const Address source = _parse_expression(codegen, r_error, parameter->initializer);
			if (r_error != OK) {
				return nullptr;
			}
			const Address destination = codegen.parameters[parameter->identifier->name];
			generator.write_assign_default_parameter(destination, source, parameter->use_conversion_assign);
			if (source.mode == Address::TEMPORARY) {
				generator.pop_temporary();
			}
		}
		generator.end_parameters();
	}

	if (p_func != nullptr) {
		r_error = _parse_block(codegen, p_func->body, true, false);
		if (r_error != OK) {
			return nullptr;
		}
	}

	generator.set_initial_line(p_func != nullptr ? p_func->start_line : 0);
	OVScriptFunction *function = generator.write_end();

	if (is_initializer) {
		p_script->initializer = function;
	}
	if (is_implicit_initializer) {
		p_script->implicit_initializer = function;
	}
	if (is_implicit_ready) {
		p_script->implicit_ready = function;
	}

	if (p_func != nullptr) {
		if (_contains_return(p_func->body)) {
			function->return_type = _ovtype_from_datatype(p_func->get_datatype(), p_script);
			method_info.return_val = p_func->get_datatype().to_property_info(String());
		} else {
			function->return_type = void_type();
		}
	}
	function->method_info = method_info;

	if (!is_implicit_initializer && !is_implicit_ready && !p_for_lambda) {
		p_script->member_functions[function_name] = function;
		OVScriptFunction::_function_tables_changed();
	}
	return function;
}

OVScriptFunction *OVScriptCompiler::_make_static_initializer(Error &r_error, OVScript *p_script, const Parser::ClassNode *p_class) {
	r_error = OK;
	CodeGen codegen;
	OVScriptByteCodeGenerator generator;
	codegen.generator = &generator;
	codegen.class_node = p_class;
	codegen.script = p_script;
	codegen.function_name = static_initializer_name();
	codegen.is_static = true;

	generator.write_start(p_script, static_initializer_name(), true, Variant(), void_type());
	const Address class_address(Address::CLASS);

	for (int i = 0; i < p_class->members.size(); i++) {
		const Parser::ClassNode::Member &member = p_class->members[i];
		if (member.type != Parser::ClassNode::Member::VARIABLE || !member.variable->is_static) {
			continue;
		}
		const OVScriptDataType field_type = _ovtype_from_datatype(member.variable->get_datatype(), p_script);
		if (!field_type.has_type || field_type.kind != OVScriptDataType::KIND_BUILTIN) {
			continue;
		}
		generator.write_newline(member.variable->start_line);
		const Address temporary = codegen.add_temporary(field_type);
		if (field_type.builtin_type == Variant::DICTIONARY && field_type.has_container_element_types()) {
			generator.write_construct_typed_dictionary(temporary, field_type.element_type_or_any(0), field_type.element_type_or_any(1), Vector<Address>());
		} else if (field_type.builtin_type == Variant::ARRAY && field_type.has_container_element_types()) {
			generator.write_construct_typed_array(temporary, field_type.get_container_element_type(0), Vector<Address>());
		} else {
			generator.write_construct(temporary, field_type.builtin_type, Vector<Address>());
		}
		generator.write_set_static_variable(temporary, class_address, p_script->static_variables_indices[member.variable->identifier->name].index);
		generator.pop_temporary();
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		const Parser::ClassNode::Member &member = p_class->members[i];
		if (member.type != Parser::ClassNode::Member::VARIABLE || !member.variable->is_static || member.variable->initializer == nullptr) {
			continue;
		}
		const Parser::VariableNode *field = member.variable;
		generator.write_newline(field->initializer->start_line);
		const Address source = _parse_expression(codegen, r_error, field->initializer, false, true);
		if (r_error != OK) {
			return nullptr;
		}
		const OVScriptDataType field_type = _ovtype_from_datatype(field->get_datatype(), p_script);
		const Address temporary = codegen.add_temporary(field_type);
		if (field->use_conversion_assign) {
			generator.write_assign_with_conversion(temporary, source);
		} else {
			generator.write_assign(temporary, source);
		}
		// The source was taken before the temporary: the temporary goes first.
		generator.write_set_static_variable(temporary, class_address, p_script->static_variables_indices[field->identifier->name].index);
		generator.pop_temporary();
		if (source.mode == Address::TEMPORARY) {
			generator.pop_temporary();
		}
	}

	if (p_script->has_method(OVScriptLanguage::get_singleton()->strings_static_init)) {
		generator.write_newline(p_class->start_line);
		generator.write_call(Address(), class_address, OVScriptLanguage::get_singleton()->strings_static_init, Vector<Address>());
	}

	generator.set_initial_line(p_class->start_line);
	return generator.write_end();
}

/* Classes. */

void OVScriptCompiler::make_scripts(OVScript *p_script, const Parser::ClassNode *p_class, bool p_keep_state) {
	p_script->fully_qualified_name = p_class->fqcn;
	p_script->local_name = p_class->identifier != nullptr ? p_class->identifier->name : StringName();
	p_script->global_name = (p_class->identifier != nullptr && p_class->outer == nullptr) ? p_class->identifier->name : StringName();
	p_script->simplified_icon_path = p_class->simplified_icon_path;

	HashMap<StringName, Ref<OVScript>> old_subclasses;
	if (p_keep_state) {
		old_subclasses = p_script->subclasses;
	}
	p_script->subclasses.clear();

	for (int i = 0; i < p_class->members.size(); i++) {
		const Parser::ClassNode::Member &member = p_class->members[i];
		if (member.type != Parser::ClassNode::Member::CLASS) {
			continue;
		}
		const Parser::ClassNode *inner_class = member.m_class;
		const StringName name = inner_class->identifier->name;
		Ref<OVScript> subclass;
		if (old_subclasses.has(name)) {
			subclass = old_subclasses[name];
		} else {
			subclass = OVScriptLanguage::get_singleton()->get_orphan_subclass(inner_class->fqcn);
		}
		if (subclass.is_null()) {
			subclass.instantiate();
		}
		subclass->outer = p_script;
		subclass->path = p_script->path;
		p_script->subclasses.insert(name, subclass);
		make_scripts(subclass.ptr(), inner_class, p_keep_state);
	}
}

Error OVScriptCompiler::_prepare_compilation(OVScript *p_script, const Parser::ClassNode *p_class, bool p_keep_state) {
	if (parsed_classes.has(p_script)) {
		return OK;
	}
	if (parsing_classes.has(p_script)) {
		const String class_name = p_class->identifier != nullptr ? String(p_class->identifier->name) : p_class->fqcn;
		_set_error(vformat(R"(Cyclic class reference for "%s".)", class_name), p_class);
		return ERR_PARSE_ERROR;
	}
	parsing_classes.insert(p_script);

	// The old tables go; suspended calls of the old function records end first, since those records
	// are about to be deleted.
	p_script->clearing = true;
	p_script->_cancel_pending_func_states();
	p_script->native = Ref<OVScriptNativeClass>();
	p_script->base = Ref<OVScript>();
	p_script->base_ptr = nullptr;
	OVScriptFunction::_function_tables_changed();
	p_script->members.clear();
	{
		HashMap<StringName, Variant> old_constants = p_script->constants;
		p_script->constants.clear();
		old_constants.clear();
	}
	{
		HashMap<StringName, OVScriptFunction *> old_functions = p_script->member_functions;
		p_script->member_functions.clear();
		for (KeyValue<StringName, OVScriptFunction *> &function : old_functions) {
			memdelete(function.value);
		}
	}
	p_script->static_variables.clear();
	if (p_script->implicit_initializer != nullptr) {
		memdelete(p_script->implicit_initializer);
	}
	if (p_script->implicit_ready != nullptr) {
		memdelete(p_script->implicit_ready);
	}
	if (p_script->static_initializer != nullptr) {
		memdelete(p_script->static_initializer);
	}
	p_script->member_indices.clear();
	p_script->static_variables_indices.clear();
	p_script->signals.clear();
	p_script->rpc_config.clear();
	p_script->lambda_info.clear();
	p_script->initializer = nullptr;
	p_script->implicit_initializer = nullptr;
	p_script->implicit_ready = nullptr;
	p_script->static_initializer = nullptr;
	p_script->clearing = false;

	p_script->tool = parser->is_tool();

	if (!p_script->local_name.is_empty() && ClassDB::class_exists(p_script->local_name) && ClassDB::is_class_exposed(p_script->local_name)) {
		_set_error(vformat(R"(The class "%s" shadows a native class)", p_script->local_name), p_class);
		return ERR_ALREADY_EXISTS;
	}

	const OVScriptDataType base_type = _ovtype_from_datatype(p_class->base_type, p_script, false);
	if (base_type.native_type == StringName()) {
		_set_error(vformat(R"(Parser bug (please report): Empty native type in base class "%s")", p_script->path), p_class);
		return ERR_BUG;
	}

	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	{
		HashMap<StringName, int>::ConstIterator global = language->get_global_map().find(base_type.native_type);
		if (global) {
			p_script->native = Ref<OVScriptNativeClass>(Object::cast_to<OVScriptNativeClass>(language->get_global_array()[global->value].get_validated_object()));
		}
		if (p_script->native.is_null()) {
			_set_error("Compiler bug (please report): script native type is null.", nullptr);
			return ERR_BUG;
		}
	}

	switch (base_type.kind) {
		case OVScriptDataType::KIND_NATIVE:
			break;
		case OVScriptDataType::KIND_OVSCRIPT: {
			Ref<OVScript> base(static_cast<OVScript *>(base_type.script_type));
			if (base.is_null()) {
				_set_error("Compiler bug (please report): base script type is null.", nullptr);
				return ERR_BUG;
			}
			if (main_script->has_class(base.ptr())) {
				const Error error = _prepare_compilation(base.ptr(), p_class->base_type.class_type, p_keep_state);
				if (error != OK) {
					return error;
				}
			} else if (!base->is_valid()) {
				Error load_error = OK;
				const String base_path = base->path;
				const String base_fqcn = base->fully_qualified_name;
				Ref<Script> base_root = OVScriptCache::get_shallow_script(base_path, load_error, p_script->path);
				if (load_error != OK) {
					_set_error(vformat(R"(Could not parse base class "%s" from "%s": %s)", base_fqcn, p_script->path, String(error_names[load_error])), nullptr);
					return load_error;
				}
				OVScript *base_root_script = Object::cast_to<OVScript>(base_root.ptr());
				if (base_root_script != nullptr) {
					base = Ref<OVScript>(base_root_script->find_class(base_fqcn));
				}
				if (base.is_null()) {
					_set_error(vformat(R"(Could not find class "%s" in "%s".)", base_fqcn, base_path), nullptr);
					return ERR_COMPILATION_FAILED;
				}
				const Error error = _prepare_compilation(base.ptr(), p_class->base_type.class_type, p_keep_state);
				if (error != OK) {
					_set_error(vformat(R"(Could not populate class members of base class "%s" in "%s".)", base_fqcn, base->path), nullptr);
					return error;
				}
			}
			p_script->base = base;
			p_script->base_ptr = base.ptr();
			OVScriptFunction::_function_tables_changed();
			p_script->member_indices = base->member_indices;
		} break;
		default: {
			_set_error("Parser bug (please report): invalid inheritance.", nullptr);
			return ERR_BUG;
		}
	}

	if (base_type.kind == OVScriptDataType::KIND_OVSCRIPT && p_script->base.is_valid()) {
		p_script->rpc_config = p_script->base->rpc_config.duplicate();
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		const Parser::ClassNode::Member &member = p_class->members[i];
		switch (member.type) {
			case Parser::ClassNode::Member::VARIABLE: {
				const Parser::VariableNode *variable = member.variable;
				const StringName name = variable->identifier->name;
				OVScript::MemberInfo info;
				switch (variable->property) {
					case Parser::VariableNode::PROP_NONE:
						break;
					case Parser::VariableNode::PROP_INLINE:
						if (variable->setter != nullptr) {
							info.setter = "@" + String(name) + "_setter";
						}
						if (variable->getter != nullptr) {
							info.getter = "@" + String(name) + "_getter";
						}
						break;
					case Parser::VariableNode::PROP_SETGET:
						if (variable->setter_pointer != nullptr) {
							info.setter = variable->setter_pointer->name;
						}
						if (variable->getter_pointer != nullptr) {
							info.getter = variable->getter_pointer->name;
						}
						break;
				}
				info.data_type = _ovtype_from_datatype(variable->get_datatype(), p_script);

				PropertyInfo property_info = variable->get_datatype().to_property_info(name);
				PropertyInfo export_info = variable->export_info;
				if (variable->exported) {
					if (!info.data_type.has_type) {
						property_info.type = export_info.type;
						property_info.class_name = export_info.class_name;
					}
					property_info.hint = export_info.hint;
					property_info.hint_string = export_info.hint_string;
					property_info.usage = export_info.usage;
				}
				property_info.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
				info.property_info = property_info;

				if (variable->is_static) {
					info.index = p_script->static_variables_indices.size();
					p_script->static_variables_indices[name] = info;
				} else {
					info.index = p_script->member_indices.size();
					p_script->member_indices[name] = info;
					p_script->members.insert(name);
				}
			} break;
			case Parser::ClassNode::Member::CONSTANT: {
				const Parser::ConstantNode *constant = member.constant;
				p_script->constants.insert(constant->identifier->name, constant->initializer->reduced_value);
			} break;
			case Parser::ClassNode::Member::ENUM_VALUE: {
				p_script->constants.insert(member.enum_value.identifier->name, member.enum_value.value);
			} break;
			case Parser::ClassNode::Member::SIGNAL: {
				const Parser::SignalNode *signal = member.signal;
				p_script->signals[signal->identifier->name] = signal->method_info;
			} break;
			case Parser::ClassNode::Member::ENUM: {
				const Parser::EnumNode *enum_node = member.m_enum;
				p_script->constants.insert(enum_node->identifier->name, enum_node->dictionary);
			} break;
			case Parser::ClassNode::Member::GROUP: {
				const Parser::AnnotationNode *annotation = member.annotation;
				const StringName name = vformat("@group_%d_%s", p_script->members.size(), annotation->export_info.name);
				OVScript::MemberInfo info;
				info.index = p_script->member_indices.size();
				info.property_info.name = annotation->export_info.name;
				info.property_info.usage = annotation->export_info.usage;
				info.property_info.hint_string = annotation->export_info.hint_string;
				p_script->member_indices[name] = info;
				p_script->members.insert(name);
			} break;
			case Parser::ClassNode::Member::FUNCTION: {
				const Parser::FunctionNode *function = member.function;
				if (function->rpc_config.get_type() != Variant::NIL) {
					p_script->rpc_config[function->identifier->name] = function->rpc_config;
				}
			} break;
			default:
				break;
		}
	}

	p_script->static_variables.resize(p_script->static_variables_indices.size());

	parsed_classes.insert(p_script);
	parsing_classes.erase(p_script);

	for (int i = 0; i < p_class->members.size(); i++) {
		const Parser::ClassNode::Member &member = p_class->members[i];
		if (member.type != Parser::ClassNode::Member::CLASS) {
			continue;
		}
		const StringName name = member.m_class->identifier->name;
		Ref<OVScript> subclass = p_script->subclasses[name];
		if (!parsing_classes.has(subclass.ptr())) {
			const Error error = _prepare_compilation(subclass.ptr(), member.m_class, p_keep_state);
			if (error != OK) {
				return error;
			}
		}
		p_script->constants.insert(name, subclass);
	}
	return OK;
}

Error OVScriptCompiler::_compile_class(OVScript *p_script, const Parser::ClassNode *p_class, bool p_keep_state) {
	for (int i = 0; i < p_class->members.size(); i++) {
		const Parser::ClassNode::Member &member = p_class->members[i];
		if (member.type == Parser::ClassNode::Member::FUNCTION) {
			Error error = OK;
			_parse_function(error, p_script, p_class, member.function);
			if (error) {
				return error;
			}
		} else if (member.type == Parser::ClassNode::Member::VARIABLE && member.variable->property == Parser::VariableNode::PROP_INLINE) {
			if (member.variable->setter != nullptr) {
				Error error = OK;
				_parse_function(error, p_script, p_class, member.variable->setter);
				if (error) {
					return error;
				}
			}
			if (member.variable->getter != nullptr) {
				Error error = OK;
				_parse_function(error, p_script, p_class, member.variable->getter);
				if (error) {
					return error;
				}
			}
		}
	}

	{
		Error error = OK;
		_parse_function(error, p_script, p_class, nullptr);
		if (error) {
			return error;
		}
	}
	if (p_class->onready_used) {
		Error error = OK;
		_parse_function(error, p_script, p_class, nullptr, true);
		if (error) {
			return error;
		}
	}
	if (p_class->has_static_data) {
		Error error = OK;
		p_script->static_initializer = _make_static_initializer(error, p_script, p_class);
		if (error) {
			return error;
		}
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		const Parser::ClassNode::Member &member = p_class->members[i];
		if (member.type != Parser::ClassNode::Member::CLASS) {
			continue;
		}
		const Error error = _compile_class(p_script->subclasses[member.m_class->identifier->name].ptr(), member.m_class, p_keep_state);
		if (error != OK) {
			return error;
		}
	}

	has_static_data = has_static_data || p_class->has_static_data;

	p_script->_static_default_init();
	p_script->valid = true;
	OVScriptFunction::_function_tables_changed();

	// Live instances of a recompiled class get room for the members it gained.
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	MutexLock lock(language->mutex);
	for (Object *owner : p_script->instances) {
		ScriptInstance *instance = owner->get_script_instance();
		if (instance != nullptr && instance->get_script().ptr() == p_script) {
			static_cast<OVScriptInstance *>(instance)->_fit_members_to_script();
		}
	}
	return OK;
}

Error OVScriptCompiler::compile(const Parser *p_parser, OVScript *p_script, bool p_keep_state) {
	error_line = -1;
	error_column = -1;
	error = String();
	parser = p_parser;
	main_script = p_script;
	const Parser::ClassNode *root = parser->get_tree();

	const ScriptLambdaInfo old_lambda_info = _get_script_lambda_replacement_info(p_script);

	make_scripts(p_script, root, p_keep_state);
	main_script->outer = nullptr;

	Error result = _prepare_compilation(main_script, root, p_keep_state);
	if (result != OK) {
		return result;
	}
	result = _compile_class(main_script, root, p_keep_state);
	if (result != OK) {
		return result;
	}

	const ScriptLambdaInfo new_lambda_info = _get_script_lambda_replacement_info(p_script);
	HashMap<OVScriptFunction *, OVScriptFunction *> replacements;
	_get_function_ptr_replacements(replacements, old_lambda_info, &new_lambda_info);
	main_script->_recurse_replace_function_ptrs(replacements);

	if (has_static_data && !root->annotated_static_unload) {
		OVScriptCache::add_static_script(p_script);
	}
	result = OVScriptCache::finish_compiling(main_script->path);
	if (result != OK) {
		_set_error("Failed to compile depended scripts.", nullptr);
	}
	return result;
}

/* Hot-reload replacement of lambdas. */

OVScriptCompiler::FunctionLambdaInfo OVScriptCompiler::_get_function_replacement_info(OVScriptFunction *p_func, int p_index, int p_depth, OVScriptFunction *p_parent_func) {
	FunctionLambdaInfo info;
	info.function = p_func;
	info.parent = p_parent_func;
	info.script = p_func->script;
	info.name = p_func->name;
	info.line = p_func->initial_line;
	info.index = p_index;
	info.depth = p_depth;
	info.capture_count = 0;
	info.use_self = false;
	info.arg_count = p_func->argument_count;
	info.default_arg_count = p_func->default_arg_count;
	info.sublambdas = _get_function_lambda_replacement_info(p_func, p_depth, p_parent_func);

	ERR_FAIL_NULL_V(info.script, info);
	HashMap<OVScriptFunction *, OVScript::LambdaInfo>::ConstIterator extra = info.script->lambda_info.find(p_func);
	if (extra) {
		info.capture_count = extra->value.capture_count;
		info.use_self = extra->value.uses_self;
	}
	return info;
}

Vector<OVScriptCompiler::FunctionLambdaInfo> OVScriptCompiler::_get_function_lambda_replacement_info(OVScriptFunction *p_func, int p_depth, OVScriptFunction *p_parent_func) {
	Vector<FunctionLambdaInfo> infos;
	for (int i = 0; i < p_func->lambdas.size(); i++) {
		infos.push_back(_get_function_replacement_info(p_func->lambdas[i], i, p_depth + 1, p_func));
	}
	return infos;
}

OVScriptCompiler::ScriptLambdaInfo OVScriptCompiler::_get_script_lambda_replacement_info(OVScript *p_script) {
	ScriptLambdaInfo info;
	if (p_script->implicit_initializer != nullptr) {
		info.implicit_initializer_info = _get_function_lambda_replacement_info(p_script->implicit_initializer);
	}
	if (p_script->implicit_ready != nullptr) {
		info.implicit_ready_info = _get_function_lambda_replacement_info(p_script->implicit_ready);
	}
	if (p_script->static_initializer != nullptr) {
		info.static_initializer_info = _get_function_lambda_replacement_info(p_script->static_initializer);
	}
	for (const KeyValue<StringName, OVScriptFunction *> &function : p_script->member_functions) {
		info.member_function_infos.insert(function.key, _get_function_lambda_replacement_info(function.value));
	}
	for (const KeyValue<StringName, Ref<OVScript>> &subclass : p_script->subclasses) {
		info.subclass_names.push_back(subclass.key);
		info.subclass_info.push_back(_get_script_lambda_replacement_info(subclass.value.ptr()));
	}
	return info;
}

bool OVScriptCompiler::_do_function_infos_match(const FunctionLambdaInfo &p_old_info, const FunctionLambdaInfo *p_new_info) {
	if (p_new_info == nullptr) {
		return false;
	}
	if (p_new_info->capture_count != p_old_info.capture_count || p_new_info->use_self != p_old_info.use_self) {
		return false;
	}
	const int old_required = p_old_info.arg_count - p_old_info.default_arg_count;
	const int new_required = p_new_info->arg_count - p_new_info->default_arg_count;
	return new_required <= old_required && old_required <= p_new_info->arg_count;
}

void OVScriptCompiler::_get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const FunctionLambdaInfo &p_old_info, const FunctionLambdaInfo *p_new_info) {
	ERR_FAIL_COND(r_replacements.has(p_old_info.function));
	if (!_do_function_infos_match(p_old_info, p_new_info)) {
		p_new_info = nullptr;
	}
	r_replacements.insert(p_old_info.function, p_new_info != nullptr ? p_new_info->function : nullptr);
	_get_function_ptr_replacements(r_replacements, p_old_info.sublambdas, p_new_info != nullptr ? &p_new_info->sublambdas : nullptr);
}

void OVScriptCompiler::_get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const Vector<FunctionLambdaInfo> &p_old_infos, const Vector<FunctionLambdaInfo> *p_new_infos) {
	for (int i = 0; i < p_old_infos.size(); i++) {
		const FunctionLambdaInfo *new_info = (p_new_infos != nullptr && p_new_infos->size() == p_old_infos.size()) ? &p_new_infos->ptr()[i] : nullptr;
		_get_function_ptr_replacements(r_replacements, p_old_infos[i], new_info);
	}
}

void OVScriptCompiler::_get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const ScriptLambdaInfo &p_old_info, const ScriptLambdaInfo *p_new_info) {
	_get_function_ptr_replacements(r_replacements, p_old_info.implicit_initializer_info, p_new_info != nullptr ? &p_new_info->implicit_initializer_info : nullptr);
	_get_function_ptr_replacements(r_replacements, p_old_info.implicit_ready_info, p_new_info != nullptr ? &p_new_info->implicit_ready_info : nullptr);
	_get_function_ptr_replacements(r_replacements, p_old_info.static_initializer_info, p_new_info != nullptr ? &p_new_info->static_initializer_info : nullptr);
	for (const KeyValue<StringName, Vector<FunctionLambdaInfo>> &old_function : p_old_info.member_function_infos) {
		const Vector<FunctionLambdaInfo> *new_infos = nullptr;
		if (p_new_info != nullptr) {
			HashMap<StringName, Vector<FunctionLambdaInfo>>::ConstIterator found = p_new_info->member_function_infos.find(old_function.key);
			if (found) {
				new_infos = &found->value;
			}
		}
		_get_function_ptr_replacements(r_replacements, old_function.value, new_infos);
	}
	for (int i = 0; i < p_old_info.subclass_names.size(); i++) {
		const ScriptLambdaInfo *new_subclass = nullptr;
		if (p_new_info != nullptr) {
			const int found = p_new_info->subclass_names.find(p_old_info.subclass_names[i]);
			if (found >= 0) {
				new_subclass = &p_new_info->subclass_info[found];
			}
		}
		_get_function_ptr_replacements(r_replacements, p_old_info.subclass_info[i], new_subclass);
	}
}
