// Class members: inner classes, variables with their accessors, constants, written types, functions
// with their signatures, signals and enums. Each rule runs with its keyword consumed and closes
// every node it allocated on every path.

#include "modules/ovscript/ovscript_parser.h"

#include "core/error/error_macros.h"

void OVScriptParser::skip_nested_block(bool p_is_multiline) {
	if (!p_is_multiline) {
		while (!is_statement_end_token()) {
			advance();
		}
		return;
	}
	// The opening INDENT is consumed; stop before the DEDENT that closes it.
	int depth = 1;
	while (!is_at_end()) {
		if (check(Token::INDENT)) {
			depth++;
		} else if (check(Token::DEDENT)) {
			depth--;
			if (depth == 0) {
				return;
			}
		}
		advance();
	}
}

/*************************************************************************/
/* Inner classes                                                         */
/*************************************************************************/

OVScriptParser::ClassNode *OVScriptParser::parse_class(bool p_is_static) {
	NestingScope nesting(this);

	ClassNode *n_class = make_node<ClassNode>();

	ClassNode *previous_class = enclosing_class;
	enclosing_class = n_class;
	n_class->outer = previous_class;

	if (expect(Token::IDENTIFIER, R"(Expected identifier for the class name after "class".)")) {
		n_class->identifier = parse_identifier();
		if (n_class->outer != nullptr) {
			String fqcn = n_class->outer->fqcn;
			if (fqcn.is_empty()) {
				fqcn = canonicalize_path(script_path);
			}
			n_class->fqcn = fqcn + "::" + String(n_class->identifier->name);
		} else {
			n_class->fqcn = n_class->identifier->name;
		}
	}

	if (match(Token::EXTENDS)) {
		parse_extends();
	}

	expect(Token::COLON, R"(Expected ":" after class declaration.)");

	const bool multiline = match(Token::NEWLINE);

	if (multiline && !expect(Token::INDENT, "Expected indented block after class declaration.")) {
		enclosing_class = previous_class;
		complete_extents(n_class);
		return n_class;
	}

	if (match(Token::EXTENDS)) {
		if (n_class->extends_used) {
			push_error(R"(Cannot use "extends" more than once in the same class.)");
		}
		parse_extends();
		end_statement("superclass");
	}

	if (nesting.is_within_limit()) {
		parse_class_body(multiline);
	} else {
		skip_nested_block(multiline);
	}
	complete_extents(n_class);

	if (multiline) {
		expect(Token::DEDENT, "Missing unindent at the end of the class body.");
	}

	enclosing_class = previous_class;
	return n_class;
}

/*************************************************************************/
/* Variables and properties                                              */
/*************************************************************************/

OVScriptParser::VariableNode *OVScriptParser::parse_variable(bool p_is_static) {
	return parse_variable(p_is_static, true);
}

OVScriptParser::VariableNode *OVScriptParser::parse_variable(bool p_is_static, bool p_allow_property) {
	VariableNode *variable = make_node<VariableNode>();

	if (!expect(Token::IDENTIFIER, R"(Expected variable name after "var".)")) {
		complete_extents(variable);
		return nullptr;
	}

	variable->identifier = parse_identifier();
	variable->export_info.name = variable->identifier->name;
	variable->is_static = p_is_static;

	if (match(Token::COLON)) {
		if (check(Token::NEWLINE)) {
			if (p_allow_property) {
				advance();
				return parse_property(variable, true);
			}
			push_error(R"(Expected type after ":")");
			complete_extents(variable);
			return nullptr;
		} else if (check(Token::EQUAL)) {
			// Infer type.
			variable->infer_datatype = true;
		} else {
			if (p_allow_property) {
				make_completion_context(COMPLETION_PROPERTY_DECLARATION_OR_TYPE, variable, -1, true);
				if (check(Token::IDENTIFIER)) {
					// Accessors may follow the colon directly, without a type.
					const StringName word = current.literal;
					if (word == "get" || word == "set") {
						return parse_property(variable, false);
					}
				}
			}

			// Parse type.
			variable->datatype_specifier = parse_type();
		}
	}

	if (match(Token::EQUAL)) {
		// Initializer.
		variable->initializer = parse_expression(false);
		if (variable->initializer == nullptr) {
			push_error(R"(Expected expression for variable initial value after "=".)");
		}
		variable->assignments++;
	}

	if (p_allow_property && match(Token::COLON)) {
		if (match(Token::NEWLINE)) {
			return parse_property(variable, true);
		}
		return parse_property(variable, false);
	}

	complete_extents(variable);
	end_statement("variable declaration");

	return variable;
}

