// Statements: node dispatch, blocks and the type a block takes from the statements that end or
// branch it, control statements, loops (counting loops over "range" folded where constant), match
// patterns and returns.

#include "modules/ovscript/ovscript_analyzer.h"

#include "modules/ovscript/ovscript_analyzer_environment.h"

void OVScriptAnalyzer::resolve_node(Node *p_node, bool p_is_root) {
	ERR_FAIL_NULL_MSG(p_node, "Trying to resolve type of a null node.");

	switch (p_node->type) {
		case Node::NONE:
		case Node::BREAK:
		case Node::BREAKPOINT:
		case Node::CONTINUE:
		case Node::ENUM:
		case Node::FUNCTION:
		case Node::PASS:
		case Node::SIGNAL:
			break;
		case Node::ANNOTATION:
			resolve_annotation(static_cast<OVScriptParser::AnnotationNode *>(p_node));
			break;
		case Node::ASSERT:
			resolve_assert(static_cast<OVScriptParser::AssertNode *>(p_node));
			break;
		case Node::CLASS: {
			ClassNode *class_node = static_cast<ClassNode *>(p_node);
			if (resolve_class_inheritance(class_node, true) == OK) {
				resolve_class_interface(class_node, true);
				resolve_class_body(class_node, true);
			}
		} break;
		case Node::CONSTANT:
			resolve_assignable(static_cast<OVScriptParser::AssignableNode *>(p_node), "constant");
			break;
		case Node::PARAMETER:
			resolve_assignable(static_cast<OVScriptParser::AssignableNode *>(p_node), "parameter");
			break;
		case Node::VARIABLE:
			resolve_assignable(static_cast<OVScriptParser::AssignableNode *>(p_node), "variable");
			break;
		case Node::FOR:
			resolve_for(static_cast<OVScriptParser::ForNode *>(p_node));
			break;
		case Node::IF:
			resolve_if(static_cast<OVScriptParser::IfNode *>(p_node));
			break;
		case Node::MATCH:
			resolve_match(static_cast<OVScriptParser::MatchNode *>(p_node));
			break;
		case Node::MATCH_BRANCH:
			resolve_match_branch(static_cast<OVScriptParser::MatchBranchNode *>(p_node), nullptr);
			break;
		case Node::PATTERN:
			resolve_match_pattern(static_cast<OVScriptParser::PatternNode *>(p_node), nullptr);
			break;
		case Node::RETURN:
			resolve_return(static_cast<OVScriptParser::ReturnNode *>(p_node));
			break;
		case Node::SUITE:
			resolve_suite(static_cast<OVScriptParser::SuiteNode *>(p_node));
			break;
		case Node::TYPE:
			resolve_datatype(static_cast<OVScriptParser::TypeNode *>(p_node));
			break;
		case Node::WHILE:
			resolve_while(static_cast<OVScriptParser::WhileNode *>(p_node));
			break;
		case Node::ARRAY:
		case Node::ASSIGNMENT:
		case Node::AWAIT:
		case Node::BINARY_OPERATOR:
		case Node::CALL:
		case Node::CAST:
		case Node::DICTIONARY:
		case Node::GET_NODE:
		case Node::IDENTIFIER:
		case Node::LAMBDA:
		case Node::LITERAL:
		case Node::PRELOAD:
		case Node::SELF:
		case Node::SUBSCRIPT:
		case Node::TERNARY_OPERATOR:
		case Node::TYPE_TEST:
		case Node::UNARY_OPERATOR:
			reduce_expression(static_cast<ExpressionNode *>(p_node), p_is_root);
			break;
	}
}

void OVScriptAnalyzer::resolve_suite(OVScriptParser::SuiteNode *p_suite) {
	for (Node *statement : p_suite->statements) {
		for (OVScriptParser::AnnotationNode *annotation : statement->annotations) {
			resolve_and_apply_annotation(annotation, statement, nullptr);
		}
		resolve_node(statement, true);
		resolve_pending_lambda_bodies();
		decide_suite_type(p_suite, statement);
	}
}

