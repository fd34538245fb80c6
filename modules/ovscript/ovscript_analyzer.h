#pragma once

// `OVScriptAnalyzer`: resolves and checks the syntax tree of one parsed script in place.
//
// It runs in three phases, each once: inheritance (every class's base class, across scripts),
// interface (every member's type and every function's signature, in declaration order, any member
// earlier on demand) and body (function bodies, accessors, initializers). It writes a data type
// into every node it resolves and a reduced value into every constant expression, and reports what
// is wrong into its parser's error list; it never stops at an error.
//
// Other scripts are reached through their shared parse states (`OVScriptParserRef`), raised only as
// far as needed, as a rule to inheritance-resolved: their class nodes are then read directly, and
// any work on such a node (resolving it or its members) is done by the analyzer of the parser that
// owns it, found through `external_parser_cache`.
//
// Files: the driver and inheritance (ovscript_analyzer.cpp), written types and type compatibility
// (_types), members and bodies (_members), statements (_statements), declarations and constant
// containers (_assignables), operators and special expressions (_expressions), names and member
// access (_identifiers), calls (_calls); neighbour lookups (ovscript_analyzer_environment).
//
// An analyzer is used by one thread at a time, like its parser.

#include "core/config/project_settings.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_parser.h"

class OVScriptAnalyzer {
	using DataType = OVScriptParser::DataType;
	using Node = OVScriptParser::Node;
	using ExpressionNode = OVScriptParser::ExpressionNode;
	using ClassNode = OVScriptParser::ClassNode;
	using IdentifierNode = OVScriptParser::IdentifierNode;

	// Sets a value for as long as it lives, then puts the old one back, on every way out.
	template <typename T>
	class ScopedRestore {
		T &target;
		T saved;

	public:
		ScopedRestore(T &p_target, const T &p_value) :
				target(p_target), saved(p_target) { target = p_value; }
		~ScopedRestore() { target = saved; }
	};

	// Expressions reduced inside one another (attribute chains, operator chains) beyond this depth
	// are refused with one error rather than recursed into.
	static constexpr int MAX_REDUCTION_DEPTH = 1024;

	OVScriptParser *parser = nullptr;

	const OVScriptParser::EnumNode *current_enum = nullptr;
	OVScriptParser::LambdaNode *current_lambda = nullptr;
	List<OVScriptParser::LambdaNode *> lambdas_pending_body;
	// Keyed by a class node of another script's tree; a null value records a failed search.
	HashMap<const ClassNode *, Ref<OVScriptParserRef>> external_parser_cache;
	bool static_context = false;

	// Classes whose inheritance failed: asking again returns the failure without a new message.
	HashSet<const ClassNode *> failed_inheritance;
	// The classes of this parser's tree, collected once.
	HashSet<const ClassNode *> own_classes;
	const ClassNode *own_classes_root = nullptr;
	// The classes in scope of a class, once every class among them has its base: they never change
	// from then on. Owned; the lists do not move when the table grows.
	HashMap<const ClassNode *, LocalVector<ClassNode *> *> scope_classes_cache;
	int reduction_depth = 0;
	bool reduction_overflow_reported = false;

	friend class OVScriptAnalyzerTestAccess;

	// A node's type, read in place rather than copied.
	static _FORCE_INLINE_ const DataType &type_of(const Node *p_node) { return p_node->datatype.get(); }
	// Gives a node of this parser's tree its type; the first one is placed in the tree's node
	// blocks.
	_FORCE_INLINE_ void set_type(Node *p_node, DataType &&p_type) {
		if (p_node->datatype.is_set()) {
			*p_node->datatype = std::move(p_type);
		} else {
			p_node->datatype.set_external(parser->alloc_node_datatype(std::move(p_type)));
		}
	}
	_FORCE_INLINE_ void set_type(Node *p_node, const DataType &p_type) {
		if (p_node->datatype.is_set()) {
			*p_node->datatype = p_type;
		} else {
			p_node->datatype.set_external(parser->alloc_node_datatype(p_type));
		}
	}

	// A member's type, read in place.
	static const DataType &member_type_of(const ClassNode::Member &p_member);

	bool is_own_class(const ClassNode *p_class);
	void push_error(const String &p_message, const Node *p_origin = nullptr);

