#pragma once

// The token stream of OVScript and its source-text reader.
//
// `OVScriptTokenizer` is what the parser pulls from: one `Token` per `scan()`, with `NEWLINE`,
// `INDENT` and `DEDENT` made from the layout of the lines and faults of the input delivered as
// `ERROR` tokens inside the stream, so that one pass reports every fault. Two readers implement it:
// `OVScriptTokenizerText` below, over source text, and `OVScriptTokenizerBuffer`
// (ovscript_tokenizer_buffer.h), over a pre-tokenized file.
//
// The numbers of `Token::Type` are stored in binary token files, so their order never changes.
// A tokenizer belongs to one thread; the type table is constant.
//
// The text reader walks a zero-terminated UTF-32 copy of the source. Layout, operators and errors
// are in ovscript_tokenizer.cpp; names, numbers, strings and annotations in
// ovscript_tokenizer_literals.cpp.

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class OVScriptTokenizer {
public:
	enum CursorPlace {
		CURSOR_NONE,
		CURSOR_BEGINNING,
		CURSOR_MIDDLE,
		CURSOR_END,
	};

	struct Token {
		enum Type : int32_t {
			EMPTY,
			// Basic.
			ANNOTATION,
			IDENTIFIER,
			LITERAL,
			// Comparison.
			LESS,
			LESS_EQUAL,
			GREATER,
			GREATER_EQUAL,
			EQUAL_EQUAL,
			BANG_EQUAL,
			// Logical.
			AND,
			OR,
			NOT,
			AMPERSAND_AMPERSAND,
			PIPE_PIPE,
			BANG,
			// Bitwise.
			AMPERSAND,
			PIPE,
			TILDE,
			CARET,
			LESS_LESS,
			GREATER_GREATER,
			// Arithmetic.
			PLUS,
			MINUS,
			STAR,
			STAR_STAR,
			SLASH,
			PERCENT,
			// Assignment.
			EQUAL,
			PLUS_EQUAL,
			MINUS_EQUAL,
			STAR_EQUAL,
			STAR_STAR_EQUAL,
			SLASH_EQUAL,
			PERCENT_EQUAL,
			LESS_LESS_EQUAL,
			GREATER_GREATER_EQUAL,
			AMPERSAND_EQUAL,
			PIPE_EQUAL,
			CARET_EQUAL,
			// Control flow.
			IF,
			ELIF,
			ELSE,
			FOR,
			WHILE,
			BREAK,
			CONTINUE,
			PASS,
			RETURN,
			MATCH,
			WHEN,
			// Keywords.
			AS,
			ASSERT,
			AWAIT,
			BREAKPOINT,
			CLASS,
			CLASS_NAME,
			CONST,
			ENUM,
			EXTENDS,
			FUNC,
			IN,
			IS,
			NAMESPACE,
			PRELOAD,
			SELF,
			SIGNAL,
			STATIC,
			SUPER,
			TRAIT,
			VAR,
			VOID,
			YIELD,
			// Punctuation.
			BRACKET_OPEN,
			BRACKET_CLOSE,
			BRACE_OPEN,
			BRACE_CLOSE,
			PARENTHESIS_OPEN,
			PARENTHESIS_CLOSE,
			COMMA,
			SEMICOLON,
			PERIOD,
			PERIOD_PERIOD,
			COLON,
			DOLLAR,
			ARROW,
			UNDERSCORE,
			// Layout.
			NEWLINE,
			INDENT,
			DEDENT,
			// Named constants.
			CONST_PI,
			CONST_TAU,
			CONST_INF,
			CONST_NAN,
			// Special.
			VCS_CONFLICT_MARKER,
			BACKTICK,
			QUESTION_MARK,
			ERROR,
			TK_EOF,
			TK_MAX,
		};

		Type type = EMPTY;
		// The name (a StringName) of an identifier or annotation, the value of a literal, the message
		// (a String) of an error, the keyword as written for keywords and named constants.
		Variant literal;
		int start_line = 0;
		int end_line = 0;
		int start_column = 0;
		int end_column = 0;
		int leftmost_column = 0;
		int rightmost_column = 0;
		int cursor_position = -1;
		CursorPlace cursor_place = CURSOR_NONE;
		// The text as written of a name, literal, annotation or conflict marker; empty for the tokens
		// whose text their type fixes.
		String source;

		static const char *get_token_name(Type p_type);
		// The word as written of a keyword or named constant (its display name, but "NAN" for NaN),
		// which is the literal of such tokens. Built once and shared.
		static const String &get_keyword_text(Type p_type);
		String get_name() const;
		String get_debug_name() const;
		// Whether a "+" or "-" after this token is a binary operator rather than a number's sign.
		bool can_precede_bin_op() const;
		// Identifiers and the words that are keywords only in some places.
		bool is_identifier() const;
		// The tokens that may name a node in a path after "$" or an attribute after ".".
		bool is_node_name() const;

		Token() {}
		explicit Token(Type p_type) :
				type(p_type) {}
	};

	virtual int get_cursor_line() const = 0;
	virtual int get_cursor_column() const = 0;
	virtual void set_cursor_position(int p_line, int p_column) = 0;
	virtual void set_multiline_mode(bool p_state) = 0;
	virtual bool is_past_cursor() const = 0;
	virtual void push_expression_indented_block() = 0;
	virtual void pop_expression_indented_block() = 0;
	virtual bool is_text() = 0;
	virtual Token scan() = 0;

	virtual ~OVScriptTokenizer() {}
};

