// Expression reduction: the dispatcher, literals and container literals, assignments, the three
// operator kinds with their typing from the engine's operator tables, casts, type tests, await,
// node paths, preload, self and lambdas. Constant operands fold through the engine's own evaluator.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript_analyzer_environment.h"

/*************************************************************************/
/* Dispatch                                                              */
/*************************************************************************/

bool OVScriptAnalyzer::enter_reduction(ExpressionNode *p_expression) {
	if (reduction_depth < MAX_REDUCTION_DEPTH) {
		reduction_depth++;
		return true;
	}
	// Reported once: every enclosing expression is refused in turn.
	if (!reduction_overflow_reported) {
		reduction_overflow_reported = true;
		push_error(vformat("Expression is nested too deeply: the limit is %d levels.", MAX_REDUCTION_DEPTH), p_expression);
	}
	DataType any;
	any.kind = DataType::VARIANT;
	set_type(p_expression, any);
	return false;
}

void OVScriptAnalyzer::reduce_expression(ExpressionNode *p_expression, bool p_is_root) {
	if (p_expression == nullptr || p_expression->reduced) {
		return;
	}
	p_expression->reduced = true;
	if (!enter_reduction(p_expression)) {
		return;
	}

	switch (p_expression->type) {
		case Node::ARRAY:
			reduce_array(static_cast<OVScriptParser::ArrayNode *>(p_expression));
			break;
		case Node::ASSIGNMENT:
			reduce_assignment(static_cast<OVScriptParser::AssignmentNode *>(p_expression));
			break;
		case Node::AWAIT:
			reduce_await(static_cast<OVScriptParser::AwaitNode *>(p_expression));
			break;
		case Node::BINARY_OPERATOR:
			reduce_binary_op(static_cast<OVScriptParser::BinaryOpNode *>(p_expression));
			break;
		case Node::CALL:
			reduce_call(static_cast<OVScriptParser::CallNode *>(p_expression), false, p_is_root);
			break;
		case Node::CAST:
			reduce_cast(static_cast<OVScriptParser::CastNode *>(p_expression));
			break;
		case Node::DICTIONARY:
			reduce_dictionary(static_cast<OVScriptParser::DictionaryNode *>(p_expression));
			break;
		case Node::GET_NODE:
			reduce_get_node(static_cast<OVScriptParser::GetNodeNode *>(p_expression));
			break;
		case Node::IDENTIFIER:
			reduce_identifier(static_cast<IdentifierNode *>(p_expression));
			break;
		case Node::LAMBDA:
			reduce_lambda(static_cast<OVScriptParser::LambdaNode *>(p_expression));
			break;
		case Node::LITERAL:
			reduce_literal(static_cast<OVScriptParser::LiteralNode *>(p_expression));
			break;
		case Node::PRELOAD:
			reduce_preload(static_cast<OVScriptParser::PreloadNode *>(p_expression));
			break;
		case Node::SELF:
			reduce_self(static_cast<OVScriptParser::SelfNode *>(p_expression));
			break;
		case Node::SUBSCRIPT:
			reduce_subscript(static_cast<OVScriptParser::SubscriptNode *>(p_expression));
			break;
		case Node::TERNARY_OPERATOR:
			reduce_ternary_op(static_cast<OVScriptParser::TernaryOpNode *>(p_expression), p_is_root);
			break;
		case Node::TYPE_TEST:
			reduce_type_test(static_cast<OVScriptParser::TypeTestNode *>(p_expression));
			break;
		case Node::UNARY_OPERATOR:
			reduce_unary_op(static_cast<OVScriptParser::UnaryOpNode *>(p_expression));
			break;
		default:
			reduction_depth--;
			ERR_FAIL_MSG("Reaching unreachable case");
	}
	reduction_depth--;

	if (!type_of(p_expression).is_set()) {
		DataType any;
		any.kind = DataType::VARIANT;
		set_type(p_expression, any);
	}
}

void OVScriptAnalyzer::reduce_call_expression(OVScriptParser::CallNode *p_call, bool p_is_await, bool p_is_root) {
	// The same once-only rule as the dispatcher, for the callers that reduce a call themselves.
	if (p_call->reduced) {
		return;
	}
	p_call->reduced = true;
	if (!enter_reduction(p_call)) {
		return;
	}
	reduce_call(p_call, p_is_await, p_is_root);
	reduction_depth--;
	if (!type_of(p_call).is_set()) {
		DataType any;
		any.kind = DataType::VARIANT;
		set_type(p_call, any);
	}
}

