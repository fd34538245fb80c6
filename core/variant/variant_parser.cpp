// The character streams of the text notation and its tokenizer.
//
// A file stream hands out bytes, which the tokenizer decodes as UTF-8 once a quoted string is complete;
// a string stream hands out code points. Escapes inside strings stand for code points, so on a byte
// stream they are encoded as UTF-8 among the raw bytes before the decoding, which lets "\u00e9" mean
// the same in a file as in a String.
//
// Numbers are read by the notation's own state machine, not by a library parser: "1e5e3" is the float
// 100000 followed by the identifier "e3", and "-inf" is the integer 0 followed by "inf". The collected
// text of a float is converted with std::from_chars, which rounds correctly and ignores the locale.

#include "core/variant/variant_parser.h"

#include "core/variant/variant_parser_text.h"

#include "core/string/char_utils.h"

#include <charconv>

const char *VariantParser::tk_name[TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"'('",
	"')'",
	"identifier",
	"string",
	"string_name",
	"number",
	"color",
	"':'",
	"','",
	"'.'",
	"'='",
	"EOF",
	"ERROR",
};

VariantParser::ResourceLoadFunc VariantParser::resource_load_func = nullptr;

/* Streams. */

char32_t VariantParser::Stream::_refill() {
	buffer_filled = _read_buffer(read_buffer, read_ahead ? READ_BUFFER_SIZE : 1);
	buffer_pos = 1;
	if (buffer_filled == 0) {
		at_end = true;
		return 0;
	}
	return read_buffer[0];
}

bool VariantParser::Stream::is_eof() const {
	if (read_ahead) {
		return at_end;
	}
	return _is_eof();
}

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_COND_V(p_num_chars > READ_BUFFER_SIZE, 0);
	ERR_FAIL_COND_V(file.is_null(), 0);

	uint8_t bytes[READ_BUFFER_SIZE];
	const uint64_t num_read = uint64_t(file->get_buffer(bytes, p_num_chars));
	ERR_FAIL_COND_V(num_read == 18446744073709551615ULL, 0);
	for (uint64_t i = 0; i < num_read; i++) {
		p_buffer[i] = bytes[i];
	}
	return uint32_t(num_read);
}

bool VariantParser::StreamFile::_is_eof() const {
	return file.is_null() || file->eof_reached();
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);

	const int64_t available = MAX(text.length() - pos, int64_t(0));
	const char32_t *src = text.get_data() + pos;
	if (available >= p_num_chars) {
		memcpy(p_buffer, src, p_num_chars * sizeof(char32_t));
		pos += p_num_chars;
		return p_num_chars;
	}
	if (available > 0) {
		memcpy(p_buffer, src, available * sizeof(char32_t));
		pos += available;
	}
	p_buffer[available] = 0;
	return uint32_t(available);
}

bool VariantParser::StreamString::_is_eof() const {
	return pos > text.length();
}

static _FORCE_INLINE_ Error variant_parser_token_error(VariantParser::Token &r_token, String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	r_token.type = VariantParser::TK_ERROR;
	return ERR_PARSE_ERROR;
}

static _FORCE_INLINE_ int variant_parser_hex_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

/* Strings. */

// Appends an escape's code point to the collected text. A byte stream collects UTF-8, so the code point
// is encoded; a string stream collects code points, which are validated when the text is built.
static void variant_parser_append_escape(VariantTokenText<char> &r_text, char32_t p_char) {
	if (p_char == 0) {
		String().print_unicode_error("NUL character", true);
		return;
	}
	if (p_char > 0x10ffff) {
		String().print_unicode_error(vformat("Invalid unicode codepoint (%x)", (int64_t)p_char), true);
		p_char = 0xfffd;
	}
	if (p_char < 0x80) {
		r_text.push(char(p_char));
	} else if (p_char < 0x800) {
		r_text.push(char(0xc0 | (p_char >> 6)));
		r_text.push(char(0x80 | (p_char & 0x3f)));
	} else if (p_char < 0x10000) {
		r_text.push(char(0xe0 | (p_char >> 12)));
		r_text.push(char(0x80 | ((p_char >> 6) & 0x3f)));
		r_text.push(char(0x80 | (p_char & 0x3f)));
	} else {
		r_text.push(char(0xf0 | (p_char >> 18)));
		r_text.push(char(0x80 | ((p_char >> 12) & 0x3f)));
		r_text.push(char(0x80 | ((p_char >> 6) & 0x3f)));
		r_text.push(char(0x80 | (p_char & 0x3f)));
	}
}

