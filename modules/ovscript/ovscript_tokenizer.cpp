// Token queries, and the layout, operators and errors of the source-text reader.

#include "modules/ovscript/ovscript_tokenizer.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"

#include <array>
#include <cstring>

static const char *ovscript_token_names[] = {
	"Empty", // EMPTY,
	// Basic kinds
	"Annotation", // ANNOTATION,
	"Identifier", // IDENTIFIER,
	"Literal", // LITERAL,
	// Comparison
	"<", // LESS,
	"<=", // LESS_EQUAL,
	">", // GREATER,
	">=", // GREATER_EQUAL,
	"==", // EQUAL_EQUAL,
	"!=", // BANG_EQUAL,
	// Logical
	"and", // AND,
	"or", // OR,
	"not", // NOT,
	"&&", // AMPERSAND_AMPERSAND,
	"||", // PIPE_PIPE,
	"!", // BANG,
	// Bitwise
	"&", // AMPERSAND,
	"|", // PIPE,
	"~", // TILDE,
	"^", // CARET,
	"<<", // LESS_LESS,
	">>", // GREATER_GREATER,
	// Arithmetic
	"+", // PLUS,
	"-", // MINUS,
	"*", // STAR,
	"**", // STAR_STAR,
	"/", // SLASH,
	"%", // PERCENT,
	// Assignment
	"=", // EQUAL,
	"+=", // PLUS_EQUAL,
	"-=", // MINUS_EQUAL,
	"*=", // STAR_EQUAL,
	"**=", // STAR_STAR_EQUAL,
	"/=", // SLASH_EQUAL,
	"%=", // PERCENT_EQUAL,
	"<<=", // LESS_LESS_EQUAL,
	">>=", // GREATER_GREATER_EQUAL,
	"&=", // AMPERSAND_EQUAL,
	"|=", // PIPE_EQUAL,
	"^=", // CARET_EQUAL,
	// Control flow
	"if", // IF,
	"elif", // ELIF,
	"else", // ELSE,
	"for", // FOR,
	"while", // WHILE,
	"break", // BREAK,
	"continue", // CONTINUE,
	"pass", // PASS,
	"return", // RETURN,
	"match", // MATCH,
	"when", // WHEN,
	// Keywords
	"as", // AS,
	"assert", // ASSERT,
	"await", // AWAIT,
	"breakpoint", // BREAKPOINT,
	"class", // CLASS,
	"class_name", // CLASS_NAME,
	"const", // CONST,
	"enum", // ENUM,
	"extends", // EXTENDS,
	"func", // FUNC,
	"in", // IN,
	"is", // IS,
	"namespace", // NAMESPACE
	"preload", // PRELOAD,
	"self", // SELF,
	"signal", // SIGNAL,
	"static", // STATIC,
	"super", // SUPER,
	"trait", // TRAIT,
	"var", // VAR,
	"void", // VOID,
	"yield", // YIELD,
	// Punctuation
	"[", // BRACKET_OPEN,
	"]", // BRACKET_CLOSE,
	"{", // BRACE_OPEN,
	"}", // BRACE_CLOSE,
	"(", // PARENTHESIS_OPEN,
	")", // PARENTHESIS_CLOSE,
	",", // COMMA,
	";", // SEMICOLON,
	".", // PERIOD,
	"..", // PERIOD_PERIOD,
	":", // COLON,
	"$", // DOLLAR,
	"->", // ARROW,
	"_", // UNDERSCORE,
	// Layout
	"Newline", // NEWLINE,
	"Indent", // INDENT,
	"Dedent", // DEDENT,
	// Named constants
	"PI", // CONST_PI,
	"TAU", // CONST_TAU,
	"INF", // CONST_INF,
	"NaN", // CONST_NAN,
	// Tokens that exist to give better messages
	"VCS conflict marker", // VCS_CONFLICT_MARKER,
	"`", // BACKTICK,
	"?", // QUESTION_MARK,
	// Special
	"Error", // ERROR,
	"End of file", // TK_EOF,
};

static_assert(sizeof(ovscript_token_names) / sizeof(ovscript_token_names[0]) == OVScriptTokenizer::Token::TK_MAX, "Every token type has a display name.");

/*************************************************************************/
/* Token queries                                                         */
/*************************************************************************/

