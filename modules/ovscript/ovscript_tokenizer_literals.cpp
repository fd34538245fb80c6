// The tokens of the text reader made of more than a fixed run of punctuation: names and keywords,
// annotations, numbers and strings. Each routine runs with the first character of its token passed.

#include "modules/ovscript/ovscript_tokenizer.h"

#include "core/string/char_utils.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"

#include <cstdint>

// ASCII is tested inline: most names are ASCII, and the Unicode tables are searched by bisection.
static _FORCE_INLINE_ bool ovscript_is_identifier_continue(char32_t p_char) {
	if (p_char < 0x80) {
		return is_ascii_identifier_char(p_char);
	}
	return is_unicode_identifier_continue(p_char);
}

static _FORCE_INLINE_ bool ovscript_is_identifier_start(char32_t p_char) {
	if (p_char < 0x80) {
		return is_ascii_alphabet_char(p_char) || p_char == '_';
	}
	return is_unicode_identifier_start(p_char);
}

static bool ovscript_is_binary_digit(char32_t p_char) {
	return p_char == '0' || p_char == '1';
}

/*************************************************************************/
/* Names and keywords                                                    */
/*************************************************************************/

struct OVScriptKeyword {
	const char *text;
	int length;
	OVScriptTokenizer::Token::Type type;
};

#define OVSCRIPT_KEYWORD(m_text, m_type) { m_text, sizeof(m_text) - 1, OVScriptTokenizer::Token::m_type }

// Grouped by first character, so a name is compared only with the keywords it could be.
static const OVScriptKeyword ovscript_keywords_I[] = { OVSCRIPT_KEYWORD("INF", CONST_INF) };
static const OVScriptKeyword ovscript_keywords_N[] = { OVSCRIPT_KEYWORD("NAN", CONST_NAN) };
static const OVScriptKeyword ovscript_keywords_P[] = { OVSCRIPT_KEYWORD("PI", CONST_PI) };
static const OVScriptKeyword ovscript_keywords_T[] = { OVSCRIPT_KEYWORD("TAU", CONST_TAU) };
static const OVScriptKeyword ovscript_keywords_a[] = { OVSCRIPT_KEYWORD("as", AS), OVSCRIPT_KEYWORD("and", AND), OVSCRIPT_KEYWORD("await", AWAIT), OVSCRIPT_KEYWORD("assert", ASSERT) };
static const OVScriptKeyword ovscript_keywords_b[] = { OVSCRIPT_KEYWORD("break", BREAK), OVSCRIPT_KEYWORD("breakpoint", BREAKPOINT) };
static const OVScriptKeyword ovscript_keywords_c[] = { OVSCRIPT_KEYWORD("class", CLASS), OVSCRIPT_KEYWORD("const", CONST), OVSCRIPT_KEYWORD("continue", CONTINUE), OVSCRIPT_KEYWORD("class_name", CLASS_NAME) };
static const OVScriptKeyword ovscript_keywords_e[] = { OVSCRIPT_KEYWORD("elif", ELIF), OVSCRIPT_KEYWORD("else", ELSE), OVSCRIPT_KEYWORD("enum", ENUM), OVSCRIPT_KEYWORD("extends", EXTENDS) };
static const OVScriptKeyword ovscript_keywords_f[] = { OVSCRIPT_KEYWORD("for", FOR), OVSCRIPT_KEYWORD("func", FUNC) };
static const OVScriptKeyword ovscript_keywords_i[] = { OVSCRIPT_KEYWORD("if", IF), OVSCRIPT_KEYWORD("in", IN), OVSCRIPT_KEYWORD("is", IS) };
static const OVScriptKeyword ovscript_keywords_m[] = { OVSCRIPT_KEYWORD("match", MATCH) };
static const OVScriptKeyword ovscript_keywords_n[] = { OVSCRIPT_KEYWORD("not", NOT), OVSCRIPT_KEYWORD("namespace", NAMESPACE) };
static const OVScriptKeyword ovscript_keywords_o[] = { OVSCRIPT_KEYWORD("or", OR) };
static const OVScriptKeyword ovscript_keywords_p[] = { OVSCRIPT_KEYWORD("pass", PASS), OVSCRIPT_KEYWORD("preload", PRELOAD) };
static const OVScriptKeyword ovscript_keywords_r[] = { OVSCRIPT_KEYWORD("return", RETURN) };
static const OVScriptKeyword ovscript_keywords_s[] = { OVSCRIPT_KEYWORD("self", SELF), OVSCRIPT_KEYWORD("super", SUPER), OVSCRIPT_KEYWORD("signal", SIGNAL), OVSCRIPT_KEYWORD("static", STATIC) };
static const OVScriptKeyword ovscript_keywords_t[] = { OVSCRIPT_KEYWORD("trait", TRAIT) };
static const OVScriptKeyword ovscript_keywords_v[] = { OVSCRIPT_KEYWORD("var", VAR), OVSCRIPT_KEYWORD("void", VOID) };
static const OVScriptKeyword ovscript_keywords_w[] = { OVSCRIPT_KEYWORD("when", WHEN), OVSCRIPT_KEYWORD("while", WHILE) };
static const OVScriptKeyword ovscript_keywords_y[] = { OVSCRIPT_KEYWORD("yield", YIELD) };

