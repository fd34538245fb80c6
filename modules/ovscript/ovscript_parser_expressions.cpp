// Expressions: the precedence-climbing loop over the parse-rule table, and the prefix and infix
// routines for names, literals, operators, containers, member access, casts, type tests, calls,
// node paths, preloads and lambdas.

#include "modules/ovscript/ovscript_parser.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/variant/variant_internal.h"

#include <iterator>

/*************************************************************************/
/* The climbing loop                                                     */
/*************************************************************************/

OVScriptParser::ExpressionNode *OVScriptParser::parse_expression(bool p_can_assign, bool p_stop_on_assign) {
	return parse_precedence(PREC_ASSIGNMENT, p_can_assign, p_stop_on_assign);
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign) {
	NestingScope nesting(this);
	if (!nesting.is_within_limit()) {
		return nullptr;
	}

	// Inside brackets line breaks are white space. The routine that takes the closing bracket pops
	// the mode again.
	switch (current.type) {
		case Token::BRACKET_OPEN:
		case Token::BRACE_OPEN:
		case Token::PARENTHESIS_OPEN:
			push_multiline(true);
			break;
		default:
			break;
	}

	make_completion_context(COMPLETION_IDENTIFIER, nullptr, -1);

	// Words that are keywords only in some places start expressions as names.
	const Token::Type prefix_type = current.is_identifier() ? Token::IDENTIFIER : current.type;
	const ParseFunction prefix_rule = get_rule(prefix_type)->prefix;

	if (prefix_rule == nullptr) {
		// The caller reports what it expected.
		return nullptr;
	}

	advance();
	ExpressionNode *previous_operand = (this->*prefix_rule)(nullptr, p_can_assign);

	while (p_precedence <= get_rule(current.type)->precedence) {
		if (previous_operand == nullptr || (p_stop_on_assign && current.type == Token::EQUAL) || lambda_just_ended) {
			return previous_operand;
		}
		switch (current.type) {
			case Token::PARENTHESIS_OPEN:
			case Token::BRACKET_OPEN:
				push_multiline(true);
				break;
			default:
				break;
		}
		advance();
		const ParseFunction infix_rule = get_rule(previous.type)->infix;
		previous_operand = (this->*infix_rule)(previous_operand, p_can_assign);
	}

	return previous_operand;
}

