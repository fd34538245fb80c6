// Blocks and statements: suites with their locals, the statement dispatch, conditions, loops,
// returns and assertions, and match statements with their patterns.

#include "modules/ovscript/ovscript_parser.h"

#include "core/error/error_macros.h"

#include <cstring>

/*************************************************************************/
/* Suites                                                                */
/*************************************************************************/

OVScriptParser::SuiteNode *OVScriptParser::parse_suite(const char *p_context, SuiteNode *p_suite, bool p_for_lambda) {
	NestingScope nesting(this);

	SuiteNode *suite = p_suite != nullptr ? p_suite : make_node<SuiteNode>();
	suite->parent_block = enclosing_suite;
	suite->parent_function = enclosing_function;
	enclosing_suite = suite;

	if (!p_for_lambda && suite->parent_block != nullptr && suite->parent_block->is_in_loop) {
		// A caller may have marked the suite already; the mark is only ever added.
		suite->is_in_loop = true;
	}

	const bool multiline = match(Token::NEWLINE);
	if (multiline && !match(Token::INDENT)) {
		push_error(vformat("Expected indented block after %s.", p_context));
		enclosing_suite = suite->parent_block;
		complete_extents(suite);
		return suite;
	}
	begin_extents(suite, current);

	ListCollector statements(this);
	if (!nesting.is_within_limit()) {
		skip_nested_block(multiline);
	} else {
		int error_count = 0;
		do {
			if (is_at_end() || (!multiline && previous.type == Token::SEMICOLON && check(Token::NEWLINE))) {
				break;
			}
			Node *statement = parse_statement();
			if (statement == nullptr) {
				// A good statement does not reset the count.
				if (error_count++ > 100) {
					push_error("Too many statement errors.", suite);
					break;
				}
				continue;
			}
			statements.push_back(statement);
			declare_local(statement);
		} while ((multiline || previous.type == Token::SEMICOLON) && !check(Token::DEDENT) && !lambda_just_ended && !is_at_end());
	}
	statements.move_to(suite->statements);

	complete_extents(suite);

	if (multiline) {
		if (!lambda_just_ended) {
			if (!match(Token::DEDENT)) {
				push_error(vformat("Missing unindent at the end of %s.", p_context));
			}
		} else {
			match(Token::DEDENT);
		}
	} else if (previous.type == Token::SEMICOLON) {
		if (!match(Token::NEWLINE)) {
			push_error(vformat(R"(Expected newline after ";" at the end of %s.)", p_context));
		}
	}

	if (p_for_lambda) {
		lambda_just_ended = true;
	}
	enclosing_suite = suite->parent_block;
	return suite;
}

void OVScriptParser::declare_local(Node *p_statement) {
	// A local may not take the name of one declared in this block or an enclosing one; it is
	// declared anyway, so later uses find it.
	if (p_statement->type == Node::VARIABLE) {
		VariableNode *variable = static_cast<VariableNode *>(p_statement);
		const SuiteNode::Local &local = enclosing_suite->get_local(variable->identifier->name);
		if (local.type != SuiteNode::Local::UNDEFINED) {
			push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", local.get_name(), variable->identifier->name), variable->identifier);
		}
		enclosing_suite->add_local(SuiteNode::Local(variable, enclosing_function));
	} else if (p_statement->type == Node::CONSTANT) {
		ConstantNode *constant = static_cast<ConstantNode *>(p_statement);
		const SuiteNode::Local &local = enclosing_suite->get_local(constant->identifier->name);
		if (local.type != SuiteNode::Local::UNDEFINED) {
			const String name = local.type == SuiteNode::Local::CONSTANT ? "constant" : "variable";
			push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", name, constant->identifier->name), constant->identifier);
		}
		enclosing_suite->add_local(SuiteNode::Local(constant, enclosing_function));
	}
}

/*************************************************************************/
/* Statements                                                            */
/*************************************************************************/