#undef OVSCRIPT_KEYWORD

template <size_t N>
static OVScriptTokenizer::Token::Type ovscript_find_keyword_in(const OVScriptKeyword (&p_group)[N], const char32_t *p_name, int p_length) {
	for (const OVScriptKeyword &keyword : p_group) {
		if (keyword.length != p_length) {
			continue;
		}
		bool same = true;
		// The first character matched already by the group.
		for (int i = 1; i < p_length; i++) {
			if ((char32_t)keyword.text[i] != p_name[i]) {
				same = false;
				break;
			}
		}
		if (same) {
			return keyword.type;
		}
	}
	return OVScriptTokenizer::Token::EMPTY;
}

// The keyword type of an ASCII name of 2 to 10 characters, or EMPTY.
static OVScriptTokenizer::Token::Type ovscript_find_keyword(const char32_t *p_name, int p_length) {
	switch (p_name[0]) {
		case 'I':
			return ovscript_find_keyword_in(ovscript_keywords_I, p_name, p_length);
		case 'N':
			return ovscript_find_keyword_in(ovscript_keywords_N, p_name, p_length);
		case 'P':
			return ovscript_find_keyword_in(ovscript_keywords_P, p_name, p_length);
		case 'T':
			return ovscript_find_keyword_in(ovscript_keywords_T, p_name, p_length);
		case 'a':
			return ovscript_find_keyword_in(ovscript_keywords_a, p_name, p_length);
		case 'b':
			return ovscript_find_keyword_in(ovscript_keywords_b, p_name, p_length);
		case 'c':
			return ovscript_find_keyword_in(ovscript_keywords_c, p_name, p_length);
		case 'e':
			return ovscript_find_keyword_in(ovscript_keywords_e, p_name, p_length);
		case 'f':
			return ovscript_find_keyword_in(ovscript_keywords_f, p_name, p_length);
		case 'i':
			return ovscript_find_keyword_in(ovscript_keywords_i, p_name, p_length);
		case 'm':
			return ovscript_find_keyword_in(ovscript_keywords_m, p_name, p_length);
		case 'n':
			return ovscript_find_keyword_in(ovscript_keywords_n, p_name, p_length);
		case 'o':
			return ovscript_find_keyword_in(ovscript_keywords_o, p_name, p_length);
		case 'p':
			return ovscript_find_keyword_in(ovscript_keywords_p, p_name, p_length);
		case 'r':
			return ovscript_find_keyword_in(ovscript_keywords_r, p_name, p_length);
		case 's':
			return ovscript_find_keyword_in(ovscript_keywords_s, p_name, p_length);
		case 't':
			return ovscript_find_keyword_in(ovscript_keywords_t, p_name, p_length);
		case 'v':
			return ovscript_find_keyword_in(ovscript_keywords_v, p_name, p_length);
		case 'w':
			return ovscript_find_keyword_in(ovscript_keywords_w, p_name, p_length);
		case 'y':
			return ovscript_find_keyword_in(ovscript_keywords_y, p_name, p_length);
		default:
			return OVScriptTokenizer::Token::EMPTY;
	}
}