	// Inheritance (ovscript_analyzer.cpp).
	Error resolve_class_inheritance(ClassNode *p_class, bool p_recursive);
	Error resolve_class_inheritance(ClassNode *p_class, const Node *p_source);
	Error resolve_class_inheritance_once(ClassNode *p_class, const Node *p_source, const Ref<OVScriptParserRef> &p_parser_ref);
	void check_class_name_conflicts(const ClassNode *p_class);
	Error resolve_base_from_state(const Ref<OVScriptParserRef> &p_state, DataType &r_result);
	Error resolve_class_base(ClassNode *p_class, DataType &r_result);
	Error resolve_base_by_name(ClassNode *p_class, DataType &r_result);
	void cache_base_chain_parsers(ClassNode *p_class, const Node *p_source);
	void get_class_node_current_scope_classes(ClassNode *p_class, List<ClassNode *> *p_list, const Node *p_source);
	void add_scope_classes(ClassNode *p_class, List<ClassNode *> *p_list, HashSet<const ClassNode *> &r_listed, const Node *p_source);
	// The classes in scope, from the cache where they are known for good, else in r_uncached.
	const LocalVector<ClassNode *> &scope_classes_of(ClassNode *p_class, const Node *p_source, LocalVector<ClassNode *> &r_uncached);
	Ref<OVScriptParserRef> ensure_cached_external_parser_for_class(const ClassNode *p_class, const ClassNode *p_from_class, const char *p_context, const Node *p_source);
	Ref<OVScriptParserRef> find_cached_external_parser_for_class(const ClassNode *p_class, OVScriptParser *p_dependant_parser);
	Ref<OVScriptParserRef> find_cached_external_parser_for_class(const ClassNode *p_class, const Ref<OVScriptParserRef> &p_dependant_parser);
	Ref<Script> get_depended_shallow_script(const String &p_path, Error &r_error);
	Error check_class_member_name_conflict(const ClassNode *p_class, const StringName &p_member_name, const Node *p_member_node);
	Error check_native_member_name_conflict(const StringName &p_member_name, const Node *p_member_node, const StringName &p_native_type_string);

