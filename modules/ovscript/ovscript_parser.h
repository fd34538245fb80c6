#pragma once

// `OVScriptParser`: turns one OVScript file into a syntax tree rooted at a `ClassNode`.
//
// The parser pulls tokens from a tokenizer (text or binary) one at a time and descends through the
// grammar: program and class bodies (ovscript_parser.cpp), members (ovscript_parser_members.cpp),
// statements and match patterns (ovscript_parser_statements.cpp), expressions, calls and lambdas
// (ovscript_parser_expressions.cpp), annotations (ovscript_parser_annotations.cpp, handlers in
// ovscript_parser_annotation_handlers.cpp). Errors never stop it: each one becomes an `ErrorRecord`,
// panic mode skips to the next statement, and one run reports every fault it meets.
//
// Ownership: every node is allocated by `make_node`, linked at the head of `all_nodes` and freed
// with the parser (by `clear` or the destructor), never one by one; pointers between nodes do not
// own. The tree stays valid as long as its parser. Nesting deeper than `MAX_NESTING_DEPTH` is one
// parse error, so no script can exhaust the stack.
//
// A parser is used by one thread at a time. The annotation registry and the built-in type-name
// table are process-wide, filled once and read-only afterwards.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"
#include "modules/ovscript/ovscript_tokenizer.h"

#include <algorithm>
#include <new>
#include <utility>

class OVScriptParserRef;

// A member that most values leave empty, kept out of line: it costs one pointer until it is first
// written, then behaves as a value (copies are deep). Reading an unset one gives an empty value.
// The value is either its own allocation or placed in storage someone else owns (a parser's node
// blocks, see `set_external`), in which case only its destructor runs here.
template <typename T>
class OVScriptOutOfLine {
	// The value's address; the low bit marks storage that is not ours to free.
	uintptr_t bits = 0;
	static constexpr uintptr_t EXTERNAL = 1;

	T *ptr() const { return (T *)(bits & ~EXTERNAL); }
	void release() {
		if (bits == 0) {
			return;
		}
		if (bits & EXTERNAL) {
			ptr()->~T();
		} else {
			memdelete(ptr());
		}
		bits = 0;
	}

	static const T &empty_value() {
		static const T empty;
		return empty;
	}

public:
	bool is_set() const { return bits != 0; }
	const T &get() const { return bits != 0 ? *ptr() : empty_value(); }
	T &write() {
		if (bits == 0) {
			bits = (uintptr_t)memnew(T);
		}
		return *ptr();
	}
	// Takes a value constructed in storage that outlives this holder.
	void set_external(T *p_value) {
		release();
		bits = (uintptr_t)p_value | EXTERNAL;
	}
	const T *operator->() const { return &get(); }
	T *operator->() { return &write(); }
	const T &operator*() const { return get(); }
	T &operator*() { return write(); }

	OVScriptOutOfLine() {}
	OVScriptOutOfLine(const OVScriptOutOfLine &p_other) {
		if (p_other.bits != 0) {
			bits = (uintptr_t)memnew(T(*p_other.ptr()));
		}
	}
	OVScriptOutOfLine(OVScriptOutOfLine &&p_other) :
			bits(p_other.bits) {
		p_other.bits = 0;
	}
	OVScriptOutOfLine &operator=(const OVScriptOutOfLine &p_other) {
		if (this != &p_other) {
			OVScriptOutOfLine copy(p_other);
			std::swap(bits, copy.bits);
		}
		return *this;
	}
	OVScriptOutOfLine &operator=(OVScriptOutOfLine &&p_other) {
		std::swap(bits, p_other.bits);
		return *this;
	}
	~OVScriptOutOfLine() { release(); }
};

class OVScriptParser {
public:
	struct AnnotationInfo;
	struct ClassNode;
	struct ExpressionNode;
	struct IdentifierNode;
	struct SuiteNode;
	struct FunctionNode;
	struct LambdaNode;
	struct AnnotationNode;

	/*************************************************************************/
	/* Script data type                                                      */
	/*************************************************************************/

	// The static type of a node, member, local or container element. A value: copied freely, owning
	// everything but the class node it may point to.
	class DataType {
	public:
		enum Kind : int32_t {
			BUILTIN,
			NATIVE,
			SCRIPT,
			CLASS, // Script class of this language's trees.
			ENUM,
			VARIANT, // Can be any type.
			RESOLVING, // Being resolved right now; meeting it again is a cycle.
			UNRESOLVED,
		};

		enum TypeSource : int32_t {
			UNDETECTED, // No type information; the value may hold anything.
			INFERRED, // A type was inferred, but the variable stays dynamic.
			ANNOTATED_EXPLICIT, // Written explicitly, or fixed by the construct.
			ANNOTATED_INFERRED, // Static, taken from the assigned value.
		};

		Vector<DataType> container_element_types;
		Kind kind = UNRESOLVED;
		TypeSource type_source = UNDETECTED;

		bool is_constant = false;
		bool is_read_only = false;
		bool is_meta_type = false;
		bool is_pseudo_type = false;
		bool is_coroutine = false;

		Variant::Type builtin_type = Variant::NIL;
		StringName native_type;
		StringName enum_type;
		Ref<Script> script_type;
		String script_path;
		ClassNode *class_type = nullptr;

		// Signatures and enumerators are rare among the types of a tree, so every node does not pay
		// for them: "->" reads or writes them ("type.enum_values->insert(...)").
		OVScriptOutOfLine<MethodInfo> method_info;
		OVScriptOutOfLine<HashMap<StringName, int64_t>> enum_values;

		_FORCE_INLINE_ bool is_hard_type() const { return type_source > INFERRED; }
		_FORCE_INLINE_ bool is_variant() const { return kind == VARIANT || kind == RESOLVING || kind == UNRESOLVED; }
		_FORCE_INLINE_ bool is_set() const { return kind != RESOLVING && kind != UNRESOLVED; }
		_FORCE_INLINE_ bool has_no_type() const { return type_source == UNDETECTED; }