static bool ovscript_name_is(const char32_t *p_name, int p_length, const char *p_text) {
	for (int i = 0; i < p_length; i++) {
		if (p_text[i] == '\0' || (char32_t)p_text[i] != p_name[i]) {
			return false;
		}
	}
	return p_text[p_length] == '\0';
}

OVScriptTokenizer::Token OVScriptTokenizerText::potential_identifier() {
	bool only_ascii = _current[-1] < 0x80;
	// ASCII names are taken in one run; other scripts go through the Unicode tables below.
	const char32_t *run_end = _current;
	const char32_t *text_end = _source + length;
	while (run_end < text_end && *run_end < 0x80 && is_ascii_identifier_char(*run_end)) {
		run_end++;
	}
	if (run_end > _current) {
		_advance_run((int)(run_end - _current));
	}
	while (ovscript_is_identifier_continue(_peek())) {
		only_ascii = only_ascii && _peek() < 0x80;
		_advance();
	}

	const char32_t *name = _start;
	const int name_length = (int)(_current - _start);

	if (name_length == 1 && name[0] == '_') {
		Token underscore = make_token(Token::UNDERSCORE);
		underscore.literal = Token::get_keyword_text(Token::UNDERSCORE);
		return underscore;
	}

	// Keywords are ASCII words of 2 to 10 characters; anything else is a name.
	static constexpr int MIN_KEYWORD_LENGTH = 2;
	static constexpr int MAX_KEYWORD_LENGTH = 10;
	if (only_ascii && name_length >= MIN_KEYWORD_LENGTH && name_length <= MAX_KEYWORD_LENGTH) {
		const Token::Type keyword = ovscript_find_keyword(name, name_length);
		if (keyword != Token::EMPTY) {
			Token token = make_token(keyword);
			token.literal = Token::get_keyword_text(keyword);
			return token;
		}
		if (ovscript_name_is(name, name_length, "true")) {
			return make_literal(true);
		}
		if (ovscript_name_is(name, name_length, "false")) {
			return make_literal(false);
		}
		if (ovscript_name_is(name, name_length, "null")) {
			return make_literal(Variant());
		}
	}

	// A name is made once per distinct text and shared by every token that writes it.
	CachedText *entry = find_cached_text(name, name_length);
	if (entry == nullptr) {
		Token identifier = make_token(Token::IDENTIFIER);
		identifier.literal = StringName(identifier.source);
		return identifier;
	}
	if (entry->name.is_empty()) {
		entry->name = StringName(entry->text);
	}
	Token identifier = make_token(Token::IDENTIFIER, String(entry->text));
	identifier.literal = entry->name;
	return identifier;
}

/*************************************************************************/
/* Annotations                                                           */
/*************************************************************************/

OVScriptTokenizer::Token OVScriptTokenizerText::annotation() {
	if (ovscript_is_identifier_start(_peek())) {
		_advance();
	} else {
		// The token is still made; the error comes with the next scan.
		push_error("Expected annotation identifier after \"@\".");
	}
	while (ovscript_is_identifier_continue(_peek())) {
		_advance();
	}
	Token annotation = make_token(Token::ANNOTATION);
	annotation.literal = StringName(annotation.source);
	return annotation;
}

/*************************************************************************/
/* Numbers                                                               */
/*************************************************************************/

// The magnitude of a digit run in the given base, with whether it exceeds the 64-bit signed range
// (which is one larger for a negative value). Underscores are passed over.
static uint64_t ovscript_read_magnitude(const char32_t *p_from, const char32_t *p_to, int p_base, bool p_negative, bool &r_overflow) {
	const uint64_t limit = p_negative ? (uint64_t)INT64_MAX + 1 : (uint64_t)INT64_MAX;
	uint64_t magnitude = 0;
	r_overflow = false;
	for (const char32_t *c = p_from; c < p_to; c++) {
		uint64_t digit;
		if (*c >= '0' && *c <= '9') {
			digit = *c - '0';
		} else if (*c >= 'a' && *c <= 'f') {
			digit = *c - 'a' + 10;
		} else if (*c >= 'A' && *c <= 'F') {
			digit = *c - 'A' + 10;
		} else {
			continue;
		}
		if (magnitude > (limit - digit) / (uint64_t)p_base) {
			r_overflow = true;
			return limit;
		}
		magnitude = magnitude * p_base + digit;
	}
	return magnitude;
}

