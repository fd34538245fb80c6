// Class members, interfaces and bodies: every member gets its type in declaration order (or earlier
// on demand, with being-resolved marks turning a member that needs itself into a reported cycle),
// function signatures and bodies, accessors, and the queue of lambda bodies.

#include "modules/ovscript/ovscript_analyzer.h"

#include "modules/ovscript/ovscript_analyzer_environment.h"

static OVScriptParser::DataType ovscript_resolving_type() {
	OVScriptParser::DataType type;
	type.kind = OVScriptParser::DataType::RESOLVING;
	return type;
}

/*************************************************************************/
/* One member                                                            */
/*************************************************************************/

const OVScriptParser::DataType &OVScriptAnalyzer::member_type_of(const ClassNode::Member &p_member) {
	static const DataType none;
	switch (p_member.type) {
		case ClassNode::Member::CLASS:
		case ClassNode::Member::CONSTANT:
		case ClassNode::Member::FUNCTION:
		case ClassNode::Member::SIGNAL:
		case ClassNode::Member::VARIABLE:
		case ClassNode::Member::ENUM:
			return type_of(p_member.get_source_node());
		case ClassNode::Member::ENUM_VALUE:
			return type_of(p_member.enum_value.identifier);
		case ClassNode::Member::UNDEFINED:
		case ClassNode::Member::GROUP:
			break;
	}
	return none;
}

void OVScriptAnalyzer::resolve_class_member(ClassNode *p_class, const StringName &p_name, const Node *p_source) {
	ERR_FAIL_COND(!p_class->has_member(p_name));
	resolve_class_member(p_class, p_class->members_indices[p_name], p_source);
}

void OVScriptAnalyzer::resolve_class_member(ClassNode *p_class, int p_index, const Node *p_source) {
	ERR_FAIL_INDEX(p_index, p_class->members.size());

	const bool own = is_own_class(p_class);
	if (p_source == nullptr && own) {
		p_source = p_class->members[p_index].get_source_node();
	}
	// Held to the end: it keeps the owner of an external class alive while its member is resolved.
	const Ref<OVScriptParserRef> parser_ref = ensure_cached_external_parser_for_class(p_class, nullptr, "Trying to resolve class member", p_source);

	const DataType::Kind current = member_type_of(p_class->members[p_index]).kind;
	if (current == DataType::RESOLVING) {
		push_error(vformat(R"*(Could not resolve member "%s": Cyclic reference.)*", p_class->members[p_index].get_name()), p_source);
	} else if (current == DataType::UNRESOLVED) {
		// A class whose inheritance is being resolved further up may have its members asked for.
		const bool inheritance_ready = p_class->base_type.kind == DataType::RESOLVING || resolve_class_inheritance(p_class, p_source) == OK;
		if (inheritance_ready) {
			if (own) {
				resolve_local_class_member(p_class, p_index, p_source);
			} else if (parser_ref.is_valid()) {
				const Error err = parser_ref->raise_status(OVScriptParserRef::PARSED);
				if (err != OK) {
					push_error(vformat(R"*(Could not parse script "%s": %s (While resolving external class member "%s").)*", p_class->get_datatype().script_path, error_name(err), p_class->members[p_index].get_name()), p_source);
				} else {
					OVScriptParser *other_parser = parser_ref->get_parser();
					const int error_count = other_parser->errors.size();
					parser_ref->get_analyzer()->resolve_class_member(p_class, p_index);
					if (other_parser->errors.size() > error_count) {
						push_error(vformat(R"*(Could not resolve external class member "%s".)*", p_class->members[p_index].get_name()), p_source);
					}
				}
			}
		}
	}

	// The owners of the classes the member's type names are known from here on.
	const DataType &member_type = member_type_of(p_class->members[p_index]);
	ensure_cached_external_parser_for_class(member_type.class_type, p_class, "Trying to resolve datatype of class member", p_source);
	for (int i = 0; i < member_type.container_element_types.size(); i++) {
		ensure_cached_external_parser_for_class(member_type.container_element_types[i].class_type, p_class, "Trying to resolve datatype of class member", p_source);
	}
}

void OVScriptAnalyzer::apply_annotations(Node *p_target, ClassNode *p_class, bool p_skip_warning_ignore) {
	for (OVScriptParser::AnnotationNode *annotation : p_target->annotations) {
		if (p_skip_warning_ignore && annotation->name == OVSCRIPT_NAME("@warning_ignore")) {
			continue;
		}
		resolve_and_apply_annotation(annotation, p_target, p_class);
	}
}