void OVScriptAnalyzer::decide_suite_type(Node *p_suite, Node *p_statement) {
	if (p_statement == nullptr) {
		return;
	}
	switch (p_statement->type) {
		case Node::IF:
		case Node::FOR:
		case Node::MATCH:
		case Node::PATTERN:
		case Node::RETURN:
		case Node::WHILE:
			break;
		default:
			return;
	}
	const DataType &suite_type = type_of(p_suite);
	const DataType &statement_type = type_of(p_statement);
	if (!suite_type.is_set() || suite_type == statement_type) {
		DataType merged = statement_type;
		merged.type_source = DataType::INFERRED;
		set_type(p_suite, merged);
	} else {
		DataType merged = suite_type;
		merged.kind = DataType::VARIANT;
		merged.type_source = DataType::UNDETECTED;
		set_type(p_suite, merged);
	}
}

void OVScriptAnalyzer::resolve_if(OVScriptParser::IfNode *p_if) {
	reduce_expression(p_if->condition);
	if (p_if->true_block != nullptr) {
		resolve_suite(p_if->true_block);
		// Only the true block's type reaches the statement.
		set_type(p_if, p_if->true_block->get_datatype());
	}
	if (p_if->false_block != nullptr) {
		resolve_suite(p_if->false_block);
	}
}

void OVScriptAnalyzer::resolve_while(OVScriptParser::WhileNode *p_while) {
	if (p_while->condition != nullptr) {
		resolve_node(p_while->condition, false);
	}
	if (p_while->loop != nullptr) {
		resolve_suite(p_while->loop);
		set_type(p_while, p_while->loop->get_datatype());
	}
}

void OVScriptAnalyzer::resolve_assert(OVScriptParser::AssertNode *p_assert) {
	reduce_expression(p_assert->condition);
	if (p_assert->message != nullptr) {
		reduce_expression(p_assert->message);
		const DataType message_type = p_assert->message->get_datatype();
		if (!message_type.has_no_type() && (message_type.kind != DataType::BUILTIN || message_type.builtin_type != Variant::STRING)) {
			push_error("Expected string for assert error message.", p_assert->message);
		}
	}
	if (p_assert->condition != nullptr) {
		set_type(p_assert, p_assert->condition->get_datatype());
	}
}

/*************************************************************************/
/* Loops                                                                 */
/*************************************************************************/

// Folding stops where a bound does not fit the 32 bits the loop counts in: the loop then runs over
// the value at run time rather than over a silently wrapped one.
static bool ovscript_range_argument_fits(const Variant &p_value) {
	if (p_value.get_type() == Variant::INT) {
		const int64_t value = p_value;
		return value >= INT32_MIN && value <= INT32_MAX;
	}
	const double value = p_value;
	// Truncated toward zero, as the conversion to an integer does; NaN fits nothing.
	return value > (double)INT32_MIN - 1.0 && value < (double)INT32_MAX + 1.0;
}

OVScriptParser::DataType OVScriptAnalyzer::resolve_range_call(OVScriptParser::CallNode *p_call) {
	const int count = p_call->arguments.size();
	if (count == 0) {
		push_error(R"*(Invalid call for "range()" function. Expected at least 1 argument, none given.)*", p_call->callee);
	} else if (count > 3) {
		push_error(vformat(R"*(Invalid call for "range()" function. Expected at most 3 arguments, %d given.)*", count), p_call->callee);
	} else {
		bool can_fold = true;
		Vector<Variant> values;
		for (int i = 0; i < count; i++) {
			ExpressionNode *argument = p_call->arguments[i];
			reduce_expression(argument);
			if (argument->is_constant) {
				const Variant::Type value_type = argument->reduced_value.get_type();
				if (value_type != Variant::INT && value_type != Variant::FLOAT) {
					push_error(vformat(R"*(Invalid argument for "range()" call. Argument %d should be int or float but "%s" was given.)*", i + 1, Variant::get_type_name(value_type)), argument);
					can_fold = false;
				} else if (can_fold) {
					if (ovscript_range_argument_fits(argument->reduced_value)) {
						values.push_back(argument->reduced_value);
					} else {
						can_fold = false;
					}
				}
				continue;
			}
			can_fold = false;
			const DataType argument_type = argument->get_datatype();
			if (!argument_type.is_variant() && argument_type.builtin_type != Variant::INT && argument_type.builtin_type != Variant::FLOAT) {
				if (argument_type.is_hard_type()) {
					push_error(vformat(R"*(Invalid argument for "range()" call. Argument %d should be int or float but "%s" was given.)*", i + 1, argument_type.to_string()), argument);
				} else {
					downgrade_node_type_source(argument);
				}
			}
		}

		if (can_fold) {
			switch (count) {
				case 1:
					p_call->reduced_value = (int32_t)values[0];
					break;
				case 2:
					p_call->reduced_value = Vector2i((int32_t)values[0], (int32_t)values[1]);
					break;
				default:
					p_call->reduced_value = Vector3i((int32_t)values[0], (int32_t)values[1], (int32_t)values[2]);
					break;
			}
			p_call->is_constant = true;
		}
	}

	if (p_call->is_constant) {
		set_type(p_call, type_from_variant(p_call->reduced_value, p_call));
	} else {
		set_type(p_call, make_builtin_type(Variant::ARRAY));
	}
	// The call is typed here, not as a call.
	p_call->reduced = true;
	return make_builtin_type(Variant::INT, DataType::ANNOTATED_INFERRED);
}