OVScriptParser::VariableNode *OVScriptParser::parse_property(VariableNode *p_variable, bool p_need_indent) {
	if (p_need_indent) {
		if (!expect(Token::INDENT, R"(Expected indented block for property after ":".)")) {
			complete_extents(p_variable);
			return nullptr;
		}
	}

	VariableNode *property = p_variable;

	make_completion_context(COMPLETION_PROPERTY_DECLARATION, property, -1, true);

	if (!expect(Token::IDENTIFIER, R"(Expected "get" or "set" for property declaration.)")) {
		complete_extents(p_variable);
		return nullptr;
	}

	IdentifierNode *function = parse_identifier();

	// The first accessor decides the style for both.
	if (check(Token::EQUAL)) {
		p_variable->property = VariableNode::PROP_SETGET;
	} else {
		p_variable->property = VariableNode::PROP_INLINE;
		if (!p_need_indent) {
			push_error("Property with inline code must go to an indented block.");
		}
	}

	bool getter_used = false;
	bool setter_used = false;

	// The two accessors may come in either order.
	for (int i = 0; i < 2; i++) {
		if (function->name == "set") {
			if (setter_used) {
				push_error("Properties can only have one setter.");
			} else {
				parse_property_setter(property);
				setter_used = true;
			}
		} else if (function->name == "get") {
			if (getter_used) {
				push_error("Properties can only have one getter.");
			} else {
				parse_property_getter(property);
				getter_used = true;
			}
		} else {
			push_error(R"(Expected "get" or "set" for property declaration.)");
		}

		if (i == 0 && p_variable->property == VariableNode::PROP_SETGET) {
			if (!match(Token::COMMA)) {
				break;
			}
			if (match(Token::NEWLINE) && !p_need_indent) {
				push_error(R"(Inline setter/getter setting cannot span across multiple lines (use "\\"" if needed).)");
			}
		}

		if (!match(Token::IDENTIFIER)) {
			break;
		}
		// After the second accessor the word is read and ignored.
		function = parse_identifier();
	}

	complete_extents(p_variable);

	if (p_variable->property == VariableNode::PROP_SETGET) {
		end_statement("property declaration");
	}

	if (p_need_indent) {
		expect(Token::DEDENT, R"(Expected end of indented block for property.)");
	}
	return property;
}

// The synthesized name of an inline accessor: "@" keeps it apart from every function a user names.
static StringName ovscript_accessor_name(const OVScriptParser::VariableNode *p_variable, const char *p_suffix) {
	return "@" + String(p_variable->identifier->name) + p_suffix;
}

void OVScriptParser::parse_property_setter(VariableNode *p_variable) {
	switch (p_variable->property) {
		case VariableNode::PROP_INLINE: {
			FunctionNode *function = make_node<FunctionNode>();
			IdentifierNode *identifier = make_node<IdentifierNode>();
			complete_extents(identifier);
			identifier->name = ovscript_accessor_name(p_variable, "_setter");
			function->identifier = identifier;
			function->is_static = p_variable->is_static;

			expect(Token::PARENTHESIS_OPEN, R"(Expected "(" after "set".)");

			ParameterNode *parameter = make_node<ParameterNode>();
			if (expect(Token::IDENTIFIER, R"(Expected parameter name after "(".)")) {
				begin_extents(parameter, previous);
				p_variable->setter_parameter = parse_identifier();
				parameter->identifier = p_variable->setter_parameter;
				function->parameters_indices[parameter->identifier->name] = 0;
				function->parameters.push_back(parameter);
			}
			complete_extents(parameter);

			expect(Token::PARENTHESIS_CLOSE, R"*(Expected ")" after parameter name.)*");
			expect(Token::COLON, R"*(Expected ":" after ")".)*");

			FunctionNode *previous_function = enclosing_function;
			enclosing_function = function;
			if (p_variable->setter_parameter != nullptr) {
				SuiteNode *body = make_node<SuiteNode>();
				body->add_local(SuiteNode::Local(parameter, enclosing_function));
				function->body = parse_suite("setter declaration", body);
				p_variable->setter = function;
			}
			enclosing_function = previous_function;
			complete_extents(function);
			break;
		}
		case VariableNode::PROP_SETGET:
			expect(Token::EQUAL, R"(Expected "=" after "set")");
			make_completion_context(COMPLETION_PROPERTY_METHOD, p_variable, -1, true);
			if (expect(Token::IDENTIFIER, R"(Expected setter function name after "=".)")) {
				p_variable->setter_pointer = parse_identifier();
			}
			break;
		case VariableNode::PROP_NONE:
			break; // Unreachable.
	}
}

