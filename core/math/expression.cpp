#include "core/math/expression.h"

#include "core/error/error_macros.h"
#include "core/math/math_defs.h"
#include "core/object/class_db.h"
#include "core/string/char_utils.h"

#include <cmath>
#include <limits>

/* Errors and the node list. */

void Expression::_set_error(const String &p_err) {
	// The first error of a parse is the one worth reporting: later ones follow from it.
	if (error_set) {
		return;
	}
	error_str = p_err;
	error_set = true;
}

void Expression::_free_nodes() {
	while (nodes) {
		ENode *next = nodes->next;
		memdelete(nodes);
		nodes = next;
	}
	root = nullptr;
}

bool Expression::_add_child_depth(ENode *p_parent, const ENode *p_child) {
	if (p_child->depth + 1 > p_parent->depth) {
		p_parent->depth = p_child->depth + 1;
	}
	if (p_parent->depth > MAX_TREE_DEPTH) {
		_set_error("Expression is too deeply nested (more than " + itos(MAX_TREE_DEPTH) + " levels).");
		return false;
	}
	return true;
}

Expression::~Expression() {
	_free_nodes();
}

/* Tokenizer. */

// A position at or past the end reads as 0 and stays where it is, so a code point 0 in the text ends it
// just as the end does.
char32_t Expression::_read_char() {
	if (str_ofs >= expression.length()) {
		return 0;
	}
	return expression[str_ofs++];
}

Error Expression::_token_error(Token &r_token, const String &p_err) {
	_set_error(p_err);
	r_token.type = TK_ERROR;
	return ERR_PARSE_ERROR;
}

