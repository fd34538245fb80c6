#pragma once

// `Expression`: one-line expressions over values (literals, operators, indexing, method calls,
// utility functions, constructors of value types and named inputs), parsed once and executed any
// number of times against different inputs and base instances.
//
// The tokenizer hands out one token at a time from the text at the read position; the parser saves
// and restores that position to look ahead. Each parser call collects operands and operators into a
// flat list and folds it by priority into a tree of nodes. Every node of a parse, including those of
// a parse that fails, sits on one list owned by the expression and freed all at once, so no node
// frees its children and a failed parse leaks nothing.
//
// Texts come from data files (translations, scenes, shaders), so parsing bounds both its own
// recursion and the depth of the tree it builds; evaluation recurses only over that bounded tree.
// Callers that evaluate such texts pass const calls only, which refuses methods that change their
// object. One expression serves one thread at a time.

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class Expression : public RefCounted {
	OVCLASS(Expression, RefCounted);

public:
	// Deepest nesting of parentheses, brackets, braces and argument lists that parsing follows, and
	// deepest tree it builds (chains of operators, indexes and calls deepen the tree without nesting).
	static constexpr int MAX_NESTING = 128;
	static constexpr int MAX_TREE_DEPTH = 1024;

	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_INPUT,
		TK_EOF,
		TK_ERROR,
		TK_MAX,
	};

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

	struct ENode {
		enum Type {
			TYPE_INPUT,
			TYPE_CONSTANT,
			TYPE_SELF,
			TYPE_OPERATOR,
			TYPE_INDEX,
			TYPE_NAMED_INDEX,
			TYPE_ARRAY,
			TYPE_DICTIONARY,
			TYPE_CONSTRUCTOR,
			TYPE_BUILTIN_FUNC,
			TYPE_CALL,
		};

		ENode *next = nullptr;
		Type type = TYPE_INPUT;
		// Levels of the subtree under this node, itself included.
		int depth = 1;

		ENode() {}
		virtual ~ENode() {}
	};

	struct InputNode : public ENode {
		int index = 0;
		InputNode() { type = TYPE_INPUT; }
	};

	struct ConstantNode : public ENode {
		Variant value;
		ConstantNode() { type = TYPE_CONSTANT; }
	};

	struct SelfNode : public ENode {
		SelfNode() { type = TYPE_SELF; }
	};

	struct OperatorNode : public ENode {
		Variant::Operator op = Variant::OP_ADD;
		// The second operand is null for a one-operand operator.
		ENode *nodes[2] = { nullptr, nullptr };
		OperatorNode() { type = TYPE_OPERATOR; }
	};

	struct IndexNode : public ENode {
		ENode *base = nullptr;
		ENode *index = nullptr;
		IndexNode() { type = TYPE_INDEX; }
	};

	struct NamedIndexNode : public ENode {
		ENode *base = nullptr;
		StringName name;
		NamedIndexNode() { type = TYPE_NAMED_INDEX; }
	};

	struct ArrayNode : public ENode {
		LocalVector<ENode *> array;
		ArrayNode() { type = TYPE_ARRAY; }
	};

	struct DictionaryNode : public ENode {
		// Keys and values alternate: key 0, value 0, key 1, value 1 and so on.
		LocalVector<ENode *> dict;
		DictionaryNode() { type = TYPE_DICTIONARY; }
	};

	struct ConstructorNode : public ENode {
		Variant::Type data_type = Variant::NIL;
		LocalVector<ENode *> arguments;
		ConstructorNode() { type = TYPE_CONSTRUCTOR; }
	};

	struct BuiltinFuncNode : public ENode {
		StringName func;
		LocalVector<ENode *> arguments;
		BuiltinFuncNode() { type = TYPE_BUILTIN_FUNC; }
	};

	struct CallNode : public ENode {
		ENode *base = nullptr;
		StringName method;
		LocalVector<ENode *> arguments;
		CallNode() { type = TYPE_CALL; }
	};

private:
	// One entry of a parser call's pending list: an operator or an operand.
	struct PendingEntry {
		bool is_op = false;
		Variant::Operator op = Variant::OP_ADD;
		ENode *node = nullptr;
	};

	String expression;
	int32_t str_ofs = 0;
	String error_str;
	// Set until a parse succeeds, so that executing before any parse fails with the parse report.
	bool error_set = true;
	bool execution_error = false;

	ENode *root = nullptr;
	ENode *nodes = nullptr;
	Vector<String> input_names;
	int parse_nesting = 0;

	void _set_error(const String &p_err);
	char32_t _read_char();

	Error _get_token(Token &r_token);
	Error _token_error(Token &r_token, const String &p_err);
	Error _read_string(char32_t p_quote, Token &r_token);
	void _read_number(char32_t p_first, Token &r_token);
	void _read_name(char32_t p_first, Token &r_token);

	template <typename T>
	T *_alloc_node() {
		T *node = memnew(T);
		node->next = nodes;
		nodes = node;
		return node;
	}
	bool _add_child_depth(ENode *p_parent, const ENode *p_child);
	void _free_nodes();

	ENode *_parse_expression();
	ENode *_parse_operand(LocalVector<PendingEntry> &r_pending);
	ENode *_parse_postfix(ENode *p_operand);
	bool _parse_list(ENode *p_owner, LocalVector<ENode *> &r_items, TokenType p_close, const char *p_expected);
	bool _parse_arguments(ENode *p_owner, LocalVector<ENode *> &r_arguments);
	ENode *_fold(LocalVector<PendingEntry> &r_pending);

	bool _execute(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str);
	bool _execute_arguments(const Array &p_inputs, Object *p_instance, const LocalVector<ENode *> &p_arguments, LocalVector<Variant> &r_values, LocalVector<const Variant *> &r_pointers, bool p_const_calls_only, String &r_error_str);

protected:
	static void _bind_methods();

public:
	Error parse(const String &p_expression, const Vector<String> &p_input_names = Vector<String>());
	Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true, bool p_const_calls_only = false);
	bool has_execute_failed() const { return execution_error; }
	String get_error_text() const { return error_str; }

	Expression() {}
	~Expression();
};
