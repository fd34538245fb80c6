#include "modules/ovscript/ovscript_tokenizer_buffer.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/marshalls.h"

#include <algorithm>

#define ZSTD_STATIC_LINKING_ONLY // For ZSTD_getFrameHeader.
#include <zstd.h>

OVScriptTokenizerBuffer::ConstantDecoder OVScriptTokenizerBuffer::constant_decoder = &decode_variant;

static uint32_t ovscript_decode_uint32(const uint8_t *p_bytes) {
	return (uint32_t)p_bytes[0] | ((uint32_t)p_bytes[1] << 8) | ((uint32_t)p_bytes[2] << 16) | ((uint32_t)p_bytes[3] << 24);
}

// The most bytes the Zstandard frames in p_source can produce, from their blocks rather than from the
// content size a frame header claims (which is all the library's own bound goes by when a frame has
// one): a raw or RLE block gives the size in its header, a compressed block at most the frame's block
// size. False when the frames are malformed.
static bool ovscript_zstd_output_bound(const uint8_t *p_source, size_t p_source_size, uint64_t &r_bound) {
	r_bound = 0;
	size_t frame_start = 0;
	while (frame_start < p_source_size) {
		const uint8_t *frame = p_source + frame_start;
		const size_t frame_size = ZSTD_findFrameCompressedSize(frame, p_source_size - frame_start);
		ZSTD_frameHeader header;
		if (ZSTD_isError(frame_size) || ZSTD_getFrameHeader(&header, frame, frame_size) != 0) {
			return false;
		}
		frame_start += frame_size;
		if (header.frameType != ZSTD_frame) {
			continue; // A skippable frame produces nothing.
		}
		// The library has checked that the blocks fit the frame.
		size_t at = header.headerSize;
		bool last = false;
		while (!last && at + 3 <= frame_size) {
			const uint32_t block = (uint32_t)frame[at] | ((uint32_t)frame[at + 1] << 8) | ((uint32_t)frame[at + 2] << 16);
			at += 3;
			last = block & 1;
			const uint32_t size = block >> 3;
			switch ((block >> 1) & 3) {
				case 0: // Raw.
					r_bound += size;
					at += size;
					break;
				case 1: // One byte repeated.
					r_bound += size;
					at += 1;
					break;
				case 2: // Compressed.
					r_bound += header.blockSizeMax;
					at += size;
					break;
				default:
					return false;
			}
		}
	}
	return true;
}

// Decompresses Zstandard data into exactly p_size bytes. The size the file declares is checked against
// the most that its compressed bytes can produce before anything is allocated, so a small file cannot
// make the reader reserve gigabytes.
static Error ovscript_decompress_content(const uint8_t *p_source, size_t p_source_size, uint32_t p_size, Vector<uint8_t> &r_content) {
	uint64_t bound = 0;
	ERR_FAIL_COND_V_MSG(!ovscript_zstd_output_bound(p_source, p_source_size, bound) || p_size > bound, ERR_INVALID_DATA, "Error decompressing OVScript tokenizer buffer.");

	r_content.resize(p_size);
	const int64_t result = Compression::decompress(r_content.ptrw(), p_size, p_source, p_source_size, Compression::MODE_ZSTD);
	ERR_FAIL_COND_V_MSG(result != p_size, ERR_INVALID_DATA, "Error decompressing OVScript tokenizer buffer.");
	return OK;
}

OVScriptTokenizer::Token OVScriptTokenizerBuffer::_binary_to_token(const uint8_t *p_buffer) {
	Token token;
	const uint8_t *b = p_buffer;

	const uint32_t token_type = ovscript_decode_uint32(b);
	token.type = (Token::Type)(token_type & TOKEN_MASK);
	if (token_type & TOKEN_BYTE_MASK) {
		b += 4;
	} else {
		b++;
	}
	token.start_line = ovscript_decode_uint32(b);
	token.end_line = token.start_line;

	if (token.type >= Token::TK_MAX) {
		// Refused by the caller.
		return token;
	}

	// Tokens without a table entry read the same from both tokenizers: their display text, or the
	// word as written for the named constant NAN.
	token.literal = Token::get_keyword_text(token.type);

	// A bad index does not refuse the file: the token becomes an error in the stream.
	const uint32_t index = token_type >> TOKEN_BITS;
	switch (token.type) {
		case Token::ANNOTATION:
		case Token::IDENTIFIER: {
			if (index >= (uint32_t)identifiers.size()) {
				Token error(Token::ERROR);
				error.literal = "Identifier index out of bounds.";
				return error;
			}
			token.literal = identifiers[index];
		} break;
		case Token::ERROR:
		case Token::LITERAL: {
			if (index >= (uint32_t)constants.size()) {
				Token error(Token::ERROR);
				error.literal = "Constant index out of bounds.";
				return error;
			}
			token.literal = constants[index];
		} break;
		default:
			break;
	}

	return token;
}