		String to_string() const;
		PropertyInfo to_property_info(const String &p_name) const;
		// Whether a value of p_other can be referenced as this type (same or derived class or script).
		bool can_reference(const DataType &p_other) const;

		bool is_typed_container_type() const;
		DataType get_typed_container_type() const;
		DataType get_container_element_type(int p_index) const;
		// The element type, or the default element type when there is none at that index.
		DataType get_container_element_type_or_variant(int p_index) const;
		bool has_container_element_types() const { return !container_element_types.is_empty(); }

		// The type that stands in for a missing element type: any value, inferred.
		static DataType get_variant_type();

		// Equality as the analyzer compares types: dynamic types equal anything; element types, flags,
		// paths and enumerators take no part.
		bool operator==(const DataType &p_other) const;
		bool operator!=(const DataType &p_other) const { return !(*this == p_other); }
	};

	/*************************************************************************/
	/* Syntax tree nodes                                                     */
	/*************************************************************************/

	struct Node {
		// Numbered alphabetically by class name; the numbers are fixed.
		enum Type : int32_t {
			NONE,
			ANNOTATION,
			ARRAY,
			ASSERT,
			ASSIGNMENT,
			AWAIT,
			BINARY_OPERATOR,
			BREAK,
			BREAKPOINT,
			CALL,
			CAST,
			CLASS,
			CONSTANT,
			CONTINUE,
			DICTIONARY,
			ENUM,
			FOR,
			FUNCTION,
			GET_NODE,
			IDENTIFIER,
			IF,
			LAMBDA,
			LITERAL,
			MATCH,
			MATCH_BRANCH,
			PARAMETER,
			PASS,
			PATTERN,
			PRELOAD,
			RETURN,
			SELF,
			SIGNAL,
			SUBSCRIPT,
			SUITE,
			TERNARY_OPERATOR,
			TYPE,
			TYPE_TEST,
			UNARY_OPERATOR,
			VARIABLE,
			WHILE,
		};

		Type type = NONE;
		int start_line = 0;
		int end_line = 0;
		int start_column = 0;
		int end_column = 0;
		int leftmost_column = 0;
		int rightmost_column = 0;
		Node *next = nullptr;
		List<AnnotationNode *> annotations;

		// Filled by the analyzer; until then the default (unresolved) type, which takes no memory
		// beyond one pointer, since a large tree holds a node per token.
		OVScriptOutOfLine<DataType> datatype;

		virtual DataType get_datatype() const { return datatype.get(); }
		virtual void set_datatype(const DataType &p_datatype) { *datatype = p_datatype; }

		virtual bool is_expression() const { return false; }

		virtual ~Node() {}
	};

	struct ExpressionNode : public Node {
		// Reduction runs once per node.
		bool reduced = false;
		bool is_constant = false;
		Variant reduced_value;

		bool is_expression() const override { return true; }
		virtual ~ExpressionNode() {}

	protected:
		ExpressionNode() {}
	};

	struct TypeNode;

	struct AssignableNode : public Node {
		IdentifierNode *identifier = nullptr;
		ExpressionNode *initializer = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool infer_datatype = false;
		bool use_conversion_assign = false;
		int usages = 0;

		virtual ~AssignableNode() {}

	protected:
		AssignableNode() {}
	};

	struct AnnotationNode : public Node {
		StringName name;
		Vector<ExpressionNode *> arguments;
		Vector<Variant> resolved_arguments;

		AnnotationInfo *info = nullptr;
		PropertyInfo export_info;
		bool is_resolved = false;
		bool is_applied = false;

		// Applies the annotation to its target once; later calls only return true.
		bool apply(OVScriptParser *p_this, Node *p_target, ClassNode *p_class);
		bool applies_to(uint32_t p_target_kinds) const;

		AnnotationNode() {
			type = ANNOTATION;
		}
	};

	struct ArrayNode : public ExpressionNode {
		Vector<ExpressionNode *> elements;

		ArrayNode() {
			type = ARRAY;
		}
	};

	struct AssertNode : public Node {
		ExpressionNode *condition = nullptr;
		ExpressionNode *message = nullptr;

		AssertNode() {
			type = ASSERT;
		}
	};

	struct AssignmentNode : public ExpressionNode {
		// Plain "=" or a compound assignment; an expression at the lowest level, allowed only at the
		// top of an expression statement.
		enum Operation {
			OP_NONE,
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_SHIFT_LEFT,
			OP_BIT_SHIFT_RIGHT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
		};

		Operation operation = OP_NONE;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *assignee = nullptr;
		ExpressionNode *assigned_value = nullptr;
		bool use_conversion_assign = false;

		AssignmentNode() {
			type = ASSIGNMENT;
		}
	};

	struct AwaitNode : public ExpressionNode {
		ExpressionNode *to_await = nullptr;

		AwaitNode() {
			type = AWAIT;
		}
	};

	struct BinaryOpNode : public ExpressionNode {
		enum OpType {
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_LEFT_SHIFT,
			OP_BIT_RIGHT_SHIFT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
			OP_LOGIC_AND,
			OP_LOGIC_OR,
			OP_CONTENT_TEST,
			OP_COMP_EQUAL,
			OP_COMP_NOT_EQUAL,
			OP_COMP_LESS,
			OP_COMP_LESS_EQUAL,
			OP_COMP_GREATER,
			OP_COMP_GREATER_EQUAL,
		};

		OpType operation = OP_ADDITION;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *left_operand = nullptr;
		ExpressionNode *right_operand = nullptr;

		BinaryOpNode() {
			type = BINARY_OPERATOR;
		}
	};