const char *OVScriptTokenizer::Token::get_token_name(Type p_type) {
	ERR_FAIL_INDEX_V_MSG(p_type, TK_MAX, "<error>", "Using token type out of the enum.");
	return ovscript_token_names[p_type];
}

const String &OVScriptTokenizer::Token::get_keyword_text(Type p_type) {
	static const std::array<String, TK_MAX> texts = [] {
		std::array<String, TK_MAX> result;
		for (int i = 0; i < TK_MAX; i++) {
			result[i] = i == CONST_NAN ? String("NAN") : String(ovscript_token_names[i]);
		}
		return result;
	}();
	static const String none;
	ERR_FAIL_INDEX_V_MSG(p_type, TK_MAX, none, "Using token type out of the enum.");
	return texts[p_type];
}

String OVScriptTokenizer::Token::get_name() const {
	return get_token_name(type);
}

String OVScriptTokenizer::Token::get_debug_name() const {
	if (type == IDENTIFIER) {
		return vformat("identifier \"%s\"", source);
	}
	return vformat("\"%s\"", get_name());
}

bool OVScriptTokenizer::Token::can_precede_bin_op() const {
	switch (type) {
		case IDENTIFIER:
		case LITERAL:
		case SELF:
		case BRACKET_CLOSE:
		case BRACE_CLOSE:
		case PARENTHESIS_CLOSE:
		case CONST_PI:
		case CONST_TAU:
		case CONST_INF:
		case CONST_NAN:
			return true;
		default:
			return false;
	}
}

bool OVScriptTokenizer::Token::is_identifier() const {
	switch (type) {
		case IDENTIFIER:
		// These words are keywords only where the grammar asks for them; elsewhere they name things
		// ("str.match()", a variable called "when", the constants read as names).
		case MATCH:
		case WHEN:
		case CONST_PI:
		case CONST_INF:
		case CONST_NAN:
		case CONST_TAU:
			return true;
		default:
			return false;
	}
}

bool OVScriptTokenizer::Token::is_node_name() const {
	// Any keyword may name a node or an attribute ("$class", "x.signal").
	if (type >= IF && type <= YIELD) {
		return true;
	}
	switch (type) {
		case IDENTIFIER:
		case AND:
		case OR:
		case NOT:
		case UNDERSCORE:
		case CONST_PI:
		case CONST_TAU:
		case CONST_INF:
		case CONST_NAN:
			return true;
		default:
			return false;
	}
}

/*************************************************************************/
/* Text reader: state and cursor                                         */
/*************************************************************************/

void OVScriptTokenizerText::set_source_code(const String &p_source_code) {
	source = p_source_code;
	// The empty String owns no buffer; it reads as one zero code point.
	_source = source.get_data();
	_current = _source;
	_start = _source;
	line = 1;
	column = 1;
	length = (int)source.length();
	position = 0;
}

int OVScriptTokenizerText::get_cursor_line() const {
	return cursor_line;
}

int OVScriptTokenizerText::get_cursor_column() const {
	return cursor_column;
}

void OVScriptTokenizerText::set_cursor_position(int p_line, int p_column) {
	cursor_line = p_line;
	cursor_column = p_column;
}

void OVScriptTokenizerText::set_multiline_mode(bool p_state) {
	multiline_mode = p_state;
}

bool OVScriptTokenizerText::is_past_cursor() const {
	if (line < cursor_line) {
		return false;
	}
	if (line > cursor_line) {
		return true;
	}
	return column >= cursor_column;
}

void OVScriptTokenizerText::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void OVScriptTokenizerText::pop_expression_indented_block() {
	ERR_FAIL_COND(indent_stack_stack.is_empty());
	indent_stack = indent_stack_stack[indent_stack_stack.size() - 1];
	indent_stack_stack.remove_at(indent_stack_stack.size() - 1);
}

/*************************************************************************/
/* Text reader: making tokens and errors                                 */
/*************************************************************************/

void OVScriptTokenizerText::_close_last_line() {
	newline(true);
	check_indent();
}

