// Tags and assignments: the line-oriented items of config files, the project settings file, remap files
// and text scenes. A tag is a bracketed line, either simple ([any text]) or full ([name key=value ...]);
// an assignment is a key, "=" and a value, which may span lines.
//
// Keys and simple tag names are collected character by character. From a byte stream they are UTF-8
// bytes, decoded when the item is complete, so keys and section names outside ASCII read as written.

#include "core/variant/variant_parser.h"

#include "core/variant/variant_parser_text.h"

typedef VariantParser::Token Token;

// A string stream without read-ahead never reports its end, and shows it only as a 0 character, which
// no String holds anywhere else; a byte stream may hold a 0 byte, and reports its end.
static _FORCE_INLINE_ bool variant_parser_at_end(VariantParser::Stream *p_stream, char32_t p_char) {
	return p_stream->is_eof() || (p_char == 0 && !p_stream->is_utf8());
}

template <typename C>
static Error variant_parser_simple_tag(VariantParser::Stream *p_stream, String &r_err_str, VariantParser::Tag &r_tag) {
	VariantTokenText<C> name;
	bool escaping = false;
	while (true) {
		const char32_t c = p_stream->get_char();
		if (variant_parser_at_end(p_stream, c)) {
			r_err_str = "Unexpected EOF while parsing simple tag";
			return ERR_PARSE_ERROR;
		}
		if (c == ']' && !escaping) {
			break;
		}
		// The backslash stays in the name; it only keeps the next "]" from closing the tag.
		escaping = c == '\\';
		name.push(C(c));
	}
	r_tag.name = variant_token_text_decode(name).strip_edges();
	return OK;
}

Error VariantParser::_parse_tag(Token &token, Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag, bool p_allow_objects) {
	r_tag.fields.clear();

	if (token.type != TK_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}

	if (p_simple_tag) {
		r_tag.name = "";
		return p_stream->is_utf8() ? variant_parser_simple_tag<char>(p_stream, r_err_str, r_tag) : variant_parser_simple_tag<char32_t>(p_stream, r_err_str, r_tag);
	}

	get_token(p_stream, token, line, r_err_str);
	if (token.type != TK_IDENTIFIER) {
		r_err_str = "Expected identifier (tag name)";
		return ERR_PARSE_ERROR;
	}
	r_tag.name = *VariantInternal::get_string(&token.value);

	// The name grows by ".name" and ":name" until the first field key.
	bool parsing_tag = true;
	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = vformat("Unexpected EOF while parsing tag '%s'", r_tag.name);
			return ERR_FILE_CORRUPT;
		}

		get_token(p_stream, token, line, r_err_str);
		if (token.type == TK_BRACKET_CLOSE) {
			return OK;
		}

		if (parsing_tag && token.type == TK_PERIOD) {
			r_tag.name += ".";
			get_token(p_stream, token, line, r_err_str);
		} else if (parsing_tag && token.type == TK_COLON) {
			r_tag.name += ":";
			get_token(p_stream, token, line, r_err_str);
		} else {
			parsing_tag = false;
		}

		if (token.type != TK_IDENTIFIER) {
			r_err_str = "Expected identifier";
			return ERR_PARSE_ERROR;
		}
		const String id = *VariantInternal::get_string(&token.value);
		if (parsing_tag) {
			r_tag.name += id;
			continue;
		}

		get_token(p_stream, token, line, r_err_str);
		if (token.type != TK_EQUAL) {
			r_err_str = "Expected '=' after identifier";
			return ERR_PARSE_ERROR;
		}

		get_token(p_stream, token, line, r_err_str);
		Variant value;
		const Error err = parse_value(token, value, p_stream, line, r_err_str, p_res_parser, p_allow_objects);
		if (err != OK) {
			return err;
		}
		r_tag.fields[id] = value;
	}
}

Error VariantParser::parse_tag(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag, bool p_allow_objects) {
	Token token;
	get_token(p_stream, token, line, r_err_str);
	if (token.type == TK_EOF) {
		return ERR_FILE_EOF;
	}
	if (token.type != TK_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}
	return _parse_tag(token, p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag, p_allow_objects);
}

static _FORCE_INLINE_ void variant_parser_set_key(VariantTokenText<char> &r_key, const String &p_text) {
	const CharString utf8 = p_text.utf8();
	r_key.size = 0;
	for (int64_t i = 0; i < utf8.length(); i++) {
		r_key.push(utf8[i]);
	}
}

static _FORCE_INLINE_ void variant_parser_set_key(VariantTokenText<char32_t> &r_key, const String &p_text) {
	r_key.size = 0;
	for (int64_t i = 0; i < p_text.length(); i++) {
		r_key.push(p_text[i]);
	}
}

template <typename C>
static Error variant_parser_tag_assign(VariantParser::Stream *p_stream, int &line, String &r_err_str, VariantParser::Tag &r_tag, String &r_assign, Variant &r_value, VariantParser::ResourceParser *p_res_parser, bool p_simple_tag, bool p_allow_objects) {
	VariantTokenText<C> key;
	while (true) {
		char32_t c;
		if (p_stream->saved_char) {
			c = p_stream->saved_char;
			p_stream->saved_char = 0;
		} else {
			c = p_stream->get_char();
		}
		if (variant_parser_at_end(p_stream, c)) {
			return ERR_FILE_EOF;
		}

		if (c == '[' && key.size == 0) {
			p_stream->saved_char = c;
			return VariantParser::parse_tag(p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag, p_allow_objects);
		}
		if (c == ';') {
			// A comment; the key gathered so far may go on after it, on the next line.
			while (true) {
				const char32_t ch = p_stream->get_char();
				if (variant_parser_at_end(p_stream, ch)) {
					return ERR_FILE_EOF;
				}
				if (ch == '\n') {
					line++;
					break;
				}
			}
			continue;
		}
		if (c <= 32) {
			if (c == '\n') {
				line++;
			}
			continue;
		}
		if (c == '=') {
			r_assign = variant_token_text_decode(key);
			Token token;
			VariantParser::get_token(p_stream, token, line, r_err_str);
			return VariantParser::parse_value(token, r_value, p_stream, line, r_err_str, p_res_parser, p_allow_objects);
		}
		if (c == '"') {
			p_stream->saved_char = c;
			Token token;
			const Error err = VariantParser::get_token(p_stream, token, line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type != VariantParser::TK_STRING) {
				r_err_str = "Error reading quoted string";
				return ERR_INVALID_DATA;
			}
			variant_parser_set_key(key, *VariantInternal::get_string(&token.value));
			continue;
		}
		key.push(C(c));
	}
}

Error VariantParser::parse_tag_assign_eof(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser, bool p_simple_tag, bool p_allow_objects) {
	r_assign = "";
	if (p_stream->is_utf8()) {
		return variant_parser_tag_assign<char>(p_stream, line, r_err_str, r_tag, r_assign, r_value, p_res_parser, p_simple_tag, p_allow_objects);
	}
	return variant_parser_tag_assign<char32_t>(p_stream, line, r_err_str, r_tag, r_assign, r_value, p_res_parser, p_simple_tag, p_allow_objects);
}