OVScriptParser::Node *OVScriptParser::parse_statement() {
	Node *result = nullptr;

	List<AnnotationNode *> annotations;
	if (!check(Token::ANNOTATION)) {
		annotations = claim_pending_annotations(AnnotationInfo::STATEMENT, "statement");
	}

	switch (current.type) {
		case Token::PASS:
			advance();
			result = make_node<PassNode>();
			complete_extents(result);
			end_statement(R"("pass")");
			break;
		case Token::VAR:
			advance();
			result = parse_variable(false, false);
			break;
		case Token::CONST:
			advance();
			result = parse_constant(false);
			break;
		case Token::IF:
			advance();
			result = parse_if();
			break;
		case Token::FOR:
			advance();
			result = parse_for();
			break;
		case Token::WHILE:
			advance();
			result = parse_while();
			break;
		case Token::MATCH:
			advance();
			result = parse_match();
			break;
		case Token::BREAK:
			advance();
			result = parse_break();
			break;
		case Token::CONTINUE:
			advance();
			result = parse_continue();
			break;
		case Token::RETURN:
			advance();
			result = parse_return();
			break;
		case Token::BREAKPOINT:
			advance();
			result = make_node<BreakpointNode>();
			complete_extents(result);
			end_statement(R"("breakpoint")");
			break;
		case Token::ASSERT:
			advance();
			result = parse_assert();
			break;
		case Token::ANNOTATION:
			advance();
			parse_statement_annotation();
			break;
		default: {
			// Any expression may stand as a statement.
			ExpressionNode *expression = parse_expression(true);
			if (expression == nullptr) {
				if (inside_lambda) {
					// The lambda body ends here; the enclosing expression goes on with this token.
					lambda_just_ended = true;
				} else if (is_at_end()) {
					// The expression took the last tokens; the end of file is never passed.
					push_error(vformat(R"(Expected statement, found "%s" instead.)", current.get_name()));
				} else {
					advance();
					push_error(vformat(R"(Expected statement, found "%s" instead.)", previous.get_name()));
				}
			} else {
				end_statement("expression");
			}
			result = expression;
			break;
		}
	}

	if (result != nullptr) {
		for (AnnotationNode *annotation : annotations) {
			result->annotations.push_back(annotation);
		}
	}

	if (error_recovery) {
		synchronize();
	}

	return result;
}

void OVScriptParser::parse_statement_annotation() {
	AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT | AnnotationInfo::STANDALONE);
	if (annotation == nullptr) {
		return;
	}
	if (annotation->applies_to(AnnotationInfo::STANDALONE)) {
		// Only the warning region annotations stand alone in a function body.
		handle_standalone_annotation(annotation, nullptr);
	} else {
		pending_annotations.push_back(annotation);
	}
}

OVScriptParser::ReturnNode *OVScriptParser::parse_return() {
	ReturnNode *return_node = make_node<ReturnNode>();
	if (!is_statement_end()) {
		if (enclosing_function != nullptr && enclosing_function->identifier != nullptr) {
			const StringName &name = enclosing_function->identifier->name;
			if (name == "_init" || name == "_static_init") {
				push_error(R"(Constructor cannot return a value.)");
			}
		}
		return_node->return_value = parse_expression(false);
	} else if (inside_lambda && !is_statement_end_token()) {
		// Inside a lambda every token counts as a possible end; a value may still follow.
		return_node->return_value = parse_expression(false);
	}
	complete_extents(return_node);
	enclosing_suite->has_return = true;
	end_statement("return statement");
	return return_node;
}