/*************************************************************************/
/* Literals                                                              */
/*************************************************************************/

void OVScriptAnalyzer::reduce_literal(OVScriptParser::LiteralNode *p_literal) {
	p_literal->reduced_value = p_literal->value;
	p_literal->is_constant = true;
	set_type(p_literal, type_from_variant(p_literal->reduced_value, p_literal));
}

void OVScriptAnalyzer::reduce_array(OVScriptParser::ArrayNode *p_array) {
	for (ExpressionNode *element : p_array->elements) {
		reduce_expression(element);
	}
	// Typed only where a typed destination asks; its value is built only where one is needed.
	DataType array_type = make_builtin_type(Variant::ARRAY);
	array_type.is_constant = true;
	set_type(p_array, array_type);
}

void OVScriptAnalyzer::reduce_dictionary(OVScriptParser::DictionaryNode *p_dictionary) {
	// A String key and a StringName key of the same text are the same key. Most literals hold a few
	// entries, which a scan of the earlier ones checks sooner than a table would.
	static constexpr int SCANNED_KEYS = 16;
	const bool use_table = p_dictionary->elements.size() > SCANNED_KEYS;
	HashMap<Variant, ExpressionNode *, VariantHasher, StringLikeVariantComparator> keys;
	for (int i = 0; i < p_dictionary->elements.size(); i++) {
		const OVScriptParser::DictionaryNode::Pair &pair = p_dictionary->elements[i];
		if (p_dictionary->style == OVScriptParser::DictionaryNode::COLON_STYLE) {
			reduce_expression(pair.key);
		}
		reduce_expression(pair.value);
		if (pair.key == nullptr || !pair.key->is_constant) {
			continue;
		}
		const ExpressionNode *earlier = nullptr;
		bool found = false;
		if (use_table) {
			if (ExpressionNode *const *entry = keys.getptr(pair.key->reduced_value)) {
				earlier = *entry;
				found = true;
			} else {
				keys.insert(pair.key->reduced_value, pair.value);
			}
		} else {
			// The first earlier entry with an equal constant key is the one the table would hold.
			for (int j = 0; j < i && !found; j++) {
				const OVScriptParser::DictionaryNode::Pair &other = p_dictionary->elements[j];
				if (other.key != nullptr && other.key->is_constant && StringLikeVariantComparator::compare(other.key->reduced_value, pair.key->reduced_value)) {
					earlier = other.value;
					found = true;
				}
			}
		}
		if (found) {
			push_error(vformat(R"*(Key "%s" was already used in this dictionary (at line %d).)*", pair.key->reduced_value, earlier != nullptr ? earlier->start_line : 0), pair.key);
		}
	}
	DataType dictionary_type = make_builtin_type(Variant::DICTIONARY);
	dictionary_type.is_constant = true;
	set_type(p_dictionary, dictionary_type);
}

/*************************************************************************/
/* Assignment                                                            */
/*************************************************************************/

// Reports and returns true when the assignee may not be written.
bool OVScriptAnalyzer::is_assignee_read_only(ExpressionNode *p_assignee) {
	const DataType assignee_type = p_assignee->get_datatype();
	if (assignee_type.is_constant) {
		push_error("Cannot assign a new value to a constant.", p_assignee);
		return true;
	}
	if (p_assignee->type == Node::SUBSCRIPT) {
		const OVScriptParser::SubscriptNode *subscript = static_cast<const OVScriptParser::SubscriptNode *>(p_assignee);
		if (subscript->base != nullptr && subscript->base->is_constant) {
			const DataType base_type = subscript->base->get_datatype();
			// A static variable reached through its class.
			if (base_type.kind == DataType::SCRIPT || base_type.kind == DataType::CLASS) {
				return false;
			}
			push_error("Cannot assign a new value to a constant.", p_assignee);
			return true;
		}
	}
	if (assignee_type.is_read_only) {
		push_error("Cannot assign a new value to a read-only property.", p_assignee);
		return true;
	}
	// A component of a read-only value (a vector, a String) is read-only too; an element of a
	// read-only container is not.
	const ExpressionNode *current = p_assignee;
	while (current->type == Node::SUBSCRIPT) {
		const ExpressionNode *base = static_cast<const OVScriptParser::SubscriptNode *>(current)->base;
		if (base == nullptr) {
			break;
		}
		const DataType base_type = base->get_datatype();
		if (!base_type.is_hard_type() || !base_type.is_read_only) {
			break;
		}
		if (base_type.kind == DataType::BUILTIN && !Variant::is_type_shared(base_type.builtin_type)) {
			push_error("Cannot assign a new value to a read-only property.", p_assignee);
			return true;
		}
		current = base;
	}
	return false;
}

