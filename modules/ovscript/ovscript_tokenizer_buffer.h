#pragma once

// `OVScriptTokenizerBuffer`: replays a pre-tokenized script file (".ovc").
//
// `set_code_buffer` checks and unpacks the whole file once into tables of identifiers, constants,
// line and column positions and tokens; `scan()` then returns the stored tokens and makes the
// NEWLINE, INDENT and DEDENT tokens from the recorded positions of the first token of each line.
// Every count and length in the file is checked against the bytes that are actually there before
// anything is allocated or read, so a damaged or hostile file is refused rather than trusted.
//
// File layout (little-endian 32-bit fields): "OVSC", version, decompressed size (0: stored as is),
// then the content, a Zstandard frame when the size is not 0. Content: identifier count, constant
// count, line-map count, a reserved field, token count; the identifiers (a length, then code points
// whose every byte is scrambled with IDENTIFIER_KEY); the constants in the engine's binary value
// encoding; the line map and the column map (token index, value); the tokens (5 bytes, or 8 with
// bit 7 of the first byte set: type in bits 0-6, a table index from bit 8, then the line).

#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "modules/ovscript/ovscript_tokenizer.h"

class OVScriptTokenizerBuffer : public OVScriptTokenizer {
public:
	// Every byte of every identifier code point is combined with this key by exclusive-or. Writers
	// of binary token files must use the same value.
	static constexpr uint8_t IDENTIFIER_KEY = 0xB6;
	// The newest file version this reader understands.
	static constexpr int32_t MAX_FILE_VERSION = 100;

	// Reads one value of the engine's binary value encoding, as the resource formats' decoder does.
	typedef Error (*ConstantDecoder)(Variant &r_variant, const uint8_t *p_buffer, int p_length, int *r_length, bool p_allow_objects, int p_depth);

private:
	static constexpr uint32_t TOKEN_BYTE_MASK = 0x80;
	static constexpr uint32_t TOKEN_BITS = 8;
	static constexpr uint32_t TOKEN_MASK = (1 << (TOKEN_BITS - 1)) - 1;
	static constexpr int CONTENT_HEADER_SIZE = 20;

	static ConstantDecoder constant_decoder;

	Vector<StringName> identifiers;
	Vector<Variant> constants;
	HashMap<uint32_t, uint32_t> token_lines;
	HashMap<uint32_t, uint32_t> token_columns;
	Vector<Token> tokens;
	int current = 0;
	uint32_t current_line = 1;

	bool multiline_mode = false;
	LocalVector<uint32_t> indent_stack;
	LocalVector<LocalVector<uint32_t>> indent_stack_stack;
	// Positive: INDENT tokens still to return; negative: DEDENT tokens.
	int pending_indents = 0;
	bool last_token_was_newline = false;

	Token _binary_to_token(const uint8_t *p_buffer);
	Token make_layout_token(Token::Type p_type) const;

public:
	// Constants are read with the engine's value decoder unless another is plugged in here; with
	// none, a file that holds constants is refused with ERR_UNAVAILABLE.
	static void set_constant_decoder(ConstantDecoder p_decoder) { constant_decoder = p_decoder; }

	Error set_code_buffer(const Vector<uint8_t> &p_buffer);

	int get_cursor_line() const override { return 0; }
	int get_cursor_column() const override { return 0; }
	void set_cursor_position(int p_line, int p_column) override {}
	void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
	bool is_past_cursor() const override { return false; }
	void push_expression_indented_block() override;
	void pop_expression_indented_block() override;
	bool is_text() override { return false; }

	Token scan() override;
};