OVScriptParser::DataType OVScriptAnalyzer::get_iterator_type(ExpressionNode *p_list, const DataType &p_list_type) {
	DataType result;
	if (p_list_type.is_variant()) {
		result.kind = DataType::VARIANT;
		return result;
	}
	if (p_list_type.has_container_element_types()) {
		result = p_list_type.get_container_element_type(0);
		result.type_source = p_list_type.type_source;
		return result;
	}
	if (p_list_type.is_typed_container_type()) {
		result = p_list_type.get_typed_container_type();
		result.type_source = p_list_type.type_source;
		return result;
	}
	if (p_list_type.kind == DataType::BUILTIN) {
		switch (p_list_type.builtin_type) {
			case Variant::INT:
			case Variant::FLOAT:
			case Variant::STRING:
				result = make_builtin_type(p_list_type.builtin_type, p_list_type.type_source);
				return result;
			case Variant::VECTOR2:
			case Variant::VECTOR3:
				return make_builtin_type(Variant::FLOAT, p_list_type.type_source);
			case Variant::VECTOR2I:
			case Variant::VECTOR3I:
				return make_builtin_type(Variant::INT, p_list_type.type_source);
			default:
				break;
		}
	}
	if (p_list_type.builtin_type == Variant::OBJECT) {
		DataType return_type;
		List<DataType> par_types;
		int default_arg_count = 0;
		BitField<MethodFlags> method_flags = 0;
		if (get_function_signature(p_list, false, p_list_type, OVSCRIPT_NAME("_iter_get"), return_type, par_types, default_arg_count, method_flags)) {
			result = return_type;
			result.type_source = p_list_type.type_source;
			return result;
		}
		if (!p_list_type.is_hard_type()) {
			result.kind = DataType::VARIANT;
			return result;
		}
		push_error(vformat(R"*(Unable to iterate on object of type "%s".)*", p_list_type.to_string()), p_list);
		return result;
	}
	if (p_list_type.builtin_type == Variant::ARRAY || p_list_type.builtin_type == Variant::DICTIONARY || !p_list_type.is_hard_type()) {
		result.kind = DataType::VARIANT;
		return result;
	}
	push_error(vformat(R"*(Unable to iterate on value of type "%s".)*", p_list_type.to_string()), p_list);
	return result;
}