void OVScriptAnalyzer::reduce_assignment(OVScriptParser::AssignmentNode *p_assignment) {
	reduce_expression(p_assignment->assigned_value);
	reduce_expression(p_assignment->assignee);
	if (p_assignment->assigned_value == nullptr || p_assignment->assignee == nullptr) {
		return;
	}
	ExpressionNode *assignee = p_assignment->assignee;
	ExpressionNode *assigned_value = p_assignment->assigned_value;

	if (is_assignee_read_only(assignee)) {
		return;
	}

	const DataType assignee_type = assignee->get_datatype();
	if (assignee_type.is_hard_type()) {
		if (assigned_value->type == Node::ARRAY && assignee_type.has_container_element_types()) {
			update_array_literal_element_type(static_cast<OVScriptParser::ArrayNode *>(assigned_value), assignee_type.get_container_element_type(0));
		} else if (assigned_value->type == Node::DICTIONARY && assignee_type.has_container_element_types()) {
			update_dictionary_literal_element_type(static_cast<OVScriptParser::DictionaryNode *>(assigned_value), assignee_type.get_container_element_type_or_variant(0), assignee_type.get_container_element_type_or_variant(1));
		}
		if (p_assignment->operation == OVScriptParser::AssignmentNode::OP_NONE && assigned_value->is_constant) {
			update_const_expression_builtin_type(assigned_value, assignee_type, "assign");
		}
	}

	const DataType assigned_type = assigned_value->get_datatype();
	DataType op_type = assigned_type;
	bool compatible = true;
	bool downgrade_assignee = false;
	bool downgrade_assigned = false;

	if (p_assignment->operation != OVScriptParser::AssignmentNode::OP_NONE && !assigned_type.is_variant()) {
		op_type = get_operation_type(p_assignment->variant_op, assignee_type, assigned_type, compatible, assigned_value);
		if (assignee_type.is_variant()) {
			set_type(p_assignment, op_type);
			return;
		}
		if (!compatible) {
			push_error(vformat(R"*(Invalid operands "%s" and "%s" for assignment operator.)*", assignee_type.to_string(), assigned_type.to_string()), p_assignment);
		} else if (op_type.has_no_type()) {
			// Accepted only because one side is not typed: that side stops being typed.
			downgrade_assignee = !assignee_type.is_hard_type();
			downgrade_assigned = !assigned_type.is_hard_type();
		}
		set_type(p_assignment, op_type);
	} else {
		set_type(p_assignment, op_type);
		if (assignee_type.is_variant()) {
			return;
		}
	}

	if (assignee_type.is_hard_type() && !assigned_type.is_hard_type()) {
		p_assignment->use_conversion_assign = true;
		if (!assigned_type.is_variant() && !downgrade_assigned && op_type.is_set() && !check_type_compatibility(assignee_type, op_type, true, assigned_value)) {
			downgrade_assigned = true;
		}
	} else if (compatible) {
		if (op_type.is_variant()) {
			if (!assignee_type.is_hard_type()) {
				downgrade_node_type_source(assignee);
			} else {
				p_assignment->use_conversion_assign = true;
			}
		} else if (!check_type_compatibility(assignee_type, op_type, assignee_type.is_hard_type(), assigned_value)) {
			if (!assignee_type.is_hard_type()) {
				downgrade_node_type_source(assignee);
			} else if (check_type_compatibility(op_type, assignee_type)) {
				// A narrowing assignment, checked at run time.
				p_assignment->use_conversion_assign = true;
			} else {
				push_error(vformat(R"*(Value of type "%s" cannot be assigned to a variable of type "%s".)*", assigned_type.to_string(), assignee_type.to_string()), assigned_value);
			}
		}
	}

	if (downgrade_assignee) {
		downgrade_node_type_source(assignee);
	}
	if (downgrade_assigned) {
		downgrade_node_type_source(assigned_value);
	}
}

/*************************************************************************/
/* Operators                                                             */
/*************************************************************************/

