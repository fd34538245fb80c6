#include "modules/ovscript/ovscript_tokenizer.h"

#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ovscript_tokenizer {

using Token = OVScriptTokenizer::Token;

std::string utf8_of(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// A compact text per token: names as "id:x", literals as "lit:<text>", errors as "err:<message>"
// and every other token by its display name.
std::string describe(const Token &p_token) {
	switch (p_token.type) {
		case Token::IDENTIFIER:
			return "id:" + utf8_of(p_token.literal);
		case Token::ANNOTATION:
			return "@:" + utf8_of(p_token.literal);
		case Token::LITERAL:
			return "lit:" + utf8_of(p_token.literal);
		case Token::ERROR:
			return "err:" + utf8_of(p_token.literal);
		default:
			return utf8_of(p_token.get_name());
	}
}

std::vector<Token> scan_all(const String &p_source, bool p_multiline = false) {
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_source);
	tokenizer.set_multiline_mode(p_multiline);
	std::vector<Token> tokens;
	// A bound keeps a tokenizer that never reaches the end from hanging the test.
	for (int i = 0; i < 10000; i++) {
		tokens.push_back(tokenizer.scan());
		if (tokens.back().type == Token::TK_EOF) {
			break;
		}
	}
	return tokens;
}

std::string stream_of(const String &p_source, bool p_multiline = false) {
	std::string text;
	for (const Token &token : scan_all(p_source, p_multiline)) {
		if (!text.empty()) {
			text += " | ";
		}
		text += describe(token);
	}
	return text;
}

/*************************************************************************/
/* Token queries                                                         */
/*************************************************************************/

TEST(OVScriptTokenizer, TokenTypesHaveTheirDisplayNamesAndClasses) {
	EXPECT_EQ(utf8_of(Token(Token::CONST_NAN).get_name()), "NaN");
	EXPECT_EQ(utf8_of(Token(Token::TK_EOF).get_name()), "End of file");
	EXPECT_EQ(utf8_of(Token(Token::VCS_CONFLICT_MARKER).get_name()), "VCS conflict marker");
	EXPECT_EQ(utf8_of(Token(Token::BACKTICK).get_name()), "`");
	EXPECT_EQ(utf8_of(Token(Token::STAR_STAR_EQUAL).get_name()), "**=");
	EXPECT_EQ(utf8_of(Token(Token::YIELD).get_name()), "yield");

	Token identifier(Token::IDENTIFIER);
	identifier.source = "foo";
	EXPECT_EQ(utf8_of(identifier.get_debug_name()), "identifier \"foo\"");
	EXPECT_EQ(utf8_of(Token(Token::COLON).get_debug_name()), "\":\"");

	{
		ReportCapture capture;
		EXPECT_EQ(utf8_of(Token((Token::Type)99).get_name()), "<error>");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Using token type out of the enum.");
	}

	struct Case {
		Token::Type type;
		bool identifier;
		bool node_name;
		bool precedes_bin_op;
	};
	const Case cases[] = {
		{ Token::IDENTIFIER, true, true, true },
		{ Token::WHEN, true, true, false },
		{ Token::MATCH, true, true, false },
		{ Token::CONST_PI, true, true, true },
		{ Token::SELF, false, true, true },
		{ Token::SUPER, false, true, false },
		{ Token::VOID, false, true, false },
		{ Token::CLASS_NAME, false, true, false },
		{ Token::UNDERSCORE, false, true, false },
		{ Token::NOT, false, true, false },
		{ Token::LITERAL, false, false, true },
		{ Token::PERIOD, false, false, false },
		{ Token::PARENTHESIS_OPEN, false, false, false },
		{ Token::PARENTHESIS_CLOSE, false, false, true },
		{ Token::COMMA, false, false, false },
	};
	for (const Case &c : cases) {
		const Token token(c.type);
		SCOPED_TRACE(utf8_of(token.get_name()));
		EXPECT_EQ(token.is_identifier(), c.identifier);
		EXPECT_EQ(token.is_node_name(), c.node_name);
		EXPECT_EQ(token.can_precede_bin_op(), c.precedes_bin_op);
	}
}

/*************************************************************************/
/* Layout                                                                */
/*************************************************************************/