OVScriptParser::IfNode *OVScriptParser::parse_if(const char *p_token) {
	// An "elif" chain is a nested if in a synthetic else block. It is read in a loop rather than by
	// recursion, so that a long chain costs no stack: links[i] holds the if of the i-th keyword and
	// the block it lives in.
	struct Link {
		IfNode *node = nullptr;
		SuiteNode *suite = nullptr; // The block holding the node (the elif's synthetic block).
	};
	LocalVector<Link> links;
	SuiteNode *outer_suite = enclosing_suite;
	const char *keyword = p_token;

	for (;;) {
		IfNode *n_if = make_node<IfNode>();
		links.push_back({ n_if, enclosing_suite });

		n_if->condition = parse_expression(false);
		if (n_if->condition == nullptr) {
			push_error(vformat(R"(Expected conditional expression after "%s".)", keyword));
		}

		if (!match(Token::COLON)) {
			push_error(vformat(R"(Expected ":" after "%s" condition.)", keyword));
		}

		const bool is_elif = strcmp(keyword, "elif") == 0;
		n_if->true_block = parse_suite(is_elif ? R"("elif" block)" : R"("if" block)");
		n_if->true_block->parent_if = n_if;

		if (n_if->true_block->has_continue) {
			enclosing_suite->has_continue = true;
		}

		if (match(Token::ELIF)) {
			SuiteNode *else_block = make_node<SuiteNode>();
			else_block->parent_function = enclosing_function;
			else_block->parent_block = enclosing_suite;
			n_if->false_block = else_block;
			enclosing_suite = else_block;
			keyword = "elif";
			continue;
		}
		if (match(Token::ELSE)) {
			expect(Token::COLON, R"(Expected ":" after "else".)");
			n_if->false_block = parse_suite(R"("else" block)");
		}
		break;
	}

	// Close the chain from its innermost link outwards, as nested rules would have.
	for (int i = (int)links.size() - 1; i >= 0; i--) {
		IfNode *n_if = links[i].node;
		SuiteNode *holder = links[i].suite;
		complete_extents(n_if);
		if (i > 0) {
			// The synthetic block of the elif that made this link holds it as its only statement.
			holder->statements.push_back(n_if);
			complete_extents(holder);
		}
		if (n_if->false_block != nullptr && n_if->false_block->has_return && n_if->true_block->has_return) {
			holder->has_return = true;
		}
		if (n_if->false_block != nullptr && n_if->false_block->has_continue) {
			holder->has_continue = true;
		}
	}
	enclosing_suite = outer_suite;

	return links[0].node;
}

OVScriptParser::ForNode *OVScriptParser::parse_for() {
	ForNode *n_for = make_node<ForNode>();

	if (expect(Token::IDENTIFIER, R"(Expected loop variable name after "for".)")) {
		n_for->variable = parse_identifier();
	}

	if (match(Token::COLON)) {
		n_for->datatype_specifier = parse_type();
		if (n_for->datatype_specifier == nullptr) {
			push_error(R"(Expected type specifier after ":".)");
		}
	}

	if (n_for->datatype_specifier == nullptr) {
		expect(Token::IN, R"(Expected "in" or ":" after "for" variable name.)");
	} else {
		expect(Token::IN, R"(Expected "in" after "for" variable type specifier.)");
	}

	n_for->list = parse_expression(false);

	if (n_for->list == nullptr) {
		push_error(R"(Expected iterable after "in".)");
	}

	expect(Token::COLON, R"(Expected ":" after "for" condition.)");

	// Save break/continue state.
	const bool could_break = break_allowed;
	const bool could_continue = continue_allowed;

	// Allow break/continue.
	break_allowed = true;
	continue_allowed = true;

	SuiteNode *suite = make_node<SuiteNode>();
	if (n_for->variable != nullptr) {
		const SuiteNode::Local &local = enclosing_suite->get_local(n_for->variable->name);
		if (local.type != SuiteNode::Local::UNDEFINED) {
			push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", local.get_name(), n_for->variable->name), n_for->variable);
		}
		suite->add_local(SuiteNode::Local(SuiteNode::Local::FOR_VARIABLE, n_for->variable, enclosing_function));
	}
	suite->is_in_loop = true;
	n_for->loop = parse_suite(R"("for" block)", suite);
	complete_extents(n_for);

	// Reset break/continue state.
	break_allowed = could_break;
	continue_allowed = could_continue;

	return n_for;
}