void OVScriptAnalyzer::resolve_for(OVScriptParser::ForNode *p_for) {
	DataType iterator_type;
	String list_text = "<unresolved type>";

	if (p_for->list != nullptr) {
		OVScriptParser::CallNode *range_call = nullptr;
		if (p_for->list->type == Node::CALL) {
			OVScriptParser::CallNode *call = static_cast<OVScriptParser::CallNode *>(p_for->list);
			if (call->callee != nullptr && call->callee->type == Node::IDENTIFIER && static_cast<IdentifierNode *>(call->callee)->name == OVSCRIPT_NAME("range")) {
				range_call = call;
			}
		}
		if (range_call != nullptr) {
			iterator_type = resolve_range_call(range_call);
			list_text = "Array[int]";
		} else {
			resolve_node(p_for->list, false);
			const DataType list_type = p_for->list->get_datatype();
			list_text = list_type.to_string();
			iterator_type = get_iterator_type(p_for->list, list_type);
		}
	}

	if (p_for->variable != nullptr) {
		if (p_for->datatype_specifier != nullptr) {
			const DataType specified = type_from_metatype(resolve_datatype(p_for->datatype_specifier));
			if (!specified.is_variant()) {
				if (iterator_type.is_variant() || !iterator_type.is_hard_type()) {
					p_for->use_conversion_assign = true;
				} else if (!check_type_compatibility(specified, iterator_type, true, p_for->datatype_specifier)) {
					if (check_type_compatibility(iterator_type, specified)) {
						p_for->use_conversion_assign = true;
					} else {
						push_error(vformat(R"*(Unable to iterate on value of type "%s" with variable of type "%s".)*", list_text, specified.to_string()), p_for->datatype_specifier);
					}
				} else if (!check_type_compatibility(specified, iterator_type)) {
					p_for->use_conversion_assign = true;
				}
				if (p_for->list != nullptr) {
					if (p_for->list->type == Node::DICTIONARY) {
						update_dictionary_literal_element_type(static_cast<OVScriptParser::DictionaryNode *>(p_for->list), specified, DataType::get_variant_type());
					} else if (p_for->list->type == Node::ARRAY) {
						update_array_literal_element_type(static_cast<OVScriptParser::ArrayNode *>(p_for->list), specified);
					}
				}
			}
			set_type(p_for->variable, specified);
		} else {
			set_type(p_for->variable, iterator_type);
		}
	}

	if (p_for->loop != nullptr) {
		resolve_suite(p_for->loop);
		set_type(p_for, p_for->loop->get_datatype());
	}
}

/*************************************************************************/
/* Match                                                                 */
/*************************************************************************/

void OVScriptAnalyzer::resolve_match(OVScriptParser::MatchNode *p_match) {
	reduce_expression(p_match->test);
	for (OVScriptParser::MatchBranchNode *branch : p_match->branches) {
		resolve_match_branch(branch, p_match->test);
	}
}

void OVScriptAnalyzer::resolve_match_branch(OVScriptParser::MatchBranchNode *p_match_branch, ExpressionNode *p_match_test) {
	for (OVScriptParser::AnnotationNode *annotation : p_match_branch->annotations) {
		resolve_and_apply_annotation(annotation, p_match_branch, nullptr);
	}
	for (OVScriptParser::PatternNode *pattern : p_match_branch->patterns) {
		resolve_match_pattern(pattern, p_match_test);
	}
	if (p_match_branch->guard_body != nullptr) {
		resolve_suite(p_match_branch->guard_body);
	}
	if (p_match_branch->block != nullptr) {
		resolve_suite(p_match_branch->block);
	}
}

