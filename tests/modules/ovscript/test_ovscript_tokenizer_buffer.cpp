#include "modules/ovscript/ovscript_tokenizer_buffer.h"

#include "core/io/marshalls.h"
#include "modules/ovscript/ovscript_parser.h"
#include "tests/allocation_probe.h"
#include "tests/modules/ovscript/ovscript_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_ovscript_tokenizer_buffer {

using namespace ovscript_test;
using Token = OVScriptTokenizer::Token;
using Bytes = std::vector<uint8_t>;

// Binary token files are written by hand here, field by field, as the format lays them out.
void put_u32(Bytes &r_bytes, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_bytes.push_back((p_value >> (8 * i)) & 0xFF);
	}
}

void put_identifier(Bytes &r_bytes, const char32_t *p_name) {
	std::u32string name(p_name);
	put_u32(r_bytes, (uint32_t)name.size());
	for (char32_t c : name) {
		for (int i = 0; i < 4; i++) {
			r_bytes.push_back(((c >> (8 * i)) & 0xFF) ^ OVScriptTokenizerBuffer::IDENTIFIER_KEY);
		}
	}
}

// A short token: the type byte and the line.
void put_token(Bytes &r_bytes, Token::Type p_type, uint32_t p_line) {
	r_bytes.push_back((uint8_t)p_type);
	put_u32(r_bytes, p_line);
}

// A long token: type, the long-form bit and a table index in one word, then the line.
void put_indexed_token(Bytes &r_bytes, Token::Type p_type, uint32_t p_index, uint32_t p_line) {
	put_u32(r_bytes, (uint32_t)p_type | 0x80 | (p_index << 8));
	put_u32(r_bytes, p_line);
}

struct Content {
	Bytes identifiers;
	uint32_t identifier_count = 0;
	Bytes constants;
	uint32_t constant_count = 0;
	std::vector<std::pair<uint32_t, uint32_t>> lines; // Token index, line.
	std::vector<std::pair<uint32_t, uint32_t>> columns; // Token index, column.
	Bytes tokens;
	uint32_t token_count = 0;

	Bytes bytes() const {
		Bytes out;
		put_u32(out, identifier_count);
		put_u32(out, constant_count);
		put_u32(out, (uint32_t)lines.size());
		put_u32(out, 0);
		put_u32(out, token_count);
		out.insert(out.end(), identifiers.begin(), identifiers.end());
		out.insert(out.end(), constants.begin(), constants.end());
		for (const auto &entry : lines) {
			put_u32(out, entry.first);
			put_u32(out, entry.second);
		}
		for (const auto &entry : columns) {
			put_u32(out, entry.first);
			put_u32(out, entry.second);
		}
		out.insert(out.end(), tokens.begin(), tokens.end());
		return out;
	}
};

Vector<uint8_t> file_of(const Bytes &p_content, int32_t p_version = 100) {
	Bytes out = { 'O', 'V', 'S', 'C' };
	put_u32(out, (uint32_t)p_version);
	put_u32(out, 0);
	out.insert(out.end(), p_content.begin(), p_content.end());
	Vector<uint8_t> file;
	for (uint8_t byte : out) {
		file.push_back(byte);
	}
	return file;
}

Vector<uint8_t> compressed_file_of(const Bytes &p_content, uint32_t p_declared_size) {
	Bytes out = { 'O', 'V', 'S', 'C' };
	put_u32(out, 100);
	put_u32(out, p_declared_size);
	Bytes frame(ZSTD_compressBound(p_content.size()));
	frame.resize(ZSTD_compress(frame.data(), frame.size(), p_content.data(), p_content.size(), 3));
	out.insert(out.end(), frame.begin(), frame.end());
	Vector<uint8_t> file;
	for (uint8_t byte : out) {
		file.push_back(byte);
	}
	return file;
}

// "a = PI" on line 1, its identifier stored as the code points 'a', U+00E9 (é).
Content assignment_content() {
	Content content;
	put_identifier(content.identifiers, U"a\u00e9");
	content.identifier_count = 1;
	put_indexed_token(content.tokens, Token::IDENTIFIER, 0, 1);
	put_token(content.tokens, Token::EQUAL, 1);
	put_token(content.tokens, Token::CONST_NAN, 1);
	content.token_count = 3;
	content.lines = { { 0, 1 } };
	content.columns = { { 0, 1 } };
	return content;
}

std::string stream_of(OVScriptTokenizerBuffer &p_tokenizer, int p_limit = 40) {
	std::string text;
	for (int i = 0; i < p_limit; i++) {
		const Token token = p_tokenizer.scan();
		if (!text.empty()) {
			text += " | ";
		}
		if (token.type == Token::IDENTIFIER || token.type == Token::ERROR || token.type == Token::LITERAL) {
			text += utf8_of(token.get_name()) + ":" + utf8_of(token.literal);
		} else {
			text += utf8_of(token.get_name());
		}
		if (token.type == Token::TK_EOF) {
			break;
		}
	}
	return text;
}