OVScriptParser::WhileNode *OVScriptParser::parse_while() {
	WhileNode *n_while = make_node<WhileNode>();

	n_while->condition = parse_expression(false);
	if (n_while->condition == nullptr) {
		push_error(R"(Expected conditional expression after "while".)");
	}

	expect(Token::COLON, R"(Expected ":" after "while" condition.)");

	// Save break/continue state.
	const bool could_break = break_allowed;
	const bool could_continue = continue_allowed;

	// Allow break/continue.
	break_allowed = true;
	continue_allowed = true;

	SuiteNode *suite = make_node<SuiteNode>();
	suite->is_in_loop = true;
	n_while->loop = parse_suite(R"("while" block)", suite);

	complete_extents(n_while);

	// Reset break/continue state.
	break_allowed = could_break;
	continue_allowed = could_continue;

	return n_while;
}

OVScriptParser::BreakNode *OVScriptParser::parse_break() {
	if (!break_allowed) {
		push_error(R"(Cannot use "break" outside of a loop.)");
	}
	BreakNode *break_node = make_node<BreakNode>();
	complete_extents(break_node);
	end_statement(R"("break")");
	return break_node;
}

OVScriptParser::ContinueNode *OVScriptParser::parse_continue() {
	if (!continue_allowed) {
		push_error(R"(Cannot use "continue" outside of a loop.)");
	}
	enclosing_suite->has_continue = true;
	ContinueNode *cont = make_node<ContinueNode>();
	complete_extents(cont);
	end_statement(R"("continue")");
	return cont;
}

OVScriptParser::AssertNode *OVScriptParser::parse_assert() {
	AssertNode *assert = make_node<AssertNode>();

	push_multiline(true);
	expect(Token::PARENTHESIS_OPEN, R"(Expected "(" after "assert".)");

	assert->condition = parse_expression(false);
	if (assert->condition == nullptr) {
		push_error("Expected expression to assert.");
		pop_multiline();
		complete_extents(assert);
		return nullptr;
	}

	if (match(Token::COMMA) && !check(Token::PARENTHESIS_CLOSE)) {
		assert->message = parse_expression(false);
		if (assert->message == nullptr) {
			push_error(R"(Expected error message for assert after ",".)");
			pop_multiline();
			complete_extents(assert);
			return nullptr;
		}
		// A trailing comma.
		match(Token::COMMA);
	}

	pop_multiline();
	expect(Token::PARENTHESIS_CLOSE, R"*(Expected ")" after assert expression.)*");

	complete_extents(assert);
	end_statement(R"("assert")");

	return assert;
}

/*************************************************************************/
/* Match statements                                                      */
/*************************************************************************/

OVScriptParser::MatchNode *OVScriptParser::parse_match() {
	MatchNode *match_node = make_node<MatchNode>();

	match_node->test = parse_expression(false);
	if (match_node->test == nullptr) {
		push_error(R"(Expected expression to test after "match".)");
	}

	expect(Token::COLON, R"(Expected ":" after "match" expression.)");
	expect(Token::NEWLINE, R"(Expected a newline after "match" statement.)");

	if (!expect(Token::INDENT, R"(Expected an indented block after "match" statement.)")) {
		complete_extents(match_node);
		return match_node;
	}

	bool all_have_return = true;
	bool have_wildcard = false;

	// "@warning_ignore" lines wait here for the branch they precede.
	List<AnnotationNode *> match_branch_annotation_stack;

	while (!check(Token::DEDENT) && !is_at_end()) {
		if (match(Token::PASS)) {
			expect(Token::NEWLINE, R"(Expected newline after "pass".)");
			continue;
		}

		if (match(Token::ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT);
			if (annotation == nullptr) {
				continue;
			}
			if (annotation->name != "@warning_ignore") {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name), annotation);
				continue;
			}
			match_branch_annotation_stack.push_back(annotation);
			continue;
		}

		MatchBranchNode *branch = parse_match_branch();
		if (branch == nullptr) {
			if (!is_at_end()) {
				advance();
			}
			continue;
		}

		for (AnnotationNode *annotation : match_branch_annotation_stack) {
			branch->annotations.push_back(annotation);
		}
		match_branch_annotation_stack.clear();

		have_wildcard = have_wildcard || branch->has_wildcard;
		all_have_return = all_have_return && branch->block->has_return;
		match_node->branches.push_back(branch);
	}
	complete_extents(match_node);

	expect(Token::DEDENT, R"(Expected an indented block after "match" statement.)");

	if (all_have_return && have_wildcard) {
		enclosing_suite->has_return = true;
	}

	for (const AnnotationNode *annotation : match_branch_annotation_stack) {
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}
	match_branch_annotation_stack.clear();

	return match_node;
}