void OVScriptAnalyzer::resolve_match_pattern(OVScriptParser::PatternNode *p_match_pattern, ExpressionNode *p_match_test) {
	if (p_match_pattern == nullptr) {
		return;
	}
	DataType result;
	switch (p_match_pattern->pattern_type) {
		case OVScriptParser::PatternNode::PT_LITERAL:
			if (p_match_pattern->literal != nullptr) {
				reduce_expression(p_match_pattern->literal);
				result = p_match_pattern->literal->get_datatype();
			}
			break;
		case OVScriptParser::PatternNode::PT_EXPRESSION:
			if (p_match_pattern->expression != nullptr) {
				ExpressionNode *expression = p_match_pattern->expression;
				reduce_expression(expression);
				result = expression->get_datatype();
				if (!expression->is_constant) {
					// A name or an attribute chain ("A.B") of names.
					while (expression->type == Node::SUBSCRIPT) {
						OVScriptParser::SubscriptNode *subscript = static_cast<OVScriptParser::SubscriptNode *>(expression);
						if (!subscript->is_attribute) {
							expression = nullptr;
							break;
						}
						expression = subscript->base;
						if (expression == nullptr) {
							break;
						}
					}
					if (expression == nullptr || expression->type != Node::IDENTIFIER) {
						push_error(R"*(Expression in match pattern must be a constant expression, an identifier, or an attribute access ("A.B").)*", expression);
					}
				}
			}
			break;
		case OVScriptParser::PatternNode::PT_BIND:
			if (p_match_test != nullptr) {
				result = p_match_test->get_datatype();
			} else {
				result.kind = DataType::VARIANT;
			}
			if (p_match_pattern->bind != nullptr) {
				set_type(p_match_pattern->bind, result);
			}
			break;
		case OVScriptParser::PatternNode::PT_ARRAY:
			for (OVScriptParser::PatternNode *element : p_match_pattern->array) {
				resolve_match_pattern(element, nullptr);
				decide_suite_type(p_match_pattern, element);
			}
			result = p_match_pattern->get_datatype();
			break;
		case OVScriptParser::PatternNode::PT_DICTIONARY:
			for (const OVScriptParser::PatternNode::Pair &pair : p_match_pattern->dictionary) {
				if (pair.key != nullptr) {
					reduce_expression(pair.key);
					if (!pair.key->is_constant) {
						push_error("Expression in dictionary pattern key must be a constant.", pair.key);
					}
				}
				if (pair.value_pattern != nullptr) {
					resolve_match_pattern(pair.value_pattern, nullptr);
					decide_suite_type(p_match_pattern, pair.value_pattern);
				}
			}
			result = p_match_pattern->get_datatype();
			break;
		case OVScriptParser::PatternNode::PT_REST:
		case OVScriptParser::PatternNode::PT_WILDCARD:
			result.kind = DataType::VARIANT;
			break;
	}
	set_type(p_match_pattern, result);
}

/*************************************************************************/
/* Return                                                                */
/*************************************************************************/

void OVScriptAnalyzer::resolve_return(OVScriptParser::ReturnNode *p_return) {
	const OVScriptParser::FunctionNode *function = parser->enclosing_function;
	const bool has_expected = function != nullptr;
	const DataType expected = has_expected ? function->get_datatype() : DataType();

	DataType result;
	if (p_return->return_value != nullptr) {
		const bool is_void_function = has_expected && expected.is_hard_type() && expected.kind == DataType::BUILTIN && expected.builtin_type == Variant::NIL;
		if (is_void_function) {
			if (p_return->return_value->type == Node::CALL) {
				// Returning the result of a call to a function that returns nothing is allowed.
				reduce_call_expression(static_cast<OVScriptParser::CallNode *>(p_return->return_value), false, true);
			} else {
				reduce_expression(p_return->return_value);
			}
			p_return->void_return = true;
			if (p_return->return_value->type != Node::CALL) {
				push_error("A void function cannot return a value.", p_return);
			}
			result = make_builtin_type(Variant::NIL);
			result.is_constant = true;
		} else {
			reduce_expression(p_return->return_value);
			if (p_return->return_value->type == Node::ARRAY && has_expected && expected.has_container_element_types()) {
				update_array_literal_element_type(static_cast<OVScriptParser::ArrayNode *>(p_return->return_value), expected.get_container_element_type(0));
			}
			if (p_return->return_value->type == Node::DICTIONARY && has_expected && expected.has_container_element_types()) {
				update_dictionary_literal_element_type(static_cast<OVScriptParser::DictionaryNode *>(p_return->return_value), expected.get_container_element_type_or_variant(0), expected.get_container_element_type_or_variant(1));
			}
			if (has_expected && expected.is_hard_type() && p_return->return_value->is_constant) {
				update_const_expression_builtin_type(p_return->return_value, expected, "return");
			}
			result = p_return->return_value->get_datatype();
		}
	} else {
		result = make_builtin_type(Variant::NIL);
		result.is_constant = true;
	}

	if (has_expected && !expected.is_variant() && result.is_hard_type() && !result.is_variant()) {
		if (!check_type_compatibility(expected, result, true, p_return->return_value) && !check_type_compatibility(result, expected)) {
			push_error(vformat(R"*(Cannot return value of type "%s" because the function return type is "%s".)*", result.to_string(), expected.to_string()), p_return);
		}
	}

	set_type(p_return, result);
}