void OVScriptAnalyzer::resolve_local_class_member(ClassNode *p_class, int p_index, const Node *p_source) {
	ScopedRestore<ClassNode *> restore_class(parser->enclosing_class, p_class);
	// A member asked for from inside a function or lambda is still resolved at class level.
	ScopedRestore<OVScriptParser::FunctionNode *> restore_function(parser->enclosing_function, nullptr);
	ScopedRestore<OVScriptParser::LambdaNode *> restore_lambda(current_lambda, nullptr);
	// Lambdas written in this member (a constant's value, a default argument) are resolved before
	// the member is done; those of the statement that asked for it wait for their statement.
	List<OVScriptParser::LambdaNode *> waiting_lambdas = lambdas_pending_body;
	lambdas_pending_body.clear();
	resolve_local_class_member_kind(p_class, p_index, p_source);
	resolve_pending_lambda_bodies();
	lambdas_pending_body = waiting_lambdas;
}

void OVScriptAnalyzer::resolve_local_class_member_kind(ClassNode *p_class, int p_index, const Node *p_source) {
	// A copy: resolving may add members (groups), which moves the list.
	const ClassNode::Member member = p_class->members[p_index];
	switch (member.type) {
		case ClassNode::Member::UNDEFINED:
			ERR_PRINT("Trying to resolve undefined member.");
			break;
		case ClassNode::Member::CLASS:
			check_class_member_name_conflict(p_class, member.m_class->identifier->name, member.m_class);
			if (member.m_class->base_type.kind != DataType::RESOLVING) {
				resolve_class_inheritance(member.m_class, p_source);
			}
			break;
		case ClassNode::Member::CONSTANT:
			check_class_member_name_conflict(p_class, member.constant->identifier->name, member.constant);
			set_type(member.constant, ovscript_resolving_type());
			resolve_assignable(member.constant, "constant");
			apply_annotations(member.constant, p_class);
			break;
		case ClassNode::Member::FUNCTION:
			apply_annotations(member.function, p_class);
			resolve_function_signature(member.function, p_source);
			break;
		case ClassNode::Member::SIGNAL:
			check_class_member_name_conflict(p_class, member.signal->identifier->name, member.signal);
			set_type(member.signal, ovscript_resolving_type());
			resolve_signal(member.signal);
			apply_annotations(member.signal, p_class);
			break;
		case ClassNode::Member::VARIABLE: {
			ScopedRestore<bool> restore_static(static_context, member.variable->is_static);
			check_class_member_name_conflict(p_class, member.variable->identifier->name, member.variable);
			set_type(member.variable, ovscript_resolving_type());
			resolve_assignable(member.variable, "variable");
			resolve_pending_lambda_bodies();
			apply_annotations(member.variable, p_class, true);
		} break;
		case ClassNode::Member::ENUM:
			check_class_member_name_conflict(p_class, member.m_enum->identifier->name, member.m_enum);
			set_type(member.m_enum, ovscript_resolving_type());
			resolve_enum_member(p_class, member.m_enum);
			apply_annotations(member.m_enum, p_class);
			break;
		case ClassNode::Member::ENUM_VALUE: {
			OVScriptParser::EnumNode::Value value = member.enum_value;
			set_type(value.identifier, ovscript_resolving_type());
			resolve_enum_value(p_class, value, false);
			if (value.parent_enum != nullptr && value.index >= 0 && value.index < value.parent_enum->values.size()) {
				value.parent_enum->values.write[value.index] = value;
			}
			p_class->members.write[p_index].enum_value = value;
			set_type(value.identifier, make_class_enum_type("<anonymous enum>", p_class, parser->script_path, false));
		} break;
		case ClassNode::Member::GROUP:
			break;
	}
}

void OVScriptAnalyzer::resolve_signal(OVScriptParser::SignalNode *p_signal) {
	MethodInfo info;
	info.name = p_signal->identifier->name;
	for (OVScriptParser::ParameterNode *parameter : p_signal->parameters) {
		const DataType parameter_type = type_from_metatype(resolve_datatype(parameter->datatype_specifier));
		set_type(parameter, parameter_type);
		info.arguments.push_back(parameter_type.to_property_info(parameter->identifier->name));
	}
	DataType signal_type = make_builtin_type(Variant::SIGNAL);
	signal_type.is_constant = true;
	*signal_type.method_info = info;
	set_type(p_signal, signal_type);
	p_signal->method_info = info;
}