TEST(OVScriptTokenizer, LinesAndIndentationMakeNewlineIndentAndDedent) {
	struct Case {
		const char *source;
		const char *stream;
	};
	const Case cases[] = {
		// Blank and comment-only lines make no token and change no level.
		{ "a\n\n\n    # c\nb", "id:a | Newline | id:b | Newline | End of file" },
		// A tab is four columns wide.
		{ "if a:\n\tb\nc", "if | id:a | : | Newline | Indent | id:b | Newline | Dedent | id:c | Newline | End of file" },
		// The end of the text closes the last line and every open level.
		{ "if a:\n  if b:\n    c", "if | id:a | : | Newline | Indent | if | id:b | : | Newline | Indent | id:c | Newline | Dedent | Dedent | End of file" },
		// A backslash continues the line: no NEWLINE, no INDENT.
		{ "a = \\\n      1\n", "id:a | = | lit:1 | Newline | End of file" },
		{ "a = \\\r\n      1\n", "id:a | = | lit:1 | Newline | End of file" },
		{ "a \\ b", "id:a | err:Expected new line after \"\\\". | id:b | Newline | End of file" },
		// A carriage return and line feed pair is one line feed.
		{ "a\r\nb\r\n", "id:a | Newline | id:b | Newline | End of file" },
		{ "a \rb", "id:a | err:Stray carriage return character in source code. | id:b | Newline | End of file" },
		// A "##" comment is an ordinary comment.
		{ "a ## doc\nb", "id:a | Newline | id:b | Newline | End of file" },
		{ "", "End of file" },
		// The end of the text may make one NEWLINE of its own, which the parser passes over.
		{ "# only a comment\n\n", "Newline | End of file" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		EXPECT_EQ(stream_of(c.source), c.stream);
	}

	// Inside brackets line breaks are plain white space.
	EXPECT_EQ(stream_of("foo(\n  1,\n 2)", true), "id:foo | ( | lit:1 | , | lit:2 | ) | End of file");
}

TEST(OVScriptTokenizer, IndentationFaultsComeInTheirPlace) {
	// Two, then four, then three spaces: the three-space line returns to no open level. Its NEWLINE
	// comes first, then the error, then the one DEDENT; three becomes a level of its own, without an
	// INDENT, so closing it makes one DEDENT more than there were INDENTs.
	EXPECT_EQ(stream_of("a\n  b\n    c\n   d\ne"),
			"id:a | Newline | Indent | id:b | Newline | Indent | id:c | Newline"
			" | err:Unindent doesn't match the previous indentation level. | Dedent | id:d | Newline | Dedent | Dedent | id:e | Newline | End of file");

	// The first indented line of the file fixes the indentation character.
	EXPECT_EQ(stream_of("a\n\tb\nc\n    d"),
			"id:a | Newline | Indent | id:b | Newline | Dedent | id:c | Newline"
			" | err:Used space character for indentation instead of tab as used before in the file. | Indent | id:d | Newline | Dedent | End of file");

	EXPECT_EQ(stream_of("a\n \tb"),
			"id:a | Newline | err:Mixed use of tabs and spaces for indentation. | Indent | id:b | Newline | Dedent | End of file");

	// Inside brackets indentation is neither compared nor recorded, and mixing is not reported.
	EXPECT_EQ(stream_of("f(\n \ta,\n\t\t  b)", true), "id:f | ( | id:a | , | id:b | ) | End of file");

	// A line that starts with a stray carriage return is indented by what follows it, and has no
	// indentation character when nothing does: the script is at fault, the engine reports nothing.
	ReportCapture capture;
	EXPECT_EQ(stream_of("a\n\tb\n\rc\n\td"),
			"id:a | Newline | Indent | id:b | Newline | err:Stray carriage return character in source code. | Dedent | id:c | Newline | Indent | id:d | Newline | Dedent | End of file");
	EXPECT_EQ(stream_of("a\n\tb\n\r\tc"),
			"id:a | Newline | Indent | id:b | Newline | err:Stray carriage return character in source code. | id:c | Newline | Dedent | End of file");
	EXPECT_EQ(stream_of("a\n\tb\n\r    c"),
			"id:a | Newline | Indent | id:b | Newline | err:Used space character for indentation instead of tab as used before in the file."
			" | err:Stray carriage return character in source code. | id:c | Newline | Dedent | End of file");
	EXPECT_EQ(capture.count(), 0u);
}

TEST(OVScriptTokenizer, UnindentErrorCoversTheIndentation) {
	const std::vector<Token> tokens = scan_all("a\n    b\n  c");
	const Token *error = nullptr;
	for (const Token &token : tokens) {
		if (token.type == Token::ERROR) {
			error = &token;
		}
	}
	ASSERT_NE(error, nullptr);
	EXPECT_EQ(error->start_line, 3);
	EXPECT_EQ(error->start_column, 1);
	EXPECT_EQ(error->leftmost_column, 1);
	EXPECT_EQ(error->end_column, 4);
	EXPECT_EQ(error->rightmost_column, 4);
}

TEST(OVScriptTokenizer, ExpressionIndentedBlocksRestoreTheLevels) {
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a\n  b\n");
	EXPECT_EQ(tokenizer.scan().type, Token::IDENTIFIER);
	tokenizer.push_expression_indented_block();
	EXPECT_EQ(tokenizer.scan().type, Token::NEWLINE);
	EXPECT_EQ(tokenizer.scan().type, Token::INDENT);
	EXPECT_EQ(tokenizer.scan().type, Token::IDENTIFIER);
	// Dropping the level the block opened: the end of the text closes nothing more.
	tokenizer.pop_expression_indented_block();
	EXPECT_EQ(tokenizer.scan().type, Token::NEWLINE);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_EOF);

	ReportCapture capture;
	tokenizer.pop_expression_indented_block();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.reports[0].error.find("indent_stack_stack.is_empty()"), std::string::npos);
}