void OVScriptParser::add_pattern_binds(SuiteNode *p_suite, PatternNode *p_pattern) {
	for (const KeyValue<StringName, IdentifierNode *> &E : p_pattern->binds) {
		p_suite->add_local(SuiteNode::Local(SuiteNode::Local::PATTERN_BIND, E.value, enclosing_function));
	}
}

OVScriptParser::MatchBranchNode *OVScriptParser::parse_match_branch() {
	MatchBranchNode *branch = make_node<MatchBranchNode>();
	// The branch starts at its first pattern.
	begin_extents(branch, current);

	bool has_bind = false;

	do {
		PatternNode *pattern = parse_match_pattern();
		if (pattern == nullptr) {
			continue;
		}
		if (!pattern->binds.is_empty()) {
			has_bind = true;
		}
		if (!branch->patterns.is_empty() && has_bind) {
			push_error(R"(Cannot use a variable bind with multiple patterns.)");
		}
		if (pattern->pattern_type == PatternNode::PT_REST) {
			push_error(R"(Rest pattern can only be used inside array and dictionary patterns.)");
		} else if (pattern->pattern_type == PatternNode::PT_BIND || pattern->pattern_type == PatternNode::PT_WILDCARD) {
			branch->has_wildcard = true;
		}
		branch->patterns.push_back(pattern);
	} while (match(Token::COMMA));

	if (branch->patterns.is_empty()) {
		push_error(R"(No pattern found for "match" branch.)");
	}

	bool has_guard = false;
	if (match(Token::WHEN)) {
		// The guard sees the binds of the first pattern.
		branch->guard_body = make_node<SuiteNode>();
		if (!branch->patterns.is_empty()) {
			add_pattern_binds(branch->guard_body, branch->patterns[0]);
		}

		SuiteNode *parent_block = enclosing_suite;
		branch->guard_body->parent_block = parent_block;
		enclosing_suite = branch->guard_body;

		ExpressionNode *guard = parse_expression(false);
		if (guard == nullptr) {
			push_error(R"(Expected expression for pattern guard after "when".)");
		} else {
			branch->guard_body->statements.push_back(guard);
		}

		enclosing_suite = parent_block;
		complete_extents(branch->guard_body);

		has_guard = true;
		// A branch with a guard may not match, so it is never the catch-all.
		branch->has_wildcard = false;
	}

	if (!match(Token::COLON)) {
		push_error(vformat(R"(Expected ":"%s after "match" %s.)", has_guard ? "" : R"( or "when")", has_guard ? "pattern guard" : "patterns"));
		complete_extents(branch);
		return nullptr;
	}

	SuiteNode *suite = make_node<SuiteNode>();
	if (!branch->patterns.is_empty()) {
		add_pattern_binds(suite, branch->patterns[0]);
	}

	branch->block = parse_suite("match pattern block", suite);
	complete_extents(branch);

	return branch;
}