	// Members, interfaces and bodies (_members).
	void resolve_class_member(ClassNode *p_class, const StringName &p_name, const Node *p_source = nullptr);
	void resolve_class_member(ClassNode *p_class, int p_index, const Node *p_source = nullptr);
	void resolve_local_class_member(ClassNode *p_class, int p_index, const Node *p_source);
	void resolve_local_class_member_kind(ClassNode *p_class, int p_index, const Node *p_source);
	void apply_annotations(Node *p_target, ClassNode *p_class, bool p_skip_warning_ignore = false);
	// Resolves an annotation's arguments and applies it, unless an argument failed (reported).
	void resolve_and_apply_annotation(OVScriptParser::AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	void resolve_signal(OVScriptParser::SignalNode *p_signal);
	void resolve_enum_member(ClassNode *p_class, OVScriptParser::EnumNode *p_enum);
	void resolve_enum_value(ClassNode *p_class, OVScriptParser::EnumNode::Value &r_value, bool p_in_named_enum);
	bool resolve_external_class(ClassNode *p_class, const Node *p_source, const Ref<OVScriptParserRef> &p_state, bool p_body);
	void resolve_class_interface(ClassNode *p_class, const Node *p_source = nullptr);
	void resolve_class_interface(ClassNode *p_class, bool p_recursive);
	void resolve_class_body(ClassNode *p_class, const Node *p_source = nullptr);
	void resolve_class_body(ClassNode *p_class, bool p_recursive);
	void resolve_inline_accessors(OVScriptParser::VariableNode *p_variable);
	OVScriptParser::FunctionNode *find_own_function(const ClassNode *p_class, const IdentifierNode *p_name);
	void check_named_accessors(ClassNode *p_class, OVScriptParser::VariableNode *p_variable);
	void resolve_function_signature(OVScriptParser::FunctionNode *p_function, const Node *p_source = nullptr, bool p_is_lambda = false);
	void resolve_function_body(OVScriptParser::FunctionNode *p_function, bool p_is_lambda = false);
	void resolve_pending_lambda_bodies();
	void prepend_lambda_captures(OVScriptParser::LambdaNode *p_lambda);

	// Statements (_statements).
	void resolve_node(Node *p_node, bool p_is_root = true);
	void resolve_suite(OVScriptParser::SuiteNode *p_suite);
	void decide_suite_type(Node *p_suite, Node *p_statement);
	void resolve_if(OVScriptParser::IfNode *p_if);
	void resolve_while(OVScriptParser::WhileNode *p_while);
	void resolve_assert(OVScriptParser::AssertNode *p_assert);
	DataType resolve_range_call(OVScriptParser::CallNode *p_call);
	DataType get_iterator_type(ExpressionNode *p_list, const DataType &p_list_type);
	void resolve_for(OVScriptParser::ForNode *p_for);
	void resolve_match(OVScriptParser::MatchNode *p_match);
	void resolve_match_branch(OVScriptParser::MatchBranchNode *p_match_branch, ExpressionNode *p_match_test);
	void resolve_match_pattern(OVScriptParser::PatternNode *p_match_pattern, ExpressionNode *p_match_test);
	void resolve_return(OVScriptParser::ReturnNode *p_return);

	// Declarations and typed values (_assignables).
	void resolve_assignable(OVScriptParser::AssignableNode *p_assignable, const char *p_kind);
	void update_typed_literal(ExpressionNode *p_value, const DataType &p_expected);
	bool check_literal_element(ExpressionNode *p_element, const DataType &p_element_type);
	void update_array_literal_element_type(OVScriptParser::ArrayNode *p_array, const DataType &p_element_type);
	void update_dictionary_literal_element_type(OVScriptParser::DictionaryNode *p_dictionary, const DataType &p_key_element_type, const DataType &p_value_element_type);
	void update_const_expression_builtin_type(ExpressionNode *p_expression, const DataType &p_type, const char *p_usage, bool p_is_cast = false);
	Variant make_expression_reduced_value(ExpressionNode *p_expression, bool &is_reduced);
	Variant make_array_reduced_value(OVScriptParser::ArrayNode *p_array, bool &is_reduced);
	Variant make_dictionary_reduced_value(OVScriptParser::DictionaryNode *p_dictionary, bool &is_reduced);
	Variant make_subscript_reduced_value(OVScriptParser::SubscriptNode *p_subscript, bool &is_reduced);
	bool prepare_container_element_typing(const DataType &p_element_type, const Node *p_source, Variant::Type &r_builtin, StringName &r_class_name, Variant &r_script);
	Array make_array_from_element_datatype(const DataType &p_element_datatype, const Node *p_source_node = nullptr);
	Dictionary make_dictionary_from_element_datatype(const DataType &p_key_element_datatype, const DataType &p_value_element_datatype, const Node *p_source_node = nullptr);
	void downgrade_node_type_source(Node *p_node);

	// Expressions (_expressions).
	bool enter_reduction(ExpressionNode *p_expression);
	void reduce_expression(ExpressionNode *p_expression, bool p_is_root = false);
	void reduce_call_expression(OVScriptParser::CallNode *p_call, bool p_is_await, bool p_is_root);
	void reduce_literal(OVScriptParser::LiteralNode *p_literal);
	void reduce_array(OVScriptParser::ArrayNode *p_array);
	void reduce_dictionary(OVScriptParser::DictionaryNode *p_dictionary);
	bool is_assignee_read_only(ExpressionNode *p_assignee);
	void reduce_assignment(OVScriptParser::AssignmentNode *p_assignment);
	void reduce_binary_op(OVScriptParser::BinaryOpNode *p_binary_op);
	void reduce_unary_op(OVScriptParser::UnaryOpNode *p_unary_op);
	void reduce_ternary_op(OVScriptParser::TernaryOpNode *p_ternary_op, bool p_is_root = false);
	DataType get_operation_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid, const Node *p_source);
	DataType get_operation_type(Variant::Operator p_operation, const DataType &p_a, bool &r_valid, const Node *p_source);
	void reduce_cast(OVScriptParser::CastNode *p_cast);
	void reduce_type_test(OVScriptParser::TypeTestNode *p_type_test);
	void reduce_await(OVScriptParser::AwaitNode *p_await);
	void mark_lambda_use_self();
	void reduce_get_node(OVScriptParser::GetNodeNode *p_get_node);
	void reduce_preload(OVScriptParser::PreloadNode *p_preload);
	void reduce_self(OVScriptParser::SelfNode *p_self);
	void reduce_lambda(OVScriptParser::LambdaNode *p_lambda);

	// Names and member access (_identifiers).
	OVScriptParser::FunctionNode *get_enclosing_named_function() const;
	void reduce_identifier(IdentifierNode *p_identifier, bool can_be_builtin = false);
	bool reduce_bound_identifier(IdentifierNode *p_identifier);
	void check_found_identifier(IdentifierNode *p_identifier);
	void capture_identifier(IdentifierNode *p_identifier);
	void reduce_global_identifier(IdentifierNode *p_identifier, bool can_be_builtin);
	void reduce_identifier_from_base(IdentifierNode *p_identifier, const DataType *p_base = nullptr);
	bool reduce_identifier_from_builtin_base(IdentifierNode *p_identifier, const DataType &p_base);
	bool reduce_identifier_from_script_classes(IdentifierNode *p_identifier, const DataType &p_base, bool p_has_base);
	bool reduce_identifier_from_other_script(IdentifierNode *p_identifier, const DataType &p_base);
	bool reduce_identifier_from_native_class(IdentifierNode *p_identifier, const DataType &p_base);
	void reduce_identifier_from_base_set_class(IdentifierNode *p_identifier, DataType p_identifier_datatype);
	void reduce_subscript_base(ExpressionNode *p_base);
	void reduce_subscript(OVScriptParser::SubscriptNode *p_subscript, bool p_can_be_pseudo_type = false);
	void reduce_attribute(OVScriptParser::SubscriptNode *p_subscript, bool p_can_be_pseudo_type);
	void reduce_index(OVScriptParser::SubscriptNode *p_subscript);