void OVScriptAnalyzer::reduce_binary_op(OVScriptParser::BinaryOpNode *p_binary_op) {
	ExpressionNode *left = p_binary_op->left_operand;
	ExpressionNode *right = p_binary_op->right_operand;
	reduce_expression(left);
	reduce_expression(right);

	static const DataType empty_type;
	const DataType &left_type = left != nullptr ? type_of(left) : empty_type;
	const DataType &right_type = right != nullptr ? type_of(right) : empty_type;
	if (!left_type.is_set() || !right_type.is_set()) {
		return;
	}

	const Variant::Operator op = p_binary_op->variant_op;
	if (left->is_constant && right->is_constant) {
		p_binary_op->is_constant = true;
		if (op >= 0 && op < Variant::OP_MAX) {
			bool valid = false;
			Variant::evaluate(op, left->reduced_value, right->reduced_value, p_binary_op->reduced_value, valid);
			if (!valid) {
				if (p_binary_op->reduced_value.get_type() == Variant::STRING) {
					push_error(vformat("%s in operator %s.", p_binary_op->reduced_value, Variant::get_operator_name(op)), p_binary_op);
				} else {
					push_error(vformat("Invalid operands to operator %s, %s and %s.", Variant::get_operator_name(op), Variant::get_type_name(left->reduced_value.get_type()), Variant::get_type_name(right->reduced_value.get_type())), p_binary_op);
				}
			}
		} else {
			ERR_PRINT("Parser bug: unknown binary operation.");
		}
		set_type(p_binary_op, type_from_variant(p_binary_op->reduced_value, p_binary_op));
		return;
	}

	DataType result;
	const bool is_null_left = left_type.kind == DataType::BUILTIN && left_type.builtin_type == Variant::NIL;
	const bool is_null_right = right_type.kind == DataType::BUILTIN && right_type.builtin_type == Variant::NIL;
	if ((op == Variant::OP_EQUAL || op == Variant::OP_NOT_EQUAL) && (is_null_left || is_null_right)) {
		result = make_builtin_type(Variant::BOOL);
	} else if (op == Variant::OP_MODULE && left_type.builtin_type == Variant::STRING) {
		// String formatting gives a String whatever is formatted into it.
		result = make_builtin_type(Variant::STRING, left_type.type_source);
	} else if (left_type.is_variant() || right_type.is_variant()) {
		result.kind = DataType::VARIANT;
	} else if (op < 0 || op >= Variant::OP_MAX) {
		ERR_PRINT("Parser bug: unknown binary operation.");
	} else {
		bool valid = false;
		result = get_operation_type(op, left_type, right_type, valid, p_binary_op);
		if (!valid) {
			push_error(vformat(R"*(Invalid operands "%s" and "%s" for "%s" operator.)*", left_type.to_string(), right_type.to_string(), Variant::get_operator_name(op)), p_binary_op);
		}
	}
	set_type(p_binary_op, result);
}

void OVScriptAnalyzer::reduce_unary_op(OVScriptParser::UnaryOpNode *p_unary_op) {
	ExpressionNode *operand = p_unary_op->operand;
	reduce_expression(operand);
	if (operand == nullptr) {
		DataType any;
		any.kind = DataType::VARIANT;
		set_type(p_unary_op, any);
		return;
	}

	DataType result;
	if (operand->is_constant) {
		p_unary_op->is_constant = true;
		// A failing evaluation is reported below, by the operand's type.
		bool valid = false;
		Variant::evaluate(p_unary_op->variant_op, operand->reduced_value, Variant(), p_unary_op->reduced_value, valid);
		result = type_from_variant(p_unary_op->reduced_value, p_unary_op);
	}

	const DataType &operand_type = type_of(operand);
	if (operand_type.is_variant()) {
		result.kind = DataType::VARIANT;
	} else {
		bool valid = false;
		result = get_operation_type(p_unary_op->variant_op, operand_type, valid, p_unary_op);
		if (!valid) {
			push_error(vformat(R"*(Invalid operand of type "%s" for unary operator "%s".)*", operand_type.to_string(), Variant::get_operator_name(p_unary_op->variant_op)), p_unary_op);
		}
	}
	set_type(p_unary_op, result);
}