OVScriptParser::PatternNode *OVScriptParser::parse_match_pattern(PatternNode *p_root_pattern) {
	NestingScope nesting(this);
	if (!nesting.is_within_limit()) {
		return nullptr;
	}

	PatternNode *pattern = make_node<PatternNode>();
	begin_extents(pattern, current);

	// Every bind of the tree is recorded on its root.
	PatternNode *root_pattern = p_root_pattern == nullptr ? pattern : p_root_pattern;

	switch (current.type) {
		case Token::VAR: {
			advance();
			if (!expect(Token::IDENTIFIER, R"(Expected bind name after "var".)")) {
				complete_extents(pattern);
				return nullptr;
			}
			pattern->pattern_type = PatternNode::PT_BIND;
			pattern->bind = parse_identifier();

			const StringName &name = pattern->bind->name;
			if (p_root_pattern != nullptr && p_root_pattern->binds.has(name)) {
				push_error(vformat(R"(Bind variable name "%s" was already used in this pattern.)", name));
				complete_extents(pattern);
				return nullptr;
			}
			const SuiteNode::Local &local = enclosing_suite->get_local(name);
			if (local.type != SuiteNode::Local::UNDEFINED) {
				push_error(vformat(R"(There's already a %s named "%s" in this scope.)", local.get_name(), name));
				complete_extents(pattern);
				return nullptr;
			}

			root_pattern->binds[name] = pattern->bind;
		} break;
		case Token::UNDERSCORE:
			advance();
			pattern->pattern_type = PatternNode::PT_WILDCARD;
			break;
		case Token::PERIOD_PERIOD:
			advance();
			pattern->pattern_type = PatternNode::PT_REST;
			break;
		case Token::BRACKET_OPEN: {
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_ARRAY;
			do {
				if (is_at_end() || check(Token::BRACKET_CLOSE)) {
					break;
				}
				PatternNode *sub_pattern = parse_match_pattern(root_pattern);
				if (sub_pattern == nullptr) {
					continue;
				}
				if (pattern->rest_used) {
					push_error(R"(The ".." pattern must be the last element in the pattern array.)");
				} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
					pattern->rest_used = true;
				}
				pattern->array.push_back(sub_pattern);
			} while (match(Token::COMMA));
			expect(Token::BRACKET_CLOSE, R"(Expected "]" to close the array pattern.)");
			pop_multiline();
		} break;
		case Token::BRACE_OPEN: {
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_DICTIONARY;
			do {
				if (check(Token::BRACE_CLOSE) || is_at_end()) {
					break;
				}
				if (match(Token::PERIOD_PERIOD)) {
					if (pattern->rest_used) {
						push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
					} else {
						PatternNode *sub_pattern = make_node<PatternNode>();
						complete_extents(sub_pattern);
						sub_pattern->pattern_type = PatternNode::PT_REST;
						pattern->dictionary.push_back({ nullptr, sub_pattern });
						pattern->rest_used = true;
					}
				} else {
					ExpressionNode *key = parse_expression(false);
					if (key == nullptr) {
						push_error(R"(Expected expression as key for dictionary pattern.)");
					}
					if (match(Token::COLON)) {
						PatternNode *sub_pattern = parse_match_pattern(root_pattern);
						if (sub_pattern != nullptr) {
							if (pattern->rest_used) {
								push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
							} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
								push_error(R"(The ".." pattern cannot be used as a value.)");
							} else {
								pattern->dictionary.push_back({ key, sub_pattern });
							}
						}
					} else {
						// A key without value pattern tests only that the key is present.
						pattern->dictionary.push_back({ key, nullptr });
					}
				}
			} while (match(Token::COMMA));
			expect(Token::BRACE_CLOSE, R"(Expected "}" to close the dictionary pattern.)");
			pop_multiline();
		} break;
		default: {
			ExpressionNode *expression = parse_expression(false);
			if (expression == nullptr) {
				push_error(R"(Expected expression for match pattern.)");
				complete_extents(pattern);
				return nullptr;
			}
			if (expression->type == Node::LITERAL) {
				pattern->pattern_type = PatternNode::PT_LITERAL;
				pattern->literal = static_cast<LiteralNode *>(expression);
			} else {
				pattern->pattern_type = PatternNode::PT_EXPRESSION;
				pattern->expression = expression;
			}
		} break;
	}
	complete_extents(pattern);

	return pattern;
}