TEST(OVScriptTokenizerBuffer, ReplaysTokensWithTheirTablesAndLayout) {
	OVScriptTokenizerBuffer tokenizer;
	ASSERT_EQ(tokenizer.set_code_buffer(file_of(assignment_content().bytes())), OK);
	EXPECT_EQ(stream_of(tokenizer), "Newline | Identifier:a\xC3\xA9 | = | NaN | Newline | End of file");

	// The named constants read as the text tokenizer gives them.
	OVScriptTokenizerBuffer again;
	again.set_code_buffer(file_of(assignment_content().bytes()));
	again.scan();
	again.scan();
	again.scan();
	const Token nan = again.scan();
	EXPECT_EQ(nan.type, Token::CONST_NAN);
	EXPECT_EQ(utf8_of(nan.literal), "NAN");
	EXPECT_EQ(nan.start_line, 1);
	EXPECT_EQ(nan.cursor_place, OVScriptTokenizer::CURSOR_NONE);
	EXPECT_FALSE(again.is_text());
}

TEST(OVScriptTokenizerBuffer, LinesStartingAtColumnsMakeIndentation) {
	// Four lines of one identifier each, starting at columns 1, 5, 9 and 3.
	Content content;
	put_identifier(content.identifiers, U"x");
	content.identifier_count = 1;
	const uint32_t columns[] = { 1, 5, 9, 3 };
	for (uint32_t i = 0; i < 4; i++) {
		put_indexed_token(content.tokens, Token::IDENTIFIER, 0, i + 1);
		content.lines.push_back({ i, i + 1 });
		content.columns.push_back({ i, columns[i] });
	}
	content.token_count = 4;

	OVScriptTokenizerBuffer tokenizer;
	ASSERT_EQ(tokenizer.set_code_buffer(file_of(content.bytes())), OK);
	// The indentation 2 is neither a level nor an error: it stops between two levels.
	EXPECT_EQ(stream_of(tokenizer),
			"Newline | Identifier:x | Newline | Indent | Identifier:x | Newline | Indent | Identifier:x | Newline | Dedent | Dedent | Identifier:x | Newline | End of file");

	OVScriptTokenizerBuffer multiline;
	ASSERT_EQ(multiline.set_code_buffer(file_of(content.bytes())), OK);
	multiline.set_multiline_mode(true);
	EXPECT_EQ(stream_of(multiline), "Identifier:x | Identifier:x | Identifier:x | Identifier:x | Newline | End of file");
}

TEST(OVScriptTokenizerBuffer, RefusesDamagedFiles) {
	const Bytes good = assignment_content().bytes();
	Bytes short_stream = good;
	short_stream.pop_back();
	Bytes long_stream = good;
	long_stream.push_back(0);

	Content bad_type = assignment_content();
	put_token(bad_type.tokens, (Token::Type)99, 1);
	bad_type.token_count++;

	Content eof_inside = assignment_content();
	put_token(eof_inside.tokens, Token::TK_EOF, 1);
	eof_inside.token_count++;

	// An identifier length whose byte count wraps a 32-bit product.
	Content wrapping = assignment_content();
	wrapping.identifiers.clear();
	put_u32(wrapping.identifiers, 0x40000001);
	put_u32(wrapping.identifiers, 0);

	// Counts far beyond the bytes there are, which must be refused before anything is reserved.
	Content many_identifiers = assignment_content();
	many_identifiers.identifier_count = 0xFFFFFFFF;
	Content many_tokens = assignment_content();
	many_tokens.token_count = 0xFFFFFFFF;
	Content many_lines = assignment_content();
	for (int i = 0; i < 3; i++) {
		many_lines.lines.push_back({ 0, 1 });
	}

	struct Case {
		const char *name;
		Vector<uint8_t> file;
		Error error;
	};
	Vector<uint8_t> eleven;
	eleven.resize(11);
	Vector<uint8_t> wrong_magic = file_of(good);
	wrong_magic.write[0] = 'X';
	const Case cases[] = {
		{ "shorter than the header", eleven, ERR_INVALID_DATA },
		{ "wrong magic", wrong_magic, ERR_INVALID_DATA },
		{ "version 100 is read", file_of(good, 100), OK },
		{ "version 101 is too recent", file_of(good, 101), ERR_INVALID_DATA },
		{ "empty content", file_of({}), ERR_INVALID_DATA },
		{ "token stream one byte short", file_of(short_stream), ERR_INVALID_DATA },
		{ "one byte after the tokens", file_of(long_stream), ERR_INVALID_DATA },
		{ "token type 99", file_of(bad_type.bytes()), ERR_INVALID_DATA },
		{ "end of file inside the stream", file_of(eof_inside.bytes()), OK },
		{ "identifier length that wraps", file_of(wrapping.bytes()), ERR_INVALID_DATA },
		{ "identifier count beyond the file", file_of(many_identifiers.bytes()), ERR_INVALID_DATA },
		{ "token count beyond the file", file_of(many_tokens.bytes()), ERR_INVALID_DATA },
		{ "line map beyond the file", file_of(many_lines.bytes()), ERR_INVALID_DATA },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ReportCapture capture;
		OVScriptTokenizerBuffer tokenizer;
		EXPECT_EQ(tokenizer.set_code_buffer(c.file), c.error);
		EXPECT_EQ(capture.count(), c.error == OK ? 0u : 1u);
		if (std::string(c.name) == "version 101 is too recent") {
			EXPECT_EQ(capture.reports[0].message, "Binary OVScript is too recent! Please use a newer engine version.");
		}
	}
}