Error Expression::_read_string(char32_t p_quote, Token &r_token) {
	String str;
	// A lead surrogate from an escape waits here for the trail surrogate of the next escape.
	char32_t prev = 0;
	while (true) {
		char32_t ch = _read_char();
		if (ch == 0) {
			return _token_error(r_token, "Unterminated String");
		}
		if (ch == p_quote) {
			break;
		}
		if (ch == '\\') {
			const char32_t next = _read_char();
			if (next == 0) {
				return _token_error(r_token, "Unterminated String");
			}
			char32_t res = 0;
			switch (next) {
				case 'b':
					res = 8;
					break;
				case 't':
					res = 9;
					break;
				case 'n':
					res = 10;
					break;
				case 'f':
					res = 12;
					break;
				case 'r':
					res = 13;
					break;
				case 'U':
				case 'u': {
					const int hex_len = (next == 'U') ? 6 : 4;
					for (int j = 0; j < hex_len; j++) {
						const char32_t c = _read_char();
						if (c == 0) {
							return _token_error(r_token, "Unterminated String");
						}
						if (!is_hex_digit(c)) {
							return _token_error(r_token, "Malformed hex constant in string");
						}
						char32_t v;
						if (is_digit(c)) {
							v = c - '0';
						} else if (c >= 'a' && c <= 'f') {
							v = c - 'a' + 10;
						} else {
							v = c - 'A' + 10;
						}
						res = (res << 4) | v;
					}
				} break;
				default:
					// A backslash, either quote and any other character stand for themselves.
					res = next;
					break;
			}

			if ((res & 0xfffffc00) == 0xd800) {
				if (prev != 0) {
					return _token_error(r_token, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
				}
				prev = res;
				continue;
			}
			if ((res & 0xfffffc00) == 0xdc00) {
				if (prev == 0) {
					return _token_error(r_token, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
				}
				res = (prev << 10UL) + res - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
				prev = 0;
			}
			if (prev != 0) {
				return _token_error(r_token, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			str += res;
		} else {
			if (prev != 0) {
				return _token_error(r_token, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			str += ch;
		}
	}
	if (prev != 0) {
		return _token_error(r_token, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
	}

	r_token.type = TK_CONSTANT;
	r_token.value = str;
	return OK;
}

// Reads a number that starts with p_first (already consumed) through the states of its forms.
void Expression::_read_number(char32_t p_first, Token &r_token) {
	enum ReadingState {
		READING_INT,
		READING_HEX,
		READING_BIN,
		READING_DEC,
		READING_EXP,
		READING_DONE,
	};

	String num;
	ReadingState reading = READING_INT;
	bool is_float = false;
	bool hex_found = false;
	bool bin_found = false;
	bool exp_sign = false;
	bool exp_digit = false;
	bool is_first_char = true;
	char32_t c = p_first;
	// Whether reading c moved the position, so that the character ending the number can be given back.
	bool consumed = true;

	while (true) {
		switch (reading) {
			case READING_INT:
				if (is_digit(c)) {
					if (is_first_char && c == '0' && str_ofs < expression.length()) {
						const char32_t after = expression[str_ofs];
						if (after == 'x' || after == 'X') {
							reading = READING_HEX;
						} else if (after == 'b' || after == 'B') {
							reading = READING_BIN;
						}
					}
				} else if (c == '.') {
					reading = READING_DEC;
					is_float = true;
				} else if (c == 'e' || c == 'E') {
					reading = READING_EXP;
					is_float = true;
				} else {
					reading = READING_DONE;
				}
				break;
			case READING_HEX:
				if (hex_found && !is_hex_digit(c)) {
					reading = READING_DONE;
				} else if (c == 'x' || c == 'X') {
					hex_found = true;
				}
				break;
			case READING_BIN:
				if (bin_found && c != '0' && c != '1') {
					reading = READING_DONE;
				} else if (c == 'b' || c == 'B') {
					bin_found = true;
				}
				break;
			case READING_DEC:
				if (is_digit(c)) {
				} else if (c == 'e' || c == 'E') {
					reading = READING_EXP;
				} else {
					reading = READING_DONE;
				}
				break;
			case READING_EXP:
				if (is_digit(c)) {
					exp_digit = true;
				} else if ((c == '+' || c == '-') && !exp_sign && !exp_digit) {
					exp_sign = true;
				} else {
					reading = READING_DONE;
				}
				break;
			case READING_DONE:
				break;
		}
		if (reading == READING_DONE) {
			break;
		}
		num += c;
		const int32_t before = str_ofs;
		c = _read_char();
		consumed = str_ofs != before;
		is_first_char = false;
	}

	if (consumed) {
		str_ofs--;
	}

	r_token.type = TK_CONSTANT;
	if (is_float) {
		r_token.value = num.to_float();
	} else if (bin_found) {
		r_token.value = num.bin_to_int();
	} else if (hex_found) {
		r_token.value = num.hex_to_int();
	} else {
		r_token.value = num.to_int();
	}
}

void Expression::_read_name(char32_t p_first, Token &r_token) {
	String id = String::chr(p_first);
	while (true) {
		const int32_t before = str_ofs;
		const char32_t c = _read_char();
		if (c == 0 || !is_unicode_identifier_continue(c)) {
			str_ofs = before;
			break;
		}
		id += c;
	}

	if (id == "in") {
		r_token.type = TK_OP_IN;
	} else if (id == "null") {
		r_token.type = TK_CONSTANT;
		r_token.value = Variant();
	} else if (id == "true") {
		r_token.type = TK_CONSTANT;
		r_token.value = true;
	} else if (id == "false") {
		r_token.type = TK_CONSTANT;
		r_token.value = false;
	} else if (id == "PI") {
		r_token.type = TK_CONSTANT;
		r_token.value = Math_PI;
	} else if (id == "TAU") {
		r_token.type = TK_CONSTANT;
		r_token.value = Math_TAU;
	} else if (id == "INF") {
		r_token.type = TK_CONSTANT;
		r_token.value = std::numeric_limits<double>::infinity();
	} else if (id == "NAN") {
		r_token.type = TK_CONSTANT;
		r_token.value = std::numeric_limits<double>::quiet_NaN();
	} else if (id == "not") {
		r_token.type = TK_OP_NOT;
	} else if (id == "or") {
		r_token.type = TK_OP_OR;
	} else if (id == "and") {
		r_token.type = TK_OP_AND;
	} else if (id == "self") {
		r_token.type = TK_SELF;
	} else {
		const Variant::Type type = Variant::get_type_by_name(id);
		if (type < Variant::VARIANT_MAX) {
			r_token.type = TK_BASIC_TYPE;
			r_token.value = (int)type;
		} else if (Variant::has_utility_function(id)) {
			r_token.type = TK_BUILTIN_FUNC;
			r_token.value = id;
		} else {
			r_token.type = TK_IDENTIFIER;
			r_token.value = id;
		}
	}
}

Error Expression::_get_token(Token &r_token) {
	while (true) {
		const char32_t cchar = _read_char();

		switch (cchar) {
			case 0:
				r_token.type = TK_EOF;
				return OK;
			case '{':
				r_token.type = TK_CURLY_BRACKET_OPEN;
				return OK;
			case '}':
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.type = TK_PARENTHESIS_OPEN;
				return OK;
			case ')':
				r_token.type = TK_PARENTHESIS_CLOSE;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				return OK;
			case '$': {
				r_token.type = TK_INPUT;
				if (!is_digit(str_ofs < expression.length() ? expression[str_ofs] : 0)) {
					return _token_error(r_token, "Expected number after '$'");
				}
				// An index past the largest int can name no input; it stays there instead of overflowing.
				int64_t index = 0;
				while (str_ofs < expression.length() && is_digit(expression[str_ofs])) {
					index = MIN(index * 10 + (expression[str_ofs] - '0'), (int64_t)INT32_MAX);
					str_ofs++;
				}
				r_token.value = (int)index;
				return OK;
			}
			case '=': {
				if (_read_char() == '=') {
					r_token.type = TK_OP_EQUAL;
					return OK;
				}
				return _token_error(r_token, "Expected '='");
			}
			case '!': {
				if (str_ofs < expression.length() && expression[str_ofs] == '=') {
					str_ofs++;
					r_token.type = TK_OP_NOT_EQUAL;
				} else {
					r_token.type = TK_OP_NOT;
				}
				return OK;
			}
			case '<':
			case '>': {
				const bool less = cchar == '<';
				const char32_t next = str_ofs < expression.length() ? expression[str_ofs] : 0;
				if (next == '=') {
					str_ofs++;
					r_token.type = less ? TK_OP_LESS_EQUAL : TK_OP_GREATER_EQUAL;
				} else if (next == cchar) {
					str_ofs++;
					r_token.type = less ? TK_OP_SHIFT_LEFT : TK_OP_SHIFT_RIGHT;
				} else {
					r_token.type = less ? TK_OP_LESS : TK_OP_GREATER;
				}
				return OK;
			}
			case '&':
			case '|':
			case '*': {
				static const TokenType single[] = { TK_OP_BIT_AND, TK_OP_BIT_OR, TK_OP_MUL };
				static const TokenType doubled[] = { TK_OP_AND, TK_OP_OR, TK_OP_POW };
				const int which = cchar == '&' ? 0 : (cchar == '|' ? 1 : 2);
				if (str_ofs < expression.length() && expression[str_ofs] == cchar) {
					str_ofs++;
					r_token.type = doubled[which];
				} else {
					r_token.type = single[which];
				}
				return OK;
			}
			case '-':
				r_token.type = TK_OP_SUB;
				return OK;
			case '+':
				r_token.type = TK_OP_ADD;
				return OK;
			case '/':
				r_token.type = TK_OP_DIV;
				return OK;
			case '%':
				r_token.type = TK_OP_MOD;
				return OK;
			case '^':
				r_token.type = TK_OP_BIT_XOR;
				return OK;
			case '~':
				r_token.type = TK_OP_BIT_INVERT;
				return OK;
			case '\'':
			case '"':
				return _read_string(cchar, r_token);
			default: {
				if (cchar <= 32) {
					break;
				}
				const char32_t next = str_ofs < expression.length() ? expression[str_ofs] : 0;
				if (is_digit(cchar) || (cchar == '.' && is_digit(next))) {
					_read_number(cchar, r_token);
					return OK;
				}
				if (is_unicode_identifier_start(cchar)) {
					_read_name(cchar, r_token);
					return OK;
				}
				if (cchar == '.') {
					r_token.type = TK_PERIOD;
					return OK;
				}
				return _token_error(r_token, "Unexpected character.");
			}
		}
	}
}

/* Parser. */

// Reads a list of expressions up to p_close, each added to p_owner's list r_items. A close right after
// the opening or after a comma ends it, so empty lists and a trailing comma pass; a missing separator is
// recorded and the loop goes on (the parse then fails at its end). False when an item fails to parse.
bool Expression::_parse_list(ENode *p_owner, LocalVector<ENode *> &r_items, TokenType p_close, const char *p_expected) {
	Token tk;
	while (true) {
		int32_t cofs = str_ofs;
		_get_token(tk);
		if (tk.type == p_close) {
			return true;
		}
		str_ofs = cofs;

		ENode *item = _parse_expression();
		if (!item) {
			return false;
		}
		r_items.push_back(item);
		if (!_add_child_depth(p_owner, item)) {
			return false;
		}

		cofs = str_ofs;
		_get_token(tk);
		if (tk.type == p_close) {
			str_ofs = cofs;
		} else if (tk.type != TK_COMMA) {
			_set_error(p_expected);
		}
	}
}

bool Expression::_parse_arguments(ENode *p_owner, LocalVector<ENode *> &r_arguments) {
	return _parse_list(p_owner, r_arguments, TK_PARENTHESIS_CLOSE, "Expected ',' or ')'");
}

// Reads one operand at the read position, after any prefix operators (which go to the pending list).
Expression::ENode *Expression::_parse_operand(LocalVector<PendingEntry> &r_pending) {
	while (true) {
		Token tk;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}

		switch (tk.type) {
			case TK_CURLY_BRACKET_OPEN: {
				DictionaryNode *dn = _alloc_node<DictionaryNode>();
				while (true) {
					int32_t cofs = str_ofs;
					_get_token(tk);
					if (tk.type == TK_CURLY_BRACKET_CLOSE) {
						break;
					}
					str_ofs = cofs;

					ENode *key = _parse_expression();
					if (!key) {
						return nullptr;
					}
					_get_token(tk);
					if (tk.type != TK_COLON) {
						_set_error("Expected ':'");
						return nullptr;
					}
					ENode *value = _parse_expression();
					if (!value) {
						return nullptr;
					}
					dn->dict.push_back(key);
					dn->dict.push_back(value);
					if (!_add_child_depth(dn, key) || !_add_child_depth(dn, value)) {
						return nullptr;
					}

					cofs = str_ofs;
					_get_token(tk);
					if (tk.type == TK_CURLY_BRACKET_CLOSE) {
						str_ofs = cofs;
					} else if (tk.type != TK_COMMA) {
						_set_error("Expected ',' or '}'");
					}
				}
				return dn;
			}
			case TK_BRACKET_OPEN: {
				ArrayNode *an = _alloc_node<ArrayNode>();
				if (!_parse_list(an, an->array, TK_BRACKET_CLOSE, "Expected ',' or ']'")) {
					return nullptr;
				}
				return an;
			}
			case TK_PARENTHESIS_OPEN: {
				ENode *e = _parse_expression();
				if (!e) {
					return nullptr;
				}
				_get_token(tk);
				if (tk.type != TK_PARENTHESIS_CLOSE) {
					_set_error("Expected ')'");
					return nullptr;
				}
				return e;
			}
			case TK_IDENTIFIER: {
				const String identifier = tk.value;
				const int32_t cofs = str_ofs;
				_get_token(tk);
				if (tk.type == TK_PARENTHESIS_OPEN) {
					CallNode *func_call = _alloc_node<CallNode>();
					func_call->method = identifier;
					func_call->base = _alloc_node<SelfNode>();
					_add_child_depth(func_call, func_call->base);
					if (!_parse_arguments(func_call, func_call->arguments)) {
						return nullptr;
					}
					return func_call;
				}
				str_ofs = cofs;

				const int input_index = input_names.find(identifier);
				if (input_index != -1) {
					InputNode *input = _alloc_node<InputNode>();
					input->index = input_index;
					return input;
				}
				NamedIndexNode *index = _alloc_node<NamedIndexNode>();
				index->base = _alloc_node<SelfNode>();
				index->name = identifier;
				_add_child_depth(index, index->base);
				return index;
			}
			case TK_BUILTIN_FUNC: {
				const StringName func = tk.value;
				_get_token(tk);
				if (tk.type != TK_PARENTHESIS_OPEN) {
					_set_error("Expected '('");
					return nullptr;
				}
				BuiltinFuncNode *bifunc = _alloc_node<BuiltinFuncNode>();
				bifunc->func = func;
				if (!_parse_arguments(bifunc, bifunc->arguments)) {
					return nullptr;
				}
				if (!Variant::is_utility_function_vararg(func)) {
					const int expected = Variant::get_utility_function_argument_count(func);
					if (expected != (int)bifunc->arguments.size()) {
						_set_error("Builtin func '" + String(func) + "' expects " + itos(expected) + " arguments.");
					}
				}
				return bifunc;
			}
			case TK_BASIC_TYPE: {
				const Variant::Type bt = Variant::Type(int(tk.value));
				_get_token(tk);
				if (tk.type != TK_PARENTHESIS_OPEN) {
					_set_error("Expected '('");
					return nullptr;
				}
				ConstructorNode *constructor = _alloc_node<ConstructorNode>();
				constructor->data_type = bt;
				if (!_parse_arguments(constructor, constructor->arguments)) {
					return nullptr;
				}
				return constructor;
			}
			case TK_SELF:
				return _alloc_node<SelfNode>();
			case TK_CONSTANT: {
				ConstantNode *constant = _alloc_node<ConstantNode>();
				constant->value = tk.value;
				return constant;
			}
			case TK_INPUT: {
				InputNode *input = _alloc_node<InputNode>();
				input->index = tk.value;
				return input;
			}
			case TK_OP_SUB: {
				PendingEntry e;
				e.is_op = true;
				e.op = Variant::OP_NEGATE;
				r_pending.push_back(e);
			} break;
			case TK_OP_NOT: {
				PendingEntry e;
				e.is_op = true;
				e.op = Variant::OP_NOT;
				r_pending.push_back(e);
			} break;
			default:
				_set_error("Expected expression.");
				return nullptr;
		}
	}
}

// Applies the member accesses, calls and indexes that follow an operand.
Expression::ENode *Expression::_parse_postfix(ENode *p_operand) {
	ENode *expr = p_operand;
	while (true) {
		const int32_t cofs = str_ofs;
		Token tk;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}

		if (tk.type == TK_PERIOD) {
			_get_token(tk);
			if (tk.type != TK_IDENTIFIER && tk.type != TK_BUILTIN_FUNC) {
				_set_error("Expected identifier after '.'");
				return nullptr;
			}
			const StringName identifier = tk.value;

			const int32_t cofs2 = str_ofs;
			_get_token(tk);
			if (tk.type == TK_PARENTHESIS_OPEN) {
				CallNode *func_call = _alloc_node<CallNode>();
				func_call->method = identifier;
				func_call->base = expr;
				if (!_add_child_depth(func_call, expr) || !_parse_arguments(func_call, func_call->arguments)) {
					return nullptr;
				}
				expr = func_call;
			} else {
				str_ofs = cofs2;
				NamedIndexNode *index = _alloc_node<NamedIndexNode>();
				index->base = expr;
				index->name = identifier;
				if (!_add_child_depth(index, expr)) {
					return nullptr;
				}
				expr = index;
			}
		} else if (tk.type == TK_BRACKET_OPEN) {
			IndexNode *index = _alloc_node<IndexNode>();
			index->base = expr;
			if (!_add_child_depth(index, expr)) {
				return nullptr;
			}
			ENode *what = _parse_expression();
			if (!what) {
				return nullptr;
			}
			index->index = what;
			if (!_add_child_depth(index, what)) {
				return nullptr;
			}
			_get_token(tk);
			if (tk.type != TK_BRACKET_CLOSE) {
				_set_error("Expected ']' at end of index.");
				return nullptr;
			}
			expr = index;
		} else {
			str_ofs = cofs;
			return expr;
		}
	}
}

// The operator that a token adds after an operand, or OP_MAX when the token is no operator.
static Variant::Operator _expression_token_operator(Expression::TokenType p_type) {
	switch (p_type) {
		case Expression::TK_OP_IN:
			return Variant::OP_IN;
		case Expression::TK_OP_EQUAL:
			return Variant::OP_EQUAL;
		case Expression::TK_OP_NOT_EQUAL:
			return Variant::OP_NOT_EQUAL;
		case Expression::TK_OP_LESS:
			return Variant::OP_LESS;
		case Expression::TK_OP_LESS_EQUAL:
			return Variant::OP_LESS_EQUAL;
		case Expression::TK_OP_GREATER:
			return Variant::OP_GREATER;
		case Expression::TK_OP_GREATER_EQUAL:
			return Variant::OP_GREATER_EQUAL;
		case Expression::TK_OP_AND:
			return Variant::OP_AND;
		case Expression::TK_OP_OR:
			return Variant::OP_OR;
		case Expression::TK_OP_NOT:
			return Variant::OP_NOT;
		case Expression::TK_OP_ADD:
			return Variant::OP_ADD;
		case Expression::TK_OP_SUB:
			return Variant::OP_SUBTRACT;
		case Expression::TK_OP_MUL:
			return Variant::OP_MULTIPLY;
		case Expression::TK_OP_DIV:
			return Variant::OP_DIVIDE;
		case Expression::TK_OP_MOD:
			return Variant::OP_MODULE;
		case Expression::TK_OP_POW:
			return Variant::OP_POWER;
		case Expression::TK_OP_SHIFT_LEFT:
			return Variant::OP_SHIFT_LEFT;
		case Expression::TK_OP_SHIFT_RIGHT:
			return Variant::OP_SHIFT_RIGHT;
		case Expression::TK_OP_BIT_AND:
			return Variant::OP_BIT_AND;
		case Expression::TK_OP_BIT_OR:
			return Variant::OP_BIT_OR;
		case Expression::TK_OP_BIT_XOR:
			return Variant::OP_BIT_XOR;
		case Expression::TK_OP_BIT_INVERT:
			return Variant::OP_BIT_NEGATE;
		default:
			return Variant::OP_MAX;
	}
}

// The fold's priority of an operator (lower applies first) and whether it takes one operand; -1 for an
// operator the parser never produces.
static int _expression_operator_priority(Variant::Operator p_op, bool &r_unary) {
	r_unary = false;
	switch (p_op) {
		case Variant::OP_POWER:
			return 0;
		case Variant::OP_BIT_NEGATE:
			r_unary = true;
			return 1;
		case Variant::OP_NEGATE:
			r_unary = true;
			return 2;
		case Variant::OP_MULTIPLY:
		case Variant::OP_DIVIDE:
		case Variant::OP_MODULE:
			return 3;
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
			return 4;
		case Variant::OP_SHIFT_LEFT:
		case Variant::OP_SHIFT_RIGHT:
			return 5;
		case Variant::OP_BIT_AND:
			return 6;
		case Variant::OP_BIT_XOR:
			return 7;
		case Variant::OP_BIT_OR:
			return 8;
		case Variant::OP_LESS:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER:
		case Variant::OP_GREATER_EQUAL:
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
			return 9;
		case Variant::OP_IN:
			return 11;
		case Variant::OP_NOT:
			r_unary = true;
			return 12;
		case Variant::OP_AND:
			return 13;
		case Variant::OP_OR:
			return 14;
		default:
			return -1;
	}
}

// Folds the pending list into one tree: the lowest priority first, the leftmost among equals, so every
// two-operand operator (power included) groups from the left.
Expression::ENode *Expression::_fold(LocalVector<PendingEntry> &r_pending) {
	while (r_pending.size() > 1) {
		int next_op = -1;
		int min_priority = 0xFFFFF;
		bool is_unary = false;

		for (uint32_t i = 0; i < r_pending.size(); i++) {
			if (!r_pending[i].is_op) {
				continue;
			}
			bool unary = false;
			const int priority = _expression_operator_priority(r_pending[i].op, unary);
			if (priority < 0) {
				_set_error("Parser bug, invalid operator in expression: " + itos(r_pending[i].op));
				return nullptr;
			}
			if (priority < min_priority) {
				min_priority = priority;
				next_op = (int)i;
				is_unary = unary;
			}
		}

		if (next_op == -1) {
			_set_error("Yet another parser bug....");
			ERR_FAIL_V(nullptr);
		}

		if (is_unary) {
			uint32_t expr_pos = (uint32_t)next_op;
			while (r_pending[expr_pos].is_op) {
				expr_pos++;
				if (expr_pos == r_pending.size()) {
					_set_error("Unexpected end of expression...");
					return nullptr;
				}
			}

			// Stacked prefix operators apply from the innermost out.
			for (int i = (int)expr_pos - 1; i >= next_op; i--) {
				OperatorNode *op = _alloc_node<OperatorNode>();
				op->op = r_pending[i].op;
				op->nodes[0] = r_pending[i + 1].node;
				op->nodes[1] = nullptr;
				if (!_add_child_depth(op, op->nodes[0])) {
					return nullptr;
				}
				r_pending[i].is_op = false;
				r_pending[i].node = op;
				r_pending.remove_at(i + 1);
			}
		} else {
			if (next_op < 1 || next_op >= (int)r_pending.size() - 1) {
				_set_error("Parser bug...");
				ERR_FAIL_V(nullptr);
			}
			if (r_pending[next_op - 1].is_op) {
				_set_error("Parser bug...");
				ERR_FAIL_V(nullptr);
			}
			if (r_pending[next_op + 1].is_op) {
				_set_error("Unexpected two consecutive operators.");
				return nullptr;
			}

			OperatorNode *op = _alloc_node<OperatorNode>();
			op->op = r_pending[next_op].op;
			op->nodes[0] = r_pending[next_op - 1].node;
			op->nodes[1] = r_pending[next_op + 1].node;
			if (!_add_child_depth(op, op->nodes[0]) || !_add_child_depth(op, op->nodes[1])) {
				return nullptr;
			}
			r_pending[next_op - 1].node = op;
			r_pending.remove_at(next_op);
			r_pending.remove_at(next_op);
		}
	}
	return r_pending[0].node;
}

Expression::ENode *Expression::_parse_expression() {
	if (parse_nesting >= MAX_NESTING) {
		_set_error("Expression is too deeply nested (more than " + itos(MAX_NESTING) + " levels of brackets).");
		return nullptr;
	}
	struct NestingScope {
		int &nesting;
		explicit NestingScope(int &p_nesting) :
		        nesting(p_nesting) { nesting++; }
		~NestingScope() { nesting--; }
	} scope(parse_nesting);

	LocalVector<PendingEntry> pending;
	while (true) {
		ENode *operand = _parse_operand(pending);
		if (!operand) {
			return nullptr;
		}
		operand = _parse_postfix(operand);
		if (!operand) {
			return nullptr;
		}

		PendingEntry e;
		e.node = operand;
		pending.push_back(e);

		const int32_t cofs = str_ofs;
		Token tk;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}
		const Variant::Operator op = _expression_token_operator(tk.type);
		if (op == Variant::OP_MAX) {
			str_ofs = cofs;
			break;
		}
		PendingEntry o;
		o.is_op = true;
		o.op = op;
		pending.push_back(o);
	}
	return _fold(pending);
}

Error Expression::parse(const String &p_expression, const Vector<String> &p_input_names) {
	_free_nodes();
	error_str = String();
	error_set = false;
	str_ofs = 0;
	parse_nesting = 0;
	input_names = p_input_names;
	expression = p_expression;

	root = _parse_expression();
	if (error_set) {
		_free_nodes();
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

/* Evaluator. */

// Evaluates the arguments in order into r_values, with r_pointers pointing at them for the call forms.
bool Expression::_execute_arguments(const Array &p_inputs, Object *p_instance, const LocalVector<ENode *> &p_arguments, LocalVector<Variant> &r_values, LocalVector<const Variant *> &r_pointers, bool p_const_calls_only, String &r_error_str) {
	r_values.resize(p_arguments.size());
	for (uint32_t i = 0; i < p_arguments.size(); i++) {
		if (_execute(p_inputs, p_instance, p_arguments[i], r_values[i], p_const_calls_only, r_error_str)) {
			return true;
		}
	}
	r_pointers.resize(r_values.size());
	for (uint32_t i = 0; i < r_values.size(); i++) {
		r_pointers[i] = &r_values[i];
	}
	return false;
}

// Whether a call would run code of an object's choosing: a callable or signal as its base or argument.
// Their "call", "emit" and the like, and the arrays' "map", "filter" or "sort_custom", are const on the
// value they are made on but call any method of any object, so const calls only refuses them.
static bool _expression_call_runs_other_code(const Variant &p_base, const LocalVector<const Variant *> &p_args) {
	auto runs_code = [](const Variant &p_value) {
		return p_value.get_type() == Variant::CALLABLE || p_value.get_type() == Variant::SIGNAL;
	};
	if (runs_code(p_base)) {
		return true;
	}
	for (const Variant *arg : p_args) {
		if (runs_code(*arg)) {
			return true;
		}
	}
	return false;
}

// Writes the node's value to r_ret and returns false, or writes why it failed to r_error_str and returns
// true. Children are evaluated depth first, left to right, and the first failure ends the walk.
bool Expression::_execute(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str) {
	switch (p_node->type) {
		case ENode::TYPE_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			if (in->index < 0 || in->index >= p_inputs.size()) {
				r_error_str = vformat(RTR("Invalid input %d (not passed) in expression"), in->index);
				return true;
			}
			r_ret = p_inputs[in->index];
		} break;
		case ENode::TYPE_CONSTANT: {
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
		} break;
		case ENode::TYPE_SELF: {
			if (!p_instance) {
				r_error_str = RTR("self can't be used because instance is null (not passed)");
				return true;
			}
			r_ret = p_instance;
		} break;
		case ENode::TYPE_OPERATOR: {
			const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
			Variant a;
			if (_execute(p_inputs, p_instance, op->nodes[0], a, p_const_calls_only, r_error_str)) {
				return true;
			}
			// "and" and "or" evaluate their right side too.
			Variant b;
			if (op->nodes[1] && _execute(p_inputs, p_instance, op->nodes[1], b, p_const_calls_only, r_error_str)) {
				return true;
			}
			bool valid = true;
			Variant::evaluate(op->op, a, b, r_ret, valid);
			if (!valid) {
				r_error_str = vformat(RTR("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_INDEX: {
			const IndexNode *index = static_cast<const IndexNode *>(p_node);
			Variant base;
			if (_execute(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str)) {
				return true;
			}
			Variant idx;
			if (_execute(p_inputs, p_instance, index->index, idx, p_const_calls_only, r_error_str)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get(idx, &valid);
			if (!valid) {
				r_error_str = vformat(RTR("Invalid index of type %s for base type %s"), Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_NAMED_INDEX: {
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
			Variant base;
			if (_execute(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get_named(index->name, valid);
			if (!valid) {
				r_error_str = vformat(RTR("Invalid named index '%s' for base type %s"), String(index->name), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_ARRAY: {
			const ArrayNode *array = static_cast<const ArrayNode *>(p_node);
			Array arr;
			arr.resize(array->array.size());
			for (uint32_t i = 0; i < array->array.size(); i++) {
				Variant value;
				if (_execute(p_inputs, p_instance, array->array[i], value, p_const_calls_only, r_error_str)) {
					return true;
				}
				arr[(int)i] = value;
			}
			r_ret = arr;
		} break;
		case ENode::TYPE_DICTIONARY: {
			const DictionaryNode *dictionary = static_cast<const DictionaryNode *>(p_node);
			Dictionary d;
			for (uint32_t i = 0; i < dictionary->dict.size(); i += 2) {
				Variant key;
				if (_execute(p_inputs, p_instance, dictionary->dict[i + 0], key, p_const_calls_only, r_error_str)) {
					return true;
				}
				Variant value;
				if (_execute(p_inputs, p_instance, dictionary->dict[i + 1], value, p_const_calls_only, r_error_str)) {
					return true;
				}
				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::TYPE_CONSTRUCTOR: {
			const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
			LocalVector<Variant> arr;
			LocalVector<const Variant *> argp;
			if (_execute_arguments(p_inputs, p_instance, constructor->arguments, arr, argp, p_const_calls_only, r_error_str)) {
				return true;
			}
			Callable::CallError ce;
			Variant::construct(constructor->data_type, r_ret, argp.ptr(), (int)argp.size(), ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat(RTR("Invalid arguments to construct '%s'"), Variant::get_type_name(constructor->data_type));
				return true;
			}
		} break;
		case ENode::TYPE_BUILTIN_FUNC: {
			const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
			LocalVector<Variant> arr;
			LocalVector<const Variant *> argp;
			if (_execute_arguments(p_inputs, p_instance, bifunc->arguments, arr, argp, p_const_calls_only, r_error_str)) {
				return true;
			}
			r_ret = Variant();
			Callable::CallError ce;
			Variant::call_utility_function(bifunc->func, &r_ret, argp.ptr(), (int)argp.size(), ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = "Builtin call failed: " + Variant::get_call_error_text(bifunc->func, argp.ptr(), (int)argp.size(), ce);
				return true;
			}
		} break;
		case ENode::TYPE_CALL: {
			const CallNode *call = static_cast<const CallNode *>(p_node);
			Variant base;
			if (_execute(p_inputs, p_instance, call->base, base, p_const_calls_only, r_error_str)) {
				return true;
			}
			LocalVector<Variant> arr;
			LocalVector<const Variant *> argp;
			if (_execute_arguments(p_inputs, p_instance, call->arguments, arr, argp, p_const_calls_only, r_error_str)) {
				return true;
			}
			if (p_const_calls_only && _expression_call_runs_other_code(base, argp)) {
				r_error_str = vformat(RTR("On call to '%s':"), String(call->method));
				return true;
			}
			Callable::CallError ce;
			if (p_const_calls_only) {
				base.call_const(call->method, argp.ptr(), (int)argp.size(), r_ret, ce);
			} else {
				base.callp(call->method, argp.ptr(), (int)argp.size(), r_ret, ce);
			}
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat(RTR("On call to '%s':"), String(call->method));
				return true;
			}
		} break;
	}
	return false;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_str));
	// Nothing parsed yet leaves no tree to walk; the failed flag keeps its value as after a failed parse.
	ERR_FAIL_NULL_V_MSG(root, Variant(), "No expression was parsed: call parse() first.");

	execution_error = false;
	Variant output;
	String error_txt;
	const bool err = _execute(p_inputs, p_base, root, output, p_const_calls_only, error_txt);
	if (err) {
		execution_error = true;
		error_str = error_txt;
		if (p_show_error) {
			ERR_FAIL_V_MSG(Variant(), error_str);
		}
	}
	return output;
}

/* Script interface. */

void Expression::_bind_methods() {
	ClassDB::bind_method(D_METHOD("parse", "expression", "input_names"), &Expression::parse, DEFVAL(Vector<String>()));
	ClassDB::bind_method(D_METHOD("execute", "inputs", "base_instance", "show_error", "const_calls_only"), &Expression::execute, DEFVAL(Array()), DEFVAL(Variant()), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("has_execute_failed"), &Expression::has_execute_failed);
	ClassDB::bind_method(D_METHOD("get_error_text"), &Expression::get_error_text);
}
