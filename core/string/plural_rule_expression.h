#pragma once

// One test or leaf of a catalogue's plural rule: an integer expression over the count "n" in the C
// operators that gettext plural rules use (the conditional operator excepted, which the translation
// splits off before it gets here). Integer literals, "n", parentheses, unary "!", "-" and "+", then
// "*", "/", "%", "+", "-", the four orderings, "==", "!=", "&&" and "||" with C precedence and
// short-circuit evaluation. Comparisons and the logical operators yield 0 or 1, as in C.
//
// The text comes from outside data, so parsing bounds both the nesting of parentheses and unary
// operators and the depth of the tree it builds; evaluation recurses only over that bounded tree.
// Arithmetic wraps on overflow and division or remainder by zero fails the evaluation instead of
// trapping.

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

class PluralRuleExpression {
public:
	// Deepest nesting of parentheses and unary operators, and deepest tree, that parsing accepts. Real
	// rules stay below ten.
	static constexpr int MAX_NESTING = 64;
	static constexpr int MAX_TREE_DEPTH = 256;

private:
	enum Operator : uint8_t {
		OP_CONSTANT,
		OP_INPUT,
		OP_NOT,
		OP_NEGATE,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_MODULO,
		OP_ADD,
		OP_SUBTRACT,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_AND,
		OP_OR,
	};

	struct Node {
		Operator op = OP_CONSTANT;
		int32_t left = -1;
		int32_t right = -1;
		int32_t depth = 1;
		int64_t value = 0;
	};

	// The parsed tree, children before their parents; -1 while nothing parsed.
	LocalVector<Node> nodes;
	int32_t root = -1;

	String error_text;
	bool execute_failed = false;

	struct Parser;

	bool _evaluate(int32_t p_node, int64_t p_n, int64_t &r_value);

public:
	// Parses p_expression, replacing what was parsed before. ERR_INVALID_PARAMETER when it does not parse;
	// get_error_text() then says why.
	Error parse(const String &p_expression);

	// The value of the parsed expression for the count p_n. A failure (nothing parsed, or a division by
	// zero) returns 0, sets the failed flag and, with p_show_error, reports the error text.
	int64_t execute(int64_t p_n, bool p_show_error = true);

	bool has_execute_failed() const { return execute_failed; }
	String get_error_text() const { return error_text; }
};