static void variant_parser_append_escape(VariantTokenText<char32_t> &r_text, char32_t p_char) {
	if (p_char == 0) {
		String().print_unicode_error("NUL character", true);
		return;
	}
	r_text.push(p_char);
}

// Reads a quoted string after its opening quote. C is char for byte streams and char32_t for code
// point streams.
template <typename C>
static Error variant_parser_read_string(VariantParser::Stream *p_stream, String &r_text, int &line, VariantParser::Token &r_token, String &r_err_str) {
	VariantTokenText<C> text;
	char32_t lead_surrogate = 0;

	while (true) {
		char32_t ch = p_stream->get_char();
		if (ch == 0) {
			return variant_parser_token_error(r_token, r_err_str, "Unterminated string");
		}
		if (ch == '"') {
			if (lead_surrogate) {
				return variant_parser_token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			break;
		}
		if (ch != '\\') {
			if (lead_surrogate) {
				return variant_parser_token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			if (ch == '\n') {
				line++;
			}
			text.push(C(ch));
			continue;
		}

		const char32_t next = p_stream->get_char();
		char32_t res = 0;
		switch (next) {
			case 0:
				return variant_parser_token_error(r_token, r_err_str, "Unterminated string");
			// The writer escapes the bell and the vertical tab, so they read back as themselves.
			case 'a':
				res = 7;
				break;
			case 'b':
				res = 8;
				break;
			case 't':
				res = 9;
				break;
			case 'n':
				res = 10;
				break;
			case 'v':
				res = 11;
				break;
			case 'f':
				res = 12;
				break;
			case 'r':
				res = 13;
				break;
			case 'u':
			case 'U': {
				const int digits = next == 'u' ? 4 : 6;
				for (int j = 0; j < digits; j++) {
					const char32_t c = p_stream->get_char();
					if (c == 0) {
						return variant_parser_token_error(r_token, r_err_str, "Unterminated string");
					}
					const int v = variant_parser_hex_value(c);
					if (v < 0) {
						return variant_parser_token_error(r_token, r_err_str, "Malformed hex constant in string");
					}
					res = (res << 4) | char32_t(v);
				}
			} break;
			default:
				// Any other escaped character stands for itself: \\, \", \' and unknown letters alike.
				res = next;
				break;
		}

		if ((res & 0xfffffc00) == 0xdc00) {
			if (lead_surrogate == 0) {
				return variant_parser_token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
			}
			res = (lead_surrogate << 10UL) + res - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
			lead_surrogate = 0;
		} else if ((res & 0xfffffc00) == 0xd800) {
			if (lead_surrogate != 0) {
				return variant_parser_token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			lead_surrogate = res;
			continue;
		} else if (lead_surrogate != 0) {
			return variant_parser_token_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
		}
		variant_parser_append_escape(text, res);
	}

	r_text = variant_token_text_decode(text);
	return OK;
}

/* Numbers. */

// The value of a float text that std::from_chars found out of range: infinity when the first
// significant digit stands at a positive decimal exponent, zero otherwise, with the text's sign.
static double variant_parser_out_of_range(const char *p_text, uint32_t p_len) {
	uint32_t i = 0;
	const bool negative = p_len > 0 && p_text[0] == '-';
	if (negative) {
		i++;
	}
	int64_t magnitude = 0;
	bool significant = false;
	bool after_point = false;
	for (; i < p_len && p_text[i] != 'e' && p_text[i] != 'E'; i++) {
		const char c = p_text[i];
		if (c == '.') {
			after_point = true;
		} else if (!significant && c == '0') {
			if (after_point) {
				magnitude--;
			}
		} else {
			significant = true;
			if (!after_point) {
				magnitude++;
			}
		}
	}
	if (i < p_len) {
		i++;
		bool exponent_negative = false;
		if (i < p_len && (p_text[i] == '+' || p_text[i] == '-')) {
			exponent_negative = p_text[i] == '-';
			i++;
		}
		int64_t exponent = 0;
		for (; i < p_len && is_digit(p_text[i]); i++) {
			exponent = MIN(exponent * 10 + (p_text[i] - '0'), int64_t(1) << 40);
		}
		magnitude += exponent_negative ? -exponent : exponent;
	}
	const double result = magnitude > 0 ? INFINITY : 0.0;
	return negative ? -result : result;
}

static double variant_parser_text_to_float(const char *p_text, uint32_t p_len) {
	double value = 0;
	const std::from_chars_result read = std::from_chars(p_text, p_text + p_len, value);
	if (read.ec == std::errc::result_out_of_range) {
		return variant_parser_out_of_range(p_text, p_len);
	}
	if (read.ec != std::errc()) {
		// A text without digits ("-", "-e5", ".") reads as zero.
		return 0;
	}
	return value;
}

static int64_t variant_parser_text_to_int(const char *p_text, uint32_t p_len) {
	uint32_t i = 0;
	const bool negative = p_len > 0 && p_text[0] == '-';
	if (negative) {
		i++;
	}
	uint64_t magnitude = 0;
	for (; i < p_len; i++) {
		const uint64_t digit = uint64_t(p_text[i] - '0');
		if (unlikely(magnitude > (uint64_t(INT64_MAX) - digit) / 10)) {
			// Out of range, or exactly the minimum: the String conversion reports and saturates.
			String text;
			text.parse_latin1(StrRange<char>(p_text, p_len));
			return String::to_int(text.get_data(), text.length());
		}
		magnitude = magnitude * 10 + digit;
	}
	return negative ? -int64_t(magnitude) : int64_t(magnitude);
}

// Reads a number whose first character (a digit or "-") is given.
static void variant_parser_read_number(VariantParser::Stream *p_stream, char32_t p_first, VariantParser::Token &r_token) {
	enum NumberState {
		READING_INT,
		READING_DEC,
		READING_EXP,
	};

	VariantTokenText<char> text;
	char32_t c = p_first;
	if (c == '-') {
		text.push('-');
		c = p_stream->get_char();
	}

	NumberState state = READING_INT;
	bool is_float = false;
	bool exp_sign = false;
	bool exp_beg = false;
	while (true) {
		if (is_digit(c)) {
			if (state == READING_EXP) {
				exp_beg = true;
			}
		} else if (c == '.' && state == READING_INT) {
			state = READING_DEC;
			is_float = true;
		} else if ((c == 'e' || c == 'E') && state != READING_EXP) {
			state = READING_EXP;
			is_float = true;
		} else if ((c == '+' || c == '-') && state == READING_EXP && !exp_beg && !exp_sign) {
			exp_sign = true;
		} else {
			break;
		}
		text.push(char(c));
		c = p_stream->get_char();
	}
	p_stream->saved_char = c;

	r_token.type = VariantParser::TK_NUMBER;
	if (is_float) {
		r_token.value = variant_parser_text_to_float(text.data, text.size);
	} else {
		r_token.value = variant_parser_text_to_int(text.data, text.size);
	}
}

/* The tokenizer. */

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &line, String &r_err_str) {
	while (true) {
		char32_t cchar;
		if (p_stream->saved_char) {
			cchar = p_stream->saved_char;
			p_stream->saved_char = 0;
		} else {
			cchar = p_stream->get_char();
			if (p_stream->is_eof()) {
				r_token.type = TK_EOF;
				return OK;
			}
		}

		switch (cchar) {
			case '\n': {
				line++;
				break;
			}
			case 0: {
				r_token.type = TK_EOF;
				return OK;
			}
			case '{': {
				r_token.type = TK_CURLY_BRACKET_OPEN;
				return OK;
			}
			case '}': {
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				return OK;
			}
			case '[': {
				r_token.type = TK_BRACKET_OPEN;
				return OK;
			}
			case ']': {
				r_token.type = TK_BRACKET_CLOSE;
				return OK;
			}
			case '(': {
				r_token.type = TK_PARENTHESIS_OPEN;
				return OK;
			}
			case ')': {
				r_token.type = TK_PARENTHESIS_CLOSE;
				return OK;
			}
			case ':': {
				r_token.type = TK_COLON;
				return OK;
			}
			case ';': {
				// A comment runs to the end of its line.
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (p_stream->is_eof()) {
						r_token.type = TK_EOF;
						return OK;
					}
					if (ch == '\n') {
						line++;
						break;
					}
					if (ch == 0 && !p_stream->is_utf8()) {
						// A string stream without read-ahead shows its end only as a 0, which no
						// String holds anywhere else.
						r_token.type = TK_EOF;
						return OK;
					}
				}
				break;
			}
			case ',': {
				r_token.type = TK_COMMA;
				return OK;
			}
			case '.': {
				r_token.type = TK_PERIOD;
				return OK;
			}
			case '=': {
				r_token.type = TK_EQUAL;
				return OK;
			}
			case '#': {
				VariantTokenText<char32_t> color_text;
				color_text.push('#');
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (variant_parser_hex_value(ch) < 0) {
						// The end of the input also ends the colour: 0 is no hex digit, and
						// saved_char 0 means nothing is pushed back.
						p_stream->saved_char = ch;
						break;
					}
					color_text.push(ch);
				}
				String code;
				code.copy_from_unchecked(color_text.data, color_text.size);
				r_token.value = Color::html(code);
				r_token.type = TK_COLOR;
				return OK;
			}
			case '@':
			case '&': {
				const char32_t ch = p_stream->get_char();
				if (ch != '"') {
					return variant_parser_token_error(r_token, r_err_str, "Expected '\"' after '&'");
				}
				[[fallthrough]];
			}
			case '"': {
				String text;
				const Error err = p_stream->is_utf8() ? variant_parser_read_string<char>(p_stream, text, line, r_token, r_err_str) : variant_parser_read_string<char32_t>(p_stream, text, line, r_token, r_err_str);
				if (err != OK) {
					return err;
				}
				if (cchar == '"') {
					r_token.value = text;
					r_token.type = TK_STRING;
				} else {
					r_token.value = StringName(text);
					r_token.type = TK_STRING_NAME;
				}
				return OK;
			}
			default: {
				if (cchar <= 32) {
					break;
				}
				if (cchar == '-' || is_digit(cchar)) {
					variant_parser_read_number(p_stream, cchar, r_token);
					return OK;
				}
				if (is_ascii_alphabet_char(cchar) || cchar == '_') {
					VariantTokenText<char> id;
					char32_t ch = cchar;
					while (is_ascii_alphabet_char(ch) || ch == '_' || is_digit(ch)) {
						id.push(char(ch));
						ch = p_stream->get_char();
					}
					p_stream->saved_char = ch;
					String text;
					text.parse_latin1(StrRange<char>(id.data, id.size));
					r_token.value = text;
					r_token.type = TK_IDENTIFIER;
					return OK;
				}
				return variant_parser_token_error(r_token, r_err_str, "Unexpected character");
			}
		}
	}
}