void OVScriptAnalyzer::reduce_ternary_op(OVScriptParser::TernaryOpNode *p_ternary_op, bool p_is_root) {
	reduce_expression(p_ternary_op->condition);
	reduce_expression(p_ternary_op->true_expr, p_is_root);
	reduce_expression(p_ternary_op->false_expr, p_is_root);

	ExpressionNode *condition = p_ternary_op->condition;
	ExpressionNode *true_expr = p_ternary_op->true_expr;
	ExpressionNode *false_expr = p_ternary_op->false_expr;
	if (condition != nullptr && true_expr != nullptr && false_expr != nullptr && condition->is_constant && true_expr->is_constant && false_expr->is_constant) {
		p_ternary_op->is_constant = true;
		p_ternary_op->reduced_value = condition->reduced_value.booleanize() ? true_expr->reduced_value : false_expr->reduced_value;
	}

	DataType true_type;
	true_type.kind = DataType::VARIANT;
	if (true_expr != nullptr) {
		true_type = true_expr->get_datatype();
	}
	DataType false_type;
	false_type.kind = DataType::VARIANT;
	if (false_expr != nullptr) {
		false_type = false_expr->get_datatype();
	}

	DataType result;
	if (true_type.is_variant() || false_type.is_variant()) {
		result.kind = DataType::VARIANT;
	} else if (check_type_compatibility(true_type, false_type)) {
		result = true_type;
	} else if (check_type_compatibility(false_type, true_type)) {
		result = false_type;
	} else {
		result.kind = DataType::VARIANT;
	}
	result.type_source = (true_type.is_hard_type() && false_type.is_hard_type()) ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
	set_type(p_ternary_op, result);
}

OVScriptParser::DataType OVScriptAnalyzer::get_operation_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid, const Node *p_source) {
	if (p_operation == Variant::OP_AND || p_operation == Variant::OP_OR) {
		r_valid = true;
		return make_builtin_type(Variant::BOOL, DataType::ANNOTATED_INFERRED);
	}

	// An enum is a Dictionary, its values are integers.
	const Variant::Type a_type = p_a.kind == DataType::ENUM ? (p_a.is_meta_type ? Variant::DICTIONARY : Variant::INT) : p_a.builtin_type;
	const Variant::Type b_type = p_b.kind == DataType::ENUM ? (p_b.is_meta_type ? Variant::DICTIONARY : Variant::INT) : p_b.builtin_type;
	const bool hard_operation = p_a.is_hard_type() && p_b.is_hard_type();
	const DataType::TypeSource source = hard_operation ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;

	if (p_operation == Variant::OP_ADD && a_type == Variant::ARRAY && b_type == Variant::ARRAY && p_a.has_container_element_types() && p_b.has_container_element_types() && p_a.container_element_types[0] == p_b.container_element_types[0]) {
		r_valid = true;
		DataType result = p_a;
		result.type_source = source;
		return result;
	}

	if (Variant::get_validated_operator_evaluator(p_operation, a_type, b_type) != nullptr) {
		r_valid = true;
		return make_builtin_type(Variant::get_operator_return_type(p_operation, a_type, b_type), source);
	}

	r_valid = !hard_operation;
	DataType result;
	result.kind = DataType::VARIANT;
	return result;
}

OVScriptParser::DataType OVScriptAnalyzer::get_operation_type(Variant::Operator p_operation, const DataType &p_a, bool &r_valid, const Node *p_source) {
	// Unary operators are registered with Nil on the right.
	DataType nil_type;
	nil_type.builtin_type = Variant::NIL;
	nil_type.type_source = DataType::ANNOTATED_INFERRED;
	return get_operation_type(p_operation, p_a, nil_type, r_valid, p_source);
}

/*************************************************************************/
/* Casts and type tests                                                  */
/*************************************************************************/