	// Calls (_calls).
	void reduce_call(OVScriptParser::CallNode *p_call, bool p_is_await = false, bool p_is_root = false);
	void report_missing_function(OVScriptParser::CallNode *p_call, DataType &p_base, bool p_is_self);
	bool reduce_builtin_constructor_call(OVScriptParser::CallNode *p_call, Variant::Type p_type, bool p_all_is_constant);
	void reduce_utility_function_call(OVScriptParser::CallNode *p_call, const MethodInfo &p_info, bool p_is_script_function, bool p_all_is_constant, bool p_is_await, bool p_is_root);
	void report_constant_call_error(OVScriptParser::CallNode *p_call, const Callable::CallError &p_error, const Variant &p_result);
	bool get_function_signature(const Node *p_source, bool p_is_constructor, DataType p_base_type, const StringName &p_function, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags);
	bool function_signature_from_info(const MethodInfo &p_info, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags);
	void validate_call_arg(const List<DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, const OVScriptParser::CallNode *p_call);
	void validate_call_arg(const MethodInfo &p_method, const OVScriptParser::CallNode *p_call);
	static void cleanup_utility_infos();

	// Types (_types).
	DataType resolve_datatype(OVScriptParser::TypeNode *p_type);
	DataType resolve_written_type(OVScriptParser::TypeNode *p_type);
	DataType resolve_container_element_type(OVScriptParser::TypeNode *p_element);
	DataType resolve_script_constant_type(const Variant &p_value, const Node *p_source);
	String get_autoload_script_path(const StringName &p_name, const ProjectSettings::AutoloadInfo &p_autoload);
	DataType resolve_autoload_type(const StringName &p_name, const ProjectSettings::AutoloadInfo &p_autoload, const Node *p_source);
	DataType resolve_type_from_scope(OVScriptParser::TypeNode *p_type, const StringName &p_name, bool &r_failed);
	bool resolve_nested_type(OVScriptParser::TypeNode *p_type, DataType &r_result);
	DataType container_element_type_of(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, bool &r_typed);
	DataType type_from_variant(const Variant &p_value, const Node *p_source);
	DataType type_from_property(const PropertyInfo &p_property, bool p_is_arg = false, bool p_is_readonly = false) const;
	DataType element_type_from_name(const String &p_name, bool &r_found) const;
	DataType make_global_class_meta_type(const StringName &p_class_name, const Node *p_source);
	DataType root_class_type_of(const Ref<OVScriptParserRef> &p_state) const;
	void resolve_annotation(OVScriptParser::AnnotationNode *p_annotation);
	static DataType make_script_meta_type(const Ref<Script> &p_script);
	static DataType make_native_meta_type(const StringName &p_class_name);
	static DataType make_builtin_meta_type(Variant::Type p_type);
	static DataType make_global_enum_type(const StringName &p_enum_name, const StringName &p_base, bool p_meta = true);
	static DataType make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta = true);
	static DataType make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta = true);
	static DataType make_class_enum_type(const StringName &p_enum_name, const ClassNode *p_class, const String &p_script_path, bool p_meta = true);
	static DataType make_callable_type(const MethodInfo &p_info);
	static DataType type_from_metatype(const DataType &p_meta_type);
	// What a failed type lookup gives, so that analysis goes on: any value, inferred.
	static DataType make_bad_type();
	static DataType make_builtin_type(Variant::Type p_type, DataType::TypeSource p_source = DataType::ANNOTATED_EXPLICIT);

public:
	// The phases, as the parse states of the script cache call them, each once.
	Error resolve_inheritance();
	Error resolve_interface();
	Error resolve_body();
	// Raises every script this one depends on to inheritance-resolved.
	Error resolve_dependencies();
	// A stand-alone analysis: clears the error list, then runs every phase.
	Error analyze();

	// Whether a value of p_source may be stored where p_target is expected. Reports nothing to the
	// script and changes nothing.
	bool check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion = false, const Node *p_source_node = nullptr) const;
	// The type of an enum (p_meta) or of one of its values; two enums are the same exactly when their
	// `native_type` names are.
	static DataType make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta = true);

	OVScriptParser *get_parser() const { return parser; }

	// Frees the process-wide tables the analyzer fills on first use.
	static void cleanup();

	explicit OVScriptAnalyzer(OVScriptParser *p_parser);
	~OVScriptAnalyzer();
};