void OVScriptParser::parse_property_getter(VariableNode *p_variable) {
	switch (p_variable->property) {
		case VariableNode::PROP_INLINE: {
			FunctionNode *function = make_node<FunctionNode>();

			// Both "get:" and "get():" are accepted.
			if (match(Token::PARENTHESIS_OPEN)) {
				expect(Token::PARENTHESIS_CLOSE, R"*(Expected ")" after "get(".)*");
				expect(Token::COLON, R"*(Expected ":" after "get()".)*");
			} else {
				expect(Token::COLON, R"*(Expected ":" or "(" after "get".)*");
			}

			IdentifierNode *identifier = make_node<IdentifierNode>();
			complete_extents(identifier);
			identifier->name = ovscript_accessor_name(p_variable, "_getter");
			function->identifier = identifier;
			function->is_static = p_variable->is_static;

			FunctionNode *previous_function = enclosing_function;
			enclosing_function = function;

			SuiteNode *body = make_node<SuiteNode>();
			function->body = parse_suite("getter declaration", body);
			p_variable->getter = function;

			enclosing_function = previous_function;
			complete_extents(function);
			break;
		}
		case VariableNode::PROP_SETGET:
			expect(Token::EQUAL, R"(Expected "=" after "get")");
			make_completion_context(COMPLETION_PROPERTY_METHOD, p_variable, -1, true);
			if (expect(Token::IDENTIFIER, R"(Expected getter function name after "=".)")) {
				p_variable->getter_pointer = parse_identifier();
			}
			break;
		case VariableNode::PROP_NONE:
			break; // Unreachable.
	}
}

/*************************************************************************/
/* Constants and written types                                           */
/*************************************************************************/

OVScriptParser::ConstantNode *OVScriptParser::parse_constant(bool p_is_static) {
	ConstantNode *constant = make_node<ConstantNode>();

	if (!expect(Token::IDENTIFIER, R"(Expected constant name after "const".)")) {
		complete_extents(constant);
		return nullptr;
	}

	constant->identifier = parse_identifier();

	if (match(Token::COLON)) {
		if (check(Token::EQUAL)) {
			// Infer type.
			constant->infer_datatype = true;
		} else {
			// Parse type.
			constant->datatype_specifier = parse_type();
		}
	}

	if (!expect(Token::EQUAL, "Expected initializer after constant name.")) {
		complete_extents(constant);
		return nullptr;
	}

	// Initializer.
	constant->initializer = parse_expression(false);
	if (constant->initializer == nullptr) {
		push_error("Expected initializer expression for constant.");
		complete_extents(constant);
		return nullptr;
	}

	complete_extents(constant);
	end_statement("constant declaration");

	return constant;
}

OVScriptParser::TypeNode *OVScriptParser::parse_type(bool p_allow_void) {
	NestingScope nesting(this);
	if (!nesting.is_within_limit()) {
		return nullptr;
	}

	TypeNode *type = make_node<TypeNode>();
	make_completion_context(p_allow_void ? COMPLETION_TYPE_NAME_OR_VOID : COMPLETION_TYPE_NAME, type, -1, true);
	if (!match(Token::IDENTIFIER)) {
		if (match(Token::VOID)) {
			if (p_allow_void) {
				// An empty chain stands for void.
				complete_extents(type);
				return type;
			}
			push_error(R"("void" is only allowed for a function return type.)");
		}
		// The caller reports the missing type in its own words.
		complete_extents(type);
		return nullptr;
	}

	type->type_chain.push_back(parse_identifier());

	if (match(Token::BRACKET_OPEN)) {
		// A typed collection, such as Array[int] or Dictionary[String, int]; the analyzer checks how
		// many element types each takes.
		bool first_pass = true;
		do {
			TypeNode *container_type = parse_type(false);
			if (container_type == nullptr) {
				push_error(vformat(R"(Expected type for collection after "%s".)", first_pass ? "[" : ","));
				complete_extents(type);
				type = nullptr;
				break;
			} else if (!container_type->container_types.is_empty()) {
				push_error("Nested typed collections are not supported.");
			} else {
				type->container_types.push_back(container_type);
			}
			first_pass = false;
		} while (match(Token::COMMA));
		expect(Token::BRACKET_CLOSE, R"(Expected closing "]" after collection type.)");
		if (type != nullptr) {
			complete_extents(type);
		}
		return type;
	}

	int chain_index = 1;
	while (match(Token::PERIOD)) {
		make_completion_context(COMPLETION_TYPE_ATTRIBUTE, type, chain_index++, true);
		if (expect(Token::IDENTIFIER, R"(Expected inner type name after ".".)")) {
			type->type_chain.push_back(parse_identifier());
		}
	}

	complete_extents(type);
	return type;
}