void OVScriptTokenizerText::_compute_cursor(Token &r_token) const {
	// The blanks after the token count as its end, so a cursor typed after "foo " still completes
	// "foo".
	int last_column = column;
	for (int offset = 0;; offset++) {
		const char32_t c = _peek(offset);
		if (c != ' ' && c != '\t') {
			break;
		}
		last_column++;
	}

	if (start_line == line) {
		// Single line token.
		if (cursor_line == start_line && cursor_column >= start_column && cursor_column <= last_column) {
			r_token.cursor_position = cursor_column - start_column;
			if (cursor_column == start_column) {
				r_token.cursor_place = CURSOR_BEGINNING;
			} else if (cursor_column < column) {
				r_token.cursor_place = CURSOR_MIDDLE;
			} else {
				r_token.cursor_place = CURSOR_END;
			}
		}
		return;
	}
	// Multi-line token.
	if (cursor_line == start_line && cursor_column >= start_column) {
		r_token.cursor_position = cursor_column - start_column;
		r_token.cursor_place = r_token.cursor_position == 0 ? CURSOR_BEGINNING : CURSOR_MIDDLE;
	} else if (cursor_line == line && cursor_column <= last_column) {
		r_token.cursor_position = cursor_column - start_column;
		r_token.cursor_place = cursor_column >= column ? CURSOR_END : CURSOR_MIDDLE;
	} else if (cursor_line > start_line && cursor_line < line) {
		r_token.cursor_place = CURSOR_MIDDLE;
	}
}

OVScriptTokenizerText::CachedText *OVScriptTokenizerText::find_cached_text(const char32_t *p_text, int p_length) {
	if (p_length <= 0 || p_length > MAX_CACHED_TEXT_LENGTH) {
		return nullptr;
	}
	// FNV-1a over the code points.
	uint32_t hash = 2166136261u;
	for (int i = 0; i < p_length; i++) {
		hash = (hash ^ (uint32_t)p_text[i]) * 16777619u;
	}
	if (hash == 0) {
		hash = 1;
	}
	if (text_cache.is_empty()) {
		// Doubles as it fills; a short script stays small.
		text_cache.resize(64);
	}
	const uint32_t mask = text_cache.size() - 1;
	for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
		CachedText &entry = text_cache[slot];
		if (entry.hash == 0) {
			// Kept at most half full, so that probes stay short.
			if ((text_cache_used + 1) * 2 > text_cache.size()) {
				grow_text_cache();
				return find_cached_text(p_text, p_length);
			}
			entry.hash = hash;
			entry.text.resize(p_length + 1);
			char32_t *text = entry.text.ptrw();
			memcpy(text, p_text, p_length * sizeof(char32_t));
			text[p_length] = 0;
			text_cache_used++;
			return &entry;
		}
		if (entry.hash == hash && entry.text.length() == p_length && memcmp(entry.text.ptr(), p_text, p_length * sizeof(char32_t)) == 0) {
			return &entry;
		}
	}
}

void OVScriptTokenizerText::grow_text_cache() {
	LocalVector<CachedText> old_cache = std::move(text_cache);
	text_cache.clear();
	text_cache.resize(old_cache.size() * 2);
	const uint32_t mask = text_cache.size() - 1;
	for (CachedText &entry : old_cache) {
		if (entry.hash == 0) {
			continue;
		}
		uint32_t slot = entry.hash & mask;
		while (text_cache[slot].hash != 0) {
			slot = (slot + 1) & mask;
		}
		text_cache[slot] = std::move(entry);
	}
}

String OVScriptTokenizerText::token_text() {
	const int length = (int)(_current - _start);
	if (length <= 0) {
		return String();
	}
	const CachedText *entry = find_cached_text(_start, length);
	if (entry != nullptr) {
		return entry->text;
	}
	// The source is valid text already, so it is copied as it is.
	String text;
	text.resize(length + 1);
	char32_t *copy = text.ptrw();
	memcpy(copy, _start, length * sizeof(char32_t));
	copy[length] = 0;
	return text;
}

OVScriptTokenizer::Token OVScriptTokenizerText::make_token(Token::Type p_type) {
	// Only names, literals and conflict markers keep the text they were read from: the text of any
	// other token is fixed by its type, and most tokens are of those. Errors pushed while blanks are
	// skipped are made with the start of the previous token still in place; they carry none either.
	switch (p_type) {
		case Token::IDENTIFIER:
		case Token::LITERAL:
		case Token::ANNOTATION:
		case Token::VCS_CONFLICT_MARKER:
			if (_start < _current) {
				return make_token(p_type, token_text());
			}
			break;
		default:
			break;
	}
	return make_token(p_type, String());
}