/*************************************************************************/
/* Operators, punctuation and character faults                           */
/*************************************************************************/

TEST(OVScriptTokenizer, OperatorsPunctuationAndConflictMarkers) {
	struct Case {
		const char *source;
		const char *stream;
	};
	const Case cases[] = {
		{ "a ** = b", "id:a | ** | = | id:b" },
		{ "a **= b", "id:a | **= | id:b" },
		{ "<<= >>= << >> <= >= != == -> .. .", "<<= | >>= | << | >> | <= | >= | != | == | -> | .. | ." },
		{ "&& || & | ^ ~ ! && &= |= ^= %= /= %", "&& | || | & | | | ^ | ~ | ! | && | &= | |= | ^= | %= | /= | %" },
		{ "$ ` ? ; :", "$ | ` | ? | ; | :" },
		// A sign after something that cannot end an operand belongs to the number.
		{ "x -1", "id:x | - | lit:1" },
		{ "(-1", "( | lit:-1" },
		{ ", +2", ", | lit:2" },
		{ "-2 ** 2", "lit:-2 | ** | lit:2" },
		{ "a[1]-1", "id:a | [ | lit:1 | ] | - | lit:1" },
		// Seven or more of "<", "=" or ">" are a conflict marker; the rest of its line is tokens.
		{ "=======", "VCS conflict marker" },
		{ "======", "== | == | ==" },
		{ "<<<<<<< HEAD", "VCS conflict marker | id:HEAD" },
		{ ">>>>>>>>", "VCS conflict marker" },
		// Brackets must pair.
		{ ")", "err:Closing \")\" doesn't have an opening counterpart." },
		{ "(]", "( | err:Closing \"]\" doesn't match the opening \"(\"." },
		{ "(]) ", "( | err:Closing \"]\" doesn't match the opening \"(\". | err:Closing \")\" doesn't have an opening counterpart." },
		// Unusual blanks get their own message.
		{ "a\xC2\xA0" "b", "id:a | err:Invalid white space character U+00A0. | id:b" },
		{ "a\xE2\x80\x83" "b", "id:a | err:Invalid white space character U+2003. | id:b" },
		{ "\xE2\x82\xAC", "err:Invalid character \"\xE2\x82\xAC\" (U+20AC)." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		std::string stream = stream_of(String::utf8(c.source), true);
		const std::string end = " | End of file";
		ASSERT_GE(stream.size(), end.size());
		ASSERT_EQ(stream.substr(stream.size() - end.size()), end);
		EXPECT_EQ(stream.substr(0, stream.size() - end.size()), c.stream);
	}
}

/*************************************************************************/
/* Names and keywords                                                    */
/*************************************************************************/

TEST(OVScriptTokenizer, NamesKeywordsAndWordLiterals) {
	struct Case {
		const char *source;
		Token::Type type;
		Variant::Type literal_type;
		const char *literal;
	};
	const Case cases[] = {
		{ "match", Token::MATCH, Variant::STRING, "match" },
		{ "when", Token::WHEN, Variant::STRING, "when" },
		{ "PI", Token::CONST_PI, Variant::STRING, "PI" },
		{ "NAN", Token::CONST_NAN, Variant::STRING, "NAN" },
		{ "breakpoint", Token::BREAKPOINT, Variant::STRING, "breakpoint" },
		{ "class_name", Token::CLASS_NAME, Variant::STRING, "class_name" },
		{ "_", Token::UNDERSCORE, Variant::STRING, "_" },
		{ "Match", Token::IDENTIFIER, Variant::STRING_NAME, "Match" },
		{ "pi", Token::IDENTIFIER, Variant::STRING_NAME, "pi" },
		{ "_x", Token::IDENTIFIER, Variant::STRING_NAME, "_x" },
		{ "__", Token::IDENTIFIER, Variant::STRING_NAME, "__" },
		// Eleven characters: longer than every keyword.
		{ "class_names", Token::IDENTIFIER, Variant::STRING_NAME, "class_names" },
		// A keyword with a non-ASCII letter is a name.
		{ "v\xC3\xA1r", Token::IDENTIFIER, Variant::STRING_NAME, "v\xC3\xA1r" },
		// Names follow the Unicode identifier classes.
		{ "\xCE\xB1\xCE\xB2\xCF\x8E", Token::IDENTIFIER, Variant::STRING_NAME, "\xCE\xB1\xCE\xB2\xCF\x8E" },
		{ "x\xE2\x82\x81", Token::IDENTIFIER, Variant::STRING_NAME, "x" },
		{ "true", Token::LITERAL, Variant::BOOL, "true" },
		{ "false", Token::LITERAL, Variant::BOOL, "false" },
		{ "null", Token::LITERAL, Variant::NIL, "" },
		{ "@export", Token::ANNOTATION, Variant::STRING_NAME, "@export" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		const std::vector<Token> tokens = scan_all(String::utf8(c.source));
		ASSERT_FALSE(tokens.empty());
		EXPECT_EQ(tokens[0].type, c.type);
		EXPECT_EQ(tokens[0].literal.get_type(), c.literal_type);
		if (c.literal_type != Variant::NIL) {
			EXPECT_EQ(utf8_of(tokens[0].literal), c.literal);
		}
	}

	// "@" without a name: the annotation token first, then its error.
	EXPECT_EQ(stream_of("@ export"), "@:@ | err:Expected annotation identifier after \"@\". | id:export | Newline | End of file");
}

/*************************************************************************/
/* Numbers                                                               */
/*************************************************************************/

TEST(OVScriptTokenizer, NumbersReadTheirValues) {
	struct IntCase {
		const char *source;
		int64_t value;
	};
	const IntCase ints[] = {
		{ "0x1F", 31 },
		{ "0XfF", 255 },
		{ "0b101", 5 },
		{ "1_000_000", 1000000 },
		{ "0x_", 0 }, // Reported below; the literal still comes.
		{ "= -0x10", -16 },
		{ "= +0x10", 16 },
		{ "9223372036854775807", INT64_MAX },
		{ "= -9223372036854775808", INT64_MIN },
		{ "= -0x8000000000000000", INT64_MIN },
	};
	for (const IntCase &c : ints) {
		SCOPED_TRACE(c.source);
		for (const Token &token : scan_all(c.source)) {
			if (token.type == Token::LITERAL) {
				ASSERT_EQ(token.literal.get_type(), Variant::INT);
				EXPECT_EQ((int64_t)token.literal, c.value);
				break;
			}
		}
	}

	struct FloatCase {
		const char *source;
		double value;
	};
	const FloatCase floats[] = {
		{ "1e3", 1000.0 },
		{ "2.", 2.0 },
		{ ".5", 0.5 },
		{ "1.5e-3", 0.0015 },
		{ "1_0.2_5", 10.25 },
		{ "= -2.5", -2.5 },
	};
	for (const FloatCase &c : floats) {
		SCOPED_TRACE(c.source);
		for (const Token &token : scan_all(c.source)) {
			if (token.type == Token::LITERAL) {
				ASSERT_EQ(token.literal.get_type(), Variant::FLOAT);
				EXPECT_DOUBLE_EQ((double)token.literal, c.value);
				break;
			}
		}
	}
}

TEST(OVScriptTokenizer, NumberFaultsAndTheirOrder) {
	struct Case {
		const char *source;
		const char *stream;
	};
	const Case cases[] = {
		{ "1..5", "lit:1 | .. | lit:5" },
		{ "12abc", "lit:12 | err:Invalid numeric notation. | id:abc" },
		{ "0x", "err:Expected hexadecimal digit after \"0x\"." },
		{ "0b2", "err:Expected binary digit after \"0b\". | lit:2" },
		{ "1__0", "lit:10 | err:Multiple underscores cannot be adjacent in a numeric literal." },
		// Errors pushed while one token is read come after it, the most recent first.
		{ "1__0__0", "lit:100 | err:Multiple underscores cannot be adjacent in a numeric literal. | err:Multiple underscores cannot be adjacent in a numeric literal." },
		{ "0x_1__0", "lit:16 | err:Multiple underscores cannot be adjacent in a numeric literal. | err:Unexpected underscore after \"0x\"." },
		{ "1.2.3", "lit:1.2 | err:Cannot use a decimal point twice in a number. | lit:0.3" },
		{ "0x1.5", "lit:1 | err:Cannot use a decimal point in a hexadecimal number. | lit:0.5" },
		{ "0b1.1", "lit:1 | err:Cannot use a decimal point in a binary number. | lit:0.1" },
		{ "0x_1", "lit:1 | err:Unexpected underscore after \"0x\"." },
		{ "1._5", "lit:1.5 | err:Unexpected underscore after decimal point." },
		{ "1e", "lit:1.0 | err:Expected exponent value after \"e\"." },
		// A literal that does not fit is an error; the nearest value still comes as the literal.
		{ "9223372036854775808", "lit:9223372036854775807 | err:Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large." },
		{ "= -9223372036854775809", "= | lit:-9223372036854775808 | err:Cannot represent -9223372036854775809 as a 64-bit signed integer, since the value is too small." },
		{ "0x1_0000_0000_0000_0000", "lit:9223372036854775807 | err:Cannot represent 0x10000000000000000 as a 64-bit signed integer, since the value is too large." },
		{ "0b1" "0000000000000000000000000000000000000000000000000000000000000000", "lit:9223372036854775807 | err:Cannot represent 0b10000000000000000000000000000000000000000000000000000000000000000 as a 64-bit signed integer, since the value is too large." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		std::string stream = stream_of(c.source);
		const std::string end = " | Newline | End of file";
		ASSERT_GE(stream.size(), end.size());
		EXPECT_EQ(stream.substr(0, stream.size() - end.size()), c.stream);
	}
}

/*************************************************************************/
/* Strings                                                               */
/*************************************************************************/

TEST(OVScriptTokenizer, StringsReadEveryForm) {
	struct Case {
		const char *source;
		Variant::Type type;
		const char *value;
	};
	const Case cases[] = {
		{ "\"a\\tb\\n\"", Variant::STRING, "a\tb\n" },
		{ "'it''s'", Variant::STRING, "it" },
		{ "\"\\u00e9\"", Variant::STRING, "\xC3\xA9" },
		{ "\"\\U01F600\"", Variant::STRING, "\xF0\x9F\x98\x80" },
		{ "\"\\ud83d\\ude00\"", Variant::STRING, "\xF0\x9F\x98\x80" },
		{ "\"\\a\\b\\f\\v\\r\\\\\\'\\\"\"", Variant::STRING, "\a\b\f\v\r\\'\"" },
		{ "r\"a\\nb\"", Variant::STRING, "a\\nb" },
		{ "r\"a\\\"b\"", Variant::STRING, "a\\\"b" },
		{ "r'\\\\'", Variant::STRING, "\\\\" },
		{ "\"\"\"one \"two\" 'three'\n\"\"\"", Variant::STRING, "one \"two\" 'three'\n" },
		{ "\"first\nsecond\"", Variant::STRING, "first\nsecond" },
		{ "\"joined \\\nline\"", Variant::STRING, "joined line" },
		{ "&\"name\"", Variant::STRING_NAME, "name" },
		{ "^\"Path/To:prop\"", Variant::NODE_PATH, "Path/To:prop" },
		{ "\"\"", Variant::STRING, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		const std::vector<Token> tokens = scan_all(c.source);
		ASSERT_FALSE(tokens.empty());
		ASSERT_EQ(tokens[0].type, Token::LITERAL) << describe(tokens[0]);
		EXPECT_EQ(tokens[0].literal.get_type(), c.type);
		EXPECT_EQ(utf8_of(tokens[0].literal), c.value);
	}

	// The token's text keeps its prefix and quotes; a string's line breaks move the position only.
	const std::vector<Token> tokens = scan_all("&'x\ny' z");
	EXPECT_EQ(utf8_of(tokens[0].source), "&'x\ny'");
	EXPECT_EQ(tokens[0].start_line, 1);
	EXPECT_EQ(tokens[0].end_line, 2);
	EXPECT_EQ(tokens[1].start_line, 2);
}

TEST(OVScriptTokenizer, StringFaults) {
	struct Case {
		const char *source;
		const char *stream;
	};
	const Case cases[] = {
		{ "\"abc", "err:Unterminated string. | Newline | End of file" },
		{ "\"a\\", "err:Unterminated string. | Newline | End of file" },
		{ "\"\\q\"", "lit: | err:Invalid escape in string. | Newline | End of file" },
		{ "\"\\u00g1\"", "lit:g1 | err:Invalid hexadecimal digit in unicode escape sequence. | Newline | End of file" },
		{ "\"\\ud83d\"", "lit: | err:Invalid UTF-16 sequence in string, unpaired lead surrogate | Newline | End of file" },
		{ "\"\\ud83dx\"", "lit:x | err:Invalid UTF-16 sequence in string, unpaired lead surrogate | Newline | End of file" },
		{ "\"\\ud83d\\u0041\"", "lit:A | err:Invalid UTF-16 sequence in string, unpaired lead surrogate. | Newline | End of file" },
		{ "\"\\ud83d\\ud83d\"", "lit: | err:Invalid UTF-16 sequence in string, unpaired lead surrogate. | Newline | End of file" },
		{ "\"\\ude00\"", "lit: | err:Invalid UTF-16 sequence in string, unpaired trail surrogate. | Newline | End of file" },
		// Text direction controls are kept but flagged.
		{ "\"a\xE2\x80\xAE" "b\"", "lit:a\xE2\x80\xAE" "b | err:Invisible text direction control character present in the string, escape it (\"\\u202e\") to avoid confusion. | Newline | End of file" },
		{ "r\"\xE2\x81\xA6\"", "lit:\xE2\x81\xA6 | err:Invisible text direction control character present in the string, use regular string literal instead of r-string. | Newline | End of file" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		EXPECT_EQ(stream_of(String::utf8(c.source)), c.stream);
	}
}

/*************************************************************************/
/* Positions and the editing cursor                                      */
/*************************************************************************/

TEST(OVScriptTokenizer, TokensCarryPositionsAndCursorPlaces) {
	const std::vector<Token> tokens = scan_all("var x\n\tfoo = 1");
	// "foo" starts after a tab, which counts four columns.
	const Token &foo = tokens[4];
	ASSERT_EQ(describe(foo), "id:foo");
	EXPECT_EQ(foo.start_line, 2);
	EXPECT_EQ(foo.start_column, 5);
	EXPECT_EQ(foo.end_column, 8);
	EXPECT_EQ(utf8_of(foo.source), "foo");
	EXPECT_EQ(foo.cursor_place, OVScriptTokenizer::CURSOR_NONE);
	EXPECT_EQ(foo.cursor_position, -1);

	struct Case {
		int cursor_column;
		OVScriptTokenizer::CursorPlace place;
		int position;
	};
	// "foo" spans columns 1 to 3 on line 1, followed by two spaces.
	const Case cases[] = {
		{ 1, OVScriptTokenizer::CURSOR_BEGINNING, 0 },
		{ 2, OVScriptTokenizer::CURSOR_MIDDLE, 1 },
		{ 4, OVScriptTokenizer::CURSOR_END, 3 },
		{ 6, OVScriptTokenizer::CURSOR_END, 5 },
		{ 7, OVScriptTokenizer::CURSOR_NONE, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.cursor_column);
		OVScriptTokenizerText tokenizer;
		tokenizer.set_source_code("foo  bar");
		tokenizer.set_cursor_position(1, c.cursor_column);
		const Token token = tokenizer.scan();
		EXPECT_EQ(token.cursor_place, c.place);
		EXPECT_EQ(token.cursor_position, c.position);
	}

	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a b\nc");
	tokenizer.set_cursor_position(1, 3);
	EXPECT_FALSE(tokenizer.is_past_cursor());
	tokenizer.scan();
	EXPECT_FALSE(tokenizer.is_past_cursor());
	tokenizer.scan();
	EXPECT_TRUE(tokenizer.is_past_cursor());
}

} // namespace test_ovscript_tokenizer