OVScriptTokenizer::Token OVScriptTokenizerText::number() {
	int base = 10;
	bool has_decimal = false;
	bool has_exponent = false;
	bool has_error = false;
	bool need_digits = false;
	bool (*digit_check_func)(char32_t) = is_digit;

	// Errors of a number point at the character being read.
	auto narrowed_error = [this](const String &p_message) {
		return make_error_at(p_message, column);
	};
	// Digits and underscores; two underscores in a row are an error.
	auto read_digits = [&](bool (*p_digit_check)(char32_t)) {
		bool previous_was_underscore = false;
		while (p_digit_check(_peek()) || _peek() == '_') {
			if (_peek() == '_') {
				if (previous_was_underscore) {
					push_error(narrowed_error("Multiple underscores cannot be adjacent in a numeric literal."));
				}
				previous_was_underscore = true;
			} else {
				need_digits = false;
				previous_was_underscore = false;
			}
			_advance();
		}
	};

	// A sign may come before a hexadecimal or binary prefix.
	if ((_current[-1] == '+' || _current[-1] == '-') && _peek() == '0') {
		_advance();
	}

	if (_current[-1] == '.') {
		has_decimal = true;
	} else if (_current[-1] == '0') {
		if (_peek() == 'x' || _peek() == 'X') {
			base = 16;
			digit_check_func = is_hex_digit;
			need_digits = true;
			_advance();
		} else if (_peek() == 'b' || _peek() == 'B') {
			base = 2;
			digit_check_func = ovscript_is_binary_digit;
			need_digits = true;
			_advance();
		}
	}

	if (base != 10 && _peek() == '_') {
		push_error(narrowed_error(vformat("Unexpected underscore after \"0%c\".", (int64_t)_current[-1])));
		has_error = true;
	}

	read_digits(digit_check_func);

	// A point followed by another point is a range ("1..5"), not a fraction.
	if (_peek() == '.' && _peek(1) != '.') {
		if (base == 10 && !has_decimal) {
			has_decimal = true;
		} else if (base == 10) {
			push_error(narrowed_error("Cannot use a decimal point twice in a number."));
			has_error = true;
		} else if (base == 16) {
			push_error(narrowed_error("Cannot use a decimal point in a hexadecimal number."));
			has_error = true;
		} else {
			push_error(narrowed_error("Cannot use a decimal point in a binary number."));
			has_error = true;
		}
		if (!has_error) {
			_advance();
			if (_peek() == '_') {
				push_error(narrowed_error("Unexpected underscore after decimal point."));
				has_error = true;
			}
			read_digits(is_digit);
		}
	}

	if (base == 10 && (_peek() == 'e' || _peek() == 'E')) {
		has_exponent = true;
		_advance();
		if (_peek() == '+' || _peek() == '-') {
			_advance();
		}
		if (!is_digit(_peek())) {
			push_error(narrowed_error("Expected exponent value after \"e\"."));
		}
		read_digits(is_digit);
	}

	if (need_digits) {
		// "0x" or "0b" with no digit after it.
		if (base == 16) {
			return narrowed_error(vformat("Expected %s digit after \"0%c\".", "hexadecimal", (int64_t)'x'));
		}
		return narrowed_error(vformat("Expected %s digit after \"0%c\".", "binary", (int64_t)'b'));
	}

	if (!has_error && has_decimal && _peek() == '.' && _peek(1) != '.') {
		push_error(narrowed_error("Cannot use a decimal point twice in a number."));
	} else if (ovscript_is_identifier_start(_peek()) || ovscript_is_identifier_continue(_peek())) {
		// The letters form the next token.
		push_error("Invalid numeric notation.");
	}

	const char32_t *digits = _start;
	bool negative = false;
	if (*digits == '+' || *digits == '-') {
		negative = *digits == '-';
		digits++;
	}

	if (base == 10 && (has_decimal || has_exponent)) {
		// The float reader stops at the first underscore, so the text is read without them.
		LocalVector<char32_t> &text = string_buffer;
		text.clear();
		for (const char32_t *c = _start; c < _current; c++) {
			if (*c != '_') {
				text.push_back(*c);
			}
		}
		text.push_back(0);
		return make_literal(String::to_float(text.ptr()));
	}

	if (base != 10) {
		digits += 2; // The "0x" or "0b" prefix.
	}
	bool overflow = false;
	const uint64_t magnitude = ovscript_read_magnitude(digits, _current, base, negative, overflow);
	int64_t value;
	if (negative) {
		value = magnitude == (uint64_t)INT64_MAX + 1 ? INT64_MIN : -(int64_t)magnitude;
	} else {
		value = (int64_t)magnitude;
	}
	Token literal = make_literal(value);
	if (overflow) {
		// A literal that does not fit is an error of the script, not a value quietly cut to the
		// nearest one that fits.
		String text = literal.source.replace("_", "");
		push_error(make_error(vformat("Cannot represent %s as a 64-bit signed integer, since the value is %s", text, negative ? "too small." : "too large.")));
	}
	return literal;
}