OVScriptParser::ParseRule *OVScriptParser::get_rule(Token::Type p_token_type) {
	// Indexed by token type: prefix routine, infix routine, precedence of the infix routine.
	static ParseRule rules[] = {
		{ nullptr, nullptr, PREC_NONE }, // EMPTY,
		// Basic
		{ nullptr, nullptr, PREC_NONE }, // ANNOTATION,
		{ &OVScriptParser::parse_identifier, nullptr, PREC_NONE }, // IDENTIFIER,
		{ &OVScriptParser::parse_literal, nullptr, PREC_NONE }, // LITERAL,
		// Comparison
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // LESS,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // LESS_EQUAL,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // GREATER,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // GREATER_EQUAL,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // EQUAL_EQUAL,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // BANG_EQUAL,
		// Logical
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_LOGIC_AND }, // AND,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_LOGIC_OR }, // OR,
		{ &OVScriptParser::parse_unary_operator, &OVScriptParser::parse_binary_not_in_operator, PREC_CONTENT_TEST }, // NOT,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_LOGIC_AND }, // AMPERSAND_AMPERSAND,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_LOGIC_OR }, // PIPE_PIPE,
		{ &OVScriptParser::parse_unary_operator, nullptr, PREC_NONE }, // BANG,
		// Bitwise
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_AND }, // AMPERSAND,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_OR }, // PIPE,
		{ &OVScriptParser::parse_unary_operator, nullptr, PREC_NONE }, // TILDE,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_XOR }, // CARET,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_SHIFT }, // LESS_LESS,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_SHIFT }, // GREATER_GREATER,
		// Arithmetic
		{ &OVScriptParser::parse_unary_operator, &OVScriptParser::parse_binary_operator, PREC_ADDITION_SUBTRACTION }, // PLUS,
		{ &OVScriptParser::parse_unary_operator, &OVScriptParser::parse_binary_operator, PREC_ADDITION_SUBTRACTION }, // MINUS,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_FACTOR }, // STAR,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_POWER }, // STAR_STAR,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_FACTOR }, // SLASH,
		{ &OVScriptParser::parse_get_node, &OVScriptParser::parse_binary_operator, PREC_FACTOR }, // PERCENT,
		// Assignment
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // PLUS_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // MINUS_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // STAR_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // STAR_STAR_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // SLASH_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // PERCENT_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // LESS_LESS_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // GREATER_GREATER_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // AMPERSAND_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // PIPE_EQUAL,
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // CARET_EQUAL,
		// Control flow
		{ nullptr, &OVScriptParser::parse_ternary_operator, PREC_TERNARY }, // IF,
		{ nullptr, nullptr, PREC_NONE }, // ELIF,
		{ nullptr, nullptr, PREC_NONE }, // ELSE,
		{ nullptr, nullptr, PREC_NONE }, // FOR,
		{ nullptr, nullptr, PREC_NONE }, // WHILE,
		{ nullptr, nullptr, PREC_NONE }, // BREAK,
		{ nullptr, nullptr, PREC_NONE }, // CONTINUE,
		{ nullptr, nullptr, PREC_NONE }, // PASS,
		{ nullptr, nullptr, PREC_NONE }, // RETURN,
		{ nullptr, nullptr, PREC_NONE }, // MATCH,
		{ nullptr, nullptr, PREC_NONE }, // WHEN,
		// Keywords
		{ nullptr, &OVScriptParser::parse_cast, PREC_CAST }, // AS,
		{ nullptr, nullptr, PREC_NONE }, // ASSERT,
		{ &OVScriptParser::parse_await, nullptr, PREC_NONE }, // AWAIT,
		{ nullptr, nullptr, PREC_NONE }, // BREAKPOINT,
		{ nullptr, nullptr, PREC_NONE }, // CLASS,
		{ nullptr, nullptr, PREC_NONE }, // CLASS_NAME,
		{ nullptr, nullptr, PREC_NONE }, // CONST,
		{ nullptr, nullptr, PREC_NONE }, // ENUM,
		{ nullptr, nullptr, PREC_NONE }, // EXTENDS,
		{ &OVScriptParser::parse_lambda, nullptr, PREC_NONE }, // FUNC,
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_CONTENT_TEST }, // IN,
		{ nullptr, &OVScriptParser::parse_type_test, PREC_TYPE_TEST }, // IS,
		{ nullptr, nullptr, PREC_NONE }, // NAMESPACE,
		{ &OVScriptParser::parse_preload, nullptr, PREC_NONE }, // PRELOAD,
		{ &OVScriptParser::parse_self, nullptr, PREC_NONE }, // SELF,
		{ nullptr, nullptr, PREC_NONE }, // SIGNAL,
		{ nullptr, nullptr, PREC_NONE }, // STATIC,
		{ &OVScriptParser::parse_call, nullptr, PREC_NONE }, // SUPER,
		{ nullptr, nullptr, PREC_NONE }, // TRAIT,
		{ nullptr, nullptr, PREC_NONE }, // VAR,
		{ nullptr, nullptr, PREC_NONE }, // VOID,
		{ &OVScriptParser::parse_yield, nullptr, PREC_NONE }, // YIELD,
		// Punctuation
		{ &OVScriptParser::parse_array, &OVScriptParser::parse_subscript, PREC_SUBSCRIPT }, // BRACKET_OPEN,
		{ nullptr, nullptr, PREC_NONE }, // BRACKET_CLOSE,
		{ &OVScriptParser::parse_dictionary, nullptr, PREC_NONE }, // BRACE_OPEN,
		{ nullptr, nullptr, PREC_NONE }, // BRACE_CLOSE,
		{ &OVScriptParser::parse_grouping, &OVScriptParser::parse_call, PREC_CALL }, // PARENTHESIS_OPEN,
		{ nullptr, nullptr, PREC_NONE }, // PARENTHESIS_CLOSE,
		{ nullptr, nullptr, PREC_NONE }, // COMMA,
		{ nullptr, nullptr, PREC_NONE }, // SEMICOLON,
		{ nullptr, &OVScriptParser::parse_attribute, PREC_ATTRIBUTE }, // PERIOD,
		{ nullptr, nullptr, PREC_NONE }, // PERIOD_PERIOD,
		{ nullptr, nullptr, PREC_NONE }, // COLON,
		{ &OVScriptParser::parse_get_node, nullptr, PREC_NONE }, // DOLLAR,
		{ nullptr, nullptr, PREC_NONE }, // ARROW,
		{ nullptr, nullptr, PREC_NONE }, // UNDERSCORE,
		// Layout
		{ nullptr, nullptr, PREC_NONE }, // NEWLINE,
		{ nullptr, nullptr, PREC_NONE }, // INDENT,
		{ nullptr, nullptr, PREC_NONE }, // DEDENT,
		// Named constants: read as names through the identifier row.
		{ nullptr, nullptr, PREC_NONE }, // CONST_PI,
		{ nullptr, nullptr, PREC_NONE }, // CONST_TAU,
		{ nullptr, nullptr, PREC_NONE }, // CONST_INF,
		{ nullptr, nullptr, PREC_NONE }, // CONST_NAN,
		// Special
		{ nullptr, nullptr, PREC_NONE }, // VCS_CONFLICT_MARKER,
		{ nullptr, nullptr, PREC_NONE }, // BACKTICK,
		{ nullptr, &OVScriptParser::parse_invalid_token, PREC_CAST }, // QUESTION_MARK,
		{ nullptr, nullptr, PREC_NONE }, // ERROR,
		{ nullptr, nullptr, PREC_NONE }, // TK_EOF,
	};

	static_assert(std::size(rules) == Token::TK_MAX, "Every token type has a parse rule.");

	return &rules[p_token_type];
}

/*************************************************************************/
/* Names, literals and self                                              */
/*************************************************************************/

OVScriptParser::ExpressionNode *OVScriptParser::parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign) {
	return parse_identifier();
}