void OVScriptAnalyzer::resolve_enum_member(ClassNode *p_class, OVScriptParser::EnumNode *p_enum) {
	DataType enum_type = make_class_enum_type(p_enum->identifier->name, p_class, parser->script_path, true);

	ScopedRestore<const OVScriptParser::EnumNode *> restore_enum(current_enum, p_enum);
	Dictionary dictionary;
	for (int i = 0; i < p_enum->values.size(); i++) {
		OVScriptParser::EnumNode::Value value = p_enum->values[i];
		resolve_enum_value(p_class, value, true);
		p_enum->values.write[i] = value;
		// Kept also after an error, with the value the record has.
		enum_type.enum_values->insert(value.identifier->name, value.value);
		dictionary[String(value.identifier->name)] = value.value;
	}
	dictionary.make_read_only();

	set_type(p_enum, enum_type);
	p_enum->dictionary = dictionary;
}

void OVScriptAnalyzer::resolve_enum_value(ClassNode *p_class, OVScriptParser::EnumNode::Value &r_value, bool p_in_named_enum) {
	OVScriptParser::EnumNode *parent = r_value.parent_enum;
	if (r_value.custom_value != nullptr) {
		if (!p_in_named_enum) {
			check_class_member_name_conflict(p_class, r_value.identifier->name, r_value.custom_value);
		}
		ScopedRestore<const OVScriptParser::EnumNode *> restore_enum(current_enum, parent);
		reduce_expression(r_value.custom_value);
		if (!r_value.custom_value->is_constant) {
			push_error("Enum values must be constant.", r_value.custom_value);
		} else if (r_value.custom_value->reduced_value.get_type() != Variant::INT) {
			push_error("Enum values must be integers.", r_value.custom_value);
		} else {
			r_value.value = r_value.custom_value->reduced_value;
			r_value.resolved = true;
		}
		return;
	}

	if (!p_in_named_enum) {
		check_class_member_name_conflict(p_class, r_value.identifier->name, parent);
	}
	if (r_value.index <= 0 || parent == nullptr || r_value.index > parent->values.size()) {
		r_value.value = 0;
	} else {
		if (!p_in_named_enum) {
			// The value before may be a later member of the class; it is resolved first.
			resolve_class_member(p_class, parent->values[r_value.index - 1].identifier->name, r_value.identifier);
		}
		// Wraps past the largest integer instead of overflowing.
		r_value.value = (int64_t)((uint64_t)parent->values[r_value.index - 1].value + 1);
	}
	r_value.resolved = true;
}

/*************************************************************************/
/* Interfaces and bodies                                                 */
/*************************************************************************/

bool OVScriptAnalyzer::resolve_external_class(ClassNode *p_class, const Node *p_source, const Ref<OVScriptParserRef> &p_state, bool p_body) {
	if (p_state.is_null()) {
		return false;
	}
	const Error err = p_state->raise_status(OVScriptParserRef::PARSED);
	if (err != OK) {
		push_error(vformat(R"*(Could not parse script "%s": %s.)*", p_class->get_datatype().script_path, error_name(err)), p_source);
		return false;
	}
	OVScriptParser *other_parser = p_state->get_parser();
	const int error_count = other_parser->errors.size();
	if (p_body) {
		p_state->get_analyzer()->resolve_class_body(p_class);
	} else {
		p_state->get_analyzer()->resolve_class_interface(p_class);
	}
	if (other_parser->errors.size() > error_count) {
		push_error(vformat(R"*(Could not resolve class "%s".)*", p_class->fqcn), p_source);
		return false;
	}
	return true;
}

void OVScriptAnalyzer::resolve_class_interface(ClassNode *p_class, const Node *p_source) {
	const bool own = is_own_class(p_class);
	if (p_source == nullptr && own) {
		p_source = p_class;
	}
	const Ref<OVScriptParserRef> parser_ref = ensure_cached_external_parser_for_class(p_class, nullptr, "Trying to resolve class interface", p_source);
	if (p_class->resolved_interface) {
		return;
	}
	if (!own) {
		resolve_external_class(p_class, p_source, parser_ref, false);
		return;
	}

	p_class->resolved_interface = true;
	if (resolve_class_inheritance(p_class, (const Node *)nullptr) != OK) {
		return;
	}
	if (p_class->base_type.kind == DataType::CLASS && p_class->base_type.class_type != nullptr) {
		resolve_class_interface(p_class->base_type.class_type, p_class);
	}
	// The count is read again at each step: groups may be added on the way.
	for (int i = 0; i < p_class->members.size(); i++) {
		resolve_class_member(p_class, i);
	}
}