TEST(OVScriptTokenizerBuffer, BadTableIndexesBecomeErrorTokens) {
	Content content;
	content.identifier_count = 0;
	put_indexed_token(content.tokens, Token::IDENTIFIER, 0, 1);
	put_indexed_token(content.tokens, Token::LITERAL, 7, 1);
	content.token_count = 2;
	content.lines = { { 0, 1 } };
	content.columns = { { 0, 1 } };
	OVScriptTokenizerBuffer tokenizer;
	ASSERT_EQ(tokenizer.set_code_buffer(file_of(content.bytes())), OK);
	EXPECT_EQ(stream_of(tokenizer), "Newline | Error:Identifier index out of bounds. | Error:Constant index out of bounds. | Newline | End of file");
}

// A stand-in for the engine's binary value decoder: a 4-byte type (2 for an integer), then the
// integer in 4 bytes. Type 99 is refused.
Error stand_in_decoder(Variant &r_variant, const uint8_t *p_buffer, int p_length, int *r_length, bool p_allow_objects, int p_depth) {
	EXPECT_FALSE(p_allow_objects);
	if (p_length < 8) {
		return ERR_INVALID_DATA;
	}
	const uint32_t type = p_buffer[0] | (p_buffer[1] << 8) | (p_buffer[2] << 16) | ((uint32_t)p_buffer[3] << 24);
	if (type == 99) {
		return ERR_PARSE_ERROR;
	}
	if (type == 77) {
		// Claims more bytes than it was given.
		*r_length = p_length + 1;
		return OK;
	}
	r_variant = (int64_t)(p_buffer[4] | (p_buffer[5] << 8) | (p_buffer[6] << 16) | ((uint32_t)p_buffer[7] << 24));
	*r_length = 8;
	return OK;
}

TEST(OVScriptTokenizerBuffer, ConstantsComeFromTheValueDecoder) {
	Content content;
	put_u32(content.constants, 2);
	put_u32(content.constants, 42);
	content.constant_count = 1;
	put_indexed_token(content.tokens, Token::LITERAL, 0, 1);
	content.token_count = 1;
	content.lines = { { 0, 1 } };
	content.columns = { { 0, 1 } };

	{
		// By default the engine's own value decoder reads them: the integer above and a string
		// (type, length, bytes padded to four), both in its encoding.
		Content engine = content;
		put_u32(engine.constants, (uint32_t)Variant::STRING);
		put_u32(engine.constants, 2);
		engine.constants.insert(engine.constants.end(), { 'h', 'i', 0, 0 });
		engine.constant_count = 2;
		put_indexed_token(engine.tokens, Token::LITERAL, 1, 1);
		engine.token_count = 2;
		OVScriptTokenizerBuffer tokenizer;
		ASSERT_EQ(tokenizer.set_code_buffer(file_of(engine.bytes())), OK);
		EXPECT_EQ(stream_of(tokenizer), "Newline | Literal:42 | Literal:hi | Newline | End of file");
	}

	{
		// Without a decoder a file with constants cannot be read.
		OVScriptTokenizerBuffer::set_constant_decoder(nullptr);
		ReportCapture capture;
		OVScriptTokenizerBuffer tokenizer;
		EXPECT_EQ(tokenizer.set_code_buffer(file_of(content.bytes())), ERR_UNAVAILABLE);
	}

	OVScriptTokenizerBuffer::set_constant_decoder(&stand_in_decoder);
	OVScriptTokenizerBuffer tokenizer;
	ASSERT_EQ(tokenizer.set_code_buffer(file_of(content.bytes())), OK);
	EXPECT_EQ(stream_of(tokenizer), "Newline | Literal:42 | Newline | End of file");

	Content refused = content;
	refused.constants.clear();
	put_u32(refused.constants, 99);
	put_u32(refused.constants, 0);
	OVScriptTokenizerBuffer refusing;
	EXPECT_EQ(refusing.set_code_buffer(file_of(refused.bytes())), ERR_PARSE_ERROR);

	Content overlong = content;
	overlong.constants.clear();
	put_u32(overlong.constants, 77);
	put_u32(overlong.constants, 0);
	{
		ReportCapture capture;
		OVScriptTokenizerBuffer reading;
		EXPECT_EQ(reading.set_code_buffer(file_of(overlong.bytes())), ERR_INVALID_DATA);
	}
	OVScriptTokenizerBuffer::set_constant_decoder(&decode_variant);
}