class OVScriptTokenizerText : public OVScriptTokenizer {
	String source;
	const char32_t *_source = nullptr;
	const char32_t *_current = nullptr;
	int line = -1;
	int column = -1;
	int cursor_line = -1;
	int cursor_column = -1;
	int tab_size = 4;

	// The token being read.
	const char32_t *_start = nullptr;
	int start_line = 0;
	int start_column = 0;
	int leftmost_column = 0;
	int rightmost_column = 0;

	bool line_continuation = false;
	bool multiline_mode = false;
	// Errors waiting to be returned, the most recently pushed first.
	LocalVector<Token> error_stack;
	bool pending_newline = false;
	// The last token made; only its type is kept.
	Token last_token;
	Token last_newline;
	// Positive: INDENT tokens still to return; negative: DEDENT tokens.
	int pending_indents = 0;
	// Widths of the open blocks, innermost last; level 0 is never stored.
	LocalVector<int> indent_stack;
	LocalVector<LocalVector<int>> indent_stack_stack;
	LocalVector<char32_t> paren_stack;
	char32_t indent_char = '\0';
	int position = 0;
	int length = 0;
	// Scratch space for the value of a string literal or the digits of a float, kept between tokens
	// to avoid reallocating.
	LocalVector<char32_t> string_buffer;

	// The texts of short tokens met before: a repeated name, keyword, number or operator shares one
	// String, and a name one StringName, instead of building new ones for every token. Open
	// addressing; a hash of 0 marks a free slot.
	struct CachedText {
		uint32_t hash = 0;
		String text;
		StringName name;
	};
	static constexpr int MAX_CACHED_TEXT_LENGTH = 64;
	LocalVector<CachedText> text_cache;
	uint32_t text_cache_used = 0;
	// The entry of the text, added when new; null for a text too long to be worth keeping.
	CachedText *find_cached_text(const char32_t *p_text, int p_length);
	void grow_text_cache();
	// The text of the token being read, from the cache when it is short.
	String token_text();

	_FORCE_INLINE_ bool _is_at_end() const { return position >= length; }
	_FORCE_INLINE_ char32_t _peek(int p_offset = 0) const {
		// The text ends with a zero code point, so looking one past the end is safe; further is not.
		if (position + p_offset >= length) {
			return 0;
		}
		return _current[p_offset];
	}
	// Passes one code point and returns it (0 at the end). Reaching the end closes the last line as
	// if a line break followed.
	_FORCE_INLINE_ char32_t _advance() {
		if (unlikely(_is_at_end())) {
			return '\0';
		}
		_current++;
		column++;
		position++;
		if (column > rightmost_column) {
			rightmost_column = column;
		}
		if (unlikely(_is_at_end())) {
			_close_last_line();
		}
		return _current[-1];
	}
	// Passes p_count code points of one line, none of them a line break.
	_FORCE_INLINE_ void _advance_run(int p_count) {
		_current += p_count;
		column += p_count;
		position += p_count;
		if (column > rightmost_column) {
			rightmost_column = column;
		}
		if (unlikely(_is_at_end())) {
			_close_last_line();
		}
	}
	void _close_last_line();
	String _get_indent_char_name(char32_t p_ch);
	void _skip_whitespace();
	void check_indent();
	// Passes a carriage return at the cursor; one not followed by a line feed is an error.
	void skip_carriage_return();

	Token make_token(Token::Type p_type);
	Token make_token(Token::Type p_type, String &&p_source);
	Token make_literal(const Variant &p_literal);
	Token make_identifier(const StringName &p_identifier);
	Token make_error(const String &p_message);
	// An error placed from p_from_column to just past the character at the cursor.
	Token make_error_at(const String &p_message, int p_from_column);
	// An error covering the indentation of the current line.
	void push_indentation_error(const String &p_message);
	void close_indent_levels();
	// An operator that may be followed by "=" ("!" and "!=", "%" and "%=", ...).
	Token plain_or_equal(Token::Type p_plain, Token::Type p_equal);
	Token angle_operator(char32_t p_char, Token::Type p_single, Token::Type p_or_equal, Token::Type p_double, Token::Type p_double_equal);
	void push_error(const String &p_message);
	void push_error(const Token &p_error);
	// An opener of 0 means that no bracket was open.
	Token make_paren_error(char32_t p_paren, char32_t p_opener);
	Token check_vcs_marker(char32_t p_test, Token::Type p_double_type);
	Token pop_error();
	void newline(bool p_make_token);
	// The last opener, removed; 0 when none is open.
	char32_t pop_paren();
	Token close_paren(char32_t p_paren, char32_t p_expected_opener, Token::Type p_type);
	void _compute_cursor(Token &r_token) const;

	Token potential_identifier();
	Token annotation();
	Token number();
	Token string();
	void push_invalid_escape();

public:
	void set_source_code(const String &p_source_code);

	int get_cursor_line() const override;
	int get_cursor_column() const override;
	void set_cursor_position(int p_line, int p_column) override;
	void set_multiline_mode(bool p_state) override;
	bool is_past_cursor() const override;
	void push_expression_indented_block() override;
	void pop_expression_indented_block() override;
	bool is_text() override { return true; }
	Token scan() override;
};