OVScriptTokenizer::Token OVScriptTokenizerText::make_token(Token::Type p_type, String &&p_source) {
	Token token(p_type);
	token.start_line = start_line;
	token.end_line = line;
	token.start_column = start_column;
	token.end_column = column;
	token.leftmost_column = leftmost_column;
	token.rightmost_column = rightmost_column;
	token.source = std::move(p_source);
	if (p_type != Token::ERROR && cursor_line > -1) {
		_compute_cursor(token);
	}
	// Only the type of the last token is ever read (to tell a sign from an operator).
	last_token.type = p_type;
	return token;
}

OVScriptTokenizer::Token OVScriptTokenizerText::make_literal(const Variant &p_literal) {
	Token token = make_token(Token::LITERAL);
	token.literal = p_literal;
	return token;
}

OVScriptTokenizer::Token OVScriptTokenizerText::make_identifier(const StringName &p_identifier) {
	Token identifier = make_token(Token::IDENTIFIER);
	identifier.literal = p_identifier;
	return identifier;
}

OVScriptTokenizer::Token OVScriptTokenizerText::make_error(const String &p_message) {
	Token error = make_token(Token::ERROR);
	error.literal = p_message;
	return error;
}

OVScriptTokenizer::Token OVScriptTokenizerText::make_error_at(const String &p_message, int p_from_column) {
	Token error = make_error(p_message);
	error.start_column = p_from_column;
	error.leftmost_column = p_from_column;
	error.end_column = column + 1;
	error.rightmost_column = column + 1;
	return error;
}

void OVScriptTokenizerText::push_indentation_error(const String &p_message) {
	Token error = make_error(p_message);
	error.start_line = line;
	error.start_column = 1;
	error.leftmost_column = 1;
	error.rightmost_column = column;
	push_error(error);
}

void OVScriptTokenizerText::close_indent_levels() {
	pending_indents -= (int)indent_stack.size();
	indent_stack.clear();
}

void OVScriptTokenizerText::push_error(const String &p_message) {
	push_error(make_error(p_message));
}

void OVScriptTokenizerText::push_error(const Token &p_error) {
	error_stack.push_back(p_error);
}

OVScriptTokenizer::Token OVScriptTokenizerText::pop_error() {
	Token error = error_stack[error_stack.size() - 1];
	error_stack.remove_at(error_stack.size() - 1);
	return error;
}

OVScriptTokenizer::Token OVScriptTokenizerText::make_paren_error(char32_t p_paren, char32_t p_opener) {
	if (p_opener == '\0') {
		return make_error(vformat("Closing \"%c\" doesn't have an opening counterpart.", (int64_t)p_paren));
	}
	return make_error(vformat("Closing \"%c\" doesn't match the opening \"%c\".", (int64_t)p_paren, (int64_t)p_opener));
}

char32_t OVScriptTokenizerText::pop_paren() {
	if (paren_stack.is_empty()) {
		return '\0';
	}
	// The opener is dropped whether or not it matches, so one stray closer does not spoil every
	// later bracket.
	const char32_t opener = paren_stack[paren_stack.size() - 1];
	paren_stack.remove_at(paren_stack.size() - 1);
	return opener;
}

OVScriptTokenizer::Token OVScriptTokenizerText::close_paren(char32_t p_paren, char32_t p_expected_opener, Token::Type p_type) {
	const char32_t opener = pop_paren();
	if (opener != p_expected_opener) {
		return make_paren_error(p_paren, opener);
	}
	return make_token(p_type);
}

OVScriptTokenizer::Token OVScriptTokenizerText::plain_or_equal(Token::Type p_plain, Token::Type p_equal) {
	if (_peek() == '=') {
		_advance();
		return make_token(p_equal);
	}
	return make_token(p_plain);
}

OVScriptTokenizer::Token OVScriptTokenizerText::angle_operator(char32_t p_char, Token::Type p_single, Token::Type p_or_equal, Token::Type p_double, Token::Type p_double_equal) {
	if (_peek() != p_char) {
		return plain_or_equal(p_single, p_or_equal);
	}
	if (_peek(1) == '=') {
		_advance();
		_advance();
		return make_token(p_double_equal);
	}
	return check_vcs_marker(p_char, p_double);
}