void OVScriptAnalyzer::resolve_class_interface(ClassNode *p_class, bool p_recursive) {
	resolve_class_interface(p_class, (const Node *)nullptr);
	if (!p_recursive) {
		return;
	}
	for (int i = 0; i < p_class->members.size(); i++) {
		if (p_class->members[i].type == ClassNode::Member::CLASS) {
			resolve_class_interface(p_class->members[i].m_class, true);
		}
	}
}

void OVScriptAnalyzer::resolve_class_body(ClassNode *p_class, const Node *p_source) {
	const bool own = is_own_class(p_class);
	if (p_source == nullptr && own) {
		p_source = p_class;
	}
	const Ref<OVScriptParserRef> parser_ref = ensure_cached_external_parser_for_class(p_class, nullptr, "Trying to resolve class body", p_source);
	if (p_class->resolved_body) {
		return;
	}
	if (!own) {
		resolve_external_class(p_class, p_source, parser_ref, true);
		return;
	}

	p_class->resolved_body = true;
	ScopedRestore<ClassNode *> restore_class(parser->enclosing_class, p_class);

	resolve_class_interface(p_class, p_source);
	if (p_class->base_type.kind == DataType::CLASS && p_class->base_type.class_type != nullptr) {
		resolve_class_body(p_class->base_type.class_type, p_class);
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member member = p_class->members[i];
		switch (member.type) {
			case ClassNode::Member::FUNCTION:
				apply_annotations(member.function, p_class);
				resolve_function_body(member.function);
				break;
			case ClassNode::Member::VARIABLE:
				if (member.variable->property == OVScriptParser::VariableNode::PROP_INLINE) {
					resolve_inline_accessors(member.variable);
				}
				break;
			case ClassNode::Member::GROUP:
				resolve_and_apply_annotation(member.annotation, nullptr, p_class);
				break;
			default:
				break;
		}
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member member = p_class->members[i];
		if (member.type == ClassNode::Member::VARIABLE && member.variable->property == OVScriptParser::VariableNode::PROP_SETGET) {
			check_named_accessors(p_class, member.variable);
		}
	}

	if (!lambdas_pending_body.is_empty()) {
		ERR_PRINT("OVScript bug (please report): Not all pending lambda bodies were resolved in time.");
		resolve_pending_lambda_bodies();
	}
}

void OVScriptAnalyzer::resolve_class_body(ClassNode *p_class, bool p_recursive) {
	resolve_class_body(p_class, (const Node *)nullptr);
	if (!p_recursive) {
		return;
	}
	for (int i = 0; i < p_class->members.size(); i++) {
		if (p_class->members[i].type == ClassNode::Member::CLASS) {
			resolve_class_body(p_class->members[i].m_class, true);
		}
	}
}

void OVScriptAnalyzer::resolve_inline_accessors(OVScriptParser::VariableNode *p_variable) {
	const DataType variable_type = p_variable->get_datatype();
	if (p_variable->getter != nullptr) {
		// The getter returns the property's type.
		p_variable->getter->return_type = p_variable->datatype_specifier;
		set_type(p_variable->getter, variable_type);
		resolve_function_body(p_variable->getter);
	}
	if (p_variable->setter != nullptr) {
		OVScriptParser::VariableNode *variable = p_variable;
		ERR_FAIL_COND(variable->setter->parameters.is_empty());
		OVScriptParser::ParameterNode *parameter = p_variable->setter->parameters[0];
		parameter->datatype_specifier = p_variable->datatype_specifier;
		set_type(parameter, variable_type);
		resolve_function_body(p_variable->setter);
	}
}

OVScriptParser::FunctionNode *OVScriptAnalyzer::find_own_function(const ClassNode *p_class, const IdentifierNode *p_name) {
	// Only the class's own functions count, not inherited ones.
	if (!p_class->has_member(p_name->name)) {
		return nullptr;
	}
	const ClassNode::Member member = p_class->get_member(p_name->name);
	return member.type == ClassNode::Member::FUNCTION ? member.function : nullptr;
}