/*************************************************************************/
/* Functions and parameters                                              */
/*************************************************************************/

OVScriptParser::FunctionNode *OVScriptParser::parse_function(bool p_is_static) {
	FunctionNode *function = make_node<FunctionNode>();

	make_completion_context(COMPLETION_OVERRIDE_METHOD, function);

	if (!expect(Token::IDENTIFIER, R"(Expected function name after "func".)")) {
		complete_extents(function);
		return nullptr;
	}

	FunctionNode *previous_function = enclosing_function;
	enclosing_function = function;

	function->identifier = parse_identifier();
	function->is_static = p_is_static;

	// The body is current while the signature is read, so that parameter names are locals of it
	// when later default values are parsed.
	SuiteNode *body = make_node<SuiteNode>();
	SuiteNode *previous_suite = enclosing_suite;
	enclosing_suite = body;

	push_multiline(true);
	expect(Token::PARENTHESIS_OPEN, R"(Expected opening "(" after function name.)");
	parse_function_signature(function, body, "function");

	enclosing_suite = previous_suite;
	function->body = parse_suite("function declaration", body);

	enclosing_function = previous_function;
	complete_extents(function);
	return function;
}

void OVScriptParser::parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const char *p_type) {
	if (!check(Token::PARENTHESIS_CLOSE) && !is_at_end()) {
		ListCollector parameters(this);
		bool default_used = false;
		do {
			if (check(Token::PARENTHESIS_CLOSE)) {
				// A trailing comma.
				break;
			}
			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				break;
			}
			if (parameter->initializer != nullptr) {
				default_used = true;
			} else if (default_used) {
				push_error("Cannot have mandatory parameters after optional parameters.");
				continue;
			}
			const StringName &name = parameter->identifier->name;
			if (p_function->parameters_indices.has(name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this %s.)", name, p_type));
			} else {
				p_function->parameters_indices[name] = p_function->parameters.size() + parameters.size();
				parameters.push_back(parameter);
				p_body->add_local(SuiteNode::Local(parameter, enclosing_function));
			}
		} while (match(Token::COMMA));
		parameters.move_to(p_function->parameters);
	}

	pop_multiline();
	if (!match(Token::PARENTHESIS_CLOSE)) {
		push_error(vformat(R"*(Expected closing ")" after %s parameters.)*", p_type));
	}

	if (match(Token::ARROW)) {
		make_completion_context(COMPLETION_TYPE_NAME_OR_VOID, p_function, -1, true);
		p_function->return_type = parse_type(true);
		if (p_function->return_type == nullptr) {
			push_error(R"(Expected return type or "void" after "->".)");
		}
	}

	if (p_function->source_lambda == nullptr && p_function->identifier != nullptr && p_function->identifier->name == "_static_init") {
		if (!p_function->is_static) {
			push_error(R"(Static constructor must be declared static.)");
		}
		if (!p_function->parameters.is_empty()) {
			push_error(R"(Static constructor cannot have parameters.)");
		}
		enclosing_class->has_static_data = true;
	}

	if (!match(Token::COLON)) {
		push_error(vformat(R"(Expected ":" after %s declaration.)", p_type));
	}
}