OVScriptTokenizer::Token OVScriptTokenizerText::check_vcs_marker(char32_t p_test, Token::Type p_double_type) {
	// The first character is passed and the second is at the cursor; count the run without passing
	// it, since a short run is an ordinary operator.
	int chars = 2;
	while (_peek(chars - 1) == p_test) {
		chars++;
	}
	if (chars >= 7) {
		while (chars > 1) {
			_advance();
			chars--;
		}
		return make_token(Token::VCS_CONFLICT_MARKER);
	}
	_advance();
	return make_token(p_double_type);
}

void OVScriptTokenizerText::newline(bool p_make_token) {
	// One NEWLINE per logical line: none while one is pending, none for a continued line.
	if (p_make_token && !pending_newline && !line_continuation) {
		Token newline(Token::NEWLINE);
		newline.start_line = line;
		newline.end_line = line;
		newline.start_column = column - 1;
		newline.end_column = column;
		newline.leftmost_column = newline.start_column;
		newline.rightmost_column = newline.end_column;
		pending_newline = true;
		last_token.type = Token::NEWLINE;
		last_newline = newline;
	}

	line++;
	column = 1;
	leftmost_column = 1;
}

/*************************************************************************/
/* Text reader: layout                                                   */
/*************************************************************************/

String OVScriptTokenizerText::_get_indent_char_name(char32_t p_ch) {
	ERR_FAIL_COND_V(p_ch != ' ' && p_ch != '\t', String::chr(p_ch).c_escape());
	return p_ch == ' ' ? "space" : "tab";
}

void OVScriptTokenizerText::skip_carriage_return() {
	if (_peek() == '\r') {
		_advance();
		if (_peek() != '\n') {
			push_error("Stray carriage return character in source code.");
		}
	}
}

void OVScriptTokenizerText::check_indent() {
	ERR_FAIL_COND_MSG(column != 1, "Checking tokenizer indentation in the middle of a line.");

	if (_is_at_end()) {
		close_indent_levels();
		return;
	}

	for (;;) {
		char32_t current_indent_char = _peek();
		int indent_count = 0;

		if (current_indent_char != ' ' && current_indent_char != '\t' && current_indent_char != '\r' && current_indent_char != '\n' && current_indent_char != '#') {
			// Code at column 1 closes every open level, except on a continued line or inside brackets.
			if (!line_continuation && !multiline_mode) {
				close_indent_levels();
			}
			return;
		}

		if (current_indent_char == '\r') {
			skip_carriage_return();
			// A stray carriage return is no indentation: the line is indented by what follows it.
			current_indent_char = _peek();
		}
		if (_peek() == '\n') {
			// A blank line: measured lines are those with code.
			_advance();
			newline(false);
			continue;
		}

		bool mixed = false;
		while (!_is_at_end()) {
			const char32_t space = _peek();
			if (space == '\t') {
				// A tab counts tab_size columns, with no tab stops.
				column += tab_size - 1;
				indent_count += tab_size;
			} else if (space == ' ') {
				indent_count += 1;
			} else {
				break;
			}
			mixed = mixed || space != current_indent_char;
			_advance();
		}

		if (_is_at_end()) {
			// The text ends on a blank line: every open level closes.
			close_indent_levels();
			return;
		}

		skip_carriage_return();
		if (_peek() == '#') {
			// A line with only a comment counts as blank.
			while (_peek() != '\n' && !_is_at_end()) {
				_advance();
			}
			if (_is_at_end()) {
				close_indent_levels();
				return;
			}
		}
		if (_peek() == '\n') {
			_advance();
			newline(false);
			continue;
		}

		if (mixed && !line_continuation && !multiline_mode) {
			push_indentation_error("Mixed use of tabs and spaces for indentation.");
		}

		if (line_continuation || multiline_mode) {
			// Continued lines and lines inside brackets may be indented freely.
			return;
		}

		// A line that starts with a stray carriage return may get here unindented: it has no
		// indentation character.
		if (indent_count > 0) {
			if (indent_char == '\0') {
				// The first indented line of the file fixes the character for the rest of it.
				indent_char = current_indent_char;
			} else if (current_indent_char != indent_char) {
				push_indentation_error(vformat("Used %s character for indentation instead of %s as used before in the file.",
						_get_indent_char_name(current_indent_char), _get_indent_char_name(indent_char)));
			}
		}

		int previous_indent = 0;
		if (!indent_stack.is_empty()) {
			previous_indent = indent_stack[indent_stack.size() - 1];
		}
		if (indent_count == previous_indent) {
			return;
		}
		if (indent_count > previous_indent) {
			indent_stack.push_back(indent_count);
			pending_indents++;
		} else {
			if (indent_stack.is_empty()) {
				push_error("Tokenizer bug: trying to dedent without previous indent.");
				return;
			}
			while (!indent_stack.is_empty() && indent_stack[indent_stack.size() - 1] > indent_count) {
				indent_stack.remove_at(indent_stack.size() - 1);
				pending_indents--;
			}
			if ((indent_stack.is_empty() && indent_count != 0) || (!indent_stack.is_empty() && indent_stack[indent_stack.size() - 1] != indent_count)) {
				// The line returns to no open level. It becomes a level of its own, without an INDENT,
				// so the lines that follow it are read consistently.
				Token error = make_error("Unindent doesn't match the previous indentation level.");
				error.start_line = line;
				error.start_column = 1;
				error.leftmost_column = 1;
				error.end_column = column + 1;
				error.rightmost_column = column + 1;
				push_error(error);
				indent_stack.push_back(indent_count);
			}
		}
		break; // Get out of the loop in any case.
	}
}