Error OVScriptTokenizerBuffer::set_code_buffer(const Vector<uint8_t> &p_buffer) {
	const uint8_t *buf = p_buffer.ptr();
	ERR_FAIL_COND_V(p_buffer.size() < 12 || p_buffer[0] != 'O' || p_buffer[1] != 'V' || p_buffer[2] != 'S' || p_buffer[3] != 'C', ERR_INVALID_DATA);

	const int32_t version = (int32_t)ovscript_decode_uint32(&buf[4]);
	ERR_FAIL_COND_V_MSG(version > MAX_FILE_VERSION, ERR_INVALID_DATA, "Binary OVScript is too recent! Please use a newer engine version.");

	const uint32_t decompressed_size = ovscript_decode_uint32(&buf[8]);

	Vector<uint8_t> contents;
	if (decompressed_size == 0) {
		contents = p_buffer.slice(12);
	} else {
		const Error err = ovscript_decompress_content(buf + 12, p_buffer.size() - 12, decompressed_size, contents);
		if (err != OK) {
			return err;
		}
	}

	// Lengths are kept in 64 bits, so that no product or sum of file values can wrap.
	int64_t total_len = contents.size();
	buf = contents.ptr();
	ERR_FAIL_COND_V(total_len < CONTENT_HEADER_SIZE, ERR_INVALID_DATA);

	const uint32_t identifier_count = ovscript_decode_uint32(&buf[0]);
	const uint32_t constant_count = ovscript_decode_uint32(&buf[4]);
	const uint32_t token_line_count = ovscript_decode_uint32(&buf[8]);
	const uint32_t token_count = ovscript_decode_uint32(&buf[16]);

	const uint8_t *b = &buf[CONTENT_HEADER_SIZE];
	total_len -= CONTENT_HEADER_SIZE;

	// Each count must fit in the bytes left before its table is allocated: an identifier takes at
	// least its 4-byte length, a constant its 4-byte type, a line entry 8 bytes in each of the two
	// maps, a token 5 bytes.
	ERR_FAIL_COND_V((int64_t)identifier_count * 4 > total_len, ERR_INVALID_DATA);
	ERR_FAIL_COND_V((int64_t)constant_count * 4 > total_len, ERR_INVALID_DATA);
	ERR_FAIL_COND_V((int64_t)token_line_count * 16 > total_len, ERR_INVALID_DATA);
	ERR_FAIL_COND_V((int64_t)token_count * 5 > total_len, ERR_INVALID_DATA);

	identifiers.resize(identifier_count);
	LocalVector<char32_t> code_points;
	for (uint32_t i = 0; i < identifier_count; i++) {
		ERR_FAIL_COND_V(total_len < 4, ERR_INVALID_DATA);
		const uint32_t len = ovscript_decode_uint32(b);
		total_len -= 4;
		ERR_FAIL_COND_V((int64_t)len * 4 > total_len, ERR_INVALID_DATA);
		b += 4;

		code_points.resize(len);
		uint32_t text_length = len;
		for (uint32_t j = 0; j < len; j++) {
			uint8_t bytes[4];
			for (uint32_t k = 0; k < 4; k++) {
				bytes[k] = b[j * 4 + k] ^ IDENTIFIER_KEY;
			}
			code_points[j] = ovscript_decode_uint32(bytes);
			// The name ends early at a zero code point.
			if (code_points[j] == 0 && text_length == len) {
				text_length = j;
			}
		}
		String text;
		text.copy_from_unchecked(code_points.ptr(), text_length);
		identifiers.write[i] = text;

		b += (int64_t)len * 4;
		total_len -= (int64_t)len * 4;
	}

	constants.resize(constant_count);
	if (constant_count > 0) {
		ERR_FAIL_NULL_V_MSG(constant_decoder, ERR_UNAVAILABLE, "No decoder of binary values is installed, so the constants of a binary token file cannot be read.");
	}
	for (uint32_t i = 0; i < constant_count; i++) {
		Variant value;
		int len = 0;
		// Objects are never created from a script file's constants.
		const Error err = constant_decoder(value, b, (int)std::min(total_len, (int64_t)INT32_MAX), &len, false, 0);
		if (err != OK) {
			return err;
		}
		ERR_FAIL_COND_V(len <= 0 || len > total_len, ERR_INVALID_DATA);
		constants.write[i] = value;
		b += len;
		total_len -= len;
	}

	for (uint32_t i = 0; i < token_line_count; i++) {
		ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
		const uint32_t token_index = ovscript_decode_uint32(b);
		b += 4;
		const uint32_t line = ovscript_decode_uint32(b);
		b += 4;
		total_len -= 8;
		token_lines[token_index] = line;
	}
	for (uint32_t i = 0; i < token_line_count; i++) {
		ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
		const uint32_t token_index = ovscript_decode_uint32(b);
		b += 4;
		const uint32_t column = ovscript_decode_uint32(b);
		b += 4;
		total_len -= 8;
		token_columns[token_index] = column;
	}

	tokens.resize(token_count);
	for (uint32_t i = 0; i < token_count; i++) {
		// The form is told by the first byte, so at least the short form must be there to read it.
		ERR_FAIL_COND_V(total_len < 5, ERR_INVALID_DATA);
		const int token_len = (*b & TOKEN_BYTE_MASK) ? 8 : 5;
		ERR_FAIL_COND_V(total_len < token_len, ERR_INVALID_DATA);
		const Token token = _binary_to_token(b);
		b += token_len;
		ERR_FAIL_INDEX_V(token.type, Token::TK_MAX, ERR_INVALID_DATA);
		tokens.write[i] = token;
		total_len -= token_len;
	}

	ERR_FAIL_COND_V(total_len > 0, ERR_INVALID_DATA);

	return OK;
}