TEST(OVScriptTokenizerBuffer, CompressedContent) {
	const Bytes content = assignment_content().bytes();
	{
		OVScriptTokenizerBuffer tokenizer;
		ASSERT_EQ(tokenizer.set_code_buffer(compressed_file_of(content, (uint32_t)content.size())), OK);
		EXPECT_EQ(stream_of(tokenizer), "Newline | Identifier:a\xC3\xA9 | = | NaN | Newline | End of file");
	}
	struct Case {
		const char *name;
		uint32_t declared;
	};
	// A declared size the frame cannot hold is refused before anything is reserved.
	const Case cases[] = {
		{ "one byte more than the frame holds", (uint32_t)content.size() + 1 },
		{ "one byte less", (uint32_t)content.size() - 1 },
		{ "four gigabytes", 0xFFFFFFFF },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ReportCapture capture;
		OVScriptTokenizerBuffer tokenizer;
		EXPECT_EQ(tokenizer.set_code_buffer(compressed_file_of(content, c.declared)), ERR_INVALID_DATA);
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.reports.back().message, "Error decompressing OVScript tokenizer buffer.");
	}
}

// A 25-byte file whose frame claims 0xFFFFFF00 bytes of content (and the file the same) while its one
// block repeats a byte ten times: the claim is refused by what the block can produce, before anything
// of the claimed size is allocated.
TEST(OVScriptTokenizerBuffer, AFrameClaimingGigabytesAllocatesNothingOfThatSize) {
	Bytes out = { 'O', 'V', 'S', 'C' };
	put_u32(out, 100);
	put_u32(out, 0xFFFFFF00);
	const Bytes frame = {
		0x28, 0xB5, 0x2F, 0xFD, // Magic.
		0xA0, // A single segment with a four-byte content size, no checksum, no dictionary.
		0x00, 0xFF, 0xFF, 0xFF, // Content size 0xFFFFFF00.
		(10 << 3) | (1 << 1) | 1, 0x00, 0x00, // The last block: one byte repeated ten times.
		'a',
	};
	out.insert(out.end(), frame.begin(), frame.end());
	ASSERT_EQ(out.size(), 25u);
	Vector<uint8_t> file;
	for (uint8_t byte : out) {
		file.push_back(byte);
	}
	ReportCapture capture;
	AllocationProbe probe;
	OVScriptTokenizerBuffer tokenizer;
	EXPECT_EQ(tokenizer.set_code_buffer(file), ERR_INVALID_DATA);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message, "Error decompressing OVScript tokenizer buffer.");
	if (AllocationProbe::available()) {
		EXPECT_LT(probe.largest(), size_t(1 << 20));
	}
}

TEST(OVScriptTokenizerBuffer, TheParserReadsBinaryScripts) {
	// "a = NAN" is not a member declaration: the binary stream reaches the grammar like text does.
	Parser parser;
	EXPECT_EQ(parser.parse_binary(file_of(assignment_content().bytes()), "res://a.ovc"), ERR_PARSE_ERROR);
	EXPECT_EQ(errors_of(parser), (std::vector<std::string>{ "1:0 Unexpected identifier \"\" in class body." }));
	EXPECT_EQ(utf8_of(parser.get_tree()->fqcn), "res://a.ov");

	// "var b" with its layout.
	Content content;
	put_identifier(content.identifiers, U"b");
	content.identifier_count = 1;
	put_token(content.tokens, Token::VAR, 1);
	put_indexed_token(content.tokens, Token::IDENTIFIER, 0, 1);
	content.token_count = 2;
	content.lines = { { 0, 1 } };
	content.columns = { { 0, 1 } };
	Parser good;
	EXPECT_EQ(good.parse_binary(file_of(content.bytes()), "res://b.ovc"), OK);
	EXPECT_TRUE(good.get_tree()->has_member("b"));

	// A file the reader refuses leaves the parser as it was.
	ReportCapture capture;
	Parser refused;
	EXPECT_EQ(refused.parse_binary(Vector<uint8_t>(), "res://c.ovc"), ERR_INVALID_DATA);
	EXPECT_EQ(refused.get_tree(), nullptr);
}

} // namespace test_ovscript_tokenizer_buffer