OVScriptParser::IdentifierNode *OVScriptParser::parse_identifier() {
	ERR_FAIL_COND_V_MSG(!previous.is_identifier(), nullptr, "Parser bug: parsing identifier node without identifier token.");

	IdentifierNode *identifier = make_node<IdentifierNode>();
	complete_extents(identifier);
	// The token is spent: its name is taken rather than shared.
	if (previous.literal.get_type() == Variant::STRING_NAME) {
		identifier->name = std::move(*VariantInternal::get_string_name(&previous.literal));
	} else {
		identifier->name = previous.literal;
	}
	if (identifier->name.is_empty()) {
		print_line("Empty identifier found.");
	}
	identifier->suite = enclosing_suite;

	if (enclosing_suite == nullptr) {
		return identifier;
	}
	// Only locals are resolved here; members, globals and the rest are the analyzer's.
	const SuiteNode::Local &declaration = enclosing_suite->get_local(identifier->name);
	identifier->source_function = declaration.source_function;
	switch (declaration.type) {
		case SuiteNode::Local::UNDEFINED:
			identifier->source_function = nullptr;
			break;
		case SuiteNode::Local::CONSTANT:
			identifier->source = IdentifierNode::LOCAL_CONSTANT;
			identifier->constant_source = declaration.constant;
			declaration.constant->usages++;
			break;
		case SuiteNode::Local::VARIABLE:
			identifier->source = IdentifierNode::LOCAL_VARIABLE;
			identifier->variable_source = declaration.variable;
			declaration.variable->usages++;
			break;
		case SuiteNode::Local::PARAMETER:
			identifier->source = IdentifierNode::FUNCTION_PARAMETER;
			identifier->parameter_source = declaration.parameter;
			declaration.parameter->usages++;
			break;
		case SuiteNode::Local::FOR_VARIABLE:
			identifier->source = IdentifierNode::LOCAL_ITERATOR;
			identifier->bind_source = declaration.bind;
			declaration.bind->usages++;
			break;
		case SuiteNode::Local::PATTERN_BIND:
			identifier->source = IdentifierNode::LOCAL_BIND;
			identifier->bind_source = declaration.bind;
			declaration.bind->usages++;
			break;
	}
	return identifier;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (previous.type != Token::LITERAL) {
		push_error("Parser bug: parsing literal node without literal token.");
		ERR_FAIL_V_MSG(nullptr, "Parser bug: parsing literal node without literal token.");
	}

	LiteralNode *literal = make_node<LiteralNode>();
	// The token is spent: its value is taken rather than shared.
	literal->value = std::move(previous.literal);
	// Nothing is completed inside a literal.
	make_completion_context(COMPLETION_NONE, literal, -1, true);
	complete_extents(literal);
	return literal;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_self(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (enclosing_function != nullptr && enclosing_function->is_static) {
		push_error(R"(Cannot use "self" inside a static function.)");
	}
	SelfNode *self = make_node<SelfNode>();
	complete_extents(self);
	self->current_class = enclosing_class;
	return self;
}

/*************************************************************************/
/* Operators                                                             */
/*************************************************************************/

OVScriptParser::ExpressionNode *OVScriptParser::parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	const Token::Type op_type = previous.type;
	UnaryOpNode *operation = make_node<UnaryOpNode>();

	switch (op_type) {
		case Token::MINUS:
			operation->operation = UnaryOpNode::OP_NEGATIVE;
			operation->variant_op = Variant::OP_NEGATE;
			operation->operand = parse_precedence(PREC_SIGN, false);
			if (operation->operand == nullptr) {
				push_error(R"(Expected expression after "-" operator.)");
			}
			break;
		case Token::PLUS:
			operation->operation = UnaryOpNode::OP_POSITIVE;
			operation->variant_op = Variant::OP_POSITIVE;
			operation->operand = parse_precedence(PREC_SIGN, false);
			if (operation->operand == nullptr) {
				push_error(R"(Expected expression after "+" operator.)");
			}
			break;
		case Token::TILDE:
			operation->operation = UnaryOpNode::OP_COMPLEMENT;
			operation->variant_op = Variant::OP_BIT_NEGATE;
			operation->operand = parse_precedence(PREC_BIT_NOT, false);
			if (operation->operand == nullptr) {
				push_error(R"(Expected expression after "~" operator.)");
			}
			break;
		case Token::NOT:
		case Token::BANG:
			operation->operation = UnaryOpNode::OP_LOGIC_NOT;
			operation->variant_op = Variant::OP_NOT;
			operation->operand = parse_precedence(PREC_LOGIC_NOT, false);
			if (operation->operand == nullptr) {
				push_error(vformat(R"(Expected expression after "%s" operator.)", op_type == Token::NOT ? "not" : "!"));
			}
			break;
		default:
			complete_extents(operation);
			return nullptr; // Unreachable.
	}
	complete_extents(operation);

	return operation;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	// "a not in b" is a negation over a content test.
	UnaryOpNode *operation = make_node<UnaryOpNode>();
	restart_extents_at(operation, p_previous_operand);
	expect(Token::IN, R"(Expected "in" after "not" in content-test operator.)");
	ExpressionNode *in_operation = parse_binary_operator(p_previous_operand, p_can_assign);
	operation->operation = UnaryOpNode::OP_LOGIC_NOT;
	operation->variant_op = Variant::OP_NOT;
	operation->operand = in_operation;
	complete_extents(operation);
	return operation;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	const Token::Type op_type = previous.type;
	BinaryOpNode *operation = make_node<BinaryOpNode>();
	restart_extents_at(operation, p_previous_operand);

	// The right operand binds one level tighter, which makes every binary operator left-associative.
	const Precedence precedence = (Precedence)(get_rule(op_type)->precedence + 1);
	operation->left_operand = p_previous_operand;
	operation->right_operand = parse_precedence(precedence, false);
	complete_extents(operation);

	if (operation->right_operand == nullptr) {
		push_error(vformat(R"(Expected expression after "%s" operator.)", Token::get_token_name(op_type)));
	}

	struct BinaryMapping {
		BinaryOpNode::OpType operation;
		Variant::Operator variant_op;
	};
	BinaryMapping mapping;
	switch (op_type) {
		case Token::PLUS:
			mapping = { BinaryOpNode::OP_ADDITION, Variant::OP_ADD };
			break;
		case Token::MINUS:
			mapping = { BinaryOpNode::OP_SUBTRACTION, Variant::OP_SUBTRACT };
			break;
		case Token::STAR:
			mapping = { BinaryOpNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY };
			break;
		case Token::SLASH:
			mapping = { BinaryOpNode::OP_DIVISION, Variant::OP_DIVIDE };
			break;
		case Token::PERCENT:
			mapping = { BinaryOpNode::OP_MODULO, Variant::OP_MODULE };
			break;
		case Token::STAR_STAR:
			mapping = { BinaryOpNode::OP_POWER, Variant::OP_POWER };
			break;
		case Token::LESS_LESS:
			mapping = { BinaryOpNode::OP_BIT_LEFT_SHIFT, Variant::OP_SHIFT_LEFT };
			break;
		case Token::GREATER_GREATER:
			mapping = { BinaryOpNode::OP_BIT_RIGHT_SHIFT, Variant::OP_SHIFT_RIGHT };
			break;
		case Token::AMPERSAND:
			mapping = { BinaryOpNode::OP_BIT_AND, Variant::OP_BIT_AND };
			break;
		case Token::PIPE:
			mapping = { BinaryOpNode::OP_BIT_OR, Variant::OP_BIT_OR };
			break;
		case Token::CARET:
			mapping = { BinaryOpNode::OP_BIT_XOR, Variant::OP_BIT_XOR };
			break;
		case Token::AND:
		case Token::AMPERSAND_AMPERSAND:
			mapping = { BinaryOpNode::OP_LOGIC_AND, Variant::OP_AND };
			break;
		case Token::OR:
		case Token::PIPE_PIPE:
			mapping = { BinaryOpNode::OP_LOGIC_OR, Variant::OP_OR };
			break;
		case Token::IN:
			mapping = { BinaryOpNode::OP_CONTENT_TEST, Variant::OP_IN };
			break;
		case Token::EQUAL_EQUAL:
			mapping = { BinaryOpNode::OP_COMP_EQUAL, Variant::OP_EQUAL };
			break;
		case Token::BANG_EQUAL:
			mapping = { BinaryOpNode::OP_COMP_NOT_EQUAL, Variant::OP_NOT_EQUAL };
			break;
		case Token::LESS:
			mapping = { BinaryOpNode::OP_COMP_LESS, Variant::OP_LESS };
			break;
		case Token::LESS_EQUAL:
			mapping = { BinaryOpNode::OP_COMP_LESS_EQUAL, Variant::OP_LESS_EQUAL };
			break;
		case Token::GREATER:
			mapping = { BinaryOpNode::OP_COMP_GREATER, Variant::OP_GREATER };
			break;
		case Token::GREATER_EQUAL:
			mapping = { BinaryOpNode::OP_COMP_GREATER_EQUAL, Variant::OP_GREATER_EQUAL };
			break;
		default:
			// Only the "not in" recovery gets here, with "not" in place of "in"; the node stays owned
			// by the parser.
			return nullptr;
	}
	operation->operation = mapping.operation;
	operation->variant_op = mapping.variant_op;

	return operation;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	TernaryOpNode *operation = make_node<TernaryOpNode>();
	restart_extents_at(operation, p_previous_operand);

	operation->true_expr = p_previous_operand;
	operation->condition = parse_precedence(PREC_TERNARY, false);

	if (operation->condition == nullptr) {
		push_error(R"(Expected expression as ternary condition after "if".)");
	}

	expect(Token::ELSE, R"(Expected "else" after ternary operator condition.)");

	operation->false_expr = parse_precedence(PREC_TERNARY, false);

	if (operation->false_expr == nullptr) {
		push_error(R"(Expected expression after "else".)");
	}

	complete_extents(operation);
	return operation;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (!p_can_assign) {
		// The value replaces the whole assignment.
		push_error("Assignment is not allowed inside an expression.");
		return parse_expression(false);
	}

	if (p_previous_operand == nullptr) {
		return parse_expression(false);
	}

	switch (p_previous_operand->type) {
		case Node::IDENTIFIER:
		case Node::SUBSCRIPT:
			// Attribute and index access are both subscripts.
			break;
		default:
			push_error(R"(Only identifier, attribute access, and subscription access can be used as assignment target.)");
			return parse_expression(false);
	}

	// Indexed by the assignment token's position from "=". "**=" stands fourth among the tokens
	// but is the power operation.
	static const AssignmentNode::Operation operations[] = {
		AssignmentNode::OP_NONE,
		AssignmentNode::OP_ADDITION,
		AssignmentNode::OP_SUBTRACTION,
		AssignmentNode::OP_MULTIPLICATION,
		AssignmentNode::OP_POWER,
		AssignmentNode::OP_DIVISION,
		AssignmentNode::OP_MODULO,
		AssignmentNode::OP_BIT_SHIFT_LEFT,
		AssignmentNode::OP_BIT_SHIFT_RIGHT,
		AssignmentNode::OP_BIT_AND,
		AssignmentNode::OP_BIT_OR,
		AssignmentNode::OP_BIT_XOR,
	};
	static const Variant::Operator variant_operators[] = {
		Variant::OP_MAX,
		Variant::OP_ADD,
		Variant::OP_SUBTRACT,
		Variant::OP_MULTIPLY,
		Variant::OP_POWER,
		Variant::OP_DIVIDE,
		Variant::OP_MODULE,
		Variant::OP_SHIFT_LEFT,
		Variant::OP_SHIFT_RIGHT,
		Variant::OP_BIT_AND,
		Variant::OP_BIT_OR,
		Variant::OP_BIT_XOR,
	};
	static_assert(Token::CARET_EQUAL - Token::EQUAL + 1 == std::size(operations), "One operation per assignment token.");

	AssignmentNode *assignment = make_node<AssignmentNode>();
	restart_extents_at(assignment, p_previous_operand);
	make_completion_context(COMPLETION_ASSIGN, assignment, -1, true);
	const int position = previous.type - Token::EQUAL;
	assignment->operation = operations[position];
	assignment->variant_op = variant_operators[position];
	assignment->assignee = p_previous_operand;
	assignment->assigned_value = parse_expression(false);
	if (assignment->assigned_value == nullptr) {
		push_error(R"(Expected an expression after "=".)");
	}
	complete_extents(assignment);

	return assignment;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_await(ExpressionNode *p_previous_operand, bool p_can_assign) {
	AwaitNode *await = make_node<AwaitNode>();
	// Calls, attributes and subscripts bind first: "await obj.done" awaits the whole access.
	ExpressionNode *element = parse_precedence(PREC_AWAIT, false);
	if (element == nullptr) {
		push_error(R"(Expected signal or coroutine after "await".)");
	}
	await->to_await = element;
	complete_extents(await);

	if (enclosing_function != nullptr) {
		enclosing_function->is_coroutine = true;
	}

	return await;
}

/*************************************************************************/
/* Containers, grouping and access                                       */
/*************************************************************************/

OVScriptParser::ExpressionNode *OVScriptParser::parse_array(ExpressionNode *p_previous_operand, bool p_can_assign) {
	ArrayNode *array = make_node<ArrayNode>();

	ListCollector elements(this);
	if (!check(Token::BRACKET_CLOSE)) {
		do {
			if (check(Token::BRACKET_CLOSE)) {
				// A trailing comma.
				break;
			}

			ExpressionNode *element = parse_expression(false);
			if (element == nullptr) {
				push_error(R"(Expected expression as array element.)");
			} else {
				elements.push_back(element);
			}
		} while (match(Token::COMMA) && !is_at_end());
	}
	elements.move_to(array->elements);
	pop_multiline();
	expect(Token::BRACKET_CLOSE, R"(Expected closing "]" after array elements.)");
	complete_extents(array);

	return array;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign) {
	DictionaryNode *dictionary = make_node<DictionaryNode>();

	// Keys and values, one after the other.
	ListCollector pairs(this);
	bool decided_style = false;
	if (!check(Token::BRACE_CLOSE)) {
		do {
			if (check(Token::BRACE_CLOSE)) {
				// A trailing comma.
				break;
			}

			// "=" ends the key, so that "{ a = 1 }" reads a key and not an assignment.
			ExpressionNode *key = parse_expression(false, true);

			if (key == nullptr) {
				push_error(R"(Expected expression as dictionary key.)");
			}

			if (!decided_style) {
				switch (current.type) {
					case Token::EQUAL:
						dictionary->style = DictionaryNode::LUA_STYLE;
						break;
					case Token::COLON:
						dictionary->style = DictionaryNode::COLON_STYLE;
						break;
					default:
						push_error(R"(Expected ":" or "=" after dictionary key.)");
						break;
				}
				decided_style = true;
			}

			switch (dictionary->style) {
				case DictionaryNode::LUA_STYLE:
					if (key != nullptr && key->type != Node::IDENTIFIER && !(key->type == Node::LITERAL && static_cast<LiteralNode *>(key)->value.get_type() == Variant::STRING)) {
						push_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
						if (!is_at_end()) {
							advance();
						}
						break;
					}
					if (!match(Token::EQUAL)) {
						if (match(Token::COLON)) {
							push_error(R"(Expected "=" after dictionary key. Mixing dictionary styles is not allowed.)");
						} else {
							push_error(R"(Expected "=" after dictionary key.)");
						}
					}
					if (key != nullptr) {
						// The key is the name as written, never the value of a variable of that name.
						key->is_constant = true;
						if (key->type == Node::IDENTIFIER) {
							key->reduced_value = static_cast<IdentifierNode *>(key)->name;
						} else {
							key->reduced_value = StringName(static_cast<LiteralNode *>(key)->value.operator String());
						}
					}
					break;
				case DictionaryNode::COLON_STYLE:
					if (!match(Token::COLON)) {
						if (match(Token::EQUAL)) {
							push_error(R"(Expected ":" after dictionary key. Mixing dictionary styles is not allowed.)");
						} else {
							push_error(R"(Expected ":" after dictionary key.)");
						}
					}
					break;
			}

			ExpressionNode *value = parse_expression(false);
			if (value == nullptr) {
				push_error(R"(Expected expression as dictionary value.)");
			}

			if (key != nullptr && value != nullptr) {
				pairs.push_back(key);
				pairs.push_back(value);
			}
		} while (match(Token::COMMA) && !is_at_end());
	}
	const uint32_t pair_count = pairs.size() / 2;
	if (pair_count > 0 && dictionary->elements.resize(pair_count) == OK) {
		DictionaryNode::Pair *elements = dictionary->elements.ptrw();
		for (uint32_t i = 0; i < pair_count; i++) {
			elements[i] = { pairs.get<ExpressionNode>(2 * i), pairs.get<ExpressionNode>(2 * i + 1) };
		}
	}
	pop_multiline();
	expect(Token::BRACE_CLOSE, R"(Expected closing "}" after dictionary elements.)");
	complete_extents(dictionary);

	return dictionary;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign) {
	// Parentheses leave no node in the tree.
	ExpressionNode *grouped = parse_expression(false);
	pop_multiline();
	if (grouped == nullptr) {
		push_error(R"(Expected grouping expression.)");
	} else {
		expect(Token::PARENTHESIS_CLOSE, R"*(Expected closing ")" after grouping expression.)*");
	}
	return grouped;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign) {
	SubscriptNode *attribute = make_node<SubscriptNode>();
	restart_extents_at(attribute, p_previous_operand);

	if (completion_mode) {
		bool is_builtin = false;
		if (p_previous_operand != nullptr && p_previous_operand->type == Node::IDENTIFIER) {
			const IdentifierNode *id = static_cast<const IdentifierNode *>(p_previous_operand);
			const Variant::Type builtin_type = get_builtin_type(id->name);
			if (builtin_type < Variant::VARIANT_MAX) {
				make_completion_context(COMPLETION_BUILT_IN_TYPE_CONSTANT_OR_STATIC_METHOD, builtin_type, true);
				is_builtin = true;
			}
		}
		if (!is_builtin) {
			make_completion_context(COMPLETION_ATTRIBUTE, attribute, -1, true);
		}
	}

	attribute->base = p_previous_operand;

	if (current.is_node_name()) {
		// Keywords name attributes too ("x.class", "x.signal").
		current.type = Token::IDENTIFIER;
	}
	if (!expect(Token::IDENTIFIER, R"(Expected identifier after "." for attribute access.)")) {
		complete_extents(attribute);
		return attribute;
	}

	attribute->is_attribute = true;
	attribute->attribute = parse_identifier();

	complete_extents(attribute);
	return attribute;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign) {
	SubscriptNode *subscript = make_node<SubscriptNode>();
	restart_extents_at(subscript, p_previous_operand);

	make_completion_context(COMPLETION_SUBSCRIPT, subscript, -1, true);

	subscript->base = p_previous_operand;
	subscript->index = parse_expression(false);

	if (subscript->index == nullptr) {
		push_error(R"(Expected expression after "[".)");
	}

	pop_multiline();
	expect(Token::BRACKET_CLOSE, R"(Expected "]" after subscription index.)");
	complete_extents(subscript);

	return subscript;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign) {
	CastNode *cast = make_node<CastNode>();
	restart_extents_at(cast, p_previous_operand);

	cast->operand = p_previous_operand;
	cast->cast_type = parse_type();
	complete_extents(cast);

	if (cast->cast_type == nullptr) {
		// The cast node is dropped; it stays owned by the parser.
		push_error(R"(Expected type specifier after "as".)");
		return p_previous_operand;
	}

	return cast;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign) {
	// "x is not T" is a negation over a type test.
	UnaryOpNode *not_node = nullptr;
	if (match(Token::NOT)) {
		not_node = make_node<UnaryOpNode>();
		restart_extents_at(not_node, p_previous_operand);
		not_node->operation = UnaryOpNode::OP_LOGIC_NOT;
		not_node->variant_op = Variant::OP_NOT;
	}

	TypeTestNode *type_test = make_node<TypeTestNode>();
	restart_extents_at(type_test, p_previous_operand);

	type_test->operand = p_previous_operand;
	type_test->test_type = parse_type();
	complete_extents(type_test);

	if (not_node != nullptr) {
		not_node->operand = type_test;
		complete_extents(not_node);
	}

	if (type_test->test_type == nullptr) {
		if (not_node == nullptr) {
			push_error(R"(Expected type specifier after "is".)");
		} else {
			push_error(R"(Expected type specifier after "is not".)");
		}
	}

	if (not_node != nullptr) {
		return not_node;
	}
	return type_test;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign) {
	push_error(R"("yield" was removed in Orvid 4. Use "await" instead.)");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_invalid_token(ExpressionNode *p_previous_operand, bool p_can_assign) {
	// Only for the "?" of other languages' ternaries; the expression ends before what follows it.
	push_error(R"(Unexpected "?" in source. If you want a ternary operator, use "truthy_value if true_condition else falsy_value".)");
	return p_previous_operand;
}

/*************************************************************************/
/* Calls, node paths and preloads                                        */
/*************************************************************************/

OVScriptParser::ExpressionNode *OVScriptParser::parse_call(ExpressionNode *p_previous_operand, bool p_can_assign) {
	CallNode *call = make_node<CallNode>();
	if (p_previous_operand != nullptr) {
		// The call starts where its callee does.
		call->start_line = p_previous_operand->start_line;
		call->end_line = p_previous_operand->end_line;
		call->start_column = p_previous_operand->start_column;
		call->end_column = p_previous_operand->end_column;
		call->leftmost_column = p_previous_operand->leftmost_column;
		call->rightmost_column = p_previous_operand->rightmost_column;
	}

	if (previous.type == Token::SUPER) {
		call->is_super = true;
		// "super" is a prefix token, so the climbing loop pushed nothing for its parenthesis.
		push_multiline(true);
		if (match(Token::PARENTHESIS_OPEN)) {
			// "super(...)" calls the base function of the current function's name.
			if (enclosing_function == nullptr) {
				push_error(R"(Cannot use implicit "super" call outside of a function.)");
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			if (enclosing_function->identifier != nullptr) {
				call->function_name = enclosing_function->identifier->name;
			} else {
				call->function_name = "<anonymous>";
			}
		} else {
			expect(Token::PERIOD, R"*(Expected "." or "(" after "super".)*");
			make_completion_context(COMPLETION_SUPER_METHOD, call, 1, true);
			if (!expect(Token::IDENTIFIER, R"(Expected function name after ".".)")) {
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			IdentifierNode *identifier = parse_identifier();
			call->callee = identifier;
			call->function_name = identifier->name;
			expect(Token::PARENTHESIS_OPEN, R"*(Expected "(" after function name.)*");
		}
	} else {
		call->callee = p_previous_operand;

		if (call->callee == nullptr) {
			push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
		} else if (call->callee->type == Node::IDENTIFIER) {
			call->function_name = static_cast<IdentifierNode *>(call->callee)->name;
			make_completion_context(COMPLETION_METHOD, call->callee, -1, true);
		} else if (call->callee->type == Node::SUBSCRIPT && static_cast<SubscriptNode *>(call->callee)->is_attribute) {
			const SubscriptNode *attribute = static_cast<SubscriptNode *>(call->callee);
			if (attribute->attribute != nullptr) {
				call->function_name = attribute->attribute->name;
			}
			make_completion_context(COMPLETION_ATTRIBUTE_METHOD, call->callee, -1, true);
		} else {
			// "a[i](x)", "f()(x)", a literal or an operator: the analyzer is told nothing to call.
			push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
		}
	}

	// Arguments.
	CompletionType completion_type = COMPLETION_CALL_ARGUMENTS;
	if (call->function_name == "load") {
		completion_type = COMPLETION_RESOURCE_PATH;
	}
	push_completion_call(call);
	ListCollector arguments(this);
	int argument_index = 0;
	do {
		make_completion_context(completion_type, call, argument_index, true);
		if (check(Token::PARENTHESIS_CLOSE)) {
			// An empty list, or a trailing comma.
			break;
		}
		ExpressionNode *argument = parse_expression(false);
		if (argument == nullptr) {
			push_error(R"(Expected expression as the function argument.)");
		} else {
			arguments.push_back(argument);

			if (argument->type == Node::LITERAL) {
				override_completion_context(argument, completion_type, call, argument_index);
			}
		}
		completion_type = COMPLETION_CALL_ARGUMENTS;
		argument_index++;
	} while (match(Token::COMMA));
	arguments.move_to(call->arguments);
	pop_completion_call();

	pop_multiline();
	expect(Token::PARENTHESIS_CLOSE, R"*(Expected closing ")" after call arguments.)*");
	complete_extents(call);

	return call;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign) {
	// Completion works after a bare "$" too.
	make_completion_context(COMPLETION_GET_NODE, nullptr, -1, true);

	const bool starts_well = current.is_node_name() || check(Token::SLASH) || check(Token::PERCENT) || (check(Token::LITERAL) && current.literal.get_type() == Variant::STRING);
	if (!starts_well) {
		push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
		return nullptr;
	}

	GetNodeNode *get_node = make_node<GetNodeNode>();

	if (previous.type == Token::DOLLAR) {
		// An absolute path keeps its leading slash, which the loop takes.
		match(Token::SLASH);
	} else {
		get_node->use_dollar = false;
	}

	int context_argument = 0;

	enum PathState {
		PATH_STATE_START,
		PATH_STATE_SLASH,
		PATH_STATE_PERCENT,
		PATH_STATE_NODE_NAME,
	} path_state = PATH_STATE_START;

	// After a node path, "/" and "%" always continue it: "$A % 2" is not a modulo.
	do {
		if (previous.type == Token::PERCENT) {
			if (path_state != PATH_STATE_START && path_state != PATH_STATE_SLASH) {
				push_error(R"("%" is only valid in the beginning of a node name (either after "$" or after "/"))");
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "%";
			path_state = PATH_STATE_PERCENT;
		} else if (previous.type == Token::SLASH) {
			if (path_state != PATH_STATE_START && path_state != PATH_STATE_NODE_NAME) {
				push_error(R"("/" is only valid at the beginning of the path or after a node name.)");
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "/";
			path_state = PATH_STATE_SLASH;
		}

		make_completion_context(COMPLETION_GET_NODE, get_node, context_argument, true);

		if (match(Token::LITERAL)) {
			if (previous.literal.get_type() != Variant::STRING) {
				String previous_token;
				switch (path_state) {
					case PATH_STATE_START:
						previous_token = "$";
						break;
					case PATH_STATE_PERCENT:
						previous_token = "%";
						break;
					case PATH_STATE_SLASH:
						previous_token = "/";
						break;
					default:
						break;
				}
				push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous_token));
				complete_extents(get_node);
				return nullptr;
			}

			get_node->full_path += previous.literal.operator String();
			path_state = PATH_STATE_NODE_NAME;
		} else if (current.is_node_name()) {
			// Keywords are node names too ("$class").
			advance();
			get_node->full_path += previous.literal.operator String();
			path_state = PATH_STATE_NODE_NAME;
		} else if (!check(Token::SLASH) && !check(Token::PERCENT)) {
			push_error(vformat(R"(Unexpected "%s" in node path.)", current.get_name()));
			complete_extents(get_node);
			return nullptr;
		}
		if (check(Token::SLASH) || check(Token::PERCENT)) {
			context_argument++;
		}
	} while (match(Token::SLASH) || match(Token::PERCENT));

	complete_extents(get_node);
	return get_node;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign) {
	PreloadNode *preload = make_node<PreloadNode>();
	preload->resolved_path = "<missing path>";

	push_multiline(true);
	expect(Token::PARENTHESIS_OPEN, R"*(Expected "(" after "preload".)*");

	make_completion_context(COMPLETION_RESOURCE_PATH, preload, -1, true);
	push_completion_call(preload);

	// Any expression is accepted here; the analyzer requires a constant path.
	preload->path = parse_expression(false);

	if (preload->path == nullptr) {
		push_error(R"*(Expected resource path after "(".)*");
	} else if (preload->path->type == Node::LITERAL) {
		override_completion_context(preload->path, COMPLETION_RESOURCE_PATH, preload);
	}

	pop_completion_call();

	pop_multiline();
	expect(Token::PARENTHESIS_CLOSE, R"*(Expected ")" after preload path.)*");
	complete_extents(preload);

	return preload;
}

/*************************************************************************/
/* Lambdas                                                               */
/*************************************************************************/

OVScriptParser::ExpressionNode *OVScriptParser::parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign) {
	LambdaNode *lambda = make_node<LambdaNode>();
	lambda->parent_function = enclosing_function;
	lambda->parent_lambda = enclosing_lambda;

	FunctionNode *function = make_node<FunctionNode>();
	function->source_lambda = lambda;

	function->is_static = enclosing_function != nullptr ? enclosing_function->is_static : false;

	if (match(Token::IDENTIFIER)) {
		function->identifier = parse_identifier();
	}

	// A lambda body is made of lines and blocks even inside brackets. There the tokenizer measures
	// indentation against a saved copy of its levels, restored when the body ends.
	const bool multiline_context = is_multiline();
	push_multiline(false);
	if (multiline_context) {
		tokenizer->push_expression_indented_block();
	}

	push_multiline(true); // For the parameters.
	if (function->identifier != nullptr) {
		expect(Token::PARENTHESIS_OPEN, R"(Expected opening "(" after lambda name.)");
	} else {
		expect(Token::PARENTHESIS_OPEN, R"(Expected opening "(" after "func".)");
	}

	FunctionNode *previous_function = enclosing_function;
	enclosing_function = function;

	LambdaNode *previous_lambda = enclosing_lambda;
	enclosing_lambda = lambda;

	SuiteNode *body = make_node<SuiteNode>();
	body->parent_function = enclosing_function;
	body->parent_block = enclosing_suite;

	SuiteNode *previous_suite = enclosing_suite;
	enclosing_suite = body;

	parse_function_signature(function, body, "lambda");

	enclosing_suite = previous_suite;

	const bool previous_in_lambda = inside_lambda;
	inside_lambda = true;

	// "break" and "continue" in the body cannot reach a loop outside it.
	const bool could_break = break_allowed;
	const bool could_continue = continue_allowed;
	break_allowed = false;
	continue_allowed = false;

	function->body = parse_suite("lambda declaration", body, true);
	complete_extents(function);
	complete_extents(lambda);

	pop_multiline();

	if (multiline_context) {
		// Back inside the brackets: the layout tokens that ended the body are white space there.
		// They are passed without advance(), so the previous token stays the lambda's last.
		skip_layout_tokens();
		tokenizer->pop_expression_indented_block();
	}

	enclosing_function = previous_function;
	enclosing_lambda = previous_lambda;
	inside_lambda = previous_in_lambda;
	break_allowed = could_break;
	continue_allowed = could_continue;
	lambda->function = function;

	return lambda;
}