void OVScriptTokenizerBuffer::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void OVScriptTokenizerBuffer::pop_expression_indented_block() {
	ERR_FAIL_COND(indent_stack_stack.is_empty());
	indent_stack = indent_stack_stack[indent_stack_stack.size() - 1];
	indent_stack_stack.remove_at(indent_stack_stack.size() - 1);
}

OVScriptTokenizer::Token OVScriptTokenizerBuffer::make_layout_token(Token::Type p_type) const {
	Token token(p_type);
	token.start_line = current_line;
	token.end_line = current_line;
	return token;
}

OVScriptTokenizer::Token OVScriptTokenizerBuffer::scan() {
	// The last line gets its NEWLINE.
	if (current >= tokens.size() && !last_token_was_newline) {
		last_token_was_newline = true;
		return make_layout_token(Token::NEWLINE);
	}

	if (pending_indents > 0) {
		pending_indents--;
		return make_layout_token(Token::INDENT);
	} else if (pending_indents < 0) {
		pending_indents++;
		return make_layout_token(Token::DEDENT);
	}

	if (current >= tokens.size()) {
		// Close every open level, then end.
		if (!indent_stack.is_empty()) {
			pending_indents -= (int)indent_stack.size();
			indent_stack.clear();
			return scan();
		}
		Token eof(Token::TK_EOF);
		return eof;
	}

	if (!last_token_was_newline) {
		const uint32_t *line = token_lines.getptr(current);
		if (line != nullptr) {
			// This token begins a line of code.
			current_line = *line;
			const uint32_t *column = token_columns.getptr(current);
			const uint32_t current_column = column != nullptr ? *column : 0;

			if (!multiline_mode) {
				// Columns count from 1; an indentation between two open levels simply stops there.
				const uint32_t indent = current_column - 1;
				uint32_t previous_indent = indent_stack.is_empty() ? 0 : indent_stack[indent_stack.size() - 1];
				if (indent > previous_indent) {
					pending_indents++;
					indent_stack.push_back(indent);
				} else {
					while (indent < previous_indent) {
						pending_indents--;
						indent_stack.remove_at(indent_stack.size() - 1);
						if (indent_stack.is_empty()) {
							break;
						}
						previous_indent = indent_stack[indent_stack.size() - 1];
					}
				}

				last_token_was_newline = true;
				return make_layout_token(Token::NEWLINE);
			}
		}
	}

	last_token_was_newline = false;

	return tokens[current++];
}
