// The parser object: entry points, the token stream with error collection and panic-mode recovery,
// node extents, and the top of the grammar (program header and class bodies).

#include "modules/ovscript/ovscript_parser.h"

#include "core/error/error_macros.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_tokenizer_buffer.h"

#include <algorithm>
#include <cstddef>

// A pre-tokenized file stands for its source file, so both name the same classes.
String OVScriptParser::canonicalize_path(const String &p_path) {
	if (p_path.get_extension() == "ovc") {
		return p_path.get_basename() + ".ov";
	}
	return p_path;
}

/*************************************************************************/
/* Life cycle                                                            */
/*************************************************************************/

OVScriptParser::OVScriptParser() {
	register_annotations();
}

OVScriptParser::~OVScriptParser() {
	free_nodes();
}

void *OVScriptParser::allocate_node_memory(size_t p_size) {
	// Every node starts on a boundary fit for any of its members.
	static constexpr size_t ALIGNMENT = alignof(std::max_align_t);
	const size_t size = (p_size + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
	if (node_block_cursor == nullptr || size > (size_t)(node_block_end - node_block_cursor)) {
		// Blocks grow from small, so that a short script does not pay for a large block.
		const size_t grown = std::min(NODE_BLOCK_SIZE, FIRST_NODE_BLOCK_SIZE << std::min(node_blocks.size(), 8u));
		const size_t block_size = std::max(grown, size);
		uint8_t *block = (uint8_t *)Memory::alloc_static(block_size);
		CRASH_COND_MSG(block == nullptr, "Out of memory for syntax tree nodes.");
		node_blocks.push_back(block);
		node_block_cursor = block;
		node_block_end = block + block_size;
	}
	void *memory = node_block_cursor;
	node_block_cursor += size;
	return memory;
}

void OVScriptParser::free_nodes() {
	// Newest first; nodes never free one another.
	while (all_nodes != nullptr) {
		Node *node = all_nodes;
		all_nodes = node->next;
		node->~Node();
	}
	for (uint8_t *block : node_blocks) {
		Memory::free_static(block);
	}
	node_blocks.clear();
	node_block_cursor = nullptr;
	node_block_end = nullptr;
}

void OVScriptParser::clear() {
	free_nodes();

	script_is_tool = false;
	script_path = String();
	completion_mode = false;
	parse_whole_body = true;
	error_recovery = false;
	break_allowed = false;
	continue_allowed = false;
	multiline_stack.clear();
	dependency_parsers.clear();
	root_class = nullptr;
	errors.clear();
	tokenizer = nullptr;
	previous = Token();
	current = Token();
	enclosing_class = nullptr;
	enclosing_function = nullptr;
	enclosing_lambda = nullptr;
	enclosing_suite = nullptr;
	completion_context = CompletionContext();
	completion_call = CompletionCall();
	completion_call_stack.clear();
	cursor_passed = false;
	inside_lambda = false;
	lambda_just_ended = false;
	pending_annotations.clear();
	extents_tracking_stack.clear();
	list_items.clear();
	consumed_tokens = 0;
	last_consumed_end_line = 0;
	last_consumed_end_column = 0;
	nesting_depth = 0;
	nesting_overflowed = false;
	indent_depth = 0;
}

/*************************************************************************/
/* Entry points                                                          */
/*************************************************************************/

// Finds the completion marker U+FFFF: its line and its column, a tab counting 4.
static void ovscript_find_cursor(const String &p_source, int &r_line, int &r_column) {
	static constexpr int TAB_SIZE = 4;
	const Vector<String> lines = p_source.split("\n");
	for (int l = 0; l < lines.size(); l++) {
		const String &line = lines[l];
		int column = 1;
		for (int c = 0; c < line.length(); c++) {
			if (line[c] == 0xFFFF) {
				r_line = l + 1;
				r_column = column;
				return;
			}
			column += line[c] == '\t' ? TAB_SIZE : 1;
		}
	}
	r_line = lines.size() + 1;
	r_column = 1;
}

Error OVScriptParser::parse(const String &p_source_code, const String &p_script_path, bool p_for_completion, bool p_parse_body) {
	clear();

	String source = p_source_code;
	int cursor_line = -1;
	int cursor_column = -1;
	completion_mode = p_for_completion;
	parse_whole_body = p_parse_body;

	if (completion_mode) {
		ovscript_find_cursor(source, cursor_line, cursor_column);
		source = source.replace_first(String::chr(0xFFFF), "");
	}

	OVScriptTokenizerText *text_tokenizer = memnew(OVScriptTokenizerText);
	text_tokenizer->set_source_code(source);
	tokenizer = text_tokenizer;
	tokenizer->set_cursor_position(cursor_line, cursor_column);
	script_path = p_script_path.simplify_path();

	parse_tokens();

	memdelete(text_tokenizer);
	tokenizer = nullptr;
	return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error OVScriptParser::parse_binary(const Vector<uint8_t> &p_binary, const String &p_script_path) {
	OVScriptTokenizerBuffer *buffer_tokenizer = memnew(OVScriptTokenizerBuffer);
	const Error err = buffer_tokenizer->set_code_buffer(p_binary);
	if (err != OK) {
		memdelete(buffer_tokenizer);
		return err;
	}

	tokenizer = buffer_tokenizer;
	script_path = p_script_path.simplify_path();

	parse_tokens();

	memdelete(buffer_tokenizer);
	tokenizer = nullptr;
	return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

void OVScriptParser::parse_tokens() {
	// Leading line breaks are passed over; leading errors are reported at line 0, column 0, since
	// nothing has been consumed yet.
	current = tokenizer->scan();
	while (current.type == Token::NEWLINE || current.type == Token::ERROR) {
		if (current.type == Token::ERROR) {
			push_token_error(current.literal);
		}
		current = tokenizer->scan();
	}

	// The one false entry stays on the stack for the whole parse.
	push_multiline(false);
	parse_program();
	pop_multiline();
	// The analyzer reports into the same list after the parse.
	nesting_overflowed = false;
}

/*************************************************************************/
/* Errors                                                                */
/*************************************************************************/

void OVScriptParser::push_error(const String &p_message, const Node *p_origin) {
	error_recovery = true;
	if (nesting_overflowed) {
		// What the grammar finds after a nesting overflow is a consequence of it, not a fault of its own.
		return;
	}
	record_error(p_message, p_origin);
}

void OVScriptParser::push_token_error(const String &p_message) {
	// A fault of the text itself is reported even past a nesting overflow: the overflow did not cause it.
	error_recovery = true;
	record_error(p_message, nullptr);
}

void OVScriptParser::record_error(const String &p_message, const Node *p_origin) {
	ErrorRecord err;
	err.message = p_message;
	if (p_origin == nullptr) {
		err.line = previous.start_line;
		err.column = previous.start_column;
	} else {
		refresh_extents(p_origin);
		err.line = p_origin->start_line;
		err.column = p_origin->leftmost_column;
	}
	errors.push_back(err);
}

OVScriptParser::NestingScope::NestingScope(OVScriptParser *p_parser) :
		parser(p_parser) {
	parser->nesting_depth++;
	within_limit = parser->nesting_depth <= MAX_NESTING_DEPTH;
	if (!within_limit && !parser->nesting_overflowed) {
		parser->push_error(vformat("Nesting is too deep: the limit is %d levels of expressions, blocks and brackets.", MAX_NESTING_DEPTH));
		parser->nesting_overflowed = true;
	}
}

/*************************************************************************/
/* Token stream                                                          */
/*************************************************************************/

const OVScriptTokenizer::Token &OVScriptParser::advance() {
	lambda_just_ended = false; // Empty marker since we're past the end in any case.

	ERR_FAIL_COND_V_MSG(current.type == OVScriptTokenizer::Token::TK_EOF, current, "OVScript parser bug: Trying to advance past the end of stream.");

	if (completion_mode && !completion_call_stack.is_empty()) {
		if (completion_call.call == nullptr && tokenizer->is_past_cursor()) {
			completion_call = completion_call_stack.back()->get();
			cursor_passed = true;
		}
	}

	previous = std::move(current);
	count_layout_token(previous.type);
	current = tokenizer->scan();
	// Error tokens never reach the grammar: each becomes one error record.
	while (current.type == Token::ERROR) {
		push_token_error(current.literal);
		current = tokenizer->scan();
	}

	if (previous.type != Token::DEDENT) {
		consumed_tokens++;
		last_consumed_end_line = previous.end_line;
		last_consumed_end_column = previous.end_column;
		if (!extents_tracking_stack.is_empty()) {
			OpenExtents &innermost = extents_tracking_stack[extents_tracking_stack.size() - 1];
			innermost.leftmost_column = std::min(innermost.leftmost_column, previous.leftmost_column);
			innermost.rightmost_column = std::max(innermost.rightmost_column, previous.rightmost_column);
		}
	}
	return previous;
}

void OVScriptParser::skip_layout_tokens() {
	while (current.type == Token::NEWLINE || current.type == Token::INDENT || current.type == Token::DEDENT || current.type == Token::ERROR) {
		// An error met while line breaks are skipped is still reported.
		if (current.type == Token::ERROR) {
			push_token_error(current.literal);
		}
		count_layout_token(current.type);
		current = tokenizer->scan();
	}
}

void OVScriptParser::skip_overflowed_member(int p_body_depth) {
	// The member that overflowed the nesting limit is passed over up to the next line at the level
	// of its class body; what it holds beyond the limit is not parsed, so its faults are not
	// reported either.
	while (!is_at_end()) {
		const bool at_line_start = previous.type == Token::NEWLINE || previous.type == Token::DEDENT;
		if (at_line_start && indent_depth <= p_body_depth && !check(Token::INDENT)) {
			break;
		}
		advance();
	}
	nesting_overflowed = false;
}

bool OVScriptParser::check(Token::Type p_token_type) const {
	return current.type == p_token_type;
}

bool OVScriptParser::match(Token::Type p_token_type) {
	// Where a name is expected, the soft keywords ("match", "when", "PI", ...) stand as names too.
	const bool found = p_token_type == Token::IDENTIFIER ? current.is_identifier() : check(p_token_type);
	if (!found) {
		return false;
	}
	advance();
	return true;
}

bool OVScriptParser::expect(Token::Type p_token_type, const char *p_error_message) {
	if (match(p_token_type)) {
		return true;
	}
	push_error(p_error_message);
	return false;
}

bool OVScriptParser::is_at_end() const {
	return check(Token::TK_EOF);
}

bool OVScriptParser::is_statement_end_token() const {
	return check(Token::NEWLINE) || check(Token::SEMICOLON) || check(Token::TK_EOF);
}

bool OVScriptParser::is_statement_end() const {
	return lambda_just_ended || inside_lambda || is_statement_end_token();
}

void OVScriptParser::end_statement(const char *p_context) {
	bool found = false;
	while (is_statement_end()) {
		if (check(Token::SEMICOLON) || check(Token::NEWLINE)) {
			// Runs of separators are taken whole.
			advance();
			found = true;
			continue;
		}
		if (is_at_end()) {
			return;
		}
		// Reached only through the lambda flags: the end of a lambda body may end this statement.
		if (lambda_just_ended) {
			lambda_just_ended = false;
		} else if (!found) {
			lambda_just_ended = true;
		}
		return;
	}
	if (!found) {
		push_error(vformat("Expected end of statement after %s, found \"%s\" instead.", p_context, current.get_name()));
	}
}

void OVScriptParser::synchronize() {
	error_recovery = false;
	while (!is_at_end()) {
		if (previous.type == Token::NEWLINE || previous.type == Token::SEMICOLON) {
			return;
		}
		// A dedent closes the block the fault is in. Passing it would pull the rest of the file into
		// that block: the next member would be read as a statement of the broken one.
		if (current.type == Token::DEDENT) {
			return;
		}

		switch (current.type) {
			// Tokens that are likely to start a new statement or member.
			case Token::FOR:
			case Token::WHILE:
			case Token::RETURN:
			case Token::MATCH:
			case Token::CLASS:
			case Token::CONST:
			case Token::FUNC:
			case Token::SIGNAL:
			case Token::STATIC:
			case Token::VAR:
			case Token::ANNOTATION:
				return;
			default:
				break;
		}

		advance();
	}
}

void OVScriptParser::push_multiline(bool p_state) {
	multiline_stack.push_back(p_state);
	tokenizer->set_multiline_mode(p_state);
	if (p_state) {
		// The current token was scanned before the mode changed.
		skip_layout_tokens();
	}
}

void OVScriptParser::pop_multiline() {
	ERR_FAIL_COND_MSG(multiline_stack.is_empty(), "Parser bug: trying to pop from multiline stack without available value.");
	multiline_stack.remove_at(multiline_stack.size() - 1);
	tokenizer->set_multiline_mode(is_multiline());
}

/*************************************************************************/
/* Node extents                                                          */
/*************************************************************************/

void OVScriptParser::copy_extents(Node *p_node, const Token &p_token) {
	p_node->start_line = p_token.start_line;
	p_node->end_line = p_token.end_line;
	p_node->start_column = p_token.start_column;
	p_node->end_column = p_token.end_column;
	p_node->leftmost_column = p_token.leftmost_column;
	p_node->rightmost_column = p_token.rightmost_column;
}

void OVScriptParser::begin_extents(Node *p_node, const Token &p_token) {
	copy_extents(p_node, p_token);
	// An open node that starts again forgets the tokens it took so far.
	for (int i = (int)extents_tracking_stack.size() - 1; i >= 0; i--) {
		OpenExtents &open = extents_tracking_stack[i];
		if (open.node == p_node) {
			open.leftmost_column = INT32_MAX;
			open.rightmost_column = INT32_MIN;
			open.consumed_at_start = consumed_tokens;
			break;
		}
	}
}

void OVScriptParser::refresh_extents(const Node *p_node) {
	// The spans of the entries above the node's were taken while it was open too.
	int left = INT32_MAX;
	int right = INT32_MIN;
	for (int i = (int)extents_tracking_stack.size() - 1; i >= 0; i--) {
		OpenExtents &open = extents_tracking_stack[i];
		left = std::min(left, open.leftmost_column);
		right = std::max(right, open.rightmost_column);
		if (open.node == p_node) {
			OpenExtents merged = open;
			merged.leftmost_column = left;
			merged.rightmost_column = right;
			apply_extents(merged);
			return;
		}
	}
}

void OVScriptParser::restart_extents_at(Node *p_node, const Node *p_from) {
	if (p_from == nullptr) {
		return;
	}
	p_node->start_line = p_from->start_line;
	p_node->start_column = p_from->start_column;
	p_node->end_line = previous.end_line;
	p_node->end_column = previous.end_column;
	p_node->leftmost_column = std::min(p_from->leftmost_column, previous.leftmost_column);
	p_node->rightmost_column = std::max(p_from->rightmost_column, previous.rightmost_column);
}

void OVScriptParser::complete_extents_slow(Node *p_node) {
	while (!extents_tracking_stack.is_empty()) {
		const OpenExtents open = extents_tracking_stack[extents_tracking_stack.size() - 1];
		extents_tracking_stack.remove_at(extents_tracking_stack.size() - 1);
		apply_extents(open);
		// The entry below was open all the while: it takes the same span.
		if (!extents_tracking_stack.is_empty()) {
			OpenExtents &outer = extents_tracking_stack[extents_tracking_stack.size() - 1];
			outer.leftmost_column = std::min(outer.leftmost_column, open.leftmost_column);
			outer.rightmost_column = std::max(outer.rightmost_column, open.rightmost_column);
		}
		if (open.node == p_node) {
			return;
		}
		ERR_PRINT("Parser bug: Mismatch in extents tracking stack.");
	}
	ERR_PRINT("Parser bug: Extents tracking stack is empty.");
}

/*************************************************************************/
/* The whole script                                                      */
/*************************************************************************/

void OVScriptParser::move_pending_annotations_to(ClassNode *p_class) {
	for (AnnotationNode *annotation : pending_annotations) {
		p_class->annotations.push_back(annotation);
	}
	pending_annotations.clear();
}

void OVScriptParser::parse_comment_string() {
	advance();
	if (!match(Token::NEWLINE)) {
		push_error("Expected newline after comment string.");
	}
}

void OVScriptParser::handle_standalone_annotation(AnnotationNode *p_annotation, ClassNode *p_class) {
	if (previous.type != Token::NEWLINE) {
		push_error("Expected newline after a standalone annotation.");
	}
	if (p_annotation->name == "@export_category" || p_annotation->name == "@export_group" || p_annotation->name == "@export_subgroup") {
		if (p_class != nullptr) {
			p_class->add_group_member(p_annotation);
		} else {
			push_error("Unexpected standalone annotation.");
		}
	} else if (p_annotation->name == "@warning_ignore_start" || p_annotation->name == "@warning_ignore_restore") {
		p_annotation->apply(this, nullptr, nullptr);
	} else {
		push_error("Unexpected standalone annotation.");
	}
}

void OVScriptParser::parse_program() {
	root_class = make_node<ClassNode>();
	root_class->start_line = 1;
	root_class->end_line = 1;
	root_class->fqcn = canonicalize_path(script_path);
	enclosing_class = root_class;

	// The header, first part: script and class annotations and string comments.
	bool header_continues = true;
	while (!is_at_end()) {
		if (match(Token::ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::SCRIPT | AnnotationInfo::CLASS_LEVEL | AnnotationInfo::STANDALONE);
			if (annotation == nullptr) {
				continue;
			}
			if (annotation->applies_to(AnnotationInfo::CLASS)) {
				// For the root or for the next member; decided later.
				pending_annotations.push_back(annotation);
				continue;
			}
			if (annotation->applies_to(AnnotationInfo::SCRIPT)) {
				move_pending_annotations_to(root_class);
				if (annotation->name == "@tool" || annotation->name == "@icon") {
					// These two change how the script is loaded, so they take effect at once.
					annotation->apply(this, root_class, nullptr);
				} else {
					root_class->annotations.push_back(annotation);
				}
				continue;
			}
			if (annotation->applies_to(AnnotationInfo::STANDALONE)) {
				const bool is_group = annotation->name == "@export_category" || annotation->name == "@export_group" || annotation->name == "@export_subgroup";
				handle_standalone_annotation(annotation, root_class);
				if (is_group) {
					header_continues = false;
					break;
				}
				continue;
			}
			// An annotation of members only: the class body begins here.
			pending_annotations.push_back(annotation);
			header_continues = false;
			break;
		}
		if (check(Token::LITERAL) && current.literal.get_type() == Variant::STRING) {
			parse_comment_string();
			continue;
		}
		break;
	}

	// The header, second part: "class_name" and "extends" in any order, each at most once.
	while (header_continues) {
		switch (current.type) {
			case Token::CLASS_NAME:
			case Token::EXTENDS: {
				const bool is_class_name = current.type == Token::CLASS_NAME;
				move_pending_annotations_to(root_class);
				if (root_class->start_line == 1) {
					begin_extents(root_class, current);
				}
				advance();
				if (is_class_name) {
					if (root_class->identifier != nullptr) {
						push_error(R"("class_name" can only be used once.)");
					} else {
						parse_class_name();
					}
				} else if (root_class->extends_used) {
					push_error(R"("extends" can only be used once.)");
				} else {
					parse_extends();
					end_statement("superclass");
				}
			} break;
			case Token::TK_EOF:
				move_pending_annotations_to(root_class);
				header_continues = false;
				break;
			case Token::LITERAL:
				if (current.literal.get_type() == Variant::STRING) {
					parse_comment_string();
					break;
				}
				header_continues = false;
				break;
			default:
				header_continues = false;
				break;
		}
		if (error_recovery) {
			synchronize();
		}
	}

	if (!parse_whole_body) {
		// Only the header was asked for (the global class name query).
		return;
	}

	parse_class_body(true);

	// The root ends at the token after its body.
	complete_extents(root_class);
	root_class->end_line = current.end_line;
	root_class->end_column = current.end_column;
	root_class->leftmost_column = std::min(root_class->leftmost_column, current.leftmost_column);
	root_class->rightmost_column = std::max(root_class->rightmost_column, current.rightmost_column);

	if (!check(Token::TK_EOF)) {
		push_error("Expected end of file.");
	}

	clear_unused_annotations();
}

void OVScriptParser::parse_class_name() {
	if (expect(Token::IDENTIFIER, R"(Expected identifier for the global class name after "class_name".)")) {
		enclosing_class->identifier = parse_identifier();
		enclosing_class->fqcn = String(enclosing_class->identifier->name);
	}

	// "class_name" and "extends" may share a line, the class name first.
	if (match(Token::EXTENDS)) {
		parse_extends();
		end_statement("superclass");
	} else {
		end_statement("class_name statement");
	}
}

void OVScriptParser::parse_extends() {
	enclosing_class->extends_used = true;

	int chain_index = 0;

	if (match(Token::LITERAL)) {
		if (previous.literal.get_type() != Variant::STRING) {
			push_error(vformat(R"(Only strings or identifiers can be used after "extends", found "%s" instead.)", Variant::get_type_name(previous.literal.get_type())));
		}
		enclosing_class->extends_path = previous.literal;

		// A path may be followed by the dotted name of a class inside that script.
		if (!match(Token::PERIOD)) {
			return;
		}
	}

	make_completion_context(COMPLETION_INHERIT_TYPE, enclosing_class, chain_index++, true);

	if (!expect(Token::IDENTIFIER, R"(Expected superclass name after "extends".)")) {
		return;
	}
	enclosing_class->extends.push_back(parse_identifier());

	while (match(Token::PERIOD)) {
		make_completion_context(COMPLETION_INHERIT_TYPE, enclosing_class, chain_index++, true);
		if (!expect(Token::IDENTIFIER, R"(Expected superclass name after ".".)")) {
			return;
		}
		enclosing_class->extends.push_back(parse_identifier());
	}
}

void OVScriptParser::parse_class_body(bool p_is_multiline) {
	bool class_end = false;
	// "static" applies to the member right after it only.
	bool next_is_static = false;
	const int body_depth = indent_depth;
	while (!class_end && !is_at_end()) {
		const Token::Type token_type = current.type;
		switch (token_type) {
			case Token::VAR:
				parse_member_declaration<VariableNode>(&OVScriptParser::parse_variable, AnnotationInfo::VARIABLE, "variable", next_is_static);
				if (next_is_static) {
					enclosing_class->has_static_data = true;
				}
				break;
			case Token::CONST:
				parse_member_declaration<ConstantNode>(&OVScriptParser::parse_constant, AnnotationInfo::CONSTANT, "constant");
				break;
			case Token::SIGNAL:
				parse_member_declaration<SignalNode>(&OVScriptParser::parse_signal, AnnotationInfo::SIGNAL, "signal");
				break;
			case Token::FUNC:
				parse_member_declaration<FunctionNode>(&OVScriptParser::parse_function, AnnotationInfo::FUNCTION, "function", next_is_static);
				break;
			case Token::CLASS:
				parse_member_declaration<ClassNode>(&OVScriptParser::parse_class, AnnotationInfo::CLASS, "class");
				break;
			case Token::ENUM:
				// No annotation applies to an enum.
				parse_member_declaration<EnumNode>(&OVScriptParser::parse_enum, AnnotationInfo::NONE, "enum");
				break;
			case Token::STATIC: {
				advance();
				next_is_static = true;
				if (!check(Token::FUNC) && !check(Token::VAR)) {
					push_error(R"(Expected "func" or "var" after "static".)");
				}
			} break;
			case Token::ANNOTATION: {
				advance();
				AnnotationNode *annotation = parse_annotation(AnnotationInfo::CLASS_LEVEL | AnnotationInfo::STANDALONE);
				if (annotation == nullptr) {
					break;
				}
				if (annotation->applies_to(AnnotationInfo::STANDALONE)) {
					handle_standalone_annotation(annotation, enclosing_class);
				} else {
					pending_annotations.push_back(annotation);
				}
			} break;
			case Token::PASS:
				advance();
				end_statement(R"("pass")");
				break;
			case Token::DEDENT:
				// The caller takes the dedent.
				class_end = true;
				break;
			case Token::LITERAL:
				if (current.literal.get_type() == Variant::STRING) {
					parse_comment_string();
					break;
				}
				[[fallthrough]];
			default:
				// Show a completion of the names in scope at any unexpected token.
				make_completion_context(COMPLETION_IDENTIFIER, nullptr, -1, true);
				advance();
				push_error(vformat(R"(Unexpected %s in class body.)", previous.get_debug_name()));
				break;
		}
		if (token_type != Token::STATIC) {
			next_is_static = false;
		}
		if (error_recovery) {
			synchronize();
		}
		if (nesting_overflowed) {
			skip_overflowed_member(body_depth);
		}
		if (!p_is_multiline) {
			class_end = true;
		}
	}
}

List<OVScriptParser::AnnotationNode *> OVScriptParser::claim_pending_annotations(uint32_t p_target, const char *p_kind) {
	List<AnnotationNode *> claimed;
	while (!pending_annotations.is_empty()) {
		AnnotationNode *last_annotation = pending_annotations.back()->get();
		if (!last_annotation->applies_to(p_target)) {
			push_error(vformat(R"(Annotation "%s" cannot be applied to a %s.)", last_annotation->name, p_kind));
			// The refused annotation is reported again with every other pending one.
			clear_unused_annotations();
			break;
		}
		claimed.push_front(last_annotation);
		pending_annotations.erase(pending_annotations.back());
	}
	return claimed;
}

template <typename T>
void OVScriptParser::parse_member_declaration(T *(OVScriptParser::*p_parse_function)(bool), AnnotationInfo::TargetKind p_target, const char *p_member_kind, bool p_is_static) {
	advance();

	const List<AnnotationNode *> annotations = claim_pending_annotations(p_target, p_member_kind);

	T *member = (this->*p_parse_function)(p_is_static);
	if (member == nullptr) {
		return;
	}

	for (AnnotationNode *annotation : annotations) {
		member->annotations.push_back(annotation);
	}

	// An unnamed member (an unnamed enum, a class whose name was missing) is not added.
	if (member->identifier == nullptr) {
		return;
	}
	const StringName &name = member->identifier->name;
	if (!name.is_empty() && enclosing_class->has_member(name)) {
		const String existing = enclosing_class->get_member(name).get_type_name();
		push_error(vformat(R"(%s "%s" has the same name as a previously declared %s.)", String(p_member_kind).capitalize(), name, existing), member->identifier);
		return;
	}
	enclosing_class->add_member(member);
}
