#include "core/string/plural_rule_expression.h"

#include "core/error/error_macros.h"

#include <climits>

// Recursive descent over the text, one function per precedence level. Binary operators of one level
// are read in a loop (left to right), so only parentheses and unary operators recurse; both count
// towards the nesting bound.
struct PluralRuleExpression::Parser {
	PluralRuleExpression &expression;
	const String &source;
	const char32_t *text;
	int64_t length;
	int64_t pos = 0;
	int nesting = 0;
	String error;

	Parser(PluralRuleExpression &p_expression, const String &p_text) :
	        expression(p_expression), source(p_text), text(p_text.get_data()), length(p_text.length()) {}

	void skip_spaces() {
		while (pos < length && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
			pos++;
		}
	}

	// Consumes p_token when the text continues with it (after white space).
	bool accept(const char *p_token) {
		skip_spaces();
		int64_t i = 0;
		while (p_token[i] != '\0') {
			if (pos + i >= length || text[pos + i] != (char32_t)p_token[i]) {
				return false;
			}
			i++;
		}
		pos += i;
		return true;
	}

	bool fail(const String &p_error) {
		if (error.is_empty()) {
			error = p_error;
		}
		return false;
	}

	bool add_node(Operator p_op, int32_t p_left, int32_t p_right, int64_t p_value, int32_t &r_index) {
		Node node;
		node.op = p_op;
		node.left = p_left;
		node.right = p_right;
		node.value = p_value;
		for (int32_t child : { p_left, p_right }) {
			if (child >= 0 && expression.nodes[child].depth + 1 > node.depth) {
				node.depth = expression.nodes[child].depth + 1;
			}
		}
		if (node.depth > MAX_TREE_DEPTH) {
			return fail("Expression is too deeply nested");
		}
		r_index = (int32_t)expression.nodes.size();
		expression.nodes.push_back(node);
		return true;
	}

	bool enter() {
		if (++nesting > MAX_NESTING) {
			return fail("Expression is too deeply nested");
		}
		return true;
	}

	bool parse_primary(int32_t &r_index) {
		skip_spaces();
		if (pos >= length) {
			return fail("Expected an expression");
		}
		const char32_t c = text[pos];
		if (c == '(') {
			pos++;
			if (!enter() || !parse_or(r_index)) {
				return false;
			}
			nesting--;
			if (!accept(")")) {
				return fail("Expected ')'");
			}
			return true;
		}
		if (c >= '0' && c <= '9') {
			int64_t value = 0;
			while (pos < length && text[pos] >= '0' && text[pos] <= '9') {
				const int64_t digit = text[pos] - '0';
				if (value > (INT64_MAX - digit) / 10) {
					return fail("Integer constant is too large");
				}
				value = value * 10 + digit;
				pos++;
			}
			return add_node(OP_CONSTANT, -1, -1, value, r_index);
		}
		if (c == 'n' && !(pos + 1 < length && is_identifier_char(text[pos + 1]))) {
			pos++;
			return add_node(OP_INPUT, -1, -1, 0, r_index);
		}
		if (is_identifier_char(c)) {
			int64_t end = pos;
			while (end < length && is_identifier_char(text[end])) {
				end++;
			}
			return fail("Unknown identifier '" + source.substr((int)pos, (int)(end - pos)) + "'");
		}
		return fail("Unexpected character '" + String::chr(c) + "'");
	}

	static bool is_identifier_char(char32_t p_char) {
		return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= '0' && p_char <= '9') || p_char == '_';
	}

	bool parse_unary(int32_t &r_index) {
		skip_spaces();
		Operator op;
		if (accept("!")) {
			op = OP_NOT;
		} else if (accept("-")) {
			op = OP_NEGATE;
		} else if (accept("+")) {
			// Unary plus changes nothing but still nests.
			if (!enter() || !parse_unary(r_index)) {
				return false;
			}
			nesting--;
			return true;
		} else {
			return parse_primary(r_index);
		}
		int32_t operand;
		if (!enter() || !parse_unary(operand)) {
			return false;
		}
		nesting--;
		return add_node(op, operand, -1, 0, r_index);
	}

	// Reads an operator of one binary level at the current position, or returns false. The tokens list
	// longer operators before their prefixes ("<=" before "<").
	struct Token {
		const char *text;
		Operator op;
	};

	template <size_t N>
	bool accept_operator(const Token (&p_tokens)[N], Operator &r_op) {
		skip_spaces();
		for (const Token &token : p_tokens) {
			const int64_t saved = pos;
			if (accept(token.text)) {
				r_op = token.op;
				return true;
			}
			pos = saved;
		}
		return false;
	}

	template <size_t N>
	bool parse_binary(const Token (&p_tokens)[N], bool (Parser::*p_operand)(int32_t &), int32_t &r_index) {
		if (!(this->*p_operand)(r_index)) {
			return false;
		}
		Operator op;
		while (accept_operator(p_tokens, op)) {
			int32_t right;
			if (!(this->*p_operand)(right)) {
				return false;
			}
			if (!add_node(op, r_index, right, 0, r_index)) {
				return false;
			}
		}
		return true;
	}

	bool parse_multiplicative(int32_t &r_index) {
		static constexpr Token tokens[] = { { "*", OP_MULTIPLY }, { "/", OP_DIVIDE }, { "%", OP_MODULO } };
		return parse_binary(tokens, &Parser::parse_unary, r_index);
	}

	bool parse_additive(int32_t &r_index) {
		static constexpr Token tokens[] = { { "+", OP_ADD }, { "-", OP_SUBTRACT } };
		return parse_binary(tokens, &Parser::parse_multiplicative, r_index);
	}

	bool parse_relational(int32_t &r_index) {
		static constexpr Token tokens[] = { { "<=", OP_LESS_EQUAL }, { ">=", OP_GREATER_EQUAL }, { "<", OP_LESS }, { ">", OP_GREATER } };
		return parse_binary(tokens, &Parser::parse_additive, r_index);
	}

	bool parse_equality(int32_t &r_index) {
		static constexpr Token tokens[] = { { "==", OP_EQUAL }, { "!=", OP_NOT_EQUAL } };
		return parse_binary(tokens, &Parser::parse_relational, r_index);
	}

	bool parse_and(int32_t &r_index) {
		static constexpr Token tokens[] = { { "&&", OP_AND } };
		return parse_binary(tokens, &Parser::parse_equality, r_index);
	}

	bool parse_or(int32_t &r_index) {
		static constexpr Token tokens[] = { { "||", OP_OR } };
		return parse_binary(tokens, &Parser::parse_and, r_index);
	}

	bool parse(int32_t &r_index) {
		if (!parse_or(r_index)) {
			return false;
		}
		skip_spaces();
		if (pos < length) {
			return fail("Unexpected character '" + String::chr(text[pos]) + "'");
		}
		return true;
	}
};

