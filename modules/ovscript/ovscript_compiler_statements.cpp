// Statements, blocks, block locals and match patterns.

#include "modules/ovscript/ovscript_compiler.h"

using Parser = OVScriptParser;

List<OVScriptCodeGenerator::Address> OVScriptCompiler::_add_block_locals(CodeGen &codegen, const Parser::SuiteNode *p_block) {
	List<Address> addresses;
	for (int i = 0; i < p_block->locals.size(); i++) {
		const Parser::SuiteNode::Local &local = p_block->locals[i];
		if (local.type == Parser::SuiteNode::Local::PARAMETER || local.type == Parser::SuiteNode::Local::FOR_VARIABLE) {
			continue;
		}
		addresses.push_back(codegen.add_local(local.name, _ovtype_from_datatype(local.get_datatype(), codegen.script)));
	}
	return addresses;
}

void OVScriptCompiler::_clear_block_locals(CodeGen &codegen, const List<Address> &p_locals) {
	for (const Address &local : p_locals) {
		if (OVScriptByteCodeGenerator::may_hold_object(local.type)) {
			codegen.generator->clear_address(local);
		}
	}
}

Error OVScriptCompiler::_parse_block(CodeGen &codegen, const Parser::SuiteNode *p_block, bool p_add_locals, bool p_clear_locals) {
	Error error = OK;
	codegen.generator->clear_temporaries();
	codegen.start_block();
	List<Address> block_locals;
	if (p_add_locals) {
		block_locals = _add_block_locals(codegen, p_block);
	}
	for (int i = 0; i < p_block->statements.size(); i++) {
		error = _parse_statement(codegen, p_block->statements[i]);
		if (error != OK) {
			return error;
		}
		codegen.generator->clear_temporaries();
	}
	if (p_add_locals && p_clear_locals) {
		_clear_block_locals(codegen, block_locals);
	}
	codegen.end_block();
	return OK;
}