void OVScriptTokenizerText::_skip_whitespace() {
	if (pending_indents != 0) {
		// The indentation of this line is already measured.
		return;
	}

	if (column == 1) {
		check_indent();
		return;
	}

	for (;;) {
		const char32_t c = _peek();
		switch (c) {
			case ' ':
				_advance();
				break;
			case '\t':
				_advance();
				// A tab counts tab_size columns, with no tab stops.
				column += tab_size - 1;
				break;
			case '\r':
				_advance();
				if (_peek() != '\n') {
					push_error("Stray carriage return character in source code.");
					return;
				}
				break;
			case '\n':
				_advance();
				newline(true);
				check_indent();
				break;
			case '#': {
				// A comment runs to the end of the line; "##" comments are ordinary comments too.
				while (_peek() != '\n') {
					if (_is_at_end()) {
						return;
					}
					_advance();
				}
				if (_is_at_end()) {
					return;
				}
				_advance();
				newline(true);
				check_indent();
			} break;
			default:
				return;
		}
	}
}

/*************************************************************************/
/* Text reader: the main dispatch                                        */
/*************************************************************************/

static bool ovscript_is_unicode_white_space(char32_t p_char) {
	return (p_char >= 0x0009 && p_char <= 0x000D) || p_char == 0x0020 || p_char == 0x0085 || p_char == 0x00A0 ||
			p_char == 0x1680 || (p_char >= 0x2000 && p_char <= 0x200B) || p_char == 0x2028 || p_char == 0x2029 ||
			p_char == 0x202F || p_char == 0x205F || p_char == 0x3000;
}