Error PluralRuleExpression::parse(const String &p_expression) {
	nodes.clear();
	root = -1;
	error_text = String();
	execute_failed = false;

	Parser parser(*this, p_expression);
	int32_t index = -1;
	if (!parser.parse(index)) {
		nodes.clear();
		error_text = parser.error;
		return ERR_INVALID_PARAMETER;
	}
	root = index;
	return OK;
}

// Wrapping arithmetic: the operands come from outside data, and signed overflow must not be undefined.
static int64_t _plural_rule_wrap(uint64_t p_value) {
	return (int64_t)p_value;
}

bool PluralRuleExpression::_evaluate(int32_t p_node, int64_t p_n, int64_t &r_value) {
	const Node &node = nodes[p_node];
	switch (node.op) {
		case OP_CONSTANT:
			r_value = node.value;
			return true;
		case OP_INPUT:
			r_value = p_n;
			return true;
		default:
			break;
	}

	int64_t left;
	if (!_evaluate(node.left, p_n, left)) {
		return false;
	}
	switch (node.op) {
		case OP_NOT:
			r_value = left == 0;
			return true;
		case OP_NEGATE:
			r_value = _plural_rule_wrap(0 - (uint64_t)left);
			return true;
		case OP_AND:
			if (left == 0) {
				r_value = 0;
				return true;
			}
			break;
		case OP_OR:
			if (left != 0) {
				r_value = 1;
				return true;
			}
			break;
		default:
			break;
	}

	int64_t right;
	if (!_evaluate(node.right, p_n, right)) {
		return false;
	}
	switch (node.op) {
		case OP_MULTIPLY:
			r_value = _plural_rule_wrap((uint64_t)left * (uint64_t)right);
			return true;
		case OP_DIVIDE:
		case OP_MODULO:
			if (right == 0) {
				error_text = node.op == OP_DIVIDE ? "Division by zero error" : "Modulo by zero error";
				return false;
			}
			// The one quotient that does not fit wraps to itself; its remainder is 0.
			if (left == INT64_MIN && right == -1) {
				r_value = node.op == OP_DIVIDE ? INT64_MIN : 0;
				return true;
			}
			r_value = node.op == OP_DIVIDE ? left / right : left % right;
			return true;
		case OP_ADD:
			r_value = _plural_rule_wrap((uint64_t)left + (uint64_t)right);
			return true;
		case OP_SUBTRACT:
			r_value = _plural_rule_wrap((uint64_t)left - (uint64_t)right);
			return true;
		case OP_LESS:
			r_value = left < right;
			return true;
		case OP_LESS_EQUAL:
			r_value = left <= right;
			return true;
		case OP_GREATER:
			r_value = left > right;
			return true;
		case OP_GREATER_EQUAL:
			r_value = left >= right;
			return true;
		case OP_EQUAL:
			r_value = left == right;
			return true;
		case OP_NOT_EQUAL:
			r_value = left != right;
			return true;
		case OP_AND:
		case OP_OR:
			r_value = right != 0;
			return true;
		default:
			break;
	}
	error_text = "Invalid operator";
	return false;
}

int64_t PluralRuleExpression::execute(int64_t p_n, bool p_show_error) {
	execute_failed = false;
	if (root < 0) {
		execute_failed = true;
		if (p_show_error) {
			ERR_PRINT("There was previously a parse error: " + error_text + ".");
		}
		return 0;
	}
	int64_t value = 0;
	if (!_evaluate(root, p_n, value)) {
		execute_failed = true;
		if (p_show_error) {
			ERR_PRINT(error_text);
		}
		return 0;
	}
	return value;
}