Error OVScriptCompiler::_parse_statement(CodeGen &codegen, const Parser::Node *p_statement) {
	Error error = OK;
	OVScriptCodeGenerator *gen = codegen.generator;
	gen->note_source_line(p_statement->start_line);

	switch (p_statement->type) {
		case Parser::Node::PASS:
		case Parser::Node::ASSERT:
		case Parser::Node::BREAKPOINT:
			break;
		case Parser::Node::BREAK:
			gen->write_break();
			break;
		case Parser::Node::CONTINUE:
			gen->write_continue();
			break;
		case Parser::Node::CONSTANT: {
			const Parser::ConstantNode *constant = static_cast<const Parser::ConstantNode *>(p_statement);
			if (constant->initializer == nullptr || !constant->initializer->is_constant) {
				_set_error("Local constant must have a constant value as initializer.", constant->initializer);
				return ERR_PARSE_ERROR;
			}
			codegen.add_local_constant(constant->identifier->name, constant->initializer->reduced_value);
		} break;
		case Parser::Node::VARIABLE: {
			const Parser::VariableNode *variable = static_cast<const Parser::VariableNode *>(p_statement);
			const Address local = codegen.locals[variable->identifier->name];
			const OVScriptDataType local_type = _ovtype_from_datatype(variable->get_datatype(), codegen.script);
			if (variable->initializer != nullptr) {
				const Address source = _parse_expression(codegen, error, variable->initializer);
				if (error) {
					return error;
				}
				if (variable->use_conversion_assign) {
					gen->write_assign_with_conversion(local, source);
				} else {
					gen->write_assign(local, source);
				}
				if (source.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
			} else if ((local_type.has_type && local_type.kind == OVScriptDataType::KIND_BUILTIN) || gen->is_local_dirty(local)) {
				gen->clear_address(local);
			} else if (variable->identifier->suite != nullptr && variable->identifier->suite->is_in_loop) {
				gen->clear_address(local);
			}
		} break;
		case Parser::Node::IF: {
			const Parser::IfNode *if_node = static_cast<const Parser::IfNode *>(p_statement);
			const Address condition = _parse_expression(codegen, error, if_node->condition);
			if (error) {
				return error;
			}
			gen->write_if(condition);
			if (condition.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			error = _parse_block(codegen, if_node->true_block);
			if (error) {
				return error;
			}
			if (if_node->false_block != nullptr) {
				gen->write_else();
				error = _parse_block(codegen, if_node->false_block);
				if (error) {
					return error;
				}
			}
			gen->write_endif();
		} break;
		case Parser::Node::WHILE: {
			const Parser::WhileNode *while_node = static_cast<const Parser::WhileNode *>(p_statement);
			codegen.start_block();
			gen->start_while_condition();
			const Address condition = _parse_expression(codegen, error, while_node->condition);
			if (error) {
				return error;
			}
			gen->write_while(condition);
			if (condition.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			const List<Address> loop_locals = _add_block_locals(codegen, while_node->loop);
			error = _parse_block(codegen, while_node->loop, false);
			if (error) {
				return error;
			}
			gen->write_endwhile();
			_clear_block_locals(codegen, loop_locals);
			codegen.end_block();
		} break;
		case Parser::Node::FOR: {
			const Parser::ForNode *for_node = static_cast<const Parser::ForNode *>(p_statement);
			codegen.start_block();
			const Address iterator = codegen.add_local(for_node->variable->name, _ovtype_from_datatype(for_node->variable->get_datatype(), codegen.script));
			gen->start_for(iterator.type, _ovtype_from_datatype(for_node->list->get_datatype(), codegen.script));
			const Address list = _parse_expression(codegen, error, for_node->list);
			if (error) {
				return error;
			}
			gen->write_for_assignment(list);
			if (list.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			gen->write_for(iterator, for_node->use_conversion_assign);
			const List<Address> loop_locals = _add_block_locals(codegen, for_node->loop);
			error = _parse_block(codegen, for_node->loop, false);
			if (error) {
				return error;
			}
			gen->write_endfor();
			_clear_block_locals(codegen, loop_locals);
			codegen.end_block();
		} break;
		case Parser::Node::RETURN: {
			const Parser::ReturnNode *return_node = static_cast<const Parser::ReturnNode *>(p_statement);
			Address value;
			if (return_node->return_value != nullptr) {
				value = _parse_expression(codegen, error, return_node->return_value);
				if (error) {
					return error;
				}
			}
			if (return_node->void_return) {
				gen->write_return(codegen.add_constant(Variant()));
			} else {
				gen->write_return(value);
			}
			if (value.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
		} break;
		case Parser::Node::MATCH: {
			const Parser::MatchNode *match = static_cast<const Parser::MatchNode *>(p_statement);
			codegen.start_block();
			const Address value = codegen.add_local("@match_value", _ovtype_from_datatype(match->test->get_datatype(), codegen.script));
			const Address test = _parse_expression(codegen, error, match->test);
			if (error) {
				return error;
			}
			gen->write_assign(value, test);
			if (test.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			const Address type = codegen.add_local("@match_type", OVScriptDataType::builtin(Variant::INT));
			Vector<Address> typeof_args;
			typeof_args.push_back(value);
			gen->write_call_utility(type, "typeof", typeof_args);

			for (int j = 0; j < match->branches.size(); j++) {
				if (j > 0) {
					gen->write_else();
				}
				const Parser::MatchBranchNode *branch = match->branches[j];
				gen->note_source_line(branch->start_line);
				codegen.start_block();
				const List<Address> branch_locals = _add_block_locals(codegen, branch->block);
				Address accumulator = codegen.add_temporary();
				for (int k = 0; k < branch->patterns.size(); k++) {
					accumulator = _parse_match_pattern(codegen, error, branch->patterns[k], value, type, accumulator, k == 0, false);
					if (error != OK) {
						return error;
					}
				}
				if (branch->guard_body != nullptr) {
					gen->write_and_left_operand(accumulator);
					const Parser::ExpressionNode *guard = static_cast<const Parser::ExpressionNode *>(branch->guard_body->statements[0]);
					const Address guard_value = _parse_expression(codegen, error, guard);
					if (error != OK) {
						return error;
					}
					gen->write_and_right_operand(guard_value);
					gen->write_end_and(accumulator);
					if (guard_value.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
				}
				gen->write_if(accumulator);
				gen->pop_temporary();
				error = _parse_block(codegen, branch->block, false);
				if (error != OK) {
					return error;
				}
				_clear_block_locals(codegen, branch_locals);
				codegen.end_block();
			}
			for (int j = 0; j < match->branches.size(); j++) {
				gen->write_endif();
			}
			codegen.end_block();
		} break;
		default: {
			if (p_statement->is_expression()) {
				const Address result = _parse_expression(codegen, error, static_cast<const Parser::ExpressionNode *>(p_statement), true);
				if (error) {
					return error;
				}
				if (result.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
			} else {
				_set_error("Compiler bug (please report): unexpected node in parse tree while parsing statement.", p_statement);
				return ERR_INVALID_DATA;
			}
		} break;
	}
	return OK;
}

OVScriptCodeGenerator::Address OVScriptCompiler::_parse_match_pattern(CodeGen &codegen, Error &r_error, const Parser::PatternNode *p_pattern, const Address &p_value_addr, const Address &p_type_addr, const Address &p_previous_test, bool p_is_first, bool p_is_nested) {
	OVScriptCodeGenerator *gen = codegen.generator;
	const OVScriptDataType bool_type = OVScriptDataType::builtin(Variant::BOOL);
	const OVScriptDataType int_type = OVScriptDataType::builtin(Variant::INT);

	// Combines a pattern's own test into the accumulator: AND for nested patterns, OR between the
	// patterns of one branch, an assignment for the first.
	const auto combine_left = [&]() {
		if (p_is_nested) {
			gen->write_and_left_operand(p_previous_test);
		} else if (!p_is_first) {
			gen->write_or_left_operand(p_previous_test);
		}
	};
	const auto combine_right = [&](const Address &p_result) {
		if (p_is_nested) {
			gen->write_and_right_operand(p_result);
			gen->write_end_and(p_previous_test);
		} else if (!p_is_first) {
			gen->write_or_right_operand(p_result);
			gen->write_end_or(p_previous_test);
		} else {
			gen->write_assign(p_previous_test, p_result);
		}
	};

	switch (p_pattern->pattern_type) {
		case Parser::PatternNode::PT_LITERAL: {
			combine_left();
			const Address literal_type = codegen.add_constant(int(p_pattern->literal->value.get_type()));
			const Address type_equal = codegen.add_temporary(bool_type);
			gen->write_binary_operator(type_equal, Variant::OP_EQUAL, p_type_addr, literal_type);
			if (p_pattern->literal->value.get_type() == Variant::STRING || p_pattern->literal->value.get_type() == Variant::STRING_NAME) {
				// A text matches a name with the same characters and the other way round.
				const Address other_type = codegen.add_constant(int(p_pattern->literal->value.get_type() == Variant::STRING ? Variant::STRING_NAME : Variant::STRING));
				const Address other_equal = codegen.add_temporary(bool_type);
				gen->write_binary_operator(other_equal, Variant::OP_EQUAL, p_type_addr, other_type);
				gen->write_binary_operator(type_equal, Variant::OP_OR, type_equal, other_equal);
				gen->pop_temporary();
			}
			gen->write_and_left_operand(type_equal);
			const Address literal = _parse_expression(codegen, r_error, p_pattern->literal);
			if (r_error) {
				return Address();
			}
			const Address equal = codegen.add_temporary(bool_type);
			gen->write_binary_operator(equal, Variant::OP_EQUAL, p_value_addr, literal);
			gen->write_and_right_operand(equal);
			gen->write_end_and(type_equal);
			gen->pop_temporary();
			if (literal.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			combine_right(type_equal);
			gen->pop_temporary();
			return p_previous_test;
		}
		case Parser::PatternNode::PT_EXPRESSION: {
			combine_left();
			const Address string_type = codegen.add_constant(int(Variant::STRING));
			const Address string_name_type = codegen.add_constant(int(Variant::STRING_NAME));
			const Address result = codegen.add_temporary(bool_type);
			const Address equal = codegen.add_temporary(bool_type);
			const Address first = codegen.add_temporary(bool_type);
			const Address second = codegen.add_temporary(bool_type);
			const Address expression_type = codegen.add_temporary();
			const Address expression = _parse_expression(codegen, r_error, p_pattern->expression);
			if (r_error) {
				return Address();
			}
			Vector<Address> typeof_args;
			typeof_args.push_back(expression);
			gen->write_call_utility(expression_type, "typeof", typeof_args);
			gen->write_binary_operator(result, Variant::OP_EQUAL, p_type_addr, expression_type);
			gen->write_binary_operator(first, Variant::OP_EQUAL, p_type_addr, string_type);
			gen->write_binary_operator(second, Variant::OP_EQUAL, expression_type, string_name_type);
			gen->write_binary_operator(first, Variant::OP_AND, first, second);
			gen->write_binary_operator(result, Variant::OP_OR, result, first);
			gen->write_binary_operator(first, Variant::OP_EQUAL, p_type_addr, string_name_type);
			gen->write_binary_operator(second, Variant::OP_EQUAL, expression_type, string_type);
			gen->write_binary_operator(first, Variant::OP_AND, first, second);
			gen->write_binary_operator(result, Variant::OP_OR, result, first);
			// Temporaries are released by count, the last taken first: these three pops free the slots
			// of the type helpers, and no temporary is taken before the expression is read below.
			gen->pop_temporary();
			gen->pop_temporary();
			gen->pop_temporary();
			gen->write_and_left_operand(result);
			gen->write_binary_operator(equal, Variant::OP_EQUAL, p_value_addr, expression);
			gen->write_and_right_operand(equal);
			gen->write_end_and(result);
			if (expression.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			gen->pop_temporary();
			combine_right(result);
			gen->pop_temporary(); // result
			return p_previous_test;
		}
		case Parser::PatternNode::PT_BIND: {
			combine_left();
			const Address bind = codegen.locals[p_pattern->bind->name];
			gen->write_assign(bind, p_value_addr);
			[[fallthrough]];
		}
		case Parser::PatternNode::PT_WILDCARD: {
			if (p_pattern->pattern_type == Parser::PatternNode::PT_WILDCARD) {
				combine_left();
			}
			if (p_is_nested) {
				gen->write_and_right_operand(codegen.add_constant(true));
				gen->write_end_and(p_previous_test);
			} else if (!p_is_first) {
				gen->write_or_right_operand(codegen.add_constant(true));
				gen->write_end_or(p_previous_test);
			} else {
				gen->write_assign_true(p_previous_test);
			}
			return p_previous_test;
		}
		case Parser::PatternNode::PT_REST:
			return p_previous_test;
		case Parser::PatternNode::PT_ARRAY:
		case Parser::PatternNode::PT_DICTIONARY: {
			const bool is_array = p_pattern->pattern_type == Parser::PatternNode::PT_ARRAY;
			combine_left();
			const Address container_type = codegen.add_constant(int(is_array ? Variant::ARRAY : Variant::DICTIONARY));
			const Address result = codegen.add_temporary(bool_type);
			gen->write_binary_operator(result, Variant::OP_EQUAL, p_type_addr, container_type);
			gen->write_and_left_operand(result);

			const int entry_count = is_array ? p_pattern->array.size() : p_pattern->dictionary.size();
			const Address needed = codegen.add_constant(int64_t(p_pattern->rest_used ? entry_count - 1 : entry_count));
			const Address length = codegen.add_temporary(int_type);
			Vector<Address> len_args;
			len_args.push_back(p_value_addr);
			gen->write_call_ovscript_utility(length, "len", len_args);
			const Address length_ok = codegen.add_temporary(bool_type);
			gen->write_binary_operator(length_ok, p_pattern->rest_used ? Variant::OP_GREATER_EQUAL : Variant::OP_EQUAL, length, needed);
			gen->write_and_right_operand(length_ok);
			gen->write_end_and(result);
			gen->pop_temporary();
			gen->pop_temporary();

			const Address element = codegen.add_temporary();
			const Address element_type = codegen.add_temporary();
			if (is_array) {
				for (int i = 0; i < p_pattern->array.size(); i++) {
					const Parser::PatternNode *sub_pattern = p_pattern->array[i];
					if (sub_pattern->pattern_type == Parser::PatternNode::PT_REST) {
						break;
					}
					gen->write_and_left_operand(result);
					gen->write_get(element, codegen.add_constant(int64_t(i)), p_value_addr);
					Vector<Address> typeof_args;
					typeof_args.push_back(element);
					gen->write_call_utility(element_type, "typeof", typeof_args);
					_parse_match_pattern(codegen, r_error, sub_pattern, element, element_type, result, false, true);
					if (r_error != OK) {
						return Address();
					}
					gen->write_and_right_operand(result);
					gen->write_end_and(result);
				}
			} else {
				for (int i = 0; i < p_pattern->dictionary.size(); i++) {
					const Parser::PatternNode::Pair &entry = p_pattern->dictionary[i];
					if (entry.value_pattern != nullptr && entry.value_pattern->pattern_type == Parser::PatternNode::PT_REST) {
						break;
					}
					gen->write_and_left_operand(result);
					const Address key = _parse_expression(codegen, r_error, entry.key);
					if (r_error != OK) {
						return Address();
					}
					Vector<Address> has_args;
					has_args.push_back(key);
					gen->write_call(result, p_value_addr, "has", has_args);
					if (entry.value_pattern != nullptr) {
						gen->write_and_left_operand(result);
						gen->write_get(element, key, p_value_addr);
						Vector<Address> typeof_args;
						typeof_args.push_back(element);
						gen->write_call_utility(element_type, "typeof", typeof_args);
						_parse_match_pattern(codegen, r_error, entry.value_pattern, element, element_type, result, false, true);
						if (r_error != OK) {
							return Address();
						}
						gen->write_and_right_operand(result);
						gen->write_end_and(result);
					}
					gen->write_and_right_operand(result);
					gen->write_end_and(result);
					if (key.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
				}
			}
			gen->pop_temporary();
			gen->pop_temporary();
			combine_right(result);
			gen->pop_temporary();
			return p_previous_test;
		}
	}
	_set_error("Compiler bug (please report): Reaching the end of pattern compilation without matching a pattern.", p_pattern);
	r_error = ERR_COMPILATION_FAILED;
	return p_previous_test;
}
