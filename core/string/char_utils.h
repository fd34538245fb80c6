#pragma once

// Character tests and case mappings on single code points. The Unicode ones search the generated tables
// (ucaps.h, char_range.inc) by bisection; the ASCII ones are plain comparisons. All are pure and
// usable from any thread. Code points are never validated here: a value outside Unicode simply
// belongs to no table and maps to itself.

#include "core/string/ucaps.h"
#include "core/typedefs.h"

struct CharRange {
	char32_t start;
	char32_t end;
};

#include "core/string/char_range.inc"

// Bisection over (key, value) pairs sorted by key, comparing keys as signed 32-bit numbers;
// a code point that is not a key maps to itself.
template <size_t N>
constexpr char32_t _find_case_mapping(const CaseMapping (&p_table)[N], char32_t p_char) {
	const int32_t key = static_cast<int32_t>(p_char);
	int low = 0;
	int high = static_cast<int>(N) - 1;
	while (low <= high) {
		const int middle = (low + high) / 2;
		if (key < p_table[middle].key) {
			high = middle - 1;
		} else if (key > p_table[middle].key) {
			low = middle + 1;
		} else {
			return static_cast<char32_t>(p_table[middle].value);
		}
	}
	return p_char;
}

// Bisection over sorted, disjoint, inclusive ranges.
template <size_t N>
constexpr bool _is_in_char_ranges(const CharRange (&p_ranges)[N], char32_t p_char) {
	size_t low = 0;
	size_t high = N;
	while (low < high) {
		const size_t middle = low + (high - low) / 2;
		if (p_char < p_ranges[middle].start) {
			high = middle;
		} else if (p_char > p_ranges[middle].end) {
			low = middle + 1;
		} else {
			return true;
		}
	}
	return false;
}

// The upper-case letter of a lower-case or title-case letter; any other code point unchanged.
constexpr char32_t _find_upper(char32_t p_char) {
	// ASCII text is the common case; its only mappings are a-z to A-Z.
	if (p_char < 0x80) {
		return (p_char >= 'a' && p_char <= 'z') ? p_char - ('a' - 'A') : p_char;
	}
	return _find_case_mapping(UPPER_CASE_TABLE, p_char);
}

// The lower-case letter of an upper-case or title-case letter; any other code point unchanged.
constexpr char32_t _find_lower(char32_t p_char) {
	if (p_char < 0x80) {
		return (p_char >= 'A' && p_char <= 'Z') ? p_char + ('a' - 'A') : p_char;
	}
	return _find_case_mapping(LOWER_CASE_TABLE, p_char);
}

// Unicode property Uppercase. Title-case letters such as U+01C5 are neither upper nor lower case.
constexpr bool is_unicode_upper_case(char32_t p_char) {
	return _is_in_char_ranges(UPPER_CASE_RANGES, p_char);
}

// Unicode property Lowercase.
constexpr bool is_unicode_lower_case(char32_t p_char) {
	return _is_in_char_ranges(LOWER_CASE_RANGES, p_char);
}

// Unicode property XID_Start, and "_".
constexpr bool is_unicode_identifier_start(char32_t p_char) {
	return _is_in_char_ranges(IDENTIFIER_START_RANGES, p_char);
}

// Unicode property XID_Continue (it holds the ASCII digits and "_").
constexpr bool is_unicode_identifier_continue(char32_t p_char) {
	return _is_in_char_ranges(IDENTIFIER_CONTINUE_RANGES, p_char);
}

// The ten ASCII digits only; other scripts' digits are not numbers to the string code.
constexpr bool is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

constexpr bool is_hex_digit(char32_t p_char) {
	return is_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

constexpr bool is_ascii_alphabet_char(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

// Letters, digits and "_": the characters of an ASCII identifier.
constexpr bool is_ascii_identifier_char(char32_t p_char) {
	return is_ascii_alphabet_char(p_char) || is_digit(p_char) || p_char == '_';
}

// ASCII punctuation, the space and the tab: the characters that end a word in text editing. "_" is
// a word character.
constexpr bool is_ascii_symbol_char(char32_t p_char) {
	return p_char == '\t' || (p_char >= 0x20 && p_char <= 0x2f) || (p_char >= 0x3a && p_char <= 0x40) || (p_char >= 0x5b && p_char <= 0x60 && p_char != '_') || (p_char >= 0x7b && p_char <= 0x7e);
}