void OVScriptAnalyzer::check_named_accessors(ClassNode *p_class, OVScriptParser::VariableNode *p_variable) {
	const DataType variable_type = p_variable->get_datatype();

	OVScriptParser::FunctionNode *getter = nullptr;
	bool getter_valid = false;
	if (p_variable->getter_pointer != nullptr) {
		getter = find_own_function(p_class, p_variable->getter_pointer);
		if (getter == nullptr) {
			push_error(vformat(R"*(Getter "%s" not found.)*", p_variable->getter_pointer->name), p_variable);
		} else {
			DataType return_type = getter->get_datatype();
			if (getter->return_type != nullptr) {
				return_type = getter->return_type->get_datatype();
				return_type.is_meta_type = false;
			}
			if (getter->parameters.size() != 0 || return_type.has_no_type()) {
				push_error(vformat(R"*(Function "%s" cannot be used as getter because of its signature.)*", getter->identifier->name), p_variable);
			} else if (variable_type.is_set() && return_type.is_set() && !check_type_compatibility(variable_type, return_type, true)) {
				push_error(vformat(R"*(Function with return type "%s" cannot be used as getter for a property of type "%s".)*", return_type.to_string(), variable_type.to_string()), p_variable);
			} else {
				getter_valid = true;
			}
		}
	}

	if (p_variable->setter_pointer != nullptr) {
		OVScriptParser::FunctionNode *setter = find_own_function(p_class, p_variable->setter_pointer);
		if (setter == nullptr) {
			push_error(vformat(R"*(Setter "%s" not found.)*", p_variable->setter_pointer->name), p_variable);
		} else if (setter->parameters.size() != 1) {
			push_error(vformat(R"*(Function "%s" cannot be used as setter because of its signature.)*", setter->identifier->name), p_variable);
		} else {
			const DataType argument_type = setter->parameters[0]->get_datatype();
			if (variable_type.is_set() && argument_type.is_set() && !check_type_compatibility(variable_type, argument_type, true)) {
				push_error(vformat(R"*(Function with argument type "%s" cannot be used as setter for a property of type "%s".)*", argument_type.to_string(), variable_type.to_string()), p_variable);
			} else if (variable_type.is_variant() && getter_valid) {
				const DataType getter_type = getter->get_datatype();
				if (getter_type.is_set() && argument_type.is_set() && !check_type_compatibility(getter_type, argument_type, true)) {
					push_error(vformat(R"*(Getter with type "%s" cannot be used along with setter of type "%s".)*", getter_type.to_string(), argument_type.to_string()), p_variable);
				}
			}
		}
	}
}

/*************************************************************************/
/* Functions and lambdas                                                 */
/*************************************************************************/