void OVScriptAnalyzer::reduce_cast(OVScriptParser::CastNode *p_cast) {
	ExpressionNode *operand = p_cast->operand;
	reduce_expression(operand);
	const DataType cast_type = type_from_metatype(resolve_datatype(p_cast->cast_type));
	if (!cast_type.is_set() || operand == nullptr) {
		return;
	}
	set_type(p_cast, cast_type);

	if (operand->is_constant) {
		update_const_expression_builtin_type(operand, cast_type, "cast", true);
		if (cast_type.is_variant() || operand->get_datatype() == cast_type) {
			p_cast->is_constant = true;
			p_cast->reduced_value = operand->reduced_value;
		}
	}

	if (cast_type.has_container_element_types()) {
		update_typed_literal(operand, cast_type);
	}

	const DataType operand_type = operand->get_datatype();
	if (cast_type.is_variant() || operand_type.is_variant() || !operand_type.is_hard_type()) {
		return;
	}

	bool valid = false;
	if (operand_type.builtin_type == Variant::INT && cast_type.kind == DataType::ENUM) {
		valid = true;
	} else if (operand_type.kind == DataType::ENUM && cast_type.builtin_type == Variant::INT) {
		valid = true;
	} else if (operand_type.kind == DataType::BUILTIN && cast_type.kind == DataType::BUILTIN) {
		valid = Variant::can_convert(operand_type.builtin_type, cast_type.builtin_type);
	} else if (operand_type.kind != DataType::BUILTIN && cast_type.kind != DataType::BUILTIN) {
		// Up or down a class hierarchy.
		valid = check_type_compatibility(cast_type, operand_type, false, operand) || check_type_compatibility(operand_type, cast_type, false, operand);
	}
	if (!valid) {
		push_error(vformat(R"*(Invalid cast. Cannot convert from "%s" to "%s".)*", operand_type.to_string(), cast_type.to_string()), p_cast->cast_type);
	}
}

void OVScriptAnalyzer::reduce_type_test(OVScriptParser::TypeTestNode *p_type_test) {
	set_type(p_type_test, make_builtin_type(Variant::BOOL));
	ExpressionNode *operand = p_type_test->operand;
	if (operand == nullptr || p_type_test->test_type == nullptr) {
		return;
	}
	reduce_expression(operand);
	const DataType operand_type = operand->get_datatype();
	const DataType test_type = type_from_metatype(resolve_datatype(p_type_test->test_type));
	p_type_test->test_datatype = test_type;
	if (!operand_type.is_set() || !test_type.is_set()) {
		return;
	}

	if (operand->is_constant) {
		p_type_test->is_constant = true;
		p_type_test->reduced_value = false;
		if (!check_type_compatibility(test_type, operand_type, false, operand)) {
			push_error(vformat(R"*(Expression is of type "%s" so it can't be of type "%s".)*", operand_type.to_string(), test_type.to_string()), operand);
			return;
		}
		// The value's own type decides; a null object is no instance of anything.
		const DataType value_type = type_from_variant(operand->reduced_value, operand);
		if (value_type.is_set() && check_type_compatibility(test_type, value_type, false, operand)) {
			p_type_test->reduced_value = test_type.builtin_type != Variant::OBJECT || !operand->reduced_value.is_null();
		}
		return;
	}

	if (check_type_compatibility(test_type, operand_type, false, operand) || check_type_compatibility(operand_type, test_type, false, operand)) {
		return;
	}
	if (!operand_type.is_hard_type()) {
		downgrade_node_type_source(operand);
	} else {
		push_error(vformat(R"*(Expression is of type "%s" so it can't be of type "%s".)*", operand_type.to_string(), test_type.to_string()), operand);
	}
}

/*************************************************************************/
/* await, node paths, preload, self, lambdas                             */
/*************************************************************************/

void OVScriptAnalyzer::reduce_await(OVScriptParser::AwaitNode *p_await) {
	ExpressionNode *awaited = p_await->to_await;
	if (awaited == nullptr) {
		DataType any;
		any.kind = DataType::VARIANT;
		set_type(p_await, any);
		return;
	}
	if (awaited->type == Node::CALL) {
		// A coroutine may be called here, and a call that returns nothing is allowed.
		reduce_call_expression(static_cast<OVScriptParser::CallNode *>(awaited), true, false);
	} else {
		reduce_expression(awaited);
	}

	DataType result = awaited->get_datatype();
	if (result.is_hard_type() && result.kind == DataType::BUILTIN && result.builtin_type == Variant::SIGNAL) {
		// What a signal gives when it is emitted is known only then.
		result = DataType();
		result.kind = DataType::VARIANT;
	} else if (awaited->is_constant) {
		p_await->is_constant = true;
		p_await->reduced_value = awaited->reduced_value;
	}
	result.is_coroutine = false;
	set_type(p_await, result);
}

void OVScriptAnalyzer::mark_lambda_use_self() {
	for (OVScriptParser::LambdaNode *lambda = current_lambda; lambda != nullptr; lambda = lambda->parent_lambda) {
		lambda->use_self = true;
	}
}