	struct BreakNode : public Node {
		BreakNode() {
			type = BREAK;
		}
	};

	struct BreakpointNode : public Node {
		BreakpointNode() {
			type = BREAKPOINT;
		}
	};

	struct CallNode : public ExpressionNode {
		// Null for a "super(...)" call, which calls the base function of the current function's name.
		ExpressionNode *callee = nullptr;
		Vector<ExpressionNode *> arguments;
		StringName function_name;
		bool is_super = false;
		bool is_static = false;

		CallNode() {
			type = CALL;
		}
	};

	struct CastNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *cast_type = nullptr;

		CastNode() {
			type = CAST;
		}
	};

	struct EnumNode;
	struct ConstantNode;
	struct SignalNode;
	struct VariableNode;

	struct EnumNode : public Node {
		struct Value {
			IdentifierNode *identifier = nullptr;
			ExpressionNode *custom_value = nullptr;
			EnumNode *parent_enum = nullptr;
			int index = -1;
			bool resolved = false;
			int64_t value = 0;
			int line = 0;
			int leftmost_column = 0;
			int rightmost_column = 0;
		};

		IdentifierNode *identifier = nullptr;
		Vector<Value> values;
		Variant dictionary;

		EnumNode() {
			type = ENUM;
		}
	};

	struct ClassNode : public Node {
		struct Member {
			enum Type : int32_t {
				UNDEFINED,
				CLASS,
				CONSTANT,
				FUNCTION,
				SIGNAL,
				VARIABLE,
				ENUM,
				ENUM_VALUE, // A value of an unnamed enum.
				GROUP, // A property group or category, held by its annotation.
			};

			Type type = UNDEFINED;

			union {
				ClassNode *m_class = nullptr;
				ConstantNode *constant;
				FunctionNode *function;
				SignalNode *signal;
				VariableNode *variable;
				EnumNode *m_enum;
				AnnotationNode *annotation;
			};
			EnumNode::Value enum_value;

			String get_name() const;
			String get_type_name() const;
			DataType get_datatype() const;
			Node *get_source_node() const;

			Member() {}
			Member(ClassNode *p_class) {
				type = CLASS;
				m_class = p_class;
			}
			Member(ConstantNode *p_constant) {
				type = CONSTANT;
				constant = p_constant;
			}
			Member(VariableNode *p_variable) {
				type = VARIABLE;
				variable = p_variable;
			}
			Member(SignalNode *p_signal) {
				type = SIGNAL;
				signal = p_signal;
			}
			Member(FunctionNode *p_function) {
				type = FUNCTION;
				function = p_function;
			}
			Member(EnumNode *p_enum) {
				type = ENUM;
				m_enum = p_enum;
			}
			Member(const EnumNode::Value &p_enum_value) {
				type = ENUM_VALUE;
				enum_value = p_enum_value;
			}
			Member(AnnotationNode *p_annotation) {
				type = GROUP;
				annotation = p_annotation;
			}
		};

		IdentifierNode *identifier = nullptr;
		String icon_path;
		String simplified_icon_path;
		Vector<Member> members;
		HashMap<StringName, int> members_indices;
		ClassNode *outer = nullptr;
		bool extends_used = false;
		bool onready_used = false;
		bool has_static_data = false;
		bool annotated_static_unload = false;
		String extends_path;
		// The dotted base class name after "extends", in order.
		Vector<IdentifierNode *> extends;
		DataType base_type;
		// The declared class name, or the canonical script path; inner classes add "::" and their name.
		String fqcn;
		bool resolved_interface = false;
		bool resolved_body = false;

		Member get_member(const StringName &p_name) const {
			return members[members_indices[p_name]];
		}
		bool has_member(const StringName &p_name) const {
			return members_indices.has(p_name);
		}
		template <typename T>
		void add_member(T *p_member_node);
		void add_member(const EnumNode::Value &p_enum_value);
		void add_group_member(AnnotationNode *p_annotation_node);

		ClassNode() {
			type = CLASS;
		}
	};

	struct ConstantNode : public AssignableNode {
		ConstantNode() {
			type = CONSTANT;
		}
	};

	struct ContinueNode : public Node {
		ContinueNode() {
			type = CONTINUE;
		}
	};

	struct DictionaryNode : public ExpressionNode {
		struct Pair {
			ExpressionNode *key = nullptr;
			ExpressionNode *value = nullptr;
		};
		Vector<Pair> elements;

		// Entries written "key = value" or "key: value"; the first entry decides.
		enum Style {
			LUA_STYLE,
			COLON_STYLE,
		};
		Style style = COLON_STYLE;

		DictionaryNode() {
			type = DICTIONARY;
		}
	};

	struct ForNode : public Node {
		IdentifierNode *variable = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool use_conversion_assign = false;
		ExpressionNode *list = nullptr;
		SuiteNode *loop = nullptr;

		ForNode() {
			type = FOR;
		}
	};

	struct ParameterNode;

	struct FunctionNode : public Node {
		IdentifierNode *identifier = nullptr;
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		TypeNode *return_type = nullptr;
		SuiteNode *body = nullptr;
		// A lambda is static when the function it is written in is.
		bool is_static = false;
		bool is_coroutine = false;
		Variant rpc_config;
		MethodInfo info;
		LambdaNode *source_lambda = nullptr;
		Vector<Variant> default_arg_values;
		bool resolved_signature = false;
		bool resolved_body = false;

		FunctionNode() {
			type = FUNCTION;
		}
	};

	struct GetNodeNode : public ExpressionNode {
		String full_path;
		bool use_dollar = true;

		GetNodeNode() {
			type = GET_NODE;
		}
	};

	struct IdentifierNode : public ExpressionNode {
		StringName name;
		// The block being parsed where the name appeared.
		SuiteNode *suite = nullptr;

		enum Source {
			UNDEFINED_SOURCE,
			FUNCTION_PARAMETER,
			LOCAL_VARIABLE,
			LOCAL_CONSTANT,
			LOCAL_ITERATOR, // For loop iterator.
			LOCAL_BIND, // Pattern bind.
			MEMBER_VARIABLE,
			MEMBER_CONSTANT,
			MEMBER_FUNCTION,
			MEMBER_SIGNAL,
			MEMBER_CLASS,
			INHERITED_VARIABLE,
			STATIC_VARIABLE,
		};
		Source source = UNDEFINED_SOURCE;

		union {
			ParameterNode *parameter_source = nullptr;
			IdentifierNode *bind_source;
			VariableNode *variable_source;
			ConstantNode *constant_source;
			SignalNode *signal_source;
			FunctionNode *function_source;
		};
		// Set with a MEMBER_FUNCTION source when that function is static.
		bool function_source_is_static = false;
		// The function that declared a local name.
		FunctionNode *source_function = nullptr;
		// Uses of a for-loop variable or pattern bind whose declaring identifier this is.
		int usages = 0;

		IdentifierNode() {
			type = IDENTIFIER;
		}
	};

	struct IfNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *true_block = nullptr;
		SuiteNode *false_block = nullptr;

		IfNode() {
			type = IF;
		}
	};

	struct LambdaNode : public ExpressionNode {
		FunctionNode *function = nullptr;
		FunctionNode *parent_function = nullptr;
		LambdaNode *parent_lambda = nullptr;
		Vector<IdentifierNode *> captures;
		HashMap<StringName, int> captures_indices;
		bool use_self = false;

		LambdaNode() {
			type = LAMBDA;
		}
	};

	struct LiteralNode : public ExpressionNode {
		Variant value;

		LiteralNode() {
			type = LITERAL;
		}
	};

	struct MatchBranchNode;

	struct MatchNode : public Node {
		ExpressionNode *test = nullptr;
		Vector<MatchBranchNode *> branches;

		MatchNode() {
			type = MATCH;
		}
	};

	struct PatternNode;

	struct MatchBranchNode : public Node {
		Vector<PatternNode *> patterns;
		SuiteNode *block = nullptr;
		bool has_wildcard = false;
		SuiteNode *guard_body = nullptr;

		MatchBranchNode() {
			type = MATCH_BRANCH;
		}
	};

	struct ParameterNode : public AssignableNode {
		ParameterNode() {
			type = PARAMETER;
		}
	};

	struct PassNode : public Node {
		PassNode() {
			type = PASS;
		}
	};

	struct PatternNode : public Node {
		enum Type : int32_t {
			PT_LITERAL,
			PT_EXPRESSION,
			PT_BIND,
			PT_ARRAY,
			PT_DICTIONARY,
			PT_REST,
			PT_WILDCARD,
		};
		Type pattern_type = PT_LITERAL;

		union {
			LiteralNode *literal = nullptr;
			IdentifierNode *bind;
			ExpressionNode *expression;
		};

		Vector<PatternNode *> array;
		// The array or dictionary pattern ends with "..".
		bool rest_used = false;

		// A key without value pattern has no value; the rest entry has no key.
		struct Pair {
			ExpressionNode *key = nullptr;
			PatternNode *value_pattern = nullptr;
		};
		Vector<Pair> dictionary;

		// Every name bound anywhere in the pattern tree; kept on the root pattern.
		HashMap<StringName, IdentifierNode *> binds;

		PatternNode() {
			type = PATTERN;
		}
	};

	struct PreloadNode : public ExpressionNode {
		ExpressionNode *path = nullptr;
		String resolved_path;
		Ref<Resource> resource;

		PreloadNode() {
			type = PRELOAD;
		}
	};

	struct ReturnNode : public Node {
		ExpressionNode *return_value = nullptr;
		bool void_return = false;

		ReturnNode() {
			type = RETURN;
		}
	};

	struct SelfNode : public ExpressionNode {
		ClassNode *current_class = nullptr;

		SelfNode() {
			type = SELF;
		}
	};

	struct SignalNode : public Node {
		IdentifierNode *identifier = nullptr;
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		MethodInfo method_info;
		int usages = 0;

		SignalNode() {
			type = SIGNAL;
		}
	};

	struct SubscriptNode : public ExpressionNode {
		ExpressionNode *base = nullptr;
		union {
			ExpressionNode *index = nullptr;
			IdentifierNode *attribute;
		};

		bool is_attribute = false;

		SubscriptNode() {
			type = SUBSCRIPT;
		}
	};

	struct WhileNode;

	struct SuiteNode : public Node {
		struct Local {
			enum Type : int32_t {
				UNDEFINED,
				CONSTANT,
				VARIABLE,
				PARAMETER,
				FOR_VARIABLE,
				PATTERN_BIND,
			};
			Type type = UNDEFINED;
			union {
				ConstantNode *constant = nullptr;
				VariableNode *variable;
				ParameterNode *parameter;
				IdentifierNode *bind;
			};
			StringName name;
			FunctionNode *source_function = nullptr;

			int start_line = 0;
			int end_line = 0;
			int start_column = 0;
			int end_column = 0;
			int leftmost_column = 0;
			int rightmost_column = 0;

			DataType get_datatype() const;
			String get_name() const;

			Local() {}
			Local(ConstantNode *p_constant, FunctionNode *p_source_function);
			Local(VariableNode *p_variable, FunctionNode *p_source_function);
			Local(ParameterNode *p_parameter, FunctionNode *p_source_function);
			// A for-loop variable or a pattern bind, named by its own identifier.
			Local(Type p_type, IdentifierNode *p_identifier, FunctionNode *p_source_function);
		};

		SuiteNode *parent_block = nullptr;
		Vector<Node *> statements;
		Local empty;
		Vector<Local> locals;
		// Most blocks hold a few locals, which a scan finds sooner than a hash, and a map per block
		// would cost several allocations: the map is filled only once a block holds more than
		// INDEXED_LOCALS locals. Look locals up with get_local.
		static constexpr int INDEXED_LOCALS = 8;
		HashMap<StringName, int> locals_indices;

		FunctionNode *parent_function = nullptr;
		IfNode *parent_if = nullptr;

		// Every path through the block returns.
		bool has_return = false;
		bool has_continue = false;
		// The block lies inside a loop body, directly or not.
		bool is_in_loop = false;

		// Lookups go through this block and then its enclosing blocks.
		bool has_local(const StringName &p_name) const;
		const Local &get_local(const StringName &p_name) const;
		void add_local(const Local &p_local);

		SuiteNode() {
			type = SUITE;
		}
	};

	struct TernaryOpNode : public ExpressionNode {
		ExpressionNode *condition = nullptr;
		ExpressionNode *true_expr = nullptr;
		ExpressionNode *false_expr = nullptr;

		TernaryOpNode() {
			type = TERNARY_OPERATOR;
		}
	};

	struct TypeNode : public Node {
		// Empty for "void".
		Vector<IdentifierNode *> type_chain;
		Vector<TypeNode *> container_types;

		TypeNode() {
			type = TYPE;
		}
	};

	struct TypeTestNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *test_type = nullptr;
		DataType test_datatype;

		TypeTestNode() {
			type = TYPE_TEST;
		}
	};

	struct UnaryOpNode : public ExpressionNode {
		enum OpType {
			OP_POSITIVE,
			OP_NEGATIVE,
			OP_COMPLEMENT,
			OP_LOGIC_NOT,
		};

		OpType operation = OP_POSITIVE;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *operand = nullptr;

		UnaryOpNode() {
			type = UNARY_OPERATOR;
		}
	};

	struct VariableNode : public AssignableNode {
		enum PropertyStyle {
			PROP_NONE,
			PROP_INLINE,
			PROP_SETGET,
		};

		PropertyStyle property = PROP_NONE;
		union {
			FunctionNode *setter = nullptr;
			IdentifierNode *setter_pointer;
		};
		IdentifierNode *setter_parameter = nullptr;
		union {
			FunctionNode *getter = nullptr;
			IdentifierNode *getter_pointer;
		};

		bool exported = false;
		bool onready = false;
		PropertyInfo export_info;
		int assignments = 0;
		bool is_static = false;

		VariableNode() {
			type = VARIABLE;
		}
	};

	struct WhileNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *loop = nullptr;

		WhileNode() {
			type = WHILE;
		}
	};

	/*************************************************************************/
	/* Annotations, completion and errors                                    */
	/*************************************************************************/

	typedef bool (OVScriptParser::*AnnotationAction)(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

	struct AnnotationInfo {
		// Where an annotation may stand.
		enum TargetKind : uint32_t {
			NONE = 0,
			SCRIPT = 1 << 0,
			CLASS = 1 << 1,
			VARIABLE = 1 << 2,
			CONSTANT = 1 << 3,
			SIGNAL = 1 << 4,
			FUNCTION = 1 << 5,
			STATEMENT = 1 << 6,
			STANDALONE = 1 << 7,
			CLASS_LEVEL = CLASS | VARIABLE | CONSTANT | SIGNAL | FUNCTION,
		};
		uint32_t target_kind = 0;
		AnnotationAction apply = nullptr;
		MethodInfo info;
	};

	// What code completion should offer at the cursor; recorded only by completion parses.
	enum CompletionType {
		COMPLETION_NONE,
		COMPLETION_ANNOTATION,
		COMPLETION_ANNOTATION_ARGUMENTS,
		COMPLETION_ASSIGN,
		COMPLETION_ATTRIBUTE,
		COMPLETION_ATTRIBUTE_METHOD,
		COMPLETION_BUILT_IN_TYPE_CONSTANT_OR_STATIC_METHOD,
		COMPLETION_CALL_ARGUMENTS,
		COMPLETION_GET_NODE,
		COMPLETION_IDENTIFIER,
		COMPLETION_INHERIT_TYPE, // The base class name after "extends".
		COMPLETION_METHOD,
		COMPLETION_OVERRIDE_METHOD,
		COMPLETION_PROPERTY_DECLARATION,
		COMPLETION_PROPERTY_DECLARATION_OR_TYPE,
		COMPLETION_PROPERTY_METHOD,
		COMPLETION_RESOURCE_PATH,
		COMPLETION_SUBSCRIPT,
		COMPLETION_SUPER_METHOD,
		COMPLETION_TYPE_ATTRIBUTE,
		COMPLETION_TYPE_NAME,
		COMPLETION_TYPE_NAME_OR_VOID,
	};

	struct CompletionContext {
		CompletionType kind = COMPLETION_NONE;
		ClassNode *context_class = nullptr;
		FunctionNode *context_function = nullptr;
		SuiteNode *context_suite = nullptr;
		int cursor_line = -1;
		int argument_index = -1;
		// VARIANT_MAX when the context names no built-in type.
		Variant::Type builtin_type = Variant::VARIANT_MAX;
		Node *node = nullptr;
		Object *base_object = nullptr;
		OVScriptParser *parser = nullptr;
	};

	struct CompletionCall {
		Node *call = nullptr;
		int argument = -1;
	};

	struct ErrorRecord {
		String message;
		int line = 0;
		int column = 0;
	};

	// Deeper nesting of expressions, brackets, blocks, lambdas, inner classes, patterns and types
	// is one parse error rather than a stack overflow.
	static constexpr int MAX_NESTING_DEPTH = 256;

private:
	friend class OVScriptParserTestAccess;
	// The analyzer works on the tree in place: it reads and sets the class and function being
	// resolved, records errors and applies annotations.
	friend class OVScriptAnalyzer;

	using Token = OVScriptTokenizer::Token;

	bool script_is_tool = false;
	String script_path;
	bool completion_mode = false;
	bool parse_whole_body = true;
	// Panic mode: set by every error, cleared by synchronize.
	bool error_recovery = false;
	bool break_allowed = false;
	bool continue_allowed = false;
	LocalVector<bool> multiline_stack;
	HashMap<String, Ref<OVScriptParserRef>> dependency_parsers;

	ClassNode *root_class = nullptr;
	// Every node this parser allocated, newest first, chained through Node::next.
	Node *all_nodes = nullptr;
	List<ErrorRecord> errors;

	OVScriptTokenizer *tokenizer = nullptr;
	Token previous;
	Token current;

	ClassNode *enclosing_class = nullptr;
	FunctionNode *enclosing_function = nullptr;
	LambdaNode *enclosing_lambda = nullptr;
	SuiteNode *enclosing_suite = nullptr;

	CompletionContext completion_context;
	CompletionCall completion_call;
	List<CompletionCall> completion_call_stack;
	bool cursor_passed = false;

	bool inside_lambda = false;
	bool lambda_just_ended = false;

	// Annotations waiting for the member or statement they precede, the most recent last.
	List<AnnotationNode *> pending_annotations;
	// Nodes whose extents still grow with every consumed token. Every open node would take the same
	// tokens, so each entry keeps only the column span of the tokens consumed while it was the
	// innermost open node; closing it hands that span down to the entry below. One consumed token
	// then costs one update however deep the nesting.
	struct OpenExtents {
		Node *node = nullptr;
		int leftmost_column = INT32_MAX;
		int rightmost_column = INT32_MIN;
		// The value of consumed_tokens when the node opened or was restarted.
		uint64_t consumed_at_start = 0;
	};
	LocalVector<OpenExtents> extents_tracking_stack;
	// The items of the lists being parsed (statements, arguments, elements), innermost list last,
	// so that each node's vector is allocated once, at its final size, when its list ends.
	LocalVector<Node *> list_items;
	// Collects one list on list_items for as long as it lives.
	class ListCollector {
		OVScriptParser *parser;
		uint32_t base;

	public:
		explicit ListCollector(OVScriptParser *p_parser) :
				parser(p_parser), base(p_parser->list_items.size()) {}
		~ListCollector() { parser->list_items.resize(base); }
		void push_back(Node *p_item) { parser->list_items.push_back(p_item); }
		uint32_t size() const { return parser->list_items.size() - base; }
		template <typename T>
		T *get(uint32_t p_index) const { return static_cast<T *>(parser->list_items[base + p_index]); }
		// Appends the items collected to r_vector and forgets them.
		template <typename T>
		void move_to(Vector<T *> &r_vector) {
			const uint32_t count = size();
			if (count == 0) {
				return;
			}
			const int64_t start = r_vector.size();
			if (r_vector.resize(start + count) != OK) {
				return;
			}
			T **items = r_vector.ptrw() + start;
			for (uint32_t i = 0; i < count; i++) {
				items[i] = get<T>(i);
			}
			parser->list_items.resize(base);
		}
	};
	// Tokens consumed that extents take (every one but DEDENT), and where the last one ended.
	uint64_t consumed_tokens = 0;
	int last_consumed_end_line = 0;
	int last_consumed_end_column = 0;

	int nesting_depth = 0;
	// Set once the depth limit has been reported; the errors that follow from it are dropped until
	// the member that overflowed ends.
	bool nesting_overflowed = false;
	// INDENT tokens consumed minus DEDENT tokens consumed: how deep the lines are.
	int indent_depth = 0;

	static HashMap<StringName, AnnotationInfo> valid_annotations;
	static HashMap<StringName, Variant::Type> builtin_type_table;

	// Precedence levels of the expression parser, lowest first.
	enum Precedence {
		PREC_NONE,
		PREC_ASSIGNMENT,
		PREC_CAST,
		PREC_TERNARY,
		PREC_LOGIC_OR,
		PREC_LOGIC_AND,
		PREC_LOGIC_NOT,
		PREC_CONTENT_TEST,
		PREC_COMPARISON,
		PREC_BIT_OR,
		PREC_BIT_XOR,
		PREC_BIT_AND,
		PREC_BIT_SHIFT,
		PREC_ADDITION_SUBTRACTION,
		PREC_FACTOR,
		PREC_SIGN,
		PREC_BIT_NOT,
		PREC_POWER,
		PREC_TYPE_TEST,
		PREC_AWAIT,
		PREC_CALL,
		PREC_ATTRIBUTE,
		PREC_SUBSCRIPT,
		PREC_PRIMARY,
	};

	typedef ExpressionNode *(OVScriptParser::*ParseFunction)(ExpressionNode *p_previous_operand, bool p_can_assign);

	struct ParseRule {
		ParseFunction prefix = nullptr;
		ParseFunction infix = nullptr;
		Precedence precedence = PREC_NONE;
	};

	// Counts one level of nesting for as long as it lives.
	class NestingScope {
		OVScriptParser *parser;
		bool within_limit;

	public:
		explicit NestingScope(OVScriptParser *p_parser);
		~NestingScope() { parser->nesting_depth--; }
		bool is_within_limit() const { return within_limit; }
	};

	// Node allocation and extents.
	template <typename T>
	T *make_node() {
		T *node = new (allocate_node_memory(sizeof(T))) T;
		node->next = all_nodes;
		all_nodes = node;
		copy_extents(node, previous);
		OpenExtents open;
		open.node = node;
		open.consumed_at_start = consumed_tokens;
		extents_tracking_stack.push_back(open);
		return node;
	}
	// A node's type placed in the node blocks: the analyzer types most nodes of a tree, and a
	// separate allocation for each would cost as much as the rest of the analysis.
	DataType *alloc_node_datatype(DataType &&p_type) {
		return new (allocate_node_memory(sizeof(DataType))) DataType(std::move(p_type));
	}
	DataType *alloc_node_datatype(const DataType &p_type) {
		return new (allocate_node_memory(sizeof(DataType))) DataType(p_type);
	}
	// A node the analyzer adds to a finished tree: linked and freed with the others, with no
	// extents to track.
	template <typename T>
	T *alloc_analysis_node() {
		T *node = new (allocate_node_memory(sizeof(T))) T;
		node->next = all_nodes;
		all_nodes = node;
		return node;
	}
	static void copy_extents(Node *p_node, const Token &p_token);
	// Starts an open node again at the token.
	void begin_extents(Node *p_node, const Token &p_token);
	// Applies an entry's span and the end of the last consumed token to its node.
	_FORCE_INLINE_ void apply_extents(const OpenExtents &p_open) {
		Node *node = p_open.node;
		if (consumed_tokens > p_open.consumed_at_start) {
			node->end_line = last_consumed_end_line;
			node->end_column = last_consumed_end_column;
		}
		node->leftmost_column = std::min(node->leftmost_column, p_open.leftmost_column);
		node->rightmost_column = std::max(node->rightmost_column, p_open.rightmost_column);
	}
	_FORCE_INLINE_ void complete_extents(Node *p_node) {
		// The node closed is nearly always the innermost open one.
		const uint32_t size = extents_tracking_stack.size();
		if (likely(size > 1 && extents_tracking_stack[size - 1].node == p_node)) {
			const OpenExtents &open = extents_tracking_stack[size - 1];
			apply_extents(open);
			OpenExtents &outer = extents_tracking_stack[size - 2];
			outer.leftmost_column = std::min(outer.leftmost_column, open.leftmost_column);
			outer.rightmost_column = std::max(outer.rightmost_column, open.rightmost_column);
			extents_tracking_stack.resize(size - 1);
			return;
		}
		complete_extents_slow(p_node);
	}
	void complete_extents_slow(Node *p_node);
	// Brings the extents of an open node up to date, for an error placed at it.
	void refresh_extents(const Node *p_node);
	// An infix node starts at its left operand and ends at the token consumed last.
	void restart_extents_at(Node *p_node, const Node *p_from);
	// Nodes live in large blocks taken one after another, so that a tree of a million nodes costs a
	// few hundred allocations; they are destroyed one by one through the list and the blocks freed
	// after.
	// Under the size from which the C allocator maps blocks of their own, which it would hand back
	// to the system on every free.
	static constexpr size_t NODE_BLOCK_SIZE = 120 * 1024;
	static constexpr size_t FIRST_NODE_BLOCK_SIZE = 4 * 1024;
	LocalVector<uint8_t *> node_blocks;
	uint8_t *node_block_cursor = nullptr;
	uint8_t *node_block_end = nullptr;
	void *allocate_node_memory(size_t p_size);
	void free_nodes();
	// The canonical form of a script path, which inner class names are qualified with.
	static String canonicalize_path(const String &p_path);
	// Passes the tokens of a block that is nested too deeply to be parsed: to the DEDENT that closes
	// it (the INDENT is consumed), or to the end of the line.
	void skip_nested_block(bool p_is_multiline);
	void skip_overflowed_member(int p_body_depth);
	_FORCE_INLINE_ void count_layout_token(Token::Type p_type) {
		if (p_type == Token::INDENT) {
			indent_depth++;
		} else if (p_type == Token::DEDENT) {
			indent_depth--;
		}
	}

	// Token stream.
	void push_error(const String &p_message, const Node *p_origin = nullptr);
	void push_token_error(const String &p_message);
	void record_error(const String &p_message, const Node *p_origin);
	const Token &advance();
	// Replaces a line-break or indentation token at the current position by scanning on, reporting
	// the errors met on the way.
	void skip_layout_tokens();
	bool match(Token::Type p_token_type);
	bool check(Token::Type p_token_type) const;
	// The message is a fixed text, built into a String only when it is reported.
	bool expect(Token::Type p_token_type, const char *p_error_message);
	bool is_at_end() const;
	bool is_statement_end_token() const;
	bool is_statement_end() const;
	void end_statement(const char *p_context);
	void synchronize();
	void push_multiline(bool p_state);
	void pop_multiline();
	bool is_multiline() const { return !multiline_stack.is_empty() && multiline_stack[multiline_stack.size() - 1]; }

	// Completion.
	bool is_cursor_at_previous_or_current(bool p_only_start_of_current) const;
	bool can_record_completion(bool p_force) const;
	CompletionContext new_completion_context(CompletionType p_type);
	// The grammar calls these at every step; outside completion mode they cost one test.
	_FORCE_INLINE_ void make_completion_context(CompletionType p_type, Node *p_node, int p_argument = -1, bool p_force = false) {
		if (unlikely(completion_mode)) {
			record_completion_context(p_type, p_node, p_argument, p_force);
		}
	}
	_FORCE_INLINE_ void make_completion_context(CompletionType p_type, Variant::Type p_builtin_type, bool p_force = false) {
		if (unlikely(completion_mode)) {
			record_completion_context(p_type, p_builtin_type, p_force);
		}
	}
	_FORCE_INLINE_ void override_completion_context(const Node *p_for_node, CompletionType p_type, Node *p_node, int p_argument = -1) {
		if (unlikely(completion_mode)) {
			replace_completion_context(p_for_node, p_type, p_node, p_argument);
		}
	}
	_FORCE_INLINE_ void push_completion_call(Node *p_call) {
		if (unlikely(completion_mode)) {
			record_completion_call(p_call);
		}
	}
	void pop_completion_call();
	void set_last_completion_call_arg(int p_argument);
	void record_completion_context(CompletionType p_type, Node *p_node, int p_argument, bool p_force);
	void record_completion_context(CompletionType p_type, Variant::Type p_builtin_type, bool p_force);
	void replace_completion_context(const Node *p_for_node, CompletionType p_type, Node *p_node, int p_argument);
	void record_completion_call(Node *p_call);

	// Program and class level.
	void parse_tokens();
	void parse_program();
	void parse_class_name();
	void parse_extends();
	void parse_class_body(bool p_is_multiline);
	void move_pending_annotations_to(ClassNode *p_class);
	// A string on its own line is a comment; it must end its line.
	void parse_comment_string();
	// Group annotations become members of p_class (refused where there is none), the warning region
	// annotations apply at once, others are refused.
	void handle_standalone_annotation(AnnotationNode *p_annotation, ClassNode *p_class);
	template <typename T>
	void parse_member_declaration(T *(OVScriptParser::*p_parse_function)(bool), AnnotationInfo::TargetKind p_target, const char *p_member_kind, bool p_is_static = false);
	// Takes the pending annotations that accept p_target, most recent first; refusing one reports
	// every pending annotation.
	List<AnnotationNode *> claim_pending_annotations(uint32_t p_target, const char *p_kind);

	// Members.
	ClassNode *parse_class(bool p_is_static);
	VariableNode *parse_variable(bool p_is_static);
	VariableNode *parse_variable(bool p_is_static, bool p_allow_property);
	VariableNode *parse_property(VariableNode *p_variable, bool p_need_indent);
	void parse_property_getter(VariableNode *p_variable);
	void parse_property_setter(VariableNode *p_variable);
	ConstantNode *parse_constant(bool p_is_static);
	ParameterNode *parse_parameter();
	SignalNode *parse_signal(bool p_is_static);
	EnumNode *parse_enum(bool p_is_static);
	FunctionNode *parse_function(bool p_is_static);
	void parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const char *p_type);
	TypeNode *parse_type(bool p_allow_void = false);

	// Statements.
	SuiteNode *parse_suite(const char *p_context, SuiteNode *p_suite = nullptr, bool p_for_lambda = false);
	Node *parse_statement();
	void parse_statement_annotation();
	ReturnNode *parse_return();
	IfNode *parse_if(const char *p_token = "if");
	ForNode *parse_for();
	WhileNode *parse_while();
	BreakNode *parse_break();
	ContinueNode *parse_continue();
	AssertNode *parse_assert();
	void declare_local(Node *p_statement);
	MatchNode *parse_match();
	MatchBranchNode *parse_match_branch();
	PatternNode *parse_match_pattern(PatternNode *p_root_pattern = nullptr);
	void add_pattern_binds(SuiteNode *p_suite, PatternNode *p_pattern);

	// Expressions.
	static ParseRule *get_rule(Token::Type p_token_type);
	ExpressionNode *parse_expression(bool p_can_assign, bool p_stop_on_assign = false);
	ExpressionNode *parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign = false);
	ExpressionNode *parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_self(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign);
	IdentifierNode *parse_identifier();
	ExpressionNode *parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_array(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_call(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_await(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_invalid_token(ExpressionNode *p_previous_operand, bool p_can_assign);

	// Annotations.
	AnnotationNode *parse_annotation(uint32_t p_valid_targets);
	bool validate_annotation_arguments(AnnotationNode *p_annotation);
	void clear_unused_annotations();
	static bool register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments = Vector<Variant>(), bool p_is_vararg = false);
	// Fills the registry once per process (again after cleanup), whichever thread comes first.
	static void register_annotations();
	static void register_annotation_table();
	bool tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	template <PropertyHint t_hint, Variant::Type t_type>
	bool export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_tool_button_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	template <PropertyUsageFlags t_usage>
	bool export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool warning_ignore_region_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	// Refuses a static or already exported variable; true when the export may go on.
	bool check_export_target(AnnotationNode *p_annotation, VariableNode *p_variable);
	// The plain "@export": the property description of a built-in, resource, node or enum type.
	bool export_type_info(AnnotationNode *p_annotation, ClassNode *p_class, const DataType &p_type, PropertyInfo &r_info);

public:
	Error parse(const String &p_source_code, const String &p_script_path, bool p_for_completion, bool p_parse_body = true);
	Error parse_binary(const Vector<uint8_t> &p_binary, const String &p_script_path);
	void clear();

	ClassNode *get_tree() const { return root_class; }
	bool is_tool() const { return script_is_tool; }
	const List<ErrorRecord> &get_errors() const { return errors; }
	const CompletionContext &get_completion_context() const { return completion_context; }
	const CompletionCall &get_completion_call() const { return completion_call; }

	Ref<OVScriptParserRef> get_depended_parser_for(const String &p_path);
	const HashMap<String, Ref<OVScriptParserRef>> *get_depended_parsers() const { return &dependency_parsers; }
	ClassNode *find_class(const String &p_qualified_name) const;
	bool has_class(const ClassNode *p_class) const;

	void get_annotation_list(List<MethodInfo> *r_annotations) const;
	static Variant::Type get_builtin_type(const StringName &p_type);
	// The most specific class name under which the engine knows a value of the type.
	static StringName _find_narrowest_native_or_global_class(const DataType &p_type);
	// "\"@x\" annotation requires a variable of type ..., but type ... was given instead."
	static String _get_annotation_error_string(const StringName &p_annotation_name, const Vector<Variant::Type> &p_expected_types, const DataType &p_provided_type);

	static void cleanup();

	OVScriptParser();
	~OVScriptParser();
};

template <typename T>
void OVScriptParser::ClassNode::add_member(T *p_member_node) {
	members_indices[p_member_node->identifier->name] = members.size();
	members.push_back(Member(p_member_node));
}