OVScriptTokenizer::Token OVScriptTokenizerText::scan() {
	if (!error_stack.is_empty()) {
		return pop_error();
	}

	_skip_whitespace();

	if (pending_newline) {
		pending_newline = false;
		if (!multiline_mode) {
			// Inside brackets the line break is plain white space.
			return last_newline;
		}
	}

	// Errors found among the blanks come before the token that follows them.
	if (!error_stack.is_empty()) {
		return pop_error();
	}

	_start = _current;
	start_line = line;
	start_column = column;
	leftmost_column = column;
	rightmost_column = column;

	if (pending_indents != 0) {
		// The token covers the blanks from the start of the line. Tabs count several columns but are
		// one code point, so the line start is found by walking back rather than by the column.
		_start = _current;
		while (_start > _source && _start[-1] != '\n') {
			_start--;
		}
		start_column = 1;
		leftmost_column = 1;
		if (pending_indents > 0) {
			pending_indents--;
			return make_token(Token::INDENT);
		}
		pending_indents++;
		Token dedent = make_token(Token::DEDENT);
		dedent.end_column += 1;
		dedent.rightmost_column += 1;
		return dedent;
	}

	if (_is_at_end()) {
		return make_token(Token::TK_EOF);
	}

	const char32_t c = _advance();

	if (c == '\\') {
		// A backslash at the end of a line continues it on the next one.
		if (_peek() == '\r') {
			if (_peek(1) != '\n') {
				return make_error("Unexpected carriage return character.");
			}
			_advance();
		}
		if (_peek() != '\n') {
			return make_error("Expected new line after \"\\\".");
		}
		_advance();
		newline(false);
		line_continuation = true;
		// Blank and comment lines may follow the backslash; the token after them continues the line.
		_skip_whitespace();
		return scan();
	}

	line_continuation = false;

	if (is_digit(c)) {
		return number();
	} else if (c == 'r' && (_peek() == '"' || _peek() == '\'')) {
		return string();
	} else if (is_unicode_identifier_start(c)) {
		return potential_identifier();
	}

	switch (c) {
		// String literals.
		case '"':
		case '\'':
			return string();

		// Annotation.
		case '@':
			return annotation();

		// Single characters.
		case '~':
			return make_token(Token::TILDE);
		case ',':
			return make_token(Token::COMMA);
		case ':':
			return make_token(Token::COLON);
		case ';':
			return make_token(Token::SEMICOLON);
		case '$':
			return make_token(Token::DOLLAR);
		case '?':
			return make_token(Token::QUESTION_MARK);
		case '`':
			return make_token(Token::BACKTICK);

		// Parens.
		case '(':
			paren_stack.push_back(c);
			return make_token(Token::PARENTHESIS_OPEN);
		case '[':
			paren_stack.push_back(c);
			return make_token(Token::BRACKET_OPEN);
		case '{':
			paren_stack.push_back(c);
			return make_token(Token::BRACE_OPEN);
		case ')':
			return close_paren(c, '(', Token::PARENTHESIS_CLOSE);
		case ']':
			return close_paren(c, '[', Token::BRACKET_CLOSE);
		case '}':
			return close_paren(c, '{', Token::BRACE_CLOSE);

		// Double characters.
		case '!':
			return plain_or_equal(Token::BANG, Token::BANG_EQUAL);
		case '.':
			if (_peek() == '.') {
				_advance();
				return make_token(Token::PERIOD_PERIOD);
			} else if (is_digit(_peek())) {
				return number();
			}
			return make_token(Token::PERIOD);
		case '+':
		case '-':
			// A sign where no operand ends is part of the number that follows it.
			if (is_digit(_peek()) && !last_token.can_precede_bin_op()) {
				return number();
			}
			if (c == '-' && _peek() == '>') {
				_advance();
				return make_token(Token::ARROW);
			}
			return c == '+' ? plain_or_equal(Token::PLUS, Token::PLUS_EQUAL) : plain_or_equal(Token::MINUS, Token::MINUS_EQUAL);
		case '*':
			if (_peek() == '*') {
				if (_peek(1) == '=') {
					_advance();
					_advance();
					return make_token(Token::STAR_STAR_EQUAL);
				}
				_advance();
				return make_token(Token::STAR_STAR);
			} else if (_peek() == '=') {
				_advance();
				return make_token(Token::STAR_EQUAL);
			}
			return make_token(Token::STAR);
		case '/':
			return plain_or_equal(Token::SLASH, Token::SLASH_EQUAL);
		case '%':
			return plain_or_equal(Token::PERCENT, Token::PERCENT_EQUAL);
		case '^':
			if (_peek() == '"' || _peek() == '\'') {
				return string();
			}
			return plain_or_equal(Token::CARET, Token::CARET_EQUAL);
		case '&':
			if (_peek() == '&') {
				_advance();
				return make_token(Token::AMPERSAND_AMPERSAND);
			} else if (_peek() == '"' || _peek() == '\'') {
				return string();
			}
			return plain_or_equal(Token::AMPERSAND, Token::AMPERSAND_EQUAL);
		case '|':
			if (_peek() == '|') {
				_advance();
				return make_token(Token::PIPE_PIPE);
			}
			return plain_or_equal(Token::PIPE, Token::PIPE_EQUAL);

		// A run of seven of these is a version-control conflict marker.
		case '=':
			if (_peek() == '=') {
				return check_vcs_marker('=', Token::EQUAL_EQUAL);
			}
			return make_token(Token::EQUAL);
		case '<':
			return angle_operator(c, Token::LESS, Token::LESS_EQUAL, Token::LESS_LESS, Token::LESS_LESS_EQUAL);
		case '>':
			return angle_operator(c, Token::GREATER, Token::GREATER_EQUAL, Token::GREATER_GREATER, Token::GREATER_GREATER_EQUAL);

		default:
			if (ovscript_is_unicode_white_space(c)) {
				return make_error(vformat("Invalid white space character U+%04X.", (int64_t)c));
			}
			return make_error(vformat("Invalid character \"%c\" (U+%04X).", (int64_t)c, (int64_t)c));
	}
}