void OVScriptAnalyzer::reduce_get_node(OVScriptParser::GetNodeNode *p_get_node) {
	DataType result;
	result.kind = DataType::VARIANT;
	const String shorthand = p_get_node->use_dollar ? "$" : "%";

	const StringName native = parser->enclosing_class != nullptr ? parser->enclosing_class->get_datatype().native_type : StringName();
	if (!ClassDB::is_parent_class(native, OVSCRIPT_NAME("Node"))) {
		push_error(vformat(R"*(Cannot use shorthand "get_node()" notation ("%c") on a class that isn't a node.)*", shorthand), p_get_node);
	} else if (static_context) {
		push_error(vformat(R"*(Cannot use shorthand "get_node()" notation ("%c") in a static function.)*", shorthand), p_get_node);
	} else {
		mark_lambda_use_self();
		result.kind = DataType::NATIVE;
		result.type_source = DataType::ANNOTATED_EXPLICIT;
		result.builtin_type = Variant::OBJECT;
		result.native_type = OVSCRIPT_NAME("Node");
	}
	set_type(p_get_node, result);
}

void OVScriptAnalyzer::reduce_preload(OVScriptParser::PreloadNode *p_preload) {
	if (p_preload->path == nullptr) {
		return;
	}
	reduce_expression(p_preload->path);
	if (!p_preload->path->is_constant) {
		push_error("Preloaded path must be a constant string.", p_preload->path);
		return;
	}

	if (p_preload->path->reduced_value.get_type() != Variant::STRING) {
		push_error("Preloaded path must be a constant string.", p_preload->path);
	} else {
		String path = p_preload->path->reduced_value;
		if (path.is_relative_path()) {
			path = parser->script_path.get_base_dir().path_join(path);
		}
		path = path.simplify_path();
		p_preload->resolved_path = path;

		if (!ResourceLoader::exists(path)) {
			// A file nobody can load and a missing file are told apart.
			const Ref<FileAccess> files = FileAccess::create(FileAccess::ACCESS_RESOURCES);
			if (files.is_valid() && files->file_exists(path)) {
				push_error(vformat(R"*(Preload file "%s" has no resource loaders (unrecognized file extension).)*", path), p_preload->path);
			} else {
				push_error(vformat(R"*(Preload file "%s" does not exist.)*", path), p_preload->path);
			}
		} else if (ResourceLoader::get_resource_type(path) == "OVScript") {
			Error err = OK;
			p_preload->resource = get_depended_shallow_script(path, err);
			if (err != OK) {
				push_error(vformat(R"*(Could not preload resource script "%s".)*", path), p_preload->path);
			}
		} else {
			Error err = OK;
			p_preload->resource = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
			if (err == ERR_BUSY) {
				// Loaded further up (a cyclic load): that same object.
				p_preload->resource = ResourceLoader::ensure_resource_ref_override_for_outer_load(path, "");
			}
			if (p_preload->resource.is_null()) {
				push_error(vformat(R"*(Could not preload resource file "%s".)*", path), p_preload->path);
			}
		}
	}

	p_preload->is_constant = true;
	p_preload->reduced_value = p_preload->resource;
	set_type(p_preload, type_from_variant(p_preload->reduced_value, p_preload));

	const ClassNode *preloaded_class = p_preload->get_datatype().class_type;
	if (preloaded_class != nullptr && !is_own_class(preloaded_class)) {
		ensure_cached_external_parser_for_class(preloaded_class, nullptr, "Trying to resolve preload", p_preload);
	}
}

void OVScriptAnalyzer::reduce_self(OVScriptParser::SelfNode *p_self) {
	p_self->is_constant = false;
	if (parser->enclosing_class != nullptr) {
		set_type(p_self, type_from_metatype(parser->enclosing_class->get_datatype()));
	}
	mark_lambda_use_self();
}

void OVScriptAnalyzer::reduce_lambda(OVScriptParser::LambdaNode *p_lambda) {
	DataType callable_type = make_builtin_type(Variant::CALLABLE, DataType::ANNOTATED_INFERRED);
	set_type(p_lambda, callable_type);
	if (p_lambda->function == nullptr) {
		return;
	}
	{
		ScopedRestore<OVScriptParser::LambdaNode *> restore_lambda(current_lambda, p_lambda);
		resolve_function_signature(p_lambda->function, nullptr, true);
	}
	// The body waits until the enclosing statement or member is done.
	lambdas_pending_body.push_back(p_lambda);
}