/*************************************************************************/
/* Strings                                                               */
/*************************************************************************/

void OVScriptTokenizerText::push_invalid_escape() {
	// The error starts at the backslash.
	Token error = make_error("Invalid escape in string.");
	error.start_column = column - 2;
	error.leftmost_column = column - 2;
	push_error(error);
}

static bool ovscript_is_text_direction_control(char32_t p_char) {
	return p_char == 0x200E || p_char == 0x200F || (p_char >= 0x202A && p_char <= 0x202E) || (p_char >= 0x2066 && p_char <= 0x2069);
}

OVScriptTokenizer::Token OVScriptTokenizerText::string() {
	enum StringType {
		STRING_REGULAR,
		STRING_NAME,
		STRING_NODEPATH,
	};

	bool is_raw = false;
	bool is_multiline = false;
	StringType type = STRING_REGULAR;
	if (_current[-1] == 'r') {
		is_raw = true;
		_advance();
	} else if (_current[-1] == '&') {
		type = STRING_NAME;
		_advance();
	} else if (_current[-1] == '^') {
		type = STRING_NODEPATH;
		_advance();
	}

	const char32_t quote_char = _current[-1];
	if (_peek() == quote_char && _peek(1) == quote_char) {
		is_multiline = true;
		// Consume all quotes.
		_advance();
		_advance();
	}

	string_buffer.clear();
	// A lead surrogate written as an escape waits for its trail.
	char32_t pending_lead = 0;
	int pending_lead_column = 0;

	for (;;) {
		// Consume actual string.
		if (_is_at_end()) {
			return make_error("Unterminated string.");
		}

		const char32_t ch = _peek();

		if (ovscript_is_text_direction_control(ch)) {
			if (is_raw) {
				push_error(make_error_at("Invisible text direction control character present in the string, use regular string literal instead of r-string.", column));
			} else {
				push_error(make_error_at(vformat("Invisible text direction control character present in the string, escape it (\"\\u%s\") to avoid confusion.", String::num_int64(ch, 16)), column));
			}
		}

		if (ch == '\\') {
			// Escape pattern.
			_advance();
			if (_is_at_end()) {
				return make_error("Unterminated string.");
			}

			if (is_raw) {
				// A raw string keeps its backslashes; one only stops a quote from ending the string.
				if (_peek() == quote_char) {
					_advance();
					if (_is_at_end()) {
						return make_error("Unterminated string.");
					}
					string_buffer.push_back('\\');
					string_buffer.push_back(quote_char);
				} else if (_peek() == '\\') {
					_advance();
					if (_is_at_end()) {
						return make_error("Unterminated string.");
					}
					string_buffer.push_back('\\');
					string_buffer.push_back('\\');
				} else {
					string_buffer.push_back('\\');
				}
				continue;
			}

			const char32_t code = _peek();
			_advance();
			if (_is_at_end()) {
				return make_error("Unterminated string.");
			}

			char32_t escaped = 0;
			bool valid_escape = true;

			switch (code) {
				case 'a':
					escaped = '\a';
					break;
				case 'b':
					escaped = '\b';
					break;
				case 'f':
					escaped = '\f';
					break;
				case 'n':
					escaped = '\n';
					break;
				case 'r':
					escaped = '\r';
					break;
				case 't':
					escaped = '\t';
					break;
				case 'v':
					escaped = '\v';
					break;
				case '\'':
					escaped = '\'';
					break;
				case '\"':
					escaped = '\"';
					break;
				case '\\':
					escaped = '\\';
					break;
				case 'U':
				case 'u': {
					// Exactly 4 (u) or 6 (U) hexadecimal digits.
					const int hex_len = (code == 'U') ? 6 : 4;
					for (int j = 0; j < hex_len; j++) {
						if (_is_at_end()) {
							return make_error("Unterminated string.");
						}

						const char32_t digit = _peek();
						char32_t value = 0;
						if (is_digit(digit)) {
							value = digit - '0';
						} else if (digit >= 'a' && digit <= 'f') {
							value = digit - 'a' + 10;
						} else if (digit >= 'A' && digit <= 'F') {
							value = digit - 'A' + 10;
						} else {
							// The character is read normally after the broken escape.
							push_error(make_error_at("Invalid hexadecimal digit in unicode escape sequence.", column));
							valid_escape = false;
							break;
						}

						escaped <<= 4;
						escaped |= value;

						_advance();
					}
				} break;
				case '\r':
					if (_peek() != '\n') {
						// A lone carriage return is no line break to join, so it is refused like any
						// other unknown escape; the character after it is read normally.
						push_invalid_escape();
						valid_escape = false;
						break;
					}
					_advance();
					[[fallthrough]];
				case '\n':
					// Escaping a line break joins the lines.
					newline(false);
					valid_escape = false; // Don't add to the string.
					break;
				default:
					push_invalid_escape();
					valid_escape = false;
					break;
			}

			// Surrogates written as two escapes join into one code point.
			if (valid_escape) {
				if ((escaped & 0xfffffc00) == 0xd800) {
					if (pending_lead == 0) {
						pending_lead = escaped;
						pending_lead_column = column - 2;
						continue;
					}
					push_error(make_error_at("Invalid UTF-16 sequence in string, unpaired lead surrogate.", column - 2));
					pending_lead = 0;
					continue;
				} else if ((escaped & 0xfffffc00) == 0xdc00) {
					if (pending_lead == 0) {
						push_error(make_error_at("Invalid UTF-16 sequence in string, unpaired trail surrogate.", column - 2));
						continue;
					}
					escaped = (pending_lead << 10UL) + escaped - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
					pending_lead = 0;
				}
				if (pending_lead != 0) {
					push_error(make_error_at("Invalid UTF-16 sequence in string, unpaired lead surrogate.", pending_lead_column));
					pending_lead = 0;
				}
				string_buffer.push_back(escaped);
			}
		} else if (ch == quote_char) {
			if (pending_lead != 0) {
				push_error(make_error_at("Invalid UTF-16 sequence in string, unpaired lead surrogate", pending_lead_column));
				pending_lead = 0;
			}
			_advance();
			if (!is_multiline) {
				break;
			}
			if (_peek() == quote_char && _peek(1) == quote_char) {
				// Ended the multiline string. Consume all quotes.
				_advance();
				_advance();
				break;
			}
			// A quote inside a triple-quoted string is text.
			string_buffer.push_back(quote_char);
		} else {
			if (pending_lead != 0) {
				push_error(make_error_at("Invalid UTF-16 sequence in string, unpaired lead surrogate", pending_lead_column));
				pending_lead = 0;
			}
			string_buffer.push_back(ch);
			_advance();
			if (ch == '\n') {
				// Line breaks inside a string only move the position; they make no NEWLINE.
				newline(false);
			}
		}
	}

	// Short texts come from the cache, so a string written many times is stored once. A code point
	// that escapes wrote out of range is replaced as the String is built, so such texts are built.
	String result;
	bool valid = true;
	for (const char32_t c : string_buffer) {
		valid = valid && (c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF));
	}
	const CachedText *cached = valid ? find_cached_text(string_buffer.ptr(), (int)string_buffer.size()) : nullptr;
	if (cached != nullptr) {
		result = cached->text;
	} else {
		result.copy_from_unchecked(string_buffer.ptr(), string_buffer.size());
	}

	switch (type) {
		case STRING_NAME:
			return make_literal(StringName(result));
		case STRING_NODEPATH:
			return make_literal(NodePath(result));
		case STRING_REGULAR:
			return make_literal(result);
	}
	return make_literal(result);
}