OVScriptParser::ParameterNode *OVScriptParser::parse_parameter() {
	if (!expect(Token::IDENTIFIER, "Expected parameter name.")) {
		return nullptr;
	}

	// The parameter starts at its name.
	ParameterNode *parameter = make_node<ParameterNode>();
	parameter->identifier = parse_identifier();

	if (match(Token::COLON)) {
		if (check(Token::EQUAL)) {
			// Infer type.
			parameter->infer_datatype = true;
		} else {
			// Parse type.
			make_completion_context(COMPLETION_TYPE_NAME, parameter, -1, true);
			parameter->datatype_specifier = parse_type();
		}
	}

	if (match(Token::EQUAL)) {
		// Default value. A missing one leaves the parameter without default; the caller decides.
		parameter->initializer = parse_expression(false);
	}

	complete_extents(parameter);
	return parameter;
}

/*************************************************************************/
/* Signals and enums                                                     */
/*************************************************************************/

OVScriptParser::SignalNode *OVScriptParser::parse_signal(bool p_is_static) {
	SignalNode *signal = make_node<SignalNode>();

	if (!expect(Token::IDENTIFIER, R"(Expected signal name after "signal".)")) {
		complete_extents(signal);
		return nullptr;
	}

	signal->identifier = parse_identifier();

	if (check(Token::PARENTHESIS_OPEN)) {
		push_multiline(true);
		advance();
		while (!check(Token::PARENTHESIS_CLOSE)) {
			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				push_error("Expected signal parameter name.");
				break;
			}
			if (parameter->initializer != nullptr) {
				push_error(R"(Signal parameters cannot have a default value.)");
			}
			const StringName &name = parameter->identifier->name;
			if (signal->parameters_indices.has(name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this signal.)", name));
			} else {
				signal->parameters_indices[name] = signal->parameters.size();
				signal->parameters.push_back(parameter);
			}
			if (!match(Token::COMMA) || is_at_end()) {
				break;
			}
		}
		pop_multiline();
		expect(Token::PARENTHESIS_CLOSE, R"*(Expected closing ")" after signal parameters.)*");
	}

	complete_extents(signal);
	end_statement("signal declaration");

	return signal;
}

OVScriptParser::EnumNode *OVScriptParser::parse_enum(bool p_is_static) {
	EnumNode *enum_node = make_node<EnumNode>();
	bool named = false;

	if (match(Token::IDENTIFIER)) {
		enum_node->identifier = parse_identifier();
		named = true;
	}

	// A line break before "{" is allowed.
	push_multiline(true);
	if (!match(Token::BRACE_OPEN)) {
		push_error(vformat(R"(Expected "{" after %s.)", named ? "enum name" : R"("enum")"));
	}

	// The line of each name, to point at the first one when a name repeats.
	HashMap<StringName, int> declared_lines;
	while (!check(Token::BRACE_CLOSE)) {
		if (expect(Token::IDENTIFIER, "Expected identifier for enum key.")) {
			EnumNode::Value item;
			item.identifier = parse_identifier();
			item.parent_enum = enum_node;
			item.line = previous.start_line;
			item.leftmost_column = previous.leftmost_column;
			item.rightmost_column = previous.rightmost_column;
			const StringName &name = item.identifier->name;

			if (declared_lines.has(name)) {
				push_error(vformat(R"(Name "%s" was already in this enum (at line %d).)", name, declared_lines[name]), item.identifier);
			} else if (!named && enclosing_class->has_member(name)) {
				push_error(vformat(R"(Name "%s" is already used as a class %s.)", name, enclosing_class->get_member(name).get_type_name()));
			}

			declared_lines[name] = item.line;

			if (match(Token::EQUAL)) {
				item.custom_value = parse_expression(false);
				if (item.custom_value == nullptr) {
					push_error(R"(Expected expression value after "=".)");
				}
			}
			item.index = enum_node->values.size();
			enum_node->values.push_back(item);
			if (!named) {
				// The values of an unnamed enum are members of the class themselves.
				enclosing_class->add_member(item);
			}
		}
		if (!match(Token::COMMA)) {
			break;
		}
	}

	pop_multiline();
	expect(Token::BRACE_CLOSE, R"(Expected closing "}" for enum.)");
	complete_extents(enum_node);
	end_statement("enum");

	return enum_node;
}