void OVScriptAnalyzer::resolve_function_signature(OVScriptParser::FunctionNode *p_function, const Node *p_source, bool p_is_lambda) {
	const StringName function_name = p_function->identifier != nullptr ? p_function->identifier->name : StringName();

	if (p_function->get_datatype().kind == DataType::RESOLVING) {
		push_error(vformat(R"*(Could not resolve function "%s": Cyclic reference.)*", function_name), p_source != nullptr ? p_source : p_function);
		return;
	}
	if (p_function->resolved_signature) {
		return;
	}
	p_function->resolved_signature = true;

	ScopedRestore<OVScriptParser::FunctionNode *> restore_function(parser->enclosing_function, p_function);
	ScopedRestore<bool> restore_static(static_context, static_context);
	if (p_is_lambda) {
		p_function->is_static = static_context;
	} else {
		static_context = p_function->is_static;
	}

	const DataType previous_type = p_function->get_datatype();
	set_type(p_function, ovscript_resolving_type());

	MethodInfo info;
	info.name = function_name;
	for (OVScriptParser::ParameterNode *parameter : p_function->parameters) {
		resolve_assignable(parameter, "parameter");
		info.arguments.push_back(parameter->get_datatype().to_property_info(parameter->identifier->name));
		if (parameter->initializer != nullptr) {
			// One entry per default, so that positions hold.
			p_function->default_arg_values.push_back(parameter->initializer->is_constant ? parameter->initializer->reduced_value : Variant());
		}
	}

	const bool is_constructor = !p_is_lambda && function_name == OVSCRIPT_NAME("_init");
	const bool is_static_constructor = !p_is_lambda && function_name == OVSCRIPT_NAME("_static_init");
	if (is_constructor || is_static_constructor) {
		if (is_constructor) {
			DataType class_type = parser->enclosing_class != nullptr ? parser->enclosing_class->get_datatype() : DataType();
			class_type.is_meta_type = false;
			set_type(p_function, class_type);
		} else {
			DataType nil_type;
			nil_type.kind = DataType::BUILTIN;
			nil_type.builtin_type = Variant::NIL;
			set_type(p_function, nil_type);
		}
		if (p_function->return_type != nullptr) {
			const DataType written = resolve_datatype(p_function->return_type);
			if (written.kind != DataType::BUILTIN || written.builtin_type != Variant::NIL) {
				push_error(is_constructor ? "Constructor cannot have an explicit return type." : "Static constructor cannot have an explicit return type.", p_function->return_type);
			}
		}
	} else if (p_function->return_type != nullptr) {
		set_type(p_function, type_from_metatype(resolve_datatype(p_function->return_type)));
	} else {
		DataType any;
		any.kind = DataType::VARIANT;
		any.type_source = DataType::INFERRED;
		set_type(p_function, any);
	}

	if (p_function->get_datatype().kind == DataType::RESOLVING) {
		set_type(p_function, previous_type);
	}

	// The description callers and the compiler read.
	const DataType return_type = p_function->get_datatype();
	info.return_val = return_type.to_property_info(String());
	info.default_arguments = p_function->default_arg_values;
	if (p_function->is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	p_function->info = std::move(info);
}

void OVScriptAnalyzer::resolve_function_body(OVScriptParser::FunctionNode *p_function, bool p_is_lambda) {
	if (p_function->resolved_body) {
		return;
	}
	p_function->resolved_body = true;

	ScopedRestore<OVScriptParser::FunctionNode *> restore_function(parser->enclosing_function, p_function);
	ScopedRestore<bool> restore_static(static_context, p_function->is_static);

	if (p_function->body == nullptr) {
		return;
	}
	resolve_suite(p_function->body);

	const DataType function_type = p_function->get_datatype();
	const DataType body_type = p_function->body->get_datatype();
	if (!function_type.is_hard_type()) {
		if (body_type.is_set()) {
			set_type(p_function, body_type);
		}
	} else if ((function_type.kind != DataType::BUILTIN || function_type.builtin_type != Variant::NIL) && !p_function->body->has_return) {
		const bool is_constructor = !p_is_lambda && p_function->identifier != nullptr && p_function->identifier->name == OVSCRIPT_NAME("_init");
		if (!is_constructor) {
			push_error("Not all code paths return a value.", p_function);
		}
	}
}

void OVScriptAnalyzer::resolve_pending_lambda_bodies() {
	if (lambdas_pending_body.is_empty()) {
		return;
	}
	ScopedRestore<OVScriptParser::LambdaNode *> restore_lambda(current_lambda, current_lambda);
	ScopedRestore<bool> restore_static(static_context, static_context);

	// Lambdas met while these are resolved go into a fresh queue.
	List<OVScriptParser::LambdaNode *> lambdas = lambdas_pending_body;
	lambdas_pending_body.clear();

	for (OVScriptParser::LambdaNode *lambda : lambdas) {
		current_lambda = lambda;
		static_context = lambda->function->is_static;
		resolve_function_body(lambda->function, true);
		prepend_lambda_captures(lambda);
	}
}

void OVScriptAnalyzer::prepend_lambda_captures(OVScriptParser::LambdaNode *p_lambda) {
	const int capture_count = p_lambda->captures.size();
	if (capture_count == 0) {
		return;
	}
	OVScriptParser::FunctionNode *function = p_lambda->function;
	const int declared_count = function->parameters.size();
	Vector<OVScriptParser::ParameterNode *> parameters;
	parameters.resize(capture_count + declared_count);

	// The captures come first, before the declared parameters.
	for (int i = 0; i < declared_count; i++) {
		parameters.write[capture_count + i] = function->parameters[i];
		function->parameters_indices[function->parameters[i]->identifier->name] = capture_count + i;
	}
	for (int i = 0; i < capture_count; i++) {
		IdentifierNode *capture = p_lambda->captures[i];
		OVScriptParser::ParameterNode *parameter = parser->alloc_analysis_node<OVScriptParser::ParameterNode>();
		parameter->identifier = capture;
		parameter->usages = capture->usages;
		set_type(parameter, capture->get_datatype());
		parameters.write[i] = parameter;
		function->parameters_indices[capture->name] = i;
	}
	function->parameters = parameters;
}
